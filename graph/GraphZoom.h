#pragma once
// CGraphZoom: the zoom history of the graph control: the x and y ranges the graph showed at each zoom level, with a
// current position, so that the user can step back and forth between the levels that rubber-band zooming reached.
//
// Threads: the user-interface thread only.

#include "graph/GraphAxis.h"

class CIniFile;

class CGraphZoom {
public:
    struct ZoomLevel {
        CAxisScaleInfo X;
        CAxisScaleInfo Y;
    };

    CGraphZoom() = default;
    virtual ~CGraphZoom() { Reset(); }
    CGraphZoom(const CGraphZoom&) = delete;
    CGraphZoom& operator=(const CGraphZoom&) = delete;

    void Bind(CGraphAxis* pXAxis, CGraphAxis* pYAxes);
    void Reset();
    BOOL IsBound() const { return m_pZoomXAxis && m_pZoomYAxis[0]; }
    /// Before a zoom (bBeforeZoom): stores the limits as level 0 of an empty history; after it: the new limits
    /// above the current level, which drops the levels above. Returns the current index, -1 when unbound.
    int Push(BOOL bBeforeZoom);
    BOOL Apply(int nLevel);
    BOOL Next(BOOL bApply);
    BOOL Previous(BOOL bApply);
    int GetDepth() const { return (int)m_Levels.GetSize(); }
    const ZoomLevel& GetLevel(int n) const { return m_Levels[n]; }
    void SaveProperties(CIniFile* pIni, const CString& strParent);
    void LoadProperties(CIniFile* pIni, const CString& strParent);

    int m_nCurrentZoom = -1;
    CGraphAxis* m_pZoomXAxis = nullptr;
    CGraphAxis* m_pZoomYAxis[1] = {nullptr};

private:
    CArray<ZoomLevel, const ZoomLevel&> m_Levels;
};
