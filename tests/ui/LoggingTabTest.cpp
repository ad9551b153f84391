// The Logging tab through the main dialog: what the page shows on focus, the interval check, Apply's questions and
// the settings write it posts (mask, commands, restart), Update Label, and the refusals that write nothing.

#include "LoggingTestSupport.h"

#include "ui/tools/LoggingChecks.h"

using namespace logging_test;
using platform::test::AnswerNextMessageBox;

namespace {

// Asked before the other two questions, and only when the app has no record of a recent download.
// The tests compare the whole text, so a change of wording or of a line break in the page must be
// made here too.
const wchar_t kNotDownloaded[] = L"WARNING: Existing logger data has not been recently downloaded.\nData should be "
                                 L"downloaded (via Status Tab) before applying new settings.\nWould you like to "
                                 L"proceed with new setup anyways?";
// Asked on an Apply before the interval is judged, so even an interval that is then refused brings
// up this question first.
const wchar_t kOverwritten[] = L"WARNING: All existing logger data will be overwritten.\nAre you sure you want to "
                               L"stop logging and apply new settings?";
// The last question before the post. Answering No leaves both the mailbox and the current restart
// command as they were.
const wchar_t kErased[] = L"WARNING: All existing logger data will be erased.\nClick \"No\" and download data if not "
                          L"saved yet.\nLogger and Sensor Configuration will not be affected.\nAre you sure you want "
                          L"to apply new settings and restart logging?";

// Covers both sides of each limit at once: 0 and 4 s fail the minimum, 7 and 8 s lie between
// minimum and recommended, and 86400 s passes everything. Whether the interval divides a day is a
// separate bit, so 7 s (86400 / 7 leaves a rest) carries two bits, while 8 s (10800 per day)
// carries one.
TEST(LoggingChecks, FixedIntervalCheck_CodesTextsAndColours)
{
    // Minimum 4.2 s (5 whole seconds), recommended 11 s.
    struct Case {
        int seconds;
        // With a radio network the same code gets a stricter colour: 7 s turns from yellow to
        // pink, and 86399 s from unchanged to pink.
        bool network;
        int code;
        logging::CheckColour colour;
        // Null means the text is not compared for this row; an empty string demands that the check
        // returns no text.
        const wchar_t* text;
    } cases[] = {
        {0, false, INTERVAL_BELOW_MINIMUM, logging::CHECK_PINK,
         L"Logging Interval too short to read all sensors. Minimum logging interval is 0:0:5."},
        {4, false, INTERVAL_BELOW_MINIMUM, logging::CHECK_PINK,
         L"Logging Interval too short to read all sensors. Minimum logging interval is 0:0:5."},
        {7, false, INTERVAL_NOT_DAY_DIVISOR | INTERVAL_BELOW_RECOMMENDED, logging::CHECK_YELLOW,
         L"Logging Interval will not sync at midnight and might be too short to read all sensors."},
        {7, true, INTERVAL_NOT_DAY_DIVISOR | INTERVAL_BELOW_RECOMMENDED, logging::CHECK_PINK, nullptr},
        {8, false, INTERVAL_BELOW_RECOMMENDED, logging::CHECK_YELLOW,
         L"Logging Interval might be too short to read all sensors. Recommended Minimum logging interval is 0:0:11."},
        {86400, false, 0, logging::CHECK_FACE, L""},
        {86399, false, INTERVAL_NOT_DAY_DIVISOR, logging::CHECK_UNCHANGED,
         L"Logging Interval will not sync at midnight. A day is not evenly divisible by the interval."},
        {86399, true, INTERVAL_NOT_DAY_DIVISOR, logging::CHECK_PINK, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The limits are in milliseconds but the interval is in whole seconds, so 4200 ms is
        // rounded up and reported as 0:0:5.
        const logging::IntervalCheckResult r = logging::CheckFixedInterval(c.seconds, 4200, 11000, c.network);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.colour, c.colour);
        if (c.text) {
            EXPECT_EQ(r.text, CString(c.text));
        }
    }
}

// Entries are judged in order and only up to the given count. The same table therefore passes or
// fails depending on the count alone.
TEST(LoggingChecks, Schedule_FirstFailingEntryDecides_DayEntryAndCountClamped)
{
    CIntervalEntry e[INTERVAL_TABLE_SIZE];
    // 10 minutes is 600 s, well above the 11 s recommendation, and it divides a day 144 times, so
    // this entry sets no bit.
    e[0].IntervalStructM = 10; // fine
    // e[1] is 0:0:0: one day, fine
    e[2].IntervalStructS = 3; // too short
    // With a count of 2 the 3 s entry at index 2 lies outside the schedule and must not affect the
    // result.
    logging::IntervalCheckResult r = logging::CheckSchedule(e, 2, 4200, 11000, false);
    EXPECT_EQ(r.code, 0);
    r = logging::CheckSchedule(e, 3, 4200, 11000, false);
    EXPECT_EQ(r.code, INTERVAL_BELOW_MINIMUM);
    // The message numbers entries from one, so index 2 is reported as #3.
    EXPECT_EQ(r.text, CString(L"Logging Interval #3 is too short to read all sensors. Minimum logging interval is "
                              L"0:0:5."));
    // A failing schedule entry is red, whereas a fixed interval below the minimum is pink.
    EXPECT_EQ(r.colour, logging::CHECK_RED);
    // A count from a logger beyond the table reads no entry past it.
    EXPECT_EQ(logging::CheckSchedule(e, 200, 4200, 11000, false).code, INTERVAL_BELOW_MINIMUM);
}

TEST(LoggingChecks, CommandsAndLabels)
{
    // A full day is sent as 0:0:0, because the hour field of the command runs only to 23. The page
    // turns it back into 24 when it shows the settings.
    EXPECT_EQ(logging::FixedIntervalCommand(24, 0, 0), CString(L"INTW 1 0:0:0 0"));
    EXPECT_EQ(logging::FixedIntervalCommand(23, 59, 59), CString(L"INTW 1 23:59:59 0"));
    EXPECT_EQ(logging::FixedIntervalCommand(0, 5, 0), CString(L"INTW 1 0:5:0 0"));
    // Firmware 3.05 is the first to get the synchronising restart, RL 0. Anything older falls back
    // to RL 6, the same command as an immediate start.
    EXPECT_EQ(logging::RestartCommand(logging::START_SYNC_INTERVAL, 3.04f, 0, 0), CString(L"RL 6"));
    EXPECT_EQ(logging::RestartCommand(logging::START_SYNC_INTERVAL, 3.05f, 0, 0), CString(L"RL 0"));
    // Hour and minute are written without leading zeros, while the seconds are a fixed 00.
    EXPECT_EQ(logging::RestartCommand(logging::START_AT_TIME, 3.2f, 7, 5), CString(L"RL 7:5:00"));
    // The hour and minute are passed but must be ignored when logging starts at once.
    EXPECT_EQ(logging::RestartCommand(logging::START_NOW, 3.2f, 7, 5), CString(L"RL 6"));
    // 32 characters is the longest label accepted; the next line tries one more.
    EXPECT_EQ(logging::CheckLabel(CString(L'x', 32)), logging::LABEL_OK);
    EXPECT_EQ(logging::CheckLabel(CString(L'x', 33)), logging::LABEL_TOO_LONG);
    EXPECT_EQ(logging::CheckLabel(L"Dam,crest"), logging::LABEL_COMMA);
    EXPECT_EQ(logging::CheckLabel(L"Dam\rcrest"), logging::LABEL_CONTROL_CHARACTER);
    EXPECT_EQ(logging::CheckLabel(L"Dam\ncrest"), logging::LABEL_CONTROL_CHARACTER);
    // The arguments are span and interval in seconds: 43200 / 10 gives 4320 points, above the
    // limit of 3000.
    EXPECT_EQ(logging::CheckGraphPoints(43200, 10), logging::GRAPH_TOO_MANY);
    // An interval longer than the span gives no whole point, and a zero interval must reach the
    // same result without a division by zero.
    EXPECT_EQ(logging::CheckGraphPoints(43200, 86400), logging::GRAPH_NONE);
    EXPECT_EQ(logging::CheckGraphPoints(43200, 0), logging::GRAPH_NONE);
}

TEST_F(LoggingTest, Focus_ShowsTheLoggersSettings)
{
    Connect(DEVICE_VQ3520, 0, 0, 0); // 0:0:0 is a day
    // The stored 0:0:0 must not appear as zeros, because typing zeros and applying them is refused
    // as too short.
    EXPECT_EQ(Text(Page::IDC_HOURS), CString(L"24"));
    EXPECT_EQ(Text(Page::IDC_MINUTES), CString(L"0"));
    EXPECT_EQ(Text(Page::IDC_START_HOUR), CString(L"7"));
    EXPECT_EQ(Text(Page::IDC_START_MINUTE), CString(L"5"));
    EXPECT_EQ(Text(Page::IDC_LABEL), CString(L"North abutment"));
    EXPECT_TRUE(Checked(P(), Page::IDC_FIXED));
    EXPECT_TRUE(Checked(P(), Page::IDC_WRAP));
    EXPECT_TRUE(Checked(P(), Page::IDC_SYNC_TO_INTERVAL));
    EXPECT_FALSE(Enabled(Page::IDC_START_HOUR)); // only "Use Start Time" unlocks the start time
    platform::test::Click(P(), Page::IDC_USE_START_TIME);
    EXPECT_TRUE(Enabled(Page::IDC_START_HOUR));
    // The clock: the logger's as read, advanced on the timer.
    platform::test::Run(2100);
    // Only the ten characters of the date are compared, since the time behind them moves with the
    // timer.
    EXPECT_EQ(Text(Page::IDC_CLOCK).Left(10), CString(L"2026/12/17"));
}

// Two separate locks are tried: old firmware disables only the sync choice, while an active radio
// network also disables the interval and Apply.
TEST_F(LoggingTest, Focus_FirmwareAndRadioNetworkLock)
{
    struct Case {
        const char* name;
        float firmware;
        bool network;
        bool syncEnabled;
        bool applyEnabled;
    } cases[] = {
        {"3.04", 3.04f, false, false, true},
        {"3.05", 3.05f, false, true, true},
        {"network", 3.2f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument leaves the Logging tab unopened, so the firmware and radio values can
        // be set before the page reads them on focus.
        Connect(DEVICE_VQ3520, 0, 15, 0, false);
        Cur().Firmware = c.firmware;
        // The three radio flags are set together, so the rows cover all on and all off, not the
        // mixed states.
        Cur().m_Radio.xBeeCapable = Cur().m_Radio.xBeeModuleDetected = Cur().m_Radio.xBeeEnabled = c.network ? 1 : 0;
        PickLogging();
        // The network row uses firmware 3.2, which is new enough for syncing, so the disabled
        // button there comes from the network lock.
        EXPECT_EQ(Enabled(Page::IDC_SYNC_TO_INTERVAL), c.syncEnabled);
        EXPECT_EQ(Enabled(Page::IDC_APPLY), c.applyEnabled);
        EXPECT_EQ(Enabled(Page::IDC_FIXED), c.applyEnabled);
        // The label and the two buttons below do not depend on the lock and stay usable in every
        // row.
        EXPECT_TRUE(Enabled(Page::IDC_UPDATE_LABEL));
        EXPECT_TRUE(Enabled(Page::IDC_ADV_SETTINGS));
        EXPECT_TRUE(Enabled(Page::IDC_OPTIONS));
        if (c.network) {
            EXPECT_EQ(Text(Page::IDC_CHECK), CString(L"KAVEX Activated.\r\nSettings controlled by KAVEX."));
        }
        DestroyMain();
    }
}

TEST_F(LoggingTest, Focus_EndsLiveMonitoringForEveryType)
{
    for (const int type : {DEVICE_VQ3520, DEVICE_ZELK_G, DEVICE_VQ5280, DEVICE_VQ3740}) {
        SCOPED_TRACE(type);
        Connect(type, 0, 15, 0, false);
        *L().m_pMonitorRunning = TRUE;
        // The running flag and the mode are held separately, so focus has to clear both as well as
        // post the stop request.
        L().m_bMonitorMode = 1;
        PickLogging();
        EXPECT_TRUE(L().IsRequestPending());
        // The request is still in the mailbox when the test looks, so its code can be read
        // directly.
        EXPECT_EQ(L().m_Request.m_nRequestCode.load(), (DWORD)REQUEST_MONITOR_STOP);
        EXPECT_FALSE(L().m_pMonitorRunning->load());
        EXPECT_EQ(L().m_bMonitorMode.load(), 0);
        DestroyMain();
    }
}

// Follows typed values to the command in the upload record. Typing 24:0:0 is accepted and sent as
// 0:0:0, while typing 0:0:0 is refused. Of the two short intervals that pass, only 8 s brings the
// additional question; 7 s goes straight on to the erase question.
TEST_F(LoggingTest, Apply_FixedIntervals_PostedCommandOrRefusal)
{
    struct Case {
        const wchar_t *h, *m, *s;
        bool warning; // the recommended-minimum question comes before the erase question
        // Exactly one of this and the refusal is set; the refusal being null marks a row that must
        // be posted.
        const wchar_t* command;
        const wchar_t* refusal;
    } cases[] = {
        {L"24", L"0", L"0", false, L"INTW 1 0:0:0 0", nullptr},
        {L"23", L"59", L"59", false, L"INTW 1 23:59:59 0", nullptr},
        {L"0", L"0", L"7", false, L"INTW 1 0:0:7 0", nullptr},
        {L"0", L"0", L"8", true, L"INTW 1 0:0:8 0", nullptr},
        {L"24", L"0", L"1", false, nullptr,
         L"The specified Fixed Interval rate is invalid. Please modify your selection.\nMinimum allowable rate is 4.0 "
         L"seconds. Maximum allowable rate is 24 hours."},
        {L"0", L"0", L"0", false, nullptr,
         L"Logging Interval too short to read all sensors.\nMinimum logging interval is 5.0 sec."},
        {L"0", L"0", L"3", false, nullptr,
         L"Logging Interval too short to read all sensors.\nMinimum logging interval is 5.0 sec."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((CString(c.h) + L":" + c.m + L":" + c.s).ToUtf8());
        Connect(DEVICE_VQ3520);
        TypeInterval(c.h, c.m, c.s);
        // Answers are used in the order they are queued, so they must match the order of the
        // page's questions.
        AnswerNextMessageBox(IDYES); // overwritten
        if (c.warning)
            AnswerNextMessageBox(IDYES);
        // A refusal box has only OK, so the final answer depends on the outcome expected.
        AnswerNextMessageBox(c.refusal ? IDOK : IDYES);
        Click(Page::IDC_APPLY);
        const std::vector<CString> boxes = BoxTexts();
        // Stops the test before the first and last boxes are read from a list that is too short.
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], CString(kOverwritten));
        if (c.refusal) {
            EXPECT_EQ(boxes.back(), CString(c.refusal));
            EXPECT_FALSE(L().IsRequestPending());
        } else {
            EXPECT_EQ(boxes.back(), CString(kErased));
            ASSERT_TRUE(L().IsRequestPending());
            // The clock and memory-full bits are absent because neither setting was touched; only
            // what changed is sent, plus the restart.
            EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SINGLE_INTERVAL | UPLOAD_ERASE_RESTART));
            EXPECT_EQ(L().GetUploadRecord()->m_IntervalCommand, CString(c.command));
            EXPECT_EQ(L().GetUploadRecord()->m_strRestartCmd, CString(L"RL 0"));
        }
        DestroyMain();
    }
}

