/*
 * Chooses tick spacings for one axis, turns them into pixel positions and draws tick marks and
 * dotted grid lines there. Initialize supplies the range, the rectangle and the direction.
 * AutoSpacing then sets the spacings, ComputePositions fills MajorPositions and MinorPositions
 * from them, and DrawTicks and DrawGridLines only read those arrays. A change of range, rectangle
 * or spacing therefore shows after ComputePositions has run again.
 */
#include "graph/GraphTicks.h"

#include <cmath>

#include "persist/IniFile.h"
#include "platform/Gdi.h"

using graph::PropertyItem;

namespace {

// Candidate spacings as two-digit mantissas, 10 standing for 1.0. The searches take the first
// entry that is large enough, so the order must stay ascending.
const WORD kNiceMantissas[] = {10, 15, 20, 25, 30, 33, 35, 40, 50, 60, 70, 75, 80, 90, 100};

// One tick position along the axis direction, as the unsigned 16-bit pixel the arrays hold.
WORD TickPixel(long lEdge, double dOffsetPixels)
{
    // The result must lie within 0 to 65535; the cast to WORD keeps only the low 16 bits.
    return (WORD)(int)(lEdge + graph::RoundPixel(dOffsetPixels));
}

// The spacing is a divisor and a loop step, so zero, a negative number, a NaN or infinity is
// refused.
bool UsableSpacing(double d)
{
    return std::isfinite(d) && d > 0.0;
}

} // namespace

CGraphTicks::CGraphTicks()
{
    MajorPositions.SetSize(0, 10);
    MinorPositions.SetSize(0, 10);
    for (WORD w : kNiceMantissas)
        NiceNumbers.Add(w);
}

CGraphTicks::~CGraphTicks() = default;

// Copies the settings only. The links to range and rectangle, the axis direction, the scale and
// the computed positions stay this object's own, so ComputePositions must run before copied
// spacings show.
CGraphTicks& CGraphTicks::operator=(const CGraphTicks& src)
{
    if (this == &src)
        return *this;
    ShowMinorInside = src.ShowMinorInside;
    ShowMinorOutside = src.ShowMinorOutside;
    ShowMinorInsideOpposite = src.ShowMinorInsideOpposite;
    ShowMinorOutsideOpposite = src.ShowMinorOutsideOpposite;
    MinorTickSize = src.MinorTickSize;
    ShowMajorInside = src.ShowMajorInside;
    ShowMajorOutside = src.ShowMajorOutside;
    ShowMajorInsideOpposite = src.ShowMajorInsideOpposite;
    ShowMajorOutsideOpposite = src.ShowMajorOutsideOpposite;
    MajorTickSize = src.MajorTickSize;
    TickColor = src.TickColor;
    TickSpacingMajor = src.TickSpacingMajor;
    TickSpacingMinor = src.TickSpacingMinor;
    TickSpacingBase = src.TickSpacingBase;
    AutoCalcMajor = src.AutoCalcMajor;
    AutoCalcMinor = src.AutoCalcMinor;
    AutoCalcBase = src.AutoCalcBase;
    ShowGridLinesMajor = src.ShowGridLinesMajor;
    ShowGridLinesMinor = src.ShowGridLinesMinor;
    GridLinesColor = src.GridLinesColor;
    GridLinesPixNumOn = src.GridLinesPixNumOn;
    GridLinesPixNumOff = src.GridLinesPixNumOff;
    return *this;
}

// The pointers are kept, not the values: later changes to the range or rectangle are seen here,
// and both must outlive their use.
void CGraphTicks::Initialize(const CGraphAxisRange* pAxisScale, CRect* pPlotRect, BOOL bIsY)
{
    AxisScale = pAxisScale;
    PlotRect = pPlotRect;
    IsYAxis = bIsY;
}

double CGraphTicks::SetScale(double dScale)
{
    const double dOld = Scale;
    Scale = dScale;
    return dOld;
}

