// One frame of the live graph: 3600 points with axes, grid lines, title and footer painted into a 480 x 640 bitmap,
// the way the live window repaints every 2 s (the buffered paint, after one direct paint that lays the graph out),
// and the direct paint with its layout. The time column is the time per frame. Goals: the buffered frame within 5 ms
// of processor time and within 1.3 x the direct frame; after the runs the program prints both, from the fastest of
// each benchmark's repetitions (on a busy machine the real time also counts the waits for a processor).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/FastestReporter.h"
#include "graph/QORGraph.h"
#include "persist/IniFile.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

namespace {

constexpr int kPoints = 3600;
constexpr int kWidth = 480;
constexpr int kHeight = 640;

// A memory context with a 480 x 640 bitmap and a graph of 3600 points sized to it.
struct Frame {
    CDC dc;
    CBitmap bitmap;
    CBitmap* pOld = nullptr;
    CQORGraph graph;
    std::vector<double> x, y;

    Frame() : x(kPoints), y(kPoints)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
        pOld = dc.SelectObject(&bitmap);
        graph.Initialize(nullptr, nullptr, 1);
        graph.AddPlot(1);
        CIniFile never;
        graph.LoadProperties(&never);
        graph.m_Footer.Lines.Add(L"Graph");
        graph.m_XAxis.Label.DisplayedLabel = L"Time (Range = 2 hours)";
        graph.m_YAxis[0].SetLabelText(L"Sensor Reading", L"kPa");
        graph.SetGraphRect(&dc, CRect(0, 0, kWidth + 8, kHeight - 20), FALSE);
        for (int i = 0; i < kPoints; ++i) {
            x[i] = 1.7e9 + 2.0 * i;
            y[i] = 250.0 + 30.0 * std::sin(i / 300.0) + 2.0 * std::sin(i * 0.37);
        }
        graph.SetPlotData(&dc, 0, 0, 0, x.data(), y.data(), kPoints, FALSE);
        CGraphAxis& ax = graph.m_XAxis;
        ax.Units.UnitsAuto = FALSE;
        ax.Units.UnitsFormat = 5;
        ax.AxisAutoScaleMin = ax.AxisAutoScaleMax = FALSE;
        ax.AxisMinimum = x.front();
        ax.AxisMaximum = x.back();
        ax.RangeSet = TRUE;
        ax.Center.CenterGraph = FALSE;
        graph.Paint(&dc);
        dc.SelectClipRgn(nullptr);
    }
    ~Frame()
    {
        graph.DeleteAllPlots();
        dc.SelectObject(pOld);
    }
};

void BufferedFrame(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        f.graph.PaintBuffered(&f.dc);
        f.dc.SelectClipRgn(nullptr);
    }
}

void DirectFrame(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        f.graph.Paint(&f.dc);
        f.dc.SelectClipRgn(nullptr);
    }
}

BENCHMARK(BufferedFrame)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectFrame)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The painting layer needs the user-interface side; the 480 x 640 screen at 192 pixels per inch.
    platform::test::Install();
    platform::SetScreenSize(kWidth, kHeight);
    benchmark::Initialize(&argc, argv);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& ms = reporter.cpuTime;
    if (ms.count("BufferedFrame") && ms.count("DirectFrame") && ms["DirectFrame"] > 0.0)
        std::printf("processor time: buffered frame %.2f ms (goal <= 5), direct frame %.2f ms; buffered / direct %.2f "
                    "(goal <= 1.3)\n",
                    ms["BufferedFrame"], ms["DirectFrame"], ms["BufferedFrame"] / ms["DirectFrame"]);
    return 0;
}
