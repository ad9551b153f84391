// Apply on the bus sensors pages with the worker and a simulated VQ3690 on the virtual line: the questions that guard
// the logger's data and the mask they lead to, the erase decision, the scan time against the logging intervals, and
// the whole way round: edit, Apply, the worker writes the bus list, the readers read it back, the page shows it.

#include "BusPageTestSupport.h"

using namespace bus_test;
using platform::test::AnswerNextMessageBox;

namespace {

const wchar_t kRestartQuestion[] = L"Do you want to restart logging and erase old data?\nIf you click \"yes\" then all "
                                   L"existing data will be overwritten!\nTo append to existing data, click \"no\"";
const wchar_t kEraseWarning[] = L"WARNING: All existing logger data will be erased.\nClick \"No\" and download data if "
                                L"not saved yet.\nAre you sure you want to apply new settings and restart logging?";
const wchar_t kDownloadQuestion[] = L"WARNING: Existing logger data has not been recently downloaded.\nData should be "
                                    L"downloaded (via Status Tab) before applying new settings.\nWould you like to "
                                    L"proceed with new setup anyways?";

class BusApplyTest : public BusPageTest {
protected:
    // The fixture's bus list needs 6530 ms a scan (2500 + 500 + 2000 + 1500 and 15 + 15 ms), 5530 ms recommended:
    // intervals of at least 7 s pass without a question.
    void SetSingleInterval(int seconds)
    {
        L().m_CurrentRecord.m_MultiInterval = 0;
        L().m_DesiredIntervals[0] = Hms(seconds);
    }
    static CIntervalEntry Hms(int seconds)
    {
        CIntervalEntry e;
        e.IntervalStructH = static_cast<signed char>(seconds / 3600);
        e.IntervalStructM = static_cast<signed char>(seconds % 3600 / 60);
        e.IntervalStructS = static_cast<signed char>(seconds % 60);
        return e;
    }
    int Seconds(int i) { return L().m_DesiredIntervals[i].LengthSeconds(); }
    bool Posted() { return L().IsRequestPending() || L().GetUploadMask() != 0; }
};

// The questions asked, the mask posted and the erase decision, by what changed and what the user answers.
TEST_F(BusApplyTest, Questions_DecideTheMaskAndTheEraseFlag)
{
    struct Case {
        const char* name;
        bool downloaded;
        const wchar_t* serial; ///< typed into the node's serial number, or null
        std::vector<int> answers;
        std::vector<const wchar_t*> questions;
        DWORD mask; ///< 0: nothing posted
        int erase;
    };
    const DWORD pages = UPLOAD_SENSOR_PAGES;
    const DWORD erase = UPLOAD_ERASE_RESTART;
    const Case cases[] = {
        {"restart yes", true, nullptr, {IDYES}, {kRestartQuestion}, pages | erase, 1},
        {"restart no: append", true, nullptr, {IDNO}, {kRestartQuestion}, pages, 0},
        {"restart cancelled", true, nullptr, {IDCANCEL}, {kRestartQuestion}, 0, 0},
        {"serial changed", true, L"1300", {IDYES}, {kEraseWarning}, pages | erase, 1},
        {"serial changed, refused", true, L"1300", {IDNO}, {kEraseWarning}, 0, 0},
        {"not downloaded, refused", false, nullptr, {IDNO}, {kDownloadQuestion}, 0, 0},
        {"not downloaded, go on", false, nullptr, {IDYES, IDNO}, {kDownloadQuestion, kRestartQuestion}, pages, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectVQ3690(3.4);
        PickBusTab();
        SetSingleInterval(3600);
        m_app->m_bDataDownloaded = c.downloaded;
        L().m_bRestartLogging = 0;
        if (c.serial) {
            ASSERT_TRUE(Type(Page::IDC_SERIAL, c.serial));
        }
        platform::test::ClearMessageBoxes();
        for (int a : c.answers)
            AnswerNextMessageBox(a);
        ASSERT_TRUE(Click(Page::IDC_APPLY));
        std::vector<CString> asked;
        for (const wchar_t* q : c.questions)
            asked.emplace_back(q);
        EXPECT_EQ(BoxTexts(), asked);
        if (c.mask) {
            EXPECT_TRUE(Posted());
            EXPECT_EQ(L().GetUploadMask(), c.mask);
        } else {
            EXPECT_FALSE(Posted());
        }
        EXPECT_EQ(L().m_bRestartLogging.load(), c.erase); // set only with the post
        if (c.serial && c.mask) {
            EXPECT_EQ(Entry(0).SensorSerial, 1300);
        }
        DestroyMain();
    }
}

// The logging intervals against the scan time: the questions, what is raised, and that a refusal raises nothing.
TEST_F(BusApplyTest, Intervals_RaisedOnlyWhenTheUserAgreesAndPosts)
{
    struct Case {
        const char* name;
        bool multi;
        std::vector<int> seconds; ///< the schedule (one entry: the single interval)
        int answer;               ///< the answer to the interval question
        const wchar_t* question;  ///< null: none asked
        std::vector<int> after;   ///< the schedule afterwards
        DWORD mask;               ///< 0: nothing posted
    };
    const DWORD base = UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART;
    const Case cases[] = {
        {"single 6 s: 6530 ms rounds up to 7 s",
         false,
         {6},
         IDYES,
         L"Logging Interval too short to read all sensors. Minimum logging interval is 0:0:7.\nWould you like to set "
         L"Logging Interval to 0:0:7 and proceed with new setup?",
         {7},
         base | UPLOAD_SINGLE_INTERVAL},
        {"single too short, refused",
         false,
         {5},
         IDNO,
         L"Logging Interval too short to read all sensors. Minimum logging interval is 0:0:7.\nWould you like to set "
         L"Logging Interval to 0:0:7 and proceed with new setup?",
         {5},
         0},
        {"single 0:0:0 is a day", false, {0}, IDYES, nullptr, {86400}, base},
        {"multi: one question, both raised",
         true,
         {3, 3600, 4},
         IDYES,
         L"Logging Interval #1 is too short to read all sensors. Minimum logging interval is 0:0:7.\nWould you like to "
         L"set this and any other inadequate Logging Intervals to 0:0:7 and proceed with new setup ?",
         {7, 3600, 7},
         base | UPLOAD_MULTI_INTERVAL},
        {"multi refused: nothing raised",
         true,
         {3600, 2},
         IDNO,
         L"Logging Interval #2 is too short to read all sensors. Minimum logging interval is 0:0:7.\nWould you like to "
         L"set this and any other inadequate Logging Intervals to 0:0:7 and proceed with new setup ?",
         {3600, 2},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectVQ3690(3.4);
        PickBusTab();
        L().m_CurrentRecord.m_MultiInterval = c.multi ? 1 : 0;
        L().m_CurrentRecord.IntervalNumMulti = (int)c.seconds.size();
        for (size_t i = 0; i < c.seconds.size(); ++i)
            L().m_DesiredIntervals[i] = Hms(c.seconds[i]);
        platform::test::ClearMessageBoxes();
        AnswerNextMessageBox(IDYES); // restart logging and erase
        AnswerNextMessageBox(c.answer);
        ASSERT_TRUE(Click(Page::IDC_APPLY));
        const std::vector<CString> boxes = BoxTexts();
        if (c.question) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1], CString(c.question));
        }
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(Seconds((int)i), c.after[i]) << i;
        EXPECT_EQ(Posted(), c.mask != 0);
        if (c.mask) {
            EXPECT_EQ(L().GetUploadMask(), c.mask);
        }
        if (c.mask & UPLOAD_SINGLE_INTERVAL) {
            EXPECT_EQ(P()->UploadRecord().m_IntervalCommand, CString(L"INTW 1 0:0:7 0"));
        }
        EXPECT_EQ(platform::test::PendingMessageBoxAnswers(), c.question ? 0u : 1u);
        DestroyMain();
    }
}

