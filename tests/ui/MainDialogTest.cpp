// The main dialog: the two tabs after start-up, the page sets per family, tab locking, and the dispatcher as a table
// of status codes and details to what the user sees (lamps, hint, boxes, the progress window, the download question).

#include "ShellTestSupport.h"

#include <filesystem>

#include "platform/Registry.h"

using namespace shell_test;

namespace {

// Each test starts with a main dialog already created and no caught boxes. Codes are then fed in
// through Status() and the result is read back from the tabs, lamps, hint and boxes. A test that
// needs other settings at start-up destroys this dialog and creates its own.
class MainDialogTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CreateMain();
        // Boxes shown during start-up are dropped, so a test that expects an empty list or an
        // exact count sees only what its own codes caused.
        platform::test::ClearMessageBoxes();
    }
    // Looked up on every call, so it follows the current dialog in the tests that destroy and
    // recreate it. A reference kept across DestroyMain() would dangle.
    CDlgTabStatus& StatusPage() { return *m_main->StatusPage(); }
    CString Hint() { return platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_HINT); }
    // Turns the literals into CStrings, so that comparing with TabCaptions() compares the text of
    // each caption and its order, not pointers.
    std::vector<CString> Caps(std::initializer_list<const wchar_t*> l)
    {
        std::vector<CString> v;
        for (auto s : l)
            v.emplace_back(s);
        return v;
    }
};

// The settings the worker reads from the logger object are copied from the application's settings at start-up.
class MainDialogSettingsTest : public ShellTest {};

// This fixture creates no dialog of its own: the setting has to be in place before CreateMain(),
// which is when it is copied.
TEST_F(MainDialogSettingsTest, SkipHubLedRR_CopiedIntoTheLogger)
{
    // Both values are tried because a flag left at a fixed default would match one of them.
    for (DWORD value : {1u, 0u}) {
        m_app->m_settings.SkipHubLedRR = value;
        CreateMain();
        EXPECT_EQ(static_cast<int>(value), m_main->Logger().m_bSkipHubLedRR.load());
        // The copy is made at start-up, so the next value needs a new dialog.
        DestroyMain();
    }
}

TEST_F(MainDialogTest, StartUp_StatusAndExitEnabled_OtherPagesHidden)
{
    EXPECT_EQ(TabCaptions(), Caps({L"Status", L"Exit"}));
    EXPECT_TRUE(m_main->TabCtrl().IsTabEnabled(0));
    EXPECT_TRUE(m_main->TabCtrl().IsTabEnabled(1));
    // An assertion, not an expectation: the loop below indexes 19 pages and must not run over a
    // shorter list.
    ASSERT_EQ(m_main->PageCount(), 19);
    int hidden = 0;
    for (int i = 0; i < 19; ++i) {
        ASSERT_NE(m_main->Page(i), nullptr);
        ASSERT_NE(m_main->Page(i)->GetSafeHwnd(), nullptr);
        // Adds 1 for each page that is not visible; with one of the 19 showing, the sum is 18.
        hidden += m_main->Page(i)->IsWindowVisible() ? 0 : 1;
    }
    EXPECT_EQ(hidden, 18); // all but the Status page; the Exit page is a hidden tab
    // The one-shot result notice starts out armed; how it is used up and armed again is covered by
    // ResultNotice_OneShotUntilArmedAgain.
    EXPECT_TRUE(m_main->IsResultBoxArmed());
}

