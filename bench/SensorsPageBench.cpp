// The vibrating-wire sensors page of a VQ3460 with 40 sensors, through the main dialog on the 480 x 640 screen: a
// reload, then every group chosen and every sensor of it selected once, as a user taps them (each selection stores the
// sensor shown and shows the next). Each is timed until the event loop has delivered what it posted and
// repainted what changed, as the user sees it. The counter is the mean time per selection; the program prints its ratio
// to the goal of 20 ms (1 or less meets it).

#include <benchmark/benchmark.h>

#include "PageBenchSession.h"
#include "ui/sensors/DlgTabSensors.h"

namespace {

constexpr int kSensors = 40;
constexpr double kGoalMs = 20.0;
double g_msPerSelection = 0.0;

// A VQ3460 of 40 sensors, every fifth a thermistor that compensates the four before it.
std::vector<CSensorRecord*> Sensors()
{
    std::vector<CSensorRecord*> list;
    for (int i = 0; i < kSensors; ++i) {
        auto* s = new CSensorRecord;
        s->SensorType = i % 5 == 4 ? SENSOR_THERMISTOR : SENSOR_VW;
        s->SensorLabel.Format(L"S-%02d", i + 1);
        s->LinkedChannel = i % 5 == 4 ? -1 : i / 5 * 5 + 4;
        s->m_Calibration.EnableEng = 1;
        s->m_Calibration.EnableTemp = s->LinkedChannel >= 0;
        list.push_back(s);
    }
    return list;
}

void BM_SensorsPage_VQ3460EverySensor(benchmark::State& state)
{
    bench::PageBenchSession session(DEVICE_VQ3460, 0, STATUS_PAGES_VQ3460, Sensors());
    CDlgTabSensors* page = session.Page<CDlgTabSensors>();
    if (!page) {
        state.SkipWithError("the Sensors page did not open");
        return;
    }
    bench::TimeSelections(
        state, "a selection did not show its sensor", "ms_per_selection", g_msPerSelection, [&](int64_t& selections) {
            page->ReloadSensorList40Chan();
            for (int g = 0; g < kSensors / CDlgTabSensors::kGroupSize; ++g) {
                bool ok = platform::test::Pick(page, CDlgTabSensors::IDC_GROUP, g);
                bench::Delivered();
                for (int i = 0; ok && i < CDlgTabSensors::kGroupSize; ++i) {
                    ok = platform::test::Pick(page, CDlgTabSensors::IDC_SENSOR, i);
                    bench::Delivered();
                    ok = ok && page->GroupStart() + page->CurrentSelection() == g * CDlgTabSensors::kGroupSize + i;
                    ++selections;
                }
                if (!ok)
                    return false;
            }
            return true;
        });
}
BENCHMARK(BM_SensorsPage_VQ3460EverySensor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSelectionBenchmarks(argc, argv, g_msPerSelection, kGoalMs);
}