// Changes several settings in one Apply and checks that they go out as one request with their bits
// combined, not as several posts.
TEST_F(LoggingTest, Apply_NotDownloaded_AskedOnce_ClockStopOnFullAndStartTime)
{
    Connect(DEVICE_VQ3520);
    m_app->m_bDataDownloaded = FALSE;
    platform::test::Click(P(), Page::IDC_SYNC_CLOCK);
    platform::test::Click(P(), Page::IDC_STOP);
    platform::test::Click(P(), Page::IDC_USE_START_TIME);
    platform::test::Type(P(), Page::IDC_START_HOUR, L"7");
    // The leading zero is typed on purpose: the field is read as a number, so the command below
    // has 7:5 and not 7:05.
    platform::test::Type(P(), Page::IDC_START_MINUTE, L"05");
    for (int i = 0; i < 3; ++i)
        AnswerNextMessageBox(IDYES);
    Click(Page::IDC_APPLY);
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{kNotDownloaded, kOverwritten, kErased}));
    ASSERT_TRUE(L().IsRequestPending());
    EXPECT_EQ(L().GetUploadMask(),
              (DWORD)(UPLOAD_SINGLE_INTERVAL | UPLOAD_CLOCK | UPLOAD_STOP_ON_FULL | UPLOAD_ERASE_RESTART));
    const CLoggerRecord* rec = L().GetUploadRecord();
    EXPECT_EQ(rec->m_strRestartCmd, CString(L"RL 7:5:00"));
    EXPECT_EQ(rec->StopOnMemFull, 1);
    // The clock value is taken from the PC while Apply runs, so a few seconds of difference are
    // allowed.
    EXPECT_LE(std::abs((long long)(CTime::GetCurrentTime() - rec->m_tClockToSet).GetTotalSeconds()), 5);
    // The choice to sync the clock is also kept in the application settings, outside the logger's
    // record.
    EXPECT_EQ(m_app->m_settings.autoSyncTime, 1u);
    EXPECT_EQ(Cur().m_strRestartCmd, CString(L"RL 7:5:00")); // the current record takes it with the post
}

