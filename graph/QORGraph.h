#pragma once
// CQORGraph: the program's graph control. Not a window: a plain object that a host window holds by value, gives a
// rectangle and asks to paint into a device context (directly, or through one off-screen bitmap for flicker-free
// updates). It draws a title, an x axis and a y axis around a plot area, its plots (series that stay in the caller's
// buffers), a frame around the plot area and optionally a header and a footer, and keeps its appearance as property
// keys of an INI file in dotted sections (Graph, Graph1, Graph.XAxis0, Graph.YAxis0.Ticks, Graph.Plot0 ...).
// It also offers pan and rubber-band zoom by pointer with a zoom history, mode buttons, a context menu and rendering
// at a scale or into a bitmap (QORGraphInteraction.cpp).
//
// Ownership: the graph owns its plots (AddPlot, DeleteAllPlots; the owner calls DeleteAllPlots before destroying
// it); the plots point at the caller's data. The parts keep pointers to m_rectPlot and m_Plots, so the graph must
// not move in memory after Initialize.
// Threads: the user-interface thread only.

#include <functional>
#include <memory>

#include "graph/GraphAxis.h"
#include "graph/GraphButtonBar.h"
#include "graph/GraphCursor.h"
#include "graph/GraphLegend.h"
#include "graph/GraphPlot.h"
#include "graph/GraphTitle.h"
#include "graph/GraphZoom.h"
#include "platform/Geometry.h"

class CDC;
class CIniFile;
class CWnd;

class CQORGraph : public CObject {
    DECLARE_SERIAL(CQORGraph)
public:
    /// Mouse modes: pan in x, y, both; zoom to an x range, a y range, a rectangle; cursor modes.
    enum {
        MODE_PAN_X = 1,
        MODE_PAN_Y = 2,
        MODE_PAN_XY = 3,
        MODE_ZOOM_X = 4,
        MODE_ZOOM_Y = 5,
        MODE_ZOOM_RECT = 6,
        MODE_CURSOR = 7,
        MODE_CURSOR_SNAP = 8,
        MODE_CURSOR_LOCK = 9,
    };
    enum { kMinZoomBand = 10 }; ///< pixels a rubber band must exceed in its zoom direction

    CQORGraph();
    ~CQORGraph() override;
    CQORGraph(const CQORGraph&) = delete;
    CQORGraph& operator=(const CQORGraph&) = delete;

    void Serialize(CArchive& ar) override { (void)ar; } ///< stores and loads nothing

    void Initialize(CWnd* pParentWnd, CRect* pHostRect, int nGraphId);
    void AddPlot(int nCount);
    void DeleteAllPlots();
    /// Hands plot nPlot the caller's buffers (nothing for a plot number outside 0 .. plots - 1).
    void SetPlotData(CDC* pDC, int nPlot, int nPlotIndex, int nYAxis, const double* pX, const double* pY, int nCount,
                     BOOL bRepaint);
    /// Empties plot nPlot (-1: plot 0).
    void RemovePlotData(int nPlot);
    /// Lays the header and footer out in rect; returns the graph area left between them ((0, 0, 0, 0) before
    /// Initialize).
    CRect SetGraphRect(CDC* pDC, CRect rect, BOOL bRepaint);
    /// Lays the plot area out and draws everything straight into the context.
    void Paint(CDC* pDC);
    /// Draws through an off-screen bitmap the size of the graph area with the plot area of the last Paint.
    void PaintBuffered(CDC* pDC);
    void LoadProperties(CIniFile* pIni);
    void SaveProperties(CIniFile* pIni);
    void LoadScaleProperties(CIniFile* pIni, const CString& strSuffix);
    void SaveScaleProperties(CIniFile* pIni, const CString& strSuffix);
    void SetDefaults();
    COLORREF SetBackgroundColor(COLORREF cr);
    COLORREF SetPlotBackgroundColor(COLORREF cr);
    COLORREF SetPlotRectColor(COLORREF cr);
    void SetShowFrames(BOOL bShow);

