/*
 * Keeps the displayed range of one axis and turns it into tick-value labels, a title and a
 * reference line on a device context. AutoScale, ZoomToRect and Pan work out new ends and pass
 * them to SetRange, which refuses an unusable range and hands a good one to the plots. Initialize
 * must come first, since it binds the plots and the plot rectangle. CalcLayout then measures the
 * texts and leaves the thicknesses by which the draw methods place them. Measuring also changes
 * state: MeasureUnits may pick the format and precision that FormatValue uses later. Fonts are
 * built for the current Scale and must be rebuilt when it changes.
 */
#include "graph/GraphAxis.h"

#include <algorithm>
#include <cmath>

#include "platform/Gdi.h"
#include "platform/Time.h"
#include "platform/Window.h"

namespace {

// Decimals beyond this say nothing on a handheld screen and would make labels of any length.
const int kMaxPrecision = 15;

// True when resources come from a module other than the running program; DrawLabel then places the
// title differently.
bool HighResolutionResources()
{
    return AfxGetResourceHandle() != AfxGetInstanceHandle();
}

// Widens a range by the factor, outward at both ends whatever the signs of the ends.
void WidenOutward(double* pMin, double* pMax, double dFactor)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative factors;
    // the range then stays as it was. With factor 2, the range 4..8 becomes 2..16 and -8..-4
    // becomes -16..-2.
    if (!(dFactor > 0.0) || !std::isfinite(dFactor))
        return;
    *pMin = *pMin < 0.0 ? *pMin * dFactor : *pMin / dFactor;
    *pMax = *pMax < 0.0 ? *pMax / dFactor : *pMax * dFactor;
}

} // namespace

CGraphAxis::CGraphAxis()
{
    Units.Font.FaceName = L"Arial";
    Label.Font.FaceName = L"Arial";
    // IsYAxis is still FALSE here, so the title font is built unturned; Initialize builds it again
    // once the kind of axis is known.
    SetLabelFont(L"Arial", 8);
    SetUnitsFont(L"Arial", 8);
}

CGraphAxis::~CGraphAxis() = default;

// Gives null for an unbound array or an index outside it, so callers test the result instead of
// checking indices themselves.
CGraphPlot* CGraphAxis::PlotAt(int i) const
{
    if (!Plots || i < 0 || i >= Plots->GetSize())
        return nullptr;
    return (*Plots)[i];
}

// Keeps the two pointers without taking ownership, so the array and the rectangle must outlive the
// axis.
void CGraphAxis::Initialize(int nAxisIndex, CGraphPlotArray* pPlots, CRect* pPlotRect, const CString& strLabelText,
                            BOOL bIsY)
{
    AxisIndex = nAxisIndex;
    Plots = pPlots;
    PlotRect = pPlotRect;
    // Must be set before SetDefaultValues, whose centring default depends on it, and before
    // SetLabelFont, which turns the title of a y axis.
    IsYAxis = bIsY;
    AxisVisible = TRUE;
    AxisAutoScaleMin = TRUE;
    AxisAutoScaleMax = TRUE;
    Label.LabelVisible = TRUE;
    Label.DisplayedLabel = strLabelText;
    Label.LabelOrientation = bIsY ? 1 : 0;
    SetDefaultValues();
    SetLabelFont(L"", -1);
    Units.UnitsVisible = TRUE;
    Label.ShowLabelFrame = FALSE;
    Units.ShowUnitsFrames = FALSE;
    Ticks.Initialize(this, PlotRect, bIsY);
    // The ticks get the address of this axis's own centre settings, so later changes to them need
    // no further call.
    Ticks.Center = &Center;
}

// ---- Range

