// The graph control as a whole: its layout, the plot data hand-over, the buffered paint, rubber-band zooming with the
// zoom history, panning, scaled rendering, and the offered parts (header and footer, legend, cursor, mode buttons).
// Pictures of a live-style graph and of a zoomed one go into the build folder.

#include <cmath>
#include <memory>
#include <vector>

#include "GraphTestSupport.h"
#include "graph/DlgGraphOptions.h"

namespace {

using graph_test::Canvas;

// Exercises CQORGraph and its parts by drawing on canvases and reading back rectangles, axis
// limits and pixels. Most tests of the whole graph call Build for the layout, Series for the data
// and Paint to settle the plot rectangle, and only then send mouse calls or zoom steps, since the
// drag points are taken from that rectangle. The zoom history, legend, cursor and button bar are
// also tested on their own, with local axes and plots. The plots refer to the caller's arrays, so
// the fixture keeps the series in members until TearDown deletes the plots.
class GraphControlTest : public graph_test::GraphTest {
protected:
    // A graph started the way the live window starts it, sized to the rectangle.
    void Build(CDC* pDC, CRect rect)
    {
        // Must come first: before it, setting the rectangle and painting have no effect.
        m_graph.Initialize(nullptr, nullptr, 1);
        m_graph.AddPlot(1);
        // No file is read into this object, so loading from it gives the default properties.
        CIniFile never;
        m_graph.LoadProperties(&never);
        m_graph.m_Footer.Lines.Add(L"Graph");
        m_graph.m_XAxis.Label.DisplayedLabel = L"Time";
        m_graph.m_YAxis[0].Label.DisplayedLabel = L"Sensor Reading";
        // Done last, because the footer line just added takes its height from the rectangle left
        // for the graph.
        m_graph.SetGraphRect(pDC, rect, FALSE);
    }
    // n points of a slow sine around 20 against time from 1.7e9 s, 2 s apart, handed to plot 0.
    void Series(CDC* pDC, int n)
    {
        // Resizing may move the arrays, so after each call the plot has to be given the new
        // addresses, as is done below.
        m_x.resize(n);
        m_y.resize(n);
        for (int i = 0; i < n; ++i) {
            m_x[i] = 1.7e9 + 2.0 * i;
            m_y[i] = 20.0 + 4.0 * std::sin(i / 25.0) + 0.3 * std::sin(i * 1.7);
        }
        m_graph.RemovePlotData(-1);
        m_graph.SetPlotData(pDC, 0, 0, 0, m_x.data(), m_y.data(), n, FALSE);
        CGraphAxis& x = m_graph.m_XAxis;
        // Automatic units are switched off so that the time format 5 is not replaced by one chosen
        // from the limits.
        x.Units.UnitsAuto = FALSE;
        x.Units.UnitsFormat = 5;
        // The x axis is fixed to the first and last time. RangeSet is set by hand, since an axis
        // without a range would take its defaults at the next automatic scaling.
        x.AxisAutoScaleMin = x.AxisAutoScaleMax = FALSE;
        x.AxisMinimum = m_x.front();
        x.AxisMaximum = m_x.back();
        x.RangeSet = TRUE;
        x.Center.CenterGraph = FALSE;
    }
    void TearDown() override
    {
        // The plots are deleted while the graph and the arrays they refer to still exist.
        m_graph.DeleteAllPlots();
        GraphTest::TearDown();
    }
    CQORGraph m_graph;
    std::vector<double> m_x, m_y;
};

TEST_F(GraphControlTest, BeforeInitialize_NothingHappens)
{
    Canvas canvas(100, 100);
    EXPECT_EQ(graph_test::R(CRect(0, 0, 0, 0)),
              graph_test::R(m_graph.SetGraphRect(canvas.dc(), CRect(0, 0, 100, 100), TRUE)));
    m_graph.Paint(canvas.dc());
    m_graph.PaintBuffered(canvas.dc());
    // The canvas is still white in the middle, so neither paint has drawn there.
    EXPECT_EQ(0xFFFFFFu, canvas.Pixel(50, 50));
}

TEST_F(GraphControlTest, Layout_MarginsOnly)
{
    Canvas canvas(260, 220);
    m_graph.Initialize(nullptr, nullptr, 1);
    m_graph.m_Header.Visible = FALSE;
    m_graph.m_Footer.Visible = FALSE;
    m_graph.m_Title.Visible = FALSE;
    // Both axes are hidden and given no space, so only the graph's margins stand between its
    // rectangle and the plot area.
    for (CGraphAxis* a : {&m_graph.m_XAxis, &m_graph.m_YAxis[0]}) {
        a->AxisVisible = FALSE;
        a->AxisSpace = 0;
        a->Units.UnitsAuto = FALSE;
        a->Units.UnitsFormat = 7; // no tick labels, so no label extents
    }
    // With header and footer hidden, the whole rectangle is left to the graph.
    EXPECT_EQ(graph_test::R(CRect(0, 0, 240, 200)),
              graph_test::R(m_graph.SetGraphRect(canvas.dc(), CRect(0, 0, 240, 200), FALSE)));
    m_graph.Paint(canvas.dc());
    // Of 240 x 200, the margins take 15 pixels on the left, 1 at the top and 10 at the bottom, and
    // none on the right.
    EXPECT_EQ(graph_test::R(CRect(15, 1, 240, 190)), graph_test::R(m_graph.m_rectPlot));
    // The frame runs round the plot area in the frame colour.
    EXPECT_EQ(0u, canvas.Pixel(15, 100));
    EXPECT_EQ(0u, canvas.Pixel(100, 1));
    EXPECT_EQ(0u, canvas.Pixel(100, 190));
}

TEST_F(GraphControlTest, GraphRect_LessHeaderAndFooter)
{
    Canvas canvas(260, 320);
    m_graph.Initialize(nullptr, nullptr, 1);
    // The line break makes two lines, "A" and an empty one, so the header is twice as high as the
    // one-line footer.
    m_graph.m_Header.SetText(L"A\r\n");
    m_graph.m_Footer.Lines.Add(L"Graph");
    const CRect r = m_graph.SetGraphRect(canvas.dc(), CRect(0, 0, 240, 300), FALSE);
    const int lineHeight = m_graph.m_Footer.Height;
    EXPECT_GT(lineHeight, 0);
    EXPECT_EQ(2 * lineHeight, m_graph.m_Header.Height); // the empty line is measured as a blank
    // The header's height goes from the top and the footer's from the bottom; the full width
    // stays.
    EXPECT_EQ(graph_test::R(CRect(0, 2 * lineHeight, 240, 300 - lineHeight)), graph_test::R(r));
    EXPECT_EQ(graph_test::R(CRect(0, 300 - lineHeight, 240, 300)), graph_test::R(m_graph.m_Footer.BlockRect));
}

TEST_F(GraphControlTest, HeaderMargins_InInchesAt96)
{
    Canvas canvas(100, 100);
    CGraphHeaderFooter block;
    block.SetKind(CGraphHeaderFooter::KIND_HEADER);
    // 0.1 inch is 9.6 pixels at 96 per inch, so top and bottom come to 19.2 together.
    block.Margins.Top = block.Margins.Bottom = 0.1;
    EXPECT_EQ(20, (int)block.CalcLayout(canvas.dc(), CRect(0, 0, 100, 100))); // ceil(19.2), no lines
    // A hidden block takes no height, whatever its margins are.
    block.Visible = FALSE;
    EXPECT_EQ(0, (int)block.CalcLayout(canvas.dc(), CRect(0, 0, 100, 100)));
}

TEST_F(GraphControlTest, PlotData_OutOfRangeIgnored_BufferedPaintFixesAxes)
{
    Canvas canvas(250, 300);
    Build(canvas.dc(), CRect(0, 0, 248, 280));
    const double x[] = {1, 2}, y[] = {3, 4};
    // Plot numbers 1 and -1 are out of range for this graph, and plot 0 must stay without data.
    m_graph.SetPlotData(canvas.dc(), 1, 0, 0, x, y, 2, FALSE);
    m_graph.SetPlotData(canvas.dc(), -1, 0, 0, x, y, 2, FALSE);
    EXPECT_FALSE(m_graph.m_Plots[0]->HasData);
    m_graph.SetPlotData(canvas.dc(), 0, 0, 0, x, y, 2, FALSE);
    m_graph.SetPlotData(canvas.dc(), 0, 0, 0, x, y, 0, FALSE); // keeps the data
    EXPECT_EQ(2, m_graph.m_Plots[0]->GetCount());
    // Plot number -1 is accepted here, unlike in SetPlotData, and clears plot 0 as well.
    m_graph.RemovePlotData(-1);
    EXPECT_FALSE(m_graph.m_Plots[0]->HasData);
    m_graph.Paint(canvas.dc());
    m_graph.PaintBuffered(canvas.dc());
    // After the buffered paint the axes have fixed sizes: 10 for the x label, 55 for the y label,
    // and no tick zone on x.
    EXPECT_EQ(10, m_graph.m_XAxis.Label.AxisThickness);
    EXPECT_EQ(0, m_graph.m_XAxis.Units.TickZone);
    EXPECT_FALSE(m_graph.m_XAxis.Label.LabelAddUnitsString);
    EXPECT_EQ(55, m_graph.m_YAxis[0].Label.AxisThickness);
}

TEST_F(GraphControlTest, RubberBandZoom_TenPixelsIsNotEnough_HistoryStepsBack)
{
    Canvas canvas(250, 300);
    Build(canvas.dc(), CRect(0, 0, 248, 280));
    Series(canvas.dc(), 300);
    // The plot rectangle read next is the one this paint leaves behind.
    m_graph.Paint(canvas.dc());
    const CRect plot = m_graph.m_rectPlot;
    const double x0 = m_graph.m_XAxis.AxisMinimum, x1 = m_graph.m_XAxis.AxisMaximum;
    m_graph.m_nMouseMode = CQORGraph::MODE_ZOOM_X;
    const CPoint a(plot.left + 20, plot.top + 20);
    ASSERT_TRUE(m_graph.OnButtonDown(canvas.dc(), a));
    // The drag is 10 pixels wide, just at the limit that must not yet count as a zoom.
    m_graph.OnMouseMove(canvas.dc(), a + CSize(10, 5));
    m_graph.OnButtonUp(canvas.dc());
    EXPECT_DOUBLE_EQ(x1, m_graph.m_XAxis.AxisMaximum); // 10 pixels: no zoom
    // -1 means that the history holds no current level.
    EXPECT_EQ(-1, m_graph.m_Zoom.m_nCurrentZoom);

    // The history must know its two axes before it can record limits or put them back.
    m_graph.m_Zoom.Bind(&m_graph.m_XAxis, &m_graph.m_YAxis[0]);
    m_graph.m_nMouseMode = CQORGraph::MODE_ZOOM_RECT;
    ASSERT_TRUE(m_graph.OnButtonDown(canvas.dc(), a));
    // Dragging from near the top left corner to the middle picks a part of both ranges, well over
    // the smallest size.
    m_graph.OnMouseMove(canvas.dc(), CPoint(plot.left + plot.Width() / 2, plot.top + plot.Height() / 2));
    m_graph.OnButtonUp(canvas.dc());
    // One zoom makes two levels: 0 with the limits before it and 1 with those after it, which is
    // the current one.
    ASSERT_EQ(2, m_graph.m_Zoom.GetDepth());
    EXPECT_EQ(1, m_graph.m_Zoom.m_nCurrentZoom);
    EXPECT_GT(m_graph.m_XAxis.AxisMinimum, x0);
    EXPECT_LT(m_graph.m_XAxis.AxisMaximum, x1);
    // Clipping left by the earlier drawing would cut the picture, so it is lifted before the full
    // paint.
    canvas.ResetClip();
    m_graph.PaintBuffered(canvas.dc());
    canvas.Save("Graph_Zoomed_240");

    m_graph.ZoomStep(canvas.dc(), FALSE); // back to the limits before the zoom
    EXPECT_DOUBLE_EQ(x0, m_graph.m_XAxis.AxisMinimum);
    EXPECT_DOUBLE_EQ(x1, m_graph.m_XAxis.AxisMaximum);
    EXPECT_EQ(0, m_graph.m_Zoom.m_nCurrentZoom);
    // Stepping forward applies level 1 again, as stepping back has not removed it.
    m_graph.ZoomStep(canvas.dc(), TRUE);
    EXPECT_EQ(1, m_graph.m_Zoom.m_nCurrentZoom);
    EXPECT_GT(m_graph.m_XAxis.AxisMinimum, x0);
}

TEST_F(GraphControlTest, ZoomHistory_ZoomAfterStepBackReplacesTheTop)
{
    CGraphAxis x, y;
    CGraphPlotArray plots;
    CRect r(0, 0, 100, 100);
    // These axes have no graph around them and share a local rectangle and an empty plot array,
    // which is enough for keeping limits.
    x.Initialize(0, &plots, &r, L"x", FALSE);
    y.Initialize(0, &plots, &r, L"y", TRUE);
    CGraphZoom zoom;
    EXPECT_EQ(-1, zoom.Push(TRUE)); // not bound
    zoom.Bind(&x, &y);
    // Zooms the way the graph does: the first Push records the limits before the change, the
    // second those after it. The result is the index of the new level.
    auto zoomTo = [&](double a, double b) {
        zoom.Push(TRUE);
        x.SetRange(a, b);
        return zoom.Push(FALSE);
    };
    x.SetRange(0, 100);
    y.SetRange(0, 1);
    EXPECT_EQ(1, zoomTo(10, 90));
    // The limits before this zoom are already on level 1, so only one level is added: 0 holds 0 to
    // 100, 1 holds 10 to 90 and 2 holds 20 to 80.
    EXPECT_EQ(2, zoomTo(20, 80));
    EXPECT_TRUE(zoom.Previous(TRUE));
    // After stepping back to level 1, the new zoom overwrites level 2, so the depth stays at 3 and
    // 20 to 80 is gone.
    EXPECT_EQ(2, zoomTo(30, 40));
    EXPECT_EQ(3, zoom.GetDepth());
    EXPECT_DOUBLE_EQ(30, zoom.GetLevel(2).X.Minimum);
    EXPECT_TRUE(zoom.Next(TRUE)); // on the last level: applied again
    EXPECT_DOUBLE_EQ(30, x.AxisMinimum);
    // Three levels have the indices 0 to 2, so 3 is refused.
    EXPECT_FALSE(zoom.Apply(3));
    // Three steps back from level 2 are one more than there are levels below it; the last must
    // stay on level 0.
    zoom.Previous(TRUE);
    zoom.Previous(TRUE);
    zoom.Previous(TRUE);
    EXPECT_EQ(0, zoom.m_nCurrentZoom);
    EXPECT_DOUBLE_EQ(0, x.AxisMinimum);
}

TEST_F(GraphControlTest, PanX_VerticalDragMovesNothing_LeavingEndsTheDrag)
{
    Canvas canvas(250, 300);
    Build(canvas.dc(), CRect(0, 0, 248, 280));
    Series(canvas.dc(), 50);
    m_graph.Paint(canvas.dc());
    const CRect plot = m_graph.m_rectPlot;
    m_graph.m_nMouseMode = CQORGraph::MODE_PAN_X;
    const CPoint a(plot.left + 30, plot.top + 30);
    const double x0 = m_graph.m_XAxis.AxisMinimum;
    m_graph.OnButtonDown(canvas.dc(), a);
    m_graph.OnMouseMove(canvas.dc(), a + CSize(0, 20));
    // The drag point stays at the start, since in this mode only sideways movement counts.
    EXPECT_EQ(a, m_graph.m_ptDrag);
    EXPECT_DOUBLE_EQ(x0, m_graph.m_XAxis.AxisMinimum);
    m_graph.OnMouseMove(canvas.dc(), a + CSize(-10, 0));
    EXPECT_GT(m_graph.m_XAxis.AxisMinimum, x0); // dragging left shows later times
    // The point is 5 pixels to the right of the plot area, which ends the drag without a
    // button-up.
    EXPECT_FALSE(m_graph.OnMouseMove(canvas.dc(), CPoint(plot.right + 5, plot.top + 5)));
    EXPECT_FALSE(m_graph.m_bDragging);
    // A mode number below the valid ones is ignored and the present mode stays.
    m_graph.SetMouseMode(canvas.dc(), -1);
    EXPECT_EQ(CQORGraph::MODE_PAN_X, m_graph.m_nMouseMode);
}

TEST_F(GraphControlTest, RenderScaled_NullPageChangesNothing_ScaleRestored)
{
    Canvas canvas(250, 300);
    Build(canvas.dc(), CRect(0, 0, 248, 280));
    // Without a page there is nothing to lay out, so an empty rectangle comes back.
    EXPECT_EQ(graph_test::R(CRect(0, 0, 0, 0)),
              graph_test::R(m_graph.RenderScaled(canvas.dc(), nullptr, 2, 2, 0xFFFFFFFF)));
    Canvas big(500, 600);
    CMarginRect page;
    page.Right = 240;
    page.Bottom = 280;
    // The page of 240 x 280 at a scale of 2 covers 480 x 560.
    EXPECT_EQ(graph_test::R(CRect(0, 0, 480, 560)),
              graph_test::R(m_graph.RenderScaled(big.dc(), &page, 2.0, 2.0, 0x00FFFF)));
    // Scale, background, printing flag and graph rectangle are changed only for the scaled
    // drawing; the screen graph must find its own values again.
    EXPECT_EQ(1.0, m_graph.m_XAxis.Scale);
    EXPECT_EQ(0xFFFFFFu, m_graph.m_crBackground);
    EXPECT_FALSE(m_graph.m_bPrinting);
    EXPECT_EQ(graph_test::R(CRect(0, 0, 248, 280 - m_graph.m_Footer.Height)), graph_test::R(m_graph.m_rectGraph));
}

TEST_F(GraphControlTest, Legend_SizeAndPlace)
{
    Canvas canvas(200, 100);
    CGraphPlotArray plots;
    CGraphPlot a, b;
    plots.Add(&a);
    plots.Add(&b);
    const double v[] = {1, 2};
    // Only the first plot gets data, so the legend has one row although its PlotCount is 2.
    a.SetData(v, v, 2);
    a.Label.Name = L"A";
    CRect anchor(0, 0, 200, 100);
    CGraphLegend legend;
    legend.PlotCount = 2;
    legend.SetLinks(&anchor, &anchor, &plots);
    const CSize s = legend.ComputeSize(canvas.dc());
    const CSize text = canvas.dc()->GetTextExtent(CString(L" A"));
    // The width is the text, 12 for the line sample and 3 on each side; the height is one text
    // line and 3 above and below.
    EXPECT_EQ(CSize(text.cx + 12 + 6, text.cy + 6), s); // a plot without data gets no row; sample 2 x 6
    const CPoint start = legend.ComputePosition();
    // The legend sits in the bottom right corner of its anchor, 5 pixels in from both edges.
    EXPECT_EQ(200 - s.cx - 5, legend.LegendRect.left);
    EXPECT_EQ(100 - s.cy - 5, legend.LegendRect.top);
    EXPECT_EQ(CPoint(legend.LegendRect.left + 3, legend.LegendRect.top + 3), start);
    // A point inside gives 0 and one outside gives -1, so 0 must not be taken for a miss.
    EXPECT_EQ(0, legend.HitTest(legend.LegendRect.left + 1, legend.LegendRect.top + 1));
    EXPECT_EQ(-1, legend.HitTest(0, 0));
}

TEST_F(GraphControlTest, Cursor_TextPlaceAndSnap)
{
    CGraphCursor cursor;
    cursor.CursorPixel = CPoint(100, 50);
    cursor.CursorTextLocation = 7;
    UINT align = 0;
    // At location 7 the text lies right of and below the cursor: 100 + 6 and 50 + 3 give its
    // corner, and the text size of 40 x 12 gives the rest.
    EXPECT_EQ(graph_test::R(CRect(106, 53, 146, 65)), graph_test::R(cursor.TextRect(CSize(40, 12), &align)));
    // An unknown text type gives no text, and asking for the text also puts the type back to 0.
    cursor.CursorTextType = 9;
    EXPECT_EQ(CString(), cursor.CursorText());
    EXPECT_EQ(0, cursor.CursorTextType);

    // Two plots whose nearest drawn points are equally far: the lower plot number wins.
    Canvas canvas(120, 120);
    CRect r(10, 10, 110, 110);
    CGraphPlotArray plots;
    CGraphPlot p0, p1;
    // One unit is 10 pixels, and y grows upward, so (4, 6) is drawn at pixel (50, 50) and (6, 4)
    // at (70, 70). The cursor at (60, 60) is equally far from both.
    const double x0[] = {4}, y0[] = {6}, x1[] = {6}, y1[] = {4};
    for (CGraphPlot* p : {&p0, &p1}) {
        p->PlotRect = &r;
        p->SetRanges(0, 10, 0, 10);
        plots.Add(p);
    }
    p0.SetData(x0, y0, 1);
    p1.SetData(x1, y1, 1);
    // The plots are drawn before the cursor moves, since snapping looks for the nearest drawn
    // point.
    p0.Draw(canvas.dc());
    p1.Draw(canvas.dc());
    CGraphAxis x, y;
    x.Initialize(0, &plots, &r, L"x", FALSE);
    y.Initialize(0, &plots, &r, L"y", TRUE);
    x.SetRange(0, 10);
    y.SetRange(0, 10);
    CGraphAxisArray ys;
    ys.Add(&y);
    cursor.Init(&r, &plots, &x, &ys);
    cursor.PlotCount = 2;
    cursor.SetMode(8);
    cursor.MoveTo(60, 60);
    EXPECT_EQ(0, cursor.GetSnapPlotNumber());
    EXPECT_DOUBLE_EQ(4, cursor.CursorX);
    // The reverse way: value 5 on both axes is 50 pixels into the rectangle that starts at 10,
    // which gives 60.
    cursor.CursorPixel = cursor.DataToPixel(5, 5);
    EXPECT_EQ(CPoint(60, 60), cursor.CursorPixel);
}

TEST_F(GraphControlTest, ModeButtons_StatesAndBitmaps)
{
    // Mode 5 belongs to the zoom button alone; the cursor button shows 142 in that mode and 141 in
    // its own mode 7.
    EXPECT_EQ(148u, CStaticGraphCntrl::BitmapIdFor(CStaticGraphCntrl::KIND_ZOOM, 5));
    EXPECT_EQ(142u, CStaticGraphCntrl::BitmapIdFor(CStaticGraphCntrl::KIND_CURSOR, 5));
    EXPECT_EQ(144u, CStaticGraphCntrl::BitmapIdFor(CStaticGraphCntrl::KIND_PAN, 5));
    EXPECT_EQ(141u, CStaticGraphCntrl::BitmapIdFor(CStaticGraphCntrl::KIND_CURSOR, 7));
    // 110 is not one of the button kinds, so there is no bitmap for it.
    EXPECT_EQ(0u, CStaticGraphCntrl::BitmapIdFor(110, 7));
    CGraphButtonBar bar;
    Canvas canvas(40, 40);
    bar.Draw(canvas.dc());                                    // before Create: nothing
    bar.m_btnCursor.m_nKind = CStaticGraphCntrl::KIND_CURSOR; // as Create sets them
    bar.m_btnPan.m_nKind = CStaticGraphCntrl::KIND_PAN;
    bar.m_btnZoom.m_nKind = CStaticGraphCntrl::KIND_ZOOM;
    // The states can be set before the buttons have windows; only the button whose mode it is
    // takes the number, the others get 0.
    bar.SetMode(5);
    EXPECT_EQ(5, bar.m_btnZoom.m_nState);
    EXPECT_EQ(0, bar.m_btnCursor.m_nState);
    EXPECT_EQ(0, bar.m_btnPan.m_nState);
}

TEST_F(GraphControlTest, Picture_LiveStyleGraph_BothScreens)
{
    for (int screen : {240, 480}) {
        // Held until the end of this pass, so the graph is built, measured and painted while the
        // tall screen is in force.
        std::unique_ptr<graph_test::TallScreen> tall;
        if (screen == 480)
            tall = std::make_unique<graph_test::TallScreen>();
        CQORGraph g;
        g.Initialize(nullptr, nullptr, 1);
        g.AddPlot(1);
        CIniFile never;
        g.LoadProperties(&never);
        g.m_Footer.Lines.Add(L"Graph");
        g.m_XAxis.Label.DisplayedLabel = L"Time";
        g.m_YAxis[0].SetLabelText(L"Sensor Reading", L"kPa");
        // A 3:4 screen less 60 pixels: 260 for the width 240 and 580 for 480.
        const int cy = screen * 4 / 3 - 60;
        Canvas canvas(screen, cy);
        // The rectangle is 8 pixels wider than the canvas, so the graph's right edge is cut off in
        // the picture.
        g.SetGraphRect(canvas.dc(), CRect(0, 0, screen + 8, cy - 20), FALSE);
        std::vector<double> x(400), y(400);
        for (int i = 0; i < 400; ++i) {
            x[i] = 1.7e9 + 2.0 * i;
            y[i] = 120.0 + 8.0 * std::sin(i / 40.0) + 0.002 * i * i / 10.0;
        }
        g.SetPlotData(canvas.dc(), 0, 0, 0, x.data(), y.data(), 400, FALSE);
        graph_test::FixTimeAxis(g, x.front(), x.back());
        g.Paint(canvas.dc());
        canvas.ResetClip();
        g.PaintBuffered(canvas.dc());
        canvas.Save(screen == 240 ? "Graph_Live_240x320" : "Graph_Live_480x640");
        // This graph is local, so the fixture's TearDown does not reach its plots.
        g.DeleteAllPlots();
    }
}

} // namespace

