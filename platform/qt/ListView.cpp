// The list control's Qt view: a QTreeView that shows the control's table through the model of ListModel.cpp, its
// scroll bars and header, the delegate that draws every cell, the taps and keys, and the views kept for the next lists.
//
// Every cell is drawn by a delegate that asks the parent for the cell's colours with NM_CUSTOMDRAW, as the platform's
// list does. Taps are handled here, not by Qt, so that the selection, the check box and NM_CLICK happen inside the
// default handling of WM_LBUTTONDOWN, where a subclass that calls the base handler expects them.

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/qt/ControlsInternal.h"
#include "platform/qt/FontTextCache.h"
#include "platform/qt/ListViewInternal.h"
#include "platform/qt/SpareWidgets.h"

namespace platform::qt {

void ListView::LayOutNow()
{
    if (model)
        model->TellRows();
    LayOutPending();
}

void ListView::showEvent(QShowEvent* e)
{
    m_shown = true;
    LayOutNow();
    QTreeView::showEvent(e);
}

bool ListView::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Paint && model)
        model->TellRows();
    return QTreeView::viewportEvent(e);
}

void LayOutNow(ListViewState* st)
{
    if (st->tree)
        st->tree->LayOutNow();
}

QPoint ViewportOffset(ListViewState* st)
{
    LayOutNow(st);
    return st->tree ? st->tree->viewport()->geometry().topLeft() : QPoint();
}

int HitTestRow(WindowData* wd, QPoint pt, int* pSub, UINT* pFlags)
{
    auto st = StateOf(wd);
    *pSub = -1;
    *pFlags = LVHT_NOWHERE;
    if (!st->tree)
        return -1;
    const QPoint vp = pt - ViewportOffset(st.get());
    const QModelIndex at = st->tree->indexAt(vp);
    if (!at.isValid() || vp.x() < 0)
        return -1;
    const int row = at.row();
    const int col = st->tree->header()->logicalIndexAt(vp.x());
    *pSub = col;
    if (col < 0 || col >= (int)st->cols.size()) {
        *pFlags = LVHT_NOWHERE;
        *pSub = -1;
        return (wd->style & LVS_TYPEMASK) == LVS_REPORT && (st->ext & LVS_EX_FULLROWSELECT) ? row : -1;
    }
    const int x = vp.x() - st->tree->header()->sectionViewportPosition(col);
    if (col == 0 && (st->ext & LVS_EX_CHECKBOXES) && x < 18)
        *pFlags = LVHT_ONITEMSTATEICON;
    else if (col == 0 && st->rows[(size_t)row].image >= 0 && st->images[LVSIL_SMALL] && x < 36)
        *pFlags = LVHT_ONITEMICON;
    else
        *pFlags = LVHT_ONITEMLABEL;
    return row;
}

QRect RowRect(ListViewState* st, int row)
{
    LayOutNow(st);
    const QModelIndex base = st->model->index(row, 0);
    QHeaderView* h = st->tree->header();
    const int first = h->logicalIndexAt(-h->offset());
    const int last = h->logicalIndexAt(h->length() - h->offset() - 1);
    return st->tree->visualRect(base.sibling(row, first)) | st->tree->visualRect(base.sibling(row, last));
}

namespace {

// A scroll bar of a view or its header. Each time the view or the header lays itself out it asks both of its bars
// how big they would be, a dozen times as a list is set up and shown, and a bar works that out from its style each
// time; the answer changes only with the bar's style, font or state, so it is kept until one of them changes.
class ListScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QSize sizeHint() const override
    {
        if (!m_hint.isValid())
            m_hint = QScrollBar::sizeHint();
        return m_hint;
    }

protected:
    void changeEvent(QEvent* e) override
    {
        m_hint = QSize();
        QScrollBar::changeEvent(e);
    }

private:
    mutable QSize m_hint;
};

void GiveOwnScrollBars(QAbstractScrollArea* area)
{
    area->setHorizontalScrollBar(new ListScrollBar(Qt::Horizontal, area));
    area->setVerticalScrollBar(new ListScrollBar(Qt::Vertical, area));
}

