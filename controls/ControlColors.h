#pragma once
// CControlColors: the text and background colours, and the brush that paints the background, that CColorEdit and
// CColorStatic keep for their reflected control-colour message. A second base of those controls; it owns no window,
// so repainting after a change is the control's part.
//
// Threads: the user-interface thread only.

#include "platform/Gdi.h"

class CControlColors {
public:
    COLORREF GetBkColor() const { return m_crBk; }
    COLORREF GetTextColor() const { return m_crText; }

protected:
    CControlColors();
    ~CControlColors();

    // Stores the background colour and makes the background brush anew.
    void StoreBkColor(COLORREF crBk);
    // Puts the text and background colours into pDC (none: skipped) and returns the background brush, which stays
    // owned here.
    HBRUSH ApplyColors(CDC* pDC) const;

    CBrush m_brBk;     ///< paints the background
    COLORREF m_crBk;   ///< background colour (initially the button-face colour)
    COLORREF m_crText; ///< text colour (initially black)
};
