// The demonstration logger through the whole program: the main dialog with its worker against the simulated logger
// behind a virtual serial line, on shared virtual time (the user-interface thread, the worker and the simulator wait
// for each other on one clock, so the protocol's pauses cost no real time). What the Status tab shows after the
// settings read, after the first status poll and in the downloaded file's header agree; after the download question
// the Status tab is READY and green again.

#include "ShellTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "controls/TimedMessageBoxDlg.h"
#include "platform/File.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimDemo.h"
#include "tests/sim/SimLogger.h"
#include "ui/tools/DlgTabLogging.h"

using namespace shell_test;

namespace {

constexpr int kComPort = 1; // "RS232": the cable's port COM1

class DemoLoggerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        platform::vtime::Begin();
        sim::ApplyDemoLogger(m_sim, "35201");
        m_sim.StartVirtual(kComPort);
        m_app->m_settings.AutoBackup = 0;
        m_app->m_settings.DeviceID = DEVICE_VQ3170; // "RS232" is chosen: the worker connects at start-up
    }
    void TearDown() override
    {
        DestroyMain();
        m_sim.Stop();
        platform::vtime::End();
        ShellTest::TearDown();
    }

    // The main dialog with its worker, as the program starts it.
    void StartProgram()
    {
        m_main = std::make_unique<CDlgMain>(nullptr);
        m_app->m_pMainWnd = m_main.get();
        ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
        m_main->ShowWindow(SW_SHOW);
    }
    CDlgTabStatus* Page() const { return m_main->StatusPage(); }
    CString Text(int id) const { return platform::test::Text(Page(), id); }
    bool Ready() const { return Text(CDlgTabStatus::IDC_BUSY) == CString(L"READY"); }
    bool Green() const { return Page()->m_lampStatus.GetBkColor() == CDlgMain::kLampGreen; }
    // Waits (virtual time) until the status line reads text.
    bool UntilStatusLine(const wchar_t* text, DWORD ms = 120000)
    {
        return platform::test::Run(ms, [&] { return Text(CDlgTabStatus::IDC_STATUS_LINE) == CString(text); });
    }
    // The record count and the first three sampling lines (state, rate, current interval) as shown.
    std::string Shown() const
    {
        // The sampling status has its own line; the mode and the interval are the first two of the block below it.
        const CString sampling = Text(CDlgTabStatus::IDC_SAMPLING);
        std::string lines = " | " + Text(CDlgTabStatus::IDC_SAMPLING_STATUS).ToUtf8();
        int start = 0;
        for (int i = 0; i < 2; ++i) {
            const int end = sampling.Find(L"\r\n", start);
            lines += " | " + (end < 0 ? sampling.Mid(start) : sampling.Mid(start, end - start)).ToUtf8();
            start = end < 0 ? sampling.GetLength() : end + 2;
        }
        return Text(CDlgTabStatus::IDC_REC_NUM).ToUtf8() + lines;
    }

    // Picks the Logging tab, chooses a fixed interval of 0 h `minutes` min 0 s and waits until the worker is idle; the
    // two questions that Apply asks are answered Yes. The Logging page (Apply not pressed yet), or null.
    CWnd* TypeFixedInterval(const wchar_t* minutes)
    {
        using Logging = CDlgTabLogging;
        if (!platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, Logging::kTabIndex))
            return nullptr;
        CWnd* page = m_main->TabCtrl().GetTabPage(Logging::kTabIndex);
        if (!page || !platform::test::Click(page, Logging::IDC_FIXED))
            return nullptr;
        platform::test::Type(page, Logging::IDC_HOURS, L"0");
        platform::test::Type(page, Logging::IDC_MINUTES, minutes);
        platform::test::Type(page, Logging::IDC_SECONDS, L"0");
        if (!platform::test::Run(120000, [&] { return !m_main->Logger().IsRequestPending(); }))
            return nullptr;
        platform::test::AnswerNextMessageBox(IDYES);
        platform::test::AnswerNextMessageBox(IDYES);
        return page;
    }

    sim::SimLogger m_sim{"VQ3520B"};
};

// The command lines the simulator received, each followed by "|".
std::string test_support_commands(const sim::SimLogger& s)
{
    std::string all;
    for (const std::string& line : s.Commands())
        all += line + "|";
    return all;
}

