#pragma once
// CDlgHyperTerm: the terminal window (dialog 191 "HT"). A technician sends one typed command line to the connected
// logger, or runs a logger command file (".lcf": first line "QOR Command File", then one command a line up to the
// first empty line or the end of the file) and gets the replies listed, those of a run also written to a log beside
// the command file. The window wakes the logger itself (three empty commands under the port lock), hands each command
// to the worker with REQUEST_TERMINAL_SEND and takes the reply lines on its 2000 ms timers (38 typed, 39 run).
//
// Every command loses CR, LF and the other control characters before it is handed over, so a line can never carry a
// second command. Stop ends the whole run; a run that ends, is stopped or whose window closes flushes and closes its
// log, and a log that could not be written is reported.
//
// Threads: the user-interface thread only.

#include "controls/ColorStatic.h"
#include "controls/TimedMessageBoxDlg.h"
#include "persist/DataFile.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CLogger;
class CLoggerRecord;

class CDlgHyperTerm : public CDialog {
    DECLARE_DYNAMIC(CDlgHyperTerm)
public:
    enum { IDD = 191 };
    enum {
        IDC_NOTE = 1515,
        IDC_WARNING = 1239,
        IDC_FILE = 1127,
        IDC_BROWSE = 1416,
        IDC_FILE_SEND = 1417,
        IDC_COMMAND = 1512,
        IDC_SEND = 1414,
        IDC_PROGRESS = 1516,
        IDC_CLEAR = 1415,
        IDC_STOP = 1418,
        IDC_REPLIES = 1511,
        IDC_ACTIVITY = 1513,
    };
    enum { TIMER_TYPED = 38, TIMER_RUN = 39 };
    static constexpr UINT kPollMs = 2000;         ///< both timers
    static constexpr DWORD kWakeTimeoutMs = 1200; ///< each empty wake-up command
    static constexpr DWORD kWakeGapMs = 100;      ///< between the wake-up commands
    static constexpr DWORD kWakeSettleMs = 500;   ///< after the typed command's wake-up
    static constexpr DWORD kStopWaitMs = 2000;    ///< after Stop, before the reply counts as complete
    static constexpr COLORREF kBlinkColor = RGB(255, 62, 62);

    explicit CDlgHyperTerm(CWnd* pParent = nullptr);
    ~CDlgHyperTerm() override;

    /// The log of a command file: its own name (after the last backslash) with the extension replaced by "log", or
    /// ".log" added when the name has no dot; a dot in a folder name never counts.
    static CString OutputFileName(const CString& commandFile);
    /// The command as the logger may get it: CR, LF and every other control character removed.
    static CString CleanCommand(const CString& text);
    /// TRUE when line is exactly the command file's first line.
    static BOOL IsCommandFileHeader(const CString& line);

    CLogger* m_pLogger = nullptr;       ///< set by the opener; not owned
    CLoggerRecord* m_pRecord = nullptr; ///< set by the opener; not read here
    int m_bTypedCommands = 1;           ///< shows the typed command and its Send

    CString m_strCommandFile; ///< full path of the chosen command file
    CString m_strOutputFile;  ///< full path of its log
    CString m_strLastFolder;  ///< folder of the last chosen command file, with its trailing backslash

    CEdit m_editCommand;
    CListBox m_listReplies;
    CButton m_btnFileSend;
    CColorStatic m_staticActivity;
    CEdit m_editFile;
    CButton m_btnSend;
    CColorStatic m_staticWarning;
    CProgressCtrl m_progress;
    CButton m_btnStop;
    CButton m_btnBrowse;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSend();
    afx_msg void OnClear();
    afx_msg void OnBrowse();
    afx_msg void OnFileSend();
    afx_msg void OnStop();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnCommandSetFocus();
    afx_msg void OnCommandKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    /// The connection guard: TRUE when the logger is ready, else the notice and FALSE.
    BOOL LoggerReady();
    /// Opens the command file and checks its first line; the notice and FALSE when it cannot be used.
    BOOL OpenCommandFile();
    /// Three empty commands under the port lock bring the logger to its prompt.
    void WakeLogger();
    /// Hands the command to the worker; a refused request is reported and FALSE returned.
    BOOL PostCommand(const CString& command);
    /// Lists the reply lines the worker has completed and, during a run, appends them to the log.
    void TakeReplies(BOOL bRun);
    /// The busy look (indicator, progress, Stop) on or off.
    void ShowBusy(BOOL bBusy);
    void EndTyped();
    /// Ends the run: closes the command file, flushes and closes the log (a failed write is reported).
    void EndRun();
    void StopTimers();

    CDataFile m_fileCommands;
    CDataFile m_fileOutput;
    CTimedMessageBoxDlg m_msgBox;
    BOOL m_bRunning = FALSE;       ///< a command-file run is in progress
    BOOL m_bStopRun = FALSE;       ///< Stop was pressed during the run
    BOOL m_bLogWriteError = FALSE; ///< a reply line could not be written to the log
    BOOL m_bBlinkOn = FALSE;
    BOOL m_bFileSendBefore = FALSE; ///< file Send's state when the typed command started
};
