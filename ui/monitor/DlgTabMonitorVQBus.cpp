/*
 * Shows the sensors of one bus node in up to three rows: the first sensor in row A, a second axis
 * in row B and a temperature in row T. LookUpNode turns the combo's selection into a range of the
 * bus list and sets m_nFirstRow, from which the toggle, unit, precision and graph code then works.
 * Labels and readings are refreshed separately but place sensors by the same SensorType tests, so
 * a change to one must be made in the other. OnFocusReset has to fill the combo before a node can
 * be found.
 */
#include "ui/monitor/DlgTabMonitorVQBus.h"

#include "graph/DlgGraph.h"
#include "logger/Logger.h"
#include "persist/AppSettings.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorVQBus, CMonitorTabPage)

namespace {

// The bus list must stay selected here: the entries of m_BusNodeIndex and the channel given to the
// graph are positions in that list, and the rows look the same positions up through SensorAt.
const CMonitorPageProfile kProfile = {
    CDlgTabMonitorVQBus::kTimerId,
    CDlgTabMonitorVQBus::kTimerPeriodMs,
    nullptr, // every logger
    true,    // the bus sensor list
    false,   // no tab test
    false,
    2000, // ms pause on leave
    false,
    MONITOR_STOP_REQUEST,
    100, // ms after the stop request
    false,
    false,
    true,
};

// "%d " of i + 1, then the label or "Channel %d".
CString Caption(const CSensorRecord& s, int i)
{
    CString text;
    // The sensor at index 4 reads "5 Channel 5" without a label and "5 North" with the label
    // North.
    if (s.SensorLabel.IsEmpty())
        text.Format(_T("%d Channel %d"), i + 1, i + 1);
    else
        text.Format(_T("%d %s"), i + 1, (LPCTSTR)s.SensorLabel);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgTabMonitorVQBus, CMonitorTabPage)
ON_BN_CLICKED(CDlgTabMonitorVQBus::IDC_GRAPH_A, &CDlgTabMonitorVQBus::OnBnClickedGraphA)
ON_BN_CLICKED(CDlgTabMonitorVQBus::IDC_GRAPH_B, &CDlgTabMonitorVQBus::OnBnClickedGraphB)
ON_BN_CLICKED(CDlgTabMonitorVQBus::IDC_GRAPH_T, &CDlgTabMonitorVQBus::OnBnClickedGraphT)
ON_CBN_SELCHANGE(CDlgTabMonitorVQBus::IDC_TILT_UNITS_A, &CDlgTabMonitorVQBus::OnCbnSelchangeTiltUnitsA)
ON_CBN_SELCHANGE(CDlgTabMonitorVQBus::IDC_TILT_UNITS_B, &CDlgTabMonitorVQBus::OnCbnSelchangeTiltUnitsB)
ON_BN_CLICKED(CDlgTabMonitorVQBus::IDC_PRECISION_A, &CDlgTabMonitorVQBus::OnBnClickedPrecisionA)
ON_BN_CLICKED(CDlgTabMonitorVQBus::IDC_PRECISION_B, &CDlgTabMonitorVQBus::OnBnClickedPrecisionB)
ON_BN_CLICKED(CDlgTabMonitorVQBus::IDC_UNITS_A, &CDlgTabMonitorVQBus::OnBnClickedUnitsA)
ON_BN_CLICKED(CDlgTabMonitorVQBus::IDC_UNITS_B, &CDlgTabMonitorVQBus::OnBnClickedUnitsB)
ON_BN_CLICKED(CDlgTabMonitorVQBus::IDC_GRAPH, &CDlgTabMonitorVQBus::OnBnClickedGraph)
END_MESSAGE_MAP()

CDlgTabMonitorVQBus::CDlgTabMonitorVQBus(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitorVQBus::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TILT_UNITS_A, m_comboTiltA);
    DDX_Control(pDX, IDC_TILT_UNITS_B, m_comboTiltB);
    DDX_Control(pDX, IDC_NODE, m_comboNode);
    DDX_Control(pDX, IDC_PRECISION_A, m_btnPrecisionA);
    DDX_Control(pDX, IDC_PRECISION_B, m_btnPrecisionB);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
}

