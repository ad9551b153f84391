// The worker: the dispatch pass by pass (the mailbox, the serial-check refusals, the request that wins over the
// running step, the worker's own states), the worker thread (a refused request while one is pending, the stop in the
// middle of a long wait, the notices reaching a window on the user-interface thread in order), the port choice.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "LoggerTestSupport.h"
#include "logger/CommWorker.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/TestDriver.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "tests/support/RecordingWnd.h"

using loggertest::LoggerSimTest;
using sim::SimFault;
using sim::SimMemory;

namespace {

// A worker driven pass by pass from the test's thread, serving the fixture's logger (no worker thread).
class WorkerPassTest : public LoggerSimTest {
protected:
    void SetUp() override
    {
        LoggerSimTest::SetUp();
        worker.m_pLogger = &logger;
        logger.m_bWorkerRunning = 1; // the mailbox takes requests; this test is the worker
        SetState(STATE_IDLE);
    }

    void SetState(int state)
    {
        logger.m_Serial.m_nState = state;
        worker.m_nNextState = state;
    }
    int State() const { return logger.m_Serial.m_nState; }

    CCommWorker worker;
};

using test_support::CRecordingWnd;

// Waits on the platform clock until done() holds; false after ms.
template <class F> bool WaitFor(F done, DWORD ms)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(5);
    }
    return true;
}

} // namespace

// ---- The mailbox and the dispatch ----------------------------------------------------------------------------------

TEST_F(WorkerPassTest, RequestTwoAndUnknownCodes_LeaveTheMailboxFreeAndChangeNothing)
{
    for (DWORD code : {static_cast<DWORD>(REQUEST_NOTHING), 0x12345u, 0x400001u}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(1, logger.PostRequest(code));
        ASSERT_EQ(1, worker.Pass());
        EXPECT_FALSE(logger.IsRequestPending());
        EXPECT_EQ(STATE_IDLE, State());
    }
}

TEST_F(WorkerPassTest, SecondRequestBeforeTheWorkerTookTheFirst_IsRefused)
{
    ASSERT_EQ(1, logger.PostRequest(REQUEST_CALIBRATION_READ));
    EXPECT_EQ(0, logger.PostRequest(REQUEST_CONNECT));
    EXPECT_EQ(static_cast<DWORD>(REQUEST_CALIBRATION_READ), logger.m_Request.m_nRequestCode.load());
    CLoggerRecord record;
    EXPECT_EQ(0, logger.PostCustomRequest(&record, UPLOAD_RADIO));
    worker.Pass();
    EXPECT_EQ(STATE_CALIBRATION_READ, State());
}

TEST_F(WorkerPassTest, ConnectDuringALongState_SwitchesAtOnce)
{
    SetState(STATE_DOWNLOAD_PAGES);
    logger.m_CurrentRecord.m_SettingsValid = 1;
    ASSERT_EQ(1, logger.PostRequest(REQUEST_CONNECT));
    ASSERT_EQ(1, worker.Pass());
    // The port-open step ran in this very pass (it clears the status-valid flag; its first pass opens nothing).
    EXPECT_EQ(STATE_OPEN_PORT, State());
    EXPECT_EQ(0u, logger.m_CurrentRecord.m_SettingsValid);
    EXPECT_FALSE(logger.IsRequestPending());
}

TEST_F(WorkerPassTest, AcceptedRequest_WinsOverTheNextStateTheRunningStepNames)
{
    // The close step of a download names state 21 for itself; the end request posted meanwhile still takes effect.
    SetState(STATE_DOWNLOAD_CLOSE);
    ASSERT_EQ(1, logger.PostRequest(REQUEST_END_WORKER));
    ASSERT_EQ(1, worker.Pass());
    EXPECT_EQ(STATE_END, State());
    EXPECT_EQ(0, worker.Pass());
    EXPECT_EQ(0, logger.m_Serial.IsPortOpen());
}

TEST_F(WorkerPassTest, StopFlag_EndsThePassInStateTwentyFive)
{
    logger.m_Serial.m_bStop = 1;
    EXPECT_EQ(0, worker.Pass());
    EXPECT_EQ(STATE_END, State());
    EXPECT_EQ(0, logger.m_Serial.IsPortOpen());
}

