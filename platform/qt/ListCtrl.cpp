// The report-view list control (CListCtrl) and its header: what the control's methods do with its table.
//
// The rows live in the control's own table (texts per column, image, item data, state bits); the view of
// ListView.cpp shows them through the model of ListModel.cpp, so setting a cell copies nothing into Qt and only marks
// the cell for the view, which hears of all the cells changed meanwhile at once.

#include <QFontMetrics>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>
#include <cwchar>

#include "platform/qt/FontTextCache.h"
#include "platform/qt/ListViewInternal.h"

namespace platform::qt {

// Carries out the list control's calls on a table of rows and columns that belongs to the window,
// not to the CListCtrl object. Methods find the table from the window handle through LV and give
// an empty or failing answer when there is none. Rows and columns are added and removed through
// the model, which keeps the view in step, while state bits change through SetRowState, which
// informs the parent. The parent's handlers run inside such calls and may change the list or
// destroy its window, so table pointers and row references must be looked up again after a notice.
LRESULT SendItemNotify(WindowData* wd, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed,
                       POINT pt)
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
    // The parent gets the row's own data along with the index; an index with no row, such as the
    // -1 of DeleteAllItems, gives 0.
    nm.lParam = (item >= 0 && item < (int)st->rows.size()) ? st->rows[(size_t)item].param : 0;
    return NotifyParent(wd, &nm.hdr);
}

// Changes only the bits named in mask: a row that is focused and selected (3), given state 0 and
// mask 2, ends as focused only (1).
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
    // A call that changes nothing sends no notice. This also ends the calls below that clear bits
    // in other rows.
    if (now == old)
        return;
    // Stored before any notice goes out, so a handler that asks for the state sees the new one.
    r.state = now;
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        // One row has the focus.
        for (int i = 0; i < (int)st->rows.size(); ++i)
            if (i != row && (st->rows[(size_t)i].state & LVIS_FOCUSED))
                SetRowState(hwnd, i, 0, LVIS_FOCUSED);
    }
    // A single-selection list drops the other selected rows in the same way, each with its own
    // notice.
    if ((now & LVIS_SELECTED) && (wd->style & LVS_SINGLESEL)) {
        for (int i = 0; i < (int)st->rows.size(); ++i)
            if (i != row && (st->rows[(size_t)i].state & LVIS_SELECTED))
                SetRowState(hwnd, i, 0, LVIS_SELECTED);
    }
    if (st->tree)
        st->tree->viewport()->update();
    // Looked up again, since a handler called above may have destroyed the window.
    if ((wd = Find(hwnd)) != nullptr)
        SendItemNotify(wd, LVN_ITEMCHANGED, row, 0, now, old, LVIF_STATE);
}

namespace {

// Sets a column's width and gives it to the view's header (whose resize signal keeps the width it really took).
void SetColumnWidthOf(ListViewState* st, int col, int width)
{
    if (col < 0 || col >= (int)st->cols.size())
        return;
    // Stored even when there is no view yet, so GetColumnWidth can answer.
    st->cols[(size_t)col].width = width;
    if (st->tree)
        st->tree->header()->resizeSection(col, width);
}

} // namespace

} // namespace platform::qt

using namespace platform::qt;

// ---- CListCtrl
// -------------------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

namespace {
// Gives the control's table, or null when the window does not exist or is no list view. The
// pointer must not be kept across anything that runs the parent's handlers.
ListViewState* LV(const CListCtrl* p)
{
    WindowData* wd = Find(p->m_hWnd);
    // The window holds the table for as long as it lives; no share of it is taken for one call.
    return (wd && wd->kind == Kind::ListView) ? static_cast<ListViewState*>(wd->control.get()) : nullptr;
}
} // namespace

CListCtrl::CListCtrl()
{
    // The header has no table of its own and reaches the columns through this pointer back to the
    // list.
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

// Replaces the whole set of bits. To add one, combine it with what GetExtendedStyle returns.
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
    // CLR_INVALID means no colour was set, and the system's window colour is given instead.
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
        // Base is the colour Qt paints behind the rows of a view.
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

// Keeps only the pointer, so the caller must keep the image list alive while it is set here.
// Returns the one it replaces.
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
    // With no list window the answer is -1, which a caller can tell from a list without columns.
    return st ? (int)st->cols.size() : -1;
}

