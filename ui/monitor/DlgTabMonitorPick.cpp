/*
 * Five rows are driven by a byte table of sensor indexes held in the logger's current record.
 * Focus reads the table from the logger and fills the combos from it. Labels, readings, Units,
 * precision and graph find their sensors through the table and not through the combos, so a
 * changed combo selects nothing until StorePickSelection copies it over. Refresh makes that copy
 * and posts a stop, and OnTimer later posts the start. Refresh, OnTimer and CancelCountdown share
 * m_nRefreshCountdown: above zero a tick counts down, at zero it refreshes the readings.
 */
#include "ui/monitor/DlgTabMonitorPick.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "platform/Clock.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorPick, CMonitorTabPage)

const int CDlgTabMonitorPick::kCaptionIds[kRows] = {1004, 1007, 1012, 1015, 1018};
const int CDlgTabMonitorPick::kReadingIds[kRows] = {1002, 1006, 1011, 1014, 1017};
const int CDlgTabMonitorPick::kUnitsIds[kRows] = {1003, 1008, 1013, 1016, 1019};
const int CDlgTabMonitorPick::kRadioIds[kRows] = {1055, 1056, 1057, 1058, 1059};
// The ids do not follow the row order: the fourth row has 1054. A row is therefore found by
// looking its id up in this table, not by subtracting 1060.
const int CDlgTabMonitorPick::kPrecisionIds[kRows] = {1060, 1061, 1062, 1054, 1063};
const int CDlgTabMonitorPick::kComboIds[kRows] = {1040, 1041, 1042, 1043, 1044};

namespace {

// Both pauses run on the user-interface thread, so the page handles no timer tick or click while
// one lasts.
constexpr DWORD kAfterReadPauseMs = 1000;
constexpr DWORD kAfterRefreshPauseMs = 1000;
const TCHAR kNoReading[] = _T("--");
const TCHAR kOutOfRange[] = _T("Sensor # out of range.");

const CMonitorPageProfile kProfile = {
    CDlgTabMonitorPick::kTimerId,
    CDlgTabMonitorPick::kTimerPeriodMs,
    &CDlgTabMonitorPick::StartsMonitorFor,
    false, // the current sensor list
    true,  // tab test
    true,  // wait cursor on leave
    0,     // no pause on leave
    false,
    MONITOR_STOP_DIRECT,
    0,
    true, // wait cursor on destroy
    true, // thermistor corrections
    true,
};

} // namespace

// Precision clicks need two range entries because 1054 lies outside 1060 to 1063; both lead to the
// same handler.
BEGIN_MESSAGE_MAP(CDlgTabMonitorPick, CMonitorTabPage)
ON_WM_TIMER()
ON_BN_CLICKED(CDlgTabMonitorPick::IDC_GRAPH, &CDlgTabMonitorPick::OnBnClickedGraph)
ON_BN_CLICKED(CDlgTabMonitorPick::IDC_REFRESH, &CDlgTabMonitorPick::OnBnClickedRefresh)
ON_CONTROL_RANGE(BN_CLICKED, 1060, 1063, &CDlgTabMonitorPick::OnBnClickedPrecision)
ON_CONTROL_RANGE(BN_CLICKED, 1054, 1054, &CDlgTabMonitorPick::OnBnClickedPrecision)
ON_CONTROL_RANGE(CBN_SELCHANGE, 1040, 1044, &CDlgTabMonitorPick::OnCbnSelchangeSensor)
END_MESSAGE_MAP()

bool CDlgTabMonitorPick::StartsMonitorFor(int type)
{
    return LoggerModel(type).monitorStartsOnPickPage;
}

CDlgTabMonitorPick::CDlgTabMonitorPick(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitorPick::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    // The readings are attached as CColorStatic members so that a row's background can be switched
    // between pending and normal.
    for (int k = 0; k < kRows; ++k) {
        DDX_Control(pDX, kReadingIds[k], m_staticReading[k]);
        DDX_Control(pDX, kPrecisionIds[k], m_btnPrecision[k]);
    }
    DDX_Control(pDX, IDC_WAIT_LABEL, m_staticWait);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
    DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
}

