// The digital-bus sensors page of a VQ3690 with 170 bus entries (56 biaxial tilt nodes with temperature and two
// thermistor arrays), through the main dialog on the 480 x 640 screen: a reload, then every node chosen once in the
// node combo, as a user taps them (each choice stores the entry shown and shows the next node). Each is timed until the
// event loop has delivered what it posted and repainted what changed, as the user sees it. The counter is the mean time
// per node change; the program prints its ratio to the goal of 20 ms (1 or less meets it).

#include <benchmark/benchmark.h>

#include "BusPageBenchSession.h"

namespace {

constexpr int kTiltNodes = 56;
constexpr int kEntries = 170;
constexpr double kGoalMs = 20.0;
double g_msPerNode = 0.0;

// 56 biaxial tilt nodes with temperature, then thermistor arrays up to 170 entries.
void Fill(const bus_bench::Session::Add& add)
{
    using bus_bench::Entry;
    int entries = 0;
    for (int n = 0; n < kTiltNodes; ++n, entries += 3) {
        add(Entry(SENSOR_BUS_TILT_A, 100 + n, 3, L"Axis A"));
        add(Entry(SENSOR_BUS_TILT_B, 100 + n, 3, L"Axis B"));
        add(Entry(SENSOR_BUS_TILT_TEMP, 100 + n, 3, L""));
    }
    for (int n = kTiltNodes; entries < kEntries; ++n, ++entries)
        add(Entry(SENSOR_BUS_THERM_ARRAY, 500 + n + 1, 1, L"String"));
}

void BM_BusSensorsPage_VQ3690EveryNode(benchmark::State& state)
{
    bus_bench::Session s(Fill, kEntries);
    if (!s.page) {
        state.SkipWithError("the bus sensors page did not open");
        return;
    }
    bench::TimeSelections(state, "a node choice did not show its node", "ms_per_node", g_msPerNode,
                          [&](int64_t& changes) {
                              s.page->ReloadSensorList();
                              // From the last node back to the first, so every choice is a change.
                              for (int n = s.nodes - 1; n >= 0; --n) {
                                  const bool picked = platform::test::Pick(s.page, CDlgTabSensorsBus::IDC_NODE, n);
                                  bench::Delivered();
                                  if (!picked || s.page->Node() != n)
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
