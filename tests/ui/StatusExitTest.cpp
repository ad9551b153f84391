// The Status tab (the sampling lines and fill time, the device choice, the notices' status line and BUSY/READY) and
// the Exit tab (what it saves, how it ends), with pictures of the Status tab on both screens.

#include "ShellTestSupport.h"

#include <cerrno>
#include <cstring>

#include <csignal>

#include <sys/resource.h>

#include "app/DlgDataDownlMsg.h"
#include "platform/Registry.h"
#include "ui/tools/DlgFileView.h"

using namespace shell_test;

namespace {

// Builds one row of the sampling table: an interval and how many records are taken at it. A count
// of 0 sets no end, so the row runs on until the memory is full. The casts narrow to signed char,
// so each part must stay at 127 or below.
CIntervalEntry Entry(int h, int m, int s, DWORD count)
{
    CIntervalEntry e;
    e.IntervalStructH = (signed char)h;
    e.IntervalStructM = (signed char)m;
    e.IntervalStructS = (signed char)s;
    e.IntervalStructIter = count;
    return e;
}

TEST(StatusTabLines, IntervalText)
{
    EXPECT_EQ(CDlgTabStatus::IntervalText(Entry(1, 5, 0, 0)), CString(L"01 Hour  05 Min  00 Sec"));
    // An interval of all zeros stands for a whole day, so it reads as 24 hours and not as 0.
    // FillTime_Cases relies on the same reading when it counts one record a day.
    EXPECT_EQ(CDlgTabStatus::IntervalText(Entry(0, 0, 0, 0)), CString(L"24 Hour  00 Min  00 Sec"));
}

TEST(StatusTabLines, DateTimeText)
{
    // Every part is padded with zeros, and two spaces part the date from the time. FillTimeText
    // puts a single space there, so the two formats can't be swapped.
    EXPECT_EQ(CDlgTabStatus::DateTimeText(CTime(2026, 12, 17, 8, 15, 7)), CString(L"2026/12/17  08:15:07"));
    EXPECT_EQ(CDlgTabStatus::DateTimeText(CTime(2030, 1, 1, 0, 0, 0)), CString(L"2030/01/01  00:00:00"));
    EXPECT_EQ(CDlgTabStatus::DateTimeText(CTime(1999, 10, 31, 23, 59, 59)), CString(L"1999/10/31  23:59:59"));
}

// Each case fixes the capacity through the page count, less the start page, at one record a page.
// The fill time is then the start time plus the time the table needs to take that many records.
TEST(StatusTabLines, FillTime_Cases)
{
    CLoggerRecordFields rec;
    rec.FlashPageNum = 1001;
    rec.m_nMemoryStartPage = 1;
    rec.RecordsPerPage = 1; // capacity 1000 records
    const CTime start(2019, 1, 1, 0, 0, 0);
    CIntervalEntry table[INTERVAL_TABLE_SIZE];
    table[0] = Entry(1, 0, 0, 0);
    // 1000 records an hour apart take 1000 hours, which is 41 days and 16 hours. From 1 January
    // that ends on 11 February at 16:00.
    EXPECT_EQ(CDlgTabStatus::FillTimeText(DEVICE_VQ3520B, rec, table, start), CString(L"2019/02/11 16:00:00"));

    table[0] = Entry(0, 0, 0, 0); // a day, until the memory is full
    // The limit of ten years counts as 3650 days. At a record a day, 3651 records pass it and give
    // the short text, while the 3650 of the next case still give a date.
    rec.FlashPageNum = 3651 + 1;
    EXPECT_EQ(CDlgTabStatus::FillTimeText(DEVICE_VQ3520B, rec, table, start), CString(L">10 Years"));
    rec.FlashPageNum = 3650 + 1;
    // The expected date is worked out with CTime, which takes in the leap days of 2020, 2024 and
    // 2028: 3650 days from the start end on 29 December 2028, not on 1 January 2029.
    const CTime expected = start + CTimeSpan(3650, 0, 0, 0);
    CString text;
    text.Format(L"%.4d/%.2d/%.2d %.2d:%.2d:%.2d", expected.GetYear(), expected.GetMonth(), expected.GetDay(),
                expected.GetHour(), expected.GetMinute(), expected.GetSecond());
    EXPECT_EQ(CDlgTabStatus::FillTimeText(DEVICE_VQ3520B, rec, table, start), text);

    table[0] = Entry(0, 0, 1, 0); // one second: 10 million records take longer than 30 years? no: 115 days
    // This leaves 1,999,999,999 records a second apart, about 63 years, so the text must name the
    // 30-year limit and not the 10-year one.
    rec.FlashPageNum = 2000000000;
    EXPECT_EQ(CDlgTabStatus::FillTimeText(DEVICE_VQ3520B, rec, table, start), CString(L">30 Years"));
    // The same record and table give no date for this device: the device type alone turns the
    // answer into dashes.
    EXPECT_EQ(CDlgTabStatus::FillTimeText(DEVICE_JEX5930, rec, table, start), CString(L"---"));

    // A full table of counted entries: the last one runs on (the table has no entry after it).
    for (CIntervalEntry& e : table)
        e = Entry(0, 1, 0, 10);
    rec.FlashPageNum = 161;
    rec.m_nMemoryStartPage = 1; // 160 records = 16 x 10: full when the table ends
    // 160 records a minute apart take 160 minutes, so the memory is full at 02:40. The last row
    // must supply its tenth record without a read beyond the table's end.
    EXPECT_EQ(CDlgTabStatus::FillTimeText(DEVICE_VQ3520B, rec, table, start), CString(L"2019/01/01 02:40:00"));
}

TEST(StatusTabLines, DeviceChoiceFromTheStoredDevice)
{
    // An id the tab doesn't offer becomes 0, which SelectionForDevice turns into "nothing chosen".
    // An offered id, such as 15 below, comes back unchanged.
    EXPECT_EQ(CDlgTabStatus::ValidDeviceId(9), 0u);
    EXPECT_EQ(CDlgTabStatus::ValidDeviceId(27), 0u);
    EXPECT_EQ(CDlgTabStatus::ValidDeviceId(5), 0u);
    EXPECT_EQ(CDlgTabStatus::ValidDeviceId(15), 15u);
    EXPECT_EQ(CDlgTabStatus::SelectionForDevice(8), (int)CDlgTabStatus::kSelectRS232);
    EXPECT_EQ(CDlgTabStatus::SelectionForDevice(15), (int)CDlgTabStatus::kSelectUSB);
    EXPECT_EQ(CDlgTabStatus::SelectionForDevice(20), (int)CDlgTabStatus::kSelectRemote);
    EXPECT_EQ(CDlgTabStatus::SelectionForDevice(0), (int)CDlgTabStatus::kSelectNone);
}

class StatusTabTest : public ShellTest {};

// View Data, Alarm and VQLink open their dialogs on both screens.
TEST_F(StatusTabTest, ButtonsOfTheStatusDialogs_AreEnabled)
{
    OnBothScreens([&](bool) {
        CreateMain();
        // The page belongs to the main window just created, so it is fetched anew for each screen
        // and not kept across them.
        CDlgTabStatus* page = m_main->StatusPage();
        // The data-file viewer, the alarms dialog and the remote loggers dialog exist: their buttons work.
        for (const int id : {CDlgTabStatus::IDC_VIEW, CDlgTabStatus::IDC_ALARM, CDlgTabStatus::IDC_VQLINK})
            EXPECT_TRUE(platform::test::Control(page, id)->IsWindowEnabled()) << id;
        bool viewer = false;
        // The handler has to be in place before the click, because the viewer opens as a modal
        // dialog and the click returns after it has closed. The handler must therefore close it
        // too, here by sending IDCANCEL.
        platform::test::OnNextModal([&](CWnd* pDlg) {
            viewer = pDlg->GetDlgItem(CDlgFileView::IDC_FILES) != nullptr;
            pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_TRUE(platform::test::Click(page, CDlgTabStatus::IDC_VIEW));
        EXPECT_TRUE(viewer);
    });
}

TEST_F(StatusTabTest, StoredDevice9_StartsWithNothingChosenAndAsks)
{
    // The stored device has to be set before CreateMain, which reads it while the Status tab is
    // set up. Id 9 is not an offered one, so it is replaced by 0 and the user is asked to choose.
    m_app->m_settings.DeviceID = 9;
    CreateMain();
    const auto boxes = platform::test::MessageBoxes();
    // A fatal check, because the next line reads the first box and an empty list has none.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, CString(L"Please make device selection."));
    EXPECT_EQ(m_app->m_settings.DeviceID, 0u);
    EXPECT_EQ(platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_DEVICE_COMBO), CString(L"---"));
}

TEST_F(StatusTabTest, RS232_ConnectPostsTheRequestOnCom1)
{
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    CLogger& logger = m_main->Logger();
    EXPECT_EQ(logger.m_Serial.m_nPort.load(), 1);
    // With nothing pending before the click, the request found after it can come from the Connect
    // button alone.
    EXPECT_FALSE(logger.IsRequestPending());
    ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_CONNECT));
    EXPECT_TRUE(logger.IsRequestPending());
    EXPECT_EQ(logger.m_Request.m_nRequestCode.load(), (DWORD)REQUEST_CONNECT);
    EXPECT_FALSE(logger.m_CurrentRecord.m_bFreshConnect);
}