BOOL CDlgTabMonitorPick::OnInitDialog()
{
    CMonitorTabPage::OnInitDialog();
    for (CIconButton& b : m_btnPrecision)
        b.SetFlat(FALSE, TRUE);
    m_btnGraph.SetFlat(FALSE, TRUE);
    m_btnRefresh.SetFlat(FALSE, TRUE);
    SetControlsFont(kReadingIds, kRows, m_fontReading, FALSE);
    // The combos get the small font only when the resources come from a module other than the
    // program itself, such as a language DLL.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        SetControlsFont(kComboIds, kRows, m_fontSmall, TRUE);
    DefaultGraphChoice(kRadioIds, kRows);
    m_staticWait.ShowWindow(SW_HIDE);
    m_staticWait.SetBkColor(kPending);
    // Matches the colour just set. OnTimer flips the flag before it paints, so the first tick
    // shows the button-face colour.
    m_bWaitPink = TRUE;
    m_strWait = _T("Wait");
    return TRUE;
}

// ---- Pick table ---------------------------------------------------------------------------------------------------

BYTE* CDlgTabMonitorPick::PickTable() const
{
    return m_pLogger->m_CurrentRecord.m_Bytes;
}

// The logger's own list, up to and including its end mark; a failed read leaves the table as it was.
void CDlgTabMonitorPick::ReadPickTable()
{
    int ok;
    {
        // The lock covers the read alone; the braces release the port before the pause below.
        CSerial::PortLock lock(m_pLogger->m_Serial);
        ok = m_pLogger->ReadEE(kPickAddress, m_pickBuffer, kPickBytes);
    }
    if (!ok)
        return;
    Sleep(kAfterReadPauseMs);
    BYTE* table = PickTable();
    // The end mark is copied before it ends the loop. A buffer starting 3, 7, 255 changes three
    // entries and leaves the other 37 as they were; without a mark, 40 bytes are copied.
    for (int i = 0; i < kPickBytes; ++i) {
        table[i] = m_pickBuffer[i];
        if (m_pickBuffer[i] > 254)
            break;
    }
}

// Item 0 "--", item i sensor index i - 1. The rows select their picks up to the first pick beyond the list; that
// row and the rows after it select "--".
void CDlgTabMonitorPick::FillPickCombos()
{
    const int n = SensorCount();
    bool ended = false;
    for (int k = 0; k < kRows; ++k) {
        CComboBox* combo = dynamic_cast<CComboBox*>(GetDlgItem(kComboIds[k]));
        combo->ResetContent();
        combo->AddString(kNoReading);
        for (int i = 1; i <= n; ++i) {
            CString item;
            item.Format(_T("%d"), i);
            combo->AddString(item);
        }
        // Once set, ended stays set, so a valid pick after the end mark is not shown. With n = 40
        // and picks 3, 7, 255, the rows select items 4, 8, 0, 0, 0.
        ended = ended || Pick(k) >= n;
        combo->SetCurSel(ended ? 0 : Pick(k) + 1);
    }
}

// Reverses FillPickCombos: item i becomes index i - 1. Items 4, 8, 0, 6, 2 store 3, 7, 255 and
// stop there, so the last two rows' choices are not stored. The caller decides whether the table
// counts as changed: Refresh sets m_bPickChanged, leaving the page does not.
void CDlgTabMonitorPick::StorePickSelection()
{
    BYTE* table = PickTable();
    for (int k = 0; k < kRows; ++k) {
        const CComboBox* combo = dynamic_cast<CComboBox*>(GetDlgItem(kComboIds[k]));
        const int item = combo->GetCurSel();
        // GetCurSel gives -1 when nothing is selected, which ends the list just as "--" does.
        if (item <= 0) {
            table[k] = kPickEnd;
            return;
        }
        table[k] = static_cast<BYTE>(item - 1);
    }
}

