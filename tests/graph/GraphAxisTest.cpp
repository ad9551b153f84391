// One graph axis: its range and automatic scaling (data, centre, the widening factor on negative ranges), the value
// formats, the fixed line, the plot bindings and the layout sizes.

#include <vector>

#include "GraphTestSupport.h"
#include "persist/IniFile.h"

namespace {

using graph_test::Canvas;

// A y axis with one bound plot over a plot rectangle, started from the property defaults.
class GraphAxisTest : public graph_test::GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        m_plots.Add(&m_plot);
        m_plot.PlotRect = &m_rect;
        // The axis is given pointers to the array and the rectangle, which is why both are
        // members; a later change of m_rect is seen by the axis.
        m_axis.Initialize(0, &m_plots, &m_rect, L"y", TRUE);
        CIniFile ini;
        // Nothing was read into the ini object, so each property takes its default.
        m_axis.LoadProperties(&ini, L"Graph");
        m_axis.PlotCount = 1;
        // Attaching makes the axis pass its range on to the plot and take the plot's data into
        // account when it scales.
        m_axis.AttachPlot(0);
    }
    // Gives the plot the values at x = 0, 1, 2 and so on. The plot works on the vectors' own
    // memory, so they are members, and SetData must follow every change because the vectors may
    // have moved.
    void Data(std::vector<double> y)
    {
        m_y = std::move(y);
        m_x.assign(m_y.size(), 0.0);
        for (size_t i = 0; i < m_x.size(); ++i)
            m_x[i] = (double)i;
        m_plot.SetData(m_x.data(), m_y.data(), (int)m_y.size());
    }
    CRect m_rect{10, 10, 210, 110};
    CGraphPlot m_plot;
    CGraphPlotArray m_plots;
    CGraphAxis m_axis;
    std::vector<double> m_x, m_y;
};

TEST_F(GraphAxisTest, SetRange_RefusesEmptyAndReversed)
{
    m_axis.SetRange(5, 5);
    m_axis.SetRange(5, 4);
    EXPECT_FALSE(m_axis.RangeSet);
    m_axis.SetRange(-1, 3);
    EXPECT_TRUE(m_axis.RangeSet);
    // An accepted range also reaches the attached plot.
    EXPECT_DOUBLE_EQ(3.0, m_plot.YMax);
}

TEST_F(GraphAxisTest, AutoScale_FirstAppliesDefaults_ThenFollowsData)
{
    Data({10, 12, 20, 15});
    m_axis.AutoScale();
    // With no range set yet, the first call only puts the default -10 to 10 in place and leaves
    // the data aside.
    EXPECT_DOUBLE_EQ(-10.0, m_axis.AxisMinimum);
    EXPECT_DOUBLE_EQ(10.0, m_axis.AxisMaximum);
    m_axis.AutoScale();
    // The data run from 10 to 20; 5 % of that span, 0.5, is added at each end.
    EXPECT_DOUBLE_EQ(9.5, m_axis.AxisMinimum);
    EXPECT_DOUBLE_EQ(20.5, m_axis.AxisMaximum);
    // An end that is not automatic keeps its value, here 30, while the other may still follow the
    // data.
    m_axis.AxisAutoScaleMax = FALSE;
    m_axis.AxisMaximum = 30;
    m_axis.AutoScale();
    EXPECT_DOUBLE_EQ(30.0, m_axis.AxisMaximum);
}

TEST_F(GraphAxisTest, AutoScale_Centred)
{
    Data({10, 20});
    // Sets a range first, so that AutoScale goes straight to the data instead of applying the
    // defaults.
    m_axis.SetRange(-10, 10);
    m_axis.Center.CenterGraph = TRUE;
    m_axis.Center.CenterPoint = 0;
    m_axis.AutoScale();
    // The value farthest from the centre 0 is 20; the axis reaches 25 to both sides, so the centre
    // stays in the middle.
    EXPECT_DOUBLE_EQ(-25.0, m_axis.AxisMinimum);
    EXPECT_DOUBLE_EQ(25.0, m_axis.AxisMaximum);
    EXPECT_DOUBLE_EQ(25.0, m_axis.Center.CenterRange);
}

TEST_F(GraphAxisTest, AutoScale_FactorWidensNegativeRangesOutward)
{
    struct Case {
        std::vector<double> data;
    } cases[] = {{{-20, -10}}, {{-5, 5}}, {{10, 20}}};
    for (const Case& c : cases) {
        Data(c.data);
        m_axis.SetRange(-1, 1);
        // Plain multiplication would move a negative maximum inward: -10 * 1.01 is -10.1, which
        // would cut off the point at -10.
        m_axis.AutoScaleFactor = 1.01;
        m_axis.AutoScale();
        // The data of each case are in rising order, so front and back are its minimum and
        // maximum.
        EXPECT_LT(m_axis.AxisMinimum, c.data.front()) << c.data.front();
        EXPECT_GT(m_axis.AxisMaximum, c.data.back()) << c.data.back();
    }
}

