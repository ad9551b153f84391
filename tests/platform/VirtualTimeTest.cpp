// Shared virtual time and the virtual serial line: the clock moves only when every counted thread waits, a notify is
// never overtaken by the clock, bytes arrive at the instant the line delivers them, the port end behaves as a port
// (exclusive, time-outs, a pulled cable), and a thread stuck outside the platform ends the test with a message.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"
#include "platform/VirtualSerial.h"
#include "platform/VirtualTime.h"

namespace {

constexpr int kLinePort = 77; // COM number of the test's virtual line

int64_t Now()
{
    return platform::ClockMicroseconds();
}

class VirtualTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::vtime::Begin();
        m_start = Now();
    }
    void TearDown() override { platform::vtime::End(); }

    int64_t Elapsed() const { return Now() - m_start; }

    int64_t m_start = 0;
};

struct SleepArgs {
    DWORD ms;
    std::atomic<int64_t> wokeAt{-1};
};

UINT SleepThenNote(LPVOID p)
{
    auto* a = static_cast<SleepArgs*>(p);
    Sleep(a->ms);
    a->wokeAt = Now();
    return 0;
}

CWinThread* StartThread(AFX_THREADPROC proc, void* arg)
{
    CWinThread* t = AfxBeginThread(proc, arg);
    t->m_bAutoDelete = FALSE; // the test deletes it, after the wait on its handle
    return t;
}

TEST_F(VirtualTimeTest, LongSleepsOfTwoThreadsEndAtTheirExactInstantsInOrder)
{
    SleepArgs a{15000};
    SleepArgs b{40};
    CWinThread* ta = StartThread(&SleepThenNote, &a);
    CWinThread* tb = StartThread(&SleepThenNote, &b);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ta->m_hThread, INFINITE));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(tb->m_hThread, INFINITE));
    EXPECT_EQ(m_start + 40000, b.wokeAt.load());
    EXPECT_EQ(m_start + 15000000, a.wokeAt.load());
    EXPECT_EQ(15000000, Elapsed()); // the test's wait ended at the instant its thread did
    delete ta;
    delete tb;
}

TEST_F(VirtualTimeTest, TheClockStandsStillWhileACountedThreadRuns)
{
    SleepArgs a{1};
    CWinThread* t = StartThread(&SleepThenNote, &a);
    // Busy outside any platform wait: the other thread's 1 ms cannot pass meanwhile, however long this takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(-1, a.wokeAt.load());
    EXPECT_EQ(0, Elapsed());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread, 1000));
    EXPECT_EQ(m_start + 1000, a.wokeAt.load());
    delete t;
}

// A notifier outside the platform (a bare notify_all), which then sleeps for long: the waiter sees its condition at the
// instant it was made true, not at the end of its time-out nor after the notifier's sleep.
struct Flag {
    std::mutex lock;
    std::condition_variable cv;
    bool set = false;
};

UINT SetFlagThenSleep(LPVOID p)
{
    auto* f = static_cast<Flag*>(p);
    Sleep(250);
    {
        std::lock_guard<std::mutex> g(f->lock);
        f->set = true;
    }
    f->cv.notify_all();
    Sleep(60000);
    return 0;
}

TEST_F(VirtualTimeTest, AConditionMadeTrueOutsideThePlatformIsSeenBeforeTheClockMoves)
{
    Flag f;
    CWinThread* t = StartThread(&SetFlagThenSleep, &f);
    {
        std::unique_lock<std::mutex> lock(f.lock);
        EXPECT_TRUE(platform::WaitOnCondition(f.cv, lock, 5000, [&] { return f.set; }));
    }
    EXPECT_EQ(250000, Elapsed());
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(t->m_hThread, INFINITE));
    EXPECT_EQ(60250000, Elapsed());
    delete t;
}

// ---- The virtual serial line ----

