// The single-channel logger's download end to end: the worker's state 6 against the simulated VQ3170 over the
// pseudo-terminal, through the real serial code, with the question answered Append, Overwrite and Esc, the worker
// stopped while the question is up, and the failures of the read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "logger/CommWorker.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/SerialPort.h"
#include "platform/TestDriver.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "tests/download/SingleChannelTestSupport.h"
#include "tests/sim/SimLogger.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SimPort.h"

namespace {

using sim::SimFault;
using sim::SimMemory;

using test_support::CRecordingWnd;

// The application's download dialog in small: a modal dialog that the worker runs through the platform.
constexpr UINT kQuestionTemplate = 9173;
constexpr int kOverwriteButton = 1139;
const char kQuestionScript[] = R"(
9173 DIALOG 0, 0, 135, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Data Download Successful"
FONT 8, "MS Sans Serif"
BEGIN
    CTEXT "", 1051, 7, 4, 121, 33
    PUSHBUTTON "Append", IDOK, 10, 40, 50, 14
    PUSHBUTTON "Overwrite", 1139, 75, 40, 50, 14
END
)";

class CQuestionDlg : public CDialog {
public:
    CQuestionDlg() : CDialog(kQuestionTemplate) { m_bFullScreen = FALSE; }
};

void InstallQuestionTemplate()
{
    auto set = std::make_shared<platform::ResourceSet>();
    std::string error;
    ASSERT_TRUE(set->LoadScript(kQuestionScript, "question.rc", &error)) << error;
    platform::InstallResourceSet(AfxGetInstanceHandle(), set);
}

// A worker that serves the fixture's logger, one pass at a time on a thread of its own, while the test's thread is
// the user-interface thread (it shows the question and receives the posts).
class SingleChannelWorker : public single_test::TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        platform::test::Install();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"Main", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
        // The main window reaches the logger through its worker's start; that worker is stopped at once and this
        // test does the worker's passes itself.
        logger.StartWorker(&wnd);
        logger.StopWorker();
        logger.m_Serial.m_bStop = 0;
        ASSERT_TRUE(test_support::OpenOnVirtualSim(sim, logger.m_Serial));

        logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
        single_test::FillRecord(logger.m_CurrentRecord);
        logger.m_CurrentRecord.m_FilePrefix = _T("VQ3170_");
        logger.m_ReadIntervals[0].IntervalStructM = 15;
        CSensorRecord& vw = sensors.Add(logger.m_CurrentSensors, SENSOR_VW, L"VW 1");
        CSensorRecord& th = sensors.Add(logger.m_CurrentSensors, SENSOR_THERMISTOR, L"Therm 1");
        single_test::FillChannels(vw, th);
        logger.m_pDataDownloaded = &downloaded;
        InstallQuestionTemplate();
        logger.m_pfnDownloadQuestion = [this](const CString& message, int appendOffered) {
            questionText = message.ToUtf8();
            questionOffered = appendOffered;
            questionThread = GetCurrentThreadId();
            asked = true;
            CQuestionDlg dlg;
            return static_cast<int>(dlg.DoModal());
        };
        sim::LoadSingleChannelMemory(sim, single_test::NightStream(), single_test::kWrappedStart);
        worker.m_pLogger = &logger;
    }

    void TearDown() override
    {
        logger.m_Serial.m_bStop = 0;
        logger.CloseLoggerPort();
        test_support::CloseVirtualSim(sim);
        platform::test::Uninstall();
        TempRootTest::TearDown();
    }

    // Runs state 6 once on the worker's thread (and `alongside` on a third thread); the test's thread pumps its
    // messages meanwhile. The next state; stepDone tells whether the step ended within the time-out.
    int RunDownloadStep(const std::function<void()>& alongside = nullptr)
    {
        logger.m_Serial.m_nState = STATE_DOWNLOAD_START;
        worker.m_nNextState = STATE_DOWNLOAD_START;
        stepDone = false;
        // Both threads count for shared virtual time, as the worker's own thread would.
        platform::vtime::CountedThreadScope passCounted("the worker's pass"), sideCounted("the thread beside it");
        std::thread t([&, counted = std::move(passCounted)]() mutable {
            counted.Enter();
            worker.Pass();
            stepDone = true;
        });
        std::thread side([&, counted = std::move(sideCounted)]() mutable {
            counted.Enter();
            if (alongside)
                alongside();
        });
        platform::test::Run(120000, [&] { return stepDone.load(); });
        t.join();
        side.join();
        platform::test::Run(200); // the last posts
        return logger.m_Serial.m_nState;
    }

    std::vector<std::string> Commands(const std::vector<std::string>& keep) const
    {
        std::vector<std::string> out;
        for (const std::string& c : sim.Commands())
            for (const std::string& k : keep)
                if (c == k)
                    out.push_back(c);
        return out;
    }

    static void AnswerAppend()
    {
        platform::test::OnNextModal([](CWnd* dlg) { platform::test::Click(dlg, IDOK); });
    }
    static void AnswerOverwrite()
    {
        platform::test::OnNextModal(
            [](CWnd* dlg) { static_cast<CDialog*>(dlg)->EndDialog(CLogger::DOWNLOAD_ANSWER_OVERWRITE); });
    }

    std::string LegacyFile() const { return FileBytes(logger.m_MemoryDownload.m_file.GetDataFileName()); }

    sim::SimLogger sim{"VQ3170"};
    CLogger logger;
    CCommWorker worker;
    CRecordingWnd wnd;
    download_test::SensorSet sensors;
    std::atomic<BOOL> downloaded{0};
    std::atomic<bool> asked{false};
    std::atomic<bool> stepDone{false};
    std::string questionText;
    DWORD questionThread = 0;
    int questionOffered = -1;
};

