// The small grid control: a table of cells drawn with the painting layer.

#include <algorithm>

#include "platform/Gdi.h"
#include "platform/Grid.h"

// Draws a table of cells straight onto the control and turns taps into messages for the parent
// window. The cells sit in one flat array, row after row, and each slot holds a cell object, so a
// position inside the table gives a cell and one outside gives null. Counts, widths and heights
// change together through the row and column setters. Painting takes a cell's place from
// GetCellRect, while a tap is turned back into a row and column by GetCellFromPt, changes the cell
// and then goes to the parent through Notify.
IMPLEMENT_DYNAMIC(CGridCellBase, CObject)
IMPLEMENT_DYNCREATE(CGridCell, CGridCellBase)
IMPLEMENT_DYNCREATE(CGridCellCheck, CGridCell)
IMPLEMENT_DYNAMIC(CGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

namespace {
// The width given to columns that SetColumnCount adds; columns already there keep theirs.
constexpr int kDefaultColumnWidth = 60;
// Free pixels on both sides of a text. AutoSizeColumn and OnPaint share it, so a column sized to
// its text also shows it whole.
constexpr int kMargin = 4;
constexpr int kCheckSize = 13;
} // namespace

CGridCtrl::CGridCtrl()
{
    // These two cells stand in for the colours a cell leaves at CLR_DEFAULT; OnPaint asks for them
    // through GetDefaultCell. The system colours are read once, here.
    m_defaultCell.SetBackClr(GetSysColor(COLOR_WINDOW));
    m_defaultCell.SetTextClr(GetSysColor(COLOR_WINDOWTEXT));
    m_defaultFixedCell.SetBackClr(GetSysColor(COLOR_BTNFACE));
    m_defaultFixedCell.SetTextClr(GetSysColor(COLOR_WINDOWTEXT));
}

CGridCtrl::~CGridCtrl() = default;

BOOL CGridCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    return CWnd::Create(L"MFCGridCtrl", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Works out the flat index with the present m_nCols: with 3 columns, row 2 column 1 is 2 * 3 + 1 =
// 7. There is no range check, so callers must have checked the position, as GetCell does.
std::unique_ptr<CGridCellBase>& CGridCtrl::Slot(int nRow, int nCol) const
{
    return m_cells[(size_t)nRow * (size_t)m_nCols + (size_t)nCol];
}

BOOL CGridCtrl::SetRowCount(int nRows)
{
    if (nRows < 0)
        return FALSE;
    // The cells lie row after row, so changing the number of rows adds or drops them at the end
    // and the rest keep their index.
    m_cells.resize((size_t)nRows * (size_t)m_nCols);
    // New slots come up empty and must be filled, since AutoSizeColumn and OnPaint use the result
    // of GetCell without a null test.
    for (auto& c : m_cells)
        if (!c)
            c = std::make_unique<CGridCell>();
    m_nRows = nRows;
    // A height of -1 means none was set, and GetRowHeight then falls back on DefaultRowHeight.
    m_rowHeights.resize((size_t)nRows, -1);
    // There are never more fixed rows than rows, so shrinking the table shrinks the fixed part
    // too.
    m_nFixedRows = std::min(m_nFixedRows, nRows);
    Invalidate();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int nCols)
{
    if (nCols < 0)
        return FALSE;
    // A new column count moves the index of nearly every cell, so the table is rebuilt. Going from
    // 3 to 4 columns, the first cell of row 1 moves from index 3 to 4.
    std::vector<std::unique_ptr<CGridCellBase>> cells((size_t)m_nRows * (size_t)nCols);
    // Slot still counts with the old m_nCols here, which is why m_nCols may change only after this
    // loop. Cells in columns that fall away stay behind and are freed with the old array.
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < nCols; ++c)
            if (c < m_nCols)
                cells[(size_t)r * (size_t)nCols + (size_t)c] = std::move(Slot(r, c));
    for (auto& c : cells)
        if (!c)
            c = std::make_unique<CGridCell>();
    m_cells = std::move(cells);
    m_nCols = nCols;
    m_colWidths.resize((size_t)nCols, kDefaultColumnWidth);
    m_nFixedCols = std::min(m_nFixedCols, nCols);
    Invalidate();
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int nFixedRows)
{
    if (nFixedRows < 0)
        return FALSE;
    // Asking for more fixed rows than there are makes the table grow; asking for fewer never
    // shrinks it.
    if (nFixedRows > m_nRows)
        SetRowCount(nFixedRows);
    m_nFixedRows = nFixedRows;
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols)
{
    if (nFixedCols < 0)
        return FALSE;
    if (nFixedCols > m_nCols)
        SetColumnCount(nFixedCols);
    m_nFixedCols = nFixedCols;
    return TRUE;
}

BOOL CGridCtrl::DeleteAllItems()
{
    m_cells.clear();
    m_colWidths.clear();
    m_rowHeights.clear();
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    Invalidate();
    return TRUE;
}

// One fixed direction is enough to get the fixed look. The cell is handed out writable, so
// changing it alters the look of the cells that have no colour of their own.
CGridCellBase* CGridCtrl::GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const
{
    return const_cast<CGridCell*>((bFixedRow || bFixedCol) ? &m_defaultFixedCell : &m_defaultCell);
}

CGridCellBase* CGridCtrl::GetCell(int nRow, int nCol) const
{
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols)
        return nullptr;
    return Slot(nRow, nCol).get();
}

