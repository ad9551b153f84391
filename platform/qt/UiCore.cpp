// The user-interface thread's machinery: the Qt application, the queue of posted messages, the timers on the
// platform clock, hand-over of calls from other threads, and the message loops.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/VirtualTime.h"
#include "platform/Window.h"
#include "platform/qt/WindowBackend.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace platform::qt {
void InstallMessageBoxHandler();
namespace {

std::atomic<std::thread::id> g_uiThread{};
std::atomic<bool> g_uiThreadSet{false};
QObject* g_dispatcher = nullptr;

// A call handed to the user-interface thread through Qt's queue of posted events. The queue orders the hand-over
// under a mutex of Qt's own; the thread sanitizer cannot see that mutex (Qt is not built with it), so the hand-over is
// told to it here: what the poster wrote before posting happens before the call runs.
class HandedCall : public QEvent {
public:
    explicit HandedCall(std::function<void()> fn) : QEvent(Type()), m_fn(std::move(fn)) {}
    static QEvent::Type Type()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void Post(QObject* receiver)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
        QCoreApplication::postEvent(receiver, this);
    }
    // Before the receiver reads anything of an event that may be one of these (its type first).
    static void Received(QEvent* e)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(e);
#else
        (void)e;
#endif
    }
    void Run()
    {
        m_fn();
    }

private:
    std::function<void()> m_fn;
};

// The user-interface thread's receiver of the calls handed to it.
class CallReceiver : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* e) override
    {
        HandedCall::Received(e);
        if (e->type() != HandedCall::Type())
            return QObject::event(e);
        static_cast<HandedCall*>(e)->Run();
        return true;
    }
};

// Runs fn on the user-interface thread when its event loop next takes its posted events.
void HandToUiThread(std::function<void()> fn)
{
    (new HandedCall(std::move(fn)))->Post(g_dispatcher);
}

struct Posted {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};
std::mutex g_queueLock;
std::deque<Posted> g_queue;
std::atomic<bool> g_wakePending{false};
int g_quitCode = 0;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    DWORD period; ///< platform ms
    int64_t due;  ///< platform µs
    TIMERPROC proc;
    uint64_t serial;
};
std::vector<Timer> g_timers;
uint64_t g_timerSerial = 0;
QTimer* g_qtimer = nullptr;

thread_local const std::atomic<int>* t_stopFlag = nullptr;

} // namespace

void DispatchPosted();

namespace {

void Wake()
{
    if (!g_dispatcher)
        return;
    if (g_wakePending.exchange(true))
        return;
    HandToUiThread([] { DispatchPosted(); });
}

} // namespace

void DispatchPosted()
{
    g_wakePending = false;
    // Only what is queued now: messages posted by these handlers wait for the next pass, so input and timers are not
    // starved by a window that keeps posting to itself.
    size_t n;
    {
        std::lock_guard<std::mutex> g(g_queueLock);
        n = g_queue.size();
    }
    for (size_t i = 0; i < n; ++i) {
        Posted p;
        {
            std::lock_guard<std::mutex> g(g_queueLock);
            if (g_queue.empty())
                break;
            p = g_queue.front();
            g_queue.pop_front();
        }
        MSG m{p.hwnd, p.msg, p.wParam, p.lParam, p.time, {0, 0}};
        DispatchMessage(&m);
    }
    std::lock_guard<std::mutex> g(g_queueLock);
    if (!g_queue.empty())
        Wake();
}

namespace {

void ScheduleTimers();

void FireTimers()
{
    const int64_t now = ClockMicroseconds();
    std::vector<Timer> due;
    for (Timer& t : g_timers) {
        if (t.due <= now) {
            due.push_back(t);
            // The next tick counts from now: a late timer is not made up for, as on the handheld.
            t.due = now + int64_t(std::max<DWORD>(t.period, 1)) * 1000;
        }
    }
    // Rescheduled before the handlers run, so a handler that runs a modal loop keeps the timers ticking.
    ScheduleTimers();
    for (const Timer& t : due) {
        auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& x) { return x.serial == t.serial; });
        if (it == g_timers.end() || !Find(t.hwnd))
            continue;
        if (t.proc)
            t.proc(t.hwnd, WM_TIMER, t.id, GetTickCount());
        else
            ::SendMessage(t.hwnd, WM_TIMER, t.id, 0);
    }
}

