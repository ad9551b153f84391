/*
 * Measures, places and draws the legend box, and tells which plot a point in it belongs to. Draw
 * runs the chain: ComputeSize fills Entries and Size, ComputePosition turns Size into LegendRect,
 * and the rows are then drawn from Entries. HitTest reads the Entries and LegendRect left by the
 * last such run, so before one it finds nothing. The rectangles and the plot array are reached
 * through the pointers given to SetLinks and are not owned.
 */
#include "graph/GraphLegend.h"

#include <algorithm>

#include "graph/GraphTitle.h"
#include "persist/IniFile.h"
#include "platform/Gdi.h"

using graph::PropertyItem;

CGraphLegend::CGraphLegend()
{
    Font.FaceName = L"Arial";
    MakeFont();
}

CGraphLegend::~CGraphLegend()
{
    Entries.RemoveAll();
}

// Rebuilds the row list and measures the box with the font selected in pDC at the call, which is
// why Draw selects its font first. Without plots or a device context the list is left empty and
// the size zero.
CSize CGraphLegend::ComputeSize(CDC* pDC)
{
    Entries.RemoveAll();
    Size = CSize(0, 0);
    SampleWidth = (int)(10 * Scale);
    if (!Plots || !pDC)
        return Size;
    for (int i = 0; i < PlotCount && i < Plots->GetSize(); ++i) {
        const CGraphPlot* p = (*Plots)[i];
        if (!p || !p->HasData || !p->IsDataValid())
            continue;
        Entries.Add(i);
        const CSize e = pDC->GetTextExtent(L" " + p->Label.Name);
        Size.cx = std::max(Size.cx, e.cx);
        Size.cy += e.cy;
        // The sample column grows with the largest marker: PointSize 2 at scale 1 gives 12 pixels,
        // more than the 10 it starts from.
        SampleWidth = std::max(SampleWidth, (int)(p->Style.PointSize * 6 * p->Style.Scale));
    }
    Size.cx += SampleWidth;
    const int p2 = (int)(Boundary * Scale * 2);
    Size.cx += p2;
    Size.cy += p2;
    return Size;
}

CPoint CGraphLegend::ComputePosition()
{
    if (!AnchorRect)
        return CPoint(0, 0);
    const CRect& a = *AnchorRect;
    const CPoint c = a.CenterPoint();
    const int dx = (int)(XOffset * Scale), dy = (int)(YOffset * Scale);
    switch (Position) {
    case 0:
        Y = a.top + dy;
        X = a.left + dx;
        break;
    case 1:
        Y = a.top + dy;
        // A centred box ignores XOffset: in an anchor from 0 to 400, a box 100 wide starts at 200
        // - 50 = 150.
        X = c.x - Size.cx / 2;
        break;
    case 2:
        Y = a.top + dy;
        X = a.right - Size.cx - dx;
        break;
    case 3:
        Y = c.y - Size.cy / 2 + dy;
        X = a.left + dx;
        break;
    case 4:
        Y = c.y - Size.cy / 2 + dy;
        X = a.right - Size.cx - dx;
        break;
    case 5:
        Y = a.bottom - Size.cy - dy;
        X = a.left + dx;
        break;
    case 6:
        Y = a.bottom - Size.cy - dy;
        X = c.x - Size.cx / 2;
        break;
    default:
        Y = a.bottom - Size.cy - dy;
        X = a.right - Size.cx - dx;
        break;
    }
    LegendRect = CRect(X, Y, X + Size.cx, Y + Size.cy);
    const int p = (int)(Boundary * Scale);
    return CPoint(X + p, Y + p);
}

void CGraphLegend::Draw(CDC* pDC)
{
    if (!Visible || !pDC || !ClipRect || !AnchorRect || !Plots)
        return;
    CRect clip = *ClipRect;
    clip.InflateRect(1, 1);
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&clip);
    // The device context takes a copy of the region, so rgn can be deleted at the end while the
    // clip stays in force.
    pDC->SelectClipRgn(&rgn);
    CFont* pOldFont = pDC->SelectObject(&Font.Font);
    const COLORREF crOldText = pDC->SetTextColor(TextColor);
    const COLORREF crOldBk = pDC->SetBkColor(BackColor);
    ComputeSize(pDC);
    const CPoint start = ComputePosition();
    int y = start.y;
    for (INT_PTR k = 0; k < Entries.GetSize(); ++k) {
        const int i = Entries[k];
        if (i >= Plots->GetSize())
            continue;
        CGraphPlot* p = (*Plots)[i];
        const CString text = L" " + p->Label.Name;
        const CSize e = pDC->GetTextExtent(text);
        // A hidden plot keeps its row and its text and loses just the sample.
        if (!p->HidePlot)
            p->DrawLegendSample(pDC, start.x, y + e.cy / 2, SampleWidth);
        CRect r(start.x + SampleWidth, y, start.x + SampleWidth + e.cx, y + e.cy);
        pDC->DrawText(text, &r, DT_LEFT | DT_TOP | DT_NOCLIP);
        y += e.cy;
    }
    pDC->SelectObject(pOldFont);
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBk);
    rgn.DeleteObject();
}

int CGraphLegend::HitTest(int x, int y) const
{
    const INT_PTR n = Entries.GetSize();
    if (n == 0 || !LegendRect.PtInRect(CPoint(x, y)))
        return -1;
    // Rows are taken as equal shares of the whole box, margins included: 3 rows in 56 pixels give
    // h = 18, and the 2 pixels left over at the bottom reach k = 3, which returns -1.
    const int h = LegendRect.Height() / (int)n;
    int k = 0;
    if (h > 0) {
        while (LegendRect.top + (k + 1) * h <= y && LegendRect.top + k * h < LegendRect.bottom)
            ++k;
    }
    return k < n ? Entries[k] : -1;
}

// An empty face or a size of 0 or less keeps the current value; the font is rebuilt in either
// case.
void CGraphLegend::SetFont(const CString& strFace, int nSize)
{
    if (!strFace.IsEmpty())
        Font.FaceName = strFace;
    if (nSize > 0)
        FontSize = nSize;
    MakeFont();
}

double CGraphLegend::SetScale(double dScale)
{
    const double dOld = Scale;
    if (dScale != Scale) {
        Scale = dScale;
        MakeFont();
    }
    return dOld;
}

void CGraphLegend::SetColors(int nText, COLORREF crBack)
{
    SetBlockColors(&TextColor, &BackColor, nText, crBack);
}

graph::PropertyTable CGraphLegend::PropertyKeys()
{
    // The entries point at the members themselves, so one table serves both loading and saving.
    return {
        {L"Visible", PropertyItem::Bool, &Visible, 1},
        {L"Boundary", PropertyItem::Int, &Boundary, 3},
        {L"Position", PropertyItem::Int, &Position, 7},
        {L"BackGroundColor", PropertyItem::Color, &BackColor, 0xFFFFFF},
        {L"TextColor", PropertyItem::Color, &TextColor, 0},
        {L"FontSize", PropertyItem::Int, &FontSize, 8},
        {L"FontName", PropertyItem::Text, &Font.FaceName, 0, L"Arial"},
    };
}

void CGraphLegend::SaveProperties(CIniFile* pIni, const CString& strParent)
{
    graph::SaveProperties(pIni, graph::SectionName(strParent, L"Legend"), PropertyKeys(), 6);
}

void CGraphLegend::LoadProperties(CIniFile* pIni, const CString& strParent)
{
    // The font takes the face and size read at its next SetFont or change of scale.
    graph::LoadProperties(pIni, graph::SectionName(strParent, L"Legend"), PropertyKeys());
}
