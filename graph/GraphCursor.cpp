/*
 * Keeps a cursor point in data units and draws it as lines, a marker and a text over the plot
 * area. CursorX and CursorY are the lasting position; CursorPixel is derived from them, and Draw
 * works it out again from the current axes and rectangle. MoveTo turns a pointer position into a
 * data position, either by converting it or by snapping to a plot point, depending on Mode. Init
 * has to supply the rectangle, plots and axes first, and PlotCount, which Init leaves alone,
 * limits how many plots the snapping looks at.
 */
#include "graph/GraphCursor.h"

#include "persist/IniFile.h"
#include "platform/Gdi.h"

using graph::PropertyItem;

// These values hold until properties are loaded. The defaults in PropertyKeys differ in places,
// such as a filled point and the colour 0xFF0000, which is blue in a COLORREF, so loading even
// from a null file changes the look.
CGraphCursor::CGraphCursor()
{
    Style.LineWidth = 1;
    Style.LineStyle = 1;
    Style.Color = 0x000000;
    Style.BGColor = 0xFFFFFF;
    Style.SolidPoint = 0;
    Style.PointStyle = 5;
    Style.PointSize = 3;
    Style.Scale = 1.0;
}

CGraphCursor::~CGraphCursor() = default;

// Style is copied field by field: BGColor and Scale keep the target's values, and so do Font,
// PlotCount and YAxisIndex.
CGraphCursor& CGraphCursor::operator=(const CGraphCursor& src)
{
    if (this == &src)
        return *this;
    Visible = src.Visible;
    Style.Color = src.Style.Color;
    CursorTextType = src.CursorTextType;
    CursorTextLocation = src.CursorTextLocation;
    ShowCursorPosition = src.ShowCursorPosition;
    CursorPositionWndLoc = src.CursorPositionWndLoc;
    Style.LineWidth = src.Style.LineWidth;
    Style.LineStyle = src.Style.LineStyle;
    VerticalLengthType = src.VerticalLengthType;
    HorizontalLengthType = src.HorizontalLengthType;
    CustomLength = src.CustomLength;
    Style.PointSize = src.Style.PointSize;
    Style.PointStyle = src.Style.PointStyle;
    Style.SolidPoint = src.Style.SolidPoint;
    MeasurePointVisible = src.MeasurePointVisible;
    return *this;
}

void CGraphCursor::Init(CRect* pPlotRect, CGraphPlotArray* pPlots, CGraphAxis* pXAxis, CGraphAxisArray* pYAxes)
{
    Visible = FALSE;
    // The cursor stores these pointers without owning them, so the objects must outlive it. They
    // are set before SetPosition, which already needs them for the pixel position.
    PlotRect = pPlotRect;
    Plots = pPlots;
    XAxis = pXAxis;
    YAxes = pYAxes;
    SetPosition(0, 0);
    SetMeasurePoint();
    SetMode(7);
}

CGraphAxis* CGraphCursor::YAxis() const
{
    // YAxisIndex is a public field and the array can change size, so the index is checked at each
    // use; callers handle a null axis.
    if (!YAxes || YAxisIndex < 0 || YAxisIndex >= YAxes->GetSize())
        return nullptr;
    return (*YAxes)[YAxisIndex];
}

CGraphPlot* CGraphCursor::PlotAt(int i) const
{
    if (!Plots || i < 0 || i >= Plots->GetSize())
        return nullptr;
    return (*Plots)[i];
}

CPoint CGraphCursor::DataToPixel(double x, double y) const
{
    CPoint p(0, 0);
    if (!PlotRect)
        return p;
    CAxisScaleInfo sx, sy;
    if (XAxis)
        XAxis->GetScaleInfo(&sx);
    if (CGraphAxis* pY = YAxis())
        pY->GetScaleInfo(&sy);
    // An axis without a span leaves its coordinate at 0 instead of dividing by zero. For an axis
    // from 0 to 10 and a plot with left 50 and width 200, x = 2.5 gives 50 + 2.5 * 200 / 10 = 100.
    if (sx.Maximum != sx.Minimum)
        p.x = (int)(PlotRect->left + (x - sx.Minimum) * PlotRect->Width() / (sx.Maximum - sx.Minimum));
    // Pixels count downwards while values grow upwards, so y is measured from the bottom. The
    // result may lie outside the plot.
    if (sy.Maximum != sy.Minimum)
        p.y = (int)(PlotRect->bottom - (y - sy.Minimum) * PlotRect->Height() / (sy.Maximum - sy.Minimum));
    return p;
}

