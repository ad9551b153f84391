// The linear-potentiometer sensors page of a VQ3930 with 18 channels, through the main dialog on the 480 x 640
// screen: a reload, then every channel selected once, as a user taps them (each selection stores the channel shown,
// range and coefficients checked, and shows the next). Each is timed until the event loop has delivered what it posted
// and repainted what changed, as the user sees it. The counter is the mean time per selection; the program prints its
// ratio to the goal of 20 ms (1 or less meets it).

#include <benchmark/benchmark.h>

#include "PageBenchSession.h"
#include "ui/sensors/DlgTabSensorsZELK.h"

namespace {

constexpr int kChannels = 18;
constexpr double kGoalMs = 20.0;
double g_msPerSelection = 0.0;

// Potentiometers of 0 to 100 % for 0 to 150 mm and more, every third by its coefficients.
std::vector<CSensorRecord*> Channels()
{
    std::vector<CSensorRecord*> list;
    for (int i = 0; i < kChannels; ++i) {
        auto* s = new CSensorRecord;
        s->SensorType = SENSOR_LP_VQ3930;
        s->SensorLabel.Format(L"Tape %02d", i + 1);
        CCalibrationRecord& c = s->m_Calibration;
        c.LowerReading = 0.0f;
        c.UpperReading = 100.0f;
        c.UpperEngUnits = 150.0f + 10.0f * i;
        c.LinearCal = c.UpperEngUnits / 100.0f;
        c.PolyConversion = i % 3 == 2 ? 0 : 1;
        c.EnableEng = 1;
        c.EnableUnits = 1;
        c.UnitsType = UNITS_DISTANCE;
        list.push_back(s);
    }
    return list;
}

void BM_SensorsPage_VQ3930EveryChannel(benchmark::State& state)
{
    bench::PageBenchSession session(DEVICE_VQ3520B, VARIANT_VQ3930, STATUS_PAGES_VQ3520, Channels());
    CDlgTabSensorsZELK* page = session.Page<CDlgTabSensorsZELK>();
    if (!page) {
        state.SkipWithError("the Sensors page did not open");
        return;
    }
    bench::TimeSelections(state, "a selection did not show its channel", "ms_per_selection", g_msPerSelection,
                          [&](int64_t& selections) {
                              page->ReloadSensorList();
                              for (int i = 0; i < kChannels; ++i) {
                                  const bool picked = platform::test::Pick(page, CDlgTabSensorsZELK::IDC_SENSOR, i);
                                  bench::Delivered();
                                  if (!picked || page->CurrentSelection() != i)
                                      return false;
                                  ++selections;
                              }
                              return true;
                          });
}
BENCHMARK(BM_SensorsPage_VQ3930EveryChannel)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunSelectionBenchmarks(argc, argv, g_msPerSelection, kGoalMs);
}
