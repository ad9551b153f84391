// A download of a run of pages through the communication worker (states 6 to 9) and the CSV and TOA5 writers, from
// the simulated logger pacing its output at the line's rate in real time. Reports the ratio of the time the page
// reads took (the passes of state 7: reads, decoding, rows, progress) to the line's own time for the bytes the logger
// sent in them; the median of the same ratio over the single reads (what each read's fixed turnaround costs, apart
// from the stalls that a busy machine adds to a few of them); the median of each read's time beyond its line time in
// milliseconds (the fixed turnaround itself: a compressed read carries fewer bytes than a plain one, so the same
// turnaround is a larger share of its ratio); and the process's peak memory after the run. The preparation's and the
// completion's fixed pauses (the logger's wake-up and status times) are outside the measured part. No main window is
// open, so the progress notices cost no pause here.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "logger/CommWorker.h"
#include "logger/Logger.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/SerialPort.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimPages.h"

namespace {

constexpr int kPort = 45;
constexpr int kFirstPage = 1;
constexpr int kChannels = 10;
constexpr int kRecordLength = 3 * kChannels + 8;
constexpr int kPerPage = 525 / kRecordLength;

std::vector<sim::SimRecord> Records(int count)
{
    std::vector<sim::SimRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        sim::SimRecord& r = records[static_cast<size_t>(i)];
        r.seconds = 681388200u + static_cast<uint32_t>(i) * 900;
        for (int c = 0; c < kChannels; ++c)
            r.values.push_back(sim::SimCodeHundredths(2500.0 + i * 0.25 + c));
    }
    return records;
}

double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void WorkerDownload(benchmark::State& state, bool compressed)
{
    const int baud = static_cast<int>(state.range(0));
    const int pages = static_cast<int>(state.range(1));
    platform::SetClockScale(1.0);
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "morvane_worker_download_bench";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    platform::SetDeviceRootForTest(root.string());

    sim::SimLogger simLogger("VQ3520");
    sim::SimDownloadState simState;
    if (!simLogger.Start()) {
        state.SkipWithError(simLogger.LastError().c_str());
        return;
    }
    sim::RegisterDownloadCommands(simLogger, &simState);
    const sim::SimStoredRecords stored = sim::StoreRecords(simLogger, kFirstPage, Records(pages * kPerPage + 3));
    sim::SetMemoryStatus(simLogger, stored.firstPage, stored.lastPage, stored.bufferRecords,
                         static_cast<uint32_t>(pages * kPerPage + 3));
    platform::SetComPortPathForTest(kPort, simLogger.SlavePath());

    auto logger = std::make_unique<CLogger>();
    std::vector<std::unique_ptr<CSensorRecord>> sensors;
    if (logger->m_Serial.OpenPort(kPort, baud) != 1) {
        state.SkipWithError("the port does not open");
        return;
    }
    logger->m_Serial.m_nCharDelay = 0;
    logger->m_Serial.m_nDeviceType = DEVICE_VQ3520;
    logger->m_Serial.m_bConnected = 1;
    logger->m_Serial.m_bRadioLink = compressed ? 1 : 0;
    logger->m_Serial.m_nCompPageLen = kPerPage * kRecordLength;
    CLoggerRecord& r = logger->m_CurrentRecord;
    r.LoggerModel = L"VQ3520";
    r.SerialNumber = L"1234";
    r.m_FilePrefix = L"VQ3520_";
    r.Firmware = 3.12f;
    r.SensorNum = kChannels;
    r.MaxSensorNum = kChannels;
    r.RecordLength = kRecordLength;
    r.RecordsPerPage = kPerPage;
    r.SensorNumVWT = kChannels;
    r.m_bCampbellFile = 1;
    r.m_bCompressData = compressed ? 1 : 0;
    r.m_nMemoryStartPage = kFirstPage;
    for (int c = 0; c < kChannels; ++c) {
        sensors.push_back(std::make_unique<CSensorRecord>());
        sensors.back()->SensorType = SENSOR_VW;
        sensors.back()->SensorLabel.Format(L"VW%d", c + 1);
        logger->m_CurrentSensors.Add(sensors.back().get());
    }
    simLogger.SetBaudPacing(baud);

    CCommWorker worker;
    worker.m_pLogger = logger.get();
    double lineSeconds = 0.0, takenSeconds = 0.0;
    std::vector<double> readRatios;      // each read's own ratio: the fixed turnaround without the machine's stalls
    std::vector<double> readOverheadsMs; // each read's time beyond the line time of its bytes
    for (auto _ : state) {
        logger->m_Serial.m_nState = STATE_DOWNLOAD_START;
        worker.m_nNextState = STATE_DOWNLOAD_START;
        worker.Pass(); // the preparation: pointers, files, header and table
        double taken = 0.0;
        uint64_t sent = 0;
        while (logger->m_Serial.m_nState == STATE_DOWNLOAD_PAGES && worker.m_nPagesDone < worker.m_nPageCount) {
            const uint64_t before = simLogger.BytesSent();
            const auto start = std::chrono::steady_clock::now();
            worker.Pass();
            const double passSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const uint64_t passBytes = simLogger.BytesSent() - before;
            taken += passSeconds;
            sent += passBytes;
            if (passBytes > 0) {
                const double passLineSeconds = static_cast<double>(passBytes) * 10.0 / baud;
                readRatios.push_back(passSeconds / passLineSeconds);
                readOverheadsMs.push_back((passSeconds - passLineSeconds) * 1000.0);
            }
        }
        if (worker.m_nPagesDone < worker.m_nPageCount || logger->m_nReadRetries != 0) {
            state.SkipWithError("the download did not read every page at the first attempt");
            break;
        }
        while (logger->m_Serial.m_nState != STATE_IDLE)
            worker.Pass(); // end of the pages and completion
        lineSeconds += static_cast<double>(sent) * 10.0 / baud;
        takenSeconds += taken;
        state.SetIterationTime(taken);
    }
    state.counters["pages"] = pages;
    state.counters["ratio_to_line_time"] = lineSeconds > 0.0 ? takenSeconds / lineSeconds : 0.0;
    state.counters["median_read_ratio"] = MedianOf(readRatios);
    state.counters["median_read_overhead_ms"] = MedianOf(readOverheadsMs);
    state.counters["peak_kB"] = static_cast<double>(PeakKilobytes());
    logger->m_CurrentSensors.RemoveAll();
    logger->m_Serial.ClosePort();
    logger.reset();
    simLogger.Stop();
    platform::SetComPortPathForTest(kPort, "");
    platform::SetDeviceRootForTest(std::string());
    std::filesystem::remove_all(root);
}

void BM_WorkerDownloadPlain(benchmark::State& state)
{
    WorkerDownload(state, false);
}

void BM_WorkerDownloadCompressed(benchmark::State& state)
{
    WorkerDownload(state, true);
}

} // namespace

BENCHMARK(BM_WorkerDownloadPlain)
    ->Args({921600, 200})
    ->Args({921600, 400})
    ->Args({115200, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WorkerDownloadCompressed)
    ->Args({921600, 200})
    ->Args({115200, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