TEST_F(LoggingTest, Apply_TheCurrentRestartCommandChangesOnlyWithAnAcceptedPost)
{
    struct Case {
        const char* name;
        int erased;  // the answer to the last question
        bool busy;   // the mailbox holds another request
        bool notice; // the busy notice is shown
    } cases[] = {{"No at the erase question", IDNO, false, false}, {"mailbox busy", IDYES, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(DEVICE_VQ3520);
        if (c.busy) {
            // Fills the mailbox, which takes one request, so the post made by Apply is turned down
            // after all questions were answered Yes.
            ASSERT_TRUE(L().PostRequest(REQUEST_STATUS_REFRESH));
        }
        // Start Now would produce RL 6. Finding RL 0 afterwards therefore proves that the new
        // command was not stored.
        platform::test::Click(P(), Page::IDC_START_NOW);
        AnswerNextMessageBox(IDYES);
        AnswerNextMessageBox(c.erased);
        m_notices.clear();
        if (c.notice)
            CatchNotice();
        Click(Page::IDC_APPLY);
        EXPECT_EQ(Cur().m_strRestartCmd, CString(L"RL 0"));
        EXPECT_EQ(m_notices, c.notice ? std::vector<CString>{kBusyNotice} : std::vector<CString>{});
        DestroyMain();
    }
}

TEST_F(LoggingTest, Apply_ARangeCheckStopsTheHandler)
{
    Connect(DEVICE_VQ3520);
    // 75 minutes fails the dialog's data check, which runs before the handler asks anything, so
    // one OK is the only answer needed.
    platform::test::Type(P(), Page::IDC_MINUTES, L"75");
    AnswerNextMessageBox(IDOK);
    Click(Page::IDC_APPLY);
    ASSERT_EQ(BoxTexts().size(), 1u); // the framework's range message, no question
    EXPECT_FALSE(L().IsRequestPending());
}

TEST_F(LoggingTest, Apply_ScheduleUsesTheCountAndTheTable)
{
    Connect(DEVICE_VQ3520, 0, 0, 0, false);
    Cur().m_MultiInterval = 1;
    // The schedule has two entries, 10 minutes and 1 hour, and both pass the interval check, so no
    // additional question comes up.
    Cur().IntervalNumMulti = 2;
    L().m_DesiredIntervals[0].IntervalStructM = 10;
    L().m_DesiredIntervals[0].IntervalStructIter = 100;
    L().m_DesiredIntervals[1].IntervalStructH = 1;
    PickLogging();
    EXPECT_FALSE(Enabled(Page::IDC_HOURS)); // the schedule logs: the fixed interval is locked
    AnswerNextMessageBox(IDYES);
    AnswerNextMessageBox(IDYES);
    Click(Page::IDC_APPLY);
    ASSERT_TRUE(L().IsRequestPending());
    // The schedule bit takes the place of the single-interval bit; the two are not sent together
    // here.
    EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_MULTI_INTERVAL | UPLOAD_ERASE_RESTART));
    EXPECT_EQ(L().GetUploadRecord()->IntervalNumMulti, 2);
}

