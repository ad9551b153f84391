// The idle worker's waits on shared virtual time: a stop, a request or a progress display opening ends the idle wait
// at the instant it comes, the protocol's pauses keep their length, the quiet idle passes are waited out in one wait
// without changing when the port test and the status poll come, and the idle state posts the progress close only when
// it is needed.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LoggerTestSupport.h"
#include "logger/CommWorker.h"
#include "platform/TestDriver.h"
#include "platform/Thread.h"
#include "tests/support/RecordingWnd.h"

using loggertest::LoggerSimTest;
using test_support::CRecordingWnd;

namespace {

// A thread of the test (counted by shared virtual time) that runs fn and notes the tick at which it returned.
class TimedThread {
public:
    template <class F> explicit TimedThread(F fn) : m_fn(fn)
    {
        m_thread = AfxBeginThread(&TimedThread::Proc, this, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
        m_thread->m_bAutoDelete = FALSE;
    }
    ~TimedThread()
    {
        Join();
        delete m_thread;
    }
    void Join() { WaitForSingleObject(m_thread->m_hThread, INFINITE); }
    DWORD EndedAt() const { return m_ended; }

private:
    static UINT Proc(LPVOID param)
    {
        auto* self = static_cast<TimedThread*>(param);
        self->m_fn();
        self->m_ended = GetTickCount();
        return 0;
    }
    std::function<void()> m_fn;
    CWinThread* m_thread = nullptr;
    std::atomic<DWORD> m_ended{0};
};

class IdleWaitTest : public LoggerSimTest {
protected:
    void SetUp() override
    {
        LoggerSimTest::SetUp();
        // The mailbox takes requests; there is no worker thread of the CLogger's own (StopWorker only sets the stop).
        logger.m_bWorkerRunning = 1;
        worker.m_pLogger = &logger;
        sim.SetSerialNumber("VQ-4711");
        logger.m_CurrentRecord.SerialNumber = L"VQ-4711";
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520B;
        logger.m_CurrentRecord.SCommandType = 2; // polled with the status text "S"
        logger.m_Serial.m_nState = STATE_IDLE;
        worker.m_nNextState = STATE_IDLE;
    }
    // The worker's loop on a thread of its own, in the idle state, until the stop flag ends it.
    std::unique_ptr<TimedThread> StartIdleWorker()
    {
        return std::make_unique<TimedThread>([this] {
            while (worker.Pass()) {
            }
        });
    }
    CCommWorker worker;
};

enum class Wait { Pause, Idle };
enum class Event { Stop, Request, ProgressShown };

struct WaitCase {
    Wait wait;
    Event event;
    bool endsAtTheEvent; ///< else the wait runs its whole time
};

} // namespace

TEST_F(IdleWaitTest, StopRequestAndProgressDisplay_EndTheIdleWaitAtTheirInstant_PausesOnlyAStop)
{
    constexpr DWORD kWaitMs = 60000;
    constexpr DWORD kEventAfterMs = 1235; // not a multiple of any slice a wait might sleep in
    const WaitCase cases[] = {
        {Wait::Pause, Event::Stop, true},
        {Wait::Pause, Event::Request, false}, // a protocol pause keeps its length
        {Wait::Idle, Event::Stop, true},
        {Wait::Idle, Event::Request, true},
        {Wait::Idle, Event::ProgressShown, true}, // the idle worker closes a progress display at once
        {Wait::Pause, Event::ProgressShown, false},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.wait == Wait::Pause ? "pause" : "idle wait") << " and event " << static_cast<int>(c.event));
        logger.m_Serial.m_bStop = 0;
        logger.m_Request.m_bRequestPending = 0;
        logger.SetProgressShown(FALSE);
        const DWORD start = GetTickCount();
        TimedThread waiting([&] {
            if (c.wait == Wait::Pause)
                logger.PauseUnlessStopped(kWaitMs);
            else
                logger.WaitForRequest(kWaitMs, true);
        });
        Sleep(kEventAfterMs);
        const DWORD eventAt = GetTickCount();
        if (c.event == Event::Stop)
            logger.StopWorker();
        else if (c.event == Event::Request)
            ASSERT_EQ(1, logger.PostRequest(REQUEST_NOTHING));
        else
            logger.SetProgressShown(TRUE);
        waiting.Join();
        EXPECT_EQ(c.endsAtTheEvent ? eventAt : start + kWaitMs, waiting.EndedAt());
    }
}

TEST_F(IdleWaitTest, RequestDuringAnIdleWait_IsTakenAtOnce)
{
    worker.m_bStateChanged = 0;
    worker.m_nPassCount = 1; // the next port test is 19 passes away: the pass waits almost a second
    auto thread = StartIdleWorker();
    Sleep(1234); // into the second long wait
    sim.ClearCommands();
    const DWORD postedAt = GetTickCount();
    ASSERT_EQ(1, logger.PostRequest(REQUEST_RADIO_END)); // two empty lines, then idle again
    ASSERT_TRUE(sim.WaitForCommand("", 60000));
    // The line goes out after its character pause and takes its line time; a pass waited out first would add up to
    // 50 ms.
    EXPECT_LE(GetTickCount() - postedAt, static_cast<DWORD>(logger.m_Serial.m_nCharDelay) + 1u);
    logger.StopWorker();
    thread->Join();
}

