// The program left alone with a connected logger: the application object, its main dialog and the worker run headless
// (Qt's offscreen platform) in this process against the simulated demonstration logger on a pseudo-terminal, in real
// time (clock scale 1). Once the worker has connected, read the settings and gone idle, the program's threads are
// watched for kIdleSeconds: the share of one core they used (utime + stime, and the scheduler's nanosecond count of
// their time on a core) and how often they were woken (voluntary and involuntary context switches), all from
// /proc/self/task, in all and split into the user-interface thread, the
// program's other threads (the worker and the serial port's reader) and Qt's own helper threads. The simulated
// logger's threads and the watching thread itself are left out: they exist before the program starts. Also reported:
// the status refreshes the logger saw meanwhile, so the refresh pace can be checked against the figures.
//
// The baseline, measured first in the same run and the same way (the same figures over the same time, the offscreen
// platform), is a bare Qt Widgets window with a 100 ms timer that changes one label's text when the second of the clock
// changes: what the Status tab must at least do while idle. It runs as a child process of its own ("--child=bare"), so
// the two share no process state. The program prints the ratio of the program's share to the bare window's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "app/MainApp.h"
#include "tests/sim/SimDemo.h"
#include "tests/sim/SimLogger.h"

namespace {

constexpr int kIdleSeconds = 30;
constexpr int kConnectLimitSeconds = 180; // a busy machine: generous
constexpr int kSettleSeconds = 6;

struct TaskFigures {
    std::string name;
    long long ticks = 0;       // utime + stime, clock ticks
    long long runNs = 0;       // time on a core, nanoseconds (the scheduler's own count, finer than ticks)
    long long switches = 0;    // voluntary + involuntary context switches
    long long involuntary = 0; // of them: taken off the core by the scheduler (a busy machine)
};

std::set<long> TaskIds()
{
    std::set<long> ids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec))
        ids.insert(std::strtol(entry.path().filename().c_str(), nullptr, 10));
    return ids;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ReadTask(long tid, TaskFigures* out)
{
    const std::string dir = "/proc/self/task/" + std::to_string(tid);
    const std::string stat = ReadText(dir + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    const size_t open = stat.find('(');
    out->name = stat.substr(open + 1, close - open - 1);
    // After the name: state (field 3) ... utime (14), stime (15).
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::atoll(field.c_str());
        if (i == 15)
            stime = std::atoll(field.c_str());
    }
    out->ticks = utime + stime;
    // schedstat: time on a core (ns), time waiting for one (ns), time slices.
    out->runNs = std::atoll(ReadText(dir + "/schedstat").c_str());
    std::istringstream status(ReadText(dir + "/status"));
    std::string line;
    out->switches = 0;
    out->involuntary = 0;
    while (std::getline(status, line)) {
        const long long n = std::atoll(line.substr(line.find(':') + 1).c_str());
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            out->switches += n;
        if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
            out->switches += n;
            out->involuntary += n;
        }
    }
    return true;
}

// The program's threads: the main (user-interface) thread and every thread made after the program started.
std::map<long, TaskFigures> ProgramTasks(long mainTid, const std::set<long>& before, long watcherTid)
{
    std::map<long, TaskFigures> tasks;
    for (long tid : TaskIds()) {
        if (tid == watcherTid || (tid != mainTid && before.count(tid)))
            continue;
        TaskFigures f;
        if (ReadTask(tid, &f))
            tasks[tid] = f;
    }
    return tasks;
}

// What the watched threads did over the watched time.
struct IdleFigures {
    double cpuShare = -1.0;   ///< % of a core, from utime + stime (steps of 1/100 s)
    double runShare = -1.0;   ///< % of a core, from the scheduler's nanosecond count
    double uiRunShare = -1.0; ///< the same, the user-interface (main) thread alone
    double wakeups = -1.0;    ///< context switches per second, all threads
    double uiWakeups = -1.0;  ///< of them the user-interface thread's
    double qtWakeups = -1.0;  ///< of them Qt's own helper threads' (they name themselves)
    int threads = 0;
};

