// The vibrating-wire sensors page through the main dialog, as a user taps it: what a sensor shows, how the controls
// are stored back (and refused), the unsaved-changes notice, list editing within the logger's limits, Apply with its
// questions and the posted write, the .cfg files, the tool and conversion buttons, and pictures of both screens.

#include "SensorsPageTestSupport.h"

#include <fstream>
#include <sstream>

#include "persist/ConfigFile.h"

using namespace sensors_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

// ---- Display and store ---------------------------------------------------------------------------------------

TEST_F(SensorsPageTest, Reload_ListsTheWorkingSensors_VWAndThermistorShowTheirOwnControls)
{
    // The last two sensors have empty labels, so the list must fall back to a name by kind, "VW
    // Sensor" or "TH Sensor", while the first two show their own text.
    Connect(DEVICE_VQ3520, {VW(L"Pile 1"), TH(L"Air", 3), VW(L""), TH(L"")});
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"Pile 1", L"Air", L"VW Sensor", L"TH Sensor"}));
    EXPECT_EQ(Text(Page::IDC_KIND), CString(L"VW"));
    EXPECT_EQ(Text(Page::IDC_NUMBER), CString(L"1"));
    EXPECT_TRUE(Visible(Page::IDC_CAL_FACTOR));
    EXPECT_FALSE(Visible(Page::IDC_FAHRENHEIT));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"kPa"));
    // The dashes are what the field shows without a time, so anything else proves that a
    // configuration time was filled in.
    EXPECT_NE(Text(Page::IDC_CONFIG_TIME), CString(L"- - -"));

    // Index 1 is the thermistor "Air". The visible controls must swap to the thermistor's set, and
    // the 3 given to TH must come back as the selected thermistor type.
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 1));
    EXPECT_EQ(Text(Page::IDC_KIND), CString(L"TH"));
    EXPECT_TRUE(Visible(Page::IDC_THERM_TYPE));
    EXPECT_TRUE(Visible(Page::IDC_FAHRENHEIT));
    EXPECT_FALSE(Visible(Page::IDC_CAL_FACTOR));
    EXPECT_FALSE(Visible(Page::IDC_SWEEP));
    EXPECT_EQ(Selection(Page::IDC_THERM_TYPE), 3);
    // Moving on stored the first sensor with its own label.
    EXPECT_EQ(Working()[0]->SensorLabel, CString(L"Pile 1"));
    // The store that runs on a change of selection must go to the sensor being left. If it used
    // the new index, "Pile 1" would land here.
    EXPECT_EQ(Working()[1]->SensorLabel, CString(L"Air"));
}

TEST_F(SensorsPageTest, Store_LinkToTheSecondThermistorIsListIndexThree)
{
    // The thermistors stand at places 1 and 3 of the working list, so an entry's place in the link
    // list differs from the sensor's place in the working list.
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2"), TH(L"T2")});
    // The link list holds just the thermistors, each with its zero-based place in the working list
    // before the label.
    EXPECT_EQ(Entries(Page::IDC_LINKED), (std::vector<CString>{L"1 T1", L"3 T2"}));
    // A click toggles the box, so it is clicked only when it is off. Clicking regardless could
    // switch compensation off.
    if (!Checked(Page::IDC_TEMP_COMP)) {
        ASSERT_TRUE(Click(P(), Page::IDC_TEMP_COMP));
    }
    ASSERT_TRUE(Pick(P(), Page::IDC_LINKED, 1));
    // Showing another sensor is what stores the first one; until then the choice lives in the
    // controls. Entry 1 of the link list must be stored as working index 3, not as 1.
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 2));
    EXPECT_EQ(Working()[0]->LinkedChannel, 3);
    EXPECT_EQ(Working()[0]->m_Calibration.EnableTemp, 1);
    // The way back: LinkedChannel 3 has to be turned into entry 1 of the link list again when the
    // sensor is shown.
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 0));
    EXPECT_EQ(Selection(Page::IDC_LINKED), 1);
}

TEST_F(SensorsPageTest, Store_SweepItemStoresLetterCodeAndTheStandardSweep)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    ASSERT_TRUE(Pick(P(), Page::IDC_SWEEP, 1)); // Long Strain Gauge
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0352"));
    // Leaving the sensor stores it. The item picked above was 1, which becomes letter C, command
    // "VW C" and SweepType 2, one more than the item.
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 1));
    const CSensorRecord& s = *Working()[0];
    EXPECT_EQ(s.m_SweepLetter, 'C');
    EXPECT_EQ(s.SweepType, 2);
    EXPECT_EQ(s.m_SweepCommand, CString(L"VW C"));
    // The expected frequencies come from the logger's own preset table rather than from literals,
    // so the test checks which preset was copied and survives a change of its values.
    const CSweepRecord& c = L().m_sweepPresets[1];
    EXPECT_EQ(s.m_CurrentSweep.vwFreq1, c.vwFreq1);
    EXPECT_EQ(s.m_CurrentSweep.vwFreq2, c.vwFreq2);
    EXPECT_EQ(s.m_CurrentSweep.Decrement, c.Decrement);
    EXPECT_FLOAT_EQ(s.m_Calibration.LinearCal, 0.0352f);
}