BOOL CDlgTabMonitorVQBus::OnInitDialog()
{
    CMonitorTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnPrecisionA, &m_btnPrecisionB, &m_btnGraph})
        b->SetFlat(FALSE, TRUE);
    // The result of GetDlgItem is used directly, so the template must contain all three reading
    // boxes.
    for (const int id : {IDC_READING_A, IDC_READING_B, IDC_READING_T})
        GetDlgItem(id)->SendMessage(WM_SETFONT, (WPARAM)m_fontReading.m_font.GetSafeHandle(), TRUE);
    // Row A becomes the choice when the template checks none, in line with OnBnClickedGraph, which
    // plots the first sensor unless B or T is checked.
    if (!IsChecked(IDC_GRAPH_A) && !IsChecked(IDC_GRAPH_B) && !IsChecked(IDC_GRAPH_T))
        SetChecked(IDC_GRAPH_A, TRUE);
    FillTiltUnits(m_comboTiltA);
    FillTiltUnits(m_comboTiltB);
    m_comboNode.SendMessage(WM_SETFONT, (WPARAM)m_fontCombo.m_font.GetSafeHandle(), TRUE);
    return TRUE;
}

// The position k counts from 0 and is shown from 1: k = 2 with serial 417 and no label gives "3 -
// Node 417".
CString CDlgTabMonitorVQBus::NodeEntry(int k, const CSensorRecord& first)
{
    CString entry;
    if (first.SensorLabel.IsEmpty())
        entry.Format(_T("%d - Node %d"), k + 1, first.SensorSerial);
    else
        entry.Format(_T("%d - %s"), k + 1, (LPCTSTR)first.SensorLabel);
    return entry;
}

// ---- The node and its rows ----------------------------------------------------------------------------------------

BOOL CDlgTabMonitorVQBus::LookUpNode(int* pLast)
{
    // GetCurSel gives -1 without a selection, which fails the range test below. On any FALSE
    // return m_nFirstRow and *pLast are left untouched, so callers must test the result before
    // using them.
    const int node = m_comboNode.GetCurSel();
    const int nodes = m_pLogger->m_CurrentRecord.m_BusNodeCount;
    if (node < 0 || node >= nodes || node >= BUS_NODE_INDEX_SIZE)
        return FALSE;
    // The index entry is checked against the current sensor list before the record's own sensor
    // count is read through it.
    const int first = m_pLogger->m_BusNodeIndex[node];
    if (first < 0 || first >= SensorCount())
        return FALSE;
    m_nFirstRow = first;
    // *pLast is one past the node's last sensor. With first = 6 and a count of 3 it is 9, covering
    // 6, 7 and 8; in a list of 8 sensors it is cut to 8. A count of 0 is taken as one sensor.
    const int count = SensorAt(first)->NodeSensorNum;
    *pLast = first + (count > 0 ? count : 1);
    if (*pLast > SensorCount())
        *pLast = SensorCount();
    return TRUE;
}

void CDlgTabMonitorVQBus::ShowRow(const CSensorRecord& s, int i, const MonitorRowIds& row)
{
    // Only the value 1 offers engineering units, and the stored toggle counts only along with it.
    const BOOL eng = s.m_Calibration.EnableEng == 1;
    ShowSensorRow(row, Caption(s, i), eng, eng, eng && s.m_MonitorUnitsOn);
}

