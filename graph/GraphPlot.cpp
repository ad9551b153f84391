/*
 * Turns a series of x and y values into device pixels and draws them as lines and markers. SetData
 * attaches the arrays, SetRanges gives the value window, and Draw then fills PixelCache and paints
 * from it; DrawCached and FindNearestPixelPoint reuse those pixels without touching the data.
 * Nothing is drawn until data, both ranges and PlotRect are in place. The rest builds the legend
 * text and chooses, resets, loads and saves the appearance.
 */
#include "graph/GraphPlot.h"

#include <cmath>
#include <vector>

#include "persist/IniFile.h"
#include "platform/Gdi.h"

using graph::PropertyItem;

namespace {

const double kFarDistance = 1.7e308;
// Offsets are kept within this many pixels of the plot so that a value far outside the range still converts to an
// int; the clip region cuts such lines at the plot edge.
const double kPixelLimit = 1.0e7;

// Limits the value before the cast, because converting a double outside the range of int is
// undefined. An infinite product is caught by the same two tests.
int PixelOffset(double v)
{
    const double r = graph::RoundPixel(v);
    if (r > kPixelLimit)
        return (int)kPixelLimit;
    if (r < -kPixelLimit)
        return -(int)kPixelLimit;
    return (int)r;
}

const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                  L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// Statistics of one coordinate over the indices whose pair is finite.
struct Stats {
    double min = 0, max = 0, mean = 0, stddev = 0;
};

} // namespace

// GDI draws a dashed pen only at a width of 1, so a wider dashed line is made solid here
// explicitly.
int CGraphStyle::PenStyle() const
{
    switch (LineStyle) {
    case 0:
        return PS_NULL;
    case 2:
        return PenWidth() == 1 ? PS_DASH : PS_SOLID;
    default:
        return PS_SOLID;
    }
}

CPlotPixelCache::CPlotPixelCache()
{
    // The second argument is the growth step of the array.
    Indices.SetSize(0, 25);
    PixelX.SetSize(0, 25);
    PixelY.SetSize(0, 25);
    Inside.SetSize(0, 25);
}

// The four arrays run in parallel, one element each per cached point. They must be filled and
// emptied together, since GetSize looks at Indices alone.
void CPlotPixelCache::Clear()
{
    Indices.RemoveAll();
    PixelX.RemoveAll();
    PixelY.RemoveAll();
    Inside.RemoveAll();
}

CGraphPlot::CGraphPlot()
{
    Style.LineWidth = 1;
    Style.LineStyle = 1;
    // A COLORREF holds red in its lowest byte, so this is blue.
    Style.Color = 0xFF0000;
    Style.BGColor = 0xFFFFFF;
    Style.SolidPoint = 0;
    Style.PointStyle = 5;
    Style.PointSize = 2;
    Style.Scale = 1.0;
}

CGraphPlot::~CGraphPlot()
{
    PixelCache.Clear();
}

// Keeps the pointers and makes one pass for the statistics. HasData says that arrays are attached,
// DataValid that at least one pair is finite. PixelCache is not touched: the new values reach the
// screen at the next Draw, not through DrawCached.
void CGraphPlot::SetData(const double* pX, const double* pY, int nCount)
{
    if (nCount <= 0 || !pX || !pY)
        return;
    XData = pX;
    YData = pY;
    Count = nCount;
    HasData = TRUE;
    // Pairs that are not finite numbers are left out of the statistics (they are drawn as gaps); a series without
    // any finite pair has no valid data.
    double sx = 0, sxx = 0, sy = 0, syy = 0;
    int n = 0;
    for (int i = 0; i < nCount; ++i) {
        const double x = pX[i], y = pY[i];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        // The first finite pair seeds both limits. After that a value can pass only one of them,
        // so the else-if tests are enough.
        if (n == 0) {
            XDataMin = XDataMax = x;
            YDataMin = YDataMax = y;
        } else {
            if (x > XDataMax)
                XDataMax = x;
            else if (x < XDataMin)
                XDataMin = x;
            if (y > YDataMax)
                YDataMax = y;
            else if (y < YDataMin)
                YDataMin = y;
        }
        sx += x;
        sxx += x * x;
        sy += y;
        syy += y * y;
        ++n;
    }
    DataValid = n > 0;
    if (n > 0) {
        XDataMean = sx / n;
        YDataMean = sy / n;
        // Population standard deviation as the root of the mean square minus the squared mean: for
        // 1, 2, 3 that is 14/3 - 4 = 0.667, root 0.816. Rounding can leave a tiny negative
        // difference for nearly equal values, and max keeps that from becoming a NaN.
        XDataStdDev = std::pow(std::max(0.0, sxx / n - XDataMean * XDataMean), 0.5);
        YDataStdDev = std::pow(std::max(0.0, syy / n - YDataMean * YDataMean), 0.5);
    }
}