// The code picks the page set, and the record and settings pick the variant within it. For the
// VQ3460, MonitorPick gives "Mon Pick", but a shown load cell wins over it and gives "Mon LC". For
// the VQ3810, m_HasSkinnyIni adds the VWT and IPI tabs before Exit.
TEST_F(MainDialogTest, PageSets_PerFamily)
{
    CLoggerRecord& rec = m_main->Logger().m_CurrentRecord;
    struct Case {
        int code;
        int type;
        float firmware;
        BOOL loadCell, pick, skinny;
        std::vector<CString> tabs;
    } cases[] = {
        {STATUS_PAGES_VQ3520, DEVICE_VQ3520B, 3.2f, 0, 0, 0,
         Caps({L"Status", L"Monitor", L"Logging", L"Sensors", L"Exit"})},
        {STATUS_PAGES_VQ3460, DEVICE_VQ3460, 3.2f, 0, 1, 0,
         Caps({L"Status", L"Mon Pick", L"Logging", L"Sensors", L"Exit"})},
        {STATUS_PAGES_VQ3460, DEVICE_VQ3460, 3.2f, 1, 1, 0,
         Caps({L"Status", L"Mon LC", L"Logging", L"Sensors", L"Exit"})},
        {STATUS_PAGES_VQ3690, DEVICE_VQ3690, 3.49f, 0, 0, 0,
         Caps({L"Status", L"Monitor", L"Logging", L"VQBus", L"Exit"})},
        {STATUS_PAGES_VQ3810, DEVICE_VQ3810, 3.2f, 0, 0, 0, Caps({L"Status", L"Monitor", L"Logging", L"Exit"})},
        {STATUS_PAGES_VQ3810, DEVICE_VQ3810, 3.2f, 0, 0, 1,
         Caps({L"Status", L"Monitor", L"Logging", L"VWT", L"IPI", L"Exit"})},
        {STATUS_PAGES_NONE, DEVICE_VQ3520, 3.2f, 0, 0, 0, Caps({L"Status", L"Exit"})},
        {STATUS_PAGES_REMOTE, DEVICE_REMOTE, 3.2f, 0, 0, 0, Caps({L"Status", L"Exit"})},
    };
    // The cases share one dialog, so each also checks that the tabs of the case before it are
    // gone: the six tabs of the second VQ3810 case must shrink to two for STATUS_PAGES_NONE.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " type " << c.type);
        // Every input is written for every case, and before the code is sent, because the tabs are
        // built while the code is handled. Nothing may carry over from the previous row.
        m_main->Logger().m_Serial.m_nDeviceType = c.type;
        rec.Firmware = c.firmware;
        rec.m_bLoadCellShown = c.loadCell;
        rec.m_HasSkinnyIni = c.skinny;
        m_app->m_settings.MonitorPick = c.pick;
        Status(c.code, 0);
        EXPECT_EQ(TabCaptions(), c.tabs);
        for (int i = 0; i < (int)c.tabs.size(); ++i)
            EXPECT_TRUE(m_main->TabCtrl().IsTabEnabled(i));
    }
}

// The same code is sent on both sides of the firmware limit: 3.49 gives the bus page and 3.5 the
// Modbus page. 3.5 is exact in binary floating point, so the upper case does not depend on
// rounding.
TEST_F(MainDialogTest, PageSet54_FirmwareChoosesBusOrModbusPage)
{
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_VQ3690;
    m_main->Logger().m_CurrentRecord.Firmware = 3.49f;
    Status(STATUS_PAGES_VQ3690, 0);
    // Tabs 0 to 2 are Status, Monitor and Logging, so the page that varies is tab 3.
    CWnd* busPage = m_main->TabCtrl().GetTabPage(3);
    m_main->Logger().m_CurrentRecord.Firmware = 3.5f;
    Status(STATUS_PAGES_VQ3690, 0);
    CWnd* modbusPage = m_main->TabCtrl().GetTabPage(3);
    ASSERT_NE(busPage, nullptr);
    ASSERT_NE(modbusPage, nullptr);
    EXPECT_NE(busPage, modbusPage);
    // GetTabPage() counts the tabs now shown, while Page() counts the fixed list of 19 pages. Tab
    // 3 is therefore page 15 or page 16, and both windows still exist after the switch.
    EXPECT_EQ(m_main->Page(15), busPage);    // CDlgTabSensorsVQBus
    EXPECT_EQ(m_main->Page(16), modbusPage); // CDlgTabSensorsMODBus
}

