// The bus sensors pages shown from a simulated VQ3690 (and a VQ3810 with "skinny.ini") read through the readers: the
// node combo, each kind of node with its controls and texts, the entries of a node and the radios that choose them,
// what a store keeps and refuses, and the Modbus node's channel list with its fields.

#include "BusPageTestSupport.h"

#include "ui/tools/DlgModBusNodeCal.h"

using namespace bus_test;
using platform::test::AnswerNextMessageBox;

namespace {

// Node rows of the fixture, in list order: tilt A,B,T; thermistor array; pressure + temperature; Modbus node.
enum { kTiltNode = 0, kThermNode = 1, kPressureNode = 2, kModbusNode = 3 };
// List indexes of the fixture's entries.
enum { kTiltA = 0, kTiltB = 1, kTiltT = 2, kTherm = 3, kPressure = 4, kPressureT = 5, kModbusHead = 6 };

TEST_F(BusPageTest, NodeCombo_EachPageNamesItsNodes)
{
    struct Case {
        double firmware;
        bool modbusPage;
        std::vector<CString> rows;
    };
    const Case cases[] = {
        {3.4, false, {L"1234 A,B,T", L"5 TA", L"7 P,T", L"0 X,V,V"}},
        {3.5, true, {L"1234,A,B,T", L"5,T", L"7,P,T", L"12,M, 4 Flt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        ConnectVQ3690(c.firmware);
        PickBusTab();
        EXPECT_EQ(P()->IsModbusPage(), c.modbusPage);
        EXPECT_EQ(Entries(Page::IDC_NODE), c.rows);
        EXPECT_EQ(Text(Page::IDC_NODE_COUNT), CString(L"4"));
        DestroyMain();
    }
}

TEST_F(BusPageTest, TiltNode_ShowsItsEntriesCalibrationAndDelay)
{
    ConnectVQ3690(3.4);
    PickBusTab();
    EXPECT_EQ(Text(Page::IDC_SERIAL), CString(L"1234"));
    EXPECT_EQ(Text(Page::IDC_NODE_KIND), CString(L"Biaxial"));
    EXPECT_EQ(Text(Page::IDC_NODE_EXTRA), CString(L"+ Temp"));
    EXPECT_EQ(Text(Page::IDC_ENTRY_KIND), CString(L"Axis A"));
    // U carries the shown entry's short name, the others the names of the node's entries.
    EXPECT_EQ(Text(Page::IDC_AXIS_U), CString(L"North"));
    EXPECT_EQ(Text(Page::IDC_AXIS_B), CString(L"East"));
    EXPECT_EQ(Text(Page::IDC_AXIS_T), CString(L"IPI Temp 1"));
    EXPECT_TRUE(Checked(Page::IDC_AXIS_U));
    EXPECT_TRUE(Checked(Page::IDC_ENG));
    EXPECT_NEAR(_wtof(Text(Page::IDC_CAL_FACTOR)), 1.5, 1e-6);
    EXPECT_NEAR(_wtof(Text(Page::IDC_ZERO)), 0.25, 1e-6);
    EXPECT_EQ(Selection(Page::IDC_TYPE), 0); // Distance
    EXPECT_EQ(Entries(Page::IDC_OUTPUT), (std::vector<CString>{L"mm", L"cm", L"m", L"in", L"ft"}));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"mm"));
    EXPECT_EQ(Text(Page::IDC_READ_DELAY), CString(L"12.00"));
    EXPECT_TRUE(Visible(Page::IDC_EXCLUDE) && Visible(Page::IDC_UPDATE) && Visible(Page::IDC_SERIAL));
}

// Which node-type buttons a node offers, by its layout (the VQ3690 offers them; an excluded node shows its box).
TEST_F(BusPageTest, NodeTypeButtons_FollowTheNodeLayout)
{
    sim::SimSettingsFixture f = sim::FixtureVQ3690Bus(3.4);
    // A one-axis tilt node and a pressure node without temperature after the fixture's nodes.
    f.sensors.resize(6);
    f.sensors.push_back(sim::SimSensorRecord(12).U16(53, 40).U8(55, 1).U8(90, 1));
    f.sensors.push_back(sim::SimSensorRecord(18).U8(49, 41).U8(51, 1));
    f.sensorCount = 8;
    f.image.U8(188, 8);
    ConnectTo(f);
    PickBusTab();
    ASSERT_EQ(Entries(Page::IDC_NODE).size(), 5u);
    struct Case {
        int node;
        const wchar_t* uni;
        const wchar_t* uniTmp;
        bool uniOn, uniTmpOn, biOn, biTmpOn, biShown, excluded;
    };
    const Case cases[] = {
        {0, L"Uniaxial", L"Uniaxial + Tmp", true, false, false, false, true, false},  // A, B, T
        {3, L"Uniaxial", L"Uniaxial + Tmp", false, true, true, true, true, true},     // A alone, excluded
        {2, L"Pressure", L"Pressure + Tmp", true, false, false, false, false, false}, // pressure + temperature
        {4, L"Pressure", L"Pressure + Tmp", false, true, false, false, false, false}, // pressure alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        ASSERT_TRUE(PickNode(c.node));
        EXPECT_EQ(Text(Page::IDC_UNIAXIAL), CString(c.uni));
        EXPECT_EQ(Text(Page::IDC_UNI_TMP), CString(c.uniTmp));
        EXPECT_EQ(Enabled(Page::IDC_UNIAXIAL), c.uniOn);
        EXPECT_EQ(Enabled(Page::IDC_UNI_TMP), c.uniTmpOn);
        EXPECT_EQ(Enabled(Page::IDC_BIAXIAL), c.biOn);
        EXPECT_EQ(Enabled(Page::IDC_BI_TMP), c.biTmpOn);
        EXPECT_EQ(Visible(Page::IDC_BIAXIAL), c.biShown);
        EXPECT_EQ(Checked(Page::IDC_EXCLUDE), c.excluded);
    }
}

TEST_F(BusPageTest, ThermistorArray_ShowsHeadLengthAndPositionInsteadOfTheLayouts)
{
    ConnectVQ3690(3.4);
    PickBusTab();
    ASSERT_TRUE(PickNode(kThermNode));
    EXPECT_FALSE(Visible(Page::IDC_UNIAXIAL) || Visible(Page::IDC_BIAXIAL));
    EXPECT_TRUE(Visible(Page::IDC_HEAD_LENGTH) && Visible(Page::IDC_SENSOR_POS));
    EXPECT_EQ(Text(Page::IDC_HEAD_LENGTH), CString(L"2.25"));
    EXPECT_EQ(Text(Page::IDC_SENSOR_POS), CString(L"3.75")); // position 1.5 below a head of 2.25
    EXPECT_EQ(Text(Page::IDC_ENTRY_KIND), CString(L"TH ARR"));
    EXPECT_EQ(Text(Page::IDC_AXIS_U), CString(L"Thermarray"));
    EXPECT_TRUE(Visible(Page::IDC_TEMP_UNITS));
    EXPECT_FALSE(Visible(Page::IDC_CAL_FACTOR));
    EXPECT_EQ(Text(Page::IDC_READ_DELAY), CString(L"0.30")); // not set: an array reads after 0.30 s
}

// The delay the page shows for a code the logger keeps, and the code a typed delay becomes.
TEST_F(BusPageTest, ReadingDelay_CodesShownAndStored)
{
    ConnectVQ3690(3.4);
    PickBusTab();
    struct Shown {
        int entry, code;
        const wchar_t* text;
    };
    const Shown shown[] = {{kTiltA, 0, L"0.10"},    {kTiltA, 255, L"0.10"}, {kTherm, 0, L"0.30"},
                           {kTherm, 255, L"0.30"},  {kTiltA, 1, L"0.05"},   {kTiltA, 240, L"12.00"},
                           {kTiltA, 241, L"16.00"}, {kTiltA, 254, L"68.00"}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.code);
        PickLogging();
        Entry(s.entry).ReadingDelay = static_cast<BYTE>(s.code);
        const int node = s.entry == kTiltA ? kTiltNode : kThermNode;
        L().m_CurrentRecord.m_bSensorPageVisited = 1;
        PickBusTab();
        ASSERT_TRUE(PickNode(node));
        EXPECT_EQ(Text(Page::IDC_READ_DELAY), CString(s.text));
        ASSERT_TRUE(PickNode(node == kTiltNode ? kThermNode : kTiltNode));
    }