// A refused store leaves the sensor exactly as it was: the checks come before any field is written.
TEST_F(SensorsPageTest, Store_RefusedValuesLeaveTheSensorAsItWas)
{
    // Each case sets one of the two flags, so each refusal is reached on its own; box is the
    // message expected first.
    struct Case {
        const char* name;
        bool undefinedSweep;
        bool compensationNo;
        const wchar_t* box;
    } cases[] = {
        {"undefined sweep", true, false, L"The VW Sensor Type is invalid. Please modify your selection."},
        {"compensation question answered No", false, true,
         L"Temperature compensation sensor is not selected for sensor 1.\nClick \"Yes\" to disable temperature "
         L"compensation.\nClick \"No\" to go back and correct."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither sensor is a thermistor, so once compensation is switched on there is nothing to
        // link to, and the question has to come.
        Connect(DEVICE_VQ3520, {VW(L"P1", -0.0125f), VW(L"P2")});
        // This has to be a copy: the record in the working list is the very one that a partial
        // store would change.
        const CSensorRecord before(*Working()[0]);
        // This value is acceptable by itself. It is typed so that a store which wrote the factor
        // before reaching the failing check would show up as 9.5 instead of -0.0125.
        ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"9.5"));
        if (c.compensationNo) {
            ASSERT_TRUE(Click(P(), Page::IDC_TEMP_COMP)); // on, no thermistor to choose
            AnswerNextMessageBox(IDNO);
        }
        // A second acceptable edit, for the same purpose as the factor: EnableUnits must keep its
        // old value too.
        ASSERT_TRUE(Click(P(), Page::IDC_UNITS)); // off
        if (c.undefinedSweep) {
            ASSERT_TRUE(Pick(P(), Page::IDC_SWEEP, Page::SWEEP_ITEM_UNDEFINED));
        }
        platform::test::ClearMessageBoxes();
        AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
        ASSERT_FALSE(BoxTexts().empty());
        // The specific reason is shown first and the general "Settings error." last, so front and
        // back look at two different boxes in both cases.
        EXPECT_EQ(BoxTexts().front(), CString(c.box));
        EXPECT_EQ(BoxTexts().back(), CString(L"Settings error."));
        const CSensorRecord& after = *Working()[0];
        EXPECT_FLOAT_EQ(after.m_Calibration.LinearCal, before.m_Calibration.LinearCal);
        EXPECT_EQ(after.m_Calibration.EnableUnits, before.m_Calibration.EnableUnits);
        EXPECT_EQ(after.m_Calibration.EnableTemp, before.m_Calibration.EnableTemp);
        EXPECT_EQ(after.SweepType, before.SweepType);
        // A refused store must also stop Apply itself, so no write may be waiting for the worker.
        EXPECT_FALSE(L().IsRequestPending());
        DestroyMain();
    }
}

// ---- Unsaved changes -------------------------------------------------------------------------------------------

TEST_F(SensorsPageTest, LeavingThePage_NoticeOnlyForComparedFields)
{
    // An edit of 0 stands for typing nothing. The two factor cases fix the fact that changing
    // either factor alone raises no notice, while the initial temperature, the offset and the
    // label do.
    struct Case {
        const char* name;
        int edit;
        const wchar_t* text;
        bool notice;
    } cases[] = {
        {"nothing changed", 0, nullptr, false},
        {"only the gauge factor", Page::IDC_CAL_FACTOR, L"0.5", false},
        {"only the temperature factor", Page::IDC_TEMP_CAL, L"1.5", false},
        {"the initial temperature", Page::IDC_INIT, L"30", true},
        {"the offset", Page::IDC_OFFSET, L"2.5", true},
        {"the label", Page::IDC_SENSOR, L"NorthPile", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
        if (c.edit) {
            ASSERT_TRUE(Type(P(), c.edit, c.text));
        }
        // The handler is set up before the page is left, because the notice opens during the
        // switch to the status page.
        ListenForNotice(c.notice);
        PickStatus();
        // A script still waiting here would mean that an expected notice did not open.
        EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
        ASSERT_EQ(m_notices.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(m_notices[0], CString(L"You have made changes to sensor configuration.\nChanges will be lost "
                                            L"unless saved or uploaded"));
            // Again on the next leave, until Apply.
            PickSensors();
            // The first notice used up its handler, so a new one is needed for the second leave.
            // m_notices keeps growing, which is why the count below is 2.
            CatchNotice();
            PickStatus();
            EXPECT_EQ(m_notices.size(), 2u);
        }
        DestroyMain();
    }
}

TEST_F(SensorsPageTest, ListsDiffer_CountAlwaysCounts)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2")});
    EXPECT_EQ(P()->SensorListsDiffer(), 0);
    // The list holds plain pointers and RemoveAt drops just the pointer, so the record is deleted
    // first. Editing the list directly goes round the page, which leaves the comparison as the one
    // thing under test.
    delete Working()[2];
    Working().RemoveAt(2);
    // Two working sensors are compared with three as read. A loop over the shorter list would find
    // two equal pairs and report 0, so the count has to be compared as well.
    EXPECT_EQ(P()->SensorListsDiffer(), 1); // the start still matches
}

// ---- List editing ------------------------------------------------------------------------------------------------

