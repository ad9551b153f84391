/*
 * Shows two neighbouring sensors of the current list in two fixed rows. Id tables indexed by row
 * let the helpers of CMonitorTabPage fill the readings and store the Units boxes, while the code
 * here decides which controls a row offers. m_nFirstRow ties the parts together: focus sets it to
 * 0, and labels, precision and graph find their sensors from it.
 */
#include "ui/monitor/DlgTabMonitorSingle.h"

#include "logger/Logger.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorSingle, CMonitorTabPage)

namespace {

constexpr int kRows = 2;

// Per row (VW, Therm): reading, Units, Graph choice.
const int kReadingIds[kRows] = {CDlgTabMonitorSingle::IDC_READING_VW, CDlgTabMonitorSingle::IDC_READING_THERM};
// The tables share one row order, so entry 0 has to stay VW and entry 1 Therm in each of them.
const int kUnitsIds[kRows] = {CDlgTabMonitorSingle::IDC_UNITS_VW, CDlgTabMonitorSingle::IDC_UNITS_THERM};
const int kRadioIds[kRows] = {CDlgTabMonitorSingle::IDC_GRAPH_VW, CDlgTabMonitorSingle::IDC_GRAPH_THERM};
// The reading box shows "XX" for a row without a sensor; only the VW row has "F".
const MonitorRowIds kRowIds[kRows] = {
    {kReadingIds[0], kRadioIds[0], CDlgTabMonitorSingle::IDC_PRECISION, kUnitsIds[0], 0, 0},
    {kReadingIds[1], kRadioIds[1], 0, kUnitsIds[1], 0, 0},
};

const CMonitorPageProfile kProfile = {
    CDlgTabMonitorSingle::kTimerId,
    CDlgTabMonitorSingle::kTimerPeriodMs,
    &CDlgTabMonitorSingle::StartsMonitorFor,
    false, // the current sensor list
    true,  // tab test
    true,  // wait cursor on leave
    2000,  // ms pause on leave
    false,
    MONITOR_STOP_REQUEST,
    0,
    true, // wait cursor on destroy
    true, // thermistor corrections
    true,
};

} // namespace

BEGIN_MESSAGE_MAP(CDlgTabMonitorSingle, CMonitorTabPage)
ON_BN_CLICKED(CDlgTabMonitorSingle::IDC_GRAPH, &CDlgTabMonitorSingle::OnBnClickedGraph)
ON_BN_CLICKED(CDlgTabMonitorSingle::IDC_PRECISION, &CDlgTabMonitorSingle::OnBnClickedPrecision)
END_MESSAGE_MAP()

bool CDlgTabMonitorSingle::StartsMonitorFor(int type)
{
    return LoggerModel(type).monitorStartsOnSinglePage;
}

bool CDlgTabMonitorSingle::ThermistorUnits(int type)
{
    return LoggerModel(type).thermistorUnitsOnSinglePage;
}

CDlgTabMonitorSingle::CDlgTabMonitorSingle(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitorSingle::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    // The two buttons are attached for their flat look; the readings and check boxes have no
    // members here and are reached by id.
    DDX_Control(pDX, IDC_PRECISION, m_btnPrecision);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
}

BOOL CDlgTabMonitorSingle::OnInitDialog()
{
    CMonitorTabPage::OnInitDialog();
    m_btnPrecision.SetFlat(FALSE, TRUE);
    m_btnGraph.SetFlat(FALSE, TRUE);
    SetControlsFont(kReadingIds, kRows, m_fontReading, FALSE);
    DefaultGraphChoice(kRadioIds, kRows);
    return TRUE;
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

void CDlgTabMonitorSingle::RefreshRowLabels()
{
    for (int k = 0; k < kRows; ++k) {
        // VW takes the sensor at m_nFirstRow and Therm the next one, so a list with a single
        // sensor leaves Therm empty.
        const CSensorRecord* s = SensorAt(m_nFirstRow + k);
        if (!s) {
            ShowEmptyRow(kRowIds[k]);
            continue;
        }
        if (k == 0) {
            // Without an engineering conversion the VW row offers neither "F" nor Units, and its
            // box shows unchecked even if the record still has the units choice set.
            const BOOL eng = s->m_Calibration.EnableEng != 0;
            EnableControl(IDC_PRECISION, eng);
            EnableControl(IDC_UNITS_VW, eng);
            SetChecked(IDC_UNITS_VW, eng && s->m_MonitorUnitsOn);
        } else {
            // For Therm the logger model decides whether Units can be used, not the sensor's
            // calibration.
            EnableControl(IDC_UNITS_THERM, ThermistorUnits(DeviceType()));
            SetChecked(IDC_UNITS_THERM, s->m_MonitorUnitsOn);
        }
        EnableControl(kRadioIds[k], TRUE);
    }
}

void CDlgTabMonitorSingle::RefreshReadings()
{
    RefreshRows(kReadingIds, kRows);
}

void CDlgTabMonitorSingle::StoreUnitsToggles()
{
    StoreRowUnits(kUnitsIds, kRows);
}

void CDlgTabMonitorSingle::OnFocusReset()
{
    SetChecked(IDC_UNITS_VW, FALSE);
    SetChecked(IDC_UNITS_THERM, FALSE);
    // With the first row at 0, the graph channels are 0 for VW and 1 for Therm.
    m_nFirstRow = 0;
}

// ---- Buttons ------------------------------------------------------------------------------------------------------

// With neither Graph choice checked the channel is out of range, and the graph window starts at channel 0.
void CDlgTabMonitorSingle::OnBnClickedGraph()
{
    int row = -1;
    for (int k = 0; k < kRows; ++k)
        if (IsChecked(kRadioIds[k]))
            row = k;
    // The test for no choice comes before the addition, so the result is then -1 whatever
    // m_nFirstRow holds. With Therm checked, row 1 plus first row 0 gives channel 1.
    RunGraph(m_dlgGraph, m_pLogger->m_CurrentSensors, row < 0 ? -1 : row + m_nFirstRow);
}

void CDlgTabMonitorSingle::OnBnClickedPrecision()
{
    // "F" exists for the VW row alone, so its sensor is the one at m_nFirstRow with no row offset.
    RunPrecision(SensorAt(m_nFirstRow));
}