// The view's header. The view asks it for its height each time it lays itself out, and the header finds it by
// measuring every heading in the style. A heading's size follows from its text and the header's font alone (the
// model gives the headings no icon, font or size of their own, and no sort indicator is shown), so the sizes measured
// once are kept by text and font for every list.
class ListHeader : public QHeaderView {
public:
    // Headings without an alignment of their own sit as in a tree view's own header.
    explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (!model() || isSortIndicatorShown())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        static FontTextCache<QSize> sizes;
        const QString text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
        return sizes.Get(font(), text, [&] { return QHeaderView::sectionSizeFromContents(logicalIndex); });
    }
};

class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const HWND hwnd = m_view->hwnd;
        WindowData* wd = Find(hwnd);
        if (!wd)
            return;
        auto st = StateOf(wd);
        const int row = index.row(), col = index.column();
        if (row < 0 || row >= (int)st->rows.size())
            return;
        const LvRow& r = st->rows[(size_t)row];
        COLORREF text = st->text != CLR_INVALID ? st->text : GetSysColor(COLOR_WINDOWTEXT);
        COLORREF back =
            st->textBk != CLR_INVALID ? st->textBk : (st->bk != CLR_INVALID ? st->bk : GetSysColor(COLOR_WINDOW));
        const bool selected = (r.state & LVIS_SELECTED) != 0;

        // Custom draw: the control stage, then the item, then (when asked) the sub-item.
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.hdr.code = NM_CUSTOMDRAW;
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.clrText = text;
        cd.clrTextBk = back;
        LRESULT res = NotifyParent(wd, &cd.nmcd.hdr);
        if ((wd = Find(hwnd)) == nullptr)
            return;
        if (res & CDRF_NOTIFYITEMDRAW) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            cd.nmcd.dwItemSpec = (DWORD_PTR)row;
            cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | ((r.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
            cd.nmcd.lItemlParam = r.param;
            cd.iSubItem = 0;
            const QRect rr = option.rect.translated(ViewportOffset(st.get()));
            cd.nmcd.rc = RECT{rr.left(), rr.top(), rr.left() + rr.width(), rr.top() + rr.height()};
            res = NotifyParent(wd, &cd.nmcd.hdr);
            if ((wd = Find(hwnd)) == nullptr)
                return;
            if (res & CDRF_NOTIFYSUBITEMDRAW) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                cd.iSubItem = col;
                NotifyParent(wd, &cd.nmcd.hdr);
                if ((wd = Find(hwnd)) == nullptr)
                    return;
            }
            text = cd.clrText;
            back = cd.clrTextBk;
        }
        QRect cell = option.rect;
        if (selected && ((st->ext & LVS_EX_FULLROWSELECT) || col == 0)) {
            p->fillRect(cell, ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (back != CLR_NONE) {
            p->fillRect(cell, ToQColor(back));
        }
        if (st->ext & LVS_EX_GRIDLINES) {
            // The cell's bottom and right lines, a pixel wide: filled as rectangles, which the painter fills without
            // the pen's stroking (the same pixels).
            const QColor grid(192, 192, 192);
            p->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), grid);
            p->fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), grid);
        }
        QRect content = cell.adjusted(2, 0, -2, 0);
        if (col == 0 && (st->ext & LVS_EX_CHECKBOXES)) {
            QStyleOptionButton box;
            box.rect = QRect(content.left(), content.top() + (content.height() - 13) / 2, 13, 13);
            box.state = QStyle::State_Enabled |
                        (((r.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p);
            content.setLeft(content.left() + 16);
        }
        const int img = col == 0 ? r.image : -1;
        if (img >= 0 && st->images[LVSIL_SMALL]) {
            HICON h = st->images[LVSIL_SMALL]->ExtractIcon(img);
            if (h) {
                QImage im = IconImage(h);
                p->drawImage(QPoint(content.left(), content.top() + (content.height() - im.height()) / 2), im);
                content.setLeft(content.left() + im.width() + 2);
                DestroyIcon(h);
            }
        }
        const CString t = col < (int)r.texts.size() ? r.texts[(size_t)col] : CString();
        const int fmt = col < (int)st->cols.size() ? (st->cols[(size_t)col].fmt & LVCFMT_JUSTIFYMASK) : LVCFMT_LEFT;
        p->setPen(ToQColor(text));
        p->setFont(option.font);
        const QString qs = option.fontMetrics.elidedText(ToQString(t), Qt::ElideRight, content.width());
        p->drawText(content,
                    Qt::AlignVCenter | (fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                        : fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft),
                    qs);
    }

    // A row is as tall as its font, and at least as tall as the images it shows (the small and the state images).
    // The view asks for the first row's cells each time it lays its rows out; a cell's size in the style follows from
    // its text and font alone (the model gives cells nothing but their text), so the sizes measured once are kept.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        static FontTextCache<QSize> cells;
        const QString text = index.data(Qt::DisplayRole).toString();
        QSize s = cells.Get(option.font, text, [&] { return QStyledItemDelegate::sizeHint(option, index); });
        WindowData* wd = Find(m_view->hwnd);
        if (!wd)
            return s;
        auto st = StateOf(wd);
        for (int list : {LVSIL_SMALL, LVSIL_STATE}) {
            int cx = 0, cy = 0;
            if (st->images[list] && st->images[list]->GetImageSize(&cx, &cy))
                s.setHeight(std::max(s.height(), cy + 1));
        }
        return s;
    }