void CGraphAxis::SetRange(double dMin, double dMax)
{
    // A refused range leaves the old one and RangeSet untouched, so callers may pass collapsed or
    // reversed ends without checking.
    if (!graph::IsValidRange(dMin, dMax))
        return;
    AxisMinimum = dMin;
    AxisMaximum = dMax;
    RangeSet = TRUE;
    // The x axis serves the first PlotCount plots, a y axis just those attached to it. The zeros
    // fill the place of the direction this axis does not govern.
    if (!IsYAxis) {
        for (int i = 0; i < PlotCount; ++i) {
            if (CGraphPlot* p = PlotAt(i))
                p->SetRanges(dMin, dMax, 0, 0);
        }
    } else {
        for (INT_PTR k = 0; k < AttachedPlots.GetSize(); ++k) {
            if (CGraphPlot* p = PlotAt(AttachedPlots[k]))
                p->SetRanges(0, 0, dMin, dMax);
        }
    }
}

// Leaves its results in DataMin, DataMax, DataCenter and DataValid, which AutoScale reads. Without
// usable data they fall back to -1, 1 and 0, so scaling still has a range to work with.
BOOL CGraphAxis::ComputeDataExtents()
{
    double lowest = 1.7e308, highest = -1.7e308, sum = 0;
    long long count = 0;
    bool bMin = false, bMax = false;
    auto take = [&](CGraphPlot* p) {
        // Plots without valid data are left out entirely, so they affect neither the extremes nor
        // the mean.
        if (!p || !p->HasData || !p->IsDataValid())
            return;
        const double mn = IsYAxis ? p->YDataMin : p->XDataMin;
        const double mx = IsYAxis ? p->YDataMax : p->XDataMax;
        const double mean = IsYAxis ? p->YDataMean : p->XDataMean;
        if (mn < lowest) {
            lowest = mn;
            bMin = true;
        }
        if (mx > highest) {
            highest = mx;
            bMax = true;
        }
        const int n = p->GetCount();
        // Weights each mean by its number of points: 10 points with mean 2 and 30 points with mean
        // 6 give (20 + 180) / 40 = 5, not 4.
        sum += mean * n;
        count += n;
    };
    if (!IsYAxis) {
        for (int i = 0; i < PlotCount; ++i)
            take(PlotAt(i));
    } else {
        for (INT_PTR k = 0; k < AttachedPlots.GetSize(); ++k)
            take(PlotAt(AttachedPlots[k]));
    }
    DataCenter = count > 0 ? sum / (double)count : 0.0;
    DataMin = bMin ? lowest : -1.0;
    DataMax = bMax ? highest : 1.0;
    DataValid = bMin && bMax;
    return DataValid;
}

// Centring takes precedence over fitting to the data, and both wait for RangeSet. Until then the
// current range is merely passed to SetRange, which sets the flag if the range is valid, so the
// next call can scale.
void CGraphAxis::AutoScale()
{
    double dNewMin = AxisMinimum, dNewMax = AxisMaximum;
    if (Center.CenterGraph && RangeSet) {
        double centre = Center.CenterPoint;
        if (Center.CenterAutoPoint) {
            ComputeDataExtents();
            centre = DataCenter;
        }
        double half = Center.CenterRange;
        if (Center.CenterAutoRange) {
            // Needed even when the centre is fixed, because the distances below use DataMin and
            // DataMax, which may be out of date.
            ComputeDataExtents();
            // Takes the farther data end so that both fit around the centre. With centre 0 and
            // data -3..7, the distance 7 grows to 7.175 before NiceNumber rounds it.
            const double a = std::fabs(centre - DataMin), b = std::fabs(centre - DataMax);
            half = Ticks.NiceNumber((a > b ? a : b) * 1.025);
        }
        // Stores the chosen values, so they are also what the CenterPoint and CenterRange keys
        // save.
        Center.CenterPoint = centre;
        Center.CenterRange = half;
        dNewMin = centre - half;
        dNewMax = centre + half;
    } else if (RangeSet && (AxisAutoScaleMin || AxisAutoScaleMax)) {
        ComputeDataExtents();
        // Data 0..100 is shown as -5..105. If all data has one value the margin is 0, and at a
        // factor of 1 SetRange refuses the collapsed range and the previous one stays.
        const double margin = (DataMax - DataMin) * 0.05;
        if (AxisAutoScaleMin)
            dNewMin = DataMin - margin;
        if (AxisAutoScaleMax)
            dNewMax = DataMax + margin;
    }
    // Applies to centring too, but not when either end is fixed, since widening would move that
    // end.
    if (AxisAutoScaleMin && AxisAutoScaleMax)
        WidenOutward(&dNewMin, &dNewMax, AutoScaleFactor);
    SetRange(dNewMin, dNewMax);
}

