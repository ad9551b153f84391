/*
 * Extends the list control with cell colours, typed sorting, check-box modes and an in-place
 * editor. Each row's item data in the base control points to a heap record that holds the cell
 * colours and the caller's own item data, so rows must be added and removed through this class, or
 * the record moved by hand as the sort and row move do. Calls that change rows, columns or cell
 * texts first end an open edit, because the editor remembers its cell by index. Mouse and key
 * input is intercepted to drive checking and editing, and the parent hears of checks, edits and
 * sorts by message.
 */
#include "controls/EditableListCtrl.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/Time.h"

IMPLEMENT_DYNAMIC(CEditableListCtrl, CListCtrl)

namespace {

const int kEditId = 1;         // the in-place editor's control id inside the list
const int kImageIndent = 16;   // a sub-item image of the small image list sits left of the text
const int kDefaultWidth = 100; // pixels, for a column entry without a width

// The unsigned conversion in base 16 (the platform's, as on the handheld) takes the whole text.
bool ParseHex(const CString& s, unsigned long* pValue)
{
    if (s.IsEmpty())
        return false;
    const wchar_t* p = s;
    wchar_t* end = nullptr;
    *pValue = wcstoul_c(p, &end, 16);
    // At least one character must be used and the scan must reach the terminator: "1F" passes,
    // "1G" and "1.5" do not.
    return end != p && *end == L'\0';
}

// The conversion to double takes the whole text, or all of it but one final "%". The platform's reader, as on the
// handheld: decimal numbers only, so "NAN", "inf" and hexadecimal floats are texts and the order stays strict (a NaN
// would compare equal to every number).
bool ParseNumber(const CString& s, double* pValue)
{
    if (s.IsEmpty())
        return false;
    const wchar_t* p = s;
    wchar_t* end = nullptr;
    *pValue = wcstod_c(p, &end);
    if (end == p)
        return false;
    // "45" and "45%" pass, "45%%" and "45 kg" do not.
    return *end == L'\0' || (end[0] == L'%' && end[1] == L'\0');
}

// Needs only operator< of the type, so it serves unsigned longs, doubles and COleDateTime alike.
template <typename T> int Order(const T& a, const T& b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

} // namespace

// Both arrays get the same length, one entry per column; a negative count is taken as zero.
// InsertColumn and DeleteColumn change the two together.
CListRowRecord::CListRowRecord(int nColumns, COLORREF crText, COLORREF crBack)
    : m_TextColors(static_cast<size_t>(nColumns > 0 ? nColumns : 0), crText),
      m_BkColors(static_cast<size_t>(nColumns > 0 ? nColumns : 0), crBack)
{
}

BEGIN_MESSAGE_MAP(CEditableListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CEditableListCtrl::OnColumnClick)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONDBLCLK()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CEditableListCtrl::OnCustomDraw)
END_MESSAGE_MAP()

CEditableListCtrl::CEditableListCtrl() : m_pEdit(new CEdit) {}

CEditableListCtrl::~CEditableListCtrl()
{
    // Destroy the window while this class still receives its WM_DESTROY, so every row record is freed.
    if (m_hWnd)
        DestroyWindow();
    // The editor object must outlive DestroyWindow above, because OnDestroy still uses it.
    delete m_pEdit;
}

BOOL CEditableListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    dwStyle = (dwStyle & ~kRemoveStyles) | kAddStyles;
    if (!CListCtrl::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The styles are forced once more on the finished window, and the extended style is read back
    // and set again so that kKeptExStyles is added.
    ModifyStyle(kRemoveStyles, kAddStyles);
    SetExtendedStyle(CListCtrl::GetExtendedStyle());
    return TRUE;
}

BOOL CEditableListCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style = static_cast<LONG>((static_cast<DWORD>(cs.style) & ~kRemoveStyles) | kAddStyles);
    return CListCtrl::PreCreateWindow(cs);
}

// A control attached to an existing window, as from a dialog template, gets no WM_CREATE through
// this class, so its styles are set here as well.
void CEditableListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    ModifyStyle(kRemoveStyles, kAddStyles);
    CListCtrl::SetExtendedStyle(kKeptExStyles);
}

int CEditableListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    ModifyStyle(kRemoveStyles, kAddStyles);
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetExtendedStyle(CListCtrl::GetExtendedStyle());
    return 0;
}

void CEditableListCtrl::OnDestroy()
{
    // The rows are removed while the list window still exists, since the record pointers are kept
    // only in its items.
    DeleteAllItems(RSM_ALL);
    if (m_pEdit->m_hWnd)
        m_pEdit->DestroyWindow();
    CListCtrl::OnDestroy();
}

