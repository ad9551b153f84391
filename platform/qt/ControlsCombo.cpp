// Combo boxes over Qt (QComboBox): drop-down lists and editable combos, their entries and the combo messages.

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

struct ComboState {
    int programmatic = 0;
    int dropHeight = 0;
};

// Whether the box's list is up. Asked without view(): Qt makes a box's list (nine widgets) when it is first asked for,
// and a box whose list never opens never needs one.
bool ListUp(const QComboBox* box)
{
    const auto* list = box->findChild<QAbstractItemView*>();
    return list && list->isVisible();
}

class ComboWidget : public QComboBox {
public:
    ComboWidget(HWND hwnd, QWidget* parent) : QComboBox(parent), m_hwnd(hwnd) {}
    void showPopup() override
    {
        if (WindowData* wd = Find(m_hwnd))
            NotifyCommand(wd, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    // Qt hides the list before it makes the tapped entry the current one; the handheld closes it up after. The
    // close-up notice waits for the choice (SendCloseUp from the activation), or, when the list closed without one
    // (Escape, a tap elsewhere), for the next pass of the event loop: either way the parent reads the new selection.
    void hidePopup() override
    {
        const bool wasUp = ListUp(this);
        QComboBox::hidePopup();
        if (!wasUp || m_closeUpPending)
            return;
        m_closeUpPending = true;
        QMetaObject::invokeMethod(
            this, [this] { SendCloseUp(); }, Qt::QueuedConnection);
    }
    void SendCloseUp()
    {
        if (!m_closeUpPending)
            return;
        m_closeUpPending = false;
        if (WindowData* wd = Find(m_hwnd))
            NotifyCommand(wd, CBN_CLOSEUP);
    }

protected:
    // Qt makes a box's list when the box's font changes, to give the list the font; a list made later, when it first
    // opens, takes the box's font then. Before the list is made, a new font changes only the box.
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange && !findChild<QAbstractItemView*>()) {
            QWidget::changeEvent(e);
            updateGeometry();
            return;
        }
        QComboBox::changeEvent(e);
    }

private:
    HWND m_hwnd;
    bool m_closeUpPending = false;
};

// The completer an editable box's field holds while the box is given the field (none of its own is then made). It
// belongs to the application and serves no field.
QCompleter* UnusedCompleter()
{
    static QPointer<QCompleter> unused;
    if (!unused)
        unused = new QCompleter(QCoreApplication::instance());
    return unused;
}

QComboBox* ComboOf(WindowData* wd)
{
    return qobject_cast<QComboBox*>(wd->widget.data());
}

} // namespace

QWidget* MakeComboWidget(WindowData* wd, QWidget* parent)
{
    const HWND hwnd = wd->hwnd;
    auto* cb = new ComboWidget(hwnd, parent);
    auto st = std::make_shared<ComboState>();
    wd->control = st;
    const UINT type = wd->style & 3u;
    if (type == CBS_DROPDOWN || type == CBS_SIMPLE) {
        // The field is given to the box as setEditable gives it, less two things the box would make at once and never
        // use: its list (made when it first opens instead, as for a drop-down list) and a completer (the handheld's
        // combos complete nothing). The box makes a completer for a field that has none: the field holds the shared
        // unused one while it is given, and lets it go.
        auto* le = new QLineEdit(cb);
        le->setPalette(cb->palette());
        le->setCompleter(UnusedCompleter());
        cb->setLineEdit(le);
        cb->setCompleter(nullptr);
        cb->setInsertPolicy(QComboBox::NoInsert);
        InstallInputFilter(cb->lineEdit(), hwnd);
        // Leaving the field chooses nothing on the handheld; Qt would make an entry with the typed text current.
        QObject::disconnect(cb->lineEdit(), &QLineEdit::editingFinished, cb, nullptr);
        QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, [hwnd] {
            if (WindowData* x = Find(hwnd)) {
                NotifyCommand(x, CBN_EDITUPDATE);
                if ((x = Find(hwnd)) != nullptr)
                    NotifyCommand(x, CBN_EDITCHANGE);
            }
        });
    }
    QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), [hwnd](int) {
        WindowData* x = Find(hwnd);
        if (x)
            NotifyCommand(x, CBN_SELCHANGE);
        if ((x = Find(hwnd)) != nullptr)
            NotifyCommand(x, CBN_SELENDOK);
        if ((x = Find(hwnd)) != nullptr)
            if (auto* w = dynamic_cast<ComboWidget*>(x->widget.data()))
                w->SendCloseUp();
    });
    cb->setFocusPolicy(Qt::StrongFocus);
    return cb;
}

CString ComboText(WindowData* wd)
{
    auto* cb = ComboOf(wd);
    return cb ? FromQString(cb->currentText()) : CString();
}

void SetComboText(WindowData* wd, const CString& text)
{
    if (auto* cb = ComboOf(wd)) {
        auto st = std::static_pointer_cast<ComboState>(wd->control);
        Guard g(st->programmatic);
        if (cb->isEditable())
            cb->setEditText(ToQString(text));
    }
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
        return ListUp(cb);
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

} // namespace platform::qt
