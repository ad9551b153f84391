// Loading a sensor configuration file of n sensors (the loader takes up to 2000): the whole open, parse and read of
// every sensor section, as the program does on the user-interface thread. Goal: 2000 sensors in 50 ms or less, and a
// time that grows with the file, not with its square: after the runs the program prints the ratio of the 2000-sensor
// time to the 100-sensor time (20 for a linear load; goal 25 or less), in real time and in processor time (on a busy
// machine the real time also counts the waits for a processor).
//
// The platform clock is virtual here, so the second that every close waits passes at once and only the work counts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "bench/FastestReporter.h"
#include "model/DeviceTypes.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "persist/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Collections.h"
#include "platform/FileSystem.h"
#include "tests/persist/FakeLogger.h"

namespace {

typedef persist_test::CSensorRecordListForTest SensorList;
typedef persist_test::FakeLogger Logger;

CString PathFor(int sensors)
{
    CString path;
    path.Format(L"\\My Documents\\Morvane\\bench%d.cfg", sensors);
    return path;
}

// Writes the file of n vibrating-wire sensors once, through the program's own writer.
bool WriteFile(int sensors)
{
    Logger logger;
    logger.deviceType = DEVICE_VQ3520;
    SensorList list;
    for (int i = 0; i < sensors; ++i) {
        auto* s = new CSensorRecord();
        s->SensorType = SENSOR_VW;
        s->SensorLabel.Format(L"VW %d", i + 1);
        s->m_Calibration.LinearCal = 0.0123f;
        list.Add(s);
    }
    CConfigFile cfg;
    cfg.SetLoggerView(logger.View());
    cfg.SetPath(PathFor(sensors));
    CCustomUnitsRecord units;
    const bool ok = cfg.SaveSensorConfig(CSensorListRef(list), units) != FALSE;
    CSensorListRef(list).Clear();
    return ok;
}

void LoadSensorConfig(benchmark::State& state)
{
    const int sensors = static_cast<int>(state.range(0));
    if (!WriteFile(sensors)) {
        state.SkipWithError("the configuration file could not be written");
        return;
    }
    Logger logger;
    logger.deviceType = DEVICE_VQ3520;
    SensorList list;
    CCustomUnitsRecord units;
    for (auto _ : state) {
        CConfigFile cfg;
        cfg.SetLoggerView(logger.View());
        cfg.SetPath(PathFor(sensors));
        if (!cfg.LoadSensorConfig(CSensorListRef(list), units) || list.GetSize() != sensors) {
            state.SkipWithError("the configuration file did not load whole");
            break;
        }
    }
    CSensorListRef(list).Clear();
    state.counters["sensors/s"] =
        benchmark::Counter(static_cast<double>(sensors), benchmark::Counter::kIsIterationInvariantRate);
}
// Five repetitions each; the summary takes the fastest, the figure least disturbed by other work on the machine.
BENCHMARK(LoadSensorConfig)->Arg(100)->Arg(500)->Arg(2000)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("morvane_bench_cfg_" + std::to_string(::getpid()));
    fs::create_directories(root);
    platform::SetDeviceRootForTest(root.string());
    CreateDirectory(L"\\My Documents", nullptr);
    CreateDirectory(L"\\My Documents\\Morvane", nullptr);
    platform::SetVirtualClock(true);

    benchmark::Initialize(&argc, argv);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto summary = [](const char* what, std::map<std::string, double>& ms) {
        const char *small = "LoadSensorConfig/100", *large = "LoadSensorConfig/2000";
        if (ms.count(small) && ms.count(large) && ms[small] > 0.0)
            std::printf("%s: 2000 sensors %.2f ms (goal <= 50); 2000 / 100 sensors %.1f (goal <= 25, linear 20)\n",
                        what, ms[large], ms[large] / ms[small]);
    };
    summary("real time", reporter.realTime);
    summary("processor time", reporter.cpuTime);
    platform::SetDeviceRootForTest(std::string());
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