// The kept styles are added to whatever the caller asks for, so they cannot be switched off
// through this method.
DWORD CEditableListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    return CListCtrl::SetExtendedStyle(dwNewStyle | kKeptExStyles);
}

// ---- Records
// -----------------------------------------------------------------------------------------------------------

CListRowRecord* CEditableListCtrl::RecordOf(int item) const
{
    if (item < 0 || item >= CListCtrl::GetItemCount())
        return nullptr;
    // The result is null for a row whose data is 0, so callers must check it even for a valid
    // index.
    return reinterpret_cast<CListRowRecord*>(CListCtrl::GetItemData(item));
}

// Takes the column count of this moment; later column changes adjust the record's arrays.
CListRowRecord* CEditableListCtrl::NewRecord()
{
    return new CListRowRecord(GetColumnCount(), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
}

// The item data is set to 0 after the delete, so a RecordOf call made while the row is being
// removed finds null and not a dangling pointer.
void CEditableListCtrl::FreeRecord(int item)
{
    delete RecordOf(item);
    if (item >= 0 && item < CListCtrl::GetItemCount())
        CListCtrl::SetItemData(item, 0);
}

// Returns the caller's value from the record. The base control's own item data is the record
// pointer and must not be handed out or overwritten.
DWORD_PTR CEditableListCtrl::GetItemData(int nItem) const
{
    const CListRowRecord* pRec = RecordOf(nItem);
    return pRec ? pRec->m_dwUserData : 0;
}

BOOL CEditableListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    CListRowRecord* pRec = RecordOf(nItem);
    if (!pRec)
        return FALSE;
    pRec->m_dwUserData = dwData;
    return TRUE;
}

// Column -1 matches no real column, so the next header click sorts in ascending order.
void CEditableListCtrl::ResetSort()
{
    m_nSortColumn = -1;
    m_bSortAscending = TRUE;
}

// ---- Columns
// -----------------------------------------------------------------------------------------------------------

int CEditableListCtrl::GetColumnCount()
{
    CHeaderCtrl* pHeader = GetHeaderCtrl();
    return pHeader ? pHeader->GetItemCount() : 0;
}

int CEditableListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN col{};
    col.mask = LVCF_FMT | LVCF_TEXT;
    col.fmt = nFormat;
    col.pszText = const_cast<LPTSTR>(lpszColumnHeading);
    // A width or sub-item of -1 is left out of the mask, which leaves the value to the control.
    if (nWidth != -1) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &col);
}

int CEditableListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    // An open edit is committed before the column indexes shift, while its cell numbers still
    // hold.
    EndEdit(TRUE);
    const int idx = CListCtrl::InsertColumn(nCol, pColumn);
    if (idx < 0)
        return idx;
    const COLORREF crText = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF crBack = GetSysColor(COLOR_WINDOW);
    for (int i = 0; i < CListCtrl::GetItemCount(); ++i) {
        CListRowRecord* pRec = RecordOf(i);
        if (!pRec)
            continue;
        // The position is held within the record: with 2 stored colours and a new column at 5, the
        // colour goes in at 2, the end.
        const size_t at = std::min(static_cast<size_t>(idx), pRec->m_TextColors.size());
        pRec->m_TextColors.insert(pRec->m_TextColors.begin() + static_cast<long>(at), crText);
        pRec->m_BkColors.insert(pRec->m_BkColors.begin() + static_cast<long>(at), crBack);
    }
    return idx;
}

BOOL CEditableListCtrl::DeleteColumn(int nCol)
{
    EndEdit(TRUE);
    if (!CListCtrl::DeleteColumn(nCol))
        return FALSE;
    for (int i = 0; i < CListCtrl::GetItemCount(); ++i) {
        CListRowRecord* pRec = RecordOf(i);
        // A record that has no entry for this column is left as it is.
        if (!pRec || nCol < 0 || static_cast<size_t>(nCol) >= pRec->m_TextColors.size())
            continue;
        pRec->m_TextColors.erase(pRec->m_TextColors.begin() + nCol);
        pRec->m_BkColors.erase(pRec->m_BkColors.begin() + nCol);
    }
    return TRUE;
}

BOOL CEditableListCtrl::DeleteAllColumns()
{
    EndEdit(TRUE);
    while (GetColumnCount() > 0) {
        // Stops at a column that cannot be deleted; otherwise the loop would never end.
        if (!DeleteColumn(0))
            break;
    }
    return TRUE;
}

