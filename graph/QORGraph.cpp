/*
 * Lays out, paints and stores a graph with one x axis and one y axis. Initialize gives the axes,
 * the title and the plots the address of m_rectPlot, so the rectangle LayoutPlotArea computes
 * reaches them without being passed along. Paint scales, lays out and draws straight into the
 * caller's context. PaintThroughBitmap reuses the layout of the last Paint, moves it to the
 * bitmap's origin, draws there, copies the result in one step and moves the layout back. A caller
 * therefore needs Initialize, SetGraphRect and one Paint before the first buffered frame.
 */
#include "graph/QORGraph.h"

#include "persist/IniFile.h"
#include "platform/Gdi.h"
#include "platform/Time.h"

IMPLEMENT_SERIAL(CQORGraph, CObject, 0)

namespace {

const wchar_t kGraphSection[] = L"Graph";
const wchar_t kVersion[] = L"1.001";

// Returns the start colour for a plot number and sets nothing. A COLORREF holds blue in the high
// byte and red in the low one, so 0xFF0000 is blue and 0x0000FF is red. Numbers from 8 up get the
// same blue as plot 0.
COLORREF SetDefaultPlotColor(int nIndex)
{
    switch (nIndex) {
    case 0:
        return 0xFF0000;
    case 1:
        return 0x0000FF;
    case 2:
        return 0x00FF00;
    case 3:
        return 0x800080;
    case 4:
        return 0x800000;
    case 5:
        return 0x000080;
    case 6:
        return 0x008000;
    case 7:
        return 0x008080;
    default:
        return 0xFF0000;
    }
}

} // namespace

// The back bitmap of the buffered paints and its memory context, kept from frame to frame while the graph area keeps
// its size.
struct CQORGraph::BackBuffer {
    CDC dc;
    CBitmap bitmap;
    // Null until the bitmap has been selected, which tells the destructor whether there is
    // anything to undo in a half-built buffer.
    CBitmap* pOld = nullptr;
    CSize size;
    ~BackBuffer()
    {
        // GDI does not delete a bitmap that is selected into a context, and bitmap is destroyed
        // before dc (reverse order of declaration). The old bitmap therefore has to go back in
        // first.
        if (pOld)
            dc.SelectObject(pOld);
    }
};

// The margins are four distances, not a rectangle: 15 left, 1 top, 0 right, 10 bottom, subtracted
// edge by edge in LayoutPlotArea.
CQORGraph::CQORGraph() : m_rectMargins(15, 1, 0, 10)
{
    SetPlotRectColor(0x000000);
    SetBackgroundColor(0xFFFFFF);
    SetPlotBackgroundColor(0xFFFFFF);
    m_YAxisPointers.Add(&m_YAxis[0]);
}

CQORGraph::~CQORGraph()
{
    // The plots themselves go with DeleteAllPlots, which the owner calls; only the array is freed here.
    m_Plots.RemoveAll();
}

// The addresses of members are handed out here, and pHostRect is kept as a pointer, so it must
// outlive its use by the graph. m_bInitialized is set last; layout and painting return early until
// then.
void CQORGraph::Initialize(CWnd* pParentWnd, CRect* pHostRect, int nGraphId)
{
    m_Header.SetKind(CGraphHeaderFooter::KIND_HEADER);
    m_Footer.SetKind(CGraphHeaderFooter::KIND_FOOTER);
    m_pParentWnd = pParentWnd;
    m_pHostRect = pHostRect;
    m_nGraphId = nGraphId;
    m_XAxis.Initialize(0, &m_Plots, &m_rectPlot, L"x-axis", FALSE);
    CString label;
    label.Format(L"y-axis %d", 1);
    m_YAxis[0].Initialize(0, &m_Plots, &m_rectPlot, label, TRUE);
    m_Title.SetClientRect(&m_rectPlot);
    m_bInitialized = TRUE;
}