TEST_F(WorkerPassTest, CollectData_TypeRulesAndTheRadioModuleCheck)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    // Type 27 is refused before any serial check: no reconnection texts, straight to a reconnection.
    logger.m_Serial.m_nDeviceType = DEVICE_JEX5930;
    r.m_MonitorText1 = L"x";
    ASSERT_EQ(1, logger.PostRequest(REQUEST_COLLECT_DATA));
    worker.Pass();
    EXPECT_EQ(STATE_RECONNECT, State());
    EXPECT_EQ(CString(L"x"), r.m_MonitorText1);

    // A settings write for the same logger goes to the serial check (which finds no answer here): the reading
    // texts are reset and the worker reconnects.
    SetState(STATE_IDLE);
    CLoggerRecord page;
    ASSERT_EQ(1, logger.PostCustomRequest(&page, 0x1));
    worker.Pass();
    EXPECT_EQ(STATE_RECONNECT, State());
    EXPECT_EQ(CString(L"----"), r.m_MonitorText1);
    EXPECT_EQ(CString(L"--.-"), r.m_MonitorText2);

    // On the radio link a logger whose radio module the hub does not support only refreshes its status.
    SetState(STATE_IDLE);
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3520B;
    logger.m_Serial.m_bRadioLink = 1;
    std::memset(logger.m_StatusRecord.m_StatusBytes, 0, sizeof logger.m_StatusRecord.m_StatusBytes);
    r.m_MonitorText1 = L"x";
    ASSERT_EQ(1, logger.PostRequest(REQUEST_COLLECT_DATA));
    worker.Pass();
    EXPECT_EQ(STATE_IDLE, State());
    EXPECT_EQ(CString(L"x"), r.m_MonitorText1);
}

TEST_F(WorkerPassTest, SettingsWrite_ToTheHubSkipsTheCheckAndHonoursSkipPageSetup)
{
    logger.m_Serial.m_nDeviceType = DEVICE_REMOTE;
    CLoggerRecord& r = logger.m_CurrentRecord;
    CLoggerRecord page;
    r.m_bSkipPageSetup = 1;
    ASSERT_EQ(1, logger.PostCustomRequest(&page, UPLOAD_ZELK_GROUP));
    worker.Pass();
    EXPECT_EQ(STATE_IDLE, State()); // no check, and the next state is left as it was
    EXPECT_EQ(0, r.m_bSkipPageSetup);
    EXPECT_EQ(0, CountCommands("SN"));

    // A write whose steps leave the skip flag alone (here none: the graph-display group of UPLOAD_ZELK_GROUP sets it
    // when it succeeds).
    ASSERT_EQ(1, logger.PostCustomRequest(&page, 0));
    worker.Pass();
    EXPECT_EQ(STATE_RESET, State()); // a full reset and reconnection after the write
}

TEST_F(WorkerPassTest, CalibrationRead_SuccessOrFiveAttemptsThenReconnect)
{
    const float cal[3] = {2500000.0f, 2.0f, 1.5f};
    sim.SetBytes(SimMemory::Eeprom, 240, std::string(reinterpret_cast<const char*>(cal), sizeof cal));
    ASSERT_EQ(1, logger.PostRequest(REQUEST_CALIBRATION_READ));
    worker.Pass(); // the idle step runs once more, then the state changes
    ASSERT_EQ(STATE_CALIBRATION_READ, State());
    worker.Pass();
    EXPECT_EQ(STATE_IDLE, State());
    EXPECT_DOUBLE_EQ(2500000.0, logger.m_CurrentRecord.m_dCal1);

    sim.ClearCommands();
    sim.InjectFault("RE F0", SimFault::NoReply(), -1);
    ASSERT_EQ(1, logger.PostRequest(REQUEST_CALIBRATION_READ));
    worker.Pass();
    int passes = 0;
    while (State() == STATE_CALIBRATION_READ && passes < 10) {
        worker.Pass();
        ++passes;
    }
    EXPECT_EQ(5, passes);
    EXPECT_EQ(STATE_RECONNECT, State());
    EXPECT_EQ(5, CountCommands("RE F0"));
}

