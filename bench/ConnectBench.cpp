// A whole connection to a ten-sensor VQ3520B on the simulated logger, which paces its output at 115200 baud in real
// time: over the cable the whole connection (port, reset, wake-up and identification, the settings read with the
// model's reader, the cache file written); over the radio link the settings read uncached (the model's reader) and
// cached (from the cache file of an earlier read). The worker's steps run pass by
// pass on the benchmark's thread, as the worker thread runs them, without windows to post to.
//
// Reported per connection: its wall time, and the ratio of that time to what the connection must wait by its own
// rules: every pause, character pause and reply window it asks for and every wait for the logger's bytes (the code
// waits for bytes by polling, so the line time is inside these waits). A ratio of 1.00 means the program's own work
// and its wake-ups add nothing. The waits are counted by wrapping, for the benchmark's thread, both ways the program
// pauses: the platform's Sleep and its PauseOnCondition (the worker's pauses that a request or a stop may end early;
// one that ended early counts the time it took).
// Also reported: the line time of the bytes the logger sent. The cached read's speed-up is radio 1 over radio 2.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "logger/CommWorker.h"
#include "persist/AppSettings.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/SerialPort.h"
#include "tests/sim/SimConnect.h"
#include "tests/sim/SimSettings.h"

namespace {

constexpr int kPort = 44;
constexpr int kBaud = 115200;
constexpr int kSensors = 10;

std::atomic<bool> g_counting{false};
std::thread::id g_thread;
std::atomic<long long> g_requestedMs{0};

} // namespace

// The platform's Sleep, wrapped: what the benchmark's thread asks to wait is counted, then the real Sleep runs.
void Sleep(DWORD ms)
{
    using SleepFn = void (*)(DWORD);
    static const SleepFn real = reinterpret_cast<SleepFn>(dlsym(RTLD_NEXT, "_Z5Sleepj"));
    if (g_counting && std::this_thread::get_id() == g_thread)
        g_requestedMs += ms;
    real(ms);
}

namespace platform {

// The platform's condition pause, wrapped the same way: its whole length counts, or the time it took when it ended
// early.
bool PauseOnCondition(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms,
                      const std::function<bool()>& done)
{
    using PauseFn =
        bool (*)(std::condition_variable&, std::unique_lock<std::mutex>&, DWORD, const std::function<bool()>&);
    static const PauseFn real = reinterpret_cast<PauseFn>(
        dlsym(RTLD_NEXT,
              "_ZN8platform16PauseOnConditionERSt18condition_variableRSt11unique_lockISt5mutexEjRKSt8functionIFbvEE"));
    if (!g_counting || std::this_thread::get_id() != g_thread)
        return real(cv, lock, ms, done);
    const auto start = std::chrono::steady_clock::now();
    const bool ended = real(cv, lock, ms, done);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    g_requestedMs += ended ? std::min<long long>(took.count(), ms) : ms;
    return ended;
}

} // namespace platform

namespace {

void ApplyLogger(sim::SimLogger& s)
{
    sim::SimSettingsFixture f;
    f.model = "VQ3520B";
    f.sensorsPerPage = 5;
    for (int i = 0; i < kSensors; ++i)
        f.sensors.push_back(sim::SimSensorRecord::VW("P" + std::to_string(i + 1), 0.01f * (i + 1), i + 1));
    // A radio-fitted logger in the advanced sensor mode: the kind whose cache file loads.
    f.image.U8(464, 1).U8(837, 1).F32(496, 902.0f);
    f.Apply(s);
    sim::AnswerAsLogger(s, "VQ-4711");
}

// Runs passes until the worker is idle (state 21); false when it did not get there.
bool RunToIdle(CCommWorker& worker, CLogger& logger)
{
    for (int pass = 0; pass < 2000; ++pass) {
        worker.Pass();
        if (logger.m_Serial.m_nState == STATE_IDLE)
            return true;
    }
    return false;
}

struct Figures {
    double wall = 0, waits = 0, line = 0;
};

enum Mode { kCable = 0, kRadioUncached = 1, kRadioCached = 2 };

// One connection. The cable: from state 0 to the idle state. The radio link: the settings read (state 4, which
// follows the remote connection there) to the idle state, with the cache switched off or with the cache file of an
// earlier read in place.
bool Connect(sim::SimLogger& s, Mode mode, Figures& out)
{
    CLogger logger;
    logger.m_Serial.m_nPort = kPort;
    CCommWorker worker;
    worker.m_pLogger = &logger;
    const bool cached = mode == kRadioCached;
    if (mode != kCable) {
        logger.m_CurrentRecord.m_UseCacheOverRadio = cached ? 1 : 0;
        logger.m_Serial.m_bRadioLink = 1;
        if (!logger.OpenLoggerPort())
            return false;
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520B;
        logger.m_Serial.m_nState = STATE_READ_SETTINGS;
        worker.m_nNextState = STATE_READ_SETTINGS;
    }
    s.SetBaudPacing(kBaud);
    const uint64_t before = s.BytesSent();
    g_thread = std::this_thread::get_id();
    g_requestedMs = 0;
    g_counting = true;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = RunToIdle(worker, logger);
    const auto end = std::chrono::steady_clock::now();
    g_counting = false;
    s.SetBaudPacing(0);
    logger.CloseLoggerPort();
    if (!ok || (cached && logger.m_CurrentRecord.m_CacheResult != CACHE_TAKEN))
        return false;
    out.wall = std::chrono::duration<double>(end - start).count();
    out.waits = static_cast<double>(g_requestedMs.load()) / 1000.0;
    out.line = static_cast<double>(s.BytesSent() - before) * 10.0 / kBaud;
    return true;
}

void BM_Connect(benchmark::State& state)
{
    const Mode mode = static_cast<Mode>(state.range(0));
    platform::SetClockScale(1.0);
    const std::string root = std::filesystem::temp_directory_path() / "morvane-connect-bench";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    platform::SetDeviceRootForTest(root);
    CAppSettings settings;
    persist::SetActiveSettings(&settings);
    sim::SimLogger s("VQ3520B");
    if (!s.Start()) {
        state.SkipWithError(s.LastError().c_str());
        return;
    }
    platform::SetComPortPathForTest(kPort, s.SlavePath());
    ApplyLogger(s);
    Figures first;
    if (mode == kRadioCached && !Connect(s, kCable, first)) { // the cache file of a first connection
        state.SkipWithError("the first connection failed");
        return;
    }
    Figures sum;
    for (auto _ : state) {
        Figures f;
        if (!Connect(s, mode, f)) {
            state.SkipWithError("the connection failed");
            break;
        }
        sum.wall += f.wall;
        sum.waits += f.waits;
        sum.line += f.line;
        state.SetIterationTime(f.wall);
    }
    s.Stop();
    platform::SetComPortPathForTest(kPort, "");
    persist::SetActiveSettings(nullptr);
    platform::SetDeviceRootForTest("");
    std::filesystem::remove_all(root);
    if (sum.waits > 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["wall_s"] = sum.wall / n;
        state.counters["prescribed_waits_s"] = sum.waits / n;
        state.counters["ratio_to_prescribed"] = sum.wall / sum.waits;
        state.counters["logger_line_time_s"] = sum.line / n;
    }
}

} // namespace

BENCHMARK(BM_Connect)
    ->Arg(kCable)
    ->Arg(kRadioUncached)
    ->Arg(kRadioCached)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK_MAIN();
