/*
 * Keeps two colours and a brush that matches the background, and hands them over when the
 * reflected control-colour message asks, so the colour setters only store and invalidate.
 */
#include "app/ColorEdit.h"

IMPLEMENT_DYNAMIC(CColorEdit, CEdit)

BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CColorEdit::CColorEdit() : m_crBk(::GetSysColor(COLOR_BTNFACE)), m_crText(RGB(0, 0, 0))
{
    m_brBk.CreateSolidBrush(m_crBk);
}

CColorEdit::~CColorEdit()
{
    m_brBk.DeleteObject();
}

void CColorEdit::SetTextColor(COLORREF crText)
{
    m_crText = crText;
    // Before the window exists the colour is only stored, and the first paint picks it up.
    if (m_hWnd)
        Invalidate(FALSE);
}

void CColorEdit::SetBkColor(COLORREF crBk)
{
    m_crBk = crBk;
    m_brBk.DeleteObject();
    m_brBk.CreateSolidBrush(crBk);
    if (m_hWnd)
        Invalidate(TRUE);
}

BOOL CColorEdit::SetReadOnly(BOOL bReadOnly)
{
    if (bReadOnly == 1)
        SetBkColor(m_crBk);
    else
        SetBkColor(RGB(255, 255, 255));
    return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)bReadOnly);
}

HBRUSH CColorEdit::CtlColor(CDC* pDC, UINT nCtlColor)
{
    (void)nCtlColor;
    if (pDC) {
        pDC->SetBkColor(m_crBk);
        pDC->SetTextColor(m_crText);
    }
    return (HBRUSH)m_brBk.GetSafeHandle();
}