TEST_F(SensorsPageTest, Limits_PerModelCountAndOperation)
{
    // A command of 0 means that the button acts by itself; otherwise the button opens a menu and
    // command is the item to choose. The full lists stand exactly at their maximum and the short
    // ones exactly at the minimum of 2, where one more step must be refused.
    struct Case {
        const char* name;
        int type;
        int count;
        int max;
        int button;
        UINT command;
        const wchar_t* notice;
        int countAfter;
    } cases[] = {
        {"VQ3520 full: add", DEVICE_VQ3520, 10, 10, Page::IDC_ADD, Page::ID_ADD_VW, L"10 sensors maximum.", 10},
        {"VQ3520 full: insert", DEVICE_VQ3520, 10, 10, Page::IDC_ADD, Page::ID_INS_TEMP, L"10 sensors maximum.", 10},
        {"VQ3520 full: copy", DEVICE_VQ3520, 10, 10, Page::IDC_ADD, Page::ID_NEW_COPY, L"10 sensors maximum.", 10},
        {"VQ3520 two: delete", DEVICE_VQ3520, 2, 10, Page::IDC_DELETE, 0, L"At least 2 sensors required.", 2},
        {"VQ3520B two: remove all", DEVICE_VQ3520B, 2, 10, Page::IDC_REMOVE_MENU, Page::ID_REMOVE_ALL,
         L"At least 2 sensors required.", 2},
        {"VQ3460 full", DEVICE_VQ3460, 40, 40, Page::IDC_ADD, Page::ID_ADD_TEMP, L"40 sensors maximum.", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Even places get a gauge and odd places a thermistor, so the lists of two hold one of
        // each.
        std::vector<CSensorRecord*> list;
        for (int i = 0; i < c.count; ++i)
            list.push_back(i % 2 ? TH(L"T") : VW(L"P"));
        Connect(c.type, list, c.max);
        ListenForNotice();
        AnswerNextMessageBox(IDYES); // the remove-all question, where it is asked
        if (c.command) {
            ASSERT_TRUE(Menu(c.button, c.command));
        } else {
            ASSERT_TRUE(Click(P(), c.button));
        }
        ASSERT_EQ(m_notices.size(), 1u);
        EXPECT_EQ(m_notices[0], CString(c.notice));
        // The notice alone does not prove a refusal: the list must also have kept its length.
        EXPECT_EQ((int)Working().GetSize(), c.countAfter);
        DestroyMain();
    }
}

TEST_F(SensorsPageTest, Delete_AsksAndKeepsTheLinksOnTheirThermistors)
{
    // P1 is linked to place 3, which is "T1". Deleting P2 at place 1 moves T1 down to place 2, so
    // the link must go from 3 to 2; left at 3 it would point past the end of the shortened list.
    Connect(DEVICE_VQ3520, {VW(L"P1", -0.01f, 3), VW(L"P2"), TH(L"T0"), TH(L"T1")});
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 1));
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(Click(P(), Page::IDC_DELETE));
    ASSERT_EQ(Working().GetSize(), 3);
    EXPECT_EQ(Working()[0]->LinkedChannel, 2); // still "T1"
    EXPECT_EQ(Working()[2]->SensorLabel, CString(L"T1"));
    // The count in the logger's record has to follow the length of the working list after each
    // change.
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 3);
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"P1", L"T0", L"T1"}));
}

// A gauge compensated by a thermistor that is deleted loses the link and its compensation, rather than pointing at
// whatever sensor moves into the deleted place.
TEST_F(SensorsPageTest, Delete_TheLinkedThermistorDropsTheLinkAndTheCompensation)
{
    CSensorRecord* gauge = VW(L"P1", -0.01f, 2);
    gauge->m_Calibration.EnableTemp = 1;
    // P1 is linked to T0 at place 2 and P2 to T1 at place 3. Deleting place 2 must clear the first
    // link and lower the second from 3 to 2, so both outcomes are checked in one deletion.
    Connect(DEVICE_VQ3520, {gauge, VW(L"P2", -0.01f, 3), TH(L"T0"), TH(L"T1")});
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 2));
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(Click(P(), Page::IDC_DELETE));
    ASSERT_EQ(Working().GetSize(), 3);
    // -1 means no link. Compensation goes off with it, since there is no longer a temperature to
    // compensate with.
    EXPECT_EQ(Working()[0]->LinkedChannel, -1);
    EXPECT_EQ(Working()[0]->m_Calibration.EnableTemp, 0);
    EXPECT_EQ(Working()[1]->LinkedChannel, 2) << "P2 follows T1 into place 2";
}

// A factor typed into the shown sensor is stored before the list changes under it: Add and Insert, each on a fresh
// connection.
class SensorsTypedEditsTest : public SensorsPageTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(SensorsTypedEditsTest, AddAndInsert_KeepTheShownSensorsTypedEdits)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), VW(L"P2")});
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 1));
    // The factor is only in the edit control at this point. The list change has to store it first,
    // or refilling the controls would lose it.
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0352"));
    ASSERT_TRUE(Menu(Page::IDC_ADD, GetParam()));
    ASSERT_EQ(Working().GetSize(), 3);
    // Add appends, so P2 stays at place 1. Insert puts the new sensor before the shown one, which
    // pushes P2 to place 2.
    const CSensorRecord* p2 = Working()[GetParam() == (UINT)Page::ID_INS_VW ? 2 : 1];
    EXPECT_EQ(p2->SensorLabel, CString(L"P2"));
    EXPECT_FLOAT_EQ(p2->m_Calibration.LinearCal, 0.0352f);
}

// The last argument names the two instances "Add" and "Insert" instead of by index. GoogleTest
// needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ListChanges, SensorsTypedEditsTest,
                         ::testing::Values((UINT)CDlgTabSensors::ID_ADD_VW, (UINT)CDlgTabSensors::ID_INS_VW),
                         [](const ::testing::TestParamInfo<UINT>& item) {
                             return item.param == (UINT)CDlgTabSensors::ID_ADD_VW ? "Add" : "Insert";
                         });