struct PaceCase {
    int radio;
    int monitorType8; ///< the single-channel logger in monitor mode
    int passCount;    ///< at the start of the pass
    int countAfter;   ///< after it (1: it polled, which starts the count again)
    DWORD passMs;     ///< the pass's time; 0: not checked (a poll adds its exchange)
};

TEST_F(IdleWaitTest, QuietPasses_AreWaitedOutInOnePass_ThePortTestAndThePollComeAsBefore)
{
    // 50 ms a pass; port tests on the multiples of 20; the poll after 110 passes (30 on the radio link). A quiet
    // pass waits out the quiet passes after it and the pass that does something, which then runs at its time.
    const PaceCase cases[] = {
        {0, 0, 1, 21, 1000}, {0, 0, 20, 21, 50}, {0, 0, 39, 41, 100}, {0, 0, 95, 101, 300},
        {0, 0, 101, 1, 0},   {1, 0, 21, 1, 0},   {1, 0, 1, 21, 1000}, {0, 1, 5, 6, 50}, // the live value: every pass
    };
    sim.SetReadingLine("M 1", "2512.3,21.5");
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "radio " << c.radio << " monitor " << c.monitorType8 << " pass " << c.passCount);
        logger.m_Serial.m_bRadioLink = c.radio;
        logger.m_Serial.m_nDeviceType = c.monitorType8 ? DEVICE_VQ3170 : DEVICE_VQ3520B;
        logger.m_bMonitorMode = c.monitorType8;
        worker.m_bStateChanged = 0;
        worker.m_nPassCount = c.passCount;
        const DWORD start = GetTickCount();
        worker.Pass();
        EXPECT_EQ(c.countAfter, worker.m_nPassCount);
        EXPECT_EQ(STATE_IDLE, logger.m_Serial.m_nState.load());
        if (!c.monitorType8 && c.passMs) { // the live value's exchange adds its own time
            EXPECT_EQ(c.passMs, GetTickCount() - start);
        }
    }
}

TEST_F(IdleWaitTest, StatusPolls_KeepTheirPace)
{
    // The poll's own time: the "S" exchange and its 500 ms pause; then 110 passes of 50 ms up to the next poll pass,
    // which polls at its end.
    worker.m_bStateChanged = 0;
    worker.m_nPassCount = 111;
    auto thread = StartIdleWorker();
    std::vector<DWORD> polls;
    while (polls.size() < 3) {
        sim.ClearCommands();
        ASSERT_TRUE(sim.WaitForCommand("S", 60000));
        polls.push_back(GetTickCount());
    }
    logger.StopWorker();
    thread->Join();
    for (size_t i = 1; i < polls.size(); ++i) {
        const DWORD interval = polls[i] - polls[i - 1];
        EXPECT_GE(interval, 111u * IDLE_PASS_MS + 500u);
        EXPECT_LE(interval, 111u * IDLE_PASS_MS + 500u + 100u); // the exchange's own time
    }
}

class IdlePostTest : public IdleWaitTest {
protected:
    void SetUp() override
    {
        IdleWaitTest::SetUp();
        platform::test::Install();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"Main", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
        logger.SetMainWndForTest(&wnd);
    }
    void TearDown() override
    {
        logger.StopWorker();
        m_thread.reset();
        wnd.DestroyWindow();
        platform::PumpMessages(0);
        platform::test::Uninstall();
        IdleWaitTest::TearDown();
    }
    int Closes() const { return wnd.Status(STATUS_PROGRESS_CLOSE, 0); }
    CRecordingWnd wnd;
    std::unique_ptr<TimedThread> m_thread;
};

TEST_F(IdlePostTest, ProgressClose_OnEnteringIdleAndWhileADisplayIsOpen_NeverOtherwise)
{
    worker.m_bStateChanged = 1; // just became idle
    m_thread = StartIdleWorker();
    // Twenty seconds idle, a status poll among them: the one post of the first pass.
    platform::test::Run(20000);
    EXPECT_EQ(1, Closes());
    EXPECT_TRUE(wnd.Saw(STATUS_CONNECTED, CONNECTED_ANSWERED));

    // The main dialog opened a progress display itself, amid a second of quiet passes: the worker's wait ends and the
    // next pass closes it.
    logger.SetProgressShown(TRUE);
    EXPECT_TRUE(platform::test::Run(IDLE_PASS_MS, [&] { return Closes() == 2; }));
    logger.SetProgressShown(FALSE); // as the dialog does once it closed it
    const int closes = Closes();
    platform::test::Run(10000);
    EXPECT_LE(Closes(), closes + 1); // at most a post that was under way
}
