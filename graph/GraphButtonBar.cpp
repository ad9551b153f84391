/*
 * Shows three bitmap buttons in a row at the lower left corner of a host rectangle and reports
 * clicks on them to the parent window. One mode number drives the row: SetMode hands it to all
 * three buttons, and the one whose family holds it shows a state bitmap while the others show
 * their off bitmap. A click changes no state here, so the receiver of the message has to call
 * SetMode. The bar creates no window of its own; the buttons are children of the parent, and
 * Create must come before layout and drawing.
 */
#include "graph/GraphButtonBar.h"

#include <algorithm>

#include "platform/MessageBox.h"

IMPLEMENT_DYNAMIC(CStaticGraphCntrl, CStatic)
IMPLEMENT_DYNAMIC(CGraphButtonBar, CWnd)

namespace {

struct ButtonKind {
    int kind;
    int firstState; ///< the family's states are firstState .. firstState + 2
    UINT offBitmap;
    UINT stateBitmaps[3];
};

// The position of a row also selects its four slots in m_bitmaps, so a fourth kind would need more
// than the 12 slots there. The ranges 7-9, 1-3 and 4-6 must stay disjoint, or one mode would light
// two buttons.
const ButtonKind kKinds[] = {
    {CStaticGraphCntrl::KIND_CURSOR, 7, 142, {141, 143, 140}},
    {CStaticGraphCntrl::KIND_PAN, 1, 144, {145, 147, 146}},
    {CStaticGraphCntrl::KIND_ZOOM, 4, 149, {150, 148, 151}},
};

const ButtonKind* FindKind(int nKind)
{
    for (const ButtonKind& k : kKinds) {
        if (k.kind == nKind)
            return &k;
    }
    return nullptr;
}

} // namespace

// Reflection hands STN_CLICKED, which Windows sends to the parent, back to the control itself.
BEGIN_MESSAGE_MAP(CStaticGraphCntrl, CStatic)
ON_CONTROL_REFLECT(STN_CLICKED, &CStaticGraphCntrl::OnClicked)
END_MESSAGE_MAP()

bool CStaticGraphCntrl::InFamily(int nKind, int nState)
{
    const ButtonKind* k = FindKind(nKind);
    return k && nState >= k->firstState && nState <= k->firstState + 2;
}

UINT CStaticGraphCntrl::BitmapIdFor(int nKind, int nState)
{
    const ButtonKind* k = FindKind(nKind);
    if (!k)
        return 0;
    return InFamily(nKind, nState) ? k->stateBitmaps[nState - k->firstState] : k->offBitmap;
}

CBitmap* CStaticGraphCntrl::BitmapFor(int nState)
{
    const ButtonKind* k = FindKind(m_nKind);
    if (!k)
        return nullptr;
    // The first of a kind's four slots is the off bitmap and the next three follow its states. Pan
    // in state 2 is row 1, so 1 * 4 + 1 + 2 - 1 = 6, the slot where Create loads bitmap 147.
    const int nSlot = (int)(k - kKinds) * 4 + (InFamily(m_nKind, nState) ? 1 + nState - k->firstState : 0);
    return &m_bitmaps[nSlot];
}

BOOL CStaticGraphCntrl::Create(CWnd* pParent, int nNotifyValue, int nKind)
{
    m_pNotifyWnd = pParent;
    m_nNotifyValue = nNotifyValue;
    m_nKind = nKind;
    m_nState = 0;
    const ButtonKind* k = FindKind(nKind);
    if (!k)
        return FALSE;
    const int nBase = (int)(k - kKinds) * 4;
    m_bitmaps[nBase].LoadBitmap(k->offBitmap);
    for (int i = 0; i < 3; ++i)
        m_bitmaps[nBase + 1 + i].LoadBitmap(k->stateBitmaps[i]);
    // GetBitmapDimension reports only a size assigned earlier with SetBitmapDimension, not the
    // pixel size, hence the fallback.
    CSize size = m_bitmaps[nBase].GetBitmapDimension();
    if (size.cx <= 0 || size.cy <= 0)
        size = CSize(18, 16); // the buttons' bitmaps are 18 x 16
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and OnClicked would not run.
    if (!CStatic::Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_BITMAP, CRect(0, 0, size.cx, size.cy), pParent,
                         nKind))
        return FALSE;
    // SetState hands over a bitmap only once the window exists, so this follows the creation.
    SetState(0);
    return TRUE;
}

void CStaticGraphCntrl::SetState(int nState)
{
    if (!FindKind(m_nKind))
        return;
    m_nState = InFamily(m_nKind, nState) ? nState : 0;
    if (m_hWnd)
        SetBitmap(*BitmapFor(m_nState));
}

void CStaticGraphCntrl::DrawBitmap(int x, int y, CDC* pDC)
{
    CBitmap* pBitmap = FindKind(m_nKind) && pDC ? BitmapFor(m_nState) : nullptr;
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return;
    BITMAP bm{};
    pBitmap->GetBitmap(&bm);
    CDC memDC;
    memDC.CreateCompatibleDC(pDC);
    CBitmap* pOld = memDC.SelectObject(pBitmap);
    pDC->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
    // GDI allows a bitmap in one memory context at a time, so it is released before memDC is
    // destroyed.
    memDC.SelectObject(pOld);
}