std::string ReadFile(const CString& handheldPath)
{
    std::ifstream in(platform::ToLinuxPath(handheldPath), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(DemoLoggerTest, SettingsReadStatusPollAndDownload_AgreeAndAppendEndsReady)
{
    StartProgram();
    ASSERT_TRUE(UntilStatusLine(L"VQ3520B settings read"));
    EXPECT_TRUE(Ready());
    const std::string afterRead = Shown();
    EXPECT_EQ(afterRead, "60 | LOGGING | MULTI, Stop on mem full | 01 Hour  00 Min  00 Sec");

    // The first status poll after the read answers from the same memory.
    ASSERT_TRUE(UntilStatusLine(L"Connected to VQ3520B"));
    EXPECT_EQ(Shown(), afterRead);

    // Collect Data, then Append: the exchange is over, the Status tab says so at once.
    bool asked = false;
    std::string busyWhenAsked;
    platform::test::OnNextModal([&](CWnd* dlg) {
        asked = true;
        busyWhenAsked = Text(CDlgTabStatus::IDC_BUSY).ToUtf8();
        EXPECT_TRUE(platform::test::Click(dlg, CDlgDataDownlMsg::IDC_APPEND));
    });
    ASSERT_TRUE(platform::test::Click(Page(), CDlgTabStatus::IDC_COLLECT));
    ASSERT_TRUE(platform::test::Run(120000, [&] { return asked; }));
    platform::test::Run(0);
    EXPECT_EQ(busyWhenAsked, "BUSY");
    EXPECT_TRUE(Ready()) << Text(CDlgTabStatus::IDC_BUSY).ToUtf8();
    EXPECT_TRUE(Green());
    EXPECT_EQ(Text(CDlgTabStatus::IDC_STATUS_LINE), CString(L"Reading Memory Completed"));

    // The file's header and rows tell the same story as the Status tab.
    const std::string csv = ReadFile(m_main->Logger().m_decoder.m_csvFile.GetDataFileName());
    EXPECT_NE(csv.find("Sampling Status,LOGGING\r\n"), std::string::npos) << csv.substr(0, 600);
    EXPECT_NE(csv.find("Number Of Records,60,"), std::string::npos) << csv.substr(0, 600);
    size_t rows = 0;
    for (size_t at = csv.find("\r\n2024/"); at != std::string::npos; at = csv.find("\r\n2024/", at + 2))
        ++rows;
    EXPECT_EQ(rows, static_cast<size_t>(sim::kDemoReadings));

    // The next poll still agrees, and READY stays.
    m_sim.ClearCommands();
    ASSERT_TRUE(platform::test::Run(120000, [&] {
        const std::vector<std::string> lines = m_sim.Commands();
        return std::find(lines.begin(), lines.end(), "S") != lines.end();
    }));
    platform::test::Run(2000);
    EXPECT_EQ(Shown(), afterRead);
    EXPECT_TRUE(Ready());
}

// The Status tab left alone with the connected logger: its lines are those of the copy the worker handed over at the
// handheld's time, at every tick. The logger's clock line moves on once a second, and a status poll that finds the
// logger stopped (at its keypad) and at another schedule entry shows both, with every other line what the copy says.
TEST_F(DemoLoggerTest, IdleStatusTab_ClockLineFollowsEverySecondAndAPollShowsTheStoppedLogger)
{
    StartProgram();
    ASSERT_TRUE(UntilStatusLine(L"VQ3520B settings read"));
    ASSERT_TRUE(UntilStatusLine(L"Connected to VQ3520B"));
    CLogger& logger = m_main->Logger();
    auto shownLines = [&] {
        return Text(CDlgTabStatus::IDC_SAMPLING_STATUS) + L"\r\n" + Text(CDlgTabStatus::IDC_SAMPLING);
    };
    // The lines as the copy gives them now (right after the step that showed them: no time has passed since).
    auto expectLinesOfTheCopy = [&](const char* when) {
        CLogger::CStatusCopy copy;
        logger.GetStatusCopy(copy);
        const CTime now = CTime::GetCurrentTime();
        EXPECT_EQ(shownLines(), CDlgTabStatus::SamplingText(logger.GetDeviceType(), copy.rec, copy.schedule, now))
            << when;
        const CString clock = CDlgTabStatus::DateTimeText(copy.rec.m_LoggerTime + (now - copy.rec.m_ReadTime));
        EXPECT_NE(Text(CDlgTabStatus::IDC_SAMPLING).Find(L"\r\n" + clock + L"\r\n"), -1) << when;
        CString identity;
        identity.Format(L"%s\r\n%s\r\n%s\r\nv%.2f", (LPCTSTR)copy.rec.LoggerModel, (LPCTSTR)copy.rec.LoggerLabel,
                        (LPCTSTR)copy.rec.SerialNumber, (double)copy.rec.Firmware);
        EXPECT_EQ(Text(CDlgTabStatus::IDC_LOGGER), identity) << when;
        EXPECT_EQ(Text(CDlgTabStatus::IDC_REC_NUM), copy.rec.m_RecordCountText) << when;
    };
    // Each second the clock line changes by itself (no status poll in between) to the copy's time then.
    int seconds = 0;
    for (int i = 0; i < 6 && seconds < 3; ++i) {
        const CString before = shownLines();
        m_sim.ClearCommands();
        ASSERT_TRUE(platform::test::Run(1100, [&] { return shownLines() != before; })) << "second " << i;
        expectLinesOfTheCopy("a second later");
        const std::vector<std::string> lines = m_sim.Commands();
        if (std::find(lines.begin(), lines.end(), "S") == lines.end())
            ++seconds;
    }
    EXPECT_EQ(seconds, 3);

    const CString intervalBefore = CDlgTabStatus::IntervalText(logger.m_ReadIntervals[0]);
    ASSERT_NE(Text(CDlgTabStatus::IDC_SAMPLING).Find(L"\r\n" + intervalBefore + L"\r\n"), -1);
    ASSERT_NE(CDlgTabStatus::IntervalText(logger.m_ReadIntervals[1]), intervalBefore);
    sim::SetDemoLoggingStopped(m_sim, true);
    sim::SetDemoCurrentInterval(m_sim, 1);
    ASSERT_TRUE(platform::test::Run(120000, [&] { return Text(CDlgTabStatus::IDC_SAMPLING_STATUS) == L"STOPPED"; }));
    expectLinesOfTheCopy("after the poll");
    EXPECT_NE(Text(CDlgTabStatus::IDC_SAMPLING)
                  .Find(L"\r\n" + CDlgTabStatus::IntervalText(logger.m_ReadIntervals[1]) + L"\r\n"),
              -1);
    platform::test::Run(1000);
    EXPECT_EQ(Text(CDlgTabStatus::IDC_SAMPLING_STATUS), CString(L"STOPPED"));
}

// A newcomer's first Apply on the Logging tab: the demonstration logger keeps the interval written, so the settings
// read that follows shows it on the Logging and Status tabs; the logger's clock ("RT") is the one its status gives.
TEST_F(DemoLoggerTest, LoggingApply_TheReReadShowsTheNewInterval)
{
    using Logging = CDlgTabLogging;
    StartProgram();
    ASSERT_TRUE(UntilStatusLine(L"VQ3520B settings read"));
    ASSERT_TRUE(UntilStatusLine(L"Connected to VQ3520B"));
    CLogger& logger = m_main->Logger();
    CWnd* page = TypeFixedInterval(L"30");
    ASSERT_NE(page, nullptr);
    m_sim.ClearCommands();
    ASSERT_TRUE(platform::test::Click(page, Logging::IDC_APPLY));
    // The write, then a settings read from the logger (not from the cache) that takes the interval back.
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, 0, 600000,
        [&] { return Text(CDlgTabStatus::IDC_STATUS_LINE).Find(L"settings read") >= 0 && !logger.IsRequestPending(); },
        [&] {
            const std::vector<std::string> lines = m_sim.Commands();
            return std::find(lines.begin(), lines.end(), "INTW 1 0:30:0 0") != lines.end() &&
                   logger.m_ReadIntervals[0].IntervalStructM == 30;
        }))
        << test_support_commands(m_sim);
    EXPECT_EQ(logger.m_ReadIntervals[0].IntervalStructH, 0);
    EXPECT_EQ(logger.m_ReadIntervals[0].IntervalStructS, 0);
    EXPECT_EQ(logger.m_ReadIntervals[0].IntervalStructIter, 0);
    ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 0));
    ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, Logging::kTabIndex));
    EXPECT_EQ(platform::test::Text(page, Logging::IDC_MINUTES), CString(L"30"));
    CButton* fixed = dynamic_cast<CButton*>(page->GetDlgItem(Logging::IDC_FIXED));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetCheck(), BST_CHECKED);
}