void CDlgTabMonitorVQBus::RefreshRowLabels()
{
    // Row A keeps its reading when it has no sensor; rows B and T read "--" then.
    const MonitorRowIds kRowA = {IDC_CAPTION_A, IDC_GRAPH_A, IDC_PRECISION_A, IDC_UNITS_A, IDC_TILT_UNITS_A, 0};
    int last = 0;
    const BOOL shown = LookUpNode(&last);
    // Read after LookUpNode, which may move m_nFirstRow. If the lookup failed this is still the
    // former node's position, but all three pointers are then null and the rows are shown empty.
    const int i = m_nFirstRow;
    const CSensorRecord* a = shown ? NodeSensor(i, last) : nullptr;
    const CSensorRecord* b = shown ? NodeSensor(i + 1, last) : nullptr;
    const CSensorRecord* t = shown ? NodeSensor(i + 2, last) : nullptr;
    if (a)
        ShowRow(*a, i, kRowA);
    else
        ShowEmptyRow(kRowA);
    // Row B shows a second axis; a temperature in second place goes to row T (a two-sensor node).
    if (b && b->SensorType == SENSOR_BUS_TILT_B)
        ShowRow(*b, i + 1, {IDC_CAPTION_B, IDC_GRAPH_B, IDC_PRECISION_B, IDC_UNITS_B, IDC_TILT_UNITS_B, 0});
    else
        ShowEmptyRow({IDC_CAPTION_B, IDC_GRAPH_B, IDC_PRECISION_B, IDC_UNITS_B, IDC_TILT_UNITS_B, IDC_READING_B});
    // The temperature follows the last axis, so its place depends on the node. For a node starting
    // at 4, axis and temperature put it at 5, and two axes and temperature put it at 6. A third
    // sensor counts only behind a second axis.
    const CSensorRecord* temp = nullptr;
    int tempIndex = 0;
    if (b && b->SensorType == SENSOR_BUS_TILT_TEMP) {
        temp = b;
        tempIndex = i + 1;
    } else if (b && b->SensorType == SENSOR_BUS_TILT_B && t && t->SensorType == SENSOR_BUS_TILT_TEMP) {
        temp = t;
        tempIndex = i + 2;
    }
    // Row T has no precision button, units box or tilt unit combo, hence the zero ids.
    if (temp)
        ShowRow(*temp, tempIndex, {IDC_CAPTION_T, IDC_GRAPH_T, 0, 0, 0, 0});
    else
        ShowEmptyRow({IDC_CAPTION_T, IDC_GRAPH_T, 0, 0, 0, IDC_READING_T});
}

void CDlgTabMonitorVQBus::RefreshReadings()
{
    int last = 0;
    // Without a node the refresh ends before StoreUnitsToggles, which would otherwise write the
    // check boxes into the sensors at the previous m_nFirstRow.
    if (!LookUpNode(&last)) {
        for (const int id : {IDC_READING_A, IDC_READING_B, IDC_READING_T})
            SetDlgItemText(id, _T("--"));
        return;
    }
    // The check boxes are stored before the readings are formed, so a click made since the last
    // refresh is already in the records.
    StoreUnitsToggles();
    ShowActivity(kLampRefresh);
    const int i = m_nFirstRow;
    const CSensorRecord* b = NodeSensor(i + 1, last);
    const CSensorRecord* t = NodeSensor(i + 2, last);
    SetDlgItemText(IDC_READING_A, ReadingFor(i, NodeSensor(i, last)));
    // Both texts start as "--" and are written in every case, so going from a three-sensor node to
    // a two-sensor node leaves no old value in row B.
    CString readingB = _T("--"), readingT = _T("--");
    if (b && b->SensorType == SENSOR_BUS_TILT_B) {
        readingB = ReadingFor(i + 1, b);
        if (t && t->SensorType == SENSOR_BUS_TILT_TEMP)
            readingT = ReadingFor(i + 2, t);
    } else if (b && b->SensorType == SENSOR_BUS_TILT_TEMP) {
        readingT = ReadingFor(i + 1, b);
    }
    SetDlgItemText(IDC_READING_B, readingB);
    SetDlgItemText(IDC_READING_T, readingT);
}

