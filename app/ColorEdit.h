#pragma once
// CColorEdit: an edit box whose text and background colours the owning dialog sets at run time (tinted unit fields,
// read-only fields). The colours are applied on the next paint through the reflected control-colour message.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"

class CColorEdit : public CEdit {
    DECLARE_DYNAMIC(CColorEdit)
public:
    CColorEdit();
    ~CColorEdit() override;

    // Text colour; the control is repainted without erasing.
    void SetTextColor(COLORREF crText);
    // Background colour: the background brush is made anew and the control repainted.
    void SetBkColor(COLORREF crBk);
    COLORREF GetBkColor() const { return m_crBk; }
    COLORREF GetTextColor() const { return m_crText; }
    // Sets the edit's read-only state. A value of exactly 1 keeps the stored background; any other value makes it
    // white (and white stays the stored background). Callers set the background they want afterwards. Returns what
    // EM_SETREADONLY returns.
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);

protected:
    // The reflected WM_CTLCOLOR: text and background colours into the context, the background brush as the result.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    CBrush m_brBk;     ///< paints the background
    COLORREF m_crBk;   ///< background colour (initially the button-face colour)
    COLORREF m_crText; ///< text colour (initially black)
};
