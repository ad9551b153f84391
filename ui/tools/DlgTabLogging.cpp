// CDlgTabLogging: focus (live monitoring ended, the controls filled from the current record), the interval check,
// the graph points, the clock, Apply, Update Label and the buttons that open the logging tools.

#include "ui/tools/DlgTabLogging.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Clock.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "ui/radio/DlgWireless.h"
#include "ui/tools/DlgAdvSettings.h"
#include "ui/tools/DlgOptions.h"

IMPLEMENT_DYNAMIC(CDlgTabLogging, CLoggerTabPage)

BEGIN_MESSAGE_MAP(CDlgTabLogging, CLoggerTabPage)
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_APPLY, &CDlgTabLogging::OnBnClickedApply)
ON_BN_CLICKED(IDC_UPDATE_LABEL, &CDlgTabLogging::OnBnClickedUpdateLabel)
ON_BN_CLICKED(IDC_ADVANCED, &CDlgTabLogging::OnBnClickedAdvanced)
ON_BN_CLICKED(IDC_ADV_SETTINGS, &CDlgTabLogging::OnBnClickedAdvSettings)
ON_BN_CLICKED(IDC_OPTIONS, &CDlgTabLogging::OnBnClickedOptions)
ON_EN_CHANGE(IDC_HOURS, &CDlgTabLogging::OnEnChangeInterval)
ON_EN_CHANGE(IDC_MINUTES, &CDlgTabLogging::OnEnChangeInterval)
ON_EN_CHANGE(IDC_SECONDS, &CDlgTabLogging::OnEnChangeInterval)
ON_BN_CLICKED(IDC_SYNC_TO_INTERVAL, &CDlgTabLogging::OnStartModeFixed)
ON_BN_CLICKED(IDC_START_NOW, &CDlgTabLogging::OnStartModeFixed)
ON_BN_CLICKED(IDC_USE_START_TIME, &CDlgTabLogging::OnStartModeTime)
ON_BN_CLICKED(IDC_FIXED, &CDlgTabLogging::OnBnClickedFixed)
ON_BN_CLICKED(IDC_MULTI, &CDlgTabLogging::OnBnClickedMulti)
ON_EN_SETFOCUS(IDC_LABEL, &CDlgTabLogging::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_LABEL, &CDlgTabLogging::OnEditKillFocus)
END_MESSAGE_MAP()

namespace {

// Wait between posting the monitor stop and clearing the running flag.
constexpr DWORD kMonitorStopPauseMs = 100;
constexpr int kDaySeconds = 86400;
constexpr int kConvergenceMinimumSeconds = 10; ///< the shortest interval of the tunnel-convergence loggers
constexpr int kGraphSpanPerPoint = 50;         ///< a span that gives no point grows to 50 intervals
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
// A COLORREF holds its bytes as blue, green, red from the top, so this value is pure red.
constexpr COLORREF kPointsWarning = 0x0000FF;

const TCHAR kNotDownloaded[] = _T("WARNING: Existing logger data has not been recently downloaded.\nData should be ")
                               _T("downloaded (via Status Tab) before applying new settings.\nWould you like to ")
                               _T("proceed with new setup anyways?");

// Any colour other than red, pink and yellow falls back to the dialog face. ShowCheck returns
// before this call for CHECK_UNCHANGED, which would otherwise reset the background.
COLORREF CheckBackground(logging::CheckColour c)
{
    switch (c) {
    case logging::CHECK_RED:
        return logging::kCheckRed;
    case logging::CHECK_PINK:
        return logging::kCheckPink;
    case logging::CHECK_YELLOW:
        return logging::kCheckYellow;
    default:
        return GetSysColor(COLOR_BTNFACE);
    }
}

// Callers go on only with IDYES; extra carries the icon flag.
int Ask(LPCTSTR text, UINT extra = 0)
{
    return AfxMessageBox(text, MB_YESNO | MB_TOPMOST | extra);
}

} // namespace

CDlgTabLogging::CDlgTabLogging(CWnd* pParent) : CLoggerTabPage(IDD, pParent), m_msgBox(this) {}

CDlgTabLogging::~CDlgTabLogging() = default;

