// One plot series: statistics, the pixel mapping of the first and last point, clipping at the plot area, gaps for
// values that are not numbers, the legend name and the property defaults.

#include <cmath>
#include <limits>
#include <vector>

#include "GraphTestSupport.h"
#include "persist/IniFile.h"

namespace {

using graph_test::Canvas;

const COLORREF kRed = 0x0000FF;

class GraphPlotTest : public graph_test::GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        m_plot.PlotRect = &m_rect;
        m_plot.Style.Color = kRed;
        m_plot.Style.PointStyle = 0;
    }
    CRect m_rect{10, 10, 110, 110};
    CGraphPlot m_plot;
};

TEST_F(GraphPlotTest, Statistics_And_CountZeroKeepsData)
{
    const double x[] = {1, 2, 3, 4};
    const double y[] = {10, 20, 10, 20};
    m_plot.SetData(x, y, 4);
    EXPECT_TRUE(m_plot.HasData);
    EXPECT_DOUBLE_EQ(10, m_plot.YDataMin);
    EXPECT_DOUBLE_EQ(20, m_plot.YDataMax);
    EXPECT_DOUBLE_EQ(15, m_plot.YDataMean);
    EXPECT_DOUBLE_EQ(5, m_plot.YDataStdDev);
    m_plot.SetData(x, y, 0);
    EXPECT_EQ(4, m_plot.GetCount());
    EXPECT_FALSE(m_plot.SetRanges(5, 5, 0, 10) == FALSE);
    EXPECT_FALSE(m_plot.XRangeSet);
    EXPECT_TRUE(m_plot.YRangeSet);
    double px = 1, py = 1;
    EXPECT_FALSE(m_plot.GetPoint(4, &px, &py));
    EXPECT_EQ(0.0, px);
}

TEST_F(GraphPlotTest, FirstAndLastPoint_OnTheEdges_ClippedOutside)
{
    Canvas canvas(130, 130);
    // From (0, 0) at the bottom left to (10, 10) at the top right, then far beyond the right edge.
    const double x[] = {0, 10, 20};
    const double y[] = {0, 10, 10};
    m_plot.SetData(x, y, 3);
    m_plot.SetRanges(0, 10, 0, 10);
    m_plot.Draw(canvas.dc());
    ASSERT_EQ(3, m_plot.PixelCache.GetSize());
    EXPECT_EQ(10, m_plot.PixelCache.PixelX[0]);
    EXPECT_EQ(110, m_plot.PixelCache.PixelY[0]);
    EXPECT_EQ(110, m_plot.PixelCache.PixelX[1]); // a value on XMax maps to the right edge and is inside
    EXPECT_EQ(10, m_plot.PixelCache.PixelY[1]);
    EXPECT_EQ(1, m_plot.PixelCache.Inside[1]);
    EXPECT_EQ(0, m_plot.PixelCache.Inside[2]);
    EXPECT_EQ(kRed, canvas.Pixel(11, 109)); // the diagonal starts at the bottom-left corner
    EXPECT_EQ(kRed, canvas.Pixel(60, 60));
    // The line beyond the right edge is cut by the plot rectangle.
    for (int px = 110; px < 130; ++px)
        EXPECT_EQ(0xFFFFFFu, canvas.Pixel(px, 10)) << px;
}

TEST_F(GraphPlotTest, ValuesOnOnePixel_GiveOneEntry_HalfGoesUp)
{
    const double x[] = {0, 0.001, 0.002, 5.0, 0.5};
    const double y[] = {0, 0, 0, 0, 0};
    m_plot.SetData(x, y, 5);
    m_plot.SetRanges(0, 100, 0, 10); // 1 pixel per unit
    Canvas canvas(130, 130);
    m_plot.Draw(canvas.dc());
    ASSERT_EQ(3, m_plot.PixelCache.GetSize());
    EXPECT_EQ(0, m_plot.PixelCache.Indices[0]);
    EXPECT_EQ(3, m_plot.PixelCache.Indices[1]);
    EXPECT_EQ(11, m_plot.PixelCache.PixelX[2]); // 0.5 goes up to pixel 1
}

TEST_F(GraphPlotTest, NotANumber_IsAGapNotASpike)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double x[] = {0, 2, 4, 6, 8, 10};
    const double y[] = {5, 5, nan, inf, 5, 5};
    m_plot.SetData(x, y, 6);
    EXPECT_DOUBLE_EQ(5, m_plot.YDataMax); // the statistics leave them out
    m_plot.SetRanges(0, 10, 0, 10);
    Canvas canvas(130, 130);
    m_plot.Draw(canvas.dc());
    EXPECT_EQ(kRed, canvas.Pixel(20, 60));
    EXPECT_EQ(0xFFFFFFu, canvas.Pixel(60, 60)); // no line across the gap
    EXPECT_EQ(kRed, canvas.Pixel(100, 60));
    for (int py = 10; py <= 110; ++py)
        EXPECT_EQ(0xFFFFFFu, canvas.Pixel(50, py)) << py; // and nothing runs up to an edge
}