const std::vector<std::string> kOverwriteCommands = {"STPL", "RL 6", "CLEAN", "# 0"};

TEST_F(SingleChannelWorker, Append_WritesTheLegacyFileAndKeepsTheMemory)
{
    const DWORD uiThread = GetCurrentThreadId();
    DWORD dialogThread = 0;
    platform::test::OnNextModal([&](CWnd* dlg) {
        dialogThread = GetCurrentThreadId();
        platform::test::Click(dlg, IDOK);
    });
    EXPECT_EQ(STATE_IDLE, RunDownloadStep());
    // Asked from the worker's thread, shown on the user-interface thread.
    EXPECT_NE(uiThread, questionThread);
    EXPECT_EQ(uiThread, dialogThread);
    EXPECT_EQ("Data downloaded successfully.\nDo you want to append new data or overwrite existing data records?",
              questionText);
    EXPECT_EQ(1, questionOffered);
    EXPECT_EQ(single_test::MaskCurrentTime(download_test::Golden("single/legacy_converted.csv")),
              single_test::MaskCurrentTime(LegacyFile()));
    EXPECT_TRUE(Commands(kOverwriteCommands).empty());
    EXPECT_EQ(1, downloaded.load());
    EXPECT_TRUE(wnd.Saw(32, 100));
    EXPECT_TRUE(wnd.Saw(16, 10000));
    EXPECT_FALSE(wnd.Saw(17, 1)); // no backup and no second question from the main dialog
    for (const auto& p : wnd.m_status)
        EXPECT_NE(30u, p.first);
    // The memory is as it was: the start pointer still names the oldest byte.
    const uint32_t start = single_test::kWrappedStart;
    EXPECT_EQ(std::string({static_cast<char>(start & 0xFF), static_cast<char>((start >> 8) & 0xFF),
                           static_cast<char>(start >> 16), 0}),
              sim.GetBytes(SimMemory::Ram, 0, 4));
}

