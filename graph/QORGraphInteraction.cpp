// The graph control's interaction and output beyond the plain paint: pan and rubber-band zoom by pointer, the hit
// test, the context menu, the mouse-mode switch, stepping through the zoom history, rendering at a scale (as for
// printing) or into a bitmap, and the layout that leaves room for the mode buttons.

#include <algorithm>
#include <cmath>

#include "graph/QORGraph.h"
#include "platform/Gdi.h"
#include "platform/Menu.h"
#include "platform/Window.h"

namespace {

// Thickness of the rubber band's outline. DrawDragRect removes the old band by inverting it again,
// so old and new need the same thickness.
const SIZE kBandSize = {1, 1};

} // namespace

// Starts a drag in whatever mode is set; the mode matters only when the pointer moves. PtInRect
// leaves out the right and bottom edges, so a press exactly there is refused.
BOOL CQORGraph::OnButtonDown(CDC* pDC, CPoint point)
{
    (void)pDC;
    if (!m_bMouseEnabled || !m_rectPlot.PtInRect(point))
        return FALSE;
    m_ptDrag = point;
    m_bDragging = TRUE;
    return TRUE;
}

BOOL CQORGraph::OnMouseMove(CDC* pDC, CPoint point)
{
    if (!m_bMouseEnabled || !m_bDragging)
        return FALSE;
    // Leaving the plot area ends the drag for good: coming back does not resume it, and the empty
    // m_rectDrag keeps OnButtonUp from zooming.
    m_bDragging = m_rectPlot.PtInRect(point);
    if (!m_bDragging) {
        // The pointer left the plot area: the drag ends and its band goes.
        if (IsZoomMode() && pDC) {
            const CRect empty(0, 0, 0, 0);
            // An empty new rectangle makes DrawDragRect only erase the old band.
            pDC->DrawDragRect(&empty, kBandSize, &m_rectDrag, kBandSize);
        }
        m_rectDrag.SetRectEmpty();
        return FALSE;
    }
    // The pan modes move m_ptDrag along, so d is the step since the last move: from 100 to 103 to
    // 107 pans by 3, then 4. The zoom modes leave m_ptDrag at the press as the band's fixed
    // corner.
    const CSize d = point - m_ptDrag;
    switch (m_nMouseMode) {
    case MODE_PAN_X:
        if (d.cx != 0) {
            m_ptDrag.x = point.x;
            Pan(pDC, d.cx, 0);
        }
        break;
    case MODE_PAN_Y:
        if (d.cy != 0) {
            m_ptDrag.y = point.y;
            Pan(pDC, 0, d.cy);
        }
        break;
    case MODE_PAN_XY:
        if (d.cx != 0 || d.cy != 0) {
            m_ptDrag = point;
            Pan(pDC, d.cx, d.cy);
        }
        break;
    case MODE_ZOOM_X:
    case MODE_ZOOM_Y:
    case MODE_ZOOM_RECT: {
        CRect band;
        if (m_nMouseMode == MODE_ZOOM_X) {
            if (point.x == m_ptDrag.x)
                break;
            // The band spans the plot's full height, inside its frame. min and max allow dragging
            // to the left: a press at 120 and the pointer at 80 give 80 to 120.
            band = CRect(std::min(point.x, m_ptDrag.x), m_rectPlot.top + 1, std::max(point.x, m_ptDrag.x),
                         m_rectPlot.bottom);
        } else if (m_nMouseMode == MODE_ZOOM_Y) {
            if (point.y == m_ptDrag.y)
                break;
            band = CRect(m_rectPlot.left + 1, std::min(point.y, m_ptDrag.y), m_rectPlot.right,
                         std::max(point.y, m_ptDrag.y));
        } else {
            band = CRect(std::min(point.x, m_ptDrag.x), std::min(point.y, m_ptDrag.y), std::max(point.x, m_ptDrag.x),
                         std::max(point.y, m_ptDrag.y));
        }
        if (pDC)
            pDC->DrawDragRect(&band, kBandSize, &m_rectDrag, kBandSize);
        // Must equal what is on the screen, since the next call erases exactly this rectangle.
        m_rectDrag = band;
        break;
    }
    default:
        break;
    }
    return TRUE;
}

void CQORGraph::OnButtonUp(CDC* pDC)
{
    if (!m_bMouseEnabled)
        return;
    m_bDragging = FALSE;
    if (IsZoomMode()) {
        // Copied first, because m_rectDrag is needed to erase the band and is emptied before the
        // zoom repaints.
        const CRect band = m_rectDrag;
        if (pDC) {
            const CRect empty(0, 0, 0, 0);
            pDC->DrawDragRect(&empty, kBandSize, &m_rectDrag, kBandSize);
        }
        // The band must exceed the limit: 10 pixels do nothing, 11 zoom. A plain click leaves an
        // empty band and so does nothing. Only the directions that the mode zooms are tested.
        const bool bWide = band.Width() > kMinZoomBand, bTall = band.Height() > kMinZoomBand;
        const bool bZoom = (m_nMouseMode == MODE_ZOOM_X && bWide) || (m_nMouseMode == MODE_ZOOM_Y && bTall) ||
                           (m_nMouseMode == MODE_ZOOM_RECT && bWide && bTall);
        m_rectDrag.SetRectEmpty();
        if (bZoom)
            ZoomToRect(pDC, band.TopLeft(), band.BottomRight());
    }
    m_rectDrag.SetRectEmpty();
}