DWORD CHeaderCtrl::GetStyle() const
{
    const DWORD listStyle = m_pList ? m_pList->GetStyle() : 0;
    // The header has no stored style: its headings count as buttons unless the list was made with
    // LVS_NOSORTHEADER.
    return WS_CHILD | WS_VISIBLE | ((listStyle & LVS_NOSORTHEADER) ? 0u : HDS_BUTTONS);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    ListViewState* st = LV(this);
    if (!st || !pColumn || nCol < 0)
        return -1;
    // A position past the end means the end: with 3 columns, asking for 10 inserts at 3. The
    // caller must go by the returned index.
    const int at = std::min<int>(nCol, (int)st->cols.size());
    // Fields whose mask bit is missing keep the defaults of LvColumn.
    LvColumn c;
    if (pColumn->mask & LVCF_TEXT)
        c.text = pColumn->pszText ? CString(pColumn->pszText) : CString();
    if (pColumn->mask & LVCF_FMT)
        c.fmt = pColumn->fmt;
    if (pColumn->mask & LVCF_WIDTH)
        c.width = pColumn->cx;
    st->model->InsertColumn(at, c);
    // The width can be set only once the column exists, because SetColumnWidthOf ignores an index
    // outside the table.
    SetColumnWidthOf(st, at, c.width);
    return at;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN c{};
    // A negative width or sub-item counts as not given, so its mask bit is left out and the column
    // gets its default width.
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
    // Changes to the table are not seen by the view on their own; the model has to announce them.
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
        // The heading counts only with LVSCW_AUTOSIZE_USEHEADER. With texts 40 and 70 wide and a
        // heading of 90, the column becomes 70 + 12 = 82 without it and 90 + 12 = 102 with it.
        int wmax = cx == LVSCW_AUTOSIZE_USEHEADER ? TextWidthOf(font, ToQString(st->cols[(size_t)nCol].text)) + 12 : 0;
        // A row may hold fewer texts than there are columns, so its length is checked first.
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

// Builds the whole row first and then hands it to the model. The returned index may differ from
// the one asked for, because of the limit to the row count or the sorting below.
int CListCtrl::InsertItem(const LVITEM* pItem)
{
    ListViewState* st = LV(this);
    if (!st || !pItem || pItem->iItem < 0 || pItem->iSubItem != 0)
        return -1;
    int at = std::min<int>(pItem->iItem, (int)st->rows.size());
    // At least one text is asked for even in a list without columns, since texts[0] is used below.
    LvRow r = st->model->NewRow(std::max<size_t>(1, st->cols.size()));
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText)
        r.texts[0].SetString(pItem->pszText, (int)std::wcslen(pItem->pszText));
    if (pItem->mask & LVIF_IMAGE)
        r.image = pItem->iImage;
    if (pItem->mask & LVIF_PARAM)
        r.param = pItem->lParam;
    if (pItem->mask & LVIF_STATE)
        r.state = pItem->state & pItem->stateMask;
    // A row that brings no state image of its own starts unchecked.
    if (!(r.state & LVIS_STATEIMAGEMASK))
        r.state |= CheckedBits(false);
    // A sorted list ignores the position asked for. The scan passes the rows that sort before or
    // equal to the new one, without regard to case: "B" into "a", "b", "c" lands at 2, after its
    // equal. It relies on the rows being in order already.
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

// Packs the arguments into an LVITEM; its sub-item stays 0, as the other overload demands.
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
    // Sent while the row is still there, so the parent can read its data and free what it points
    // to.
    if (WindowData* wd = Find(m_hWnd))
        SendItemNotify(wd, LVN_DELETEITEM, nItem, 0, 0, 0, 0);
    // The handler may have removed rows or the window itself, so both are checked again.
    st = LV(this);
    if (!st || nItem >= (int)st->rows.size())
        return FALSE;
    st->model->RemoveRow(nItem);
    // A mark that now lies past the last row is dropped.
    if (st->selMark >= (int)st->rows.size())
        st->selMark = -1;
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    ListViewState* st = LV(this);
    if (!st)
        return FALSE;
    // One notice with index -1 covers the whole list; no LVN_DELETEITEM goes out for the single
    // rows. The parent's answer is not looked at.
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
    // The text goes into the caller's buffer, so without one it is passed over and the other
    // fields are still filled. A cell the row does not have reads as empty.
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        const CString t = pItem->iSubItem >= 0 && pItem->iSubItem < (int)r.texts.size()
                              ? r.texts[(size_t)pItem->iSubItem]
                              : CString();
        CopyTextTo(t, pItem->pszText, pItem->cchTextMax);
    }
    // Image, data and state belong to the row, so they are the same whatever sub-item is asked
    // for.
    if (pItem->mask & LVIF_IMAGE)
        pItem->iImage = r.image;
    if (pItem->mask & LVIF_PARAM)
        pItem->lParam = r.param;
    // The caller must set stateMask; with 0 the state comes back as 0.
    if (pItem->mask & LVIF_STATE)
        pItem->state = r.state & pItem->stateMask;
    return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    ListViewState* st = LV(this);
    // The sub-item must be an existing column, except that column 0 works even before a column is
    // inserted.
    if (!st || !pItem || pItem->iItem < 0 || pItem->iItem >= (int)st->rows.size() || pItem->iSubItem < 0 ||
        pItem->iSubItem >= std::max<int>(1, (int)st->cols.size()))
        return FALSE;
    LvRow& r = st->rows[(size_t)pItem->iItem];
    if (pItem->mask & LVIF_TEXT) {
        // Short rows grow when needed: writing sub-item 3 in a row with one text makes it four,
        // the new ones between empty.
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
    // Done last, because the notice it sends may run a handler that changes the rows and leaves r
    // pointing nowhere. It also means that the notice carries the data stored just above.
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
    // A cell never written reads as empty text, the same answer as for a row that does not exist.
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
    // A missing row gives 0, which is also a value a row may hold.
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
    // Here -1 means every row. Selecting all of them in a single-selection list leaves just the
    // last one selected, as each row clears the one before.
    if (nItem == -1) {
        for (int i = 0; i < (int)st->rows.size(); ++i)
            SetRowState(m_hWnd, i, nState, nMask);
        return TRUE;
    }
    if (nItem < 0 || nItem >= (int)st->rows.size())
        return FALSE;
    SetRowState(m_hWnd, nItem, nState, nMask);
    // The table is looked up again after the notice. Only a call that turns the selection on moves
    // the mark.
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
    // The number of the state image sits in bits 12 to 15, and 2 stands for checked: 0x2000 >> 12
    // = 2. A missing row has state 0 and so counts as unchecked.
    return ((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) == 2) ? TRUE : FALSE;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    ListViewState* st = LV(this);
    if (!st || nItem < 0 || nItem >= (int)st->rows.size())
        return FALSE;
    // Goes the same way as other state changes, so the parent gets LVN_ITEMCHANGED, but only if
    // the check really changes.
    SetRowState(m_hWnd, nItem, CheckedBits(fCheck != FALSE), LVIS_STATEIMAGEMASK);
    return TRUE;
}

