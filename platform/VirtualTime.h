#pragma once
// Shared virtual time: the virtual clock for tests whose threads wait for each other (the worker, the simulated
// logger, the user-interface thread). The clock stands still while any of them works and moves to the next deadline
// only when every one of them is blocked in a platform wait, so the protocol's pauses and windows cost no real time and
// a busy machine cannot make a reply miss its window.
//
//   void SetUp() override { platform::vtime::Begin(); sim.StartVirtual(kSimPort); ... }   // the test's thread
//   void TearDown() override { logger.StopWorker(); sim.Stop(); platform::vtime::End(); }
//
// Who counts threads. Begin() counts the calling thread (the test's, which is also the user-interface thread when
// the test has windows). A thread started with AfxBeginThread while shared time is on is counted from the moment it is
// created, before it runs; so is a thread that a test helper starts with CountNewThread / CountedThreadScope (the
// simulated logger's). A counted thread is either running or blocked in a platform wait; it stops being counted when
// it ends, and End() forgets every counted thread. Threads not counted (Qt's, a real port's reader) never hold the
// clock; their platform waits still end at their deadlines as the clock passes them.
//
// What a platform wait is. Every wait made through Block() below: Sleep, WaitOnCondition (and so WaitForSingleObject
// on a thread, CLogger's stop wait), the virtual serial port's reads, the simulated logger waiting for bytes, the
// user-interface thread's test loop (platform::test::Run, a modal loop on the virtual clock) waiting for its next timer
// or a posted message. The worker's PauseUnlessStopped is made of Sleeps, so it is one too.
//
// How deadlines are found. A blocked thread registers its deadline (or none). When the last running counted thread
// blocks (or ends), the clock jumps to the earliest deadline of all blocked waits, and the waits due then are woken;
// nothing else moves it. The time of day and GetTickCount follow. A thread made runnable counts as running from the
// moment it is woken, under the scheduler's lock, so the clock cannot move between a wake-up and the woken thread's
// next step.
//
// Wakes. Platform code that changes what a wait looks at (bytes on the virtual line, a posted message, a thread's end)
// changes it under the wait's own lock and then calls NotifyAll(key): the waits of that key are woken at once. A wait
// whose condition is changed by code outside the platform (WaitOnCondition: the notifier calls only cv.notify_all) is
// marked external: before the clock moves, every external wait that has not looked at its condition since a counted
// thread last ran is woken to look again; the clock moves only once all of them have looked and still wait. So a
// notify is never lost and never overtaken by a jump of the clock. A notifier that goes on to wait outside the platform
// (it joins the thread it woke) notifies with platform::NotifyCondition, which wakes such waits at once.
//
// Determinism. While anything runs the clock stands still, so every deadline, every pause and the instant every byte
// arrives (the virtual line delivers a byte its line time after it was sent, never at the same instant) are the same
// numbers on any machine. Threads woken at the same instant may interleave in any order; what one sends the other sees
// only a line time later.
//
// Waits on anything else. A counted thread blocked outside the platform (a std::mutex that a sleeping thread holds, a
// pipe, a bare std::condition_variable) counts as running, so the clock stands still and everyone else waits for it.
// That must not hang a test: when no counted thread has blocked, woken or ended for kGuardSeconds of real time while
// waits are pending, the process aborts with a message naming the threads that are not in a platform wait and the
// waits that are pending. The same happens when every counted thread waits without a deadline (nothing can wake them).
//
// Threads: every function may be called from any thread; Begin and End from the test's thread.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform::vtime {

constexpr int64_t kNoDeadline = INT64_MAX;
/// Real seconds without any thread blocking, waking or ending (while waits are pending) after which the process
/// aborts as hung.
constexpr int kGuardSeconds = 120;

/// Sets the guard (real seconds; <= 0: back to kGuardSeconds), for the test of the guard itself.
void SetHangGuardForTest(int seconds);

/// Turns shared virtual time on, the virtual clock with it, and counts the calling thread. Nothing when it is on.
void Begin();
/// Turns it off: every blocked wait is woken, the counted threads are forgotten and the scaled clock continues from
/// where the virtual one stands.
void End();
bool Active();

/// A thread about to be started, counted (as running) from now on. Null when shared time is off.
struct ThreadSlot;
std::shared_ptr<ThreadSlot> CountNewThread(const char* name);
/// Makes the calling thread the one of slot (null: nothing). Called first thing in the new thread.
void EnterThread(std::shared_ptr<ThreadSlot> slot);
/// The calling thread stops being counted (it is about to end). Also for a slot whose thread never started: call it
/// with that slot.
void LeaveThread(const std::shared_ptr<ThreadSlot>& slot = nullptr);

/// Counts a helper thread for its life: create it in the starting thread, move it into the thread, which calls
/// Enter() first; the thread stops being counted when the scope ends.
class CountedThreadScope {
public:
    explicit CountedThreadScope(const char* name) : m_slot(CountNewThread(name)) {}
    CountedThreadScope(CountedThreadScope&& other) noexcept : m_slot(std::move(other.m_slot)) {}
    CountedThreadScope(const CountedThreadScope&) = delete;
    CountedThreadScope& operator=(const CountedThreadScope&) = delete;
    ~CountedThreadScope()
    {
        if (m_entered || m_slot)
            LeaveThread(m_slot);
    }
    void Enter()
    {
        m_entered = true;
        EnterThread(m_slot);
    }

private:
    std::shared_ptr<ThreadSlot> m_slot;
    bool m_entered = false;
};

/// Whether to ask a wait to look at its condition again before the clock moves (see the top of this file).
enum class Waker { Platform, External };

/// One step of a platform wait. Blocks the calling thread until NotifyAll(key), the clock reaching deadlineUs (platform
/// clock microseconds, kNoDeadline: none), End(), or (External) a request to look again; then returns, and the caller
/// looks at its condition and calls Block again if it must wait on. userLock (may be null) guards the condition: it is
/// held on entry, released while blocked and held again on return; the notifier changes the condition under it. first:
/// true for the first Block of a wait, false when the caller only looked at its condition since the last Block.
/// Returns false when shared time is off (the caller waits the ordinary way).
bool Block(std::unique_lock<std::mutex>* userLock, const void* key, int64_t deadlineUs, Waker waker, bool first);
/// Wakes every wait blocked on key.
void NotifyAll(const void* key);

/// Waits on the platform clock until ready() (evaluated with userLock held) or deadlineUs; returns ready()'s last
/// value. Only while shared time is on.
template <typename Ready>
bool WaitUntil(std::unique_lock<std::mutex>* userLock, const void* key, int64_t deadlineUs, Waker waker, Ready ready);

int64_t NowUs(); ///< the platform clock (ClockMicroseconds)

template <typename Ready>
bool WaitUntil(std::unique_lock<std::mutex>* userLock, const void* key, int64_t deadlineUs, Waker waker, Ready ready)
{
    for (bool first = true;; first = false) {
        if (ready())
            return true;
        if (deadlineUs != kNoDeadline && NowUs() >= deadlineUs)
            return false;
        if (!Block(userLock, key, deadlineUs, waker, first))
            return ready();
    }
}

} // namespace platform::vtime