// Called once combos and table agree again: at focus after the combos were filled, and in Refresh
// after they were stored.
void CDlgTabMonitorPick::ClearPending()
{
    for (int k = 0; k < kRows; ++k) {
        m_bPickPending[k] = 0;
        m_staticReading[k].SetBkColor(kReadingBk);
    }
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

CString CDlgTabMonitorPick::SensorNameForIndex(int p) const
{
    return SensorNameForIndex(DeviceType(), p);
}

// With groups of ten, index 9 gives "A10 ", 10 gives "B1 " and 39 gives "D10 "; without them 12
// gives "13 ". The trailing space separates the name from the sensor label that RefreshRowLabels
// appends.
CString CDlgTabMonitorPick::SensorNameForIndex(int deviceType, int p)
{
    CString name;
    if (!LoggerModel(deviceType).sensorGroupsOfTen)
        name.Format(_T("%d "), p + 1);
    else if (p < 10)
        name.Format(_T("A%d "), p + 1);
    else if (p < 20)
        name.Format(_T("B%d "), p - 9);
    else if (p < 30)
        name.Format(_T("C%d "), p - 19);
    else
        name.Format(_T("D%d "), p - 29);
    return name;
}

void CDlgTabMonitorPick::RefreshRowLabels()
{
    for (int k = 0; k < kRows; ++k) {
        const CSensorRecord* s = SensorAt(Pick(k));
        const MonitorRowIds row = {kCaptionIds[k], kRadioIds[k], kPrecisionIds[k], kUnitsIds[k], 0, 0};
        if (!s) {
            ShowEmptyRow(row);
            continue;
        }
        BOOL precision = FALSE, units = FALSE;
        // The sensor decides whether "F" and Units apply to the row; its stored units choice is
        // shown only where Units applies.
        ChannelRowChoices(*s, &precision, &units);
        ShowSensorRow(row, SensorNameForIndex(Pick(k)) + s->SensorLabel, precision, units,
                      units && s->m_MonitorUnitsOn);
    }
}

void CDlgTabMonitorPick::RefreshReadings()
{
    // The boxes are stored first, so that the records hold the current choice when the texts below
    // are formed.
    StoreUnitsToggles();
    ShowActivity(kLampRows);
    const int n = SensorCount();
    for (int k = 0; k < kRows; ++k) {
        const int p = Pick(k);
        // The row number is compared with the sensor count, so with 3 sensors the fourth and fifth
        // rows show "--" whatever they picked. A pending row shows it because the table still
        // holds the old pick while the combo shows the new one.
        if (k >= n || m_bPickPending[k]) {
            SetDlgItemText(kReadingIds[k], kNoReading);
        } else if (p == kPickEnd) {
            for (int j = k; j < kRows; ++j)
                SetDlgItemText(kReadingIds[j], kNoReading);
            return;
        } else if (p < n) {
            SetDlgItemText(kReadingIds[k], ReadingFor(p, SensorAt(p)));
        } // a pick beyond the list keeps what the row shows
    }
}

void CDlgTabMonitorPick::StoreUnitsToggles()
{
    for (int k = 0; k < kRows; ++k) {
        CSensorRecord* s = SensorAt(Pick(k));
        // The first row without a sensor ends the loop, so the boxes after it are not stored. When
        // two rows pick the same sensor, the later row's box decides.
        if (!s)
            return;
        s->m_MonitorUnitsOn = IsChecked(kUnitsIds[k]);
    }
}

// ---- Focus, timer and leaving -------------------------------------------------------------------------------------

// The worker monitors the picked sensors ("M -10") and its stop writes changed picks back.
void CDlgTabMonitorPick::OnFocusReset()
{
    m_pLogger->m_bMonitorPick = 1;
    // The table has to be read before the combos are filled from it.
    ReadPickTable();
    FillPickCombos();
    ClearPending();
    for (const int id : kUnitsIds)
        SetChecked(id, FALSE);
}

// The rows' Units boxes go to the sensors they show, then the combos into the pick table (nothing restarts).
void CDlgTabMonitorPick::OnLeaveStore()
{
    // Comes first, so that no later tick posts a start for a page that was left.
    CancelCountdown();
    StorePickSelection();
}

void CDlgTabMonitorPick::CancelCountdown()
{
    // OnTimer posts the start while the count is 5 and lowers the count afterwards. A count of 5
    // to 10 here therefore means that the start is still to come, and 1 to 4 that it was already
    // posted.
    if (m_nRefreshCountdown <= 0)
        return;
    // Before the restart tick the logger is still stopped by Refresh: monitoring is over, and the next focus starts it.
    if (m_nRefreshCountdown >= kRestartTick && m_bRefreshStopTaken)
        MonitoringEnded();
    m_nRefreshCountdown = 0;
    m_staticWait.SetWindowText(ShowRefreshReady());
    m_staticWait.ShowWindow(SW_HIDE);
}

CString CDlgTabMonitorPick::ShowRefreshReady()
{
    m_strWait = _T("Wait");
    m_btnRefresh.SetWindowText(_T("Refresh"));
    m_btnRefresh.EnableWindow(TRUE);
    m_btnGraph.EnableWindow(TRUE);
    return m_strWait;
}

void CDlgTabMonitorPick::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerId) {
        if (m_nRefreshCountdown > 0 && !IsWindowVisible())
            CancelCountdown(); // a page that is not shown restarts nothing
        // Refresh sets the count to 10, and the ticks show "Wait 10" down to "Wait 2", the start
        // being posted on the one that shows "Wait 5". At 1 the buttons come back; the next tick
        // hides the label and the readings resume.
        if (m_nRefreshCountdown > 0) {
            CString text;
            if (m_nRefreshCountdown == 1) {
                text = ShowRefreshReady();
            } else {
                if (m_nRefreshCountdown == kRestartTick)
                    m_pLogger->PostRequest(REQUEST_MONITOR_START); // a refused request is not reported
                text.Format(_T("Wait %d"), m_nRefreshCountdown);
                m_staticWait.ShowWindow(SW_SHOW);
            }
            m_staticWait.SetWindowText(text);
            --m_nRefreshCountdown;
        } else {
            m_staticWait.ShowWindow(SW_HIDE);
            if (m_bPageActive)
                RefreshReadings();
        }
        m_bWaitPink = !m_bWaitPink;
        m_staticWait.SetBkColor(m_bWaitPink ? kPending : GetSysColor(COLOR_BTNFACE));
    }
    // Calls CLoggerTabPage by name instead of the direct base, so the monitor tick is handled
    // entirely by the code above.
    CLoggerTabPage::OnTimer(nIDEvent);
}