TEST_F(SensorsPageTest, Insert_NewEntryBeforeTheShownOneWithTheOldCountAsNumber)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2")});
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_INS_VW));
    ASSERT_EQ(Working().GetSize(), 4);
    EXPECT_EQ(Working()[0]->SensorLabel, CString(L"VW Sensor"));
    // The new record takes the count before the insertion, 3, as its SensorNumber, although it
    // stands at place 0.
    EXPECT_EQ(Working()[0]->SensorNumber, 3);
    EXPECT_EQ(Working()[1]->SensorLabel, CString(L"P1"));
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 4);
    // The selected place stays 0, which now shows the new sensor; P1 has moved to place 1.
    EXPECT_EQ(Selection(Page::IDC_SENSOR), 0);
}

TEST_F(SensorsPageTest, VQ3460_AddingTheEleventhOpensGroupB)
{
    // Ten sensors fill group A exactly. The next one gets index 10, the first place of group B.
    std::vector<CSensorRecord*> list;
    for (int i = 0; i < 10; ++i)
        list.push_back(VW(L"G"));
    Connect(DEVICE_VQ3460, list, 40);
    EXPECT_EQ(Entries(Page::IDC_GROUP), (std::vector<CString>{L"A"}));
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_VW));
    EXPECT_EQ(Entries(Page::IDC_GROUP), (std::vector<CString>{L"A", L"B"}));
    // The page must follow the new sensor into its group. The sensor list then holds that group
    // alone, so the eleventh sensor is entry 0 there while GroupStart() gives 10.
    EXPECT_EQ(Selection(Page::IDC_GROUP), 1);
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"VW Sensor"}));
    EXPECT_EQ(Selection(Page::IDC_SENSOR), 0);
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 11);
    EXPECT_EQ(P()->GroupStart(), 10);
}

TEST_F(SensorsPageTest, VQ3460_RemoveLastGroup)
{
    // The page shows group B in the first round and the group being removed, C, in the second.
    // Both rounds must end on B.
    for (const int shownGroup : {1, 2}) {
        SCOPED_TRACE(shownGroup);
        std::vector<CSensorRecord*> list;
        // Twenty-five sensors make groups of 10, 10 and 5, so removing the last group takes away
        // five and leaves 20.
        for (int i = 0; i < 25; ++i)
            list.push_back(i % 5 == 4 ? TH(L"T") : VW(L"P"));
        Connect(DEVICE_VQ3460, list, 40);
        EXPECT_EQ(Entries(Page::IDC_GROUP), (std::vector<CString>{L"A", L"B", L"C"}));
        ASSERT_TRUE(Pick(P(), Page::IDC_GROUP, shownGroup));
        ASSERT_TRUE(Menu(Page::IDC_REMOVE_MENU, Page::ID_REMOVE_LAST_GROUP));
        EXPECT_EQ(Working().GetSize(), 20);
        EXPECT_EQ(L().m_CurrentRecord.SensorNum, 20);
        EXPECT_EQ(Entries(Page::IDC_GROUP), (std::vector<CString>{L"A", L"B"}));
        EXPECT_EQ(P()->GroupStart(), 10); // group C was shown: the page moves to B
        EXPECT_EQ(Entries(Page::IDC_SENSOR).size(), 10u);
        DestroyMain();
    }
}

TEST_F(SensorsPageTest, VQ3810_DeletingTheLastVWSensorLeavesTheBusNodes)
{
    // With four bus nodes the logger still has channels once its last VW sensor is gone, so the
    // deletion is allowed. With none it would have no channel left, and the deletion is refused.
    for (const int nodes : {4, 0}) {
        SCOPED_TRACE(nodes);
        // The dialog is created ahead of Connect so that the bus nodes and their count are already
        // in the logger when the page is first shown.
        CreateMain();
        for (int i = 0; i < nodes; ++i) {
            auto* node = new CSensorRecord;
            node->SensorType = SENSOR_BUS_TILT_A;
            L().m_DesiredBusSensors.Add(node);
        }
        L().m_CurrentRecord.m_BusNodeCount = nodes;
        Connect(DEVICE_VQ3810, {VW(L"Shaft")}, 20);
        EXPECT_EQ(TabCaptions()[Page::kTabIndex], CString(L"VWT"));
        // A notice is expected just in the round without nodes.
        ListenForNotice(!nodes);
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Click(P(), Page::IDC_DELETE));
        EXPECT_TRUE(BoxTexts().empty()); // no question
        if (nodes) {
            EXPECT_EQ(Working().GetSize(), 0);
            // SensorNum counts the bus nodes as well: no VW or TH sensor plus four nodes gives 4,
            // although the working list is empty.
            EXPECT_EQ(L().m_CurrentRecord.SensorNum, 4);
            // With no sensor to show, its controls must be hidden, while Add stays so that the
            // list can be filled again.
            EXPECT_FALSE(Visible(Page::IDC_CAL_FACTOR));
            EXPECT_TRUE(Visible(Page::IDC_ADD));
            // The emptied VW/TH list is still written (the bus nodes stay).
            AnswerNextMessageBox(IDYES); // the kinds changed: erase
            ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
            EXPECT_TRUE(L().IsRequestPending());
        } else {
            ASSERT_EQ(m_notices.size(), 1u);
            EXPECT_EQ(m_notices[0], CString(L"At least 1 channel required,\nVW,TH or IPI."));
            EXPECT_EQ(Working().GetSize(), 1);
        }
        DestroyMain();
    }
}

