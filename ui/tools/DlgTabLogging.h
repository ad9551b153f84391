#pragma once
// CDlgTabLogging: the "Logging" tab page of every logger family (template 159, Options menu 161). It shows how the
// connected logger logs (the fixed interval or the multi-interval schedule, how logging restarts, wrap or stop when
// the memory is full, the logger clock and the label) and writes changes through the settings upload with its own
// record m_recSettings (Apply: REQUEST_SETTINGS_WRITE with UPLOAD_SINGLE_INTERVAL or UPLOAD_MULTI_INTERVAL,
// UPLOAD_ERASE_RESTART and, as chosen, UPLOAD_CLOCK, UPLOAD_ZELK_GROUP, UPLOAD_STOP_ON_FULL; Update Label: UPLOAD_MISC
// with MISC_LABEL). It opens the schedule dialog (Advanced), the advanced settings (Adv Settings) and the options.
//
// m_recSettings is the upload record of this page and of the dialogs it opens; it keeps its values between uses. The
// current record changes only after the user agreed to everything and the mailbox took the write.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Menu.h"

#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/IconButton.h"
#include "controls/LoggerTabPage.h"
#include "controls/TimedMessageBoxDlg.h"
#include "model/LoggerRecord.h"
#include "ui/tools/DlgMulti.h"
#include "ui/tools/LoggingChecks.h"

class CFileStoreSync;

class CDlgTabLogging : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabLogging)
public:
    enum { IDD = 159, IDM_OPTIONS = 161 };
    enum {
        IDC_FIXED = 1013,
        IDC_MULTI = 1014,
        IDC_HOURS = 1015,
        IDC_HOURS_SPIN = 1016,
        IDC_MINUTES = 1017,
        IDC_SECONDS = 1018,
        IDC_MINUTES_SPIN = 1019,
        IDC_ADVANCED = 1020,
        IDC_SECONDS_SPIN = 1021,
        IDC_START_HOUR = 1022,
        IDC_START_MINUTE = 1023,
        IDC_START_HOUR_SPIN = 1024,
        IDC_START_MINUTE_SPIN = 1025,
        IDC_WRAP = 1028,
        IDC_STOP = 1029,
        IDC_APPLY = 1036,
        IDC_SYNC_CLOCK = 1044,
        IDC_CLOCK = 1045,
        IDC_OPTIONS = 1059,
        IDC_LABEL = 1071,
        IDC_UPDATE_LABEL = 1072,
        IDC_ADV_SETTINGS = 1106,
        IDC_CHECK = 1109,
        IDC_POINTS = 1110,
        IDC_SYNC_TO_INTERVAL = 1506,
        IDC_USE_START_TIME = 1507,
        IDC_START_NOW = 1508,
    };
    enum { ID_OPTIONS_LOGGER = 32792, ID_OPTIONS_WIRELESS = 32796 };
    enum { kClockTimer = 4, kClockPeriodMs = 2000, kNoticeSeconds = 3, kTabIndex = 2 };

    explicit CDlgTabLogging(CWnd* pParent = nullptr);
    ~CDlgTabLogging() override;

    /// The interval check for the schedule (multi) or the typed fixed interval, shown in the check box; returns its
    /// IntervalCheck code.
    int ShowIntervalCheck(BOOL bMulti);
    /// The graph point count of the tunnel-convergence loggers at the typed interval (reading the controls first when
    /// asked); nothing for an interval of 0.
    void ShowGraphPoints(BOOL bReadControls);
    /// The logger clock now: the handheld's clock with "Sync to Computer Time" ticked, else the logger clock as read
    /// advanced by the time since; "yyyy/mm/dd\nhh:mm:ss".
    CString LoggerClockText();

    /// The application's file-store synchronisation for the options dialog's Data Backup (set by the main dialog).
    CFileStoreSync* m_pFileStoreSync = nullptr;

    CTimedMessageBoxDlg m_msgBox;
    CLoggerRecord m_recSettings; ///< the upload record of this page and of the dialogs it opens
    CDlgMulti m_dlgMulti;        ///< a member, so its rows survive between openings
    CTime m_timeShown;
    CMenu m_menuOptions;
    CButton m_btnWrap, m_btnStop, m_btnFixed, m_btnMulti;
    CButton m_btnSyncInterval, m_btnUseStartTime, m_btnStartNow;
    int m_nHours = 0, m_nMinutes = 0, m_nSeconds = 0;
    int m_nStartHour = 0, m_nStartMinute = 0;
    CEdit m_editHours, m_editMinutes, m_editSeconds, m_editStartHour, m_editStartMinute;
    CStatic m_staticClock;
    CButton m_chkSyncClock;
    CEdit m_editLabel;
    CIconButton m_btnApply, m_btnAdvSettings, m_btnOptions, m_btnAdvanced, m_btnUpdateLabel;
    CColorEdit m_editCheck;
    CColorStatic m_staticPoints;
    int m_bPointsWarning = 0;
    BOOL m_bFilling = FALSE; ///< the controls are being filled: their change notices read nothing back
    CSpinButtonCtrl m_spinHours, m_spinMinutes, m_spinSeconds, m_spinStartHour, m_spinStartMinute;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnBnClickedApply();
    afx_msg void OnBnClickedUpdateLabel();
    afx_msg void OnBnClickedAdvanced();
    afx_msg void OnBnClickedAdvSettings();
    afx_msg void OnBnClickedOptions();
    afx_msg void OnEnChangeInterval();
    afx_msg void OnBnClickedFixed();
    afx_msg void OnBnClickedMulti();
    afx_msg void OnStartModeFixed();
    afx_msg void OnStartModeTime();
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    CLoggerRecord& Current();
    int DeviceType() const;
    bool IsConvergence() const;
    bool NetworkMode() const; ///< the radio network mode of the current record (xBeeEnabled 1)
    /// FALSE (and the busy or not-connected notice) while the logger's settings are not read.
    BOOL LoggerReady();
    void Notice(LPCTSTR text) { m_msgBox.Show(kNoticeSeconds, text); }
    void Fill(); ///< members to controls
    void SetIntervalEditsLocked(BOOL bLocked);
    void SetStartTimeEditsLocked(BOOL bLocked);
    void ShowCheck(const logging::IntervalCheckResult& r);
    void EnableControl(int id, BOOL bEnable);
    void ShowControl(int id, BOOL bShow);
    logging::StartMode SelectedStartMode();
    /// The fixed-interval part of Apply: FALSE when the user was refused or answered No.
    BOOL ApplyFixedInterval(DWORD& mask, int minimumMs, int recommendedMs);
    BOOL ApplySchedule(DWORD& mask, int minimumMs, int recommendedMs);
    /// Posts the page record; the busy notice when the mailbox refuses. TRUE when posted.
    BOOL Post(DWORD mask);
};