TEST_F(WorkerPassTest, HeadLengthWrite_FourBytesAtEeprom574)
{
    logger.m_DesiredRecord.HeadLength = 12.5f;
    SetState(STATE_OPEN_PORT);
    ASSERT_EQ(1, logger.PostRequest(REQUEST_WRITE_EE_WORD));
    worker.Pass();
    EXPECT_EQ(1, logger.m_nCommandResult.load());
    EXPECT_EQ(STATE_IDLE, State());
    float stored = 0;
    const std::string bytes = sim.GetBytes(SimMemory::Eeprom, 574, 4);
    std::memcpy(&stored, bytes.data(), 4);
    EXPECT_FLOAT_EQ(12.5f, stored);

    // Refused: no result, the state stays.
    logger.m_nCommandResult = 0;
    SetState(STATE_OPEN_PORT);
    worker.m_bStateChanged = 1; // the first pass in state 0 opens nothing
    sim.InjectFault("WE 23E", SimFault::Reject(), -1);
    ASSERT_EQ(1, logger.PostRequest(REQUEST_WRITE_EE_WORD));
    worker.Pass();
    EXPECT_EQ(0, logger.m_nCommandResult.load());
    EXPECT_EQ(STATE_OPEN_PORT, State());
}

TEST_F(WorkerPassTest, JexcOff_SendsTwoEmptyLinesThenTheCommand)
{
    ASSERT_EQ(1, logger.PostRequest(REQUEST_JEXC_OFF));
    worker.Pass();
    ASSERT_TRUE(sim.WaitForCommand("JEXC 0", 2000));
    const std::vector<std::string> lines = sim.Commands();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("", lines[lines.size() - 3]);
    EXPECT_EQ("", lines[lines.size() - 2]);
    EXPECT_EQ("JEXC 0", lines.back());
    EXPECT_EQ(STATE_IDLE, State());
}

// ---- The worker thread ---------------------------------------------------------------------------------------------

TEST_F(LoggerSimTest, Worker_RefusesRequestsWhileOneIsDispatchedAndStopsInTheMiddleOfALongWait)
{
    logger.StartWorker(nullptr);
    ASSERT_TRUE(logger.m_bWorkerRunning.load());
    // The reboot request waits 5000 ms for the logger to restart, inside its dispatch: the mailbox stays taken.
    ASSERT_EQ(1, logger.PostRequest(REQUEST_REBOOT));
    EXPECT_EQ(0, logger.PostRequest(REQUEST_CONNECT));
    Sleep(200);
    EXPECT_EQ(0, logger.PostRequest(REQUEST_CONNECT));
    const DWORD start = GetTickCount();
    logger.StopWorker();
    const DWORD took = GetTickCount() - start;
    EXPECT_LT(took, 4000u) << "the stop did not cut the wait short";
    EXPECT_EQ(STATE_END, logger.m_Serial.m_nState.load());
    EXPECT_EQ(0, logger.m_Serial.IsPortOpen());
    // It cannot be started again, and takes no more requests.
    logger.StartWorker(nullptr);
    EXPECT_EQ(0, logger.PostRequest(REQUEST_CONNECT));
}

TEST_F(LoggerSimTest, Worker_TakesTheNextRequestOnceTheDispatchEnded)
{
    logger.StartWorker(nullptr);
    ASSERT_EQ(1, logger.PostRequest(REQUEST_CALIBRATION_READ));
    ASSERT_TRUE(WaitFor([&] { return !logger.IsRequestPending(); }, 20000));
    EXPECT_EQ(1, logger.PostRequest(REQUEST_END_WORKER));
    ASSERT_TRUE(WaitFor([&] { return logger.m_Serial.m_nState == STATE_END; }, 20000));
}

class WorkerWindowTest : public LoggerSimTest {
protected:
    void SetUp() override
    {
        LoggerSimTest::SetUp();
        platform::test::Install();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"Main", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
    }
    void TearDown() override
    {
        logger.StopWorker();
        wnd.DestroyWindow();
        platform::PumpMessages(0);
        platform::test::Uninstall();
        LoggerSimTest::TearDown();
    }
    CRecordingWnd wnd;
};

