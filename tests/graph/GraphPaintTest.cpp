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

// A series of n points over a sine of the given amplitude, with the x axis fixed to its time range.
struct Series {
    std::vector<double> x, y;
    Series(int n, double amplitude) : x(n), y(n)
    {
        for (int i = 0; i < n; ++i) {
            x[i] = 1.7e9 + 2.0 * i;
            y[i] = 20.0 + amplitude * std::sin(i / 20.0);
        }
    }
    void Show(CQORGraph& g, CDC* pDC) const
    {
        g.RemovePlotData(-1);
        g.SetPlotData(pDC, 0, 0, 0, x.data(), y.data(), static_cast<int>(x.size()), FALSE);
        graph_test::FixTimeAxis(g, x.front(), x.back());
    }
};

// The pixels that differ between two canvases of the given size.
int Differences(Canvas& a, Canvas& b, int cx, int cy)
{
    int n = 0;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
}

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
    graph_test::FixTimeAxis(g, x[0], x[299]);
    g.Paint(canvas.dc());
    canvas.Save("Graph_Sine_240");
    canvas.ResetClip();
    g.PaintBuffered(canvas.dc());
    canvas.Save("Graph_SineBuffered_240");
    g.DeleteAllPlots();
}

// The buffered paint keeps its back bitmap from frame to frame: a later frame, and a frame after the graph area
// changed its size, show exactly what a graph with a new back bitmap shows. (A buffered paint leaves the axes laid out
// for the next frames: both graphs paint a first small frame, of sizes of their own.)
TEST_F(GraphPaintTest, BufferedFrames_ReuseTheBackBitmapUntilTheSizeChanges)
{
    const Series first(300, 5.0), second(200, 9.0);
    struct Step {
        const char* what;
        int cx, cy;
        const Series* series;
    };
    const Step warmUp{"a first small frame", 120, 140, &first}, otherWarmUp{"another one", 160, 180, &second};
    const Step steps[] = {
        {"a new size", 240, 300, &first},
        {"the same size, other data", 240, 300, &second},
        {"a larger area", 300, 320, &first},
        {"a smaller area", 200, 240, &second},
    };
    const int cx = 320, cy = 340;
    const auto frame = [&](CQORGraph& g, Canvas& canvas, const Step& step) {
        canvas.ResetClip();
        canvas.dc()->FillSolidRect(0, 0, cx, cy, 0xFFFFFF);
        g.SetGraphRect(canvas.dc(), CRect(0, 0, step.cx + 8, step.cy - 20), FALSE);
        step.series->Show(g, canvas.dc());
        g.Paint(canvas.dc());
        canvas.ResetClip();
        canvas.dc()->FillSolidRect(0, 0, cx, cy, 0xFFFFFF);
        g.PaintBuffered(canvas.dc());
    };
    Canvas kept(cx, cy);
    CQORGraph g;
    Build(g, warmUp.cx, warmUp.cy);
    frame(g, kept, warmUp);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        frame(g, kept, step);
        Canvas fresh(cx, cy);
        CQORGraph h;
        Build(h, otherWarmUp.cx, otherWarmUp.cy);
        frame(h, fresh, otherWarmUp);
        frame(h, fresh, step);
        h.DeleteAllPlots();
        EXPECT_EQ(Differences(kept, fresh, cx, cy), 0);
    }
    g.DeleteAllPlots();
}

} // namespace
