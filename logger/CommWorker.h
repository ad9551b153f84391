#pragma once
// CCommWorker: the communication worker. One object lives on the worker thread's stack (ThreadProc) for as long as
// the loop runs; it serves one CLogger. Each pass of the loop first takes a request from the CLogger's mailbox (and
// turns it into the next state, with a short check or exchange done on the spot), then runs one step of the current
// state, which names the next state. Progress goes back to the user-interface thread as posted WM_LOGGER_STATUS and
// WM_LOGGER_NOTIFY codes and as result words the dialogs poll.
//
// The current state is not a member: it is CSerial::m_nState inside the CLogger, so the dialogs can read it.
//
// Threads: everything here runs on the worker thread. The worker never waits for the user-interface thread; every
// wait checks the stop flag (CSerial::m_bStop) and every retry loop is bounded.
//
// Files: the loop, the dispatch and the worker's own states are in CommWorker.cpp. The steps of the connection and
// status refresh (CommWorkerConnect.cpp), download and dumps (CommWorkerDownload.cpp), remote loggers and radio
// (CommWorkerRadio.cpp), live monitor, sensor detection, bus strings and the terminal (CommWorkerMonitor.cpp) each
// live in their own file.

#include <initializer_list>
#include <memory>

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "persist/ConfigFile.h"
#include "model/LoggerRecord.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

