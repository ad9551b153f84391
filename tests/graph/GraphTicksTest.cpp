// Tick spacing, nice numbers, tick positions, tick marks and dotted grid lines of one axis, pixel by pixel.

#include <cmath>
#include <limits>

#include "GraphTestSupport.h"

namespace {

using graph_test::Canvas;

// Ticks of one axis over a plot rectangle, with the range members the ticks read.
struct TicksFixture {
    CGraphAxisRange range;
    CRect plot;
    CGraphTicks ticks;
    CAxisCenterSettings center;
    TicksFixture(double mn, double mx, CRect r, BOOL isY) : plot(r)
    {
        range.AxisMinimum = mn;
        range.AxisMaximum = mx;
        range.RangeSet = TRUE;
        ticks.Initialize(&range, &plot, isY);
        center.CenterGraph = FALSE;
        ticks.Center = &center;
    }
};

TEST(GraphTicks, AutoSpacing_Table)
{
    struct Case {
        double mn, mx;
        int width, label;
        double major, minor;
    } cases[] = {
        {0, 100, 200, 30, 25.0, 12.5}, // n = 170 / 40 = 4, raw 25
        {0, 10, 200, 30, 2.5, 1.25},
        {0, 7, 200, 30, 2.0, 1.0},     // mantissa 17.5 sits on the mean of 15 and 20: not stepped back
        {0, 6.96, 200, 30, 1.5, 0.75}, // raw 1.74: stepped back to 15
        {0, 10, 20, 30, 10.0, 5.0},    // a label wider than the plot counts as one label
        {-20000, 20000, 200, 30, 10000.0, 5000.0},
    };
    for (const Case& c : cases) {
        TicksFixture f(c.mn, c.mx, CRect(0, 0, c.width, 100), FALSE);
        f.ticks.AutoSpacing(c.label);
        EXPECT_DOUBLE_EQ(c.major, f.ticks.TickSpacingMajor) << c.mn << ".." << c.mx << " in " << c.width;
        EXPECT_DOUBLE_EQ(c.minor, f.ticks.TickSpacingMinor) << c.mn << ".." << c.mx;
    }
}

TEST(GraphTicks, AutoSpacing_EmptyOrReversedRangeKeepsSpacing)
{
    for (double mx : {5.0, 4.0, std::numeric_limits<double>::quiet_NaN()}) {
        TicksFixture f(5.0, mx, CRect(0, 0, 200, 100), FALSE);
        f.ticks.AutoSpacing(30);
        EXPECT_DOUBLE_EQ(2.0, f.ticks.TickSpacingMajor);
        EXPECT_GT(f.ticks.TickSpacingMinor, 0.0);
    }
}

TEST(GraphTicks, NiceNumber_Table)
{
    CGraphTicks t;
    EXPECT_DOUBLE_EQ(25.0, t.NiceNumber(20.5));
    EXPECT_NEAR(0.005, t.NiceNumber(0.0042), 1e-15); // no 45 in the table
    EXPECT_DOUBLE_EQ(-3.0, t.NiceNumber(-3));
    EXPECT_DOUBLE_EQ(1.0, t.NiceNumber(0));
    EXPECT_EQ(0, CGraphTicks::Exponent(0));
    EXPECT_EQ(-3, CGraphTicks::Exponent(0.005));
    EXPECT_DOUBLE_EQ(3.0, CGraphTicks::RoundPixel(2.5));
    EXPECT_DOUBLE_EQ(2.0, CGraphTicks::RoundPixel(2.49));
}

TEST(GraphTicks, Positions_SymmetricRange)
{
    TicksFixture x(-1, 1, CRect(10, 20, 210, 120), FALSE);
    x.ticks.AutoCalcBase = TRUE;
    x.ticks.TickSpacingMajor = 0.5;
    x.ticks.TickSpacingMinor = 0.25;
    x.ticks.ComputePositions();
    ASSERT_EQ(5, x.ticks.MajorPositions.GetSize());
    const int expectX[] = {10, 60, 110, 160, 210};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expectX[i], x.ticks.MajorPositions[i]);
    EXPECT_DOUBLE_EQ(-1.0, x.ticks.FirstMajorValue);
    EXPECT_EQ(9, x.ticks.MinorPositions.GetSize());