// Swaps the cell object for one of another class. Pointers got earlier from GetCell for this
// position are dead afterwards.
BOOL CGridCtrl::SetCellType(int nRow, int nCol, const CRuntimeClass* pRuntimeClass)
{
    CGridCellBase* old = GetCell(nRow, nCol);
    if (!old || !pRuntimeClass || !pRuntimeClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase)))
        return FALSE;
    CObject* made = pRuntimeClass->CreateObject();
    auto* cell = dynamic_cast<CGridCellBase*>(made);
    if (!cell) {
        delete made;
        return FALSE;
    }
    // The slot owns the old cell, so its values must be copied before reset frees it. Text, both
    // colours, format and data are carried over, and nothing else.
    cell->SetText(old->GetText());
    cell->SetBackClr(old->GetBackClr());
    cell->SetTextClr(old->GetTextClr());
    cell->SetFormat(old->GetFormat());
    cell->SetData(old->GetData());
    Slot(nRow, nCol).reset(cell);
    return TRUE;
}

BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCTSTR str)
{
    CGridCellBase* c = GetCell(nRow, nCol);
    if (!c)
        return FALSE;
    c->SetText(str);
    return TRUE;
}

CString CGridCtrl::GetItemText(int nRow, int nCol) const
{
    CGridCellBase* c = GetCell(nRow, nCol);
    return c ? CString(c->GetText()) : CString();
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr)
{
    CGridCellBase* c = GetCell(nRow, nCol);
    if (!c)
        return FALSE;
    c->SetBackClr(cr);
    return TRUE;
}

COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const
{
    CGridCellBase* c = GetCell(nRow, nCol);
    // CLR_DEFAULT also comes back for a cell with no colour of its own, so it does not prove that
    // the position is wrong.
    return c ? c->GetBackClr() : CLR_DEFAULT;
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam)
{
    CGridCellBase* c = GetCell(nRow, nCol);
    if (!c)
        return FALSE;
    c->SetData(lParam);
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const
{
    CGridCellBase* c = GetCell(nRow, nCol);
    return c ? c->GetData() : 0;
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int width)
{
    if (nCol < 0 || nCol >= m_nCols || width < 0)
        return FALSE;
    m_colWidths[(size_t)nCol] = width;
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int nCol) const
{
    return (nCol >= 0 && nCol < m_nCols) ? m_colWidths[(size_t)nCol] : 0;
}

int CGridCtrl::DefaultRowHeight() const
{
    CGridCtrl* self = const_cast<CGridCtrl*>(this);
    // Without a window there is no font to measure, so a fixed height serves.
    if (!m_hWnd)
        return 20;
    CClientDC dc(self);
    CFont* font = self->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    if (old)
        dc.SelectObject(old);
    // The row must hold the check box as well as the text: a font 12 high gives max(17, 16) = 17,
    // one 16 high gives 20.
    return std::max<int>(kCheckSize + 4, tm.tmHeight + 2 * 2);
}

BOOL CGridCtrl::SetRowHeight(int nRow, int height)
{
    // Zero is allowed and leaves the row no height, so no tap can hit it. A negative height is
    // refused because -1 marks an unset one.
    if (nRow < 0 || nRow >= m_nRows || height < 0)
        return FALSE;
    m_rowHeights[(size_t)nRow] = height;
    return TRUE;
}

int CGridCtrl::GetRowHeight(int nRow) const
{
    if (nRow < 0 || nRow >= m_nRows)
        return 0;
    return m_rowHeights[(size_t)nRow] >= 0 ? m_rowHeights[(size_t)nRow] : DefaultRowHeight();
}

void CGridCtrl::AutoSizeColumn(int nCol, UINT)
{
    if (nCol < 0 || nCol >= m_nCols || !m_hWnd)
        return;
    CClientDC dc(this);
    CFont* font = GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    // A column without texts still gets both margins, 8 pixels.
    int w = 2 * kMargin;
    for (int r = 0; r < m_nRows; ++r) {
        CGridCellBase* c = GetCell(r, nCol);
        const CString t = c->GetText();
        // A text 40 wide in a cell that wants no extra room needs 40 + 0 + 8 = 48.
        w = std::max<int>(w, dc.GetTextExtent(t).cx + c->ExtraWidth() + 2 * kMargin);
    }
    if (old)
        dc.SelectObject(old);
    m_colWidths[(size_t)nCol] = w;
}

void CGridCtrl::AutoSizeColumns(UINT nAutoSizeStyle)
{
    for (int c = 0; c < m_nCols; ++c)
        AutoSizeColumn(c, nAutoSizeStyle);
    Invalidate();
}

// Adds up the widths and heights before the cell, starting at the control's top left corner. With
// columns of 60, column 2 runs from 120 to 180, the right and bottom edges not included.
BOOL CGridCtrl::GetCellRect(int nRow, int nCol, LPRECT pRect) const
{
    if (!pRect || nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols)
        return FALSE;
    int x = 0, y = 0;
    for (int c = 0; c < nCol; ++c)
        x += m_colWidths[(size_t)c];
    const int h = GetRowHeight(0);
    for (int r = 0; r < nRow; ++r)
        y += m_rowHeights[(size_t)r] >= 0 ? m_rowHeights[(size_t)r] : h;
    *pRect = RECT{x, y, x + m_colWidths[(size_t)nCol], y + GetRowHeight(nRow)};
    return TRUE;
}

CPoint CGridCtrl::GetCellFromPt(CPoint point) const
{
    if (point.x < 0 || point.y < 0)
        return CPoint(-1, -1);
    int col = -1;
    for (int c = 0, x = 0; c < m_nCols; ++c) {
        // The left edge belongs to the column and the right one does not: with columns of 60, x =
        // 60 falls in column 1. A column of width 0 is never hit.
        if (point.x >= x && point.x < x + m_colWidths[(size_t)c]) {
            col = c;
            break;
        }
        x += m_colWidths[(size_t)c];
    }
    int row = -1;
    const int h = m_nRows ? GetRowHeight(0) : 0;
    for (int r = 0, y = 0; r < m_nRows; ++r) {
        const int rh = m_rowHeights[(size_t)r] >= 0 ? m_rowHeights[(size_t)r] : h;
        if (point.y >= y && point.y < y + rh) {
            row = r;
            break;
        }
        y += rh;
    }
    if (row < 0 || col < 0)
        return CPoint(-1, -1);
    return CPoint(col, row); // x: column, y: row, as the grid kit's CCellID is read
}

// The structure lives on the stack and is good only while SendMessage runs, so the parent must
// copy what it wants to keep. Its handler may destroy this control before the call returns.
LRESULT CGridCtrl::Notify(UINT code, int row, int col)
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    NM_GRIDVIEW nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    nm.hdr.code = code;
    nm.iRow = row;
    nm.iColumn = col;
    return parent->SendMessage(WM_NOTIFY, (WPARAM)GetDlgCtrlID(), reinterpret_cast<LPARAM>(&nm));
}

void CGridCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (!IsWindowEnabled())
        return;
    SetFocus();
    const CPoint cell = GetCellFromPt(point);
    const int row = cell.y, col = cell.x;
    if (CGridCellBase* c = GetCell(row, col)) {
        CRect r;
        GetCellRect(row, col, &r);
        // The cell gets the point measured from its own corner: a tap at (70, 25) on a cell
        // starting at (60, 20) arrives as (10, 5). Its answer tells whether it needs drawing
        // again.
        if (c->OnClick(CPoint(point.x - r.left, point.y - r.top)))
            InvalidateRect(&r);
    }
    // Sent after the cell has dealt with the tap, so the parent reads the new state. A tap beside
    // the cells is reported too, with row and column -1.
    Notify(NM_CLICK, row, col);
}

void CGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const CPoint cell = GetCellFromPt(point);
    // The parent's handlers may destroy the window, so the handle is kept in a local and tested
    // before any member is touched again.
    const HWND self = m_hWnd;
    OnLButtonDown(nFlags, point); // the second tap of a double tap counts as a tap too
    if (!::IsWindow(self))
        return;
    Notify(NM_DBLCLK, cell.y, cell.x);
    if (::IsWindow(self) && m_bEditable && cell.y >= 0 &&
        !GetCell(cell.y, cell.x)->IsKindOf(RUNTIME_CLASS(CGridCellCheck)))
        Notify(GVN_BEGINLABELEDIT, cell.y, cell.x); // whatever the answer, no text editor is opened
}

UINT CGridCtrl::OnGetDlgCode()
{
    // Asks the dialog to leave the arrow keys and characters to the grid instead of using them to
    // move between controls.
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void CGridCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    CFont* font = GetFont();
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    CPen grid(PS_SOLID, 1, RGB(192, 192, 192));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&grid);
    dc.SetBkMode(TRANSPARENT);
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            CRect rc;
            GetCellRect(r, c, &rc);
            // Cells wholly below or to the right of the visible area are not drawn.
            if (rc.top >= client.bottom || rc.left >= client.right)
                continue;
            CGridCellBase* cell = GetCell(r, c);
            const bool fixed = r < m_nFixedRows || c < m_nFixedCols;
            const CGridCellBase* def = GetDefaultCell(r < m_nFixedRows, c < m_nFixedCols);
            const COLORREF back = cell->GetBackClr() != CLR_DEFAULT ? cell->GetBackClr() : def->GetBackClr();
            const COLORREF text = cell->GetTextClr() != CLR_DEFAULT ? cell->GetTextClr() : def->GetTextClr();
            (void)fixed;
            dc.FillSolidRect(&rc, back);
            // A ticked box in an earlier cell leaves the black pen selected, so the grid pen is
            // chosen again for each cell.
            dc.SelectObject(&grid);
            // Each cell draws just its bottom and right lines; its neighbours supply the other
            // two. LineTo leaves out its end point, so the last line aims one pixel above the top.
            dc.MoveTo(rc.left, rc.bottom - 1);
            dc.LineTo(rc.right - 1, rc.bottom - 1);
            dc.LineTo(rc.right - 1, rc.top - 1);
            CRect textRect(rc.left + kMargin, rc.top, rc.right - kMargin, rc.bottom);
            if (auto* check = dynamic_cast<CGridCellCheck*>(cell)) {
                // Centres the box: in a row 20 high it starts (20 - 13) / 2 = 3 pixels down.
                const int top = rc.top + (rc.Height() - kCheckSize) / 2;
                CRect box(rc.left + 2, top, rc.left + 2 + kCheckSize, top + kCheckSize);
                dc.FillSolidRect(&box, RGB(255, 255, 255));
                dc.Draw3dRect(&box, RGB(128, 128, 128), RGB(128, 128, 128));
                if (check->GetCheck()) {
                    dc.SelectObject(&black);
                    // The tick is drawn twice, the second time one pixel lower, to make it
                    // thicker.
                    for (int k = 0; k < 2; ++k) {
                        dc.MoveTo(box.left + 3, box.top + 6 + k);
                        dc.LineTo(box.left + 5, box.top + 8 + k);
                        dc.LineTo(box.left + 10, box.top + 3 + k);
                    }
                }
                // The text starts after the box, 2 + 13 + 3 = 18 pixels from the cell's left edge.
                textRect.left = box.right + 3;
            }
            dc.SetTextColor(text);
            dc.DrawText(cell->GetText(), -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    // The pens are destroyed before the device context, so neither may still be selected in it.
    dc.SelectObject(oldPen);
    if (oldFont)
        dc.SelectObject(oldFont);
}