// Traces the reduction of the graph span: 43200 s at 10 s would be 4320 points, so after a Yes the
// span becomes 3000 x 10 = 30000 s, the 500 minutes named in the question.
TEST_F(LoggingTest, Apply_ConvergenceGraphSpan)
{
    struct Case {
        const wchar_t* seconds;
        const wchar_t* question;
        int span;
    } cases[] = {
        {L"10",
         L"Selected time interval will result in more than 3000 graph points\nand slow graph refresh rate and "
         L"performance.\nGraph time span will be reduced to 500 minutes to keep number of points reasonable.\nWould "
         L"you like to proceed with new setup?",
         30000},
    };
    for (const Case& c : cases) {
        Connect(DEVICE_ZELK_G);
        // Must be set before the interval is typed, because the point count on the page is worked
        // out from this span.
        Cur().m_ZelkSettings.GraphSpanTimeZELK = 43200;
        Cur().ScanTimeWarning = 9000; // 10 s is no shorter than recommended: only the graph question
        EXPECT_FALSE(Visible(P(), Page::IDC_FIXED));
        TypeInterval(L"0", L"0", c.seconds);
        EXPECT_EQ(Text(Page::IDC_POINTS), CString(L"Graph display point number:  4320"));
        for (int i = 0; i < 3; ++i)
            AnswerNextMessageBox(IDYES);
        Click(Page::IDC_APPLY);
        ASSERT_EQ(BoxTexts().size(), 3u);
        // The graph question sits between the overwrite and the erase question.
        EXPECT_EQ(BoxTexts()[1], CString(c.question));
        ASSERT_TRUE(L().IsRequestPending());
        EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SINGLE_INTERVAL | UPLOAD_ZELK_GROUP | UPLOAD_ERASE_RESTART));
        EXPECT_EQ(L().GetUploadRecord()->m_ZelkSettings.GraphSpanTimeZELK, c.span);
        EXPECT_EQ(L().GetUploadRecord()->m_ZelkSettings.m_nWriteSelect, 0);
        DestroyMain();
    }
}

