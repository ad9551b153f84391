// A run of data-flash pages read through CSerial from the simulated logger, which paces its output at the line's
// rate in real time. Reports the bytes per second and the ratio of the time taken to the line's own time for the bytes
// the logger sent (echo line, header, data, check byte): 1.00 means the library adds nothing to the line time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "comm/Serial.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "tests/sim/SimLogger.h"

namespace {

constexpr int kPort = 42;
constexpr int kPages = 10;
constexpr int kFirstPage = 1;

void PageRun(benchmark::State& state, bool compressed)
{
    const int baud = static_cast<int>(state.range(0));
    platform::SetClockScale(1.0);
    sim::SimLogger logger("VQ3520B");
    if (!logger.Start()) {
        state.SkipWithError(logger.LastError().c_str());
        return;
    }
    platform::SetComPortPathForTest(kPort, logger.SlavePath());
    CSerial serial;
    if (serial.OpenPort(kPort, baud) != 1) {
        state.SkipWithError("the port does not open");
        return;
    }
    serial.m_nCharDelay = 0;
    logger.SetBaudPacing(baud);

    std::vector<unsigned char> buffer(kPages * CSerial::kPageSize + 4);
    const int capacity = static_cast<int>(buffer.size());
    double lineSeconds = 0.0;
    double takenSeconds = 0.0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const uint64_t before = logger.BytesSent();
        const auto start = std::chrono::steady_clock::now();
        const int result = compressed ? serial.CmdReadPageMultiComp(kFirstPage, kPages, buffer.data(), 0, capacity)
                                      : serial.CmdReadPageMulti(kFirstPage, kPages, buffer.data(), 0, capacity);
        const auto end = std::chrono::steady_clock::now();
        if (result <= 0) {
            state.SkipWithError("page read failed");
            break;
        }
        const uint64_t sent = logger.BytesSent() - before;
        bytes += sent;
        lineSeconds += static_cast<double>(sent) * 10.0 / baud;
        takenSeconds += std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    serial.ClosePort();
    logger.Stop();
    platform::SetComPortPathForTest(kPort, "");
    if (takenSeconds > 0.0) {
        state.counters["bytes_per_second"] = static_cast<double>(bytes) / takenSeconds;
        state.counters["ratio_to_line_time"] = takenSeconds / lineSeconds;
        state.counters["bytes_per_run"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    }
}

void BM_PageRunPlain(benchmark::State& state)
{
    PageRun(state, false);
}

void BM_PageRunCompressed(benchmark::State& state)
{
    PageRun(state, true);
}

} // namespace

BENCHMARK(BM_PageRunPlain)->Arg(921600)->Arg(115200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PageRunCompressed)->Arg(921600)->Arg(115200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
