#pragma once
// CIconButton: the owner-drawn push button of the program's dialogs. It paints its own face, frame, caption and an
// optional icon; it has a flat look (frame only while the pointer is over it) and the normal 3-D look, can behave as
// a check box, and on a click can pop up a menu or open a link. Dialogs bind it to a template button with
// DDX_Control; subclassing turns the button owner-drawn and remembers whether it was the default or a check-box kind.
//
// Threads: the user-interface thread only. Every operation returns 0 for success unless its comment says otherwise.

#include "platform/Controls.h"
#include "platform/Menu.h"
#include "platform/Window.h"

class CIconButton : public CButton {
    DECLARE_DYNAMIC(CIconButton)
public:
    // Icon placement relative to the caption (SetIconAlign).
    enum { ALIGN_LEFT = 0, ALIGN_TOP = 1, ALIGN_RIGHT = 2 };
    // Colour slots of SetColor / GetColor.
    enum {
        COLOR_BK_IN = 0,    ///< face and caption background while hovered or pressed
        COLOR_FG_IN = 1,    ///< caption text while hovered or pressed
        COLOR_BK_OUT = 2,   ///< face and caption background otherwise
        COLOR_FG_OUT = 3,   ///< caption text otherwise
        COLOR_BK_FOCUS = 4, ///< face while focused (neither hovered nor pressed)
        COLOR_FG_FOCUS = 5, ///< stored only
        MAX_COLORS = 6
    };
    // Results of the setters.
    enum { BTN_OK = 0, BTN_INVALIDRESOURCE = 1, BTN_INVALIDINDEX = 3, BTN_INVALIDALIGN = 4 };
    enum { kHoverTimerId = 1, kHoverTimerPeriod = 50 }; ///< ms
    enum { kLinkChars = 260 };

    CIconButton();
    // Destroys the icons it owns, gives back the replaced cursor and destroys the popup menu.
    ~CIconButton() override;

    // Flat look (TRUE: frame only while hovered) or the normal 3-D look (FALSE). Returns 0.
    DWORD SetFlat(BOOL bFlat = TRUE, BOOL bRepaint = TRUE);
    // Loads each non-zero id as an icon of the current resources (the resource library first, then the program's own
    // set), in the size given for it. Icons of the resources are shared: the button uses them and never destroys
    // them. Returns 0.
    DWORD SetIcons(UINT nIdIn, CSize sizeIn, UINT nIdOut = 0, CSize sizeOut = CSize(0, 0), UINT nIdDisabled = 0,
                   CSize sizeDisabled = CSize(0, 0));
    // Takes ownership of the icons (slot 0 active, 1 inactive, 2 disabled; sizes in pixels) after freeing the old
    // ones it owns; they are destroyed with the button. Without an active icon the button shows none (and destroys
    // the other two). Returns 0.
    DWORD SetIconHandles(HICON hIconIn, DWORD cxIn, DWORD cyIn, HICON hIconOut = nullptr, DWORD cxOut = 0,
                         DWORD cyOut = 0, HICON hIconDisabled = nullptr, DWORD cxDisabled = 0, DWORD cyDisabled = 0);
    // 0 left of the caption, 1 above it, 2 right of it. Returns 4 (nothing stored) for any other value.
    DWORD SetIconAlign(BYTE byAlign, BOOL bRepaint = TRUE);
    // Check-box buttons only: checked when nCheck is not 0. Returns 0.
    DWORD SetCheck(int nCheck, BOOL bRepaint = TRUE);
    int GetCheck() const { return m_bChecked; }
    // Returns 3 (nothing stored) for an index of 6 or more.
    DWORD SetColor(BYTE byColorIndex, COLORREF crColor, BOOL bRepaint = TRUE);
    DWORD GetColor(BYTE byColorIndex, COLORREF* crpColor) const;
    DWORD SetDefaultColors(BOOL bRepaint = TRUE);
    // Hover tracking also while no window of the program is active. Returns 0.
    DWORD SetTrackInactive(BOOL bTrack = TRUE);
    // The cursor shown over the button; 0 removes it. Returns 1 when the cursor resource could not be loaded.
    DWORD SetHoverCursor(UINT nCursorId, BOOL bRepaint = TRUE);
    DWORD SetBorder(BOOL bEnable, BOOL bRepaint = TRUE);
    DWORD SetFlatFocusRect(BOOL bDrawFlatFocus, BOOL bRepaint = TRUE);
    BOOL IsDefaultButton() const { return m_bDefault; }
    // The text opened with the shell's "open" verb on a click (at most 259 characters kept; null clears it).
    DWORD SetLink(LPCTSTR lpszLink);
    // The menu resource whose first submenu pops up below the button on a click, its commands going to hParentWnd;
    // 0 removes it. Returns 1 when the menu could not be loaded.
    DWORD SetPopupMenu(UINT nMenuId, HWND hParentWnd, BOOL bRepaint = TRUE);