void CStaticGraphCntrl::OnClicked()
{
    if (!m_pNotifyWnd || !::IsWindow(m_pNotifyWnd->m_hWnd))
        return;
    if (FindKind(m_nKind)) {
        // Posting lets the click handler return before the parent reacts. A negative notify value,
        // which is the default, keeps the button silent.
        if (m_nNotifyValue >= 0)
            m_pNotifyWnd->PostMessage(WM_GRAPH_MODE_BUTTON, (WPARAM)m_nNotifyValue, (LPARAM)m_nKind);
        return;
    }
    AfxMessageBox(L"Error: CStaticGraphCntrl::OnClicked() ", MB_OK);
}

BEGIN_MESSAGE_MAP(CGraphButtonBar, CWnd)
END_MESSAGE_MAP()

void CGraphButtonBar::Create(CWnd* pParent, CRect* pHostRect, int nNotifyValue)
{
    m_pBarParent = pParent;
    // Only the pointer is kept, so the rectangle must outlive the bar; later changes to it are
    // picked up by the next layout or drawing call.
    m_pBarHostRect = pHostRect;
    m_nBarMode = 7;
    m_bBarVisible = TRUE;
    m_rectBar.SetRectEmpty();
    m_btnCursor.Create(pParent, nNotifyValue, CStaticGraphCntrl::KIND_CURSOR);
    m_btnPan.Create(pParent, nNotifyValue, CStaticGraphCntrl::KIND_PAN);
    m_btnZoom.Create(pParent, nNotifyValue, CStaticGraphCntrl::KIND_ZOOM);
}

BOOL CGraphButtonBar::Show(BOOL bShow)
{
    const BOOL bOld = m_bBarVisible;
    m_bBarVisible = bShow;
    for (CStaticGraphCntrl* p : {&m_btnCursor, &m_btnPan, &m_btnZoom}) {
        if (p->m_hWnd)
            p->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    }
    return bOld;
}

void CGraphButtonBar::SetMode(int nMode)
{
    // Mode 5 makes zoom show bitmap 148, while cursor and pan turn to their off bitmaps 142 and
    // 144.
    m_nBarMode = nMode;
    m_btnCursor.SetState(nMode);
    m_btnPan.SetState(nMode);
    m_btnZoom.SetState(nMode);
}

static CSize WindowSize(CWnd& wnd)
{
    // A button without a window counts as 0 x 0 and takes no room in the row.
    if (!wnd.m_hWnd)
        return CSize(0, 0);
    CRect r;
    wnd.GetWindowRect(&r);
    return r.Size();
}

void CGraphButtonBar::CalcRect()
{
    if (!m_bBarVisible || !m_pBarHostRect)
        return;
    int nWidth = 0, nHeight = 0;
    for (CStaticGraphCntrl* p : {&m_btnCursor, &m_btnPan, &m_btnZoom}) {
        const CSize s = WindowSize(*p);
        nWidth += s.cx;
        nHeight = std::max<int>(nHeight, s.cy);
    }
    // With three 18 x 16 buttons and a host whose left is 10 and bottom 200, the bar becomes (10,
    // 184, 64, 200). No button is moved here.
    m_rectBar = CRect(m_pBarHostRect->left, m_pBarHostRect->bottom - nHeight, m_pBarHostRect->left + nWidth,
                      m_pBarHostRect->bottom);
}

void CGraphButtonBar::MoveButtons()
{
    if (!m_pBarHostRect)
        return;
    int x = m_pBarHostRect->left;
    for (CStaticGraphCntrl* p : {&m_btnCursor, &m_btnPan, &m_btnZoom}) {
        const CSize s = WindowSize(*p);
        if (p->m_hWnd)
            p->MoveWindow(x, m_pBarHostRect->bottom - s.cy, s.cx, s.cy, TRUE);
        x += s.cx;
    }
    // After the loop x is the right end of the row. The height is taken from the zoom button
    // alone, while CalcRect uses the tallest one.
    m_rectBar =
        CRect(m_pBarHostRect->left, m_pBarHostRect->bottom - WindowSize(m_btnZoom).cy, x, m_pBarHostRect->bottom);
}

void CGraphButtonBar::Reposition()
{
    if (!m_bBarVisible)
        return;
    MoveButtons();
    if (m_btnZoom.m_hWnd)
        m_btnZoom.ShowWindow(13);
}

void CGraphButtonBar::Draw(CDC* pDC)
{
    if (!m_bBarVisible || !m_pBarHostRect || !pDC)
        return;
    int x = m_pBarHostRect->left;
    // The order and the x steps must match MoveButtons, so that the drawn picture lies where the
    // windows are.
    for (CStaticGraphCntrl* p : {&m_btnCursor, &m_btnPan, &m_btnZoom}) {
        const CSize s = WindowSize(*p);
        p->DrawBitmap(x, m_pBarHostRect->bottom - s.cy, pDC);
        x += s.cx;
    }
}
