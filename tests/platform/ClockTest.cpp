#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Time.h"
#include "tests/platform/SelfProcess.h"

namespace {

// Child mode: print the scale that the clock took from MORVANE_CLOCK_SCALE, then end.
const bool g_scaleProbe = [] {
    const char* mode = std::getenv("MORVANE_TEST_PROBE");
    if (mode && std::strcmp(mode, "clock-scale") == 0) {
        std::printf("%.3f\n", platform::GetClockScale());
        std::fflush(stdout);
        _exit(0);
    }
    return false;
}();

using RealClock = std::chrono::steady_clock;

long long RealMsSince(RealClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(RealClock::now() - start).count();
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = platform::GetClockScale(); }
    void TearDown() override { platform::SetClockScale(m_saved); }
    double m_saved = 1.0;
};

TEST_F(ClockTest, ScaledSleep_AdvancesTicksFullyInAFractionOfRealTime)
{
    platform::SetClockScale(100);
    DWORD t0 = GetTickCount();
    int64_t wall0 = platform::WallTimeMicroseconds();
    auto real0 = RealClock::now();
    Sleep(2000);
    EXPECT_GE(GetTickCount() - t0, 2000u);
    EXPECT_GE(platform::WallTimeMicroseconds() - wall0, 2000 * 1000);
    EXPECT_LT(RealMsSince(real0), 1500); // 20 ms expected; only "clearly faster than real time" is asserted
}

