// The pen and the keys as the platform last saw them: the pointer position (GetCursorPos, WindowFromPoint), the cursor
// shown over the window under the pointer (SetCursor, LoadCursor), and the key state (GetKeyState).

#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include <array>

#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/qt/WindowBackend.h"

using namespace platform::qt;

namespace {

POINT g_pointer{0, 0};
HWND g_pointerWindow = nullptr; ///< the window the last pointer message went to
HCURSOR g_cursor = nullptr;
std::array<bool, 256> g_keysDown{};

// The standard cursors: fixed handles (addresses of this table) mapped to Qt's shapes.
struct StandardCursor {
    WORD id;
    Qt::CursorShape shape;
};
const StandardCursor kStandard[] = {
    {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},        {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},      {32646, Qt::SizeAllCursor},
    {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor}, {32650, Qt::BusyCursor},
};

const StandardCursor* StandardOf(HCURSOR h)
{
    for (const StandardCursor& c : kStandard)
        if (reinterpret_cast<HCURSOR>(const_cast<StandardCursor*>(&c)) == h)
            return &c;
    return nullptr;
}

bool IsTransparentToHits(const WindowData* wd)
{
    // Group boxes and statics that do not notify let the pen through, as on the handheld.
    if (wd->kind == Kind::Button)
        return (wd->style & BS_TYPEMASK) == BS_GROUPBOX;
    if (wd->kind == Kind::Static)
        return !(wd->style & SS_NOTIFY);
    return false;
}

// The innermost hit child of wd at p (wd's client coordinates); null when only wd itself is hit.
HWND HitChild(WindowData* wd, QPoint p)
{
    for (HWND h : ChildrenOf(wd->hwnd)) {
        WindowData* c = Find(h);
        if (!c || c->destroying || !c->widget || c->widget->isHidden())
            continue;
        const QRect g = c->widget->geometry();
        if (!g.contains(p))
            continue;
        if (HWND inner = HitChild(c, p - g.topLeft()))
            return inner;
        if (!IsTransparentToHits(c))
            return h;
    }
    return nullptr;
}

void ApplyCursor(HWND hWnd, HCURSOR hCursor)
{
    WindowData* wd = Find(hWnd);
    if (!wd || !wd->widget)
        return;
    if (!hCursor) {
        wd->widget->unsetCursor();
    } else if (const StandardCursor* s = StandardOf(hCursor)) {
        wd->widget->setCursor(QCursor(s->shape));
    } else {
        const QImage img = IconImage(hCursor);
        if (!img.isNull())
            wd->widget->setCursor(QCursor(QPixmap::fromImage(img)));
    }
}

} // namespace

namespace platform::qt {

void NotePointer(HWND hWnd, int x, int y)
{
    POINT pt{x, y};
    if (CWnd* pWnd = CWnd::FromHandle(hWnd))
        pWnd->ClientToScreen(&pt);
    g_pointer = pt;
    g_pointerWindow = hWnd;
}

void NoteKeyMessage(UINT msg, WPARAM vk)
{
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && vk < g_keysDown.size())
        g_keysDown[vk] = msg == WM_KEYDOWN;
}

void NoteModifiers(bool shift, bool control, bool alt)
{
    g_keysDown[VK_SHIFT] = shift;
    g_keysDown[VK_CONTROL] = control;
    g_keysDown[VK_MENU] = alt;
}

} // namespace platform::qt

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    *lpPoint = g_pointer;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    g_pointer = POINT{x, y};
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    // Later top-level windows (a dialog over the main window) are above earlier ones.
    const std::vector<HWND> all = AllWindows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        WindowData* wd = Find(*it);
        if (!wd || wd->parent || wd->destroying || !wd->widget || !wd->widget->isVisible())
            continue;
        const QRect g = wd->widget->geometry();
        const QPoint p(point.x, point.y);
        if (!g.contains(p))
            continue;
        if (HWND inner = HitChild(wd, p - g.topLeft()))
            return inner;
        return wd->hwnd;
    }
    return nullptr;
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName)
{
    if (!IS_INTRESOURCE(lpCursorName))
        return nullptr;
    const WORD id = (WORD)(ULONG_PTR)lpCursorName;
    if (!hInstance) {
        for (const StandardCursor& c : kStandard)
            if (c.id == id)
                return reinterpret_cast<HCURSOR>(const_cast<StandardCursor*>(&c));
        return nullptr;
    }
    return ::LoadIconResource(id);
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    const HCURSOR old = g_cursor;
    g_cursor = hCursor;
    ApplyCursor(g_pointerWindow, hCursor);
    return old;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey >= (int)g_keysDown.size())
        return 0;
    return g_keysDown[(size_t)nVirtKey] ? (SHORT)0x8000 : (SHORT)0;
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const
{
    return ::LoadCursor(nullptr, lpszCursorName);
}
