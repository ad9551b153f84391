// Buttons over Qt: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons; their painting, the
// click with its automatic check states, and their messages.

#include <QAbstractButton>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

// Runs the button control on one Qt widget class whose look and behaviour follow the type bits of
// the window style, read afresh at each use so that a style change takes effect at once. The check
// and pushed states live in a ButtonState hung on the window's data, which the painting, the click
// and the message procedure share. A user's click arrives through the Qt signal and a programmed
// one through BM_CLICK; both end in the same function, which changes the state first and then
// notifies the parent. The widget keeps only the window handle and looks the data up when needed,
// as the window may be gone by then.
UINT ButtonType(const WindowData* wd)
{
    return wd->style & BS_TYPEMASK;
}
bool IsCheckType(UINT t)
{
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(UINT t)
{
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// The state must exist before the widget paints or receives a message, since neither path tests it
// for null. `pushed` is the look set by BM_SETSTATE and is separate from Qt's own isDown(); the
// button appears pressed when either is true.
struct ButtonState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

class ButtonWidget : public QAbstractButton {
public:
    ButtonWidget(HWND hwnd, QWidget* parent) : QAbstractButton(parent), m_hwnd(hwnd) {}
    // Returns the present size, so the hint does not pull the button towards a size computed from
    // its caption.
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (!wd)
            return;
        auto st = std::static_pointer_cast<ButtonState>(wd->control);
        const UINT type = ButtonType(wd);
        // The order of these tests matters. Owner drawing and a paint handler of the window come
        // first and replace the standard look entirely; both must be settled before the QPainter
        // below is opened on the widget.
        if (type == BS_OWNERDRAW) {
            PaintOwnerDrawn(wd, st.get(), ev->rect());
            return;
        }
        if (HasPaintHandler(wd)) {
            PaintSurfaceWindow(wd, this, ev->rect());
            return;
        }
        QPainter p(this);
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.text = text();
        opt.state |= isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
        // Focus is taken from the platform layer's own record in addition to what initFrom read
        // from Qt.
        if (FocusWindow() == m_hwnd)
            opt.state |= QStyle::State_HasFocus;
        if (type == BS_GROUPBOX) {
            QColor txt, back;
            bool transparent = false;
            const bool answered = QueryControlColors(wd, WM_CTLCOLORSTATIC, &txt, &back, &transparent);
            // `back` is valid only when the parent answered with a solid brush; otherwise the
            // caption gap is filled with the palette's window colour.
            const QColor fill = answered && !transparent ? back : palette().window().color();
            if (answered && !transparent)
                p.fillRect(rect(), back);
            const QFontMetrics fm(font());
            // The frame's top edge runs through the middle of the caption line. With a font height
            // of 16 it lies at y = 8, and in a box 100 high the rectangle is 91 high, which puts
            // the bottom edge on the last row, 99.
            const int top = fm.height() / 2;
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
            // The caption is measured and drawn only where it is repainted: a field inside the box that repaints one
            // line repaints the box behind that line, not its caption (a band with room for glyphs past the line).
            if (!text().isEmpty() && ev->rect().intersects(QRect(0, -fm.height(), width(), 3 * fm.height()))) {
                const QString t = text();
                const int tw = fm.horizontalAdvance(t) + 4;
                // Filled after the frame is drawn, to break the line behind the caption. The 4
                // extra pixels leave 2 on each side: a text 100 wide starts at x = 8 and ends at
                // 108, the gap runs from 6 to 110.
                p.fillRect(QRect(6, 0, tw, fm.height()), fill);
                p.setPen(answered && isEnabled() ? txt : palette().color(QPalette::WindowText));
                p.drawText(QRect(8, 0, tw, fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, t);
            }
            return;
        }
        // With BS_PUSHLIKE a check box or radio button skips this block and is drawn as a push
        // button, where being checked shows as sunken.
        if ((IsCheckType(type) || IsRadioType(type)) && !(wd->style & BS_PUSHLIKE)) {
            QColor txt, back;
            bool transparent = false;
            if (QueryControlColors(wd, WM_CTLCOLORSTATIC, &txt, &back, &transparent)) {
                if (!transparent)
                    p.fillRect(rect(), back);
                // The parent's text colour for the enabled look; a disabled box keeps the greyed text.
                for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
                    opt.palette.setColor(g, QPalette::WindowText, txt);
                    opt.palette.setColor(g, QPalette::ButtonText, txt);
                }
            }
            opt.state |= st->check == BST_CHECKED         ? QStyle::State_On
                         : st->check == BST_INDETERMINATE ? QStyle::State_NoChange
                                                          : QStyle::State_Off;
            if (isDown() || st->pushed)
                opt.state |= QStyle::State_Sunken;
            style()->drawControl(IsRadioType(type) ? QStyle::CE_RadioButton : QStyle::CE_CheckBox, &opt, &p, this);
            return;
        }
        // Push buttons (and push-like check boxes).
        opt.state |= (isDown() || st->pushed || ((wd->style & BS_PUSHLIKE) && st->check == BST_CHECKED))
                         ? QStyle::State_Sunken
                         : QStyle::State_Raised;
        if (type == BS_DEFPUSHBUTTON)
            opt.features |= QStyleOptionButton::DefaultButton;
        if (st->icon) {
            QImage img = IconImage(st->icon);
            opt.icon = QIcon(QPixmap::fromImage(img));
            opt.iconSize = img.size();
        }
        if ((wd->style & BS_MULTILINE) && !st->icon) {
            // The caption wraps at word breaks onto as many lines as it needs, centred as a block.
            style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
            QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
            // The style shifts the contents of a pressed button; as the caption is drawn by hand
            // here, the shift has to be added by hand too.
            if (opt.state & QStyle::State_Sunken)
                area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                               style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
            p.setFont(font());
            p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
            p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
            if (opt.state & QStyle::State_HasFocus) {
                QStyleOptionFocusRect focus;
                // Copies just the common base fields (state, palette, rectangle) and leaves the
                // option's own type as a focus rectangle, which the style checks.
                focus.QStyleOption::operator=(opt);
                focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &opt, this);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
            }
            return;
        }
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    }

    // Lets the parent draw the button into an off-screen surface and then copies the result to the
    // widget. The parent is always asked for the entire button (ODA_DRAWENTIRE), while only the
    // dirty part is copied.
    void PaintOwnerDrawn(WindowData* wd, ButtonState* st, const QRect& dirty)
    {
        const HWND hwnd = m_hwnd;
        // Surface and widget must have the same size, because rcItem is given in widget
        // coordinates.
        if (wd->surface.Width() != width() || wd->surface.Height() != height())
            wd->surface.Resize(width(), height());
        wd->inPaint = true;
        wd->needsPaint = false;
        HDC hdc = OpenSurfaceDC(&wd->surface);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = (UINT)wd->id;
        dis.itemAction = ODA_DRAWENTIRE;
        if (isDown() || st->pushed)
            dis.itemState |= ODS_SELECTED;
        if (FocusWindow() == hwnd)
            dis.itemState |= ODS_FOCUS;
        if (!isEnabled())
            dis.itemState |= ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = RECT{0, 0, width(), height()};
        if (wd->parent)
            ::SendMessage(wd->parent, WM_DRAWITEM, (WPARAM)wd->id, reinterpret_cast<LPARAM>(&dis));
        CloseSurfaceDC(hdc);
        // The parent's handler may have destroyed the button, so the data is fetched again before
        // the flag is reset and the surface is painted.
        wd = Find(hwnd);
        if (!wd)
            return;
        wd->inPaint = false;
        QPainter p(this);
        wd->surface.Paint(p, dirty);
    }

private:
    HWND m_hwnd;
};