void ScheduleTimers()
{
    if (!g_qtimer)
        return;
    // On the virtual clock the stepping loop fires the timers itself, each at its due time.
    if (g_timers.empty() || IsVirtualClock()) {
        g_qtimer->stop();
        return;
    }
    int64_t next = g_timers.front().due;
    for (const Timer& t : g_timers)
        next = std::min(next, t.due);
    const int64_t now = ClockMicroseconds();
    double realMs = double(std::max<int64_t>(0, next - now)) / 1000.0 / GetClockScale();
    int ms = realMs > 1e8 ? 100000000 : int(realMs + 0.999);
    g_qtimer->start(ms);
}

} // namespace

std::function<void(CWnd*)> g_modalStartedHook;
std::function<void(const CString&)> g_missingTemplateHook;
std::function<bool(const std::vector<CString>&, const std::vector<UINT>&, UINT*)> g_menuHook;

std::vector<HWND>& ModalStack()
{
    static std::vector<HWND> stack;
    return stack;
}

QObject* Dispatcher()
{
    return g_dispatcher;
}

void EnsureUi()
{
    if (g_dispatcher)
        return;
    platform::InitUserInterface();
}

void KillTimersOf(HWND hWnd)
{
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hWnd; }),
                   g_timers.end());
    ScheduleTimers();
}

void DropPostedMessagesOf(HWND hWnd)
{
    std::lock_guard<std::mutex> g(g_queueLock);
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(), [&](const Posted& p) { return p.hwnd == hWnd; }),
                  g_queue.end());
}

UINT_PTR SetTimerFor(HWND hWnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (!Find(hWnd))
        return 0;
    const int64_t due = ClockMicroseconds() + int64_t(std::max<UINT>(elapse, 1)) * 1000;
    for (Timer& t : g_timers) {
        if (t.hwnd == hWnd && t.id == id) {
            t.period = elapse;
            t.due = due;
            t.proc = proc;
            t.serial = ++g_timerSerial;
            ScheduleTimers();
            return id;
        }
    }
    g_timers.push_back(Timer{hWnd, id, elapse, due, proc, ++g_timerSerial});
    ScheduleTimers();
    return id ? id : 1;
}

BOOL KillTimerFor(HWND hWnd, UINT_PTR id)
{
    auto it =
        std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; });
    if (it == g_timers.end())
        return FALSE;
    g_timers.erase(it);
    ScheduleTimers();
    return TRUE;
}

bool PostToQueue(HWND hWnd, UINT msg, WPARAM w, LPARAM l)
{
    {
        std::lock_guard<std::mutex> g(g_queueLock);
        g_queue.push_back(Posted{hWnd, msg, w, l, GetTickCount()});
    }
    vtime::NotifyAll(&g_queue); // a loop waiting on shared virtual time takes it at this instant
    Wake();
    return true;
}

bool TakePosted(MSG* pMsg)
{
    std::lock_guard<std::mutex> g(g_queueLock);
    if (g_queue.empty())
        return false;
    const Posted p = g_queue.front();
    g_queue.pop_front();
    *pMsg = MSG{p.hwnd, p.msg, p.wParam, p.lParam, p.time, {0, 0}};
    return true;
}

void ReloadTimersAfterClockChange()
{
    ScheduleTimers();
}

namespace {

// One pass of the loop without waiting: the window system's events and queued calls, then the messages posted now.
void PassWithoutWaiting()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    DispatchPosted();
}

bool QueueEmpty()
{
    std::lock_guard<std::mutex> g(g_queueLock);
    return g_queue.empty();
}

int64_t NextTimerDue()
{
    int64_t next = kNoDeadline;
    for (const Timer& t : g_timers)
        next = std::min(next, t.due);
    return next;
}

// How long (real time) a loop without a deadline waits for another thread's message or call before it gives up.
constexpr int kStuckRealSeconds = 30;
// How much virtual time a loop without a deadline may step through before it is taken for one that nothing ends.
constexpr int64_t kStuckVirtualUs = int64_t(24) * 3600 * 1000000;
// Shared virtual time: how often a loop with a condition looks at it while it waits (what other threads change is
// seen within this much virtual time; their posts wake the loop at once).
constexpr int64_t kLookUs = 5000;

