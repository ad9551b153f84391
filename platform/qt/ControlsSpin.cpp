// Spin buttons (up-down controls) over Qt: the two arrows, the range and position, the buddy edit that shows the
// position, and the notifications of a step.

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

// Implements the spin button: a press on an arrow becomes a step of 1, which SpinStep offers to
// the parent, applies within the range, shows in the buddy and reports as scroll messages. The
// position is held twice when UDS_SETBUDDYINT is set, here and as the buddy's text, and the text
// wins: ReadBuddy runs before the position is used, and ShowBuddy writes it back after a change.
// The buddy is kept as a bare handle and looked up before use, since that window can go first.
struct UpDownState {
    int lower = 100, upper = 0; ///< the platform's default range runs from 100 down to 0
    int pos = 0;
    HWND buddy = nullptr;
};

void SpinStep(HWND hwnd, int delta);

class UpDownWidget : public QWidget {
public:
    UpDownWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        WindowData* wd = Find(m_hwnd);
        if (!wd)
            return;
        QPainter p(this);
        const bool horz = (wd->style & UDS_HORZ) != 0;
        QRect a = horz ? QRect(0, 0, width() / 2, height()) : QRect(0, 0, width(), height() / 2);
        // The second half takes the odd pixel: a width of 17 gives 8 and 9. The hit test in
        // mousePressEvent splits at the same place.
        QRect b = horz ? QRect(width() / 2, 0, width() - width() / 2, height())
                       : QRect(0, height() / 2, width(), height() - height() / 2);
        for (int i = 0; i < 2; ++i) {
            QStyleOption opt;
            opt.initFrom(this);
            opt.rect = i == 0 ? a : b;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
            style()->drawPrimitive(horz ? (i == 0 ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight)
                                        : (i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown),
                                   &opt, &p, this);
        }
    }
    void mousePressEvent(QMouseEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (!wd)
            return;
        const QPoint pt = ev->position().toPoint();
        const bool horz = (wd->style & UDS_HORZ) != 0;
        const bool first = horz ? pt.x() < width() / 2 : pt.y() < height() / 2;
        // The up (or left) arrow increases the position in the platform's sense: towards the range's upper end.
        SpinStep(m_hwnd, horz ? (first ? -1 : 1) : (first ? 1 : -1));
    }

private:
    HWND m_hwnd;
};

// Goes through WM_SETTEXT, so the buddy handles the new text as it would from any other sender.
void ShowBuddy(WindowData* wd, UpDownState* st)
{
    if (!(wd->style & UDS_SETBUDDYINT) || !Find(st->buddy))
        return;
    CString s;
    s.Format(L"%d", st->pos);
    ::SendMessage(st->buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.GetString()));
}

// Takes over a number the user typed. Separators are dropped, so "1,234" reads as 1234; an empty
// text or one with anything after the number, such as "12a", leaves the position alone. The result
// is not held to the range here: the callers that change the position do that.
void ReadBuddy(WindowData* wd, UpDownState* st)
{
    if (!(wd->style & UDS_SETBUDDYINT) || !Find(st->buddy))
        return;
    WindowData* b = Find(st->buddy);
    CString t = GetText(b);
    t.Remove(L',');
    t.Trim();
    wchar_t* end = nullptr;
    long v = wcstol_c(t, &end, 10);
    if (!t.IsEmpty() && end && *end == 0)
        st->pos = (int)v;
}