void CDlgTabMonitorVQBus::StoreUnitsToggles()
{
    // Works from m_nFirstRow instead of the combo, so it relies on an earlier LookUpNode for the
    // node shown. An empty list gives null and nothing is stored.
    CSensorRecord* a = SensorAt(m_nFirstRow);
    if (!a)
        return;
    // The same rule as in LookUpNode: a count of 0 is one sensor, so the following record is not
    // taken for part of this node.
    const int last = m_nFirstRow + (a->NodeSensorNum > 0 ? a->NodeSensorNum : 1);
    a->m_MonitorUnitsOn = IsChecked(IDC_UNITS_A);
    if (CSensorRecord* b = NodeSensor(m_nFirstRow + 1, last)) {
        // A temperature in second place belongs to row T, so the units box of row B is disabled
        // and its state is not stored in that record.
        if (b->SensorType == SENSOR_BUS_TILT_B)
            b->m_MonitorUnitsOn = IsChecked(IDC_UNITS_B);
        else
            EnableControl(IDC_UNITS_B, FALSE);
    }
}

// ---- Focus and leaving --------------------------------------------------------------------------------------------

void CDlgTabMonitorVQBus::OnFocusReset()
{
    m_nFirstRow = 0;
    m_comboNode.ResetContent();
    const CLoggerRecord& cur = m_pLogger->m_CurrentRecord;
    // The count is cut to the table size so that the loop cannot read past the end of
    // m_BusNodeIndex.
    const int nodes = cur.m_BusNodeCount < BUS_NODE_INDEX_SIZE ? cur.m_BusNodeCount : BUS_NODE_INDEX_SIZE;
    for (int k = 0; k < nodes; ++k)
        if (const CSensorRecord* first = SensorAt(m_pLogger->m_BusNodeIndex[k]))
            m_comboNode.AddString(NodeEntry(k, *first));
    // A monitored node beyond the list leaves the combo without a selection: the rows then read "XX" and "--".
    const int node = cur.m_nMonitorNode;
    m_comboNode.SetCurSel(node >= 0 && node < m_comboNode.GetCount() ? node : -1);
    // The number comes from the monitored node and not from the combo, so it is shown even when
    // nothing could be selected: node 2 reads "3".
    CString number;
    number.Format(_T("%d"), node + 1);
    SetDlgItemText(IDC_NODE_NUMBER, number);
}

void CDlgTabMonitorVQBus::OnFocusShown()
{
    // This lookup depends on the selection made in OnFocusReset; without one both unit combos end
    // up disabled.
    int last = 0;
    const BOOL shown = LookUpNode(&last);
    const CSensorRecord* a = shown ? NodeSensor(m_nFirstRow, last) : nullptr;
    const CSensorRecord* b = shown ? NodeSensor(m_nFirstRow + 1, last) : nullptr;
    // True when a sensor exists and its raw value is shown, the only state in which a raw tilt
    // unit applies. Null gives false, so a row without a sensor disables its combo.
    auto raw = [](const CSensorRecord* s) { return s && (s->m_Calibration.EnableEng == 0 || !s->m_MonitorUnitsOn); };
    m_comboTiltA.EnableWindow(raw(a));
    m_comboTiltB.EnableWindow(b && b->SensorType == SENSOR_BUS_TILT_B && raw(b));
    const CAppSettings* settings = persist::GetActiveSettings();
    // Both combos are set even when disabled, because StoreTiltSettings later writes both back;
    // without active settings they get unit 0.
    ShowTiltUnit(m_comboTiltA, settings ? (long)settings->MonitorUserTiltUnitsA : 0);
    ShowTiltUnit(m_comboTiltB, settings ? (long)settings->MonitorUserTiltUnitsB : 0);
}

void CDlgTabMonitorVQBus::OnLeaveStore()
{
    StoreTiltSettings();
}

void CDlgTabMonitorVQBus::StoreTiltSettings()
{
    // Without active settings the choices are not kept here.
    if (CAppSettings* settings = persist::GetActiveSettings()) {
        settings->MonitorUserTiltUnitsA = TiltUnitOf(m_comboTiltA);
        settings->MonitorUserTiltUnitsB = TiltUnitOf(m_comboTiltB);
    }
}

