// The report-view list control (CListCtrl), its header and the image lists.
//
// The rows live in the control's own table (texts per column, image, item data, state bits); a QTreeView shows
// them through a thin model that reads that table, so setting a cell copies nothing into Qt and tells the view about
// that one cell only. Every cell is drawn by a delegate that asks the parent for the cell's colours with NM_CUSTOMDRAW,
// as the platform's list does. Taps are handled here, not by Qt, so that the selection, the check box and NM_CLICK
// happen inside the default handling of WM_LBUTTONDOWN, where a subclass that calls the base handler expects them.

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>
#include <QPainter>
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <numeric>
#include <cwchar>

#include "platform/Controls.h"
#include "platform/qt/FontTextCache.h"
#include "platform/qt/SpareWidgets.h"
#include "platform/qt/WindowBackend.h"

namespace platform::qt {

namespace {

struct LvRow {
    std::vector<CString> texts;
    int image = -1;
    LPARAM param = 0;
    UINT state = 0; ///< LVIS_SELECTED, LVIS_FOCUSED and the state image (INDEXTOSTATEIMAGEMASK)
};
struct LvColumn {
    CString text;
    int fmt = LVCFMT_LEFT;
    int width = 60;
};

struct ListViewState {
    std::vector<LvColumn> cols;
    std::vector<LvRow> rows;
    DWORD ext = 0;
    COLORREF bk = CLR_INVALID, text = CLR_INVALID, textBk = CLR_INVALID;
    CImageList* images[3]{nullptr, nullptr, nullptr};
    int selMark = -1;
    class ListView* tree = nullptr;
    class ListModel* model = nullptr; ///< owned by the tree; set together with it
};

std::shared_ptr<ListViewState> StateOf(WindowData* wd)
{
    return std::static_pointer_cast<ListViewState>(wd->control);
}

UINT CheckedBits(bool on)
{
    return INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
}

Qt::Alignment ColumnAlignment(int fmt)
{
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// The view. While it is hidden, a change to the cells only asks it to lay its rows out again before it is next shown
// or asked where a row is (the row height follows the texts), once however many cells changed: the cells themselves
// are drawn from the control's table whenever they are painted. So it is with the view's own layout (the header's
// height, the viewport, the scroll ranges), which the view would otherwise work out again after each column a list
// makes before it is shown, and after each of its parts that shows itself: until the view has been shown (its show
// event) it is worked out once, then or when the list asks where something is (LayOutNow).
class ListView : public QTreeView {
public:
    using QTreeView::QTreeView;
    void RelayoutLater() { scheduleDelayedItemsLayout(); }
    void LayOutNow();
    void LayOutPending()
    {
        if (!m_layoutPending)
            return;
        m_layingOut = true;
        updateGeometries();
        m_layingOut = false;
    }

    HWND hwnd = nullptr;              ///< the list window shown; null while the view waits to be taken again
    class ListModel* model = nullptr; ///< owned by the view

    // Where a new view has its parts before it is first shown: a view kept for another list goes back there, so that
    // what the list measures before it is shown (rows per page) comes out as in a new list.
    void NoteNewLayout()
    {
        m_newPending = m_layoutPending;
        m_newGeometry = geometry();
        m_newViewport = viewport()->geometry();
        m_newHeader = header()->geometry();
    }
    void BackToNewLayout()
    {
        setGeometry(m_newGeometry);
        setViewportMargins(0, 0, 0, 0); // a new view has not yet made room for its header
        viewport()->setGeometry(m_newViewport);
        header()->setGeometry(m_newHeader);
        m_layoutPending = m_newPending;
    }

protected:
    void updateGeometries() override
    {
        if (!m_shown && !m_layingOut) {
            m_layoutPending = true;
            return;
        }
        m_layoutPending = false;
        QTreeView::updateGeometries();
    }
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override
    {
        m_shown = false;
        QTreeView::hideEvent(e);
    }

private:
    bool m_shown = false; ///< between its show and hide events
    bool m_layoutPending = false, m_layingOut = false;
    bool m_newPending = false;
    QRect m_newGeometry, m_newViewport, m_newHeader;
};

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

// The view's window on the control's table. The table holds the data; every change to its rows or columns goes
// through the calls below, which tell the view what changed. A report list always shows at least one column.
class ListModel : public QAbstractTableModel {
public:
    ListModel(std::shared_ptr<ListViewState> st, ListView* view)
        : QAbstractTableModel(view), m_st(std::move(st)), m_view(view), m_told((int)m_st->rows.size()),
          m_toldColumns((int)m_st->cols.size())
    {
    }

    // Shows another control's table: the one it showed is its closed window's, whose rows are kept for the rows the
    // view shows next. From one empty table to another the view has nothing to hear.
    void SetTable(std::shared_ptr<ListViewState> st)
    {
        const bool bothEmpty = m_st->rows.empty() && m_st->cols.empty() && st->rows.empty() && st->cols.empty();
        if (!bothEmpty)
            beginResetModel();
        KeepRows();
        m_st = std::move(st);
        m_told = (int)m_st->rows.size();
        m_toldColumns = (int)m_st->cols.size();
        if (!bothEmpty)
            endResetModel();
    }

    // The rows the view has been told of: a hidden view hears of the rows added at the table's end in one insert,
    // when it is shown or asked where something is (a page of rows made before the list shows costs one insert, not
    // one a row). The cells are drawn from the table whenever they are painted.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_told; }
    // Tells the view of the columns and rows it has not yet heard of.
    void TellRows()
    {
        TellColumns();
        const int rows = (int)m_st->rows.size();
        if (m_told >= rows)
            return;
        beginInsertRows(QModelIndex(), m_told, rows - 1);
        m_told = rows;
        endInsertRows();
    }
    // So it is with the columns a hidden list makes at its end: the view hears of them in one insert, their widths
    // given to the header then.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : std::max(1, m_toldColumns);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= (int)m_st->rows.size())
            return QVariant();
        const LvRow& r = m_st->rows[(size_t)index.row()];
        return index.column() < (int)r.texts.size() ? ToQString(r.texts[(size_t)index.column()]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= (int)m_st->cols.size())
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        const LvColumn& c = m_st->cols[(size_t)section];
        if (role == Qt::DisplayRole)
            return ToQString(c.text);
        if (role == Qt::TextAlignmentRole)
            return QVariant((int)ColumnAlignment(c.fmt));
        return QVariant();
    }

    // Rows.
    // A new row of `texts` empty texts: a row the view showed before when one is kept, its texts emptied in the
    // room they have, so that filling a page of rows again makes next to no new strings.
    LvRow NewRow(size_t texts)
    {
        LvRow r;
        if (!m_spare.empty()) {
            r.texts = std::move(m_spare.back().texts);
            m_spare.pop_back();
            for (CString& t : r.texts)
                t.Empty();
        }
        r.texts.resize(texts);
        return r;
    }
    void InsertRow(int at, LvRow r)
    {
        if (at >= m_told && !m_view->isVisible()) {
            m_st->rows.insert(m_st->rows.begin() + at, std::move(r)); // told of later
            return;
        }
        TellRows();
        beginInsertRows(QModelIndex(), at, at);
        m_st->rows.insert(m_st->rows.begin() + at, std::move(r));
        ++m_told;
        endInsertRows();
    }
    void RemoveRow(int at)
    {
        if (at >= m_told) {
            m_st->rows.erase(m_st->rows.begin() + at); // one the view has not heard of
            return;
        }
        beginRemoveRows(QModelIndex(), at, at);
        m_st->rows.erase(m_st->rows.begin() + at);
        --m_told;
        endRemoveRows();
    }
    void ClearRows()
    {
        beginResetModel();
        KeepRows();
        m_st->rows.clear();
        m_told = 0;
        endResetModel();
    }
    // A cell's text or a row's image changed.
    void CellChanged(int row, int col)
    {
        if (!m_view->isVisible()) {
            m_view->RelayoutLater();
            return;
        }
        TellRows();
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i);
    }
    // Any rows changed (sorted, or texts shifted between columns).
    void AllChanged()
    {
        if (!m_view->isVisible()) {
            m_view->RelayoutLater();
            return;
        }
        TellRows();
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    // Columns. The texts of the rows move with their columns; the view keeps each section's width.
    void InsertColumn(int at, const LvColumn& c)
    {
        if (at >= m_toldColumns && !m_view->isVisible()) {
            InsertColumnTexts(at, c); // told of later
            return;
        }
        TellColumns();
        const bool grows = !m_st->cols.empty();
        if (grows)
            beginInsertColumns(QModelIndex(), at, at);
        InsertColumnTexts(at, c);
        m_toldColumns = (int)m_st->cols.size();
        if (grows) {
            endInsertColumns();
        } else {
            // The column that was always shown is now this one.
            emit headerDataChanged(Qt::Horizontal, 0, 0);
            AllChanged();
        }
    }
    void RemoveColumn(int at)
    {
        TellColumns();
        const bool shrinks = m_st->cols.size() > 1;
        if (shrinks)
            beginRemoveColumns(QModelIndex(), at, at);
        m_st->cols.erase(m_st->cols.begin() + at);
        for (LvRow& r : m_st->rows)
            if ((int)r.texts.size() > at)
                r.texts.erase(r.texts.begin() + at);
        m_toldColumns = (int)m_st->cols.size();
        if (shrinks) {
            endRemoveColumns();
        } else {
            emit headerDataChanged(Qt::Horizontal, 0, 0);
            AllChanged();
        }
    }
    void HeadingChanged(int col)
    {
        if (col < m_toldColumns)
            emit headerDataChanged(Qt::Horizontal, col, col);
    }

private:
    void InsertColumnTexts(int at, const LvColumn& c)
    {
        m_st->cols.insert(m_st->cols.begin() + at, c);
        for (LvRow& r : m_st->rows)
            if ((int)r.texts.size() > at)
                r.texts.insert(r.texts.begin() + at, CString());
    }
    // Tells the view of the columns made at the end since it last heard: the one it always shows becomes the first
    // of them when it had none, the others are inserted, and each takes its width.
    void TellColumns()
    {
        const int cols = (int)m_st->cols.size();
        const int told = m_toldColumns;
        if (told >= cols)
            return;
        const int shown = std::max(1, told);
        if (cols > shown)
            beginInsertColumns(QModelIndex(), shown, cols - 1);
        m_toldColumns = cols;
        if (cols > shown)
            endInsertColumns();
        if (told == 0) {
            emit headerDataChanged(Qt::Horizontal, 0, 0);
            AllChanged();
        }
        for (int i = told; i < cols; ++i)
            m_view->header()->resizeSection(i, m_st->cols[(size_t)i].width);
    }

    // The table's rows, about to go, kept for NewRow (a page or two of them).
    void KeepRows()
    {
        constexpr size_t kSpareRows = 64;
        for (LvRow& r : m_st->rows) {
            if (m_spare.size() >= kSpareRows)
                break;
            m_spare.push_back(std::move(r));
        }
    }

    std::shared_ptr<ListViewState> m_st;
    ListView* m_view;      ///< the parent, which outlives this
    int m_told = 0;        ///< the table's first rows, which the view has heard of
    int m_toldColumns = 0; ///< the table's first columns, which the view has heard of
    std::vector<LvRow> m_spare;
};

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

// Sets a column's width and gives it to the view's header (whose resize signal keeps the width it really took).
void SetColumnWidthOf(ListViewState* st, int col, int width)
{
    if (col < 0 || col >= (int)st->cols.size())
        return;
    st->cols[(size_t)col].width = width;
    if (st->tree)
        st->tree->header()->resizeSection(col, width);
}

LRESULT SendItemNotify(WindowData* wd, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed,
                       POINT pt = POINT{0, 0})
{
    auto st = StateOf(wd);
    NMLISTVIEW nm{};
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    nm.lParam = (item >= 0 && item < (int)st->rows.size()) ? st->rows[(size_t)item].param : 0;
    return NotifyParent(wd, &nm.hdr);
}

// Sets the state bits of one row and tells the parent (LVN_ITEMCHANGED) when they changed.
void SetRowState(HWND hwnd, int row, UINT state, UINT mask)
{
    WindowData* wd = Find(hwnd);
    if (!wd)
        return;
    auto st = StateOf(wd);
    if (row < 0 || row >= (int)st->rows.size())
        return;
    LvRow& r = st->rows[(size_t)row];
    const UINT old = r.state;
    const UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return;
    r.state = now;
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        // One row has the focus.
        for (int i = 0; i < (int)st->rows.size(); ++i)
            if (i != row && (st->rows[(size_t)i].state & LVIS_FOCUSED))
                SetRowState(hwnd, i, 0, LVIS_FOCUSED);
    }
    if ((now & LVIS_SELECTED) && (wd->style & LVS_SINGLESEL)) {
        for (int i = 0; i < (int)st->rows.size(); ++i)
            if (i != row && (st->rows[(size_t)i].state & LVIS_SELECTED))
                SetRowState(hwnd, i, 0, LVIS_SELECTED);
    }
    if (st->tree)
        st->tree->viewport()->update();
    if ((wd = Find(hwnd)) != nullptr)
        SendItemNotify(wd, LVN_ITEMCHANGED, row, 0, now, old, LVIF_STATE);
}

// The view laid out as it would be by now (its layout waits while it is hidden): before the list tells where
// something is.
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
            p->setPen(QColor(192, 192, 192));
            p->drawLine(cell.bottomLeft(), cell.bottomRight());
            p->drawLine(cell.topRight(), cell.bottomRight());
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

// The rectangle of a whole row on the viewport: from the first to the last column in sight.
QRect RowRect(ListViewState* st, int row)
{
    LayOutNow(st);
    const QModelIndex base = st->model->index(row, 0);
    QHeaderView* h = st->tree->header();
    const int first = h->logicalIndexAt(-h->offset());
    const int last = h->logicalIndexAt(h->length() - h->offset() - 1);
    return st->tree->visualRect(base.sibling(row, first)) | st->tree->visualRect(base.sibling(row, last));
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
    tree->setHeaderHidden((wd->style & LVS_NOCOLUMNHEADER) != 0);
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

using namespace platform::qt;

// ---- CListCtrl
// -------------------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

namespace {
ListViewState* LV(const CListCtrl* p)
{
    WindowData* wd = Find(p->m_hWnd);
    // The window holds the table for as long as it lives; no share of it is taken for one call.
    return (wd && wd->kind == Kind::ListView) ? static_cast<ListViewState*>(wd->control.get()) : nullptr;
}
} // namespace

CListCtrl::CListCtrl()
{
    m_header.m_pList = this;
}
CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

DWORD CListCtrl::GetExtendedStyle() const
{
    ListViewState* st = LV(this);
    return st ? st->ext : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    ListViewState* st = LV(this);
    if (!st)
        return 0;
    const DWORD old = st->ext;
    st->ext = dwNewStyle;
    if (st->tree)
        st->tree->viewport()->update();
    return old;
}

COLORREF CListCtrl::GetBkColor() const
{
    ListViewState* st = LV(this);
    return st && st->bk != CLR_INVALID ? st->bk : GetSysColor(COLOR_WINDOW);
}
BOOL CListCtrl::SetBkColor(COLORREF cr)
{
    ListViewState* st = LV(this);
    if (!st)
        return FALSE;
    st->bk = cr;
    if (st->tree) {
        QPalette pal = st->tree->palette();
        pal.setColor(QPalette::Base, ToQColor(cr));
        st->tree->setPalette(pal);
    }
    return TRUE;
}
COLORREF CListCtrl::GetTextColor() const
{
    ListViewState* st = LV(this);
    return st && st->text != CLR_INVALID ? st->text : GetSysColor(COLOR_WINDOWTEXT);
}
BOOL CListCtrl::SetTextColor(COLORREF cr)
{
    ListViewState* st = LV(this);
    if (!st)
        return FALSE;
    st->text = cr;
    return TRUE;
}
COLORREF CListCtrl::GetTextBkColor() const
{
    ListViewState* st = LV(this);
    return st && st->textBk != CLR_INVALID ? st->textBk : GetSysColor(COLOR_WINDOW);
}
BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
    ListViewState* st = LV(this);
    if (!st)
        return FALSE;
    st->textBk = cr;
    return TRUE;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    ListViewState* st = LV(this);
    if (!st || nImageListType < 0 || nImageListType > 2)
        return nullptr;
    CImageList* old = st->images[nImageListType];
    st->images[nImageListType] = pImageList;
    // The rows take the height of the new images.
    if (st->tree)
        st->tree->doItemsLayout();
    return old;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const
{
    ListViewState* st = LV(this);
    return (st && nImageListType >= 0 && nImageListType <= 2) ? st->images[nImageListType] : nullptr;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    return &m_header;
}

int CHeaderCtrl::GetItemCount() const
{
    ListViewState* st = m_pList ? LV(static_cast<CListCtrl*>(m_pList)) : nullptr;
    return st ? (int)st->cols.size() : -1;
}

DWORD CHeaderCtrl::GetStyle() const
{
    const DWORD listStyle = m_pList ? m_pList->GetStyle() : 0;
    return WS_CHILD | WS_VISIBLE | ((listStyle & LVS_NOSORTHEADER) ? 0u : HDS_BUTTONS);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    ListViewState* st = LV(this);
    if (!st || !pColumn || nCol < 0)
        return -1;
    const int at = std::min<int>(nCol, (int)st->cols.size());
    LvColumn c;
    if (pColumn->mask & LVCF_TEXT)
        c.text = pColumn->pszText ? CString(pColumn->pszText) : CString();
    if (pColumn->mask & LVCF_FMT)
        c.fmt = pColumn->fmt;
    if (pColumn->mask & LVCF_WIDTH)
        c.width = pColumn->cx;
    st->model->InsertColumn(at, c);
    SetColumnWidthOf(st, at, c.width);
    return at;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_FMT | (nWidth >= 0 ? LVCF_WIDTH : 0u) | (nSubItem >= 0 ? LVCF_SUBITEM : 0u);
    c.pszText = const_cast<LPTSTR>(lpszColumnHeading);
    c.fmt = nFormat;
    c.cx = nWidth;
    c.iSubItem = nSubItem;
    return InsertColumn(nCol, &c);
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    ListViewState* st = LV(this);
    if (!st || nCol < 0 || nCol >= (int)st->cols.size())
        return FALSE;
    st->model->RemoveColumn(nCol);
    return TRUE;
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    ListViewState* st = LV(this);
    if (!st || !pColumn || nCol < 0 || nCol >= (int)st->cols.size())
        return FALSE;
    const LvColumn& c = st->cols[(size_t)nCol];
    if (pColumn->mask & LVCF_FMT)
        pColumn->fmt = c.fmt;
    if (pColumn->mask & LVCF_WIDTH)
        pColumn->cx = c.width;
    if (pColumn->mask & LVCF_TEXT)
        CopyTextTo(c.text, pColumn->pszText, pColumn->cchTextMax);
    if (pColumn->mask & LVCF_SUBITEM)
        pColumn->iSubItem = nCol;
    return TRUE;
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    ListViewState* st = LV(this);
    if (!st || !pColumn || nCol < 0 || nCol >= (int)st->cols.size())
        return FALSE;
    LvColumn& c = st->cols[(size_t)nCol];
    if (pColumn->mask & LVCF_FMT)
        c.fmt = pColumn->fmt;
    if (pColumn->mask & LVCF_TEXT)
        c.text = pColumn->pszText ? CString(pColumn->pszText) : CString();
    if (pColumn->mask & (LVCF_FMT | LVCF_TEXT)) {
        st->model->HeadingChanged(nCol);
        // The cells take the column's alignment too.
        if (pColumn->mask & LVCF_FMT)
            st->model->AllChanged();
    }
    if (pColumn->mask & LVCF_WIDTH)
        SetColumnWidthOf(st, nCol, pColumn->cx);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    ListViewState* st = LV(this);
    return (st && nCol >= 0 && nCol < (int)st->cols.size()) ? st->cols[(size_t)nCol].width : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    ListViewState* st = LV(this);
    if (!st || nCol < 0 || nCol >= (int)st->cols.size())
        return FALSE;
    if (cx < 0 && st->tree) {
        // Auto-size: the widest text of the column (and the heading with LVSCW_AUTOSIZE_USEHEADER).
        const QFont font = st->tree->font();
        int wmax = cx == LVSCW_AUTOSIZE_USEHEADER ? TextWidthOf(font, ToQString(st->cols[(size_t)nCol].text)) + 12 : 0;
        for (const LvRow& r : st->rows)
            if (nCol < (int)r.texts.size())
                wmax = std::max(wmax, TextWidthOf(font, ToQString(r.texts[(size_t)nCol])) + 12);
        cx = wmax;
    }
    SetColumnWidthOf(st, nCol, cx);
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    ListViewState* st = LV(this);
    return st ? (int)st->rows.size() : 0;
}

int CListCtrl::InsertItem(const LVITEM* pItem)
{
    ListViewState* st = LV(this);
    if (!st || !pItem || pItem->iItem < 0 || pItem->iSubItem != 0)
        return -1;
    int at = std::min<int>(pItem->iItem, (int)st->rows.size());
    LvRow r = st->model->NewRow(std::max<size_t>(1, st->cols.size()));
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText)
        r.texts[0].SetString(pItem->pszText, (int)std::wcslen(pItem->pszText));
    if (pItem->mask & LVIF_IMAGE)
        r.image = pItem->iImage;
    if (pItem->mask & LVIF_PARAM)
        r.param = pItem->lParam;
    if (pItem->mask & LVIF_STATE)
        r.state = pItem->state & pItem->stateMask;
    if (!(r.state & LVIS_STATEIMAGEMASK))
        r.state |= CheckedBits(false);
    if (GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        const bool asc = (GetStyle() & LVS_SORTASCENDING) != 0;
        at = 0;
        while (at < (int)st->rows.size() && (asc ? st->rows[(size_t)at].texts[0].CompareNoCase(r.texts[0]) <= 0
                                                 : st->rows[(size_t)at].texts[0].CompareNoCase(r.texts[0]) >= 0))
            ++at;
    }
    st->model->InsertRow(at, std::move(r));
    return at;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM it{};
    it.mask = nMask;
    it.iItem = nItem;
    it.pszText = const_cast<LPTSTR>(lpszItem);
    it.state = nState;
    it.stateMask = nStateMask;
    it.iImage = nImage;
    it.lParam = lParam;
    return InsertItem(&it);
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    ListViewState* st = LV(this);
    if (!st || nItem < 0 || nItem >= (int)st->rows.size())
        return FALSE;
    if (WindowData* wd = Find(m_hWnd))
        SendItemNotify(wd, LVN_DELETEITEM, nItem, 0, 0, 0, 0);
    st = LV(this);
    if (!st || nItem >= (int)st->rows.size())
        return FALSE;
    st->model->RemoveRow(nItem);
    if (st->selMark >= (int)st->rows.size())
        st->selMark = -1;
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    ListViewState* st = LV(this);
    if (!st)
        return FALSE;
    if (WindowData* wd = Find(m_hWnd))
        SendItemNotify(wd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0);
    st = LV(this);
    if (!st)
        return FALSE;
    st->model->ClearRows();
    st->selMark = -1;
    return TRUE;
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const
{
    ListViewState* st = LV(this);
    if (!st || !pItem || pItem->iItem < 0 || pItem->iItem >= (int)st->rows.size())
        return FALSE;
    const LvRow& r = st->rows[(size_t)pItem->iItem];
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        const CString t = pItem->iSubItem >= 0 && pItem->iSubItem < (int)r.texts.size()
                              ? r.texts[(size_t)pItem->iSubItem]
                              : CString();
        CopyTextTo(t, pItem->pszText, pItem->cchTextMax);
    }
    if (pItem->mask & LVIF_IMAGE)
        pItem->iImage = r.image;
    if (pItem->mask & LVIF_PARAM)
        pItem->lParam = r.param;
    if (pItem->mask & LVIF_STATE)
        pItem->state = r.state & pItem->stateMask;
    return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    ListViewState* st = LV(this);
    if (!st || !pItem || pItem->iItem < 0 || pItem->iItem >= (int)st->rows.size() || pItem->iSubItem < 0 ||
        pItem->iSubItem >= std::max<int>(1, (int)st->cols.size()))
        return FALSE;
    LvRow& r = st->rows[(size_t)pItem->iItem];
    if (pItem->mask & LVIF_TEXT) {
        if ((int)r.texts.size() <= pItem->iSubItem)
            r.texts.resize((size_t)pItem->iSubItem + 1);
        CString& text = r.texts[(size_t)pItem->iSubItem];
        if (pItem->pszText)
            text.SetString(pItem->pszText, (int)std::wcslen(pItem->pszText)); // in the room the text has
        else
            text.Empty();
        st->model->CellChanged(pItem->iItem, pItem->iSubItem);
    }
    if (pItem->mask & LVIF_IMAGE) {
        r.image = pItem->iImage;
        st->model->CellChanged(pItem->iItem, 0); // the image is drawn in the first column
    }
    if (pItem->mask & LVIF_PARAM)
        r.param = pItem->lParam;
    if (pItem->mask & LVIF_STATE)
        SetRowState(m_hWnd, pItem->iItem, pItem->state, pItem->stateMask);
    return TRUE;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    LVITEM it{};
    it.mask = nMask;
    it.iItem = nItem;
    it.iSubItem = nSubItem;
    it.pszText = const_cast<LPTSTR>(lpszItem);
    it.iImage = nImage;
    it.state = nState;
    it.stateMask = nStateMask;
    it.lParam = lParam;
    return SetItem(&it);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    ListViewState* st = LV(this);
    if (!st || nItem < 0 || nItem >= (int)st->rows.size() || nSubItem < 0)
        return CString();
    const LvRow& r = st->rows[(size_t)nItem];
    return nSubItem < (int)r.texts.size() ? r.texts[(size_t)nSubItem] : CString();
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    return CopyTextTo(GetItemText(nItem, nSubItem), lpszText, nLen);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    return SetItem(nItem, nSubItem, LVIF_TEXT, lpszText, 0, 0, 0, 0);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    ListViewState* st = LV(this);
    return (st && nItem >= 0 && nItem < (int)st->rows.size()) ? (DWORD_PTR)st->rows[(size_t)nItem].param : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    ListViewState* st = LV(this);
    if (!st || nItem < 0 || nItem >= (int)st->rows.size())
        return FALSE;
    st->rows[(size_t)nItem].param = (LPARAM)dwData;
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    ListViewState* st = LV(this);
    return (st && nItem >= 0 && nItem < (int)st->rows.size()) ? (st->rows[(size_t)nItem].state & nMask) : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    ListViewState* st = LV(this);
    if (!st)
        return FALSE;
    if (nItem == -1) {
        for (int i = 0; i < (int)st->rows.size(); ++i)
            SetRowState(m_hWnd, i, nState, nMask);
        return TRUE;
    }
    if (nItem < 0 || nItem >= (int)st->rows.size())
        return FALSE;
    SetRowState(m_hWnd, nItem, nState, nMask);
    if ((nState & nMask & LVIS_SELECTED) && LV(this))
        LV(this)->selMark = nItem;
    return TRUE;
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem)
{
    return pItem ? SetItemState(nItem, pItem->state, pItem->stateMask) : FALSE;
}

BOOL CListCtrl::GetCheck(int nItem) const
{
    return ((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) == 2) ? TRUE : FALSE;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    ListViewState* st = LV(this);
    if (!st || nItem < 0 || nItem >= (int)st->rows.size())
        return FALSE;
    SetRowState(m_hWnd, nItem, CheckedBits(fCheck != FALSE), LVIS_STATEIMAGEMASK);
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    ListViewState* st = LV(this);
    if (!st)
        return -1;
    for (int i = std::max(0, nItem + 1); i < (int)st->rows.size(); ++i) {
        const UINT s = st->rows[(size_t)i].state;
        if ((nFlags & LVNI_SELECTED) && !(s & LVIS_SELECTED))
            continue;
        if ((nFlags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED))
            continue;
        return i;
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    ListViewState* st = LV(this);
    if (!st)
        return 0;
    return (UINT)std::count_if(st->rows.begin(), st->rows.end(),
                               [](const LvRow& r) { return (r.state & LVIS_SELECTED) != 0; });
}

int CListCtrl::GetSelectionMark() const
{
    ListViewState* st = LV(this);
    return st ? st->selMark : -1;
}

int CListCtrl::SetSelectionMark(int iIndex)
{
    ListViewState* st = LV(this);
    if (!st)
        return -1;
    int old = st->selMark;
    st->selMark = iIndex;
    return old;
}

void* CListCtrl::GetFirstSelectedItemPosition() const
{
    const int i = GetNextItem(-1, LVNI_SELECTED);
    return i < 0 ? nullptr : reinterpret_cast<void*>((intptr_t)i + 1);
}

int CListCtrl::GetNextSelectedItem(void*& pos) const
{
    const int i = (int)reinterpret_cast<intptr_t>(pos) - 1;
    const int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<void*>((intptr_t)next + 1);
    return i;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    ListViewState* st = LV(this);
    if (!st || !st->tree || !lpRect || nItem < 0 || nItem >= (int)st->rows.size())
        return FALSE;
    QRect r = RowRect(st, nItem).translated(ViewportOffset(st));
    if (nCode == LVIR_LABEL || nCode == LVIR_ICON) {
        const int w0 = st->cols.empty() ? r.width() : st->cols[0].width;
        r.setWidth(w0);
    } else {
        int total = 0;
        for (const LvColumn& c : st->cols)
            total += c.width;
        if (total > 0)
            r.setWidth(total);
    }
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    ListViewState* st = LV(this);
    if (!st || !st->tree || iItem < 0 || iItem >= (int)st->rows.size() || iSubItem < 0 ||
        iSubItem >= std::max<int>(1, (int)st->cols.size()))
        return FALSE;
    QRect r = RowRect(st, iItem).translated(ViewportOffset(st));
    const int x = st->tree->header()->sectionViewportPosition(iSubItem) + ViewportOffset(st).x();
    const int w = iSubItem < (int)st->cols.size() ? st->cols[(size_t)iSubItem].width : r.width();
    ref = CRect(x, r.top(), x + w, r.top() + r.height());
    if (nArea == LVIR_ICON)
        ref.right = ref.left + 16;
    return TRUE;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    WindowData* wd = Find(m_hWnd);
    if (!wd || wd->kind != Kind::ListView) {
        if (pFlags)
            *pFlags = LVHT_NOWHERE;
        return -1;
    }
    int sub;
    UINT flags;
    const int row = HitTestRow(wd, QPoint(pt.x, pt.y), &sub, &flags);
    if (pFlags)
        *pFlags = flags;
    return row;
}

int CListCtrl::HitTest(LVHITTESTINFO* pInfo) const
{
    if (!pInfo)
        return -1;
    pInfo->iItem = HitTest(CPoint(pInfo->pt), &pInfo->flags);
    return pInfo->iItem;
}

int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo)
{
    WindowData* wd = Find(m_hWnd);
    if (!pInfo || !wd || wd->kind != Kind::ListView)
        return -1;
    int sub;
    UINT flags;
    pInfo->iItem = HitTestRow(wd, QPoint(pInfo->pt.x, pInfo->pt.y), &sub, &flags);
    pInfo->iSubItem = sub;
    pInfo->flags = flags;
    return pInfo->iItem;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL)
{
    ListViewState* st = LV(this);
    if (!st || !st->tree || nItem < 0 || nItem >= (int)st->rows.size())
        return FALSE;
    LayOutNow(st);
    st->tree->scrollTo(st->model->index(nItem, 0));
    return TRUE;
}

int CListCtrl::GetTopIndex() const
{
    ListViewState* st = LV(this);
    if (!st || !st->tree)
        return 0;
    LayOutNow(st);
    const QModelIndex top = st->tree->indexAt(QPoint(2, 2));
    return top.isValid() ? top.row() : 0;
}

int CListCtrl::GetCountPerPage() const
{
    ListViewState* st = LV(this);
    if (!st || !st->tree)
        return 0;
    LayOutNow(st);
    int rowH = QFontMetrics(st->tree->font()).height() + 4;
    if (!st->rows.empty())
        rowH = std::max(1, RowRect(st, 0).height());
    return std::max(0, st->tree->viewport()->height() / rowH);
}

BOOL CListCtrl::Scroll(CSize size)
{
    ListViewState* st = LV(this);
    if (!st || !st->tree)
        return FALSE;
    LayOutNow(st);
    st->tree->verticalScrollBar()->setValue(st->tree->verticalScrollBar()->value() + size.cy);
    st->tree->horizontalScrollBar()->setValue(st->tree->horizontalScrollBar()->value() + size.cx);
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int, int)
{
    ListViewState* st = LV(this);
    if (st && st->tree)
        st->tree->viewport()->update();
    return st != nullptr;
}

BOOL CListCtrl::Update(int nItem)
{
    return RedrawItems(nItem, nItem);
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    ListViewState* st = LV(this);
    if (!st || !pfnCompare)
        return FALSE;
    std::stable_sort(st->rows.begin(), st->rows.end(),
                     [&](const LvRow& a, const LvRow& b) { return pfnCompare(a.param, b.param, (LPARAM)dwData) < 0; });
    st->model->AllChanged();
    return TRUE;
}

// ---- CImageList
// ------------------------------------------------------------------------------------------------------------

namespace {
struct ImageListData {
    int cx = 16, cy = 16;
    std::vector<QImage> images;
};
std::map<uintptr_t, std::unique_ptr<ImageListData>>& ImageLists()
{
    static std::map<uintptr_t, std::unique_ptr<ImageListData>> m;
    return m;
}
uintptr_t g_nextImageList = 0x5000;
ImageListData* IL(HIMAGELIST h)
{
    auto it = ImageLists().find(reinterpret_cast<uintptr_t>(h));
    return it == ImageLists().end() ? nullptr : it->second.get();
}
} // namespace

CImageList::CImageList() = default;
CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    if (m_hImageList || cx < 1 || cy < 1)
        return FALSE;
    auto d = std::make_unique<ImageListData>();
    d->cx = cx;
    d->cy = cy;
    const uintptr_t h = g_nextImageList++;
    ImageLists()[h] = std::move(d);
    m_hImageList = reinterpret_cast<HIMAGELIST>(h);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    ImageLists().erase(reinterpret_cast<uintptr_t>(m_hImageList));
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::Add(HICON hIcon)
{
    ImageListData* d = IL(m_hImageList);
    if (!d || !hIcon)
        return -1;
    QImage img = IconImage(hIcon);
    if (img.isNull())
        return -1;
    d->images.push_back(
        img.scaled(d->cx, d->cy, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_ARGB32));
    return (int)d->images.size() - 1;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    ImageListData* d = IL(m_hImageList);
    BITMAP bm{};
    if (!d || !pbmImage || !pbmImage->GetBitmap(&bm))
        return -1;
    // The bitmap's pixels, read through a memory context.
    CDC mem;
    if (!mem.CreateCompatibleDC(nullptr))
        return -1;
    CBitmap* old = mem.SelectObject(pbmImage);
    QImage all(bm.bmWidth, bm.bmHeight, QImage::Format_ARGB32);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
            const COLORREF c = mem.GetPixel(x, y);
            const bool clear = crMask != CLR_NONE && c == crMask;
            all.setPixel(x, y, clear ? 0u : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    mem.SelectObject(old);
    const int first = (int)d->images.size();
    for (int x = 0; x + d->cx <= bm.bmWidth; x += d->cx)
        d->images.push_back(all.copy(x, 0, d->cx, std::min<int>(d->cy, bm.bmHeight)));
    return (int)d->images.size() > first ? first : -1;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap*)
{
    return Add(pbmImage, CLR_NONE);
}

BOOL CImageList::Remove(int nImage)
{
    ImageListData* d = IL(m_hImageList);
    if (!d)
        return FALSE;
    if (nImage == -1) {
        d->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= (int)d->images.size())
        return FALSE;
    d->images.erase(d->images.begin() + nImage);
    return TRUE;
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    ImageListData* d = IL(m_hImageList);
    if (!d || nImage < 0 || nImage >= (int)d->images.size() || !hIcon)
        return -1;
    d->images[(size_t)nImage] = IconImage(hIcon).scaled(d->cx, d->cy).convertToFormat(QImage::Format_ARGB32);
    return nImage;
}

int CImageList::GetImageCount() const
{
    ImageListData* d = IL(m_hImageList);
    return d ? (int)d->images.size() : 0;
}

BOOL CImageList::GetImageSize(int* cx, int* cy) const
{
    ImageListData* d = IL(m_hImageList);
    if (!d)
        return FALSE;
    if (cx)
        *cx = d->cx;
    if (cy)
        *cy = d->cy;
    return TRUE;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT)
{
    HICON h = ExtractIcon(nImage);
    if (!h || !pDC)
        return FALSE;
    const BOOL ok = pDC->DrawIcon(pt.x, pt.y, h);
    DestroyIcon(h);
    return ok;
}

HICON CImageList::ExtractIcon(int nImage)
{
    ImageListData* d = IL(m_hImageList);
    if (!d || nImage < 0 || nImage >= (int)d->images.size())
        return nullptr;
    return CreateIconFromImage(d->images[(size_t)nImage]);
}
