#pragma once
// CDlgMain: the program's main window, a dialog whose only control is the lockable tab control. It owns the one
// CLogger, creates the nineteen tab pages once at start-up (modeless child dialogs of the tab control), shows only
// "Status" and "Exit" until a logger has been identified, starts the communication worker, and turns the worker's
// status codes (WM_LOGGER_STATUS) into lamps, hints, tab sets, progress steps, result boxes and the question after a
// download (OnLoggerStatus, DlgMainStatus.cpp).
//
// Threads: the user-interface thread only; the worker posts. Handlers can run nested: a message box, the download
// question and the progress window's calls dispatch further worker messages while they are up.

#include "platform/Collections.h"
#include "platform/Dialog.h"

#include "app/DlgDataDownlMsg.h"
#include "controls/FontHolder.h"
#include "controls/LockableTabCtrl.h"
#include "controls/ProgressTaskDlg.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/LoggerModels.h"
#include "persist/IniFile.h"

class CLoggerTabPage;
class CMonitorTabPage;
class CDlgTabStatus;
class CDlgTabExit;
class CDlgTabMonitor;
class CDlgTabMonitorLCell;
class CDlgTabMonitorTilt;
class CDlgTabMonitorZELK;
class CDlgTabMonitorPick;
class CDlgTabMonitorSingle;
class CDlgTabMonitorVQBus;
class CDlgTabMonitorVQBusList;
class CDlgTabMonitorSkinny;
class CDlgTabLogging;
class CDlgTabSensors;
class CDlgTabSensorsTilt;
class CDlgTabSensorsZELK;
class CDlgTabSensors420;
class CDlgTabSensorsVQBus;
class CDlgTabSensorsMODBus;
class CDlgTabSensorsStrain;

class CDlgMain : public CDialog {
    DECLARE_DYNAMIC(CDlgMain)
public:
    enum { IDD = 102, IDD_LANDSCAPE = 103 };
    enum { IDC_TAB = 1129, IDI_MAIN = 108 };
    enum { kProgressTimerId = 7, kProgressTimerPeriod = 50 }; ///< ms
    enum { kRetryCounters = 5, kRetryShowAt = 6 };            ///< the hint shows from the seventh report
    // Lamp and hint colours (COLORREF).
    static constexpr COLORREF kLampRed = 0x241CED;
    static constexpr COLORREF kLampGreen = 0x40FF00;
    static constexpr COLORREF kLampYellow = 0x99F8F9;
    static constexpr COLORREF kHintRed = 0x0000FF;
    static constexpr COLORREF kHintNavy = 0x7F0000;

    explicit CDlgMain(CWnd* pParent = nullptr);
    ~CDlgMain() override;

    // After a settings read (code 8 with detail 400 or 300): lamps green, the family's sensor page reloads its list,
    // the family's tabs are unlocked (once), an open progress window closes.
    void SetupPagesForLogger();
    // The sensors page that reloads its list after a settings read of a device type (in its hardware variant).
    static CLoggerModel::SensorsPage SensorsPageOf(int deviceType, int variant);
    // Whether a device type keeps its third tab out of the locking rules (the digital-bus loggers).
    static bool KeepsThirdTabUnlocked(int deviceType);
    // Whether the next start connects to a device type by itself (the type is remembered once connected).
    static bool RemembersLogger(int deviceType);

    // ---- For the dispatcher's callers and the tests --------------------------------------------------------------
    // The worker's status code; returns 0. The dialog's data exchange toward the controls runs after it.
    LRESULT OnLoggerStatus(WPARAM code, LPARAM detail);
    CLogger& Logger() { return m_logger; }
    CLockableTabCtrl& TabCtrl() { return m_tabCtrl; }
    CDlgTabStatus* StatusPage() const { return m_pTabStatus; }
    CDlgTabExit* ExitPage() const { return m_pTabExit; }
    CProgressTaskDlg* ProgressDlg() const { return m_pProgressDlg; }
    CDlgDataDownlMsg& DownloadQuestion() { return m_dlgDownlMsg; }
    int RetryCount(int k) const { return (k >= 0 && k < kRetryCounters) ? m_nRetries[k] : 0; }
    BOOL IsResultBoxArmed() const { return m_bShowResultBox; }
    // Every page, in creation order (nineteen; the Status page first, the Exit page last).
    int PageCount() const { return kPageCount; }
    CLoggerTabPage* Page(int i) const { return (i >= 0 && i < kPageCount) ? m_pages[i] : nullptr; }

