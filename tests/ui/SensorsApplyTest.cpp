// Apply on the vibrating-wire sensors page and its .cfg files, through the main dialog: the questions in their order,
// the posted settings write (mask, record, erase flag, schedule), what No and Cancel leave untouched, a refused post,
// and a save / load round trip with the probe's checks per logger.

#include "SensorsPageTestSupport.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/FileSystem.h"

using namespace sensors_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

// Asked when the kinds of sensors are unchanged. It takes three answers: Yes erases and restarts,
// No posts the settings and appends, Cancel posts nothing.
const wchar_t kRestartQuestion[] = L"Do you want to restart logging and erase old data?\nIf you click \"yes\" then all "
                                   L"existing data will be overwritten!\nTo append to existing data, click \"no\"";
// Takes the place of the restart question once the kinds in the list have changed. No means
// something else here: it abandons the Apply instead of appending.
const wchar_t kEraseWarning[] = L"WARNING: All existing logger data will be erased.\nClick \"No\" and download data "
                                L"if not saved yet.\nAre you sure you want to apply new settings and restart logging?";

// The tests put a schedule into the logger object's m_DesiredIntervals, queue the answers, click
// Apply, and then read the posted request and that same schedule back. The schedule may change
// only when a request was really posted.
class SensorsApplyTest : public SensorsPageTest {
protected:
    // The minimum scan total in whole seconds as Apply rounds it (the list's sum and 30 ms).
    int MinimumSeconds()
    {
        int minimum = 0, recommended = 0;
        L().MinimumScanTime(Working(), &minimum, &recommended);
        // Dividing by 1000.0 keeps the fraction for ceil to round up; an integer division would
        // drop it first. With a minimum of 2400 ms, 2430 / 1000.0 = 2.43 gives 3 s.
        return (int)std::ceil((minimum + 30) / 1000.0);
    }
    // Writes entry 0 alone, the one a single-interval schedule runs on. The fields are signed
    // chars, so each part has to stay within 127.
    void SetSingleInterval(int h, int m, int s)
    {
        CIntervalEntry& e = L().m_DesiredIntervals[0];
        e.IntervalStructH = (signed char)h;
        e.IntervalStructM = (signed char)m;
        e.IntervalStructS = (signed char)s;
    }
    int EntrySeconds(int i)
    {
        const CIntervalEntry& e = L().m_DesiredIntervals[i];
        // The signed char fields are promoted to int before the multiplication, so 10 minutes
        // gives 600 without overflow.
        return e.IntervalStructH * 3600 + e.IntervalStructM * 60 + e.IntervalStructS;
    }
    // Queue the answers before calling this, because the questions come up while the click is
    // handled. A failed ASSERT in here leaves only this helper, and the calling test goes on.
    void ClickApply()
    {
        // Drops the texts of earlier boxes, so that BoxTexts()[0] is the first question of this
        // Apply.
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
    }
};

// Each row runs on a freshly created main dialog, so neither the flag nor a posted request carries
// over to the next row.
TEST_F(SensorsApplyTest, EraseQuestionAndTheirAnswers_PostedMaskAndFlag)
{
    struct Case {
        const char* name;
        // True adds a temperature sensor before Apply, which turns the restart question into the
        // erase warning.
        bool typeChanged;
        int answer;
        bool posted;
        DWORD mask;
        // Expected m_bRestartLogging after Apply. It is 1 only in the rows that are posted with
        // the erase bit.
        int erase;
        const wchar_t* question;
    } cases[] = {
        {"restart Yes", false, IDYES, true, UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART, 1, kRestartQuestion},
        {"restart No: append", false, IDNO, true, UPLOAD_SENSOR_PAGES, 0, kRestartQuestion},
        {"restart Cancel", false, IDCANCEL, false, 0, 0, kRestartQuestion},
        {"kinds changed: Yes", true, IDYES, true, UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART, 1, kEraseWarning},
        {"kinds changed: No", true, IDNO, false, 0, 0, kEraseWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2")});
        if (c.typeChanged) {
            // A fourth sensor makes the working list differ in kinds from the logger's VW, TH, VW.
            ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_TEMP));
        }
        // Start from a known 0, so that a 1 at the end can only come from this Apply.
        L().m_bRestartLogging = 0;
        AnswerNextMessageBox(c.answer);
        ClickApply();
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts()[0], CString(c.question));
        EXPECT_EQ(L().IsRequestPending(), c.posted);
        if (c.posted) {
            EXPECT_EQ(L().GetUploadMask(), c.mask);
            // The restart command goes into the record for the append row as well; erasing or not
            // is told by the mask and the flag.
            EXPECT_EQ(L().GetUploadRecord()->m_strRestartCmd, CString(L"RL 0"));
            // A post that was accepted counts the edits as handed over, so the pending flag is
            // cleared.
            EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 0);
        }
        // Checked for the rows that post nothing too: an abandoned Apply must not leave the erase
        // flag raised.
        EXPECT_EQ(L().m_bRestartLogging.load(), c.erase);
        DestroyMain();
    }
}