// Applies the automatic check change and then sends BN_CLICKED. The plain types (BS_CHECKBOX,
// BS_3STATE, BS_RADIOBUTTON) keep their state, as the program sets it itself in reply to the
// notification.
void ButtonClicked(HWND hwnd)
{
    WindowData* wd = Find(hwnd);
    if (!wd)
        return;
    auto st = std::static_pointer_cast<ButtonState>(wd->control);
    const UINT type = ButtonType(wd);
    if (type == BS_AUTOCHECKBOX) {
        st->check = st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    } else if (type == BS_AUTO3STATE) {
        // Runs through unchecked 0, checked 1, indeterminate 2 and back to 0.
        st->check = (st->check + 1) % 3;
    } else if (type == BS_AUTORADIOBUTTON) {
        // The radio buttons of the group (from a WS_GROUP control up to the next one) lose their check.
        auto sib = ChildrenOf(wd->parent);
        auto it = std::find(sib.begin(), sib.end(), hwnd);
        if (it != sib.end()) {
            // Searches back to the control that opens the group and forward to the next opener,
            // which is excluded. With siblings A (WS_GROUP), B, C, D (WS_GROUP), a click on C
            // covers A to C. Other kinds of control in that range are passed over.
            auto start = it;
            while (start != sib.begin() && !(Find(*start)->style & WS_GROUP))
                --start;
            auto end = it + 1;
            while (end != sib.end() && !(Find(*end)->style & WS_GROUP))
                ++end;
            for (auto j = start; j != end; ++j) {
                WindowData* o = Find(*j);
                if (o && o != wd && o->kind == Kind::Button && IsRadioType(ButtonType(o))) {
                    std::static_pointer_cast<ButtonState>(o->control)->check = BST_UNCHECKED;
                    if (o->widget)
                        o->widget->update();
                }
            }
        }
        st->check = BST_CHECKED;
    }
    if (wd->widget)
        wd->widget->update();
    // Sent last, so that a handler asking for the check already gets the new one. `wd` must not be
    // used after this, since the handler may close the window.
    NotifyCommand(wd, BN_CLICKED);
}

} // namespace