TEST_F(WorkerWindowTest, Notices_ReachTheWindowOnTheUserInterfaceThreadInOrder)
{
    const DWORD uiThread = GetCurrentThreadId();
    logger.SetStatusWnd(&wnd);
    logger.StartWorker(&wnd);
    // A factory reset: progress window, started, done - in this order, and never "failed" (the port is open).
    ASSERT_EQ(1, logger.PostRequest(REQUEST_FACTORY_RESET));
    auto seen = [&](WPARAM code, LPARAM detail) {
        for (const auto& e : wnd.m_posts)
            if (e.message == WM_LOGGER_STATUS && e.code == code && e.detail == detail)
                return true;
        return false;
    };
    bool notified = false;
    auto anyNotice = [&] {
        for (const auto& e : wnd.m_posts)
            if (e.message == WM_LOGGER_NOTIFY)
                return true;
        return false;
    };
    platform::test::Run(20000, [&] { return seen(21, 100) && anyNotice(); });
    std::vector<std::pair<WPARAM, LPARAM>> status;
    for (const auto& e : wnd.m_posts) {
        EXPECT_EQ(uiThread, e.thread);
        if (e.message == WM_LOGGER_STATUS)
            status.emplace_back(e.code, e.detail);
        else
            notified = true;
    }
    size_t i = 0;
    while (i < status.size() && status[i] != std::make_pair(WPARAM(31), LPARAM(REQUEST_FACTORY_RESET)))
        ++i;
    ASSERT_LT(i + 2, status.size());
    EXPECT_EQ(std::make_pair(WPARAM(21), LPARAM(1)), status[i + 1]);
    EXPECT_EQ(std::make_pair(WPARAM(21), LPARAM(100)), status[i + 2]);
    EXPECT_FALSE(seen(21, 0));
    EXPECT_TRUE(notified); // the port-closed notices reach the Status tab's window too

    // Connect: "connecting" to the main dialog and notice 0 to the Status tab.
    ASSERT_TRUE(platform::test::Run(20000, [&] { return logger.PostRequest(REQUEST_CONNECT) == 1; }));
    auto noticed = [&](WPARAM code) {
        for (const auto& e : wnd.m_posts)
            if (e.message == WM_LOGGER_NOTIFY && e.code == code)
                return true;
        return false;
    };
    EXPECT_TRUE(platform::test::Run(20000, [&] { return seen(46, 0) && noticed(0); }));
}

TEST_F(WorkerWindowTest, NoticesToAWindowThatIsGone_AreDroppedAndTheWorkerGoesOn)
{
    logger.StartWorker(&wnd);
    platform::test::Run(2000, [&] { return !wnd.m_posts.empty(); });
    wnd.DestroyWindow();
    ASSERT_EQ(1, logger.PostRequest(REQUEST_CALIBRATION_READ));
    ASSERT_TRUE(WaitFor([&] { return !logger.IsRequestPending(); }, 20000));
    const DWORD start = GetTickCount();
    logger.StopWorker();
    EXPECT_LT(GetTickCount() - start, 5000u);
}

// ---- The port choice -----------------------------------------------------------------------------------------------

struct PortCase {
    int port;      ///< CSerial::m_nPort
    int radioLink; ///< CSerial::m_bRadioLink
    int opened;    ///< COM number that must be opened (the platform numbers its ports from 1, so no COM0 here)
    int baud;
};

