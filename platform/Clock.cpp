#include "platform/Clock.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform {
namespace {

using RealClock = std::chrono::steady_clock;

// Longest real-time stretch that a sleep or wait spends without looking at the clock again, so that a change of scale
// during a long sleep takes effect soon.
constexpr auto kMaxRealSlice = std::chrono::milliseconds(50);

// The clock's state. Scaled time = scaledAnchor + (real now - realAnchor) x scale; the anchors move on every change of
// scale so that the scaled time stays continuous.
struct ClockState {
    std::mutex lock;
    RealClock::time_point realAnchor;
    double scaledAnchorUs = 0.0;  ///< scaled microseconds at realAnchor
    double scale = 1.0;
    int64_t wallStartUs = 0;    ///< real wall time at start, microseconds since 1970 UTC
    uint32_t tickBase = 0;      ///< GetTickCount at start
};

bool ValidScale(double s)
{
    return std::isfinite(s) && s > 0.0;
}

// Reads MORVANE_CLOCK_SCALE with '.' as the decimal point whatever the locale; anything else than a positive number
// leaves the scale at 1.
double ScaleFromEnvironment()
{
    const char* text = std::getenv("MORVANE_CLOCK_SCALE");
    if (!text || !*text)
        return 1.0;
    const char* end = text + std::strlen(text);
    double s = 0.0;
    auto [ptr, ec] = std::from_chars(text, end, s);  // never follows the process locale
    if (ec != std::errc() || ptr != end || !ValidScale(s))
        return 1.0;
    return s;
}

ClockState& State()
{
    static ClockState* state = [] {
        auto* s = new ClockState;  // never destroyed: threads may still read the clock during exit
        s->realAnchor = RealClock::now();
        s->scale = ScaleFromEnvironment();
        s->wallStartUs = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // Like the handheld's tick count, start from the machine's up time.
        s->tickBase = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(s->realAnchor.time_since_epoch()).count());
        return s;
    }();
    return *state;
}

double ScaledUsLocked(const ClockState& s, RealClock::time_point now)
{
    double realUs = std::chrono::duration<double, std::micro>(now - s.realAnchor).count();
    return s.scaledAnchorUs + realUs * s.scale;
}

struct Reading {
    double scaledUs;
    double scale;
};

Reading Read()
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return {ScaledUsLocked(s, RealClock::now()), s.scale};
}

// Real time that remainingUs of scaled time takes at the given scale, at most kMaxRealSlice.
RealClock::duration RealSlice(double remainingUs, double scale)
{
    double realUs = remainingUs / scale;
    auto slice = std::chrono::duration_cast<RealClock::duration>(std::chrono::duration<double, std::micro>(realUs));
    if (slice > kMaxRealSlice)
        slice = kMaxRealSlice;
    if (slice < RealClock::duration(1))
        slice = RealClock::duration(1);
    return slice;
}

}  // namespace

void SetClockScale(double scale)
{
    if (!ValidScale(scale))
        return;
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    RealClock::time_point now = RealClock::now();
    s.scaledAnchorUs = ScaledUsLocked(s, now);
    s.realAnchor = now;
    s.scale = scale;
}

double GetClockScale()
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.scale;
}

int64_t ClockMicroseconds()
{
    return static_cast<int64_t>(Read().scaledUs);
}

int64_t WallTimeMicroseconds()
{
    ClockState& s = State();
    int64_t elapsed = ClockMicroseconds();
    return s.wallStartUs + elapsed;  // wallStartUs is written once, before any reader can see the state
}

void SetTickCountForTest(DWORD value)
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    uint32_t elapsedMs = static_cast<uint32_t>(static_cast<int64_t>(ScaledUsLocked(s, RealClock::now())) / 1000);
    s.tickBase = value - elapsedMs;
}

bool WaitOnCondition(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms,
                     const std::function<bool()>& done)
{
    if (ms == INFINITE) {
        cv.wait(lock, done);
        return true;
    }
    double deadline = Read().scaledUs + static_cast<double>(ms) * 1000.0;
    for (;;) {
        if (done())
            return true;
        Reading r = Read();
        double remaining = deadline - r.scaledUs;
        if (remaining <= 0.0)
            return false;
        cv.wait_for(lock, RealSlice(remaining, r.scale));
    }
}

}  // namespace platform

DWORD GetTickCount()
{
    platform::ClockState& s = platform::State();
    std::lock_guard<std::mutex> guard(s.lock);
    int64_t elapsedMs = static_cast<int64_t>(platform::ScaledUsLocked(s, platform::RealClock::now())) / 1000;
    return s.tickBase + static_cast<uint32_t>(elapsedMs);
}

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    double deadline = platform::Read().scaledUs + static_cast<double>(dwMilliseconds) * 1000.0;
    for (;;) {
        platform::Reading r = platform::Read();
        double remaining = deadline - r.scaledUs;
        if (remaining <= 0.0)
            return;
        std::this_thread::sleep_for(platform::RealSlice(remaining, r.scale));
    }
}
