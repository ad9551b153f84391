#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Thread.h"
#include "tests/platform/SelfProcess.h"

namespace {

const wchar_t kMutexName[] = L"MySpecialMutexMorvaneLogger";

// Child mode: create the program's named mutex under MORVANE_ROOT, print "held" or "exists", keep the handle until
// standard input closes.
const bool g_mutexProbe = [] {
    const char* mode = std::getenv("MORVANE_TEST_PROBE");
    if (mode && std::strcmp(mode, "mutex-hold") == 0) {
        HANDLE h = CreateMutex(nullptr, TRUE, kMutexName);
        DWORD err = GetLastError();
        std::printf("%s\n", !h ? "failed" : (err == ERROR_ALREADY_EXISTS ? "exists" : "held"));
        std::fflush(stdout);
        char c;
        while (read(0, &c, 1) > 0) {
        }
        _exit(0);
    }
    return false;
}();

using RealClock = std::chrono::steady_clock;

// What a test thread reads and reports. Lives until the thread says it is done.
struct Job {
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    std::atomic<DWORD> seenId{0};
    UINT result = 0;
};

UINT JobProc(LPVOID param)
{
    auto* job = static_cast<Job*>(param);
    job->seenId = GetCurrentThreadId();
    while (!job->release)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Read before signalling: once done is seen, the test may end and the job (on its stack) be gone.
    const UINT result = job->result;
    job->done = true;
    return result;
}

// Bounded real-time wait for a flag, so that a fault fails the test instead of hanging it.
bool WaitFlag(const std::atomic<bool>& flag)
{
    auto end = RealClock::now() + std::chrono::seconds(10);
    while (!flag && RealClock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override { m_savedScale = platform::GetClockScale(); }
    void TearDown() override { platform::SetClockScale(m_savedScale); }
    double m_savedScale = 1.0;
};

TEST_F(ThreadTest, BeginThread_RunsProcWithParamAndWaitGivesItsResult)
{
    Job job;
    job.result = 42;
    CWinThread* thread = AfxBeginThread(JobProc, &job, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    HANDLE h = thread->m_hThread;
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);

    job.release = true;
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(job.seenId.load(), thread->m_nThreadID);
    EXPECT_NE(thread->m_nThreadID, GetCurrentThreadId());

    delete thread; // closes the handle
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeThread(h, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ThreadTest, WaitTimeout_CountsScaledClockTime)
{
    platform::SetClockScale(100);
    Job job;
    CWinThread* thread = AfxBeginThread(JobProc, &job);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    DWORD t0 = GetTickCount();
    auto real0 = RealClock::now();
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 2000), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount() - t0, 2000u);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(RealClock::now() - real0).count(), 1500);
    job.release = true;
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
    delete thread;
}

TEST_F(ThreadTest, AutoDelete_FreesTheObjectAndClosesTheHandleWhenTheThreadEnds)
{
    Job job;
    CWinThread* thread = AfxBeginThread(JobProc, &job);
    ASSERT_NE(thread, nullptr);
    HANDLE h = thread->m_hThread;
    job.release = true;
    // Signalled, or already closed by the auto-delete: never a time-out, never a crash.
    DWORD r = WaitForSingleObject(h, 10000);
    EXPECT_TRUE(r == WAIT_OBJECT_0 || r == WAIT_FAILED) << r;
    DWORD code = 0;
    auto end = RealClock::now() + std::chrono::seconds(10);
    while (GetExitCodeThread(h, &code) && RealClock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ThreadTest, Terminate_StuckThread_SignalsWaitersWithTheGivenCode)
{
    Job job;
    job.result = 7;
    CWinThread* thread = AfxBeginThread(JobProc, &job);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    HANDLE h = thread->m_hThread;
    EXPECT_EQ(WaitForSingleObject(h, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateThread(h, 0));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 0u);
    // The owner may delete the object while the terminated thread still runs; its end then touches nothing freed.
    delete thread;
    job.release = true;
    EXPECT_TRUE(WaitFlag(job.done));
}

TEST_F(ThreadTest, BadHandles_FailWithInvalidHandle)
{
    DWORD code = 0;
    HANDLE notOpen = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FFFFFF0));
    EXPECT_FALSE(GetExitCodeThread(notOpen, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(TerminateThread(notOpen, 0));
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr); // a handle, but not a thread's
    ASSERT_NE(mutex, nullptr);
    EXPECT_FALSE(TerminateThread(mutex, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morvane-mutex-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        platform::SetDeviceRootForTest(m_root);
    }
    void TearDown() override
    {
        platform::SetDeviceRootForTest("");
        std::filesystem::remove_all(m_root);
    }
    selftest::Child StartHolder()
    {
        return selftest::Start({"MORVANE_TEST_PROBE=mutex-hold", "MORVANE_ROOT=" + m_root});
    }
    std::string m_root;
};

TEST_F(NamedMutexTest, SameProcess_SecondInstanceSeesAlreadyExistsUntilAllHandlesClose)
{
    HANDLE first = CreateMutex(nullptr, TRUE, kMutexName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutex(nullptr, TRUE, kMutexName);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutex(nullptr, TRUE, kMutexName); // the second handle keeps the name alive
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(third));
    HANDLE again = CreateMutex(nullptr, TRUE, kMutexName);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(again));
}

TEST_F(NamedMutexTest, OtherProcess_IsRefusedWhileHeldAndFreedWhenTheHolderDies)
{
    // This process holds the name: a second program instance sees it.
    HANDLE mine = CreateMutex(nullptr, TRUE, kMutexName);
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    selftest::Child second = StartHolder();
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(selftest::ReadLine(second), "exists");
    EXPECT_EQ(selftest::Finish(second), 0);

    // Closed here, the other process can take it, and then this one is refused.
    EXPECT_TRUE(CloseHandle(mine));
    selftest::Child holder = StartHolder();
    ASSERT_GT(holder.pid, 0);
    ASSERT_EQ(selftest::ReadLine(holder), "held");
    HANDLE refused = CreateMutex(nullptr, TRUE, kMutexName);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(refused));

    // A killed holder frees the name.
    selftest::Finish(holder, true);
    HANDLE after = CreateMutex(nullptr, TRUE, kMutexName);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(after));
}

TEST_F(NamedMutexTest, NameWithPathCharacters_StaysInsideTheLockFolder)
{
    HANDLE h = CreateMutex(nullptr, TRUE, L"../..\\escape/x");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The device root holds other folders of its own; the name may only have made one file in the lock folder.
    const std::filesystem::path locks = std::filesystem::path(m_root) / ".locks";
    for (const auto& e : std::filesystem::recursive_directory_iterator(m_root)) {
        if (e.path().filename().string().find("escape") != std::string::npos) {
            EXPECT_EQ(e.path().parent_path(), locks) << e.path();
        }
    }
    int lockFiles = 0;
    for (const auto& e : std::filesystem::directory_iterator(locks)) {
        EXPECT_TRUE(e.is_regular_file()) << e.path();
        ++lockFiles;
    }
    EXPECT_EQ(lockFiles, 1);
    EXPECT_TRUE(CloseHandle(h));
}

} // namespace