// Expects an empty array: the plots are appended, while the counts are set to nCount rather than
// raised by it. Call DeleteAllPlots first when plots exist. AddPlot(2) creates plots 0 and 1,
// named "Plot - 1" and "Plot - 2".
void CQORGraph::AddPlot(int nCount)
{
    m_nPlots = nCount;
    m_XAxis.PlotCount = nCount;
    m_YAxis[0].PlotCount = nCount;
    const CTime now = CTime::GetCurrentTime();
    for (int i = 0; i < nCount; ++i) {
        CGraphPlot* p = new CGraphPlot;
        p->PlotIndex = i;
        p->PlotRect = &m_rectPlot;
        CString source;
        source.Format(L"Plot - %d", i + 1);
        p->SetName(source, now);
        p->Style.BGColor = m_crPlotBackground;
        m_Plots.Add(p);
    }
}

// The three counts are reset together with the array; the axes hold their own copy of the count
// and would otherwise still expect the deleted plots.
void CQORGraph::DeleteAllPlots()
{
    m_nPlots = 0;
    m_XAxis.PlotCount = 0;
    m_YAxis[0].PlotCount = 0;
    for (INT_PTR i = 0; i < m_Plots.GetSize(); ++i)
        delete m_Plots[i];
    m_Plots.RemoveAll();
}

void CQORGraph::SetPlotData(CDC* pDC, int nPlot, int nPlotIndex, int nYAxis, const double* pX, const double* pY,
                            int nCount, BOOL bRepaint)
{
    (void)nYAxis; // one y axis
    // Both bounds are tested because m_nPlots and the array are separate public members that could
    // differ. A bad number leaves axes and plots untouched and also skips the repaint.
    if (nPlot < 0 || nPlot >= m_nPlots || nPlot >= m_Plots.GetSize())
        return;
    m_YAxis[0].AttachPlot(nPlot);
    m_XAxis.AttachPlot(nPlot);
    // nPlot picks the slot in the array; nPlotIndex is the number the plot carries from now on and
    // may differ from the slot.
    m_Plots[nPlot]->PlotIndex = nPlotIndex;
    m_Plots[nPlot]->SetData(pX, pY, nCount);
    if (bRepaint)
        Paint(pDC);
}

// The plot object stays in its slot, only without data, so SetPlotData can fill and attach it
// again. With no plots at all, -1 becomes 0 and then fails the range check.
void CQORGraph::RemovePlotData(int nPlot)
{
    if (nPlot == -1)
        nPlot = 0;
    if (nPlot < 0 || nPlot >= m_nPlots || nPlot >= m_Plots.GetSize())
        return;
    m_YAxis[0].DetachPlot(nPlot);
    m_Plots[nPlot]->ClearData();
}

// Takes the header from the top and the footer from the bottom: a rect from 0 to 400 with a header
// of 30 and a footer of 20 leaves 30 to 380. m_rectPlot does not follow until the next Paint.
CRect CQORGraph::SetGraphRect(CDC* pDC, CRect rect, BOOL bRepaint)
{
    if (!m_bInitialized)
        return CRect(0, 0, 0, 0);
    m_Header.CalcLayout(pDC, rect);
    m_Footer.CalcLayout(pDC, rect);
    m_rectGraph = rect;
    m_rectGraph.top += m_Header.Height;
    m_rectGraph.bottom -= m_Footer.Height;
    if (bRepaint)
        Paint(pDC);
    return m_rectGraph;
}

// Shrinks the graph area step by step to the plot area. Example: area (0,0)-(400,300) with the
// default margins gives (15,1)-(400,290). A title of 20 and y units 12 high move the top to 27; an
// x axis 40 high moves the bottom to 250. A y axis 50 wide and x units 30 wide give left 65 and
// right 385.
void CQORGraph::LayoutPlotArea(CDC* pDC)
{
    CRect r(m_rectGraph.left + m_rectMargins.left, m_rectGraph.top + m_rectMargins.top,
            m_rectGraph.right - m_rectMargins.right, m_rectGraph.bottom - m_rectMargins.bottom);
    m_Title.Top = r.top;
    r.top += m_Title.GetHeight(pDC).cy;
    CGraphAxis& y = m_YAxis[0];
    y.CalcLayout(pDC, 0);
    const int hy = y.Units.UnitsExtent.cy / 2;
    r.top += hy;
    m_XAxis.CalcLayout(pDC, hy);
    r.bottom -= m_XAxis.Layout.AxisSize.cy;
    const int hx = m_XAxis.Units.UnitsExtent.cx / 2;
    // The larger of the two is enough, since the y axis and the left half of the first x label
    // share the same strip.
    r.left += y.Layout.AxisSize.cx > hx ? y.Layout.AxisSize.cx : hx;
    r.right -= hx;
    m_XAxis.Layout.Origin = CPoint(r.left, r.bottom);
    y.Layout.Origin = CPoint(r.left, r.bottom);
    // Assigned last: until here the CalcLayout calls above see the previous plot rectangle through
    // their pointer.
    m_rectPlot = r;
}