// Inverts DataToPixel for the stored CursorPixel, so that field must be set first. A missing
// rectangle, an axis without a span or a plot without width or height gives 0, and either output
// pointer may be null.
void CGraphCursor::PixelToData(double* pX, double* pY) const
{
    double x = 0, y = 0;
    if (PlotRect) {
        CAxisScaleInfo sx, sy;
        if (XAxis)
            XAxis->GetScaleInfo(&sx);
        if (CGraphAxis* pYAxis = YAxis())
            pYAxis->GetScaleInfo(&sy);
        if (sx.Maximum != sx.Minimum && PlotRect->Width() != 0)
            x = sx.Minimum + (CursorPixel.x - PlotRect->left) * (sx.Maximum - sx.Minimum) / PlotRect->Width();
        if (sy.Maximum != sy.Minimum && PlotRect->Height() != 0)
            y = sy.Minimum + (PlotRect->bottom - CursorPixel.y) * (sy.Maximum - sy.Minimum) / PlotRect->Height();
    }
    if (pX)
        *pX = x;
    if (pY)
        *pY = y;
}

void CGraphCursor::SetPosition(double x, double y)
{
    CursorX = x;
    CursorY = y;
    CursorPixel = DataToPixel(x, y);
}

void CGraphCursor::MoveTo(int px, int py)
{
    // Mode 8 searches the plots on every move, while mode 9 does so only when a new lock is
    // pending. If nothing is found, Relock stays set and the next move tries again.
    if (Mode == 8 || Relock) {
        double best = 1.7e308;
        bool bFound = false;
        for (int i = 0; i < PlotCount; ++i) {
            const CGraphPlot* p = PlotAt(i);
            if (!p)
                continue;
            double d = 0;
            const int idx = p->FindNearestPixelPoint(px, py, &d, FALSE);
            // The strict comparison lets the earlier plot win when two are equally near.
            if (idx >= 0 && d < best) {
                best = d;
                SnapPlot = i;
                SnapIndex = idx;
                bFound = true;
            }
        }
        if (bFound) {
            PlotAt(SnapPlot)->GetPoint(SnapIndex, &CursorX, &CursorY);
            Relock = FALSE;
            // Mode 8 records the plot as well, so a later change to mode 9 stays on the plot
            // snapped to last.
            LockedPlot = SnapPlot;
        }
    }
    // A lock made just above is used in the same call. With no locked plot, as when mode 8 turned
    // into 9 before any snap, this move only requests a search and the cursor stays put until the
    // next one.
    if (Mode == 9) {
        if (LockedPlot < 0) {
            Relock = TRUE;
        } else if (const CGraphPlot* p = PlotAt(LockedPlot)) {
            double d = 0;
            const int idx = p->FindNearestPixelPoint(px, py, &d, FALSE);
            if (idx >= 0) {
                SnapIndex = idx;
                SnapPlot = LockedPlot;
                p->GetPoint(idx, &CursorX, &CursorY);
            }
        }
    }
    if (Mode == 7) {
        // Only free movement stores the pointer as CursorPixel, since PixelToData reads it from
        // there. In modes 8 and 9 Draw brings the pixel position up to date.
        CursorPixel = CPoint(px, py);
        PixelToData(&CursorX, &CursorY);
    }
}

void CGraphCursor::SnapTo(int nPlot, int nIndex)
{
    const CGraphPlot* p = PlotAt(nPlot);
    double x = 0, y = 0;
    // The point is read into locals first, so a bad plot or index leaves the cursor as it was.
    // LockedPlot is not changed by a successful snap either.
    if (!p || !p->GetPoint(nIndex, &x, &y))
        return;
    CursorX = x;
    CursorY = y;
    SnapPlot = nPlot;
    SnapIndex = nIndex;
    CursorPixel = DataToPixel(x, y);
}

void CGraphCursor::SetMode(int nMode)
{
    if (nMode == 9) {
        // Coming from free movement there is no plot to follow, so the next MoveTo has to pick
        // one. Choosing 9 again, or coming from 8, keeps the existing lock.
        if (Mode == 7)
            Relock = TRUE;
        Mode = 9;
    } else if (nMode == 8) {
        Mode = 8;
        Relock = FALSE;
    } else {
        // Any number other than 8 or 9 ends up here as mode 7 and forgets the lock and the snapped
        // point.
        Mode = 7;
        LockedPlot = SnapPlot = SnapIndex = -1;
        Relock = FALSE;
    }
}

void CGraphCursor::SetModeAndMove(int nMode)
{
    SetMode(nMode);
    // The pixel is derived afresh because the axes may have changed since it was stored. In mode 7
    // the trip through whole pixels can shift the value: with 20 pixels per unit from left 50,
    // 2.52 becomes pixel 100 and returns as 2.5.
    CursorPixel = DataToPixel(CursorX, CursorY);
    MoveTo(CursorPixel.x, CursorPixel.y);
}