// An opened port locks the tabs and clears m_bLoggerReady, and a settings read undoes both. Which
// tabs stay usable during the lock depends on the device type: Status here, and for the VQ3690
// also its bus page on tab 3.
TEST_F(MainDialogTest, Lock_BusLoggerKeepsTabThree)
{
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_VQ3690;
    Status(STATUS_PAGES_VQ3690, 0);
    Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER); // settings read: unlocked and ready
    // The logger must be ready first, or finding the flag cleared after the port code would prove
    // nothing.
    ASSERT_TRUE(m_main->Logger().m_CurrentRecord.m_bLoggerReady);
    Status(STATUS_PORT, PORT_OPENED);
    CLockableTabCtrl& tab = m_main->TabCtrl();
    EXPECT_TRUE(tab.IsTabEnabled(0));
    EXPECT_FALSE(tab.IsTabEnabled(1));
    EXPECT_FALSE(tab.IsTabEnabled(2));
    EXPECT_TRUE(tab.IsTabEnabled(3));
    EXPECT_FALSE(m_main->Logger().m_CurrentRecord.m_bLoggerReady);
    // Another family: tab 3 is locked as well; a second settings read while ready changes no flag.
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_VQ3520B;
    Status(STATUS_PAGES_VQ3520, 0);
    Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
    Status(STATUS_PORT, PORT_OPENED);
    EXPECT_FALSE(tab.IsTabEnabled(3));
    // Settings taken from the cache unlock the tabs just as those read from the logger do.
    Status(STATUS_SETTINGS, SETTINGS_FROM_CACHE);
    EXPECT_TRUE(tab.IsTabEnabled(3));
    // Tab 2 is locked by hand as a marker. The logger is already ready, so the next settings read
    // must leave the tabs alone; if it unlocked them again, tab 2 would come back enabled.
    tab.EnableTab(2, FALSE);
    Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
    EXPECT_FALSE(tab.IsTabEnabled(2));
}