void CQORGraph::DrawPlotFrame(CDC* pDC)
{
    // The line grows with the output scale: up to 2.0 it is 1 pixel, at 5.0 it is 2 (2.5
    // truncated), at 6.0 it is 3.
    CPen pen(PS_SOLID, m_dScale > 2.0 ? (int)(m_dScale / 2.0) : 1, m_crPlotRect);
    CRect clip = m_rectPlot;
    // A region leaves out its right and bottom edge, so without the extra pixel the frame's right
    // and bottom lines would be clipped away.
    clip.InflateRect(1, 1);
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&clip);
    pDC->SelectClipRgn(&rgn);
    CPen* pOld = pDC->SelectObject(&pen);
    const CRect& r = m_rectPlot;
    pDC->MoveTo(r.left, r.bottom);
    pDC->LineTo(r.left, r.top);
    pDC->LineTo(r.right, r.top);
    pDC->LineTo(r.right, r.bottom);
    // LineTo does not draw its end pixel; ending at the start point closes the frame because the
    // first segment has drawn that corner.
    pDC->LineTo(r.left, r.bottom);
    pDC->SelectObject(pOld);
    pen.DeleteObject();
    rgn.DeleteObject();
}

// The order matters: ranges first, then the layout that measures the units for them, then the
// drawing. On return the context still carries the clip region that DrawPlotFrame selected.
void CQORGraph::Paint(CDC* pDC)
{
    if (!m_bInitialized || !pDC)
        return;
    // Header and footer lie outside m_rectGraph, so they must be drawn before the clip region
    // below is selected.
    m_Header.Draw(pDC);
    m_Footer.Draw(pDC);
    CRect clip = m_rectGraph;
    clip.right += 1;
    clip.bottom += 1;
    CRgn rgn;
    rgn.CreateRectRgnIndirect(&clip);
    pDC->SelectClipRgn(&rgn);
    // While printing, both background fills are left out and what is already on the page stays
    // visible.
    if (!m_bPrinting)
        pDC->FillSolidRect(&m_rectGraph, m_crBackground);
    m_XAxis.AutoScale();
    m_YAxis[0].AutoScale();
    LayoutPlotArea(pDC);
    if (!m_bPrinting)
        pDC->FillSolidRect(&m_rectPlot, m_crPlotBackground);
    m_Title.Draw(pDC);
    m_XAxis.MeasureAndDraw(pDC);
    m_YAxis[0].MeasureAndDraw(pDC);
    for (INT_PTR i = 0; i < m_Plots.GetSize(); ++i)
        m_Plots[i]->Draw(pDC);
    DrawPlotFrame(pDC);
    rgn.DeleteObject();
}

// Moves the absolute positions that the drawing uses. A new stored position must be added here and
// to the step back at the end of PaintThroughBitmap.
void CQORGraph::ShiftLayout(int dx, int dy)
{
    m_rectPlot.OffsetRect(dx, dy);
    m_rectGraph.OffsetRect(dx, dy);
    m_Title.Top += dy;
    m_XAxis.Layout.Origin.Offset(dx, dy);
    m_YAxis[0].Layout.Origin.Offset(dx, dy);
}

