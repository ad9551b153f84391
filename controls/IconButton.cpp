/*
 * Turns a template button into an owner-drawn one and runs its hover, click and paint behaviour.
 * PreSubclassWindow records the original kind before the style bits are replaced; after that the
 * message handlers mostly change state flags and invalidate, and DrawItem turns those flags into
 * background, frame, icon and caption. Hover starts in OnMouseMove, is watched by a timer that
 * posts WM_MOUSELEAVE, and ends in CancelHover, which loss of focus and disabling also call. The
 * look setters store their value and then ask for a repaint through Redraw.
 */
#include "controls/IconButton.h"

#include <cwchar>

#include "platform/Resources.h"
#include "platform/Shell.h"

IMPLEMENT_DYNAMIC(CIconButton, CButton)

namespace {

// Longest caption drawn, in characters; DrawItem cuts off the rest.
const int kMaxCaption = 256;

} // namespace

BEGIN_MESSAGE_MAP(CIconButton, CButton)
ON_WM_MOUSEMOVE()
ON_CONTROL_REFLECT_EX(BN_CLICKED, &CIconButton::OnClicked)
ON_WM_ENABLE()
ON_WM_GETDLGCODE()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_MESSAGE(BM_SETSTYLE, &CIconButton::OnSetStyle)
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CIconButton::CIconButton()
{
    SetDefaultColors(FALSE);
}

CIconButton::~CIconButton()
{
    FreeIcons();
    if (m_hOldCursor) {
        ::SetCursor(m_hOldCursor);
        m_hOldCursor = nullptr;
    }
    m_hHoverCursor = nullptr; // cursors of the resources are shared; nothing to free
    // A menu that is not attached to a window is not freed by the system, so the button destroys
    // it itself.
    if (m_hMenu) {
        ::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
    }
}

// ---- Subclassing and the window procedure ---------------------------------------------------------------------------

void CIconButton::PreSubclassWindow()
{
    // The kind must be read before ModifyStyle below overwrites the type bits, because it cannot
    // be recovered from the style afterwards.
    const UINT nStyle = GetButtonStyle();
    m_nButtonType = (int)(nStyle & BS_TYPEBITS);
    // The check-box kinds (BS_CHECKBOX, BS_AUTOCHECKBOX and the others with that bit) toggle on a click.
    if (nStyle & BS_CHECKBOX)
        m_bCheckMode = TRUE;
    // BS_DEFPUSHBUTTON and BS_OWNERDRAW share the same type bits and cannot both be set, so being
    // the default button lives on in m_bDefault.
    if (m_nButtonType == BS_DEFPUSHBUTTON) {
        m_bDefault = TRUE;
        m_nButtonType = BS_PUSHBUTTON;
    }
    // From now on the button only asks to be drawn.
    ModifyStyle(BS_TYPEBITS, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

// An owner-drawn button reports a double click with its own notification instead of starting a
// second press. Without the swap, tapping a check box quickly would lose toggles.
LRESULT CIconButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A quick second tap is a second click, not a double click.
    if (message == WM_LBUTTONDBLCLK)
        message = WM_LBUTTONDOWN;
    return CButton::DefWindowProc(message, wParam, lParam);
}

LRESULT CIconButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    // The dialog manager sends BM_SETSTYLE as the default button changes. For BS_DEFPUSHBUTTON (1)
    // m_bDefault becomes TRUE, and the type bits passed on are BS_OWNERDRAW instead of 1. Other
    // kinds leave m_bDefault as it was.
    const UINT nType = (UINT)wParam & BS_TYPEBITS;
    if (nType == BS_DEFPUSHBUTTON)
        m_bDefault = TRUE;
    else if (nType == BS_PUSHBUTTON)
        m_bDefault = FALSE;
    // The button stays owner-drawn whatever style the dialog manager gives it.
    return DefWindowProc(BM_SETSTYLE, ((UINT)wParam & ~BS_TYPEBITS) | BS_OWNERDRAW, lParam);
}

void CIconButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    (void)nFlags;
    (void)point;
    SetState(TRUE); // show the pushed face at once
    // The standard processing captures the mouse and leads to BN_CLICKED on release, so it still
    // has to run.
    Default();
}

UINT CIconButton::OnGetDlgCode()
{
    UINT nCode = CButton::OnGetDlgCode();
    // The owner-drawn style no longer shows whether this is the default button, so the dialog
    // manager is told from m_bDefault. It relies on this answer when it moves the default from
    // button to button.
    nCode |= m_bDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
    return nCode;
}