TEST_F(LoggingTest, Guards_NoticeAndNothingWritten)
{
    for (const int connected : {0, 1}) {
        SCOPED_TRACE(connected);
        Connect(DEVICE_VQ3520);
        // A logger that is not ready blocks both buttons; the connection flag only decides which
        // notice explains it.
        Cur().m_bLoggerReady = 0;
        L().m_Serial.m_bConnected = connected;
        m_notices.clear();
        CatchNotice();
        CatchNotice();
        Click(Page::IDC_APPLY);
        Click(Page::IDC_UPDATE_LABEL);
        const CString expected = connected ? kBusyNotice : kNotConnectedNotice;
        // One notice is expected for each button, which is why two were armed above.
        EXPECT_EQ(m_notices, (std::vector<CString>{expected, expected}));
        EXPECT_FALSE(L().IsRequestPending());
        DestroyMain();
    }
}

// The length limit is reported by a notice, and forbidden characters by a message box. An
// unchanged label ends silently, without a write.
TEST_F(LoggingTest, UpdateLabel_ChecksAndTheWrite)
{
    struct Case {
        CString label;
        bool posted;
        const wchar_t* notice;
        const wchar_t* box;
    } cases[] = {
        {CString(L'L', 32), true, nullptr, nullptr},
        {CString(L'L', 33), false, L"Maximum 32 characters allowed\nfor Logger Label", nullptr},
        {L"Dam, crest", false, nullptr, L"Commas not allowed in Logger Label"},
        {L"Dam\r\nPSW 1", false, nullptr, L"Line breaks and control characters not allowed in Logger Label"},
        {L"North abutment", false, nullptr, nullptr}, // unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.ToUtf8());
        Connect(DEVICE_VQ3520);
        P()->GetDlgItem(Page::IDC_LABEL)->SetWindowText(c.label);
        m_notices.clear();
        if (c.notice)
            CatchNotice();
        Click(Page::IDC_UPDATE_LABEL);
        EXPECT_EQ(L().IsRequestPending(), c.posted);
        if (c.posted) {
            // There is no restart bit, so changing the label neither erases records nor restarts
            // logging.
            EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_MISC);
            // Narrows the write to the label, so the other fields of that group are left out.
            EXPECT_EQ(L().GetUploadRecord()->m_MiscChangeMask, (DWORD)MISC_LABEL);
            EXPECT_EQ(L().GetUploadRecord()->LoggerLabel, c.label);
        }
        EXPECT_EQ(m_notices, c.notice ? std::vector<CString>{c.notice} : std::vector<CString>{});
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<CString>{c.box} : std::vector<CString>{});
        DestroyMain();
    }
}

TEST_F(LoggingTest, OptionsMenu_WirelessGreyedWithoutRadio_LoggerOpensTheOptions)
{
    Connect(DEVICE_VQ3520);
    bool opened = false;
    // The handler must be in place before the click, because the modal dialog runs inside it;
    // cancelling is what lets the click return.
    platform::test::OnNextModal([&](CWnd* pDlg) {
        opened = true;
        platform::test::Click(pDlg, IDCANCEL);
    });
    platform::test::AnswerNextMenu(Page::ID_OPTIONS_LOGGER);
    Click(Page::IDC_OPTIONS);
    EXPECT_TRUE(opened);
    const auto menus = platform::test::MenusShown();
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(menus.back(), (std::vector<CString>{L"Logger", L"Wireless"}));
}

} // namespace