// Shared virtual time: the loop waits, as one of the test's threads, until a message is posted or untilUs.
void WaitForPosted(int64_t untilUs)
{
    std::unique_lock<std::mutex> lock(g_queueLock);
    vtime::WaitUntil(&lock, &g_queue, untilUs, vtime::Waker::Platform, [] { return !g_queue.empty(); });
}

[[noreturn]] void AbortStuckLoop(const char* why)
{
    std::fprintf(stderr, "virtual clock: a modal loop that nothing ends (%s)\n", why);
    std::abort();
}

} // namespace

bool StepVirtualClock(int64_t deadlineUs, const std::function<bool()>& stop)
{
    EnsureUi();
    int idleWaits = 0;
    const int64_t start = ClockMicroseconds();
    for (;;) {
        PassWithoutWaiting();
        if (stop && stop())
            return true;
        if (!QueueEmpty())
            continue; // posted messages come before timers and before time moves on
        const int64_t now = ClockMicroseconds();
        const int64_t next = NextTimerDue();
        if (next <= now) {
            FireTimers();
            idleWaits = 0;
            continue;
        }
        if (now >= deadlineUs)
            return false;
        if (vtime::Active()) {
            // The clock moves when every thread of the test waits; this loop is one of them.
            if (deadlineUs == kNoDeadline && next != kNoDeadline && next - start > kStuckVirtualUs)
                AbortStuckLoop("its timers ran a day of virtual time");
            int64_t until = std::min(next, deadlineUs);
            if (stop)
                until = std::min(until, now + kLookUs);
            WaitForPosted(until);
            continue;
        }
        if (next == kNoDeadline && deadlineUs == kNoDeadline) {
            // A modal loop with no timer to run: only another thread can still end it. Wait for its message in real
            // time; a loop that nothing can end would wait for a person for ever, which a test reports at once.
            if (++idleWaits > kStuckRealSeconds * 10)
                AbortStuckLoop("no timer runs and no other thread posted anything");
            QEventLoop loop;
            QTimer::singleShot(100, &loop, [&loop] { loop.quit(); });
            loop.exec();
            continue;
        }
        idleWaits = 0;
        if (deadlineUs == kNoDeadline && next - start > kStuckVirtualUs)
            AbortStuckLoop("its timers ran a day of virtual time");
        AdvanceVirtualClock(std::min(next, deadlineUs) - now);
    }
}

} // namespace platform::qt

using namespace platform::qt;

BOOL platform::InitUserInterface(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    if (g_uiThreadSet && g_uiThread.load() != std::this_thread::get_id())
        return FALSE;
    if (g_dispatcher)
        return TRUE;
    g_uiThread = std::this_thread::get_id();
    g_uiThreadSet = true;
    EnsureApplication();
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    g_dispatcher = new CallReceiver(QCoreApplication::instance());
    g_qtimer = new QTimer(g_dispatcher);
    g_qtimer->setSingleShot(true);
    g_qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(g_qtimer, &QTimer::timeout, [] { FireTimers(); });
    InstallMessageBoxHandler();
    SetSurfaceResolver([](CWnd* pWnd) -> Surface* {
        WindowData* wd = pWnd ? Find(pWnd->m_hWnd) : nullptr;
        if (!wd || !wd->widget)
            return nullptr;
        if (wd->surface.Width() != wd->widget->width() || wd->surface.Height() != wd->widget->height())
            wd->surface.Resize(wd->widget->width(), wd->widget->height());
        return &wd->surface;
    });
    // Messages posted before the loop existed.
    std::lock_guard<std::mutex> g(g_queueLock);
    if (!g_queue.empty())
        Wake();
    return TRUE;
}

BOOL platform::IsUserInterfaceThread()
{
    return g_uiThreadSet && g_uiThread.load() == std::this_thread::get_id();
}

void platform::SetThreadStopFlag(const std::atomic<int>* pStop)
{
    t_stopFlag = pStop;
}

