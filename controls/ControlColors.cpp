/*
 * Keeps one brush in step with the background colour, for the control-colour replies of two
 * controls.
 */
#include "controls/ControlColors.h"

CControlColors::CControlColors() : m_crBk(::GetSysColor(COLOR_BTNFACE)), m_crText(RGB(0, 0, 0))
{
    m_brBk.CreateSolidBrush(m_crBk);
}

CControlColors::~CControlColors()
{
    m_brBk.DeleteObject();
}

void CControlColors::StoreBkColor(COLORREF crBk)
{
    m_crBk = crBk;
    // CreateSolidBrush expects an empty CBrush, so the old handle goes first.
    m_brBk.DeleteObject();
    m_brBk.CreateSolidBrush(crBk);
}

HBRUSH CControlColors::ApplyColors(CDC* pDC) const
{
    if (pDC) {
        pDC->SetBkColor(m_crBk);
        pDC->SetTextColor(m_crText);
    }
    return (HBRUSH)m_brBk.GetSafeHandle();
}