void CDlgTabLogging::DoDataExchange(CDataExchange* pDX)
{
    CLoggerTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WRAP, m_btnWrap);
    DDX_Control(pDX, IDC_STOP, m_btnStop);
    DDX_Control(pDX, IDC_FIXED, m_btnFixed);
    DDX_Control(pDX, IDC_MULTI, m_btnMulti);
    DDX_Control(pDX, IDC_SYNC_TO_INTERVAL, m_btnSyncInterval);
    DDX_Control(pDX, IDC_USE_START_TIME, m_btnUseStartTime);
    DDX_Control(pDX, IDC_START_NOW, m_btnStartNow);
    DDX_Control(pDX, IDC_HOURS, m_editHours);
    DDX_Control(pDX, IDC_MINUTES, m_editMinutes);
    DDX_Control(pDX, IDC_SECONDS, m_editSeconds);
    DDX_Control(pDX, IDC_START_HOUR, m_editStartHour);
    DDX_Control(pDX, IDC_START_MINUTE, m_editStartMinute);
    DDX_Control(pDX, IDC_CLOCK, m_staticClock);
    DDX_Control(pDX, IDC_SYNC_CLOCK, m_chkSyncClock);
    DDX_Control(pDX, IDC_LABEL, m_editLabel);
    DDX_Control(pDX, IDC_APPLY, m_btnApply);
    DDX_Control(pDX, IDC_ADV_SETTINGS, m_btnAdvSettings);
    DDX_Control(pDX, IDC_OPTIONS, m_btnOptions);
    DDX_Control(pDX, IDC_ADVANCED, m_btnAdvanced);
    DDX_Control(pDX, IDC_UPDATE_LABEL, m_btnUpdateLabel);
    DDX_Control(pDX, IDC_CHECK, m_editCheck);
    DDX_Control(pDX, IDC_POINTS, m_staticPoints);
    DDX_Control(pDX, IDC_HOURS_SPIN, m_spinHours);
    DDX_Control(pDX, IDC_MINUTES_SPIN, m_spinMinutes);
    DDX_Control(pDX, IDC_SECONDS_SPIN, m_spinSeconds);
    DDX_Control(pDX, IDC_START_HOUR_SPIN, m_spinStartHour);
    DDX_Control(pDX, IDC_START_MINUTE_SPIN, m_spinStartMinute);
    // Keep each range check directly behind its DDX_Text: a failing check returns the focus to the
    // control handled last. The checks act only when reading the controls, and a failure ends the
    // exchange there. With 60 typed as minutes, the hours are already stored, the seconds are not
    // read, and UpdateData returns FALSE.
    DDX_Text(pDX, IDC_HOURS, m_nHours);
    DDV_MinMaxInt(pDX, m_nHours, 0, 24);
    DDX_Text(pDX, IDC_MINUTES, m_nMinutes);
    DDV_MinMaxInt(pDX, m_nMinutes, 0, 59);
    DDX_Text(pDX, IDC_SECONDS, m_nSeconds);
    DDV_MinMaxInt(pDX, m_nSeconds, 0, 59);
    DDX_Text(pDX, IDC_START_HOUR, m_nStartHour);
    DDV_MinMaxInt(pDX, m_nStartHour, 0, 23);
    DDX_Text(pDX, IDC_START_MINUTE, m_nStartMinute);
    DDV_MinMaxInt(pDX, m_nStartMinute, 0, 59);
}

BOOL CDlgTabLogging::OnInitDialog()
{
    CLoggerTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnApply, &m_btnAdvSettings, &m_btnOptions, &m_btnAdvanced, &m_btnUpdateLabel})
        b->SetFlat(FALSE, TRUE);
    // The upper limits repeat those of the range checks in DoDataExchange, so the arrows stay
    // within what UpdateData accepts. Change both places together.
    struct Spin {
        CSpinButtonCtrl& spin;
        CEdit& buddy;
        short upper;
    } spins[] = {{m_spinHours, m_editHours, 24},
                 {m_spinMinutes, m_editMinutes, 59},
                 {m_spinSeconds, m_editSeconds, 59},
                 {m_spinStartHour, m_editStartHour, 23},
                 {m_spinStartMinute, m_editStartMinute, 59}};
    for (Spin& s : spins) {
        s.spin.SetBuddy(&s.buddy);
        s.spin.SetRange(0, s.upper);
    }
    m_editCheck.SetTextColor(kBlack);
    m_editCheck.SetBkColor(GetSysColor(COLOR_BTNFACE));
    m_staticPoints.SetBkColor(kWhite);
    // Loaded once and kept until OnDestroy; OnBnClickedOptions opens its first submenu each time.
    m_menuOptions.LoadMenu(IDM_OPTIONS);
    return TRUE;
}

void CDlgTabLogging::OnDestroy()
{
    CLoggerTabPage::OnDestroy();
    m_menuOptions.DestroyMenu();
}

// Needs m_pLogger set. The handlers test the pointer first, directly or through LoggerReady.
CLoggerRecord& CDlgTabLogging::Current()
{
    return m_pLogger->m_CurrentRecord;
}

// Without a logger the answer is DEVICE_NONE, so the model lookups built on it need no pointer
// test of their own.
int CDlgTabLogging::DeviceType() const
{
    return m_pLogger ? m_pLogger->GetDeviceType() : DEVICE_NONE;
}

bool CDlgTabLogging::IsConvergence() const
{
    return LoggerModel(DeviceType()).zelk;
}

// Looks at the enabled flag alone. It goes into both interval checks, and in Apply it turns an
// interval that does not divide the day into a refusal.
bool CDlgTabLogging::NetworkMode() const
{
    return m_pLogger && m_pLogger->m_CurrentRecord.m_Radio.xBeeEnabled == 1;
}