class VirtualLineTest : public VirtualTimeTest {
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        line = platform::VirtualSerialLine::Create();
        platform::AttachVirtualLineForTest(kLinePort, line);
    }
    void TearDown() override
    {
        if (port != INVALID_HANDLE_VALUE)
            CloseHandle(port);
        platform::AttachVirtualLineForTest(kLinePort, nullptr);
        VirtualTimeTest::TearDown();
    }

    HANDLE Open() { return CreateFile(L"COM77:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr); }
    void OpenAt(DWORD baud)
    {
        port = Open();
        ASSERT_NE(INVALID_HANDLE_VALUE, port) << GetLastError();
        DCB dcb{};
        ASSERT_TRUE(GetCommState(port, &dcb));
        dcb.BaudRate = baud;
        ASSERT_TRUE(SetCommState(port, &dcb));
    }
    DWORD Queued()
    {
        COMSTAT st{};
        EXPECT_TRUE(ClearCommError(port, nullptr, &st));
        return st.cbInQue;
    }

    std::shared_ptr<platform::VirtualSerialLine> line;
    HANDLE port = INVALID_HANDLE_VALUE;
};

TEST_F(VirtualLineTest, AWriteArrivesInOnePieceOnceItsLineTimeHasPassed)
{
    OpenAt(CBR_9600); // 10 bits: 1041.67 us a byte
    line->Send("abc");
    EXPECT_EQ(0u, Queued());
    Sleep(3);
    EXPECT_EQ(0u, Queued()); // 3000 us: the third byte is not through yet
    line->Send("de");        // behind the first write on the busy line
    Sleep(1);
    EXPECT_EQ(3u, Queued()); // the first write came at 3125 us
    Sleep(1);
    EXPECT_EQ(3u, Queued());
    Sleep(1);
    EXPECT_EQ(5u, Queued()); // the second at 5209 us
    char buf[8] = {};
    DWORD got = 0;
    COMMTIMEOUTS now = {MAXDWORD, 0, 0, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &now));
    ASSERT_TRUE(ReadFile(port, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ("abcde", std::string(buf, got));

    // The other way: written at once, taken by the device when the line has delivered it.
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(port, "hello\r", 6, &written, nullptr));
    EXPECT_EQ(6u, written);
    std::string in;
    EXPECT_EQ(0u, line->Receive(in));
    const int64_t sent = Now();
    line->WaitForInput(platform::vtime::kNoDeadline);
    EXPECT_EQ(6u, line->Receive(in));
    EXPECT_EQ("hello\r", in);
    EXPECT_EQ(6250, Now() - sent); // 6 x 1041.67 us
}

// A device thread that answers each line after a pause, as a logger does.
struct Echoer {
    std::shared_ptr<platform::VirtualSerialLine> line;
    std::atomic<bool> stop{false};
    void Run()
    {
        std::string in;
        while (!stop) {
            line->WaitForInput(platform::vtime::kNoDeadline);
            in.clear();
            if (line->Receive(in) > 0) {
                Sleep(300);
                line->Send("ok:" + in);
            }
        }
    }
};

TEST_F(VirtualLineTest, AReadWithATimeOutWakesAtTheInstantTheReplyArrives)
{
    OpenAt(CBR_115200);
    Echoer echo{line};
    platform::vtime::CountedThreadScope counted("echo");
    std::thread t([&echo, counted = std::move(counted)]() mutable {
        counted.Enter();
        echo.Run();
    });
    COMMTIMEOUTS firstByte = {MAXDWORD, MAXDWORD, 2000, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &firstByte));
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(port, "Q\r", 2, &n, nullptr));
    const int64_t sent = Now();
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ("ok:Q\r", std::string(buf, n));
    // Two bytes out (2 x 86.8 us), 300 ms of thought, five bytes back (5 x 86.8 us).
    EXPECT_EQ(174 + 300000 + 435, Now() - sent);

    // All time-outs 0: the read waits until every byte asked for has come, over two replies.
    COMMTIMEOUTS all = {0, 0, 0, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &all));
    ASSERT_TRUE(WriteFile(port, "A\r", 2, &n, nullptr));
    Sleep(1);
    ASSERT_TRUE(WriteFile(port, "B\r", 2, &n, nullptr));
    ASSERT_TRUE(ReadFile(port, buf, 10, &n, nullptr));
    EXPECT_EQ("ok:A\rok:B\r", std::string(buf, n));

    // Nothing comes: the total time-out ends the read at its exact instant.
    COMMTIMEOUTS total = {0, 10, 500, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &total));
    const int64_t before = Now();
    ASSERT_TRUE(ReadFile(port, buf, 3, &n, nullptr));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(530000, Now() - before);

    echo.stop = true;
    line->Interrupt();
    t.join();
}

TEST_F(VirtualLineTest, ThePortIsExclusiveAndAPulledCableEndsItAfterWhatCame)
{
    OpenAt(CBR_115200);
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open());
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());

    line->Send("xy");
    Sleep(1);
    line->Send("lost on the wire");
    line->Unplug();
    char buf[32] = {};
    DWORD n = 0;
    COMMTIMEOUTS now = {MAXDWORD, 0, 0, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &now));
    ASSERT_TRUE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ("xy", std::string(buf, n));
    EXPECT_FALSE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), GetLastError());
    EXPECT_FALSE(WriteFile(port, "a", 1, &n, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED), GetLastError());

    CloseHandle(port);
    port = Open();
    EXPECT_EQ(INVALID_HANDLE_VALUE, port);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(VirtualLineTest, BytesThatArriveWhileThePortIsClosedAreReadAfterTheNextOpen)
{
    OpenAt(CBR_115200);
    CloseHandle(port);
    line->Send("banner\r\n");
    Sleep(5);
    OpenAt(CBR_115200);
    EXPECT_EQ(8u, Queued());
}

// ---- The guard ----

using VirtualTimeDeathTest = VirtualTimeTest;

TEST_F(VirtualTimeDeathTest, AThreadBlockedOutsideThePlatformAbortsWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::vtime::SetHangGuardForTest(1);
            SleepArgs a{10};
            AfxBeginThread(&SleepThenNote, &a);
            std::mutex m;
            m.lock();
            std::condition_variable_any never;
            std::unique_lock<std::mutex> lock(m, std::adopt_lock);
            never.wait(lock); // not a platform wait: the sleeping thread's 10 ms can never pass
        },
        "nothing moved for 1 s of real time.*threads not in a platform wait.*the test's thread");
    platform::vtime::SetHangGuardForTest(0);
}

} // namespace
