// Building a node list on the bus sensors pages as a user does it, on a simulated VQ3690 (and a VQ3810) read by the
// readers: Add and Ins with their popups at and below the limits, the new nodes' values, labels and addresses, Copy
// with its count, the node layouts and the Modbus node's channel buttons, Del Sel and Del All. After every change the
// node table, the node count, the counters and each pressure node's temperature entry describe the list as it is.

#include "BusPageTestSupport.h"

using namespace bus_test;
using platform::test::AnswerNextMessageBox;

namespace {

class BusNodesTest : public BusPageTest {
protected:
    // The fixture's Modbus page (firmware 3.5): tilt A,B,T (1234); thermistor array (5); pressure + temperature (7);
    // Modbus node (address 12, NodeSensorNum 4: three float channels). Ten entries, four nodes.
    enum { kTilt = 0, kTherm = 1, kPressure = 2, kModbus = 3 };
    enum { kPressureHead = 4, kPressureTemp = 5, kModbusHead = 6, kEntries = 10 };

    void Open(double firmware = 3.5, int maxSensors = 170, int maxNodes = 10)
    {
        ConnectVQ3690(firmware);
        L().m_CurrentRecord.MaxSensorNum = maxSensors;
        L().m_CurrentRecord.VQBusNodeNumMax = static_cast<BYTE>(maxNodes);
        PickBusTab();
        m_notices.clear();
    }
    void SetIncrSerial(bool on)
    {
        if (Checked(Page::IDC_INCR_SERIAL) != on) {
            ASSERT_TRUE(Click(Page::IDC_INCR_SERIAL));
        }
    }
    // Runs a button's handler whether or not the page offers the button for the node shown (the handler's own
    // checks are what is tested).
    void Press(int id) { P()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
};

TEST_F(BusNodesTest, AddAndIns_RefusedAtEachLimitAndTakenBelowIt)
{
    struct Case {
        const char* name;
        int button;
        UINT item;
        int maxSensors, maxNodes;
        const wchar_t* notice; ///< null: the node is added
    };
    const Case cases[] = {
        {"Add, list full", Page::IDC_ADD, Page::ID_ADD_TILT, kEntries, 10, L"10 sensors maximum."},
        {"Add, one entry left", Page::IDC_ADD, Page::ID_ADD_TILT, kEntries + 1, 10, nullptr},
        {"Add, nodes full", Page::IDC_ADD, Page::ID_ADD_THERM, 170, 4, L"4 nodes maximum."},
        {"Add, one node left", Page::IDC_ADD, Page::ID_ADD_THERM, 170, 5, nullptr},
        {"Ins, list full", Page::IDC_INS, Page::ID_INS_PRESSURE, kEntries, 10, L"10 sensors maximum."},
        {"Ins, one entry left", Page::IDC_INS, Page::ID_INS_PRESSURE, kEntries + 1, 10, nullptr},
        {"Ins, nodes full", Page::IDC_INS, Page::ID_INS_TILT, 170, 4, L"4 nodes maximum."},
        // A Modbus node takes a group of two entries in the logger.
        {"Add Modbus, one entry left", Page::IDC_ADD, Page::ID_ADD_MODBUS, kEntries + 1, 10, L"11 sensors maximum."},
        {"Add Modbus, two left", Page::IDC_ADD, Page::ID_ADD_MODBUS, kEntries + 2, 10, nullptr},
        {"Ins Modbus, one entry left", Page::IDC_INS, Page::ID_INS_MODBUS, kEntries + 1, 10, L"11 sensors maximum."},
        {"menu dismissed", Page::IDC_ADD, 0, 170, 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(3.5, c.maxSensors, c.maxNodes);
        CatchNotice();
        // The limits are checked before the popup opens, the Modbus node's group after its item is chosen.
        const bool modbusItem = c.item == Page::ID_ADD_MODBUS || c.item == Page::ID_INS_MODBUS;
        if (!c.notice || modbusItem)
            platform::test::AnswerNextMenu(c.item);
        ASSERT_TRUE(Click(c.button));
        const bool added = !c.notice && c.item != 0;
        if (c.notice)
            EXPECT_EQ(m_notices, (std::vector<CString>{c.notice}));
        else
            EXPECT_TRUE(m_notices.empty());
        EXPECT_EQ(Working().GetSize(), added ? kEntries + 1 : kEntries);
        EXPECT_EQ(L().m_CurrentRecord.m_BusNodeCount, added ? 5 : 4);
        ExpectConsistent();
        DestroyMain();
    }
}

// What each item makes, its label and where it goes; the new node is selected and shown.
TEST_F(BusNodesTest, Items_MakeTheirNodesWithLabelsAndPlaces)
{
    struct Case {
        const char* name;
        double firmware;
        int button;
        UINT item;
        int selected; ///< the node selected before Ins
        int newNode;  ///< its row afterwards
        int kind;     ///< its head's kind
        const wchar_t* label;
        int request; ///< LsaDataRequest
        int dataType;
    };
    const Case cases[] = {
        {"Add Tilt", 3.5, Page::IDC_ADD, Page::ID_ADD_TILT, 0, 4, SENSOR_BUS_TILT_A, L"Axis A 5", 2, 0},
        {"Add ThermArray", 3.5, Page::IDC_ADD, Page::ID_ADD_THERM, 0, 4, SENSOR_BUS_THERM_ARRAY, L"ThermArray 5", 2, 0},
        {"Add Pressure", 3.5, Page::IDC_ADD, Page::ID_ADD_PRESSURE, 0, 4, SENSOR_BUS_PRESSURE, L"Pressure 5", 2, 0},
        {"Add Modbus", 3.5, Page::IDC_ADD, Page::ID_ADD_MODBUS, 0, 4, SENSOR_MODBUS, L"Flt 5", 2, 2},
        {"Ins Tilt after node 1", 3.5, Page::IDC_INS, Page::ID_INS_TILT, 1, 2, SENSOR_BUS_TILT_A, L"Axis A", 2, 0},
        {"Ins Pressure after the last", 3.5, Page::IDC_INS, Page::ID_INS_PRESSURE, 3, 4, SENSOR_BUS_PRESSURE,
         L"Pressure 4", 2, 0},
        {"Ins Modbus after node 0", 3.5, Page::IDC_INS, Page::ID_INS_MODBUS, 0, 1, SENSOR_MODBUS, L"Flt 4", 2, 2},
        // The bus page has no Modbus heads: both of its "Modbus node" items make a pressure node.
        // The fixture's Modbus head is no node of the bus page: after the change the page has three nodes and the
        // new one.
        {"bus page, Add Modbus node", 3.4, Page::IDC_ADD, Page::ID_ADD_MODBUS, 0, 3, SENSOR_BUS_PRESSURE, L"Pressure 5",
         2, 0},
        {"bus page, Ins Modbus Node", 3.4, Page::IDC_INS, Page::ID_INS_MODBUS, 0, 1, SENSOR_BUS_PRESSURE, L"Pressure 4",
         2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.firmware);
        SetIncrSerial(false);
        if (c.firmware < 3.5) {
            // A bus page that serves a logger from firmware 3.5 holds the popups with the Modbus items.
            L().m_CurrentRecord.Firmware = 3.5f;
            P()->ReloadSensorList();
        }
        ASSERT_TRUE(PickNode(c.selected));
        ASSERT_TRUE(Menu(c.button, c.item));
        const int head = L().m_BusNodeIndex[c.newNode];
        const CSensorRecord& s = Entry(head);
        EXPECT_EQ(s.SensorType, c.kind);
        EXPECT_EQ(s.SensorLabel, CString(c.label));
        EXPECT_EQ(s.NodeSensorNum, 1);
        EXPECT_EQ(s.LsaDataRequest, c.request);
        EXPECT_EQ(s.ModBusDataType, c.dataType);
        EXPECT_EQ(s.SensorSerial, 0); // Incr S/N is off
        EXPECT_EQ(P()->Node(), c.newNode);
        EXPECT_EQ(Selection(Page::IDC_NODE), c.newNode);
        EXPECT_EQ(P()->Sensor(), head);
        ExpectConsistent();
        DestroyMain();
    }
}

// Incr S/N gives new nodes the next bus address (a Modbus node also the next Modbus address); off, they take 0.
TEST_F(BusNodesTest, IncrSerial_NewNodesTakeTheNextAddress)
{
    Open();
    SetIncrSerial(true);
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_TILT));
    EXPECT_EQ(Entry(kEntries).SensorSerial, 1235);
    EXPECT_EQ(L().m_CurrentRecord.VQBusCurrHighestAddress, 1235);
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_MODBUS));
    EXPECT_EQ(Entry(kEntries + 1).SensorSerial, 1236);
    EXPECT_EQ(Entry(kEntries + 1).ModBusAddress, 13);
    EXPECT_EQ(L().m_CurrentRecord.ModBusCurrHighestAddress, 13);
    SetIncrSerial(false);
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_PRESSURE));
    EXPECT_EQ(Entry(kEntries + 2).SensorSerial, 0);
}

