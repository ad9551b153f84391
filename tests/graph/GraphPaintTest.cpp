// The whole graph control painted into a bitmap: layout, plot area, frame, pictures.

#include <cmath>
#include <vector>

#include "GraphTestSupport.h"
#include "persist/IniFile.h"

namespace {

using graph_test::Canvas;

class GraphPaintTest : public graph_test::GraphTest {
protected:
    // A graph set up like the live window's: defaults, one plot, footer "Graph", time and reading labels.
    void Build(CQORGraph& g, int cx, int cy)
    {
        g.Initialize(nullptr, nullptr, 1);
        g.AddPlot(1);
        CIniFile ini;
        g.LoadProperties(&ini);
        g.SetBackgroundColor(0xFFFFFF);
        g.m_Footer.Lines.Add(L"Graph");
        g.m_XAxis.Label.DisplayedLabel = L"Time";
        g.m_YAxis[0].Label.DisplayedLabel = L"Sensor Reading";
        m_rect = CRect(0, 0, cx + 8, cy - 20);
    }
    CRect m_rect;
};

TEST_F(GraphPaintTest, Picture_SineSeries)
{
    Canvas canvas(240, 300);
    CQORGraph g;
    Build(g, 240, 300);
    std::vector<double> x(300), y(300);
    for (int i = 0; i < 300; ++i) {
        x[i] = 1.7e9 + 2.0 * i;
        y[i] = 20.0 + 5.0 * std::sin(i / 20.0);
    }
    g.SetGraphRect(canvas.dc(), m_rect, FALSE);
    g.RemovePlotData(-1);
    g.SetPlotData(canvas.dc(), 0, 0, 0, x.data(), y.data(), 300, FALSE);
    g.m_XAxis.Units.UnitsAuto = FALSE;
    g.m_XAxis.Units.UnitsFormat = 5;
    g.m_XAxis.AxisAutoScaleMin = g.m_XAxis.AxisAutoScaleMax = FALSE;
    g.m_XAxis.AxisMinimum = x[0];
    g.m_XAxis.AxisMaximum = x[299];
    g.m_XAxis.RangeSet = TRUE;
    g.m_XAxis.Center.CenterGraph = FALSE;
    g.Paint(canvas.dc());
    canvas.Save("Graph_Sine_240");
    canvas.ResetClip();
    g.PaintBuffered(canvas.dc());
    canvas.Save("Graph_SineBuffered_240");
    g.DeleteAllPlots();
}

} // namespace
