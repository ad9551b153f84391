#pragma once
// CFontHolder: the one font a dialog keeps for its larger labels, combo boxes and tab control. Every holder has a
// usable font from its construction ("Arial", 8 points); dialogs then pick their own size with SetFont and hand
// m_font to their controls (WM_SETFONT) or select it into a context. Controls keep using the handle they were given,
// so owners hand the font on again after a SetFont.
//
// Threads: the user-interface thread only.

#include "platform/Gdi.h"
#include "platform/String.h"

class CFontHolder {
public:
    // "Arial", 8 points.
    CFontHolder();
    // The same, then SetFont(lpszFace, nPointSize).
    CFontHolder(LPCTSTR lpszFace, int nPointSize);
    virtual ~CFontHolder();
    CFontHolder(const CFontHolder&) = delete;
    CFontHolder& operator=(const CFontHolder&) = delete;

    // A non-empty face replaces the face, a size above 0 the size (in points); then the font is made anew at the
    // screen's resolution. Returns whether the font could be made (m_font holds no font when not).
    BOOL SetFont(CString strFace, int nPointSize);

    const CString& GetFace() const { return m_strFace; }
    int GetPointSize() const { return m_nPointSize; }
    BOOL IsCreated() const { return m_bCreated; }

    CFont m_font; ///< the font that dialogs pass to their controls

protected:
    CString m_strFace = _T("Arial");
    int m_nPointSize = 8;    ///< points
    BOOL m_bCreated = FALSE; ///< m_font holds a font that must be deleted before the next one is made
};