// Once this returns the caller may free its arrays. The cached pixels remain, but with HasData off
// neither the drawing nor the search methods use them.
void CGraphPlot::ClearData()
{
    XData = nullptr;
    YData = nullptr;
    Count = 0;
    HasData = FALSE;
    DataValid = FALSE;
}

// The two axes are taken independently, so a bad pair on one does not hold back the other. A NaN
// makes its comparison false and its pair is dropped like a reversed one.
BOOL CGraphPlot::SetRanges(double xMin, double xMax, double yMin, double yMax)
{
    if (xMin < xMax) {
        XMin = xMin;
        XMax = xMax;
        XRangeSet = TRUE;
    }
    if (yMin < yMax) {
        YMin = yMin;
        YMax = yMax;
        YRangeSet = TRUE;
    }
    return yMin < yMax;
}

double CGraphPlot::SetScale(double dScale)
{
    const double dOld = Style.Scale;
    Style.Scale = dScale;
    return dOld;
}

// Gate for both drawing methods: BuildCache and DrawFromCache dereference PlotRect without a test,
// and BuildCache divides by the two spans. DataValid is not asked for, so a series of non-finite
// pairs passes and yields gaps only.
bool CGraphPlot::CanDraw() const
{
    return HasData && XRangeSet && YRangeSet && Count > 0 && PlotRect && XData && YData &&
           graph::IsValidRange(XMin, XMax) && graph::IsValidRange(YMin, YMax);
}

// Maps each pair to a pixel. With a plot rectangle at left 50 and 200 wide and x from 0 to 10,
// xScale is 20 and x = 2.5 lands at 50 + 50 = 100. Consecutive points on one pixel are stored
// once, under the index of the first.
void CGraphPlot::BuildCache()
{
    const CRect& r = *PlotRect;
    const double xScale = r.Width() / (XMax - XMin);
    const double yScale = r.Height() / (YMax - YMin);
    PixelCache.Clear(); // the arrays keep their room: the next frame has about as many points
    bool bHavePrev = false;
    int prevX = 0, prevY = 0;
    for (int i = 0; i < Count; ++i) {
        const double x = XData[i], y = YData[i];
        if (!std::isfinite(x) || !std::isfinite(y)) {
            // A reading that is not a number is a gap: the next point starts a new line.
            PixelCache.Indices.Add(i);
            // The zeros only keep the arrays the same length; readers check Inside before using a
            // position.
            PixelCache.PixelX.Add(0);
            PixelCache.PixelY.Add(0);
            PixelCache.Inside.Add(kGap);
            // Without this reset, a point after the gap on the same pixel as the one before it
            // would be skipped as a duplicate.
            bHavePrev = false;
            continue;
        }
        const int px = PixelOffset((x - XMin) * xScale);
        // Measured down from YMax because device y grows downward: with y from 0 to 5 over 100
        // pixels, y = 4 lies 20 pixels below the top.
        const int py = PixelOffset((YMax - y) * yScale);
        if (bHavePrev && px == prevX && py == prevY)
            continue;
        bHavePrev = true;
        prevX = px;
        prevY = py;
        const int dx = r.left + px, dy = r.top + py;
        PixelCache.Indices.Add(i);
        PixelCache.PixelX.Add(dx);
        PixelCache.PixelY.Add(dy);
        // Points outside are kept with 0: lines still run to them and are clipped, while markers
        // and the nearest-point search pass them over.
        PixelCache.Inside.Add(dx >= r.left && dx <= r.right && dy >= r.top && dy <= r.bottom ? 1 : 0);
    }
}