/// The worker's states, one per value of CSerial::m_nState (0-69).
enum WorkerState : int {
    STATE_OPEN_PORT = 0,           ///< open the port
    STATE_RESET = 1,               ///< connection reset
    STATE_NO_WORK_2 = 2,           ///< no work: to 1
    STATE_CONNECT = 3,             ///< connect and identify
    STATE_READ_SETTINGS = 4,       ///< read the settings (or the settings cache)
    STATE_NO_WORK_5 = 5,           ///< no work: to 1
    STATE_DOWNLOAD_START = 6,      ///< download: pointers, CSV header, channel table; the single-channel download
    STATE_DOWNLOAD_PAGES = 7,      ///< download: next block of pages
    STATE_DOWNLOAD_ALARM_LOG = 8,  ///< download: alarm log
    STATE_DOWNLOAD_CLOSE = 9,      ///< download: close the data files
    STATE_DUMP_SINGLE = 10,        ///< single-channel memory dump: pointers and blocks
    STATE_DUMP_CLOCK_RAM = 11,     ///< dump of the clock-chip RAM
    STATE_DUMP_EEPROM = 12,        ///< dump of the CPU EEPROM
    STATE_DUMP_CPU_RAM = 13,       ///< dump of the CPU RAM
    STATE_PAGE_DUMP_RAM_HEAD = 14, ///< page dump: CPU-RAM head
    STATE_PAGE_DUMP_EEPROM = 15,   ///< page dump: CPU EEPROM
    STATE_PAGE_DUMP_PADDING = 16,  ///< page dump: zero padding to 4096 bytes
    STATE_PAGE_DUMP_FLASH = 17,    ///< page dump: data-flash pages
    STATE_PAGE_DUMP_BUFFER = 18,   ///< page dump: the page buffer, close the file
    STATE_NO_WORK_19 = 19,
    STATE_NO_WORK_20 = 20,
    STATE_IDLE = 21, ///< idle and status refresh
    STATE_NO_WORK_22 = 22,
    STATE_UNUSED_23 = 23, ///< no work; nothing selects it
    STATE_RECONNECT = 24, ///< reconnect: on to state 0
    STATE_END = 25,       ///< close the port and end the worker
    STATE_NO_WORK_26 = 26,
    STATE_PAGE_COUNT = 27,            ///< read 10 pages into the page buffer and count them
    STATE_CALIBRATION_READ = 28,      ///< read the three calibration values
    STATE_MONITOR = 29,               ///< live monitor
    STATE_SENSOR_DETECT = 30,         ///< sensor detection
    STATE_RADIO_PING = 31,            ///< radio network ping
    STATE_RADIO_SYNC = 32,            ///< radio network sync
    STATE_RADIO_REPORT = 33,          ///< radio network parameter report through the logger
    STATE_RADIO_KEY_GET = 34,         ///< radio encryption key code read
    STATE_RADIO_KEY_STATUS = 35,      ///< radio encryption key status
    STATE_REMOTE_CONNECT = 36,        ///< remote connect: destination
    STATE_REMOTE_PING_REPLY = 37,     ///< remote ping: replies
    STATE_REMOTE_DISCOVER_REPLY = 38, ///< remote discovery: replies
    STATE_REMOTE_DISCOVER = 39,       ///< remote discovery: destination
    STATE_REMOTE_IDLE = 40,           ///< as 21, after a remote operation
    STATE_REMOTE_PING = 41,           ///< remote ping: destination
    STATE_LOGGER_RADIO_DEFAULTS = 42, ///< default setting of the logger's radio module
    STATE_LOGGER_RADIO_REPORT = 43,   ///< parameter report of the logger's radio module
    STATE_HUB_RADIO_ADDRESS = 44,     ///< hub radio parameter query, address tab
    STATE_HUB_RADIO_ADVANCED = 45,    ///< hub radio parameter query, advanced tab
    STATE_HUB_RADIO_AFTER_RESET = 46, ///< hub radio parameters after a reset on the radio link
    STATE_REMOTE_WAKE = 47,           ///< remote wake and poll handshake, 47-50
    STATE_REMOTE_POLL = 48,
    STATE_REMOTE_PROBE = 49,
    STATE_REMOTE_HANDSHAKE_END = 50,
    STATE_REMOTE_DL_DESTINATION = 51, ///< remote download of the selected node: destination
    STATE_REMOTE_DL_WAKE = 52,        ///< remote download: wake probes
    STATE_REMOTE_DL_CONNECT = 53,     ///< remote download: the logger connection
    STATE_REMOTE_DL_POLL = 54,        ///< remote download: poll packets
    STATE_REMOTE_DL_PROBE = 55,       ///< remote download: "C" probes
    STATE_REMOTE_DL_SETTINGS = 56,    ///< remote download: the quiet settings read
    STATE_REMOTE_DL_POINTERS = 57,    ///< remote download: memory pointers, CSV header and channel table
    STATE_REMOTE_DL_PAGES = 58,       ///< remote download: next block of pages
    STATE_REMOTE_DL_ALARM_LOG = 59,   ///< remote download: alarm log
    STATE_REMOTE_DL_FINISH = 60,      ///< remote download: close, clear when chosen, put the logger to sleep
    STATE_REMOTE_DOWNLOAD_FIRST = STATE_REMOTE_DL_DESTINATION,
    STATE_REMOTE_DOWNLOAD_LAST = STATE_REMOTE_DL_FINISH,
    STATE_PAGE_DUMP_INFO = 61, ///< page dump: the logger's information text
    STATE_NO_WORK_62 = 62,
    STATE_NO_WORK_63 = 63,
    STATE_NO_WORK_64 = 64,
    STATE_NO_WORK_65 = 65,
    STATE_BUS_STRING = 66, ///< bus string commands, 66-67
    STATE_BUS_STRING_2 = 67,
    STATE_TERMINAL = 68, ///< terminal exchange
    STATE_TADP = 69,     ///< "TADP" reply lines
    STATE_COUNT = 70,
};

/// Passes and pauses of the worker's own states.
constexpr int CALIBRATION_READ_ATTEMPTS = 5; ///< calibration read attempts before a reconnect
constexpr DWORD CALIBRATION_RETRY_PAUSE_MS = 100;
constexpr DWORD REBOOT_PAUSE_MS = 5000;        ///< the logger restarting after "BOOT 1"
constexpr DWORD IDLE_PASS_MS = 50;             ///< pace of the idle states: the least time of one pass
constexpr DWORD STEP_NOT_BUILT_PAUSE_MS = 300; ///< pace of a step that cannot do its work (a port that stays shut)

/// Bytes of the dumps' work buffer (the single-channel logger's 131,072-byte flash image and the RAM and EEPROM dumps).
constexpr int DUMP_BUFFER_SIZE = 150000;
/// CPU EEPROM address of the head length that request 0x2000004 writes.
constexpr int HEAD_LENGTH_EE_ADDRESS = 574;

