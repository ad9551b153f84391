// The program's start on the 480 x 640 screen, from the application object to the first painted main window: the
// settings' start values, the resource library, the main dialog with its nineteen tab pages made and shown, and the
// window rendered whole (Qt's grab, as the window system paints it). Its baseline is a bare Qt window with as many
// widgets (labels, buttons, edits and combo boxes in the same proportions as the dialog's controls, in one window of
// the same size), made, shown and rendered the same way. Each start and each bare window is a process of its own, run
// in turn (a start, then a bare window), so that a change of the machine's load weighs on both alike. The counter is
// the time to the first painted window; the program prints the ratio of the median start to the median bare window
// (goal 1.15 or less), the range of the ratios of the pairs, and the widget count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "PageBenchSession.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kPairs = 15;
std::vector<double> g_starts, g_bares; ///< seconds, the i-th start and the bare window run after it
int g_widgets = 0;                     ///< widgets the started program has (the baseline makes as many)
int g_visible = 0;                     ///< of which shown at the first paint (the rest lie on hidden tab pages)
std::string g_root;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// One start in this process (the child): the time to the first painted window; g_widgets := the widgets made, and
// g_visible := how many of them are shown.
double StartOnce(bool* made)
{
    const int before = static_cast<int>(QApplication::allWidgets().size());
    const auto t0 = Clock::now();
    std::unique_ptr<CMainApp> app;
    std::unique_ptr<CDlgMain> main;
    *made = bench::OpenMainDialog(app, main) != FALSE;
    benchmark::DoNotOptimize(platform::test::GrabPixel(main.get(), 0, 0));
    const double seconds = Seconds(t0, Clock::now());
    g_widgets = static_cast<int>(QApplication::allWidgets().size()) - before;
    g_visible = 0;
    for (QWidget* w : QApplication::allWidgets())
        g_visible += w->isVisible() ? 1 : 0;
    bench::CloseMainDialog(app, main);
    return seconds;
}

// A window of the screen's size with `controls` controls, `visible` of them shown and the rest on eighteen hidden
// pages, as the main dialog's tab pages are: a third labels, a third buttons, the rest edits and combos.
void MakeWindow(QWidget& window, int controls, int visible)
{
    window.resize(kWidth, kHeight);
    constexpr int kHiddenPages = 18;
    QWidget* pages[kHiddenPages];
    for (QWidget*& page : pages) {
        page = new QWidget(&window);
        page->setGeometry(0, 0, kWidth, kHeight);
        page->hide();
    }
    for (int i = 0; i < controls; ++i) {
        QWidget* parent = i < visible ? &window : pages[i % kHiddenPages];
        QWidget* w = nullptr;
        switch (i % 6) {
        case 0:
        case 1:
            w = new QLabel(QStringLiteral("Label %1").arg(i), parent);
            break;
        case 2:
        case 3:
            w = new QPushButton(QStringLiteral("Button"), parent);
            break;
        case 4:
            w = new QLineEdit(QStringLiteral("12.5"), parent);
            break;
        default: {
            auto* combo = new QComboBox(parent);
            combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
            w = combo;
            break;
        }
        }
        w->setGeometry((i * 37) % (kWidth - 80), (i * 23) % (kHeight - 24), 80, 24);
    }
}

// How many controls make a bare window of `widgets` widgets (Qt's own inner widgets, a combo box's parts, counted on
// both sides as QApplication counts them). Run in a child of its own, so the timed bare window starts as cold as the
// program does.
int ControlsForWidgets(int widgets, int visible)
{
    int controls = widgets;
    for (int round = 0; round < 3; ++round) {
        const int before = static_cast<int>(QApplication::allWidgets().size());
        QWidget trial;
        MakeWindow(trial, controls, visible);
        const int made = static_cast<int>(QApplication::allWidgets().size()) - before;
        if (made == widgets || made <= 0)
            break;
        controls = std::max(1, controls * widgets / made);
    }
    return controls;
}

// The bare window of `controls` controls made, shown and rendered, timed.
double BareOnce(int controls, int visible)
{
    const auto t0 = Clock::now();
    QWidget window;
    MakeWindow(window, controls, visible);
    window.show();
    benchmark::DoNotOptimize(window.grab().toImage().pixel(0, 0));
    return Seconds(t0, Clock::now());
}