// A cable logger remembered on USB, started where no USB adapter is plugged in: the cable's COM1 is used and Mode says
// "RS232", without a box at start or on Reconnect; the hint says why.
TEST_F(StatusTabTest, UsbLoggerWithoutAUsbPort_UsesTheCableAndModeSaysSo_NoBox)
{
    platform::SetSysfsRootForTest(m_root + "/sys"); // no USB serial port anywhere
    m_app->m_settings.DeviceID = DEVICE_VQ3520B;
    m_app->m_settings.useUSBPort = 1;
    OnBothScreens([&](bool small) {
        // The boxes are cleared before CreateMain, so the check at the end covers the start as
        // well as the click on Connect.
        platform::test::ClearMessageBoxes();
        CreateMain();
        CLogger& logger = m_main->Logger();
        CDlgTabStatus* page = m_main->StatusPage();
        EXPECT_EQ(platform::test::Text(page, CDlgTabStatus::IDC_DEVICE_COMBO), CString(L"RS232"));
        EXPECT_EQ(logger.m_Serial.m_nPort.load(), 1);
        // The fallback counts as a chosen port, so Connect can post its request without asking for
        // one.
        EXPECT_EQ(logger.m_Serial.m_bPortSelected.load(), 1);
        EXPECT_EQ(platform::test::Text(page, CDlgTabStatus::IDC_HINT), CString(L"No USB port, using COM1"));
        ExpectTextFits(page->GetDlgItem(CDlgTabStatus::IDC_HINT), true);
        Picture(m_main.get(), small ? "usb_fallback_small" : "usb_fallback_tall");
        ASSERT_TRUE(platform::test::Click(page, CDlgTabStatus::IDC_CONNECT));
        EXPECT_EQ(logger.m_Request.m_nRequestCode.load(), (DWORD)REQUEST_CONNECT);
        EXPECT_EQ(logger.m_Serial.m_nPort.load(), 1);
        // The text after << is built only when the check fails, and then the list has at least one
        // box, so reading the first is in range.
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0].ToUtf8();
    });
    // A failed ASSERT inside the lambda leaves just the lambda, so this call is still reached. The
    // root is set through a free function and would otherwise last into later tests.
    platform::SetSysfsRootForTest("");
}