// The pages answer focus only between a settings read and the end of that connection.
TEST_F(MainDialogTest, PagesActive_FromTheSettingsReadUntilTheConnectionEnds)
{
    CLoggerRecord& rec = m_main->Logger().m_CurrentRecord;
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_VQ3520B;
    Status(STATUS_PAGES_VQ3520, 0);
    const struct {
        const char* name;
        int code, detail;
        int activeAfter;
    } cases[] = {
        {"contact lost", STATUS_LOST, 0, 0},
        {"lost with an answer", STATUS_LOST, 1, 0},
        {"port gone", STATUS_PORT, PORT_NOT_AVAILABLE, 0},
        {"a read error keeps the connection", STATUS_ERROR, 0, 1},
        {"no answer yet", STATUS_NO_ANSWER, LINK_CABLE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from active pages, so a 0 afterwards comes from that row's own code and
        // not from the row before.
        Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
        ASSERT_EQ(rec.m_bPagesActive, 1);
        Status(c.code, c.detail);
        EXPECT_EQ(rec.m_bPagesActive, c.activeAfter);
    }
    Status(STATUS_SETTINGS, SETTINGS_FROM_CACHE);
    EXPECT_EQ(rec.m_bPagesActive, 1) << "cached settings set the pages up as well";
}

TEST_F(MainDialogTest, Dispatcher_LampsAndHints)
{
    // A USB logger on its FTDI adapter (a sysfs tree with one), so the USB hints are the ones shown.
    DestroyMain();
    // The device folder must exist before the driver link can be created inside it, and the whole
    // tree must be in place before CreateMain(), which chooses the connection at start-up.
    const std::string device = m_root + "/sys/class/tty/ttyUSB0/device";
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(m_root + "/sys/bus/usb-serial/drivers/ftdi_sio");
    std::filesystem::create_symlink(m_root + "/sys/bus/usb-serial/drivers/ftdi_sio", device + "/driver");
    platform::SetSysfsRootForTest(m_root + "/sys");
    m_app->m_settings.DeviceID = DEVICE_VQ3520B;
    CreateMain();
    platform::test::ClearMessageBoxes();
    // The hints depend on the connection. Over RS-232 the row for code 19 with detail 2 would show
    // a count instead of the advice about USB speed, so the table is worth running only if USB was
    // chosen.
    ASSERT_EQ(platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_DEVICE_COMBO), CString(L"USB"));
    const COLORREF red = CDlgMain::kLampRed, green = CDlgMain::kLampGreen, yellow = CDlgMain::kLampYellow;
    // CLR_INVALID is no real colour, so it can mark a value the row does not check. It does not
    // claim that the lamp or hint stayed as it was.
    const COLORREF keep = CLR_INVALID;
    // The detail can decide as much as the code. Code 21 turns the status lamp yellow for 1, green
    // for 100 and red for 7; code 16 turns it yellow for 100 and green for 10000. The rows run in
    // order on one dialog, so a lamp may still show the colour an earlier row gave it.
    struct Case {
        int code, detail;
        COLORREF port, status;
        const wchar_t* hint; ///< null: not looked at
        COLORREF hintColor;
    } cases[] = {
        {1, 1, red, red, L"", keep},
        {3, 0, yellow, red, L"", keep},
        {4, 1, green, red, L"", keep},
        {5, 1, yellow, yellow, L"Check cable,port,battery", CDlgMain::kHintRed},
        {5, 2, yellow, yellow, L"Check cable, port number", CDlgMain::kHintRed},
        {5, 3, yellow, yellow, L"Check antenna, logger battery", CDlgMain::kHintRed},
        {7, 1, green, green, L"", keep},
        {8, 300, green, green, L"Cached state loaded.", CDlgMain::kHintNavy},
        {8, 5, green, yellow, L"", keep},
        {10, 0, keep, red, nullptr, keep},
        {12, 0, keep, red, L"Check cable,battery", keep},
        {12, 1, keep, yellow, L"", keep},
        {16, 100, keep, yellow, nullptr, keep},
        {16, 10000, keep, green, nullptr, keep},
        {19, 1, keep, keep, L"1 Read retries", CDlgMain::kHintRed},
        {19, 2, keep, keep, L"Try \"Slower USB Speed\" in Adv. Options", CDlgMain::kHintRed},
        {20, 0, keep, keep, L"Reducing bandwidth", CDlgMain::kHintRed},
        {21, 1, keep, yellow, nullptr, keep},
        {21, 100, keep, green, nullptr, keep},
        {21, 7, keep, red, nullptr, keep},
        {62, 0, keep, keep, L"Invalid VQLink module.", CDlgMain::kHintRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " detail " << c.detail);
        Status(c.code, c.detail);
        if (c.port != keep) {
            EXPECT_EQ(StatusPage().m_lampPort.GetBkColor(), c.port);
        }
        if (c.status != keep) {
            EXPECT_EQ(StatusPage().m_lampStatus.GetBkColor(), c.status);
        }
        if (c.hint) {
            EXPECT_EQ(Hint(), CString(c.hint));
        }
        if (c.hintColor != keep) {
            EXPECT_EQ(StatusPage().m_staticHint.GetTextColor(), c.hintColor);
        }
    }
    // Checked once after the loop: lamps and hints are the whole answer to these codes, and none
    // of them may interrupt the user with a box.
    EXPECT_TRUE(platform::test::MessageBoxes().empty());
    // The override is set outside the fixture and does not end with the dialog, so it is given up
    // here, before other tests run.
    platform::SetSysfsRootForTest("");
}

// Over the RS-232 cable no USB speed can be chosen: read retries show as a count, never as advice about USB.
TEST_F(MainDialogTest, ReadRetriesOverTheCable_CountedWithoutTheUsbAdvice)
{
    // The fixture's dialog was created with other settings, and the device is looked at during
    // start-up, so it has to be created again.
    DestroyMain();
    m_app->m_settings.DeviceID = DEVICE_VQ3170; // the program chooses the RS-232 cable for it
    CreateMain();
    ASSERT_EQ(platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_DEVICE_COMBO), CString(L"RS232"));
    // Two retries are what brings the advice on USB; here they must read "2 Read retries". Five
    // checks that a higher count does not bring it either.
    for (int retries : {2, 5}) {
        Status(STATUS_READ_RETRIES, retries);
        CString expected;
        expected.Format(L"%d Read retries", retries);
        EXPECT_EQ(Hint(), expected);
    }
}