CDC* CQORGraph::BackContext(CDC* pDC)
{
    const CSize size(m_rectGraph.Width(), m_rectGraph.Height());
    if (m_pBack && m_pBack->size == size)
        return &m_pBack->dc;
    // The old buffer is freed before the new one is made, so two bitmaps do not exist side by
    // side. If the creation fails, m_pBack stays null and the next frame tries again.
    m_pBack.reset();
    auto back = std::make_unique<BackBuffer>();
    if (!back->dc.CreateCompatibleDC(pDC) || !back->bitmap.CreateCompatibleBitmap(pDC, size.cx, size.cy))
        return nullptr;
    back->pOld = back->dc.SelectObject(&back->bitmap);
    if (!back->pOld)
        return nullptr;
    back->size = size;
    m_pBack = std::move(back);
    return &m_pBack->dc;
}

// drawAxes runs only once a memory context exists. ZoomToRect and Pan change the axis ranges
// inside it, so on an early FALSE those changes do not happen either.
BOOL CQORGraph::PaintThroughBitmap(CDC* pDC, const std::function<void(CDC*, CPoint)>& drawAxes)
{
    if (!m_bInitialized || !pDC)
        return FALSE;
    CDC* pMemDC = BackContext(pDC);
    if (!pMemDC)
        return FALSE;
    // Every frame starts from the context's first state: what a frame selects or sets stays in it.
    const int nSaved = pMemDC->SaveDC();
    pMemDC->SetBkColor(m_crBackground);
    const CRect savedPlot = m_rectPlot, savedGraph = m_rectGraph;
    // With the graph area at (20,30) the offset is (-20,-30), and the area then starts at (0,0) of
    // the bitmap.
    const CPoint offset(-m_rectGraph.left, -m_rectGraph.top);
    ShiftLayout(offset.x, offset.y);
    pMemDC->FillSolidRect(&m_rectGraph, m_crBackground);
    m_Title.Draw(pMemDC);
    pMemDC->FillSolidRect(&m_rectPlot, m_crPlotBackground);
    drawAxes(pMemDC, offset);
    for (INT_PTR i = 0; i < m_Plots.GetSize(); ++i) {
        // Unlike Paint, this skips plots without valid data.
        if (m_Plots[i]->HasData && m_Plots[i]->IsDataValid())
            m_Plots[i]->Draw(pMemDC);
    }
    DrawPlotFrame(pMemDC);
    m_ButtonBar.Draw(pMemDC);
    // Restored before the copy, because BitBlt needs the area's place in the target context.
    m_rectPlot = savedPlot;
    m_rectGraph = savedGraph;
    pMemDC->SelectClipRgn(nullptr);
    pDC->BitBlt(m_rectGraph.left, m_rectGraph.top, m_rectGraph.Width(), m_rectGraph.Height(), pMemDC, 0, 0, SRCCOPY);
    pMemDC->RestoreDC(nSaved);
    // The title and the origins are moved back by the offset rather than restored from copies, so
    // a change drawAxes made to them survives. m_rectGraph and m_rectPlot do return to their saved
    // values.
    m_Title.Top -= offset.y;
    m_XAxis.Layout.Origin.Offset(-offset.x, -offset.y);
    m_YAxis[0].Layout.Origin.Offset(-offset.x, -offset.y);
    return TRUE;
}

void CQORGraph::PaintBuffered(CDC* pDC)
{
    PaintThroughBitmap(pDC, [this](CDC* pMemDC, CPoint) {
        m_YAxis[0].AutoScale();
        m_YAxis[0].MeasureAndDraw(pMemDC);
        m_XAxis.AutoScale();
        // The buffered picture keeps the x labels close to the plot and gives the y axis a fixed width.
        m_XAxis.Label.AxisThickness = 10;
        m_YAxis[0].Label.AxisThickness = 55;
        m_XAxis.Units.TickZone = 0;
        m_XAxis.Label.LabelAddUnitsString = FALSE;
        m_XAxis.MeasureAndDraw(pMemDC);
    });
}

// ---- Colours

