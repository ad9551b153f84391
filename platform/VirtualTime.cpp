#include "platform/VirtualTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace platform {
// Clock.cpp: keeps the clock virtual while shared time owns it (SetVirtualClock(false) then leaves it on).
void SetSharedVirtualClock(bool on);
} // namespace platform

namespace platform::vtime {

struct ThreadSlot {
    std::string name;
    uint64_t session = 0; ///< the Begin() it was counted in
    bool blocked = false;
    bool left = false;
};

namespace {

using RealClock = std::chrono::steady_clock;

// One blocked wait.
struct Waiter {
    const void* key;
    int64_t deadlineUs;
    Waker waker;
    ThreadSlot* slot;      ///< null: the thread is not counted
    uint64_t lookedAt = 0; ///< progress when it last looked at its condition
    bool woken = false;
    std::condition_variable cv; ///< waited on under the scheduler's lock
};

struct Scheduler {
    std::mutex lock;
    bool active = false;
    uint64_t session = 0;
    int running = 0;       ///< counted threads not blocked
    uint64_t progress = 0; ///< bumped whenever a counted thread blocks after having run
    std::vector<Waiter*> waiters;
    std::vector<std::shared_ptr<ThreadSlot>> threads; ///< counted in this session
    RealClock::time_point lastChange = RealClock::now();
    int guardSeconds = kGuardSeconds;
};

Scheduler& S()
{
    static Scheduler* s = new Scheduler; // never destroyed: threads may still wait during exit
    return *s;
}

thread_local std::shared_ptr<ThreadSlot> t_slot;

// The calling thread's slot when it is counted in the running session.
ThreadSlot* CurrentSlot(const Scheduler& s)
{
    ThreadSlot* slot = t_slot.get();
    return slot && !slot->left && slot->session == s.session ? slot : nullptr;
}

void Touch(Scheduler& s)
{
    s.lastChange = RealClock::now();
}

void Wake(Scheduler& s, Waiter& w)
{
    if (w.woken)
        return;
    w.woken = true;
    if (w.slot) {
        w.slot->blocked = false;
        ++s.running;
    }
    w.cv.notify_one();
    Touch(s);
}

// Called (lock held) whenever the running count may have dropped to zero: asks external waits to look again, else
// moves the clock to the next deadline and wakes what is due there.
void Settle(Scheduler& s)
{
    if (!s.active || s.running > 0)
        return;
    bool asked = false;
    for (Waiter* w : s.waiters) {
        if (!w->woken && w->waker == Waker::External && w->lookedAt < s.progress) {
            Wake(s, *w);
            asked = true;
        }
    }
    if (asked)
        return;
    int64_t next = kNoDeadline;
    for (Waiter* w : s.waiters)
        if (!w->woken)
            next = std::min(next, w->deadlineUs);
    if (next == kNoDeadline)
        return; // nothing can move the clock: the guard reports it if it lasts
    const int64_t now = ClockMicroseconds();
    if (next > now)
        AdvanceVirtualClock(next - now);
    for (Waiter* w : s.waiters)
        if (!w->woken && w->deadlineUs <= next)
            Wake(s, *w);
}

[[noreturn]] void AbortHung(const Scheduler& s)
{
    std::string running;
    for (const auto& t : s.threads)
        if (!t->left && !t->blocked)
            running += (running.empty() ? "" : ", ") + t->name;
    std::string waits;
    for (const Waiter* w : s.waiters) {
        if (w->woken)
            continue;
        std::string what = w->slot ? w->slot->name : std::string("a thread not counted");
        if (w->deadlineUs == kNoDeadline)
            what += " (no deadline)";
        else
            what += " (until " + std::to_string(w->deadlineUs / 1000) + " ms)";
        waits += (waits.empty() ? "" : ", ") + what;
    }
    std::fprintf(stderr,
                 "shared virtual time: nothing moved for %d s of real time.\n"
                 "  threads not in a platform wait (blocked on something else, or busy): %s\n"
                 "  waits pending: %s\n"
                 "  A counted thread must wait only through the platform (Sleep, WaitOnCondition, the virtual port),\n"
                 "  and some wait must have a deadline.\n",
                 s.guardSeconds, running.empty() ? "none" : running.c_str(), waits.empty() ? "none" : waits.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace

int64_t NowUs()
{
    return ClockMicroseconds();
}

void SetHangGuardForTest(int seconds)
{
    Scheduler& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    s.guardSeconds = seconds > 0 ? seconds : kGuardSeconds;
}

void Begin()
{
    Scheduler& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.active)
        return;
    SetVirtualClock(true);
    SetSharedVirtualClock(true);
    s.active = true;
    ++s.session;
    s.running = 0;
    s.threads.clear();
    auto slot = std::make_shared<ThreadSlot>();
    slot->name = "the test's thread";
    slot->session = s.session;
    s.threads.push_back(slot);
    t_slot = slot;
    s.running = 1;
    Touch(s);
}

void End()
{
    Scheduler& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.active)
        return;
    s.active = false;
    for (Waiter* w : s.waiters)
        Wake(s, *w);
    s.threads.clear();
    s.running = 0;
    ++s.session; // slots of this session are no longer counted
    SetSharedVirtualClock(false);
    SetVirtualClock(false);
}

bool Active()
{
    Scheduler& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.active;
}

std::shared_ptr<ThreadSlot> CountNewThread(const char* name)
{
    Scheduler& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.active)
        return nullptr;
    auto slot = std::make_shared<ThreadSlot>();
    slot->name = name;
    slot->session = s.session;
    s.threads.push_back(slot);
    ++s.running;
    Touch(s);
    return slot;
}

void EnterThread(std::shared_ptr<ThreadSlot> slot)
{
    t_slot = std::move(slot);
}

void LeaveThread(const std::shared_ptr<ThreadSlot>& given)
{
    Scheduler& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    ThreadSlot* slot = given ? given.get() : t_slot.get();
    if (slot && !slot->left) {
        slot->left = true;
        if (s.active && slot->session == s.session && !slot->blocked) {
            --s.running;
            ++s.progress;
            Touch(s);
            s.threads.erase(std::remove_if(s.threads.begin(), s.threads.end(),
                                           [slot](const std::shared_ptr<ThreadSlot>& t) { return t.get() == slot; }),
                            s.threads.end());
            Settle(s);
        }
    }
    if (!given || given == t_slot)
        t_slot.reset();
}

bool Block(std::unique_lock<std::mutex>* userLock, const void* key, int64_t deadlineUs, Waker waker, bool first)
{
    Scheduler& s = S();
    std::unique_lock<std::mutex> guard(s.lock);
    if (!s.active)
        return false;
    Waiter w{key, deadlineUs, waker, CurrentSlot(s), 0, false, {}};
    if (w.slot) {
        if (first)
            ++s.progress;
        w.slot->blocked = true;
        --s.running;
    }
    w.lookedAt = s.progress;
    s.waiters.push_back(&w);
    Touch(s);
    if (userLock)
        userLock->unlock();
    Settle(s);
    while (!w.woken) {
        if (w.cv.wait_for(guard, std::chrono::seconds(1)) == std::cv_status::timeout && !w.woken &&
            RealClock::now() - s.lastChange > std::chrono::seconds(s.guardSeconds))
            AbortHung(s);
    }
    s.waiters.erase(std::find(s.waiters.begin(), s.waiters.end(), &w));
    guard.unlock();
    if (userLock)
        userLock->lock();
    return true;
}

void NotifyAll(const void* key)
{
    Scheduler& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    for (Waiter* w : s.waiters)
        if (w->key == key)
            Wake(s, *w);
}

} // namespace platform::vtime
