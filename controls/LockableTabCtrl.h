#pragma once
// CLockableTabCtrl: the tab control of the main dialog and of the radio settings dialogs. Each tab carries the page
// window it shows (a modeless child dialog of the host, placed just inside the control); selecting a tab hides the
// page of the tab being left and shows its own. Every tab has an enabled flag: a disabled tab cannot be chosen by the
// user, who sees a 3-second notice instead, and the selection stays where it was.
//
// The control does not own its pages; the host creates and destroys them. Indexes count tabs from 0; an index outside
// the tabs changes nothing (IsTabEnabled gives FALSE).
// Threads: the user-interface thread only. The refusal notice runs a modal loop inside the notification handler;
// timers and posted messages of the thread keep being dispatched while it is up.

#include "platform/Collections.h"
#include "platform/Controls.h"

#include "controls/TimedMessageBoxDlg.h"

class CLockableTabCtrl : public CTabCtrl {
    DECLARE_DYNAMIC(CLockableTabCtrl)
public:
    // Notification code of the WM_COMMAND that a page receives after the user selected its tab.
    enum { kPageSelectedCode = 24 };
    // The notice shown for a disabled tab, for 3 s.
    static const TCHAR kRefusalText[];

    CLockableTabCtrl();
    ~CLockableTabCtrl() override;

    // Appends an enabled tab for pPage and returns its index. The page moves to the page position; the first tab's
    // page is shown and its tab highlighted, every later page is hidden. -1 when the tab could not be inserted.
    int AddTab(CWnd* pPage, LPCTSTR lpszCaption, int nImage);
    // The same at nIndex (at most the tab count), without touching the highlight. Returns the index, -1 on failure.
    int InsertTab(CWnd* pPage, LPCTSTR lpszCaption, int nImage, int nIndex);
    // Deletes the tab and its flag; its page stays as it was (visible or hidden).
    void DeleteTab(int nIndex);
    BOOL IsTabEnabled(int nIndex) const;
    // Stores the flag only; it decides what a later selection does.
    void EnableTab(int nIndex, BOOL bEnabled = TRUE);
    // Selection by the program: FALSE (nothing changes) for an index outside the tabs or a disabled tab; the current
    // tab only gets the focus moved to its page. Sends the page no notice.
    BOOL SelectTab(int nIndex);
    // The page window of a tab (null when none).
    CWnd* GetTabPage(int nIndex) const;

    int m_nPrevSel = 0; ///< the tab that was selected before the latest change of selection; read by pages

protected:
    afx_msg void OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelchange(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CImageList m_imageList; ///< reserved for tab images; not attached, so tabs show none
    CTimedMessageBoxDlg m_msgBox;
    int m_nPageLeft = 4; ///< page position in the control's client pixels
    int m_nPageTop = 2;
    CArray<BOOL, BOOL> m_arrEnabled; ///< one flag per tab, in tab order

private:
    void PlacePage(CWnd* pPage) const;
    void LeaveTab(int nIndex);
    void EnterTab(int nIndex);
};
