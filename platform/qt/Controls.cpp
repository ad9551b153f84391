// The common controls over Qt widgets: their widgets, their messages (each kind's default procedure) and the
// notifications that what a user does sends to the parent.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextBlock>

#include <algorithm>
#include <type_traits>

#include "platform/Controls.h"
#include "platform/qt/WindowBackend.h"

namespace platform::qt {

QWidget* MakeListViewWidget(WindowData* wd, QWidget* parent);
void ApplyListViewStyle(WindowData* wd);
LRESULT ListViewDefProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled);
CString ListViewText(WindowData* wd);

namespace {

// ---- Helpers
// -------------------------------------------------------------------------------------------------------------

struct Guard {
    int& n;
    explicit Guard(int& c) : n(c) { ++n; }
    ~Guard() { --n; }
};

bool HasPaintHandler(WindowData* wd)
{
    return wd->pWnd && wd->pWnd->FindMessageEntry(WM_PAINT, 0, 0) != nullptr;
}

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

QColor Q(COLORREF c)
{
    return ToQColor(c);
}

// BM_SETIMAGE and STM_SETIMAGE of a button or a static (a state with `icon` and `bitmap`): stores the icon (w =
// IMAGE_ICON) or the bitmap at `l`, which stays the caller's, and repaints. Returns the handle it replaces.
template <class State> LRESULT SetImage(WindowData* wd, State& st, WPARAM w, LPARAM l)
{
    LRESULT old;
    if (w == IMAGE_ICON) {
        old = reinterpret_cast<LRESULT>(st.icon);
        st.icon = reinterpret_cast<HICON>(l);
    } else {
        old = reinterpret_cast<LRESULT>(st.bitmap);
        st.bitmap = reinterpret_cast<HBITMAP>(l);
    }
    if (wd->widget)
        wd->widget->update();
    return old;
}

// BM_GETIMAGE and STM_GETIMAGE: the icon (w = IMAGE_ICON) or the bitmap handle.
template <class State> LRESULT GetImage(const State& st, WPARAM w)
{
    return w == IMAGE_ICON ? reinterpret_cast<LRESULT>(st.icon) : reinterpret_cast<LRESULT>(st.bitmap);
}

// ---- Buttons
// -------------------------------------------------------------------------------------------------------------

struct ButtonState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

class ButtonWidget : public QAbstractButton {
public:
    ButtonWidget(HWND hwnd, QWidget* parent) : QAbstractButton(parent), m_hwnd(hwnd) {}
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (!wd)
            return;
        auto st = std::static_pointer_cast<ButtonState>(wd->control);
        const UINT type = ButtonType(wd);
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
        if (FocusWindow() == m_hwnd)
            opt.state |= QStyle::State_HasFocus;
        if (type == BS_GROUPBOX) {
            QColor txt, back;
            bool transparent = false;
            const bool answered = QueryControlColors(wd, WM_CTLCOLORSTATIC, &txt, &back, &transparent);
            const QColor fill = answered && !transparent ? back : palette().window().color();
            if (answered && !transparent)
                p.fillRect(rect(), back);
            const QFontMetrics fm(font());
            const int top = fm.height() / 2;
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
            if (!text().isEmpty()) {
                const QString t = text();
                const int tw = fm.horizontalAdvance(t) + 4;
                p.fillRect(QRect(6, 0, tw, fm.height()), fill);
                p.setPen(answered && isEnabled() ? txt : palette().color(QPalette::WindowText));
                p.drawText(QRect(8, 0, tw, fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, t);
            }
            return;
        }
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
            if (opt.state & QStyle::State_Sunken)
                area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                               style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
            p.setFont(font());
            p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
            p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
            if (opt.state & QStyle::State_HasFocus) {
                QStyleOptionFocusRect focus;
                focus.QStyleOption::operator=(opt);
                focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &opt, this);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
            }
            return;
        }
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    }

    void PaintOwnerDrawn(WindowData* wd, ButtonState* st, const QRect& dirty)
    {
        const HWND hwnd = m_hwnd;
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
        st->check = (st->check + 1) % 3;
    } else if (type == BS_AUTORADIOBUTTON) {
        // The radio buttons of the group (from a WS_GROUP control up to the next one) lose their check.
        auto sib = ChildrenOf(wd->parent);
        auto it = std::find(sib.begin(), sib.end(), hwnd);
        if (it != sib.end()) {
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
    NotifyCommand(wd, BN_CLICKED);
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
            if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                v = BST_CHECKED;
            st->check = v > 2 ? BST_CHECKED : v;
            if (wd->widget)
                wd->widget->update();
        }
        return 0;
    case BM_GETSTATE: {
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

// ---- Edits
// ---------------------------------------------------------------------------------------------------------------

struct EditState {
    int programmatic = 0;
    bool multiline = false;
    int limit = 0;
};

template <class Base> class ColorEdit : public Base {
public:
    ColorEdit(HWND hwnd, QWidget* parent) : Base(parent), m_hwnd(hwnd) {}

protected:
    void paintEvent(QPaintEvent* ev) override
    {
        if (WindowData* wd = Find(m_hwnd)) {
            QColor text, back;
            bool transparent = false;
            const bool readOnly = (wd->style & ES_READONLY) || !this->isEnabled();
            const bool answered =
                QueryControlColors(wd, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, &text, &back, &transparent);
            QPalette pal = this->palette();
            QPalette want = pal;
            if (answered) {
                want.setColor(QPalette::Text, text);
                if (!transparent) {
                    want.setColor(QPalette::Base, back);
                    want.setColor(QPalette::Window, back);
                }
            } else {
                want.setColor(QPalette::Base, readOnly ? Q(GetSysColor(COLOR_BTNFACE)) : Q(GetSysColor(COLOR_WINDOW)));
                want.setColor(QPalette::Text, Q(GetSysColor(COLOR_WINDOWTEXT)));
            }
            if (want != pal)
                this->setPalette(want);
        }
        Base::paintEvent(ev);
    }

    // The text limit (EM_LIMITTEXT) stops typing only; the program may still set a longer text, as on the handheld.
    void keyPressEvent(QKeyEvent* ev) override
    {
        if constexpr (std::is_same_v<Base, QLineEdit>) {
            WindowData* wd = Find(m_hwnd);
            auto st = wd ? std::static_pointer_cast<EditState>(wd->control) : nullptr;
            const QString t = ev->text();
            if (st && st->limit > 0 && !t.isEmpty() && t.at(0).isPrint()) {
                const int after = (int)this->text().size() - (int)this->selectedText().size() + (int)t.size();
                if (after > st->limit) {
                    ev->accept();
                    NotifyCommand(wd, EN_MAXTEXT);
                    return;
                }
            }
        }
        Base::keyPressEvent(ev);
    }

private:
    HWND m_hwnd;
};

QLineEdit* LineEditOf(WindowData* wd)
{
    return qobject_cast<QLineEdit*>(wd->widget.data());
}
QPlainTextEdit* TextEditOf(WindowData* wd)
{
    return qobject_cast<QPlainTextEdit*>(wd->widget.data());
}

LRESULT EditProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<EditState>(wd->control);
    QLineEdit* le = LineEditOf(wd);
    QPlainTextEdit* te = TextEditOf(wd);
    *handled = true;
    switch (msg) {
    case EM_SETSEL: {
        const int len = GetText(wd).GetLength();
        int a = (int)(INT_PTR)w, b = (int)(INT_PTR)l;
        if (a == -1) {
            if (le)
                le->deselect();
            else if (te) {
                QTextCursor c = te->textCursor();
                c.clearSelection();
                te->setTextCursor(c);
            }
            return 0;
        }
        if (b < 0 || b > len)
            b = len;
        a = std::clamp(a, 0, len);
        if (le)
            le->setSelection(a, b - a);
        else if (te) {
            QTextCursor c = te->textCursor();
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            te->setTextCursor(c);
        }
        return 0;
    }
    case EM_GETSEL: {
        int a = 0, b = 0;
        if (le) {
            if (le->hasSelectedText()) {
                a = le->selectionStart();
                b = a + (int)le->selectedText().size();
            } else
                a = b = le->cursorPosition();
        } else if (te) {
            a = te->textCursor().selectionStart();
            b = te->textCursor().selectionEnd();
        }
        if (w)
            *reinterpret_cast<DWORD*>(w) = (DWORD)a;
        if (l)
            *reinterpret_cast<DWORD*>(l) = (DWORD)b;
        return MAKELONG(a, b);
    }
    case EM_REPLACESEL: {
        const QString t = ToQString(CString(reinterpret_cast<LPCTSTR>(l)));
        if (le)
            le->insert(t);
        else if (te)
            te->insertPlainText(t);
        return 0;
    }
    case EM_LIMITTEXT:
        st->limit = (int)w;
        return 0;
    case EM_GETLIMITTEXT:
        return st->limit ? st->limit : 30000;
    case EM_SETREADONLY:
        if (w)
            wd->style |= ES_READONLY;
        else
            wd->style &= ~ES_READONLY;
        ApplyStyle(wd);
        return TRUE;
    case EM_GETLINECOUNT:
        return te ? std::max(1, te->document()->blockCount()) : 1;
    case EM_LINEINDEX: {
        if (!te)
            return (INT_PTR)w <= 0 ? 0 : -1;
        int line = (int)(INT_PTR)w;
        if (line < 0)
            line = te->textCursor().blockNumber();
        QTextBlock b = te->document()->findBlockByNumber(line);
        if (!b.isValid())
            return -1;
        return b.position() + line; // CR LF line ends count two characters
    }
    case EM_LINELENGTH: {
        if (!te)
            return GetText(wd).GetLength();
        const int pos = (int)(INT_PTR)w;
        QTextBlock b = pos < 0 ? te->textCursor().block() : te->document()->findBlock(pos);
        return b.isValid() ? b.length() - 1 : 0;
    }
    case EM_LINESCROLL:
        if (te)
            te->verticalScrollBar()->setValue(te->verticalScrollBar()->value() + (int)l);
        return TRUE;
    case EM_SCROLLCARET:
        if (te)
            te->ensureCursorVisible();
        return TRUE;
    case EM_GETMODIFY:
        return le ? le->isModified() : (te ? te->document()->isModified() : 0);
    case EM_SETMODIFY:
        if (le)
            le->setModified(w != 0);
        else if (te)
            te->document()->setModified(w != 0);
        return 0;
    case EM_SETPASSWORDCHAR:
        if (le)
            le->setEchoMode(w ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((wd->style & ES_MULTILINE) && (wd->style & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        NotifyCommand(wd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyCommand(wd, EN_KILLFOCUS);
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

// ---- Statics
// -------------------------------------------------------------------------------------------------------------

struct StaticState {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

class StaticWidget : public QWidget {
public:
    StaticWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd) {}
    QString m_text;

protected:
    void paintEvent(QPaintEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (!wd)
            return;
        if (HasPaintHandler(wd)) {
            PaintSurfaceWindow(wd, this, ev->rect());
            return;
        }
        auto st = std::static_pointer_cast<StaticState>(wd->control);
        const UINT type = wd->style & SS_TYPEMASK;
        QPainter p(this);
        QColor text, back;
        bool transparent = false;
        const bool answered = QueryControlColors(wd, WM_CTLCOLORSTATIC, &text, &back, &transparent);
        if (!Find(m_hwnd))
            return;
        if (answered && !transparent)
            p.fillRect(rect(), back);
        else if (!answered)
            p.fillRect(rect(), Q(GetSysColor(COLOR_BTNFACE)));
        switch (type) {
        case SS_BLACKRECT:
            p.fillRect(rect(), Qt::black);
            return;
        case SS_GRAYRECT:
            p.fillRect(rect(), Qt::gray);
            return;
        case SS_WHITERECT:
            p.fillRect(rect(), Qt::white);
            return;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
        case SS_ETCHEDFRAME:
            p.setPen(type == SS_BLACKFRAME ? Qt::black : type == SS_WHITEFRAME ? Qt::white : Qt::gray);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
            return;
        case SS_ETCHEDHORZ:
            p.setPen(Qt::gray);
            p.drawLine(0, 0, width() - 1, 0);
            p.setPen(Qt::white);
            p.drawLine(0, 1, width() - 1, 1);
            return;
        case SS_ETCHEDVERT:
            p.setPen(Qt::gray);
            p.drawLine(0, 0, 0, height() - 1);
            return;
        case SS_ICON:
            if (st->icon)
                p.drawImage(QPoint(0, 0), IconImage(st->icon));
            return;
        case SS_BITMAP:
            if (st->bitmap) {
                // Drawn through a context, so the bitmap's pixels come out as the painting layer keeps them.
                const HWND h = m_hwnd;
                wd->inPaint = true;
                HDC hdc = OpenSurfaceDC(&wd->surface);
                if (wd->surface.Width() != width() || wd->surface.Height() != height())
                    wd->surface.Resize(width(), height());
                CDC* dc = CDC::FromHandle(hdc);
                CDC mem;
                BITMAP bm{};
                if (dc && mem.CreateCompatibleDC(dc) && GetObject(st->bitmap, sizeof(bm), &bm)) {
                    CBitmap* old = mem.SelectObject(CBitmap::FromHandle(st->bitmap));
                    dc->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
                    mem.SelectObject(old);
                }
                CloseSurfaceDC(hdc);
                if ((wd = Find(h)) != nullptr) {
                    wd->inPaint = false;
                    wd->surface.Paint(
                        p, QRect(0, 0, std::min<int>(bm.bmWidth, width()), std::min<int>(bm.bmHeight, height())));
                }
            }
            return;
        default:
            break;
        }
        int flags = Qt::TextShowMnemonic;
        if (wd->style & SS_NOPREFIX)
            flags = 0;
        if (type == SS_CENTER)
            flags |= Qt::AlignHCenter;
        else if (type == SS_RIGHT)
            flags |= Qt::AlignRight;
        else
            flags |= Qt::AlignLeft;
        if (wd->style & SS_CENTERIMAGE)
            flags |= Qt::AlignVCenter;
        else
            flags |= Qt::AlignTop;
        if (type != SS_LEFTNOWORDWRAP)
            flags |= Qt::TextWordWrap;
        p.setFont(font());
        // A disabled static is greyed whatever colour its parent gives it.
        p.setPen(!isEnabled() ? QColor(Qt::gray) : answered ? text : Q(GetSysColor(COLOR_WINDOWTEXT)));
        QString t = m_text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.remove(QChar('\r'));
        p.drawText(rect(), flags, t);
        if (wd->style & (SS_SUNKEN | WS_BORDER)) {
            p.setPen(Qt::gray);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

    void mouseReleaseEvent(QMouseEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (wd && (wd->style & SS_NOTIFY) && rect().contains(ev->position().toPoint()))
            NotifyCommand(wd, STN_CLICKED);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        WindowData* wd = Find(m_hwnd);
        if (wd && (wd->style & SS_NOTIFY))
            NotifyCommand(wd, STN_DBLCLK);
    }

private:
    HWND m_hwnd;
};

LRESULT StaticProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<StaticState>(wd->control);
    *handled = true;
    switch (msg) {
    case STM_SETICON: {
        HICON old = st->icon;
        st->icon = reinterpret_cast<HICON>(w);
        if (wd->widget)
            wd->widget->update();
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(st->icon);
    case STM_SETIMAGE:
        return SetImage(wd, *st, w, l);
    case STM_GETIMAGE:
        return GetImage(*st, w);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        *handled = false;
        return 0;
    }
}

// ---- Combo boxes
// ------------------------------------------------------------------------------------------------------------

struct ComboState {
    int programmatic = 0;
    int dropHeight = 0;
};

class ComboWidget : public QComboBox {
public:
    ComboWidget(HWND hwnd, QWidget* parent) : QComboBox(parent), m_hwnd(hwnd) {}
    void showPopup() override
    {
        if (WindowData* wd = Find(m_hwnd))
            NotifyCommand(wd, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (WindowData* wd = Find(m_hwnd))
            NotifyCommand(wd, CBN_CLOSEUP);
    }

private:
    HWND m_hwnd;
};

QComboBox* ComboOf(WindowData* wd)
{
    return qobject_cast<QComboBox*>(wd->widget.data());
}

// The entries of a combo box's or a list box's list, by index; both kinds share the list logic below.
using ItemTextFn = std::function<QString(int)>;

// Where a new entry goes in a list of `count` entries: for an add, at the end, or in case-blind order where the list
// is sorted; for an insert, at index `w` (-1 = the end). Returns -1 where the index asked for is past the end.
int InsertPosition(bool add, bool sorted, int count, WPARAM w, const QString& s, const ItemTextFn& text)
{
    if (add) {
        if (!sorted)
            return count;
        int i = 0;
        while (i < count && QString::compare(text(i), s, Qt::CaseInsensitive) <= 0)
            ++i;
        return i;
    }
    const int at = (int)(INT_PTR)w;
    if (at < 0)
        return count;
    return at > count ? -1 : at;
}

// The first entry after `startAfter` (wrapping round; out of range = from the top) whose text is the string at `l`
// (exact, case-blind) or starts with it. Returns -1 where none does.
int FindItem(bool exact, int count, WPARAM startAfter, LPARAM l, const ItemTextFn& text)
{
    if (count <= 0)
        return -1;
    const QString s = ToQString(CString(reinterpret_cast<LPCTSTR>(l)));
    const int after = (int)(INT_PTR)startAfter;
    const int start = (after < -1 || after >= count) ? 0 : after + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        if (exact ? QString::compare(text(i), s, Qt::CaseInsensitive) == 0 : text(i).startsWith(s, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// Copies the text of entry `w` with its terminating 0 into the caller's buffer at `l` (none: only measures), as
// CB_GETLBTEXT and LB_GETTEXT do; the caller sized the buffer from the matching ..._GETTEXTLEN. Returns the length in
// characters, without the 0; -1 (CB_ERR, LB_ERR) where `w` is no entry.
LRESULT ItemTextReply(int count, WPARAM w, LPARAM l, const ItemTextFn& text)
{
    const int i = (int)(INT_PTR)w;
    if (i < 0 || i >= count)
        return -1;
    const std::wstring t = text(i).toStdWString();
    if (LPTSTR buf = reinterpret_cast<LPTSTR>(l)) {
        std::copy(t.begin(), t.end(), buf);
        buf[t.size()] = 0;
    }
    return (LRESULT)t.size();
}

// An entry's text asked of a combo or list box by its length message, then its text message; empty where the box has
// no such entry.
CString EntryText(const CWnd& box, UINT lenMsg, UINT textMsg, int nIndex)
{
    const int n = (int)box.SendMessage(lenMsg, (WPARAM)nIndex);
    if (n < 0)
        return CString();
    std::wstring buf((size_t)n + 1, L'\0');
    box.SendMessage(textMsg, (WPARAM)nIndex, reinterpret_cast<LPARAM>(buf.data()));
    return CString(buf.c_str(), n);
}

LRESULT ComboProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<ComboState>(wd->control);
    QComboBox* cb = ComboOf(wd);
    *handled = true;
    if (!cb)
        return CB_ERR;
    Guard g(st->programmatic);
    const int count = cb->count();
    auto itemText = [&](int i) { return cb->itemText(i); };
    switch (msg) {
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return cb->currentIndex();
    case CB_SETCURSEL: {
        const int i = (int)(INT_PTR)w;
        if (i < 0 || i >= count) {
            cb->setCurrentIndex(-1);
            if (cb->isEditable())
                cb->setEditText(QString());
            return CB_ERR;
        }
        cb->setCurrentIndex(i);
        return i;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const QString s = ToQString(CString(reinterpret_cast<LPCTSTR>(l)));
        const int at = InsertPosition(msg == CB_ADDSTRING, (wd->style & CBS_SORT) != 0, count, w, s, itemText);
        if (at < 0)
            return CB_ERR;
        const QString keep = cb->isEditable() ? cb->currentText() : QString();
        const int cur = cb->currentIndex();
        cb->insertItem(at, s, QVariant::fromValue<qulonglong>(0));
        if (cur < 0)
            cb->setCurrentIndex(-1); // adding entries selects nothing, as on the handheld
        if (cb->isEditable())
            cb->setEditText(keep);
        return at;
    }
    case CB_DELETESTRING: {
        const int i = (int)(INT_PTR)w;
        if (i < 0 || i >= count)
            return CB_ERR;
        const bool wasCurrent = cb->currentIndex() == i;
        cb->removeItem(i);
        if (wasCurrent)
            cb->setCurrentIndex(-1);
        return cb->count();
    }
    case CB_RESETCONTENT:
        cb->clear();
        if (cb->isEditable())
            cb->setEditText(QString());
        return CB_OKAY;
    case CB_GETLBTEXT:
        return ItemTextReply(count, w, l, itemText);
    case CB_GETLBTEXTLEN:
        return ItemTextReply(count, w, 0, itemText);
    case CB_FINDSTRING:
    case CB_SELECTSTRING:
    case CB_FINDSTRINGEXACT: {
        const int i = FindItem(msg == CB_FINDSTRINGEXACT, count, w, l, itemText);
        if (msg == CB_SELECTSTRING && i >= 0)
            cb->setCurrentIndex(i);
        return i < 0 ? CB_ERR : i;
    }
    case CB_GETITEMDATA: {
        const int i = (int)(INT_PTR)w;
        return (i < 0 || i >= count) ? CB_ERR : (LRESULT)cb->itemData(i).toULongLong();
    }
    case CB_SETITEMDATA: {
        const int i = (int)(INT_PTR)w;
        if (i < 0 || i >= count)
            return CB_ERR;
        cb->setItemData(i, QVariant::fromValue<qulonglong>((qulonglong)l));
        return CB_OKAY;
    }
    case CB_GETEDITSEL: {
        int a = 0, b = 0;
        if (QLineEdit* le = cb->lineEdit()) {
            a = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
            b = a + (int)le->selectedText().size();
        }
        return MAKELONG(a, b);
    }
    case CB_SETEDITSEL:
        if (QLineEdit* le = cb->lineEdit()) {
            int a = (short)LOWORD(l), b = (short)HIWORD(l);
            const int len = (int)le->text().size();
            if (a < 0) {
                le->deselect();
                return TRUE;
            }
            if (b < 0 || b > len)
                b = len;
            le->setSelection(std::min(a, len), b - std::min(a, len));
            return TRUE;
        }
        return CB_ERR;
    case CB_LIMITTEXT:
        if (QLineEdit* le = cb->lineEdit())
            le->setMaxLength(w ? (int)w : 32767);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (w)
            cb->showPopup();
        else
            cb->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return cb->view() && cb->view()->isVisible();
    case CB_SETDROPPEDWIDTH:
        if (cb->view())
            cb->view()->setMinimumWidth((int)w);
        return (LRESULT)w;
    case CB_SETITEMHEIGHT:
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        NotifyCommand(wd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyCommand(wd, CBN_KILLFOCUS);
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

// ---- List boxes
// ---------------------------------------------------------------------------------------------------------------

struct ListBoxState {
    int programmatic = 0;
};

QListWidget* ListOf(WindowData* wd)
{
    return qobject_cast<QListWidget*>(wd->widget.data());
}

LRESULT ListBoxProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<ListBoxState>(wd->control);
    QListWidget* lb = ListOf(wd);
    *handled = true;
    if (!lb)
        return LB_ERR;
    Guard g(st->programmatic);
    const int count = lb->count();
    auto text = [&](int i) { return lb->item(i)->text(); };
    const bool multi = (wd->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    switch (msg) {
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        return multi ? (lb->currentRow() >= 0 ? lb->currentRow() : LB_ERR)
                     : (lb->selectedItems().isEmpty() ? LB_ERR : lb->row(lb->selectedItems().front()));
    case LB_SETCURSEL: {
        const int i = (int)(INT_PTR)w;
        lb->clearSelection();
        if (i < 0 || i >= count) {
            lb->setCurrentRow(-1, QItemSelectionModel::Clear);
            return i == -1 ? LB_ERR : LB_ERR;
        }
        lb->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
        return i;
    }
    case LB_GETSEL: {
        const int i = (int)(INT_PTR)w;
        return (i < 0 || i >= count) ? LB_ERR : (lb->item(i)->isSelected() ? 1 : 0);
    }
    case LB_SETSEL: {
        const int i = (int)l;
        if (i == -1) {
            for (int k = 0; k < count; ++k)
                lb->item(k)->setSelected(w != 0);
            return LB_OKAY;
        }
        if (i < 0 || i >= count)
            return LB_ERR;
        lb->item(i)->setSelected(w != 0);
        return LB_OKAY;
    }
    case LB_GETSELCOUNT:
        return multi ? (LRESULT)lb->selectedItems().size() : LB_ERR;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        const QString s = ToQString(CString(reinterpret_cast<LPCTSTR>(l)));
        const int at = InsertPosition(msg == LB_ADDSTRING, (wd->style & LBS_SORT) != 0, count, w, s, text);
        if (at < 0)
            return LB_ERR;
        auto* item = new QListWidgetItem(s);
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(0));
        lb->insertItem(at, item);
        return at;
    }
    case LB_DELETESTRING: {
        const int i = (int)(INT_PTR)w;
        if (i < 0 || i >= count)
            return LB_ERR;
        delete lb->takeItem(i);
        return lb->count();
    }
    case LB_RESETCONTENT:
        lb->clear();
        return 0;
    case LB_GETTEXT:
        return ItemTextReply(count, w, l, text);
    case LB_GETTEXTLEN:
        return ItemTextReply(count, w, 0, text);
    case LB_FINDSTRING:
    case LB_SELECTSTRING:
    case LB_FINDSTRINGEXACT: {
        const int i = FindItem(msg == LB_FINDSTRINGEXACT, count, w, l, text);
        if (msg == LB_SELECTSTRING && i >= 0)
            lb->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETITEMDATA: {
        const int i = (int)(INT_PTR)w;
        return (i < 0 || i >= count) ? LB_ERR : (LRESULT)lb->item(i)->data(Qt::UserRole).toULongLong();
    }
    case LB_SETITEMDATA: {
        const int i = (int)(INT_PTR)w;
        if (i < 0 || i >= count)
            return LB_ERR;
        lb->item(i)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>((qulonglong)l));
        return LB_OKAY;
    }
    case LB_GETTOPINDEX: {
        QListWidgetItem* it = lb->itemAt(2, 2);
        return it ? lb->row(it) : 0;
    }
    case LB_SETTOPINDEX: {
        const int i = (int)(INT_PTR)w;
        if (i < 0 || i >= count)
            return LB_ERR;
        lb->scrollToItem(lb->item(i), QAbstractItemView::PositionAtTop);
        return LB_OKAY;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        if (wd->style & LBS_NOTIFY)
            NotifyCommand(wd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (wd->style & LBS_NOTIFY)
            NotifyCommand(wd, LBN_KILLFOCUS);
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

// ---- Progress bars
// ---------------------------------------------------------------------------------------------------------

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
        pb->setRange(0, 1);
        pb->setValue(0);
    }
}

LRESULT ProgressProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<ProgressState>(wd->control);
    *handled = true;
    auto clamp = [&](int v) { return std::clamp(v, std::min(st->lower, st->upper), std::max(st->lower, st->upper)); };
    switch (msg) {
    case PBM_SETRANGE: {
        const LRESULT old = MAKELONG(st->lower, st->upper);
        st->lower = (int)LOWORD(l);
        st->upper = (int)HIWORD(l);
        st->pos = clamp(st->pos);
        ShowProgress(wd, st.get());
        return old;
    }
    case PBM_SETRANGE32: {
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

// ---- Sliders
// -----------------------------------------------------------------------------------------------------------------

struct SliderState {
    int programmatic = 0;
    int lastAction = QAbstractSlider::SliderNoAction;
};

void SendScroll(WindowData* wd, UINT code, int pos)
{
    if (!wd->parent)
        return;
    const bool vert = wd->kind == Kind::Trackbar ? (wd->style & TBS_VERT) != 0 : (wd->style & SBS_VERT) != 0;
    ::SendMessage(wd->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos),
                  reinterpret_cast<LPARAM>(wd->hwnd));
}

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
        default:
            break;
        }
    } else {
        switch (msg) {
        case SBM_GETPOS:
            return s->value();
        case SBM_SETPOS: {
            int old = s->value();
            s->setValue((int)(INT_PTR)w);
            return old;
        }
        case SBM_SETRANGE:
            s->setRange((int)(INT_PTR)w, (int)l);
            return 0;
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

// ---- Spin buttons
// ------------------------------------------------------------------------------------------------------------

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

void ShowBuddy(WindowData* wd, UpDownState* st)
{
    if (!(wd->style & UDS_SETBUDDYINT) || !Find(st->buddy))
        return;
    CString s;
    s.Format(L"%d", st->pos);
    ::SendMessage(st->buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.GetString()));
}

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
    if (st->lower > st->upper)
        delta = -delta; // an inverted range: up goes towards the smaller number
    NMUPDOWN nm{};
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = st->pos;
    nm.iDelta = delta;
    if (NotifyParent(wd, &nm.hdr))
        return;
    wd = Find(hwnd);
    if (!wd)
        return;
    const int lo = std::min(st->lower, st->upper), hi = std::max(st->lower, st->upper);
    int np = st->pos + nm.iDelta;
    if (np > hi)
        np = (wd->style & UDS_WRAP) ? lo : hi;
    if (np < lo)
        np = (wd->style & UDS_WRAP) ? hi : lo;
    st->pos = np;
    ShowBuddy(wd, st.get());
    if (wd->parent)
        ::SendMessage(wd->parent, (wd->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                      MAKEWPARAM(SB_THUMBPOSITION, (WORD)np), reinterpret_cast<LPARAM>(hwnd));
    if ((wd = Find(hwnd)) != nullptr && wd->parent)
        ::SendMessage(wd->parent, (wd->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, (WORD)np),
                      reinterpret_cast<LPARAM>(hwnd));
}

LRESULT UpDownProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<UpDownState>(wd->control);
    *handled = true;
    switch (msg) {
    case UDM_SETRANGE:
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
        ReadBuddy(wd, st.get());
        const int old = st->pos;
        const int v = msg == UDM_SETPOS ? (short)LOWORD(l) : (int)l;
        st->pos = std::clamp(v, std::min(st->lower, st->upper), std::max(st->lower, st->upper));
        ShowBuddy(wd, st.get());
        return old;
    }
    case UDM_GETPOS:
        ReadBuddy(wd, st.get());
        return MAKELONG(st->pos, 0);
    case UDM_GETPOS32:
        ReadBuddy(wd, st.get());
        if (l)
            *reinterpret_cast<BOOL*>(l) = FALSE;
        return st->pos;
    case UDM_SETBUDDY: {
        HWND old = st->buddy;
        st->buddy = reinterpret_cast<HWND>(w);
        ShowBuddy(wd, st.get());
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(Find(st->buddy) ? st->buddy : nullptr);
    default:
        *handled = false;
        return 0;
    }
}

// ---- Tab controls
// ------------------------------------------------------------------------------------------------------------

struct TabItem {
    CString text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};
struct TabState {
    std::vector<TabItem> items;
    QTabBar* bar = nullptr;
    int programmatic = 0;
};

void LayoutTabBar(WindowData* wd, TabState* st)
{
    if (!st->bar || !wd->widget)
        return;
    const int h = st->bar->sizeHint().height();
    const int w = wd->widget->width();
    if (wd->style & TCS_BOTTOM)
        st->bar->setGeometry(0, std::max(0, wd->widget->height() - h), w, h);
    else
        st->bar->setGeometry(0, 0, w, h);
}

class TabWidget : public QWidget {
public:
    TabWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd) {}

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (WindowData* wd = Find(m_hwnd))
            LayoutTabBar(wd, std::static_pointer_cast<TabState>(wd->control).get());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Q(GetSysColor(COLOR_BTNFACE)));
        p.setPen(Qt::gray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    HWND m_hwnd;
};

// A tap on tab `index`: TCN_SELCHANGING (non-zero keeps the old tab), the change, TCN_SELCHANGE.
bool TabTapped(HWND hwnd, int index)
{
    WindowData* wd = Find(hwnd);
    if (!wd)
        return false;
    auto st = std::static_pointer_cast<TabState>(wd->control);
    if (!st->bar || index < 0 || index >= st->bar->count() || index == st->bar->currentIndex())
        return false;
    NMHDR hdr{};
    hdr.code = TCN_SELCHANGING;
    if (NotifyParent(wd, &hdr))
        return false;
    if (!(wd = Find(hwnd)))
        return false;
    {
        Guard g(st->programmatic);
        st->bar->setCurrentIndex(index);
    }
    NMHDR hdr2{};
    hdr2.code = TCN_SELCHANGE;
    NotifyParent(wd, &hdr2);
    return true;
}

class TabBarFilter : public QObject {
public:
    // The filter belongs to its tab bar and goes with it.
    TabBarFilter(HWND hwnd, QObject* parent) : QObject(parent), m_hwnd(hwnd) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonDblClick) {
            auto* bar = static_cast<QTabBar*>(obj);
            auto* me = static_cast<QMouseEvent*>(ev);
            if (me->button() == Qt::LeftButton) {
                const int i = bar->tabAt(me->position().toPoint());
                if (i >= 0)
                    TabTapped(m_hwnd, i);
            }
            return true;
        }
        if (ev->type() == QEvent::MouseButtonRelease || ev->type() == QEvent::Wheel || ev->type() == QEvent::KeyPress)
            return true;
        return false;
    }

private:
    HWND m_hwnd;
};

LRESULT TabProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<TabState>(wd->control);
    QTabBar* bar = st->bar;
    *handled = true;
    Guard g(st->programmatic);
    const int count = (int)st->items.size();
    const int i = (int)(INT_PTR)w;
    switch (msg) {
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_INSERTITEM: {
        const TCITEM* item = reinterpret_cast<const TCITEM*>(l);
        if (!item || i < 0)
            return -1;
        const int at = std::min(i, count);
        TabItem t;
        if (item->mask & TCIF_TEXT)
            t.text = item->pszText ? CString(item->pszText) : CString();
        if (item->mask & TCIF_IMAGE)
            t.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            t.param = item->lParam;
        if (item->mask & TCIF_STATE)
            t.state = item->dwState & item->dwStateMask;
        st->items.insert(st->items.begin() + at, t);
        bar->insertTab(at, ToQString(t.text));
        LayoutTabBar(wd, st.get());
        return at;
    }
    case TCM_GETITEM: {
        TCITEM* item = reinterpret_cast<TCITEM*>(l);
        if (!item || i < 0 || i >= count)
            return FALSE;
        const TabItem& t = st->items[(size_t)i];
        if (item->mask & TCIF_TEXT)
            CopyTextTo(t.text, item->pszText, item->cchTextMax);
        if (item->mask & TCIF_IMAGE)
            item->iImage = t.image;
        if (item->mask & TCIF_PARAM)
            item->lParam = t.param;
        if (item->mask & TCIF_STATE)
            item->dwState = t.state & item->dwStateMask;
        return TRUE;
    }
    case TCM_SETITEM: {
        const TCITEM* item = reinterpret_cast<const TCITEM*>(l);
        if (!item || i < 0 || i >= count)
            return FALSE;
        TabItem& t = st->items[(size_t)i];
        if (item->mask & TCIF_TEXT) {
            t.text = item->pszText ? CString(item->pszText) : CString();
            bar->setTabText(i, ToQString(t.text));
        }
        if (item->mask & TCIF_IMAGE)
            t.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            t.param = item->lParam;
        if (item->mask & TCIF_STATE)
            t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (i < 0 || i >= count)
            return FALSE;
        st->items.erase(st->items.begin() + i);
        bar->removeTab(i);
        return TRUE;
    case TCM_DELETEALLITEMS:
        st->items.clear();
        while (bar->count())
            bar->removeTab(0);
        return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
        return count ? bar->currentIndex() : -1;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
        if (i < 0 || i >= count)
            return -1;
        const int old = bar->currentIndex();
        bar->setCurrentIndex(i);
        return msg == TCM_SETCURSEL ? old : 0;
    }
    case TCM_HIGHLIGHTITEM:
        if (i < 0 || i >= count)
            return FALSE;
        if (LOWORD(l))
            st->items[(size_t)i].state |= TCIS_HIGHLIGHTED;
        else
            st->items[(size_t)i].state &= ~TCIS_HIGHLIGHTED;
        {
            QFont f = bar->font();
            bar->setTabTextColor(i, LOWORD(l) ? Q(GetSysColor(COLOR_HIGHLIGHT)) : Q(GetSysColor(COLOR_BTNTEXT)));
            (void)f;
        }
        return TRUE;
    case TCM_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(l);
        if (!r || i < 0 || i >= count)
            return FALSE;
        QRect q = bar->tabRect(i).translated(bar->pos());
        *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        RECT* r = reinterpret_cast<RECT*>(l);
        if (!r)
            return 0;
        const int h = bar->sizeHint().height();
        const int sgn = w ? -1 : 1;
        if (wd->style & TCS_BOTTOM)
            r->bottom -= sgn * h;
        else
            r->top += sgn * h;
        r->left += sgn * 2;
        r->right -= sgn * 2;
        r->top += sgn * 2;
        r->bottom -= sgn * 2;
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        *handled = false;
        return 0;
    }
}

} // namespace

// ---- Widgets of every kind
// ---------------------------------------------------------------------------------------------

QWidget* MakeControlWidget(WindowData* wd, QWidget* parent, const CString& text)
{
    const HWND hwnd = wd->hwnd;
    QWidget* widget = nullptr;
    switch (wd->kind) {
    case Kind::Button: {
        auto* b = new ButtonWidget(hwnd, parent);
        wd->control = std::make_shared<ButtonState>();
        b->setText(ToQString(text));
        b->setAutoRepeat(false);
        QObject::connect(b, &QAbstractButton::clicked, [hwnd] { ButtonClicked(hwnd); });
        widget = b;
        break;
    }
    case Kind::Edit: {
        auto st = std::make_shared<EditState>();
        wd->control = st;
        st->multiline = (wd->style & ES_MULTILINE) != 0;
        if (st->multiline) {
            auto* te = new ColorEdit<QPlainTextEdit>(hwnd, parent);
            te->setPlainText(ToQString(text));
            te->setFrameStyle((wd->style & WS_BORDER) || (wd->exStyle & WS_EX_CLIENTEDGE) ? QFrame::Box
                                                                                          : QFrame::NoFrame);
            QObject::connect(te, &QPlainTextEdit::textChanged, [hwnd] {
                if (WindowData* x = Find(hwnd)) {
                    NotifyCommand(x, EN_UPDATE);
                    if ((x = Find(hwnd)) != nullptr)
                        NotifyCommand(x, EN_CHANGE);
                }
            });
            InstallInputFilter(te->viewport(), hwnd);
            widget = te;
        } else {
            auto* le = new ColorEdit<QLineEdit>(hwnd, parent);
            le->setText(ToQString(text));
            le->setFrame((wd->style & WS_BORDER) || (wd->exStyle & WS_EX_CLIENTEDGE));
            QObject::connect(le, &QLineEdit::textChanged, [hwnd] {
                if (WindowData* x = Find(hwnd)) {
                    NotifyCommand(x, EN_UPDATE);
                    if ((x = Find(hwnd)) != nullptr)
                        NotifyCommand(x, EN_CHANGE);
                }
            });
            QObject::connect(le, &QLineEdit::textEdited, [hwnd](const QString& t) {
                WindowData* x = Find(hwnd);
                if (!x)
                    return;
                auto* e = LineEditOf(x);
                if (!e)
                    return;
                if ((x->style & ES_UPPERCASE) && t != t.toUpper())
                    e->setText(t.toUpper());
                else if ((x->style & ES_LOWERCASE) && t != t.toLower())
                    e->setText(t.toLower());
            });
            widget = le;
        }
        widget->setFocusPolicy(Qt::StrongFocus);
        break;
    }
    case Kind::Static: {
        auto* s = new StaticWidget(hwnd, parent);
        wd->control = std::make_shared<StaticState>();
        s->m_text = ToQString(text);
        s->setFocusPolicy(Qt::NoFocus);
        widget = s;
        break;
    }
    case Kind::ComboBox: {
        auto* cb = new ComboWidget(hwnd, parent);
        auto st = std::make_shared<ComboState>();
        wd->control = st;
        const UINT type = wd->style & 3u;
        if (type == CBS_DROPDOWN || type == CBS_SIMPLE) {
            cb->setEditable(true);
            cb->setInsertPolicy(QComboBox::NoInsert);
            cb->setCompleter(nullptr);
            InstallInputFilter(cb->lineEdit(), hwnd);
            QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, [hwnd] {
                if (WindowData* x = Find(hwnd)) {
                    NotifyCommand(x, CBN_EDITUPDATE);
                    if ((x = Find(hwnd)) != nullptr)
                        NotifyCommand(x, CBN_EDITCHANGE);
                }
            });
        }
        QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), [hwnd](int) {
            if (WindowData* x = Find(hwnd)) {
                NotifyCommand(x, CBN_SELCHANGE);
                if ((x = Find(hwnd)) != nullptr)
                    NotifyCommand(x, CBN_SELENDOK);
            }
        });
        cb->setFocusPolicy(Qt::StrongFocus);
        widget = cb;
        break;
    }
    case Kind::ListBox: {
        auto* lb = new QListWidget(parent);
        auto st = std::make_shared<ListBoxState>();
        wd->control = st;
        if (wd->style & LBS_NOSEL)
            lb->setSelectionMode(QAbstractItemView::NoSelection);
        else if (wd->style & LBS_EXTENDEDSEL)
            lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (wd->style & LBS_MULTIPLESEL)
            lb->setSelectionMode(QAbstractItemView::MultiSelection);
        else
            lb->setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(lb, &QListWidget::itemSelectionChanged, [hwnd] {
            WindowData* x = Find(hwnd);
            if (!x)
                return;
            auto s = std::static_pointer_cast<ListBoxState>(x->control);
            if (s->programmatic == 0 && (x->style & LBS_NOTIFY))
                NotifyCommand(x, LBN_SELCHANGE);
        });
        QObject::connect(lb, &QListWidget::itemDoubleClicked, [hwnd] {
            WindowData* x = Find(hwnd);
            if (x && (x->style & LBS_NOTIFY))
                NotifyCommand(x, LBN_DBLCLK);
        });
        InstallInputFilter(lb->viewport(), hwnd);
        lb->setFocusPolicy(Qt::StrongFocus);
        widget = lb;
        break;
    }
    case Kind::ListView:
        widget = MakeListViewWidget(wd, parent);
        break;
    case Kind::Tab: {
        auto* tw = new TabWidget(hwnd, parent);
        auto st = std::make_shared<TabState>();
        wd->control = st;
        st->bar = new QTabBar(tw);
        st->bar->setFocusPolicy(Qt::NoFocus);
        st->bar->setDrawBase(false);
        st->bar->setExpanding(false);
        st->bar->setUsesScrollButtons(true);
        // The handheld's tabs are tight: a caption and a few pixels each side, so a five-tab set fits the screen.
        st->bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 3px; }"));
        if (wd->style & TCS_BOTTOM)
            st->bar->setShape(QTabBar::RoundedSouth);
        st->bar->installEventFilter(new TabBarFilter(hwnd, st->bar));
        tw->setFocusPolicy(Qt::NoFocus);
        wd->text = text;
        widget = tw;
        break;
    }
    case Kind::Progress: {
        auto* pb = new QProgressBar(parent);
        pb->setTextVisible(false);
        pb->setOrientation((wd->style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        auto st = std::make_shared<ProgressState>();
        wd->control = st;
        pb->setRange(0, 100);
        pb->setValue(0);
        pb->setFocusPolicy(Qt::NoFocus);
        widget = pb;
        break;
    }
    case Kind::UpDown: {
        auto* ud = new UpDownWidget(hwnd, parent);
        auto st = std::make_shared<UpDownState>();
        wd->control = st;
        ud->setFocusPolicy(Qt::NoFocus);
        if (wd->style & UDS_AUTOBUDDY) {
            auto sib = ChildrenOf(wd->parent);
            auto it = std::find(sib.begin(), sib.end(), hwnd);
            if (it != sib.begin() && it != sib.end())
                st->buddy = *(it - 1);
            else if (!sib.empty() && it == sib.end())
                st->buddy = sib.back();
        }
        widget = ud;
        break;
    }
    case Kind::Trackbar:
    case Kind::ScrollBar: {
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
            s->setRange(0, 0);
        }
        auto st = std::make_shared<SliderState>();
        wd->control = st;
        const bool isScroll = wd->kind == Kind::ScrollBar;
        QObject::connect(s, &QAbstractSlider::actionTriggered, [hwnd, s, isScroll](int action) {
            WindowData* x = Find(hwnd);
            if (!x)
                return;
            auto ss = std::static_pointer_cast<SliderState>(x->control);
            if (ss->programmatic)
                return;
            ss->lastAction = action;
            if (action == QAbstractSlider::SliderMove) {
                SendScroll(x, SB_THUMBTRACK, s->sliderPosition());
                return;
            }
            if (isScroll) {
                // A scroll bar moves only when its owner sets the position in its scroll handler.
                const int target = s->sliderPosition();
                {
                    Guard g(ss->programmatic);
                    s->setSliderPosition(s->value());
                }
                (void)target;
                SendScroll(x, ScrollCode(action), s->value());
            } else {
                const int v = s->sliderPosition();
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
            if ((x = Find(hwnd)) != nullptr)
                SendScroll(x, SB_ENDSCROLL, s->value());
        });
        s->setFocusPolicy(wd->kind == Kind::Trackbar ? Qt::StrongFocus : Qt::NoFocus);
        widget = s;
        break;
    }
    default:
        widget = new QWidget(parent);
        break;
    }
    InstallInputFilter(widget, hwnd);
    return widget;
}

void ApplyStyle(WindowData* wd)
{
    QWidget* w = wd->widget;
    if (!w)
        return;
    switch (wd->kind) {
    case Kind::Button: {
        const UINT t = ButtonType(wd);
        w->setAttribute(Qt::WA_TransparentForMouseEvents, t == BS_GROUPBOX);
        w->setFocusPolicy(t == BS_GROUPBOX ? Qt::NoFocus : Qt::StrongFocus);
        w->update();
        break;
    }
    case Kind::Edit:
        if (auto* le = LineEditOf(wd)) {
            le->setReadOnly((wd->style & ES_READONLY) != 0);
            le->setEchoMode((wd->style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
            le->setAlignment((wd->style & ES_CENTER)  ? Qt::AlignHCenter
                             : (wd->style & ES_RIGHT) ? Qt::AlignRight
                                                      : Qt::AlignLeft);
            if (wd->style & ES_NUMBER) {
                if (!le->validator())
                    le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), le));
            } else if (le->validator()) {
                le->setValidator(nullptr);
            }
        } else if (auto* te = TextEditOf(wd)) {
            te->setReadOnly((wd->style & ES_READONLY) != 0);
        }
        w->update();
        break;
    case Kind::ListView:
        ApplyListViewStyle(wd);
        break;
    default:
        w->update();
        break;
    }
}

CString GetText(WindowData* wd)
{
    QWidget* w = wd->widget;
    if (!w)
        return wd->text;
    switch (wd->kind) {
    case Kind::Button:
        return FromQString(static_cast<QAbstractButton*>(w)->text());
    case Kind::Edit:
        if (auto* le = LineEditOf(wd))
            return FromQString(le->text());
        if (auto* te = TextEditOf(wd)) {
            QString t = te->toPlainText();
            t.replace(QChar('\n'), QStringLiteral("\r\n"));
            return FromQString(t);
        }
        return CString();
    case Kind::Static:
        return FromQString(static_cast<StaticWidget*>(w)->m_text);
    case Kind::ComboBox: {
        auto* cb = ComboOf(wd);
        return cb ? FromQString(cb->currentText()) : CString();
    }
    case Kind::ListView:
        return ListViewText(wd);
    case Kind::Dialog:
    case Kind::Custom:
        if (!wd->parent)
            return FromQString(w->windowTitle());
        return wd->text;
    default:
        return wd->text;
    }
}

void SetText(WindowData* wd, const CString& text)
{
    QWidget* w = wd->widget;
    wd->text = text;
    if (!w)
        return;
    switch (wd->kind) {
    case Kind::Button:
        static_cast<QAbstractButton*>(w)->setText(ToQString(text));
        break;
    case Kind::Edit:
        if (auto* le = LineEditOf(wd)) {
            le->setText(ToQString(text));
            le->setModified(false);
        } else if (auto* te = TextEditOf(wd)) {
            QString t = ToQString(text);
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            te->setPlainText(t);
        }
        break;
    case Kind::Static:
        static_cast<StaticWidget*>(w)->m_text = ToQString(text);
        w->update();
        break;
    case Kind::ComboBox:
        if (auto* cb = ComboOf(wd)) {
            auto st = std::static_pointer_cast<ComboState>(wd->control);
            Guard g(st->programmatic);
            if (cb->isEditable())
                cb->setEditText(ToQString(text));
        }
        break;
    case Kind::Dialog:
    case Kind::Custom:
        if (!wd->parent)
            w->setWindowTitle(ToQString(text));
        w->update();
        break;
    default:
        w->update();
        break;
    }
}

LRESULT ControlDefProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = false;
    switch (wd->kind) {
    case Kind::Button:
        return ButtonProc(wd, msg, w, l, handled);
    case Kind::Edit:
        return EditProc(wd, msg, w, l, handled);
    case Kind::Static:
        return StaticProc(wd, msg, w, l, handled);
    case Kind::ComboBox:
        return ComboProc(wd, msg, w, l, handled);
    case Kind::ListBox:
        return ListBoxProc(wd, msg, w, l, handled);
    case Kind::ListView:
        return ListViewDefProc(wd, msg, w, l, handled);
    case Kind::Tab:
        return TabProc(wd, msg, w, l, handled);
    case Kind::Progress:
        return ProgressProc(wd, msg, w, l, handled);
    case Kind::UpDown:
        return UpDownProc(wd, msg, w, l, handled);
    case Kind::Trackbar:
    case Kind::ScrollBar:
        return SliderProc(wd, msg, w, l, handled);
    default:
        return 0;
    }
}

void NotifyCommand(WindowData* wd, UINT code)
{
    const HWND target = wd->parent ? wd->parent : wd->owner;
    if (!target)
        return;
    ::SendMessage(target, WM_COMMAND, MAKEWPARAM(wd->id, code), reinterpret_cast<LPARAM>(wd->hwnd));
}

LRESULT NotifyParent(WindowData* wd, NMHDR* hdr)
{
    hdr->hwndFrom = wd->hwnd;
    hdr->idFrom = (UINT_PTR)wd->id;
    const HWND target = wd->parent ? wd->parent : wd->owner;
    if (!target)
        return 0;
    return ::SendMessage(target, WM_NOTIFY, (WPARAM)wd->id, reinterpret_cast<LPARAM>(hdr));
}

bool QueryControlColors(WindowData* wd, UINT ctlMsg, QColor* pText, QColor* pBack, bool* pTransparent)
{
    const HWND hwnd = wd->hwnd;
    const HWND parent = wd->parent;
    if (!parent || !Find(parent))
        return false;
    if (wd->surface.Width() < 1)
        wd->surface.Resize(1, 1);
    const bool wasInPaint = wd->inPaint;
    wd->inPaint = true;
    HDC hdc = OpenSurfaceDC(&wd->surface);
    CDC* dc = CDC::FromHandle(hdc);
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        ::SendMessage(parent, ctlMsg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    COLORREF text = dc ? dc->GetTextColor() : 0;
    const int mode = dc ? dc->GetBkMode() : OPAQUE;
    CloseSurfaceDC(hdc);
    if (WindowData* again = Find(hwnd))
        again->inPaint = wasInPaint;
    if (!brush)
        return false;
    COLORREF back = 0;
    const bool solid = BrushColorOf(brush, &back);
    *pText = ToQColor(text);
    *pBack = ToQColor(back);
    (void)mode; // the text is drawn without a cell background either way
    *pTransparent = !solid;
    return true;
}

bool TabTappedPublic(HWND hwnd, int index)
{
    return TabTapped(hwnd, index);
}
void SpinStepPublic(HWND hwnd, int delta)
{
    SpinStep(hwnd, delta);
}

} // namespace platform::qt

using namespace platform::qt;

// ---- Control classes
// -----------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    SendMessage(EM_SETSEL, (WPARAM)nStartChar, nEndChar);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD r = GetSel();
    nStartChar = LOWORD(r);
    nEndChar = HIWORD(r);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    SendMessage(EM_REPLACESEL, (WPARAM)bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString = EntryText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    rString = EntryText(*this, LB_GETTEXTLEN, LB_GETTEXT, nIndex);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    nLower = (int)SendMessage(PBM_GETRANGE, TRUE);
    nUpper = (int)SendMessage(PBM_GETRANGE, FALSE);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam)
{
    TCITEM item{};
    item.mask = nMask;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(nItem, &item);
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    return old;
}

CString platform::GetWindowClassName(HWND hWnd)
{
    WindowData* wd = Find(hWnd);
    if (!wd)
        return CString();
    switch (wd->kind) {
    case Kind::Button:
        return L"Button";
    case Kind::Edit:
        return L"Edit";
    case Kind::Static:
        return L"Static";
    case Kind::ComboBox:
        return L"ComboBox";
    case Kind::ListBox:
        return L"ListBox";
    case Kind::ListView:
        return L"SysListView32";
    case Kind::Tab:
        return L"SysTabControl32";
    case Kind::Progress:
        return L"msctls_progress32";
    case Kind::UpDown:
        return L"msctls_updown32";
    case Kind::Trackbar:
        return L"msctls_trackbar32";
    case Kind::ScrollBar:
        return L"ScrollBar";
    case Kind::Dialog:
        return L"#32770";
    default:
        return wd->className;
    }
}