// Runs this program as a child ("--child=start" or "--child=bare N V") and reads what it printed: "<ms> <widgets>
// <visible>".
bool RunChild(const std::string& args, double* ms, int* widgets, int* visible)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return false;
    const std::string command = std::string("'") + self + "' " + args + " 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return false;
    const int read = std::fscanf(child, "%lf %d %d", ms, widgets, visible);
    return pclose(child) == 0 && read == 3;
}

// The bare window's control count that makes as many widgets as the program's start had, and shown as many.
bool Calibrate(int* controls)
{
    double unused = 0;
    int visible = 0;
    return RunChild("--child=calibrate " + std::to_string(g_widgets) + " " + std::to_string(g_visible), &unused,
                    controls, &visible);
}

// Each iteration: one start, then one bare window of as many widgets (its time kept for the baseline's line). A
// first start, not timed, finds the widget count.
void BM_StartToFirstPaintedWindow(benchmark::State& state)
{
    double ms = 0;
    int controls = 0;
    if (!RunChild("--child=start", &ms, &g_widgets, &g_visible) || !Calibrate(&controls)) {
        state.SkipWithError("the start failed, or the bare window's size could not be found");
        return;
    }
    for (auto _ : state) {
        double bareMs = 0;
        int widgets = 0, visible = 0;
        if (!RunChild("--child=start", &ms, &g_widgets, &g_visible)) {
            state.SkipWithError("the start failed");
            return;
        }
        if (!RunChild("--child=bare " + std::to_string(controls) + " " + std::to_string(g_visible), &bareMs, &widgets,
                      &visible)) {
            state.SkipWithError("the bare window failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        g_starts.push_back(ms / 1000.0);
        g_bares.push_back(bareMs / 1000.0);
    }
    state.counters["widgets"] = g_widgets;
    state.counters["visible"] = g_visible;
}

// The bare windows run between the starts, reported as their own line.
void BM_BareQtWindowOfAsManyWidgets(benchmark::State& state)
{
    if (g_bares.empty()) {
        state.SkipWithError("no bare window was run (run the start first)");
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(g_bares[i++ % g_bares.size()]);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

BENCHMARK(BM_StartToFirstPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPairs);
BENCHMARK(BM_BareQtWindowOfAsManyWidgets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPairs);

// The child: one start or one bare window, timed from the Qt application made; prints "<ms> <widgets> <visible>".
int Child(const std::string& what, int widgets, int visible)
{
    char tmpl[] = "/tmp/morvane-bench-XXXXXX";
    g_root = mkdtemp(tmpl);
    platform::SetDeviceRootForTest(g_root);
    platform::test::Install();
    platform::test::UseVirtualClock();
    platform::SetScreenSize(kWidth, kHeight);
    bool made = true;
    if (what == "start") {
        const double seconds = StartOnce(&made);
        std::printf("%.3f %d %d\n", seconds * 1000.0, g_widgets, g_visible);
    } else if (what == "calibrate") {
        std::printf("0 %d %d\n", ControlsForWidgets(widgets, visible), visible);
    } else {
        const double seconds = BareOnce(widgets, visible);
        std::printf("%.3f %d %d\n", seconds * 1000.0, widgets, visible);
    }
    platform::test::Uninstall();
    platform::SetDeviceRootForTest("");
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    return made ? 0 : 1;
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 2 && std::string(argv[1]).rfind("--child=", 0) == 0)
        return Child(std::string(argv[1]).substr(8), argc >= 3 ? std::atoi(argv[2]) : 0,
                     argc >= 4 ? std::atoi(argv[3]) : 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_bares.empty() && g_bares.size() == g_starts.size()) {
        std::vector<double> pairs;
        for (size_t i = 0; i < g_starts.size(); ++i)
            pairs.push_back(g_starts[i] / g_bares[i]);
        std::printf("start to the first painted window / bare Qt window of %d widgets (%d shown), median of %zu: "
                    "%.2f (goal 1.15; the pairs %.2f-%.2f; %.1f ms / %.1f ms)\n",
                    g_widgets, g_visible, g_starts.size(), Median(g_starts) / Median(g_bares),
                    *std::min_element(pairs.begin(), pairs.end()), *std::max_element(pairs.begin(), pairs.end()),
                    1000.0 * Median(g_starts), 1000.0 * Median(g_bares));
    }
    return 0;
}