HBRUSH CIconButton::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    (void)pDC;
    (void)pWnd;
    (void)nCtlColor;
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
}

void CIconButton::OnEnable(BOOL bEnable)
{
    CButton::OnEnable(bEnable);
    if (!bEnable) {
        // A disabled button hands its focus on to the next control (or to the dialog). Only the focus it holds
        // itself: a field the user is typing into keeps its focus when the dialog greys a button.
        CWnd* pParent = GetParent();
        if (pParent && CWnd::GetFocus() == this) {
            // The search can come round to this same button when no other control accepts the
            // focus; the dialog takes it then.
            CWnd* pNext = pParent->GetNextDlgTabItem(this);
            if (pNext && pNext != this)
                pNext->SetFocus();
            else
                pParent->SetFocus();
        }
        // A disabled window gets no mouse input, so the lit look is dropped now and not when the
        // pointer leaves.
        CancelHover();
    }
}

void CIconButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    // The lit look ends even if the pointer is still over the button; the next mouse move can
    // light it again.
    CancelHover();
}

void CIconButton::OnDestroy()
{
    // The timer is stopped while the window still exists, since KillTimer needs its handle.
    if (m_nHoverTimer) {
        KillTimer(m_nHoverTimer);
        m_nHoverTimer = 0;
    }
    CButton::OnDestroy();
}

BOOL CIconButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hHoverCursor) {
        // Only the first replaced cursor is kept. Later WM_SETCURSOR messages would return the
        // hover cursor itself as the previous one, and restoring that would change nothing. TRUE
        // stops further processing from setting another cursor.
        HCURSOR hPrev = ::SetCursor(m_hHoverCursor);
        if (!m_hOldCursor)
            m_hOldCursor = hPrev;
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

// ---- Hover ----------------------------------------------------------------------------------------------------------

void CIconButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    if (!m_bFlat)
        return;
    // Dragging onto the button with the pen down does not light it.
    if ((nFlags & MK_LBUTTON) && !m_bHover)
        return;
    // During a press the mouse is captured and moves arrive from outside the button too, so the
    // window really under the pointer is looked up.
    POINT ptCursor;
    ::GetCursorPos(&ptCursor);
    const BOOL bOver = ::WindowFromPoint(ptCursor) == m_hWnd;
    // With m_bTrackInactive off, hovering needs an active window belonging to this thread. The
    // m_bHover test keeps the timer from being started again on each move.
    if (bOver && !m_bHover && (m_bTrackInactive || CWnd::GetActiveWindow() != nullptr)) {
        m_bHover = TRUE;
        Invalidate();
        m_nHoverTimer = SetTimer(kHoverTimerId, kHoverTimerPeriod, &CIconButton::HoverTimerProc);
    }
}

void CIconButton::HoverTimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime)
{
    (void)uMsg;
    (void)idEvent;
    (void)dwTime;
    // The callback is static and gets only the window handle. It runs about every 50 ms while the
    // button is lit, and posts a leave message that reaches CancelHover through OnMouseLeave.
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    if (!pWnd)
        return;
    POINT pt;
    ::GetCursorPos(&pt);
    pWnd->ScreenToClient(&pt);
    CRect rcClient;
    pWnd->GetClientRect(&rcClient);
    // The right and bottom edges count as outside: on a button 80 pixels wide, x = 79 keeps it lit
    // and x = 80 ends the hover.
    if (!rcClient.PtInRect(pt))
        ::PostMessage(hWnd, WM_MOUSELEAVE, 0, 0);
}

void CIconButton::OnMouseLeave()
{
    CancelHover();
}

void CIconButton::CancelHover()
{
    // The timer goes in any case, so a button made 3-D while lit does not keep posting leave messages.
    if (m_nHoverTimer) {
        KillTimer(m_nHoverTimer);
        m_nHoverTimer = 0;
    }
    if (!m_bFlat)
        return;
    if (m_bHover) {
        // The handle is cleared after the cursor is given back, so the next hover can record a
        // fresh one.
        if (m_hOldCursor) {
            ::SetCursor(m_hOldCursor);
            m_hOldCursor = nullptr;
        }
        m_bHover = FALSE;
        Invalidate();
    }
}

// ---- Click ----------------------------------------------------------------------------------------------------------

