#include "ui/monitor/DlgTabMonitorLCell.h"

#include "graph/DlgGraph.h"
#include "logger/Logger.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorLCell, CMonitorTabPage)

namespace {

const TCHAR kNoLoadCell[] = _T("No LC");

const CMonitorPageProfile kProfile = {
    CDlgTabMonitorLCell::kTimerId,
    CDlgTabMonitorLCell::kTimerPeriodMs,
    &CDlgTabMonitorLCell::StartsMonitorFor,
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

BEGIN_MESSAGE_MAP(CDlgTabMonitorLCell, CMonitorTabPage)
ON_BN_CLICKED(CDlgTabMonitorLCell::IDC_GAUGE_PRECISION, &CDlgTabMonitorLCell::OnBnClickedPrecision)
ON_BN_CLICKED(CDlgTabMonitorLCell::IDC_GRAPH, &CDlgTabMonitorLCell::OnBnClickedGraph)
END_MESSAGE_MAP()

bool CDlgTabMonitorLCell::StartsMonitorFor(int type)
{
    return LoggerModel(type).monitorStartsOnLoadCellPage;
}

CDlgTabMonitorLCell::CDlgTabMonitorLCell(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitorLCell::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GAUGE_PRECISION, m_btnGaugePrecision);
    DDX_Control(pDX, IDC_TEMP_PRECISION, m_btnTempPrecision);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
    DDX_Control(pDX, IDC_LOAD_CELL, m_comboLoadCell);
}

BOOL CDlgTabMonitorLCell::OnInitDialog()
{
    CMonitorTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnGaugePrecision, &m_btnTempPrecision, &m_btnGraph})
        b->SetFlat(FALSE, TRUE);
    for (const int id : {IDC_GAUGE_READING, IDC_TEMP_READING, IDC_LABEL})
        GetDlgItem(id)->SendMessage(WM_SETFONT, (WPARAM)m_fontReading.m_font.GetSafeHandle(), TRUE);
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        m_comboLoadCell.SendMessage(WM_SETFONT, (WPARAM)m_fontCombo.m_font.GetSafeHandle(), TRUE);
    if (!IsChecked(IDC_GAUGE_GRAPH) && !IsChecked(IDC_TEMP_GRAPH))
        SetChecked(IDC_GAUGE_GRAPH, TRUE);
    SetChecked(IDC_GAUGE_UNITS, TRUE);
    SetChecked(IDC_TEMP_UNITS, TRUE);
    return TRUE;
}

int CDlgTabMonitorLCell::SelectedLoadCell() const
{
    const int s = m_comboLoadCell.GetCurSel();
    return s >= 0 && s < kMaxLoadCells ? s : -1;
}

int CDlgTabMonitorLCell::FirstOfLoadCell(int kind, int cell) const
{
    for (int i = 0; i < SensorCount(); ++i) {
        const CSensorRecord* s = SensorAt(i);
        if (s->SensorType == kind && s->LCtag == cell)
            return i;
    }
    return -1;
}

// ---- Focus --------------------------------------------------------------------------------------------------------

void CDlgTabMonitorLCell::OnFocusReset()
{
    SetChecked(IDC_GAUGE_UNITS, FALSE);
    SetChecked(IDC_TEMP_UNITS, FALSE);
    m_nFirstRow = 0;
}

void CDlgTabMonitorLCell::OnFocusShown()
{
    m_comboLoadCell.ShowWindow(SW_SHOW);
    const int cells = m_pLogger->m_CurrentRecord.LoadCellOn;
    if (cells == 0)
        return;
    m_comboLoadCell.ResetContent();
    for (int c = 1; c <= cells && c <= kMaxLoadCells; ++c) {
        CString entry;
        entry.Format(_T("LC %d"), c);
        m_comboLoadCell.AddString(entry);
    }
    m_comboLoadCell.SetCurSel(0);
}

// ---- Readings -----------------------------------------------------------------------------------------------------

void CDlgTabMonitorLCell::StoreUnitsToggles()
{
    const int cell = SelectedLoadCell();
    for (int i = m_nFirstRow; i < SensorCount(); ++i) {
        CSensorRecord* s = SensorAt(i);
        if (s->SensorType == SENSOR_VW) {
            if (s->LCtag == cell)
                s->m_MonitorUnitsOn = IsChecked(IDC_GAUGE_UNITS);
        } else if (s->SensorType == SENSOR_THERMISTOR) {
            if (s->LCtag == cell)
                s->m_MonitorUnitsOn = IsChecked(IDC_TEMP_UNITS);
        } else {
            s->m_MonitorUnitsOn = 0;
        }
    }
}