    struct Stored {
        const wchar_t* typed;
        int code; ///< -1: refused, the code stays
    };
    const Stored stored[] = {{L"12", 240}, {L"12.5", 240}, {L"16", 241},   {L"68", 254},
                             {L"0.35", 6}, {L"0", 0},      {L"68.01", -1}, {L"-1", -1}};
    for (const Stored& s : stored) {
        SCOPED_TRACE(CString(s.typed).ToUtf8());
        ASSERT_TRUE(PickNode(kTiltNode));
        Entry(kTiltA).ReadingDelay = 77;
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Type(Page::IDC_READ_DELAY, s.typed));
        ASSERT_TRUE(PickNode(kThermNode)); // the shown node is stored before the page leaves it
        EXPECT_EQ(Entry(kTiltA).ReadingDelay, s.code < 0 ? 77 : s.code);
        if (s.code < 0) {
            EXPECT_EQ(BoxTexts(),
                      (std::vector<CString>{L"Invalid Reading Delay value.\nEnter value between 0 and 68 seconds."}));
        }
    }
}

// A refused field leaves the entry as it was and stops Apply: nothing is written with the old values.
TEST_F(BusPageTest, RefusedFields_StopApplyAndChangeNothing)
{
    ConnectVQ3690(3.4);
    PickBusTab();
    struct Case {
        int id;
        const wchar_t* typed;
        const wchar_t* notice;
    };
    const Case cases[] = {
        {Page::IDC_SERIAL, L"70000", L"Serial number out of range. (0 - 65535)"},
        {Page::IDC_SERIAL, L"-1", L"Serial number out of range. (0 - 65535)"},
        {Page::IDC_CAL_FACTOR, L"20000000", L"Calibration Factor BM out of range."},
        {Page::IDC_ZERO, L"-20000000", L"Zero Readong CZ out of range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        ASSERT_TRUE(PickNode(kThermNode));
        ASSERT_TRUE(PickNode(kTiltNode));
        const CSensorRecord before = Entry(kTiltA);
        ASSERT_TRUE(Type(Page::IDC_READ_DELAY, L"3"));
        ASSERT_TRUE(Type(c.id, c.typed));
        m_notices.clear();
        CatchNotice();
        CatchNotice();
        ASSERT_TRUE(Click(Page::IDC_APPLY));
        EXPECT_EQ(m_notices, (std::vector<CString>{c.notice, L"Error saving settings from current screen"}));
        EXPECT_FALSE(L().IsRequestPending());
        EXPECT_EQ(Entry(kTiltA).SensorSerial, before.SensorSerial);
        EXPECT_EQ(Entry(kTiltA).ReadingDelay, before.ReadingDelay);
        EXPECT_EQ(Entry(kTiltA).m_Calibration.LinearCal, before.m_Calibration.LinearCal);
        EXPECT_EQ(Entry(kTiltA).m_Calibration.LinearZero, before.m_Calibration.LinearZero);
    }
}

// What each radio shows and that the entry left keeps its edits; leaving the tab and coming back keeps the entry.
TEST_F(BusPageTest, AxisRadios_ShowTheirEntryAndStoreTheOneLeft)
{
    ConnectVQ3690(3.4);
    PickBusTab();
    ASSERT_TRUE(Type(Page::IDC_CAL_FACTOR, L"2.5"));
    ASSERT_TRUE(Click(Page::IDC_AXIS_B));
    EXPECT_EQ(P()->Sensor(), kTiltB);
    EXPECT_EQ(Entry(kTiltA).m_Calibration.LinearCal, 2.5f);
    EXPECT_EQ(Text(Page::IDC_ENTRY_KIND), CString(L"Axis B"));
    EXPECT_NEAR(_wtof(Text(Page::IDC_ZERO)), -0.5, 1e-6);
    ASSERT_TRUE(Click(Page::IDC_AXIS_T));
    EXPECT_EQ(P()->Sensor(), kTiltT); // the node's last entry
    EXPECT_EQ(Text(Page::IDC_ENTRY_KIND), CString(L"IPI T"));
    EXPECT_TRUE(Visible(Page::IDC_TEMP_UNITS));
    EXPECT_FALSE(Visible(Page::IDC_CAL_FACTOR));
    PickLogging();
    PickBusTab();
    EXPECT_EQ(P()->Sensor(), kTiltT);
    EXPECT_TRUE(Checked(Page::IDC_AXIS_T));
    EXPECT_EQ(Text(Page::IDC_ENTRY_KIND), CString(L"IPI T"));

    // A pressure node with temperature: T is its second entry.
    ASSERT_TRUE(PickNode(kPressureNode));
    EXPECT_EQ(Text(Page::IDC_ENTRY_KIND), CString(L"PSI"));
    EXPECT_EQ(Selection(Page::IDC_RANGE), 1);  // "1.2 m"
    EXPECT_EQ(Selection(Page::IDC_OUTPUT), 1); // psi
    ASSERT_TRUE(Click(Page::IDC_AXIS_T));
    EXPECT_EQ(P()->Sensor(), kPressureT);
}

// A unit family the firmware cannot convert is shown reset; the entry changes only when it is stored.
TEST_F(BusPageTest, UnsupportedUnits_ShownResetAndStoredOnlyByTheStore)
{
    ConnectVQ3690(3.4);
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"unsup";
    Entry(kTiltB).m_Calibration.UnitsType = UNITS_CUSTOM;
    Entry(kTiltB).m_Calibration.EnableEng = 1;
    PickBusTab();
    ASSERT_TRUE(Click(Page::IDC_AXIS_B));
    EXPECT_EQ(BoxTexts().back(), CString(L"Units unsupported in this firmware."));
    EXPECT_FALSE(Checked(Page::IDC_ENG));
    EXPECT_EQ(Entries(Page::IDC_TYPE), (std::vector<CString>{L"Distance", L"Incline"}));
    EXPECT_EQ(Entry(kTiltB).m_Calibration.UnitsType, UNITS_CUSTOM); // shown, not stored
    EXPECT_EQ(Entry(kTiltB).m_Calibration.EnableEng, 1);
    ASSERT_TRUE(Click(Page::IDC_AXIS_U));
    EXPECT_EQ(Entry(kTiltB).m_Calibration.UnitsType, UNITS_DISTANCE);
    EXPECT_EQ(Entry(kTiltB).m_Calibration.EnableEng, 0);
}

// While the worker may use the lists the page stores nothing and stays on the node shown.
TEST_F(BusPageTest, WorkerBusy_NothingStoredAndTheNodeStays)
{
    ConnectVQ3690(3.4);
    PickBusTab();
    ASSERT_TRUE(Type(Page::IDC_SERIAL, L"99"));
    L().m_CurrentRecord.m_bLoggerReady = 0;
    CatchNotice();
    ASSERT_TRUE(PickNode(kThermNode));
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Communication in progress.\nPlease wait..."}));
    EXPECT_EQ(P()->Node(), kTiltNode);
    EXPECT_EQ(Selection(Page::IDC_NODE), kTiltNode);
    EXPECT_EQ(Entry(kTiltA).SensorSerial, 1234);
    CatchNotice();
    ASSERT_TRUE(Click(Page::IDC_APPLY));
    EXPECT_EQ(Entry(kTiltA).SensorSerial, 1234);
    L().m_CurrentRecord.m_bLoggerReady = 1;
    EXPECT_EQ(Text(Page::IDC_SERIAL), CString(L"99")); // the typed value waits in the edit
}

// What Eng, the unit type and the output unit leave stored, and what they offer while the user chooses.
TEST_F(BusPageTest, UnitControls_DecideWhatTheTiltEntryStores)
{
    ConnectVQ3690(3.4);
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"kPa";
    PickBusTab();
    struct Case {
        const char* name;
        bool eng;
        int typeRow, outputRow;
        int unitsType, unitsOutput;
        float offset;
        bool calibrationOn;
    };
    const Case cases[] = {
        {"eng off: distance, unit 0, no offset", false, 1, 2, UNITS_DISTANCE, 0, 0.0f, true},
        {"distance in cm", true, 0, 1, UNITS_DISTANCE, 1, 2.5f, true},
        {"incline in mm/m: no calibration", true, 1, 3, UNITS_INCLINE, 3, 2.5f, false},
        {"custom: its one unit", true, 2, 0, UNITS_CUSTOM, 0, 2.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PickNode(kTiltNode));
        if (Checked(Page::IDC_ENG) != c.eng) {
            ASSERT_TRUE(Click(Page::IDC_ENG));
        }
        if (c.eng) { // without Eng the unit controls are off
            ASSERT_TRUE(platform::test::Pick(P(), Page::IDC_TYPE, c.typeRow));
            ASSERT_TRUE(platform::test::Pick(P(), Page::IDC_OUTPUT, c.outputRow));
            EXPECT_EQ(Enabled(Page::IDC_CAL_FACTOR), c.calibrationOn);
        } else {
            EXPECT_FALSE(Enabled(Page::IDC_TYPE) || Enabled(Page::IDC_OUTPUT));
        }
        if (Enabled(Page::IDC_OFFSET)) {
            ASSERT_TRUE(Type(Page::IDC_OFFSET, L"2.5"));
        }
        ASSERT_TRUE(PickNode(kThermNode));
        const CCalibrationRecord& cal = Entry(kTiltA).m_Calibration;
        EXPECT_EQ(cal.EnableEng, c.eng ? 1 : 0);
        EXPECT_EQ(cal.EnableUnits, c.eng ? 1 : 0);
        EXPECT_EQ(cal.UnitsType, c.unitsType);
        EXPECT_EQ(cal.UnitsInput, 2);
        EXPECT_EQ(cal.UnitsOutput, c.unitsOutput);
        EXPECT_FLOAT_EQ(cal.UnitsOffset, c.offset);
    }
}

// "Incr S/N" is the program's one option for both bus pages; the display decimals go to the entry shown.
TEST_F(BusPageTest, IncrSerialAndDisplayFormat_KeptWhereTheyBelong)
{
    ConnectVQ3690(3.4);
    PickBusTab();
    ASSERT_TRUE(Click(Page::IDC_INCR_SERIAL));
    EXPECT_EQ(m_app->m_settings.IncrementSerialIPInodeCopy, (DWORD)(Checked(Page::IDC_INCR_SERIAL) ? 1 : 0));
    const DWORD option = m_app->m_settings.IncrementSerialIPInodeCopy;
    PickLogging();
    PickBusTab();
    EXPECT_EQ(Checked(Page::IDC_INCR_SERIAL), option != 0);

    ASSERT_TRUE(Click(Page::IDC_AXIS_B));
    const int digitsA = Entry(kTiltA).m_LoggerDisplayDigits;
    const int digitsB = Entry(kTiltB).m_LoggerDisplayDigits;
    for (int result : {IDCANCEL, IDOK}) {
        platform::test::OnNextModal([result](CWnd* dlg) {
            EXPECT_TRUE(platform::test::Click(dlg, precision_dialog::IDC_SCIENTIFIC));
            EXPECT_TRUE(platform::test::Type(dlg, precision_dialog::IDC_DIGITS, L"4"));
            platform::test::Click(dlg, result);
        });
        ASSERT_TRUE(Click(Page::IDC_DISP_FORMAT));
        EXPECT_EQ(Entry(kTiltB).m_LoggerDisplayDigits, result == IDOK ? 4 : digitsB);
    }
    EXPECT_EQ(Entry(kTiltB).m_LoggerDisplayMode, 3);
    EXPECT_EQ(Entry(kTiltA).m_LoggerDisplayDigits, digitsA);
}

// ---- The Modbus page ----------------------------------------------------------------------------------------------

TEST_F(BusPageTest, ModbusNode_ShowsItsChannelListAndFields)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    ASSERT_TRUE(PickNode(kModbusNode));
    ASSERT_TRUE(Visible(Page::IDC_MODBUS_LIST));
    ASSERT_EQ(List()->GetItemCount(), 4);
    const wchar_t* labels[] = {L"Float 1", L"Flow", L"Level", L"Float 4"};
    for (int r = 0; r < 4; ++r) {
        CString number;
        number.Format(L"%d", r + 1);
        EXPECT_EQ(Cell(r, 0), number);
        EXPECT_EQ(Cell(r, 1), CString(L"12"));
        EXPECT_EQ(Cell(r, 2), CString(L"Float "));
        EXPECT_EQ(Cell(r, 3), CString(labels[r]));
    }
    EXPECT_EQ(Text(Page::IDC_START), CString(L"100"));
    EXPECT_EQ(Text(Page::IDC_FUNCTION), CString(L"4"));
    EXPECT_EQ(Text(Page::IDC_TRIES), CString(L"3"));
    EXPECT_EQ(Text(Page::IDC_TIMEOUT), CString(L"0.50"));
    EXPECT_EQ(Text(Page::IDC_ENTRY_KIND), CString(L"MBUS"));
    EXPECT_EQ(Text(Page::IDC_NODE_KIND), CString(L"ModBus"));
    EXPECT_EQ(Text(Page::IDC_NODE_EXTRA), CString(L"M, 4 Flts"));
    EXPECT_EQ(Text(Page::IDC_UNIAXIAL), CString(L"Make Int"));
    EXPECT_EQ(Text(Page::IDC_BI_TMP), CString(L"Add Snsr"));
    EXPECT_FALSE(Enabled(Page::IDC_BIAXIAL)); // "Del Snsr" waits for a channel row
    EXPECT_FALSE(Visible(Page::IDC_AXIS_U) || Visible(Page::IDC_READ_DELAY) || Visible(Page::IDC_CAL_FACTOR));
    ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 2));
    EXPECT_TRUE(Enabled(Page::IDC_BIAXIAL));
    ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 0));
    EXPECT_FALSE(Enabled(Page::IDC_BIAXIAL));

    // Back on a tilt node the buttons are the layouts again and the list is gone.
    ASSERT_TRUE(PickNode(kTiltNode));
    EXPECT_EQ(Text(Page::IDC_UNIAXIAL), CString(L"Uniaxial"));
    EXPECT_EQ(Text(Page::IDC_BIAXIAL), CString(L"Biaxial"));
    EXPECT_FALSE(Visible(Page::IDC_MODBUS_LIST));
}

