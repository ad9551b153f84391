// Input: Qt's mouse, key and focus events become the handheld's messages. Keys and mouse buttons pass through
// PreTranslateMessage of the window and its parents first; what reaches a window's DefWindowProc goes on to the Qt
// widget's own handling (typing into an edit, pressing a button).
//
// The focus follows the handheld's rules: SetFocus sends WM_KILLFOCUS to the window that had it and WM_SETFOCUS to
// the new one at once; hiding or disabling the window that has the focus does not move it (the next SetFocus or tap
// does), so a tab page that holds the focus is told when the next page takes it.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/qt/WindowBackend.h"

namespace platform::qt {

extern thread_local bool t_passToNative;
void RegisterInnerWidget(QObject* inner, HWND hWnd);

namespace {

HWND g_focus = nullptr;
int g_suppressQtFocus = 0;
bool g_bypass = false; // a synthetic event that has been through the messages already

void MoveFocus(HWND newFocus)
{
    const HWND old = g_focus;
    if (old == newFocus)
        return;
    g_focus = newFocus;
    if (old && Find(old))
        ::SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(newFocus), 0);
    if (g_focus != newFocus)
        return; // a KILLFOCUS handler moved the focus elsewhere
    if (newFocus && Find(newFocus))
        ::SendMessage(newFocus, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

UINT VirtualKey(const QKeyEvent* ke)
{
    const int k = ke->key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return UINT('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return UINT('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return UINT(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        return 0;
    }
}

UINT MouseFlags(const QMouseEvent* me)
{
    UINT f = 0;
    if (me->buttons() & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (me->buttons() & Qt::RightButton)
        f |= MK_RBUTTON;
    if (me->buttons() & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (me->modifiers() & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (me->modifiers() & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (g_bypass)
            return false;
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return Mouse(obj, static_cast<QMouseEvent*>(ev));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return Key(obj, static_cast<QKeyEvent*>(ev));
        case QEvent::FocusIn:
            FocusIn(obj);
            return false;
        case QEvent::FocusOut:
            FocusOut(obj, static_cast<QFocusEvent*>(ev));
            return false;
        default:
            return false;
        }
    }

private:
    static bool Mouse(QObject* obj, QMouseEvent* me)
    {
        WindowData* wd = FindByWidget(obj);
        if (!wd || !wd->widget)
            return false;
        UINT msg = 0;
        const Qt::MouseButton b = me->button();
        switch (me->type()) {
        case QEvent::MouseMove:
            msg = WM_MOUSEMOVE;
            break;
        case QEvent::MouseButtonPress:
            msg = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
            break;
        case QEvent::MouseButtonRelease:
            msg = b == Qt::RightButton ? WM_RBUTTONUP : b == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
            break;
        default:
            msg = b == Qt::RightButton ? WM_RBUTTONDBLCLK : b == Qt::MiddleButton ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK;
            break;
        }
        QPoint p = me->position().toPoint();
        QWidget* w = qobject_cast<QWidget*>(obj);
        if (w && w != wd->widget && wd->widget->isAncestorOf(w))
            p = w->mapTo(wd->widget, p);
        MSG m{wd->hwnd, msg, MouseFlags(me), MAKELPARAM(p.x(), p.y()), GetTickCount(), {p.x(), p.y()}};
        return !DeliverInput(m);
    }

    static bool Key(QObject* obj, QKeyEvent* ke)
    {
        WindowData* wd = FindByWidget(obj);
        if (!wd)
            return false;
        const UINT vk = VirtualKey(ke);
        if (!vk)
            return false;
        const bool down = ke->type() == QEvent::KeyPress;
        const Qt::KeyboardModifiers mods = ke->modifiers();
        NoteModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
        MSG m{wd->hwnd, down ? (UINT)WM_KEYDOWN : (UINT)WM_KEYUP, vk, 1, GetTickCount(), {0, 0}};
        if (!DeliverInput(m))
            return true;
        if (down && !ke->text().isEmpty() && ke->text().at(0).unicode() >= 0x20 && Find(m.hwnd)) {
            MSG c{m.hwnd, WM_CHAR, ke->text().at(0).unicode(), 1, m.time, {0, 0}};
            return !DeliverInput(c);
        }
        return false;
    }

    static void FocusIn(QObject* obj)
    {
        if (g_suppressQtFocus)
            return;
        WindowData* wd = FindByWidget(obj);
        if (wd)
            MoveFocus(wd->hwnd);
    }

    static void FocusOut(QObject* obj, QFocusEvent* fe)
    {
        // A drop-down list or menu that takes the keys for a while leaves the focus where it was, as on the
        // handheld: the control whose list it is keeps it.
        if (g_suppressQtFocus || fe->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget())
            return;
        // The same when the list has just closed and its window still counts as the active one.
        const QWidget* active = QApplication::activeWindow();
        if (fe->reason() == Qt::ActiveWindowFocusReason && active && active->windowType() == Qt::Popup)
            return;
        WindowData* wd = FindByWidget(obj);
        if (!wd || g_focus != wd->hwnd)
            return;
        WindowData* next = QApplication::focusWidget() ? FindByWidget(QApplication::focusWidget()) : nullptr;
        if (next && next->hwnd == wd->hwnd)
            return;
        MoveFocus(next ? next->hwnd : nullptr);
    }
};

InputFilter* Filter()
{
    static InputFilter* f = new InputFilter;
    return f;
}

} // namespace

// Offers an input message to PreTranslateMessage of its window, the window's parents and the application, then to
// the window. Returns true when the message reached DefWindowProc (the widget's own handling may run).
bool DeliverInput(MSG& m)
{
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
        NotePointer(m.hwnd, (short)LOWORD(m.lParam), (short)HIWORD(m.lParam));
        // As on the handheld, the window under the pen chooses the cursor first.
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONDOWN)
            ::SendMessage(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(HTCLIENT, m.message));
        if (!Find(m.hwnd))
            return false;
    } else {
        NoteKeyMessage(m.message, m.wParam);
    }
    for (HWND h = m.hwnd; h;) {
        WindowData* wd = Find(h);
        if (!wd)
            return false;
        if (wd->pWnd && wd->pWnd->PreTranslateMessage(&m))
            return false;
        h = wd->parent;
    }
    if (CWinApp* app = AfxGetApp())
        if (app->PreTranslateMessage(&m))
            return false;
    if (!Find(m.hwnd))
        return false;
    const bool saved = t_passToNative;
    t_passToNative = false;
    ::SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
    const bool pass = t_passToNative && Find(m.hwnd) != nullptr;
    t_passToNative = saved;
    return pass;
}

void InstallInputFilter(QWidget* widget, HWND hWnd)
{
    RegisterInnerWidget(widget, hWnd);
    widget->installEventFilter(Filter());
    widget->setMouseTracking(true);
}

HWND SetFocusTo(HWND hWnd)
{
    const HWND old = g_focus;
    WindowData* wd = Find(hWnd);
    if (!wd)
        return old;
    if (wd->widget && wd->widget->isEnabled())
        wd->widget->setFocus(Qt::OtherFocusReason);
    MoveFocus(hWnd);
    return old;
}

HWND FocusWindow()
{
    return Find(g_focus) ? g_focus : nullptr;
}

void FocusWindowDestroyed(HWND hWnd)
{
    for (HWND h = g_focus; h;) {
        if (h == hWnd) {
            g_focus = nullptr;
            return;
        }
        WindowData* wd = Find(h);
        h = wd ? wd->parent : nullptr;
    }
}

void SuppressQtFocus(bool on)
{
    g_suppressQtFocus += on ? 1 : -1;
}

void SendNativeMouse(HWND hWnd, UINT msg, int x, int y)
{
    WindowData* wd = Find(hWnd);
    if (!wd || !wd->widget)
        return;
    QWidget* top = wd->widget;
    const QPoint p(x, y);
    QWidget* target = top->childAt(p);
    if (!target)
        target = top;
    const QPointF local = target == top ? QPointF(p) : QPointF(target->mapFrom(top, p));
    const QPointF global = target->mapToGlobal(local);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons = Qt::NoButton;
    switch (msg) {
    case WM_LBUTTONDOWN:
        type = QEvent::MouseButtonPress;
        button = Qt::LeftButton;
        buttons = Qt::LeftButton;
        break;
    case WM_LBUTTONUP:
        type = QEvent::MouseButtonRelease;
        button = Qt::LeftButton;
        break;
    case WM_LBUTTONDBLCLK:
        type = QEvent::MouseButtonDblClick;
        button = Qt::LeftButton;
        buttons = Qt::LeftButton;
        break;
    default:
        break;
    }
    QMouseEvent ev(type, local, global, button, buttons, Qt::NoModifier);
    g_bypass = true;
    QCoreApplication::sendEvent(target, &ev);
    g_bypass = false;
}

} // namespace platform::qt
