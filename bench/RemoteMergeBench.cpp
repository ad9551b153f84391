// The remote loggers dialog on the 480 x 640 screen with n listed nodes (250, 1000 and 5000): one tick of the discovery
// timer that merges n discovered nodes, once when all of them are listed (every row updated) and once when none is (n
// rows added), timed until the event loop has delivered what the tick posted and repainted what changed. The counter
// is the tick's time; the program prints, for each n, the slower case's ratio to the timer's 200 ms period (goal 0.25
// or less at 5000) and the time per node against 1000 nodes' (a merge that grows linearly stays near 1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "PageBenchSession.h"
#include "ui/radio/DlgRemoteXbee.h"

namespace {

constexpr int kSizes[] = {250, 1000, 5000};
constexpr double kPeriodMs = CDlgRemoteXbee::kDiscoverPollMs;
std::map<int, double> g_worstTickMs; ///< by node count: the slower case's mean tick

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
    // n listed nodes; the discovered list holds n nodes that are listed (listed) or new.
    void Prepare(int n, bool listed)
    {
        CLogger& L = main->Logger();
        CRemoteNodeListRef(L.m_RemoteNodes).Clear();
        for (int i = 0; i < n; ++i)
            L.m_RemoteNodes.Add(Node(i, L"Listed"));
        dlg->FillNodeList();
        L.ClearDiscoveredNodes();
        for (int i = 0; i < n; ++i) {
            const std::unique_ptr<CRemoteNodeRecord> heard(Node(listed ? i : n + i, L"Heard"));
            L.AddDiscoveredNode(*heard);
        }
        L.m_CurrentRecord.m_nDiscoveryStatus = DISCOVERY_RUNNING;
        L.m_CurrentRecord.m_nDiscoveredCount = n;
        dlg->m_nMergedCount = 0;
    }
};

void MergeTick(benchmark::State& state, bool listed)
{
    const int n = static_cast<int>(state.range(0));
    Session s;
    double worst = 0.0, total = 0.0;
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Prepare(n, listed);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        s.dlg->SendMessage(WM_TIMER, CDlgRemoteXbee::kDiscoverTimer, 0);
        bench::Delivered();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        total += ms;
        ++ticks;
        if (s.dlg->m_listNodes.GetItemCount() != (listed ? n : 2 * n)) {
            state.SkipWithError("the merge did not give the expected rows");
            return;
        }
    }
    state.counters["ms_per_tick"] = ticks ? total / ticks : 0.0;
    g_worstTickMs[n] = std::max(g_worstTickMs[n], ticks ? total / ticks : 0.0);
}

void BM_RemoteMerge_ListedIntoAsManyRows(benchmark::State& state)
{
    MergeTick(state, true);
}
void BM_RemoteMerge_NewIntoAsManyRows(benchmark::State& state)
{
    MergeTick(state, false);
}
BENCHMARK(BM_RemoteMerge_ListedIntoAsManyRows)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_RemoteMerge_NewIntoAsManyRows)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    bench::RunOffscreenBenchmarks(argc, argv);
    for (const int n : kSizes) {
        std::printf("%d nodes: mean merge tick / 200 ms discovery period (the slower case): %.3f%s\n", n,
                    g_worstTickMs[n] / kPeriodMs, n == kSizes[2] ? " (goal 0.25)" : "");
    }
    if (g_worstTickMs[kSizes[1]] > 0) {
        std::printf("time per node at %d nodes / time per node at %d nodes: %.2f (linear: about 1)\n", kSizes[2],
                    kSizes[1], (g_worstTickMs[kSizes[2]] / kSizes[2]) / (g_worstTickMs[kSizes[1]] / kSizes[1]));
    }
    return 0;
}
