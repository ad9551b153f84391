#pragma once
// CLogger: the connected-logger object, one instance inside the main dialog, shared by the user-interface thread and
// the communication worker (CCommWorker, logger/CommWorker.h). It holds the CSerial, the logger's records, sensor
// lists, reading texts, reply and image buffers, the one-slot request mailbox, the two windows that receive the
// worker's notices, the worker thread, the command primitives and queries, and the conversions, texts and reading
// formats that the pages and the worker call.
//
// Threads:
// - The mailbox is the hand-over. The user-interface thread writes the code (and for a settings write its own copy
//   of the record and the mask) and only then releases the pending flag; the worker acquires the flag, takes the
//   request, and clears the flag after it has dispatched it (PostRequest).
// - The records and lists are written by the worker while it reads settings and by the pages on the user-interface
//   thread between requests; the posted status codes tell the pages when to look.
// - Single words that both threads write are atomics (flags, result words, the CSerial state block,
//   m_CurrentRecord.m_SettingsValid).
// - The Status tab's timer shows m_CurrentRecord and the schedule while the worker rewrites them: it reads the copy
//   the worker hands over with each notice it posts (GetStatusCopy), never the record itself.
// - Texts and arrays that one thread changes while the other reads them go through a lock of this object: the
//   reading texts (reading lock), the discovered nodes and the radio answer lines (shared-text lock), or are handed
//   over as copies.
// - The primitives and queries (ReadEE, ReadClock, ReadSerialNumber ...) run on the calling thread and share the
//   reply buffer: the worker is their caller; a user-interface caller holds a CSerial::PortLock and calls them only
//   while the worker is not exchanging with the logger.

#include <atomic>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "comm/Serial.h"
#include "logger/download/ChannelTable.h"        // memory download and data export
#include "logger/download/DataRows.h"            // memory download and data export
#include "logger/download/MemoryDump.h"          // memory dump files
#include "logger/download/PackedRecordDecoder.h" // memory download and data export
#include "logger/download/SingleChannelMemory.h"
#include "logger/LoggerCodes.h" // requests, masks, status and notice codes
#include "logger/MonitorProtocol.h"
#include "logger/readers/ReaderContext.h" // the settings readers' state and context
#include "model/Calibration.h"
#include "model/CodeTexts.h"
#include "model/DataConverter.h"
#include "model/DeviceTypes.h"
#include "model/DisplayPrecision.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "model/RadioRecords.h"
#include "model/ReadingFormat.h"
#include "model/SensorRecord.h"
#include "model/Thermistor.h"
#include "model/UnitNames.h"
#include "platform/Collections.h"
#include "platform/Handle.h"
#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

class CWnd;
class CWinThread;

/// Lists of sensor records and of remote nodes, by pointer.
typedef CTypedPtrArray<CPtrArray, CSensorRecord*> CSensorRecordList;
typedef CTypedPtrArray<CPtrArray, CRemoteNodeRecord*> CRemoteNodeList;
typedef CTypedPtrArray<CPtrArray, CSensorDetectRecord*> CSensorDetectList;

/// Entries of the bus node index (one per bus node of the bus list).
constexpr int BUS_NODE_INDEX_SIZE = 256;
/// Reading texts kept: one per channel.
constexpr int READING_TEXT_COUNT = 170;

/// What each of the battery values of the current record (CLoggerRecordFields::m_BatteryValues) holds. The texts:
/// m_BatteryText1 the voltage as the logger sent it, m_BatteryText2 the life with "%", m_BatteryText3 the lowest
/// extra value ("%.2f"; "- - -" when "B 3" gave none, "N/A" after "B").
enum BatteryValue {
    BATTERY_VOLTAGE = 0, ///< volts
    BATTERY_LIFE = 1,    ///< per cent remaining
    BATTERY_MIN = 2,     ///< lowest extra value of "B 3"; 99.0 when there is none
    BATTERY_MID = 3,     ///< the value between voltage and life in "B 3"
};

/// The memory-status record: what the combined status read reports of the memory ring.
struct CMemoryStatusRecord {
    int m_nFirstPage = 0;       ///< first data page
    int m_nLastPage = 0;        ///< page being filled
    int m_nLastPageRecords = 0; ///< records in the last page
    int m_nRecordCount = 0;     ///< records in memory
};

/// Sizes of the buffers the CLogger allocates once.
constexpr int REPLY_BUFFER_SIZE = 8192;     ///< bytes: reply area of the text exchanges (CSerial::kReplyAreaSize)
constexpr int IMAGE_BUFFER_SIZE = 2000;     ///< bytes: settings image and combined status reads
constexpr int SCHEDULE_IMAGE_SIZE = 130;    ///< bytes: raw schedule of both schedule tables
constexpr int TERMINAL_BUFFER_SIZE = 66000; ///< bytes: terminal exchanges (CSerial::kTerminalAreaSize)
constexpr int PAGE_BUFFER_PAGES = 22;       ///< memory pages the page buffer holds
constexpr int PAGE_BUFFER_SIZE = PAGE_BUFFER_PAGES * 528;     ///< bytes: 11,616
constexpr int BUS_ROW_INDEX_SIZE = 200;                       ///< rows of the bus sensor pages
constexpr int BUS_CHANNEL_INFO_SIZE = 8 * READING_TEXT_COUNT; ///< bytes: 8 per channel
/// ms the worker is given to end after its stop flag (StopWorker).
constexpr DWORD WORKER_STOP_TIMEOUT_MS = 5000;

class CLogger {
public:
    CLogger();
    virtual ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // ---- Worker, mailbox and notices (Logger.cpp) -------------------------------------------------------------

    /// Starts the worker thread once, in state 0, and stores pMainWnd as the receiver of WM_LOGGER_STATUS. On every
    /// call, a stored DeviceID of 0 (nothing selected) clears CSerial::m_bPortSelected first. A second call starts no
    /// second thread and keeps the first window. User-interface thread.
    void StartWorker(CWnd* pMainWnd);
    /// Sets the stop flag, waits for the worker thread to end (at most WORKER_STOP_TIMEOUT_MS; every wait of the
    /// worker checks the flag, so it ends well inside that) and joins it. The worker cannot be started again.
    /// Called by the destructor; user-interface thread.
    void StopWorker();
    /// Puts a request code into the mailbox: stores the code, then releases the pending flag, and returns 1, only while
    /// the worker runs (started and not told to stop) and no request is pending; otherwise returns 0 and changes
    /// nothing. An accepted request always takes effect. User-interface thread.
    int PostRequest(DWORD code);
    /// A settings write (REQUEST_SETTINGS_WRITE) of pRecord under a SettingsUploadMask. While the worker runs and no
    /// request is pending it keeps its own copy of the record (the caller's record may go away at once) and the mask,
    /// then posts; otherwise returns 0 and leaves the pending request's record and mask as they are.
    int PostCustomRequest(CLoggerRecord* pRecord, DWORD uploadMask);
    /// True while a request waits in the mailbox (any thread).
    BOOL IsRequestPending() const { return m_Request.m_bRequestPending.load(std::memory_order_acquire); }