// Ins and Del Sel before a pressure node move its temperature entry: it keeps naming its head, which the upload
// writes as the temperature's parent.
TEST_F(BusNodesTest, PressureTemperature_FollowsItsHeadThroughInsAndDelSel)
{
    Open();
    ASSERT_EQ(Entry(kPressureTemp).CustomSensorParentIndex, kPressureHead);
    ASSERT_TRUE(PickNode(kTilt));
    ASSERT_TRUE(Menu(Page::IDC_INS, Page::ID_INS_THERM));
    EXPECT_EQ(Entry(kPressureTemp + 1).CustomSensorParentIndex, kPressureHead + 1);
    ExpectConsistent();
    ASSERT_TRUE(PickNode(kTilt));
    ASSERT_TRUE(Menu(Page::IDC_EDIT_MENU, Page::ID_DEL_SEL)); // the three tilt entries go
    EXPECT_EQ(Entry(kPressureTemp - 2).SensorType, SENSOR_BUS_CUSTOM);
    EXPECT_EQ(Entry(kPressureTemp - 2).CustomSensorParentIndex, kPressureHead - 2);
    ExpectConsistent();
}

TEST_F(BusNodesTest, CopyCount_InvalidAndOverLimitCountsCopyNothing)
{
    struct Case {
        const wchar_t* count;
        const wchar_t* notice; ///< null: copied
        int copies;
    };
    const Case cases[] = {
        {L"0", L"Number of copies invalid", 0},
        {L"", L"Number of copies invalid", 0},
        {L"abc", L"Number of copies invalid", 0},
        {L"-2", L"Number of copies invalid", 0},
        {L" 2", nullptr, 2},
        {L"3x", nullptr, 3},
        {L"7", L"10 nodes maximum.", 0},
        {L"6", nullptr, 6},
        // Three entries a copy: a count whose product wraps in 32 bits must still be refused.
        {L"1431655766", L"170 sensors maximum.", 0},
        {L"99999999999999", L"170 sensors maximum.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.count).ToUtf8());
        Open();
        ASSERT_TRUE(PickNode(kTilt));
        // As pasted: typing takes digits only.
        P()->SetDlgItemText(Page::IDC_COPY_COUNT, c.count);
        CatchNotice();
        ASSERT_TRUE(Click(Page::IDC_COPY));
        if (c.notice)
            EXPECT_EQ(m_notices, (std::vector<CString>{c.notice}));
        else
            EXPECT_TRUE(m_notices.empty());
        EXPECT_EQ(Working().GetSize(), kEntries + 3 * c.copies);
        EXPECT_EQ(L().m_CurrentRecord.m_BusNodeCount, 4 + c.copies);
        if (c.copies) {
            EXPECT_EQ(Selection(Page::IDC_NODE), 3 + c.copies); // the last copy is shown
        }
        ExpectConsistent();
        DestroyMain();
    }
}

// Copy is allowed exactly up to the entry limit: k entries x c copies against the room left.
TEST_F(BusNodesTest, Copy_AtAndBelowTheEntryLimit)
{
    for (const int room : {5, 6}) {
        SCOPED_TRACE(room);
        Open(3.5, kEntries + room);
        ASSERT_TRUE(PickNode(kTilt));
        ASSERT_TRUE(Type(Page::IDC_COPY_COUNT, L"2"));
        CatchNotice();
        ASSERT_TRUE(Click(Page::IDC_COPY));
        EXPECT_EQ(Working().GetSize(), room == 6 ? kEntries + 6 : kEntries);
        EXPECT_EQ(m_notices.size(), room == 6 ? 0u : 1u);
        DestroyMain();
    }
}

// With Incr S/N each copy takes the next address on all its entries and its labels the copy's node number.
TEST_F(BusNodesTest, Copy_IncrSerialAddressesAndLabels)
{
    for (const bool incr : {true, false}) {
        SCOPED_TRACE(incr);
        Open();
        SetIncrSerial(incr);
        Entry(1).SensorLabel = L"IPIB 2";
        Entry(2).SensorLabel = L"IPIT 2";
        ASSERT_TRUE(PickNode(kTilt));
        ASSERT_TRUE(Type(Page::IDC_COPY_COUNT, L"2"));
        ASSERT_TRUE(Click(Page::IDC_COPY));
        ASSERT_EQ(Working().GetSize(), kEntries + 6);
        for (int copy = 0; copy < 2; ++copy) {
            for (int j = 0; j < 3; ++j) {
                const CSensorRecord& e = Entry(kEntries + 3 * copy + j);
                EXPECT_EQ(e.SensorSerial, incr ? 1235 + copy : 1234);
                EXPECT_EQ(e.m_SerialUnconfirmed, TRUE);
                EXPECT_EQ(e.SensorType, Entry(j).SensorType);
            }
        }
        // The second copy becomes the sixth node.
        EXPECT_EQ(Entry(kEntries + 4).SensorLabel, CString(incr ? L"IPIB 6" : L"IPIB 2"));
        EXPECT_EQ(Entry(kEntries + 5).SensorLabel, CString(incr ? L"IPIT 6" : L"IPIT 2"));
        EXPECT_EQ(Entry(kEntries + 3).SensorLabel, CString(L"North")); // no blank: kept
        EXPECT_EQ(L().m_CurrentRecord.VQBusCurrHighestAddress, incr ? 1236 : 1234);
        DestroyMain();
    }
}

TEST_F(BusNodesTest, RenumberedLabel_Table)
{
    struct Case {
        const wchar_t* label;
        int node;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"IPIB 2", 5, L"IPIB 5"}, {L"Axis A 2", 5, L"Axis 5"}, // the text after the first blank reads as 0
        {L"North", 5, L"North"},   {L"Node 99999999999", 5, L"Node 99999999999"}, // an overflowing number is kept
        {L"T -4", 12, L"T 12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Page::RenumberedLabel(c.label, c.node), CString(c.result)) << CString(c.label).ToUtf8();
}

// The node layouts by node kind: the entries that follow the head afterwards, its NodeSensorNum and layout code.
TEST_F(BusNodesTest, NodeTypeButtons_SetTheLayoutOfTiltAndPressureNodes)
{
    struct Case {
        const char* name;
        int node;
        int button;
        std::vector<int> kinds; ///< the node's entries afterwards
        int config;
        int request; ///< pressure: LsaDataRequest afterwards
    };
    const int A = SENSOR_BUS_TILT_A, B = SENSOR_BUS_TILT_B, T = SENSOR_BUS_TILT_TEMP;
    const int Pr = SENSOR_BUS_PRESSURE, S = SENSOR_BUS_CUSTOM, TA = SENSOR_BUS_THERM_ARRAY;
    const Case cases[] = {
        {"tilt Uniaxial", kTilt, Page::IDC_UNIAXIAL, {A}, 0, 2},
        {"tilt Uni + Tmp", kTilt, Page::IDC_UNI_TMP, {A, T}, 1, 2},
        {"tilt Biaxial", kTilt, Page::IDC_BIAXIAL, {A, B}, 2, 2},
        {"tilt Bi + Tmp", kTilt, Page::IDC_BI_TMP, {A, B, T}, 3, 2},
        {"pressure plain", kPressure, Page::IDC_UNIAXIAL, {Pr}, 0, 2},
        {"pressure + temperature", kPressure, Page::IDC_UNI_TMP, {Pr, S}, 1, 6},
        {"pressure Biaxial: nothing", kPressure, Page::IDC_BIAXIAL, {Pr, S}, 1, 6},
        {"thermistor array: nothing", kTherm, Page::IDC_UNI_TMP, {TA}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ASSERT_TRUE(PickNode(c.node));
        const int head = L().m_BusNodeIndex[c.node];
        const float calibration = Entry(head).m_Calibration.LinearCal;
        Press(c.button);
        const int after =
            c.node + 1 < L().m_CurrentRecord.m_BusNodeCount ? L().m_BusNodeIndex[c.node + 1] : (int)Working().GetSize();
        std::vector<int> kinds;
        for (int i = head; i < after; ++i)
            kinds.push_back(Entry(i).SensorType);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(Entry(head).NodeSensorNum, c.node == kTherm ? 1 : (int)c.kinds.size());
        for (int i = head; i < after && c.node == kTilt; ++i)
            EXPECT_EQ(Entry(i).NodeSensorConfig, c.config);
        if (c.node == kPressure) {
            EXPECT_EQ(Entry(head).LsaDataRequest, c.request);
        }
        EXPECT_EQ(Entry(head).m_Calibration.LinearCal, calibration); // the head keeps its calibration
        EXPECT_EQ(Entry(head).SensorSerial, c.node == kTilt ? 1234 : (c.node == kTherm ? 5 : 7));
        ExpectConsistent();
        DestroyMain();
    }
}

// The members a layout makes: labels by node number, the head's address, and a pressure temperature's fields.
TEST_F(BusNodesTest, NodeTypeButtons_NewMembersAndTheRoomTheyNeed)
{
    Open(3.5, kEntries + 1);
    ASSERT_TRUE(PickNode(kTilt));
    CatchNotice();
    Press(Page::IDC_BI_TMP);
    EXPECT_EQ(m_notices, (std::vector<CString>{L"11 sensors maximum."})); // two more would pass 11
    ASSERT_EQ(Working().GetSize(), kEntries);
    ASSERT_TRUE(Click(Page::IDC_UNIAXIAL)); // A alone: never refused
    ASSERT_EQ(Working().GetSize(), kEntries - 2);
    ASSERT_TRUE(Click(Page::IDC_BIAXIAL));
    EXPECT_EQ(Entry(1).SensorLabel, CString(L"IPIB 1"));
    EXPECT_EQ(Entry(1).SensorSerial, 1234);
    EXPECT_EQ(Entry(1).m_MonitorUnitsOn, 0);
    // The pressure node, now at list index 3, back to plain and then with temperature again.
    ASSERT_TRUE(PickNode(kPressure));
    ASSERT_TRUE(Click(Page::IDC_UNIAXIAL));
    ASSERT_TRUE(Click(Page::IDC_UNI_TMP));
    const int head = L().m_BusNodeIndex[kPressure];
    const CSensorRecord& t = Entry(head + 1);
    EXPECT_EQ(t.SensorLabel, CString(L"Temp 3"));
    EXPECT_EQ(t.CustomSensorParentType, SENSOR_BUS_PRESSURE);
    EXPECT_EQ(t.CustomSensorParentIndex, head);
    EXPECT_EQ(t.CustomSensorType, 2);
    EXPECT_EQ(t.CustomSensorDataIndex, 2);
    EXPECT_EQ(Entry(head).LsaDataRequest, 6);
    ExpectConsistent();
}

// A layout button on a tilt node followed by a Modbus node removes only the tilt node's own members.
TEST_F(BusNodesTest, NodeTypeButtons_LeaveTheNextModbusNodeAlone)
{
    Open();
    ASSERT_TRUE(PickNode(kPressure));
    P()->DeleteSelectedNode(); // the pressure node goes: the Modbus node follows the thermistor array
    ASSERT_TRUE(PickNode(kTherm));
    ASSERT_TRUE(Menu(Page::IDC_INS, Page::ID_INS_TILT)); // a one-entry tilt node right before the Modbus node
    ASSERT_TRUE(Click(Page::IDC_BI_TMP));
    ASSERT_TRUE(Click(Page::IDC_UNIAXIAL));
    EXPECT_EQ(L().m_CurrentRecord.m_BusNodeCount, 4);
    EXPECT_EQ(Entry(L().m_BusNodeIndex[3]).SensorType, SENSOR_MODBUS);
    EXPECT_EQ(Entry(L().m_BusNodeIndex[3]).NodeSensorNum, 4);
    ExpectConsistent();
}

// The Modbus node's own buttons: value type, removing and adding channels.
TEST_F(BusNodesTest, ModbusButtons_TypeAndChannels)
{
    Open();
    ASSERT_TRUE(PickNode(kModbus));
    CatchNotice();
    ASSERT_TRUE(Click(Page::IDC_UNI_TMP)); // Make Flt on a float node
    EXPECT_EQ(m_notices.back(), CString(L"Sensors type is already Float."));
    ASSERT_TRUE(Click(Page::IDC_UNIAXIAL)); // Make Int
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Entry(kModbusHead + i).ModBusDataType, 1);
    CatchNotice();
    ASSERT_TRUE(Click(Page::IDC_UNIAXIAL));
    EXPECT_EQ(m_notices.back(), CString(L"Sensors type is already Int."));

    // Del Snsr without a row chosen, then of row 1.
    platform::test::ClearMessageBoxes();
    Press(Page::IDC_BIAXIAL);
    EXPECT_EQ(BoxTexts(),
              (std::vector<CString>{L"Cannot delete node sensor.\nUse Delete Note to remove entire node."}));
    EXPECT_EQ(Working().GetSize(), kEntries);
    ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 1));
    ASSERT_TRUE(Click(Page::IDC_BIAXIAL));
    EXPECT_EQ(Working().GetSize(), kEntries - 1);
    EXPECT_EQ(Entry(kModbusHead).NodeSensorNum, 3);
    EXPECT_EQ(Entry(kModbusHead + 1).SensorLabel, CString(L"Level"));
    EXPECT_EQ(Entry(kModbusHead + 1).CustomSensorDataIndex, 1);
    EXPECT_EQ(Selection(Page::IDC_NODE), kModbus);

    // Add Snsr: the new channel goes right after the head.
    ASSERT_TRUE(Click(Page::IDC_BI_TMP));
    EXPECT_EQ(Entry(kModbusHead).NodeSensorNum, 4);
    EXPECT_EQ(Entry(kModbusHead + 1).SensorLabel, CString(L"Flt 4"));
    EXPECT_EQ(Entry(kModbusHead + 1).CustomSensorParentType, SENSOR_MODBUS);
    EXPECT_EQ(Entry(kModbusHead + 1).CustomSensorEncoding, SENSOR_MODBUS); // a Modbus value, not a filler
    EXPECT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(Selection(Page::IDC_NODE), kModbus);
    ExpectConsistent();
}

