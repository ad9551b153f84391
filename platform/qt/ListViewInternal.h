#pragma once
// Inside the list control (private to platform/qt): the control's table of rows and columns with its styles,
// colours and image lists, which CListCtrl's methods change (ListCtrl.cpp), and the Qt view that shows it: the
// widget, its painting, taps and keys (ListView.cpp) and the model through which the view reads the table and hears
// of its changes (ListModel.cpp).
//
// Threads: the user-interface thread only.

#include <climits>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTreeView>

#include "platform/Controls.h"
#include "platform/qt/WindowBackend.h"

namespace platform::qt {

class ListView;
class ListModel;

// ---- The control's table
// ---------------------------------------------------------------------------------------------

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
    ListView* tree = nullptr;
    ListModel* model = nullptr; ///< owned by the tree; set together with it
};

// The table of a list window (the window holds it for as long as it lives).
inline std::shared_ptr<ListViewState> StateOf(WindowData* wd)
{
    return std::static_pointer_cast<ListViewState>(wd->control);
}

// The state-image bits of an unchecked (state image 1) or checked (2) check box.
inline UINT CheckedBits(bool on)
{
    return INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
}

// Sends the parent an NMLISTVIEW notification about a row (its item data with it); returns the parent's answer.
LRESULT SendItemNotify(WindowData* wd, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed,
                       POINT pt = POINT{0, 0});
// Sets the state bits of one row and tells the parent (LVN_ITEMCHANGED) when they changed. The window may be gone
// when it returns (the parent's handler may destroy it).
void SetRowState(HWND hwnd, int row, UINT state, UINT mask);

// ---- The view
// --------------------------------------------------------------------------------------------------------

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

    HWND hwnd = nullptr;        ///< the list window shown; null while the view waits to be taken again
    ListModel* model = nullptr; ///< owned by the view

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
    // What the view has not yet heard of is told before it paints.
    bool viewportEvent(QEvent* e) override;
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

// The view's window on the control's table. The table holds the data; every change to its rows or columns goes
// through the calls below, which tell the view what changed. A report list always shows at least one column.
class ListModel : public QAbstractTableModel {
public:
    ListModel(std::shared_ptr<ListViewState> st, ListView* view);

    // Shows another control's table: the one it showed is its closed window's, whose rows are kept for the rows the
    // view shows next. From one empty table to another the view has nothing to hear.
    void SetTable(std::shared_ptr<ListViewState> st);

    // The rows the view has been told of: the view hears of the rows added at the table's end in one insert, when it
    // is next painted, shown or asked where something is, or else when the event loop next turns (a page of rows
    // made before the list shows, or a thousand rows a timer adds, costs one insert, not one a row). So it is with
    // the cells that change on the rows it knows: it hears of them as one block of rows and columns. The cells are
    // drawn from the table whenever they are painted.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_told; }
    // Tells the view of the columns, rows and changed cells it has not yet heard of.
    void TellRows();
    // So it is with the columns a hidden list makes at its end: the view hears of them in one insert, their widths
    // given to the header then.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Rows.
    // A new row of `texts` empty texts: a row the view showed before when one is kept, its texts emptied in the
    // room they have, so that filling a page of rows again makes next to no new strings.
    LvRow NewRow(size_t texts);
    void InsertRow(int at, LvRow r);
    void RemoveRow(int at);
    void ClearRows();
    // A cell's text or a row's image changed.
    void CellChanged(int row, int col);
    // Any rows changed (sorted, or texts shifted between columns).
    void AllChanged();

    // Columns. The texts of the rows move with their columns; the view keeps each section's width.
    void InsertColumn(int at, const LvColumn& c);
    void RemoveColumn(int at);
    void HeadingChanged(int col);

private:
    void InsertColumnTexts(int at, const LvColumn& c);
    // Tells the view of the columns made at the end since it last heard: the one it always shows becomes the first
    // of them when it had none, the others are inserted, and each takes its width.
    void TellColumns();

    // The table's rows, about to go, kept for NewRow (a page or two of them).
    void KeepRows();
    // Tells the view of the block of changed cells, if any.
    void TellCells();
    // Has the view told of what changed when the event loop next turns (once however much changes meanwhile).
    void TellLater();
    void ForgetCells() { m_dirtyRows[0] = m_dirtyCols[0] = INT_MAX, m_dirtyRows[1] = m_dirtyCols[1] = -1; }

    std::shared_ptr<ListViewState> m_st;
    ListView* m_view;      ///< the parent, which outlives this
    int m_told = 0;        ///< the table's first rows, which the view has heard of
    int m_toldColumns = 0; ///< the table's first columns, which the view has heard of
    std::vector<LvRow> m_spare;
    int m_dirtyRows[2] = {INT_MAX, -1}; ///< the first and last changed row the view has not heard of (of the told ones)
    int m_dirtyCols[2] = {INT_MAX, -1}; ///< and their first and last changed column
    bool m_tellPosted = false;          ///< TellLater's call waits in the event loop
};

// The view laid out as it would be by now (its layout waits while it is hidden): before the list tells where
// something is.
void LayOutNow(ListViewState* st);
// Where the viewport lies in the list window.
QPoint ViewportOffset(ListViewState* st);
// The row at pt (list window coordinates), -1 for none; *pSub the column (-1 for none), *pFlags the LVHT_ part.
int HitTestRow(WindowData* wd, QPoint pt, int* pSub, UINT* pFlags);
// The rectangle of a whole row on the viewport: from the first to the last column in sight.
QRect RowRect(ListViewState* st, int row);

} // namespace platform::qt