    /// Posts msg (code, detail) to the main dialog's window and sleeps 50 ms; does nothing (no sleep) when no window
    /// is set or it no longer exists. Every caller passes WM_LOGGER_STATUS. Worker thread (any thread may call it).
    void NotifyMain(UINT msg, WPARAM code, LPARAM detail);
    /// Posts msg (code, detail) to the Status tab's window, 10 ms after the call for code 8, then sleeps 50 ms; does
    /// nothing when no window is set or it no longer exists. Every caller passes WM_LOGGER_NOTIFY.
    void NotifyStatus(UINT msg, WPARAM code, LPARAM detail);
    /// The Status tab stores itself as the receiver of WM_LOGGER_NOTIFY when it gets the focus (null: none).
    /// User-interface thread.
    void SetStatusWnd(CWnd* pWnd);
    CWnd* GetStatusWnd() const { return m_pStatusWnd; }
    CWnd* GetMainWnd() const { return m_pMainWnd; }

    /// (Re)opens the logger port: closes it, sleeps 200 ms, then opens COM1 at 115200 for port number 1 or a negative
    /// one (the RS-232 cable; on the radio link a negative port number opens nothing and returns 0: the hub is only
    /// on USB), else the USB port found at 115200 on the radio link and 921600 otherwise. Stores the
    /// baud in CSerial::m_nBaud and the open flag in CSerial::m_bPortOpened; returns that flag (1 open, 0 not; the
    /// error text and code stay in the CSerial). Worker thread.
    int OpenLoggerPort();
    /// Closes the port; 1 when it was open, 0 when it was not.
    int CloseLoggerPort();
    /// Why the port that OpenLoggerPort opens would not open: its device path and the system's reason, empty when
    /// its last open succeeded or none was tried. Any thread.
    CString PortOpenFailureText() const;
    /// Sleeps ms of the platform clock, ending early once the stop flag (CSerial::m_bStop) is set. Every pause of the
    /// worker and of the steps it calls goes through it. The pause waits on a condition that StopWorker signals, so a
    /// stop ends it at once.
    void PauseUnlessStopped(DWORD ms);
    /// The idle worker's wait: sleeps up to ms, ending early once the stop flag is set or a request waits in the
    /// mailbox (PostRequest and StopWorker signal it), and with untilProgressShown once a progress display is open
    /// (SetProgressShown signals it). TRUE when it ended early. Worker thread.
    BOOL WaitForRequest(DWORD ms, bool untilProgressShown = false);
    /// The main dialog reports its progress display open (TRUE: the idle worker's wait ends) or closed (FALSE); the
    /// idle worker posts STATUS_PROGRESS_CLOSE only while one is open or when it has just become idle.
    /// User-interface thread.
    void SetProgressShown(BOOL shown);
    BOOL IsProgressShown() const { return m_bProgressShown.load(std::memory_order_acquire); }

    /// The settings-write record and mask of the request being dispatched (worker thread, after it took the mailbox).
    CLoggerRecord* GetUploadRecord() { return m_pUploadRecord; }
    DWORD GetUploadMask() const { return m_nUploadMask; }

    // ---- Command primitives (LoggerCommands.cpp) ------------------------------------------------------------------
    // Each wraps one logger command; none wakes the logger, takes a lock or posts. 1 success, 0 failure; on failure
    // the record fields and out-parameters are left as they were unless stated. Replies are read by character
    // position counted from the echo, every position checked against what arrived.

    /// "B 3": battery voltage, middle value, life and the lowest extra value into the current record. 1 when the
    /// report had its fields; a reply short of a field returns 0 with the fields before it stored.
    int ReadBatteryStatus();
    /// "B": voltage (characters 2-5) and life; the minimum becomes "N/A" and 99.0. 0 when the command failed or the
    /// reply is too short to hold the voltage.
    int ReadBattery();
    /// "LT": the number from index 3 up to the first "," (at most index 9) into m_LTValue.
    int ReadLTValue();
    /// "F": the version from index 2 into *pVersion.
    int ReadFirmwareVersion(float* pVersion);
    /// "RT": "word yy/mm/dd hh:mm:ss" with all seven fields and every field valid, as a local time into *pTime.
    int ReadClock(CTime* pTime);
    /// "WT yyyy/mm/dd hh:mm:ss" of time.
    int WriteClock(CTime time);
    /// "RE %X": one EEPROM byte (hexadecimal after the echo).
    int ReadEEByte(int address, BYTE* pValue);
    /// count EEPROM bytes one command each from address; stops at the first failure (0, the bytes before kept);
    /// count 0 returns 1.
    int ReadEE(int address, BYTE* pBuffer, int count);
    /// The same as ReadEE (the single-channel download preparation's entry).
    int ReadEEBytes(int address, BYTE* pBuffer, int count);
    /// "RCR %X": one CPU-RAM byte; 2000 ms, sent as one block on the radio link.
    int ReadCPURamByte(int address, BYTE* pValue);
    /// count CPU-RAM bytes like ReadEE; 100 ms after each byte on the radio link.
    int ReadCPURam(int address, BYTE* pBuffer, int count);
    /// "WE %X %.2X": one EEPROM byte, one attempt.
    int WriteEEByte(int address, BYTE value);
    /// count bytes one command each, each with up to 4 attempts 100 ms apart; 0 as soon as one byte failed 4 times.
    int WriteEE(int address, const BYTE* pData, int count);
    /// count bytes in commands "WE %X" + " %.2X" per byte of at most 10 bytes, each with up to 4 attempts 100 ms
    /// apart; 0 as soon as one command failed 4 times. count 0 sends nothing and returns 1.
    int WriteEEMulti(int address, const BYTE* pData, int count);

    // ---- Memory reset and restart (LoggerClearMemory.cpp, upload/RestartCommand.cpp) -----------------------------

    /// The restart-logging command for the device type, judged on the current record's firmware: "RL 0" or "RL 6".
    CString RestartLoggingCommand(int deviceType) const;

    // ---- Identification and status queries (LoggerQueries.cpp) ---------------------------------------------------

    /// "SN": the serial number from index 3 into SerialNumber.
    int ReadSerialNumber();
    /// "SN": *pChanged := 1 when the answered serial number differs from SerialNumber (exact); *pChanged := 0 first.
    int CompareSerialNumber(int* pChanged);
    /// "ML": the text after the first blank of the first line (+ " - LP" for variant 1) into LoggerModel; 0 when the
    /// line holds no blank.
    int ReadModelName();
    /// "L": the label from index 2 into LoggerLabel.
    int ReadLabel();
    /// "RN", two-field form: first field into m_strRNFirst, second into m_RecordCountText (" " above 1000000).
    int ReadRecordNumbers();
    /// "RN", one-field form: the field before the first blank into m_RecordCountText (" " above 1000000).
    int ReadRecordNumber();
    /// "S": the single-channel logger's status line; *pChanged := 1 when its serial differs. 0 only when the command
    /// failed; a short line is 1 with the fields read so far.
    int ReadStatusLine(int* pChanged);
    /// CPU-RAM byte 16 into m_CurrentInterval.
    int ReadCurrentIntervalIndex();
    /// EEPROM 268-271: stop-on-full, logger-stopped and the word at 270 as text; no field changes on failure.
    int ReadLoggingOptionsEE();
    /// EEPROM 240-251: the three calibration values (checked against their ranges) into m_dCal1-3 and their float
    /// copies m_fCalValues (and the download's).
    int ReadCalibrationEE();
    /// Non-zero while the open port still answers a state query.
    int TestPortState();