// The hub without a USB port: nothing can connect, and the box names the button as the screen captions it.
TEST_F(StatusTabTest, Remote_WithoutAUsbPort_TheBoxNamesTheButtonAsShown)
{
    platform::SetSysfsRootForTest(m_root + "/sys");
    m_app->m_settings.DeviceID = DEVICE_REMOTE;
    OnBothScreens([&](bool small) {
        CreateMain();
        // Cleared after CreateMain, unlike in the cable test above: here just the box that the
        // click brings up is counted.
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_CONNECT));
        const std::vector<CString> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], CString(L"USB connection failed.\nCheck connection and click ") +
                                (small ? L"Connect." : L"Reconnect."));
    });
    platform::SetSysfsRootForTest("");
}

TEST_F(StatusTabTest, Remote_WithoutAUsbPort_ConnectFailsWithAMessage_NothingOnCom1)
{
    platform::SetSysfsRootForTest(m_root + "/sys"); // no USB serial port anywhere
    m_app->m_settings.DeviceID = 20;
    CreateMain();
    CLogger& logger = m_main->Logger();
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_CONNECT));
    // The missing port is found on the click itself, before a request is posted, so the worker
    // gets nothing to do.
    EXPECT_FALSE(logger.IsRequestPending());
    const auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString(L"USB connection failed.\nCheck connection and click Connect."));
    // Whatever reaches the worker, the radio link without a USB port never opens the cable port.
    EXPECT_EQ(logger.m_Serial.m_bRadioLink.load(), 1);
    // The port is opened directly here, past the button's own check, to show that the radio-link
    // flag alone keeps COM1 shut.
    EXPECT_EQ(logger.OpenLoggerPort(), 0);
    EXPECT_FALSE(logger.m_Serial.IsPortOpen());
    platform::SetSysfsRootForTest("");
}

