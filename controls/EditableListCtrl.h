#pragma once
// CEditableListCtrl: the multi-column report list of the remote-logger list, the bus-sensor list monitor and the
// Modbus node list. On top of the platform's list control it keeps a text and a background colour per cell, sorts by
// a tapped column (hexadecimal numbers, decimal numbers with an optional trailing "%", dates, then text), edits a cell
// in place (the first tap selects a row, the next tap on one of its cells edits it), moves rows, and offers check-box
// modes including one where at most one row is checked.
//
// Every row's item data is the control's own CListRowRecord; GetItemData / SetItemData of this class read and write
// the record's user value instead, so a caller can never replace the record.
//
// Threads: the user-interface thread only.

#include <vector>

#include "platform/Controls.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

// Sent (not posted) to the parent window.
#define WM_LIST_CHECKED (WM_APP + 10000) ///< a tap changed a row's check box: wParam row, lParam the mouse message
#define WM_LIST_SORTED (WM_APP + 10001)  ///< after every sort: wParam column, lParam ascending
#define WM_LIST_EDITED (WM_APP + 10002)  ///< an in-place edit changed a cell: wParam row, lParam column

// Row states for the mask operations (a row "has" a mask when it has all of its bits).
enum RowStateMask {
    RSM_ALL = 1,
    RSM_SELECTED = 2,
    RSM_UNSELECTED = 4,
    RSM_CHECKED = 8,
    RSM_UNCHECKED = 16,
    RSM_FOCUSED = 32,
    RSM_UNFOCUSED = 64,
};

// What the control keeps per row: the caller's value and the colours of each cell (one entry per column).
class CListRowRecord {
public:
    CListRowRecord(int nColumns, COLORREF crText, COLORREF crBack);

    DWORD_PTR m_dwUserData = 0;
    std::vector<COLORREF> m_TextColors;
    std::vector<COLORREF> m_BkColors;
};

class CEditableListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CEditableListCtrl)
public:
    CEditableListCtrl();
    ~CEditableListCtrl() override;

    // Creates the list as a report-view child (the styles below are forced). FALSE when the window cannot be made.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Deletes every row and column, then adds one column per entry of columns: entries separated by ";", fields by ",":
    // name, width in pixels (default 100), alignment (1 centred, 2 right, else left). Nothing is trimmed. TRUE when at
    // least one column was added.
    BOOL SetColumns(CString columns);
    // Deletes column 0 until none is left. TRUE.
    BOOL DeleteAllColumns();
    int GetColumnCount();
    // Adds a column, with the matching colour entries in every row. The new column's index or -1.
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    BOOL DeleteColumn(int nCol);

    // Inserts a row with its record; forgets the last sort. The new row's index, or a negative value.
    int InsertItem(int index, LPCTSTR text);
    // Sets a cell's text (ends a running edit first); forgets the last sort. FALSE for a cell that does not exist.
    BOOL SetItemText(int item, int subItem, LPCTSTR text);
    // Deletes a row (cancelling an edit on that row); with selectNext the row after it becomes selected. FALSE for a
    // row that does not exist.
    BOOL DeleteItem(int index, BOOL selectNext = FALSE);
    // mask with RSM_ALL: deletes every row and returns how many there were; else deletes the rows that have the mask
    // and returns how many it deleted.
    int DeleteAllItems(int mask = RSM_ALL);
    // mask RSM_ALL: the number of rows; else the number of rows that have the mask.
    int GetItemCount(int mask = RSM_ALL) const;
    // The first row after `after` (at least row 0) that has the mask; -1 when none.
    int GetNextItem(int mask, int after) const;

    void SetGridLines(BOOL bOn);
    // 0 no check boxes, 1 check boxes, 2 at most one row checked, 3 check boxes the user cannot change.
    void SetCheckboxes(int mode);
    int GetCheckboxes() const { return m_nCheckMode; }
    // Sets a row's box; in mode 2 checking a row unchecks every other row. FALSE when the row does not exist.
    BOOL SetCheck(int item, BOOL check = TRUE);
    BOOL GetCheck(int item) const { return CListCtrl::GetCheck(item); }
    // Keeps full-row select and sub-item images on, whatever is asked. Returns the previous extended style.
    DWORD SetExtendedStyle(DWORD dwNewStyle);

    // Moves a row with its texts, images, state, colours and user value. The row's new index, -1 when it does not
    // exist; the target is clamped to the rows.
    int MoveRow(int item, int newIndex);
    int MoveUp(int item, int count) { return MoveRow(item, item - count); }
    int MoveDown(int item, int count) { return MoveRow(item, item + count); }

    // FALSE commits a running edit.
    void SetEditable(BOOL bEditable);
    BOOL GetEditable() const { return m_bEditable; }
    // Starts editing a cell (when editing is allowed and the cell exists). FALSE when no edit was started.
    BOOL StartEdit(int item, int subItem);
    // Ends a running edit, storing the text when commit is TRUE and it differs (WM_LIST_EDITED then goes to the
    // parent). TRUE when the cell changed.
    BOOL EndEdit(BOOL commit);
    int GetEditItem() const { return m_nEditItem; }
    int GetEditSubItem() const { return m_nEditSubItem; }
    // The in-place editor (its window exists once an edit has started). Owned by the control.
    CEdit* GetEditCtrl() const { return m_pEdit; }

    // Cell colours. colour (COLORREF)-1: the system's window colour (window-text colour for text). An item outside
    // the rows means every row, a subItem outside the columns every column. bRedraw repaints the list.
    void SetItemBkColor(int item, int subItem, COLORREF colour, BOOL bRedraw);
    void SetItemTextColor(int item, int subItem, COLORREF colour, BOOL bRedraw);
    // The cell's colour; (COLORREF)-1 when the cell does not exist.
    COLORREF GetItemBkColor(int item, int subItem) const;
    COLORREF GetItemTextColor(int item, int subItem) const;

    // A byte per column that the owner keeps with the list (the list itself does not use it).
    void SetColumnFlag(int column, BYTE flag);
    BYTE GetColumnFlag(int column) const;

    // The caller's value of a row (0 for a new row; 0 for a row that does not exist).
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);

    // Sorts the rows by a column (nothing for a column outside the list or a header without buttons).
    void Sort(int column, BOOL ascending);
    // What a tap on the column header does: ascending unless it is the last sorted column sorted ascending.
    void SortColumn(int column);
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bSortAscending; }
    // The comparison of the sort: <0, 0, >0. Public for its own tests.
    static int CompareTexts(const CString& a, const CString& b);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    DECLARE_MESSAGE_MAP()
    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);

    void OnButton(UINT message, UINT nFlags, CPoint point, BOOL bEditAllowed);
    // After a tap changed a row's box. TRUE when the change was handled (no edit starts then).
    BOOL OnCheckChange(int item, BOOL bWasChecked, BOOL bIsChecked, UINT message);

private:
    static const DWORD kRemoveStyles = LVS_TYPEMASK | LVS_EDITLABELS | LVS_NOSCROLL;
    static const DWORD kAddStyles = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LVS_REPORT;
    static const DWORD kKeptExStyles = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;

    CListRowRecord* RecordOf(int item) const;
    CListRowRecord* NewRecord();
    void FreeRecord(int item);
    void ResetSort();
    BOOL RowHasMask(int item, int mask) const;
    void DeselectAll();
    void SelectAndFocus(int item);
    void SetColor(int item, int subItem, COLORREF colour, BOOL bRedraw, BOOL bText);
    void QuickSort(std::vector<int>& order, const std::vector<CString>& keys, int left, int right, BOOL ascending);

    // One row as it is written back after a sort or a move.
    struct RowSnapshot {
        UINT state = 0;
        CListRowRecord* pRecord = nullptr;
        std::vector<CString> texts;
        std::vector<int> images;
    };
    RowSnapshot TakeRow(int item) const;
    void PutRow(int item, const RowSnapshot& row);

    std::vector<BYTE> m_arrColumnFlags;
    CEdit* m_pEdit = nullptr;
    BOOL m_bEditable = FALSE;
    int m_nEditItem = -1;
    int m_nEditSubItem = -1;
    int m_nCheckMode = 1;
    int m_nEditAlign = 0; ///< ES_LEFT / ES_CENTER / ES_RIGHT of the edit window as created
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;
};