// Needs a bound PlotRect and a span above zero, which the callers must ensure. For range 0..10,
// left 20 and width 200, the value 2.5 gives 20 + 50 = 70; on a y axis with top 10 and height 100
// it gives 10 + 75 = 85, as pixels grow downward.
int CGraphAxis::ValueToPixel(double v) const
{
    const double span = AxisMaximum - AxisMinimum;
    if (!IsYAxis)
        return PlotRect->left + (int)graph::RoundPixel((v - AxisMinimum) * PlotRect->Width() / span);
    return PlotRect->top + (int)graph::RoundPixel((AxisMaximum - v) * PlotRect->Height() / span);
}

void CGraphAxis::ZoomToRect(CDC* pDC, const CRect& rect)
{
    if (!PlotRect)
        return;
    const double span = AxisMaximum - AxisMinimum;
    if (!IsYAxis) {
        const int w = PlotRect->Width();
        if (w == 0)
            return;
        // Measures back from the right edge, where the maximum lies. With the plot at 0..200 and
        // range 0..10, a rectangle from 50 to 150 gives 2.5..7.5. One with left beyond right gives
        // reversed ends, which SetRange ignores.
        const double a = AxisMaximum - span * (PlotRect->right - rect.left) / w;
        const double b = AxisMaximum - span * (PlotRect->right - rect.right) / w;
        SetRange(a, b);
    } else {
        const int h = PlotRect->Height();
        if (h == 0)
            return;
        // The bottom of the rectangle is the lower value, because pixel rows grow downward while
        // values grow upward.
        const double a = AxisMaximum - span * (rect.bottom - PlotRect->top) / h;
        const double b = AxisMaximum - span * (rect.top - PlotRect->top) / h;
        SetRange(a, b);
    }
    // Automatic units must choose format, precision and tick spacing afresh for the new span;
    // otherwise the present spacing is kept.
    if (Units.UnitsAuto)
        MeasureAndDraw(pDC);
    else
        Draw(pDC);
}

void CGraphAxis::Pan(CDC* pDC, int dx, int dy)
{
    if (!PlotRect)
        return;
    const double span = AxisMaximum - AxisMinimum;
    if (!IsYAxis) {
        if (PlotRect->Width() != 0) {
            // The content follows the drag, so the range moves the other way: with range 0..10
            // over 200 pixels, dx = 20 gives -1..9. The y axis adds instead, because a positive dy
            // points down.
            const double d = dx * span / PlotRect->Width();
            SetRange(AxisMinimum - d, AxisMaximum - d);
        }
    } else if (PlotRect->Height() != 0) {
        const double d = dy * span / PlotRect->Height();
        SetRange(AxisMinimum + d, AxisMaximum + d);
    }
    Draw(pDC);
}

void CGraphAxis::GetScaleInfo(CAxisScaleInfo* pInfo) const
{
    if (!pInfo)
        return;
    pInfo->Minimum = AxisMinimum;
    pInfo->Maximum = AxisMaximum;
    pInfo->Reserved = Reserved;
    pInfo->RangeSet = RangeSet;
}

// With all five flags off, AutoScale keeps the current ends and just hands them to the plots
// again.
void CGraphAxis::SetFixedScale()
{
    Center.CenterGraph = FALSE;
    Center.CenterAutoPoint = FALSE;
    Center.CenterAutoRange = FALSE;
    AxisAutoScaleMin = FALSE;
    AxisAutoScaleMax = FALSE;
}

// ---- Plots

void CGraphAxis::AttachPlot(int nPlotIndex)
{
    // Each index is kept once, which lets DetachPlot stop at its first match.
    for (INT_PTR k = 0; k < AttachedPlots.GetSize(); ++k) {
        if (AttachedPlots[k] == nPlotIndex)
            return;
    }
    // A plot that already belongs to a y axis keeps its YAxisIndex; attaching claims it only while
    // that index is negative.
    if (IsYAxis) {
        CGraphPlot* p = PlotAt(nPlotIndex);
        if (p && p->YAxisIndex < 0)
            p->YAxisIndex = AxisIndex;
    }
    // The list holds one byte per index, so it can represent plots 0 to 255.
    AttachedPlots.Add((BYTE)(nPlotIndex & 0xFF));
}

