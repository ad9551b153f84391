// The digital-bus monitor page through the main dialog, headless: the node combo, the rows of tilt nodes of two and
// three sensors, the raw tilt unit, the graph channel, and nodes that cannot be shown. The worker is not running: the
// tests store the reading texts as the worker would.

#include "MonitorPageTestSupport.h"

#include "persist/AppSettings.h"
#include "ui/monitor/DlgTabMonitorVQBus.h"
#include "ui/monitor/DlgTabMonitorVQBusList.h"

using namespace monitor_test;
using platform::test::Click;
using platform::test::Pick;

namespace {

using Bus = CDlgTabMonitorVQBus;

// The record is a bare new that the tests hand to the logger's bus list and do not delete
// themselves. A non-zero eng gives it an engineering conversion, which decides how its row's
// precision button and unit combo behave.
CSensorRecord* BusSensor(int kind, const wchar_t* label, int nodeCount, int serial, int eng = 0)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = kind;
    s->SensorLabel = label;
    s->NodeSensorNum = nodeCount;
    s->SensorSerial = serial;
    s->m_Calibration.EnableEng = eng;
    return s;
}

// The page under test sits at tab 1. B() casts it anew on each call and gives null when a page of
// another type is there, so T() and Enabled() may be used only once the bus page is in place.
class MonitorBusPageTest : public MonitorPageTest {
protected:
    // A bus logger (not the list layout) with nodes of 3, 3, 3 and 2 sensors (list indexes 0, 3, 6, 9), node
    // `monitored` chosen for monitoring, its page set shown.
    void ConnectBus(int monitored, int nodeCount = 4)
    {
        CLogger& l = BeginConnect(DEVICE_VQ3740);
        int index = 0;
        const int sizes[] = {3, 3, 3, 2};
        for (int n = 0; n < 4; ++n) {
            // The start is noted before the inner loop moves index on: 0, 3, 6 and 9, with 11
            // records in all.
            l.m_BusNodeIndex[n] = index;
            for (int k = 0; k < sizes[n]; ++k, ++index) {
                CString label;
                label.Format(L"L%d", index + 1);
                // The first record is axis A, the last the temperature, one in between axis B. In
                // the two-sensor node k = 1 is already the last, so that node has no axis B.
                const int kind =
                    k == 0 ? SENSOR_BUS_TILT_A : (k == sizes[n] - 1 ? SENSOR_BUS_TILT_TEMP : SENSOR_BUS_TILT_B);
                // The records of a node share one serial, 70 to 73. The conversion goes to a
                // single record, k = 1 of node 2, which is list index 7 with label L8.
                l.m_CurrentBusSensors.Add(BusSensor(kind, label, sizes[n], 70 + n, k == 1 && n == 2 ? 1 : 0));
            }
        }
        // The count is set apart from the four nodes filled in above, so a test can claim 0 nodes
        // while the table and the 11 records stay as they are.
        l.m_CurrentRecord.m_BusNodeCount = nodeCount;
        l.m_CurrentRecord.m_nMonitorNode = monitored;
        EndConnect(STATUS_PAGES_VQ3690);
    }
    Bus* B() { return dynamic_cast<Bus*>(m_main->TabCtrl().GetTabPage(1)); }
    CString T(int id) { return platform::test::Text(B(), id); }
    BOOL Enabled(int id) { return B()->GetDlgItem(id)->IsWindowEnabled(); }
};