COLORREF CQORGraph::SetBackgroundColor(COLORREF cr)
{
    // The title, header, footer and axes hold their own copies of this colour, so writing
    // m_crBackground directly would leave them behind. The plot area has its own setter.
    const COLORREF old = m_crBackground;
    m_crBackground = cr;
    m_Title.SetColors(-1, cr);
    m_Header.SetColors(-1, cr);
    m_Footer.SetColors(-1, cr);
    m_XAxis.AxisBackGroundColor = cr;
    m_YAxis[0].AxisBackGroundColor = cr;
    return old;
}

COLORREF CQORGraph::SetPlotBackgroundColor(COLORREF cr)
{
    const COLORREF old = m_crPlotBackground;
    m_crPlotBackground = cr;
    // Reaches the existing plots only; later ones take the colour in AddPlot.
    for (INT_PTR i = 0; i < m_Plots.GetSize(); ++i)
        m_Plots[i]->Style.BGColor = cr;
    return old;
}

COLORREF CQORGraph::SetPlotRectColor(COLORREF cr)
{
    const COLORREF old = m_crPlotRect;
    m_crPlotRect = cr;
    m_XAxis.SetAxisColor(cr);
    m_YAxis[0].SetAxisColor(cr);
    return old;
}

void CQORGraph::SetShowFrames(BOOL bShow)
{
    m_XAxis.SetShowFrames(bShow);
    m_YAxis[0].SetShowFrames(bShow);
    m_Title.ShowFrame = bShow;
}

// ---- Properties

void CQORGraph::SaveProperties(CIniFile* pIni)
{
    if (!pIni)
        return;
    pIni->SetString(kGraphSection, L"Version", kVersion);
    pIni->SetInt(kGraphSection, L"BackGroundColor", (int)m_crBackground);
    pIni->SetInt(kGraphSection, L"PlotBackGroundColor", (int)m_crPlotBackground);
    pIni->SetInt(kGraphSection, L"PlotRectColor", (int)m_crPlotRect);
    // The mouse mode and the title go into a section per graph, such as Graph1 for number 1. The
    // rest goes under Graph, which graphs writing to the same INI file share.
    CString idSection;
    idSection.Format(L"Graph%d", m_nGraphId);
    pIni->SetInt(idSection, L"MouseMode", m_nMouseMode);
    m_Title.SaveProperties(pIni, idSection);
    m_XAxis.SaveProperties(pIni, kGraphSection);
    m_YAxis[0].SaveProperties(pIni, kGraphSection);
    m_Header.SaveProperties(pIni, kGraphSection);
    m_Footer.SaveProperties(pIni, kGraphSection);
    for (int i = 0; i < m_nPlots && i < m_Plots.GetSize(); ++i)
        m_Plots[i]->SaveProperties(pIni, kGraphSection);
}

// A null pIni selects the built-in values; the parts are still called, with the null pointer.
void CQORGraph::LoadProperties(CIniFile* pIni)
{
    CString version = kVersion;
    CString idSection;
    idSection.Format(L"Graph%d", m_nGraphId);
    if (pIni) {
        pIni->GetString(kGraphSection, L"Version", version, kVersion); // read, not compared
        pIni->GetInt(kGraphSection, L"BackGroundColor", &m_crBackground, (DWORD)0xFFFFFF);
        pIni->GetInt(kGraphSection, L"PlotBackGroundColor", &m_crPlotBackground, (DWORD)0xFFFFFF);
        pIni->GetInt(kGraphSection, L"PlotRectColor", &m_crPlotRect, (DWORD)0);
        pIni->GetInt(idSection, L"MouseMode", &m_nMouseMode, (int)MODE_CURSOR);
    } else {
        m_crBackground = 0xFFFFFF;
        m_crPlotBackground = 0xFFFFFF;
        m_crPlotRect = 0;
        m_nMouseMode = MODE_CURSOR;
    }
    m_Title.LoadProperties(pIni, idSection);
    m_XAxis.LoadProperties(pIni, kGraphSection);
    m_YAxis[0].LoadProperties(pIni, kGraphSection);
    m_Header.LoadProperties(pIni, kGraphSection);
    m_Footer.LoadProperties(pIni, kGraphSection);
    for (int i = 0; i < m_nPlots && i < m_Plots.GetSize(); ++i)
        m_Plots[i]->LoadProperties(pIni, kGraphSection);
    // The setters run after the parts have loaded, so the graph's own colours reach them and
    // replace what they read for themselves.
    SetBackgroundColor(m_crBackground);
    SetPlotBackgroundColor(m_crPlotBackground);
    SetPlotRectColor(m_crPlotRect);
}