// The message names the Connect button as it reads on each screen ("Reconnect" on the taller one).
TEST_F(StatusTabTest, Remote_WithoutAUsbPort_MessageNamesTheButtonAsItReads_BothScreens)
{
    platform::SetSysfsRootForTest(m_root + "/sys"); // no USB serial port anywhere
    OnBothScreens([&](bool small) {
        m_app->m_settings.DeviceID = 20;
        CreateMain();
        platform::test::ClearMessageBoxes();
        // The caption is read from the control and used to build the expected message, so the two
        // must agree. The check below pins the caption itself, or a wrong one could pass in both
        // places.
        const CString button = platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_CONNECT);
        EXPECT_EQ(button, CString(small ? L"Connect" : L"Reconnect"));
        ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_CONNECT));
        const auto boxes = platform::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"USB connection failed.\nCheck connection and click " + button + L".");
    });
    platform::SetSysfsRootForTest("");
}

TEST_F(StatusTabTest, Notices_StatusLineDotsAndReady)
{
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    CDlgTabStatus* page = m_main->StatusPage();
    // Reads the control again on each call, since every notice below changes its text.
    auto line = [&] { return platform::test::Text(page, CDlgTabStatus::IDC_STATUS_LINE); };
    page->SendMessage(WM_LOGGER_NOTIFY, 4, 1);
    EXPECT_EQ(line(), CString(L"Connecting"));
    // A repeated notice adds a dot to the line, to show progress. Another notice in between starts
    // the count again, which is why the "Connecting" after "Port Open" has no dot.
    page->SendMessage(WM_LOGGER_NOTIFY, 4, 1);
    EXPECT_EQ(line(), CString(L"Connecting."));
    page->SendMessage(WM_LOGGER_NOTIFY, 1, 1);
    EXPECT_EQ(line(), CString(L"Port Open"));
    page->SendMessage(WM_LOGGER_NOTIFY, 4, 1);
    EXPECT_EQ(line(), CString(L"Connecting"));
    EXPECT_TRUE(page->m_bBusy);
    // The connected text takes the model's name from the serial link's device type, so this must
    // be set before notice 7 arrives.
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_VQ3520B;
    page->SendMessage(WM_LOGGER_NOTIFY, 7, 1);
    EXPECT_EQ(line(), CString(L"Connected to VQ3520B"));
    page->SendMessage(WM_LOGGER_NOTIFY, 8, 1);
    EXPECT_EQ(line(), CString(L"VQ3520B settings read"));
    // Notice 8, the settings read, ends the busy state that the connecting notices began.
    EXPECT_FALSE(page->m_bBusy);
    EXPECT_EQ(platform::test::Text(page, CDlgTabStatus::IDC_BUSY), CString(L"READY"));
}