// The gate in front of handlers that post a request or open the schedule. It tells the user the
// reason itself, so a caller just returns on FALSE: an open connection without a ready record
// counts as busy, anything else as not connected.
BOOL CDlgTabLogging::LoggerReady()
{
    if (m_pLogger && m_pLogger->m_CurrentRecord.m_bLoggerReady)
        return TRUE;
    Notice(m_pLogger && m_pLogger->m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
    return FALSE;
}

void CDlgTabLogging::EnableControl(int id, BOOL bEnable)
{
    // An id that the template does not contain is passed over silently.
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(bEnable);
}

void CDlgTabLogging::ShowControl(int id, BOOL bShow)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// Locking stops typing only. UpdateData still transfers these edits in both directions, so the
// three interval members keep following them while the schedule is chosen.
void CDlgTabLogging::SetIntervalEditsLocked(BOOL bLocked)
{
    for (CEdit* e : {&m_editHours, &m_editMinutes, &m_editSeconds}) {
        e->SetReadOnly(bLocked);
        e->EnableWindow(!bLocked);
    }
}

void CDlgTabLogging::SetStartTimeEditsLocked(BOOL bLocked)
{
    for (CEdit* e : {&m_editStartHour, &m_editStartMinute}) {
        e->SetReadOnly(bLocked);
        e->EnableWindow(!bLocked);
    }
}

void CDlgTabLogging::OnStartModeFixed()
{
    SetStartTimeEditsLocked(TRUE);
}

void CDlgTabLogging::OnStartModeTime()
{
    SetStartTimeEditsLocked(FALSE);
}

// A logger that logs with the schedule can be given a fixed interval again: choosing Fixed opens the interval edits.
void CDlgTabLogging::OnBnClickedFixed()
{
    SetIntervalEditsLocked(FALSE);
    ShowIntervalCheck(FALSE);
}

// With the schedule chosen, the verdict concerns the stored schedule and no longer the numbers in
// the edits, which are therefore shut.
void CDlgTabLogging::OnBnClickedMulti()
{
    SetIntervalEditsLocked(TRUE);
    ShowIntervalCheck(TRUE);
}

void CDlgTabLogging::OnEditSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CDlgTabLogging::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}

// ---- Focus --------------------------------------------------------------------------------------------------------

