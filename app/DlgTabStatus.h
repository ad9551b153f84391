#pragma once
// CDlgTabStatus: tab 0 of the main dialog, always present and never disabled. The user chooses how the handheld
// reaches the logger (RS-232 cable, USB cable, the radio hub), connects, and sees the logger's identity, sampling
// state, clock, estimated fill time, battery and record count, with a status line and a BUSY/READY indicator (from
// the worker's notices, WM_LOGGER_NOTIFY, which come to this page) and two lamps and a hint line (set by the main
// dialog's dispatcher). Its buttons start a download (Collect Data), open the data-file viewer (View Data) and, for
// some families, the graph and alarm settings and the remote-logger list behind a hub.
//
// Threads: the user-interface thread only. The worker rewrites the settings while timer 6 shows them every 100 ms:
// the timer shows the copy the worker hands over with its notices (CLogger::GetStatusCopy); the atomic
// CLoggerRecord::m_SettingsValid says whether the status fields are current.

#include "platform/Controls.h"
#include "platform/Time.h"

#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "controls/LoggerTabPage.h"
#include "controls/TimedMessageBoxDlg.h"
#include "logger/Logger.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"

class CDlgTabStatus : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabStatus)
public:
    enum { IDD = 154 };
    enum {
        IDC_DEVICE_COMBO = 1000,
        IDC_BATTERY = 1001,
        IDC_LAMP_PORT = 1002,
        IDC_LAMP_STATUS = 1003,
        IDC_HINT = 1004,
        IDC_LOGGER = 1008,
        IDC_SAMPLING = 1009,        ///< the sampling lines after the first
        IDC_SAMPLING_STATUS = 1136, ///< the first sampling line, the sampling status
        IDC_COLLECT = 1011,
        IDC_STATUS_LINE = 1035,
        IDC_VIEW = 1048,
        IDC_CONNECT = 1074,
        IDC_ABOUT_ICON = 1077,
        IDC_GRAPH = 1084,
        IDC_ALARM = 1085,
        IDC_BUSY = 1122,
        IDC_REC_NUM = 1124,
        IDC_REC_LABEL = 1125,
        IDC_VQLINK = 1438,
    };
    // The device combo's entries, in order.
    enum { kSelectNone = 0, kSelectRS232 = 1, kSelectUSB = 2, kSelectRemote = 3 };
    enum { kTimerId = 6, kTimerPeriod = 100 }; ///< ms
    static constexpr COLORREF kBusyPink = 0xB4B4FF;
    static constexpr COLORREF kReadyGreen = 0xB4FFB4;
    static constexpr COLORREF kWhite = 0xFFFFFF;
    static constexpr COLORREF kBatteryLow = 0xB4B4FF;
    static constexpr COLORREF kBatteryWarning = 0xB3FFFF;
    static constexpr COLORREF kHintRed = 0x0000FF;

    CDlgTabStatus();
    ~CDlgTabStatus() override;

    // Runs the 100 ms timer's work at once (the dispatcher after a completed memory read).
    void RefreshNow() { OnTimer(kTimerId); }
    // The Connect button and a new choice in the device combo.
    void OnConnect();
    // The stored DeviceID as the page starts with it: a type the program does not connect to by itself gives 0.
    static DWORD ValidDeviceId(DWORD id);
    // The combo entry (kSelect...) a device type selects.
    static int SelectionForDevice(DWORD id);
    // Whether the page shows the record count of a device type.
    static bool ShowsRecordCount(int deviceType);
    // The colour the battery field blinks in at voltage `volts`; 0 when it does not blink.
    static COLORREF BatteryBlinkColour(int deviceType, double volts);
    // Whether the battery field of a device type has levels at all (it turns white again when the battery is good).
    static bool HasBatteryLevels(int deviceType);
    // The status line once a logger is connected, and once its settings are read.
    static CString ConnectedText(int deviceType);
    static CString SettingsReadText(int deviceType);

    // ---- The sampling lines (pure; the tests use them) ----------------------------------------------------------
    // "%H Hour  %M Min  %S Sec" of a schedule entry; 0 h 0 min 0 s is a day.
    static CString IntervalText(const CIntervalEntry& entry);
    // year/month/day, two spaces, hour:minute:second.
    static CString DateTimeText(const CTime& t);
    // The estimated time the memory is full: a date (one space before the time), ">10 Years", ">30 Years" or "---".
    // schedule: the 16 entries as read; start: the logging start time.
    static CString FillTimeText(int deviceType, const CLoggerRecordFields& rec, const CIntervalEntry* schedule,
                                const CTime& start);
    // The six sampling lines for the record at the handheld's time `now`.
    static CString SamplingText(int deviceType, const CLoggerRecordFields& rec, const CIntervalEntry* schedule,
                                const CTime& now);

    // Controls the main dialog's dispatcher sets.
    CColorStatic m_lampPort;
    CColorStatic m_lampStatus;
    CColorStatic m_staticHint;
    CIconButton m_btnVQLink;

    // Other controls.
    CStatic m_staticDevice; ///< 1035, the status line
    CStatic m_staticLogger; ///< 1008
    CColorStatic m_staticBattery;
    CStatic m_staticSampling;       ///< 1009
    CStatic m_staticSamplingStatus; ///< 1136
    CIconButton m_btnGraph;
    CIconButton m_btnAlarm;
    CStatic m_staticRecLabel;
    CStatic m_staticRecNum;
    CIconButton m_btnCollect;
    CIconButton m_btnView;
    CComboBox m_comboDevice;
    CIconButton m_btnConnect;
    CColorStatic m_staticBusy;

    BOOL m_bBusy = TRUE;
    int m_nConnectDots = 0;
    int m_nReadDots = 0;
    int m_nBusyBlink = 0;
    int m_nBatteryBlink = 0;

    /// The indicator: "BUSY" on pink (blinking) or "READY" on green. The main dialog sets READY when an exchange
    /// that ends without a notice (the download question) is over.
    void SetBusy(BOOL bBusy);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnLoggerNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAbout();
    afx_msg void OnCollectData();
    afx_msg void OnViewData();
    afx_msg void OnGraph();
    afx_msg void OnAlarm();
    afx_msg void OnVQLink();
    DECLARE_MESSAGE_MAP()