// Replaces rows and columns by the ones described in the text. For example,
// "Name,80,1;Value;Unit,60,2" makes Name 80 pixels wide and centred, Value 100 wide and
// left-aligned, and Unit 60 wide and right-aligned. The result is TRUE when at least one column
// was added.
BOOL CEditableListCtrl::SetColumns(CString columns)
{
    DeleteAllItems(RSM_ALL);
    DeleteAllColumns();

    int added = 0;
    int start = 0;
    // The bound includes the length, so the last entry is read without a closing ";". A trailing
    // ";" yields one empty entry, which is skipped.
    while (start <= columns.GetLength()) {
        int end = columns.Find(L';', start);
        if (end < 0)
            end = columns.GetLength();
        const CString entry = columns.Mid(start, end - start);
        start = end + 1;
        if (entry.IsEmpty())
            continue;

        // Fields at ",", empty ones dropped: name, width, alignment.
        CStringArray fields;
        int f = 0;
        while (f <= entry.GetLength()) {
            int g = entry.Find(L',', f);
            if (g < 0)
                g = entry.GetLength();
            const CString field = entry.Mid(f, g - f);
            if (!field.IsEmpty())
                fields.Add(field);
            f = g + 1;
        }
        if (fields.GetSize() == 0)
            continue;

        // Because empty fields are dropped, positions count only the filled ones: "Name,,2" gives
        // a width of 2, not an alignment.
        const int width = fields.GetSize() > 1 ? static_cast<int>(_wtol(fields[1])) : kDefaultWidth;
        int format = LVCFMT_LEFT;
        if (fields.GetSize() > 2) {
            const long align = _wtol(fields[2]);
            if (align == 1)
                format = LVCFMT_CENTER;
            else if (align == 2)
                format = LVCFMT_RIGHT;
        }
        if (InsertColumn(GetColumnCount(), fields[0], format, width) >= 0)
            ++added;
    }
    return added > 0;
}

// The array grows on demand and the gap is filled with 0, the value GetColumnFlag also gives for a
// column that was never set. Flags go by index; InsertColumn and DeleteColumn do not move them.
void CEditableListCtrl::SetColumnFlag(int column, BYTE flag)
{
    if (column < 0)
        return;
    if (static_cast<size_t>(column) >= m_arrColumnFlags.size())
        m_arrColumnFlags.resize(static_cast<size_t>(column) + 1, 0);
    m_arrColumnFlags[static_cast<size_t>(column)] = flag;
}

BYTE CEditableListCtrl::GetColumnFlag(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_arrColumnFlags.size())
        return 0;
    return m_arrColumnFlags[static_cast<size_t>(column)];
}

// ---- Rows
// --------------------------------------------------------------------------------------------------------------

int CEditableListCtrl::InsertItem(int index, LPCTSTR text)
{
    EndEdit(TRUE);
    // A new row may break the sorted order, so the remembered sort is dropped.
    ResetSort();
    const int idx = CListCtrl::InsertItem(index, text);
    // The record is attached to the index the control returns, which can differ from the one asked
    // for.
    if (idx >= 0)
        CListCtrl::SetItemData(idx, reinterpret_cast<DWORD_PTR>(NewRecord()));
    return idx;
}

BOOL CEditableListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    EndEdit(TRUE);
    ResetSort();
    return CListCtrl::SetItemText(item, subItem, text);
}

BOOL CEditableListCtrl::DeleteItem(int index, BOOL selectNext)
{
    // An edit in the row being deleted is thrown away; an edit in another row is committed first.
    EndEdit(m_nEditItem != index);
    if (index < 0 || index >= CListCtrl::GetItemCount())
        return FALSE;
    FreeRecord(index);
    const BOOL bDeleted = CListCtrl::DeleteItem(index);
    // After the deletion the following row has moved up to this index and gets selected. Deleting
    // the last row selects nothing.
    if (bDeleted && selectNext && index < CListCtrl::GetItemCount())
        SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
    return bDeleted;
}

int CEditableListCtrl::DeleteAllItems(int mask)
{
    EndEdit(FALSE);
    const int n = CListCtrl::GetItemCount();
    // RSM_ALL in the mask outweighs its other bits and empties the list in one call, after the
    // records are freed.
    if (mask & RSM_ALL) {
        for (int i = 0; i < n; ++i)
            FreeRecord(i);
        CListCtrl::DeleteAllItems();
        return n;
    }
    int deleted = 0;
    // Runs from the last row up, because a deletion shifts only the rows below it and the indexes
    // still to be visited stay valid.
    for (int i = n - 1; i >= 0; --i) {
        if (!RowHasMask(i, mask))
            continue;
        FreeRecord(i);
        if (CListCtrl::DeleteItem(i))
            ++deleted;
    }
    return deleted;
}

// Collects the bits that describe the row and asks for all bits of the mask together: RSM_SELECTED
// with RSM_CHECKED matches only a row that is both. A mask of 0 matches every row.
BOOL CEditableListCtrl::RowHasMask(int item, int mask) const
{
    const UINT st = GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED);
    int bits = RSM_ALL;
    bits |= (st & LVIS_SELECTED) ? RSM_SELECTED : RSM_UNSELECTED;
    bits |= CListCtrl::GetCheck(item) ? RSM_CHECKED : RSM_UNCHECKED;
    bits |= (st & LVIS_FOCUSED) ? RSM_FOCUSED : RSM_UNFOCUSED;
    return (bits & mask) == mask;
}

