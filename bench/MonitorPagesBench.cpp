// The live monitor pages through the main dialog on the 480 x 640 screen, on the virtual clock: 100 refresh cycles of
// the multi-sensor page of a 40-sensor VQ3460 and of the list page of a VQ3690 with 170 bus values. Each cycle stores
// every reading text as the communication worker does, reports the reading to the main dialog and lets one timer
// period pass, so the page refreshes once. The virtual clock spends no wall time waiting: what the cycles take is the
// pages' own work on the user-interface thread. The counter is the wall time of a real-time run over its simulated
// period, (simulated + work) / simulated; the program prints both ratios against the goal of 1.02.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "PageBenchSession.h"
#include "ui/monitor/DlgTabMonitor.h"
#include "ui/monitor/DlgTabMonitorVQBusList.h"

namespace {

constexpr int kCycles = 100;
constexpr DWORD kPeriodMs = 2000; // both pages' timer period
constexpr int kVQ3460Sensors = 40;
constexpr int kBusValues = 170; // 170 pressure nodes
constexpr double kGoal = 1.02;
double g_ratio[2] = {0.0, 0.0};

struct Session : bench::PageBenchSession {
    int values = 0;

    explicit Session(bool bus)
    {
        CLogger& L = Logger();
        L.m_pMonitorRunning = &app->m_bMonitorRunning;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.SensorMode = 1;
        r.m_SettingsValid = 1;
        if (bus) {
            L.m_Serial.m_nDeviceType = DEVICE_VQ3690;
            r.Firmware = 3.5f;
            for (int i = 0; i < kBusValues; ++i) {
                auto* s = new CSensorRecord;
                s->SensorType = SENSOR_BUS_PRESSURE;
                s->SensorLabel.Format(L"P-%03d", i + 1);
                s->NodeSensorNum = 1; // a pressure value is a node of its own
                s->SensorSerial = 100 + i;
                L.m_BusNodeIndex[i] = i;
                L.m_CurrentBusSensors.Add(s);
            }
            r.m_BusNodeCount = kBusValues;
            values = kBusValues;
        } else {
            L.m_Serial.m_nDeviceType = DEVICE_VQ3460;
            r.MaxSensorNum = kVQ3460Sensors;
            for (int i = 0; i < kVQ3460Sensors; ++i) {
                auto* s = new CSensorRecord;
                s->SensorType = i % 5 == 4 ? SENSOR_THERMISTOR : SENSOR_VW;
                s->SensorLabel.Format(L"S-%02d", i + 1);
                s->SensorNumber = i;
                s->m_Calibration.EnableEng = 1;
                s->m_Calibration.LinearCal = -0.0125f;
                s->m_Calibration.LinearZero = 8123.5f;
                s->m_MonitorUnitsOn = 1;
                L.m_CurrentSensors.Add(s);
                L.m_DesiredSensors.Add(new CSensorRecord(*s));
            }
            r.SensorNum = kVQ3460Sensors;
            values = kVQ3460Sensors;
        }
        Connect(bus ? STATUS_PAGES_VQ3690 : STATUS_PAGES_VQ3460);
        r.m_bLoggerReady = 1;
        platform::test::Run(0);
        PickTab(CMonitorTabPage::kTabIndex);
    }
    bool PageUp(bool bus)
    {
        return bus ? Page<CDlgTabMonitorVQBusList>(CMonitorTabPage::kTabIndex) != nullptr
                   : Page<CDlgTabMonitor>(CMonitorTabPage::kTabIndex) != nullptr;
    }
};

void RunCycles(benchmark::State& state, bool bus)
{
    Session s(bus);
    if (!s.PageUp(bus)) {
        state.SkipWithError("the monitor page did not open");
        return;
    }
    CLogger& L = s.main->Logger();
    double ratio = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            for (int i = 0; i < s.values; ++i) {
                CString text;
                text.Format(L"%.1f", 2700.0 + cycle + i * 0.5);
                L.SetReadingText(i, text);
            }
            s.main->OnLoggerStatus(STATUS_MONITOR_READING, 0);
            platform::test::Run(kPeriodMs);
        }
        const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double simulated = kCycles * (kPeriodMs / 1000.0);
        ratio = (simulated + work) / simulated;
        state.counters["ms_per_cycle"] = work * 1000.0 / kCycles;
    }
    g_ratio[bus ? 1 : 0] = ratio;
    state.counters["wall_over_simulated"] = ratio;
}

void BM_MonitorPage_VQ3460Forty(benchmark::State& state)
{
    RunCycles(state, false);
}
BENCHMARK(BM_MonitorPage_VQ3460Forty)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MonitorListPage_VQ3690_170Values(benchmark::State& state)
{
    RunCycles(state, true);
}
BENCHMARK(BM_MonitorListPage_VQ3690_170Values)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenBenchmarks(argc, argv);
    std::printf("wall time / simulated period, 40-sensor page: %.3f, 170-value list page: %.3f (goal <= %.2f)\n",
                g_ratio[0], g_ratio[1], kGoal);
    return 0;
}