TEST_F(StatusTabTest, CollectData_WithoutStatus_NotConnectedNotice)
{
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_COLLECT));
    // A device is chosen but no logger is connected, so the click must leave the mailbox empty.
    EXPECT_FALSE(m_main->Logger().IsRequestPending());
}

// What a connected VQ3520B's Status tab shows, for the pictures.
void FillConnected(CDlgMain& main)
{
    // Fills the logger's state by hand in place of a real connection, then sends the notices of
    // one. The fields come first, because the notices make the window and the tab read them.
    CLogger& logger = main.Logger();
    CLoggerRecord& r = logger.m_CurrentRecord;
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3520B;
    logger.m_Serial.m_bConnected = 1;
    r.LoggerModel = L"VQ3520B";
    r.LoggerLabel = L"North Pier";
    r.SerialNumber = L"35201";
    r.Firmware = 3.12f;
    r.m_BatteryText1 = L"3.58";
    r.m_BatteryText2 = L"92%";
    r.m_BatteryText3 = L"3.55";
    r.m_BatteryValues[0] = 3.58;
    r.m_RecordCountText = L"1234";
    r.m_RecordCount = 1234;
    r.TimeStart = CTime(2026, 12, 1, 8, 0, 0);
    r.m_LoggerTime = CTime::GetCurrentTime();
    // The logger's clock and the moment it was read are equal, so the two show no drift.
    r.m_ReadTime = r.m_LoggerTime;
    r.FlashPageNum = 8192;
    r.m_nMemoryStartPage = 64;
    r.RecordsPerPage = 12;
    // One row with a count of 0: a record every 15 minutes until the memory is full.
    logger.m_ReadIntervals[0] = Entry(0, 15, 0, 0);
    r.m_SettingsValid = 1;
    // The main window gets its status calls first and the page its notices after them. Notice 8
    // comes last, so the page ends as ready, and RefreshNow then brings the fields up to date at
    // once.
    main.OnLoggerStatus(7, 1);
    main.OnLoggerStatus(47, 0);
    main.OnLoggerStatus(8, 400);
    main.StatusPage()->SendMessage(WM_LOGGER_NOTIFY, 7, 1);
    main.StatusPage()->SendMessage(WM_LOGGER_NOTIFY, 8, 1);
    main.StatusPage()->RefreshNow();
}

TEST_F(StatusTabTest, Pictures_BothScreens_BeforeAndAfterConnecting)
{
    OnBothScreens([&](bool small) {
        m_app->m_settings.DeviceID = 8;
        CreateMain();
        platform::test::Run(300);
        Picture(m_main.get(), small ? "status_small_before" : "status_tall_before");
        ExpectComboEntriesFit(platform::test::Control(m_main->StatusPage(), CDlgTabStatus::IDC_DEVICE_COMBO));
        FillConnected(*m_main);
        platform::test::Run(300);
        EXPECT_EQ(platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_LOGGER),
                  CString(L"VQ3520B\r\nNorth Pier\r\n35201\r\nv3.12"));
        Picture(m_main.get(), small ? "status_small_after" : "status_tall_after");
        EXPECT_EQ(TabCaptions().size(), 5u);
        ExpectTabsInsideTheTabControl();
        // With a connected logger there are five tabs and Exit is the last, at index 4. Without
        // one it is picked at index 1, as in NoLogger_SavesAndCloses.
        platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 4);
        platform::test::Run(100);
        Picture(m_main.get(), small ? "exit_small" : "exit_tall");
    });
}