int CEditableListCtrl::GetItemCount(int mask) const
{
    const int n = CListCtrl::GetItemCount();
    if (mask & RSM_ALL)
        return n;
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += RowHasMask(i, mask) ? 1 : 0;
    return count;
}

// Starts with the row after the given one, so passing -1 begins at row 0 and passing the last
// result goes on from there. Returns -1 when no further row matches.
int CEditableListCtrl::GetNextItem(int mask, int after) const
{
    const int n = CListCtrl::GetItemCount();
    for (int i = after + 1 < 0 ? 0 : after + 1; i < n; ++i) {
        if (RowHasMask(i, mask))
            return i;
    }
    return -1;
}

void CEditableListCtrl::DeselectAll()
{
    for (int i = 0; i < CListCtrl::GetItemCount(); ++i) {
        // Only selected rows are touched, which spares change notifications for the others. The
        // focus stays where it is.
        if (GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
            SetItemState(i, 0, LVIS_SELECTED);
    }
}

void CEditableListCtrl::SelectAndFocus(int item)
{
    SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// ---- Check boxes and grid lines
// ----------------------------------------------------------------------------------------

void CEditableListCtrl::SetGridLines(BOOL bOn)
{
    const DWORD ex = CListCtrl::GetExtendedStyle();
    SetExtendedStyle(bOn ? (ex | LVS_EX_GRIDLINES) : (ex & ~LVS_EX_GRIDLINES));
}

// Mode 0 removes the boxes, mode 2 allows one checked row, and mode 3 shows boxes that a click
// cannot change.
void CEditableListCtrl::SetCheckboxes(int mode)
{
    m_nCheckMode = mode;
    EndEdit(TRUE);
    const DWORD ex = CListCtrl::GetExtendedStyle();
    if (mode == 0) {
        SetExtendedStyle(ex & ~LVS_EX_CHECKBOXES);
        return;
    }
    SetExtendedStyle(ex | LVS_EX_CHECKBOXES);
    // The first checked row wins: with rows 1, 3 and 4 checked, only row 1 stays checked.
    if (mode == 2) {
        bool seen = false;
        for (int i = 0; i < CListCtrl::GetItemCount(); ++i) {
            if (!CListCtrl::GetCheck(i))
                continue;
            if (seen)
                CListCtrl::SetCheck(i, FALSE);
            seen = true;
        }
    }
}

// Sets the box from code, without a message to the parent. Mode 3 does not block it, since only
// clicks are undone there; in mode 2 checking a row unchecks the others.
BOOL CEditableListCtrl::SetCheck(int item, BOOL check)
{
    if (item < 0 || item >= CListCtrl::GetItemCount())
        return FALSE;
    CListCtrl::SetCheck(item, check);
    if (m_nCheckMode == 2 && check) {
        for (int i = 0; i < CListCtrl::GetItemCount(); ++i) {
            if (i != item && CListCtrl::GetCheck(i))
                CListCtrl::SetCheck(i, FALSE);
        }
    }
    return TRUE;
}

// Called after the control has handled a click, with the box state before and after. TRUE means
// that the click changed the box, and OnButton then does not open the editor.
BOOL CEditableListCtrl::OnCheckChange(int item, BOOL bWasChecked, BOOL bIsChecked, UINT message)
{
    if (item < 0 || item >= CListCtrl::GetItemCount() || m_nCheckMode == 0)
        return FALSE;
    // Both values are negated to compare them as truth values, so two different non-zero BOOLs
    // count as equal.
    if (!bWasChecked == !bIsChecked)
        return FALSE;
    if (m_nCheckMode == 3) {
        // The control has already toggled the box, so the old state is put back; the parent is not
        // told.
        CListCtrl::SetCheck(item, bWasChecked);
        return TRUE;
    }
    if (m_nCheckMode == 2 && bIsChecked) {
        for (int i = 0; i < CListCtrl::GetItemCount(); ++i) {
            if (CListCtrl::GetCheck(i))
                CListCtrl::SetCheck(i, FALSE);
        }
        CListCtrl::SetCheck(item, TRUE);
    }
    DeselectAll();
    SelectAndFocus(item);
    // Sent last, when checks and selection are final. The parent gets the row and the mouse
    // message that caused the change.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_LIST_CHECKED, static_cast<WPARAM>(item), static_cast<LPARAM>(message));
    return TRUE;
}

// ---- Colours
// -----------------------------------------------------------------------------------------------------------

void CEditableListCtrl::SetColor(int item, int subItem, COLORREF colour, BOOL bRedraw, BOOL bText)
{
    // The colour -1 stands for the system's window colour, or window text colour.
    if (colour == static_cast<COLORREF>(-1))
        colour = GetSysColor(bText ? COLOR_WINDOWTEXT : COLOR_WINDOW);
    const int n = CListCtrl::GetItemCount();
    // A row outside the list means all rows, and a column outside the record means all columns:
    // row -1 with column 2 colours column 2 throughout.
    const bool oneRow = item >= 0 && item < n;
    for (int i = oneRow ? item : 0; i < (oneRow ? item + 1 : n); ++i) {
        CListRowRecord* pRec = RecordOf(i);
        if (!pRec)
            continue;
        std::vector<COLORREF>& colours = bText ? pRec->m_TextColors : pRec->m_BkColors;
        const int cols = static_cast<int>(colours.size());
        const bool oneCol = subItem >= 0 && subItem < cols;
        for (int c = oneCol ? subItem : 0; c < (oneCol ? subItem + 1 : cols); ++c)
            colours[static_cast<size_t>(c)] = colour;
    }
    if (bRedraw)
        Invalidate();
}

void CEditableListCtrl::SetItemBkColor(int item, int subItem, COLORREF colour, BOOL bRedraw)
{
    SetColor(item, subItem, colour, bRedraw, FALSE);
}

void CEditableListCtrl::SetItemTextColor(int item, int subItem, COLORREF colour, BOOL bRedraw)
{
    SetColor(item, subItem, colour, bRedraw, TRUE);
}

// Returns -1 for a missing row, record or column, which OnCustomDraw reads as "no own colour".
COLORREF CEditableListCtrl::GetItemBkColor(int item, int subItem) const
{
    const CListRowRecord* pRec = RecordOf(item);
    if (!pRec || subItem < 0 || static_cast<size_t>(subItem) >= pRec->m_BkColors.size())
        return static_cast<COLORREF>(-1);
    return pRec->m_BkColors[static_cast<size_t>(subItem)];
}

COLORREF CEditableListCtrl::GetItemTextColor(int item, int subItem) const
{
    const CListRowRecord* pRec = RecordOf(item);
    if (!pRec || subItem < 0 || static_cast<size_t>(subItem) >= pRec->m_TextColors.size())
        return static_cast<COLORREF>(-1);
    return pRec->m_TextColors[static_cast<size_t>(subItem)];
}

void CEditableListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    NMLVCUSTOMDRAW* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    const DWORD stage = pDraw->nmcd.dwDrawStage;
    // Drawing is asked for in stages: the control reports single rows and then single cells only
    // if the earlier stage requests it.
    if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYSUBITEMDRAW;
        return;
    }
    if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        const int item = static_cast<int>(pDraw->nmcd.dwItemSpec);
        const COLORREF crText = GetItemTextColor(item, pDraw->iSubItem);
        const COLORREF crBack = GetItemBkColor(item, pDraw->iSubItem);
        // Without a stored colour the control's own one stays in the draw structure.
        if (crText != static_cast<COLORREF>(-1))
            pDraw->clrText = crText;
        if (crBack != static_cast<COLORREF>(-1))
            pDraw->clrTextBk = crBack;
    }
    *pResult = CDRF_DODEFAULT;
}

