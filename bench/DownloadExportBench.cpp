// Decoding and writing a whole logger memory to the CSV and TOA5 files, from memory (no serial line): 8192 pages of a
// 10-channel VQ3520 (13 records a page, about 106,000 records), the rows written page by page as the download writes
// them. Reports the time, its ratio to the time the same pages take on the line at 921600 baud (goal: at most 0.01),
// the write calls per 32 KB written (goal: at most 1; beside it the count the former 1 KB buffer with a flush of both
// files after every page made), and the peak resident size after 1000 and after 8192 pages (goal: at most 50 MB and
// within 10 % of each other: memory does not grow with the memory size).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "logger/Logger.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"

namespace {

constexpr int kChannels = 10;
constexpr int kRecordLength = 3 * kChannels + 8;
constexpr int kRecordsPerPage = (528 - 3) / kRecordLength;
constexpr double kLineBaud = 921600.0;
constexpr int kPageReplyOverhead = 2 + 12; ///< echo line feed and check byte, the command's echo

// CPU seconds of this process (user and system): the work of one core, whatever else the machine runs.
double CpuSeconds()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The write calls this process made so far (Linux counts them in /proc/self/io as "syscw").
double WriteCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0.0;
    while (io >> key >> value) {
        if (key == "syscw:") {
            return value;
        }
    }
    return -1.0;
}

double PeakResidentMB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// A page of records whose readings drift: gauges, thermistors, current loops.
void FillPage(std::vector<BYTE>& page, int pageNo)
{
    page.assign(528, 0xFF);
    for (int r = 0; r < kRecordsPerPage; ++r) {
        BYTE* rec = page.data() + 3 + r * kRecordLength;
        const uint32_t index = static_cast<uint32_t>(pageNo * kRecordsPerPage + r);
        const uint32_t t = 681388200u + index * 900u;
        for (int k = 0; k < 4; ++k) {
            rec[k] = static_cast<BYTE>(t >> (8 * k));
        }
        rec[4] = static_cast<BYTE>((9 << 3) | 4);
        rec[5] = static_cast<BYTE>(0xE2 + (index % 7));
        rec[6] = static_cast<BYTE>((index % 8) << 4);
        rec[7] = 0;
        for (int c = 0; c < kChannels; ++c) {
            uint32_t v;
            if (c == 3 || c == 4) {
                v = 0xF00000u | (9000u + (index * 7 + c) % 5000u);
            } else if (c == 6 || c == 7) {
                v = 0x8F0000u | (15936u + (index * 3 + c) % 400u);
            } else {
                v = 250000u + (index * 13 + c * 977) % 20000u;
            }
            rec[8 + 3 * c] = static_cast<BYTE>(v);
            rec[9 + 3 * c] = static_cast<BYTE>(v >> 8);
            rec[10 + 3 * c] = static_cast<BYTE>(v >> 16);
        }
    }
}

struct Exporter {
    CLogger logger;
    std::vector<std::unique_ptr<CSensorRecord>> sensors;

    Exporter()
    {
        CLoggerRecord& r = logger.m_CurrentRecord;
        r.LoggerModel = L"VQ3520";
        r.SerialNumber = L"BENCH";
        r.m_FilePrefix = L"VQ3520_";
        r.Firmware = 3.12f;
        r.SensorNum = kChannels;
        r.MaxSensorNum = kChannels;
        r.RecordLength = kRecordLength;
        r.RecordsPerPage = kRecordsPerPage;
        r.SensorMode = 1;
        r.SensorNumVWT = 8;
        r.SensorNum420 = 2;
        r.m_bCampbellFile = 1;
        r.ShortCircuitResistance = 1.5;
        r.OpenCircuitResistance = 1937320.0;
        r.ScalingResistance = 1.0;
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
        const int kinds[kChannels] = {SENSOR_VW,         SENSOR_VW, SENSOR_VW,           SENSOR_THERMISTOR,
                                      SENSOR_THERMISTOR, SENSOR_VW, SENSOR_CURRENT_LOOP, SENSOR_CURRENT_LOOP,
                                      SENSOR_VW,         SENSOR_VW};
        for (int c = 0; c < kChannels; ++c) {
            sensors.push_back(std::make_unique<CSensorRecord>());
            CSensorRecord& s = *sensors.back();
            s.SensorType = kinds[c];
            s.SensorLabel.Format(L"CH%d", c + 1);
            s.ThermType = 4;
            s.m_Calibration.EnableEng = c % 2;
            s.m_Calibration.LinearCal = 0.25f;
            s.m_Calibration.LinearZero = 8000.0f;
            s.m_Calibration.EnableTemp = c == 0;
            s.LinkedChannel = 3;
            logger.m_CurrentSensors.Add(&s);
        }
    }
    ~Exporter() { logger.m_CurrentSensors.RemoveAll(); }