// ---- Row controls -------------------------------------------------------------------------------------------------

// The three Graph buttons are not one radio group: each clears the other two.
void CDlgTabMonitorVQBus::CheckOnlyRadio(int id)
{
    // The clicked button is set as well as the others cleared, so clicking the one already chosen
    // leaves it chosen.
    for (const int r : {IDC_GRAPH_A, IDC_GRAPH_B, IDC_GRAPH_T})
        SetChecked(r, r == id);
}

void CDlgTabMonitorVQBus::OnBnClickedGraphA()
{
    CheckOnlyRadio(IDC_GRAPH_A);
}

void CDlgTabMonitorVQBus::OnBnClickedGraphB()
{
    CheckOnlyRadio(IDC_GRAPH_B);
}

void CDlgTabMonitorVQBus::OnBnClickedGraphT()
{
    CheckOnlyRadio(IDC_GRAPH_T);
}

void CDlgTabMonitorVQBus::TakeTiltUnits(CComboBox& combo, bool rowB)
{
    // The setting is kept for the row whatever the node holds. The record is changed in row B only
    // if it is a second axis, so a temperature in second place gets no tilt unit.
    const int value = TiltUnitOf(combo);
    if (CAppSettings* settings = persist::GetActiveSettings())
        (rowB ? settings->MonitorUserTiltUnitsB : settings->MonitorUserTiltUnitsA) = value;
    CSensorRecord* s = SensorAt(m_nFirstRow + (rowB ? 1 : 0));
    if (s && (!rowB || s->SensorType == SENSOR_BUS_TILT_B))
        s->MonitorUserTiltUnits = value;
}

void CDlgTabMonitorVQBus::OnCbnSelchangeTiltUnitsA()
{
    TakeTiltUnits(m_comboTiltA, false);
}

void CDlgTabMonitorVQBus::OnCbnSelchangeTiltUnitsB()
{
    TakeTiltUnits(m_comboTiltB, true);
}

void CDlgTabMonitorVQBus::OnBnClickedUnitsA()
{
    // The raw unit has no use while engineering units are checked. The record's own toggle follows
    // at the next StoreUnitsToggles.
    m_comboTiltA.EnableWindow(!IsChecked(IDC_UNITS_A));
}

void CDlgTabMonitorVQBus::OnBnClickedUnitsB()
{
    m_comboTiltB.EnableWindow(!IsChecked(IDC_UNITS_B));
}

void CDlgTabMonitorVQBus::OnBnClickedPrecisionA()
{
    RunPrecision(SensorAt(m_nFirstRow));
}

void CDlgTabMonitorVQBus::OnBnClickedPrecisionB()
{
    RunPrecision(SensorAt(m_nFirstRow + 1));
}

void CDlgTabMonitorVQBus::OnBnClickedGraph()
{
    // Row A is the fallback: with neither B nor T checked the node's first sensor is plotted.
    int channel = m_nFirstRow;
    if (IsChecked(IDC_GRAPH_B)) {
        channel = m_nFirstRow + 1;
    } else if (IsChecked(IDC_GRAPH_T)) {
        // The temperature is the node's last sensor: a node of one sensor has none to plot.
        const CSensorRecord* first = SensorAt(m_nFirstRow);
        // A missing first sensor counts as 0 and so takes the same early return as a node of one
        // sensor.
        const int count = first ? first->NodeSensorNum : 0;
        if (count != 2 && count != 3)
            return;
        // For a node starting at 4, a count of 2 gives channel 5 and a count of 3 gives channel 6,
        // the places where RefreshRowLabels looks for the temperature.
        channel = m_nFirstRow + count - 1;
    }
    // The graph object is local, so each click starts with a new one and nothing set in it carries
    // over to the next.
    CDlgGraph graph;
    RunGraph(graph, m_pLogger->m_CurrentBusSensors, channel);
}
