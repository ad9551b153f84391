// CMonitorTabPage: the monitor page protocol that the nine monitor pages share (see MonitorTabPage.h).

#include "ui/monitor/MonitorTabPage.h"

#include "controls/FontHolder.h"
#include "controls/LockableTabCtrl.h"
#include "controls/TimedMessageBoxDlg.h"
#include "graph/DlgGraph.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "logger/MonitorProtocol.h"
#include "platform/Clock.h"

IMPLEMENT_DYNAMIC(CMonitorTabPage, CLoggerTabPage)

namespace {

constexpr DWORD kStartPauseMs = 100; // the worker takes the start before the page goes on
constexpr int kNoticeSeconds = 3;
const TCHAR kNoReading[] = _T("--");
const TCHAR kNoSensor[] = _T("XX");
const TCHAR* const kTiltUnitItems[] = {_T("Sine"), _T("Degrees")};
constexpr int kDegrees = 1; // the combo item and the kept value of a raw tilt in degrees (0: sine)

} // namespace

BEGIN_MESSAGE_MAP(CMonitorTabPage, CLoggerTabPage)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMonitorTabPage::CMonitorTabPage(UINT nIDTemplate, const CMonitorPageProfile& profile, CWnd* pParent)
    : CLoggerTabPage(nIDTemplate, pParent), m_profile(profile)
{
}

// Timer 0 is never started; the page's handlers return at once.
const CMonitorPageProfile kInertProfile = {0, 0,     nullptr, false, false, false, 0, false, MONITOR_STOP_REQUEST,
                                           0, false, false,   true};

// With m_bProtocol FALSE, OnSetFocus and OnDestroy stop after the base class call, and m_bLeft
// keeps its initial TRUE, so LeavePage returns at once too.
CMonitorTabPage::CMonitorTabPage(UINT nIDTemplate, CWnd* pParent)
    : CLoggerTabPage(nIDTemplate, pParent), m_profile(kInertProfile), m_bProtocol(FALSE)
{
}

void CMonitorTabPage::DoDataExchange(CDataExchange* pDX)
{
    CLoggerTabPage::DoDataExchange(pDX);
    // DDX_Control needs the control to exist in the template. A page outside the protocol leaves
    // the lamp unattached, and ShowActivity then does nothing.
    if (m_bProtocol)
        DDX_Control(pDX, IDC_ACTIVITY, m_staticAct);
}

// ---- Helpers ------------------------------------------------------------------------------------------------------

CSensorRecordList& CMonitorTabPage::Sensors() const
{
    // Uses m_pLogger untested, so callers check it first, as SensorCount does.
    return m_profile.busValues ? m_pLogger->m_CurrentBusSensors : m_pLogger->m_CurrentSensors;
}

int CMonitorTabPage::SensorCount() const
{
    return m_pLogger ? static_cast<int>(Sensors().GetSize()) : 0;
}

CSensorRecord* CMonitorTabPage::SensorAt(int i) const
{
    // Covers a missing logger as well: SensorCount is then 0, no index passes and Sensors() is not
    // reached. The record stays the list's property.
    return i >= 0 && i < SensorCount() ? Sensors().GetAt(i) : nullptr;
}

int CMonitorTabPage::DeviceType() const
{
    return m_pLogger ? m_pLogger->GetDeviceType() : 0;
}

CString CMonitorTabPage::ReadingFor(int textIndex, const CSensorRecord* sensor) const
{
    // Testing the sensor also stands in for a test of m_pLogger, since SensorAt returns a record
    // only when there is a logger.
    if (!sensor || textIndex < 0)
        return kNoReading;
    return m_pLogger->FormatReading(m_pLogger->GetReadingText(textIndex), sensor);
}

BOOL CMonitorTabPage::MonitoringRuns() const
{
    // A logger without a flag pointer counts as not running. A TRUE result therefore proves that
    // m_pMonitorRunning can be dereferenced, which OnDestroy relies on.
    return m_pLogger && m_pLogger->m_pMonitorRunning && m_pLogger->m_pMonitorRunning->load();
}

void CMonitorTabPage::MonitoringEnded()
{
    // Unlike MonitoringRuns, this needs m_pLogger to be set; only the flag pointer may be null.
    if (m_pLogger->m_pMonitorRunning)
        *m_pLogger->m_pMonitorRunning = FALSE;
    m_pLogger->m_bMonitorMode = 0;
    m_bStartedMonitor = FALSE;
}

CButton* CMonitorTabPage::Button(int id) const
{
    return dynamic_cast<CButton*>(GetDlgItem(id));
}