// The node's fields go into its head whatever row is selected; a label cell goes to the entry of its own row.
TEST_F(BusPageTest, ModbusStore_FieldsToTheHeadLabelsToTheirRows)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    ASSERT_TRUE(PickNode(kModbusNode));
    ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 1));
    List()->SetItemText(1, 3, L"Discharge-North-Upper"); // typed into row 1's Label cell
    ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 2));
    EXPECT_EQ(Entry(kModbusHead + 1).SensorLabel, CString(L"Discharge-North"));
    List()->SetItemText(2, 3, L""); // an emptied cell keeps the label
    ASSERT_TRUE(Type(Page::IDC_START, L"200"));
    ASSERT_TRUE(Type(Page::IDC_TRIES, L"7"));
    ASSERT_TRUE(PickNode(kTiltNode));
    EXPECT_EQ(Entry(kModbusHead).ModBusOffset, 200);
    EXPECT_EQ(Entry(kModbusHead).ModBusTries, 7);
    EXPECT_EQ(Entry(kModbusHead + 2).ModBusOffset, 0); // the selected row's own entry is no head
    EXPECT_EQ(Entry(kModbusHead + 2).SensorLabel, CString(L"Level"));
}

TEST_F(BusPageTest, ModbusFields_LimitsKeptAndRefused)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    struct Case {
        const wchar_t *start, *function, *tries, *timeout;
        const wchar_t* notice; ///< null: stored
    };
    const Case cases[] = {
        {L"65535", L"255", L"0", L"1.0", nullptr},
        {L"0", L"x", L"255", L"0", nullptr}, // no digits: 0
        {L"65536", L"3", L"2", L"0.5", L"Modbus Start out of range. (0 - 65535)"},
        {L"10", L"256", L"2", L"0.5", L"Modbus Function out of range. (0 - 255)"},
        {L"10", L"3", L"-1", L"0.5", L"Modbus Tries out of range. (0 - 255)"},
        {L"10", L"3", L"2", L"1.01", L"Modbus Timeout out of range. (0 - 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.start).ToUtf8() + " " + CString(c.timeout).ToUtf8());
        ASSERT_TRUE(PickNode(kModbusNode));
        const CSensorRecord before = Entry(kModbusHead);
        ASSERT_TRUE(Type(Page::IDC_START, c.start));
        ASSERT_TRUE(Type(Page::IDC_FUNCTION, c.function));
        ASSERT_TRUE(Type(Page::IDC_TRIES, c.tries));
        ASSERT_TRUE(Type(Page::IDC_TIMEOUT, c.timeout));
        m_notices.clear();
        if (c.notice) {
            CatchNotice();
            CatchNotice();
            ASSERT_TRUE(Click(Page::IDC_APPLY));
            EXPECT_EQ(m_notices, (std::vector<CString>{c.notice, L"Error saving settings from current screen"}));
            EXPECT_EQ(Entry(kModbusHead).ModBusOffset, before.ModBusOffset);
            EXPECT_EQ(Entry(kModbusHead).ModBusFunctionCode, before.ModBusFunctionCode);
            EXPECT_EQ(Entry(kModbusHead).ModBusTries, before.ModBusTries);
            EXPECT_EQ(Entry(kModbusHead).ModBusTimeout, before.ModBusTimeout);
        } else {
            ASSERT_TRUE(PickNode(kTiltNode));
            EXPECT_TRUE(m_notices.empty());
            EXPECT_EQ(Entry(kModbusHead).ModBusOffset, _wtoi(c.start));
            EXPECT_EQ(Entry(kModbusHead).ModBusFunctionCode, _wtoi(c.function));
            EXPECT_EQ(Entry(kModbusHead).ModBusTries, _wtoi(c.tries));
            EXPECT_FLOAT_EQ(Entry(kModbusHead).ModBusTimeout, (float)_wtof(c.timeout));
        }
    }
}

