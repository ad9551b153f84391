#pragma once
// CGraphAxis: one axis of the graph control, the horizontal x axis or a vertical y axis. It keeps the displayed range
// and hands it to its plots, chooses the range from the plots' data or around a centre, lays out and draws the
// tick-value labels ("units"), the axis title ("label") and an optional fixed reference line, and owns its ticks and
// grid lines. Its settings are kept as property keys (GraphAxisProperties.cpp).
//
// Values map to pixels as left + (v - min) x width / (max - min) on the x axis and top + (max - v) x height /
// (max - min) on a y axis, halves rounded up; a range is used only when max > min.
//
// Threads: the user-interface thread only.

#include "graph/GraphCommon.h"
#include "graph/GraphPlot.h"
#include "graph/GraphTicks.h"
#include "platform/Collections.h"
#include "platform/Geometry.h"

class CDC;
class CIniFile;

typedef CArray<CGraphPlot*, CGraphPlot*> CGraphPlotArray;

/// The range of an axis as the cursor, the zoom history and the windows read it.
struct CAxisScaleInfo {
    double Minimum = 0.0;
    double Maximum = 0.0;
    double Reserved = 0.0; ///< always 0
    BOOL RangeSet = FALSE;
};

/// The tick-value labels of an axis.
class CAxisUnitsText {
public:
    CFontSpec Font;
    COLORREF UnitsTextColor = 0;
    int UnitsTextOrientation = 0; ///< 0 horizontal, 1 turned +90 degrees, other -90 degrees
    int UnitsTextAutoSize = 0;    ///< kept in the properties only
    BOOL UnitsVisible = TRUE;
    CSize UnitsExtent;            ///< the larger extents of the labels of the range's two ends
    int TickZone = 0;             ///< pixels from the plot edge to the labels
    BOOL ShowUnitsFrames = FALSE; ///< a rectangle in place of each label
    int UnitsPrecision = 2;       ///< decimals
    int UnitsFormat = 0;          ///< 0 fixed, 1 scientific, 5 and 8 time of day, 7 none
    int UnitsMappingMode = 0;     ///< kept in the properties only
    BOOL UnitsAuto = FALSE;       ///< format and precision follow the range
};

/// The title of an axis.
class CAxisLabelText {
public:
    CFontSpec Font;
    COLORREF LabelTextColor = 0;
    int LabelOrientation = 0; ///< 0 horizontal, 1 turned +90 degrees, other -90 degrees
    BOOL LabelVisible = FALSE;
    CString DisplayedLabel;
    CSize LabelExtent;     ///< including the label's gap
    int AxisThickness = 0; ///< extent of the axis away from the plot edge, pixels
    int LabelGap = 0;
    BOOL ShowLabelFrame = FALSE;
    BOOL LabelAddUnitsString = FALSE;
    int LabelDisplayType = 0; ///< 0 the persisted LabelText, other the text given to SetLabelText
    CString LabelText;
};

class CAxisLayout {
public:
    CSize AxisSize; ///< width: what a y axis takes left of the plot; height: what an x axis takes below it
    CPoint Origin;  ///< the plot rectangle's left-bottom corner
};

/// Default value of every persisted key (filled by SetDefaultValues).
struct CAxisDefaults {
    BOOL AxisAutoScaleMin = TRUE, AxisAutoScaleMax = TRUE;
    double AxisMinimum = -10.0, AxisMaximum = 10.0;
    BOOL CenterGraph = TRUE;
    double CenterPoint = 0.0, CenterRange = 10.0;
    BOOL CenterAutoRange = TRUE, CenterAutoPoint = FALSE;
    BOOL ShowFixedLine = TRUE;
    double FixedLineLocation = 0.0;
    int FixedLineWidth = 1;
    COLORREF FixedLineColor = 0xC0C0C0;
    COLORREF LabelTextColor = 0;
    int LabelFontSize = 8;
    CString LabelFontName = L"Arial";
    CString LabelText = L"Axis Label";
    BOOL LabelVisible = TRUE, LabelAddUnitsString = TRUE;
    int LabelDisplayType = 1;
    COLORREF UnitsTextColor = 0;
    int UnitsFontSize = 8;
    CString UnitsFontName = L"Arial";
    int UnitsTextOrientation = 0, UnitsTextAutoSize = 0;
    BOOL UnitsVisible = TRUE;
    int UnitsFormat = 0, UnitsPrecision = 2;
    BOOL UnitsAuto = TRUE;
    int UnitsMappingMode = 0;
};

