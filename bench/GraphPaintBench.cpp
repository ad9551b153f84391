// One frame of the live graph: 3600 points with axes, grid lines, title and footer painted into a 480 x 640 bitmap,
// the way the live window repaints every 2 s (the buffered paint, after one direct paint that lays the graph out),
// the direct paint with its layout, and a bare QPainter frame of the same picture: the graph's own places, fonts and
// colours for the background, dotted grid lines, ticks, tick labels, axis labels (the y label turned), title, footer,
// the 3600-point line and a marker at each point, antialiasing off as the platform paints. GRAPH_BENCH_PNG=DIR writes
// both pictures (bare.png, buffered.png) there, to compare them. The time column is the time per frame. Goals: the
// buffered frame within 5 ms of processor time, within 1.3 x the direct frame and within 1.5 x the bare QPainter frame;
// after the runs the program prints them, from the fastest of each benchmark's repetitions (on a busy machine the real
// time also counts the waits for a processor).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/FastestReporter.h"
#include "graph/QORGraph.h"
#include "persist/IniFile.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"
#include "platform/qt/GdiInternal.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QTime>

namespace {

constexpr int kPoints = 3600;
constexpr int kWidth = 480;
constexpr int kHeight = 640;
const CRect kGraphRect(0, 0, kWidth + 8, kHeight - 20);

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
        graph.SetGraphRect(&dc, kGraphRect, FALSE);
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

// The picture the buffered frame paints, taken from the graph once it is laid out: what a bare QPainter frame
// draws in the same places (the layout itself is left to the graph; the bare frame formats its labels and maps its
// points each frame, as the graph does).
struct BarePicture {
    QRect graph, plot; ///< device pixels, edges included
    QRgb background = 0, plotBackground = 0, gridColor = 0, tickColor = 0, lineColor = 0, frameColor = 0;
    std::vector<int> xTicks, yTicks; ///< grid and tick positions
    int gridOn = 1, gridOff = 4, tickSize = 5;
    double xFirst = 0, xStep = 0, yFirst = 0, yStep = 0; ///< values at the first ticks and between ticks
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;       ///< the axes' ranges
    int markerHalf = 1;
    QFont unitsFont, labelFont, yLabelFont, titleFont, footerFont;
    QString title, footer, xLabel, yLabel;
    int titleTop = 0, footerTop = 0, xUnitsTop = 0, yUnitsRight = 0, xLabelTop = 0, yLabelLeft = 0;
};

QFont QFontOf(CFont& font)
{
    LOGFONT lf{};
    font.GetLogFont(&lf);
    return platform::gdi::MakeQFont(lf);
}

QRgb RgbOf(COLORREF c)
{
    return platform::gdi::ToRgb(c);
}

BarePicture PictureOf(Frame& f)
{
    f.graph.PaintBuffered(&f.dc); // the buffered layout: the x labels close to the plot, the y axis of fixed width
    f.dc.SelectClipRgn(nullptr);
    CQORGraph& g = f.graph;
    CGraphAxis &xa = g.m_XAxis, &ya = g.m_YAxis[0];
    const CGraphPlot& plot = *g.m_Plots[0];
    BarePicture b;
    const CRect graphRect = kGraphRect;
    b.graph = QRect(0, 0, graphRect.Width(), graphRect.Height());
    b.plot = QRect(QPoint(g.m_rectPlot.left, g.m_rectPlot.top), QPoint(g.m_rectPlot.right, g.m_rectPlot.bottom))
                 .translated(-graphRect.left, -graphRect.top);
    b.background = RgbOf(g.m_crBackground);
    b.plotBackground = RgbOf(g.m_crPlotBackground);
    b.gridColor = RgbOf(xa.Ticks.GridLinesColor);
    b.tickColor = RgbOf(xa.Ticks.TickColor);
    b.lineColor = RgbOf(plot.Style.Color);
    b.frameColor = RgbOf(g.m_crPlotRect);
    for (INT_PTR i = 0; i < xa.Ticks.MajorPositions.GetSize(); ++i)
        b.xTicks.push_back(xa.Ticks.MajorPositions[i] - graphRect.left);
    for (INT_PTR i = 0; i < ya.Ticks.MajorPositions.GetSize(); ++i)
        b.yTicks.push_back(ya.Ticks.MajorPositions[i] - graphRect.top);
    b.gridOn = std::max(1, (int)(xa.Ticks.GridLinesPixNumOn * xa.Ticks.Scale));
    b.gridOff = std::max(b.gridOn + 1, (int)(xa.Ticks.GridLinesPixNumOff * xa.Ticks.Scale));
    b.tickSize = (int)(xa.Ticks.MajorTickSize * xa.Ticks.Scale);
    b.xFirst = xa.Ticks.FirstMajorValue;
    b.xStep = xa.Ticks.TickSpacingMajor;
    b.yFirst = ya.Ticks.FirstMajorValue;
    b.yStep = ya.Ticks.TickSpacingMajor;
    b.xMin = xa.AxisMinimum;
    b.xMax = xa.AxisMaximum;
    b.yMin = ya.AxisMinimum;
    b.yMax = ya.AxisMaximum;
    b.markerHalf = (int)(plot.Style.PointSize * plot.Style.Scale);
    b.unitsFont = QFontOf(ya.Units.Font.Font);
    b.labelFont = QFontOf(xa.Label.Font.Font);
    b.yLabelFont = QFontOf(ya.Label.Font.Font);
    b.yLabelFont.setStyleStrategy(QFont::NoAntialias);
    b.titleFont = QFontOf(g.m_Title.Font.Font);
    b.footerFont = QFontOf(g.m_Footer.Font.Font);
    b.title = QString::fromWCharArray(g.m_Title.Text.GetString());
    b.footer = QString::fromWCharArray(g.m_Footer.Lines[0].GetString());
    b.xLabel = QString::fromWCharArray(xa.Label.DisplayedLabel.GetString());
    b.yLabel = QString::fromWCharArray(ya.Label.DisplayedLabel.GetString());
    b.titleTop = g.m_Title.Top - graphRect.top;
    b.footerTop = b.graph.height() - QFontMetrics(b.footerFont).height() - 4;
    b.xUnitsTop = b.plot.bottom() + xa.Units.TickZone;
    b.yUnitsRight = b.plot.left() - ya.Units.TickZone;
    b.xLabelTop = b.plot.bottom() + xa.Label.AxisThickness + QFontMetrics(b.unitsFont).height();
    b.yLabelLeft = 0;
    return b;
}

// Labels as the graph writes them: the y axis with two decimals, the x axis as the time of day.
QString ValueText(double v)
{
    return QString::number(v, 'f', 2);
}
QString TimeText(double seconds)
{
    return QTime(0, 0).addSecs(static_cast<int>(std::fmod(std::floor(seconds), 86400.0))).toString(u"HH:mm:ss");
}

// One frame of the same picture with QPainter alone: what it costs without the graph and the platform's drawing
// layer. Text is drawn without antialiasing and lines and markers without it, as the platform paints.
[[gnu::noinline]] void PaintBareFrame(QImage& image, const BarePicture& b, const std::vector<double>& x,
                                      const std::vector<double>& y, std::vector<QPoint>& line,
                                      std::vector<QRect>& markers)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.fillRect(b.graph, QColor::fromRgb(b.background));
    p.fillRect(b.plot, QColor::fromRgb(b.plotBackground));
    // Dotted grid lines: gridOn pixels in every gridOff.
    QPen grid(QColor::fromRgb(b.gridColor), 0);
    grid.setDashPattern({static_cast<qreal>(b.gridOn), static_cast<qreal>(b.gridOff - b.gridOn)});
    p.setPen(grid);
    for (int gx : b.xTicks)
        p.drawLine(gx, b.plot.top(), gx, b.plot.bottom());
    for (int gy : b.yTicks)
        p.drawLine(b.plot.left(), gy, b.plot.right(), gy);
    // Major ticks inside the plot, on both sides.
    p.setPen(QPen(QColor::fromRgb(b.tickColor), 0));
    for (int gx : b.xTicks) {
        p.drawLine(gx, b.plot.bottom(), gx, b.plot.bottom() - b.tickSize);
        p.drawLine(gx, b.plot.top(), gx, b.plot.top() + b.tickSize);
    }
    for (int gy : b.yTicks) {
        p.drawLine(b.plot.left(), gy, b.plot.left() + b.tickSize, gy);
        p.drawLine(b.plot.right(), gy, b.plot.right() - b.tickSize, gy);
    }
    // Tick labels, axis labels, title and footer.
    p.setPen(Qt::black);
    p.setFont(b.unitsFont);
    const QFontMetrics units(b.unitsFont);
    for (size_t i = 0; i < b.yTicks.size(); ++i) {
        const QString t = ValueText(b.yFirst - b.yStep * static_cast<double>(i));
        p.drawText(b.yUnitsRight - units.horizontalAdvance(t), b.yTicks[i] - units.height() / 2 + units.ascent(), t);
    }
    for (size_t i = 0; i < b.xTicks.size(); ++i) {
        const QString t = TimeText(b.xFirst + b.xStep * static_cast<double>(i));
        p.drawText(b.xTicks[i] - units.horizontalAdvance(t) / 2, b.xUnitsTop + units.ascent(), t);
    }
    p.setFont(b.labelFont);
    const QFontMetrics label(b.labelFont);
    p.drawText(b.plot.center().x() - label.horizontalAdvance(b.xLabel) / 2, b.xLabelTop + label.ascent(), b.xLabel);
    p.setFont(b.titleFont);
    const QFontMetrics title(b.titleFont);
    p.drawText(b.graph.center().x() - title.horizontalAdvance(b.title) / 2, b.titleTop + title.ascent(), b.title);
    p.setFont(b.footerFont);
    const QFontMetrics footer(b.footerFont);
    p.drawText(b.graph.center().x() - footer.horizontalAdvance(b.footer) / 2, b.footerTop + footer.ascent(), b.footer);
    p.save();
    p.setFont(b.yLabelFont);
    const QFontMetrics yLabel(b.yLabelFont);
    p.translate(b.yLabelLeft + yLabel.ascent(), b.plot.center().y() + yLabel.horizontalAdvance(b.yLabel) / 2);
    p.rotate(-90);
    p.drawText(0, 0, b.yLabel);
    p.restore();
    // The line through the points and a two-pixel box at each, within the plot.
    const double xScale = b.plot.width() / (b.xMax - b.xMin), yScale = b.plot.height() / (b.yMax - b.yMin);
    line.clear();
    markers.clear();
    for (size_t i = 0; i < x.size(); ++i) {
        const QPoint pt(b.plot.left() + static_cast<int>(std::lround((x[i] - b.xMin) * xScale)),
                        b.plot.top() + static_cast<int>(std::lround((b.yMax - y[i]) * yScale)));
        if (!line.empty() && line.back() == pt)
            continue;
        line.push_back(pt);
        markers.emplace_back(pt.x() - b.markerHalf, pt.y() - b.markerHalf, 2 * b.markerHalf, 2 * b.markerHalf);
    }
    p.setClipRect(b.plot);
    p.setPen(QPen(QColor::fromRgb(b.lineColor), 0));
    p.drawPolyline(line.data(), static_cast<int>(line.size()));
    // The graph's markers here are boxes of two pixels (half-size 1), all outline: filled in one colour, the cheapest
    // way QPainter sets those pixels.
    const QColor markerColor = QColor::fromRgb(b.lineColor);
    for (const QRect& m : markers)
        p.fillRect(m, markerColor);
    p.setClipping(false);
    p.setPen(QPen(QColor::fromRgb(b.frameColor), 0));
    p.drawRect(b.plot);
}

void BareQPainterFrame(benchmark::State& state)
{
    Frame f; // the same points
    const BarePicture picture = PictureOf(f);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    std::vector<QPoint> line;
    std::vector<QRect> markers;
    line.reserve(kPoints);
    markers.reserve(kPoints);
    for (auto _ : state) {
        PaintBareFrame(image, picture, f.x, f.y, line, markers);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (const char* dir = std::getenv("GRAPH_BENCH_PNG")) { // both pictures, to compare them
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/bare.png"));
        platform::SaveDCImage(&f.dc,
                              (QString::fromLocal8Bit(dir) + QStringLiteral("/buffered.png")).toStdWString().c_str());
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
