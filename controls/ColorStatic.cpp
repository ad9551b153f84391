#include "controls/ColorStatic.h"

IMPLEMENT_DYNAMIC(CColorStatic, CStatic)

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

void CColorStatic::SetTextColor(COLORREF crText)
{
    // The colour it has already: nothing to repaint (a blinking field sets its colour on every tick).
    if (crText == m_crText)
        return;
    m_crText = crText;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CColorStatic::SetBkColor(COLORREF crBk)
{
    if (crBk == m_crBk && m_brBk.GetSafeHandle())
        return;
    StoreBkColor(crBk);
    if (m_hWnd)
        Invalidate(TRUE);
}

HBRUSH CColorStatic::CtlColor(CDC* pDC, UINT nCtlColor)
{
    (void)nCtlColor;
    return ApplyColors(pDC);
}
