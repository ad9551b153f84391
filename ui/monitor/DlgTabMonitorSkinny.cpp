/*
 * One combo lists the logger's own channels followed by the nodes of its sensor bus, and three
 * rows show the chosen item. TakeItem turns a combo position into a mode and a first index:
 * positions below ChannelCount are channels, later ones are nodes counted from 0. m_nFirstRow is
 * thus an index into the sensor list in channel mode but into the bus list in node mode, so code
 * using it has to go by Mode. The choice is put into the current record before a start is
 * requested, because the worker starts by what it finds there.
 */
#include "ui/monitor/DlgTabMonitorSkinny.h"

#include "graph/DlgGraph.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/DeviceTypes.h"
#include "persist/AppSettings.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorSkinny, CMonitorTabPage)

namespace {

using Page = CDlgTabMonitorSkinny;

constexpr int kRows = 3;     // A, B, T
constexpr int kUnitRows = 2; // A and B have Units, "F" and the raw tilt unit
const TCHAR kNoReading[] = _T("--");

const int kCaptionIds[kRows] = {Page::IDC_CAPTION_A, Page::IDC_CAPTION_B, Page::IDC_CAPTION_T};
const int kReadingIds[kRows] = {Page::IDC_READING_A, Page::IDC_READING_B, Page::IDC_READING_T};
const int kRadioIds[kRows] = {Page::IDC_GRAPH_A, Page::IDC_GRAPH_B, Page::IDC_GRAPH_T};
const int kUnitsIds[kUnitRows] = {Page::IDC_UNITS_A, Page::IDC_UNITS_B};
const int kPrecisionIds[kUnitRows] = {Page::IDC_PRECISION_A, Page::IDC_PRECISION_B};
const int kTiltIds[kUnitRows] = {Page::IDC_TILT_UNITS_A, Page::IDC_TILT_UNITS_B};

const CMonitorPageProfile kProfile = {
    Page::kTimerId,
    Page::kTimerPeriodMs,
    nullptr, // every logger
    false,   // the channel list (the page reads the bus records itself)
    false,   // every leave acts
    false,
    2000, // ms pause on leave
    true, // keeps refreshing
    MONITOR_STOP_REQUEST,
    100,
    false,
    false,
    false, // no connection test, no red lamp
};

} // namespace

BEGIN_MESSAGE_MAP(CDlgTabMonitorSkinny, CMonitorTabPage)
ON_CBN_SELCHANGE(CDlgTabMonitorSkinny::IDC_NODE, &CDlgTabMonitorSkinny::OnCbnSelchangeNode)
ON_CBN_SELCHANGE(CDlgTabMonitorSkinny::IDC_TILT_UNITS_A, &CDlgTabMonitorSkinny::OnCbnSelchangeTiltUnitsA)
ON_CBN_SELCHANGE(CDlgTabMonitorSkinny::IDC_TILT_UNITS_B, &CDlgTabMonitorSkinny::OnCbnSelchangeTiltUnitsB)
ON_BN_CLICKED(CDlgTabMonitorSkinny::IDC_UNITS_A, &CDlgTabMonitorSkinny::OnBnClickedUnitsA)
ON_BN_CLICKED(CDlgTabMonitorSkinny::IDC_UNITS_B, &CDlgTabMonitorSkinny::OnBnClickedUnitsB)
ON_BN_CLICKED(CDlgTabMonitorSkinny::IDC_PRECISION_A, &CDlgTabMonitorSkinny::OnBnClickedPrecisionA)
ON_BN_CLICKED(CDlgTabMonitorSkinny::IDC_PRECISION_B, &CDlgTabMonitorSkinny::OnBnClickedPrecisionB)
ON_CONTROL_RANGE(BN_CLICKED, 1020, 1021, &CDlgTabMonitorSkinny::OnBnClickedGraphRow)
ON_CONTROL_RANGE(BN_CLICKED, 1025, 1025, &CDlgTabMonitorSkinny::OnBnClickedGraphRow)
ON_BN_CLICKED(CDlgTabMonitorSkinny::IDC_GRAPH, &CDlgTabMonitorSkinny::OnBnClickedGraph)
END_MESSAGE_MAP()