BOOL CIconButton::OnClicked()
{
    // Only one action runs: a check box toggles and ignores menu and link, and a button with a
    // menu does not open its link, even when the menu has no first submenu.
    if (m_bCheckMode) {
        m_bChecked = !m_bChecked;
        Invalidate();
    } else if (m_hMenu) {
        CMenu* pMenu = CMenu::FromHandle(m_hMenu);
        CMenu* pPopup = pMenu ? pMenu->GetSubMenu(0) : nullptr;
        if (pPopup) {
            CRect rcWindow;
            GetWindowRect(&rcWindow);
            // TrackPopupMenu does not return until the menu closes. The flag keeps the button
            // looking pressed meanwhile, and UpdateWindow paints that look before the wait begins.
            m_bMenuShown = TRUE;
            Invalidate();
            UpdateWindow();
            ::TrackPopupMenu(pPopup->GetSafeHmenu(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, rcWindow.left,
                             rcWindow.bottom, 0, m_hMenuOwner, nullptr);
            m_bMenuShown = FALSE;
            Invalidate();
        }
    } else if (m_szLink[0] != 0) {
        ShellOpen(m_szLink);
    }
    // The parent's own click handler runs as well.
    return FALSE;
}

// ---- Drawing --------------------------------------------------------------------------------------------------------

void CIconButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = lpDIS ? CDC::FromHandle(lpDIS->hDC) : nullptr;
    if (!pDC)
        return;

    const BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    // A checked box stays pressed after the mouse is released; a push button stays pressed only
    // while its menu is open.
    if (m_bCheckMode)
        m_bPressed = bSelected || m_bChecked;
    else
        m_bPressed = bSelected || m_bMenuShown;
    m_bFocused = (lpDIS->itemState & ODS_FOCUS) != 0;
    m_bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;

    CFont* pFont = GetFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetBkMode(TRANSPARENT);

    CRect rcItem = lpDIS->rcItem;
    // The black outline marks the default or focused 3-D button. The face and frame then move
    // inside it: an item of 80 by 24 leaves 78 by 22.
    if (!m_bFlat && (m_bFocused || m_bDefault)) {
        CBrush brBlack(RGB(0, 0, 0));
        pDC->FrameRect(&rcItem, &brBlack);
        rcItem.DeflateRect(1, 1);
    }

    PaintBackground(pDC, rcItem);
    if (!m_bFlat || m_bBorder)
        PaintFrame(pDC, rcItem);

    CString strTitle;
    GetWindowText(strTitle);
    if (strTitle.GetLength() > kMaxCaption)
        strTitle = strTitle.Left(kMaxCaption);

    // Caption and icon are laid out from the full item, not the deflated rectangle, so they do not
    // shift when the black outline comes and goes.
    CRect rcCaption = lpDIS->rcItem;
    m_nLastIconSlot = -1;
    // Slot 0 is the fallback for the other two, so without it no icon is drawn. An idle push
    // button shows slot 1 if present and slot 0 once hovered or pressed; an unchecked box keeps
    // slot 1 even while hovered.
    if (m_icons[0].hIcon) {
        int nSlot;
        if (m_bDisabled)
            nSlot = m_icons[2].hIcon ? 2 : 0;
        else if (m_bPressed)
            nSlot = 0;
        else if (m_bCheckMode)
            nSlot = m_icons[1].hIcon ? 1 : 0;
        else if (m_bHover)
            nSlot = 0;
        else
            nSlot = m_icons[1].hIcon ? 1 : 0;
        // PlaceIcon also narrows rcCaption to the space left over, so it has to run before
        // DrawCaption.
        PlaceIcon(pDC, nSlot, !strTitle.IsEmpty(), lpDIS->rcItem, &rcCaption);
    }

    if (!strTitle.IsEmpty())
        DrawCaption(pDC, strTitle, &rcCaption);

    if (m_bFocused && (!m_bFlat || m_bFlatFocusRect)) {
        CRect rcFocus = lpDIS->rcItem;
        rcFocus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&rcFocus);
    }

    // The context belongs to the caller, so its previous font is selected again before returning.
    if (pOldFont)
        pDC->SelectObject(pOldFont);
}