// ---- Row controls -------------------------------------------------------------------------------------------------

void CDlgTabMonitorPick::OnCbnSelchangeSensor(UINT nID)
{
    const int k = RowOf(nID, kComboIds, kRows);
    if (k >= 0) {
        // The table keeps the old index until Refresh or leaving the page stores the combos.
        m_bPickPending[k] = 1;
        m_staticReading[k].SetBkColor(kPending);
    }
}

// The picks are stored and marked changed, so the stop writes them into the logger and the next focus reads them
// back; the monitoring restarts on the countdown's fifth tick.
void CDlgTabMonitorPick::OnBnClickedRefresh()
{
    m_nRefreshCountdown = kCountdownTicks;
    for (const int id : kReadingIds)
        SetDlgItemText(id, kNoReading);
    m_btnRefresh.SetWindowText(_T("Refreshing"));
    m_btnRefresh.EnableWindow(FALSE);
    m_btnGraph.EnableWindow(FALSE);
    // The table and its changed flag are set before the stop is posted, because the worker may act
    // on the request at once.
    StorePickSelection();
    m_pLogger->m_CurrentRecord.m_bPickChanged = 1;
    // Kept for CancelCountdown: if the stop was refused, this page has not ended the monitoring
    // and must not report it as over.
    m_bRefreshStopTaken = m_pLogger->PostRequest(REQUEST_MONITOR_STOP); // a refused request is not reported
    ClearPending();
    RefreshRowLabels();
    Sleep(kAfterRefreshPauseMs);
}

CSensorRecord* CDlgTabMonitorPick::PickedSensor(int p)
{
    CSensorRecord* s = SensorAt(p);
    if (!s)
        AfxMessageBox(kOutOfRange, MB_ICONSTOP | MB_OK);
    return s;
}

void CDlgTabMonitorPick::OnBnClickedPrecision(UINT nID)
{
    const int k = RowOf(nID, kPrecisionIds, kRows);
    if (k < 0)
        return;
    // Goes by the stored pick, so a pending row still opens the sensor it had before.
    if (CSensorRecord* s = PickedSensor(Pick(k)))
        RunPrecision(s);
}

void CDlgTabMonitorPick::OnBnClickedGraph()
{
    // The first row is used when no Graph choice is checked; with several checked, the last one
    // counts.
    int row = 0;
    for (int k = 0; k < kRows; ++k)
        if (IsChecked(kRadioIds[k]))
            row = k;
    if (PickedSensor(Pick(row)))
        RunGraph(m_dlgGraph, m_pLogger->m_CurrentSensors, Pick(row));
}