// Paints whatever PixelCache holds. The clip region is set even for a hidden or empty plot.
void CGraphPlot::DrawFromCache(CDC* pDC)
{
    CRgn rgn;
    rgn.CreateRectRgnIndirect(PlotRect);
    pDC->SelectClipRgn(&rgn);
    if (!HidePlot && PixelCache.GetSize() > 0) {
        const int w = Style.PenWidth();
        CPen linePen(Style.PenStyle(), w, Style.Color);
        CPen* pOldPen = pDC->SelectObject(&linePen);
        if (w <= 1) {
            // Each run between gaps is one polyline: the same pixels as a move and a line to every point (a
            // one-pixel line leaves out its end point, and the dash pattern runs on across the points), in one call.
            std::vector<POINT> run;
            run.reserve(static_cast<size_t>(PixelCache.GetSize()));
            const auto flush = [&] {
                // A lone point between gaps has no line to draw; only its marker can show it.
                if (run.size() >= 2)
                    pDC->Polyline(run.data(), static_cast<int>(run.size()));
                run.clear();
            };
            for (INT_PTR i = 0; i < PixelCache.GetSize(); ++i) {
                if (PixelCache.Inside[i] == kGap)
                    flush();
                else
                    run.push_back(POINT{PixelCache.PixelX[i], PixelCache.PixelY[i]});
            }
            flush();
        } else {
            // Starts true and is set again at each gap, so the pen is moved rather than drawn to
            // the first point of a run.
            bool bMove = true;
            for (INT_PTR i = 0; i < PixelCache.GetSize(); ++i) {
                if (PixelCache.Inside[i] == kGap) {
                    bMove = true;
                    continue;
                }
                if (bMove) {
                    pDC->MoveTo(PixelCache.PixelX[i], PixelCache.PixelY[i]);
                    bMove = false;
                }
                pDC->LineTo(PixelCache.PixelX[i], PixelCache.PixelY[i]);
            }
        }
        // A GDI object must not be deleted while it is selected, so the old pen goes back first.
        pDC->SelectObject(pOldPen);
        linePen.DeleteObject();

        if (Style.PointStyle > 0 && Style.PointStyle <= 7) {
            // Markers get their own solid pen, so they keep a full outline when the line is dashed
            // or not drawn at all.
            CPen markerPen(PS_SOLID, w, Style.Color);
            CBrush brush(Style.SolidPoint ? Style.Color : Style.BGColor);
            pOldPen = pDC->SelectObject(&markerPen);
            CBrush* pOldBrush = pDC->SelectObject(&brush);
            const CGraphStyle style = Style;
            for (INT_PTR i = 0; i < PixelCache.GetSize(); ++i) {
                if (PixelCache.Inside[i] == 1)
                    DrawMarker(pDC, PixelCache.PixelX[i], PixelCache.PixelY[i], style);
            }
            pDC->SelectObject(pOldBrush);
            pDC->SelectObject(pOldPen);
        }
    }
    rgn.DeleteObject();
}

void CGraphPlot::Draw(CDC* pDC)
{
    if (!pDC || !CanDraw())
        return;
    BuildCache();
    DrawFromCache(pDC);
}

// Valid only while the data, ranges and plot rectangle are those of the last Draw, since the
// pixels are not computed again.
void CGraphPlot::DrawCached(CDC* pDC)
{
    if (!pDC || !CanDraw())
        return;
    DrawFromCache(pDC);
}