BOOL CGraphAxis::DetachPlot(int nPlotIndex)
{
    for (INT_PTR k = 0; k < AttachedPlots.GetSize(); ++k) {
        if (AttachedPlots[k] == nPlotIndex) {
            AttachedPlots.RemoveAt(k);
            // Clears the plot's claim, so that a later AttachPlot can give it to another y axis.
            if (CGraphPlot* p = PlotAt(nPlotIndex))
                p->YAxisIndex = -1;
            return TRUE;
        }
    }
    return FALSE;
}

// ---- Texts

CString CGraphAxis::FormatValue(double v)
{
    // The lower limit is written back to Units, which is why this method is not const; the upper
    // limit applies to this text alone.
    if (Units.UnitsPrecision < 1)
        Units.UnitsPrecision = 1;
    const int p = std::min(Units.UnitsPrecision, kMaxPrecision);
    CString fmt, text;
    switch (Units.UnitsFormat) {
    case 1: {
        const int x = graph::Exponent(v);
        const double m = v / std::pow(10.0, x);
        // Builds the format in two steps: p = 2 and x = 4 give "%.2fe4", which turns 12345 into
        // "1.23e4".
        fmt.Format(L"%%.%dfe%d", p, x);
        text.Format(fmt, m);
        break;
    }
    case 5:
    case 8: {
        // Converting NaN or infinity to an integer is undefined, so such a value gives an empty
        // text.
        if (!std::isfinite(v))
            break;
        const CTime t((__time64_t)v);
        text.Format(L"%.2d:%.2d:%.2d", t.GetHour(), t.GetMinute(), t.GetSecond());
        break;
    }
    // An empty text measures as zero, so on the x axis CalcLayout reserves no room for it.
    case 7:
        break;
    default:
        fmt.Format(L"%%.%df", p);
        text.Format(fmt, v);
        break;
    }
    return text;
}

// Changes DisplayedLabel alone, never the persisted LabelText. It must be called again after the
// label keys change, since loading them does not rebuild the shown title. "Voltage" with "V"
// becomes "Voltage (V)" when units are added.
void CGraphAxis::SetLabelText(const CString& strText, const CString& strUnits)
{
    CString text = Label.LabelDisplayType == 0 ? Label.LabelText : strText;
    if (Label.LabelAddUnitsString)
        text += L" (" + strUnits + L")";
    Label.DisplayedLabel = text;
}

void CGraphAxis::SetShowFrames(BOOL bShow)
{
    Label.ShowLabelFrame = bShow;
    Units.ShowUnitsFrames = bShow;
}

// An empty face or a size of 0 or less keeps the present one, so the font can be rebuilt for a new
// scale alone.
void CGraphAxis::SetLabelFont(const CString& strFace, int nPointSize)
{
    if (!strFace.IsEmpty())
        Label.Font.FaceName = strFace;
    if (nPointSize > 0)
        Label.Font.PointSize = nPointSize;
    Label.Font.Create(Scale);
    // The turn follows Create, which makes the font anew. Angles are in tenths of a degree.
    if (IsYAxis)
        graph::RotateFont(Label.Font.Font, Label.LabelOrientation == 1 ? 900 : -900);
}

void CGraphAxis::SetUnitsFont(const CString& strFace, int nPointSize)
{
    if (!strFace.IsEmpty())
        Units.Font.FaceName = strFace;
    if (nPointSize > 0)
        Units.Font.PointSize = nPointSize;
    Units.Font.Create(Scale);
    if (Units.UnitsTextOrientation != 0)
        graph::RotateFont(Units.Font.Font, Units.UnitsTextOrientation == 1 ? 900 : -900);
}