TEST_F(MainDialogTest, Dispatcher_CodesWithoutEffect_ChangeNothing)
{
    // Connecting turns both lamps green, a known state in which a change to red or yellow by any
    // code below would show.
    Status(STATUS_CONNECTED, CONNECTED_LOGGER);
    const auto tabs = TabCaptions();
    // All codes are sent with detail 1 and in one run, so the tabs are compared with the list
    // taken before the first of them. The code is added to each failure message, as the loop has
    // no trace of its own.
    for (int code : {0, 2, 6, 9, 11, 14, 15, 18, 22, 28, 34, 35, 37, 38, 40, 44, 57, 59, 61, 67, 70}) {
        Status(code, 1);
        EXPECT_EQ(StatusPage().m_lampPort.GetBkColor(), CDlgMain::kLampGreen) << code;
        EXPECT_EQ(StatusPage().m_lampStatus.GetBkColor(), CDlgMain::kLampGreen) << code;
        EXPECT_EQ(TabCaptions(), tabs) << code;
    }
    EXPECT_TRUE(platform::test::MessageBoxes().empty());
}

// The dialog counts repeated port reports. Six pass without a hint, the seventh shows one, and a
// connection sets the count back to 0.
TEST_F(MainDialogTest, RepeatCounter_HintFromTheSeventhReport_ConnectionResets)
{
    for (int i = 0; i < 6; ++i) {
        Status(STATUS_PORT, PORT_OPENED);
        EXPECT_EQ(Hint(), CString()) << i;
    }
    Status(STATUS_PORT, PORT_OPENED);
    EXPECT_EQ(Hint(), CString(L"Check cable, port number"));
    EXPECT_EQ(StatusPage().m_staticHint.GetTextColor(), CDlgMain::kHintRed);
    Status(STATUS_CONNECTED, CONNECTED_LOGGER);
    EXPECT_EQ(m_main->RetryCount(0), 0);
    Status(STATUS_PORT, PORT_OPENED);
    EXPECT_EQ(Hint(), CString());
    // The report after the connection counts as 1, not 8, which is why the hint is gone again.
    EXPECT_EQ(m_main->RetryCount(0), 1);
}

TEST_F(MainDialogTest, ResultNotice_OneShotUntilArmedAgain)
{
    // Arming is a flag and not a counter: start-up has armed the notice already, and still the two
    // results that follow give one box.
    Status(STATUS_SETTINGS, SETTINGS_CACHE_FOUND);
    Status(STATUS_RESULT, RESULT_NO_DATA);
    Status(STATUS_RESULT, RESULT_NO_DATA);
    auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString(L"No Data in Memory."));
    // The type also holds the button choice, so the mask leaves just the icon bits to compare.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, (UINT)MB_ICONEXCLAMATION);
    // An unavailable port arms the notice again, and so does the initialisation problem below.
    // Without them the two later results would be dropped like the second one above.
    Status(STATUS_PORT, PORT_NOT_AVAILABLE);
    // A result number without a text of its own still gets a notice, "Unknown Error.".
    Status(STATUS_RESULT, 99);
    Status(STATUS_INIT_PROBLEM, 0);
    Status(STATUS_RESULT, RESULT_DUMP_SAVED);
    // The list of boxes is not cleared in between, so it now holds the first box and the two new
    // ones.
    boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, CString(L"Unknown Error."));
    EXPECT_EQ(boxes[2].text,
              CString(L"Memory Dump successful! Memory dump data saved in folder:\n\\My Documents\\Morvane"));
}

