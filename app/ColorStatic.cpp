/*
 * Does for a static label what CColorEdit does for an edit box: stored colours and one brush
 * answer the reflected control-colour message.
 */
#include "app/ColorStatic.h"

IMPLEMENT_DYNAMIC(CColorStatic, CStatic)

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CColorStatic::CColorStatic() : m_crBk(::GetSysColor(COLOR_BTNFACE)), m_crText(RGB(0, 0, 0))
{
    m_brBk.CreateSolidBrush(m_crBk);
}

CColorStatic::~CColorStatic()
{
    m_brBk.DeleteObject();
}

void CColorStatic::SetTextColor(COLORREF crText)
{
    m_crText = crText;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CColorStatic::SetBkColor(COLORREF crBk)
{
    m_crBk = crBk;
    // The brush object holds one GDI handle, so the old one is freed before the new one is
    // created.
    m_brBk.DeleteObject();
    m_brBk.CreateSolidBrush(crBk);
    if (m_hWnd)
        Invalidate(TRUE);
}

HBRUSH CColorStatic::CtlColor(CDC* pDC, UINT nCtlColor)
{
    (void)nCtlColor;
    if (pDC) {
        pDC->SetBkColor(m_crBk);
        pDC->SetTextColor(m_crText);
    }
    return (HBRUSH)m_brBk.GetSafeHandle();
}