void CGraphAxis::GetLabelFont(CString* pFace, int* pPointSize) const
{
    if (pFace)
        *pFace = Label.Font.FaceName;
    if (pPointSize)
        *pPointSize = Label.Font.PointSize;
}

void CGraphAxis::GetUnitsFont(CString* pFace, int* pPointSize) const
{
    if (pFace)
        *pFace = Units.Font.FaceName;
    if (pPointSize)
        *pPointSize = Units.Font.PointSize;
}

// Returns the previous scale, so a caller can put it back after drawing at another one. The ticks
// are told even when the value is unchanged.
double CGraphAxis::SetScale(double dScale)
{
    const double dOld = Scale;
    if (dScale != Scale) {
        Scale = dScale;
        SetLabelFont(L"", -1);
        SetUnitsFont(L"", -1);
    }
    Ticks.SetScale(dScale);
    return dOld;
}

void CGraphAxis::SetAxisColor(COLORREF cr)
{
    AxisColor = cr;
    Ticks.TickColor = cr;
}

// Relies on the sizes from the last CalcLayout and on Layout.Origin, which CalcLayout does not
// set. Without a plot rectangle the last result is returned.
CRect CGraphAxis::GetLabelRect()
{
    if (PlotRect) {
        if (!IsYAxis)
            LabelRect = CRect(PlotRect->left, Layout.Origin.y, PlotRect->right,
                              Layout.Origin.y + Label.AxisThickness + Label.LabelExtent.cy);
        else
            LabelRect = CRect(Layout.Origin.x - Label.AxisThickness, PlotRect->top, Layout.Origin.x, PlotRect->bottom);
    }
    return LabelRect;
}

// ---- Measuring and layout

CSize CGraphAxis::MeasureUnitText(CDC* pDC, const CString& text) const
{
    if (text.IsEmpty())
        return CSize(0, 0);
    const CSize s = pDC->GetTextExtent(text);
    // The extent describes unturned text, so a quarter turn swaps width and height.
    return Units.UnitsTextOrientation != 0 ? CSize(s.cy, s.cx) : s;
}

CSize CGraphAxis::MeasureUnits(CDC* pDC)
{
    if (Units.UnitsAuto) {
        // Compares the size of the values (e) with the size of the span (eR), since a narrow span
        // far from zero needs more decimals. With e = 4 and eR = 1 the format is scientific with 4
        // - 1 + 2 = 5 decimals; e = 0 and eR = -1 give fixed format with 2 + 1 + 1 = 4.
        const int e = std::max(graph::Exponent(AxisMinimum), graph::Exponent(AxisMaximum));
        const int eR = graph::Exponent(AxisMaximum - AxisMinimum);
        if (e <= -3 || e >= 4) {
            Units.UnitsFormat = 1;
            Units.UnitsPrecision = e - eR + 2;
        } else {
            Units.UnitsFormat = 0;
            if (e < 0) {
                Units.UnitsPrecision = e - eR + 3;
            } else {
                // Falls below 1 for larger values, for example -1 at e = 3 and eR = 3; FormatValue
                // raises it to 1.
                Units.UnitsPrecision = 2 - e;
                if (eR < e)
                    Units.UnitsPrecision += 1 + std::abs(eR);
            }
        }
    }
    if (Units.UnitsPrecision == 0)
        Units.UnitsPrecision = 1;
    CFont* pOld = pDC->SelectObject(&Units.Font.Font);
    // Just the two ends are measured, standing for the labels between them.
    const CSize a = MeasureUnitText(pDC, FormatValue(AxisMinimum));
    const CSize b = MeasureUnitText(pDC, FormatValue(AxisMaximum));
    pDC->SelectObject(pOld);
    return CSize(std::max(a.cx, b.cx), std::max(a.cy, b.cy));
}

