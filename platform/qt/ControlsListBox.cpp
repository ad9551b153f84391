// List boxes over Qt (QListWidget): single, multiple and extended selection, entries with their data, and the list
// box messages.

#include <QListWidget>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

// Keeps a QListWidget and a window record in step: messages go through ListBoxProc to the widget,
// and what the user does comes back through the widget's signals as LBN_ notifications to the
// parent. Texts, selection and item data live in the widget itself, so the state holds just a
// counter. ListBoxProc raises it while it works, and the selection signal stays silent unless it
// is 0, which keeps a change made by a message from being reported as the user's.
struct ListBoxState {
    int programmatic = 0;
};

// Null once the widget is gone, while the record may still receive messages.
QListWidget* ListOf(WindowData* wd)
{
    return qobject_cast<QListWidget*>(wd->widget.data());
}

} // namespace

QWidget* MakeListBoxWidget(WindowData* wd, QWidget* parent)
{
    const HWND hwnd = wd->hwnd;
    auto* lb = new QListWidget(parent);
    auto st = std::make_shared<ListBoxState>();
    wd->control = st;
    // Where several of these bits are set, the first test wins: a list with both LBS_EXTENDEDSEL
    // and LBS_MULTIPLESEL gets extended selection. The mode is chosen here once, while LBS_NOTIFY
    // is read again at each signal.
    if (wd->style & LBS_NOSEL)
        lb->setSelectionMode(QAbstractItemView::NoSelection);
    else if (wd->style & LBS_EXTENDEDSEL)
        lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (wd->style & LBS_MULTIPLESEL)
        lb->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        lb->setSelectionMode(QAbstractItemView::SingleSelection);
    // The handlers capture the handle, not the record, and look it up again: a signal that comes
    // after the record has gone then finds nothing and ends.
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
    // In a Qt scroll area the mouse events arrive at the viewport, not at the list widget around
    // it.
    InstallInputFilter(lb->viewport(), hwnd);
    lb->setFocusPolicy(Qt::StrongFocus);
    return lb;
}

LRESULT ListBoxProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<ListBoxState>(wd->control);
    QListWidget* lb = ListOf(wd);
    *handled = true;
    if (!lb)
        return LB_ERR;
    // The guard holds a reference into the state. The local `st` is declared before it and so
    // outlives it, even if the record is destroyed during a call made below.
    Guard g(st->programmatic);
    const int count = lb->count();
    // Valid for 0 to count - 1 alone, since item() returns null outside the list.
    auto text = [&](int i) { return lb->item(i)->text(); };
    const bool multi = (wd->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    switch (msg) {
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        // With multiple selection this is the current row, selected or not; with single selection
        // a current row that is not selected counts as none.
        return multi ? (lb->currentRow() >= 0 ? lb->currentRow() : LB_ERR)
                     : (lb->selectedItems().isEmpty() ? LB_ERR : lb->row(lb->selectedItems().front()));
    case LB_SETCURSEL: {
        const int i = (int)(INT_PTR)w;
        lb->clearSelection();
        if (i < 0 || i >= count) {
            // Clearing the selection leaves Qt's current row in place, so that is reset too.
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
    // Here the index comes in `l` and the new state in `w`, the other way round from most
    // messages; index -1 applies the state to the whole list.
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
        // An entry whose data was never set reads back as 0.
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(0));
        lb->insertItem(at, item);
        return at;
    }
    case LB_DELETESTRING: {
        const int i = (int)(INT_PTR)w;
        if (i < 0 || i >= count)
            return LB_ERR;
        // takeItem hands the item back to the caller, so it must be deleted here. The reply asks
        // the widget again because `count` dates from before the removal.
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
        // Of the three searches this one also selects what it finds; where nothing matches, the
        // selection stays as it was.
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
        // Probes two pixels inside the viewport's corner for the entry shown there; an empty list
        // gives 0.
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
        // Tells the dialog to leave the arrow keys and characters to the list instead of using
        // them for navigation.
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

} // namespace platform::qt