// The restart question is answered first, with No, so the interval question decides alone whether
// anything is posted.
TEST_F(SensorsApplyTest, SingleInterval_RaisedToTheMinimumOnYes_UntouchedOnNo)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // Six sensors take longer than a second to scan, which makes the 1 s interval too short.
        // The ASSERT_GT below stops the test if that no longer holds.
        Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2"), TH(L"T2"), VW(L"P3"), VW(L"P4")});
        SetSingleInterval(0, 0, 1);
        // Taken before Apply, from the same working list that Apply will measure.
        const int n = MinimumSeconds();
        ASSERT_GT(n, 1);
        AnswerNextMessageBox(IDNO); // append
        AnswerNextMessageBox(answer);
        ClickApply();
        ASSERT_EQ(BoxTexts().size(), 2u);
        CString expected;
        // The minimum is a whole number of seconds but is printed with one decimal, so n = 3 reads
        // "3.0 sec.".
        expected.Format(L"Logging Interval too short to read all sensors. Minimum logging interval is %.1f sec.\n"
                        L"Would you like to set Logging Interval to %.1f sec. and proceed with new setup?",
                        (double)n, (double)n);
        EXPECT_EQ(BoxTexts()[1], expected);
        if (answer == IDYES) {
            ASSERT_TRUE(L().IsRequestPending());
            // Raising the interval adds its own bit to the mask. There is no erase bit, since the
            // first question was answered with No.
            EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_SINGLE_INTERVAL));
            CString cmd;
            // The new interval goes out as h:m:s, so n = 3 gives "INTW 1 0:0:3 0". The seconds are
            // not carried into minutes, so this form fits an n below 60.
            cmd.Format(L"INTW 1 0:0:%d 0", n);
            EXPECT_EQ(L().GetUploadRecord()->m_IntervalCommand, cmd);
            EXPECT_EQ(EntrySeconds(0), n);
        } else {
            EXPECT_FALSE(L().IsRequestPending());
            EXPECT_EQ(EntrySeconds(0), 1);
        }
        DestroyMain();
    }
}

TEST_F(SensorsApplyTest, DayInterval_NeverTooShort)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    // 0:0:0 is numerically below any minimum, yet it must not be taken for a short interval: only
    // the restart question appears and the mask has no interval bit.
    SetSingleInterval(0, 0, 0);
    AnswerNextMessageBox(IDNO);
    ClickApply();
    EXPECT_EQ(BoxTexts().size(), 1u);
    ASSERT_TRUE(L().IsRequestPending());
    EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_SENSOR_PAGES);
}

// Entries 1 and 3 are too short and entry 2 is long enough, so one Yes has to raise both short
// ones and pass over the one between them.
TEST_F(SensorsApplyTest, MultiInterval_OneQuestionRaisesEveryShortEntry_NoLeavesTheSchedule)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2"), TH(L"T2")});
        CLoggerRecord& r = L().m_CurrentRecord;
        // The switch and the number of entries live in the record, the entries themselves in
        // m_DesiredIntervals; the test sets both to get a three-entry schedule.
        r.m_MultiInterval = 1;
        r.IntervalNumMulti = 3;
        for (int i = 0; i < 3; ++i)
            L().m_DesiredIntervals[i] = CIntervalEntry();
        L().m_DesiredIntervals[0].IntervalStructS = 1;
        L().m_DesiredIntervals[1].IntervalStructM = 10;
        L().m_DesiredIntervals[2].IntervalStructS = 1;
        const int n = MinimumSeconds();
        AnswerNextMessageBox(IDYES); // erase
        AnswerNextMessageBox(answer);
        ClickApply();
        ASSERT_EQ(BoxTexts().size(), 2u);
        // Find returning 0 means that the box begins with this text. The question names the first
        // short entry only.
        EXPECT_EQ(BoxTexts()[1].Find(L"Logging Interval #1 is too short"), 0);
        if (answer == IDYES) {
            ASSERT_TRUE(L().IsRequestPending());
            EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART | UPLOAD_MULTI_INTERVAL));
            // With n = 3 the schedule 1, 600, 1 becomes 3, 600, 3.
            EXPECT_EQ(EntrySeconds(0), n);
            EXPECT_EQ(EntrySeconds(1), 600);
            EXPECT_EQ(EntrySeconds(2), n);
            EXPECT_EQ(L().GetUploadRecord()->IntervalNumMulti, 3);
        } else {
            EXPECT_FALSE(L().IsRequestPending());
            // The erase question had already been answered with Yes, but the No that follows still
            // stops the whole Apply.
            EXPECT_EQ(EntrySeconds(0), 1);
            EXPECT_EQ(EntrySeconds(2), 1);
        }
        DestroyMain();
    }
}