    HICON m_hIcon = nullptr;
    int m_nProgressPos = 0;          ///< the position last given to the progress bar
    int m_nProgressTask = 0;         ///< the progress window's current task
    CStringArray m_arrProgressTasks; ///< the progress window's task texts
    CProgressTaskDlg* m_pProgressDlg = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // The main window has no OK or Cancel of its own: Enter and Esc do not end it; WM_CLOSE does.
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    afx_msg LRESULT OnLoggerStatusMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    enum { kPageCount = 19 };

    void CreatePages();
    void ProbeMarkerFiles();
    void RelayoutFromTemplate(UINT nTemplate);

    // The dispatcher's pieces (DlgMainStatus.cpp).
    void SetLamps(COLORREF crPort, COLORREF crStatus);
    void SetStatusLamp(COLORREF crStatus);
    void SetHint(const CString& text);
    void SetHintColor(COLORREF crText);
    void RepeatCounter(int k, LPCTSTR hint);
    CString PortNotAvailableHint() const;
    // The hint once a whole identify attempt got no answer: the port, and what to check.
    CString NoLoggerHint() const;
    void LockTabs();
    void UnlockForSetup();
    void UnlockOnConnected();
    void ShowResultNotice(int detail);
    void OpenProgress(DWORD mask);
    void CreateProgressWindow();
    void ProgressStep(int n);
    void ProgressNextTask();
    void CloseProgress();
    int ProgressSetPos(int nPos);
    BOOL ProgressTakeCancel();
    void BuildPageSet(int code);
    void AddPage(CLoggerTabPage* pPage, LPCTSTR caption, int image);
    void OnDownloadComplete();
    // TRUE when the logger restarted with an empty memory; FALSE after the message of the step that failed.
    BOOL RestartAfterOverwrite();
    // "Logger restart error.", the failed step, and where the downloaded data are.
    CString RestartErrorText(const CString& failedStep) const;
    void SwapLoadCellPage(LPARAM detail);
    void RememberConnectedLogger(int type);
    int DeviceType() const { return m_logger.GetDeviceType(); }

    CLogger m_logger;

    CDlgTabStatus* m_pTabStatus = nullptr;
    CDlgTabMonitor* m_pTabMonitor = nullptr;
    CDlgTabMonitorLCell* m_pTabMonitorLCell = nullptr;
    CDlgTabMonitorTilt* m_pTabMonitorTilt = nullptr;
    CDlgTabMonitorZELK* m_pTabMonitorZELK = nullptr;
    CDlgTabMonitorPick* m_pTabMonitorPick = nullptr;
    CDlgTabMonitorSingle* m_pTabMonitorSingle = nullptr;
    CDlgTabMonitorVQBus* m_pTabMonitorVQBus = nullptr;
    CDlgTabMonitorVQBusList* m_pTabMonitorVQBusList = nullptr;
    CDlgTabMonitorSkinny* m_pTabMonitorSkinny = nullptr;
    CDlgTabLogging* m_pTabLogging = nullptr;
    CDlgTabSensors* m_pTabSensors = nullptr;
    CDlgTabSensorsTilt* m_pTabSensorsTilt = nullptr;
    CDlgTabSensorsZELK* m_pTabSensorsZELK = nullptr;
    CDlgTabSensors420* m_pTabSensors420 = nullptr;
    CDlgTabSensorsVQBus* m_pTabSensorsVQBus = nullptr;
    CDlgTabSensorsMODBus* m_pTabSensorsMODBus = nullptr;
    CDlgTabSensorsStrain* m_pTabSensorsStrain = nullptr;
    CDlgTabExit* m_pTabExit = nullptr;
    CLoggerTabPage* m_pages[kPageCount] = {}; ///< the same pages in creation order (owned: deleted with the dialog)
    CMonitorTabPage* m_monitorPages[9] = {};  ///< the nine monitor pages (their activity lamps)

    CLockableTabCtrl m_tabCtrl;
    CFontHolder m_font{_T("Arial"), 10};
    int m_nRetries[kRetryCounters] = {};
    int m_nNoLoggerReports = 0; ///< "no logger answered" reports since the last connection reset or connection
    CDlgDataDownlMsg m_dlgDownlMsg;
    BOOL m_bShowResultBox = FALSE;
    CIniFile m_iniProbe;

    // The progress window is never deleted while one of its own calls pumps messages: a close that a nested status
    // code asks for then waits until the call has returned.
    int m_nProgressCallDepth = 0;
    BOOL m_bProgressClosePending = FALSE;
    BOOL m_bWorkerStarted = FALSE;
};