// Edit, Apply, the worker writes the bus list, reads the settings back: the page shows what the logger now holds.
TEST_F(BusApplyTest, EditApplyReconnect_ThePageShowsWhatTheLoggerHolds)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    SetSingleInterval(3600);
    ASSERT_TRUE(Type(Page::IDC_SERIAL, L"1300"));
    ASSERT_TRUE(Type(Page::IDC_CAL_FACTOR, L"0.75"));
    ASSERT_TRUE(Type(Page::IDC_READ_DELAY, L"0.35"));
    ASSERT_TRUE(Click(Page::IDC_EXCLUDE));
    ASSERT_TRUE(PickNode(3)); // the Modbus node; the tilt node is stored
    ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 1));
    List()->SetItemText(1, 3, L"Outflow");
    ASSERT_TRUE(Type(Page::IDC_START, L"200"));
    ASSERT_TRUE(Type(Page::IDC_TIMEOUT, L"0.25"));
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Idle(); }));
    platform::test::ClearMessageBoxes();
    AnswerNextMessageBox(IDYES); // the node's serial number changed: erase and restart
    const size_t from = m_sim->Commands().size();
    ASSERT_TRUE(Click(Page::IDC_APPLY));
    ASSERT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        *m_sim, from, kLongWait, [&] { return SettingsRead(); },
        [&] { return AsRead().GetSize() > 0 && AsRead()[0]->SensorSerial == 1300; }))
        << [&] {
               std::string out;
               for (const auto& b : BoxTexts())
                   out += "box: " + b.ToUtf8() + "\n";
               return out + "status: " + StatusLine().ToUtf8();
           }();
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Idle(); }));

    PickLogging();
    PickBusTab();
    EXPECT_EQ(Entries(Page::IDC_NODE), (std::vector<CString>{L"1300,A,B,T", L"5,T", L"7,P,T", L"12,M, 4 Flt"}));
    ASSERT_TRUE(PickNode(0));
    EXPECT_EQ(Text(Page::IDC_SERIAL), CString(L"1300"));
    EXPECT_NEAR(_wtof(Text(Page::IDC_CAL_FACTOR)), 0.75, 1e-6);
    EXPECT_EQ(Text(Page::IDC_READ_DELAY), CString(L"0.30")); // 0.35 s is code 6
    EXPECT_TRUE(Checked(Page::IDC_EXCLUDE));
    ASSERT_TRUE(PickNode(3));
    EXPECT_EQ(Text(Page::IDC_START), CString(L"200"));
    EXPECT_EQ(Text(Page::IDC_TIMEOUT), CString(L"0.25"));
    EXPECT_EQ(Cell(1, 3), CString(L"Outflow"));
    EXPECT_EQ(List()->GetItemCount(), 4); // the filler records stay out of the list
}

} // namespace