// ---- Overwrite: the restart from the user-interface thread against the demonstration logger ----------------------

class OverwriteTest : public DemoLoggerTest {
protected:
    void SetUp() override
    {
        DemoLoggerTest::SetUp();
        CreateMain(); // no worker: this thread is the only one on the line
        CLogger& logger = m_main->Logger();
        logger.SetMainWndForTest(m_main.get()); // the restart's progress posts reach the dialog
        ASSERT_EQ(logger.m_Serial.OpenPort(kComPort, 115200), 1);
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520B;
        logger.m_CurrentRecord.Firmware = 3.12f;
        logger.m_CurrentRecord.SerialNumber = L"35201";
        platform::test::ClearMessageBoxes();
    }
    void TearDown() override
    {
        if (m_main)
            m_main->Logger().m_Serial.ClosePort();
        DemoLoggerTest::TearDown();
    }
    void AnswerOverwrite()
    {
        platform::test::OnNextModal(
            [](CWnd* dlg) { EXPECT_TRUE(platform::test::Click(dlg, CDlgDataDownlMsg::IDC_OVERWRITE)); });
        Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN);
        platform::test::Run(0);
    }
    // What the logger says about its memory now, through the status line.
    int RecordsNow()
    {
        int changed = 0;
        CLogger& logger = m_main->Logger();
        EXPECT_EQ(logger.ReadStatusLine(&changed), 1);
        EXPECT_EQ(changed, 0);
        return logger.m_CurrentRecord.m_RecordCount;
    }
};