// Nothing changes the working list while the worker is busy.
TEST_F(SensorsPageTest, Busy_ListChangesRefused)
{
    // As in the limits test, a command of 0 means that the button acts directly, without a menu.
    struct Op {
        const char* name;
        int button;
        UINT command;
    } ops[] = {
        {"add", Page::IDC_ADD, Page::ID_ADD_VW},
        {"insert", Page::IDC_ADD, Page::ID_INS_TEMP},
        {"copy", Page::IDC_ADD, Page::ID_NEW_COPY},
        {"delete", Page::IDC_DELETE, 0},
        {"remove all", Page::IDC_REMOVE_MENU, Page::ID_REMOVE_ALL},
        {"load", Page::IDC_FILE, Page::ID_LOAD_FILE},
    };
    // Busy has two forms, a request still waiting for the worker and a logger that is not ready.
    // Each operation must be refused in both.
    for (const bool pending : {false, true}) {
        for (const Op& op : ops) {
            SCOPED_TRACE(testing::Message() << op.name << (pending ? " (request pending)" : " (not ready)"));
            // Four sensors lie between the minimum of 2 and the maximum of 10, so neither limit
            // can be the reason for a refusal here.
            Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2"), TH(L"T2")});
            if (pending)
                ASSERT_TRUE(L().PostRequest(REQUEST_STATUS_REFRESH));
            else
                L().m_CurrentRecord.m_bLoggerReady = 0;
            ListenForNotice();
            // Should a question be asked after all, Yes lets the change go ahead, and the checks
            // on the list below would catch it.
            AnswerNextMessageBox(IDYES);
            if (op.command) {
                ASSERT_TRUE(Menu(op.button, op.command));
            } else {
                ASSERT_TRUE(Click(P(), op.button));
            }
            ASSERT_EQ(m_notices.size(), 1u);
            EXPECT_EQ(m_notices[0], CString(L"Communication in progress.\nPlease wait..."));
            EXPECT_EQ(Working().GetSize(), 4);
            // The length alone would miss a sensor that was replaced or altered, so the contents
            // are compared with the list as read too.
            EXPECT_EQ(P()->SensorListsDiffer(), 0);
            DestroyMain();
        }
    }
}

// ---- Single-channel loggers -----------------------------------------------------------------------------------

TEST_F(SensorsPageTest, SingleChannel_ShortListShowsWhatExists)
{
    // This logger has room for two sensors, but the list holds one. The page offers a channel
    // choice in place of the sensor list, and Add is greyed.
    Connect(DEVICE_VQ3170B, {VW(L"Dam")}, 2);
    EXPECT_TRUE(Visible(Page::IDC_CHANNEL));
    EXPECT_FALSE(Visible(Page::IDC_SENSOR));
    EXPECT_EQ(Text(Page::IDC_KIND), CString(L"VW"));
    EXPECT_FALSE(platform::test::Control(P(), Page::IDC_ADD)->IsWindowEnabled());
    ASSERT_TRUE(Pick(P(), Page::IDC_CHANNEL, 1)); // the thermistor the list does not have
    EXPECT_FALSE(Visible(Page::IDC_CAL_FACTOR));
    EXPECT_FALSE(Visible(Page::IDC_THERM_TYPE));
    // Looking at a channel without a sensor must not create a record for it.
    EXPECT_EQ(Working().GetSize(), 1);
    EXPECT_EQ(Working()[0]->SensorLabel, CString(L"VW Sensor")); // the single-channel label
    // Coming back from the empty channel must bring the gauge's display back.
    ASSERT_TRUE(Pick(P(), Page::IDC_CHANNEL, 0));
    EXPECT_EQ(Text(Page::IDC_KIND), CString(L"VW"));
}

// ---- Units --------------------------------------------------------------------------------------------------

TEST_F(SensorsPageTest, OutputUnitNames)
{
    // The table covers the last valid index and the one after it, an unknown type (7) and a
    // negative index, which all have to give an empty name when out of range. The trailing blanks
    // of the force names belong to the expected text. For custom units the name is the label
    // passed in.
    struct Case {
        int type, index;
        const wchar_t* name;
    } cases[] = {
        {UNITS_PRESSURE, 4, L"in H20"},  {UNITS_PRESSURE, 8, L"MPA"},     {UNITS_PRESSURE, 9, L""},
        {UNITS_FORCE, 1, L"kN        "}, {UNITS_FORCE, 4, L"MN        "}, {UNITS_INCLINE, 3, L"mm/m"},
        {UNITS_INCLINE, 4, L""},         {UNITS_CUSTOM, 0, L"ft3"},       {7, 0, L""},
        {UNITS_DISTANCE, -1, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Page::OutputUnitName(c.type, c.index, L"ft3"), CString(c.name)) << c.type << "/" << c.index;
    // "unsup" is the label of a logger without custom units, so it must not appear as a unit name.
    EXPECT_EQ(Page::OutputUnitName(UNITS_CUSTOM, 0, L"unsup"), CString());
}

TEST_F(SensorsPageTest, Units_WithoutCustomUnitsAnInclineSensorShowsAsPressure)
{
    CSensorRecord* s = VW(L"Tilt");
    s->m_Calibration.UnitsType = UNITS_INCLINE;
    // Input and output 2 are places in the incline lists. They must not be carried over when the
    // page falls back to pressure, which is why both selections are expected at 0.
    s->m_Calibration.UnitsInput = 2;
    s->m_Calibration.UnitsOutput = 2;
    Connect(DEVICE_VQ3520, {s, TH(L"T1")}); // the logger's label is "unsup"
    EXPECT_EQ(Entries(Page::IDC_UNIT_TYPE).size(), 5u);
    EXPECT_EQ(Selection(Page::IDC_UNIT_TYPE), UNITS_PRESSURE);
    EXPECT_EQ(Selection(Page::IDC_INPUT), 0);
    EXPECT_EQ(Selection(Page::IDC_OUTPUT), 0);
    EXPECT_EQ(Working()[0]->m_Calibration.UnitsType, UNITS_INCLINE); // nothing changes until it is stored
}

TEST_F(SensorsPageTest, Units_PressureOffsetFollowsTheOutputUnit_StrainKeepsIt)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    ASSERT_TRUE(Type(P(), Page::IDC_OFFSET, L"10"));
    ASSERT_TRUE(Pick(P(), Page::IDC_OUTPUT, 1)); // psi
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"psi"));
    // The offset is converted along with the unit: 10 kPa times 0.14504 is 1.4504 psi.
    EXPECT_NEAR(_wtof(Text(Page::IDC_OFFSET)), 1.4504, 0.001);
    ASSERT_TRUE(Pick(P(), Page::IDC_UNIT_TYPE, UNITS_STRAIN));
    ASSERT_TRUE(Type(P(), Page::IDC_OFFSET, L"5"));
    // Units goes off and on again. For strain the offset must come through unchanged, where
    // pressure would be converted.
    ASSERT_TRUE(Click(P(), Page::IDC_UNITS));
    ASSERT_TRUE(Click(P(), Page::IDC_UNITS));
    EXPECT_NEAR(_wtof(Text(Page::IDC_OFFSET)), 5.0, 1e-6);
}

