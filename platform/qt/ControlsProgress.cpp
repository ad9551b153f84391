// Progress bars over Qt (QProgressBar): range, position, step and colours.

#include <QProgressBar>

#include <algorithm>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

// Holds a progress bar's range, position and step, and mirrors them to a QProgressBar:
// ProgressProc changes the numbers, then ShowProgress pushes them to the widget. The numbers here
// are the ones replies are made from, so messages work even while there is no widget. After each
// change of range or position the position is clamped into the range.
struct ProgressState {
    int lower = 0, upper = 100, pos = 0, step = 10;
};

void ShowProgress(WindowData* wd, ProgressState* st)
{
    auto* pb = qobject_cast<QProgressBar*>(wd->widget.data());
    if (!pb)
        return;
    if (st->upper > st->lower) {
        pb->setRange(st->lower, st->upper);
        pb->setValue(st->pos);
    } else {
        // An empty or inverted range can't be passed on: Qt shows a bar with the range 0 to 0 as a
        // moving busy indicator. The range 0 to 1 at 0 draws an empty bar instead.
        pb->setRange(0, 1);
        pb->setValue(0);
    }
}

} // namespace

QWidget* MakeProgressWidget(WindowData* wd, QWidget* parent)
{
    auto* pb = new QProgressBar(parent);
    pb->setTextVisible(false);
    pb->setOrientation((wd->style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    auto st = std::make_shared<ProgressState>();
    wd->control = st;
    // Must agree with the defaults in ProgressState, as ShowProgress has not run yet.
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setFocusPolicy(Qt::NoFocus);
    return pb;
}

LRESULT ProgressProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<ProgressState>(wd->control);
    *handled = true;
    // The limits are stored as sent, even inverted, and std::clamp requires its low bound not to
    // exceed its high one, hence the min and max.
    auto clamp = [&](int v) { return std::clamp(v, std::min(st->lower, st->upper), std::max(st->lower, st->upper)); };
    switch (msg) {
    case PBM_SETRANGE: {
        // Packed before the limits are overwritten, with 16 bits for each.
        const LRESULT old = MAKELONG(st->lower, st->upper);
        st->lower = (int)LOWORD(l);
        st->upper = (int)HIWORD(l);
        st->pos = clamp(st->pos);
        ShowProgress(wd, st.get());
        return old;
    }
    case PBM_SETRANGE32: {
        // The reply has room for just the low 16 bits of each limit: an old upper limit of 100000
        // comes back as 34464.
        const LRESULT old = MAKELONG(st->lower, st->upper);
        st->lower = (int)(INT_PTR)w;
        st->upper = (int)l;
        st->pos = clamp(st->pos);
        ShowProgress(wd, st.get());
        return old;
    }
    case PBM_GETRANGE: {
        struct PBRANGE {
            int iLow, iHigh;
        };
        // The structure is optional; the return value gives one limit either way, the lower where
        // `w` is not 0.
        if (auto* r = reinterpret_cast<PBRANGE*>(l)) {
            r->iLow = st->lower;
            r->iHigh = st->upper;
        }
        return w ? st->lower : st->upper;
    }
    case PBM_SETPOS: {
        const int old = st->pos;
        st->pos = clamp((int)(INT_PTR)w);
        ShowProgress(wd, st.get());
        return old;
    }
    case PBM_DELTAPOS: {
        const int old = st->pos;
        st->pos = clamp(st->pos + (int)(INT_PTR)w);
        ShowProgress(wd, st.get());
        return old;
    }
    case PBM_SETSTEP: {
        const int old = st->step;
        st->step = (int)(INT_PTR)w;
        return old;
    }
    case PBM_STEPIT: {
        const int old = st->pos;
        // With the range 0 to 100 and step 10, position 90 goes to 100 and stays full until the
        // next step, which makes 110 and so 10. A negative step doesn't wrap: the clamp stops it
        // at the lower limit.
        int np = st->pos + st->step;
        if (np > st->upper)
            np = st->lower + (np - st->upper); // starts over from the beginning, as the platform's bar does
        st->pos = clamp(np);
        ShowProgress(wd, st.get());
        return old;
    }
    case PBM_GETPOS:
        return st->pos;
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
        if (wd->widget) {
            QPalette pal = wd->widget->palette();
            // Qt's styles commonly draw the filled part in Highlight and the ground in Base. The
            // reply is CLR_INVALID whatever colour was set before.
            pal.setColor(msg == PBM_SETBARCOLOR ? QPalette::Highlight : QPalette::Base, Q((COLORREF)l));
            wd->widget->setPalette(pal);
        }
        return (LRESULT)CLR_INVALID;
    }
    default:
        *handled = false;
        return 0;
    }
}

} // namespace platform::qt
