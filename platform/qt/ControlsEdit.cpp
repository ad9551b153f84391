// Edits over Qt: single-line edits (QLineEdit) and multi-line ones (QPlainTextEdit), with the parent's colours, the
// text limit, the change notifications and the edit messages.

#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QValidator>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <type_traits>

#include "platform/qt/ControlsInternal.h"
#include "platform/qt/SpareWidgets.h"

namespace platform::qt {

namespace {

// An ES_NUMBER edit takes the digits 0 to 9 and nothing else. (A regular-expression validator did the same, at the
// price of compiling its expression on the first key or text.)
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        return Acceptable;
    }
};

struct EditState {
    int programmatic = 0;
    bool multiline = false;
    int limit = 0;
};

template <class Base> class ColorEdit : public Base {
public:
    ColorEdit(HWND hwnd, QWidget* parent) : Base(parent), m_hwnd(hwnd) {}
    HWND Hwnd() const { return m_hwnd; }
    void SetHwnd(HWND hwnd) { m_hwnd = hwnd; } ///< a kept edit forgets its window, and takes the next one's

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

using LineEdit = ColorEdit<QLineEdit>;

// Single-line edits of dialogs that have closed, kept for the edits made next: most of what a new line edit costs is
// Qt laying out its empty text. A kept edit is emptied.
SpareWidgets<LineEdit, 4>& SpareEdits()
{
    static SpareWidgets<LineEdit, 4> edits;
    return edits;
}

// Empties a closed window's edit and gives back what its window set on it, so that it waits as a new edit would be and
// is taken again as one would be made. Its making sets the frame, focus policy, style (read-only, echo, alignment,
// validator), geometry, visibility, enabled state and template font again when it is taken; the input mask,
// placeholder, maximum length and context menu the platform never changes.
void ForgetWindow(LineEdit* le)
{
    le->SetHwnd(nullptr); // first: nothing emptying it says so to a window
    le->setReadOnly(false);
    le->setEchoMode(QLineEdit::Normal);
    if (const QValidator* v = le->validator()) {
        le->setValidator(nullptr);
        delete v;
    }
    le->setText(QString()); // no undo history, not modified, no selection, the cursor at the start
    le->setPalette(QPalette());
    le->setFont(QFont());
    le->setCursor(Qt::IBeamCursor); // a new line edit's own, as an edit not read-only has it
    le->setUpdatesEnabled(true);
    le->setEnabled(true);
}

} // namespace

void KeepEditsOf(QWidget* top)
{
    if (!top)
        return;
    for (QLineEdit* child : top->findChildren<QLineEdit*>()) {
        auto* le = dynamic_cast<LineEdit*>(child); // not a combo box's field
        if (!le || Find(le->Hwnd()) || SpareEdits().Full())
            continue;
        ForgetWindow(le);
        SpareEdits().Keep(le);
    }
}

QWidget* MakeEditWidget(WindowData* wd, QWidget* parent, const CString& text)
{
    const HWND hwnd = wd->hwnd;
    QWidget* widget = nullptr;
    auto st = std::make_shared<EditState>();
    wd->control = st;
    st->multiline = (wd->style & ES_MULTILINE) != 0;
    if (st->multiline) {
        auto* te = new ColorEdit<QPlainTextEdit>(hwnd, parent);
        te->setPlainText(ToQString(text));
        te->setFrameStyle((wd->style & WS_BORDER) || (wd->exStyle & WS_EX_CLIENTEDGE) ? QFrame::Box : QFrame::NoFrame);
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
        LineEdit* le = parent ? SpareEdits().Take(parent) : nullptr;
        if (le) {
            le->SetHwnd(hwnd);
        } else {
            le = new LineEdit(hwnd, parent);
            // The edit's window is read when a signal comes: a kept edit serves another window later.
            QObject::connect(le, &QLineEdit::textChanged, [le] {
                const HWND h = le->Hwnd();
                if (WindowData* x = Find(h)) {
                    NotifyCommand(x, EN_UPDATE);
                    if ((x = Find(h)) != nullptr)
                        NotifyCommand(x, EN_CHANGE);
                }
            });
            QObject::connect(le, &QLineEdit::textEdited, [le](const QString& t) {
                WindowData* x = Find(le->Hwnd());
                if (!x || LineEditOf(x) != le)
                    return;
                if ((x->style & ES_UPPERCASE) && t != t.toUpper())
                    le->setText(t.toUpper());
                else if ((x->style & ES_LOWERCASE) && t != t.toLower())
                    le->setText(t.toLower());
            });
        }
        if (!text.IsEmpty())
            le->setText(ToQString(text)); // a new edit is empty: setting no text would only lay it out again
        le->setFrame((wd->style & WS_BORDER) || (wd->exStyle & WS_EX_CLIENTEDGE));
        widget = le;
    }
    widget->setFocusPolicy(Qt::StrongFocus);
    return widget;
}

void ApplyEditStyle(WindowData* wd)
{
    QWidget* w = wd->widget;
    if (auto* le = LineEditOf(wd)) {
        le->setReadOnly((wd->style & ES_READONLY) != 0);
        le->setEchoMode((wd->style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        le->setAlignment((wd->style & ES_CENTER)  ? Qt::AlignHCenter
                         : (wd->style & ES_RIGHT) ? Qt::AlignRight
                                                  : Qt::AlignLeft);
        if (wd->style & ES_NUMBER) {
            if (!le->validator())
                le->setValidator(new DigitsValidator(le));
        } else if (le->validator()) {
            le->setValidator(nullptr);
        }
    } else if (auto* te = TextEditOf(wd)) {
        te->setReadOnly((wd->style & ES_READONLY) != 0);
    }
    w->update();
}

CString EditText(WindowData* wd)
{
    if (auto* le = LineEditOf(wd))
        return FromQString(le->text());
    if (auto* te = TextEditOf(wd)) {
        QString t = te->toPlainText();
        t.replace(QChar('\n'), QStringLiteral("\r\n"));
        return FromQString(t);
    }
    return CString();
}

void SetEditText(WindowData* wd, const CString& text)
{
    if (auto* le = LineEditOf(wd)) {
        le->setText(ToQString(text));
        le->setModified(false);
    } else if (auto* te = TextEditOf(wd)) {
        QString t = ToQString(text);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        te->setPlainText(t);
    }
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

} // namespace platform::qt
