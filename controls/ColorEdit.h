#pragma once
// CColorEdit: an edit box whose text and background colours the owning dialog sets at run time (tinted unit fields,
// read-only fields). The colours are applied on the next paint through the reflected control-colour message.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"

#include "controls/ControlColors.h"

class CColorEdit : public CEdit, public CControlColors {
    DECLARE_DYNAMIC(CColorEdit)
public:
    CColorEdit() = default;

    // Text colour; the control is repainted without erasing.
    void SetTextColor(COLORREF crText);
    // Background colour: the background brush is made anew and the control repainted.
    void SetBkColor(COLORREF crBk);
    // GetBkColor() and GetTextColor(): CControlColors.
    // Sets the edit's read-only state. A value of exactly 1 keeps the stored background; any other value makes it
    // white (and white stays the stored background). Callers set the background they want afterwards. Returns what
    // EM_SETREADONLY returns.
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);

protected:
    // The reflected WM_CTLCOLOR: text and background colours into the context, the background brush as the result.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    // m_brBk, m_crBk, m_crText: CControlColors.
};