// Finds how many labels fit along the axis, divides the range by that number and moves the result
// to a nearby round spacing. nLabelExtent is the size of one label along the axis, in pixels.
void CGraphTicks::AutoSpacing(int nLabelExtent)
{
    if (!AxisScale || !PlotRect)
        return;
    if (AutoCalcMajor) {
        const int nLength = IsYAxis ? PlotRect->Height() : PlotRect->Width();
        // For 500 pixels and labels of 40 this is 460 / 50 = 9, so a range of 10 gives a raw
        // spacing of 1.11. Too short an axis still counts as one label.
        const int nLabels = (nLength - nLabelExtent) / (nLabelExtent + 10); // 10 pixels of space per label
        const double d = nLabels >= 1 ? (double)nLabels : 1.0;
        const double dRaw = (AxisScale->AxisMaximum - AxisScale->AxisMinimum) / d;
        if (std::isfinite(dRaw) && dRaw > 0.0) {
            const int x = Exponent(dRaw);
            const double dUnit = std::pow(10.0, x - 1);
            const double m = dRaw / dUnit;
            // Stays in force if no entry reaches m, which leaves the raw spacing unrounded.
            double dTaken = m;
            for (INT_PTR i = 0; i < NiceNumbers.GetSize(); ++i) {
                const double dNice = NiceNumbers[i];
                if (dNice >= m) {
                    dTaken = dNice;
                    // Goes to the nearer neighbour: for dRaw = 3.7 with x = 0, m is 37, between 35
                    // and 40. The midpoint is 37.5, so 35 is taken and the spacing becomes 3.5.
                    if (i > 0 && m < (NiceNumbers[i - 1] + dNice) / 2.0)
                        dTaken = NiceNumbers[i - 1];
                    break;
                }
            }
            TickSpacingMajor = dTaken * dUnit;
        }
        // A range that is empty or reversed keeps the spacing it had: there is nothing to divide.
    }
    // Comes after the major step so that it halves the new value; a major spacing set by hand is
    // halved as well.
    if (AutoCalcMinor)
        TickSpacingMinor = TickSpacingMajor / 2.0;
}

// Rounds the magnitude up to the next entry, where AutoSpacing takes the nearer one. With x = 1,
// 32 becomes 33 and -32 becomes -33; 0 gives 1.
double CGraphTicks::NiceNumber(double v) const
{
    if (v == 0.0)
        return 1.0;
    const double a = std::fabs(v);
    const int x = Exponent(a);
    const double dUnit = std::pow(10.0, x - 1);
    double m = a / dUnit;
    for (INT_PTR i = 0; i < NiceNumbers.GetSize(); ++i) {
        if (NiceNumbers[i] >= m) {
            m = NiceNumbers[i];
            break;
        }
    }
    const double r = m * dUnit;
    return v < 0.0 ? -r : r;
}