void CGraphPlot::DrawMarker(CDC* pDC, int x, int y, const CGraphStyle& style)
{
    // The fraction is cut off: PointSize 2 at scale 1.4 gives 2.8 and so s = 2.
    const int s = (int)(style.PointSize * style.Scale);
    switch (style.PointStyle) {
    case 1: {
        const POINT pts[] = {{x, y - s}, {x - s, y + s}, {x + s, y + s}, {x, y - s}};
        pDC->Polygon(pts, 4);
        break;
    }
    case 2: {
        const POINT pts[] = {{x, y + s}, {x - s, y - s}, {x + s, y - s}, {x, y + s}};
        pDC->Polygon(pts, 4);
        break;
    }
    case 3: {
        const POINT pts[] = {{x - s, y - s}, {x + s, y - s}, {x + s, y + s}, {x - s, y + s}, {x - s, y - s}};
        pDC->Polygon(pts, 5);
        break;
    }
    case 4: {
        const POINT pts[] = {{x, y - s}, {x + s, y}, {x, y + s}, {x - s, y}, {x, y - s}};
        pDC->Polygon(pts, 5);
        break;
    }
    case 5:
        // A circle in a box of 2 x 2 pixels or less is its box, outline only: drawn as the box, which is far
        // cheaper than a curve (the live window draws one at every point).
        if (s <= 1)
            pDC->Rectangle(x - s, y - s, x + s, y + s);
        else
            pDC->Ellipse(x - s, y - s, x + s, y + s);
        break;
    case 6:
    case 7:
        pDC->MoveTo(x - s, y - s);
        // LineTo leaves out its end pixel, so the end is set one further: at x = 10 with s = 2 the
        // stroke runs from 8 to 13 and the last pixel drawn is 12.
        pDC->LineTo(x + s + 1, y + s + 1);
        pDC->MoveTo(x + s, y - s);
        pDC->LineTo(x - s - 1, y + s + 1);
        if (style.PointStyle == 7) {
            pDC->MoveTo(x - s, y);
            pDC->LineTo(x + s + 1, y);
            pDC->MoveTo(x, y - s);
            pDC->LineTo(x, y + s + 1);
        }
        break;
    default:
        break;
    }
}

// Draws a line of nWidth pixels with one marker at its middle; y is the centre line of both.
void CGraphPlot::DrawLegendSample(CDC* pDC, int x, int y, int nWidth)
{
    if (!pDC)
        return;
    const int w = Style.PenWidth();
    CBrush brush(Style.SolidPoint ? Style.Color : Style.BGColor);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CPen linePen(Style.PenStyle(), w, Style.Color);
    CPen* pOldPen = pDC->SelectObject(&linePen);
    pDC->MoveTo(x, y);
    pDC->LineTo(x + nWidth, y);
    CPen markerPen(PS_SOLID, w, Style.Color);
    // The returned pen is linePen and is ignored on purpose: pOldPen still holds the caller's pen
    // for the restore below.
    pDC->SelectObject(&markerPen);
    DrawMarker(pDC, x + nWidth / 2, y, Style);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

// Both results are zeroed first, so a failed call leaves 0 rather than old values. Either pointer
// may be null, and a pair that is not finite is returned as it stands.
BOOL CGraphPlot::GetPoint(int nIndex, double* pX, double* pY) const
{
    if (pX)
        *pX = 0;
    if (pY)
        *pY = 0;
    if (!DataValid || nIndex < 0 || nIndex >= Count || !XData || !YData)
        return FALSE;
    if (pX)
        *pX = XData[nIndex];
    if (pY)
        *pY = YData[nIndex];
    return TRUE;
}

// Searches the cached pixels, so it answers for the picture last built. For points sharing a pixel
// it gives the index of the first of them.
int CGraphPlot::FindNearestPixelPoint(int x, int y, double* pDistance, BOOL bFlag) const
{
    (void)bFlag;
    double best = kFarDistance;
    int result = -1;
    if (HasData && DataValid && Count >= 1) {
        for (INT_PTR i = 0; i < PixelCache.GetSize(); ++i) {
            if (PixelCache.Inside[i] != 1)
                continue;
            const double dx = x - PixelCache.PixelX[i], dy = y - PixelCache.PixelY[i];
            const double d = std::sqrt(dx * dx + dy * dy);
            // The strict comparison lets the earliest point win a tie.
            if (d < best) {
                best = d;
                result = PixelCache.Indices[i];
            }
        }
    }
    if (pDistance)
        *pDistance = best;
    return result;
}

// Works on the raw arrays and needs no earlier Draw. Distances are in data units without scaling,
// so the axis with the larger numbers dominates. A pair with a NaN gives a NaN distance, fails the
// comparison and is passed over.
int CGraphPlot::FindNearestDataPoint(double x, double y, double* pDistance) const
{
    double best = kFarDistance;
    int result = -1;
    if (HasData && DataValid && XData && YData) {
        for (int i = 0; i < Count; ++i) {
            const double dx = x - XData[i], dy = y - YData[i];
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                result = i;
            }
        }
    }
    if (pDistance)
        *pDistance = best;
    return result;
}