    // ---- Steps of the worker's requests that other files build ---------------------------------------------------
    // Until a step is built its function sends nothing and reports failure (0).

    /// Serial checks before a download, dump or settings write (CommWorkerConnect.cpp): 1 only when the logger answered
    /// with the current record's serial number; *pChanged := 1 when another serial number answered.
    int CheckSerialUnchanged(int* pChanged);
    int CheckSerialSingleChannel(int* pChanged);
    /// Wakes the logger ("#", then "# 20") and asks its serial number ("SN" below firmware 1.06, else "S"): the text
    /// up to the first CR, LF or comma; empty when the logger does not answer. Worker thread.
    CString ReadSerialWithWake();
    /// Settings write of a page-based logger and of the single-channel logger, one step per mask bit; non-zero on
    /// success (CommWorkerUpload.cpp).
    int UploadSettings(CLoggerRecord* pRecord, int mask);
    int UploadSettingsSingleChannel(CLoggerRecord* pRecord, int mask);
    /// Radio network commands and reports (CommWorkerRadio.cpp). mode 0 "XKEY 0", -1 "XKEY".
    int StartRadioPing();
    int EndRadioCommand();
    int StartRadioSync();
    int SendRadioKeyCommand(int mode);
    int RequestRadioReport();
    int RequestRadioDefaults();
    // ---- Live monitor, sensor detection, bus strings, special modes and the terminal (LoggerMonitor.cpp) -------
    // The worker calls these from its dispatch and its states 29, 30 and 66-69. StopMonitor is also called by three
    // monitor pages on the user-interface thread; every sequence holds the port lock for its whole length.

    /// Puts the logger into monitor mode: "# 200" (up to 3 attempts), "MN 300" (ZELK) or "MN 100", "PDT 200", the
    /// family's monitor command (CMonitorProtocol::StartCommand); clears m_bPrecisionChanged and notes the family.
    /// 1 when the port is open (no reply is read), else 0.
    int StartMonitor();
    /// Ends monitor mode with the stop sequence of the family it was started for (or of the connected family: types
    /// 6, 7, 11, 12, 13, 15, 16, 18, 19, 23, 24, 26, 27; any other sends nothing and returns 0): an empty line up to 5
    /// times until "Stop" comes, the pending display-precision write (flag cleared on success) and pick-table write
    /// (VQ3460 with MonitorPick; flag cleared on success), "PDT 40" (VQ3460) or "PDT 10", "# 0" after a write. 1.
    int StopMonitor();
    /// Renews monitor mode after a line whose count fell to 59 or less (CMonitorProtocol::RenewCommand; the VQ3460,
    /// VQ3690 and VQ3810 stop first). windowMs: the line window (the VQ3810's reply window). 1 when the command's
    /// exchange succeeded.
    int RenewMonitor(int windowMs);
    /// The single-channel logger's reading ("M 1"): the VW text into m_MonitorText1 and reading text 0 ("----" with no
    /// reply, "RANGE_ERR" outside m_MonitorMin..m_MonitorMax), the thermistor text into m_MonitorText2 and reading
    /// text 1; posts 36/0 to the main dialog and the Status tab. 1 read, 0 no reply (nothing posted).
    int ReadMonitorValue();
    /// What the monitor command depends on, from the records, the pages' selections and the settings.
    CMonitorSelection MonitorSelection() const;
    /// Fills m_busRowIndex from the bus node table: row k holds the bus-list index of node k's head, rows without a
    /// node -1. Called wherever the node table is built: the settings readers, the settings cache, the bus sensor
    /// pages' list edits (the thread that built the table).
    void IndexBusRows();

    /// Factory resets: "#" three times, "# 20", "STPL", then "WSC 0" (and "IPIA 0 0 3" for the VQ5280) or, in the
    /// older form, the model's channel-type string. Reboot: "#" three times, "# 20", "BOOT 1", then posts 33. Sensor
    /// scan: "#", "# 20", "TSC". No reply is read; 1 when the port is open, else 0.
    int FactoryReset();
    int FactoryResetOld();
    int RebootLogger();
    int StartSensorScan();
    /// Bus commands: two empty exchanges to wake the logger, then "IPIDA" (its exchange result) or "IPIA row serial
    /// config" (500 ms after); the reply stays in m_replyBuffer for ParseBusResult.
    int SendIpida();
    void SendIpia(int row, int serial, int config);
    /// Parses m_replyBuffer as a bus command reply (CMonitorProtocol::ParseBusReply): 1 usable (the value in the bus
    /// result, m_nCommandResult 1); 0 otherwise, a "?" or a missing comma adding 1 to *pRetry.
    int ParseBusResult(int* pRetry);
    /// A copy of the value text of the last bus command reply (any thread).
    CString GetBusResult() const;

    /// Stores a detection line's fields, as far as the line reached (DetectLineResult), into its channel's record
    /// under the lock; 1 when the line was complete (then the updated flag and the match are set last), else 0.
    int StoreDetectLine(const CDetectLine& line, int reached);
    /// Match and updated flag of every detection record := 0, under the lock (the other fields keep their values).
    void ResetDetectResults();
    /// A copy of a channel's detection record (any thread); returns its updated flag (FALSE outside 0-169).
    BOOL GetDetectResult(int channel, CDetectLine* line, int* match) const;

    /// Terminal: the window sets the command before it posts 0x7005; the worker empties the receive buffer, removes
    /// CR and LF from the command, upper-cases it in place and sends it with the character pause (500 ms after).
    /// 1 when the port is open, else 0.
    int SendTerminalCommand();
    /// One terminal read (the first bytes within 1200 ms): CR completes a line into the record's terminal lines, every
    /// other byte goes to the line being assembled. 1 when bytes came, else 0.
    int ReadTerminalReply();
    void SetTerminalCommand(const CString& cmd);
    CString GetTerminalCommand() const;
    /// Moves the completed terminal lines into out (any thread).
    void TakeTerminalLines(CStringArray& out);
    /// The terminal status word (0 started, 1 data on the last read, 2 waiting, 3 finished), under the lock.
    void SetTerminalStatus(int status);
    int GetTerminalStatus() const;

    /// Settings the application copies here: MonitorPick (the VQ3460 monitors its picked sensors) and
    /// MonitorVQBusList (the VQ3690 monitors all nodes).
    std::atomic<int> m_bMonitorPick{0};
    std::atomic<int> m_bMonitorVQBusList{0};
    /// The device type monitor mode was last started for, -1 when it has been stopped since.
    std::atomic<int> m_nMonitorStartedType{-1};

    /// Tests: the window that receives WM_LOGGER_STATUS without a worker thread (null: none).
    void SetMainWndForTest(CWnd* pWnd);
    // ---- End of the monitor block -----------------------------------------------------------------------------

    // ---- Settings readers (logger/readers/) ------------------------------------------------------------------
    // Worker thread only, with the port open and the logger identified; they fill m_CurrentRecord, the four sensor
    // lists, the bus tables and the schedule tables without locks (the user-interface thread reads them after the
    // reader's success code). Results 1 success, 0 failure (the record is then partly refreshed).