void CDlgTabLogging::OnSetFocus(CWnd* pOldWnd)
{
    CLoggerTabPage::OnSetFocus(pOldWnd);
    if (!m_pLogger)
        return;
    // Live monitoring ends here for every logger type: the logger must not stay in monitor mode while it is set up.
    if (m_pLogger->m_pMonitorRunning && m_pLogger->m_pMonitorRunning->load()) {
        m_pLogger->PostRequest(REQUEST_MONITOR_STOP); // a refused request is not reported
        // Blocks the user-interface thread for 100 ms. The running flag is cleared after the
        // pause, so it still reads as running while the stop request is under way.
        Sleep(kMonitorStopPauseMs);
        *m_pLogger->m_pMonitorRunning = FALSE;
        m_pLogger->m_bMonitorMode = 0;
    }
    // Setting a timer with an id already in use replaces it, so repeated focus does not pile up
    // timers.
    SetTimer(kClockTimer, kClockPeriodMs, nullptr);
    SetStartTimeEditsLocked(TRUE);
    const CAppSettings* settings = persist::GetActiveSettings();
    m_chkSyncClock.SetCheck(settings && settings->autoSyncTime == 1 ? BST_CHECKED : BST_UNCHECKED);

    CLoggerRecord& cur = Current();
    const BOOL multi = cur.m_MultiInterval != 0;
    m_btnMulti.SetCheck(multi ? BST_CHECKED : BST_UNCHECKED);
    m_btnFixed.SetCheck(multi ? BST_UNCHECKED : BST_CHECKED);
    m_btnStop.SetCheck(cur.StopOnMemFull ? BST_CHECKED : BST_UNCHECKED);
    m_btnWrap.SetCheck(cur.StopOnMemFull ? BST_UNCHECKED : BST_CHECKED);
    SetIntervalEditsLocked(multi);

    // The edits show the interval from entry 0 of the table read from the logger, not from
    // m_DesiredIntervals, which the schedule check uses.
    const CIntervalEntry& fixed = m_pLogger->m_ReadIntervals[0];
    m_nHours = fixed.IntervalStructH;
    m_nMinutes = fixed.IntervalStructM;
    m_nSeconds = fixed.IntervalStructS;
    // The interval check refuses 0:0:0, so a stored 0:0:0 is shown as 24:0:0. That is 86400 s,
    // exactly kDaySeconds, and still passes the upper limit in ApplyFixedInterval.
    if (m_nHours == 0 && m_nMinutes == 0 && m_nSeconds == 0)
        m_nHours = 24; // 0:0:0 logs once a day
    m_nStartHour = cur.TimeStart.GetHour();
    m_nStartMinute = cur.TimeStart.GetMinute();
    // Must come before ShowIntervalCheck, which reads the controls back: otherwise the old edit
    // contents would overwrite the members just set from the record.
    Fill();
    ShowIntervalCheck(multi);
    m_editLabel.SetWindowText(cur.LoggerLabel);

    const BOOL convergence = IsConvergence();
    if (convergence) {
        // Cannot be zero for a stored 0:0:0, because that became 24 hours above; GraphPoints
        // therefore has a divisor.
        const int s = m_nHours * 3600 + m_nMinutes * 60 + m_nSeconds;
        CString text;
        text.Format(_T("Graph display point number: %d"),
                    logging::GraphPoints(cur.m_ZelkSettings.GraphSpanTimeZELK, s));
        m_staticPoints.SetWindowText(text);
    }
    // Convergence loggers have no choice between fixed interval and schedule on this page; the
    // graph point line is shown in its place.
    for (int id : {IDC_FIXED, IDC_MULTI, IDC_ADVANCED})
        ShowControl(id, !convergence);
    ShowControl(IDC_POINTS, convergence);
    // The members are current, so nothing is read back. The call settles the text colour and
    // m_bPointsWarning, which OnTimer uses for blinking.
    if (convergence)
        ShowGraphPoints(FALSE);

    // A colon in the restart command is the sign of a clock time. A command without one is shown
    // as synchronised to the interval, and Start Now is not preselected in either case.
    const bool atTime = cur.m_strRestartCmd.Find(_T(':')) >= 0;
    m_btnUseStartTime.SetCheck(atTime ? BST_CHECKED : BST_UNCHECKED);
    m_btnSyncInterval.SetCheck(atTime ? BST_UNCHECKED : BST_CHECKED);
    m_btnStartNow.SetCheck(BST_UNCHECKED);

    const CRadioNetworkRecord& radio = cur.m_Radio;
    // Narrower than NetworkMode: the page is locked only when the radio is also capable and its
    // module was detected.
    const BOOL networkControlled = radio.xBeeCapable == 1 && radio.xBeeModuleDetected == 1 && radio.xBeeEnabled == 1;
    // IDC_SYNC_TO_INTERVAL stays out of this list because its state also depends on the firmware.
    const int kLogging[] = {IDC_START_NOW, IDC_USE_START_TIME, IDC_ADVANCED, IDC_WRAP,      IDC_STOP,
                            IDC_FIXED,     IDC_MULTI,          IDC_APPLY,    IDC_SYNC_CLOCK};
    if (networkControlled) {
        SetIntervalEditsLocked(TRUE);
        SetStartTimeEditsLocked(TRUE);
        EnableControl(IDC_SYNC_TO_INTERVAL, FALSE);
        for (int id : kLogging)
            EnableControl(id, FALSE);
        // Overrides the start mode just derived from the restart command, so this block has to
        // stay behind it.
        m_btnUseStartTime.SetCheck(BST_UNCHECKED);
        m_btnStartNow.SetCheck(BST_UNCHECKED);
        m_btnSyncInterval.SetCheck(BST_CHECKED);
        m_editCheck.SetWindowText(_T("KAVEX Activated.\r\nSettings controlled by KAVEX."));
        m_editCheck.SetTextColor(kBlack);
        m_editCheck.SetBkColor(logging::kCheckRed);
    } else {
        // Strictly above 3.04: firmware 3.04 leaves the choice disabled, 3.05 opens it.
        EnableControl(IDC_SYNC_TO_INTERVAL, static_cast<double>(cur.Firmware) > 3.04);
        // Opens again what an earlier focus with a network-controlled logger disabled. The
        // interval edits are not in the list and keep the lock set above from the multi flag.
        for (int id : kLogging)
            EnableControl(id, TRUE);
        // Clears the verdict that ShowIntervalCheck wrote above. The page opens with an empty
        // check field, and a verdict appears with the next edit or mode change.
        m_editCheck.SetWindowText(_T(""));
        m_editCheck.SetTextColor(kBlack);
        m_editCheck.SetBkColor(GetSysColor(COLOR_BTNFACE));
    }
    EnableControl(IDC_OPTIONS, !LoggerModel(DeviceType()).singleChannel);
    Fill();
}

void CDlgTabLogging::Fill()
{
    // Writing the interval edits sends their change notices, whose handler reads the controls back: while the
    // members are being written, it must not read the edits that are not written yet.
    m_bFilling = TRUE;
    UpdateData(FALSE);
    m_bFilling = FALSE;
}

// ---- Interval check, graph points, clock ---------------------------------------------------------------------------

void CDlgTabLogging::ShowCheck(const logging::IntervalCheckResult& r)
{
    m_editCheck.SetWindowText(r.text);
    // The new text stands, but the colours of the previous verdict are kept.
    if (r.colour == logging::CHECK_UNCHANGED)
        return;
    if (r.colour == logging::CHECK_RED || r.colour == logging::CHECK_PINK)
        m_editCheck.SetTextColor(kBlack);
    m_editCheck.SetBkColor(CheckBackground(r.colour));
}

