#pragma once
// CAutoCompleteCombo: the sensor pages' sensor selector, a drop-down combo box (edit field and list) in which typing
// renames the entry that was last chosen from the list: the typed text replaces that entry in place, so the list
// always shows the names as edited. It completes nothing.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

class CAutoCompleteCombo : public CComboBox {
    DECLARE_DYNAMIC(CAutoCompleteCombo)
public:
    CAutoCompleteCombo();
    ~CAutoCompleteCombo() override;

    // Appends an entry. The first entry (index 0) is also written into the edit field and selected. Returns the new
    // entry's index, or CB_ERR / CB_ERRSPACE.
    int AddItem(CString text);

    // The entry that typing replaces: the selection when the list last closed up (0 when nothing was selected then).
    // Starts at 0, the entry AddItem selects. The owner sets -1 before it refills the list (typing then replaces
    // nothing until an entry is chosen again).
    int m_nEditIndex = 0;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg BOOL OnSelChange();
    afx_msg void OnCloseUp();
    afx_msg void OnEditUpdate();

private:
    // The edit field: the combo's first child window when it has one, else the combo itself.
    CWnd* EditField();
    // Puts text back into the edit field, caret at its end, when the field shows something else.
    void RestoreField(CWnd* pEdit, const CString& text);
};
