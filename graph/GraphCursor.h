#pragma once
// CGraphCursor: the cross-hair cursor of the graph control: a point in data units with lines through it, a marker,
// an optional marker at a measure point and a text with its coordinates, its distance from the measure point or the
// name of the plot it sits on. It follows the pointer freely (mode 7) or snaps to the nearest drawn point of any plot
// (8) or of the plot it locked onto (9).
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "graph/GraphAxis.h"
#include "graph/GraphPlot.h"

class CDC;
class CIniFile;

typedef CArray<CGraphAxis*, CGraphAxis*> CGraphAxisArray;

class CGraphCursor {
public:
    CGraphCursor();
    virtual ~CGraphCursor();
    CGraphCursor(const CGraphCursor&) = delete;
    /// Copies the appearance and text settings (not the links, the position or the mode).
    CGraphCursor& operator=(const CGraphCursor& src);

    void Init(CRect* pPlotRect, CGraphPlotArray* pPlots, CGraphAxis* pXAxis, CGraphAxisArray* pYAxes);
    void SetPosition(double x, double y);
    void MoveTo(int px, int py);
    void MoveBy(int dx, int dy) { MoveTo(CursorPixel.x + dx, CursorPixel.y + dy); }
    void SnapTo(int nPlot, int nIndex);
    void SetMode(int nMode);
    void SetModeAndMove(int nMode);
    void SetMeasurePoint();
    void GetDelta(double* pDx, double* pDy) const;
    int GetSnapPlot() const { return SnapPlot; }
    int GetSnapIndex() const { return SnapIndex; }
    int GetSnapPlotNumber() const;
    CString GetSnapPlotName() const;
    void SetVisible(BOOL bVisible) { Visible = bVisible; }
    void Draw(CDC* pDC);
    /// The cursor's text by CursorTextType (an unknown type is stored as 0 and gives no text).
    CString CursorText();
    /// Where the text of the given extent stands, and its DrawText alignment.
    CRect TextRect(CSize extent, UINT* pAlign) const;
    CPoint DataToPixel(double x, double y) const;
    void PixelToData(double* pX, double* pY) const;
    void SaveProperties(CIniFile* pIni, const CString& strParent);
    void LoadProperties(CIniFile* pIni, const CString& strParent);

    CFontHolder Font;
    BOOL ShowCursorPosition = TRUE;
    int CursorPositionWndLoc = 7;
    int CursorTextType = 0;
    int CursorTextLocation = 2;
    int VerticalLengthType = 2;   ///< 1 +-CustomLength pixels, 2 the plot height, other none
    int HorizontalLengthType = 2; ///< the same for the horizontal line
    int CustomLength = 10;
    int PlotCount = 0;
    int YAxisIndex = 0;
    CGraphStyle Style;
    int LockedPlot = -1;
    BOOL Relock = FALSE;
    double MeasureX = 0.0, MeasureY = 0.0;
    int Mode = 7;
    double CursorX = 0.0, CursorY = 0.0;
    BOOL MeasurePointVisible = TRUE;
    int SnapPlot = -1, SnapIndex = -1;
    CPoint CursorPixel, MeasurePixel;
    BOOL Visible = FALSE;
    CGraphAxis* XAxis = nullptr;
    CGraphAxisArray* YAxes = nullptr;
    CRect* PlotRect = nullptr;
    CGraphPlotArray* Plots = nullptr;

private:
    CGraphAxis* YAxis() const;
    CGraphPlot* PlotAt(int i) const;
    graph::PropertyTable PropertyKeys();
};
