/*
 * Shows two neighbouring sensors, list indexes m_nFirstRow and m_nFirstRow + 1, through tables
 * that tie row k to its controls. On focus the base class resets m_nFirstRow to 0 and calls
 * RefreshRowLabels, which sets captions and Units boxes from the sensor records. From then on the
 * boxes lead: each refresh copies them back into the records before it formats the readings, so
 * labels must be set before the first refresh.
 */
#include "ui/monitor/DlgTabMonitorZELK.h"

#include "logger/Logger.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorZELK, CMonitorTabPage)

namespace {

constexpr int kRows = 2;
const int kCaptionIds[kRows] = {CDlgTabMonitorZELK::IDC_CAPTION_1, CDlgTabMonitorZELK::IDC_CAPTION_2};
const int kReadingIds[kRows] = {CDlgTabMonitorZELK::IDC_READING_1, CDlgTabMonitorZELK::IDC_READING_2};
const int kUnitsIds[kRows] = {CDlgTabMonitorZELK::IDC_UNITS_1, CDlgTabMonitorZELK::IDC_UNITS_2};
const int kRadioIds[kRows] = {CDlgTabMonitorZELK::IDC_GRAPH_1, CDlgTabMonitorZELK::IDC_GRAPH_2};
const int kPrecisionIds[kRows] = {CDlgTabMonitorZELK::IDC_PRECISION_1, CDlgTabMonitorZELK::IDC_PRECISION_2};
// The two zeros are tiltUnits and reading: the rows have no tilt combo, and ShowEmptyRow leaves
// the reading text alone, which is RefreshReadings' work here.
const MonitorRowIds kRowIds[kRows] = {
    {kCaptionIds[0], kRadioIds[0], kPrecisionIds[0], kUnitsIds[0], 0, 0},
    {kCaptionIds[1], kRadioIds[1], kPrecisionIds[1], kUnitsIds[1], 0, 0},
};

const CMonitorPageProfile kProfile = {
    CDlgTabMonitorZELK::kTimerId,
    CDlgTabMonitorZELK::kTimerPeriodMs,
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

} // namespace

// The range entry sends every id from IDC_PRECISION_1 to IDC_PRECISION_2 to one handler, so the
// two ids must stay adjacent and in this order.
BEGIN_MESSAGE_MAP(CDlgTabMonitorZELK, CMonitorTabPage)
ON_BN_CLICKED(CDlgTabMonitorZELK::IDC_GRAPH, &CDlgTabMonitorZELK::OnBnClickedGraph)
ON_CONTROL_RANGE(BN_CLICKED, CDlgTabMonitorZELK::IDC_PRECISION_1, CDlgTabMonitorZELK::IDC_PRECISION_2,
                 &CDlgTabMonitorZELK::OnBnClickedPrecision)
END_MESSAGE_MAP()

CDlgTabMonitorZELK::CDlgTabMonitorZELK(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitorZELK::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRECISION_1, m_btnPrecision1);
    DDX_Control(pDX, IDC_PRECISION_2, m_btnPrecision2);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
}

BOOL CDlgTabMonitorZELK::OnInitDialog()
{
    CMonitorTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnPrecision1, &m_btnPrecision2, &m_btnGraph})
        b->SetFlat(FALSE, TRUE);
    SetControlsFont(kReadingIds, kRows, m_fontReading, FALSE);
    DefaultGraphChoice(kRadioIds, kRows);
    return TRUE;
}

void CDlgTabMonitorZELK::RefreshRowLabels()
{
    for (int k = 0; k < kRows; ++k) {
        const int i = m_nFirstRow + k;
        const CSensorRecord* s = SensorAt(i);
        if (!s) {
            ShowEmptyRow(kRowIds[k]);
            continue;
        }
        CString caption;
        caption.Format(_T("%d %s"), i + 1, (LPCTSTR)s->SensorLabel);
        // Without the engineering conversion the box is cleared even when m_MonitorUnitsOn is set,
        // and the next StoreUnitsToggles copies the cleared box into the record.
        const BOOL eng = s->m_Calibration.EnableEng != 0;
        ShowSensorRow(kRowIds[k], caption, eng, eng, eng && s->m_MonitorUnitsOn);
    }
}

void CDlgTabMonitorZELK::RefreshReadings()
{
    // Stored before formatting: the Units boxes have no click handler, so a click takes effect at
    // the next refresh, within about 2000 ms.
    StoreUnitsToggles();
    ShowActivity(kLampRefresh);
    SetDlgItemText(IDC_READING_1, ReadingFor(m_nFirstRow, SensorAt(m_nFirstRow)));
    // A second row without a sensor keeps what it showed last.
    if (const CSensorRecord* s = SensorAt(m_nFirstRow + 1))
        SetDlgItemText(IDC_READING_2, ReadingFor(m_nFirstRow + 1, s));
}

void CDlgTabMonitorZELK::StoreUnitsToggles()
{
    StoreRowUnits(kUnitsIds, kRows);
}

void CDlgTabMonitorZELK::OnBnClickedGraph()
{
    // The row number serves as list index because OnFocusReset sets m_nFirstRow to 0. When the
    // second row is not chosen, the first is plotted.
    RunGraph(m_dlgGraph, m_pLogger->m_CurrentSensors, IsChecked(IDC_GRAPH_2) ? 1 : 0);
}

void CDlgTabMonitorZELK::OnBnClickedPrecision(UINT nID)
{
    RunRowPrecision(nID, kPrecisionIds, kRows);
}