class CGraphAxis : public CObject, public CGraphAxisRange {
public:
    CGraphAxis();
    ~CGraphAxis() override;
    CGraphAxis(const CGraphAxis&) = delete;
    /// Copies the settings (see CopySettings), the visibility of both texts included.
    CGraphAxis& operator=(const CGraphAxis& src);
    /// As the assignment, but the label and unit-label visibility only when this is the x axis.
    void CopySettings(const CGraphAxis& src);

    void Initialize(int nAxisIndex, CGraphPlotArray* pPlots, CRect* pPlotRect, const CString& strLabelText, BOOL bIsY);
    void CalcLayout(CDC* pDC, int nMinTickZone);
    void AutoScale();
    void MeasureAndDraw(CDC* pDC);
    void Draw(CDC* pDC);
    /// Takes the range only when max > min (both finite); hands it to the bound plots.
    void SetRange(double dMin, double dMax);
    void ZoomToRect(CDC* pDC, const CRect& rect);
    void Pan(CDC* pDC, int dx, int dy);
    double SetScale(double dScale);
    void SetAxisColor(COLORREF cr);
    void AttachPlot(int nPlotIndex);
    BOOL DetachPlot(int nPlotIndex);
    CString FormatValue(double v);
    void GetScaleInfo(CAxisScaleInfo* pInfo) const;
    void SetLabelText(const CString& strText, const CString& strUnits);
    void SetShowFrames(BOOL bShow);
    void SetLabelFont(const CString& strFace, int nPointSize);
    void SetUnitsFont(const CString& strFace, int nPointSize);
    void GetLabelFont(CString* pFace, int* pPointSize) const;
    void GetUnitsFont(CString* pFace, int* pPointSize) const;
    CRect GetLabelRect();
    void SetFixedScale();
    /// Data extents of the bound plots; returns DataValid.
    BOOL ComputeDataExtents();
    CSize MeasureUnits(CDC* pDC);
    CSize MeasureLabel(CDC* pDC);
    void DrawLabel(CDC* pDC);
    void DrawUnits(CDC* pDC);
    void DrawFixedLine(CDC* pDC);

    // Properties (GraphAxisProperties.cpp).
    void SetDefaultValues();
    CString PropertySection(const CString& strParent) const;
    void LoadProperties(CIniFile* pIni, const CString& strParent);
    void SaveProperties(CIniFile* pIni, const CString& strParent);
    void LoadScaleProperties(CIniFile* pIni, const CString& strParent);
    void SaveScaleProperties(CIniFile* pIni, const CString& strParent);

    int AxisSpace = 2; ///< pixels before scaling between the tick zone, the labels and the title
    CGraphTicks Ticks;
    CAxisUnitsText Units;
    CAxisLabelText Label;
    COLORREF AxisBackGroundColor = 0xFFFFFF;
    COLORREF AxisColor = 0;
    CAxisLayout Layout;
    BOOL AxisAutoScaleMin = TRUE;
    BOOL AxisAutoScaleMax = TRUE;
    // AxisMinimum, AxisMaximum, the reserved value and RangeSet: CGraphAxisRange.
    double AutoScaleFactor = 1.0;
    BOOL AxisVisible = FALSE;
    BOOL ShowFixedLine = TRUE;
    double FixedLineLocation = 0.0;
    int FixedLineWidth = 1;
    COLORREF FixedLineColor = 0;
    CAxisDefaults Defaults;
    CRect LabelRect;
    int PlotCount = 0;
    CAxisCenterSettings Center;
    double Scale = 1.0;
    CByteArray AttachedPlots;
    int AxisIndex = -1;
    BOOL IsYAxis = FALSE;
    CGraphPlotArray* Plots = nullptr; ///< the graph's; not owned
    CRect* PlotRect = nullptr;        ///< the graph's; not owned
    double DataMin = 0.0, DataMax = 0.0, DataCenter = 0.0;
    BOOL DataValid = FALSE;

private:
    CGraphPlot* PlotAt(int i) const;
    CSize MeasureUnitText(CDC* pDC, const CString& text) const;
    int ValueToPixel(double v) const;
    graph::PropertyTable ScaleTable();
    graph::PropertyTable FullTable();
    void CopyFrom(const CGraphAxis& src, bool bVisibility);
};