TEST_F(ClockTest, ScaleChange_ClockNeverJumpsAndTakesTheNewRate)
{
    platform::SetClockScale(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // about 20 s of clock time
    DWORD beforeTicks = GetTickCount();
    int64_t beforeUs = platform::ClockMicroseconds();
    platform::SetClockScale(1);
    EXPECT_GE(platform::ClockMicroseconds(), beforeUs);
    EXPECT_LT(GetTickCount() - beforeTicks, 1000u); // neither back (would wrap to a huge value) nor forward
    beforeTicks = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(GetTickCount() - beforeTicks, 2000u); // at scale 1000 this would be about 20000
}

TEST_F(ClockTest, InvalidScale_IsIgnored)
{
    platform::SetClockScale(4);
    for (double bad : {0.0, -2.0, std::nan(""), HUGE_VAL})
        platform::SetClockScale(bad);
    EXPECT_EQ(platform::GetClockScale(), 4.0);
}

TEST_F(ClockTest, TickCount_WrapsAt32BitsAndDifferencesStayExact)
{
    platform::SetClockScale(100);
    platform::SetTickCountForTest(0xFFFFFFFFu - 4999u); // 5 s of clock (50 ms of real time) before the wrap
    DWORD start = GetTickCount();
    Sleep(10000);
    DWORD now = GetTickCount();
    // A machine that stalled for more than 50 ms before the first reading has already wrapped: then only the
    // difference can be checked.
    if (start > 0x80000000u) {
        EXPECT_LT(now, start); // wrapped
    }
    EXPECT_GE(static_cast<DWORD>(now - start), 10000u);
    EXPECT_LT(static_cast<DWORD>(now - start), 1000000u);
}

TEST_F(ClockTest, CurrentTime_RunsWithTheScaledClock)
{
    platform::SetClockScale(36000); // one hour in 100 ms
    CTime before = CTime::GetCurrentTime();
    Sleep(3600 * 1000);
    CTimeSpan elapsed = CTime::GetCurrentTime() - before;
    EXPECT_GE(elapsed.GetTotalSeconds(), 3600);
    EXPECT_LT(elapsed.GetTotalSeconds(), 3600 * 24);
}

TEST_F(ClockTest, VirtualClock_StandsStillUntilMoved_SleepOfItsThreadMovesItExactly)
{
    platform::SetClockScale(1000);
    platform::SetVirtualClock(true);
    const DWORD t0 = GetTickCount();
    const int64_t us0 = platform::ClockMicroseconds();
    const int64_t wall0 = platform::WallTimeMicroseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // 20 s of the scaled clock; the virtual one stands
    EXPECT_EQ(GetTickCount(), t0);
    EXPECT_EQ(platform::ClockMicroseconds(), us0);

    platform::AdvanceVirtualClock(1500 * 1000);
    EXPECT_EQ(GetTickCount() - t0, 1500u);
    const auto real0 = RealClock::now();
    Sleep(3600 * 1000); // an hour, at once
    EXPECT_LT(RealMsSince(real0), 60000);
    EXPECT_EQ(GetTickCount() - t0, 1500u + 3600u * 1000u);
    EXPECT_EQ(platform::WallTimeMicroseconds() - wall0, (1500 + 3600 * 1000) * int64_t(1000));

    // Another thread's sleep neither moves the clock nor hangs on it.
    std::thread([] { Sleep(5000); }).join();
    EXPECT_EQ(GetTickCount() - t0, 1500u + 3600u * 1000u);

    // Off: the scaled clock continues from the virtual one, never back.
    const int64_t before = platform::ClockMicroseconds();
    platform::SetVirtualClock(false);
    EXPECT_FALSE(platform::IsVirtualClock());
    EXPECT_GE(platform::ClockMicroseconds(), before);
    EXPECT_LT(platform::ClockMicroseconds() - before, int64_t(600) * 1000 * 1000);
    platform::AdvanceVirtualClock(1000 * 1000 * 1000); // ignored when off
    EXPECT_LT(platform::ClockMicroseconds() - before, int64_t(600) * 1000 * 1000);
}

TEST_F(ClockTest, PauseOnCondition_PassesAtOnceOnTheVirtualClocksThread_EndsWhenNotifiedOnTheRealOne)
{
    std::mutex m;
    std::condition_variable cv;
    bool flag = false;
    platform::SetClockScale(1);
    platform::SetVirtualClock(true);
    {
        std::unique_lock<std::mutex> lock(m);
        const DWORD t0 = GetTickCount();
        const auto real0 = RealClock::now();
        EXPECT_FALSE(platform::PauseOnCondition(cv, lock, 3600 * 1000, [&] { return flag; })); // an hour, at once
        EXPECT_LT(RealMsSince(real0), 60000);
        EXPECT_EQ(GetTickCount() - t0, 3600u * 1000u);
        flag = true;
        EXPECT_TRUE(platform::PauseOnCondition(cv, lock, 5000, [&] { return flag; })); // done: the clock stays
        EXPECT_EQ(GetTickCount() - t0, 3600u * 1000u);
    }
    platform::SetVirtualClock(false);

    // The real clock: a notify ends a long pause before its time.
    flag = false;
    DWORD took = 0;
    bool result = false;
    std::thread pausing([&] {
        std::unique_lock<std::mutex> lock(m);
        const DWORD start = GetTickCount();
        result = platform::PauseOnCondition(cv, lock, 600 * 1000, [&] { return flag; });
        took = GetTickCount() - start;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> lock(m);
        flag = true;
    }
    platform::NotifyCondition(cv);
    pausing.join();
    EXPECT_TRUE(result);
    EXPECT_LT(took, 600u * 1000u);
}

struct ScaleEnvCase {
    const char* value;
    const char* expected;
};

TEST(ClockEnvironmentTest, ScaleVariable_IsReadAtStartAndBadValuesMeanRealTime)
{
    const ScaleEnvCase cases[] = {{"20", "20.000"}, {"0.5", "0.500"},  {"2,5", "1.000"},
                                  {"-3", "1.000"},  {"fast", "1.000"}, {"", "1.000"}};
    for (const auto& c : cases) {
        selftest::Child child =
            selftest::Start({"MORVANE_TEST_PROBE=clock-scale", std::string("MORVANE_CLOCK_SCALE=") + c.value});
        ASSERT_GT(child.pid, 0);
        EXPECT_EQ(selftest::ReadLine(child), c.expected) << "MORVANE_CLOCK_SCALE=" << c.value;
        EXPECT_EQ(selftest::Finish(child), 0);
    }
}

} // namespace