TEST_F(SensorsPageTest, Units_CustomFactorScalesTheOffsetOnce)
{
    // The last argument keeps the sensors page from being opened yet, so that the custom label and
    // factor are in place before PickSensors fills the unit lists.
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")}, 10, false);
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"ft3";
    L().m_CurrentRecord.m_CustomUnits.m_Factor = 2.0f;
    PickSensors();
    ASSERT_TRUE(Type(P(), Page::IDC_OFFSET, L"1.5"));
    ASSERT_TRUE(Pick(P(), Page::IDC_UNIT_TYPE, UNITS_CUSTOM));
    ASSERT_TRUE(Pick(P(), Page::IDC_OUTPUT, 0)); // the custom unit: 3.0
    // The offset is now 1.5 times 2, or 3.0. The toggles that follow, and the second pick of the
    // same unit, would give 6.0 or more if the factor were applied again at any of them.
    ASSERT_TRUE(Click(P(), Page::IDC_UNITS));    // off
    ASSERT_TRUE(Click(P(), Page::IDC_UNITS));    // on
    ASSERT_TRUE(Click(P(), Page::IDC_ENG));      // off
    ASSERT_TRUE(Click(P(), Page::IDC_ENG));      // on; greying cleared Units
    ASSERT_TRUE(Click(P(), Page::IDC_UNITS));    // on
    ASSERT_TRUE(Pick(P(), Page::IDC_OUTPUT, 0));
    EXPECT_NEAR(_wtof(Text(Page::IDC_OFFSET)), 3.0, 1e-6);
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"ft3"));
    // The custom factor acts on the output, so there is no input unit to choose.
    EXPECT_FALSE(platform::test::Control(P(), Page::IDC_INPUT)->IsWindowEnabled());
}

TEST_F(SensorsPageTest, Eng_ClearingGreysTheConversionControls)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    ASSERT_TRUE(Click(P(), Page::IDC_ENG)); // off
    for (int id : {Page::IDC_CAL_FACTOR, Page::IDC_POLY_A, Page::IDC_LINEAR, Page::IDC_UNIT_TYPE, Page::IDC_OFFSET})
        EXPECT_FALSE(platform::test::Control(P(), id)->IsWindowEnabled()) << id;
    EXPECT_FALSE(Checked(Page::IDC_UNITS));
    // Without engineering units the offset is in the raw reading's unit, shown as "B".
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"B"));
    ASSERT_TRUE(Click(P(), Page::IDC_ENG)); // on, linear form
    // Switching the conversion back on frees just the controls of the chosen form: the linear
    // factor is enabled, while the polynomial's stay grey.
    EXPECT_TRUE(platform::test::Control(P(), Page::IDC_CAL_FACTOR)->IsWindowEnabled());
    EXPECT_FALSE(platform::test::Control(P(), Page::IDC_POLY_A)->IsWindowEnabled());
    // Units was cleared by the greying and does not come back by itself, so the offset shows the
    // plain "EU" rather than kPa.
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"EU"));
}

// ---- Tool buttons -------------------------------------------------------------------------------------------

TEST_F(SensorsPageTest, DispFormat_EditsTheWorkingSensorAndTheListAsRead)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_VW)); // a sensor the list as read does not have
    // Index 0 exists in both lists. Index 2 is the sensor just added, with no counterpart in the
    // list as read, so the page must check the length before it writes there.
    for (const int index : {0, 2}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, index));
        // The script has to be queued before the click, because the dialog opens and closes within
        // it, and the sensor is checked straight afterwards.
        platform::test::OnNextModal([](CWnd* pDlg) {
            ASSERT_NE(dynamic_cast<CDlgPrecisionSensors*>(pDlg), nullptr);
            EXPECT_TRUE(Click(pDlg, precision_dialog::IDC_SCIENTIFIC));
            EXPECT_TRUE(Type(pDlg, precision_dialog::IDC_DIGITS, L"4"));
            EXPECT_TRUE(Click(pDlg, IDOK));
        });
        ASSERT_TRUE(Click(P(), Page::IDC_DISP_FORMAT));
        EXPECT_EQ(Working()[index]->m_LoggerDisplayDigits, 4);
        EXPECT_EQ(Working()[index]->m_LoggerDisplayMode, 3);
    }
    // The format goes into the list as read too, for sensors that it has. The added sensor must
    // not lengthen it, so it stays at 2.
    EXPECT_EQ(AsRead()[0]->m_LoggerDisplayDigits, 4);
    EXPECT_EQ(AsRead().GetSize(), 2);
}