TEST_F(SingleChannelWorker, Overwrite_StopsRestartsAndClearsInOrder)
{
    AnswerOverwrite();
    EXPECT_EQ(STATE_IDLE, RunDownloadStep());
    EXPECT_EQ(kOverwriteCommands, Commands(kOverwriteCommands));
    EXPECT_EQ(std::string(8, '\0'), sim.GetBytes(SimMemory::Ram, 0, 8));
    EXPECT_EQ("RL 6", logger.m_CurrentRecord.m_strRestartCmd.ToUtf8());
    // The logger's new start time, from EEPROM 256-261.
    EXPECT_EQ(CTime(2023, 3, 26, 1, 0, 0), logger.m_CurrentRecord.TimeStart);
    EXPECT_TRUE(wnd.Saw(31, 0x100));
    EXPECT_TRUE(wnd.Saw(16, 10000));
    EXPECT_EQ(1, downloaded.load());
    EXPECT_FALSE(LegacyFile().empty());
}

TEST_F(SingleChannelWorker, OverwriteThatTheLoggerRefuses_IsARestartError)
{
    AnswerOverwrite();
    sim.InjectFault("CLEAN", SimFault::Reject(), -1);
    EXPECT_EQ(STATE_RESET, RunDownloadStep());
    EXPECT_TRUE(wnd.Saw(30, 4));
    EXPECT_FALSE(wnd.Saw(16, 10000));
}

TEST_F(SingleChannelWorker, Esc_KeepsTheData)
{
    platform::test::OnNextModal([](CWnd* dlg) { platform::test::PressKey(VK_ESCAPE, dlg); });
    EXPECT_EQ(STATE_IDLE, RunDownloadStep());
    EXPECT_TRUE(Commands(kOverwriteCommands).empty());
    EXPECT_TRUE(wnd.Saw(16, 10000));
}

TEST_F(SingleChannelWorker, StopWhileTheQuestionIsUp_EndsTheWait)
{
    // Nobody answers; the stop flag must end the worker's wait and take the dialog down.
    platform::test::OnNextModal([](CWnd*) {});
    // The user-interface thread is inside the dialog's loop: the stop comes from a third thread, as the program's
    // shutdown would set it.
    RunDownloadStep([&] {
        while (!asked.load())
            Sleep(5);
        Sleep(200);
        logger.m_Serial.m_bStop = 1;
    });
    EXPECT_TRUE(stepDone.load());
    EXPECT_TRUE(Commands(kOverwriteCommands).empty());
    EXPECT_FALSE(wnd.Saw(16, 10000));
    // The worker's dialog object is gone with its stack: the user-interface thread was done with it before.
    EXPECT_EQ(nullptr, platform::test::ActiveModal());
}

TEST_F(SingleChannelWorker, CommonLayout_WhenTheSettingAsksForIt)
{
    m_settings.VQ3170_NewDataFileFormat = 1;
    logger.m_CurrentRecord.m_bCampbellFile = 1;
    logger.m_CurrentRecord.MaxChannelNum = 2;
    AnswerAppend();
    EXPECT_EQ(STATE_IDLE, RunDownloadStep());
    EXPECT_EQ(13, logger.m_CurrentRecord.m_RecordCount);
    EXPECT_EQ(single_test::MaskCurrentTime(download_test::Golden("single/common_layout.csv")),
              single_test::MaskCurrentTime(FileBytes(logger.m_decoder.m_csvFile.GetDataFileName())));
    EXPECT_FALSE(FileBytes(logger.m_decoder.m_toa5File.GetDataFileName()).empty());
    EXPECT_FALSE(logger.m_decoder.m_csvFile.IsOpen());
    EXPECT_FALSE(logger.m_decoder.m_toa5File.IsOpen());
}