CDlgTabMonitorSkinny::CDlgTabMonitorSkinny(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitorSkinny::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NODE, m_comboNode);
    DDX_Control(pDX, IDC_TILT_UNITS_A, m_comboTiltA);
    DDX_Control(pDX, IDC_TILT_UNITS_B, m_comboTiltB);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
}

BOOL CDlgTabMonitorSkinny::OnInitDialog()
{
    CMonitorTabPage::OnInitDialog();
    m_btnGraph.SetFlat(FALSE, TRUE); // looks like a button, as on the other monitor pages
    for (const int id : kReadingIds)
        GetDlgItem(id)->SendMessage(WM_SETFONT, (WPARAM)m_fontReading.m_font.GetSafeHandle(), FALSE);
    GetDlgItem(IDC_ITEM_NUMBER)->SendMessage(WM_SETFONT, (WPARAM)m_fontSmall.m_font.GetSafeHandle(), FALSE);
    m_comboNode.SendMessage(WM_SETFONT, (WPARAM)m_fontSmall.m_font.GetSafeHandle(), TRUE);
    SetChecked(IDC_GRAPH_A, TRUE);
    // The logger may be absent at this point, and SetMode uses it without a test.
    if (m_pLogger)
        SetMode(MODE_CHANNEL);
    m_nFirstRow = 0;
    // The tilt combos need their entries before the first focus, since TakeItem selects among them
    // when a node is shown.
    FillTiltUnits(m_comboTiltA);
    FillTiltUnits(m_comboTiltB);
    return TRUE;
}

// ---- Lists and the node shown -------------------------------------------------------------------------------------

int CDlgTabMonitorSkinny::ChannelCount() const
{
    // The count also serves as an offset: the first node has this position in the combo, and bus
    // record r has its reading text at this number plus r.
    return SensorCount();
}

CSensorRecordList& CDlgTabMonitorSkinny::Bus() const
{
    return m_pLogger->m_CurrentBusSensors;
}

// Gives null without a logger or outside the bus list, so callers can probe an index without a
// range test of their own.
CSensorRecord* CDlgTabMonitorSkinny::BusAt(int r) const
{
    return m_pLogger && r >= 0 && r < Bus().GetSize() ? Bus().GetAt(r) : nullptr;
}

// Maps a node number to the bus index of its first record. The result is -1 for a number below 0
// or beyond the node count, and for an index entry that points outside the bus list. The table
// size is tested as well, so a larger count in the record reads nothing past the table.
int CDlgTabMonitorSkinny::NodeFirst(int node) const
{
    const int nodes = m_pLogger->m_CurrentRecord.m_BusNodeCount;
    if (node < 0 || node >= nodes || node >= BUS_NODE_INDEX_SIZE)
        return -1;
    const int first = m_pLogger->m_BusNodeIndex[node];
    return BusAt(first) ? first : -1;
}

// The first record states how many records its node has; the result is held between 0 and what is
// left of the bus list. With 8 bus records, first row 6 and a stated size of 3, only 2 are left
// and the result is 2.
int CDlgTabMonitorSkinny::NodeSize() const
{
    const CSensorRecord* first = BusAt(m_nFirstRow);
    if (!first)
        return 0;
    const int left = static_cast<int>(Bus().GetSize()) - m_nFirstRow;
    return first->NodeSensorNum < 0 ? 0 : (first->NodeSensorNum < left ? first->NodeSensorNum : left);
}

// Keeps a row from showing a record of the next node: an index outside the current node gives null
// even where the bus list has a record. It measures from m_nFirstRow, which must be set before the
// call.
CSensorRecord* CDlgTabMonitorSkinny::NodeRecord(int r) const
{
    return r >= m_nFirstRow && r < m_nFirstRow + NodeSize() ? BusAt(r) : nullptr;
}

CString CDlgTabMonitorSkinny::RecordName(int r) const
{
    CString name;
    const CSensorRecord* s = BusAt(r);
    // The number is one-based, so record 4 without a label becomes "5 Channel 5". A missing record
    // gets the same kind of name.
    if (s && !s->SensorLabel.IsEmpty())
        name.Format(_T("%d %s"), r + 1, (LPCTSTR)s->SensorLabel);
    else
        name.Format(_T("%d Channel %d"), r + 1, r + 1);
    return name;
}

// Without a logger the page counts as being in channel mode.
int CDlgTabMonitorSkinny::Mode() const
{
    return m_pLogger ? m_pLogger->m_CurrentRecord.m_nMonitorItemKind : MODE_CHANNEL;
}

