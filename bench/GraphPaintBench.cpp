// One frame of the live graph: 3600 points with axes, grid lines, title and footer painted into a 480 x 640 bitmap,
// the way the live window repaints every 2 s (the buffered paint, after one direct paint that lays the graph out),
// the direct paint with its layout, and a bare QPainter frame of the same picture (the same image size, background,
// plot frame, grid lines, tick labels, axis labels, footer and the 3600-point line, antialiasing off, as the platform
// paints). The time column is the time per frame. Goals: the buffered frame within 5 ms of processor time, within
// 1.3 x the direct frame and within 1.5 x the bare QPainter frame; after the runs the program prints them, from the
// fastest of each benchmark's repetitions (on a busy machine the real time also counts the waits for a processor).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/FastestReporter.h"
#include "graph/QORGraph.h"
#include "persist/IniFile.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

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

// The same picture with QPainter alone: what a frame costs without the graph and the platform's drawing layer.
void BareQPainterFrame(benchmark::State& state)
{
    Frame f; // the same points
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const QRect plot(60, 30, kWidth - 80, kHeight - 110);
    double yMin = f.y[0], yMax = f.y[0];
    for (double v : f.y) {
        yMin = std::min(yMin, v);
        yMax = std::max(yMax, v);
    }
    std::vector<QPointF> line(kPoints);
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(image.rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(plot);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(QColor(192, 192, 192));
        for (int i = 1; i < 10; ++i) {
            const int gx = plot.left() + plot.width() * i / 10;
            const int gy = plot.top() + plot.height() * i / 10;
            p.drawLine(gx, plot.top(), gx, plot.bottom());
            p.drawLine(plot.left(), gy, plot.right(), gy);
        }
        p.setPen(Qt::black);
        for (int i = 0; i <= 10; ++i) {
            const int gx = plot.left() + plot.width() * i / 10;
            const int gy = plot.top() + plot.height() * i / 10;
            p.drawText(gx - 20, plot.bottom() + 16, QString::number(i * 12) + QStringLiteral(":00"));
            p.drawText(4, gy + 5, QString::number(yMax - (yMax - yMin) * i / 10.0, 'f', 1));
        }
        p.drawText(plot.left(), kHeight - 40, QStringLiteral("Time (Range = 2 hours)"));
        p.drawText(plot.left(), 20, QStringLiteral("Sensor Reading (kPa)"));
        p.drawText(plot.left(), kHeight - 20, QStringLiteral("Graph"));
        for (int i = 0; i < kPoints; ++i)
            line[static_cast<size_t>(i)] =
                QPointF(plot.left() + plot.width() * (f.x[i] - f.x.front()) / (f.x.back() - f.x.front()),
                        plot.bottom() - plot.height() * (f.y[i] - yMin) / (yMax - yMin));
        p.setPen(Qt::blue);
        p.drawPolyline(line.data(), kPoints);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BufferedFrame)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectFrame)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BareQPainterFrame)->Repetitions(5)->Unit(benchmark::kMillisecond);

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
    if (ms.count("BufferedFrame") && ms.count("BareQPainterFrame") && ms["BareQPainterFrame"] > 0.0)
        std::printf("processor time: bare QPainter frame %.2f ms; buffered / bare QPainter %.2f (goal <= 1.5)\n",
                    ms["BareQPainterFrame"], ms["BufferedFrame"] / ms["BareQPainterFrame"]);
    return 0;
}