TEST_F(SingleChannelWorker, LargeMemory_ReadInBlocksWithProgress)
{
    sim::SimSingleChannelStream s;
    s.Schedule(0, 0, 1, 0, 0).Clock(2023, 10, 29, 1, 0, 0); // across the night clocks go back
    for (int i = 0; i < 3000; ++i)
        s.Reading(20000 + (i % 500), 16000);
    sim::LoadSingleChannelMemory(sim, s, 0x1F000);
    AnswerAppend();
    EXPECT_EQ(STATE_IDLE, RunDownloadStep());
    const CArray<CVWReadingRecord>& r = logger.m_MemoryDownload.m_readings;
    ASSERT_EQ(3000, r.GetSize());
    // One minute apart all through, 02:00-03:00 once.
    for (INT_PTR i = 1; i < r.GetSize(); ++i)
        ASSERT_EQ(60, r[i].m_time - r[i - 1].m_time) << i;
    int last = -1;
    for (const auto& p : wnd.m_status) {
        if (p.first != 32)
            continue;
        EXPECT_LE(p.second, 100);
        last = static_cast<int>(p.second);
    }
    EXPECT_EQ(100, last);
    EXPECT_GT(std::count_if(wnd.m_status.begin(), wnd.m_status.end(), [](const auto& p) { return p.first == 32; }), 5);
}

struct FailureCase {
    const char* name;
    std::function<void(sim::SimLogger&)> setup;
    LPARAM result; ///< detail of code 30, 0 for none
};

TEST_F(SingleChannelWorker, Failures_PostTheirResultsAndLeaveTheMemory)
{
    const FailureCase cases[] = {
        {"empty memory", [](sim::SimLogger& s) { sim::SetSingleChannelPointers(s, 0x400, 0x400); }, 9},
        {"pointer outside the memory", [](sim::SimLogger& s) { sim::SetSingleChannelPointers(s, 0x20000, 5); }, 3},
        {"pointers not read", [](sim::SimLogger& s) { s.InjectFault("RCR", SimFault::NoReply(), -1); }, 10},
        {"wrapped: first stretch never read",
         [](sim::SimLogger& s) { s.InjectFault("RSB 1FF", SimFault::BadCheckByte(), -1); }, 14},
        {"wrapped: second stretch never read",
         [](sim::SimLogger& s) { s.InjectFault("RSB 000", SimFault::BadCheckByte(), -1); }, 16},
        {"wrapped: a block of the first stretch never read",
         [](sim::SimLogger& s) {
             sim::SimSingleChannelStream big;
             for (int i = 0; i < 1200; ++i)
                 big.Reading(20000, 16000);
             sim::LoadSingleChannelMemory(s, big, 0x1F000);
             s.InjectFault("RSB 1F400", SimFault::BadCheckByte(), -1);
         },
         13},
        {"unwrapped: tail never read",
         [](sim::SimLogger& s) {
             sim::LoadSingleChannelMemory(s, single_test::NightStream(), 0x100);
             s.InjectFault("RSB", SimFault::ShortBlock(3), -1);
         },
         12},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearFaults();
        sim::LoadSingleChannelMemory(sim, single_test::NightStream(), single_test::kWrappedStart);
        c.setup(sim);
        wnd.m_status.clear();
        downloaded = 0;
        EXPECT_EQ(STATE_RECONNECT, RunDownloadStep());
        EXPECT_TRUE(wnd.Saw(30, c.result));
        EXPECT_FALSE(asked.load());
        EXPECT_EQ(0, downloaded.load());
    }
    EXPECT_TRUE(Commands(kOverwriteCommands).empty());
}

TEST_F(SingleChannelWorker, Cancel_EndsWithoutAResult)
{
    logger.m_bCancel = 1;
    EXPECT_EQ(STATE_RECONNECT, RunDownloadStep());
    EXPECT_EQ(0, logger.m_bCancel.load());
    for (const auto& p : wnd.m_status)
        EXPECT_NE(30u, p.first);
    EXPECT_FALSE(asked.load());
}

TEST_F(SingleChannelWorker, LegacyFileThatCannotBeCreated_IsAFailedDownload)
{
    std::filesystem::remove_all(m_root / "My Documents" / "Morvane");
    std::ofstream(m_root / "My Documents" / "Morvane") << "x";
    EXPECT_EQ(STATE_RECONNECT, RunDownloadStep());
    EXPECT_TRUE(wnd.Saw(30, 5));
    EXPECT_FALSE(asked.load());
    EXPECT_EQ(0, downloaded.load());
    const auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Open Failed", boxes[0].text.ToUtf8());
}

} // namespace