// The worker starts by the item kind; the graph window reads the bus texts by the bus mode.
void CDlgTabMonitorSkinny::SetMode(int mode)
{
    m_pLogger->m_CurrentRecord.m_nMonitorItemKind = mode;
    m_pLogger->m_CurrentRecord.m_nMonitorBusMode = mode;
}

void CDlgTabMonitorSkinny::TakeItem(int item, bool refreshFallback)
{
    CLoggerRecord& cur = m_pLogger->m_CurrentRecord;
    // This value stands for a channel only; the node branch replaces it with the node number and
    // the fallback with 0.
    cur.m_nMonitorItem = item;
    if (item >= 0 && item < ChannelCount()) {
        SetMode(MODE_CHANNEL);
        m_nFirstRow = item;
        RefreshChannelRows();
        return;
    }
    // With 2 channels, item 3 is node 1. An item of -1, meaning no selection, gives a negative
    // node, which NodeFirst rejects.
    const int node = item - ChannelCount();
    const int first = NodeFirst(node);
    if (first < 0) {
        cur.m_nMonitorItem = 0;
        m_comboNode.SetCurSel(0);
        SetMode(MODE_CHANNEL);
        if (refreshFallback) {
            m_nFirstRow = 0;
            RefreshChannelRows();
        }
        return;
    }
    SetMode(MODE_NODE);
    cur.m_nMonitorItem = node;
    // Set before NodeRecord is called below, because the node's limits are measured from it.
    m_nFirstRow = first;
    ShowTiltUnit(m_comboTiltA, BusAt(first)->MonitorUserTiltUnits);
    const CSensorRecord* b = NodeRecord(first + 1);
    if (b && b->SensorType == SENSOR_BUS_TILT_B)
        ShowTiltUnit(m_comboTiltB, b->MonitorUserTiltUnits);
    RefreshNodeRows();
}