void CMonitorTabPage::EnableControl(int id, BOOL bEnable)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(bEnable);
}

BOOL CMonitorTabPage::IsChecked(int id) const
{
    CButton* b = Button(id);
    return b && b->GetCheck() == BST_CHECKED;
}

void CMonitorTabPage::SetChecked(int id, BOOL bChecked)
{
    if (CButton* b = Button(id))
        b->SetCheck(bChecked ? BST_CHECKED : BST_UNCHECKED);
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

void CMonitorTabPage::ShowEmptyRow(const MonitorRowIds& row)
{
    SetDlgItemText(row.caption, kNoSensor);
    SetChecked(row.radio, FALSE);
    EnableControl(row.radio, FALSE);
    for (const int id : {row.precision, row.units, row.tiltUnits})
        if (id)
            EnableControl(id, FALSE);
    if (row.reading)
        SetDlgItemText(row.reading, kNoReading);
}

// The Graph choice is enabled but not checked: one that ShowEmptyRow cleared stays cleared when
// the row gets a sensor again. The reading is left for the next refresh.
void CMonitorTabPage::ShowSensorRow(const MonitorRowIds& row, const CString& caption, BOOL precision, BOOL units,
                                    BOOL checked)
{
    SetDlgItemText(row.caption, caption);
    EnableControl(row.radio, TRUE);
    if (row.precision)
        EnableControl(row.precision, precision);
    if (row.units) {
        EnableControl(row.units, units);
        SetChecked(row.units, checked);
    }
    if (row.tiltUnits)
        EnableControl(row.tiltUnits, !units);
}

void CMonitorTabPage::ChannelRowChoices(const CSensorRecord& sensor, BOOL* pPrecision, BOOL* pUnits)
{
    *pPrecision = FALSE;
    *pUnits = FALSE;
    // A gauge gives both outputs the same value, so with EnableEng 0 it offers neither.
    if (sensor.SensorType == SENSOR_VW)
        *pPrecision = *pUnits = sensor.m_Calibration.EnableEng != 0;
    else if (sensor.SensorType == SENSOR_THERMISTOR)
        *pUnits = TRUE;
}

// Boxes are read whether enabled or not, and must belong to the sensors now at m_nFirstRow. If
// m_nFirstRow changes, RefreshRowLabels has to run before the next store, or one sensor's toggle
// lands in another's record.
void CMonitorTabPage::StoreRowUnits(const int* unitsIds, int rows)
{
    for (int k = 0; k < rows; ++k)
        if (CSensorRecord* s = SensorAt(m_nFirstRow + k))
            s->m_MonitorUnitsOn = IsChecked(unitsIds[k]);
}

void CMonitorTabPage::RefreshRows(const int* readingIds, int rows)
{
    StoreUnitsToggles();
    ShowActivity(kLampRefresh);
    for (int k = 0; k < rows; ++k)
        SetDlgItemText(readingIds[k], ReadingFor(m_nFirstRow + k, SensorAt(m_nFirstRow + k)));
}

void CMonitorTabPage::FillTiltUnits(CComboBox& combo)
{
    // The item index is the stored unit, so the order counts: in a combo with the CBS_SORT style,
    // AddString would put "Degrees" at 0 and swap the two meanings.
    combo.ResetContent();
    for (const TCHAR* item : kTiltUnitItems)
        combo.AddString(item);
}

int CMonitorTabPage::TiltUnitOf(CComboBox& combo)
{
    // GetCurSel returns -1 without a selection, which gives 0, sine.
    return combo.GetCurSel() == kDegrees ? 1 : 0;
}

void CMonitorTabPage::ShowTiltUnit(CComboBox& combo, long unit)
{
    combo.SetCurSel(unit == kDegrees ? kDegrees : 0);
}

void CMonitorTabPage::DefaultGraphChoice(const int* radioIds, int rows)
{
    // An existing choice is kept. radioIds needs at least one entry, as radioIds[0] is the
    // fallback.
    for (int k = 0; k < rows; ++k)
        if (IsChecked(radioIds[k]))
            return;
    SetChecked(radioIds[0], TRUE);
}

void CMonitorTabPage::SetControlsFont(const int* ids, int count, CFontHolder& font, BOOL bRedraw)
{
    // WM_SETFONT passes a handle that the control does not own, so the font must outlive the
    // controls; the pages keep theirs as members.
    for (int k = 0; k < count; ++k)
        if (CWnd* w = GetDlgItem(ids[k]))
            w->SendMessage(WM_SETFONT, (WPARAM)font.m_font.GetSafeHandle(), bRedraw);
}

// With ids {1060, 1061}, id 1061 gives 1 and id 1076 gives -1.
int CMonitorTabPage::RowOf(UINT id, const int* ids, int rows)
{
    for (int k = 0; k < rows; ++k)
        if (ids[k] == static_cast<int>(id))
            return k;
    return -1;
}

BOOL CMonitorTabPage::RunRowPrecision(UINT id, const int* precisionIds, int rows)
{
    const int row = RowOf(id, precisionIds, rows);
    // The row is tested before the sum: with m_nFirstRow 3, a row of -1 would otherwise reach
    // sensor 2, a valid but wrong record.
    return row >= 0 && RunPrecision(SensorAt(m_nFirstRow + row));
}

BOOL CMonitorTabPage::RunPrecision(CSensorRecord* sensor)
{
    // The record is written back after the modal dialog ends, so it must stay alive while the
    // dialog is open. Any result but IDOK leaves it unchanged.
    if (!sensor)
        return FALSE;
    m_dlgPrecision.m_nDigits = sensor->m_MonitorDigits;
    m_dlgPrecision.m_nMode = sensor->m_MonitorPrecisionMode;
    if (m_dlgPrecision.DoModal() != IDOK)
        return FALSE;
    sensor->m_MonitorDigits = m_dlgPrecision.m_nDigits;
    sensor->m_MonitorPrecisionMode = m_dlgPrecision.m_nMode;
    return TRUE;
}

void CMonitorTabPage::RunGraph(CDlgGraph& graph, CSensorRecordList& list, int channel)
{
    // All three values are set before DoModal because the window works from them. It gets the
    // list's address, not a copy, so the list must last until the window closes.
    graph.m_pLogger = m_pLogger;
    graph.m_pSensors = &list;
    m_pLogger->m_CurrentRecord.m_nGraphChannel = channel; // the window clamps it to what the logger has
    graph.DoModal();
}

// ---- Focus --------------------------------------------------------------------------------------------------------

void CMonitorTabPage::OnSetFocus(CWnd* pOldWnd)
{
    CLoggerTabPage::OnSetFocus(pOldWnd);
    // The focus comes back here when the page's own notice closes: that is no new visit.
    if (!m_pLogger || !m_bProtocol || m_bInFocus)
        return;
    // Set and cleared around the call, because FocusSteps has an early return that would otherwise
    // leave the flag set and block later visits.
    m_bInFocus = TRUE;
    FocusSteps();
    m_bInFocus = FALSE;
}

void CMonitorTabPage::FocusSteps()
{
    CLoggerRecord& cur = m_pLogger->m_CurrentRecord;
    // Returns before m_bLeft is cleared, so LeavePage finds nothing to do after a visit that did
    // not begin.
    if (m_profile.connectionTest && (!cur.m_bPagesActive || !m_pLogger->m_Serial.m_bConnected))
        return;
    m_bLeft = FALSE;
    if (m_profile.connectionTest)
        ShowActivity(kLampFocus);
    // Done before monitoring starts, so a reading that arrives after the start is not overwritten
    // with "--".
    for (int i = SensorCount() - 1; i >= 0; --i)
        m_pLogger->SetReadingText(i, CString(kNoReading));
    // Comes before the labels and readings, which are taken from the m_nFirstRow that a page may
    // set here.
    OnFocusReset();
    if (m_profile.copiesThermistor) {
        m_pLogger->m_Thermistor.m_fSeriesOffset = static_cast<float>(cur.ShortCircuitResistance);
        m_pLogger->m_Thermistor.m_fParallelR = static_cast<float>(cur.OpenCircuitResistance);
        m_pLogger->m_Thermistor.m_fMultiplier = static_cast<float>(cur.ScalingResistance);
    }
    if (!MonitoringRuns())
        StartMonitoring();
    // Set after StartMonitoring, whose timer already runs while its notice shows: on a first
    // visit, a tick before this point must not store Units boxes that RefreshRowLabels has not
    // set. It is set even when the start was refused.
    m_bPageActive = 1;
    RefreshRowLabels();
    OnFocusShown();
    if (cur.m_bLoggerReady)
        RefreshReadings();
    else
        UpdateData(FALSE);
}

// The timer runs from the first start until the page is destroyed. The flags are set only when the mailbox took the
// start (or the page's logger needs none), so a refused start leaves monitoring off and the next focus tries again.
void CMonitorTabPage::StartMonitoring()
{
    // SetTimer with an id this window already uses replaces that timer, so another try after a
    // refused start does not add a second one.
    SetTimer(m_profile.timerId, m_profile.periodMs, nullptr);
    const int type = DeviceType();
    if (!m_profile.startsFor || m_profile.startsFor(type)) {
        const int accepted = m_pLogger->PostRequest(REQUEST_MONITOR_START);
        Sleep(kStartPauseMs);
        if (!accepted) {
            CTimedMessageBoxDlg notice;
            notice.Show(kNoticeSeconds, kBusyNotice);
            return;
        }
    }
    m_pLogger->m_bMonitorMode = 1;
    if (m_pLogger->m_pMonitorRunning)
        *m_pLogger->m_pMonitorRunning = TRUE;
    // Also set when startsFor turned the type down and nothing was posted; OnDestroy asks
    // HasStopSequence before it sends a stop.
    m_bStartedMonitor = TRUE;
}

void CMonitorTabPage::OnTimer(UINT_PTR nIDEvent)
{
    // The timer goes on ticking after the page is left; m_bPageActive is what holds back the
    // refresh.
    if (nIDEvent == m_profile.timerId && m_bPageActive)
        RefreshReadings();
    CLoggerTabPage::OnTimer(nIDEvent);
}

void CMonitorTabPage::OnKillFocus(CWnd* pNewWnd)
{
    CLoggerTabPage::OnKillFocus(pNewWnd);
    // A tap on one of the page's own controls takes the focus from the page without leaving it.
    if (pNewWnd && pNewWnd->GetSafeHwnd() && IsChild(pNewWnd))
        return;
    LeavePage();
}

// A control of the page may hold the focus when the tab is left (the page itself then gets no WM_KILLFOCUS): hiding
// the page counts as leaving it too.
void CMonitorTabPage::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CLoggerTabPage::OnShowWindow(bShow, nStatus);
    if (!bShow)
        LeavePage();
}