TEST_F(LoggerSimTest, OpenLoggerPort_PortChoiceTable)
{
    const PortCase cases[] = {
        {1, 0, 1, 115200}, {1, 1, 1, 115200}, {-1, 0, 1, 115200},
        {7, 0, 7, 921600}, {7, 1, 7, 115200}, {12, 0, 12, 921600},
    };
    logger.CloseLoggerPort();
    for (const PortCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "port " << c.port << " radio " << c.radioLink);
        // Only the port that must be opened leads to the simulator; any other would fail to open.
        for (int com : {1, 7, 12}) {
            sim.ServeComPort(com, com == c.opened);
            platform::SetComPortPathForTest(com, "/nonexistent/tty");
        }
        logger.m_Serial.m_nPort = c.port;
        logger.m_Serial.m_bRadioLink = c.radioLink;
        EXPECT_EQ(1, logger.OpenLoggerPort());
        EXPECT_EQ(1, logger.m_Serial.m_bPortOpened.load());
        EXPECT_EQ(c.baud, logger.m_Serial.m_nBaud.load());
        EXPECT_EQ(1, logger.CloseLoggerPort());
        EXPECT_EQ(0, logger.CloseLoggerPort());
    }
    // The radio link without a USB port: the hub is not on the cable, so nothing is opened (COM1 would answer).
    sim.ServeComPort(1, true);
    logger.m_Serial.m_nPort = -1;
    logger.m_Serial.m_bRadioLink = 1;
    EXPECT_EQ(0, logger.OpenLoggerPort());
    EXPECT_EQ(0, logger.m_Serial.m_bPortOpened.load());
    EXPECT_FALSE(logger.m_Serial.IsPortOpen());
    logger.m_Serial.m_bRadioLink = 0;
    for (int com : {1, 7, 12}) {
        sim.ServeComPort(com, false);
        platform::SetComPortPathForTest(com, "");
    }
    // A port that does not open: 0, with the error kept in the CSerial.
    logger.m_Serial.m_nPort = 9;
    platform::SetComPortPathForTest(9, "/nonexistent/tty");
    EXPECT_EQ(0, logger.OpenLoggerPort());
    EXPECT_EQ(0, logger.m_Serial.m_bPortOpened.load());
    EXPECT_FALSE(logger.m_Serial.m_strError.IsEmpty());
    platform::SetComPortPathForTest(9, "");
}

// ---- Construction and the stored device choice ---------------------------------------------------------------------

TEST(LoggerObject, Construction_StateWordsListsAndRecordFields)
{
    CLogger logger;
    EXPECT_EQ(1, logger.m_Serial.m_nPort.load());
    EXPECT_EQ(5, logger.m_Serial.m_nCharDelay.load());
    EXPECT_EQ(1200, logger.m_Serial.m_nMonitorTimeout.load());
    EXPECT_EQ(1, logger.m_Serial.m_bPortSelected.load());
    EXPECT_EQ(14, logger.m_xbeeQueryHP.GetSize());
    EXPECT_EQ(32, logger.m_xbeeQueryCH.GetSize());
    EXPECT_EQ(35, logger.m_xbeeResetHP.GetSize());
    EXPECT_EQ(29, logger.m_xbeeResetCH.GetSize());
    EXPECT_EQ(8, logger.m_xbeeResetHPExtra.GetSize());
    EXPECT_EQ(CString(L"ATHV"), logger.m_xbeeQueryCH[31]);
    EXPECT_EQ(CString(L"ATCM FFFFFFFFFFF7FFFF"), logger.m_xbeeResetHP[0]);
    EXPECT_EQ('C', logger.m_sweepPresets[1].m_Letter);
    const CLoggerRecord& r = logger.m_CurrentRecord;
    EXPECT_EQ(CString(L"RL 0"), r.m_strRestartCmd);
    EXPECT_EQ(CString(L"Morvane_"), r.m_FilePrefix);
    EXPECT_EQ(30, r.m_nBitReadDelay);
    EXPECT_EQ(1, r.m_bCompressData);
    EXPECT_EQ(1, r.m_bFreshConnect);
    EXPECT_EQ(4, r.m_bNodeListChanged);
    EXPECT_EQ(0, logger.PostRequest(REQUEST_CONNECT)); // not started
    EXPECT_EQ(0, logger.GetDiscoveredNodeCount());
}

TEST(LoggerObject, DiscoveredNodes_AreHandedOutAsWholeCopies)
{
    CLogger logger;
    CRemoteNodeRecord node;
    node.SerialNum = L"123";
    node.m_nRecordCount = 456;
    logger.AddDiscoveredNode(node);
    CRemoteNodeRecord out;
    ASSERT_TRUE(logger.GetDiscoveredNode(0, out));
    EXPECT_EQ(CString(L"123"), out.SerialNum);
    EXPECT_EQ(456, out.m_nRecordCount);
    EXPECT_FALSE(logger.GetDiscoveredNode(1, out));
    EXPECT_FALSE(logger.GetDiscoveredNode(-1, out));
    logger.ClearDiscoveredNodes();
    EXPECT_EQ(0, logger.GetDiscoveredNodeCount());
}

