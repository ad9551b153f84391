/*
 * Shows two sensors as rows A and B of a monitor tab, leaving the drawing of rows, readings and
 * unit toggles to the base page, which gets tables of control ids indexed by row. The raw tilt
 * unit is handled here and is held in three places: the row's combo, the application settings and
 * the sensor record. A combo change writes to the settings and the record at once. Gaining focus
 * reloads the combos from the settings, and leaving writes them back.
 */
#include "ui/monitor/DlgTabMonitorTilt.h"

#include "logger/Logger.h"
#include "persist/AppSettings.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorTilt, CMonitorTabPage)

namespace {

// Length of the id tables below and bound of the loops over rows; index 0 is row A and index 1 is
// row B.
constexpr int kRows = 2;

// Per row: reading, Units, "F", Graph choice, raw tilt unit.
const int kReadingIds[kRows] = {CDlgTabMonitorTilt::IDC_READING_A, CDlgTabMonitorTilt::IDC_READING_B};
const int kUnitsIds[kRows] = {CDlgTabMonitorTilt::IDC_UNITS_A, CDlgTabMonitorTilt::IDC_UNITS_B};
const int kPrecisionIds[kRows] = {CDlgTabMonitorTilt::IDC_PRECISION_A, CDlgTabMonitorTilt::IDC_PRECISION_B};
const int kRadioIds[kRows] = {CDlgTabMonitorTilt::IDC_GRAPH_A, CDlgTabMonitorTilt::IDC_GRAPH_B};
const int kComboIds[kRows] = {CDlgTabMonitorTilt::IDC_TILT_UNITS_A, CDlgTabMonitorTilt::IDC_TILT_UNITS_B};
// The sensor's caption shows in the reading box until the first refresh; the tilt unit combo follows its own rules.
const MonitorRowIds kRowIds[kRows] = {
    {kReadingIds[0], kRadioIds[0], kPrecisionIds[0], kUnitsIds[0], 0, 0},
    {kReadingIds[1], kRadioIds[1], kPrecisionIds[1], kUnitsIds[1], 0, 0},
};

// The values match the members of CMonitorPageProfile by position, so a member inserted or moved
// there can change the meaning of these lines and still compile.
const CMonitorPageProfile kProfile = {
    CDlgTabMonitorTilt::kTimerId,
    CDlgTabMonitorTilt::kTimerPeriodMs,
    nullptr, // every logger
    false,   // the current sensor list
    true,    // tab test
    true,    // wait cursor on leave
    2000,    // ms pause on leave
    false,
    MONITOR_STOP_DIRECT,
    0,
    true, // wait cursor on destroy
    false,
    true,
};

// Returns a reference so that callers can assign through it. Any row other than 0 gives the
// setting of row B.
DWORD& TiltSetting(CAppSettings& settings, int row)
{
    return row == 0 ? settings.MonitorUserTiltUnitsA : settings.MonitorUserTiltUnitsB;
}

} // namespace

// Both precision buttons reach one handler through the id range 1026 to 1027, so their ids must
// stay ascending with no other button between them.
BEGIN_MESSAGE_MAP(CDlgTabMonitorTilt, CMonitorTabPage)
ON_CBN_SELCHANGE(CDlgTabMonitorTilt::IDC_TILT_UNITS_A, &CDlgTabMonitorTilt::OnCbnSelchangeTiltUnitsA)
ON_CBN_SELCHANGE(CDlgTabMonitorTilt::IDC_TILT_UNITS_B, &CDlgTabMonitorTilt::OnCbnSelchangeTiltUnitsB)
ON_BN_CLICKED(CDlgTabMonitorTilt::IDC_UNITS_A, &CDlgTabMonitorTilt::OnBnClickedUnitsA)
ON_BN_CLICKED(CDlgTabMonitorTilt::IDC_UNITS_B, &CDlgTabMonitorTilt::OnBnClickedUnitsB)
ON_CONTROL_RANGE(BN_CLICKED, CDlgTabMonitorTilt::IDC_PRECISION_A, CDlgTabMonitorTilt::IDC_PRECISION_B,
                 &CDlgTabMonitorTilt::OnBnClickedPrecision)
ON_BN_CLICKED(CDlgTabMonitorTilt::IDC_GRAPH, &CDlgTabMonitorTilt::OnBnClickedGraph)
END_MESSAGE_MAP()

CDlgTabMonitorTilt::CDlgTabMonitorTilt(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitorTilt::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TILT_UNITS_A, m_comboTiltA);
    DDX_Control(pDX, IDC_TILT_UNITS_B, m_comboTiltB);
    DDX_Control(pDX, IDC_PRECISION_A, m_btnPrecisionA);
    DDX_Control(pDX, IDC_PRECISION_B, m_btnPrecisionB);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
}

