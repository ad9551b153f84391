#pragma once
// CCheckGroupBox: a group box whose caption is a check box. Unchecking it disables every control of the dialog that
// lies inside (or only overlaps) its frame; checking it enables them again. The dialog binds it to a group-box
// control of its template (DDX_Control); subclassing makes the check box, as a child window of the group box with id
// 65534 and the group box's caption, and leaves a gap of spaces in the frame's top line for it. A click on the check
// box reaches the dialog as BN_CLICKED from the group box's own id.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"

class CCheckGroupBox : public CButton {
    DECLARE_DYNAMIC(CCheckGroupBox)
public:
    enum { kCheckBoxId = 65534 };
    // Gap kept in the frame's top line beyond the caption's width, and the check box's place, in pixels.
    // kCheckBoxHeight is the most; the box takes its caption's line height and kCheckBoxMargin.
    enum {
        kCaptionGapExtra = 37,
        kCheckBoxLeft = 12,
        kCheckBoxExtraWidth = 32,
        kCheckBoxHeight = 32,
        kCheckBoxMargin = 4
    };

    CCheckGroupBox();
    ~CCheckGroupBox() override;

    // Ticks (non-zero) or clears the check box and enables or greys the controls inside the frame. No notice goes
    // to the parent.
    void SetCheck(int nCheck);
    // The check box's state (BST_CHECKED / BST_UNCHECKED).
    int GetCheck() const;

    CButton m_checkBox; ///< the check box in the caption; its window is a child of the group box

protected:
    void PreSubclassWindow() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnCheckClicked();
    afx_msg LRESULT OnGetCheckMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCheckMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Replaces the caption by spaces at least as wide as the caption plus the gap; returns the caption's width.
    int MakeCaptionGap(const CString& strCaption);
    // Enables or disables every sibling whose window rectangle meets the group box's.
    void EnableInside(BOOL bEnable);
};