TEST_F(SensorsPageTest, AdvVW_StandardSweepReadOnly_CustomSweepStored)
{
    // The VQ3170 keeps one sweep for the logger beside the sensor's: a custom sweep goes into both.
    for (const int type : {DEVICE_VQ3520, DEVICE_VQ3170}) {
        SCOPED_TRACE(type);
        Connect(type, {VW(L"P1"), TH(L"T1")}, type == DEVICE_VQ3170 ? 2 : 10);
        // Kept to show that on the VQ3520 a custom sweep stays with the sensor and leaves the
        // logger's own sweep alone.
        const int loggerFreq1 = L().m_CurrentRecord.m_Sweep.vwFreq1;
        // It starts as false, so a dialog that does not open fails the check below as well.
        bool readOnly = false;
        platform::test::OnNextModal([&](CWnd* pDlg) {
            readOnly = dynamic_cast<CDlgVW*>(pDlg)->m_bReadOnly == 1;
            Click(pDlg, IDOK);
        });
        ASSERT_TRUE(Click(P(), Page::IDC_ADV_VW));
        EXPECT_TRUE(readOnly);
        // The custom item makes the same dialog editable, where the standard sweep opened it
        // read-only.
        ASSERT_TRUE(Pick(P(), Page::IDC_SWEEP, Page::SWEEP_ITEM_CUSTOM));
        platform::test::OnNextModal([&](CWnd* pDlg) {
            auto* dlg = dynamic_cast<CDlgVW*>(pDlg);
            EXPECT_EQ(dlg->m_bReadOnly, 0);
            Type(pDlg, CDlgVW::IDC_START, L"800");
            Type(pDlg, CDlgVW::IDC_END, L"2800");
            Type(pDlg, CDlgVW::IDC_DELAY, L"75");
            Type(pDlg, CDlgVW::IDC_PULSES, L"100");
            Click(pDlg, IDOK);
        });
        ASSERT_TRUE(Click(P(), Page::IDC_ADV_VW));
        EXPECT_EQ(Working()[0]->m_CurrentSweep.vwFreq1, 800);
        EXPECT_EQ(Working()[0]->m_CurrentSweep.vwFreq2, 2800);
        if (type == DEVICE_VQ3170) {
            EXPECT_EQ(L().m_CurrentRecord.m_Sweep.vwFreq1, 800);
            EXPECT_EQ(L().m_CurrentRecord.m_Sweep.vwFreq2, 2800);
        } else {
            EXPECT_EQ(L().m_CurrentRecord.m_Sweep.vwFreq1, loggerFreq1);
        }
        DestroyMain();
    }
}

TEST_F(SensorsPageTest, Verify_VQ3460GetsTheShownGroupsFirstIndex)
{
    std::vector<CSensorRecord*> list;
    for (int i = 0; i < 25; ++i)
        list.push_back(VW(L"P"));
    Connect(DEVICE_VQ3460, list, 40);
    // Group index 2 is C, whose first sensor has index 2 times 10, or 20. The dialog has to get
    // this index and not the group's number.
    ASSERT_TRUE(Pick(P(), Page::IDC_GROUP, 2));
    // -1 is no valid index, so a dialog that did not open cannot pass for a correct result.
    int first = -1;
    platform::test::OnNextModal([&](CWnd* pDlg) {
        first = dynamic_cast<CDlgVerify40Chan*>(pDlg)->m_nFirstSensor;
        pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0); // the caption's close box
    });
    ASSERT_TRUE(Click(P(), Page::IDC_VERIFY));
    EXPECT_EQ(first, 20);
}

// The ten-channel loggers open the detection dialog with their CLogger; the single-channel ones say they cannot
// verify.
TEST_F(SensorsPageTest, Verify_TenChannelDialogOrNotSupported)
{
    // dialog tells the two outcomes apart: the ten-channel dialog without any message box, or one
    // message box without a dialog.
    struct Case {
        int type;
        int maxSensors;
        bool dialog;
    } cases[] = {
        {DEVICE_VQ3520, 10, true},  {DEVICE_VQ3520B, 10, true}, {DEVICE_VQ3810, 10, true},
        {DEVICE_VQ3170B, 2, false}, {DEVICE_VQ3170, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Connect(c.type, {VW(L"P1"), TH(L"T1")}, c.maxSensors);
        CLogger* given = nullptr;
        bool tenChannel = false;
        if (c.dialog) {
            platform::test::OnNextModal([&](CWnd* pDlg) {
                // If some other dialog opens, tenChannel stays false and the test fails, but the
                // dialog is still closed, so the run does not hang in it.
                if (CDlgVerify* dlg = dynamic_cast<CDlgVerify*>(pDlg)) {
                    tenChannel = true;
                    given = dlg->m_pLogger;
                }
                pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0); // the caption's close box
            });
        } else {
            AnswerNextMessageBox(IDOK);
        }
        platform::test::ClearMessageBoxes();
        if (c.dialog) {
            ASSERT_TRUE(Click(P(), Page::IDC_VERIFY));
        } else {
            // The button is greyed on these loggers; a click that still reaches the page is answered.
            EXPECT_FALSE(platform::test::Control(P(), Page::IDC_VERIFY)->IsWindowEnabled());
            // A greyed button sends no click of its own, so its notification goes straight to the
            // page: control id in the low word, BN_CLICKED in the high word.
            P()->SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_VERIFY, BN_CLICKED), 0);
        }
        // Both queues must be used up. An entry left over would mean that the expected dialog or
        // box did not open, and it could answer one in the next round.
        EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
        EXPECT_EQ(platform::test::PendingMessageBoxAnswers(), 0u);
        EXPECT_EQ(tenChannel, c.dialog);
        if (c.dialog) {
            // The dialog must work on the connected logger itself, so the addresses are compared.
            EXPECT_EQ(given, &L());
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            ASSERT_EQ(BoxTexts().size(), 1u);
            EXPECT_EQ(BoxTexts()[0], CString(L"Verification not supported on this device."));
        }
        EXPECT_EQ(Working().GetSize(), 2);
        DestroyMain();
    }
}