// An entry raised after the first question stays in the copy when a later question is answered No: the schedule the
// logger object holds is what it was.
TEST_F(SensorsApplyTest, MultiInterval_LaterNoLeavesEarlierRaisesUnwritten)
{
    std::vector<CSensorRecord*> list;
    for (int i = 0; i < 8; ++i)
        list.push_back(VW(L"P"));
    Connect(DEVICE_VQ3520, list);
    int minimum = 0, recommended = 0;
    // Called directly instead of through MinimumSeconds(), because the recommended time is needed
    // as well.
    L().MinimumScanTime(Working(), &minimum, &recommended);
    const int between = (int)std::ceil((minimum + 30) / 1000.0);
    // The second entry must reach the minimum and still be below the recommended time. With 2400
    // and 3600 ms, 3 s lies below 3.63 s and the test runs; with 2400 and 2900 ms, 3 s is not
    // below 2.93 s and it is skipped.
    if (between >= (recommended + 30) / 1000.0)
        GTEST_SKIP() << "no whole second between the minimum and the recommended scan time";
    CLoggerRecord& r = L().m_CurrentRecord;
    r.m_MultiInterval = 1;
    r.IntervalNumMulti = 2;
    L().m_DesiredIntervals[0] = CIntervalEntry();
    // Below the minimum, so this entry draws the "is too short" question, while the next one draws
    // the milder "might be too short".
    L().m_DesiredIntervals[0].IntervalStructS = 1;
    L().m_DesiredIntervals[1] = CIntervalEntry();
    L().m_DesiredIntervals[1].IntervalStructS = (signed char)between;
    AnswerNextMessageBox(IDYES); // erase
    AnswerNextMessageBox(IDYES); // raise #1
    AnswerNextMessageBox(IDNO);  // #2 might be too short: stop
    ClickApply();
    ASSERT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(BoxTexts()[2].Find(L"Logging Interval #2 might be too short"), 0);
    EXPECT_FALSE(L().IsRequestPending());
    // The Yes to question #1 raised this entry in the copy only, so the logger object still holds
    // 1 s.
    EXPECT_EQ(EntrySeconds(0), 1);
    EXPECT_EQ(EntrySeconds(1), between);
}

// Both questions are answered with Yes before the post is refused, so the erase flag and the
// raised interval must be undone or not yet stored when it fails.
TEST_F(SensorsApplyTest, RefusedPost_NoticeAndEverythingKept)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2"), TH(L"T2"), VW(L"P3"), VW(L"P4")});
    SetSingleInterval(0, 0, 1);
    L().m_bRestartLogging = 0;
    ASSERT_TRUE(L().PostRequest(REQUEST_STATUS_REFRESH)); // the mailbox is taken
    // The not-connected test clears this flag to get its notice. It is set here so that the
    // refusal comes from the occupied mailbox.
    L().m_CurrentRecord.m_bLoggerReady = 1;
    m_notices.clear();
    AnswerNextMessageBox(IDYES); // erase
    AnswerNextMessageBox(IDYES); // raise the interval
    // Has to be armed before the click. The refusal arrives as a notice and is collected in
    // m_notices, not among the message boxes.
    CatchNotice();
    ClickApply();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0], CString(L"Communication in progress.\nPlease wait..."));
    // The edits were not handed over, so they still count as pending and the user can press Apply
    // again.
    EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 1);
    EXPECT_EQ(EntrySeconds(0), 1);
    EXPECT_EQ(L().m_bRestartLogging.load(), 0);
}