TEST_F(OverwriteTest, AcceptedByTheLogger_EmptyMemoryLoggingAgainNoMessage)
{
    AnswerOverwrite();
    EXPECT_TRUE(platform::test::MessageBoxes().empty()) << platform::test::MessageBoxes().front().text.ToUtf8();
    EXPECT_EQ(test_support_commands(m_sim), "WE 3D 00 00 00 00|WE 6A 00 00 00 00|STPL|RL 0|CLEAN|REB 0100 0106|# 0|");
    EXPECT_EQ(RecordsNow(), 0);
    EXPECT_EQ(m_main->Logger().m_CurrentRecord.LoggerStopped, 0);
    // The record numbers and the pointers that the next download reads say the same.
    ASSERT_EQ(m_main->Logger().ReadRecordNumbers(), 1);
    EXPECT_EQ(m_main->Logger().m_CurrentRecord.m_RecordCountText, CString(L"0"));
    const std::string pointers = m_sim.StatusRecord(2);
    EXPECT_EQ(pointers.substr(0, 9), std::string("\x04\0\x04\0\0\0\0\0\0", 9)); // first = last page 4, no records
    EXPECT_EQ(m_main->Logger().m_CurrentRecord.TimeStart, CTime(2024, 2, 3, 12, 0, 0));
    EXPECT_EQ(m_main->ProgressDlg(), nullptr);
    EXPECT_TRUE(Ready());
    EXPECT_TRUE(Green());
}

TEST_F(OverwriteTest, RefusedStep_MessageNamesItAndTheDataAreSafe)
{
    const struct {
        const char* refused; ///< the command line's beginning that the logger refuses
        const wchar_t* step; ///< the message's second line
        int recordsAfter;    ///< what the logger holds afterwards
    } cases[] = {
        {"WE 3D", L"Clearing the error word (WE 3D) failed; the logger's memory is unchanged.", sim::kDemoReadings},
        {"WE 6A", L"Clearing the error word (WE 6A) failed; the logger's memory is unchanged.", sim::kDemoReadings},
        {"STPL", L"Stopping logging (STPL) failed; the logger's memory is unchanged.", sim::kDemoReadings},
        {"RL", L"Restarting logging (RL 0) failed; the logger may be stopped.", sim::kDemoReadings},
        {"CLEAN", L"Clearing the memory (CLEAN) failed.", sim::kDemoReadings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        m_sim.InjectFault(c.refused, sim::SimFault::Reject(), -1);
        platform::test::ClearMessageBoxes();
        m_main->Logger().m_Request.m_bRequestPending = 0;
        AnswerOverwrite();
        m_sim.ClearFaults();
        const std::vector<platform::test::ShownMessageBox> boxes = platform::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, CString(L"Logger restart error.\n") + c.step + L"\nThe downloaded data are safe.");
        EXPECT_EQ(m_main->ProgressDlg(), nullptr);
        // The worker is asked to connect afresh.
        EXPECT_TRUE(m_main->Logger().IsRequestPending());
        EXPECT_EQ(m_main->Logger().m_Request.m_nRequestCode.load(), (DWORD)REQUEST_RESET_DEVICE);
        EXPECT_EQ(RecordsNow(), c.recordsAfter);
    }
}