// An empty or hidden title takes no room. A text of 80 x 12 with AxisSpace 2, no gap and scale 1
// becomes 80 x 14 when horizontal and 14 x 80 when turned, so the spacing always lies across the
// axis.
CSize CGraphAxis::MeasureLabel(CDC* pDC)
{
    CSize extent(0, 0);
    CFont* pOld = pDC->SelectObject(&Label.Font.Font);
    if (!Label.DisplayedLabel.IsEmpty() && Label.LabelVisible && AxisVisible) {
        extent = pDC->GetTextExtent(Label.DisplayedLabel);
        if (Label.LabelOrientation == 0) {
            extent.cy += (int)((Label.LabelGap + AxisSpace) * Scale);
        } else {
            extent = CSize(extent.cy, extent.cx);
            extent.cx += (int)(AxisSpace * Scale);
        }
    }
    pDC->SelectObject(pOld);
    Label.LabelExtent = extent;
    return extent;
}

void CGraphAxis::CalcLayout(CDC* pDC, int nMinTickZone)
{
    int t = 0;
    if (Ticks.ShowMajorOutside)
        t = Ticks.MajorTickSize;
    if (Ticks.ShowMinorOutside && t < Ticks.MinorTickSize)
        t = Ticks.MinorTickSize;
    // The longer outward tick counts, then the space is added and both are scaled: ticks of 5 and
    // 3 with space 2 at scale 2 give 14.
    t = (int)((t + AxisSpace) * Scale);
    // Runs even for hidden labels, because it also settles the automatic format and precision.
    Units.UnitsExtent = MeasureUnits(pDC);
    if (!IsYAxis) {
        if (!Units.UnitsVisible || !AxisVisible)
            Units.UnitsExtent = CSize(0, 0);
        // The caller's minimum applies to the x axis alone.
        t = std::max(t, nMinTickZone);
        Units.TickZone = t;
        // On the x axis the thickness stops short of the title, because DrawLabel starts the title
        // at that distance. On a y axis it includes the title, whose left edge it marks.
        Label.AxisThickness = t;
        if (Units.UnitsExtent.cy > 0)
            Label.AxisThickness += Units.UnitsExtent.cy + (int)(AxisSpace * Scale);
        MeasureLabel(pDC);
        Layout.AxisSize.cy = Label.AxisThickness + Label.LabelExtent.cy;
    } else {
        if (!Units.UnitsVisible || !AxisVisible)
            Units.UnitsExtent.cx = 0;
        Units.TickZone = t;
        // Must precede the sum below, which uses the extent it stores. A zone of 7, a title of 14,
        // labels of 30 and a space of 2 give 53.
        MeasureLabel(pDC);
        Label.AxisThickness = t + Label.LabelExtent.cx + Units.UnitsExtent.cx + (int)(AxisSpace * Scale);
        Layout.AxisSize.cx = Label.AxisThickness;
    }
}

// ---- Drawing

void CGraphAxis::MeasureAndDraw(CDC* pDC)
{
    if (!pDC || !PlotRect)
        return;
    const CSize s = MeasureUnits(pDC);
    // Passes the label size along the axis, height for y and width for x, as the spacing must suit
    // that direction.
    Ticks.AutoSpacing(IsYAxis ? s.cy : s.cx);
    Draw(pDC);
}

void CGraphAxis::Draw(CDC* pDC)
{
    if (!pDC || !PlotRect)
        return;
    // Comes first because DrawUnits walks the positions and the first value held by Ticks.
    Ticks.ComputePositions();
    Ticks.DrawGridLines(pDC);
    Ticks.DrawTicks(pDC);
    DrawLabel(pDC);
    DrawUnits(pDC);
    DrawFixedLine(pDC);
}

