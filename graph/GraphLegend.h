#pragma once
// CGraphLegend: the legend box of the graph control: one row per plot with data, each a line-and-marker sample in
// the plot's style followed by the plot's legend text, placed at one of eight positions in a reference rectangle.
//
// Threads: the user-interface thread only.

#include "graph/GraphAxis.h"
#include "graph/GraphCommon.h"

class CDC;
class CIniFile;

class CGraphLegend {
public:
    CGraphLegend();
    virtual ~CGraphLegend();
    CGraphLegend(const CGraphLegend&) = delete;
    CGraphLegend& operator=(const CGraphLegend&) = delete;

    void SetLinks(CRect* pClip, CRect* pAnchor, CGraphPlotArray* pPlots)
    {
        ClipRect = pClip;
        AnchorRect = pAnchor;
        Plots = pPlots;
    }
    void Draw(CDC* pDC);
    CSize ComputeSize(CDC* pDC);
    /// Places the box; returns where the first row begins.
    CPoint ComputePosition();
    /// The plot number of the row under the point, or -1.
    int HitTest(int x, int y) const;
    void SetPosition(int nPosition) { Position = nPosition; }
    int GetPosition() const { return Position; }
    void SetFont(const CString& strFace, int nSize);
    double SetScale(double dScale);
    void SetColors(int nText, COLORREF crBack);
    void SaveProperties(CIniFile* pIni, const CString& strParent);
    void LoadProperties(CIniFile* pIni, const CString& strParent);

    int PlotCount = 0;
    BOOL Visible = TRUE;
    CRect LegendRect;
    int Boundary = 3;
    int SampleWidth = 10;
    CFontSpec Font;
    int FontSize = 8;
    BOOL FontCreated = FALSE;
    COLORREF BackColor = 0xFFFFFF;
    COLORREF TextColor = 0;
    int Position = 7; ///< 0-7: top left, top centre, top right, middle left, middle right, bottom left ... right
    double Scale = 1.0;
    CRect* AnchorRect = nullptr;
    CRect* ClipRect = nullptr;
    CGraphPlotArray* Plots = nullptr;
    int Y = 0, X = 0;
    int XOffset = 5, YOffset = 5;
    CArray<int, int> Entries;
    CSize Size;

private:
    graph::PropertyTable PropertyKeys();
    void MakeFont() { FontCreated = graph::MakePointFont(Font.Font, Font.FaceName, FontSize, Scale); }
};