// ---- A Collect Data press the worker cannot take now ---------------------------------------------------------------

class CollectDataPressTest : public ShellTest {};

TEST_F(CollectDataPressTest, WorkerStillBusy_TheNoticeStaysThreeSeconds)
{
    CreateMain(); // the mailbox takes requests that nobody takes
    CLogger& logger = m_main->Logger();
    logger.m_Serial.m_bConnected = 1;
    logger.m_CurrentRecord.m_SettingsValid = 1;
    ASSERT_EQ(logger.PostRequest(REQUEST_STATUS_REFRESH), 1); // the worker has not taken it yet

    CString notice;
    DWORD shownAt = 0;
    platform::test::OnNextModal([&](CWnd* dlg) {
        notice = platform::test::Text(dlg, CTimedMessageBoxDlg::IDC_MESSAGE);
        shownAt = GetTickCount();
    });
    ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_COLLECT));
    EXPECT_EQ(notice, CString(L"Communication in progress.\nPlease wait..."));
    EXPECT_GE(GetTickCount() - shownAt, 3000u);
    EXPECT_EQ(logger.m_Request.m_nRequestCode.load(), (DWORD)REQUEST_STATUS_REFRESH); // nothing was overwritten
}

} // namespace

namespace {

// A data file that refuses bytes, as a file-size limit does: the files whose path holds pathPart take allowBytes
// bytes, then their writes fail with err. Disarmed when the object goes.
class RefusedWrites {
public:
    RefusedWrites(const wchar_t* pathPart, unsigned long long allowBytes, int err)
    {
        platform::SetFileWriteFaultForTest(pathPart, allowBytes, err);
    }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;
    ~RefusedWrites() { platform::SetFileWriteFaultForTest(L"", 0, 0); }
};

} // namespace

// Collect Data with a data file that stops taking bytes inside its header: the progress window closes, one box names
// the file (marked incomplete, holding what it took) and the system's reason, no question follows and the logger's
// memory is not cleared.
TEST_F(DemoLoggerTest, CollectData_FileThatRefusesItsHeader_NamesTheFileAndTheReason)
{
    StartProgram();
    ASSERT_TRUE(UntilStatusLine(L"VQ3520B settings read"));
    bool asked = false;
    platform::test::OnNextModal([&](CWnd* dlg) {
        asked = true;
        platform::test::Click(dlg, CDlgDataDownlMsg::IDC_APPEND);
    });
    RefusedWrites refuse(L".csv", 300, EFBIG);
    ASSERT_TRUE(platform::test::Click(Page(), CDlgTabStatus::IDC_COLLECT));
    ASSERT_TRUE(platform::test::Run(120000, [&] { return !platform::test::MessageBoxes().empty(); }));
    platform::test::Run(2000);
    EXPECT_FALSE(asked);
    EXPECT_EQ(m_main->ProgressDlg(), nullptr);
    const std::vector<CString> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    const CString name = m_main->Logger().m_decoder.m_csvFile.GetDataFileName();
    const CString marked = name.Left(name.ReverseFind(L'.')) + L"_incomplete.csv";
    EXPECT_EQ(boxes[0].Find(L"Data File Creation Error."), 0) << boxes[0].ToUtf8();
    EXPECT_NE(boxes[0].Find(marked), -1) << boxes[0].ToUtf8();
    EXPECT_NE(boxes[0].Find(CString(std::strerror(EFBIG))), -1) << boxes[0].ToUtf8();
    EXPECT_NE(boxes[0].Find(L"memory was not changed"), -1) << boxes[0].ToUtf8();
    EXPECT_EQ(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES);
    const std::string kept = ReadFile(marked);
    EXPECT_EQ(kept.size(), 300u);
    EXPECT_EQ(kept.rfind("Model,VQ3520B\r\n", 0), 0u) << kept;
    const std::vector<std::string> lines = m_sim.Commands();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "CLEAN"), lines.end());
}