// A logger whose memory wraps, on a multi-interval schedule that stops when full: the longest sampling lines stay
// inside their fields on both screens, before the download (logging now, and pending) and after it (Append). Pictures
// before and after.
TEST_F(StatusTabTest, Download_LongestSamplingLinesFit_PicturesBeforeAndAfter)
{
    OnBothScreens([&](bool small) {
        m_app->m_settings.DeviceID = 8;
        m_app->m_settings.AutoBackup = 0;
        CreateMain();
        FillConnected(*m_main);
        CLoggerRecord& r = m_main->Logger().m_CurrentRecord;
        r.m_nRecordsLogged = 5000; // more than the 1234 in memory
        r.m_MultiInterval = 1;
        r.StopOnMemFull = 1;
        CDlgTabStatus* page = m_main->StatusPage();
        auto status = [&] { return platform::test::Text(page, CDlgTabStatus::IDC_SAMPLING_STATUS); };
        auto expectFits = [&] {
            ExpectTextFits(platform::test::Control(page, CDlgTabStatus::IDC_SAMPLING_STATUS), false);
            ExpectTextFits(platform::test::Control(page, CDlgTabStatus::IDC_SAMPLING), false);
        };

        // A start one day ahead of the clock makes the logging pending, which gives the longer of
        // the two status lines.
        r.TimeStart = CTime::GetCurrentTime() + CTimeSpan(1, 0, 0, 0);
        page->RefreshNow();
        EXPECT_EQ(status(), CString(L"LOG PENDING, MEM WRAPPING"));
        expectFits();
        r.TimeStart = CTime(2026, 12, 1, 8, 0, 0);
        page->RefreshNow();
        platform::test::Run(300);
        EXPECT_EQ(status(), CString(L"LOGGING, MEM WRAPPING"));
        // 25 characters are the 23 of the first line and its line break, so the check covers that
        // line whole and leaves out the rest, which it doesn't compare.
        EXPECT_EQ(platform::test::Text(page, CDlgTabStatus::IDC_SAMPLING).Left(25),
                  CString(L"MULTI, Stop on mem full\r\n"));
        expectFits();
        Picture(m_main.get(), small ? "status_small_before_download" : "status_tall_before_download");

        for (const int pageDone : {400, (int)MEMORY_READ_COMPLETE})
            Status(STATUS_MEMORY_READ, pageDone);
        platform::test::OnNextModal(
            [](CWnd* dlg) { EXPECT_TRUE(platform::test::Click(dlg, CDlgDataDownlMsg::IDC_APPEND)); });
        // This status opens the download's dialog, so the handler that clicks Append has to be set
        // before it. The check below makes sure that no dialog is left open.
        Status(STATUS_DOWNLOAD_DONE, 0);
        platform::test::Run(300);
        EXPECT_EQ(platform::test::ActiveModal(), nullptr);
        expectFits();
        Picture(m_main.get(), small ? "status_small_after_download" : "status_tall_after_download");
    });
}

// ---- Exit --------------------------------------------------------------------------------------------------------

class ExitTabTest : public ShellTest {
protected:
    // Reads a setting straight from the registry, not from m_settings, so the tests see what was
    // really saved. If the key or the value is missing, the result stays 0xFFFFFFFF, which no test
    // expects, so a missing value can't pass for a stored 0.
    DWORD StoredDword(const wchar_t* name)
    {
        HKEY h = nullptr;
        DWORD v = 0xFFFFFFFF, size = 4, type = 0;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, persist::kSettingsSubKey, 0, KEY_READ, &h) == ERROR_SUCCESS) {
            RegQueryValueEx(h, name, nullptr, &type, (LPBYTE)&v, &size);
            RegCloseKey(h);
        }
        return v;
    }
};