void SpinStep(HWND hwnd, int delta)
{
    WindowData* wd = Find(hwnd);
    if (!wd || !wd->widget || !wd->widget->isEnabled())
        return;
    auto st = std::static_pointer_cast<UpDownState>(wd->control);
    ReadBuddy(wd, st.get());
    // With the default range, 100 down to 0, an up arrow at 5 gives 4.
    if (st->lower > st->upper)
        delta = -delta; // an inverted range: up goes towards the smaller number
    NMUPDOWN nm{};
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = st->pos;
    nm.iDelta = delta;
    // The parent sees the step before it happens: a nonzero answer refuses it, and a changed
    // iDelta replaces it, which is why the code below adds nm.iDelta and not `delta`.
    if (NotifyParent(wd, &nm.hdr))
        return;
    // The notification may have destroyed the window. `st` stays valid regardless, as it shares
    // ownership of the state.
    wd = Find(hwnd);
    if (!wd)
        return;
    // Read after the notification, so a range the parent has just set already applies.
    const int lo = std::min(st->lower, st->upper), hi = std::max(st->lower, st->upper);
    int np = st->pos + nm.iDelta;
    // Wrapping lands on the other limit and drops the excess: in 0 to 100, a step of 5 from 98
    // gives 0, not 2. Without UDS_WRAP it stops at 100. A typed 250 is brought back in the same
    // way.
    if (np > hi)
        np = (wd->style & UDS_WRAP) ? lo : hi;
    if (np < lo)
        np = (wd->style & UDS_WRAP) ? hi : lo;
    st->pos = np;
    // The buddy is updated before the scroll messages, so a parent that reads it in its handler
    // finds the new number.
    ShowBuddy(wd, st.get());
    if (wd->parent)
        ::SendMessage(wd->parent, (wd->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                      MAKEWPARAM(SB_THUMBPOSITION, (WORD)np), reinterpret_cast<LPARAM>(hwnd));
    if ((wd = Find(hwnd)) != nullptr && wd->parent)
        ::SendMessage(wd->parent, (wd->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, (WORD)np),
                      reinterpret_cast<LPARAM>(hwnd));
}

} // namespace

QWidget* MakeUpDownWidget(WindowData* wd, QWidget* parent)
{
    const HWND hwnd = wd->hwnd;
    auto* ud = new UpDownWidget(hwnd, parent);
    auto st = std::make_shared<UpDownState>();
    wd->control = st;
    ud->setFocusPolicy(Qt::NoFocus);
    // The buddy is the sibling just before this control in the parent's list, so creation order
    // matters. Where the control is not in the list yet, the last child is that sibling; a control
    // that comes first gets none.
    if (wd->style & UDS_AUTOBUDDY) {
        auto sib = ChildrenOf(wd->parent);
        auto it = std::find(sib.begin(), sib.end(), hwnd);
        if (it != sib.begin() && it != sib.end())
            st->buddy = *(it - 1);
        else if (!sib.empty() && it == sib.end())
            st->buddy = sib.back();
    }
    return ud;
}

LRESULT UpDownProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<UpDownState>(wd->control);
    *handled = true;
    switch (msg) {
    case UDM_SETRANGE:
        // The upper limit is in the low word and the lower in the high word, both signed. The
        // position is not adjusted until it is next set or stepped.
        st->upper = (short)LOWORD(l);
        st->lower = (short)HIWORD(l);
        return 0;
    case UDM_SETRANGE32:
        st->lower = (int)(INT_PTR)w;
        st->upper = (int)l;
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(st->upper, st->lower);
    case UDM_GETRANGE32:
        if (w)
            *reinterpret_cast<int*>(w) = st->lower;
        if (l)
            *reinterpret_cast<int*>(l) = st->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        // Makes the reply the number the buddy showed, including one typed since the last step.
        ReadBuddy(wd, st.get());
        const int old = st->pos;
        const int v = msg == UDM_SETPOS ? (short)LOWORD(l) : (int)l;
        st->pos = std::clamp(v, std::min(st->lower, st->upper), std::max(st->lower, st->upper));
        ShowBuddy(wd, st.get());
        return old;
    }
    case UDM_GETPOS:
        ReadBuddy(wd, st.get());
        // Carries the low 16 bits with a zero high word: -1 comes back as 65535, so the caller
        // must cast to short or use UDM_GETPOS32.
        return MAKELONG(st->pos, 0);
    case UDM_GETPOS32:
        ReadBuddy(wd, st.get());
        if (l)
            *reinterpret_cast<BOOL*>(l) = FALSE;
        return st->pos;
    case UDM_SETBUDDY: {
        HWND old = st->buddy;
        st->buddy = reinterpret_cast<HWND>(w);
        // The new buddy shows the position at once, without waiting for a step.
        ShowBuddy(wd, st.get());
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        // A buddy that has been destroyed is reported as none, though its handle is still stored.
        return reinterpret_cast<LRESULT>(Find(st->buddy) ? st->buddy : nullptr);
    default:
        *handled = false;
        return 0;
    }
}

// Gives other files access to SpinStep, which has internal linkage; the step is refused for a
// disabled control here too.
void SpinStepPublic(HWND hwnd, int delta)
{
    SpinStep(hwnd, delta);
}

} // namespace platform::qt