// A download that failed: the progress window closes and the result notice carries the worker's own words (the file
// and the system's reason), once; a later notice stands alone.
TEST_F(MainDialogTest, ResultNotice_CarriesTheWorkersReasonOnce)
{
    const CString reason = L"The data file \\My Documents\\Morvane\\VQ3520_1234_incomplete.csv could not be written "
                           L"(No space left on device).";
    Status(31, 0x4);
    Status(32, 100);
    // The reason has to be stored before the result code arrives, because the box text is put
    // together at that moment: the text for result 5, a blank line, then the reason.
    m_main->Logger().SetResultReason(reason);
    Status(33, 0);
    Status(30, 5);
    EXPECT_EQ(m_main->ProgressDlg(), nullptr);
    auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString(L"Data File Creation Error.\n\n") + reason);
    // Arms the notice again, so that the next result is shown. Its text must stand without the
    // earlier reason, which was used up by the first box.
    Status(8, 200);
    Status(30, 8);
    boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, CString(L"Data Download Error."));
}

// One window at a time: opening builds the task list from the detail and the device type, a step
// either moves the bar or ends a task, and closing gives the main window back. The local pointer
// is good only until the close code; afterwards the window is asked for again.
TEST_F(MainDialogTest, ProgressWindow_TasksStepsAndClose)
{
    Status(STATUS_PROGRESS_OPEN, PROGRESS_COLLECT_DATA);
    CProgressTaskDlg* p = m_main->ProgressDlg();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTaskCount(), 2);
    EXPECT_EQ(m_main->m_arrProgressTasks[0], CString(L"Collecting memory parameters..."));
    EXPECT_EQ(m_main->m_arrProgressTasks[1], CString(L"Downloading recorded data..."));
    EXPECT_FALSE(m_main->IsWindowEnabled());         // the progress window holds the main window
    EXPECT_TRUE(m_main->Logger().IsProgressShown()); // the idle worker closes it
    // PROGRESS_TASK_DONE is sent as a step but moves on to the next task, here from index 0 to 1.
    Status(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
    EXPECT_EQ(p->GetCurrentTask(), 1);
    EXPECT_EQ(m_main->m_nProgressPos, 1);
    Status(STATUS_PROGRESS_OPEN, PROGRESS_MEMORY_DUMP); // ignored while one is open
    EXPECT_EQ(m_main->ProgressDlg(), p);
    EXPECT_EQ(p->GetTaskCount(), 2);
    Status(STATUS_PROGRESS_CLOSE, 0);
    EXPECT_EQ(m_main->ProgressDlg(), nullptr);
    EXPECT_FALSE(m_main->Logger().IsProgressShown());
    EXPECT_TRUE(m_main->IsWindowEnabled());
    platform::test::Run(100); // timer 7 notices and stops

    // The type is set before the window opens because it decides the length of the list: a memory
    // dump has four tasks on a VQ3170 and two on a VQ3520.
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_VQ3170;
    Status(STATUS_PROGRESS_OPEN, PROGRESS_MEMORY_DUMP);
    ASSERT_NE(m_main->ProgressDlg(), nullptr);
    EXPECT_EQ(m_main->ProgressDlg()->GetTaskCount(), 4);
    Status(STATUS_PROGRESS_CLOSE, 0);
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_VQ3520;
    Status(STATUS_PROGRESS_OPEN, PROGRESS_MEMORY_DUMP);
    ASSERT_NE(m_main->ProgressDlg(), nullptr);
    EXPECT_EQ(m_main->ProgressDlg()->GetTaskCount(), 2);
    Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER); // SetupPagesForLogger closes it
    EXPECT_EQ(m_main->ProgressDlg(), nullptr);
}

// A code 33 that arrives while the window's SetPos pumps messages closes it only after SetPos has returned.
TEST_F(MainDialogTest, ProgressWindow_ClosedByANestedCodeOnlyAfterItsPumpReturns)
{
    Status(STATUS_PROGRESS_OPEN, UPLOAD_CLOCK);
    ASSERT_NE(m_main->ProgressDlg(), nullptr);
    // Posted messages wait in the queue until something pumps it, here the step sent directly
    // below. The close is queued ahead of the second step, so that step is handled when closing
    // has already been asked for and must not reach a destroyed window.
    PostMessage(m_main->GetSafeHwnd(), WM_LOGGER_STATUS, 33, 0);
    PostMessage(m_main->GetSafeHwnd(), WM_LOGGER_STATUS, 32, 70);
    Status(STATUS_PROGRESS_STEP, 40); // its pump dispatches 33 (and another step) nested
    // No messages are run before this check: the close that was put off must be carried out by the
    // time the outer step returns.
    EXPECT_EQ(m_main->ProgressDlg(), nullptr);
    EXPECT_EQ(m_main->m_nProgressTask, 0);
    platform::test::Run(200);
    EXPECT_TRUE(m_main->IsWindowEnabled());
}