// Reads the controls first, so afterwards the interval members hold what the edits show. It
// displays the verdict and also returns its code, from which the two Apply methods decide whether
// to refuse or to ask. Without a logger it returns 0 and shows nothing.
int CDlgTabLogging::ShowIntervalCheck(BOOL bMulti)
{
    if (!m_pLogger)
        return 0;
    UpdateData(TRUE);
    const CLoggerRecord& cur = Current();
    const int minimum = static_cast<int>(cur.ScanTimeMin);
    const int recommended = static_cast<int>(cur.ScanTimeWarning);
    // The schedule comes from the desired table with the entry count of the current record; the
    // fixed interval comes from the edits as total seconds. For example, 1:30:0 is checked as 5400
    // s.
    const logging::IntervalCheckResult r =
        bMulti ? logging::CheckSchedule(m_pLogger->m_DesiredIntervals.get(), cur.IntervalNumMulti, minimum, recommended,
                                        NetworkMode())
               : logging::CheckFixedInterval(m_nHours * 3600 + m_nMinutes * 60 + m_nSeconds, minimum, recommended,
                                             NetworkMode());
    ShowCheck(r);
    return r.code;
}

// Pass FALSE when the members are already current, as after filling the page, and TRUE from an
// edit notice, where the typed text has not reached them yet.
void CDlgTabLogging::ShowGraphPoints(BOOL bReadControls)
{
    if (bReadControls)
        UpdateData(TRUE);
    const int s = m_nHours * 3600 + m_nMinutes * 60 + m_nSeconds;
    if (s == 0)
        return; // nothing to divide by: the interval check refuses 0:0:0
    const int n = logging::GraphPoints(Current().m_ZelkSettings.GraphSpanTimeZELK, s);
    CString text;
    text.Format(_T("Graph display point number:  %d"), n);
    // Below one point the warning replaces the number altogether.
    if (n < 1)
        text = _T("WARNING Graph will have no data points.");
    m_staticPoints.SetWindowText(text);
    // Both limits belong to the good range.
    const bool fine = n >= logging::kMinGraphPoints && n <= logging::kMaxGraphPoints;
    m_staticPoints.SetTextColor(fine ? kBlack : kPointsWarning);
    // While this is set, OnTimer hides and shows the line in turn.
    m_bPointsWarning = fine ? 0 : 1;
    // Blinking may have left the line hidden at the moment the warning ends, and the timer no
    // longer touches it then.
    if (fine)
        m_staticPoints.ShowWindow(SW_SHOW);
}

void CDlgTabLogging::OnEnChangeInterval()
{
    // Three cases are ignored: no logger to check against, edits being written by Fill, and
    // notices that arrive while the page is hidden.
    if (!m_pLogger || m_bFilling || !IsWindowVisible())
        return;
    if (IsConvergence())
        ShowGraphPoints(TRUE);
    // Checked as a fixed interval because the user can type in these edits only while the fixed
    // interval is chosen.
    ShowIntervalCheck(FALSE);
}

// With synchronising chosen, the clock shown is this device's own. Otherwise the logger's clock is
// carried forward from its last reading: read as 11:58:00 when it was 12:00:00 here, it shows
// 11:58:30 at 12:00:30. The time also stays in m_timeShown.
CString CDlgTabLogging::LoggerClockText()
{
    const CTime now = CTime::GetCurrentTime();
    m_timeShown = now;
    if (m_chkSyncClock.GetCheck() != BST_CHECKED) {
        const CLoggerRecord& cur = Current();
        m_timeShown = cur.m_LoggerTime + (now - cur.m_ReadTime);
    }
    CString text;
    text.Format(_T("%.4d/%.2d/%.2d\n%.2d:%.2d:%.2d"), m_timeShown.GetYear(), m_timeShown.GetMonth(),
                m_timeShown.GetDay(), m_timeShown.GetHour(), m_timeShown.GetMinute(), m_timeShown.GetSecond());
    return text;
}