void CDlgTabMonitorLCell::RefreshReadings()
{
    double gaugeSum[kMaxLoadCells] = {}, tempSum[kMaxLoadCells] = {};
    int gauges[kMaxLoadCells] = {}, therms[kMaxLoadCells] = {};
    CString gaugeUnit[kMaxLoadCells], tempUnit[kMaxLoadCells];
    StoreUnitsToggles();
    ShowActivity(kLampRefresh);
    for (int i = 0; i < SensorCount(); ++i) {
        const CSensorRecord* s = SensorAt(i);
        const int t = s->LCtag;
        if (t >= kMaxLoadCells)
            continue; // belongs to no load cell
        const CString text = m_pLogger->GetReadingText(i);
        // Each returns 0 (its unit untouched) for a sensor of the other kind and for a reading not yet received.
        gaugeSum[t] += m_pLogger->FormatReadingParts(text, s, &gaugeUnit[t], s->m_MonitorUnitsOn);
        tempSum[t] += m_pLogger->FormatTemperatureParts(text, s, &tempUnit[t], TRUE);
        if (s->SensorType == SENSOR_VW)
            ++gauges[t];
        else if (s->SensorType == SENSOR_THERMISTOR)
            ++therms[t];
    }
    for (int c = 0; c < kMaxLoadCells; ++c) {
        m_pLogger->m_adLoadCellVW[c] = gauges[c] >= 1 ? gaugeSum[c] / gauges[c] : 0.0;
        m_pLogger->m_adLoadCellTemp[c] = therms[c] >= 1 ? tempSum[c] / therms[c] : 0.0;
    }
    const int s = SelectedLoadCell();
    if (s < 0 || gauges[s] < 1) {
        SetDlgItemText(IDC_GAUGE_READING, kNoLoadCell);
    } else {
        SetDlgItemText(IDC_GAUGE_READING, GaugeText(s, m_pLogger->m_adLoadCellVW[s], gaugeUnit[s]));
    }
    if (s < 0 || therms[s] < 1) {
        SetDlgItemText(IDC_TEMP_READING, kNoLoadCell);
    } else {
        CString unit = tempUnit[s];
        unit.Trim();
        CString text;
        text.Format(_T("%.1f %s"), m_pLogger->m_adLoadCellTemp[s], (LPCTSTR)unit);
        SetDlgItemText(IDC_TEMP_READING, text);
    }
}

CString CDlgTabMonitorLCell::GaugeText(int s, double average, const CString& unitText) const
{
    const CSensorRecord* g = SensorAt(FirstOfLoadCell(SENSOR_VW, s));
    CString unit = unitText;
    unit.Trim();
    CString text;
    if (!g || !g->m_MonitorUnitsOn || g->m_Calibration.EnableEng == 0) {
        text.Format(_T("%.1f %s"), average, (LPCTSTR)unit); // the raw average (B units or Hz)
        return text;
    }
    int digits = 0;
    switch (g->m_MonitorPrecisionMode) {
    case PRECISION_FIXED:
        digits = m_pLogger->m_DisplayPrecision.DecimalsByUnit(g->m_Calibration.UnitsType, g->m_Calibration.UnitsOutput);
        break;
    case PRECISION_AUTO:
        digits = m_pLogger->m_DisplayPrecision.DecimalsForValue(average);
        break;
    case PRECISION_MANUAL:
    case PRECISION_SCIENTIFIC:
        digits = g->m_MonitorDigits;
        break;
    default:
        break;
    }
    if (digits < 0)
        digits = 0;
    CString format;
    format.Format(g->m_MonitorPrecisionMode == PRECISION_SCIENTIFIC ? _T("%%.%de %%s") : _T("%%.%df %%s"), digits);
    text.Format(format, average, (LPCTSTR)unit);
    return text;
}

// ---- Precision and graph ------------------------------------------------------------------------------------------

void CDlgTabMonitorLCell::OnBnClickedPrecision()
{
    const int cell = SelectedLoadCell();
    CSensorRecord* g = SensorAt(FirstOfLoadCell(SENSOR_VW, cell));
    if (!g || !RunPrecision(g))
        return;
    for (int i = 0; i < SensorCount(); ++i) {
        CSensorRecord* s = SensorAt(i);
        if (s->SensorType == SENSOR_VW && s->LCtag == cell) {
            s->m_MonitorDigits = g->m_MonitorDigits;
            s->m_MonitorPrecisionMode = g->m_MonitorPrecisionMode;
        }
    }
}

void CDlgTabMonitorLCell::OnBnClickedGraph()
{
    const int cell = SelectedLoadCell();
    int channel = m_nFirstRow;
    if (IsChecked(IDC_GAUGE_GRAPH) || IsChecked(IDC_TEMP_GRAPH)) {
        const int first = FirstOfLoadCell(IsChecked(IDC_GAUGE_GRAPH) ? SENSOR_VW : SENSOR_THERMISTOR, cell);
        channel = first >= 0 ? first : 0;
    }
    CDlgGraph graph;
    RunGraph(graph, m_pLogger->m_CurrentSensors, channel);
}