// For 7 March 2024 the formats 0 to 4 give 07-Mar-24, 07-Mar, 03/07/24, 24/03/07 and 2024/03/07;
// another number gives an empty string.
CString CGraphPlot::FormatDate(int nFormat, const CTime& time)
{
    const int d = time.GetDay(), m = time.GetMonth(), y = time.GetYear();
    // The range test guards the table index against a month outside 1 to 12.
    const CString month = (m >= 1 && m <= 12) ? kMonths[m - 1] : L"";
    CString s;
    switch (nFormat) {
    case 0:
        s.Format(L"%.2d-%s-%.2d", d, month.GetString(), y % 100);
        break;
    case 1:
        s.Format(L"%.2d-%s", d, month.GetString());
        break;
    case 2:
        s.Format(L"%.2d/%.2d/%.2d", m, d, y % 100);
        break;
    case 3:
        s.Format(L"%.2d/%.2d/%.2d", y % 100, m, d);
        break;
    case 4:
        s.Format(L"%.4d/%.2d/%.2d", y, m, d);
        break;
    default:
        break;
    }
    return s;
}

CString CGraphPlot::SetName(const CString& strSource, const CTime& time)
{
    const CString strPrevious = Label.Name;
    CString text;
    if (Label.NameType == 0) {
        // Cuts at the last dot only: "run.1.dat" becomes "run.1".
        const int nDot = strSource.ReverseFind(L'.');
        text = nDot >= 0 ? strSource.Left(nDot) : strSource;
    } else if (Label.NameType == 1) {
        text = Label.CustomName;
    } else {
        text = strSource;
        Label.NameType = 0;
    }
    if (Label.ShowDate) {
        if (!text.IsEmpty())
            text += L" ";
        text += FormatDate(Label.DateFormat, time);
    }
    if (Label.ShowTime)
        text.AppendFormat(L" %.2d:%.2d", time.GetHour(), time.GetMinute());
    // These three source names replace the whole text built above, including a custom name, date
    // and time.
    if (strSource == L"timeplot1")
        text = L"Axis A";
    else if (strSource == L"timeplot2")
        text = L"Axis B";
    else if (strSource == L"timeplot3")
        text = L"Resultant";
    // Source and time are stored so that RefreshName can rebuild the text after a label setting
    // changes.
    Label.SourceName = strSource;
    Label.NameTime = time;
    Label.Name = text;
    return strPrevious;
}

// Gives the load default for the Color key. In COLORREF order 0 is red, 4 green, 5 dark red and 7
// dark blue; 1 and 2 fall to the default blue.
COLORREF CGraphPlot::DefaultColor() const
{
    switch (PlotIndex) {
    case 0:
        return 0x0000FF;
    case 3:
        return 0x000000;
    case 4:
        return 0x008000;
    case 5:
        return 0x000080;
    case 6:
        return 0x008080;
    case 7:
        return 0x800000;
    default:
        return 0xFF0000;
    }
}