// Ticks lie at whole multiples of the spacing from TickSpacingBase. The x axis is walked from the
// minimum rightward, the y axis from the maximum downward, so offsets grow with the pixel in both.
// FirstMajorValue is the value at the first major position.
void CGraphTicks::ComputePositions()
{
    if (!AxisScale || !PlotRect || !AxisScale->RangeSet)
        return;
    const double dMin = AxisScale->AxisMinimum;
    const double dMax = AxisScale->AxisMaximum;
    if (!graph::IsValidRange(dMin, dMax))
        return; // no division by an empty range; the positions stay as they were
    // The base is itself a tick value when it lies in the range: the graph's centre point if
    // centring is on, otherwise the middle of the range.
    if (AutoCalcBase)
        TickSpacingBase = (Center && Center->CenterGraph) ? Center->CenterPoint : (dMin + dMax) / 2.0;

    const double dSpan = dMax - dMin;
    // Repeated addition of the spacing gathers rounding error, and a last tick exactly on the edge
    // could land just past it. The margin is tiny: for a span of 10 and an exponent of 1 it is
    // 1e-11.
    const double dLimit = std::fabs(dSpan) + std::pow(10.0, Exponent(std::fabs(dSpan)) - 12);
    // Cleared only after the checks above. From here a spacing that is not usable leaves its array
    // empty.
    MajorPositions.RemoveAll();
    MinorPositions.RemoveAll();
    const bool bMajor = UsableSpacing(TickSpacingMajor);
    const bool bMinor = UsableSpacing(TickSpacingMinor);
    if (!IsYAxis) {
        const double k = PlotRect->Width() / dSpan;
        if (bMajor) {
            double q = (dMin - TickSpacingBase) / TickSpacingMajor;
            // Picks the first multiple not below dMin. A quotient meant to be -3 may come out as
            // -2.9999999999, which ceil would raise to -2, losing the first tick; subtracting 1e-8
            // brings it back to -3.
            q = q >= 0.0 ? std::ceil(q) : std::ceil(q - 1e-8);
            FirstMajorValue = q * TickSpacingMajor + TickSpacingBase;
            // Example: range 0 to 10, base 5 and spacing 2 give q = -2.5, rounded up to -2, so the
            // first tick is at 1 and the offsets are 1, 3, 5, 7, 9. On 200 pixels k is 20 and the
            // first lies 20 right of the edge. kMaxPositions bounds the loop for a very small
            // spacing.
            for (double off = std::fabs(dMin - FirstMajorValue);
                 off <= dLimit && MajorPositions.GetSize() < kMaxPositions; off += TickSpacingMajor)
                MajorPositions.Add(TickPixel(PlotRect->left, off * k));
        }
        if (bMinor) {
            const double mv =
                std::ceil((dMin - TickSpacingBase) / TickSpacingMinor) * TickSpacingMinor + TickSpacingBase;
            for (double off = std::fabs(dMin - mv); off <= dSpan && MinorPositions.GetSize() < kMaxPositions;
                 off += TickSpacingMinor)
                MinorPositions.Add(TickPixel(PlotRect->left, off * k));
        }
    } else {
        const double k = PlotRect->Height() / dSpan;
        if (bMajor) {
            // The highest multiple not above dMax: for 10, base 5 and spacing 2 this is 9, one
            // unit below the top edge.
            FirstMajorValue =
                std::floor((dMax - TickSpacingBase) / TickSpacingMajor) * TickSpacingMajor + TickSpacingBase;
            for (double off = std::fabs(dMax - FirstMajorValue);
                 off <= dLimit && MajorPositions.GetSize() < kMaxPositions; off += TickSpacingMajor)
                MajorPositions.Add(TickPixel(PlotRect->top, off * k));
        }
        if (bMinor) {
            const double mv =
                std::floor((dMax - TickSpacingBase) / TickSpacingMinor) * TickSpacingMinor + TickSpacingBase;
            for (double off = std::fabs(dMax - mv); off <= dSpan && MinorPositions.GetSize() < kMaxPositions;
                 off += TickSpacingMinor)
                MinorPositions.Add(TickPixel(PlotRect->top, off * k));
        }
    }
}