TEST_F(SensorsApplyTest, MoreSensorsCountedThanListed_Notice)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    // The record now counts three sensors while the list holds two, and Apply must not post pages
    // for a list that disagrees with its count.
    L().m_CurrentRecord.SensorNum = 3;
    AnswerNextMessageBox(IDNO);
    CatchNotice();
    ClickApply();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_FALSE(L().IsRequestPending());
}

// Three questions in a fixed order: load cells, missing download, restart. The answers are used up
// in that order, so a reordered Apply would show up in the box texts.
TEST_F(SensorsApplyTest, NotDownloaded_WarningFirst_LoadCellQuestionBeforeIt)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    m_app->m_bDataDownloaded = FALSE;
    L().m_CurrentRecord.m_nLoadCellsCfg = 2;
    AnswerNextMessageBox(IDYES); // activate load-cell mode
    AnswerNextMessageBox(IDYES); // proceed without download
    AnswerNextMessageBox(IDNO);  // append
    ClickApply();
    ASSERT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(BoxTexts()[0].Find(L"Load Cell configuration has been loaded"), 0);
    EXPECT_EQ(BoxTexts()[1].Find(L"WARNING: Existing logger data has not been recently downloaded."), 0);
    ASSERT_TRUE(L().IsRequestPending());
    // The Yes to the load-cell question adds its bit to the mask; the final No keeps the erase bit
    // out.
    EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_LOAD_CELLS));
}

TEST_F(SensorsApplyTest, NotConnected_NoticeAndNothingPosted)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    L().m_CurrentRecord.m_bLoggerReady = 0;
    // Both signs of a connection are cleared. No answer is queued, since Apply is expected to stop
    // before its first question.
    L().m_Serial.m_bConnected = 0;
    CatchNotice();
    ClickApply();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0], CString(L"Logger is not connected"));
    EXPECT_FALSE(L().IsRequestPending());
}

// ---- Configuration files ---------------------------------------------------------------------------------------

class SensorsFileTest : public SensorsApplyTest {
protected:
    void Save(const wchar_t* name) { SaveCfg(name); }
    void Load(const wchar_t* name) { LoadCfg(name); }
    // Takes the name with its extension, unlike Save and Load. A file that cannot be opened gives
    // an empty string, so the searches in it fail instead of the reading.
    std::string FileText(const wchar_t* name)
    {
        const std::wstring handheld = std::wstring(L"\\My Documents\\Morvane\\CfgFiles\\") + name;
        const std::string path = platform::ToLinuxPath(handheld.c_str());
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(SensorsFileTest, SaveAndLoad_RoundTripWithTheLoggersCustomUnits)
{
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2")}, 10, false);
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"ft3";
    L().m_CurrentRecord.m_CustomUnits.m_Factor = 2.5f;
    // The page is opened only after the custom units are set, so it starts out with them.
    PickSensors();
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0456"));
    Save(L"site_a");
    EXPECT_EQ(BoxTexts().back(), CString(L"File saved."));
    const std::string text = FileText(L"site_a.cfg");
    EXPECT_NE(text.find("CustomUnitsLabel=ft3"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("2.5"), std::string::npos);

    // Change the list, then load the file back: the saved list returns, the logger's custom units stay.
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_VW));
    // Units that differ from the saved ft3 and 2.5 show which side wins: after the load, gal and
    // 3.0 must still be there.
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"gal";
    L().m_CurrentRecord.m_CustomUnits.m_Factor = 3.0f;
    platform::test::ClearMessageBoxes();
    Load(L"site_a");
    EXPECT_EQ(BoxTexts().back(), CString(L"File read successfully"));
    ASSERT_EQ(Working().GetSize(), 3);
    EXPECT_FLOAT_EQ(Working()[0]->m_Calibration.LinearCal, 0.0456f);
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"P1", L"T1", L"P2"}));
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 3);
    EXPECT_EQ(L().m_CurrentRecord.m_CustomUnits.m_Label, CString(L"gal"));
    EXPECT_FLOAT_EQ(L().m_CurrentRecord.m_CustomUnits.m_Factor, 3.0f);
}

