#pragma once
// CGraphTicks: the major and minor ticks and the dotted grid lines of one graph axis. It picks the tick spacing from
// how many value labels fit along the plot, brings it to a nice number, computes the tick pixels from the axis's range
// and draws the marks on the two plot edges across the axis and the grid lines through the plot.
//
// Threads: the user-interface thread only.

#include "graph/GraphCommon.h"
#include "platform/Collections.h"
#include "platform/Geometry.h"

class CDC;
class CIniFile;

/// How an axis centres its range.
class CAxisCenterSettings {
public:
    virtual ~CAxisCenterSettings() = default;

    BOOL CenterGraph = TRUE;      ///< the range is centred on a point instead of following the data extents
    double CenterPoint = 0.0;     ///< the centre value
    double CenterRange = 10.0;    ///< half the width of the centred range
    BOOL CenterAutoRange = TRUE;  ///< the half width comes from the data
    BOOL CenterAutoPoint = FALSE; ///< the centre is the weighted mean of the data
};

/// The range members of an axis, read by its ticks, cursor, zoom history and the graph windows.
struct CGraphAxisRange {
    double AxisMinimum = 0.0;
    double AxisMaximum = 0.0;
    double Reserved = 0.0; ///< carried in the scale record; nothing uses it
    BOOL RangeSet = FALSE; ///< a valid range has been set
};

class CGraphTicks : public CObject {
public:
    CGraphTicks();
    ~CGraphTicks() override;
    CGraphTicks(const CGraphTicks&) = delete;
    /// Copies the 22 persisted settings (not the positions, the links or the scale).
    CGraphTicks& operator=(const CGraphTicks& src);

    enum { kMaxPositions = 4096 }; ///< tick positions kept per kind; a spacing far below a pixel stops there

    void Initialize(const CGraphAxisRange* pAxisScale, CRect* pPlotRect, BOOL bIsY);
    /// Stores the drawing scale; returns the previous one.
    double SetScale(double dScale);
    /// Chooses the spacings from the widest (x axis) or tallest (y axis) value label, in pixels.
    void AutoSpacing(int nLabelExtent);
    /// The base value and both position arrays; only while the axis has a valid range (the arrays keep their
    /// contents otherwise). A spacing that is not above 0 gives no positions of that kind.
    void ComputePositions();
    void DrawTicks(CDC* pDC);
    void DrawGridLines(CDC* pDC);
    /// Raises a value to the next nice number (no step back); 0 gives 1.0.
    double NiceNumber(double v) const;
    static int Exponent(double v) { return graph::Exponent(v); }
    static double RoundPixel(double d) { return graph::RoundPixel(d); }

    void LoadProperties(CIniFile* pIni, const CString& strParent);
    void SaveProperties(CIniFile* pIni, const CString& strParent);
    void LoadSpacingProperties(CIniFile* pIni, const CString& strParent);
    void SaveSpacingProperties(CIniFile* pIni, const CString& strParent);

    BOOL ShowMinorInside = TRUE;
    BOOL ShowMinorOutside = FALSE;
    BOOL ShowMinorInsideOpposite = TRUE;
    BOOL ShowMinorOutsideOpposite = FALSE;
    int MinorTickSize = 3; ///< pixels before scaling
    BOOL ShowMajorInside = TRUE;
    BOOL ShowMajorOutside = FALSE;
    BOOL ShowMajorInsideOpposite = TRUE;
    BOOL ShowMajorOutsideOpposite = FALSE;
    int MajorTickSize = 5; ///< pixels before scaling
    COLORREF TickColor = 0;
    double TickSpacingMajor = 2.0;
    double TickSpacingMinor = 0.5;
    double TickSpacingBase = 0.0; ///< value through which the tick grid passes
    BOOL AutoCalcMajor = TRUE;
    BOOL AutoCalcMinor = TRUE;
    BOOL AutoCalcBase = TRUE;
    BOOL ShowGridLinesMajor = TRUE;
    BOOL ShowGridLinesMinor = FALSE;
    COLORREF GridLinesColor = 0x008000;
    int GridLinesPixNumOn = 1;    ///< pixels drawn per step of a grid line, before scaling
    int GridLinesPixNumOff = 4;   ///< pixels skipped per step, before scaling
    CWordArray MajorPositions;    ///< x of the x axis's ticks left to right, y of a y axis's ticks top to bottom
    double FirstMajorValue = 0.0; ///< value at MajorPositions[0]
    CAxisCenterSettings* Center = nullptr; ///< the axis's centring; not owned
    double Scale = 1.0;
    CRect* PlotRect = nullptr; ///< the graph's plot rectangle; not owned
    BOOL IsYAxis = FALSE;
    const CGraphAxisRange* AxisScale = nullptr; ///< the axis's range; not owned
    CWordArray MinorPositions;
    CWordArray NiceNumbers; ///< nice mantissas 10 ... 100

private:
    graph::PropertyTable FullTable();
    graph::PropertyTable SpacingTable(double dMinorDefault);
    void DrawTickSet(CDC* pDC, const CWordArray& positions, int nLen, BOOL bOutside, BOOL bInside,
                     BOOL bOutsideOpposite, BOOL bInsideOpposite);
    void DrawDottedLines(CDC* pDC, const CWordArray& positions, int nOn, int nOff);
};