    // Interaction and rendering (QORGraphInteraction.cpp).
    BOOL OnButtonDown(CDC* pDC, CPoint point);
    BOOL OnMouseMove(CDC* pDC, CPoint point);
    void OnButtonUp(CDC* pDC);
    /// 1 the title, 2 the legend, 3 the plot area, 0 elsewhere or while the mouse is disabled.
    int HitTest(CDC* pDC, CPoint point);
    void ShowContextMenu(CWnd* pWnd, UINT nMenuId, CPoint point);
    void SetMouseMode(CDC* pDC, int nMode);
    void ZoomToRect(CDC* pDC, CPoint ptFrom, CPoint ptTo);
    void Pan(CDC* pDC, int dx, int dy);
    void ZoomStep(CDC* pDC, BOOL bNext);
    CRect RenderScaled(CDC* pDC, const CMarginRect* pPage, double dScaleX, double dScaleY, COLORREF crBackground);
    void RenderToBitmap(CDC* pDC, CBitmap* pBitmap, const CRect* pSize);
    CRect SetGraphRectWithButtons(CDC* pDC, CRect rect, BOOL bRepaint, int nSquare);
    BOOL IsPanMode() const { return m_nMouseMode >= MODE_PAN_X && m_nMouseMode <= MODE_PAN_XY; }
    BOOL IsZoomMode() const { return m_nMouseMode >= MODE_ZOOM_X && m_nMouseMode <= MODE_ZOOM_RECT; }
    BOOL IsCursorMode() const { return m_nMouseMode == MODE_CURSOR_SNAP || m_nMouseMode == MODE_CURSOR_LOCK; }

    BOOL m_bMouseEnabled = TRUE;
    CPoint m_ptDrag;
    BOOL m_bDragging = FALSE;
    CRect m_rectDrag;
    int m_nMouseMode = MODE_CURSOR;
    CGraphCursor m_Cursor;
    CRect m_rectMargins;
    CGraphAxis m_YAxis[1];
    CGraphAxis m_XAxis;
    CGraphTitle m_Title;
    CGraphPlotArray m_Plots;
    int m_nGraphId = 0;
    CGraphZoom m_Zoom;
    CGraphLegend m_Legend;
    CGraphButtonBar m_ButtonBar;
    BOOL m_bInitialized = FALSE;
    CRect* m_pHostRect = nullptr;
    CRect m_rectGraph;
    CRect m_rectPlot;
    CGraphHeaderFooter m_Footer;
    CGraphHeaderFooter m_Header;
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bPrinting = FALSE;
    double m_dScale = 1.0;
    COLORREF m_crBackground = 0xFFFFFF;
    COLORREF m_crPlotBackground = 0xFFFFFF;
    COLORREF m_crPlotRect = 0x000000;
    int m_nPlots = 0;

private:
    void LayoutPlotArea(CDC* pDC);
    void DrawPlotFrame(CDC* pDC);
    void ShiftLayout(int dx, int dy);
    /// The frame of the buffered paints: the bitmap, the backgrounds and the title, then drawAxes on the memory
    /// context (given the offset that moved
    /// the graph area to the bitmap's origin), the plots with data, the frame and the buttons, and the copy to pDC.
    /// FALSE when nothing was drawn.
    BOOL PaintThroughBitmap(CDC* pDC, const std::function<void(CDC*, CPoint)>& drawAxes);
    struct BackBuffer;
    /// The memory context of the back bitmap, the size of the graph area: the one of the last frame while the size
    /// is the same, else a new one. Null when none can be made.
    CDC* BackContext(CDC* pDC);
    std::unique_ptr<BackBuffer> m_pBack; ///< the back bitmap of the buffered paints
    CGraphAxisArray m_YAxisPointers;     ///< the cursor's view of m_YAxis
};
