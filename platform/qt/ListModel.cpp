// The list view's model: the view's window on the list control's table. The table holds the data; the model tells
// the view what changed: of the rows made at the table's end in one insert and of the changed cells in one change, when
// the event loop next turns or before the view paints or is asked where something is, and of the columns a hidden
// list makes at its end in one insert.

#include <algorithm>

#include "platform/qt/ListViewInternal.h"

namespace platform::qt {

namespace {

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

} // namespace

// Both tables' ends can run ahead of what the view knows: m_told and m_toldColumns count the rows
// and columns it has been told of, and anything past them exists only in the table.
ListModel::ListModel(std::shared_ptr<ListViewState> st, ListView* view)
    : QAbstractTableModel(view), m_st(std::move(st)), m_view(view), m_told((int)m_st->rows.size()),
      m_toldColumns((int)m_st->cols.size())
{
}

void ListModel::SetTable(std::shared_ptr<ListViewState> st)
{
    // Swapping one empty table for another, as when a kept view is given to a new list, changes
    // nothing on show, so the view is spared a reset.
    const bool bothEmpty = m_st->rows.empty() && m_st->cols.empty() && st->rows.empty() && st->cols.empty();
    if (!bothEmpty)
        beginResetModel();
    KeepRows();
    ForgetCells();
    m_st = std::move(st);
    m_told = (int)m_st->rows.size();
    m_toldColumns = (int)m_st->cols.size();
    if (!bothEmpty)
        endResetModel();
}

void ListModel::TellRows()
{
    // Columns go first, so that cells and rows are told against the full set. TellColumns may come
    // back here through AllChanged; the counts are raised by then, so the outer call finds nothing
    // left to tell.
    TellColumns();
    TellCells();
    const int rows = (int)m_st->rows.size();
    if (m_told >= rows)
        return;
    beginInsertRows(QModelIndex(), m_told, rows - 1);
    m_told = rows;
    endInsertRows();
}

void ListModel::TellCells()
{
    // The changes are merged into one rectangle: cells (2,0) and (5,3) are told as rows 2 to 5,
    // columns 0 to 3. Its far corner is cut to what the view knows.
    const int last = std::min(m_dirtyRows[1], m_told - 1);
    const int lastCol = std::min(m_dirtyCols[1], columnCount() - 1);
    const int first = m_dirtyRows[0], firstCol = m_dirtyCols[0];
    // Forgotten before the signal, so that a change made while the view handles it starts a new
    // range.
    ForgetCells();
    if (first <= last && firstCol <= lastCol)
        emit dataChanged(index(first, firstCol), index(last, lastCol));
}

void ListModel::TellLater()
{
    if (m_tellPosted)
        return;
    m_tellPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so that a change made during the telling can post another call. If
            // the view is hidden by now nothing is told here; showEvent does it.
            m_tellPosted = false;
            if (m_view->isVisible())
                TellRows();
        },
        Qt::QueuedConnection);
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    // A list without columns still reports one, which is why the first column added and the last
    // one removed are told as changes, not as an insert or a removal.
    return parent.isValid() ? 0 : std::max(1, m_toldColumns);
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= (int)m_st->rows.size())
        return QVariant();
    const LvRow& r = m_st->rows[(size_t)index.row()];
    // A row may hold fewer texts than there are columns; the cells beyond them are blank.
    return index.column() < (int)r.texts.size() ? ToQString(r.texts[(size_t)index.column()]) : QString();
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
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

LvRow ListModel::NewRow(size_t texts)
{
    LvRow r;
    if (!m_spare.empty()) {
        // Only the texts' storage is reused; the row's other fields stay as a new LvRow has them.
        r.texts = std::move(m_spare.back().texts);
        m_spare.pop_back();
        for (CString& t : r.texts)
            t.Empty();
    }
    r.texts.resize(texts);
    return r;
}