// Cal calibrates the selected channel in place; the Type cell then names its output unit.
TEST_F(BusPageTest, ModbusCal_CalibratesTheSelectedChannel)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    ASSERT_TRUE(PickNode(kModbusNode));
    ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 2));
    platform::test::OnNextModal([](CWnd* dlg) {
        EXPECT_EQ(platform::test::Text(dlg, CDlgModBusNodeCal::IDC_LABEL), CString(L"Level"));
        platform::test::Click(dlg, CDlgModBusNodeCal::IDC_ENG);
        platform::test::Type(dlg, CDlgModBusNodeCal::IDC_CAL_FACTOR, L"0.125");
        platform::test::Type(dlg, CDlgModBusNodeCal::IDC_ZERO, L"20000000");
        platform::test::OnNextModal([](CWnd* box) { platform::test::Click(box, IDCANCEL); }); // the range notice
        platform::test::Click(dlg, IDOK);
        platform::test::Type(dlg, CDlgModBusNodeCal::IDC_ZERO, L"-3");
        platform::test::Pick(dlg, CDlgModBusNodeCal::IDC_TYPE, 1);   // Distance
        platform::test::Pick(dlg, CDlgModBusNodeCal::IDC_OUTPUT, 2); // m
        platform::test::Click(dlg, IDOK);
    });
    ASSERT_TRUE(Click(Page::IDC_CAL));
    const CCalibrationRecord& cal = Entry(kModbusHead + 2).m_Calibration;
    EXPECT_EQ(cal.EnableEng, 1);
    EXPECT_FLOAT_EQ(cal.LinearCal, 0.125f);
    EXPECT_FLOAT_EQ(cal.LinearZero, -3.0f);
    EXPECT_EQ(cal.UnitsType, UNITS_DISTANCE);
    EXPECT_EQ(cal.UnitsOutput, 2);
    EXPECT_EQ(Cell(2, 2), CString(L"m"));
    EXPECT_EQ(Cell(1, 2), CString(L"Float "));
}