// Not a pure query: a running drag is cancelled and its band erased first. The order of the tests
// decides overlaps, so a legend lying inside the plot area gives 2, not 3.
int CQORGraph::HitTest(CDC* pDC, CPoint point)
{
    if (!m_bMouseEnabled)
        return 0;
    if (m_bDragging) {
        m_bDragging = FALSE;
        if (IsZoomMode() && pDC) {
            const CRect empty(0, 0, 0, 0);
            pDC->DrawDragRect(&empty, kBandSize, &m_rectDrag, kBandSize);
        }
        m_rectDrag.SetRectEmpty();
    }
    if (m_Title.Visible && m_Title.TextRect.PtInRect(point))
        return 1;
    if (m_Legend.Visible && m_Legend.LegendRect.PtInRect(point))
        return 2;
    if (m_rectPlot.PtInRect(point))
        return 3;
    return 0;
}

void CQORGraph::ShowContextMenu(CWnd* pWnd, UINT nMenuId, CPoint point)
{
    if (!pWnd)
        return;
    pWnd->ClientToScreen(&point);
    CMenu menu;
    if (!menu.LoadMenu(nMenuId))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    // Climbs from child windows to the first window that is not a child, so the menu's commands go
    // to that window and not to the graph's host control.
    CWnd* pOwner = pWnd;
    while (pOwner && (pOwner->GetStyle() & WS_CHILD) && pOwner->GetParent())
        pOwner = pOwner->GetParent();
    pPopup->TrackPopupMenu(0, point.x, point.y, pOwner);
}

// A negative nMode keeps the current mode and only refreshes the display, provided it is a cursor
// mode.
void CQORGraph::SetMouseMode(CDC* pDC, int nMode)
{
    if (nMode >= 0)
        m_nMouseMode = nMode;
    else if (m_nMouseMode < 0)
        m_nMouseMode = MODE_CURSOR;
    // A pan by nothing serves as a buffered repaint.
    if (m_nMouseMode >= MODE_CURSOR && m_nMouseMode <= MODE_CURSOR_LOCK)
        Pan(pDC, 0, 0);
}

void CQORGraph::ZoomToRect(CDC* pDC, CPoint ptFrom, CPoint ptTo)
{
    if (!m_bInitialized)
        return;
    // Stores the unzoomed ranges if the history is empty, so it has to come before the axes
    // change; the second Push records the result.
    m_Zoom.Push(TRUE);
    PaintThroughBitmap(pDC, [&](CDC* pMemDC, CPoint offset) {
        CRect band(ptFrom, ptTo);
        // The axes are shifted to the bitmap's origin at this moment, so the band must shift too.
        // With the graph area at (20,30), a band from (100,80) to (200,150) becomes (80,50) to
        // (180,120).
        band.OffsetRect(offset);
        m_YAxis[0].ZoomToRect(pMemDC, band);
        m_XAxis.ZoomToRect(pMemDC, band);
    });
    m_Zoom.Push(FALSE);
    // The buffered frame kept the old layout; new ranges can need labels of another size, so
    // everything is laid out again.
    Paint(pDC);
}

// dx and dy are distances, so unlike the band in ZoomToRect they need no offset. The plot area
// keeps its place; only the ranges move.
void CQORGraph::Pan(CDC* pDC, int dx, int dy)
{
    if (!m_bInitialized)
        return;
    PaintThroughBitmap(pDC, [&](CDC* pMemDC, CPoint) {
        m_YAxis[0].Pan(pMemDC, dx, dy);
        m_XAxis.Pan(pMemDC, dx, dy);
    });
}

void CQORGraph::ZoomStep(CDC* pDC, BOOL bNext)
{
    if (bNext)
        m_Zoom.Next(TRUE);
    else
        m_Zoom.Previous(TRUE);
    Paint(pDC);
}