class CCommWorker {
public:
    CCommWorker();
    virtual ~CCommWorker();
    CCommWorker(const CCommWorker&) = delete;
    CCommWorker& operator=(const CCommWorker&) = delete;

    /// The thread procedure given to AfxBeginThread: builds a worker on its stack for the CLogger param, runs it and
    /// returns Run()'s result (1).
    static UINT ThreadProc(LPVOID param);
    /// The loop; returns 1 when told to stop (the stop flag or REQUEST_END_WORKER), after closing the port.
    int Run();

    /// One pass of the loop: the mailbox, one step of the current state, the next state. Returns 0 once the worker
    /// has ended (state 25). Tests drive the worker pass by pass through it.
    int Pass();

    // ---- Worker state (worker thread) -----------------------------------------------------------------------------
    std::unique_ptr<BYTE[]> m_buffer; ///< DUMP_BUFFER_SIZE bytes: work buffer of the memory dumps
    int m_bStateChanged = 1;          ///< 1 when this pass is the first in its state
    int m_nPassCount = 0;             ///< passes in the current state; cleared by every request
    int m_nRetry = 0;                 ///< retries and failures of the current state; cleared by every request
    int m_nReplyCount = 0;            ///< replies counted by state 69
    int m_bSinglePageMode = 0, m_nSinglePageRuns = 0, m_bDumpOk = 0; ///< download and dump
    int m_nNextState = 0; ///< state to run next; the end of every pass makes it current
    CLogger* m_pLogger = nullptr;
    CLoggerRecord m_record; ///< working copy of a record for the download and remote states
    // The download page window.
    int m_nFirstPage = 0, m_nLastPage = 0, m_nLastPageRecords = 0, m_nPageCount = 0, m_nCurrentPage = 0;
    int m_nEndPage = 0, m_nPagesDone = 0, m_nPagesThisRead = 0, m_bFileOk = 0, m_nPointerResult = 0;
    // The page counters of state 27.
    int m_nPagesGood = 0, m_nPagesFailed = 0, m_nPagesTotal = 0;
    CString m_strDownloadText, m_strRemoteText;
    CString m_strNodeReply;                              ///< last discovery or ping reply
    int m_nIndex = 0, m_nAttempts = 0, m_bNodeKnown = 0; ///< remote-node loop index, attempts, duplicate flag
    char m_cHandshake = 0;                               ///< handshake reply
    int m_nDetectCount = 0;                              ///< detection lines read (state 30)

    /// Current state (CSerial::m_nState of the CLogger).
    int State() const;

    // ---- The settings cache (worker thread; CommWorkerConnect.cpp) ------------------------------------------------
    /// The newest usable cache file of this logger (counter at least minCounter, written by this program version):
    /// 1 with its name and time text in the current record, 0 when there is none.
    int FindSettingsCache(const CString& model, const CString& serial, float firmware, DWORD minCounter);
    /// 0 when the texts differ in length or version holds no "."; else 1 when version's digits read as a number are
    /// not below reference's.
    static int VersionAtLeast(const CString& version, const CString& reference);
    /// Loads the cache file name (in the cache folder) into the current record and the sensor lists: 1 loaded. A file
    /// that does not load leaves the record, the lists and the tables as they were. The record ring's first page
    /// (m_nMemoryStartPage) is derived from the file's geometry and counts as the settings reader would place it; a
    /// VQ3690 file that lacks the filler count the walk needs is not loaded (0).
    int LoadSettingsCacheFile(const CString& name);

private:
    // The mailbox: takes the waiting request (if any) and dispatches it.
    void TakeRequest();
    void Dispatch(DWORD code);
    // Sets the current state at once (the step runs in this pass) and the next state.
    void SwitchNow(int state);
    // Sets the next state for a request that lets the current state run one more step first; that step's own choice
    // of a next state cannot replace it, so an accepted request always takes effect.
    void RequestNext(int state);
    int m_nRequestState = -1; ///< the next state a request of this pass chose, -1 none
    // The serial check of requests 4, 0x400 and 0x20000: 1 passed; 0 failed, with the failure posts and the next
    // state done (request: the code, for its extra posts).
    int SerialCheck(DWORD request);
    // The end of a settings write or factory reset: next state 1 unless the page set-up is to be skipped.
    void EndOfSettingsWrite();