    /// The VQ3520 family's settings read at connection (device types 6 and 15, the VQ3930 variant): posts
    /// WM_LOGGER_STATUS 18 after a failed whole-image read, 10 with a detail on a failure, 8 with the progress of the
    /// sensor pages and 47 on success, and ends the exchange with "# 0".
    int ReadSettingsImageVQ3520();
    /// Its quiet twin for the remote download: the same read, posting only (18, failures), leaving the logger awake.
    int RefreshSettingsImageVQ3520();
    /// The other page-based models, each with its quiet twin (Refresh...: posts only (18, failures), no success code,
    /// leaves the logger awake for the download): the 40-sensor VQ3460 (48), the tilt loggers of types 11 and 19 (50),
    /// the digital-bus VQ3690 (54, posted before "# 0") and the two-group VQ3810 (55, before "# 0"; posts 10 with a
    /// detail on a failure). The others post no code 10.
    int ReadSettingsImageVQ3460();
    int RefreshSettingsImageVQ3460();
    int ReadSettingsImageTilt();
    int RefreshSettingsImageTilt();
    int ReadSettingsImageVQ3690();
    int RefreshSettingsImageVQ3690();
    int ReadSettingsImageVQ3810();
    int RefreshSettingsImageVQ3810();
    int ReadSettingsImageVQ3170B(); ///< the second-generation single-channel logger (52)
    int RefreshSettingsImageVQ3170B();
    /// The strain logger VQ3740 (58, posted before "# 0") and the acoustic array logger JEX5930 (59, before "# 0").
    int ReadSettingsImageVQ3740();
    int RefreshSettingsImageVQ3740();
    int ReadSettingsImageJEX5930();
    int RefreshSettingsImageJEX5930();
    /// The first-generation single-channel logger (type 8), read from its EEPROM byte by byte and in two blocks, for
    /// both the connection and the remote download: 1 success (posts 49), 2 read but a memory pointer is outside
    /// 0..131071 (posts nothing: the caller reports the corrupted memory), 0 a step failed. Wakes nothing and leaves
    /// the exchange open.
    int ReadSettingsSingleChannel();
    /// The tunnel-convergence loggers of types 13 and 16 (51; posts 10 with a detail on a failure). Both also take
    /// the alarm log's entry count, entry size and address into the download's m_nAlarmCount, m_nAlarmEntrySize and
    /// m_nAlarmLogAddress.
    int ReadSettingsImageZELK();
    int RefreshSettingsImageZELK();
    int ReadSettingsImageVQ5280(); ///< the ten-channel 4-20 mA logger (53)
    int RefreshSettingsImageVQ5280();
    /// Runs a model's reader profile over this logger's members (the model readers are profiles).
    int RunSettingsReader(const readers::CReaderProfile& profile, BOOL bQuiet);
    /// Record count, last page, interval, clock and LT value (combined status above firmware 3.09); 1 or 0.
    int ReadStatus();
    /// The memory pointers (combined status above firmware 3.09, else from CPU RAM), into m_memStatus; 1 or 0.
    int ReadMemoryPointers();
    /// Four EEPROM bytes from address as a little-endian word; 0 when unread or erased (all 0xFF).
    DWORD ReadEEWord(int address);
    /// A reader context over this logger's members with the given host (the readers' services).
    readers::CReaderContext MakeReaderContext(readers::IReaderHost& host);

    readers::CReaderState m_ReaderState; ///< failure counters, page offset, decoded status records (worker)

    // ---- Settings write (logger/upload/) ---------------------------------------------------------------------
    // The steps of request 0x400 and what the pages call before they post it. The writers and steps run on the worker
    // thread; the checks and the change detection only read the records and lists and run on any thread.

    /// The sensor pages' writers: each sensor of the list becomes one record in page buffer 2 and the buffer is stored
    /// into its flash page from m_nSensorPage on; then the EEPROM bytes that describe the set. 1 success, 0 at the
    /// first failed step (the bus and acoustic writers post 25 with the step first).
    int WriteSensorPageVW(CSensorRecordList& list);
    int WriteSensorPage(CSensorRecordList& list);
    int WriteSensorPageTwoGroups();
    int WriteSensorPageJEX(CSensorRecordList& list);
    /// The custom-sweep block (EEPROM 115-127) of record.m_Sweep: one byte a command with retries (single-channel) or
    /// several a command; stops at the first refused write.
    int WriteCustomSweep(const CLoggerRecord& record);
    int WriteCustomSweepSingleChannel(const CLoggerRecord& record);
    /// The single-channel logger's calibration block (432-470) from its VW sensor, and its sweep commands.
    int WriteCalibrationBlockSingleChannel();
    int SendCustomSweepCommands(const CLoggerRecord& record);
    /// "AT 1" / "AT 0" through the logger; 0 (after 100 ms) when refused.
    int SetRadioCommandMode(int on);
    /// The access code sent before protected commands: the application's setting, else the built-in default.
    static CString LoggerAccessCode();

    /// The one-byte time code of a Modbus time-out (seconds).
    static BYTE EncodeTimeCode(float seconds);
    static float DecodeTimeCode(BYTE code);

    /// Scan time and interval checks (ms; the sweeps' reading times are those of the settings readers).
    static int VWSweepTime(const CSweepRecord& sweep);
    static int VWSettleTime(const CSweepRecord& sweep);
    static int VWReadingTime(const CSweepRecord& sweep);
    /// Minimum and recommended scan time of a list, radio margins included; returns 1.
    int MinimumScanTime(const CSensorRecordList& list, int* pMinimum, int* pRecommended);
    /// IntervalCheck: INTERVAL_BELOW_MINIMUM (an interval of 0:0:0 included), else INTERVAL_NOT_DAY_DIVISOR |
    /// INTERVAL_BELOW_RECOMMENDED, 0 when fine. multi 0: the single interval (entry 0 of m_DesiredIntervals).
    int CheckIntervals(int minimum, int recommended, int multi) const;
    static BOOL DividesDay(int seconds);
    static CString SecondsToHms(int seconds);
    static double Round2(double value);
    static float EvalPoly5(float x, const float coefficients[6]);

    /// Change detection between the lists as read and the working lists.
    int SensorTypesChanged() const;
    static BOOL SameSensorType(const CSensorRecord& a, const CSensorRecord& b);
    int BusSensorListChanged() const;
    static BOOL SameBusSensor(const CSensorRecord& a, const CSensorRecord& b);
    int SensorSettingsChanged() const;
    BOOL SameSensorSettings(const CSensorRecord& a, const CSensorRecord& b) const;
    /// Configuration blocks of a Modbus node of n sensors with floating-point data.
    static int GroupCountFor(int n);
    /// Records the working bus list takes when written (fillers included), and whether that differs from the count
    /// the logger holds (SensorNUMInclNullConf).
    int BusRecordCount() const;
    int NodeCountChanged() const;
    int HighestVQBusAddress() const;
    int HighestModBusAddress() const;

    int m_nSensorPage = 0;   ///< flash page loaded into page buffer 2 by the sensor page writers
    int m_nModbusExtra = 0;  ///< bus writer: filler records owed
    int m_nModbusBefore = 0; ///< bus writer: child records due before the fillers

    // ---- Units and calibration -------------------------------------------------------------------------------