void CGraphCursor::SetMeasurePoint()
{
    MeasureX = CursorX;
    MeasureY = CursorY;
}

void CGraphCursor::GetDelta(double* pDx, double* pDy) const
{
    if (pDx)
        *pDx = CursorX - MeasureX;
    if (pDy)
        *pDy = CursorY - MeasureY;
}

int CGraphCursor::GetSnapPlotNumber() const
{
    // SnapPlot is compared with PlotCount again because the count may have dropped since the snap.
    if ((Mode == 8 || Mode == 9) && SnapPlot >= 0 && SnapPlot < PlotCount)
        return SnapPlot;
    return -1;
}

CString CGraphCursor::GetSnapPlotName() const
{
    if ((Mode == 8 || Mode == 9) && SnapPlot >= 0 && SnapPlot < PlotCount) {
        if (const CGraphPlot* p = PlotAt(SnapPlot))
            return p->Label.Name;
    }
    return CString();
}

CString CGraphCursor::CursorText()
{
    CGraphAxis* pY = YAxis();
    // A missing axis gives an empty number, so type 3 without both axes reads "( , )".
    auto fx = [&](double v) { return XAxis ? XAxis->FormatValue(v) : CString(); };
    auto fy = [&](double v) { return pY ? pY->FormatValue(v) : CString(); };
    switch (CursorTextType) {
    case 0:
        return CString();
    case 1:
        return L"(" + fx(CursorX) + L")";
    case 2:
        return L"(" + fy(CursorY) + L")";
    case 3:
        return L"(" + fx(CursorX) + L" , " + fy(CursorY) + L")";
    case 4: {
        double dx = 0, dy = 0;
        GetDelta(&dx, &dy);
        return L"M:(" + fx(dx) + L" , " + fy(dy) + L")";
    }
    case 5:
        return GetSnapPlotName();
    default:
        // Storing the correction is why this method cannot be const.
        CursorTextType = 0;
        return CString();
    }
}

CRect CGraphCursor::TextRect(CSize e, UINT* pAlign) const
{
    const int x = CursorPixel.x, y = CursorPixel.y;
    // The text keeps clear of the line by its width plus 2 and of the marker by PointSize more.
    // Width 1 and size 3 give g = 3 and g2 = 6.
    const int g = Style.LineWidth + 2;
    const int g2 = Style.PointSize == 0 ? g : g + Style.PointSize;
    UINT align = DT_LEFT;
    CRect r;
    switch (CursorTextLocation) {
    case 0:
        r = CRect(x - g2 - e.cx, y - g - e.cy, x - g2, y - g);
        align = DT_RIGHT;
        break;
    case 1:
        // Subtracting the full width from the right edge keeps the box exactly e.cx wide when
        // halving an odd width drops a pixel.
        r = CRect(x + e.cx / 2 - e.cx, y - g2 - e.cy, x + e.cx / 2, y - g2);
        align = DT_CENTER;
        break;
    case 3:
        r = CRect(x - g2 - e.cx, y - e.cy / 2, x - g2, y - e.cy / 2 + e.cy);
        align = DT_RIGHT;
        break;
    case 4:
        r = CRect(x + g2, y - e.cy / 2, x + g2 + e.cx, y - e.cy / 2 + e.cy);
        break;
    case 5:
        r = CRect(x - g2 - e.cx, y + g, x - g2, y + g + e.cy);
        align = DT_RIGHT;
        break;
    case 6:
        r = CRect(x + e.cx / 2 - e.cx, y + g2, x + e.cx / 2, y + g2 + e.cy);
        align = DT_CENTER;
        break;
    case 7:
        r = CRect(x + g2, y + g, x + g2 + e.cx, y + g + e.cy);
        break;
    default:
        // Location 2 and unknown values put the text at the upper right. For a cursor at (100,
        // 100) and a 40 x 12 text the box is (106, 85, 146, 97).
        r = CRect(x + g2, y - g - e.cy, x + g2 + e.cx, y - g);
        break;
    }
    if (pAlign)
        *pAlign = align;
    return r;
}

