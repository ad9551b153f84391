// The remote loggers dialog on the 480 x 640 screen with 250 listed nodes: one tick of the discovery timer that merges
// 250 discovered nodes, once when all of them are listed (every row updated) and once when none is (250 rows added).
// The counter is the tick's time; Each is timed until the event loop has delivered what it posted and
// repainted what changed, as the user sees it. the program prints its ratio to the timer's 200 ms period (goal 0.25 or
// less).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "PageBenchSession.h"
#include "ui/radio/DlgRemoteXbee.h"

namespace {

constexpr int kNodes = 250;
constexpr double kPeriodMs = CDlgRemoteXbee::kDiscoverPollMs;
double g_worstTickMs = 0.0;

CString Serial(int i)
{
    CString s;
    s.Format(L"%d", 30000 + i);
    return s;
}

// A node as discovery would report it, made on the heap (the record's copy leaves out its record count).
CRemoteNodeRecord* Node(int i, const wchar_t* label)
{
    auto* node = new CRemoteNodeRecord;
    CRemoteNodeRecord& n = *node;
    n.LoggerID = DEVICE_VQ3520B;
    n.RemoteSerialNumHigh = L"0013A200";
    n.RemoteSerialNumLow.Format(L"%08X", 0x41000000 + i);
    n.SerialNum = Serial(i);
    n.Label = label;
    n.NetID = 0x1234;
    n.m_nRecordCount = 100 + i;
    return node;
}

struct Session : bench::PageBenchSession {
    std::unique_ptr<CDlgRemoteXbee> dlg;

    Session()
    {
        for (const wchar_t* folder : {L"\\My Documents", L"\\My Documents\\Morvane"})
            CreateDirectory(folder, nullptr);
        CLogger& L = Logger();
        L.m_Serial.m_nDeviceType = DEVICE_REMOTE;
        main->OnLoggerStatus(STATUS_CONNECTED, CONNECTED_LOGGER);
        dlg = std::make_unique<CDlgRemoteXbee>(main.get());
        dlg->m_pLogger = &L;
        dlg->m_pRecord = &L.m_CurrentRecord;
        dlg->Create(CDlgRemoteXbee::IDD, main.get());
        dlg->ShowWindow(SW_SHOW);
    }
    ~Session()
    {
        dlg->DestroyWindow();
        dlg.reset();
    }
    // 250 listed nodes; the discovered list holds 250 nodes that are listed (listed) or new.
    void Prepare(bool listed)
    {
        CLogger& L = main->Logger();
        CRemoteNodeListRef(L.m_RemoteNodes).Clear();
        for (int i = 0; i < kNodes; ++i)
            L.m_RemoteNodes.Add(Node(i, L"Listed"));
        dlg->FillNodeList();
        L.ClearDiscoveredNodes();
        for (int i = 0; i < kNodes; ++i) {
            const std::unique_ptr<CRemoteNodeRecord> heard(Node(listed ? i : kNodes + i, L"Heard"));
            L.AddDiscoveredNode(*heard);
        }
        L.m_CurrentRecord.m_nDiscoveryStatus = DISCOVERY_RUNNING;
        L.m_CurrentRecord.m_nDiscoveredCount = kNodes;
        dlg->m_nMergedCount = 0;
    }
};

void MergeTick(benchmark::State& state, bool listed)
{
    Session s;
    double worst = 0.0, total = 0.0;
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Prepare(listed);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        s.dlg->SendMessage(WM_TIMER, CDlgRemoteXbee::kDiscoverTimer, 0);
        bench::Delivered();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        total += ms;
        ++ticks;
        if (s.dlg->m_listNodes.GetItemCount() != (listed ? kNodes : 2 * kNodes)) {
            state.SkipWithError("the merge did not give the expected rows");
            return;
        }
    }
    state.counters["ms_per_tick"] = ticks ? total / ticks : 0.0;
    g_worstTickMs = std::max(g_worstTickMs, ticks ? total / ticks : 0.0);
}

void BM_RemoteMerge_250ListedInto250Rows(benchmark::State& state)
{
    MergeTick(state, true);
}
void BM_RemoteMerge_250NewInto250Rows(benchmark::State& state)
{
    MergeTick(state, false);
}
BENCHMARK(BM_RemoteMerge_250ListedInto250Rows)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RemoteMerge_250NewInto250Rows)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenBenchmarks(argc, argv);
    std::printf("mean merge tick / 200 ms discovery period (the slower case): %.3f\n", g_worstTickMs / kPeriodMs);
    return 0;
}
