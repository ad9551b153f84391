// Reading a downloaded data file back as the data-file viewer does: a 10-channel VQ3520 file of 106,496 rows (a whole
// memory of 8192 pages), about 20 MB. FullScan opens it, reads the header and every row page by page (100 rows a
// page) and splits each row into its fields; LastPage opens it, reads the header and the last page. Goals: the full
// scan in at most 0.3 x the time Python's csv reader takes to split the same file (timed in the same run by running
// python3 on it), the last page after the open in at most 0.1 x the full scan. After the runs the program prints both
// ratios in processor time, from the fastest repetitions.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench/FastestReporter.h"
#include "logger/download/DataFileReader.h"
#include "platform/FileSystem.h"

namespace {

constexpr int kRows = 8192 * 13;
constexpr int kPageRows = 100;
const wchar_t kFile[] = L"\\bench.csv";

// The header of a 10-channel file, its column and units lines, and kRows rows of the shape the download writes.
bool WriteFile(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "Model,VQ3520\r\nName,Dam West\r\nSerial Number,1234\r\nFirmware Version,3.12,Software Version,2.67\r\n"
           "Sampling Status,LOGGING\r\nSampling Rate,FIXED\r\nCurrent Interval,0:15:0\r\n"
           "Start Time,2021/08/04,10:30:00\r\nCurrent Time,2024/09/21,02:41:05\r\nNumber Of Sensors,10\r\n"
           "Number Of Records,"
        << kRows << "\r\nSensor Upload Num / Status Code,3,0,0,4\r\n\r\n\r\n"
        << "\"TIMESTAMP\",\"RECORD\",\"BATTERY\",\"P1\",\"P2\",\"P3\",\"T1\",\"T2\",\"FIX\",\"M1\",\"M2\",\"LP1\","
           "\"SG1\",,,,\"P1\",\"P2\",\"P3\",\"T1\",\"T2\",\"FIX\",\"M1\",\"M2\",\"LP1\",\"SG1\",\"LOGGER TEMP\","
           "\"RESET\",\"USB\",\"RSSI\",\"STATUS 0x\"\r\n"
           "\"UNITS->\",,\"Volts\",\"EU\",\"B Units\",\"kPa\",\"deg F\",\"deg F\",\"B Units\",\"F\",\"mA\",\"%\","
           "\"X\",,,,\"B Units\",\"B Units\",\"B Units\",\"Ohms\",\"Ohms\",\"B Units\",\"mA\",\"mA\",\"%\",\"X\","
           "\"deg C\"\r\n";
    char row[512];
    for (int r = 1; r <= kRows; ++r) {
        const double d = (r % 1000) / 1000.0;
        std::snprintf(row, sizeof row,
                      "2021/08/%02d %02d:%02d:00,%d,3.%02d,%.6f,%.2f,%.6f,%.2f,%.2f,12.50,%.3f,%.6f,%.3f,0.007812,,,,"
                      "%.6f,%.6f,%.6f,%.6f,%.6f,0.000000,%.6f,%.6f,%.6f,0.007812,21.50,0,0,0,000\r\n",
                      1 + r / 96 % 28, r / 4 % 24, r % 4 * 15, r, 30 + r % 7, 1376.8 - d, 3100.0 - d, -12.3 + d,
                      100.7 + d, 88.7 - d, 122.0 + d, 6.0 + d, 90.0 + d, 2500.0 + d, 3100.0 - d, 1800.0 + d, 5731.4 - d,
                      2269.4 + d, 12.0 + d, 6.0 + d, 45.5 + d);
        out << row;
    }
    return static_cast<bool>(out);
}

// Opens the file and reads its header; false (and the benchmark skipped) when it does not read.
bool OpenFile(CDataFileReader& reader, benchmark::State& state)
{
    reader.m_strPath = kFile;
    if (!reader.Open() || !reader.ReadHeader()) {
        state.SkipWithError("the data file does not read");
        return false;
    }
    return true;
}

void FullScan(benchmark::State& state)
{
    long long rows = 0;
    for (auto _ : state) {
        CDataFileReader reader;
        if (!OpenFile(reader, state))
            return;
        rows = 0;
        for (int first = 1; first <= kRows; first += kPageRows) {
            reader.ReadRecords(first, kPageRows);
            for (int i = 0; i < kPageRows; ++i)
                rows += reader.ParseRecord(i);
        }
        reader.Close();
    }
    if (rows != kRows)
        state.SkipWithError("the scan did not read every row");
}

void LastPage(benchmark::State& state)
{
    for (auto _ : state) {
        CDataFileReader reader;
        if (!OpenFile(reader, state))
            return;
        reader.ReadRecords(kRows - kPageRows + 1, kPageRows);
        if (!reader.ParseRecord(kPageRows - 1) || reader.m_row.m_strRecordNumber != std::to_wstring(kRows).c_str()) {
            state.SkipWithError("the last page is not the file's last rows");
            return;
        }
        reader.Close();
    }
}

BENCHMARK(FullScan)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LastPage)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The fastest of three runs of Python's csv reader over the file, in processor seconds; negative when python3 fails.
double PythonCsvSeconds(const std::string& path)
{
    const std::string command = "python3 -c \"import csv, sys, time\n"
                                "best = None\n"
                                "for _ in range(3):\n"
                                "    t = time.process_time()\n"
                                "    with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
                                "        n = sum(1 for _ in csv.reader(f))\n"
                                "    t = time.process_time() - t\n"
                                "    best = t if best is None else min(best, t)\n"
                                "print(best)\" '" +
                                path + "'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return -1.0;
    double seconds = -1.0;
    if (std::fscanf(p, "%lf", &seconds) != 1)
        seconds = -1.0;
    ::pclose(p);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("morvane_bench_datafile_" + std::to_string(::getpid()));
    fs::create_directories(root);
    platform::SetDeviceRootForTest(root.string());
    const std::string path = platform::ToLinuxPath(kFile);
    if (!WriteFile(path)) {
        std::fprintf(stderr, "the data file could not be written\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double pythonMs = PythonCsvSeconds(path) * 1000.0;
    auto& ms = reporter.cpuTime;
    if (pythonMs > 0.0 && ms.count("FullScan"))
        std::printf("processor time: Python's csv reader %.1f ms; full scan %.1f ms, %.2f x Python (goal <= 0.3)\n",
                    pythonMs, ms["FullScan"], ms["FullScan"] / pythonMs);
    if (ms.count("FullScan") && ms.count("LastPage") && ms["FullScan"] > 0.0)
        std::printf("processor time: last page after the open %.1f ms, %.3f x the full scan (goal <= 0.1)\n",
                    ms["LastPage"], ms["LastPage"] / ms["FullScan"]);
    platform::SetDeviceRootForTest(std::string());
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