BOOL CDlgTabMonitorTilt::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that attaches the member
    // controls; the calls below need their windows.
    CMonitorTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnPrecisionA, &m_btnPrecisionB, &m_btnGraph})
        b->SetFlat(FALSE, TRUE);
    SetControlsFont(kReadingIds, kRows, m_fontReading, FALSE);
    // The two handles differ when resources come from a separate module, such as a language DLL;
    // only then do the unit combos take the small font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        SetControlsFont(kComboIds, kRows, m_fontSmall, TRUE);
    DefaultGraphChoice(kRadioIds, kRows);
    FillTiltUnits(m_comboTiltA);
    FillTiltUnits(m_comboTiltB);
    return TRUE;
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

void CDlgTabMonitorTilt::RefreshRowLabels()
{
    for (int k = 0; k < kRows; ++k) {
        // Captions count from 1 while the list counts from 0: the sensor at index 1 is captioned
        // with 2 and its label.
        const int i = m_nFirstRow + k;
        const CSensorRecord* s = SensorAt(i);
        if (!s) {
            ShowEmptyRow(kRowIds[k]);
            continue;
        }
        CString caption;
        caption.Format(_T("%d %s"), i + 1, (LPCTSTR)s->SensorLabel);
        // Engineering units need both a valid tilt calibration and EnableEng. The stored toggle
        // counts only together with them, so a toggle left on without a calibration has no effect.
        const BOOL eng = s->TiltCalValid && s->m_Calibration.EnableEng;
        ShowSensorRow(kRowIds[k], caption, eng, eng, eng && s->m_MonitorUnitsOn);
    }
}

void CDlgTabMonitorTilt::RefreshReadings()
{
    RefreshRows(kReadingIds, kRows);
}

void CDlgTabMonitorTilt::StoreUnitsToggles()
{
    StoreRowUnits(kUnitsIds, kRows);
}

// ---- Focus and leaving --------------------------------------------------------------------------------------------

void CDlgTabMonitorTilt::OnFocusReset()
{
    // OnFocusShown and TakeTiltUnits look sensors up by the bare row number, which matches the
    // labels only while this offset is 0.
    m_nFirstRow = 0;
}

void CDlgTabMonitorTilt::OnFocusShown()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    for (int k = 0; k < kRows; ++k) {
        const CSensorRecord* s = SensorAt(k);
        if (!s)
            continue; // a row without a sensor keeps its combo as it is
        CComboBox& combo = k == 0 ? m_comboTiltA : m_comboTiltB;
        // The raw unit can be chosen only while the raw value is shown. With a valid calibration,
        // EnableEng set and the toggle on, the combo is disabled; with the toggle off it is
        // enabled. Without a valid calibration it is disabled either way.
        combo.EnableWindow(s->TiltCalValid && (!s->m_Calibration.EnableEng || !s->m_MonitorUnitsOn));
        const DWORD degrees =
            settings ? (k == 0 ? settings->MonitorUserTiltUnitsA : settings->MonitorUserTiltUnitsB) : 0;
        ShowTiltUnit(combo, degrees);
    }
}

void CDlgTabMonitorTilt::OnLeaveStore()
{
    if (CAppSettings* settings = persist::GetActiveSettings())
        for (int k = 0; k < kRows; ++k)
            TiltSetting(*settings, k) = TiltUnitOf(k == 0 ? m_comboTiltA : m_comboTiltB);
}

// ---- Row controls -------------------------------------------------------------------------------------------------

void CDlgTabMonitorTilt::TakeTiltUnits(int row)
{
    // Settings and sensor are updated independently, so a missing one does not keep the choice
    // from the other.
    const int value = TiltUnitOf(row == 0 ? m_comboTiltA : m_comboTiltB);
    if (CAppSettings* settings = persist::GetActiveSettings())
        TiltSetting(*settings, row) = value;
    if (CSensorRecord* s = SensorAt(row))
        s->MonitorUserTiltUnits = value;
}

void CDlgTabMonitorTilt::OnCbnSelchangeTiltUnitsA()
{
    TakeTiltUnits(0);
}

void CDlgTabMonitorTilt::OnCbnSelchangeTiltUnitsB()
{
    TakeTiltUnits(1);
}

void CDlgTabMonitorTilt::OnBnClickedUnitsA()
{
    // Only the combo's state changes here; the record receives the new toggle through
    // StoreUnitsToggles.
    m_comboTiltA.EnableWindow(!IsChecked(IDC_UNITS_A));
}

void CDlgTabMonitorTilt::OnBnClickedUnitsB()
{
    m_comboTiltB.EnableWindow(!IsChecked(IDC_UNITS_B));
}

void CDlgTabMonitorTilt::OnBnClickedPrecision(UINT nID)
{
    RunRowPrecision(nID, kPrecisionIds, kRows);
}

void CDlgTabMonitorTilt::OnBnClickedGraph()
{
    // Row A is plotted unless B is checked, so having neither checked also gives index 0.
    RunGraph(m_dlgGraph, m_pLogger->m_CurrentSensors, IsChecked(IDC_GRAPH_B) ? 1 : 0);
}