    // Runs the current state's step.
    void RunState(int state);
    // Pauses ms (platform clock), ending early when the stop flag is set.
    void Pause(DWORD ms);
    // Posting helpers: WM_LOGGER_STATUS to the main dialog, WM_LOGGER_NOTIFY to the Status tab.
    void Post(WPARAM code, LPARAM detail);
    void Notify(WPARAM code, LPARAM detail);
    // A step whose work cannot be done: posts nothing more and waits STEP_NOT_BUILT_PAUSE_MS so the loop does not spin.
    void IdleStep();

    // ---- The worker's own steps (CommWorker.cpp) ------------------------------------------------------------------
    void IdleState();           // 21 and 40
    void CalibrationReadStep(); // 28

    // ---- Connection and status refresh (CommWorkerConnect.cpp) ----------------------------------------------------
    // The states: each runs its step and names the next state.
    void OpenPortState();     // 0
    void ReconnectState();    // 24
    void ResetState();        // 1
    void ConnectState();      // 3
    void ReadSettingsState(); // 4
    /// Opens the port (states 0 and 24): 1 when it was opened in this pass; the first pass in a state never opens it.
    int OpenPort();
    /// The connection reset (state 1): always 1.
    int ResetConnection();
    /// Wakes and identifies the logger (state 3): 1 when a logger was identified (device type in the CSerial).
    int ConnectLogger();
    /// The settings read (state 4), from a fitting cache file or with the model's reader: 1 read, 0 not (yet) read,
    /// 2 the single-channel reader reported its memory error.
    int ReadSettingsImage();
    /// The idle refresh: 0 link fine; 1 link lost (state 24); 2 a different logger answered (state 1; m_nRetry -1).
    int RefreshStatus();
    /// The idle passes in a row, this one first, whose refresh would only count the pass (no first pass, poll, port
    /// test or live value); 0 when this pass does something. The idle state waits them out in one wait.
    int QuietIdlePasses() const;
    // Writes the cache file of a fresh read; 1 written.
    int WriteSettingsCacheFile();
    // After a settings read over the radio link: the current node of the remote list takes the logger's identity.
    void UpdateRemoteNode();
    // The tail of a settings read of a page logger: wake-ups, the memory pointers and "# 0" when the read succeeded.
    void EndPageLoggerRead(int result);
    // Ensures a pass that sent or posted nothing that paced it still takes IDLE_PASS_MS (start: its GetTickCount).
    void PaceFailedPass(DWORD start);
    // The model's settings reader for the device type (quiet: its twin for the remote download): its result, or -1
    // when the type has none.
    int RunModelReader(int deviceType, bool quiet);
    /// The settings cache of the connected logger (its EEPROM bounds, serial number, firmware): the record's
    /// m_CacheResult as the lookup left it (CACHE_TAKEN: loaded with a fresh status); 1 when a file was loaded.
    /// postFound: post 8/200 when a file was found.
    int LookUpSettingsCache(bool postFound);
    /// The settings read of the remote download: the cache over the radio link when the user chose it, else the
    /// model's quiet reader (9/0 and 9/1 instead of code 8, the logger left awake, no cache file written). 1 read,
    /// 2 the single-channel reader's memory error, 0 not (yet) read (m_nRetry counts the failures).
    int RefreshSettingsImage();
    CConfigFile m_cacheFile; ///< the settings cache file of the last read or write