TEST_F(GraphAxisTest, AutoScale_WithoutPlots)
{
    m_axis.DetachPlot(0);
    // The plot is already detached, so a second call reports failure.
    EXPECT_FALSE(m_axis.DetachPlot(0));
    m_axis.SetRange(-10, 10);
    m_axis.AutoScale();
    // Without a plot there are no data to follow, and the former -10 to 10 is replaced by a fixed
    // range.
    EXPECT_DOUBLE_EQ(-1.1, m_axis.AxisMinimum);
    EXPECT_DOUBLE_EQ(1.1, m_axis.AxisMaximum);
}

TEST_F(GraphAxisTest, Formats_Table)
{
    Canvas canvas(50, 50);
    // Axis limits with the format and precision they must lead to, and a value written that way.
    // Format 0 is plain decimal, 1 is with an exponent; a narrow range such as 0 to 0.005 gets
    // more decimals.
    struct Case {
        double mn, mx;
        int format, precision;
        double v;
        const wchar_t* text;
    } cases[] = {
        {0, 100, 0, 1, 50, L"50.0"},
        {0, 0.005, 0, 6, 0.0025, L"0.002500"},
        {-20000, 20000, 1, 2, 20000, L"2.00e4"},
        {0.0001, 0.0005, 1, 2, 0.0003, L"3.00e-4"},
    };
    for (const Case& c : cases) {
        m_axis.AxisMinimum = c.mn;
        m_axis.AxisMaximum = c.mx;
        m_axis.MeasureUnits(canvas.dc());
        EXPECT_EQ(c.format, m_axis.Units.UnitsFormat) << c.mn << ".." << c.mx;
        EXPECT_EQ(c.precision, m_axis.Units.UnitsPrecision) << c.mn << ".." << c.mx;
        EXPECT_EQ(CString(c.text), m_axis.FormatValue(c.v));
    }
    m_axis.Units.UnitsFormat = 1;
    m_axis.Units.UnitsPrecision = 2;
    EXPECT_EQ(CString(L"0.00e0"), m_axis.FormatValue(0));
    EXPECT_EQ(CString(L"-2.00e-2"), m_axis.FormatValue(-0.02));
    m_axis.Units.UnitsFormat = 5;
    // CTime is built from local time and format 5 writes local time, so the result does not depend
    // on the time zone.
    const CTime t(2009, 3, 5, 14, 7, 9);
    EXPECT_EQ(CString(L"14:07:09"), m_axis.FormatValue((double)t.GetTime()));
    // A format number without a meaning yields an empty text.
    m_axis.Units.UnitsFormat = 7;
    EXPECT_EQ(CString(), m_axis.FormatValue(1));
    m_axis.Units.UnitsFormat = 0;
    m_axis.Units.UnitsPrecision = 0;
    m_axis.FormatValue(1);
    // FormatValue itself raises a precision of 0 to 1 and stores it.
    EXPECT_EQ(1, m_axis.Units.UnitsPrecision);
}

TEST_F(GraphAxisTest, FixedLine_OnlyStrictlyInside)
{
    for (double at : {0.0, 5.0, 10.0}) {
        // A new canvas for each location, so no line from the pass before is left on it.
        Canvas canvas(220, 120);
        m_axis.SetRange(0, 10);
        m_axis.FixedLineLocation = at;
        m_axis.DrawFixedLine(canvas.dc());
        // Value 5 lies halfway between 0 and 10, and halfway down the rectangle from 10 to 110 is
        // y = 60, the row of the pixel read below.
        const COLORREF expect = at == 5.0 ? 0xC0C0C0u : 0xFFFFFFu;
        EXPECT_EQ(expect, canvas.Pixel(100, 60)) << at;
    }
}

TEST_F(GraphAxisTest, Label_EmptyTakesNoSpace_UnitsAppended)
{
    Canvas canvas(50, 50);
    m_axis.Label.DisplayedLabel = L"";
    EXPECT_EQ(CSize(0, 0), m_axis.MeasureLabel(canvas.dc()));
    m_axis.SetLabelText(L"Sensor Reading", L"kPa");
    EXPECT_EQ(CString(L"Sensor Reading (kPa)"), m_axis.Label.DisplayedLabel);
    // With display type 0 the given text is dropped for the standard one, but the units are still
    // appended.
    m_axis.Label.LabelDisplayType = 0;
    m_axis.SetLabelText(L"ignored", L"kPa");
    EXPECT_EQ(CString(L"Axis Label (kPa)"), m_axis.Label.DisplayedLabel);
}

TEST_F(GraphAxisTest, ZoomAndPan_OnAnEmptyPlotAreaChangeNothing)
{
    Canvas canvas(50, 50);
    m_axis.SetRange(0, 10);
    CRect empty(0, 0, 0, 0);
    // The axis sees this through its pointer. With no width or height, pixels cannot be converted
    // to values, so both calls must leave the limits alone.
    m_rect = empty;
    m_axis.ZoomToRect(canvas.dc(), CRect(0, 0, 5, 5));
    m_axis.Pan(canvas.dc(), 3, 3);
    EXPECT_DOUBLE_EQ(0.0, m_axis.AxisMinimum);
    EXPECT_DOUBLE_EQ(10.0, m_axis.AxisMaximum);
}

} // namespace
