#pragma once
// CGraphPlot: one plotted series of the graph control. It points at x and y arrays that its caller keeps alive (it
// never copies or frees them), maps them into the graph's plot rectangle, and draws them as lines and markers in its
// style; it also carries its legend text and its settings in the property file. CGraphStyle is the line-and-marker
// record that the plot and the cursor embed.
//
// Threads: the user-interface thread only.

#include "graph/GraphCommon.h"
#include "platform/Collections.h"
#include "platform/Geometry.h"
#include "platform/Time.h"

class CDC;
class CIniFile;

class CGraphStyle {
public:
    virtual ~CGraphStyle() = default;

    int LineWidth = 1;    ///< pixels
    int LineStyle = 1;    ///< 0 no line, 1 solid, 2 dashed
    COLORREF Color = 0;   ///< line, marker outline, and marker fill when SolidPoint is set
    COLORREF BGColor = 0; ///< marker fill when SolidPoint is not set
    int SolidPoint = 0;   ///< markers filled with Color
    int PointStyle = 0;   ///< marker shape 0-7
    int PointSize = 0;    ///< marker half-size in pixels before scaling
    double Scale = 1.0;

    /// The pen width at the style's scale (LineWidth, times floor(Scale / 2) above 2.0).
    int PenWidth() const { return graph::ScaledPenWidth(LineWidth, Scale); }
    /// The pen style for LineStyle at that width: 0 null, 2 dashed only at width 1, any other solid.
    int PenStyle() const;
};

/// The legend text of a plot and how it is built.
class CGraphPlotLabel {
public:
    virtual ~CGraphPlotLabel() = default;

    CString Name = L"Plot";
    CString CustomName = L"Custom Name";
    int NameType = 0;   ///< 0 from the source name, 1 CustomName
    int DateFormat = 0; ///< 0-4
    CString SourceName;
    CTime NameTime;
    BOOL ShowTime = FALSE;
    BOOL ShowDate = TRUE;
};

/// The device points of the last Draw (one per run of values that fall on one pixel).
class CPlotPixelCache {
public:
    CPlotPixelCache();
    void Clear();
    INT_PTR GetSize() const { return Indices.GetSize(); }

    CArray<int, int> Indices;
    CArray<int, int> PixelX;
    CArray<int, int> PixelY;
    CByteArray Inside; ///< 1: the point lies in the plot rectangle (right and bottom edges included)
};

class CGraphPlot : public CObject {
public:
    CGraphPlot();
    ~CGraphPlot() override;
    CGraphPlot(const CGraphPlot&) = delete;
    CGraphPlot& operator=(const CGraphPlot&) = delete;

    /// Attaches the caller's arrays (count values each) and computes the statistics; a count of 0 or less keeps what
    /// was attached before. The arrays must stay valid until replaced or cleared.
    void SetData(const double* pX, const double* pY, int nCount);
    void ClearData();
    /// Takes the x pair only when xMin < xMax and the y pair only when yMin < yMax; returns whether yMin < yMax.
    BOOL SetRanges(double xMin, double xMax, double yMin, double yMax);
    double SetScale(double dScale);
    /// Lines, then markers at the points inside the plot rectangle; the plot rectangle stays the clip region.
    void Draw(CDC* pDC);
    /// As Draw, from the points of the last Draw.
    void DrawCached(CDC* pDC);
    void DrawLegendSample(CDC* pDC, int x, int y, int nWidth);
    /// One marker of the style at (x, y) with the pen and brush selected.
    static void DrawMarker(CDC* pDC, int x, int y, const CGraphStyle& style);
    BOOL GetPoint(int nIndex, double* pX, double* pY) const;
    /// Data index of the nearest drawn point inside the plot rectangle, or -1 (distance 1.7e308).
    int FindNearestPixelPoint(int x, int y, double* pDistance, BOOL bFlag) const;
    int FindNearestDataPoint(double x, double y, double* pDistance) const;
    /// Builds Name from the source and the time; returns the previous Name.
    CString SetName(const CString& strSource, const CTime& time);
    void RefreshName() { SetName(Label.SourceName, Label.NameTime); }
    static CString FormatDate(int nFormat, const CTime& time);
    void SaveProperties(CIniFile* pIni, const CString& strParent);
    void LoadProperties(CIniFile* pIni, const CString& strParent);
    COLORREF DefaultColor() const;
    void ResetStyle();
    void NextStyle();
    void CopyAppearance(const CGraphPlot& src);
    CString GetName() const { return Label.Name; }
    BOOL IsDataValid() const { return DataValid; }
    int GetCount() const { return DataValid ? Count : 0; }

    CGraphStyle Style;
    double YDataMin = 0, YDataMax = 0, YDataMean = 0, YDataStdDev = 0;
    double XDataMin = 0, XDataMax = 0, XDataMean = 0, XDataStdDev = 0;
    CRect* PlotRect = nullptr; ///< the graph's plot rectangle; not owned
    int YAxisIndex = -1;
    int PlotIndex = 0;
    int StyleCycle = 0;
    CGraphPlotLabel Label;
    BOOL HidePlot = FALSE;
    BOOL HasData = FALSE;
    BOOL DataValid = FALSE;
    const double* XData = nullptr; ///< the caller's; never freed here
    const double* YData = nullptr;
    double XMin = 0, XMax = 0;
    BOOL XRangeSet = FALSE;
    double YMin = 0, YMax = 0;
    BOOL YRangeSet = FALSE;
    CPlotPixelCache PixelCache;
    int Count = 0;

    static constexpr BYTE kGap = 2; ///< PixelCache.Inside of a pair that is not a number: the line breaks there

private:
    CString PropertySection(const CString& strParent) const;
    graph::PropertyTable PropertyKeys(); ///< the keys with their load defaults
    bool CanDraw() const;
    void BuildCache();
    void DrawFromCache(CDC* pDC);
};