    double UnitConversionFactor(int quantity, int from, int to) const;
    /// Names of the calibration's quantity and units; Custom takes the current record's custom label.
    void SensorUnitNames(const CCalibrationRecord& cal, CString& quantity, CString& inputName,
                         CString& outputName) const;
    CString UnitName(int family, int unit) const;
    CString QuantityName(int family) const;

    double CalibrateVW(const CCalibrationRecord& cal, double reading, double temperature) const;
    double CalibrateVWFrequency(const CCalibrationRecord& cal, double reading, double temperature) const;
    double CalibrateZeroBased(const CCalibrationRecord& cal, double reading) const;
    double CalibrateLinear(const CCalibrationRecord& cal, double reading) const;
    double CalibrateLinearTemp(const CCalibrationRecord& cal, double reading, double temperature) const;
    double CalibrateLoggerReading(double reading, double temperature, CString& unitName) const;

    // ---- Code texts and the node identification ------------------------------------------------------------

    CString DeviceTypeName(int type) const { return CCodeTexts::DeviceTypeName(type); }
    CString LoggerErrorText(DWORD errorWord, int code) const { return CCodeTexts::LoggerErrorText(errorWord, code); }
    CString ConfigErrorText(int code) const { return CCodeTexts::ConfigErrorText(code); }
    CString RadioModuleName(int code) const { return CCodeTexts::RadioModuleName(code); }
    CString RadioModuleNameIndex(int code, int& index, BOOL shortName) const
    {
        return CCodeTexts::RadioModuleNameIndex(code, index, shortName);
    }
    void DurationText(int seconds, int& unitIndex, CString& number, CString& word) const
    {
        CCodeTexts::DurationText(seconds, unitIndex, number, word);
    }
    CString ThousandsText(int n) const { return CCodeTexts::ThousandsText(n); }
    void DurationAmountText(signed char hours, signed char minutes, signed char seconds, DWORD count, float rate,
                            CString& duration, CString& amount, CString& amountUnit) const
    {
        CCodeTexts::DurationAmountText(hours, minutes, seconds, count, rate, duration, amount, amountUnit);
    }
    /// Fills node from a discovery reply; 1 when complete enough to list, else 0 (see CCodeTexts::ParseNodeIdent).
    int ParseNodeIdent(CRemoteNodeRecord* node, CString reply, int serialOverride) const;

    // ---- Reading formats (user-interface thread) -----------------------------------------------------------

    /// Display text of a reading; the linked temperatures come from m_CurrentSensors and the reading texts.
    CString FormatReading(CString readingText, const CSensorRecord* sensor) const;
    double FormatReadingParts(CString readingText, const CSensorRecord* sensor, CString* unitText,
                              BOOL engineering) const;
    double FormatTemperatureParts(CString readingText, const CSensorRecord* sensor, CString* unitText,
                                  BOOL engineering) const;

    // ---- Reading texts (both threads, under the reading lock) ---------------------------------------------

    /// A copy of reading text i; empty outside 0..count-1.
    CString GetReadingText(int index) const;
    /// Sets reading text i, growing the array to hold it; a negative index does nothing.
    void SetReadingText(int index, const CString& text);
    /// Sets every reading text to text (a page starting to monitor sets "--").
    void SetAllReadingTexts(const CString& text);
    int GetReadingTextCount() const;

    // ---- The single-channel logger's download (logger/download/SingleChannel*.cpp); worker thread -----------

    /// Memory pointers from CPU RAM: start (oldest byte) and end (newest byte). 1 data; 0 empty (both -1) or a read
    /// failed (start 0, or only the start set); 2 a pointer outside 0x00000-0x1FFFF.
    signed char ReadMemoryPointersSingleChannel(int& start, int& end);
    /// Resets m_MemoryDownload and fills it from the current record, the schedule and EEPROM. Returns 1.
    int PrepareDownloadSingleChannel();
    /// The legacy CSV file of the decoded readings: creates it, writes it, closes it. 1 when written; 0 when it could
    /// not be created ("Open Failed" was shown) or a write failed.
    int WriteLegacyCsvSingleChannel(int recordCount);
    /// Engineering values of every reading for the legacy layout.
    void CalibrateReadingsSingleChannel(const CCalibrationRecord& cal);
    /// Creates the legacy CSV file; on failure shows "Open Failed" and returns 0.
    int OpenLegacyCsvSingleChannel();
    /// Closes the legacy CSV file (what is buffered is written out); nonzero.
    int CloseLegacyCsvSingleChannel();
    /// The older header block into whatever file m_MemoryDownload has open; no flow of the program writes it.
    void WriteLegacyCsvHeaderSingleChannel();
    /// The readings as rows of the download's CSV (TOA5) file in the common layout, then the file is closed. 1 when
    /// written; 0 when the file was not open or a write failed.
    int WriteCsvRecordsSingleChannel();
    int WriteToa5RecordsSingleChannel();
    /// Stops logging ("STPL"), restarts it with pRecord->m_strRestartCmd and clears the memory ("CLEAN"), then takes
    /// the new start time from EEPROM 256-261 into the current record; with bClosing ends the exchange ("# 0") for
    /// the loggers that keep one open. Holds the port lock for the whole sequence (any thread). 1 when the three
    /// commands were accepted; 0 otherwise (nothing posted: the caller reports it, m_strClearFailedCommand names the
    /// command that was not accepted). A null pRecord takes the current record's restart command.
    int ClearMemory(CLoggerRecord* pRecord, BOOL bClosing);

    /// Answers of the application's download question: Append, and the Overwrite button. Every other answer (Esc, the
    /// close box, a question ended by the worker's stop) keeps the logger's data.
    static constexpr int DOWNLOAD_ANSWER_APPEND = 1; // IDOK
    static constexpr int DOWNLOAD_ANSWER_OVERWRITE = 100;
    /// The download question (the application's CDlgDataDownlMsg run modally with the message and the Append offer).
    /// The worker calls it on its own thread; the platform shows the dialog on the user-interface thread while the
    /// worker waits, and the worker's stop flag ends the wait.
    using DownloadQuestion = std::function<int(const CString& message, int appendOffered)>;

    /// The connected logger's LoggerDeviceType.
    int GetDeviceType() const { return m_Serial.m_nDeviceType; }

    // ---- Members -----------------------------------------------------------------------------------------------

    CSerial m_Serial; ///< the connection: port, state block (device type, flags), exchanges; held by value

    /// Settings as last read from the logger or the cache file: written by the worker while it reads, connects and
    /// downloads, and by the pages between requests; the Status tab's timer reads GetStatusCopy instead.
    CLoggerRecord m_CurrentRecord;
    CLoggerRecord m_DesiredRecord; ///< settings a page wants written

    CSensorRecordList m_CurrentSensors;           ///< analog sensors as read (kinds 1, 2, 4, 7, 10, 11, 15, 24)
    CSensorRecordList m_DesiredSensors;           ///< working copy; owns its records
    CSensorRecordList m_CurrentBusSensors;        ///< bus and Modbus sensors as read (kinds 12-14, 17-20)
    CSensorRecordList m_DesiredBusSensors;        ///< working copy; owns its records
    int m_BusNodeIndex[BUS_NODE_INDEX_SIZE] = {}; ///< position in m_CurrentBusSensors of the k-th bus node
    CStringArray m_BusNodeSerials;                ///< decimal serial number of each VQBus node, in list order
    CStringArray m_ModbusNodeAddresses;           ///< decimal Modbus address of each Modbus node, in list order