private:
    ListView* m_view; ///< the parent, whose window the cells are drawn for
};

void Tapped(WindowData* wd, UINT msg, LPARAM lParam)
{
    const HWND hwnd = wd->hwnd;
    auto st = StateOf(wd);
    const QPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    int sub = -1;
    UINT flags = 0;
    const int row = HitTestRow(wd, pt, &sub, &flags);
    SetFocusTo(hwnd);
    if (!Find(hwnd))
        return;
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN) {
        if (row >= 0 && (flags & LVHT_ONITEMSTATEICON) && msg != WM_RBUTTONDOWN) {
            const bool on = ((st->rows[(size_t)row].state & LVIS_STATEIMAGEMASK) >> 12) == 2;
            SetRowState(hwnd, row, CheckedBits(!on), LVIS_STATEIMAGEMASK);
        }
        if (!Find(hwnd))
            return;
        // Single selection by tap: the tapped row only.
        for (int i = 0; i < (int)st->rows.size(); ++i)
            if (i != row && (st->rows[(size_t)i].state & LVIS_SELECTED))
                SetRowState(hwnd, i, 0, LVIS_SELECTED);
        if (row >= 0) {
            SetRowState(hwnd, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            st->selMark = row;
        }
    }
    if (!(wd = Find(hwnd)))
        return;
    NMITEMACTIVATE nm{};
    nm.hdr.code = msg == WM_RBUTTONDOWN ? NM_RCLICK : msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK;
    nm.iItem = row;
    nm.iSubItem = sub < 0 ? 0 : sub;
    nm.ptAction = POINT{pt.x(), pt.y()};
    if (row >= 0)
        nm.lParam = st->rows[(size_t)row].param;
    NotifyParent(wd, &nm.hdr);
}

// Views of lists whose dialog has closed, kept for the lists made next: making a view and giving it its model is most
// of what a new list costs. A kept view shows an empty table.
SpareWidgets<ListView, 4>& SpareViews()
{
    static SpareWidgets<ListView, 4> views;
    return views;
}

// A kept view, now the child of parent; null when none is kept.
ListView* TakeSpareView(QWidget* parent)
{
    ListView* view = SpareViews().Take(parent);
    if (view)
        view->BackToNewLayout(); // after the move, which lays the view out in its new parent
    return view;
}

} // namespace

QWidget* MakeListViewWidget(WindowData* wd, QWidget* parent)
{
    const HWND hwnd = wd->hwnd;
    auto st = std::make_shared<ListViewState>();
    wd->control = st;
    ListView* tree = TakeSpareView(parent);
    if (tree) {
        tree->model->SetTable(st);
    } else {
        tree = new ListView(parent);
        GiveOwnScrollBars(tree);
        auto* header = new ListHeader(tree);
        GiveOwnScrollBars(header);
        tree->setHeader(header);
        tree->model = new ListModel(st, tree);
        tree->setModel(tree->model);
        tree->setItemDelegate(new ListDelegate(tree));
        tree->NoteNewLayout();
        QObject::connect(tree->header(), &QHeaderView::sectionClicked, [tree](int col) {
            WindowData* x = Find(tree->hwnd);
            if (x && !(x->style & LVS_NOSORTHEADER))
                SendItemNotify(x, LVN_COLUMNCLICK, -1, col, 0, 0, 0);
        });
        QObject::connect(tree->header(), &QHeaderView::sectionResized, [tree](int col, int, int size) {
            WindowData* x = Find(tree->hwnd);
            if (!x)
                return;
            auto s = StateOf(x);
            if (col >= 0 && col < (int)s->cols.size())
                s->cols[(size_t)col].width = size;
        });
    }
    tree->hwnd = hwnd;
    st->tree = tree;
    st->model = tree->model;
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionsMovable(false);
    // What the style sets (sorting heads, the header, the scroll bars) follows at once, in ApplyListViewStyle: for a
    // new view and for a kept one that showed a list of another style.
    InstallInputFilter(tree->viewport(), hwnd);
    return tree;
}