namespace {

// A post the mailbox refuses: the user is told, the schedule and the erase flag stay as they were and leaving the
// page still warns of the unsaved changes.
TEST_F(BusApplyTest, RefusedPost_ChangesNothingAndKeepsThePageArmed)
{
    ConnectVQ3690(3.4);
    PickBusTab();
    L().m_CurrentRecord.m_MultiInterval = 1;
    L().m_CurrentRecord.IntervalNumMulti = 2;
    L().m_DesiredIntervals[0] = Hms(3);
    L().m_DesiredIntervals[1] = Hms(3600);
    L().m_bRestartLogging = 0;
    ASSERT_TRUE(Type(Page::IDC_SERIAL, L"1300"));
    L().m_bWorkerRunning = FALSE; // the mailbox refuses every request
    AnswerNextMessageBox(IDYES);  // erase and restart
    AnswerNextMessageBox(IDYES);  // raise the short interval
    CatchNotice();
    ASSERT_TRUE(Click(Page::IDC_APPLY));
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Communication in progress.\nPlease wait..."}));
    EXPECT_EQ(Seconds(0), 3);
    EXPECT_EQ(L().m_bRestartLogging.load(), 0);
    L().m_bWorkerRunning = TRUE;
    CatchNotice();
    PickLogging();
    EXPECT_EQ(
        m_notices.back(),
        CString(L"You have made changes to sensor configuration.\nChanges will be lost unless saved or uploaded"));
}

} // namespace

