#include "platform/Clock.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include "platform/VirtualTime.h"

namespace platform {
namespace {

using RealClock = std::chrono::steady_clock;

// Longest real-time stretch that a sleep or wait spends without looking at the clock again, so that a change of scale
// during a long sleep takes effect soon.
constexpr auto kMaxRealSlice = std::chrono::milliseconds(50);
// The same for PauseOnCondition, whose waits a change of scale wakes: the stretch only bounds a change that comes
// between the wait's look at the clock and its block.
constexpr auto kMaxPauseSlice = std::chrono::milliseconds(1000);

// The condition variables that PauseOnCondition waits on (a variable once per wait), woken by a change of scale.
std::mutex& PausesLock()
{
    static std::mutex lock;
    return lock;
}
std::multiset<std::condition_variable*>& Pauses()
{
    static std::multiset<std::condition_variable*> pauses;
    return pauses;
}

// The clock's state. Scaled time = scaledAnchor + (real now - realAnchor) x scale; the anchors move on every change of
// scale so that the scaled time stays continuous.
struct ClockState {
    std::mutex lock;
    RealClock::time_point realAnchor;
    double scaledAnchorUs = 0.0; ///< scaled microseconds at realAnchor
    double scale = 1.0;
    int64_t wallStartUs = 0; ///< real wall time at start, microseconds since 1970 UTC
    uint32_t tickBase = 0;   ///< GetTickCount at start
    bool virtualOn = false;  ///< the virtual clock: scaled time is virtualUs and moves only when advanced
    bool sharedOn = false;   ///< shared virtual time owns the virtual clock: it stays on until shared time ends
    double virtualUs = 0.0;
    std::thread::id virtualDriver; ///< the thread whose Sleep advances the virtual clock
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
    auto [ptr, ec] = std::from_chars(text, end, s); // never follows the process locale
    if (ec != std::errc() || ptr != end || !ValidScale(s))
        return 1.0;
    return s;
}

ClockState& State()
{
    static ClockState* state = [] {
        auto* s = new ClockState; // never destroyed: threads may still read the clock during exit
        s->realAnchor = RealClock::now();
        s->scale = ScaleFromEnvironment();
        s->wallStartUs =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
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
    if (s.virtualOn)
        return s.virtualUs;
    double realUs = std::chrono::duration<double, std::micro>(now - s.realAnchor).count();
    return s.scaledAnchorUs + realUs * s.scale;
}

struct Reading {
    double scaledUs;
    double scale;
    bool virtualOn;
    bool driver; ///< the calling thread drives the virtual clock
};

Reading Read()
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return {ScaledUsLocked(s, RealClock::now()), s.scale, s.virtualOn,
            s.virtualOn && s.virtualDriver == std::this_thread::get_id()};
}

// The real time that ms of the platform clock take at the given scale.
RealClock::duration RealDuration(DWORD ms, double scale)
{
    return std::chrono::duration_cast<RealClock::duration>(
        std::chrono::duration<double, std::milli>(static_cast<double>(ms) / scale));
}

// Real time that remainingUs of scaled time takes at the given scale, at most kMaxRealSlice.
RealClock::duration RealSlice(double remainingUs, double scale, RealClock::duration longest = kMaxRealSlice)
{
    double realUs = remainingUs / scale;
    auto slice = std::chrono::duration_cast<RealClock::duration>(std::chrono::duration<double, std::micro>(realUs));
    if (slice > longest)
        slice = longest;
    if (slice < RealClock::duration(1))
        slice = RealClock::duration(1);
    return slice;
}

} // namespace

void SetClockScale(double scale)
{
    if (!ValidScale(scale))
        return;
    {
        ClockState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        RealClock::time_point now = RealClock::now();
        s.scaledAnchorUs = ScaledUsLocked(s, now);
        s.realAnchor = now;
        s.scale = scale;
    }
    // Running pauses take the new rate at once.
    std::lock_guard<std::mutex> pauses(PausesLock());
    for (std::condition_variable* cv : Pauses())
        cv->notify_all();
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
    return s.wallStartUs + elapsed; // wallStartUs is written once, before any reader can see the state
}

void SetVirtualClock(bool on)
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    RealClock::time_point now = RealClock::now();
    if (on) {
        if (!s.virtualOn)
            s.virtualUs = ScaledUsLocked(s, now);
        s.virtualOn = true;
        s.virtualDriver = std::this_thread::get_id();
        return;
    }
    if (!s.virtualOn)
        return;
    if (s.sharedOn) {
        s.virtualDriver = std::thread::id(); // shared time keeps the clock until it ends; no thread drives it alone
        return;
    }
    // The scaled clock continues from the virtual clock's value.
    s.scaledAnchorUs = s.virtualUs;
    s.realAnchor = now;
    s.virtualOn = false;
}