    TicksFixture y(-1, 1, CRect(10, 20, 210, 120), TRUE);
    y.ticks.TickSpacingMajor = 0.5;
    y.ticks.ComputePositions();
    ASSERT_EQ(5, y.ticks.MajorPositions.GetSize());
    EXPECT_DOUBLE_EQ(1.0, y.ticks.FirstMajorValue);
    EXPECT_EQ(20, y.ticks.MajorPositions[0]);
    EXPECT_EQ(120, y.ticks.MajorPositions[4]);
}

TEST(GraphTicks, Positions_NeedAValidRangeAndSpacing)
{
    TicksFixture f(0, 10, CRect(0, 0, 100, 100), FALSE);
    f.range.RangeSet = FALSE;
    f.ticks.ComputePositions();
    EXPECT_EQ(0, f.ticks.MajorPositions.GetSize());
    f.range.RangeSet = TRUE;
    f.range.AxisMaximum = 0; // max not above min: nothing divides by zero, the positions stay
    f.ticks.ComputePositions();
    EXPECT_EQ(0, f.ticks.MajorPositions.GetSize());
    f.range.AxisMaximum = 10;
    f.ticks.TickSpacingMajor = 0; // a spacing of 0 would never advance
    f.ticks.TickSpacingMinor = -1;
    f.ticks.ComputePositions();
    EXPECT_EQ(0, f.ticks.MajorPositions.GetSize());
    EXPECT_EQ(0, f.ticks.MinorPositions.GetSize());
    f.ticks.TickSpacingMajor = 1e-9; // far below a pixel: bounded
    f.ticks.ComputePositions();
    EXPECT_EQ(CGraphTicks::kMaxPositions, f.ticks.MajorPositions.GetSize());
}

class GraphTicksPixels : public graph_test::GraphTest {};

TEST_F(GraphTicksPixels, GridLine_EveryFifthPixel_ScaledPattern)
{
    Canvas canvas(120, 120);
    TicksFixture f(0, 10, CRect(10, 10, 110, 110), FALSE);
    f.ticks.TickSpacingMajor = 5;
    f.ticks.ComputePositions(); // x = 10, 60, 110
    f.ticks.DrawGridLines(canvas.dc());
    for (int y = 10; y < 40; ++y)
        EXPECT_EQ((y - 10) % 5 == 0 ? 0x008000u : 0xFFFFFFu, canvas.Pixel(60, y)) << y;

    Canvas scaled(120, 120);
    f.ticks.SetScale(2.0); // two on, eight off
    f.ticks.DrawGridLines(scaled.dc());
    for (int y = 10; y < 40; ++y)
        EXPECT_EQ((y - 10) % 10 < 2 ? 0x008000u : 0xFFFFFFu, scaled.Pixel(60, y)) << y;
}

TEST_F(GraphTicksPixels, TickMarks_InsideBothEdges_PenWidthAtScale)
{
    Canvas canvas(120, 120);
    TicksFixture f(0, 10, CRect(10, 10, 110, 110), FALSE);
    f.ticks.TickSpacingMajor = 5;
    f.ticks.TickSpacingMinor = 100; // one minor tick at the start only
    f.ticks.ComputePositions();
    f.ticks.DrawTicks(canvas.dc());
    // Major ticks 5 pixels long from the bottom edge up and from the top edge down; none outside.
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(0u, canvas.Pixel(60, 110 - d));
        EXPECT_EQ(0u, canvas.Pixel(60, 10 + d));
    }
    EXPECT_EQ(0xFFFFFFu, canvas.Pixel(60, 105));
    EXPECT_EQ(0xFFFFFFu, canvas.Pixel(60, 111));
    EXPECT_EQ(0xFFFFFFu, canvas.Pixel(61, 108));

    Canvas wide(120, 120);
    f.ticks.SetScale(4.0); // pen 2 pixels, ticks 20 long
    f.ticks.DrawTicks(wide.dc());
    int nDark = 0;
    for (int x = 57; x <= 63; ++x)
        nDark += wide.Pixel(x, 100) == 0u;
    EXPECT_EQ(2, nDark);
}

} // namespace