void KeepListViewsOf(QWidget* top)
{
    if (!top)
        return;
    for (QTreeView* t : top->findChildren<QTreeView*>()) {
        auto* view = dynamic_cast<ListView*>(t);
        if (!view || Find(view->hwnd) || SpareViews().Full())
            continue;
        // The view forgets its window and that window's table, and whatever the window set on it, so that it is
        // taken again as a new view would be made.
        view->hwnd = nullptr;
        auto empty = std::make_shared<ListViewState>();
        empty->tree = view;
        empty->model = view->model;
        view->model->SetTable(empty);
        view->setPalette(QPalette());
        view->setFont(QFont());
        view->unsetCursor();
        view->setUpdatesEnabled(true);
        view->setEnabled(true);
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        SpareViews().Keep(view);
    }
}

CString ListViewText(WindowData* wd)
{
    return wd->text;
}

void ApplyListViewStyle(WindowData* wd)
{
    auto st = StateOf(wd);
    if (!st || !st->tree)
        return;
    QTreeView* tree = st->tree;
    tree->header()->setSectionsClickable(!(wd->style & LVS_NOSORTHEADER));
    // The view gives its header its size each time it lays itself out. Shown before it has a size, the header would
    // size itself at once by measuring its headings (in the bold font Qt measures headings in), for a list that may
    // not be shown for a long time: it waits for the view instead.
    QHeaderView* header = tree->header();
    const bool noHeader = (wd->style & LVS_NOCOLUMNHEADER) != 0;
    if (!noHeader && !header->testAttribute(Qt::WA_Resized))
        header->resize(header->size());
    tree->setHeaderHidden(noHeader);
    const Qt::ScrollBarPolicy bars = (wd->style & LVS_NOSCROLL) ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    tree->setHorizontalScrollBarPolicy(bars);
    tree->setVerticalScrollBarPolicy(bars);
    tree->viewport()->update();
}

LRESULT ListViewDefProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = true;
    auto st = StateOf(wd);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        Tapped(wd, msg, l);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
        return 0;
    case WM_KEYDOWN: {
        const HWND hwnd = wd->hwnd;
        int focus = -1;
        for (int i = 0; i < (int)st->rows.size(); ++i)
            if (st->rows[(size_t)i].state & LVIS_FOCUSED)
                focus = i;
        if (w == VK_SPACE && focus >= 0 && (st->ext & LVS_EX_CHECKBOXES)) {
            const bool on = ((st->rows[(size_t)focus].state & LVIS_STATEIMAGEMASK) >> 12) == 2;
            SetRowState(hwnd, focus, CheckedBits(!on), LVIS_STATEIMAGEMASK);
        } else if ((w == VK_UP || w == VK_DOWN) && !st->rows.empty()) {
            int next = focus < 0 ? 0 : std::clamp(focus + (w == VK_UP ? -1 : 1), 0, (int)st->rows.size() - 1);
            for (int i = 0; i < (int)st->rows.size(); ++i)
                if (i != next && (st->rows[(size_t)i].state & LVIS_SELECTED))
                    SetRowState(hwnd, i, 0, LVIS_SELECTED);
            SetRowState(hwnd, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        return 0;
    }
    case WM_CHAR:
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
        NMHDR h{};
        h.code = NM_SETFOCUS;
        NotifyParent(wd, &h);
        return 0;
    }
    case WM_KILLFOCUS: {
        NMHDR h{};
        h.code = NM_KILLFOCUS;
        NotifyParent(wd, &h);
        return 0;
    }
    default:
        *handled = false;
        return 0;
    }
}

} // namespace platform::qt