void CIconButton::PlaceIcon(CDC* pDC, int nSlot, BOOL bHasTitle, const CRect& rcItem, CRect* rcTitle)
{
    const IconSlot& icon = m_icons[nSlot];
    // The sizes are stored as DWORD; without the cast the subtraction would be unsigned. A
    // 48-pixel icon on a 32-pixel button gives (32 - 48) / 2 = -8, so it overhangs by 8 on both
    // sides.
    const int cx = (int)icon.cx;
    const int cy = (int)icon.cy;
    CRect rcImage = rcItem;
    CRect rcClient;
    GetClientRect(&rcClient);
    // Halves are taken with signed arithmetic, so an icon larger than the button is centred over it rather than
    // pushed out of sight.
    switch (m_nIconAlign) {
    case ALIGN_TOP:
        rcImage.left += (rcImage.Width() - cx) / 2;
        if (bHasTitle) {
            rcImage.top += 3;
            rcTitle->top += cy;
        } else {
            rcImage.top += (rcImage.Height() - cy) / 2;
        }
        break;
    case ALIGN_RIGHT:
        if (bHasTitle) {
            // The right edge is computed first because Width() depends on left. For a 100-pixel
            // button and a 16-pixel icon the caption runs from 3 to 81, and the icon starts at 100
            // - 16 - 3 = 81.
            rcTitle->right = rcTitle->Width() - cx - 3;
            rcTitle->left = 3;
            rcImage.left = rcClient.right - cx - 3;
            rcImage.top += (rcImage.Height() - cy) / 2;
        } else {
            rcImage.left += (rcImage.Width() - cx) / 2;
        }
        break;
    case ALIGN_LEFT:
    default:
        if (bHasTitle) {
            // With a 16-pixel icon at x = 3, the caption area starts at 19.
            rcImage.left += 3;
            rcTitle->left += cx + 3;
        } else {
            rcImage.left += (rcImage.Width() - cx) / 2;
        }
        rcImage.top += (rcImage.Height() - cy) / 2;
        break;
    }
    // Push buttons shift their content by one pixel to look pushed in. Check boxes do not, as
    // their pressed state can last.
    if (m_bPressed && !m_bCheckMode)
        rcImage.OffsetRect(1, 1);
    pDC->DrawIcon(rcImage.left, rcImage.top, icon.hIcon);
    m_nLastIconSlot = nSlot;
}

