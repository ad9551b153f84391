#pragma once
// A small grid control in the manner of the framework's grid kit: CGridCtrl with text cells (CGridCell) and check
// cells (CGridCellCheck), as the channel dialogs use it.
//
// The grid is a window the platform paints (window class "MFCGridCtrl" in templates; Create in code). It offers rows
// and columns (fixed rows and columns are counted but drawn like the others), a default cell whose colours every
// cell without its own takes, cell texts, check cells whose check a tap toggles, column sizing to the contents and a
// redraw. Selection, virtual mode and in-place text editing are not offered: EnableSelection and SetVirtualMode only
// store their flag, and a double tap asks the parent with GVN_BEGINLABELEDIT and then edits nothing.
// Notifications to the parent (WM_NOTIFY, reflected to the grid first): NM_CLICK after every tap on a cell (a check
// cell has toggled by then), NM_DBLCLK and GVN_BEGINLABELEDIT on a double tap; all carry an NM_GRIDVIEW.
// Threads: the user-interface thread only.

#include <memory>
#include <vector>

#include "platform/Window.h"

#define GVN_BEGINLABELEDIT LVN_BEGINLABELEDIT
#define GVN_ENDLABELEDIT LVN_ENDLABELEDIT
#define GVN_SELCHANGED LVN_ITEMCHANGED

// NM_GRIDVIEW: the cell a notification is about.
struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow;
    int iColumn;
};

#define GVS_DEFAULT 0
#define GVS_HEADER 1
#define GVS_DATA 2
#define GVS_BOTH 3

class CGridCtrl;

class CGridCellBase : public CObject {
public:
    DECLARE_DYNAMIC(CGridCellBase)
    ~CGridCellBase() override = default;

    virtual void SetText(LPCTSTR szText) { m_strText = szText ? szText : L""; }
    virtual LPCTSTR GetText() const { return m_strText; }
    // CLR_DEFAULT: the default cell's colour.
    virtual void SetBackClr(COLORREF clr) { m_crBack = clr; }
    virtual COLORREF GetBackClr() const { return m_crBack; }
    virtual void SetTextClr(COLORREF clr) { m_crText = clr; }
    virtual COLORREF GetTextClr() const { return m_crText; }
    virtual void SetFormat(DWORD nFormat) { m_nFormat = nFormat; }
    virtual DWORD GetFormat() const { return m_nFormat; }
    virtual void SetData(LPARAM lParam) { m_lParam = lParam; }
    virtual LPARAM GetData() const { return m_lParam; }
    // A tap on the cell (client pixels of the cell's rectangle); TRUE when the cell changed.
    virtual BOOL OnClick(CPoint) { return FALSE; }
    // Width in pixels the cell needs for its contents with the given text width.
    virtual int ExtraWidth() const { return 0; }

protected:
    CString m_strText;
    COLORREF m_crBack = 0xFF000000u; ///< CLR_DEFAULT
    COLORREF m_crText = 0xFF000000u;
    DWORD m_nFormat = 0;
    LPARAM m_lParam = 0;
};
#define CLR_DEFAULT 0xFF000000u

class CGridCell : public CGridCellBase {
    DECLARE_DYNCREATE(CGridCell)
};

// A cell with a check box left of its text; a tap toggles it.
class CGridCellCheck : public CGridCell {
    DECLARE_DYNCREATE(CGridCellCheck)
public:
    // Returns the previous state.
    BOOL SetCheck(BOOL bChecked = TRUE)
    {
        const BOOL old = m_bChecked;
        m_bChecked = bChecked ? TRUE : FALSE;
        return old;
    }
    BOOL GetCheck() const { return m_bChecked; }
    BOOL OnClick(CPoint) override
    {
        m_bChecked = !m_bChecked;
        return TRUE;
    }
    int ExtraWidth() const override { return 18; }

private:
    BOOL m_bChecked = FALSE;
};

class CGridCtrl : public CWnd {
    DECLARE_DYNAMIC(CGridCtrl)
public:
    CGridCtrl();
    ~CGridCtrl() override;

    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);

    // Counts; cells are kept where they still fit. FALSE for a negative count.
    BOOL SetRowCount(int nRows);
    BOOL SetColumnCount(int nCols);
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    BOOL SetFixedRowCount(int nFixedRows);
    BOOL SetFixedColumnCount(int nFixedCols);
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    // Removes every cell (the counts become 0).
    BOOL DeleteAllItems();
    void EnableSelection(BOOL bEnable = TRUE) { m_bSelection = bEnable; }
    BOOL IsSelectable() const { return m_bSelection; }
    void SetVirtualMode(BOOL bVirtual) { m_bVirtual = bVirtual; }
    BOOL GetVirtualMode() const { return m_bVirtual; }
    void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }
    BOOL IsEditable() const { return m_bEditable; }

    // The default cell of normal (FALSE, FALSE) or fixed cells; its colours stand for every cell without its own.
    CGridCellBase* GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const;
    // The cell, null outside the grid. The grid owns its cells.
    CGridCellBase* GetCell(int nRow, int nCol) const;
    // Replaces the cell by a new one of the class (text and colours kept). FALSE outside the grid or for a class that
    // is not a grid cell.
    BOOL SetCellType(int nRow, int nCol, const CRuntimeClass* pRuntimeClass);
    BOOL SetItemText(int nRow, int nCol, LPCTSTR str);
    CString GetItemText(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
    LPARAM GetItemData(int nRow, int nCol) const;

    // Sizes in pixels.
    BOOL SetColumnWidth(int nCol, int width);
    int GetColumnWidth(int nCol) const;
    BOOL SetRowHeight(int nRow, int height);
    int GetRowHeight(int nRow) const;
    // Every column as wide as its widest cell (text width plus margins and check box).
    void AutoSizeColumns(UINT nAutoSizeStyle = GVS_DEFAULT);
    void AutoSizeColumn(int nCol, UINT nAutoSizeStyle = GVS_DEFAULT);
    // The cell under a client point; (-1, -1) outside the cells.
    CPoint GetCellFromPt(CPoint point) const;
    BOOL GetCellRect(int nRow, int nCol, LPRECT pRect) const;
    void Refresh() { Invalidate(); }

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg UINT OnGetDlgCode();

private:
    LRESULT Notify(UINT code, int row, int col);
    int DefaultRowHeight() const;
    std::unique_ptr<CGridCellBase>& Slot(int nRow, int nCol) const;

    int m_nRows = 0, m_nCols = 0, m_nFixedRows = 0, m_nFixedCols = 0;
    BOOL m_bSelection = TRUE, m_bVirtual = FALSE, m_bEditable = TRUE;
    mutable std::vector<std::unique_ptr<CGridCellBase>> m_cells; ///< row-major, m_nRows x m_nCols
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    CGridCell m_defaultCell, m_defaultFixedCell;
};
