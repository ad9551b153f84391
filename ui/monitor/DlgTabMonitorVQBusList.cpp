/*
 * Shows the whole bus sensor list as one report list in which row number, sensor index and reading
 * text index are the same i. On focus the base class calls RefreshRowLabels, which rebuilds the
 * list with all columns but the readings; its timer then calls RefreshReadings, which fills the
 * Reading cells of rows that already exist, so the rebuild has to come first. The checked row
 * starts from the record's m_nGraphChannel and returns there through RunGraph when the Graph
 * button is pressed.
 */
#include "ui/monitor/DlgTabMonitorVQBusList.h"

#include "graph/DlgGraph.h"
#include "logger/Logger.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitorVQBusList, CMonitorTabPage)

namespace {

// The entries stand in the order of the COL_ enumerators, which address the cells; a column moved
// here alone would put texts under the wrong heading.
const TCHAR kColumns[] = _T("Graph #, 70; Label, 120; Type, 100; Reading, 150; Address, 90;");
constexpr int kCheckOne = 2; // check boxes: at most one row checked
constexpr int kModbusInt = 1;
constexpr int kModbusFloat = 2;
constexpr int kEncodingPressure = 1;
constexpr int kEncodingTemperature = 2;
constexpr int kEncodingModbus = 20;

const CMonitorPageProfile kProfile = {
    CDlgTabMonitorVQBusList::kTimerId,
    CDlgTabMonitorVQBusList::kTimerPeriodMs,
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

CString ModbusTypeText(int dataType)
{
    switch (dataType) {
    case kModbusFloat:
        return _T("Float");
    case kModbusInt:
        return _T("Int");
    default:
        return _T("None");
    }
}

CString Number(int n)
{
    CString text;
    text.Format(_T("%d"), n);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgTabMonitorVQBusList, CMonitorTabPage)
ON_BN_CLICKED(CDlgTabMonitorVQBusList::IDC_GRAPH, &CDlgTabMonitorVQBusList::OnBnClickedGraph)
END_MESSAGE_MAP()

CDlgTabMonitorVQBusList::CDlgTabMonitorVQBusList(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitorVQBusList::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
}

BOOL CDlgTabMonitorVQBusList::OnInitDialog()
{
    CMonitorTabPage::OnInitDialog();
    m_btnGraph.SetFlat(FALSE, TRUE);
    return TRUE;
}

// addressAbove may be the same object as *address, as RefreshRowLabels passes it. It is read once,
// before any case writes, and the self-assignment keeps the text; a case that read it after
// setting *address would see the new value.
void CDlgTabMonitorVQBusList::TypeAndAddress(const CSensorRecord& s, const CString& addressAbove, int modbusTypeAbove,
                                             CString* type, CString* address)
{
    *address = addressAbove; // the node's, from the row above
    switch (s.SensorType) {
    case SENSOR_BUS_TILT_A:
        *type = _T("Tilt");
        *address = Number(s.SensorSerial);
        break;
    // Sets no address, so the carried one stands: after an axis A row with serial 512, this row
    // and the temperature row read 512 too.
    case SENSOR_BUS_TILT_B:
        *type = _T("Tilt");
        break;
    case SENSOR_BUS_TILT_TEMP:
        *type = _T("Temp");
        break;
    case SENSOR_BUS_THERM_ARRAY:
        *type = _T("Temp");
        *address = Number(s.SensorSerial);
        break;
    case SENSOR_BUS_PRESSURE:
        *type = _T("Pressure");
        *address = Number(s.SensorSerial);
        break;
    case SENSOR_BUS_CUSTOM:
        // A custom value of an unknown encoding is named "X", like a record of an unknown kind.
        if (s.CustomSensorEncoding == kEncodingPressure)
            *type = _T("Pressure");
        else if (s.CustomSensorEncoding == kEncodingTemperature)
            *type = _T("Temp");
        else if (s.CustomSensorEncoding == kEncodingModbus)
            *type = ModbusTypeText(modbusTypeAbove); // "None" without a Modbus node above
        else
            *type = _T("X");
        break;
    case SENSOR_MODBUS:
        *type = ModbusTypeText(s.ModBusDataType);
        *address = Number(s.ModBusAddress);
        break;
    // The "X" address is carried down as well: a tilt B, temperature or custom row directly below
    // would repeat it.
    default:
        *type = _T("X");
        *address = _T("X");
        break;
    }
}

void CDlgTabMonitorVQBusList::RefreshRowLabels()
{
    m_list.DeleteAllItems(RSM_ALL);
    m_list.DeleteAllColumns();
    m_list.SetColumns(kColumns);
    m_list.SetGridLines(TRUE);
    m_list.SetCheckboxes(kCheckOne);
    m_list.SetEditable(FALSE);
    const int n = SensorCount();
    // Tested after the columns are set, so an empty list still has its headings.
    if (m_pLogger->m_BusNodeIndex[0] >= n)
        return; // no node in the list
    CString address;
    int modbusType = 0;
    for (int i = 0; i < n; ++i) {
        const CSensorRecord& s = *SensorAt(i);
        CString type;
        TypeAndAddress(s, address, modbusType, &type, &address);
        // Changed by Modbus records alone: after one of type 2, custom rows of encoding 20 read
        // "Float" until the next Modbus record, whatever lies between. The loop must therefore run
        // in list order.
        if (s.SensorType == SENSOR_MODBUS)
            modbusType = s.ModBusDataType;
        m_list.InsertItem(i, Number(i + 1));
        CString label = s.SensorLabel;
        if (label.IsEmpty())
            label.Format(_T("Channel %d"), i + 1);
        m_list.SetItemText(i, COL_LABEL, label);
        m_list.SetItemText(i, COL_TYPE, type);
        m_list.SetItemText(i, COL_ADDRESS, address);
    }
    // The stored channel can be -1, which OnBnClickedGraph passes on when no row is checked, or
    // lie beyond this list; no row is then checked.
    const int graph = m_pLogger->m_CurrentRecord.m_nGraphChannel;
    if (graph >= 0 && graph < m_list.GetItemCount())
        m_list.SetCheck(graph, TRUE);
}

void CDlgTabMonitorVQBusList::RefreshReadings()
{
    ShowActivity(kLampRefresh);
    // Both counts limit the loop, because the rows date from the last focus while the bus list may
    // have changed size since.
    const int rows = m_list.GetItemCount();
    for (int i = 0; i < rows && i < SensorCount(); ++i)
        m_list.SetItemText(i, COL_READING, ReadingFor(i, SensorAt(i)));
}

void CDlgTabMonitorVQBusList::OnBnClickedGraph()
{
    const int checked = m_list.GetNextItem(RSM_CHECKED, -1); // -1 when none: the window shows sensor 0
    CDlgGraph graph;
    RunGraph(graph, m_pLogger->m_CurrentBusSensors, checked);
}