// Watches the threads of the measured program (the main thread and those made since `before`, not the calling
// thread) for kIdleSeconds; each thread's figures go to stderr, each line led by `who`. Under callgrind (valgrind
// --tool=callgrind --separate-threads=yes) the user-interface thread's instruction counts cover the watched time only:
// it zeroes them, and dumps them at the end, as a posted call (callgrind's requests act on the calling thread).
IdleFigures WatchThreads(long mainTid, const std::set<long>& before, const char* who)
{
    const long self = static_cast<long>(syscall(SYS_gettid));
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const bool profiled = RUNNING_ON_VALGRIND;
    if (profiled)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { CALLGRIND_ZERO_STATS; }, Qt::QueuedConnection);
    const auto start = ProgramTasks(mainTid, before, self);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const auto end = ProgramTasks(mainTid, before, self);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (profiled) {
        std::atomic<bool> dumped{false};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&dumped] {
                CALLGRIND_DUMP_STATS_AT("idle");
                dumped = true;
            },
            Qt::QueuedConnection);
        for (int i = 0; i < 600 && !dumped; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    IdleFigures out;
    long long ticks = 0, runNs = 0, mainRunNs = 0, switches = 0, mainSwitches = 0, qtSwitches = 0;
    const std::string mainName = start.count(mainTid) ? start.at(mainTid).name : std::string();
    for (const auto& [tid, f] : end) {
        const auto was = start.find(tid);
        const bool seen = was != start.end();
        const long long dt = f.ticks - (seen ? was->second.ticks : 0);
        const long long ds = f.switches - (seen ? was->second.switches : 0);
        const long long di = f.involuntary - (seen ? was->second.involuntary : 0);
        const long long dn = f.runNs - (seen ? was->second.runNs : 0);
        ticks += dt;
        runNs += dn;
        switches += ds;
        if (tid == mainTid) {
            mainSwitches = ds;
            mainRunNs = dn;
        } else if (f.name != mainName) {
            qtSwitches += ds; // Qt's own helper threads (its thread pool) name themselves
        }
        std::fprintf(stderr,
                     "%s: thread %ld (%s): %.3f %% of a core (%.4f %% on the scheduler's count), %.2f wake-ups/s "
                     "(%.2f involuntary)\n",
                     who, tid, f.name.c_str(), 100.0 * dt / ticksPerSecond / seconds, 1e-7 * dn / seconds, ds / seconds,
                     di / seconds);
    }
    out.threads = static_cast<int>(end.size());
    out.cpuShare = 100.0 * static_cast<double>(ticks) / ticksPerSecond / seconds;
    out.runShare = 1e-7 * static_cast<double>(runNs) / seconds;
    out.uiRunShare = 1e-7 * static_cast<double>(mainRunNs) / seconds;
    out.wakeups = static_cast<double>(switches) / seconds;
    out.uiWakeups = static_cast<double>(mainSwitches) / seconds;
    out.qtWakeups = static_cast<double>(qtSwitches) / seconds;
    return out;
}

void SetShareCounters(benchmark::State& state, const IdleFigures& f)
{
    state.counters["cpu_percent"] = f.cpuShare;
    // The same share from the scheduler's nanosecond count: the ticks above come in steps of 1/100 s, a step of
    // 0.033 % over the watched time.
    state.counters["cpu_percent_ns"] = f.runShare;
    state.counters["ui_cpu_percent_ns"] = f.uiRunShare;
    state.counters["wakeups_per_s"] = f.wakeups;
    state.counters["ui_wakeups_per_s"] = f.uiWakeups;
    state.counters["qt_pool_wakeups_per_s"] = f.qtWakeups;
    state.counters["threads"] = f.threads;
}

IdleFigures g_program, g_bare; ///< the last measured figures of each (negative shares: not measured)

bool SawIdle(const sim::SimLogger& logger)
{
    // The connection's end: identification, the settings read, the logger put back to sleep.
    bool identified = false, read = false;
    for (const std::string& c : logger.Commands()) {
        identified = identified || c == "# 20";
        read = read || (identified && c.rfind("REB ", 0) == 0);
        if (read && c == "# 0")
            return true;
    }
    return false;
}