namespace {

// Where the single-channel download's file stops taking bytes: after `allow` bytes, or (allow 0) `back` bytes before
// its end; in the legacy layout or the common one (with its TOA5 file).
struct SingleRefusal {
    const char* name;
    bool common;
    const wchar_t* file; // ".csv" or ".dat"
    size_t allow;
    size_t back;
    int err;
};

// "x.csv" -> "x_incomplete.csv".
CString Incomplete(const CString& name)
{
    const int dot = name.ReverseFind(L'.');
    return name.Left(dot) + L"_incomplete" + name.Mid(dot);
}

} // namespace

// A file that refuses bytes, in its header or in its rows, in both layouts: the download fails naming the file and
// the system's reason, the file keeps the bytes it took under a name marked incomplete (its twin too), no question
// is asked and the memory is not touched.
TEST_F(SingleChannelWorker, FileThatRefusesBytes_IsMarkedIncompleteAndNamedWithTheReason)
{
    const SingleRefusal cases[] = {
        {"legacy, in the header", false, L".csv", 150, 0, EFBIG},
        {"legacy, in the rows", false, L".csv", 0, 30, ENOSPC},
        {"common, in the metadata block", true, L".csv", 150, 0, ENOSPC},
        {"common, in the channel table", true, L".csv", 700, 0, EFBIG},
        {"common, in the rows", true, L".csv", 0, 30, ENOSPC},
        {"common, in the TOA5 file's first line", true, L".dat", 3, 0, ENOSPC},
    };
    logger.m_CurrentRecord.m_bCampbellFile = 1;
    logger.m_CurrentRecord.MaxChannelNum = 2;
    for (const SingleRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings.VQ3170_NewDataFileFormat = c.common ? 1 : 0;
        CDataFile& file =
            c.common ? (std::wstring(c.file) == L".dat" ? logger.m_decoder.m_toa5File : logger.m_decoder.m_csvFile)
                     : logger.m_MemoryDownload.m_file;
        // The same download without a fault: the bytes the file would hold.
        asked = false;
        AnswerAppend();
        ASSERT_EQ(STATE_IDLE, RunDownloadStep());
        ASSERT_TRUE(asked.load());
        const std::string whole = FileBytes(file.GetDataFileName());
        ASSERT_GT(whole.size(), 800u);
        const size_t allow = c.allow ? c.allow : whole.size() - c.back;

        asked = false;
        downloaded = 0;
        wnd.m_status.clear();
        sim.ClearCommands();
        download_test::RefusedWrites refuse;
        refuse.Arm(c.file, allow, c.err);
        EXPECT_EQ(STATE_RECONNECT, RunDownloadStep());
        refuse.Arm(L"", 0);
        EXPECT_TRUE(wnd.Saw(STATUS_RESULT, RESULT_DATA_FILE_CREATION));
        EXPECT_FALSE(asked.load());
        EXPECT_EQ(0, downloaded.load());
        EXPECT_TRUE(Commands(kOverwriteCommands).empty());
        EXPECT_FALSE(file.IsOpen());
        const CString failing = Incomplete(file.GetDataFileName());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(file.GetDataFileName()));
        const std::string kept = FileBytes(failing);
        EXPECT_EQ(allow, kept.size());
        EXPECT_EQ(0u, single_test::MaskCurrentTime(whole).rfind(single_test::MaskCurrentTime(kept), 0));
        if (c.common) {
            // Both files of the download are marked.
            for (const CDataFile* twin : {&logger.m_decoder.m_csvFile, &logger.m_decoder.m_toa5File})
                EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(Incomplete(twin->GetDataFileName())));
        }
        const CString reason = logger.TakeResultReason();
        EXPECT_NE(-1, reason.Find(failing)) << reason.ToUtf8();
        EXPECT_NE(-1, reason.Find(CString(std::strerror(c.err)))) << reason.ToUtf8();
        EXPECT_NE(-1, reason.Find(L"memory was not changed")) << reason.ToUtf8();
    }
}