// ---- Sorting
// -----------------------------------------------------------------------------------------------------------

int CEditableListCtrl::CompareTexts(const CString& a, const CString& b)
{
    // The readings are tried in turn, and one counts only if both texts pass it. "10" and "9"
    // compare as hexadecimal 16 and 9, so "9" comes first; "1.5" and "12%" compare as numbers;
    // "1.5" and "A" share no reading and compare as text.
    unsigned long ua = 0, ub = 0;
    if (ParseHex(a, &ua) && ParseHex(b, &ub))
        return Order(ua, ub);
    double da = 0, db = 0;
    if (ParseNumber(a, &da) && ParseNumber(b, &db))
        return Order(da, db);
    COleDateTime ta, tb;
    if (ta.ParseDateTime(a) && tb.ParseDateTime(b))
        return Order(ta, tb);
    const int c = a.Compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CEditableListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pList = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    SortColumn(pList->iSubItem);
    *pResult = 0;
}

void CEditableListCtrl::SortColumn(int column)
{
    // Only a repeated click on the column that is sorted in ascending order gives descending
    // order; each other case gives ascending.
    const BOOL bAscending = !(column == m_nSortColumn && m_bSortAscending);
    Sort(column, bAscending);
}

// Rearranges only the index array; the keys stay in place. Rows with equal keys may change their
// relative order.
void CEditableListCtrl::QuickSort(std::vector<int>& order, const std::vector<CString>& keys, int left, int right,
                                  BOOL ascending)
{
    if (left >= right)
        return;
    // The reference stays valid through the swaps below, because they move entries of order and
    // not of keys.
    const CString& pivot = keys[static_cast<size_t>(order[static_cast<size_t>((left + right) / 2)])];
    const int dir = ascending ? 1 : -1;
    auto cmp = [&](int pos) {
        return dir * CompareTexts(keys[static_cast<size_t>(order[static_cast<size_t>(pos)])], pivot);
    };
    int i = left, j = right;
    while (i <= j) {
        // The scans stop at the bounds too, so a comparison that is not a strict order (numbers against texts) can
        // never run them off the array.
        while (i < right && cmp(i) < 0)
            ++i;
        while (j > left && cmp(j) > 0)
            --j;
        // Entries equal to the pivot are swapped too, so both positions advance and the loop ends.
        if (i <= j) {
            std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    if (left < j)
        QuickSort(order, keys, left, j, ascending);
    if (i < right)
        QuickSort(order, keys, i, right, ascending);
}

void CEditableListCtrl::Sort(int column, BOOL ascending)
{
    EndEdit(TRUE);
    if (column < 0 || column >= GetColumnCount())
        return;
    CHeaderCtrl* pHeader = GetHeaderCtrl();
    // A header without clickable buttons marks a list that is not to be sorted, and calls from
    // code are refused as well.
    if (!pHeader || !(pHeader->GetStyle() & HDS_BUTTONS))
        return;
    m_nSortColumn = column;
    m_bSortAscending = ascending;

    const int n = CListCtrl::GetItemCount();
    std::vector<CString> keys(static_cast<size_t>(n));
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The texts are read once up front, so the comparisons need no calls into the control.
        keys[static_cast<size_t>(i)] = CListCtrl::GetItemText(i, column);
        order[static_cast<size_t>(i)] = i;
    }
    // Afterwards order[i] is the old index of the row that belongs at i: the keys C, A, B in
    // ascending order give 1, 2, 0. An empty list passes 0 and -1 and returns at once.
    QuickSort(order, keys, 0, n - 1, ascending);

    // Every row is copied before the first one is written, because PutRow overwrites rows that are
    // still needed as sources.
    std::vector<RowSnapshot> rows;
    rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(TakeRow(i));
    for (int i = 0; i < n; ++i)
        PutRow(i, rows[static_cast<size_t>(order[static_cast<size_t>(i)])]);

    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_LIST_SORTED, static_cast<WPARAM>(column), static_cast<LPARAM>(ascending));
}