// An empty list as read has nothing to detect: a short notice, no dialog, even on a ten-channel logger.
TEST_F(SensorsPageTest, Verify_NothingReadNothingToVerify)
{
    Connect(DEVICE_VQ3520, {});
    CatchNotice();
    ASSERT_TRUE(Click(P(), Page::IDC_VERIFY));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0], CString(L"No sensors to verify."));
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
}

} // namespace

namespace {

// ---- Focus ----------------------------------------------------------------------------------------------------

TEST_F(SensorsPageTest, Focus_EndsLiveMonitoringByRequestOnItsLoggers)
{
    // Both loggers must leave monitor mode when the page gets the focus, but a request to the
    // worker is expected for the VQ3520 alone.
    for (const int type : {DEVICE_VQ3520, DEVICE_VQ3170}) {
        SCOPED_TRACE(type);
        // The page is not opened by Connect, so that monitoring can be marked as running first.
        // PickSensors then brings the focus change under test.
        Connect(type, {VW(L"P1"), TH(L"T1")}, 10, false);
        m_app->m_bMonitorRunning = TRUE;
        L().m_bMonitorMode = 1;
        PickSensors();
        EXPECT_EQ(L().IsRequestPending(), type == DEVICE_VQ3520);
        EXPECT_FALSE(m_app->m_bMonitorRunning.load());
        EXPECT_EQ(L().m_bMonitorMode.load(), 0);
        // The page records the visit and the pending edits on both types, whether or not a request
        // was posted.
        EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 1);
        EXPECT_EQ(L().m_CurrentRecord.m_bSensorPageVisited, 1);
        DestroyMain();
    }
}

// ---- Pictures -------------------------------------------------------------------------------------------------

std::vector<CSensorRecord*> SiteSensors()
{
    // The links are places in the returned list: 1 is TH-101 and 3 is Air. Changing the order
    // below means changing these numbers.
    CSensorRecord* p1 = VW(L"PZ-101", -0.01871f, 1);
    p1->m_Calibration.UnitsOutput = 0;
    p1->m_Calibration.UnitsOffset = 1.25f;
    CSensorRecord* p2 = VW(L"SG-N3", 0.3610f, 3);
    // The second gauge uses the polynomial form with strain units and SweepType 2, the long strain
    // gauge, so the sample data covers both conversion forms.
    p2->m_Calibration.PolyConversion = 1;
    p2->m_Calibration.PolyA = 1.2e-7f;
    p2->m_Calibration.PolyB = -0.0183f;
    p2->m_Calibration.PolyC = 152.4f;
    p2->m_Calibration.UnitsType = UNITS_STRAIN;
    p2->SweepType = 2;
    return {p1, TH(L"TH-101", 0), p2, TH(L"Air", 3)};
}

TEST_F(SensorsPageTest, Pictures_VWThermistorAndVQ3460GroupD_BothScreens)
{
    // The body runs once for each screen size, and the size goes into the picture names so that
    // the two runs do not overwrite each other.
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "240x320" : "480x640";
        Connect(DEVICE_VQ3520, SiteSensors());
        Picture(m_main.get(), ("sensors_vw_" + screen).c_str());
        // The conversion choices carry the standard captions, or the calibration mode's longer ones.
        for (const auto& [id, captions] : std::vector<std::pair<int, std::vector<const wchar_t*>>>{
                 {Page::IDC_LINEAR, {L"Linear", L"ZOZA ABC"}}, {Page::IDC_POLYNOMIAL, {L"Polynomial", L"ZOZA TI"}}})
            for (const wchar_t* caption : captions)
                ExpectBoxCaptionFits(P()->GetDlgItem(id), caption);
        // Index 3 is the thermistor "Air", so the second picture shows the other set of controls.
        ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 3));
        Picture(m_main.get(), ("sensors_thermistor_" + screen).c_str());
        DestroyMain();

        std::vector<CSensorRecord*> list;
        for (int i = 0; i < 40; ++i) {
            CString label;
            label.Format(i % 5 == 4 ? L"T-%02d" : L"VW-%02d", i + 1);
            // Every fifth sensor is a thermistor, and the four gauges before it link to it. For i
            // = 7, 7 / 5 * 5 + 4 gives 9, the thermistor labelled T-10. The factor changes
            // slightly with i, so that each gauge has its own.
            list.push_back(i % 5 == 4 ? TH(label) : VW(label, -0.0125f - 0.0001f * i, i % 5 < 4 ? i / 5 * 5 + 4 : -1));
        }
        Connect(DEVICE_VQ3460, list, 40);
        ASSERT_TRUE(Pick(P(), Page::IDC_GROUP, 3));
        ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 2));
        // Group D starts at index 30, so its entry 2 has index 32, shown as number 33. The number
        // counts through the whole list, not within the group.
        EXPECT_EQ(Text(Page::IDC_NUMBER), CString(L"33"));
        Picture(m_main.get(), ("sensors_vq3460_group_d_" + screen).c_str());
    });
}

} // namespace