// Searches after nItem, so -1 starts at row 0. With rows 2 and 5 selected, LVNI_SELECTED gives 2
// from -1, 5 from 2 and -1 from 5. Both flags together ask for a row with both states, and no flag
// accepts the next row.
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
    // Counted afresh at each call, so there is no stored number to keep right.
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
    // The position is the row number plus one, disguised as a pointer, so that row 0 differs from
    // the null that ends the walk.
    return i < 0 ? nullptr : reinterpret_cast<void*>((intptr_t)i + 1);
}

// Returns the row pos stands for and moves pos to the next selected one. With rows 0 and 4
// selected, pos 1 returns 0 and becomes 5; that returns 4 and becomes null. A null pos returns -1
// and starts the walk over, so callers must test it first.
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
    // Adds the offset of the view's inner area, so the result is measured from the control's
    // corner.
    QRect r = RowRect(st, nItem).translated(ViewportOffset(st));
    // Label and icon cover the first column only, other codes all the columns: widths of 60 and 40
    // give 60 or 100. Without columns the row's own width stays.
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
    // The header knows where the column stands after sideways scrolling; the row gives only top
    // and height.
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
        // With no list window the flags still get a value, so the caller never reads an unset one.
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
    // On failure the caller's structure is left as it was, so the return value has to be checked.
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
    // The view takes up changes late, so it is laid out first; otherwise it would scroll by old
    // positions.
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
    // Looks just inside the top left corner. An empty list gives 0, the same as one standing at
    // its first row.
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
    // The first row stands for all of them, and a height of at least 1 keeps the division below
    // from failing.
    if (!st->rows.empty())
        rowH = std::max(1, RowRect(st, 0).height());
    // Only whole rows count: 100 pixels with rows of 18 give 5.
    return std::max(0, st->tree->viewport()->height() / rowH);
}

BOOL CListCtrl::Scroll(CSize size)
{
    ListViewState* st = LV(this);
    if (!st || !st->tree)
        return FALSE;
    LayOutNow(st);
    // Qt holds the value within the bar's range, so scrolling too far stops at the end and still
    // returns TRUE.
    st->tree->verticalScrollBar()->setValue(st->tree->verticalScrollBar()->value() + size.cy);
    st->tree->horizontalScrollBar()->setValue(st->tree->horizontalScrollBar()->value() + size.cx);
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int, int)
{
    ListViewState* st = LV(this);
    // The whole visible area is redrawn, whatever range was asked for.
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
    // The callback gets the data of the two rows, not their indexes, so rows need distinct item
    // data to be told apart. Rows it calls equal keep their order. It must answer consistently and
    // leave the list alone while the sort runs.
    std::stable_sort(st->rows.begin(), st->rows.end(),
                     [&](const LvRow& a, const LvRow& b) { return pfnCompare(a.param, b.param, (LPARAM)dwData) < 0; });
    // The rows were moved behind the model's back, so the view has to be told that everything
    // changed.
    st->model->AllChanged();
    return TRUE;
}