TEST_F(MonitorBusPageTest, NodeRows_ThreeAndTwoSensorNodes)
{
    // Node 2 begins at list index 6, so its rows are records 6, 7 and 8, captioned with the
    // one-based numbers 7, 8 and 9.
    ConnectBus(2);
    PickMonitor();
    ASSERT_NE(B(), nullptr);
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    CComboBox* nodes = dynamic_cast<CComboBox*>(B()->GetDlgItem(Bus::IDC_NODE));
    ASSERT_EQ(nodes->GetCount(), 4);
    EXPECT_EQ(nodes->GetCurSel(), 2);
    EXPECT_EQ(T(Bus::IDC_NODE_NUMBER), CString(L"3"));
    EXPECT_EQ(T(Bus::IDC_CAPTION_A), CString(L"7 L7"));
    EXPECT_EQ(T(Bus::IDC_CAPTION_B), CString(L"8 L8"));
    EXPECT_EQ(T(Bus::IDC_CAPTION_T), CString(L"9 L9"));
    // Axis B has a conversion: its unit combo waits until Units is unchecked; raw axis A has it at once.
    EXPECT_TRUE(Enabled(Bus::IDC_TILT_UNITS_A));
    EXPECT_TRUE(Enabled(Bus::IDC_PRECISION_B));
    EXPECT_FALSE(Enabled(Bus::IDC_PRECISION_A));

    // Reading texts are stored by bus list index, not by row: the node's first index 6 plus the
    // row.
    L().SetReadingText(6, L"0.5");
    L().SetReadingText(7, L"0.25");
    L().SetReadingText(8, L"21.5");
    // The pick is written to the settings at once, without leaving the page. The refresh then
    // shows the raw 0.5 as an angle: the sine of 30 degrees is 0.5.
    ASSERT_TRUE(Pick(B(), Bus::IDC_TILT_UNITS_A, L"Degrees"));
    EXPECT_EQ(persist::GetActiveSettings()->MonitorUserTiltUnitsA, 1u);
    // Stored texts do not show by themselves. Time has to pass for the page to refresh its rows.
    platform::test::Run(2000);
    EXPECT_EQ(T(Bus::IDC_READING_A), CString(L"30.000 deg"));
    EXPECT_NE(T(Bus::IDC_READING_T), CString(L"--"));

    // A two-sensor node (axis A and temperature): row B empty, row T its second sensor.
    ASSERT_TRUE(Pick(B(), Bus::IDC_NODE, 3));
    // The page is left and entered again so that it builds its rows for the new node. The mailbox
    // is emptied and the running flag set by hand, so the return finds monitoring already on.
    PickStatus();
    TakeRequest();
    L().m_CurrentRecord.m_nMonitorNode = 3;
    m_app->m_bMonitorRunning = TRUE;
    PickMonitor();
    EXPECT_EQ(T(Bus::IDC_CAPTION_B), CString(L"XX"));
    EXPECT_EQ(T(Bus::IDC_READING_B), CString(L"--"));
    EXPECT_FALSE(Enabled(Bus::IDC_GRAPH_B));
    // Node 3 begins at index 9 and its temperature is the second record, index 10. Counting a
    // fixed two records on from axis A would give 11, past the end of the list.
    EXPECT_EQ(T(Bus::IDC_CAPTION_T), CString(L"11 L11"));
    ASSERT_TRUE(Click(B(), Bus::IDC_GRAPH_T));
    int channel = -1;
    // The handler must be set before the click, because the click does not return until the dialog
    // is closed. The channel is read while the dialog is open, and a channel still at -1 would
    // mean that no dialog came up.
    platform::test::OnNextModal([&](CWnd* dlg) {
        channel = L().m_CurrentRecord.m_nGraphChannel;
        dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(Click(B(), Bus::IDC_GRAPH));
    EXPECT_EQ(channel, 10);
}

TEST_F(MonitorBusPageTest, UnitsAndTiltUnits_ComboFollowsTheUnitsBox_LeavingStoresBothSettings)
{
    ConnectBus(2);
    PickMonitor();
    // Axis B of node 2 is the record with a conversion, so its Units box governs the tilt unit
    // combo. The two clicks bring the box back to its first state, with the combo usable for the
    // pick below.
    ASSERT_TRUE(Click(B(), Bus::IDC_UNITS_B)); // on
    EXPECT_FALSE(Enabled(Bus::IDC_TILT_UNITS_B));
    ASSERT_TRUE(Click(B(), Bus::IDC_UNITS_B)); // off again
    EXPECT_TRUE(Enabled(Bus::IDC_TILT_UNITS_B));
    ASSERT_TRUE(Pick(B(), Bus::IDC_TILT_UNITS_B, L"Degrees"));
    // The unit is kept in two places: in the sensor's own record, here index 6 + 1 = 7, and in the
    // settings, which the rest of the test looks at.
    EXPECT_EQ(L().m_CurrentBusSensors[7]->MonitorUserTiltUnits, 1);
    persist::GetActiveSettings()->MonitorUserTiltUnitsB = 0; // only the leaving writes it now
    PickStatus();
    EXPECT_EQ(persist::GetActiveSettings()->MonitorUserTiltUnitsB, 1u);
    EXPECT_FALSE(B()->m_bPageActive);
}

TEST_F(MonitorBusPageTest, NodesThatCannotBeShown_ReadXXAndDashes)
{
    // Each case breaks a different bound: node 7 of 4, a valid node 3 whose first index 250 lies
    // past the 11 records, and a count of 0 although records exist.
    const struct {
        const char* name;
        int monitored;
        int nodeCount;
        int badFirstIndex; ///< -1: keep the table
    } cases[] = {
        {"monitored node beyond the node list", 7, 4, -1},
        {"node count beyond the list's nodes", 3, 4, 250},
        {"no nodes", 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectBus(c.monitored, c.nodeCount);
        // This has to follow ConnectBus, which fills the table, and precede PickMonitor, which
        // makes the page read it.
        if (c.badFirstIndex >= 0)
            L().m_BusNodeIndex[3] = c.badFirstIndex;
        PickMonitor();
        // Record 0 gets a valid reading on purpose. A page that fell back to the first record
        // would show a number here instead of dashes.
        L().SetReadingText(0, L"0.5");
        platform::test::Run(2000);
        EXPECT_EQ(T(Bus::IDC_CAPTION_A), CString(L"XX"));
        for (const int id : {Bus::IDC_READING_A, Bus::IDC_READING_B, Bus::IDC_READING_T})
            EXPECT_EQ(T(id), CString(L"--"));
        EXPECT_FALSE(Enabled(Bus::IDC_GRAPH_A));
        DestroyMain();
        // The app object outlives the main dialog. A flag left on would make the next case look as
        // if monitoring were already running.
        m_app->m_bMonitorRunning = FALSE;
    }
}

TEST_F(MonitorBusPageTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectBus(2);
        PickMonitor();
        L().SetReadingText(6, L"0.5");
        // A negative value with four decimals makes a longer text for the fit check than the plain
        // 0.5 of axis A.
        L().SetReadingText(7, L"-0.1234");
        L().SetReadingText(8, L"21.5");
        platform::test::Run(2000);
        Status(STATUS_MONITOR_READING, 0);
        for (const int id : {Bus::IDC_READING_A, Bus::IDC_READING_B, Bus::IDC_READING_T})
            ExpectTextFits(B()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_bus_240x320" : "monitor_bus_480x640");
    });
}

} // namespace

// ---- The VQ3690's list page -----------------------------------------------------------------------------------

namespace {

using List = CDlgTabMonitorVQBusList;

class MonitorBusListTest : public MonitorPageTest {
protected:
    // All the records form one node, whatever their serials, and an empty list gives no node. The
    // records pass to the logger's list in the order given, so list index, row and reading index
    // agree.
    void ConnectList(std::vector<CSensorRecord*> sensors)
    {
        CLogger& l = BeginConnect(DEVICE_VQ3690);
        for (CSensorRecord* s : sensors)
            l.m_CurrentBusSensors.Add(s);
        l.m_CurrentRecord.m_BusNodeCount = sensors.empty() ? 0 : 1;
        l.m_CurrentRecord.Firmware = 3.5f;
        EndConnect(STATUS_PAGES_VQ3690);
    }
    List* P() { return dynamic_cast<List*>(m_main->TabCtrl().GetTabPage(1)); }
    CString Cell(int row, int col) { return P()->m_list.GetItemText(row, col); }
};

// The record has no label and serial 0, so what its row shows as name and address has to come from
// elsewhere: the row number and the Modbus record before it.
CSensorRecord* Custom(int encoding)
{
    CSensorRecord* s = BusSensor(SENSOR_BUS_CUSTOM, L"", 1, 0);
    s->CustomSensorEncoding = (BYTE)encoding;
    return s;
}

// The address goes into ModBusAddress while the serial stays 0, so a row showing 17 cannot have
// taken it from the serial.
CSensorRecord* Modbus(int dataType, int address)
{
    CSensorRecord* s = BusSensor(SENSOR_MODBUS, L"Flow", 3, 0);
    s->ModBusDataType = (BYTE)dataType;
    s->ModBusAddress = (BYTE)address;
    return s;
}

TEST_F(MonitorBusListTest, Rows_TypeAndAddressOfEachSensor)
{
    // Custom records follow two Modbus records with different addresses. Those after the first
    // show 17 and those after the second 18, so the address carried on must change with each
    // Modbus record.
    ConnectList({BusSensor(SENSOR_BUS_TILT_A, L"Incl 1", 3, 5), BusSensor(SENSOR_BUS_TILT_B, L"", 3, 5),
                 BusSensor(SENSOR_BUS_TILT_TEMP, L"", 3, 5), BusSensor(SENSOR_BUS_PRESSURE, L"Piezo", 1, 9),
                 Modbus(2, 17), Custom(20), Custom(20), Custom(7), Modbus(9, 18), Custom(1), Custom(2),
                 BusSensor(SENSOR_VW, L"Odd", 1, 0)});
    PickMonitor();
    ASSERT_NE(P(), nullptr);
    // An empty label becomes "Channel" with the one-based row number. Custom encoding 20 reads
    // Float, 1 Pressure, 2 Temp and 7 X; Modbus data type 2 reads Float and 9 None. A sensor kind
    // foreign to the bus gets X for both type and address.
    const struct {
        const wchar_t *label, *type, *address;
    } rows[] = {
        {L"Incl 1", L"Tilt", L"5"},          {L"Channel 2", L"Tilt", L"5"},   {L"Channel 3", L"Temp", L"5"},
        {L"Piezo", L"Pressure", L"9"},       {L"Flow", L"Float", L"17"},      {L"Channel 6", L"Float", L"17"},
        {L"Channel 7", L"Float", L"17"},     {L"Channel 8", L"X", L"17"},     {L"Flow", L"None", L"18"},
        {L"Channel 10", L"Pressure", L"18"}, {L"Channel 11", L"Temp", L"18"}, {L"Odd", L"X", L"X"},
    };
    // The count is asserted first, so the loop does not compare cells of rows that do not exist.
    ASSERT_EQ(P()->m_list.GetItemCount(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        CString number;
        number.Format(L"%d", i + 1);
        EXPECT_EQ(Cell(i, List::COL_NUMBER), number);
        EXPECT_EQ(Cell(i, List::COL_LABEL), CString(rows[i].label));
        EXPECT_EQ(Cell(i, List::COL_TYPE), CString(rows[i].type));
        EXPECT_EQ(Cell(i, List::COL_ADDRESS), CString(rows[i].address));
    }
    // Only the monitored values change from "--".
    L().SetReadingText(3, L"101.5");
    platform::test::Run(2000);
    EXPECT_EQ(Cell(0, List::COL_READING), CString(L"--"));
    EXPECT_NE(Cell(3, List::COL_READING), CString(L"--"));
}

TEST_F(MonitorBusListTest, CheckedRow_IsTheGraphSensor_AndStaysCheckedAfterReturning)
{
    ConnectList({BusSensor(SENSOR_BUS_PRESSURE, L"P1", 1, 1), BusSensor(SENSOR_BUS_PRESSURE, L"P2", 1, 2),
                 BusSensor(SENSOR_BUS_PRESSURE, L"P3", 1, 3), BusSensor(SENSOR_BUS_PRESSURE, L"P4", 1, 4)});
    PickMonitor();
    ASSERT_TRUE(platform::test::ClickListItem(P(), List::IDC_LIST, 3, -1));
    // The start value is no list index, so a 3 afterwards proves that the graph dialog opened and
    // saw the checked row.
    int channel = -9;
    platform::test::OnNextModal([&](CWnd* dlg) {
        channel = L().m_CurrentRecord.m_nGraphChannel;
        dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(Click(P(), List::IDC_GRAPH));
    EXPECT_EQ(channel, 3);
    PickStatus();
    PickMonitor();
    // The search starts before the first row and gives the first checked one, so 3 also shows that
    // rows 0 to 2 are unchecked.
    EXPECT_EQ(P()->m_list.GetNextItem(RSM_CHECKED, -1), 3);
}

TEST_F(MonitorBusListTest, NoNodeInTheList_ColumnsWithoutRows)
{
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty list" : "first node beyond the list");
        if (empty)
            ConnectList({});
        else
            ConnectList({BusSensor(SENSOR_BUS_PRESSURE, L"P1", 1, 1)});
        // Index 40 lies past the single record, so the node count of 1 alone must not lead the
        // page to add a row.
        if (!empty)
            L().m_BusNodeIndex[0] = 40;
        PickMonitor();
        EXPECT_EQ(P()->m_list.GetColumnCount(), 5);
        EXPECT_EQ(P()->m_list.GetItemCount(), 0);
        // The refresh also has to get through a list without rows.
        platform::test::Run(2000);
        DestroyMain();
        m_app->m_bMonitorRunning = FALSE;
    }
}

TEST_F(MonitorBusListTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectList({BusSensor(SENSOR_BUS_TILT_A, L"Incl 1", 3, 5), BusSensor(SENSOR_BUS_TILT_B, L"Incl 1", 3, 5),
                     BusSensor(SENSOR_BUS_TILT_TEMP, L"Incl 1", 3, 5), BusSensor(SENSOR_BUS_PRESSURE, L"Piezo", 1, 9),
                     Modbus(2, 17), Custom(20)});
        PickMonitor();
        // The texts stand in record order, one for each of the six rows.
        const wchar_t* texts[] = {L"0.0123", L"-0.2", L"18.5", L"101.5", L"3.25", L"7.5"};
        for (int i = 0; i < 6; ++i)
            L().SetReadingText(i, texts[i]);
        platform::test::Run(2000);
        Picture(m_main.get(), small ? "monitor_bus_list_240x320" : "monitor_bus_list_480x640");
    });
}

} // namespace