TEST_F(ExitTabTest, NoLogger_SavesAndCloses)
{
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    // The delay is changed in the logger's current record, not in the settings, so finding 45 in
    // the registry shows that the exit copies it over before saving.
    m_main->Logger().m_CurrentRecord.m_nBitReadDelay = 45;
    ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 1));
    ASSERT_TRUE(platform::test::Click(m_main->ExitPage(), CDlgTabExit::IDC_EXIT));
    EXPECT_TRUE(m_main->ExitPage()->IsExiting());
    EXPECT_FALSE(m_main->IsWindowVisible()); // the dialog ended
    // The device was 8 at the start. Without a connected logger the exit stores 0, so the next
    // start has no device chosen.
    EXPECT_EQ(StoredDword(L"DeviceID"), 0u);
    EXPECT_EQ(StoredDword(L"COMPort"), 1u);
    EXPECT_EQ(StoredDword(L"BitReadDelay"), 45u);
}

TEST_F(ExitTabTest, InvalidPort_KeepsTheStoredOne)
{
    m_app->m_settings.DeviceID = 8;
    m_app->m_settings.COMPort = 7;
    CreateMain();
    // Set after CreateMain, which picks port 1 for this device and would overwrite it. With -1 the
    // exit must leave the setting's 7 as it is and save that.
    m_main->Logger().m_Serial.m_nPort = -1;
    m_main->ExitPage()->OnExit();
    EXPECT_EQ(StoredDword(L"COMPort"), 7u);
}

TEST_F(ExitTabTest, CloseBox_RunsTheExitSequence)
{
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    // SendMessage returns after the message is handled, so the exit has run by the time of the
    // checks.
    m_main->SendMessage(WM_CLOSE);
    EXPECT_TRUE(m_main->ExitPage()->IsExiting());
    EXPECT_EQ(StoredDword(L"DeviceID"), 0u);
}

TEST_F(ExitTabTest, FailedSave_IsShown)
{
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    platform::test::ClearMessageBoxes();
    // A full disk: no file may grow beyond a few bytes while the settings are written.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Past the limit the system sends SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that the program can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Lowers just the soft limit. The hard one stays, so the old value can be put back without
    // special rights.
    tiny.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &tiny);
    m_main->ExitPage()->OnExit();
    // Restored before anything is checked, so the limit of 8 bytes doesn't reach the test run's
    // own files.
    setrlimit(RLIMIT_FSIZE, &old);
    const auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Find gives -1 when the text is absent, so "not -1" means that the box contains it. The
    // reason looked for next is the full-disk text, though a write past this limit itself fails
    // with EFBIG.
    EXPECT_NE(boxes[0].text.Find(L"The settings could not be saved"), -1);
    // The system's reason, never a bare error number.
    EXPECT_NE(boxes[0].text.Find(CString(std::strerror(ENOSPC))), -1) << boxes[0].text.ToUtf8();
    EXPECT_EQ(boxes[0].text.Find(L"error 1"), -1) << boxes[0].text.ToUtf8();
    // A failed save is reported but doesn't stop the exit.
    EXPECT_TRUE(m_main->ExitPage()->IsExiting());
}

TEST_F(ExitTabTest, ModelPictures_Describe)
{
    for (UINT id : {1124u, 1125u, 1126u, 1127u, 1128u, 1129u, 1434u, 1435u, 1442u})
        EXPECT_FALSE(CDlgTabExit::ModelDescription(id).IsEmpty()) << id;
    // An id that is not a model's picture gives an empty text, so a caller can tell it apart.
    EXPECT_TRUE(CDlgTabExit::ModelDescription(1010).IsEmpty());
}

} // namespace