// Three files are saved first, each from a logger that accepts its list, and then loaded on
// loggers with other limits. A refused file must leave the two connected sensors in place.
TEST_F(SensorsFileTest, Probe_ChecksByLoggerLeaveTheListAlone)
{
    // Files of 11 VW sensors and of 1 sensor, saved from a VQ3460.
    {
        std::vector<CSensorRecord*> list;
        for (int i = 0; i < 11; ++i)
            list.push_back(VW(L"E"));
        Connect(DEVICE_VQ3460, list, 40);
        Save(L"eleven");
        DestroyMain();
    }
    // One sensor is enough for this logger, but the VQ3460 refuses the same file because it needs
    // two.
    Connect(DEVICE_VQ3520, {VW(L"Only")});
    Save(L"one");
    DestroyMain();
    CSensorRecord* loop = VW(L"Loop");
    loop->SensorType = SENSOR_CURRENT_LOOP; // not a sensor of these loggers: the page says so and goes on
    Connect(DEVICE_VQ3520, {loop, VW(L"P")});
    Save(L"milliamp");
    DestroyMain();
    struct Case {
        int type;
        const wchar_t* file;
        const wchar_t* box;
        // 2 is the connected list left alone; 11 means that the file has replaced it.
        int countAfter;
    } cases[] = {
        {DEVICE_VQ3520, L"eleven", L"Too many sensors detected.\nThis could be VQ3460 logger file.", 2},
        {DEVICE_VQ3170B, L"eleven", L"Too many sensors detected.\nThis could be VQ3520 or VQ3460 logger file.", 2},
        {DEVICE_VQ3460, L"eleven", L"File read successfully", 11},
        {DEVICE_VQ3460, L"one", L"Less than 2 sensors detected.\nVQ3460 needs at least 2 sensors configured", 2},
        {DEVICE_VQ3520, L"milliamp",
         L"Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3520 or VQ3460 loggers.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Connect(c.type, {VW(L"P1"), TH(L"T1")}, c.type == DEVICE_VQ3460 ? 40 : 10);
        platform::test::ClearMessageBoxes();
        Load(c.file);
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts().back(), CString(c.box));
        EXPECT_EQ((int)Working().GetSize(), c.countAfter);
        DestroyMain();
    }
}

// A load that fails says why and leaves the working list (with its unsaved edit) and the pending-edits flag alone.
// A file loads whole or not at all: one cut short by a full card (its header counts four sensors, it holds two), one
// with a kind the page does not take, one with a factor beyond single precision. Each is refused naming the file,
// and the page and the list stay as they were, so Apply cannot write sensors of kind 0.
TEST_F(SensorsFileTest, Load_CutShortOtherKindOrOverflow_RefusedNamingTheFile_PageAsItWas)
{
    const std::wstring folder = L"\\My Documents\\Morvane\\CfgFiles\\";
    // Ends in the middle of the SensorNumber line, so each case begins its text with the count it
    // claims.
    const std::string head = "[QOR Morvane Configuration File]\r\nDeviceID=6\r\nSensorNumber=";
    const std::string vw = "SensorType=1\r\nSensorLabel=F\r\nLinearCal=2.5\r\n";
    // Sections are numbered from 0 and messages from 1: the cut file claims 4 and ends after
    // [Sensor Info 1], so sensor 3 is the first one missing. In the last case 1e39 lies beyond the
    // largest float, about 3.4e38.
    const struct {
        const wchar_t* file;
        std::string text;
        const wchar_t* box;
    } cases[] = {
        {L"cut", head + "4\r\n[Sensor Info 0]\r\n" + vw + "[Sensor Info 1]\r\nSensorType=2\r\n",
         L"File read error\ncut.cfg\nSensor 3 of 4 is missing."},
        {L"mixed",
         head + "3\r\n[Sensor Info 0]\r\n" + vw +
             "[Sensor Info 1]\r\nSensorType=2\r\n[Sensor Info 2]\r\nSensorType=4\r\n",
         L"File read error\nmixed.cfg\nSensor 3 is of a kind this page does not take (4)."},
        {L"huge",
         head + "2\r\n[Sensor Info 0]\r\nSensorType=1\r\nLinearCal=1e39\r\n[Sensor Info 1]\r\nSensorType=2\r\n",
         L"File read error\nhuge.cfg\nSensor 1: Calibration Factor BM out of range. (1e39)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.file).ToUtf8());
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the page loads it.
        std::ofstream(platform::ToLinuxPath((folder + c.file + L".cfg").c_str())) << c.text;
        Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1"), VW(L"P2", 0.25f)});
        // Picks the last sensor, so that a page refilled in spite of the refusal would show by its
        // selection jumping away.
        ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 2));
        const std::vector<CString> shown = Entries(Page::IDC_SENSOR);
        platform::test::ClearMessageBoxes();
        Load(c.file);
        // Compares the whole list of boxes: one refusal and nothing before or after it.
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{c.box}));
        ASSERT_EQ(Working().GetSize(), 3);
        EXPECT_EQ(Working()[0]->SensorType, SENSOR_VW);
        EXPECT_FLOAT_EQ(Working()[2]->m_Calibration.LinearCal, 0.25f);
        EXPECT_EQ(Entries(Page::IDC_SENSOR), shown);
        EXPECT_EQ(Selection(Page::IDC_SENSOR), 2);
        EXPECT_EQ(L().m_CurrentRecord.SensorNum, 3);
        DestroyMain();
    }
}