// Borrows the graph's own state for one Paint at another scale and puts it back afterwards.
// m_rectPlot is not among the restored values, so a Paint must come before the next buffered
// frame.
CRect CQORGraph::RenderScaled(CDC* pDC, const CMarginRect* pPage, double dScaleX, double dScaleY, COLORREF crBackground)
{
    if (!pPage || !pDC)
        return CRect(0, 0, 0, 0);
    m_bPrinting = TRUE;
    const CRect savedGraph = m_rectGraph;
    // The page's edges are scaled one by one: left 10 and right 110 at 2.5 give 25 and 275.
    m_rectGraph = CRect((int)(pPage->Left * dScaleX), (int)(pPage->Top * dScaleY),
                        (int)(pPage->Left * dScaleX + (pPage->Right - pPage->Left) * dScaleX),
                        (int)(pPage->Top * dScaleY + (pPage->Bottom - pPage->Top) * dScaleY));
    const CRect scaled = m_rectGraph;
    // The parts take a single factor, the vertical one; dScaleX affects only the width and
    // position of the area.
    m_XAxis.SetScale(dScaleY);
    m_YAxis[0].SetScale(dScaleY);
    m_Title.SetScale(dScaleY);
    m_Header.SetScale(dScaleY, TRUE);
    m_Footer.SetScale(dScaleY, TRUE);
    for (INT_PTR i = 0; i < m_Plots.GetSize(); ++i)
        m_Plots[i]->SetScale(dScaleY);
    const COLORREF crSavedBackground = m_crBackground;
    // 0xFFFFFFFF means that the current background stays.
    if (crBackground != 0xFFFFFFFF)
        SetBackgroundColor(crBackground);
    m_dScale = dScaleY;
    // The rendering keeps the tick spacing and the label format that the screen shows.
    struct SavedTicks {
        BOOL major, minor, base, unitsAuto;
    };
    CGraphAxis* axes[] = {&m_XAxis, &m_YAxis[0]};
    SavedTicks saved[2];
    for (int i = 0; i < 2; ++i) {
        CGraphAxis& a = *axes[i];
        saved[i] = {a.Ticks.AutoCalcMajor, a.Ticks.AutoCalcMinor, a.Ticks.AutoCalcBase, a.Units.UnitsAuto};
        a.Ticks.AutoCalcMajor = a.Ticks.AutoCalcMinor = a.Ticks.AutoCalcBase = FALSE;
        a.Units.UnitsAuto = FALSE;
    }
    // Show returns the previous visibility, which the second call hands back.
    const BOOL bButtons = m_ButtonBar.Show(FALSE);
    Paint(pDC);
    for (int i = 0; i < 2; ++i) {
        CGraphAxis& a = *axes[i];
        a.Ticks.AutoCalcMajor = saved[i].major;
        a.Ticks.AutoCalcMinor = saved[i].minor;
        a.Ticks.AutoCalcBase = saved[i].base;
        a.Units.UnitsAuto = saved[i].unitsAuto;
    }
    m_ButtonBar.Show(bButtons);
    m_XAxis.SetScale(1.0);
    m_YAxis[0].SetScale(1.0);
    m_Title.SetScale(1.0);
    m_Header.SetScale(1.0, FALSE);
    m_Footer.SetScale(1.0, FALSE);
    for (INT_PTR i = 0; i < m_Plots.GetSize(); ++i)
        m_Plots[i]->SetScale(1.0);
    // Goes through the setter so that the title, header, footer and axes get their colour back as
    // well.
    SetBackgroundColor(crSavedBackground);
    m_dScale = 1.0;
    m_rectGraph = savedGraph;
    m_bPrinting = FALSE;
    return scaled;
}

// The caller owns the bitmap, which must not hold a GDI object yet. It is deselected before the
// return so that the caller can select it elsewhere.
void CQORGraph::RenderToBitmap(CDC* pDC, CBitmap* pBitmap, const CRect* pSize)
{
    if (!m_bInitialized || !pDC || !pBitmap)
        return;
    const CRect saved = m_rectGraph;
    if (pSize)
        m_rectGraph = CRect(0, 0, pSize->Width(), pSize->Height());
    if (pBitmap->CreateCompatibleBitmap(pDC, m_rectGraph.Width(), m_rectGraph.Height())) {
        CDC memDC;
        memDC.CreateCompatibleDC(pDC);
        memDC.SetBkColor(m_crBackground);
        CBitmap* pOld = memDC.SelectObject(pBitmap);
        Paint(&memDC);
        memDC.SelectObject(pOld);
    }
    m_rectGraph = saved;
}

CRect CQORGraph::SetGraphRectWithButtons(CDC* pDC, CRect rect, BOOL bRepaint, int nSquare)
{
    if (!m_bInitialized)
        return CRect(0, 0, 0, 0);
    m_ButtonBar.CalcRect();
    if (m_ButtonBar.m_bBarVisible)
        rect.bottom -= m_ButtonBar.m_rectBar.Height();
    // Painting waits until the area has its final shape below.
    SetGraphRect(pDC, rect, FALSE);
    if (nSquare == 1) {
        // Makes the right and bottom coordinates equal, not width and height: 500 and 380 both
        // become 380. The area is square when left and top are equal too.
        const int n = std::min(m_rectGraph.right, m_rectGraph.bottom);
        m_rectGraph.right = n;
        m_rectGraph.bottom = n;
    }
    if (bRepaint)
        Paint(pDC);
    return m_rectGraph;
}