CEditableListCtrl::RowSnapshot CEditableListCtrl::TakeRow(int item) const
{
    RowSnapshot row;
    // The state image holds the check box, so checks travel with their rows.
    row.state = GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK);
    // The pointer itself is taken, not a copy of the record. It must end up in exactly one row
    // again, or the record leaks or is freed twice.
    row.pRecord = RecordOf(item);
    const int cols = row.pRecord ? static_cast<int>(row.pRecord->m_TextColors.size()) : 0;
    for (int c = 0; c < cols; ++c) {
        row.texts.push_back(CListCtrl::GetItemText(item, c));
        LVITEM lvi{};
        lvi.mask = LVIF_IMAGE;
        lvi.iItem = item;
        lvi.iSubItem = c;
        // Preset so that a cell whose image cannot be read counts as having none.
        lvi.iImage = -1;
        GetItem(&lvi);
        row.images.push_back(lvi.iImage);
    }
    return row;
}

// Overwrites a row with a snapshot. An earlier record pointer in the row is replaced without being
// freed, so the caller must already hold it elsewhere.
void CEditableListCtrl::PutRow(int item, const RowSnapshot& row)
{
    CListCtrl::SetItemData(item, reinterpret_cast<DWORD_PTR>(row.pRecord));
    for (size_t c = 0; c < row.texts.size(); ++c) {
        LVITEM lvi{};
        lvi.mask = LVIF_TEXT | LVIF_IMAGE;
        lvi.iItem = item;
        lvi.iSubItem = static_cast<int>(c);
        lvi.pszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(row.texts[c]));
        lvi.iImage = row.images[c];
        SetItem(&lvi);
    }
    // The mask covers all saved state bits, so bits that the snapshot lacks are cleared in the
    // target row.
    SetItemState(item, row.state, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK);
}