    // ---- Download and dumps (CommWorkerDownload.cpp) --------------------------------------------------------------
    void DownloadStart();             // 6 (page loggers)
    void SingleChannelDownloadStep(); // 6 (single-channel logger): download, question, Overwrite, completion
    /// Reads the single-channel memory between its pointers, decodes it and writes the data file: 1 done; 0 on
    /// failure (a result was posted) or cancel (CommWorkerSingleChannel.cpp).
    int DownloadSingleChannel();
    /// One stretch of the single-channel read plan into m_buffer at *pPos: 1 read; 0 failed (result posted) or
    /// cancelled. blocksBefore and totalBlocks give the progress; failBlock and failTail the result numbers.
    int ReadSingleChannelStretch(const CSingleChannelReadPlan::Stretch& stretch, int* pPos, int* pBlocksDone,
                                 int totalBlocks, BOOL bPauseOnTailFailure, LPARAM failBlock, LPARAM failTail);
    /// Cancel pressed: clears the flag and returns true.
    bool TakeCancel();
    /// The download window from the memory pointers (a wrapped ring runs to the top page, then from the ring's
    /// start page); nothing read yet.
    void SetPageWindow(int first, int last, int lastRecords);
    /// The memory pointers of a combined status of length bytes (in the settings image buffer) into the window and
    /// m_memStatus; the decoder's result (1 good, 0 unreadable, -1 out of range).
    int DecodePointers(int length, int* pFirst, int* pLast, int* pLastRecords);
    /// The counter at CPU RAM 23 (the CSV header prints it) into the current record: 1 read, 0 not.
    int ReadRam23Counter();
    /// The current remote node (if any) takes the record count and the download time.
    void NoteNodeDownload();
    void ReadNextBlock(); // 7
    /// The next read of the download window, at most blockSize pages (never the last page with others): 1 when pages
    /// were read or skipped; 0 when the read failed (m_nRetry counts it). Rows of pages read before a failure inside
    /// the run are kept and those pages count as done, so no row is written twice.
    int ReadNextBlock(int blockSize);
    /// The same, one page a read (reduced-bandwidth mode).
    int ReadNextSinglePage();
    /// Percent of the download window read.
    double DownloadProgress() const;
    /// A good read: the failure count starts again; in single-page mode, enough good reads in a row go back to
    /// block reads (code 20/1).
    void CountGoodRead();
    /// The end of the pages: the alarm log of the ZELK loggers, else completion.
    void EndOfPages();
    /// A download or dump that is left: flushes and closes the open data files, both renamed to show that they are
    /// incomplete. Returns the CSV file's path now, empty when it was not open.
    CString AbandonDownloadFiles();
    /// The same after the page or alarm-log reads kept failing, with the reason for the result notice that follows:
    /// the logger stopped answering, and where the records read so far are.
    void AbandonSilentDownload();
    /// The port went away in the middle of the download: the files are left as above, the progress window closed
    /// and the result notice says that the port disappeared and where the records read so far are (5/2, 33/0, 30/8);
    /// next state 1, which opens the port again when it is back.
    void AbandonVanishedPort();
    /// A write, flush or close of the download's CSV file, or of its open TOA5 file, failed.
    bool DownloadFileFailed() const;
    /// A download whose data file could not be fully written is left: its CSV file and, with bToa5, its TOA5 file
    /// (open or already closed) are closed and marked incomplete, and the reason, naming the file and the system's
    /// words, is set for the result notice the caller posts. Nothing is sent to the logger.
    void AbandonUnwrittenFiles(bool bToa5);
    /// The same for the given files (null entries skipped): the first that failed is named, as a data file of the
    /// download or, with bDump, as the memory dump's file.
    void AbandonUnwritten(std::initializer_list<CDataFile*> files, bool bDump);
    /// The CSV header, the channel table or the alarm-log heading failed: a file that did not take its bytes is
    /// abandoned as above (true); else the open files are closed, marked incomplete, and the writer's own words
    /// (the file could not be created, no channel table) become the reason (false). The caller posts the result.
    bool FailHeaderOnFileError();
    /// The memory dump's file did not take its bytes: closed, marked incomplete, the reason naming it set, and the
    /// dump's file-write result 30/23 posted (true). False, with nothing done, when the file took every byte.
    bool FailDumpOnFileError();
    /// The same, then 33/0 and the data-file result 30/5; next state 1 (0 on the radio link).
    void FailDownloadOnFileError(bool bToa5);
    /// The user's settings ask for the USB port to be tested before each step that needs the line.
    static bool UseUsbPortTest();
    /// State 1, or 0 on the radio link.
    int ResetOrReopen() const;
    /// The dumps' steps (CommWorkerDownload.cpp).
    void DumpSingleFlash();
    void DumpSingleSection(int state);
    void DumpPageLogger(int state);
    void DumpReconnect();
    void DownloadAlarmLog();  // 8
    void DownloadClose();     // 9
    void DumpStep(int state); // 10-18, 61
    void PageCountStep();     // 27
    /// The dump file of a page-logger dump (request 0x20000): 1 created, 0 not.
    int CreateDumpFile();