void CGraphAxis::DrawLabel(CDC* pDC)
{
    // Measured again on this device, as the text or font may have changed since the layout.
    MeasureLabel(pDC);
    const CRect& r = *PlotRect;
    const bool bHighRes = HighResolutionResources();
    int x, y;
    if (!IsYAxis) {
        x = Layout.Origin.x + (r.Width() - Label.LabelExtent.cx) / 2;
        y = Layout.Origin.y + Label.AxisThickness + (bHighRes ? 10 : 0);
    } else {
        x = bHighRes ? 0 : Layout.Origin.x - Label.AxisThickness;
        y = r.top + (r.Height() - Label.LabelExtent.cy) / 2;
    }
    if (!Label.LabelVisible || !AxisVisible)
        return;
    CFont* pOldFont = pDC->SelectObject(&Label.Font.Font);
    const COLORREF crOldBk = pDC->SetBkColor(AxisBackGroundColor);
    const COLORREF crOldText = pDC->SetTextColor(Label.LabelTextColor);
    CRect rect(x, y, x + Label.LabelExtent.cx, y + Label.LabelExtent.cy);
    // Turned text is anchored where its first character starts: at +90 degrees it runs upward from
    // the bottom left, at -90 degrees downward from the top right.
    if (Label.LabelOrientation == 0)
        pDC->DrawText(Label.DisplayedLabel, &rect, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    else if (Label.LabelOrientation == 1)
        pDC->TextOut(x, y + Label.LabelExtent.cy, Label.DisplayedLabel);
    else
        pDC->TextOut(x + Label.LabelExtent.cx, y, Label.DisplayedLabel);
    if (Label.ShowLabelFrame)
        pDC->Rectangle(&rect);
    pDC->SelectObject(pOldFont);
    pDC->SetBkColor(crOldBk);
    pDC->SetTextColor(crOldText);
}

void CGraphAxis::DrawUnits(CDC* pDC)
{
    if (!AxisVisible || !Units.UnitsVisible)
        return;
    CFont* pOldFont = pDC->SelectObject(&Units.Font.Font);
    const COLORREF crOldText = pDC->SetTextColor(Units.UnitsTextColor);
    const COLORREF crOldBk = pDC->SetBkColor(AxisBackGroundColor);
    // Value and position advance together, so the positions must run from low to high values on
    // the x axis and from high to low on a y axis.
    double v = Ticks.FirstMajorValue;
    for (INT_PTR i = 0; i < Ticks.MajorPositions.GetSize(); ++i) {
        const int p = Ticks.MajorPositions[i];
        const CString text = FormatValue(v);
        const CSize s = MeasureUnitText(pDC, text);
        CRect rect;
        if (!IsYAxis) {
            const int top = Layout.Origin.y + Units.TickZone;
            // Adding the full width to the left edge keeps the odd pixel that halving drops: p =
            // 100 and width 25 give 88..113.
            rect = CRect(p - s.cx / 2, top, p - s.cx / 2 + s.cx, top + s.cy);
            v += Ticks.TickSpacingMajor;
        } else {
            const int right = Layout.Origin.x - Units.TickZone;
            rect = CRect(right - s.cx, p - s.cy / 2, right, p - s.cy / 2 + s.cy);
            v -= Ticks.TickSpacingMajor;
        }
        if (Units.ShowUnitsFrames)
            pDC->Rectangle(&rect);
        else if (Units.UnitsTextOrientation == 0)
            pDC->DrawText(text, &rect, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
        else if (Units.UnitsTextOrientation == 1)
            pDC->TextOut(rect.left, rect.bottom, text);
        else
            pDC->TextOut(rect.right, rect.top, text);
    }
    pDC->SelectObject(pOldFont);
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBk);
}

void CGraphAxis::DrawFixedLine(CDC* pDC)
{
    // The range test also keeps ValueToPixel from dividing by zero.
    if (!ShowFixedLine || !RangeSet || !graph::IsValidRange(AxisMinimum, AxisMaximum))
        return;
    // A line exactly on either end is left out, and so is a NaN location, for which both
    // comparisons fail.
    if (!(AxisMinimum < FixedLineLocation && FixedLineLocation < AxisMaximum))
        return;
    CPen pen(PS_SOLID, graph::ScaledPenWidth(FixedLineWidth, Scale), FixedLineColor);
    CPen* pOld = pDC->SelectObject(&pen);
    const int p = ValueToPixel(FixedLineLocation);
    if (!IsYAxis) {
        pDC->MoveTo(p, PlotRect->bottom);
        pDC->LineTo(p, PlotRect->top);
    } else {
        pDC->MoveTo(PlotRect->left, p);
        pDC->LineTo(PlotRect->right, p);
    }
    // The old pen must be selected again first, since GDI objects should not be deleted while
    // selected.
    pDC->SelectObject(pOld);
    pen.DeleteObject();
}