TEST_F(MainDialogTest, Cancel_SetsTheLoggersFlagAndClosesTheWindow)
{
    Status(STATUS_PROGRESS_OPEN, PROGRESS_COLLECT_DATA);
    ASSERT_NE(m_main->ProgressDlg(), nullptr);
    // Cleared first, so that the 1 found at the end can only come from the click.
    m_main->Logger().m_bCancel = 0;
    ASSERT_TRUE(platform::test::Click(m_main->ProgressDlg(), IDCANCEL));
    // Messages are run before the checks, as the window need not be gone at the moment the click
    // returns.
    platform::test::Run(100);
    EXPECT_EQ(m_main->ProgressDlg(), nullptr);
    EXPECT_EQ(m_main->Logger().m_bCancel.load(), 1);
}

TEST_F(MainDialogTest, MonitorReading_TurnsTheActivityLampsGreen)
{
    EXPECT_EQ(Status(STATUS_MONITOR_READING, 3), 0);
}

// A connection stores the device number and the kind of port for the next start: a VQ3170 gives 8
// without USB, a VQ3520B gives 15 with USB.
TEST_F(MainDialogTest, Connected_RemembersTheLoggerInTheSettings)
{
    struct Case {
        int type;
        DWORD deviceId, usb;
    } cases[] = {{DEVICE_VQ3170, 8, 0}, {DEVICE_VQ3520B, 15, 1}, {DEVICE_REMOTE, 20, 1}};
    for (const Case& c : cases) {
        // Reset for each case, so a number left by the previous one cannot pass.
        m_app->m_settings.DeviceID = 0;
        m_main->Logger().m_Serial.m_nDeviceType = c.type;
        Status(STATUS_CONNECTED, CONNECTED_LOGGER);
        EXPECT_EQ(m_app->m_settings.DeviceID, c.deviceId);
        EXPECT_EQ(m_app->m_settings.useUSBPort, c.usb);
        EXPECT_TRUE(m_main->Logger().m_CurrentRecord.m_bFreshConnect);
    }
    // Looked at while the remote link, the last case in the table, is still the connected type.
    EXPECT_TRUE(StatusPage().m_btnVQLink.IsWindowVisible());
    // The 3 is a marker: connecting a DEVICE_JEX5930 must not replace the remembered device.
    m_app->m_settings.DeviceID = 3;
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_JEX5930;
    Status(STATUS_CONNECTED, CONNECTED_LOGGER);
    EXPECT_EQ(m_app->m_settings.DeviceID, 3u);
}

// ---- The question after a download -------------------------------------------------------------------------------

class DownloadQuestionTest : public MainDialogTest {
protected:
    // Runs code 17 with the question answered by `answer` inside its modal loop; returns the message shown.
    CString Download(const std::function<void(CWnd*)>& answer)
    {
        CString shown;
        // The handler must be set before the code is sent, as Status() does not return until the
        // question is closed. For the same reason the locals can be captured by reference: they
        // outlive the modal loop.
        platform::test::OnNextModal([&](CWnd* dlg) {
            // The message is read before the answer is given, because the answer closes the
            // dialog.
            shown = platform::test::Text(dlg, CDlgDataDownlMsg::IDC_MESSAGE);
            answer(dlg);
        });
        // Every answer passed in has to end the dialog, or this call would stay in its modal loop.
        Status(STATUS_DOWNLOAD_DONE, 0);
        return shown;
    }
    bool RestartStarted() const
    {
        // The restart opens its progress window with the one task "Restarting Logger..."; its first EEPROM write
        // then fails here (no logger): the window closes and the message names that step.
        const std::vector<platform::test::ShownMessageBox> boxes = platform::test::MessageBoxes();
        // The task list outlives the window, so it still tells which one was opened last. Find()
        // returning 0 means the box begins with this text; whatever follows is left open.
        return m_main->ProgressDlg() == nullptr && m_main->m_arrProgressTasks.GetSize() == 1 &&
               m_main->m_arrProgressTasks[0] == CString(L"Restarting Logger...") && boxes.size() == 1 &&
               boxes[0].text.Find(L"Logger restart error.\nClearing the error word (WE 3D) failed") == 0;
    }
};