// Draws up to four marks per position. The plain flags belong to the bottom edge for x and the
// left edge for y, the opposite flags to the top and right; outside points away from the
// rectangle. PlotRect is not tested here, so callers must have done it.
void CGraphTicks::DrawTickSet(CDC* pDC, const CWordArray& positions, int nLen, BOOL bOutside, BOOL bInside,
                              BOOL bOutsideOpposite, BOOL bInsideOpposite)
{
    const CRect& r = *PlotRect;
    for (INT_PTR i = 0; i < positions.GetSize(); ++i) {
        const int p = positions[i];
        if (!IsYAxis) {
            if (bOutside) {
                pDC->MoveTo(p, r.bottom);
                pDC->LineTo(p, r.bottom + nLen);
            }
            if (bInside) {
                pDC->MoveTo(p, r.bottom);
                pDC->LineTo(p, r.bottom - nLen);
            }
            if (bOutsideOpposite) {
                pDC->MoveTo(p, r.top);
                pDC->LineTo(p, r.top - nLen);
            }
            if (bInsideOpposite) {
                pDC->MoveTo(p, r.top);
                pDC->LineTo(p, r.top + nLen);
            }
        } else {
            if (bOutside) {
                pDC->MoveTo(r.left, p);
                pDC->LineTo(r.left - nLen, p);
            }
            if (bInside) {
                pDC->MoveTo(r.left, p);
                pDC->LineTo(r.left + nLen, p);
            }
            if (bOutsideOpposite) {
                pDC->MoveTo(r.right, p);
                pDC->LineTo(r.right + nLen, p);
            }
            if (bInsideOpposite) {
                pDC->MoveTo(r.right, p);
                pDC->LineTo(r.right - nLen, p);
            }
        }
    }
}

void CGraphTicks::DrawTicks(CDC* pDC)
{
    if (!pDC || !PlotRect)
        return;
    // One pen serves both sets. Mark lengths are scaled and cut to whole pixels: a size of 5 at
    // scale 1.5 gives 7.
    CPen pen(PS_SOLID, graph::ScaledPenWidth(1, Scale), TickColor);
    CPen* pOld = pDC->SelectObject(&pen);
    DrawTickSet(pDC, MajorPositions, (int)(MajorTickSize * Scale), ShowMajorOutside, ShowMajorInside,
                ShowMajorOutsideOpposite, ShowMajorInsideOpposite);
    DrawTickSet(pDC, MinorPositions, (int)(MinorTickSize * Scale), ShowMinorOutside, ShowMinorInside,
                ShowMinorOutsideOpposite, ShowMinorInsideOpposite);
    // Restores the caller's pen first, since a selected pen must not be deleted.
    pDC->SelectObject(pOld);
    pen.DeleteObject();
}

// Draws one line across the plot per position, at right angles to the axis, pixel by pixel.
void CGraphTicks::DrawDottedLines(CDC* pDC, const CWordArray& positions, int nOn, int nOff)
{
    const CRect& r = *PlotRect;
    // The loops below advance by nOn and nOff; with both at 0 they would never end.
    if (nOn <= 0)
        return; // a pattern without "on" pixels draws nothing
    for (INT_PTR i = 0; i < positions.GetSize(); ++i) {
        const int p = positions[i];
        if (!IsYAxis) {
            for (int y = r.top; y < r.bottom; y += nOff) {
                // This loop moves y itself and the outer step adds the gap: 1 on and 4 off colours
                // the offsets 0, 5, 10. A gap of 0 gives a solid line.
                for (int n = 0; n < nOn && y <= r.bottom; ++n, ++y)
                    pDC->SetPixel(p, y, GridLinesColor);
            }
        } else {
            for (int x = r.left; x <= r.right; x += nOff) {
                for (int n = 0; n < nOn && x <= r.right; ++n, ++x)
                    pDC->SetPixel(x, p, GridLinesColor);
            }
        }
    }
}

void CGraphTicks::DrawGridLines(CDC* pDC)
{
    if (!pDC || !PlotRect)
        return;
    const int nOn = (int)(GridLinesPixNumOn * Scale);
    // A negative gap could step backwards for ever, so it is held at 0.
    const int nOff = std::max(0, (int)(GridLinesPixNumOff * Scale));
    if (ShowGridLinesMajor)
        DrawDottedLines(pDC, MajorPositions, nOn, nOff);
    if (ShowGridLinesMinor)
        DrawDottedLines(pDC, MinorPositions, nOn, nOff);
}