    // ---- Remote loggers and radio (CommWorkerRadio.cpp) -----------------------------------------------------------
    void RadioStep(int state);  // 31-35, 42-46
    void RemoteStep(int state); // 36-39, 41, 47-50
    /// One line of a radio report (states 33, 42, 43): -1 none within its window, else the parser's result (a bad
    /// line adds 1 to m_nRetry, a good one clears it).
    int ReadReportLine(int state);
    /// Wipes the shared reply buffer (it held a key reply).
    void SecureZeroReply();
    // The remote loggers behind the hub: the node the dialog selected (null outside the list), a destination state,
    // one discovery or ping probe with its reply (1 a reply in m_strNodeReply), the parse of a node reply, and the
    // reply states of a ping (37) and of a discovery (38).
    /// The worker's copy of the node the dialog selected, taken when a ping, connection or download of it starts;
    /// null when the selection was outside the list.
    const CRemoteNodeRecord* CurrentNode() const { return m_bHasNode ? &m_node : nullptr; }
    void TakeCurrentNode();
    /// Applies change to the copy and to the list's node with the copy's serial number (when it is still there).
    void ChangeNode(const std::function<void(CRemoteNodeRecord&)>& change);
    bool DestinationStep(int failedStatus, CSharedWord<int>& status, int okState);
    int ReadNodeReply(const wchar_t* probe, double gapMs, bool discovery);
    int ParseNode(CRemoteNodeRecord& node);
    void PingReplyStep();
    void DiscoverReplyStep();
    // The remote download through the hub (CommWorkerRemoteDownload.cpp): one step per state 51-60.
    void RemoteDownloadStep(int state);
    void RemoteDownloadPointers(); // 57
    void RemoteDownloadPages();    // 58
    void RemoteDownloadAlarmLog(); // 59
    void RemoteDownloadFinish();   // 60
    /// Cancel pressed: clears the flag, status 99, next state 0 (post703: also 70/3); true when it was pressed.
    bool RemoteCancel(bool post703);
    /// The node failed: its auto-download value 3, the data files closed, 70/3 (unless !post703), status 99, state 0.
    void EndRemoteNode(bool post703 = true);
    /// A remote download whose data file could not be written: the files marked, 30/5, then as EndRemoteNode.
    void FailRemoteOnFileError(bool bToa5);
    /// The CSV header or channel table of a remote download failed: the reason set, 30/5, then as EndRemoteNode.
    void FailRemoteHeader();
    /// After a good settings read over the radio link: the current node takes the logger's identity.
    void UpdateDownloadedNode();
    int m_bRemoteConnect = 0;          ///< a remote connect's handshake led to the logger connection (state 3)
    int m_nDiscoveryValue = -1;        ///< value of the last discovery reply, -1 none
    CRemoteNodeRecord m_discoveryNode; ///< record of the last discovery reply (reused for a repeated node)
    CRemoteNodeRecord m_node;          ///< the copy of the node a remote operation talks to
    bool m_bHasNode = false;

    // ---- Live monitor, sensor detection, bus strings, terminal (CommWorkerMonitor.cpp) ----------------------------
    void MonitorStep(); // 29
    /// One monitor line: stores its value as its channel's reading text and posts 36 with the channel; renews
    /// monitor mode at a count of 59 or less. 1 stored (and renewed when due), 0 not (a silent window or a failed
    /// renewal adds 1 to m_nRetry; a dropped line or one without its count adds nothing).
    int ReadMonitorLine();
    void DetectStep(); // 30
    /// One detection line into its channel's record; 1 complete, 0 not (a silent window adds 1 to m_nRetry).
    int ReadDetectLine();
    void BusStringStep(); // 66, 67
    /// Parses the reply buffer of the last bus command (it reads nothing from the port): 1 when it holds a usable
    /// value (the bus result and m_nCommandResult 1), else 0; a "?" or a missing comma adds 1 to m_nRetry.
    int ParseBusReply();
    void TerminalStep(); // 68
    void TadpStep();     // 69
};