void SetSharedVirtualClock(bool on)
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sharedOn = on;
}

bool IsVirtualClock()
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.virtualOn;
}

void AdvanceVirtualClock(int64_t us)
{
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.virtualOn && us > 0)
        s.virtualUs += static_cast<double>(us);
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
    if (vtime::Active()) {
        // The notifier is outside the platform (it only notifies cv): the wait is asked to look again before the
        // shared clock moves.
        const int64_t deadline =
            ms == INFINITE ? vtime::kNoDeadline : ClockMicroseconds() + static_cast<int64_t>(ms) * 1000;
        return vtime::WaitUntil(&lock, &cv, deadline, vtime::Waker::External, done);
    }
    if (ms == INFINITE) {
        cv.wait(lock, done);
        return true;
    }
    Reading start = Read();
    if (start.virtualOn) {
        // The virtual clock stands still while another thread works: wait for the condition in real time (the scaled
        // duration), and let a time-out on the driving thread move the clock as the wait would have.
        if (cv.wait_for(lock, RealDuration(ms, start.scale), done))
            return true;
        if (start.driver)
            AdvanceVirtualClock(static_cast<int64_t>(ms) * 1000);
        return false;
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

bool PauseOnCondition(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms,
                      const std::function<bool()>& done)
{
    if (vtime::Active() || ms == INFINITE)
        return WaitOnCondition(cv, lock, ms, done);
    if (done())
        return true;
    Reading start = Read();
    if (start.virtualOn) {
        if (start.driver) {
            // Nobody else moves this clock: the pause passes at once, as the driving thread's Sleep does.
            AdvanceVirtualClock(static_cast<int64_t>(ms) * 1000);
            return done();
        }
        return WaitOnCondition(cv, lock, ms, done);
    }
    {
        std::lock_guard<std::mutex> pauses(PausesLock());
        Pauses().insert(&cv);
    }
    const double deadline = start.scaledUs + static_cast<double>(ms) * 1000.0;
    bool ready = false;
    for (;;) {
        if ((ready = done()))
            break;
        Reading r = Read();
        const double remaining = deadline - r.scaledUs;
        if (remaining <= 0.0)
            break;
        cv.wait_for(lock, RealSlice(remaining, r.scale, kMaxPauseSlice));
    }
    std::lock_guard<std::mutex> pauses(PausesLock());
    Pauses().erase(Pauses().find(&cv));
    return ready;
}

void NotifyCondition(std::condition_variable& cv)
{
    cv.notify_all();
    vtime::NotifyAll(&cv);
}

} // namespace platform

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
    if (platform::vtime::Active()) {
        const int64_t deadline = dwMilliseconds == INFINITE
                                     ? platform::vtime::kNoDeadline
                                     : platform::ClockMicroseconds() + static_cast<int64_t>(dwMilliseconds) * 1000;
        std::mutex unused;
        std::unique_lock<std::mutex> lock(unused);
        platform::vtime::WaitUntil(&lock, &unused, deadline, platform::vtime::Waker::Platform, [] { return false; });
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    platform::Reading start = platform::Read();
    if (start.driver) {
        platform::AdvanceVirtualClock(static_cast<int64_t>(dwMilliseconds) * 1000);
        std::this_thread::yield();
        return;
    }
    if (start.virtualOn) {
        std::this_thread::sleep_for(platform::RealDuration(dwMilliseconds, start.scale));
        return;
    }
    double deadline = start.scaledUs + static_cast<double>(dwMilliseconds) * 1000.0;
    for (;;) {
        platform::Reading r = platform::Read();
        double remaining = deadline - r.scaledUs;
        if (remaining <= 0.0)
            return;
        std::this_thread::sleep_for(platform::RealSlice(remaining, r.scale));
    }
}