    std::unique_ptr<CIntervalEntry[]> m_ReadIntervals;    ///< 16 entries: the schedule as the logger holds it
    std::unique_ptr<CIntervalEntry[]> m_DesiredIntervals; ///< 16 entries: the working copy

    CDataConverter m_DataConverter;
    CThermistor m_Thermistor;         ///< corrections set from the record after a settings cache load
    CMemoryDownload m_MemoryDownload; ///< the single-channel logger's memory, readings and legacy file (worker)
    /// The application's download question; set by the application before the worker starts. Unset: the worker asks
    /// nobody and keeps the data.
    DownloadQuestion m_pfnDownloadQuestion;
    /// The application's "data downloaded" flag (CMainApp::m_bDataDownloaded), set by the application before the
    /// worker starts; the worker sets it to 1 after a completed download. Null: none.
    std::atomic<BOOL>* m_pDataDownloaded = nullptr;
    /// The application's "live monitoring runs" flag (CMainApp::m_bMonitorRunning), set by the application before
    /// the worker starts; the sensor pages clear it when they end monitoring. Null: none.
    std::atomic<BOOL>* m_pMonitorRunning = nullptr;
    std::atomic<double> m_dProgress{0.0}; ///< percent of the current download done, 0.0-100.0 (worker writes)
    CDisplayPrecision m_DisplayPrecision;

    CLoggerRequest m_Request;
    std::atomic<BOOL> m_bWorkerRunning{0}; ///< set once by StartWorker; the mailbox refuses requests while it is 0
    CLoggerStatusRecord m_StatusRecord;    ///< decoded status record (radio-module flags in its third status byte)
    CMemoryStatusRecord m_memStatus;       ///< memory ring as the combined status read reports it (worker)
    CTime m_downloadTime;                  ///< when a remote logger's memory pointers were last read (worker)
    CSensorDetectList m_SensorDetect;      ///< 170 records (channels 0-169), owned
    CPingReplyRecord m_PingReply;
    /// Remote loggers behind the hub, owned. The windows add, remove and rebuild the records, and read them, holding
    /// LockRemoteNodes(); the worker never keeps a record of the list: it works on its own copy of the node it talks
    /// to (CopyRemoteNode) and writes its results back by the node's serial number (ChangeRemoteNode), so a node the
    /// user removed meanwhile is never touched.
    CRemoteNodeList m_RemoteNodes;
    std::unique_lock<std::mutex> LockRemoteNodes() const { return std::unique_lock<std::mutex>(m_RemoteNodesLock); }
    /// A copy of the node at index (all its fields); false outside the list.
    bool CopyRemoteNode(int index, CRemoteNodeRecord& out) const;
    /// Applies change to the first node whose serial number is serial; false when no node has it any more.
    bool ChangeRemoteNode(const CString& serial, const std::function<void(CRemoteNodeRecord&)>& change);

    /// Show temperatures in degrees F: the application copies its Fahrenheit setting here.
    std::atomic<BOOL> m_bFahrenheit{0};

    // Flags and result words the two threads exchange (single words: atomics).
    std::atomic<int> m_bCancel{0};           ///< Cancel pressed in the progress window; the download states clear it
    std::atomic<int> m_bMonitorMode{0};      ///< live monitor mode is on (monitor pages)
    std::atomic<int> m_bRestartLogging{0};   ///< the next settings write restarts logging; request 4 clears it
    std::atomic<int> m_bPrecisionChanged{0}; ///< a monitor page changed a display precision
    std::atomic<int> m_nCommandResult{0};    ///< special commands: the dialog sets 0, the worker 1 done / 2 failed
    /// The radio operation of the last settings write under UPLOAD_RADIO, as the worker's copy of the record ended it:
    /// the radio writes it counted and its result (0 running, 1 done, 2 failed). The radio pages set both to 0 before
    /// they post and poll them; the worker stores the count, then the result.
    std::atomic<int> m_nRadioOperationCount{0};
    std::atomic<int> m_nRadioOperationResult{0};
    std::atomic<int> m_bBootloaderNotified{0};               ///< status 45 (bootloader) posted for the current attempt
    std::atomic<float> m_fCalValues[3] = {1.0f, 1.0f, 1.0f}; ///< float copies of m_dCal1-3 for the monitor pages
    /// Load-cell readings by LCtag: vibrating wire and temperature (the load-cell monitor page writes them, the graph
    /// window reads them; both on the user-interface thread).
    double m_adLoadCellVW[10] = {};
    double m_adLoadCellTemp[10] = {};

    // Selections the pages set before they post a request (read by the worker after it took the mailbox).
    int m_nMonitorGroup = 0; ///< first channel of the 40-channel logger's monitor group
    int m_busRowIndex[BUS_ROW_INDEX_SIZE] =
        {};                      ///< bus-list index of each node row of the bus sensor pages (IndexBusRows)
    int m_nReadRetries = 0;      ///< failed page reads of the current download (worker)
    int m_nRadioReportA = 0;     ///< entry lines handled by the radio parameter reports (worker)
    int m_nRadioReportTotal = 0; ///< entry lines the running radio report announced (worker)
    /// Leave the hub module's RR and D5 settings as they are: the application copies its SkipHubLedRR setting here.
    std::atomic<int> m_bSkipHubLedRR{0};
    /// The program's access code was accepted at a prompt that honours it: such prompts are skipped for the rest of
    /// the run (set by the prompts' openers; nothing clears it and it is never stored).
    std::atomic<int> m_bAccessCodeAccepted{0};

    // Texts and buffers of the worker's exchanges (worker thread; a user-interface caller of the primitives holds a
    // CSerial::PortLock while the worker is idle).
    CString m_strCmd;   ///< field being collected by the status-line parser; radio command being sent
    CString m_strReply; ///< reply of the radio command
    char m_replyBuffer[REPLY_BUFFER_SIZE] = {}; ///< raw reply of the exchanges, zero-terminated by the send routine
    std::unique_ptr<BYTE[]> m_pImage;           ///< IMAGE_BUFFER_SIZE bytes: settings image, combined status reads
    std::unique_ptr<BYTE[]> m_pScheduleImage;   ///< SCHEDULE_IMAGE_SIZE bytes: raw schedule
    std::unique_ptr<BYTE[]> m_pTerminalBuffer;  ///< TERMINAL_BUFFER_SIZE bytes: terminal exchanges
    std::unique_ptr<BYTE[]> m_pageBuffer;       ///< PAGE_BUFFER_SIZE bytes: memory pages of the download
    BYTE m_busChannelInfo[BUS_CHANNEL_INFO_SIZE] = {}; ///< 8 bytes per channel read before a bus-logger download

    /// Vibrating-wire sweep presets 'B', 'C' and 'F'.
    CSweepRecord m_sweepPresets[SWEEP_PRESET_COUNT];