void CQORGraph::SaveScaleProperties(CIniFile* pIni, const CString& strSuffix)
{
    // The suffix is appended as it stands: "_2" gives the section Graph_2, apart from the normal
    // properties.
    const CString parent = CString(kGraphSection) + strSuffix;
    m_XAxis.SaveScaleProperties(pIni, parent);
    m_YAxis[0].SaveScaleProperties(pIni, parent);
}

void CQORGraph::LoadScaleProperties(CIniFile* pIni, const CString& strSuffix)
{
    const CString parent = CString(kGraphSection) + strSuffix;
    m_XAxis.LoadScaleProperties(pIni, parent);
    m_YAxis[0].LoadScaleProperties(pIni, parent);
}

// Call it after AddPlot: the plot styles at the end are set only for plots that exist by then.
void CQORGraph::SetDefaults()
{
    SetBackgroundColor(0xFFFFFF);
    SetPlotBackgroundColor(0xFFFFFF);
    SetPlotRectColor(0x000000);
    for (CGraphHeaderFooter* pBlock : {&m_Header, &m_Footer}) {
        pBlock->SetColors(0x000000, m_crBackground);
        pBlock->TextAlignment = 1;
        pBlock->SetFont(L"", pBlock == &m_Header ? 12 : 10);
        pBlock->Margins.SetAll(0.0);
        pBlock->SetText(pBlock == &m_Header ? L"" : L"QOR Instruments");
        pBlock->Visible = FALSE;
    }
    SetShowFrames(FALSE);
    struct AxisDefaults {
        CGraphAxis* axis;
        double major, minor, rangeMin, rangeMax;
        int precision;
        BOOL centred;
        const wchar_t* label;
    };
    // The automatic flags are switched on below, so the spacings and ranges in this table are
    // start values that automatic scaling may replace. Only the x axis is centred, around 0.
    const AxisDefaults axes[] = {{&m_XAxis, 10.0, 5.0, -2.0, 2.0, 2, TRUE, L"x-axis"},
                                 {&m_YAxis[0], 2.0, 1.0, -260.0, 0.0, 1, FALSE, L"y-axis"}};
    for (const AxisDefaults& a : axes) {
        CGraphAxis& axis = *a.axis;
        axis.Ticks.AutoCalcMajor = axis.Ticks.AutoCalcMinor = axis.Ticks.AutoCalcBase = TRUE;
        axis.Ticks.TickSpacingMajor = a.major;
        axis.Ticks.TickSpacingMinor = a.minor;
        axis.Ticks.TickSpacingBase = 0.0;
        axis.Units.UnitsPrecision = a.precision;
        axis.AxisAutoScaleMin = axis.AxisAutoScaleMax = TRUE;
        axis.AxisMinimum = a.rangeMin;
        axis.AxisMaximum = a.rangeMax;
        axis.Center.CenterGraph = a.centred;
        axis.Center.CenterPoint = 0.0;
        axis.Center.CenterRange = 10.0;
        axis.Center.CenterAutoRange = TRUE;
        axis.Center.CenterAutoPoint = FALSE;
        axis.Label.LabelText = a.label;
        if (&axis == &m_XAxis) {
            m_Title.Visible = FALSE;
            m_Title.Text = L"Graphical Monitor";
            m_Title.TitleType = 0;
        }
    }
    for (INT_PTR i = 0; i < m_Plots.GetSize(); ++i) {
        CGraphStyle& s = m_Plots[i]->Style;
        s.PointStyle = 0;
        s.SolidPoint = 0;
        s.LineStyle = 1;
        s.LineWidth = 1;
        // The colour follows the slot in the array, so plots 0 and 8 look alike.
        s.Color = SetDefaultPlotColor((int)i);
    }
}
