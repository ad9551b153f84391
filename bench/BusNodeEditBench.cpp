// Building and loading a full bus list on the bus sensors page of a VQ3690, through the main dialog on the 480 x 640
// screen as a user does it: Copy of a two-entry tilt node with a count of 84 fills the list to 170 entries; then a
// file of those 170 entries is loaded through File, the browse dialog and the probe. Each is timed until the event loop
// has delivered what it posted and repainted what changed, as the user sees it. The program prints each one's ratio to
// the goal of 200 ms (1 or less meets it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BusPageBenchSession.h"
#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"

namespace {

constexpr int kEntries = 170;
constexpr int kNodesMax = 170;
constexpr double kGoalMs = 200.0;
double g_copyMs = 0.0;
double g_loadMs = 0.0;

// One tilt node with temperature: two entries.
void Fill(const bus_bench::Session::Add& add)
{
    add(bus_bench::Entry(SENSOR_BUS_TILT_A, 100, 2, L"Axis A 1"));
    add(bus_bench::Entry(SENSOR_BUS_TILT_TEMP, 100, 2, L"IPIT 1"));
}

// Del All back to the first node (question answered Yes).
void KeepFirstNode(CDlgTabSensorsBus* page)
{
    platform::test::AnswerNextMessageBox(IDYES);
    platform::test::AnswerNextMenu(CDlgTabSensorsBus::ID_DEL_ALL);
    platform::test::Click(page, CDlgTabSensorsBus::IDC_EDIT_MENU);
}

// Copy of node 0, `count` times.
void CopyFirstNode(CDlgTabSensorsBus* page, const wchar_t* count)
{
    platform::test::Pick(page, CDlgTabSensorsBus::IDC_NODE, 0);
    page->SetDlgItemText(CDlgTabSensorsBus::IDC_COPY_COUNT, count);
    platform::test::Click(page, CDlgTabSensorsBus::IDC_COPY);
}

void BM_BusNodes_CopyTo170(benchmark::State& state)
{
    bus_bench::Session s(Fill, kEntries, kNodesMax);
    CLogger& L = s.main->Logger();
    double seconds = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KeepFirstNode(s.page);
        if (L.m_DesiredBusSensors.GetSize() != 2) {
            state.SkipWithError("Del All did not keep the first node");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CopyFirstNode(s.page, L"84");
        bench::Delivered();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (L.m_DesiredBusSensors.GetSize() != kEntries) {
            state.SkipWithError("Copy did not fill the list");
            return;
        }
    }
    g_copyMs = runs ? seconds * 1000.0 / runs : 0.0;
    state.counters["ms_per_copy"] = g_copyMs;
}
BENCHMARK(BM_BusNodes_CopyTo170)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BusNodes_Load170(benchmark::State& state)
{
    bus_bench::Session s(Fill, kEntries, kNodesMax);
    CLogger& L = s.main->Logger();
    for (const wchar_t* folder : {L"\\My Documents", L"\\My Documents\\Morvane", L"\\My Documents\\Morvane\\CfgFiles"})
        CreateDirectory(folder, nullptr);
    CopyFirstNode(s.page, L"84");
    platform::test::OnNextModal([](CWnd* dlg) {
        platform::test::Type(dlg, CFileSaveDlg::IDC_NAME, L"full");
        platform::test::Click(dlg, IDOK);
    });
    platform::test::AnswerNextMessageBox(IDOK);
    platform::test::AnswerNextMenu(CDlgTabSensorsBus::ID_SAVE_FILE);
    platform::test::Click(s.page, CDlgTabSensorsBus::IDC_FILE);
    double seconds = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KeepFirstNode(s.page);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        platform::test::OnNextModal([](CWnd* dlg) {
            platform::test::Pick(dlg, CFileBrowseDlg::IDC_FILE_LIST, L"full");
            platform::test::Click(dlg, IDOK);
        });
        platform::test::AnswerNextMessageBox(IDOK);
        platform::test::AnswerNextMenu(CDlgTabSensorsBus::ID_LOAD_FILE);
        platform::test::Click(s.page, CDlgTabSensorsBus::IDC_FILE);
        bench::Delivered();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        if (L.m_DesiredBusSensors.GetSize() != kEntries || L.m_CurrentRecord.m_BusNodeCount != kEntries / 2) {
            state.SkipWithError("the file did not load");
            return;
        }
    }
    g_loadMs = runs ? seconds * 1000.0 / runs : 0.0;
    state.counters["ms_per_load"] = g_loadMs;
}
BENCHMARK(BM_BusNodes_Load170)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenBenchmarks(argc, argv);
    std::printf("Copy filling the list to 170 entries / 200 ms goal: %.3f\n", g_copyMs / kGoalMs);
    std::printf("loading a 170-entry file / 200 ms goal: %.3f\n", g_loadMs / kGoalMs);
    return 0;
}