private:
    // Prepares the port from the combo's choice (steps 2 and 3 of Connect); FALSE when no connection may be asked
    // for. bStartUp: the start-up form of the USB failure text.
    BOOL PreparePort(BOOL bStartUp);
    // The message of a missing USB adapter, naming the Connect button as it reads on this screen.
    CString UsbConnectText();
    // The logger, sampling (at m_timeNow), battery and record fields from the copy the worker handed over
    // (CLogger::GetStatusCopy); "no data" while the settings are not current. The texts are formatted only when what
    // they are made of changed (the copy, whether it is current, the device type; for the sampling lines also the
    // second shown), and each control is set only when its text differs from the one it was last given.
    void RefreshFields();
    void SetIfChanged(CWnd& wnd, CString& shown, const CString& text);
    // The six sampling lines: the first (the sampling status) beside "Status:", where it has the group's width, the
    // other five (`rest`, apart by CR LF) beside their labels.
    void ShowSampling(const CString& status, const CString& rest);
    void EndMonitoring();
    // Asks the worker to read the logger's status again (connected loggers only). While the mailbox holds another
    // request (the stop of live monitoring, which must reach the logger first) the timer asks again until it is taken.
    void RequestStatusRead();
    void PostDueStatusRead();
    BOOL m_bStatusReadDue = FALSE; ///< a status read is asked for and not yet in the mailbox
    // The 3-second notice of the buttons that need the logger's status.
    void NotCurrentNotice();
    CString StatusLineText(int code, int detail);
    CString AlarmText() const;
    CString UnitsText() const;

    // The sampling lines as last formatted: the interval mode, interval, start and fill time from the copy and the
    // device type, the sampling status and the logger's clock also from the time shown.
    CString m_strLogStart, m_strFillTime, m_strCurrentTime, m_strInterval, m_strIntervalMode, m_strSamplingStatus;
    CTime m_timeNow; ///< the time the sampling lines are shown at: the timer's tick or the last notice
    CFontHolder m_font10{_T("Arial"), 10};
    CFontHolder m_font12{_T("Arial"), 12};
    CString m_strLoggerShown, m_strSamplingStatusShown, m_strSamplingShown, m_strBatteryShown, m_strRecNumShown;
    // What the fields were last formatted from.
    CLogger::CStatusCopy m_status; ///< the copy the worker handed over
    unsigned m_nStatusSerial = 0;  ///< its number (CLogger::GetStatusCopyIfChanged)
    int m_nShownValid = -1;        ///< whether the settings were current: 0, 1, or -1 before the first refresh
    int m_nShownType = -1;         ///< the device type
    CTime m_timeSampled;           ///< the time of the sampling lines (m_timeNow then)
    CTimedMessageBoxDlg m_msgBox;
    CLoggerRecord m_record; ///< working copy for the Graph, Alarm and VQLink dialogs
};