void CDlgTabMonitorSkinny::ShowNumber()
{
    CString number;
    // The number is the one-based combo position, and 0 when nothing is selected.
    number.Format(_T("%d"), m_comboNode.GetCurSel() + 1);
    SetDlgItemText(IDC_ITEM_NUMBER, number);
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

void CDlgTabMonitorSkinny::EmptyRow(int row)
{
    // Row T has no Units, "F" or tilt combo, and id 0 marks a control the row does not have.
    const bool units = row < kUnitRows;
    ShowEmptyRow({kCaptionIds[row], kRadioIds[row], units ? kPrecisionIds[row] : 0, units ? kUnitsIds[row] : 0,
                  units ? kTiltIds[row] : 0, kReadingIds[row]});
}

void CDlgTabMonitorSkinny::CheckOnly(int row)
{
    // Sets the three choices one by one, which leaves the given row as the only one checked.
    for (int k = 0; k < kRows; ++k)
        SetChecked(kRadioIds[k], k == row);
}

// Row A or B of a bus record: its name, and Units and "F" with an engineering conversion, else the raw tilt unit.
void CDlgTabMonitorSkinny::ShowRecord(int row, const CSensorRecord& record, const CString& caption)
{
    const BOOL eng = record.m_Calibration.EnableEng != 0;
    ShowSensorRow({kCaptionIds[row], kRadioIds[row], kPrecisionIds[row], kUnitsIds[row], kTiltIds[row], 0}, caption,
                  eng, eng, eng && record.m_MonitorUnitsOn);
}

void CDlgTabMonitorSkinny::RefreshChannelRows()
{
    m_comboTiltA.ShowWindow(SW_HIDE);
    m_comboTiltB.ShowWindow(SW_HIDE);
    // A channel uses row A alone. The other rows are emptied before the sensor is looked up, so
    // they are empty even when none is found.
    for (int k = 1; k < kRows; ++k)
        EmptyRow(k);
    const CSensorRecord* s = SensorAt(m_nFirstRow);
    if (!s) {
        EmptyRow(0);
        return;
    }
    CString caption = s->SensorLabel;
    // A sensor without a label is named after its kind; kinds other than these two keep an empty
    // caption.
    if (caption.IsEmpty() && s->SensorType == SENSOR_VW)
        caption = _T("VW Sensor");
    else if (caption.IsEmpty() && s->SensorType == SENSOR_THERMISTOR)
        caption = _T("TH Sensor");
    BOOL precision = FALSE, units = FALSE;
    ChannelRowChoices(*s, &precision, &units);
    ShowSensorRow({IDC_CAPTION_A, IDC_GRAPH_A, IDC_PRECISION_A, IDC_UNITS_A, 0, 0}, caption, precision, units,
                  units && s->m_MonitorUnitsOn);
    // Moves the Graph choice back to row A if a node shown earlier had left it on B or T.
    CheckOnly(0);
}

// Lays the node out by the types of its second and third records. A, B and temperature fill three
// rows; A and temperature fill rows A and T; a second record that is again of type A leaves row A
// alone.
void CDlgTabMonitorSkinny::RefreshNodeRows()
{
    m_comboTiltA.ShowWindow(SW_SHOW);
    m_comboTiltB.ShowWindow(SW_SHOW);
    const int s = m_nFirstRow;
    const CSensorRecord* a = NodeRecord(s);
    // The record can exist while a is null: a first record that states a node size of 0 has no
    // rows, and row A is then emptied below.
    if (!BusAt(s))
        return;
    if (a)
        ShowRecord(0, *a, RecordName(s));
    else
        EmptyRow(0);
    const CSensorRecord* b = NodeRecord(s + 1);
    const int kindB = b ? b->SensorType : -1;
    if (kindB == SENSOR_BUS_TILT_B) {
        ShowRecord(1, *b, RecordName(s + 1));
    } else if (kindB == SENSOR_BUS_TILT_TEMP) {
        // Here the temperature is the second record, so it goes to row T at once. The branch
        // returns because the test of the third record below would empty row T again. A Graph
        // choice on B moves to A, as row B has nothing to plot.
        EmptyRow(1);
        SetDlgItemText(IDC_CAPTION_T, RecordName(s + 1));
        EnableControl(IDC_GRAPH_T, TRUE);
        if (!IsChecked(IDC_GRAPH_T))
            CheckOnly(0);
        return;
    } else {
        EmptyRow(1);
        if (kindB == SENSOR_BUS_TILT_A) {
            EmptyRow(2);
            CheckOnly(0);
            return;
        }
    }
    const CSensorRecord* t = NodeRecord(s + 2);
    if (t && t->SensorType == SENSOR_BUS_TILT_TEMP) {
        SetDlgItemText(IDC_CAPTION_T, RecordName(s + 2));
        EnableControl(IDC_GRAPH_T, TRUE);
    } else {
        EmptyRow(2);
    }
    // A choice on B or T survives the refresh; otherwise row A is checked.
    if (!IsChecked(IDC_GRAPH_B) && !IsChecked(IDC_GRAPH_T))
        CheckOnly(0);
}

void CDlgTabMonitorSkinny::RefreshReadings()
{
    const int C = ChannelCount();
    if (Mode() == MODE_CHANNEL) {
        StoreUnitsToggles();
        ShowActivity(kLampRefresh);
        SetDlgItemText(IDC_READING_A, ReadingFor(m_nFirstRow, SensorAt(m_nFirstRow)));
        SetDlgItemText(IDC_READING_B, kNoReading);
        SetDlgItemText(IDC_READING_T, kNoReading);
        return;
    }
    const int item = m_comboNode.GetCurSel();
    // The node is worked out again from the combo at each refresh, using the channel count of the
    // moment. Without a valid node the readings stay as they are.
    const int node = item < 0 ? -1 : item - C;
    const int first = NodeFirst(node);
    if (first < 0)
        return;
    m_pLogger->m_CurrentRecord.m_nMonitorItem = node;
    // Has to precede StoreUnitsToggles, which finds the records for the Units boxes through it.
    m_nFirstRow = first;
    StoreUnitsToggles();
    ShowActivity(kLampRefresh);
    const int s = first;
    // Bus readings are stored after those of the channels: with 2 channels, bus record 3 has
    // reading text 5. OnFocusReset clears the texts by the same sum.
    SetDlgItemText(IDC_READING_A, ReadingFor(C + s, NodeRecord(s)));
    const CSensorRecord* b = NodeRecord(s + 1);
    if (b && b->SensorType == SENSOR_BUS_TILT_B) {
        SetDlgItemText(IDC_READING_B, ReadingFor(C + s + 1, b));
    } else if (b && b->SensorType == SENSOR_BUS_TILT_TEMP) {
        // In a node of A and temperature the second record belongs to row T. Returning here keeps
        // the lines below from replacing it with "--".
        SetDlgItemText(IDC_READING_T, ReadingFor(C + s + 1, b));
        SetDlgItemText(IDC_READING_B, kNoReading);
        return;
    } else {
        SetDlgItemText(IDC_READING_B, kNoReading);
    }
    const CSensorRecord* t = NodeRecord(s + 2);
    // The third record is shown only if it is a temperature.
    SetDlgItemText(IDC_READING_T,
                   t && t->SensorType == SENSOR_BUS_TILT_TEMP ? ReadingFor(C + s + 2, t) : CString(kNoReading));
}

void CDlgTabMonitorSkinny::StoreUnitsToggles()
{
    if (!m_pLogger)
        return;
    if (Mode() == MODE_CHANNEL) {
        if (CSensorRecord* s = SensorAt(m_nFirstRow))
            s->m_MonitorUnitsOn = IsChecked(IDC_UNITS_A);
        return;
    }
    if (CSensorRecord* a = NodeRecord(m_nFirstRow))
        a->m_MonitorUnitsOn = IsChecked(IDC_UNITS_A);
    // The second record may be the temperature of a node without B. The type test keeps the B box
    // from changing that record's units choice, and the box is disabled instead.
    if (CSensorRecord* b = NodeRecord(m_nFirstRow + 1)) {
        if (b->SensorType == SENSOR_BUS_TILT_B)
            b->m_MonitorUnitsOn = IsChecked(IDC_UNITS_B);
        else
            EnableControl(IDC_UNITS_B, FALSE);
    }
}

// ---- Focus and leaving --------------------------------------------------------------------------------------------

// Runs before the monitoring starts, so that the worker finds the choice set. A focus always starts from item 0.
void CDlgTabMonitorSkinny::OnFocusReset()
{
    const int C = ChannelCount();
    // Clears the bus readings left from earlier monitoring, so that none is shown as current
    // before the worker delivers a new one.
    for (int r = static_cast<int>(Bus().GetSize()) - 1; r >= 0; --r)
        m_pLogger->SetReadingText(C + r, CString(kNoReading));
    m_nFirstRow = 0;
    m_comboNode.ResetContent();
    for (int k = 0; k < C; ++k)
        m_comboNode.AddString(SensorAt(k)->SensorLabel);
    const int nodes = m_pLogger->m_CurrentRecord.m_BusNodeCount;
    // A node gets an entry even when its first record is missing, so that combo position minus C
    // stays the node number. The number in the text is the one-based position: with 2 channels,
    // node 0 is listed as 3.
    for (int j = 0; j < nodes && j < BUS_NODE_INDEX_SIZE; ++j) {
        CString entry;
        const CSensorRecord* first = BusAt(m_pLogger->m_BusNodeIndex[j]);
        if (first && !first->SensorLabel.IsEmpty())
            entry.Format(_T("%d - %s"), j + 1 + C, (LPCTSTR)first->SensorLabel);
        else if (first)
            entry.Format(_T("%d - Node %d"), j + 1 + C, first->SensorSerial);
        else
            entry.Format(_T("%d - --"), j + 1 + C);
        m_comboNode.AddString(entry);
    }
    m_comboNode.SetCurSel(0);
    // With no channels, item 0 is the first node, so this call may end in node mode; the branches
    // below cover both outcomes.
    TakeItem(0, false);
    ShowNumber();
    if (Mode() == MODE_CHANNEL) {
        m_comboNode.SetCurSel(m_pLogger->m_CurrentRecord.m_nMonitorItem);
        m_nFirstRow = m_pLogger->m_CurrentRecord.m_nMonitorItem;
        m_comboTiltA.EnableWindow(FALSE);
        m_comboTiltB.EnableWindow(FALSE);
        RefreshChannelRows();
    } else {
        RefreshNodeRows();
    }
    ShowNumber();
}

void CDlgTabMonitorSkinny::OnLeaveStore()
{
    // The units last shown in the combos become the application's setting; without active
    // settings, nothing is stored here.
    if (CAppSettings* settings = persist::GetActiveSettings()) {
        settings->MonitorUserTiltUnitsA = TiltUnitOf(m_comboTiltA);
        settings->MonitorUserTiltUnitsB = TiltUnitOf(m_comboTiltB);
    }
}

// ---- Controls -----------------------------------------------------------------------------------------------------

void CDlgTabMonitorSkinny::OnCbnSelchangeNode()
{
    // The tilt units of the old node are stored first. TakeItem moves m_nFirstRow and reloads the
    // combos, after which they would no longer match the old node's records.
    if (Mode() == MODE_NODE) {
        if (CSensorRecord* a = NodeRecord(m_nFirstRow))
            a->MonitorUserTiltUnits = TiltUnitOf(m_comboTiltA);
        CSensorRecord* b = NodeRecord(m_nFirstRow + 1);
        if (b && b->SensorType == SENSOR_BUS_TILT_B)
            b->MonitorUserTiltUnits = TiltUnitOf(m_comboTiltB);
    }
    // The record is updated before the start is posted, so the worker finds the new item when it
    // takes the request.
    TakeItem(m_comboNode.GetCurSel(), false);
    ShowNumber();
    m_pLogger->PostRequest(REQUEST_MONITOR_START); // the worker monitors the new choice; a refusal keeps the old one
}

void CDlgTabMonitorSkinny::OnCbnSelchangeTiltUnitsA()
{
    if (Mode() != MODE_NODE)
        return;
    if (CSensorRecord* a = NodeRecord(m_nFirstRow))
        a->MonitorUserTiltUnits = TiltUnitOf(m_comboTiltA);
}

void CDlgTabMonitorSkinny::OnCbnSelchangeTiltUnitsB()
{
    if (Mode() != MODE_NODE)
        return;
    CSensorRecord* b = NodeRecord(m_nFirstRow + 1);
    // The second record may be a temperature or missing; only a B tilt takes the unit of this
    // combo.
    if (b && b->SensorType == SENSOR_BUS_TILT_B)
        b->MonitorUserTiltUnits = TiltUnitOf(m_comboTiltB);
}

// In node mode the raw tilt combos keep what the rows gave them (enabled exactly without a conversion).
void CDlgTabMonitorSkinny::OnBnClickedUnitsA()
{
    if (Mode() == MODE_CHANNEL)
        m_comboTiltA.EnableWindow(!IsChecked(IDC_UNITS_A));
}

void CDlgTabMonitorSkinny::OnBnClickedUnitsB()
{
    if (Mode() == MODE_CHANNEL)
        m_comboTiltB.EnableWindow(!IsChecked(IDC_UNITS_B));
}

void CDlgTabMonitorSkinny::OnBnClickedPrecisionA()
{
    // m_nFirstRow points into a different list in each mode, so the mode selects the list.
    RunPrecision(Mode() == MODE_CHANNEL ? SensorAt(m_nFirstRow) : NodeRecord(m_nFirstRow));
}

void CDlgTabMonitorSkinny::OnBnClickedPrecisionB()
{
    RunPrecision(Mode() == MODE_CHANNEL ? SensorAt(m_nFirstRow + 1) : NodeRecord(m_nFirstRow + 1));
}

void CDlgTabMonitorSkinny::OnBnClickedGraphRow(UINT nID)
{
    for (const int id : kRadioIds)
        SetChecked(id, id == static_cast<int>(nID));
}

void CDlgTabMonitorSkinny::OnBnClickedGraph()
{
    // Channel 0 is used when no Graph choice is checked.
    int channel = 0;
    if (IsChecked(IDC_GRAPH_A)) {
        channel = m_nFirstRow;
    } else if (IsChecked(IDC_GRAPH_B)) {
        channel = m_nFirstRow + 1;
    } else if (IsChecked(IDC_GRAPH_T)) {
        // The temperature is the last record of the node: with first row 4 it is record 6 in a
        // node of three and record 5 in a node of two. Nodes of other sizes open no graph for row
        // T.
        const int n = NodeSize();
        if (n != 2 && n != 3)
            return;
        channel = m_nFirstRow + n - 1;
    }
    CDlgGraph graph(nullptr);
    // The channel is an index into the list passed with it, so list and index must come from the
    // same mode.
    RunGraph(graph, Mode() == MODE_NODE ? Bus() : m_pLogger->m_CurrentSensors, channel);
}