// ---- The VQ3810 ---------------------------------------------------------------------------------------------------

// With "skinny.ini" the VQ3810 shows its tilt nodes on "IPI"; they are written with its vibrating-wire page.
TEST_F(BusPageTest, VQ3810_ShowsTheNodesReadOnly)
{
    CreateDirectory(L"\\My Documents", nullptr);
    CreateDirectory(L"\\My Documents\\Morvane", nullptr);
    CFile marker;
    ASSERT_TRUE(marker.Open(L"\\My Documents\\Morvane\\skinny.ini", CFile::modeCreate | CFile::modeWrite));
    marker.Close();
    sim::SimSettingsFixture f = sim::FixtureVQ3810();
    for (int i : {3, 4})
        f.sensors[i].U8(55, 2); // one node of two axes
    ConnectTo(f);
    ASSERT_EQ(TabCaptions(), (std::vector<CString>{L"Status", L"Monitor", L"Logging", L"VWT", L"IPI", L"Exit"}));
    PickBusTab(4);
    EXPECT_FALSE(P()->IsModbusPage());
    EXPECT_EQ(Entries(Page::IDC_NODE), (std::vector<CString>{L"9 A,B"}));
    for (int id : {Page::IDC_UNIAXIAL, Page::IDC_UNI_TMP, Page::IDC_BIAXIAL, Page::IDC_BI_TMP, Page::IDC_APPLY,
                   Page::IDC_ADD, Page::IDC_COPY})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {Page::IDC_SERIAL, Page::IDC_UPDATE, Page::IDC_EXCLUDE, Page::IDC_HEAD_LENGTH})
        EXPECT_FALSE(Visible(id)) << id;
    EXPECT_TRUE(Visible(Page::IDC_AXIS_U) && Visible(Page::IDC_AXIS_B) && Visible(Page::IDC_READ_DELAY));
    EXPECT_EQ(Text(Page::IDC_NODE_KIND), CString(L"Biaxial"));
}

// ---- Pictures -----------------------------------------------------------------------------------------------------

TEST_F(BusPageTest, Pictures_TiltThermistorArrayAndModbusNode_BothScreens)
{
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "240x320" : "480x640";
        ConnectVQ3690(3.5);
        PickBusTab();
        Picture(m_main.get(), ("bus_tilt_" + screen).c_str());
        ASSERT_TRUE(PickNode(kThermNode));
        Picture(m_main.get(), ("bus_thermarray_" + screen).c_str());
        ASSERT_TRUE(PickNode(kModbusNode));
        ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 1));
        Picture(m_main.get(), ("bus_modbus_" + screen).c_str());
    });
}

} // namespace
