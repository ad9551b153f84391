#pragma once
// The one platform clock behind GetTickCount, Sleep and the current time of day.
//
// The clock can run faster than real time: with scale s, a Sleep(1000) takes 1000 / s ms of real time and
// GetTickCount advances 1000 over it. The scale comes from the MORVANE_CLOCK_SCALE environment variable (read once,
// when the clock is first used; default 1) and from SetClockScale. Changing the scale never makes the clock jump: the
// clock continues from where it stands at the rate of the new scale.
//
// The time of day is the real wall time when the clock started plus the scaled time elapsed since, so dates move on
// as fast as the ticks do. Every function here may be called from any thread.
//
// The virtual clock (tests that need no second thread): while it is on, the clock stands still and moves only when
// AdvanceVirtualClock moves it (the window backend's test driver does, stepping from one due timer to the next), so
// timer counts and deadlines are exact numbers on any machine. GetTickCount, the time of day and every timer follow
// it. Sleep on the thread that turned it on (the user-interface thread of a test) moves it forward by the time slept
// at once; a Sleep or wait on any other thread takes its scaled time in real time and does not move it, so a helper
// thread never hangs on a clock that nobody moves (tests whose threads measure time use the scaled clock instead).
// Turning it off lets the scaled clock continue from where the virtual one stands: the clock never goes back.
//
// Shared virtual time (platform/VirtualTime.h, tests with threads that wait for each other) takes the virtual clock
// over: while it is on, every Sleep and WaitOnCondition is a wait of the shared clock on every thread, and the clock
// moves only when every thread the test counts is waiting; SetVirtualClock(false) leaves the clock virtual until shared
// time ends.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/WinTypes.h"

// Milliseconds of the platform clock, wrapping at 2^32 (about 49.7 days). Differences of two values taken less than
// 2^32 ms apart are exact in unsigned arithmetic: `GetTickCount() - start` stays right across the wrap.
DWORD GetTickCount();
// Pauses the calling thread for ms milliseconds of the platform clock (INFINITE: for ever). Sleep(0) only yields.
void Sleep(DWORD dwMilliseconds);

namespace platform {

// Sets the clock's speed relative to real time (20: twenty times faster). A scale that is not a finite number above 0
// is ignored. Sleeps and waits already running continue at the new rate.
void SetClockScale(double scale);
// The current scale (1 unless changed).
double GetClockScale();

// Microseconds of the platform clock since it started; never goes back.
int64_t ClockMicroseconds();
// The platform clock's time of day: microseconds since 1970-01-01 00:00:00 UTC.
int64_t WallTimeMicroseconds();

// Makes GetTickCount return value now and count on from there (tests of the 2^32 wrap). The rest of the clock is not
// touched.
void SetTickCountForTest(DWORD value);

// Turns the virtual clock on or off (see above). The calling thread becomes the one whose Sleep moves it.
void SetVirtualClock(bool on);
bool IsVirtualClock();
// Moves the virtual clock forward by us microseconds (nothing when it is off or us <= 0).
void AdvanceVirtualClock(int64_t us);

// Waits on cv (lock held on entry and on return) until done() is true or ms of platform-clock time have passed
// (INFINITE: no limit). Returns done()'s last value: false means the wait timed out. Spurious wake-ups are handled;
// the one who makes done() true must notify cv. Any thread may call it.
bool WaitOnCondition(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms,
                     const std::function<bool()>& done);
// A pause that ends early when done() becomes true: like WaitOnCondition, for a condition that changes only with a
// notify of cv (NotifyCondition), so the wait needs no look at it in between. On the real or scaled clock it sleeps in
// long stretches (a change of scale still wakes it at once); on the thread that drives the virtual clock it moves the
// clock by ms at once, as Sleep does, unless done() is true already. Returns done()'s last value.
bool PauseOnCondition(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms,
                      const std::function<bool()>& done);
// cv.notify_all(); under shared virtual time it also wakes the WaitOnCondition waits on cv at once. A plain notify
// reaches them only when every counted thread waits, so a notifier that then waits outside the platform (joins the
// waiting thread) must use this.
void NotifyCondition(std::condition_variable& cv);

} // namespace platform