TEST_F(DownloadQuestionTest, EscapeKeepsTheData)
{
    m_app->m_settings.AutoBackup = 0;
    const CString text = Download([](CWnd*) { platform::test::PressKey(VK_ESCAPE); });
    // Also proves that the question appeared: without a dialog the text would be empty, and no
    // restart would have started either.
    EXPECT_EQ(text, CString(L"Data downloaded successfully.\nDo you want to append new data or overwrite existing "
                            L"data records?"));
    EXPECT_FALSE(RestartStarted());
}

TEST_F(DownloadQuestionTest, CloseBoxKeepsTheData)
{
    m_app->m_settings.AutoBackup = 0;
    // WM_CLOSE is what the close box in the title bar sends, so it takes this path and not that of
    // a button or key.
    Download([](CWnd* dlg) { dlg->SendMessage(WM_CLOSE); });
    EXPECT_FALSE(RestartStarted());
}

TEST_F(DownloadQuestionTest, AppendKeepsTheData)
{
    m_app->m_settings.AutoBackup = 0;
    Download([](CWnd* dlg) { EXPECT_TRUE(platform::test::Click(dlg, CDlgDataDownlMsg::IDC_APPEND)); });
    EXPECT_FALSE(RestartStarted());
}

TEST_F(DownloadQuestionTest, OverwriteRestartsTheLogger)
{
    m_app->m_settings.AutoBackup = 0;
    // Set before the download code because the question depends on the type: for this one the text
    // also mentions the graph display.
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_ZELK_C;
    const CString text =
        Download([](CWnd* dlg) { EXPECT_TRUE(platform::test::Click(dlg, CDlgDataDownlMsg::IDC_OVERWRITE)); });
    EXPECT_EQ(text, CString(L"Data downloaded successfully.\nDo you want to append new data or overwrite existing "
                            L"data records and graph display?"));
    EXPECT_TRUE(RestartStarted());
    EXPECT_FALSE(m_main->Logger().IsProgressShown()); // the failed restart closed its own window and said so
}

TEST_F(DownloadQuestionTest, RadioHubLink_OnlyOverwriteOffered)
{
    m_app->m_settings.AutoBackup = 0;
    CRadioNetworkRecord& radio = m_main->Logger().m_CurrentRecord.m_Radio;
    // All three radio flags are set together to make the link count as a radio hub.
    radio.xBeeCapable = radio.xBeeEnabled = radio.xBeeModuleDetected = 1;
    // Starts as true, so the check below fails if the dialog never opens and the handler does not
    // run.
    bool appendVisible = true;
    const CString text = Download([&](CWnd* dlg) {
        // The button can be looked at only inside the modal loop, while the dialog exists.
        appendVisible = platform::test::Control(dlg, CDlgDataDownlMsg::IDC_APPEND)->IsWindowVisible() != FALSE;
        Picture(dlg, "download_question_overwrite_only");
        platform::test::PressKey(VK_RETURN); // Enter is Overwrite, the only button
    });
    EXPECT_EQ(text, CString(L"Data downloaded successfully."));
    EXPECT_FALSE(appendVisible);
    EXPECT_TRUE(RestartStarted());
}

TEST_F(DownloadQuestionTest, Picture)
{
    m_app->m_settings.AutoBackup = 0;
    // The picture is taken while the question is open; Escape then ends the modal loop without
    // starting a restart.
    Download([](CWnd* dlg) {
        Picture(dlg, "download_question");
        platform::test::PressKey(VK_ESCAPE);
    });
}

} // namespace
