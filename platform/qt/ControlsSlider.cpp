// Trackbars (QSlider) and scroll bars (QScrollBar) over Qt: their ranges and positions, and the scroll messages that
// what the user does sends to the parent.

#include <QScrollBar>
#include <QSlider>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

// Runs trackbars and scroll bars on QAbstractSlider: the owner's messages reach the widget through
// SliderProc, and the user's actions go to the parent as WM_HSCROLL or WM_VSCROLL through
// SendScroll. Range and position live in the widget. The two kinds differ in who moves them: a
// trackbar steps by itself and then reports, while a scroll bar reports a step and waits for its
// owner to set the position. The counter is raised while the code itself changes the slider, and
// actions triggered meanwhile are not reported.
struct SliderState {
    int programmatic = 0;
    int lastAction = QAbstractSlider::SliderNoAction;
};

// The position travels in 16 bits: 70000 arrives as 4464 and -1 as 65535, so a parent with a
// larger range has to ask the control for its position.
void SendScroll(WindowData* wd, UINT code, int pos)
{
    if (!wd->parent)
        return;
    const bool vert = wd->kind == Kind::Trackbar ? (wd->style & TBS_VERT) != 0 : (wd->style & SBS_VERT) != 0;
    ::SendMessage(wd->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos),
                  reinterpret_cast<LPARAM>(wd->hwnd));
}

// The line and page codes have the same values for left and right as for up and down, so one table
// serves both directions. An action without a code of its own becomes SB_ENDSCROLL.
UINT ScrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

} // namespace

QWidget* MakeSliderWidget(WindowData* wd, QWidget* parent)
{
    const HWND hwnd = wd->hwnd;
    QAbstractSlider* s;
    const bool vert = wd->kind == Kind::Trackbar ? (wd->style & TBS_VERT) != 0 : (wd->style & SBS_VERT) != 0;
    if (wd->kind == Kind::Trackbar) {
        auto* sl = new QSlider(vert ? Qt::Vertical : Qt::Horizontal, parent);
        sl->setTickPosition((wd->style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
        sl->setRange(0, 100);
        sl->setPageStep(20);
        s = sl;
    } else {
        s = new QScrollBar(vert ? Qt::Vertical : Qt::Horizontal, parent);
        // Without a range there is nowhere to scroll; the owner must send SBM_SETRANGE before a
        // position can take hold.
        s->setRange(0, 0);
    }
    auto st = std::make_shared<SliderState>();
    wd->control = st;
    const bool isScroll = wd->kind == Kind::ScrollBar;
    // Qt emits this signal after it has moved the slider position but before value() follows. Both
    // branches below depend on that: one takes the move back, the other waits until it is
    // complete.
    QObject::connect(s, &QAbstractSlider::actionTriggered, [hwnd, s, isScroll](int action) {
        WindowData* x = Find(hwnd);
        if (!x)
            return;
        auto ss = std::static_pointer_cast<SliderState>(x->control);
        if (ss->programmatic)
            return;
        ss->lastAction = action;
        // The thumb follows the pointer during a drag for both kinds, so the position is not taken
        // back here.
        if (action == QAbstractSlider::SliderMove) {
            SendScroll(x, SB_THUMBTRACK, s->sliderPosition());
            return;
        }
        if (isScroll) {
            // A scroll bar moves only when its owner sets the position in its scroll handler.
            const int target = s->sliderPosition();
            {
                // Putting the slider position back to the value cancels the step Qt was about to
                // make. The guard keeps an action raised by this from going to the parent as well.
                Guard g(ss->programmatic);
                s->setSliderPosition(s->value());
            }
            (void)target;
            SendScroll(x, ScrollCode(action), s->value());
        } else {
            const int v = s->sliderPosition();
            // Queued so that the parent hears of the step once the value has changed. With value
            // 40 and page step 20, a page down has sliderPosition() at 60 while value() is still
            // 40; a parent that answered at once with TBM_GETPOS would read 40. The handle is
            // looked up on delivery, as the window may have gone by then.
            QMetaObject::invokeMethod(
                s,
                [hwnd, action, v] {
                    if (WindowData* y = Find(hwnd))
                        SendScroll(y, ScrollCode(action), v);
                },
                Qt::QueuedConnection);
        }
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, [hwnd, s] {
        WindowData* x = Find(hwnd);
        if (!x)
            return;
        SendScroll(x, SB_THUMBPOSITION, s->sliderPosition());
        // The parent's handler may have destroyed the window during the first message.
        if ((x = Find(hwnd)) != nullptr)
            SendScroll(x, SB_ENDSCROLL, s->value());
    });
    // A click on a scroll bar leaves the focus where it was.
    s->setFocusPolicy(wd->kind == Kind::Trackbar ? Qt::StrongFocus : Qt::NoFocus);
    return s;
}

LRESULT SliderProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<SliderState>(wd->control);
    auto* s = qobject_cast<QAbstractSlider*>(wd->widget.data());
    *handled = true;
    if (!s)
        return 0;
    Guard g(st->programmatic);
    if (wd->kind == Kind::Trackbar) {
        switch (msg) {
        case TBM_GETPOS:
            return s->value();
        case TBM_SETPOS:
            s->setValue((int)l);
            return 0;
        case TBM_SETRANGE:
            // The casts to short keep the sign of a negative limit: the word 0xFFCE becomes -50,
            // not 65486. Qt also moves the value into the new range.
            s->setRange((short)LOWORD(l), (short)HIWORD(l));
            return 0;
        case TBM_SETRANGEMIN:
            s->setMinimum((int)l);
            return 0;
        case TBM_SETRANGEMAX:
            s->setMaximum((int)l);
            return 0;
        case TBM_GETRANGEMIN:
            return s->minimum();
        case TBM_GETRANGEMAX:
            return s->maximum();
        case TBM_SETTICFREQ:
            if (auto* sl = qobject_cast<QSlider*>(s))
                sl->setTickInterval((int)(INT_PTR)w);
            return 0;
        case TBM_SETPAGESIZE: {
            int old = s->pageStep();
            s->setPageStep((int)l);
            return old;
        }
        case TBM_GETPAGESIZE:
            return s->pageStep();
        case TBM_SETLINESIZE: {
            int old = s->singleStep();
            s->setSingleStep((int)l);
            return old;
        }
        case TBM_GETLINESIZE:
            return s->singleStep();
        // Leaves for the common end, which reports the message as not handled.
        default:
            break;
        }
    } else {
        switch (msg) {
        case SBM_GETPOS:
            return s->value();
        case SBM_SETPOS: {
            int old = s->value();
            // Qt bounds the value to the current range, so a range must be set before a position
            // outside the old one.
            s->setValue((int)(INT_PTR)w);
            return old;
        }
        case SBM_SETRANGE:
            s->setRange((int)(INT_PTR)w, (int)l);
            return 0;
        // Either pointer may be null, and that limit is then left out.
        case SBM_GETRANGE:
            if (w)
                *reinterpret_cast<int*>(w) = s->minimum();
            if (l)
                *reinterpret_cast<int*>(l) = s->maximum();
            return 0;
        default:
            break;
        }
    }
    *handled = false;
    return 0;
}

} // namespace platform::qt