// A dashed series: its pattern runs on from point to point, starts afresh after a gap, and each segment leaves out
// its end point, exactly as a move to the first point and a line to each further one through the same clip.
TEST_F(GraphPlotTest, DashedLine_PatternRunsOnAcrossPointsAndRestartsAfterAGap)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double x[] = {0, 1.3, 2.1, 2.9, 4, nan, 5, 6.5, 7, 8.2, 12};
    const double y[] = {1, 8, 7.5, 2, 9, 5, 3, 3.5, 9, 0.5, 4};
    m_plot.Style.LineStyle = 2;
    m_plot.SetData(x, y, 11);
    m_plot.SetRanges(0, 10, 0, 10);
    Canvas drawn(130, 130);
    m_plot.Draw(drawn.dc());

    Canvas expected(130, 130);
    CRgn clip;
    clip.CreateRectRgnIndirect(&m_rect);
    expected.dc()->SelectClipRgn(&clip);
    CPen dash(PS_DASH, 1, kRed);
    CPen* old = expected.dc()->SelectObject(&dash);
    bool move = true;
    int lines = 0;
    for (INT_PTR i = 0; i < m_plot.PixelCache.GetSize(); ++i) {
        const int px = m_plot.PixelCache.PixelX[i], py = m_plot.PixelCache.PixelY[i];
        if (std::isnan(x[m_plot.PixelCache.Indices[i]]) || std::isnan(y[m_plot.PixelCache.Indices[i]])) {
            move = true;
        } else if (move) {
            expected.dc()->MoveTo(px, py);
            move = false;
        } else {
            expected.dc()->LineTo(px, py);
            ++lines;
        }
    }
    expected.dc()->SelectObject(old);
    ASSERT_EQ(lines, 8);
    int differing = 0, red = 0;
    for (int py = 0; py < 130; ++py)
        for (int px = 0; px < 130; ++px) {
            differing += drawn.Pixel(px, py) != expected.Pixel(px, py);
            red += drawn.Pixel(px, py) == kRed;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(red, 200);
}

TEST_F(GraphPlotTest, Markers_OnlyInside)
{
    m_plot.Style.LineStyle = 0;
    m_plot.Style.PointStyle = 3;
    m_plot.Style.PointSize = 2;
    m_plot.Style.SolidPoint = 1;
    const double x[] = {5, 50};
    const double y[] = {5, 5};
    m_plot.SetData(x, y, 2);
    m_plot.SetRanges(0, 10, 0, 10);
    Canvas canvas(130, 130);
    m_plot.Draw(canvas.dc());
    EXPECT_EQ(kRed, canvas.Pixel(60, 60));
    EXPECT_EQ(0xFFFFFFu, canvas.Pixel(61, 55)); // no line
}

TEST_F(GraphPlotTest, SmallCircle_CoversItsTwoByTwoBox)
{
    // The load defaults give circles of half-size 1: a curve in a 2 x 2 box sets the box's four pixels (the box's
    // right and bottom edges lie outside, as for every figure).
    CGraphStyle style = m_plot.Style;
    style.PointStyle = 5;
    style.PointSize = 1;
    Canvas canvas(20, 20);
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(0x00FF00);
    CPen* pOldPen = canvas.dc()->SelectObject(&pen);
    CBrush* pOldBrush = canvas.dc()->SelectObject(&brush);
    CGraphPlot::DrawMarker(canvas.dc(), 10, 10, style);
    canvas.dc()->SelectObject(pOldPen);
    canvas.dc()->SelectObject(pOldBrush);
    for (int y = 7; y < 13; ++y)
        for (int x = 7; x < 13; ++x)
            EXPECT_EQ(x >= 9 && x <= 10 && y >= 9 && y <= 10 ? kRed : 0xFFFFFFu, canvas.Pixel(x, y)) << x << "," << y;
}

TEST(GraphPlotName, SetName_Cases)
{
    CGraphPlot p;
    const CTime t(2009, 3, 5, 14, 7, 0);
    p.SetName(L"Plot - 1", t);
    EXPECT_EQ(CString(L"Plot - 1 05-Mar-09"), p.Label.Name);
    p.Label.ShowTime = TRUE;
    p.SetName(L"Plot - 1", t);
    EXPECT_EQ(CString(L"Plot - 1 05-Mar-09 14:07"), p.Label.Name);
    p.Label.ShowTime = FALSE;
    p.Label.ShowDate = FALSE;
    p.SetName(L"a.b.c", t);
    EXPECT_EQ(CString(L"a.b"), p.Label.Name);
    p.SetName(L"timeplot2", t);
    EXPECT_EQ(CString(L"Axis B"), p.Label.Name);
    p.Label.NameType = 1;
    p.Label.CustomName = L"";
    p.Label.ShowDate = TRUE;
    p.Label.DateFormat = 4;
    p.SetName(L"x", t);
    EXPECT_EQ(CString(L"2009/03/05"), p.Label.Name);
    p.Label.NameType = 0;
    p.Label.DateFormat = 7;
    p.SetName(L"Sensor 1.reading", t);
    EXPECT_EQ(CString(L"Sensor 1 "), p.Label.Name);
}

TEST(GraphPlotProperties, LoadWithoutSection_GivesLoadDefaults)
{
    CIniFile ini;
    CGraphPlot p0, p3;
    p3.PlotIndex = 3;
    p0.LoadProperties(&ini, L"Graph");
    p3.LoadProperties(&ini, L"Graph");
    EXPECT_EQ(1, p0.Style.SolidPoint);
    EXPECT_EQ(1, p0.Style.PointSize);
    EXPECT_FALSE(p0.Label.ShowDate);
    EXPECT_EQ(0x0000FFu, p0.Style.Color);
    EXPECT_EQ(0x000000u, p3.Style.Color);
}

} // namespace