void CGraphPlot::ResetStyle()
{
    Style.LineWidth = 1;
    Style.LineStyle = 1;
    Style.PointSize = 2;
    Style.SolidPoint = 0;
    Style.BGColor = 0xFFFFFF;
    Style.Scale = 1.0;
    // Sets the colour and marker not assigned above and advances StyleCycle, so two resets in a
    // row give different looks.
    NextStyle();
    Label.Name = L"Plot";
    Label.CustomName = L"Custom Name";
    Label.NameType = 0;
    Label.ShowTime = FALSE;
    Label.DateFormat = 0;
    Label.ShowDate = TRUE;
}

void CGraphPlot::NextStyle()
{
    static const COLORREF kCycleColors[] = {0x0000FF, 0xFF0000, 0x00FF00, 0xFF00FF, 0x800000,
                                            0x000080, 0x008080, 0xF0CAA6, 0x008000, 0xFFFF00};
    static const int kCycleMarkers[] = {3, 5, 1, 2};
    const int c = StyleCycle;
    ++StyleCycle;
    // Ten colours and four markers repeat together after 20 steps; step 12 takes colour 2 and
    // marker 0, a green square. A negative counter would give a negative index, hence the fixed
    // fallback.
    Style.Color = c >= 0 ? kCycleColors[c % 10] : 0x0000FF;
    Style.PointStyle = c >= 0 ? kCycleMarkers[c % 4] : 5;
}

// Takes the scale and the source name along with the visible settings. Data, ranges, PlotIndex and
// StyleCycle stay this plot's own.
void CGraphPlot::CopyAppearance(const CGraphPlot& src)
{
    Style = src.Style;
    Label = src.Label;
}

void CGraphPlot::SaveProperties(CIniFile* pIni, const CString& strParent)
{
    graph::SaveProperties(pIni, PropertySection(strParent), PropertyKeys(), 6);
}

// The section is named after PlotIndex, such as Plot0, so the index must be set before loading or
// saving.
CString CGraphPlot::PropertySection(const CString& strParent) const
{
    CString own;
    own.Format(L"Plot%d", PlotIndex);
    return graph::SectionName(strParent, own);
}

graph::PropertyTable CGraphPlot::PropertyKeys()
{
    // Some defaults differ from a new plot's state: PointSize is 1 instead of 2, SolidPoint 1
    // instead of 0, and ShowDate is off.
    return {
        {L"HidePlot", PropertyItem::Bool, &HidePlot, 0},
        {L"Color", PropertyItem::Color, &Style.Color, (double)DefaultColor()},
        {L"BGColor", PropertyItem::Color, &Style.BGColor, 0xFFFFFF},
        {L"NameType", PropertyItem::Int, &Label.NameType, 0},
        {L"CustomName", PropertyItem::Text, &Label.CustomName, 0, L""},
        {L"ShowTime", PropertyItem::Bool, &Label.ShowTime, 0},
        {L"ShowDate", PropertyItem::Bool, &Label.ShowDate, 0},
        {L"DateFormat", PropertyItem::Int, &Label.DateFormat, 0},
        {L"LineWidth", PropertyItem::Int, &Style.LineWidth, 1},
        {L"LineStyle", PropertyItem::Int, &Style.LineStyle, 1},
        {L"PointSize", PropertyItem::Int, &Style.PointSize, 1},
        {L"PointStyle", PropertyItem::Int, &Style.PointStyle, 5},
        {L"SolidPoint", PropertyItem::Int, &Style.SolidPoint, 1},
    };
}

// Label.Name is not rebuilt here; RefreshName applies the label settings just read.
void CGraphPlot::LoadProperties(CIniFile* pIni, const CString& strParent)
{
    graph::LoadProperties(pIni, PropertySection(strParent), PropertyKeys());
}