class StoredDeviceTest : public LoggerSimTest {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/morvane-logger-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        platform::SetDeviceRootForTest(m_root);
        platform::ReloadRegistryForTest();
        LoggerSimTest::SetUp();
    }
    void TearDown() override
    {
        LoggerSimTest::TearDown();
        platform::SetDeviceRootForTest("");
        platform::ReloadRegistryForTest();
        std::filesystem::remove_all(m_root);
    }
    void StoreDeviceId(DWORD value)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"Software\\QOR Instruments\\Morvane", 0, nullptr,
                                                0, KEY_READ | KEY_WRITE, nullptr, &key, &disposition));
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueEx(key, L"DeviceID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
        RegCloseKey(key);
    }
    std::string m_root;
};

TEST_F(StoredDeviceTest, StartWorker_DeviceIdZeroClearsTheSelectionOnEveryCall)
{
    StoreDeviceId(6);
    logger.StartWorker(nullptr);
    EXPECT_EQ(1, logger.m_Serial.m_bPortSelected.load());
    const HANDLE first = logger.m_hWorkerThread;
    StoreDeviceId(0);
    logger.StartWorker(nullptr); // no second thread, but the stored choice still counts
    EXPECT_EQ(0, logger.m_Serial.m_bPortSelected.load());
    EXPECT_EQ(first, logger.m_hWorkerThread);
}

// The requests that need a logger with paged memory (or the single-channel logger): for any other type the worker
// refuses them before it sends anything to the logger, and reconnects.
TEST_F(WorkerPassTest, PagedMemoryRequests_RefusedBeforeAnyCommandForTheOtherTypes)
{
    // clang-format off
    const struct {
        int type;
        bool collectData, settingsWrite, memoryDump; // taken by the worker
    } rows[] = {
        // type            collect write  dump
        {DEVICE_NONE,      false, false, false},
        {DEVICE_PX5582,    false, false, false},
        {DEVICE_PX4471,    false, false, false},
        {DEVICE_PX9,       false, false, false},
        {DEVICE_PX617,     false, false, false},
        {DEVICE_PX238,     false, false, false},
        {DEVICE_VQ3520,    true,  true,  true},
        {DEVICE_VQ3460,    true,  true,  true},
        {DEVICE_VQ3170,    true,  true,  true},
        {DEVICE_PX846,     false, false, false},
        {DEVICE_PX592,     false, false, false},
        {DEVICE_TILT_L,    true,  true,  true},
        {DEVICE_VQ3170B,   true,  true,  true},
        {DEVICE_ZELK_G,    true,  true,  true},
        {DEVICE_PX4471B,   false, false, false},
        {DEVICE_VQ3520B,   true,  true,  true},
        {DEVICE_ZELK_C,    true,  true,  true},
        {DEVICE_RTU,       false, false, false},
        {DEVICE_VQ5280,    true,  true,  true},
        {DEVICE_TILT_LOG,  true,  true,  true},
        {DEVICE_REMOTE,    false, true,  false},
        {DEVICE_PX5582B,   false, false, false},
        {DEVICE_PX73,      false, false, false},
        {DEVICE_VQ3690,    true,  true,  true},
        {DEVICE_VQ3810,    true,  true,  true},
        {DEVICE_VQ3930,    false, false, false},
        {DEVICE_VQ3740,    true,  true,  true},
        {DEVICE_JEX5930,   false, true,  true},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == 28, "one row per device type");
    CLoggerRecord page;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        const std::pair<DWORD, bool> requests[] = {{REQUEST_COLLECT_DATA, row.collectData},
                                                   {REQUEST_SETTINGS_WRITE, row.settingsWrite},
                                                   {REQUEST_MEMORY_DUMP, row.memoryDump}};
        for (const auto& [request, taken] : requests) {
            SCOPED_TRACE(request);
            SetState(STATE_IDLE);
            logger.m_Serial.m_nDeviceType = row.type;
            sim.ClearCommands();
            ASSERT_EQ(1, request == REQUEST_SETTINGS_WRITE ? logger.PostCustomRequest(&page, 0)
                                                           : logger.PostRequest(request));
            worker.Pass();
            const bool refused = State() == STATE_RECONNECT && sim.Commands().empty();
            EXPECT_EQ(!taken, refused);
        }
    }
}