void CDlgTabLogging::OnTimer(UINT_PTR nIDEvent)
{
    // Other timers, and ticks without a logger, go to the base page; the clock text needs the
    // current record.
    if (nIDEvent != kClockTimer || !m_pLogger) {
        CLoggerTabPage::OnTimer(nIDEvent);
        return;
    }
    m_staticClock.SetWindowText(LoggerClockText());
    // Toggles the line once per clock tick while the point count is outside its range.
    if (IsConvergence() && m_bPointsWarning)
        m_staticPoints.ShowWindow(m_staticPoints.IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

// ---- Apply ----------------------------------------------------------------------------------------------------------

BOOL CDlgTabLogging::ApplyFixedInterval(DWORD& mask, int minimumMs, int recommendedMs)
{
    const int s = m_nHours * 3600 + m_nMinutes * 60 + m_nSeconds;
    const int r = ShowIntervalCheck(FALSE);
    const double min1 = logging::ScanSeconds(minimumMs);
    const double min2 = logging::ScanSeconds(recommendedMs);
    CString text;
    if (r == INTERVAL_BELOW_MINIMUM) {
        text.Format(_T("Logging Interval too short to read all sensors.\nMinimum logging interval is %.1f sec."), min1);
        AfxMessageBox(text, MB_ICONERROR);
        return FALSE;
    }
    // Only network mode makes this a refusal. An interval of 300 s fits 288 times into 86400 s and
    // passes; 420 s fits 205.7 times and is refused.
    if (NetworkMode() && (r & INTERVAL_NOT_DAY_DIVISOR)) {
        AfxMessageBox(_T("Logging Interval will not sync at midnight. A day is not evenly divisible by the interval."),
                      MB_ICONERROR);
        return FALSE;
    }
    // Between the two limits the user may insist, unlike below the minimum.
    if (r == INTERVAL_BELOW_RECOMMENDED) {
        text.Format(_T("Logging Interval might be too short to read all sensors.\nRecommended Minimum logging ")
                    _T("interval is %.1f sec.\nWould you like to proceed with new setup anyway?"),
                    min2);
        if (Ask(text, MB_ICONEXCLAMATION) != IDYES)
            return FALSE;
    }
    if (!IsConvergence()) {
        // Whole seconds, rounded down: 2500 ms gives 2. The upper limit catches what the single
        // range checks let through, as 24:0:1 has valid fields but makes 86401 s.
        const int lowest = minimumMs / 1000;
        if (s < lowest || s > kDaySeconds) {
            text.Format(_T("The specified Fixed Interval rate is invalid. Please modify your selection.\nMinimum ")
                        _T("allowable rate is %.1f seconds. Maximum allowable rate is 24 hours."),
                        (double)lowest);
            AfxMessageBox(text, MB_ICONERROR);
            return FALSE;
        }
    } else {
        const CLoggerRecord& cur = Current();
        const logging::GraphPointCheck g = logging::CheckGraphPoints(cur.m_ZelkSettings.GraphSpanTimeZELK, s);
        if (g != logging::GRAPH_POINTS_OK) {
            // The new graph span is counted in intervals. With too many points it shrinks to the
            // largest allowed number of intervals; otherwise it grows to 50, so 60 s gives 3000 s.
            const int span = g == logging::GRAPH_TOO_MANY ? s * logging::kMaxGraphPoints : s * kGraphSpanPerPoint;
            int unit = 0;
            CString value, word;
            m_pLogger->DurationText(span, unit, value, word);
            if (g == logging::GRAPH_TOO_MANY)
                text = _T("Selected time interval will result in more than 3000 graph points\nand slow graph ")
                       _T("refresh rate and performance.\nGraph time span will be reduced to ") +
                       value + word +
                       _T("to keep number of points reasonable.\nWould you like to proceed with new ")
                       _T("setup?");
            else
                text = _T("Selected time interval will cause no graph points displayed.\nGraph time span will be ")
                       _T("expanded to ") +
                       value + word +
                       _T("to keep number of points reasonable.\nWould you like to proceed with new ")
                       _T("setup?");
            // Declining abandons the whole Apply: the interval is not sent with the old graph
            // span.
            if (Ask(text, MB_ICONEXCLAMATION) != IDYES)
                return FALSE;
            // The axis limits are copied from the current record because they travel in the same
            // group as the span; without the copy, the write would carry whatever m_recSettings
            // last held.
            CZELKSettingsRecord& z = m_recSettings.m_ZelkSettings;
            z.GraphSpanTimeZELK = span;
            z.GraphYAxisMaxZELK = cur.m_ZelkSettings.GraphYAxisMaxZELK;
            z.GraphYAxisMinZELK = cur.m_ZelkSettings.GraphYAxisMinZELK;
            z.m_nWriteSelect = 0; // the graph settings
            mask |= UPLOAD_ZELK_GROUP;
        }
        // This lower limit applies on top of the scan-time minimum checked above, so the higher of
        // the two decides.
        if (s < kConvergenceMinimumSeconds || s > kDaySeconds) {
            AfxMessageBox(_T("The specified Fixed Interval rate is invalid. Please modify your selection.\nMinimum ")
                          _T("allowable rate is 10 seconds. Maximum allowable rate is 24 hours."),
                          MB_ICONERROR);
            return FALSE;
        }
    }
    // Reached only when every check has passed or the user has agreed, so a refused interval never
    // sets the single-interval bit.
    m_recSettings.m_IntervalCommand = logging::FixedIntervalCommand(m_nHours, m_nMinutes, m_nSeconds);
    mask |= UPLOAD_SINGLE_INTERVAL;
    return TRUE;
}

// Follows the order of ApplyFixedInterval, but judges the schedule through the check code alone.
// Only the entry count is put into m_recSettings here; the entries do not pass through this
// method.
BOOL CDlgTabLogging::ApplySchedule(DWORD& mask, int minimumMs, int recommendedMs)
{
    const int r = ShowIntervalCheck(TRUE);
    CString text;
    if (r == INTERVAL_BELOW_MINIMUM) {
        text.Format(_T("One of Logging Intervals is too short to read all sensors.\nMinimum logging interval is ")
                    _T("%.1f sec."),
                    (double)logging::ScanSeconds(minimumMs));
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A single entry that does not divide the day is enough to refuse the schedule in network
    // mode.
    if (NetworkMode() && (r & INTERVAL_NOT_DAY_DIVISOR)) {
        AfxMessageBox(_T("One of Logging Intervals will not sync at midnight. A day is not evenly divisible by the ")
                      _T("interval."),
                      MB_ICONERROR);
        return FALSE;
    }
    if (r == INTERVAL_BELOW_RECOMMENDED) {
        text.Format(_T("One of Logging Intervals might be too short to read all sensors.\nRecommended Minimum ")
                    _T("logging interval is %.1f sec.\nWould you like to proceed with new setup anyway?"),
                    (double)logging::ScanSeconds(recommendedMs));
        if (Ask(text, MB_ICONEXCLAMATION) != IDYES)
            return FALSE;
    }
    int count = Current().IntervalNumMulti;
    // Keeps the count within the table: -1 becomes 0, and anything above INTERVAL_TABLE_SIZE
    // becomes that size.
    count = count < 0 ? 0 : (count > INTERVAL_TABLE_SIZE ? INTERVAL_TABLE_SIZE : count);
    m_recSettings.IntervalNumMulti = count;
    mask |= UPLOAD_MULTI_INTERVAL;
    return TRUE;
}

// Start Now is the fallback, so it also applies when none of the three buttons is checked.
logging::StartMode CDlgTabLogging::SelectedStartMode()
{
    if (m_btnSyncInterval.GetCheck() == BST_CHECKED)
        return logging::START_SYNC_INTERVAL;
    if (m_btnUseStartTime.GetCheck() == BST_CHECKED)
        return logging::START_AT_TIME;
    return logging::START_NOW;
}

// The mask names the parts of m_recSettings to write, so fields without their bit may hold older
// values. A refused request is reported here, and callers need no notice of their own.
BOOL CDlgTabLogging::Post(DWORD mask)
{
    if (m_pLogger->PostCustomRequest(&m_recSettings, mask))
        return TRUE;
    Notice(kBusyNotice);
    return FALSE;
}

// Collects the new settings in m_recSettings and a local mask, and posts them as one request at
// the very end. Any refused check or any answer other than Yes leaves before that, so the logger
// receives either the complete set or nothing.
void CDlgTabLogging::OnBnClickedApply()
{
    if (!LoggerReady())
        return;
    DWORD mask = 0;
    if (!UpdateData(TRUE))
        return; // the range check named the field
    // An unset pointer counts as not downloaded, so in doubt the question is asked.
    const BOOL downloaded = m_pLogger->m_pDataDownloaded && m_pLogger->m_pDataDownloaded->load();
    if (!downloaded && Ask(kNotDownloaded) != IDYES)
        return;
    if (Ask(_T("WARNING: All existing logger data will be overwritten.\nAre you sure you want to stop logging and ")
            _T("apply new settings?")) != IDYES)
        return;
    // A reference to the live record, not a copy: it supplies the limits, the firmware and the old
    // stop setting for comparison.
    const CLoggerRecord& cur = Current();
    const int minimum = static_cast<int>(cur.ScanTimeMin);
    const int recommended = static_cast<int>(cur.ScanTimeWarning);
    if (m_btnMulti.GetCheck() == BST_CHECKED) {
        if (!ApplySchedule(mask, minimum, recommended))
            return;
    } else if (!ApplyFixedInterval(mask, minimum, recommended)) {
        return;
    }

    CAppSettings* settings = persist::GetActiveSettings();
    const BOOL syncClock = m_chkSyncClock.GetCheck() == BST_CHECKED;
    // Kept in the active settings, from which OnSetFocus sets the box again.
    if (settings)
        settings->autoSyncTime = syncClock ? 1 : 0;
    if (syncClock) {
        // The bit and the time belong together; without synchronising, the bit stays clear and no
        // clock write is requested.
        mask |= UPLOAD_CLOCK;
        m_timeShown = CTime::GetCurrentTime();
        m_recSettings.m_tClockToSet = m_timeShown;
    }
    // Built once and used twice: in the request and, once that is accepted, in the current record.
    const CString restart = logging::RestartCommand(SelectedStartMode(), cur.Firmware, m_nStartHour, m_nStartMinute);
    m_recSettings.m_strRestartCmd = restart;
    m_recSettings.StopOnMemFull = m_btnStop.GetCheck() == BST_CHECKED ? 1 : 0;
    // Written only when it differs from the current record, unlike the interval and the restart,
    // which are part of each Apply.
    if (m_recSettings.StopOnMemFull != cur.StopOnMemFull)
        mask |= UPLOAD_STOP_ON_FULL;

    // The download question was asked above; only the erase is confirmed here.
    if (Ask(_T("WARNING: All existing logger data will be erased.\nClick \"No\" and download data if not saved ")
            _T("yet.\nLogger and Sensor Configuration will not be affected.\nAre you sure you want to apply new ")
            _T("settings and restart logging?"),
            MB_ICONEXCLAMATION) != IDYES)
        return;
    // Added only after the last Yes, since this is the bit that requests the erase.
    mask |= UPLOAD_ERASE_RESTART;
    // The CLogger clears the memory with the current record's restart command: it takes the new one only now that
    // the write is on its way.
    if (Post(mask))
        Current().m_strRestartCmd = restart;
}

// ---- Update Label ---------------------------------------------------------------------------------------------------

void CDlgTabLogging::OnBnClickedUpdateLabel()
{
    if (!LoggerReady())
        return;
    if (!UpdateData(TRUE))
        return;
    // m_recSettings is shared with the other tools of this page; change bits left from an earlier
    // request would otherwise be sent along with the label.
    m_recSettings.m_MiscChangeMask = 0;
    CString label;
    m_editLabel.GetWindowText(label);
    // An unchanged label ends here without a request or a message.
    if (label == Current().LoggerLabel)
        return;
    // Each refusal returns before m_recSettings is touched, and the typed text stays in the edit
    // for correction.
    switch (logging::CheckLabel(label)) {
    case logging::LABEL_TOO_LONG:
        Notice(_T("Maximum 32 characters allowed\nfor Logger Label"));
        return;
    case logging::LABEL_COMMA:
        AfxMessageBox(_T("Commas not allowed in Logger Label"), MB_ICONERROR);
        return;
    case logging::LABEL_CONTROL_CHARACTER:
        AfxMessageBox(_T("Line breaks and control characters not allowed in Logger Label"), MB_ICONERROR);
        return;
    default:
        break;
    }
    m_recSettings.LoggerLabel = label;
    m_recSettings.m_MiscChangeMask |= MISC_LABEL;
    // Sends the label alone: no erase, no restart and no confirmation.
    Post(UPLOAD_MISC);
}

// ---- The logging tools ----------------------------------------------------------------------------------------------

void CDlgTabLogging::OnBnClickedAdvanced()
{
    if (!LoggerReady())
        return;
    // The dialog is a member that outlives a single opening, so the logger is handed over anew
    // each time.
    m_dlgMulti.m_pLogger = m_pLogger;
    m_dlgMulti.DoModal(); // the dialog stores the schedule itself
}

void CDlgTabLogging::OnBnClickedAdvSettings()
{
    // Needs only a logger object, not a ready one, so this dialog also opens while disconnected.
    if (!m_pLogger)
        return;
    CDlgAdvSettings dlg(this);
    dlg.m_pLogger = m_pLogger;
    dlg.m_pRecord = &m_recSettings;
    // The delay starts from the current record and returns to it only after IDOK, so Cancel leaves
    // it unchanged.
    dlg.m_nBitReadDelay = m_pLogger->m_CurrentRecord.m_nBitReadDelay;
    if (dlg.DoModal() == IDOK)
        m_pLogger->m_CurrentRecord.m_nBitReadDelay = dlg.m_nBitReadDelay;
}

void CDlgTabLogging::OnBnClickedOptions()
{
    if (!m_pLogger)
        return;
    CMenu* popup = m_menuOptions.GetSubMenu(0);
    if (!popup)
        return;
    // Needs a radio-capable logger with more than a single channel, but not an enabled radio.
    // Otherwise the entry stays visible and is greyed.
    const BOOL wireless = !LoggerModel(DeviceType()).singleChannel && Current().m_Radio.xBeeCapable == 1;
    popup->EnableMenuItem(ID_OPTIONS_WIRELESS, MF_BYCOMMAND | (wireless ? MF_ENABLED : MF_GRAYED));
    CRect rect;
    m_btnOptions.GetWindowRect(&rect);
    // With TPM_RETURNCMD the chosen id comes back as the result instead of as a command message.
    // Closing the menu without a choice gives 0, and neither branch runs. The menu opens at the
    // lower left corner of its button.
    const UINT command = popup->TrackPopupMenu(TPM_RETURNCMD, rect.left, rect.bottom, this);
    if (command == ID_OPTIONS_LOGGER) {
        // Both dialogs receive the page's m_recSettings, so what they put there shares one record
        // with Apply and Update Label.
        CDlgOptions dlg(this);
        dlg.m_pLogger = m_pLogger;
        dlg.m_pRecord = &m_recSettings;
        dlg.m_pFileStoreSync = m_pFileStoreSync;
        dlg.DoModal();
    } else if (command == ID_OPTIONS_WIRELESS) {
        CDlgWireless dlg(this);
        dlg.m_pLogger = m_pLogger;
        dlg.m_pRecord = &m_recSettings;
        dlg.DoModal();
    }
}
