/*
 * Builds one GDI point font; the constructors and later changes share SetFont, which keeps the
 * previous face or size when given an empty or non-positive one.
 */
#include "controls/FontHolder.h"

CFontHolder::CFontHolder()
{
    SetFont(_T("Arial"), 8);
}

CFontHolder::CFontHolder(LPCTSTR lpszFace, int nPointSize)
{
    SetFont(_T("Arial"), 8);
    SetFont(lpszFace ? CString(lpszFace) : CString(), nPointSize);
}

CFontHolder::~CFontHolder()
{
    if (m_bCreated)
        m_font.DeleteObject();
}

BOOL CFontHolder::SetFont(CString strFace, int nPointSize)
{
    if (!strFace.IsEmpty())
        m_strFace = strFace;
    if (nPointSize > 0)
        m_nPointSize = nPointSize;
    // CreatePointFont needs an empty CFont, so the old font is deleted first.
    if (m_font.GetSafeHandle())
        m_font.DeleteObject();
    // Tenths of a point, sized for the screen.
    m_bCreated = m_font.CreatePointFont(m_nPointSize * 10, m_strFace, nullptr);
    return m_bCreated;
}