    bool Run(int pages)
    {
        if (!logger.WriteCsvFileHeader() || !logger.WriteCsvChannelTableVW()) {
            return false;
        }
        std::vector<BYTE> page;
        for (int p = 0; p < pages; ++p) {
            FillPage(page, p);
            if (logger.ParseMemoryPage(page.data(), 0, 0) != kRecordsPerPage || !logger.WritePageRows(0, p, 1)) {
                return false;
            }
        }
        return logger.m_decoder.m_csvFile.Close() && logger.m_decoder.m_toa5File.Close();
    }
};

std::filesystem::path g_root;
CAppSettings g_settings;

void ExportMemory(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    double seconds = 0.0;
    double cpu = 0.0;
    double writes = 0.0;
    double bytes = 0.0;
    for (auto _ : state) {
        Exporter exporter;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        const double writesStart = WriteCalls();
        const bool ok = exporter.Run(pages);
        writes = WriteCalls() - writesStart;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = CpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        if (!ok) {
            state.SkipWithError("the export failed");
            return;
        }
        // The files are not kept: a full memory makes tens of MB.
        std::error_code ec;
        bytes = 0.0;
        for (const auto& entry : std::filesystem::directory_iterator(g_root / "My Documents" / "Morvane", ec)) {
            bytes += static_cast<double>(std::filesystem::file_size(entry.path(), ec));
            std::filesystem::remove(entry.path(), ec);
        }
    }
    // The former writer: a write per 1024 bytes, and a flush of each of the two files after every page.
    const double formerWrites = bytes / 1024.0 + 2.0 * pages;
    const double per32k = bytes > 0.0 ? writes / (bytes / 32768.0) : 0.0;
    const double formerPer32k = bytes > 0.0 ? formerWrites / (bytes / 32768.0) : 0.0;
    const double lineSeconds = pages * (528.0 + kPageReplyOverhead) * 10.0 / kLineBaud;
    state.counters["records"] = static_cast<double>(pages) * kRecordsPerPage;
    state.counters["seconds"] = seconds;
    state.counters["cpu_seconds"] = cpu;
    state.counters["ratio_to_line_921600"] = seconds / lineSeconds;
    state.counters["peak_rss_MB"] = PeakResidentMB();
    state.counters["writes"] = writes;
    state.counters["writes_per_32KB"] = per32k;
    std::printf("%d pages: %.3f s (%.3f s of CPU), %.4f of the 921600-baud line time (%.1f s; goal at most 0.01), "
                "peak resident %.1f MB\n",
                pages, seconds, cpu, seconds / lineSeconds, lineSeconds, PeakResidentMB());
    std::printf("%d pages: %.0f write calls for %.1f MB, %.3f per 32 KB (goal at most 1); the former 1 KB buffer with "
                "a flush per page: about %.0f, %.1f per 32 KB (%.0f x as many)\n",
                pages, writes, bytes / 1e6, per32k, formerWrites, formerPer32k,
                writes > 0.0 ? formerWrites / writes : 0.0);
}

BENCHMARK(ExportMemory)->Arg(1000)->Arg(8192)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    g_root = std::filesystem::temp_directory_path() / ("download_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_root);
    platform::SetDeviceRootForTest(g_root.string());
    CreateDirectory(L"\\My Documents", nullptr);
    CreateDirectory(L"\\My Documents\\Morvane", nullptr);
    persist::SetActiveSettings(&g_settings);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    persist::SetActiveSettings(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    return 0;
}
