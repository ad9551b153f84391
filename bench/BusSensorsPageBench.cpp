// The digital-bus sensors page of a VQ3690 with 170 bus entries (56 biaxial tilt nodes with temperature and two
// thermistor arrays), through the main dialog on the 480 x 640 screen: a reload, then every node chosen once in the
// node combo, as a user taps them (each choice stores the entry shown and shows the next node). The counter is the
// mean time per node change; the program prints its ratio to the goal of 20 ms (1 or less meets it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/DlgMain.h"
#include "app/MainApp.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"
#include "ui/sensors/DlgTabSensorsVQBus.h"

namespace {

constexpr int kTiltNodes = 56;
constexpr int kEntries = 170;
constexpr int kBusTab = 3;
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

struct Session {
    std::string root;
    std::unique_ptr<CMainApp> app;
    std::unique_ptr<CDlgMain> main;
    CDlgTabSensorsBus* page = nullptr;
    int nodes = 0;

    Session()
    {
        char tmpl[] = "/tmp/morvane-bench-XXXXXX";
        root = mkdtemp(tmpl);
        platform::SetDeviceRootForTest(root);
        platform::test::Install();
        platform::test::UseVirtualClock();
        platform::SetScreenSize(480, 640);
        app = std::make_unique<CMainApp>();
        app->m_settings.SetStartupValues();
        app->m_settings.FillEmptyFolders();
        app->m_settings.DeviceID = 0;
        persist::SetActiveSettings(&app->m_settings);
        app->m_hResourceLib = LoadLibrary(CMainApp::kResourceLibrary);
        if (app->m_hResourceLib)
            AfxSetResourceHandle(app->m_hResourceLib);
        main = std::make_unique<CDlgMain>(nullptr);
        main->Logger().m_bWorkerRunning = TRUE; // the mailbox takes requests nobody serves
        app->m_pMainWnd = main.get();
        main->Create(CDlgMain::IDD, nullptr);
        main->ShowWindow(SW_SHOW);
        CLogger& L = main->Logger();
        L.m_Serial.m_nDeviceType = DEVICE_VQ3690;
        L.m_Serial.m_bConnected = 1;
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
        main->OnLoggerStatus(STATUS_CONNECTED, CONNECTED_LOGGER);
        main->OnLoggerStatus(STATUS_PAGES_VQ3690, 0);
        main->OnLoggerStatus(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
        platform::test::PickTab(main.get(), CDlgMain::IDC_TAB, kBusTab);
        page = dynamic_cast<CDlgTabSensorsBus*>(main->TabCtrl().GetTabPage(kBusTab));
    }
    ~Session()
    {
        main->DestroyWindow();
        app->m_pMainWnd = nullptr;
        main.reset();
        AfxSetResourceHandle(AfxGetInstanceHandle());
        if (app->m_hResourceLib)
            FreeLibrary(app->m_hResourceLib);
        app.reset();
        platform::test::Run(0);
        platform::test::Uninstall();
        platform::SetDeviceRootForTest("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void BM_BusSensorsPage_VQ3690EveryNode(benchmark::State& state)
{
    Session s;
    if (!s.page) {
        state.SkipWithError("the bus sensors page did not open");
        return;
    }
    int64_t changes = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.page->ReloadSensorList();
        // From the last node back to the first, so every choice is a change.
        for (int n = s.nodes - 1; n >= 0; --n) {
            if (!platform::test::Pick(s.page, CDlgTabSensorsBus::IDC_NODE, n) || s.page->Node() != n) {
                state.SkipWithError("a node choice did not show its node");
                return;
            }
            ++changes;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_msPerNode = changes ? seconds * 1000.0 / (double)changes : 0.0;
    state.counters["ms_per_node"] = g_msPerNode;
}
BENCHMARK(BM_BusSensorsPage_VQ3690EveryNode)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("mean time per node change / 20 ms goal: %.3f\n", g_msPerNode / kGoalMs);
    return 0;
}
