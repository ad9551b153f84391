/*
 * Keeps a history of axis ranges for stepping back and forth between zoom views. A zoom is
 * recorded by Push(TRUE) before the ranges change and Push(FALSE) after. m_nCurrentZoom is the
 * index of the current level, or -1 after Reset; Next and Previous move it and set the axes
 * through Apply. Bind comes first, and it clears the history.
 */
#include "graph/GraphZoom.h"

#include "persist/IniFile.h"

void CGraphZoom::Bind(CGraphAxis* pXAxis, CGraphAxis* pYAxes)
{
    m_pZoomXAxis = pXAxis;
    m_pZoomYAxis[0] = pYAxes;
    Reset();
}

void CGraphZoom::Reset()
{
    m_Levels.RemoveAll();
    m_nCurrentZoom = -1;
}

int CGraphZoom::Push(BOOL bBeforeZoom)
{
    if (!IsBound())
        return -1;
    ZoomLevel level;
    m_pZoomXAxis->GetScaleInfo(&level.X);
    m_pZoomYAxis[0]->GetScaleInfo(&level.Y);
    if (bBeforeZoom) {
        // The view before the first zoom becomes level 0; while a history exists this call stores
        // nothing.
        if (m_nCurrentZoom < 0) {
            m_Levels.RemoveAll();
            m_nCurrentZoom = (int)m_Levels.Add(level);
        }
    } else if (m_nCurrentZoom + 1 < GetDepth()) {
        ++m_nCurrentZoom;
        // Zooming after stepping back discards the levels ahead. With 4 levels and level 0
        // current, the index becomes 1, levels 3 and 2 go, and level 1 is overwritten.
        while (GetDepth() > m_nCurrentZoom + 1)
            m_Levels.RemoveAt(GetDepth() - 1);
        m_Levels[m_nCurrentZoom] = level;
    } else {
        m_nCurrentZoom = (int)m_Levels.Add(level);
    }
    return m_nCurrentZoom;
}

BOOL CGraphZoom::Apply(int nLevel)
{
    if (!IsBound() || nLevel < 0 || nLevel >= GetDepth())
        return FALSE;
    const ZoomLevel& level = m_Levels[nLevel];
    m_pZoomXAxis->SetRange(level.X.Minimum, level.X.Maximum);
    m_pZoomYAxis[0]->SetRange(level.Y.Minimum, level.Y.Maximum);
    m_nCurrentZoom = nLevel;
    return TRUE;
}

// Without bApply this only tells whether there is a current level, even at the last one. With it,
// the last level is simply set again.
BOOL CGraphZoom::Next(BOOL bApply)
{
    if (m_nCurrentZoom < 0)
        return FALSE;
    if (!bApply)
        return TRUE;
    if (m_nCurrentZoom < GetDepth() - 1)
        ++m_nCurrentZoom;
    Apply(m_nCurrentZoom);
    return TRUE;
}

BOOL CGraphZoom::Previous(BOOL bApply)
{
    if (m_nCurrentZoom < 0)
        return FALSE;
    if (!bApply)
        return TRUE;
    if (m_nCurrentZoom > 0)
        --m_nCurrentZoom;
    Apply(m_nCurrentZoom);
    return TRUE;
}

void CGraphZoom::SaveProperties(CIniFile* pIni, const CString& strParent)
{
    if (!pIni)
        return;
    const CString section = graph::SectionName(strParent, L"Zoom");
    pIni->SetInt(section, L"CurrentZoom", m_nCurrentZoom);
    pIni->SetInt(section, L"CurrentDepth", GetDepth());
    for (int n = 0; n < GetDepth(); ++n) {
        CString key;
        key.Format(L"Limits%dX", n);
        const double x[2] = {m_Levels[n].X.Minimum, m_Levels[n].X.Maximum};
        pIni->SetDoubleArray(section, key, 2, x, 4);
        key.Format(L"Limits%dY%d", n, 0);
        const double y[2] = {m_Levels[n].Y.Minimum, m_Levels[n].Y.Maximum};
        pIni->SetDoubleArray(section, key, 2, y, 4);
    }
}

// Restores the history but leaves the axis ranges alone until Apply runs.
void CGraphZoom::LoadProperties(CIniFile* pIni, const CString& strParent)
{
    if (!pIni)
        return;
    const CString section = graph::SectionName(strParent, L"Zoom");
    int nDepth = 0;
    pIni->GetInt(section, L"CurrentZoom", &m_nCurrentZoom, 0);
    pIni->GetInt(section, L"CurrentDepth", &nDepth, 0);
    m_Levels.RemoveAll();
    // Reads a counted pair and removes its key; false when it is missing or holds fewer than two values.
    auto readPair = [&](const CString& key, double* pPair) {
        int nCount = 2;
        if (!pIni->GetDoubleArray(section, key, &nCount, pPair) || nCount < 2)
            return false;
        pIni->DeleteKey(section, key);
        return true;
    };
    for (int n = 0; n < nDepth; ++n) {
        CString key;
        key.Format(L"Limits%dX", n);
        double x[2] = {0, 0}, y[2] = {0, 0};
        // The first missing pair ends the list, so no level is added with half its limits.
        if (!readPair(key, x))
            break;
        key.Format(L"Limits%dY%d", n, 0);
        if (!readPair(key, y))
            break;
        ZoomLevel level;
        level.X.Minimum = x[0];
        level.X.Maximum = x[1];
        level.Y.Minimum = y[0];
        level.Y.Maximum = y[1];
        m_Levels.Add(level);
    }
    // Fewer levels may have been read than the index assumes: index 5 with 3 levels becomes 2, and
    // with none it becomes -1.
    if (GetDepth() <= m_nCurrentZoom)
        m_nCurrentZoom = GetDepth() - 1;
}