TEST_F(BusNodesTest, ModbusMakeFloat_NeedsRoomForTheGroups)
{
    // Four integers as floats take GroupCountFor(4) = 6 entries: two more.
    for (const int room : {1, 2}) {
        SCOPED_TRACE(room);
        Open(3.5, kEntries + room);
        ASSERT_TRUE(PickNode(kModbus));
        ASSERT_TRUE(Click(Page::IDC_UNIAXIAL));
        CatchNotice();
        ASSERT_TRUE(Click(Page::IDC_UNI_TMP));
        EXPECT_EQ(Entry(kModbusHead).ModBusDataType, room == 2 ? 2 : 1);
        EXPECT_EQ(m_notices.size(), room == 2 ? 0u : 1u);
        DestroyMain();
    }
}

// Del Sel and Del All: what stays, what is selected, what the questions and refusals leave.
TEST_F(BusNodesTest, Removal_Cases)
{
    struct Case {
        const char* name;
        UINT command;
        int selected;
        int answer;             ///< to the question, 0: none asked
        std::vector<int> kinds; ///< the list afterwards (empty: unchanged)
        int nodeShown;          ///< selected node afterwards
        const wchar_t* notice;  ///< null: none
    };
    const int A = SENSOR_BUS_TILT_A, B = SENSOR_BUS_TILT_B, T = SENSOR_BUS_TILT_TEMP;
    const int Pr = SENSOR_BUS_PRESSURE, S = SENSOR_BUS_CUSTOM, TA = SENSOR_BUS_THERM_ARRAY, M = SENSOR_MODBUS;
    const Case cases[] = {
        {"Del Sel node 0", Page::ID_DEL_SEL, kTilt, 0, {TA, Pr, S, M, S, S, S}, 0, nullptr},
        {"Del Sel the last node", Page::ID_DEL_SEL, kModbus, 0, {A, B, T, TA, Pr, S}, 2, nullptr},
        {"Del Sel a middle node", Page::ID_DEL_SEL, kTherm, 0, {A, B, T, Pr, S, M, S, S, S}, 1, nullptr},
        {"Del All, yes", Page::ID_DEL_ALL, kPressure, IDYES, {A, B, T}, 0, nullptr},
        {"Del All, no", Page::ID_DEL_ALL, kPressure, IDNO, {}, kPressure, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ASSERT_TRUE(PickNode(c.selected));
        const int highest = L().m_CurrentRecord.VQBusCurrHighestAddress;
        platform::test::ClearMessageBoxes();
        if (c.answer)
            AnswerNextMessageBox(c.answer);
        ASSERT_TRUE(Menu(Page::IDC_EDIT_MENU, c.command));
        EXPECT_EQ(BoxTexts().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(Kinds(), c.kinds.empty() ? Kinds() : c.kinds);
        if (c.kinds.empty()) {
            EXPECT_EQ(Working().GetSize(), kEntries);
        }
        EXPECT_EQ(P()->Node(), c.nodeShown);
        EXPECT_EQ(Selection(Page::IDC_NODE), c.nodeShown);
        for (INT_PTR i = 0; i < Working().GetSize() && !c.kinds.empty(); ++i)
            EXPECT_EQ(Entry((int)i).EntryIndex, i);
        // Del Sel: the highest address still counts the removed node; Del All: the first node's.
        EXPECT_EQ(L().m_CurrentRecord.VQBusCurrHighestAddress,
                  c.command == Page::ID_DEL_ALL && c.answer == IDYES ? 1234 : highest);
        ExpectConsistent();
        DestroyMain();
    }
}

TEST_F(BusNodesTest, Removal_Refusals)
{
    struct Case {
        const char* name;
        UINT command;
        bool connected;
        bool oneNode;
        const wchar_t* notice;
    };
    const Case cases[] = {
        {"Del Sel, not connected", Page::ID_DEL_SEL, false, false, L"Logger is not connected"},
        {"Del All, not connected", Page::ID_DEL_ALL, false, false, L"Logger is not connected"},
        {"Del Sel, the only node", Page::ID_DEL_SEL, true, true, L"At least 1 node required."},
        {"Del All, the only node", Page::ID_DEL_ALL, true, true, L"At least 1 node required."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        if (c.oneNode) {
            AnswerNextMessageBox(IDYES);
            ASSERT_TRUE(Menu(Page::IDC_EDIT_MENU, Page::ID_DEL_ALL));
        }
        const INT_PTR before = Working().GetSize();
        if (!c.connected) {
            L().m_CurrentRecord.m_bLoggerReady = 0;
            L().m_Serial.m_bConnected = FALSE;
        }
        CatchNotice();
        ASSERT_TRUE(Menu(Page::IDC_EDIT_MENU, c.command));
        EXPECT_EQ(m_notices, (std::vector<CString>{c.notice}));
        EXPECT_EQ(Working().GetSize(), before);
        L().m_CurrentRecord.m_bLoggerReady = 1;
        DestroyMain();
    }
}

// The VQ3810 keeps its vibrating-wire and thermistor channels beside the nodes: with them, the last node may go;
// without them, one node stays. Its buttons are off, so the handlers are called as the page calls them.
TEST_F(BusNodesTest, VQ3810_RemovalWithAndWithoutTheOtherChannels)
{
    struct Case {
        const char* name;
        bool otherChannels; ///< the fixture's vibrating wire and two thermistors
        int nodes;
        bool all; ///< Del All, else Del Sel
        int answer;
        int entriesAfter; ///< bus entries left
        const wchar_t* notice;
    };
    const Case cases[] = {
        {"Del Sel the only node, yes", true, 1, false, IDYES, 0, nullptr},
        {"Del Sel the only node, no", true, 1, false, IDNO, 2, nullptr},
        {"Del Sel the only node, nothing else", false, 1, false, 0, 2, L"At least 1 channel required,\nVW,TH or IPI."},
        {"Del Sel the second node", false, 2, false, 0, 2, nullptr},
        {"Del All, yes", true, 2, true, IDYES, 0, nullptr},
        {"Del All, nothing else", false, 2, true, IDYES, 2, nullptr},
        {"Del All, nothing else, one node", false, 1, true, 0, 2, L"At least one sensor required."},
    };
    CFile marker;
    ASSERT_TRUE(marker.Open(L"\\My Documents\\Morvane\\skinny.ini", CFile::modeCreate | CFile::modeWrite));
    marker.Close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimSettingsFixture f = sim::FixtureVQ3810();
        for (int i : {3, 4})
            f.sensors[i].U8(55, 2); // nodes of two axes
        if (!c.otherChannels)
            f.sensors.erase(f.sensors.begin(), f.sensors.begin() + 3);
        if (c.nodes == 2) {
            f.sensors.push_back(sim::SimSensorRecord(12).U16(53, 10).U8(55, 2));
            f.sensors.push_back(sim::SimSensorRecord(13).U16(53, 10).U8(55, 2));
        }
        ConnectTo(f);
        PickBusTab(4);
        ASSERT_EQ(Entries(Page::IDC_NODE).size(), (size_t)c.nodes);
        ASSERT_TRUE(PickNode(c.nodes - 1));
        const int others = c.otherChannels ? 3 : 0;
        ASSERT_EQ(L().m_DesiredSensors.GetSize(), others);
        platform::test::ClearMessageBoxes();
        m_notices.clear();
        if (c.answer)
            AnswerNextMessageBox(c.answer);
        if (c.notice)
            CatchNotice();
        if (c.all)
            P()->DeleteAllNodes();
        else
            P()->DeleteSelectedNode();
        EXPECT_EQ(BoxTexts().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(m_notices, c.notice ? std::vector<CString>{c.notice} : std::vector<CString>{});
        EXPECT_EQ(Working().GetSize(), c.entriesAfter);
        EXPECT_EQ(L().m_DesiredSensors.GetSize(), others);
        const CLoggerRecord& cur = L().m_CurrentRecord;
        EXPECT_EQ(cur.SensorNumVWT, others);
        EXPECT_EQ(cur.SensorNum, others + c.entriesAfter);
        if (c.all && c.answer == IDYES) {
            EXPECT_EQ(cur.VQBusCurrHighestAddress, c.entriesAfter ? 9 : 0);
        }
        ExpectConsistent();
        DestroyMain();
    }
}

} // namespace