// The copy to the file store after a download that could not be made: the user is told which file and why, and that
// the data are kept; the question after the download follows as always.
TEST_F(DemoLoggerTest, CollectData_FileStoreThatTakesNoCopy_SaysSoWithTheReason)
{
    std::ofstream(m_root + "/Backup") << "a file where the file store's folder should be";
    m_app->m_settings.AutoBackup = 1;
    m_app->m_fileStoreSync.SetFolders(L"\\My Documents\\Morvane", L"\\Backup");
    StartProgram();
    ASSERT_TRUE(UntilStatusLine(L"VQ3520B settings read"));
    bool asked = false;
    size_t boxesWhenAsked = 0;
    platform::test::OnNextModal([&](CWnd* dlg) {
        asked = true;
        boxesWhenAsked = BoxTexts().size();
        platform::test::Click(dlg, CDlgDataDownlMsg::IDC_APPEND);
    });
    ASSERT_TRUE(platform::test::Click(Page(), CDlgTabStatus::IDC_COLLECT));
    ASSERT_TRUE(platform::test::Run(120000, [&] { return asked; }));
    EXPECT_EQ(boxesWhenAsked, 1u) << "the copy's failure is told before the question";
    const std::vector<CString> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    const CString name = m_main->Logger().m_decoder.m_csvFile.GetDataFileName();
    const CString file = name.Mid(name.ReverseFind(L'\\') + 1);
    EXPECT_EQ(boxes[0].Find(L"The file store \\Backup could not take a copy of "), 0) << boxes[0].ToUtf8();
    EXPECT_NE(boxes[0].Find(L"\n" + file + L"\n"), -1) << boxes[0].ToUtf8();
    EXPECT_NE(boxes[0].Find(CString(std::strerror(ENOTDIR))), -1) << boxes[0].ToUtf8();
    EXPECT_NE(boxes[0].Find(L"kept in \\My Documents\\Morvane"), -1) << boxes[0].ToUtf8();
    EXPECT_FALSE(ReadFile(name).empty());
}

// A port where nothing answers: once a whole identify attempt got no answer, the hint says so, names the port and
// what to check, on both screens, and stays while the worker tries again.
TEST_F(DemoLoggerTest, PortWhereNothingAnswers_TheHintSaysSoAfterTheFirstAttempt)
{
    m_sim.InjectFault("", sim::SimFault::NoReply(), -1);
    OnBothScreens([&](bool small) {
        StartProgram();
        const CString hint =
            small ? L"COM1: no logger. Cable?" : L"No logger answers on COM1: check cable, port number, logger battery";
        ASSERT_TRUE(platform::test::Run(120000, [&] { return Text(CDlgTabStatus::IDC_HINT) == hint; }))
            << Text(CDlgTabStatus::IDC_HINT).ToUtf8();
        EXPECT_TRUE(Text(CDlgTabStatus::IDC_STATUS_LINE).Find(L"Connecting") == 0);
        ExpectTextFits(Page()->GetDlgItem(CDlgTabStatus::IDC_HINT), true);
        Picture(m_main.get(), small ? "no_logger_hint_small" : "no_logger_hint_tall");
        platform::test::Run(120000);
        EXPECT_EQ(Text(CDlgTabStatus::IDC_HINT), hint) << "the next attempts keep it";
    });
}

// ---- Collect Data at the first moment the Status tab turns READY ---------------------------------------------------
// READY means the press is taken; when it cannot be, the busy notice says so. Never nothing at all.