// Leaving can be reported twice, by the lost focus and by the hiding of the page; m_bLeft lets the
// steps run once per visit.
void CMonitorTabPage::LeavePage()
{
    if (m_bLeft || !m_pLogger)
        return;
    // Returns with m_bLeft still FALSE, so a later call, such as the one from OnShowWindow, can
    // still complete the leaving. Without a tab control, a page with the tab test does not leave.
    if (m_profile.tabTest && (!m_pTabCtrl || m_pTabCtrl->m_nPrevSel != kTabIndex))
        return;
    m_bLeft = TRUE;
    if (!m_profile.keepActiveOnLeave)
        m_bPageActive = 0;
    if (m_profile.waitCursorOnLeave)
        BeginWaitCursor();
    StoreUnitsToggles();
    // Blocks the user-interface thread: with 2000 the window handles no message for two seconds.
    Sleep(m_profile.leavePauseMs);
    OnLeaveStore();
    if (m_profile.waitCursorOnLeave)
        EndWaitCursor();
}

// ---- Destroy ------------------------------------------------------------------------------------------------------

// Ends the monitor run this page started, with the stop sequence of the family it was started for; a family without
// one gets nothing sent (the request-mode pages still clear the flags).
void CMonitorTabPage::OnDestroy()
{
    // The window handle is still valid during WM_DESTROY, so the KillTimer calls below work after
    // the base class call.
    CLoggerTabPage::OnDestroy();
    if (!m_pLogger || !m_bProtocol)
        return;
    if (m_profile.waitCursorOnDestroy)
        BeginWaitCursor();
    const int started = m_pLogger->m_nMonitorStartedType;
    // A negative started means no recorded type, and the logger's present type stands in. With a
    // recorded 3 and a present type of 5, the stop follows family 3.
    const int family = started >= 0 ? started : DeviceType();
    const bool sendsStop = m_bStartedMonitor && CMonitorProtocol::HasStopSequence(family);
    if (m_profile.stopMode == MONITOR_STOP_REQUEST) {
        // A run that has already ended gets no stop request, and its flags are left alone.
        if (MonitoringRuns()) {
            KillTimer(m_profile.timerId);
            if (sendsStop) {
                m_pLogger->PostRequest(REQUEST_MONITOR_STOP); // a refused request is not retried
                Sleep(m_profile.stopPauseMs);
            }
            *m_pLogger->m_pMonitorRunning = FALSE;
            m_pLogger->m_bMonitorMode = 0;
        }
    } else {
        KillTimer(m_profile.timerId);
        if (sendsStop && started >= 0)
            m_pLogger->StopMonitor();
    }
    m_bStartedMonitor = FALSE;
    if (m_profile.waitCursorOnDestroy)
        EndWaitCursor();
}