// Each row starts with an added sensor that has not been applied, and a failed load must keep that
// edit, the counts and the page.
TEST_F(SensorsFileTest, LoadErrors_ShowTheirMessageAndKeepTheUnsavedList)
{
    const std::wstring folder = L"\\My Documents\\Morvane\\CfgFiles\\";
    const char sensors[] = "[QOR Morvane Configuration File]\nDeviceID=6\nSensorNumber=2\n"
                           "[Sensor Info 0]\nSensorType=1\n[Sensor Info 1]\nSensorType=2\n";
    struct Case {
        const char* name;
        const wchar_t* file; ///< picked in the list; nullptr: OK with nothing chosen
        const char* text;    ///< what the file holds
        bool removeFirst;    ///< the file goes away while the dialog is open
        const wchar_t* box;
    } cases[] = {
        // First, while the folder is still empty: the dialog offers nothing.
        {"nothing chosen", nullptr, nullptr, false, L"File read error"},
        {"removed meanwhile", L"gone", sensors, true, L"File open error"},
        {"not a sensor configuration", L"notes", "site notes: borehole 3, piezometers at 12 m and 18 m\n", false,
         L"Invalid file."},
        {"another logger kind: nodes, no sensor section", L"nodes",
         "[QOR Morvane Configuration File]\nDeviceID=21\nSensorNumber=2\n[Node Info 0]\nAddress=1\n", false,
         L"Invalid file."},
        {"first sensor of no kind", L"unset",
         "[QOR Morvane Configuration File]\nDeviceID=6\nSensorNumber=2\n[Sensor Info 0]\nSensorType=-1\n", false,
         L"Invalid file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            // The stream closes at the end of this block, before the dialog lists the folder.
            std::ofstream out(platform::ToLinuxPath((folder + c.file + L".cfg").c_str()));
            out << c.text;
        }
        Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
        ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_VW)); // an edit not yet uploaded
        ASSERT_EQ(Working().GetSize(), 3);
        // Remembered after the edit, because a failed load is measured against the edited state
        // and not the connected one.
        const int pending = L().m_CurrentRecord.m_bSensorEditsPending;
        const int counted = L().m_CurrentRecord.SensorNum;
        const std::vector<CString> shown = Entries(Page::IDC_SENSOR);
        platform::test::ClearMessageBoxes();
        // Queued before the menu command, since the dialog runs inside that call and the script
        // has to operate it from there.
        platform::test::OnNextModal([&](CWnd* pDlg) {
            if (c.file) {
                EXPECT_TRUE(Pick(pDlg, CFileBrowseDlg::IDC_FILE_LIST, c.file));
            }
            // Deleted after it was picked and before OK, so the dialog hands over a name that can
            // no longer be opened.
            if (c.removeFirst)
                DeleteFile((folder + c.file + L".cfg").c_str());
            Click(pDlg, IDOK);
        });
        AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Menu(Page::IDC_FILE, Page::ID_LOAD_FILE));
        // No script left over proves that the file dialog did open; otherwise the checks below
        // could pass without any load.
        EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0], CString(c.box));
        EXPECT_EQ(Working().GetSize(), 3);
        EXPECT_EQ(Entries(Page::IDC_SENSOR), shown);
        // The working list still differs from the logger's, so the added sensor can still be
        // applied.
        EXPECT_EQ(P()->SensorListsDiffer(), 1);
        EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, pending);
        EXPECT_EQ(L().m_CurrentRecord.SensorNum, counted);
        DestroyMain();
    }
}

} // namespace