namespace {

// What a Collect Data press led to, as a person sees it.
struct PressOutcome {
    bool notice = false;   ///< a short notice (its text in noticeText)
    bool progress = false; ///< the progress window opened
    bool asked = false;    ///< the download question came
    CString noticeText;
};

class CollectAtReadyTest : public DemoLoggerTest {
protected:
    bool StatusTabShown() const { return Page()->GetSafeHwnd() && Page()->IsWindowVisible(); }
    bool ReadyShown() const { return StatusTabShown() && Ready(); }
    // Waits until the Status tab, shown, turns from BUSY to READY, lets delayMs pass, presses Collect Data and runs
    // until the press led to something: the busy notice, or the download (progress window, question answered with
    // Append, the exchange over). Silence fails the test.
    void PressAtReady(DWORD delayMs, const char* moment)
    {
        ASSERT_TRUE(platform::test::Run(600000, [&] { return !Ready(); })) << moment << ": BUSY first";
        ASSERT_TRUE(platform::test::Run(600000, [&] { return ReadyShown(); })) << moment;
        Press(delayMs, moment);
    }
    // Presses Collect Data after delayMs and checks what follows (see PressAtReady).
    void Press(DWORD delayMs, const char* moment)
    {
        SCOPED_TRACE(std::string(moment) + ", +" + std::to_string(delayMs) + " ms");
        if (delayMs)
            platform::test::Run(delayMs);
        m_out = PressOutcome();
        const size_t scripts = platform::test::PendingModalScripts();
        platform::test::OnNextModal([this](CWnd* dlg) {
            if (dynamic_cast<CTimedMessageBoxDlg*>(dlg)) {
                m_out.notice = true;
                m_out.noticeText = platform::test::Text(dlg, CTimedMessageBoxDlg::IDC_MESSAGE);
                platform::test::Click(dlg, IDCANCEL);
            } else if (dynamic_cast<CDlgDataDownlMsg*>(dlg)) {
                m_out.asked = true;
                platform::test::Click(dlg, CDlgDataDownlMsg::IDC_APPEND);
            }
        });
        ASSERT_TRUE(platform::test::Click(Page(), CDlgTabStatus::IDC_COLLECT));
        const bool word = platform::test::Run(120000, [&] {
            m_out.progress = m_out.progress || m_main->ProgressDlg() != nullptr;
            return m_out.notice || m_out.progress || m_out.asked;
        });
        ASSERT_TRUE(word) << "the press was lost without a word; the logger got: " << test_support_commands(m_sim);
        if (m_out.notice) {
            EXPECT_EQ(m_out.noticeText, CString(L"Communication in progress.\nPlease wait..."));
            return;
        }
        // The download runs to its question; afterwards the worker is idle again.
        ASSERT_TRUE(platform::test::Run(600000, [&] { return m_out.asked; })) << test_support_commands(m_sim);
        EXPECT_EQ(platform::test::PendingModalScripts(), scripts);
        ASSERT_TRUE(platform::test::Run(600000, [&] { return Ready() && !m_main->Logger().IsRequestPending(); }));
    }
    void Reconnect()
    {
        ASSERT_TRUE(platform::test::Run(600000, [&] { return !m_main->Logger().IsRequestPending(); }));
        ASSERT_TRUE(platform::test::Click(Page(), CDlgTabStatus::IDC_CONNECT));
    }

    PressOutcome m_out;
};

} // namespace

TEST_F(CollectAtReadyTest, AfterTheStartUpConnect_ThePressIsNeverSilent)
{
    StartProgram();
    PressAtReady(0, "start-up connect");
}

TEST_F(CollectAtReadyTest, AfterReconnect_ThePressIsNeverSilent)
{
    StartProgram();
    ASSERT_TRUE(UntilStatusLine(L"Connected to VQ3520B"));
    for (const DWORD delayMs : {0u, 0u, 50u, 200u, 500u, 1000u, 1500u, 2000u, 3000u}) {
        Reconnect();
        PressAtReady(delayMs, "Reconnect");
    }
}

// After a settings write the main dialog shows the Status tab again, whose status reads follow the focus: a press while
// one runs starts the download, and no status read cuts it short (the progress window would close without a word).
TEST_F(CollectAtReadyTest, AfterTheReconnectThatFollowsASettingsWrite_ThePressIsNeverSilent)
{
    StartProgram();
    ASSERT_TRUE(UntilStatusLine(L"VQ3520B settings read"));
    ASSERT_TRUE(UntilStatusLine(L"Connected to VQ3520B"));
    CLogger& logger = m_main->Logger();
    for (const DWORD delayMs : {0u, 500u, 1500u}) {
        CWnd* page = TypeFixedInterval(delayMs == 500u ? L"20" : L"30");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(platform::test::Click(page, CDlgTabLogging::IDC_APPLY));
        // The main dialog shows the Status tab after the read; each READY that follows gets its press.
        PressAtReady(delayMs, "settings write");
        PressAtReady(delayMs, "settings write, again");
        PressAtReady(delayMs, "settings write, third");
        // Later, while the Status tab's own status read runs: the download that the press starts runs to its end.
        ASSERT_TRUE(platform::test::Run(600000, [&] { return ReadyShown() && !logger.IsRequestPending(); }));
        platform::test::Run(5000);
        Press(0, "settings write, later");
    }
}