// Positions outside the list are held to the first or last row. The row is removed before it is
// inserted, so newIndex is its final place: moving row 0 of A, B, C, D to 2 gives B, C, A, D.
int CEditableListCtrl::MoveRow(int item, int newIndex)
{
    const int n = CListCtrl::GetItemCount();
    if (item < 0 || item >= n)
        return -1;
    if (newIndex < 0)
        newIndex = 0;
    if (newIndex > n - 1)
        newIndex = n - 1;
    if (newIndex == item)
        return newIndex;
    EndEdit(TRUE);
    const RowSnapshot row = TakeRow(item);
    // The record lives on in the snapshot, so the old row gives up its pointer before it is
    // deleted.
    CListCtrl::SetItemData(item, 0);
    CListCtrl::DeleteItem(item);
    // The base version is called on purpose: this class's InsertItem would create a second record,
    // which PutRow would then overwrite.
    CListCtrl::InsertItem(newIndex, L"");
    PutRow(newIndex, row);
    return newIndex;
}

// ---- In-place editing
// --------------------------------------------------------------------------------------------------

void CEditableListCtrl::SetEditable(BOOL bEditable)
{
    // Set before the edit ends, so a parent that reacts to WM_LIST_EDITED by calling StartEdit is
    // already refused.
    m_bEditable = bEditable;
    if (!bEditable)
        EndEdit(TRUE);
}

BOOL CEditableListCtrl::StartEdit(int item, int subItem)
{
    if (!m_bEditable || item < 0 || item >= CListCtrl::GetItemCount() || subItem < 0 || subItem >= GetColumnCount())
        return FALSE;
    // The cell is already being edited; the box and the text typed so far are left alone.
    if (item == m_nEditItem && subItem == m_nEditSubItem)
        return TRUE;
    EndEdit(TRUE);

    m_nEditItem = item;
    m_nEditSubItem = subItem;
    DeselectAll();
    SelectAndFocus(item);

    LVCOLUMN col{};
    col.mask = LVCF_FMT;
    GetColumn(subItem, &col);
    int align = ES_LEFT;
    if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
        align = ES_CENTER;
    else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        align = ES_RIGHT;
    // The alignment is given when the box is created, so a column with another alignment needs a
    // new box. Otherwise the hidden one is used again.
    if (m_pEdit->m_hWnd && align != m_nEditAlign)
        m_pEdit->DestroyWindow();
    if (!m_pEdit->m_hWnd) {
        const DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL | static_cast<DWORD>(align);
        if (!m_pEdit->Create(style, CRect(0, 0, 0, 0), this, kEditId)) {
            // The cell is forgotten, or the keyboard handling would believe that an edit is open.
            m_nEditItem = m_nEditSubItem = -1;
            return FALSE;
        }
        m_nEditAlign = align;
    }
    if (CFont* pFont = GetFont())
        m_pEdit->SetFont(pFont);

    CRect rc;
    GetSubItemRect(item, subItem, LVIR_LABEL, rc);
    if (subItem > 0 && GetImageList(LVSIL_SMALL)) {
        LVITEM lvi{};
        lvi.mask = LVIF_IMAGE;
        lvi.iItem = item;
        lvi.iSubItem = subItem;
        lvi.iImage = -1;
        // Only a cell that really has an image moves the box to the right, so that the image stays
        // visible.
        if (GetItem(&lvi) && lvi.iImage >= 0)
            rc.left += kImageIndent;
    }
    m_pEdit->MoveWindow(&rc);
    m_pEdit->SetWindowText(CListCtrl::GetItemText(item, subItem));
    // The whole text is selected, so typing replaces it.
    m_pEdit->SetSel(0, -1);
    m_pEdit->ShowWindow(SW_SHOW);
    m_pEdit->SetFocus();
    return TRUE;
}

// Closes the open edit and returns TRUE only when the cell text was changed. With no edit open it
// does nothing, so callers need not check first.
BOOL CEditableListCtrl::EndEdit(BOOL commit)
{
    if (m_nEditItem < 0)
        return FALSE;
    const int item = m_nEditItem;
    const int subItem = m_nEditSubItem;
    // Forget the cell first: what runs below (the parent's handler, SetItemText) may end the edit again.
    m_nEditItem = m_nEditSubItem = -1;

    CString text;
    if (m_pEdit->m_hWnd)
        m_pEdit->GetWindowText(text);
    BOOL bChanged = FALSE;
    // The row may be gone by now, so its index is tested again. An unchanged text is not written,
    // which keeps the sort state and spares the parent a message.
    if (commit && item < CListCtrl::GetItemCount() && text.Compare(CListCtrl::GetItemText(item, subItem)) != 0) {
        // The base version is used, since this class's SetItemText would call EndEdit again.
        CListCtrl::SetItemText(item, subItem, text);
        ResetSort();
        bChanged = TRUE;
    }
    if (m_pEdit->m_hWnd) {
        // Read before the box is hidden. The list takes the focus back only from its own editor,
        // not from a control the user has moved to.
        const BOOL bHadFocus = GetFocus() == m_pEdit;
        m_pEdit->ShowWindow(SW_HIDE);
        if (bHadFocus)
            SetFocus();
    }
    // The parent is told last, when the box is hidden and the cell is written, so its handler sees
    // the final state and may start another edit.
    if (bChanged) {
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_LIST_EDITED, static_cast<WPARAM>(item), static_cast<LPARAM>(subItem));
    }
    return bChanged;
}