    // Radio-module command lists (filled by the constructor, never changed after).
    CStringArray m_xbeeQueryHP;      ///< 14 queries of the hopping modules
    CStringArray m_xbeeQueryCH;      ///< 32 queries of the channel modules
    CStringArray m_xbeeResetHP;      ///< 35 default settings of the hopping modules
    CStringArray m_xbeeResetCH;      ///< 29 default settings of the channel modules
    CStringArray m_xbeeResetHPExtra; ///< 8 further default settings of the hopping modules

    // Lists both threads touch, behind the shared-text lock: the worker writes, the dialogs read copies.
    /// Answer lines of the last radio-module query (a copy).
    void GetXbeeAnswers(CStringArray& out) const;
    void SetXbeeAnswers(const CStringArray& lines);
    void AddXbeeAnswer(const CString& line);
    /// Nodes found by the last radio discovery. Count, and a copy of node i (FALSE outside the list).
    int GetDiscoveredNodeCount() const;
    BOOL GetDiscoveredNode(int index, CRemoteNodeRecord& out) const;
    /// Empties the list (the worker, for a new discovery).
    void ClearDiscoveredNodes();
    /// Appends a copy of node.
    void AddDiscoveredNode(const CRemoteNodeRecord& node);
    /// What went wrong, in the user's words, for the result notice (code 30) the worker posts next: the worker sets it
    /// before the post, the main dialog takes it (and empties it) when it shows the notice.
    void SetResultReason(const CString& text);
    CString TakeResultReason();

    // ---- The Status tab's copy of the settings ----------------------------------------------------------------
    // The worker rewrites m_CurrentRecord's texts (record count, battery, identity) and the schedule while the Status
    // tab's timer shows them: the worker hands a copy over with each notice it posts, and the timer reads that copy.
    struct CStatusCopy {
        /// Only the fields the tab shows are copied (identity, firmware, battery, record count, the sampling lines'
        /// state, times and memory figures, m_SettingsValid); the others keep their defaults.
        CLoggerRecordFields rec;
        CIntervalEntry schedule[INTERVAL_TABLE_SIZE];
    };
    /// The copy the worker handed over with the last notice it posted (NotifyMain, NotifyStatus on the worker
    /// thread); while no worker thread runs, a copy of m_CurrentRecord and m_ReadIntervals themselves. Any thread.
    void GetStatusCopy(CStatusCopy& out) const;
    /// GetStatusCopy, only when the copy changed since the one numbered `serial` (which is then set to the new copy's
    /// number): FALSE when out is still current. While no worker thread runs the record may change without a notice,
    /// so the copy is always taken. The Status tab's 100 ms timer formats its fields only when they changed.
    BOOL GetStatusCopyIfChanged(CStatusCopy& out, unsigned& serial) const;
    /// The record count of m_CurrentRecord and of the handed-over copy := count, with its text (logging restarted on
    /// an emptied memory). User-interface thread, after the worker's notice that the read ended.
    void SetRecordCount(int count);

    // The worker thread.
    CWinThread* m_pWorkerThread = nullptr; ///< the thread object (kept while the thread runs)
    HANDLE m_hWorkerThread = nullptr;      ///< its handle

    // ==== Memory download and data export (logger/download/) =====================================================
    // Worker thread only, one download at a time: the decoder with its record list and output files, the compressed
    // reply buffer, the RECORD counters and the download's last error text belong to the running download.

    /// Reads the memory pointers from CPU RAM after waking the logger ("#", "#", "# 20"): first page (RAM 0-1), last
    /// page (2-3), a status byte (4), the record count (8-11, above 1000000 stored as 0) and the counter at 23
    /// (negative or above 2000000000 stored as 0) into the current record. 1 valid; -1 read but a page lies outside
    /// 0..8192 or the count is negative (both pages -1); 0 a read failed (outputs read before it keep their values).
    int ReadMemoryPointersFromRam(int* pFirst, int* pLast, int* pStatus);
    /// The same reads without the wake-up commands.
    int ReadMemoryPointersQuiet(int* pFirst, int* pLast, int* pStatus);
    /// The start pointer (RAM 0-3) and the end pointer (4-7) minus 1; both 0 first. 1 read, 0 a read failed.
    int ReadRecordPointers(long* pFirst, long* pLast);
    /// The 4 bytes at CPU RAM 27 as a little-endian number into the current record's m_nRamCounter; 1 read, 0 failed.
    int ReadRamWord27();

    /// Checks the record layout of the current record against a memory page before a download: record length,
    /// records per page and channel counts. 1 when a page's records fit; 0 with the reason in m_strDownloadError.
    int CheckDownloadGeometry();
    /// Reads a run of pages plainly ("RPM"/"RPB"; a partly filled last page from the page buffer, "RBB 1"), decodes
    /// each page's records and writes their rows, page by page. lastPageRecords 0: every page of the run is full.
    /// 1 when every page was read, decoded and its CSV and TOA5 rows written; 0 otherwise (rows already written stay;
    /// m_nPagesCommitted says how many pages of the run they are, and a data file's GetWriteError whether a write
    /// failed).
    int DownloadPages(int firstPage, int pageCount, int lastPageRecords);
    /// The same with compressed reads ("RPRC") of the full pages; a partly filled last page is read plainly.
    int DownloadPagesCompressed(int firstPage, int pageCount, int lastPageRecords);
    /// Empties the record list and decodes recordCount records (below 1: records per page) of one 528-byte page,
    /// from byte 3 (byte 0 with recordsAtStart). Returns the number decoded (0 when the layout does not fit a page).
    int ParseMemoryPage(const BYTE* pPage, int recordCount, int recordsAtStart);
    /// Expands a compressed stream into whole records of 3m + 8 bytes; never writes past destCapacity (a stream that
    /// would is cut there) and never reads past srcLength. Returns the bytes written, *pRecords the records.
    int ExpandCompressedRecords(const BYTE* pSrc, int srcLength, BYTE* pDest, int destCapacity, int* pRecords) const;
    /// Mask bytes of one compressed record for channel count m and channel capacity n.
    int RecordMaskBytes(int m, int n) const;
    /// Decodes one record of length bytes into m_record and appends a copy to the decoder's record list; 1.
    int DecodeRecord(const BYTE* pRecord, int length, int index);

    /// Creates the CSV file (and the TOA5 file when chosen) and writes the metadata block. 1 when the CSV file was
    /// created and its block written; 0 otherwise (m_strDownloadError says why).
    int WriteCsvFileHeader();
    /// The channel table of the VW/TH loggers (types 6, 7, 12, 15 other than variant 2, and 8). 1 written; 0 when
    /// the CSV file is not open or a write failed (counters then unchanged).
    int WriteCsvChannelTableVW();
    /// The channel tables of the other families, results as above.
    int WriteCsvChannelTableTilt();
    int WriteCsvChannelTable420();
    int WriteCsvChannelTableZELK();
    int WriteCsvChannelTableVQBus();
    int WriteCsvChannelTableStrain();
    int WriteCsvChannelTableTwoGroups();
    int WriteCsvChannelTableJEX();
    /// The alarm log's title and column lines after the rows: 1 written, 0 when the CSV file is not open.
    int WriteAlarmLogHeader();
    /// Reads one alarm-log entry of size + 1 bytes (size taken as a byte) from CPU RAM at address and appends its
    /// line. 1 written; 0 when the read failed (nothing written) or the file could not be written.
    int WriteAlarmLogEntry(int address, int size);
    /// The channel table engine that every family's writer calls with its table.
    int WriteChannelTable(const CChannelTableSpec& layout);
    /// The rows of the decoder's record list (recordCount below 1: records per page) into the CSV file's buffer; they
    /// reach the file when the buffer fills, at a flush or at the close. 1 written; 0 when the file is not open, a
    /// record is missing (no row written then) or a write failed.
    int WriteCsvRecords(int recordCount, int page);
    /// The same rows in the TOA5 layout to the TOA5 file.
    int WriteToa5Records(int recordCount, int page);
    /// The rows of the record list just decoded to the CSV file and the open TOA5 file, for `pages` pages of the run
    /// (added to m_nPagesCommitted); a file whose buffer is half full or more is written out, so the files are written
    /// in blocks of at least half a buffer. 1 written; 0 when a record is missing or a file could not be written (its
    /// GetWriteError tells).
    int WritePageRows(int recordCount, int page, int pages);
    /// Writes out what both files hold: the rows written so far count as in the files only after this (or the close)
    /// succeeded. 1, or 0 when a write failed.
    int FlushPageRows();

