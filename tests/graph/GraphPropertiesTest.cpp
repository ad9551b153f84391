// The property sections of the graph and its parts through an INI file: the names of the sections, the defaults of
// a file without them, and a round trip of changed settings onto a second graph.

#include "GraphTestSupport.h"

namespace {

using graph_test::TempIni;

// Writes graph settings to a temporary INI file and checks both the stored text and what a load
// makes of it. Each test owns its file through TempIni, and the graph tests start from the same
// one-plot graph made by Build and delete its plots before the graph goes out of scope. Saving is
// checked key by key, loading against an empty file for the defaults, and the two together by
// carrying changed settings from one graph to another. The zoom test needs no graph: it binds two
// bare axes to a zoom stack and reloads the stack into an unbound one.
class GraphPropertiesTest : public graph_test::GraphTest {
protected:
    // The single AddPlot supplies the series that the tests reach as m_Plots[0] and that is saved
    // under Graph.Plot0; without it those index accesses would have no element.
    static void Build(CQORGraph& g)
    {
        g.Initialize(nullptr, nullptr, 1);
        g.AddPlot(1);
    }
};

TEST_F(GraphPropertiesTest, Save_WritesVersionSectionsAndDecimalColours)
{
    TempIni f;
    CQORGraph g;
    Build(g);
    CIniFile empty;
    g.LoadProperties(&empty); // what the graph window does
    g.SaveProperties(&f.ini);
    EXPECT_EQ(CString(L"1.001"), f.Value(L"Graph", L"Version"));
    // Colours are stored as decimal text: 0xFFFFFF becomes 16777215, and the grid colour 0x008000
    // below becomes 32768.
    EXPECT_EQ(CString(L"16777215"), f.Value(L"Graph", L"BackGroundColor"));
    EXPECT_EQ(CString(L"7"), f.Value(L"Graph1", L"MouseMode"));
    EXPECT_EQ(CString(L"Graphical Monitor"), f.Value(L"Graph1.Graphical Monitor", L"TitleText"));
    EXPECT_EQ(CString(L"TRUE"), f.Value(L"Graph.XAxis0", L"CenterGraph"));
    EXPECT_EQ(CString(L"FALSE"), f.Value(L"Graph.YAxis0", L"CenterGraph"));
    EXPECT_EQ(CString(L"32768"), f.Value(L"Graph.YAxis0.Ticks", L"GridLinesColor"));
    // Value returns "<missing>" for an absent key, so these two lines check only that the key was
    // written, whatever its value.
    EXPECT_NE(CString(L"<missing>"), f.Value(L"Graph.Footer", L"Visible"));
    EXPECT_NE(CString(L"<missing>"), f.Value(L"Graph.Plot0", L"SolidPoint"));
    CStringArray names;
    f.ini.GetSectionNames(names);
    // Eight of the ten sections are read by name above; the total also catches a section that is
    // added, dropped or renamed elsewhere.
    EXPECT_EQ(10, names.GetSize());
    g.DeleteAllPlots();
}

TEST_F(GraphPropertiesTest, LoadWithoutSections_GivesEveryDefault)
{
    TempIni f;
    CQORGraph g;
    Build(g);
    // These members are moved off their defaults first, so the checks after the load prove that it
    // wrote the defaults and did not merely leave the members alone.
    g.SetBackgroundColor(0x123456);
    g.m_nMouseMode = 3;
    g.m_XAxis.AxisSpace = 9;
    g.LoadProperties(&f.ini);
    EXPECT_EQ(0xFFFFFFu, g.m_crBackground);
    EXPECT_EQ(0xFFFFFFu, g.m_crPlotBackground);
    EXPECT_EQ(0u, g.m_crPlotRect);
    EXPECT_EQ(7, g.m_nMouseMode);
    // The default depends on the axis: the same missing key gives TRUE for x and FALSE for y.
    EXPECT_TRUE(g.m_XAxis.Center.CenterGraph);
    EXPECT_FALSE(g.m_YAxis[0].Center.CenterGraph);
    EXPECT_DOUBLE_EQ(-10.0, g.m_YAxis[0].AxisMinimum);
    EXPECT_EQ(CString(L"Arial"), g.m_YAxis[0].Label.Font.FaceName);
    EXPECT_EQ(9, g.m_XAxis.AxisSpace); // never read
    EXPECT_EQ(5, g.m_Title.BottomMargin);
    EXPECT_EQ(1, g.m_Plots[0]->Style.SolidPoint);
    g.DeleteAllPlots();
}

TEST_F(GraphPropertiesTest, RoundTrip_ReproducesEveryPart)
{
    TempIni f;
    CQORGraph a, b;
    Build(a);
    Build(b);
    // Every value set here must differ from the default, or b would pass its check without having
    // read anything.
    a.SetBackgroundColor(0x102030);
    a.m_nMouseMode = 5;
    a.m_Title.TitleText = L"Convergence";
    a.m_Title.BottomMargin = 2;
    CGraphAxis& y = a.m_YAxis[0];
    y.AxisMinimum = -3.25;
    y.AxisMaximum = 12.5;
    y.Center.CenterAutoPoint = TRUE;
    y.Label.LabelText = L"Strain";
    y.Units.UnitsPrecision = 4;
    y.Units.UnitsTextOrientation = 1;
    y.SetUnitsFont(L"Courier New", 10);
    y.Ticks.GridLinesColor = 0x00FF00;
    y.Ticks.TickSpacingMajor = 0.125;
    y.Ticks.ShowMinorOutsideOpposite = TRUE;
    // The line break has to survive a format that is itself made of lines, so the text must come
    // back with its CR and LF intact.
    a.m_Footer.SetText(L"QOR\r\nInstruments");
    a.m_Footer.Margins.Top = 0.25;
    a.m_Footer.TextAlignment = 2;
    a.m_Plots[0]->Style.LineWidth = 3;
    a.m_Plots[0]->Label.CustomName = L"Gauge 7";
    a.SaveProperties(&f.ini);
    b.LoadProperties(&f.ini);

    EXPECT_EQ(0x102030u, b.m_crBackground);
    EXPECT_EQ(0x102030u, b.m_YAxis[0].AxisBackGroundColor); // re-applied to the parts
    EXPECT_EQ(5, b.m_nMouseMode);
    EXPECT_EQ(CString(L"Convergence"), b.m_Title.TitleText);
    EXPECT_EQ(2, b.m_Title.BottomMargin);
    const CGraphAxis& y2 = b.m_YAxis[0];
    EXPECT_DOUBLE_EQ(-3.25, y2.AxisMinimum);
    EXPECT_DOUBLE_EQ(12.5, y2.AxisMaximum);
    EXPECT_TRUE(y2.Center.CenterAutoPoint);
    EXPECT_EQ(CString(L"Strain"), y2.Label.LabelText);
    EXPECT_EQ(4, y2.Units.UnitsPrecision);
    EXPECT_EQ(1, y2.Units.UnitsTextOrientation);
    EXPECT_EQ(CString(L"Courier New"), y2.Units.Font.FaceName);
    EXPECT_EQ(10, y2.Units.Font.PointSize);
    EXPECT_EQ(0x00FF00u, y2.Ticks.GridLinesColor);
    EXPECT_DOUBLE_EQ(0.125, y2.Ticks.TickSpacingMajor);
    EXPECT_TRUE(y2.Ticks.ShowMinorOutsideOpposite);
    EXPECT_EQ(CString(L"QOR\r\nInstruments"), b.m_Footer.GetText());
    EXPECT_DOUBLE_EQ(0.25, b.m_Footer.Margins.Top);
    EXPECT_EQ(2, b.m_Footer.TextAlignment);
    EXPECT_EQ(3, b.m_Plots[0]->Style.LineWidth);
    EXPECT_EQ(CString(L"Gauge 7"), b.m_Plots[0]->Label.CustomName);
    a.DeleteAllPlots();
    b.DeleteAllPlots();
}

TEST_F(GraphPropertiesTest, ScaleOnly_SpacingDefaultsAndSuffix)
{
    TempIni f;
    CQORGraph g;
    Build(g);
    // The suffix joins the root name, so "7" turns Graph.YAxis0 into Graph7.YAxis0. A scale save
    // writes the range and the tick spacing but leaves out appearance keys such as AxisColor.
    g.SaveScaleProperties(&f.ini, L"7");
    EXPECT_NE(CString(L"<missing>"), f.Value(L"Graph7.YAxis0", L"AxisMinimum"));
    EXPECT_EQ(CString(L"<missing>"), f.Value(L"Graph7.YAxis0", L"AxisColor"));
    EXPECT_NE(CString(L"<missing>"), f.Value(L"Graph7.YAxis0.Ticks", L"TickSpacingMinor"));
    CIniFile empty;
    // The two loads have different defaults for the same key: from an empty file the scale load
    // gives a minor spacing of 1.0, and the full load then replaces it with 0.5.
    g.m_YAxis[0].LoadScaleProperties(&empty, L"Graph");
    EXPECT_DOUBLE_EQ(1.0, g.m_YAxis[0].Ticks.TickSpacingMinor);
    g.m_YAxis[0].LoadProperties(&empty, L"Graph");
    EXPECT_DOUBLE_EQ(0.5, g.m_YAxis[0].Ticks.TickSpacingMinor);
    g.DeleteAllPlots();
}

TEST_F(GraphPropertiesTest, Zoom_SaveAndLoadLevels)
{
    TempIni f;
    CGraphAxis x, y;
    CGraphPlotArray plots;
    CRect r(0, 0, 100, 100);
    x.Initialize(0, &plots, &r, L"x", FALSE);
    y.Initialize(0, &plots, &r, L"y", TRUE);
    CGraphZoom zoom;
    zoom.Bind(&x, &y);
    // Push records the ranges the bound axes have at that moment, so each SetRange pair must come
    // before its Push. Level 0 holds x 0 to 10 and level 1 holds x 2 to 4, which is why Limits1X
    // shows 2 and 4.
    x.SetRange(0, 10);
    y.SetRange(0, 100);
    zoom.Push(TRUE);
    x.SetRange(2, 4);
    y.SetRange(10, 20);
    zoom.Push(FALSE);
    zoom.SaveProperties(&f.ini, L"Graph");
    EXPECT_EQ(CString(L"2"), f.Value(L"Graph.Zoom", L"CurrentDepth"));
    EXPECT_EQ(CString(L"2 2.0000e+00 4.0000e+00"), f.Value(L"Graph.Zoom", L"Limits1X"));
    // An index past the end: with two levels stored the highest valid one is 1, so the load brings
    // 5 down to 1.
    f.ini.SetInt(L"Graph.Zoom", L"CurrentZoom", 5);
    CGraphZoom loaded;
    loaded.LoadProperties(&f.ini, L"Graph");
    EXPECT_EQ(2, loaded.GetDepth());
    EXPECT_EQ(1, loaded.m_nCurrentZoom);
    EXPECT_DOUBLE_EQ(20.0, loaded.GetLevel(1).Y.Maximum);
    EXPECT_EQ(CString(L"<missing>"), f.Value(L"Graph.Zoom", L"Limits0X")); // read keys are deleted
}

} // namespace
