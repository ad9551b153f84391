#pragma once
// CColorStatic: a static text whose text and background colours the owning dialog sets at run time (coloured status
// fields, the "Act" activity indicator of the monitor pages, type badges). The colours are applied on the next paint
// through the reflected control-colour message.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"

#include "controls/ControlColors.h"

class CColorStatic : public CStatic, public CControlColors {
    DECLARE_DYNAMIC(CColorStatic)
public:
    CColorStatic() = default;

    // Text colour; the control is repainted without erasing (the colour it has already: nothing happens).
    void SetTextColor(COLORREF crText);
    // Background colour: the background brush is made anew and the control repainted (the colour it has already:
    // nothing happens).
    void SetBkColor(COLORREF crBk);
    // GetBkColor() and GetTextColor(): CControlColors.

protected:
    // The reflected WM_CTLCOLOR: text and background colours into the context, the background brush as the result.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    // m_brBk, m_crBk, m_crText: CControlColors.
};
