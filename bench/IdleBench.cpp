// The program left alone with a connected logger: the application object, its main dialog and the worker run headless
// (Qt's offscreen platform) in this process against the simulated demonstration logger on a pseudo-terminal, in real
// time (clock scale 1). Once the worker has connected, read the settings and gone idle, the program's threads are
// watched for kIdleSeconds: the share of one core they used (utime + stime, and the scheduler's nanosecond count of
// their time on a core) and how often they were woken (voluntary and involuntary context switches), all from
// /proc/self/task, in all and split into the user-interface thread, the
// program's other threads (the worker and the serial port's reader) and Qt's own helper threads. The simulated
// logger's threads and the watching thread itself are left out: they exist before the program starts. Also reported:
// the status refreshes the logger saw meanwhile, so the refresh pace can be checked against the figures.

#include <benchmark/benchmark.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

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
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("MORVANE_CLOCK_SCALE", "1", 1);

    const long mainTid = static_cast<long>(syscall(SYS_gettid));
    double cpuShare = -1.0, runShare = -1.0, uiRunShare = -1.0, wakeups = -1.0, mainWakeups = -1.0, otherWakeups = -1.0,
           qtWakeups = -1.0;
    int refreshes = 0, programThreads = 0;
    std::string failure;

    for (auto _ : state) {
        const std::set<long> before = TaskIds();
        // The watcher: waits for the idle worker, measures, then ends the program as SIGTERM would.
        std::thread watcher([&] {
            const long self = static_cast<long>(syscall(SYS_gettid));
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
                const long ticksPerSecond = sysconf(_SC_CLK_TCK);
                // Under callgrind (valgrind --tool=callgrind --separate-threads=yes) the user-interface thread's
                // instruction counts cover the watched time only: it zeroes them, and dumps them at the end, as a
                // posted call (callgrind's requests act on the calling thread).
                const bool profiled = RUNNING_ON_VALGRIND;
                if (profiled)
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [] { CALLGRIND_ZERO_STATS; }, Qt::QueuedConnection);
                const auto start = ProgramTasks(mainTid, before, self);
                const auto t0 = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
                const auto end = ProgramTasks(mainTid, before, self);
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
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                long long ticks = 0, runNs = 0, mainRunNs = 0, switches = 0, mainSwitches = 0, qtSwitches = 0;
                for (const auto& [tid, f] : end) {
                    const auto was = start.find(tid);
                    const long long dt = f.ticks - (was == start.end() ? 0 : was->second.ticks);
                    const long long ds = f.switches - (was == start.end() ? 0 : was->second.switches);
                    const long long di = f.involuntary - (was == start.end() ? 0 : was->second.involuntary);
                    const long long dn = f.runNs - (was == start.end() ? 0 : was->second.runNs);
                    ticks += dt;
                    runNs += dn;
                    switches += ds;
                    if (tid == mainTid) {
                        mainSwitches = ds;
                        mainRunNs = dn;
                    } else if (f.name != start.at(mainTid).name)
                        qtSwitches += ds; // Qt's own helper threads (its thread pool) name themselves
                    std::fprintf(stderr,
                                 "thread %ld (%s): %.3f %% of a core (%.4f %% on the scheduler's count), %.2f "
                                 "wake-ups/s (%.2f involuntary)\n",
                                 tid, f.name.c_str(), 100.0 * dt / ticksPerSecond / seconds, 1e-7 * dn / seconds,
                                 ds / seconds, di / seconds);
                }
                programThreads = static_cast<int>(end.size());
                cpuShare = 100.0 * static_cast<double>(ticks) / ticksPerSecond / seconds;
                runShare = 1e-7 * static_cast<double>(runNs) / seconds;
                uiRunShare = 1e-7 * static_cast<double>(mainRunNs) / seconds;
                wakeups = static_cast<double>(switches) / seconds;
                mainWakeups = static_cast<double>(mainSwitches) / seconds;
                qtWakeups = static_cast<double>(qtSwitches) / seconds;
                otherWakeups = wakeups - mainWakeups - qtWakeups;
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
    state.counters["cpu_percent"] = cpuShare;
    // The same share from the scheduler's nanosecond count: the ticks above come in steps of 1/100 s, a step of
    // 0.033 % over the watched time.
    state.counters["cpu_percent_ns"] = runShare;
    state.counters["ui_cpu_percent_ns"] = uiRunShare;
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["ui_wakeups_per_s"] = mainWakeups;
    state.counters["worker_wakeups_per_s"] = otherWakeups; // the worker and the serial port's reader
    state.counters["qt_pool_wakeups_per_s"] = qtWakeups;
    state.counters["threads"] = programThreads;
    state.counters["status_queries"] = refreshes;
}

CMainApp theProgram;

} // namespace

BENCHMARK(BM_IdleConnected)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