// The child: the bare window, settled and watched as the program is; prints its figures on one line.
int BareWindowChild(int argc, char** argv)
{
    const long mainTid = static_cast<long>(syscall(SYS_gettid));
    const std::set<long> before = TaskIds();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(480, 640);
    QLabel clock(&window);
    clock.setGeometry(10, 10, 300, 30);
    window.show();
    QTimer timer;
    qint64 shownSecond = -1;
    // Each tick reads the clock; only a new second is turned into local time and shown.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        if (second != shownSecond) {
            shownSecond = second;
            clock.setText(QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("yyyy/MM/dd  hh:mm:ss")));
        }
    });
    timer.start(100);
    IdleFigures f;
    std::thread watcher([&] {
        std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
        f = WatchThreads(mainTid, before, "bare window");
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    watcher.join();
    std::printf("%.6f %.6f %.6f %.6f %.6f %.6f %d\n", f.cpuShare, f.runShare, f.uiRunShare, f.wakeups, f.uiWakeups,
                f.qtWakeups, f.threads);
    return 0;
}

// The baseline: the bare window run as a child of this program, read back from what it printed.
void BM_BareQtWindowWith100msTimer(benchmark::State& state)
{
    if (RUNNING_ON_VALGRIND) {
        // The child would run outside valgrind: profile it on its own, "valgrind ... bench_idle --child=bare".
        state.SkipWithError("under valgrind only the program is watched");
        return;
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        state.SkipWithError("this program's file is not known");
        return;
    }
    for (auto _ : state) {
        const std::string command = std::string("'") + self + "' --child=bare";
        FILE* child = popen(command.c_str(), "r");
        if (!child) {
            state.SkipWithError("the bare window could not be started");
            return;
        }
        IdleFigures f;
        const int read = std::fscanf(child, "%lf %lf %lf %lf %lf %lf %d", &f.cpuShare, &f.runShare, &f.uiRunShare,
                                     &f.wakeups, &f.uiWakeups, &f.qtWakeups, &f.threads);
        if (pclose(child) != 0 || read != 7) {
            state.SkipWithError("the bare window failed");
            return;
        }
        g_bare = f;
    }
    SetShareCounters(state, g_bare);
}

void BM_IdleConnected(benchmark::State& state)
{
    char tmpl[] = "/tmp/morvane-idle-bench-XXXXXX";
    const char* rootPath = mkdtemp(tmpl);
    if (!rootPath) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = rootPath;
    sim::SimLogger logger("VQ3520B");
    sim::ApplyDemoLogger(logger, "35201");
    if (!logger.Start()) {
        state.SkipWithError(logger.LastError().c_str());
        return;
    }
    {
        // The stored device is the cable (COM1): the worker connects by itself at start-up.
        std::ofstream reg(root + "/registry.txt");
        reg << "MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software\\QOR Instruments\\Morvane]\n"
               "DeviceID=dword:00000008\n";
    }
    setenv("MORVANE_ROOT", root.c_str(), 1);
    setenv("MORVANE_COM1", logger.SlavePath().c_str(), 1);
    setenv("MORVANE_CLOCK_SCALE", "1", 1);

    const long mainTid = static_cast<long>(syscall(SYS_gettid));
    IdleFigures figures;
    int refreshes = 0;
    std::string failure;

    for (auto _ : state) {
        const std::set<long> before = TaskIds();
        // The watcher: waits for the idle worker, measures, then ends the program as SIGTERM would.
        std::thread watcher([&] {
            for (int i = 0; i < kConnectLimitSeconds * 10 && !SawIdle(logger); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!SawIdle(logger)) {
                failure = "the program never connected";
            } else {
                // The connection's end settles: after the logger is put to sleep the worker still writes the
                // settings cache and waits out its pause, and its first idle passes post to the windows. Two
                // seconds still caught part of it (some 50 wake-ups of the worker).
                std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
                logger.ClearCommands();
                figures = WatchThreads(mainTid, before, "program");
                // The refresh's status query of this logger: the status text "S".
                for (const std::string& c : logger.Commands())
                    refreshes += c == "S";
            }
            kill(getpid(), SIGTERM); // the program leaves as through its Exit tab
        });
        char arg0[] = "bench_idle";
        char* argv[] = {arg0, nullptr};
        AfxWinMain(1, argv);
        watcher.join();
    }
    logger.Stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    g_program = figures;
    SetShareCounters(state, figures);
    // The worker and the serial port's reader
    state.counters["worker_wakeups_per_s"] = figures.wakeups - figures.uiWakeups - figures.qtWakeups;
    state.counters["status_queries"] = refreshes;
}

CMainApp theProgram;

} // namespace

BENCHMARK(BM_BareQtWindowWith100msTimer)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleConnected)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 2 && std::strcmp(argv[1], "--child=bare") == 0)
        return BareWindowChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_program.runShare > 0 && g_bare.runShare > 0)
        std::printf("idle program / bare Qt window with a 100 ms timer: %.2f (on the scheduler's count: program "
                    "%.3f %%, bare window %.3f %% of a core; by clock ticks %.3f %% and %.3f %%; goal for the program "
                    "0.15 %%)\n",
                    g_program.runShare / g_bare.runShare, g_program.runShare, g_bare.runShare, g_program.cpuShare,
                    g_bare.cpuShare);
    return 0;
}
