// The handheld's screen and the shell library's stand-ins.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Gdi.h"
#include "platform/Shell.h"

namespace {

// Keeps a simulated screen size and input-panel flag, answers metric queries from them, and logs
// shell requests instead of carrying them out. The size is settled lazily: the first size or
// metric query reads the environment, unless SetScreenSize has already fixed it. Shell calls
// append to a list that GetShellCalls copies out and ClearShellCalls empties. One non-recursive
// mutex guards all this state, so a function must not call Record while holding it.
std::mutex g_lock;
bool g_screenRead = false;
SIZE g_screen{480, 640};
bool g_sipShown = false;
std::vector<platform::ShellCall> g_calls;

// The caller must already hold g_lock. A missing, malformed or non-positive setting leaves 480x640
// in place, but the pixel density is still published, 192 for that width.
void ReadScreenSetting()
{
    if (g_screenRead)
        return;
    g_screenRead = true;
    const char* env = std::getenv("MORVANE_SCREEN");
    int cx = 0, cy = 0;
    if (env && std::sscanf(env, "%dx%d", &cx, &cy) == 2 && cx > 0 && cy > 0)
        g_screen = SIZE{cx, cy};
    platform::SetScreenLogPixels(g_screen.cx <= 240 ? 96 : 192);
}

// The shell's bars are 26 pixels on the 240-pixel-wide screen and scale with the width.
int BarHeight()
{
    // Integer division gives whole steps: a width of 480 yields 52, and the floor of 1 keeps
    // narrower screens at 26.
    return 26 * std::max<LONG>(1, g_screen.cx / 240);
}

void Record(const wchar_t* name, std::vector<DWORD_PTR> args, const CString& text = CString())
{
    std::lock_guard<std::mutex> g(g_lock);
    g_calls.push_back(platform::ShellCall{name, std::move(args), text});
}

} // namespace

int GetSystemMetrics(int nIndex)
{
    std::lock_guard<std::mutex> g(g_lock);
    ReadScreenSetting();
    const int scale = std::max<int>(1, (int)g_screen.cx / 240);
    switch (nIndex) {
    case SM_CXSCREEN:
        return (int)g_screen.cx;
    case SM_CYSCREEN:
        return (int)g_screen.cy;
    case SM_CXFULLSCREEN:
        return (int)g_screen.cx;
    case SM_CYFULLSCREEN:
        // Takes off one bar at the top and one at the bottom: 640 - 2 * 52 = 536 at the default
        // size.
        return (int)g_screen.cy - 2 * BarHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 13 * scale;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 26 * scale;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 2 * scale;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
        return 32 * scale;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16 * scale;
    default:
        return 0;
    }
}

BOOL SipShowIM(DWORD dwFlag)
{
    // Record takes g_lock itself, so it has to finish before the lock below is acquired; the
    // reverse order would deadlock.
    Record(L"SipShowIM", {dwFlag});
    std::lock_guard<std::mutex> g(g_lock);
    g_sipShown = (dwFlag & SIPF_ON) != 0;
    return TRUE;
}

BOOL SHFullScreen(HWND hwndRequester, DWORD dwState)
{
    Record(L"SHFullScreen", {reinterpret_cast<DWORD_PTR>(hwndRequester), dwState});
    return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* pshidi)
{
    if (!pshidi)
        return FALSE;
    Record(L"SHInitDialog", {reinterpret_cast<DWORD_PTR>(pshidi->hDlg), pshidi->dwFlags});
    return TRUE;
}

DWORD_PTR CallShellOrdinal(int nOrdinal, DWORD_PTR arg1, DWORD_PTR arg2, DWORD_PTR arg3)
{
    Record(L"Ordinal", {(DWORD_PTR)nOrdinal, arg1, arg2, arg3});
    return 0;
}

BOOL ShellOpen(LPCTSTR lpszFile)
{
    // A null path is logged as empty text. The FALSE result tells callers that nothing was opened.
    Record(L"Open", {}, lpszFile ? CString(lpszFile) : CString());
    return FALSE;
}

BOOL platform::SetScreenSize(int cx, int cy)
{
    if (cx < 1 || cy < 1)
        return FALSE;
    std::lock_guard<std::mutex> g(g_lock);
    // Marks the setting as read so that a later query cannot overwrite this size from the
    // environment.
    g_screenRead = true;
    g_screen = SIZE{cx, cy};
    SetScreenLogPixels(cx <= 240 ? 96 : 192);
    return TRUE;
}

SIZE platform::GetScreenSize()
{
    std::lock_guard<std::mutex> g(g_lock);
    ReadScreenSetting();
    return g_screen;
}

RECT platform::GetWorkArea()
{
    std::lock_guard<std::mutex> g(g_lock);
    ReadScreenSetting();
    // The program's window stands for the handheld's whole screen: no task bar or menu bar is drawn in it on Linux
    // (the window manager's caption lies outside), so a full-screen dialog gets all of it. SM_CYFULLSCREEN keeps the
    // handheld's value, by which the program chooses its layouts.
    return RECT{0, 0, g_screen.cx, g_screen.cy};
}

BOOL platform::IsInputPanelShown()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_sipShown;
}

std::vector<platform::ShellCall> platform::GetShellCalls()
{
    std::lock_guard<std::mutex> g(g_lock);
    // The copy is made under the lock, so callers can walk it while other threads keep recording.
    return g_calls;
}

void platform::ClearShellCalls()
{
    std::lock_guard<std::mutex> g(g_lock);
    g_calls.clear();
}