QWidget* MakeButtonWidget(WindowData* wd, QWidget* parent, const CString& text)
{
    const HWND hwnd = wd->hwnd;
    auto* b = new ButtonWidget(hwnd, parent);
    wd->control = std::make_shared<ButtonState>();
    b->setText(ToQString(text));
    b->setAutoRepeat(false);
    // The lambda captures the handle and not `wd`, so a click arriving late finds no window and
    // does nothing.
    QObject::connect(b, &QAbstractButton::clicked, [hwnd] { ButtonClicked(hwnd); });
    return b;
}

// Needs an existing widget; ApplyStyle tests that before it calls here. A group box lets the mouse
// through, so that controls it overlaps can be clicked, and takes no focus.
void ApplyButtonStyle(WindowData* wd)
{
    QWidget* w = wd->widget;
    const UINT t = ButtonType(wd);
    w->setAttribute(Qt::WA_TransparentForMouseEvents, t == BS_GROUPBOX);
    w->setFocusPolicy(t == BS_GROUPBOX ? Qt::NoFocus : Qt::StrongFocus);
    w->update();
}

LRESULT ButtonProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<ButtonState>(wd->control);
    const UINT type = ButtonType(wd);
    *handled = true;
    switch (msg) {
    case BM_GETCHECK:
        return (IsCheckType(type) || IsRadioType(type) || type == BS_OWNERDRAW) ? st->check : 0;
    case BM_SETCHECK:
        if (IsCheckType(type) || IsRadioType(type)) {
            int v = (int)w;
            // A two-state button has no third state, so 2 becomes checked on a BS_AUTOCHECKBOX but
            // stays 2 on a BS_AUTO3STATE.
            if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                v = BST_CHECKED;
            st->check = v > 2 ? BST_CHECKED : v;
            if (wd->widget)
                wd->widget->update();
        }
        return 0;
    case BM_GETSTATE: {
        // The check occupies the low bits and the flags are added above it: a checked button with
        // the focus gives 1 | 8 = 9.
        LRESULT r = st->check;
        if (st->pushed || (wd->widget && static_cast<QAbstractButton*>(wd->widget.data())->isDown()))
            r |= BST_PUSHED;
        if (FocusWindow() == wd->hwnd)
            r |= BST_FOCUS;
        return r;
    }
    case BM_SETSTATE:
        st->pushed = w != 0;
        if (wd->widget)
            wd->widget->update();
        return 0;
    case BM_SETSTYLE:
        // Only the low word, which holds the button's own style bits, is replaced; the window
        // styles above it stay. With 0x50010003 and a new style of 0 the result is 0x50010000.
        wd->style = (wd->style & 0xFFFF0000u) | (LOWORD(w) & 0xFFFFu);
        ApplyStyle(wd);
        if (l && wd->widget)
            wd->widget->update();
        return 0;
    case WM_LBUTTONUP:
        // Lifting the pen ends the pushed look, whoever set it (BM_SETSTATE included); the click itself follows
        // in the widget's own handling.
        if (st->pushed) {
            st->pushed = false;
            if (wd->widget)
                wd->widget->update();
        }
        *handled = false;
        return 0;
    case BM_CLICK:
        // Goes straight to the click function, without a pressed look in between. A disabled
        // button, or one without a widget, ignores the message.
        if (wd->widget && wd->widget->isEnabled())
            ButtonClicked(wd->hwnd);
        return 0;
    case BM_SETIMAGE:
        return SetImage(wd, *st, w, l);
    case BM_GETIMAGE:
        return GetImage(*st, w);
    case WM_GETDLGCODE:
        if (IsRadioType(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        // Owner-drawn buttons answer like ordinary push buttons, which tells the dialog code that
        // they can become the default button.
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        return DLGC_BUTTON;
    case WM_SETFOCUS:
        if (wd->style & BS_NOTIFY)
            NotifyCommand(wd, BN_SETFOCUS);
        if (wd->widget)
            wd->widget->update();
        return 0;
    case WM_KILLFOCUS:
        if (wd->style & BS_NOTIFY)
            NotifyCommand(wd, BN_KILLFOCUS);
        if (wd->widget)
            wd->widget->update();
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

} // namespace platform::qt