void CIconButton::DrawCaption(CDC* pDC, const CString& strTitle, CRect* rcCaption)
{
    if (m_bPressed && !m_bCheckMode)
        rcCaption->OffsetRect(1, 1);
    // Measure the wrapped text, then centre its rectangle both ways inside the caption area.
    const CRect rcCentre = *rcCaption;
    // DT_CALCRECT draws nothing and only resizes the rectangle to the text. Text of 41 by 13 in an
    // area of 81 by 24 is then moved by 20 and 5.
    pDC->DrawText(strTitle, rcCaption, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    rcCaption->OffsetRect((rcCentre.Width() - rcCaption->Width()) / 2, (rcCentre.Height() - rcCaption->Height()) / 2);

    pDC->SetBkMode(TRANSPARENT);
    if (m_bDisabled) {
        // Disabled text looks engraved: a light copy one pixel down and right, then the dark copy
        // over it at the true position.
        rcCaption->OffsetRect(1, 1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->DrawText(strTitle, rcCaption, DT_WORDBREAK | DT_CENTER);
        rcCaption->OffsetRect(-1, -1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        pDC->DrawText(strTitle, rcCaption, DT_WORDBREAK | DT_CENTER);
    } else if (m_bHover || m_bPressed) {
        pDC->SetTextColor(m_colors[COLOR_FG_IN]);
        pDC->SetBkColor(m_colors[COLOR_BK_IN]);
        pDC->DrawText(strTitle, rcCaption, DT_WORDBREAK | DT_CENTER);
    } else {
        pDC->SetTextColor(m_colors[COLOR_FG_OUT]);
        pDC->SetBkColor(m_colors[COLOR_BK_OUT]);
        pDC->DrawText(strTitle, rcCaption, DT_WORDBREAK | DT_CENTER);
    }
}

DWORD CIconButton::PaintBackground(CDC* pDC, const CRect& rc)
{
    COLORREF crColor;
    // Hover and press take precedence over focus, so a checked box keeps COLOR_BK_IN with or
    // without the focus.
    if (m_bHover || m_bPressed)
        crColor = m_colors[COLOR_BK_IN];
    else if (m_bFocused)
        crColor = m_colors[COLOR_BK_FOCUS];
    else
        crColor = m_colors[COLOR_BK_OUT];
    CBrush brBackground(crColor);
    pDC->FillRect(&rc, &brBackground);
    return 0;
}

DWORD CIconButton::PaintFrame(CDC* pDC, const CRect& rc)
{
    const COLORREF crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    // Swapping the two edge colours turns raised into sunken. A flat button that is neither
    // hovered nor pressed matches neither branch and gets no frame.
    if (m_bPressed)
        pDC->Draw3dRect(&rc, crShadow, crHighlight); // sunken
    else if (!m_bFlat || m_bHover)
        pDC->Draw3dRect(&rc, crHighlight, crShadow); // raised
    return 0;
}

// ---- Settings -------------------------------------------------------------------------------------------------------

void CIconButton::Redraw(BOOL bRepaint)
{
    // Without a window there is nothing to invalidate, so setters can run before subclassing, as
    // the constructor does.
    if (bRepaint && m_hWnd)
        Invalidate();
}

DWORD CIconButton::SetFlat(BOOL bFlat, BOOL bRepaint)
{
    m_bFlat = bFlat;
    Redraw(bRepaint);
    return BTN_OK;
}

void CIconButton::FreeIcons()
{
    for (int i = 0; i < 3; ++i) {
        if (!m_icons[i].bOwned)
            continue;
        HICON h = m_icons[i].hIcon;
        // The same icon may stand in several slots; it is destroyed once.
        bool bSeen = false;
        for (int j = 0; j < i; ++j)
            bSeen = bSeen || (m_icons[j].hIcon == h);
        if (h && !bSeen)
            ::DestroyIcon(h);
    }
    // The slots are cleared in a second pass because the duplicate test above still reads the
    // earlier handles.
    for (IconSlot& slot : m_icons)
        slot = IconSlot();
}

DWORD CIconButton::SetIcons(UINT nIdIn, CSize sizeIn, UINT nIdOut, CSize sizeOut, UINT nIdDisabled, CSize sizeDisabled)
{
    HICON hIn = nIdIn ? LoadIconResource(nIdIn, sizeIn.cx, sizeIn.cy) : nullptr;
    HICON hOut = nIdOut ? LoadIconResource(nIdOut, sizeOut.cx, sizeOut.cy) : nullptr;
    HICON hDisabled = nIdDisabled ? LoadIconResource(nIdDisabled, sizeDisabled.cx, sizeDisabled.cy) : nullptr;
    // Icons of the resources are shared by everyone who loads them: the button keeps them without owning them.
    StoreIcons(hIn, (DWORD)sizeIn.cx, (DWORD)sizeIn.cy, hOut, (DWORD)sizeOut.cx, (DWORD)sizeOut.cy, hDisabled,
               (DWORD)sizeDisabled.cx, (DWORD)sizeDisabled.cy, false);
    return BTN_OK;
}

DWORD CIconButton::SetIconHandles(HICON hIconIn, DWORD cxIn, DWORD cyIn, HICON hIconOut, DWORD cxOut, DWORD cyOut,
                                  HICON hIconDisabled, DWORD cxDisabled, DWORD cyDisabled)
{
    StoreIcons(hIconIn, cxIn, cyIn, hIconOut, cxOut, cyOut, hIconDisabled, cxDisabled, cyDisabled, true);
    return BTN_OK;
}

void CIconButton::StoreIcons(HICON hIconIn, DWORD cxIn, DWORD cyIn, HICON hIconOut, DWORD cxOut, DWORD cyOut,
                             HICON hIconDisabled, DWORD cxDisabled, DWORD cyDisabled, bool bOwned)
{
    // The old owned icons are destroyed before the new ones are stored, so a caller must not hand
    // back an icon the button already owns.
    FreeIcons();
    if (hIconIn) {
        m_icons[0] = {hIconIn, cxIn, cyIn, bOwned};
        if (hIconOut)
            m_icons[1] = {hIconOut, cxOut, cyOut, bOwned};
        if (hIconDisabled)
            m_icons[2] = {hIconDisabled, cxDisabled, cyDisabled, bOwned};
    } else if (bOwned) {
        // Without an active icon the others are not used; handed-over ones are not kept either.
        if (hIconOut)
            ::DestroyIcon(hIconOut);
        // One icon passed for both slots is destroyed only once.
        if (hIconDisabled && hIconDisabled != hIconOut)
            ::DestroyIcon(hIconDisabled);
    }
    Redraw(TRUE);
}

DWORD CIconButton::SetIconAlign(BYTE byAlign, BOOL bRepaint)
{
    if (byAlign > ALIGN_RIGHT)
        return BTN_INVALIDALIGN;
    m_nIconAlign = byAlign;
    Redraw(bRepaint);
    return BTN_OK;
}

DWORD CIconButton::SetCheck(int nCheck, BOOL bRepaint)
{
    // Check mode is set in PreSubclassWindow, so a call made before the button is bound changes
    // nothing, yet still returns BTN_OK.
    if (m_bCheckMode) {
        m_bChecked = (nCheck != 0);
        Redraw(bRepaint);
    }
    return BTN_OK;
}

DWORD CIconButton::SetColor(BYTE byColorIndex, COLORREF crColor, BOOL bRepaint)
{
    if (byColorIndex >= MAX_COLORS)
        return BTN_INVALIDINDEX;
    m_colors[byColorIndex] = crColor;
    Redraw(bRepaint);
    return BTN_OK;
}

DWORD CIconButton::GetColor(BYTE byColorIndex, COLORREF* crpColor) const
{
    if (byColorIndex >= MAX_COLORS)
        return BTN_INVALIDINDEX;
    // A null pointer is allowed and makes the call a plain test of the index.
    if (crpColor)
        *crpColor = m_colors[byColorIndex];
    return BTN_OK;
}

DWORD CIconButton::SetDefaultColors(BOOL bRepaint)
{
    // These are copies of the current system colours: they replace earlier SetColor values and do
    // not follow a later change of the system colours by themselves.
    m_colors[COLOR_BK_IN] = ::GetSysColor(COLOR_BTNFACE);
    m_colors[COLOR_FG_IN] = ::GetSysColor(COLOR_BTNTEXT);
    m_colors[COLOR_BK_OUT] = ::GetSysColor(COLOR_BTNFACE);
    m_colors[COLOR_FG_OUT] = ::GetSysColor(COLOR_BTNTEXT);
    m_colors[COLOR_BK_FOCUS] = ::GetSysColor(COLOR_BTNFACE);
    m_colors[COLOR_FG_FOCUS] = ::GetSysColor(COLOR_BTNTEXT);
    Redraw(bRepaint);
    return BTN_OK;
}

DWORD CIconButton::SetTrackInactive(BOOL bTrack)
{
    m_bTrackInactive = bTrack;
    return BTN_OK;
}

DWORD CIconButton::SetHoverCursor(UINT nCursorId, BOOL bRepaint)
{
    if (m_hOldCursor) {
        ::SetCursor(m_hOldCursor);
        m_hOldCursor = nullptr;
    }
    // The old hover cursor is dropped before the new one is loaded, so after a failed load the
    // button has none.
    m_hHoverCursor = nullptr;
    if (nCursorId == 0) {
        Redraw(bRepaint);
        return BTN_OK;
    }
    CWinApp* pApp = AfxGetApp();
    m_hHoverCursor = pApp ? pApp->LoadCursor(nCursorId) : nullptr;
    if (!m_hHoverCursor)
        return BTN_INVALIDRESOURCE;
    Redraw(bRepaint);
    return BTN_OK;
}

DWORD CIconButton::SetBorder(BOOL bEnable, BOOL bRepaint)
{
    m_bBorder = bEnable;
    Redraw(bRepaint);
    return BTN_OK;
}

DWORD CIconButton::SetFlatFocusRect(BOOL bDrawFlatFocus, BOOL bRepaint)
{
    m_bFlatFocusRect = bDrawFlatFocus;
    Redraw(bRepaint);
    return BTN_OK;
}

DWORD CIconButton::SetLink(LPCTSTR lpszLink)
{
    m_szLink[0] = 0;
    if (lpszLink) {
        std::wcsncpy(m_szLink, lpszLink, kLinkChars - 1);
        // wcsncpy adds no terminator when the source fills the buffer. A link of 300 characters is
        // cut to 259 plus this zero.
        m_szLink[kLinkChars - 1] = 0;
    }
    return BTN_OK;
}

DWORD CIconButton::SetPopupMenu(UINT nMenuId, HWND hParentWnd, BOOL bRepaint)
{
    // The old menu goes before the new one is loaded, so a failed load leaves the button without a
    // menu.
    if (m_hMenu) {
        ::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
        m_hMenuOwner = nullptr;
    }
    if (nMenuId) {
        CMenu menu;
        if (!menu.LoadMenu(nMenuId))
            return BTN_INVALIDRESOURCE;
        // Detach keeps the local CMenu from destroying the menu when it goes out of scope; from
        // here the button owns the handle.
        m_hMenu = menu.Detach();
        m_hMenuOwner = hParentWnd;
    }
    Redraw(bRepaint);
    return BTN_OK;
}