    // State for tests and owners.
    BOOL IsFlat() const { return m_bFlat; }
    BOOL IsHovered() const { return m_bHover; }
    BOOL IsCheckMode() const { return m_bCheckMode; }
    int GetButtonType() const { return m_nButtonType; }
    BYTE GetIconAlign() const { return m_nIconAlign; }
    // The icon slot DrawItem used last (0, 1, 2), -1 when it drew no icon.
    int GetLastIconSlot() const { return m_nLastIconSlot; }

protected:
    struct IconSlot {
        HICON hIcon = nullptr;
        DWORD cx = 0;
        DWORD cy = 0;
        bool bOwned = false; ///< handed over by SetIconHandles: destroyed with the button
    };

    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    virtual DWORD PaintFrame(CDC* pDC, const CRect& rc);
    virtual DWORD PaintBackground(CDC* pDC, const CRect& rc);

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnClicked();
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg UINT OnGetDlgCode();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDestroy();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

private:
    void FreeIcons();
    void StoreIcons(HICON hIconIn, DWORD cxIn, DWORD cyIn, HICON hIconOut, DWORD cxOut, DWORD cyOut,
                    HICON hIconDisabled, DWORD cxDisabled, DWORD cyDisabled, bool bOwned);
    void CancelHover();
    void Redraw(BOOL bRepaint);
    void PlaceIcon(CDC* pDC, int nSlot, BOOL bHasTitle, const CRect& rcItem, CRect* rcTitle);
    void DrawCaption(CDC* pDC, const CString& strTitle, CRect* rcCaption);
    static void HoverTimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

    BOOL m_bFlat = TRUE;
    BOOL m_bHover = FALSE;
    BOOL m_bPressed = FALSE;
    BOOL m_bFocused = FALSE;
    BOOL m_bDisabled = FALSE;
    BOOL m_bDefault = FALSE;
    BOOL m_bCheckMode = FALSE;
    BYTE m_nIconAlign = ALIGN_LEFT;
    BOOL m_bBorder = TRUE;
    BOOL m_bFlatFocusRect = FALSE;
    COLORREF m_colors[MAX_COLORS] = {};
    HMENU m_hMenu = nullptr;
    HWND m_hMenuOwner = nullptr;
    BOOL m_bMenuShown = FALSE;
    IconSlot m_icons[3];
    HCURSOR m_hHoverCursor = nullptr;
    HCURSOR m_hOldCursor = nullptr;
    BOOL m_bTrackInactive = TRUE;
    BOOL m_bChecked = FALSE;
    int m_nButtonType = BS_TYPEBITS; ///< the button-type bits (BS_TYPEBITS) of the style found when subclassed; all
                                     ///< of them until then
    UINT_PTR m_nHoverTimer = 0;
    TCHAR m_szLink[kLinkChars] = {};
    int m_nLastIconSlot = -1;
};
