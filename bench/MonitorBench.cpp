// Live monitor mode of a 40-channel logger for 100 cycles, through the worker's monitor state against the simulated
// logger, with the status posts going to a window (each post pauses 50 ms, as on the handheld). Reports the ratio of
// the time from the start of the logger's monitor run until the worker stored the last line of the 100th cycle to the
// logger's own time for 100 cycles: 1.00 means the worker adds nothing to the logger's period.
//
// The platform clock runs kClockScale times faster than real time; the ratio is measured on it, so any real time the
// worker spends counts kClockScale times over.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "logger/CommWorker.h"
#include "logger/Logger.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimMonitor.h"

namespace {

constexpr int kPort = 44;
constexpr int kChannels = 40;
constexpr int kCycles = 100;
constexpr int kPeriodMs = 3000; // one scan of 40 vibrating-wire channels
constexpr double kClockScale = 10.0;

void BM_MonitorCycles40Channels(benchmark::State& state)
{
    platform::SetClockScale(kClockScale);
    platform::test::Install();
    sim::SimLogger logger("VQ3460");
    sim::SimMonitor monitor(logger);
    monitor.SetChannelCount(kChannels);
    monitor.SetPeriod(kPeriodMs);
    if (!logger.Start()) {
        state.SkipWithError(logger.LastError().c_str());
        return;
    }
    platform::SetComPortPathForTest(kPort, logger.SlavePath());
    CWnd wnd;
    if (!wnd.CreateEx(0, nullptr, L"monitor bench", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0)) {
        state.SkipWithError("no window");
        return;
    }

    double ratio = 0.0;
    for (auto _ : state) {
        CLogger connected;
        if (connected.m_Serial.OpenPort(kPort, 115200) != 1) {
            state.SkipWithError("the port does not open");
            break;
        }
        // A logger of the families whose monitor command is the plain "M" (every channel), renewed in place.
        connected.m_Serial.m_nDeviceType = DEVICE_VQ3520B;
        connected.SetMainWndForTest(&wnd);
        CCommWorker worker;
        worker.m_pLogger = &connected;
        const auto realStart = std::chrono::steady_clock::now();
        connected.StartMonitor();
        const DWORD runStart = monitor.RunStartTick();
        connected.m_Serial.m_nState = STATE_MONITOR;
        worker.m_nNextState = STATE_MONITOR;
        // The last channel's text in the 100th cycle of this simulator (its values carry the cycle number).
        CString last;
        last.Format(L"%.1f", 1000.0 + (kChannels - 1) + (monitor.CyclesSent() + kCycles - 1) / 10.0);

        std::atomic<DWORD> done{0};
        std::atomic<bool> quit{false};
        std::thread pass([&] {
            while (!quit) {
                worker.Pass();
                if (connected.GetReadingText(kChannels - 1) == last) {
                    done = GetTickCount();
                    break;
                }
            }
        });
        const DWORD limit = static_cast<DWORD>(kCycles + 20) * kPeriodMs;
        while (done == 0 && GetTickCount() - runStart < limit)
            platform::PumpMessages(20);
        quit = true;
        connected.m_Serial.m_bStop = 1; // ends a window the worker may be in
        pass.join();
        connected.m_Serial.m_bStop = 0;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count());
        if (done == 0) {
            state.SkipWithError("the 100th cycle never arrived");
            break;
        }
        ratio = static_cast<double>(done - runStart) / (static_cast<double>(kCycles) * kPeriodMs);
        connected.StopMonitor();
        connected.m_Serial.ClosePort();
        platform::PumpMessages(0);
    }
    wnd.DestroyWindow();
    logger.Stop();
    platform::SetComPortPathForTest(kPort, "");
    platform::SetClockScale(1.0);
    state.counters["ratio_to_logger_period"] = ratio;
    state.counters["cycles"] = kCycles;
    state.counters["channels"] = kChannels;
}

} // namespace

BENCHMARK(BM_MonitorCycles40Channels)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
