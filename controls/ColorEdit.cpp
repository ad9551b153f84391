/*
 * Stores new colours and invalidates the control; the next paint fetches the colours and brush
 * through the reflected WM_CTLCOLOR. Before the window exists a colour is only stored, ready for
 * the first paint.
 */
#include "controls/ColorEdit.h"

IMPLEMENT_DYNAMIC(CColorEdit, CEdit)

BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

void CColorEdit::SetTextColor(COLORREF crText)
{
    m_crText = crText;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CColorEdit::SetBkColor(COLORREF crBk)
{
    StoreBkColor(crBk);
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
    return ApplyColors(pDC);
}