namespace {

// A window that keeps the mode-button messages it receives.
class CButtonHost : public CDialog {
public:
    // The settings dialog's template only serves to create a real parent window; its own class and
    // handlers are not involved.
    CButtonHost() : CDialog(CDlgGraphOptions::IDD) {}
    std::vector<std::pair<WPARAM, LPARAM>> received;

protected:
    afx_msg LRESULT OnModeButton(WPARAM wParam, LPARAM lParam)
    {
        // Keeps both parameters in order of arrival, so a test can check the number of messages as
        // well as their content.
        received.emplace_back(wParam, lParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Without this entry the message would go to CDialog, and received would stay empty.
BEGIN_MESSAGE_MAP(CButtonHost, CDialog)
ON_MESSAGE(WM_GRAPH_MODE_BUTTON, &CButtonHost::OnModeButton)
END_MESSAGE_MAP()

TEST_F(GraphControlTest, ModeButtons_CreatedTappedAndDrawn)
{
    // The same steps with a notify number and with -1, which must keep the bar from telling its
    // parent anything.
    for (int notify : {1, -1}) {
        CButtonHost host;
        ASSERT_TRUE(host.Create(CDlgGraphOptions::IDD, nullptr));
        CRect hostRect(0, 0, 200, 100);
        CGraphButtonBar bar;
        bar.Create(&host, &hostRect, notify);
        ASSERT_TRUE(bar.m_btnPan.m_hWnd != nullptr);
        bar.Reposition();
        // The bar stands in the bottom left corner of the host: 54 wide for three buttons and 16
        // high, so its top is at 100 - 16 = 84.
        EXPECT_EQ(graph_test::R(CRect(0, 84, 54, 100)), graph_test::R(bar.m_rectBar));
        bar.SetMode(7);
        EXPECT_EQ(7, bar.m_btnCursor.m_nState);
        Canvas canvas(200, 100);
        bar.Draw(canvas.dc());
        // Pixel (9, 92) is the middle of the first button, 18 wide and 16 high. A COLORREF has
        // blue in its highest byte, so 0xA00000 is dark blue.
        EXPECT_EQ(0xA00000u, canvas.Pixel(9, 84 + 8)); // the cursor's cross in the "on" colour (navy)
        EXPECT_TRUE(platform::test::Tap(&bar.m_btnPan, 5, 5));
        // Lets waiting messages be delivered before the host's list is examined.
        platform::test::Run(0);
        if (notify >= 0) {
            ASSERT_EQ(1u, host.received.size());
            // The first parameter is 1, the number given to Create as notify.
            EXPECT_EQ(1u, host.received[0].first);
            EXPECT_EQ(106, (int)host.received[0].second);
        } else {
            EXPECT_TRUE(host.received.empty());
        }
        host.DestroyWindow();
    }
}

} // namespace
