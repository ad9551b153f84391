// The digital-bus sensors page of a VQ3690 with 170 bus entries (56 biaxial tilt nodes with temperature and two
// thermistor arrays), through the main dialog on the 480 x 640 screen: a reload, then every node chosen once in the
// node combo, as a user taps them (each choice stores the entry shown and shows the next node). The counter is the
// mean time per node change; the program prints its ratio to the goal of 20 ms (1 or less meets it).

#include <benchmark/benchmark.h>

#include "PageBenchSession.h"
#include "ui/sensors/DlgTabSensorsVQBus.h"

namespace {

constexpr int kTiltNodes = 56;
constexpr int kEntries = 170;
constexpr double kGoalMs = 20.0;
double g_msPerNode = 0.0;

CSensorRecord* Entry(int kind, int serial, int entries, const wchar_t* label)
{
    auto* s = new CSensorRecord;
    s->SensorType = kind;
    s->SensorSerial = serial;
    s->NodeSensorNum = entries;
    s->SensorLabel = label;
    s->m_Calibration.EnableEng = kind != SENSOR_BUS_TILT_TEMP;
    s->m_Calibration.UnitsType = UNITS_DISTANCE;
    s->ReadingDelay = 20;
    return s;
}

struct Session : bench::PageBenchSession {
    CDlgTabSensorsBus* page = nullptr;
    int nodes = 0;

    Session()
    {
        CLogger& L = Logger();
        L.m_Serial.m_nDeviceType = DEVICE_VQ3690;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.Firmware = 3.4f;
        r.MaxSensorNum = kEntries;
        r.m_CustomUnits.m_Label = L"unsup";
        auto add = [&](CSensorRecord* s) {
            L.m_CurrentBusSensors.Add(s);
            L.m_DesiredBusSensors.Add(new CSensorRecord(*s));
        };
        for (int n = 0; n < kTiltNodes; ++n) {
            L.m_BusNodeIndex[nodes++] = (int)L.m_DesiredBusSensors.GetSize();
            add(Entry(SENSOR_BUS_TILT_A, 100 + n, 3, L"Axis A"));
            add(Entry(SENSOR_BUS_TILT_B, 100 + n, 3, L"Axis B"));
            add(Entry(SENSOR_BUS_TILT_TEMP, 100 + n, 3, L""));
        }
        while (L.m_DesiredBusSensors.GetSize() < kEntries) {
            L.m_BusNodeIndex[nodes++] = (int)L.m_DesiredBusSensors.GetSize();
            add(Entry(SENSOR_BUS_THERM_ARRAY, 500 + nodes, 1, L"String"));
        }
        r.m_BusNodeCount = nodes;
        r.SensorNumIPI = kEntries;
        r.m_bLoggerReady = 1;
        Connect(STATUS_PAGES_VQ3690);
        PickTab(bench::kSensorsTab);
        page = Page<CDlgTabSensorsBus>();
    }
};

void BM_BusSensorsPage_VQ3690EveryNode(benchmark::State& state)
{
    Session s;
    if (!s.page) {
        state.SkipWithError("the bus sensors page did not open");
        return;
    }
    bench::TimeSelections(
        state, "a node choice did not show its node", "ms_per_node", g_msPerNode, [&](int64_t& changes) {
            s.page->ReloadSensorList();
            // From the last node back to the first, so every choice is a change.
            for (int n = s.nodes - 1; n >= 0; --n) {
                if (!platform::test::Pick(s.page, CDlgTabSensorsBus::IDC_NODE, n) || s.page->Node() != n)
                    return false;
                ++changes;
            }
            return true;
        });
}
BENCHMARK(BM_BusSensorsPage_VQ3690EveryNode)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSelectionBenchmarks(argc, argv, g_msPerNode, kGoalMs, "node change");
}