void ListModel::InsertRow(int at, LvRow r)
{
    // With 10 of 12 rows told, an insert at 11 touches the table alone, while one at 4 first tells
    // rows 10 and 11, then inserts, leaving 13 told.
    if (at >= m_told) {
        m_st->rows.insert(m_st->rows.begin() + at, std::move(r)); // told of later
        if (m_view->isVisible())
            TellLater();
        return;
    }
    TellRows();
    beginInsertRows(QModelIndex(), at, at);
    m_st->rows.insert(m_st->rows.begin() + at, std::move(r));
    ++m_told;
    endInsertRows();
}

void ListModel::RemoveRow(int at)
{
    if (at >= m_told) {
        m_st->rows.erase(m_st->rows.begin() + at); // one the view has not heard of
        return;
    }
    // The pending range is held by row number, which the removal would shift.
    TellCells(); // of the rows as they stand
    beginRemoveRows(QModelIndex(), at, at);
    m_st->rows.erase(m_st->rows.begin() + at);
    --m_told;
    endRemoveRows();
}

void ListModel::ClearRows()
{
    beginResetModel();
    KeepRows();
    ForgetCells();
    m_st->rows.clear();
    m_told = 0;
    endResetModel();
}

void ListModel::CellChanged(int row, int col)
{
    // No range is recorded for a hidden view; it is asked to lay itself out again instead.
    if (!m_view->isVisible()) {
        m_view->RelayoutLater();
        return;
    }
    if (row >= m_told)
        return; // the view hears of the whole row
    m_dirtyRows[0] = std::min(m_dirtyRows[0], row);
    m_dirtyRows[1] = std::max(m_dirtyRows[1], row);
    m_dirtyCols[0] = std::min(m_dirtyCols[0], col);
    m_dirtyCols[1] = std::max(m_dirtyCols[1], col);
    TellLater();
}

void ListModel::AllChanged()
{
    if (!m_view->isVisible()) {
        m_view->RelayoutLater();
        return;
    }
    // Rows still untold must be inserted before the range below can cover them.
    TellRows();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ListModel::InsertColumn(int at, const LvColumn& c)
{
    if (at >= m_toldColumns && !m_view->isVisible()) {
        InsertColumnTexts(at, c); // told of later
        return;
    }
    TellColumns();
    TellCells(); // of the columns as they stand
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

void ListModel::RemoveColumn(int at)
{
    TellColumns();
    TellCells();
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

void ListModel::HeadingChanged(int col)
{
    // The heading of an untold column is read when TellColumns announces it.
    if (col < m_toldColumns)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

void ListModel::InsertColumnTexts(int at, const LvColumn& c)
{
    m_st->cols.insert(m_st->cols.begin() + at, c);
    // Rows whose texts end at or before the new column are left short, since data() shows the
    // missing ones as blank: with 2 texts, an insert at 1 makes 3, an insert at 2 changes nothing.
    for (LvRow& r : m_st->rows)
        if ((int)r.texts.size() > at)
            r.texts.insert(r.texts.begin() + at, CString());
}

void ListModel::TellColumns()
{
    const int cols = (int)m_st->cols.size();
    const int told = m_toldColumns;
    if (told >= cols)
        return;
    // With none told the view already shows one column. Going from 0 to 3 therefore inserts
    // columns 1 and 2 and reports column 0 as changed; going from 2 to 3 inserts column 2 only.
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
    // The header has sections for these columns only after the insert is told, so their widths are
    // applied last.
    for (int i = told; i < cols; ++i)
        m_view->header()->resizeSection(i, m_st->cols[(size_t)i].width);
}

// Moves rows out and leaves hollow ones behind, so the caller must clear or let go of the table
// straight after. The limit is on the whole store, not on each call; rows beyond it stay in the
// table.
void ListModel::KeepRows()
{
    constexpr size_t kSpareRows = 64;
    for (LvRow& r : m_st->rows) {
        if (m_spare.size() >= kSpareRows)
            break;
        m_spare.push_back(std::move(r));
    }
}

} // namespace platform::qt