void CGraphCursor::Draw(CDC* pDC)
{
    if (!Visible || !pDC || !PlotRect)
        return;
    CursorPixel = DataToPixel(CursorX, CursorY);
    const CRect& r = *PlotRect;
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&r);
    // GDI clips with a copy of the region, so rgn can be deleted at the end. It keeps lines and
    // markers inside the plot area.
    pDC->SelectClipRgn(&rgn);
    CPen linePen(Style.PenStyle(), Style.LineWidth, Style.Color);
    CBrush brush(Style.SolidPoint ? Style.Color : Style.BGColor);
    CPen* pOldPen = pDC->SelectObject(&linePen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    const int x = CursorPixel.x, y = CursorPixel.y;
    if (HorizontalLengthType == 1) {
        pDC->MoveTo(x - CustomLength, y);
        // LineTo leaves out its end pixel, so one is added: length 10 around x = 100 covers 90 to
        // 110.
        pDC->LineTo(x + CustomLength + 1, y);
    } else if (HorizontalLengthType == 2 && y >= r.top && y <= r.bottom) {
        pDC->MoveTo(r.left, y);
        pDC->LineTo(r.right + 1, y);
    }
    if (VerticalLengthType == 1) {
        pDC->MoveTo(x, y - CustomLength);
        pDC->LineTo(x, y + CustomLength + 1);
    } else if (VerticalLengthType == 2 && x >= r.left && x <= r.right) {
        pDC->MoveTo(x, r.top);
        pDC->LineTo(x, r.bottom + 1);
    }
    // The marker gets a solid pen so that a dashed line style does not break up its outline.
    CPen markerPen(PS_SOLID, Style.LineWidth, Style.Color);
    pDC->SelectObject(&markerPen);
    MeasurePixel = DataToPixel(MeasureX, MeasureY);
    if (Plots && Plots->GetSize() > 0) {
        // The measure marker comes first, so the cursor's own marker covers it where they meet.
        if (MeasurePointVisible)
            CGraphPlot::DrawMarker(pDC, MeasurePixel.x, MeasurePixel.y, Style);
        CGraphPlot::DrawMarker(pDC, x, y, Style);
    }
    const CString text = CursorText();
    if (!text.IsEmpty()) {
        CFont* pOldFont = pDC->SelectObject(&Font.m_font);
        const COLORREF crOldText = pDC->SetTextColor(Style.Color);
        const COLORREF crOldBk = pDC->SetBkColor(Style.BGColor);
        UINT align = DT_LEFT;
        // The extent is taken after the font is selected, because it depends on that font.
        CRect tr = TextRect(pDC->GetTextExtent(text), &align);
        pDC->DrawText(text, &tr, align | DT_NOCLIP);
        pDC->SelectObject(pOldFont);
        pDC->SetTextColor(crOldText);
        pDC->SetBkColor(crOldBk);
    }
    pDC->SelectObject(pOldBrush);
    // The old pen and brush go back before the local ones are destroyed, since GDI objects must
    // not be deleted while selected.
    pDC->SelectObject(pOldPen);
    rgn.DeleteObject();
}

// The entries point into this object, so a table must not be used after the cursor is gone. Mode
// and the cursor position are not among the keys, but the measure point is.
graph::PropertyTable CGraphCursor::PropertyKeys()
{
    return {
        {L"Visible", PropertyItem::Bool, &Visible, 1},
        {L"Color", PropertyItem::Color, &Style.Color, 0xFF0000},
        {L"CursorTextType", PropertyItem::Int, &CursorTextType, 0},
        {L"CursorTextLocation", PropertyItem::Int, &CursorTextLocation, 2},
        {L"ShowCursorPosition", PropertyItem::Bool, &ShowCursorPosition, 1},
        {L"CursorPositionWndLoc", PropertyItem::Int, &CursorPositionWndLoc, 7},
        {L"LineWidth", PropertyItem::Int, &Style.LineWidth, 1},
        {L"LineStyle", PropertyItem::Int, &Style.LineStyle, 1},
        {L"VerticalLengthType", PropertyItem::Int, &VerticalLengthType, 2},
        {L"HorizontalLengthType", PropertyItem::Int, &HorizontalLengthType, 2},
        {L"CustomLength", PropertyItem::Int, &CustomLength, 10},
        {L"PointSize", PropertyItem::Int, &Style.PointSize, 3},
        {L"PointStyle", PropertyItem::Int, &Style.PointStyle, 5},
        {L"SolidPoint", PropertyItem::Int, &Style.SolidPoint, 1},
        {L"MeasurePointVisible", PropertyItem::Bool, &MeasurePointVisible, 1},
        {L"XMeasurePoint", PropertyItem::Double, &MeasureX, 0.0},
        {L"YMeasurePoint", PropertyItem::Double, &MeasureY, 0.0},
    };
}

void CGraphCursor::SaveProperties(CIniFile* pIni, const CString& strParent)
{
    // Seven digits after the point round the measure point to eight significant digits. A parent
    // named "Main" gives the section "Main.Cursor", and loading must build the same name.
    graph::SaveProperties(pIni, graph::SectionName(strParent, L"Cursor"), PropertyKeys(), 7);
}

void CGraphCursor::LoadProperties(CIniFile* pIni, const CString& strParent)
{
    graph::LoadProperties(pIni, graph::SectionName(strParent, L"Cursor"), PropertyKeys());
}