// Kept apart from the full table so that the spacing keys can be loaded and saved alone. The minor
// default is a parameter because the two uses differ: 0.5 in the full table, 1.0 alone.
graph::PropertyTable CGraphTicks::SpacingTable(double dMinorDefault)
{
    return {
        {L"AutoCalcMajor", PropertyItem::Bool, &AutoCalcMajor, 1},
        {L"AutoCalcMinor", PropertyItem::Bool, &AutoCalcMinor, 1},
        {L"AutoCalcBase", PropertyItem::Bool, &AutoCalcBase, 1},
        {L"TickSpacingBase", PropertyItem::Double, &TickSpacingBase, 0.0},
        {L"TickSpacingMajor", PropertyItem::Double, &TickSpacingMajor, 2.0},
        {L"TickSpacingMinor", PropertyItem::Double, &TickSpacingMinor, dMinorDefault},
    };
}

// Joins the colour, the spacing entries and the remaining settings. The entries point into this
// object, so the table must not outlive it.
graph::PropertyTable CGraphTicks::FullTable()
{
    graph::PropertyTable t = {{L"TickColor", PropertyItem::Color, &TickColor, 0}};
    const graph::PropertyTable spacing = SpacingTable(0.5);
    t.insert(t.end(), spacing.begin(), spacing.end());
    const graph::PropertyTable rest = {
        {L"ShowGridLinesMajor", PropertyItem::Bool, &ShowGridLinesMajor, 1},
        {L"ShowGridLinesMinor", PropertyItem::Bool, &ShowGridLinesMinor, 0},
        {L"GridLinesColor", PropertyItem::Color, &GridLinesColor, 32768},
        {L"GridLinesPixNumOn", PropertyItem::Int, &GridLinesPixNumOn, 1},
        {L"GridLinesPixNumOff", PropertyItem::Int, &GridLinesPixNumOff, 4},
        {L"MajorTickSize", PropertyItem::Int, &MajorTickSize, 5},
        {L"ShowMajorInside", PropertyItem::Bool, &ShowMajorInside, 1},
        {L"ShowMajorOutside", PropertyItem::Bool, &ShowMajorOutside, 0},
        {L"ShowMajorInsideOpposite", PropertyItem::Bool, &ShowMajorInsideOpposite, 1},
        {L"ShowMajorOutsideOpposite", PropertyItem::Bool, &ShowMajorOutsideOpposite, 0},
        {L"MinorTickSize", PropertyItem::Int, &MinorTickSize, 3},
        {L"ShowMinorInside", PropertyItem::Bool, &ShowMinorInside, 1},
        {L"ShowMinorOutside", PropertyItem::Bool, &ShowMinorOutside, 0},
        {L"ShowMinorInsideOpposite", PropertyItem::Bool, &ShowMinorInsideOpposite, 1},
        {L"ShowMinorOutsideOpposite", PropertyItem::Bool, &ShowMinorOutsideOpposite, 0},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

// Changes the settings only; the positions keep their old values until ComputePositions runs.
void CGraphTicks::LoadProperties(CIniFile* pIni, const CString& strParent)
{
    graph::LoadProperties(pIni, graph::SectionName(strParent, L"Ticks"), FullTable());
}

void CGraphTicks::SaveProperties(CIniFile* pIni, const CString& strParent)
{
    graph::SaveProperties(pIni, graph::SectionName(strParent, L"Ticks"), FullTable(), 5);
}

// Reads the spacing keys from the same Ticks section that LoadProperties uses and leaves colours,
// sizes and visibility alone.
void CGraphTicks::LoadSpacingProperties(CIniFile* pIni, const CString& strParent)
{
    graph::LoadProperties(pIni, graph::SectionName(strParent, L"Ticks"), SpacingTable(1.0));
}

void CGraphTicks::SaveSpacingProperties(CIniFile* pIni, const CString& strParent)
{
    graph::SaveProperties(pIni, graph::SectionName(strParent, L"Ticks"), SpacingTable(1.0), 5);
}