namespace {

// On the Modbus page a record count that differs from the logger's (a float node's blocks) demands the erase.
TEST_F(BusApplyTest, ModbusPage_ChangedRecordCountDemandsTheErase)
{
    for (const bool countChanged : {false, true}) {
        SCOPED_TRACE(countChanged);
        ConnectVQ3690(3.5);
        PickBusTab();
        SetSingleInterval(3600);
        if (countChanged)
            --L().m_CurrentRecord.SensorNUMInclNullConf;
        platform::test::ClearMessageBoxes();
        AnswerNextMessageBox(IDNO);
        ASSERT_TRUE(Click(Page::IDC_APPLY));
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{countChanged ? kEraseWarning : kRestartQuestion}));
        EXPECT_EQ(Posted(), !countChanged); // No to the erase warning stops; No to the restart question appends
        DestroyMain();
    }
}

} // namespace

namespace {

// Any Apply writes the bus list whole: the thermistor array keeps its position on the logger (1.5 read, 1.5 read back).
TEST_F(BusApplyTest, Apply_ThermistorArrayKeepsItsPosition)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    SetSingleInterval(3600);
    auto position = [&]() {
        for (INT_PTR i = 0; i < AsRead().GetSize(); ++i)
            if (AsRead()[i]->SensorType == SENSOR_BUS_THERM_ARRAY)
                return AsRead()[i]->SensorPosition;
        return -2.0f;
    };
    ASSERT_FLOAT_EQ(position(), 1.5f);
    const BYTE delayBefore = AsRead()[0]->ReadingDelay;
    ASSERT_TRUE(Type(Page::IDC_READ_DELAY, L"0.35")); // the tilt node: the array itself is not touched
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Idle(); }));
    platform::test::ClearMessageBoxes();
    const size_t from = m_sim->Commands().size();
    ASSERT_TRUE(Click(Page::IDC_APPLY));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        *m_sim, from, kLongWait, [&] { return SettingsRead(); },
        [&] { return AsRead().GetSize() > 0 && AsRead()[0]->ReadingDelay != delayBefore; }))
        << StatusLine().ToUtf8();
    EXPECT_FLOAT_EQ(position(), 1.5f);
}

} // namespace

namespace {

// A tilt node's new address reaches the logger in all three of its records: read back, B and T have the head's.
TEST_F(BusApplyTest, TiltSerialEdited_MembersFollowTheHeadOnTheLogger)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    SetSingleInterval(3600);
    ASSERT_TRUE(Type(Page::IDC_SERIAL, L"1300"));
    ASSERT_TRUE(PickNode(1)); // the edit is stored when another node is picked
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Idle(); }));
    platform::test::ClearMessageBoxes();
    AnswerNextMessageBox(IDYES); // the node's serial number changed: erase and restart
    const size_t from = m_sim->Commands().size();
    ASSERT_TRUE(Click(Page::IDC_APPLY));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        *m_sim, from, kLongWait, [&] { return SettingsRead(); },
        [&] { return AsRead().GetSize() > 2 && AsRead()[0]->SensorSerial == 1300; }))
        << StatusLine().ToUtf8();
    ASSERT_EQ(AsRead()[0]->SensorType, SENSOR_BUS_TILT_A);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_NE(AsRead()[i]->SensorType, SENSOR_BUS_TILT_A);
        EXPECT_EQ(AsRead()[i]->SensorSerial, 1300);
    }
}

} // namespace
