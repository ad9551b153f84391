// The read time-outs both serial ports share: when a read waits and when it ends for each form of COMMTIMEOUTS, and
// the read loop on a queue of the test's own (bytes taken, the device's end, an abort).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SerialReadTimeouts.h"

namespace {

using platform::ReadTimeoutPolicy;
using platform::vtime::kNoDeadline;

// A start other than zero makes every expected deadline an absolute clock value and not a length
// of time: Ms(500) is 1500000, so a policy that returned the bare 500000 would fail.
constexpr int64_t kStart = 1000000; // µs, the instant the read starts
// Next answers with an absolute deadline, kNoDeadline, or this value, which ends the read without
// another wait.
constexpr int64_t kEnds = ReadTimeoutPolicy::kEndsNow;

// Takes 64 bits because the cases go beyond a DWORD: Ms(2LL * MAXDWORD) is 8589934590 ms after the
// start.
int64_t Ms(int64_t ms)
{
    return kStart + ms * 1000;
}

TEST(ReadTimeoutPolicy, EachFormWaitsAndEndsAsConfigured)
{
    // One call of Next. The field got is the running total of bytes, while tookMore says whether
    // this look added any, and that is what restarts the interval: with 20 ms, a byte at 5 ms
    // gives a deadline of 25, a look at 24 with nothing new keeps 25, and a byte at 24 moves it to
    // 44.
    struct Look {
        DWORD got;
        bool tookMore;
        int64_t nowUs;
        int64_t expected;
    };
    // The total is multiplier x count + constant, counted for the bytes asked for and not for
    // those received: 10 x 5 + 100 = 150 ms. The sum must be made in 64 bits, since 1 x MAXDWORD +
    // MAXDWORD would wrap to 4294967294 in 32.
    struct Case {
        const char* name;
        DWORD interval, multiplier, constant, count;
        std::vector<Look> looks; // in order, on one policy
    } cases[] = {
        {"at once: what is queued", MAXDWORD, 0, 0, 10, {{0, false, kStart, kEnds}}},
        {"any byte: waits up to the constant",
         MAXDWORD,
         MAXDWORD,
         500,
         10,
         {{0, false, kStart, Ms(500)}, {0, false, Ms(499), Ms(500)}, {0, false, Ms(500), kEnds}}},
        {"any byte: one byte ends it",
         MAXDWORD,
         MAXDWORD,
         500,
         10,
         {{0, false, kStart, Ms(500)}, {1, true, Ms(3), kEnds}}},
        {"any byte form needs a constant below MAXDWORD: counted, total only",
         MAXDWORD,
         MAXDWORD,
         MAXDWORD,
         1,
         {{0, false, kStart, Ms(2LL * MAXDWORD)}}},
        {"no limit at all until every byte came",
         0,
         0,
         0,
         4,
         {{0, false, kStart, kNoDeadline}, {3, true, Ms(90000), kNoDeadline}, {4, true, Ms(90001), kEnds}}},
        {"total: multiplier x bytes + constant from the start",
         0,
         10,
         100,
         5,
         {{0, false, kStart, Ms(150)}, {2, true, Ms(100), Ms(150)}, {2, false, Ms(150), kEnds}}},
        {"all bytes end it before the total", 0, 10, 100, 5, {{5, true, Ms(1), kEnds}}},
        {"interval: no limit before the first byte, then from each byte",
         20,
         0,
         0,
         5,
         {{0, false, kStart, kNoDeadline},
          {1, true, Ms(5), Ms(25)},
          {1, false, Ms(24), Ms(25)},
          {2, true, Ms(24), Ms(44)},
          {2, false, Ms(44), kEnds}}},
        {"interval and total: the earlier one",
         20,
         0,
         1000,
         5,
         {{0, false, kStart, Ms(1000)}, {1, true, Ms(100), Ms(120)}, {2, true, Ms(990), Ms(1000)}}},
        {"interval MAXDWORD with a total that is not the any-byte form: total only",
         MAXDWORD,
         1,
         0,
         8,
         {{1, true, Ms(1), Ms(8)}, {1, false, Ms(8), kEnds}}},
        {"a total beyond the clock's range: no limit",
         0,
         MAXDWORD,
         MAXDWORD,
         MAXDWORD,
         {{0, false, kStart, kNoDeadline}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = c.interval;
        t.ReadTotalTimeoutMultiplier = c.multiplier;
        t.ReadTotalTimeoutConstant = c.constant;
        // A fresh policy for each case, because it carries the time of the last byte from one look
        // to the next.
        ReadTimeoutPolicy policy(t, c.count, kStart);
        for (size_t i = 0; i < c.looks.size(); ++i) {
            const Look& l = c.looks[i];
            EXPECT_EQ(l.expected, policy.Next(l.got, l.tookMore, l.nowUs)) << "look " << i;
        }
    }
}

TEST(ReadTimeoutPolicy, WaitInMsRoundsUp)
{
    // A part of a millisecond counts as a whole one, so the wait cannot end before the deadline:
    // 1001 µs gives 2. A deadline already past gives 0 and no wrapped unsigned value. A long but
    // finite wait stops at MAXDWORD - 1, because MAXDWORD itself is INFINITE.
    struct Case {
        int64_t untilUs, nowUs;
        DWORD ms;
    } cases[] = {
        {kStart, kStart, 0},
        {kStart + 1, kStart, 1},
        {kStart + 1000, kStart, 1},
        {kStart + 1001, kStart, 2},
        {kStart - 5000, kStart, 0},
        {kNoDeadline, kStart, INFINITE},
        {Ms(int64_t{MAXDWORD} + 7), kStart, MAXDWORD - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ms, ReadTimeoutPolicy::WaitMs(c.untilUs, c.nowUs)) << c.untilUs - c.nowUs << " us";
}

// The read loop on a queue of the test's: each wait runs the next step of a script (bytes arrive, the device goes,
// the read is aborted) and moves the virtual clock to the instant waited for.
class TimedReadTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetVirtualClock(true); }
    // Runs even after a failed assertion, so the virtual clock does not leak into other tests of
    // the process.
    void TearDown() override { platform::SetVirtualClock(false); }

    // What happens during one wait. All its parts take effect before the loop looks again, so
    // bytes and an abort can come together.
    struct Step {
        std::string arrives;
        bool gone = false;
        bool abort = false;
    };

    // Runs one read against the fixture's queue, script and flags, and leaves the bytes taken in
    // buffer. Nothing is reset here: waits grows over several calls, and gone and aborted stay
    // set.
    DWORD Read(DWORD interval, DWORD multiplier, DWORD constant, DWORD count)
    {
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = interval;
        t.ReadTotalTimeoutMultiplier = multiplier;
        t.ReadTotalTimeoutConstant = constant;
        // Full size before the loop starts, since the take callback writes straight to
        // &buffer[at]; the tail is cut off afterwards.
        buffer.assign(count, '\0');
        const DWORD got = platform::RunTimedRead(
            t, count,
            [&](DWORD at, DWORD n) {
                const DWORD k = std::min<DWORD>(n, static_cast<DWORD>(queue.size()));
                queue.copy(&buffer[at], k);
                queue.erase(0, k);
                return k;
            },
            [&] { return aborted; }, [&] { return gone; },
            [&](int64_t untilUs) {
                // Kept as a length of time, so the tests need not know the clock's value.
                // kNoDeadline is stored as it is, because a subtraction would make it
                // unrecognisable.
                waits.push_back(untilUs == kNoDeadline ? kNoDeadline : untilUs - platform::ClockMicroseconds());
                if (script.empty()) { // nothing more comes: the wait runs out
                    ASSERT_NE(kNoDeadline, untilUs) << "a wait for ever with nothing to end it";
                    // Lands exactly on the deadline, which the policy already counts as run out.
                    platform::AdvanceVirtualClock(untilUs - platform::ClockMicroseconds());
                    return;
                }
                // A copy, since the erase below would invalidate a reference.
                const Step s = script.front();
                script.erase(script.begin());
                // A scripted step takes 1 ms whatever the deadline; only an empty script lets the
                // wait run its full length.
                platform::AdvanceVirtualClock(1000);
                queue += s.arrives;
                gone = gone || s.gone;
                aborted = aborted || s.abort;
            });
        buffer.resize(got);
        return got;
    }

    std::string queue, buffer;
    std::vector<Step> script;
    std::vector<int64_t> waits; // µs each wait was for (kNoDeadline: none)
    bool gone = false, aborted = false;
};

TEST_F(TimedReadTest, BytesComeInPiecesUntilTheCount)
{
    queue = "ab";
    // The second step brings more than is missing: with "abcd" held, only "e" is taken.
    script = {{"cd"}, {"efgh"}};
    EXPECT_EQ(5u, Read(0, 0, 0, 5));
    EXPECT_EQ("abcde", buffer);
    EXPECT_EQ("fgh", queue) << "what the read did not ask for stays queued";
    EXPECT_EQ((std::vector<int64_t>{kNoDeadline, kNoDeadline}), waits);
}

TEST_F(TimedReadTest, IntervalEndsTheReadAfterALateByteAndTotalWithNone)
{
    // The queued byte is taken at the first look, so the 20 ms interval already limits the first
    // wait.
    queue = "a";
    EXPECT_EQ(1u, Read(20, 0, 0, 5));
    EXPECT_EQ((std::vector<int64_t>{20000}), waits);
    waits.clear();
    // The queue is empty again, so only the total counts: 10 x 2 + 30 = 50 ms.
    EXPECT_EQ(0u, Read(0, 10, 30, 2));
    EXPECT_EQ((std::vector<int64_t>{50000}), waits);
}

TEST_F(TimedReadTest, TheDeviceGone_WhatWasQueuedIsTakenAndNoWaitFollows)
{
    queue = "xy";
    gone = true;
    // With all time-outs zero a wait would have no deadline, so the loop has to notice the lost
    // device after taking the two bytes and before waiting for the other three.
    EXPECT_EQ(2u, Read(0, 0, 0, 5));
    EXPECT_EQ("xy", buffer);
    EXPECT_TRUE(waits.empty());
}

TEST_F(TimedReadTest, AnAbortThatComesWithBytes_LeavesThemQueuedForTheNextRead)
{
    for (const DWORD interval : {DWORD{0}, DWORD{MAXDWORD}}) {
        SCOPED_TRACE(interval == 0 ? "counted" : "any byte");
        queue.clear();
        aborted = false;
        // Set again for each form, as a read uses up its script. The first look finds nothing and
        // waits; the loop must then check for the abort before it takes bytes, or "late" would be
        // lost to a read that reports 0.
        script = {{"late", false, true}};
        EXPECT_EQ(0u, Read(interval, interval, 500, 4));
        EXPECT_EQ("late", queue);
    }
}

} // namespace