namespace platform::qt {

// RunOnUserInterfaceThread, and with cancel the form for a modal fn that uses the caller's objects (see the header).
BOOL RunOnUiThread(const std::function<void()>& fn, const std::atomic<int>* pStop, const std::function<void()>& cancel)
{
    if (!g_uiThreadSet || platform::IsUserInterfaceThread()) {
        EnsureUi();
        fn();
        return TRUE;
    }
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;         ///< fn has returned; set on the user-interface thread
        std::atomic<int> phase{0}; ///< 0 queued, 1 running, 2 abandoned before it ran
    };
    auto st = std::make_shared<State>();
    std::function<void()> copy = fn;
    HandToUiThread([st, copy] {
        int queued = 0;
        if (!st->phase.compare_exchange_strong(queued, 1))
            return; // the caller stopped waiting before this was taken up: it never runs
        copy();
        std::lock_guard<std::mutex> g(st->m);
        st->done = true;
        st->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(st->m);
    const std::atomic<int>* threadStop = t_stopFlag;
    const auto done = [&] { return st->done; };
    for (;;) {
        if (WaitOnCondition(st->cv, lock, 20, done))
            return TRUE;
        if ((pStop && pStop->load()) || (threadStop && threadStop->load()))
            break;
    }
    int queued = 0;
    if (st->phase.compare_exchange_strong(queued, 2) || !cancel)
        return FALSE; // fn never runs, or runs on by itself with nothing of the caller's
    // fn is running and uses the caller's objects, which go once this returns: the user-interface thread is asked to
    // end it and this thread waits until fn has returned. The request goes again while fn runs on, for one that came
    // before fn could take it (its window not made yet). Only a done flag read on the user-interface thread decides
    // whether cancel may still touch those objects.
    for (;;) {
        lock.unlock();
        HandToUiThread([st, cancel] {
            bool finished;
            {
                std::lock_guard<std::mutex> g(st->m);
                finished = st->done;
            }
            if (!finished)
                cancel();
        });
        lock.lock();
        if (WaitOnCondition(st->cv, lock, 200, done))
            return FALSE;
    }
}

} // namespace platform::qt

BOOL platform::RunOnUserInterfaceThread(const std::function<void()>& fn, const std::atomic<int>* pStop)
{
    return RunOnUiThread(fn, pStop, nullptr);
}

void platform::PumpMessages(DWORD ms)
{
    EnsureUi();
    if (ms == 0) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        MSG m;
        while (TakePosted(&m))
            DispatchMessage(&m);
        return;
    }
    const int64_t deadline = ClockMicroseconds() + int64_t(ms) * 1000;
    if (platform::IsVirtualClock()) {
        StepVirtualClock(deadline, nullptr);
        PassWithoutWaiting();
        return;
    }
    while (ClockMicroseconds() < deadline) {
        QEventLoop loop;
        double realMs = double(deadline - ClockMicroseconds()) / 1000.0 / GetClockScale();
        QTimer::singleShot(std::max(1, int(realMs + 0.999)), Qt::PreciseTimer, &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
}

// ---- Free message functions
// -------------------------------------------------------------------------------------------

BOOL IsWindow(HWND hWnd)
{
    std::lock_guard<std::recursive_mutex> g(g_tableLock);
    return Find(hWnd) != nullptr;
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::recursive_mutex> g(g_tableLock);
        WindowData* wd = Find(hWnd);
        if (!wd || wd->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    return PostToQueue(hWnd, msg, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int nExitCode)
{
    g_quitCode = nExitCode;
    PostToQueue(nullptr, WM_QUIT, (WPARAM)nExitCode, 0);
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (g_uiThreadSet && !platform::IsUserInterfaceThread()) {
        auto result = std::make_shared<LRESULT>(0);
        platform::RunOnUserInterfaceThread([=] { *result = ::SendMessage(hWnd, msg, wParam, lParam); });
        return *result;
    }
    WindowData* wd = Find(hWnd);
    if (!wd)
        return 0;
    CWnd* pWnd = wd->pWnd;
    if (!pWnd)
        return 0;
    return AfxCallWndProc(pWnd, hWnd, msg, wParam, lParam);
}

BOOL PeekMessage(LPMSG pMsg, HWND hWnd, UINT, UINT, UINT wRemoveMsg)
{
    (void)hWnd;
    EnsureUi();
    MSG m;
    if (!TakePosted(&m)) {
        // Input and the window system's own events first; what they post comes back here.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!TakePosted(&m))
            return FALSE;
    }
    if (!(wRemoveMsg & PM_REMOVE)) {
        std::lock_guard<std::mutex> g(g_queueLock);
        g_queue.push_front(Posted{m.hwnd, m.message, m.wParam, m.lParam, m.time});
    } else {
        NoteKeyMessage(m.message, m.wParam); // the key state as of the last message taken
    }
    if (pMsg)
        *pMsg = m;
    return TRUE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessage(const MSG* pMsg)
{
    if (!pMsg)
        return 0;
    if (pMsg->message == WM_QUIT && !pMsg->hwnd) {
        QCoreApplication::exit((int)pMsg->wParam);
        return 0;
    }
    if (pMsg->message == WM_TIMER && pMsg->lParam) {
        reinterpret_cast<TIMERPROC>(pMsg->lParam)(pMsg->hwnd, WM_TIMER, pMsg->wParam, GetTickCount());
        return 0;
    }
    return ::SendMessage(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}

// ---- Timers of CWnd
// ------------------------------------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return SetTimerFor(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return KillTimerFor(m_hWnd, nIDEvent);
}

// ---- Modal loops
// ---------------------------------------------------------------------------------------------------------

namespace platform::qt {
std::atomic<int> g_modalLoopsRunning{0}; ///< RunModalLoop calls running on the user-interface thread
}

int CWnd::RunModalLoop(DWORD)
{
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return -1;
    struct Running {
        Running() { ++platform::qt::g_modalLoopsRunning; }
        ~Running() { --platform::qt::g_modalLoopsRunning; }
    } running;
    m_nFlags |= WF_CONTINUEMODAL;
    if (!wd->modalEnded && platform::IsVirtualClock()) {
        // The loop steps the virtual clock from timer to timer until the dialog ends, as its time would pass.
        const HWND hWnd = m_hWnd;
        StepVirtualClock(kNoDeadline, [hWnd] {
            WindowData* w = Find(hWnd);
            return !w || w->modalEnded;
        });
    } else if (!wd->modalEnded) {
        QEventLoop loop;
        wd->modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        wd = Find(m_hWnd);
        if (wd)
            wd->modalLoop = nullptr;
    }
    m_nFlags &= ~WF_CONTINUEMODAL;
    wd = Find(m_hWnd);
    return wd ? wd->modalResult : m_nModalResult;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    WindowData* wd = Find(m_hWnd);
    if (!wd)
        return;
    wd->modalResult = nResult;
    wd->modalEnded = true;
    if (wd->modalLoop)
        wd->modalLoop->exit(0);
}

BOOL CWnd::ContinueModal() const
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

// ---- The application
// -----------------------------------------------------------------------------------------------------

namespace {
CWinApp* g_app = nullptr;
HINSTANCE g_hResource = nullptr;
CString ExeName()
{
    char buf[4096];
    std::string path;
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
        size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
        std::fclose(f);
        buf[n] = 0;
        path = buf;
    }
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return CString::FromUtf8(name);
}
} // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    g_app = this;
    m_strExeName = ExeName();
    m_strAppName = lpszAppName ? CString(lpszAppName) : m_strExeName;
    m_pszAppName = m_strAppName;
    m_pszExeName = m_strExeName;
    m_hInstance = AfxGetInstanceHandle();
    static wchar_t s_emptyCmdLine[1] = {0};
    m_lpCmdLine = s_emptyCmdLine;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run()
{
    platform::InitUserInterface();
    QCoreApplication::exec();
    return ExitInstance();
}

CWinApp* AfxGetApp()
{
    return g_app;
}
CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}
HINSTANCE AfxGetInstanceHandle()
{
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}
HINSTANCE AfxGetResourceHandle()
{
    return g_hResource ? g_hResource : AfxGetInstanceHandle();
}
void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}
LPCTSTR AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName : L"Mobile Morvane Logger";
}

int AfxWinMain(int argc, char** argv)
{
    platform::InitUserInterface(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