    /// What the record decoder and the row writers read of the current record and the sensor lists.
    CRecordDecodeSettings MakeDecodeSettings() const;
    CRowContext MakeRowContext();

    CPackedRecordDecoder m_decoder; ///< value decoders, the page's records, the CSV and TOA5 files
    /// The command of the last ClearMemory that the logger did not accept ("STPL", the restart command, "CLEAN");
    /// empty after one that succeeded. Written and read by ClearMemory's caller's thread.
    CString m_strClearFailedCommand;
    CMemoryRecord m_record;                                             ///< the record being decoded
    std::unique_ptr<BYTE[]> m_compBuffer{new BYTE[COMP_BUFFER_SIZE]()}; ///< compressed page replies
    int m_nCsvRecordNumber = 0;                                         ///< RECORD of the last CSV row
    int m_nToa5RecordNumber = 0;                                        ///< RECORD of the last TOA5 row
    int m_nPagesCommitted = 0;  ///< pages of the last run whose rows went to the files (see FlushPageRows)
    CTime m_timeNow;            ///< the handheld's time as the CSV header read it
    CString m_strDownloadError; ///< why the last download step failed (for the user)

    // ---- The download in the worker and the memory dumps (logger/CommWorkerDownload.cpp) ----
    /// Writes the channel table of the connected logger's family (chosen by device type and variant); 0 with the
    /// reason in m_strDownloadError when the family has no table.
    int WriteCsvChannelTableForDevice();
    int m_nAlarmCount = 0;      ///< alarm-log entries (ZELK loggers), signed 16-bit
    int m_nAlarmEntrySize = 0;  ///< bytes per alarm-log entry
    int m_nAlarmLogAddress = 0; ///< RAM address of the first alarm-log entry
    CMemoryDumpFile m_memDump;  ///< the memory dump's folder, serial text and file (worker)
    // ==== End of memory download and data export ==================================================================

private:
    friend class CCommWorker;
    class CSensorListSource;
    /// The alarm-log figures of the ZELK settings just read, into the download's fields.
    void TakeAlarmLogFigures();
    CReadingContext MakeReadingContext(const IReadingSource& source) const;
    // The number-of-attempts loop of WriteEE and WriteEEMulti: up to 4 sends of one command, 100 ms apart.
    int SendWithAttempts(const CString& command);

    mutable std::mutex m_RemoteNodesLock; ///< guards m_RemoteNodes (the array and its records)
    mutable std::mutex m_ReadingLock;     ///< guards m_ReadingTexts
    CStringArray m_ReadingTexts;          ///< latest reading text of each channel, indexed like the sensor list in use

    mutable std::mutex m_SharedTextLock; ///< guards m_xbeeAnswers, m_discoveredNodes and m_strResultReason
    CStringArray m_xbeeAnswers;          ///< answer lines of the last radio-module query
    CRemoteNodeList m_discoveredNodes;   ///< owned copies
    CString m_strResultReason;           ///< see SetResultReason

    // The settings write being handed over: the poster fills it while the mailbox is free, the worker reads it after
    // it took the request. The record is a copy, so the poster's record may go away at once.
    std::unique_ptr<CLoggerRecord> m_pUploadCopy;
    CLoggerRecord* m_pUploadRecord = nullptr; ///< points at m_pUploadCopy while a settings write is handed over
    DWORD m_nUploadMask = 0;                  ///< SettingsUploadMask of the settings write

    std::atomic<CWnd*> m_pMainWnd{nullptr};   ///< receiver of WM_LOGGER_STATUS (set by StartWorker)
    std::atomic<CWnd*> m_pStatusWnd{nullptr}; ///< receiver of WM_LOGGER_NOTIFY (the Status tab)
    std::atomic<HWND> m_hMainWnd{nullptr};    ///< handles of the two, as the worker posts to them
    std::atomic<HWND> m_hStatusWnd{nullptr};

    // The worker's end, as StopWorker waits for it: the thread procedure sets the flag after its last use of this
    // object. StartWorker holds the lock until the thread object is stored, so the thread cannot end before.
    std::mutex m_WorkerLock;
    std::condition_variable m_WorkerEndedCv;
    bool m_bWorkerEnded = false;
    // Called by the thread procedure when it has finished with this object.
    void WorkerEnded();
    /// The worker thread's id while it runs, so that a notice posted on the worker thread hands the Status tab's copy
    /// over; 0 while no worker thread runs (GetStatusCopy then copies the record itself).
    std::atomic<DWORD> m_nWorkerThreadId{0};
    /// The worker thread, before its first and after its last use of the record: stores its id (0 at its end) under
    /// m_StatusCopyLock, with a first copy of the record.
    void SetWorkerThread(DWORD id);
    /// Worker thread: copies m_CurrentRecord's fields and the schedule into m_StatusCopy.
    void HandOverStatus();
    mutable std::mutex m_StatusCopyLock; ///< guards m_StatusCopy
    CStatusCopy m_StatusCopy;            ///< written by the worker (HandOverStatus, SetWorkerThread), SetRecordCount
    unsigned m_nStatusCopySerial = 1;    ///< under m_StatusCopyLock: one more at each write of m_StatusCopy, never 0
    // The worker's pauses and its idle wait block on m_PauseCv until their time is up or what they wait for is set;
    // whoever sets the stop flag, fills the mailbox or opens a progress display wakes them (WakeWorker).
    std::mutex m_PauseLock;
    std::condition_variable m_PauseCv;
    void WakeWorker();
    BOOL PauseUntil(DWORD ms, bool untilRequest, bool untilProgressShown);
    std::atomic<int> m_bProgressShown{0}; ///< the main dialog's progress display is open

    // ---- Monitor block (LoggerMonitor.cpp) ----
    void SendMonitorCommand(const CMonitorCommand& cmd);
    void WakeForBusCommand();
    void WakeForReset(int hashes, DWORD wakePauseMs);
    /// Guards the detection records' fields, the bus result, the terminal command, lines and status word.
    mutable std::mutex m_SpecialLock;
    CString m_strBusResult;   ///< value text of the last bus command reply
    CString m_strTerminalCmd; ///< the terminal window's command
};