BOOL CEditableListCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        if (m_nEditItem >= 0) {
            const int item = m_nEditItem;
            const int subItem = m_nEditSubItem;
            switch (pMsg->wParam) {
            case VK_UP:
            case VK_DOWN: {
                const int target = item + (pMsg->wParam == VK_UP ? -1 : 1);
                // At the first or last row there is no target: the edit stays open and the key is
                // still consumed.
                if (target >= 0 && target < CListCtrl::GetItemCount()) {
                    EndEdit(TRUE);
                    StartEdit(target, subItem);
                    EnsureVisible(target, FALSE);
                }
                return TRUE;
            }
            case VK_TAB: {
                const int cols = GetColumnCount();
                EndEdit(TRUE);
                // Moves on within the row and wraps: with 3 columns, column 2 is followed by
                // column 0.
                if (cols > 0)
                    StartEdit(item, (subItem + 1) % cols);
                return TRUE;
            }
            // Enter and Escape are consumed during an edit, so they end the edit and do not reach
            // the dialog as OK or Cancel.
            case VK_RETURN:
                EndEdit(TRUE);
                return TRUE;
            case VK_ESCAPE:
                EndEdit(FALSE);
                return TRUE;
            default:
                return FALSE; // typing goes to the edit box
            }
        }
        // Space would toggle the focused row's check box in the control itself, past OnCheckChange
        // and its modes, so it is swallowed.
        if (pMsg->wParam == VK_SPACE)
            return TRUE;
    }
    return CListCtrl::PreTranslateMessage(pMsg);
}

// Common path of the mouse buttons. It notes the state before the click, lets the control process
// the click, and compares afterwards to tell a check-box change from a request to edit.
void CEditableListCtrl::OnButton(UINT message, UINT nFlags, CPoint point, BOOL bEditAllowed)
{
    LVHITTESTINFO hti{};
    hti.pt = point;
    SubItemHitTest(&hti);
    const int item = hti.iItem;
    const int subItem = hti.iSubItem;
    const bool onRow = item >= 0 && item < CListCtrl::GetItemCount();

    const BOOL bWasChecked = onRow ? CListCtrl::GetCheck(item) : FALSE;
    const BOOL bWasEditing = m_nEditItem >= 0;
    BOOL bWasSelFocused = FALSE;
    if (bEditAllowed && onRow) {
        const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
        // Read before the control handles the click, which would itself select the row. Editing
        // thus takes a click on a row that was already selected and focused.
        bWasSelFocused = (GetItemState(item, both) & both) == both;
    }
    EndEdit(TRUE);

    // The list's own handling of the button: selection, focus, the check box.
    CListCtrl::DefWindowProc(message, nFlags, MAKELPARAM(point.x, point.y));

    // Tested again, because ending the edit and the control's own handling can run parent code
    // that removes rows.
    const bool stillOnRow = item >= 0 && item < CListCtrl::GetItemCount();
    const BOOL bIsChecked = stillOnRow ? CListCtrl::GetCheck(item) : FALSE;
    const BOOL bHandled = stillOnRow && OnCheckChange(item, bWasChecked, bIsChecked, message);
    // A click that just closed an edit does not open the next one, and neither does one that
    // changed a check box.
    if (bEditAllowed && m_bEditable && !bHandled && !bWasEditing && bWasSelFocused && stillOnRow)
        StartEdit(item, subItem);
}

void CEditableListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    OnButton(WM_LBUTTONDOWN, nFlags, point, TRUE);
}
void CEditableListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    OnButton(WM_LBUTTONDBLCLK, nFlags, point, TRUE);
}
// The right and middle buttons share the check-box handling but pass FALSE, so they do not open
// the editor.
void CEditableListCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    OnButton(WM_RBUTTONDOWN, nFlags, point, FALSE);
}
void CEditableListCtrl::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    OnButton(WM_RBUTTONDBLCLK, nFlags, point, FALSE);
}
void CEditableListCtrl::OnMButtonDown(UINT nFlags, CPoint point)
{
    OnButton(WM_MBUTTONDOWN, nFlags, point, FALSE);
}
void CEditableListCtrl::OnMButtonDblClk(UINT nFlags, CPoint point)
{
    // The message is passed on as it came, so the parent can tell from WM_LIST_CHECKED which
    // button was used.
    OnButton(WM_MBUTTONDBLCLK, nFlags, point, FALSE);
}
