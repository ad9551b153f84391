// The termination signals as a posted message: the handler writes the signal number into a pipe (the one thing a
// signal handler may safely do) and a watcher thread turns it into PostMessage.

#include "platform/Termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform::qt {
extern std::atomic<int> g_modalLoopsRunning;
extern std::atomic<int> g_realMessageBoxesUp;
} // namespace platform::qt

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<HWND> g_target{nullptr};
std::atomic<UINT> g_message{0};
std::atomic<bool> g_signalled{false}; ///< a signal came (its message goes out once a target is set)
std::atomic<LPARAM> g_signal{0};
std::atomic<bool> g_posted{false};

// Posts the message once, when both the signal and a target are there.
void PostOnce()
{
    if (!g_signalled || !g_target.load())
        return;
    if (!g_posted.exchange(true))
        PostMessage(g_target.load(), g_message.load(), 0, g_signal.load());
}

void OnSignal(int sig)
{
    const unsigned char b = (unsigned char)sig;
    const ssize_t n = write(g_pipe[1], &b, 1);
    (void)n;
}

void Watch()
{
    unsigned char b = 0;
    for (;;) {
        const ssize_t n = read(g_pipe[0], &b, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
    // From now on both signals end the process at once.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    g_signal = (LPARAM)b;
    g_signalled = true;
    PostOnce();
}

} // namespace

BOOL platform::PostOnTerminationSignal(HWND hWnd, UINT message)
{
    g_message = message;
    g_target = hWnd;
    PostOnce();
    static bool s_installed = false;
    if (s_installed)
        return TRUE;
    if (pipe2(g_pipe, O_CLOEXEC) != 0)
        return FALSE;
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_RESTART; // the second signal takes the default action
    if (sigaction(SIGTERM, &sa, nullptr) != 0 || sigaction(SIGINT, &sa, nullptr) != 0)
        return FALSE;
    std::thread(Watch).detach();
    s_installed = true;
    return TRUE;
}

void platform::IgnoreFileSizeSignal()
{
    signal(SIGXFSZ, SIG_IGN);
}

bool platform::TerminationSignalled()
{
    return g_signalled.load();
}

int platform::RunningModalLoops()
{
    return platform::qt::g_modalLoopsRunning.load() + platform::qt::g_realMessageBoxesUp.load();
}

void platform::EndProcessNow(int code)
{
    std::fflush(nullptr);
    _exit(code);
}
