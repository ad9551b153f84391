// The vibrating-wire sensors page of a VQ3460 with 40 sensors, through the main dialog on the 480 x 640 screen: a
// reload, then every group chosen and every sensor of it selected once, as a user taps them (each selection stores the
// sensor shown and shows the next). The counter is the mean time per selection; the program prints its ratio to the
// goal of 20 ms (1 or less meets it).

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
#include "ui/sensors/DlgTabSensors.h"

namespace {

constexpr int kSensors = 40;
constexpr double kGoalMs = 20.0;
double g_msPerSelection = 0.0;

struct Session {
    std::string root;
    std::unique_ptr<CMainApp> app;
    std::unique_ptr<CDlgMain> main;
    CDlgTabSensors* page = nullptr;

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
        L.m_Serial.m_nDeviceType = DEVICE_VQ3460;
        L.m_Serial.m_bConnected = 1;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.MaxSensorNum = kSensors;
        r.SensorMode = 1;
        r.m_CustomUnits.m_Label = L"unsup";
        for (int i = 0; i < kSensors; ++i) {
            auto* s = new CSensorRecord;
            s->SensorType = i % 5 == 4 ? SENSOR_THERMISTOR : SENSOR_VW;
            s->SensorLabel.Format(L"S-%02d", i + 1);
            s->SensorNumber = i;
            s->LinkedChannel = i % 5 == 4 ? -1 : i / 5 * 5 + 4;
            s->m_Calibration.EnableEng = 1;
            s->m_Calibration.EnableTemp = s->LinkedChannel >= 0;
            L.m_CurrentSensors.Add(s);
            L.m_DesiredSensors.Add(new CSensorRecord(*s));
        }
        r.SensorNum = kSensors;
        main->OnLoggerStatus(STATUS_CONNECTED, CONNECTED_LOGGER);
        main->OnLoggerStatus(STATUS_PAGES_VQ3460, 0);
        main->OnLoggerStatus(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
        platform::test::PickTab(main.get(), CDlgMain::IDC_TAB, CDlgTabSensors::kTabIndex);
        page = dynamic_cast<CDlgTabSensors*>(main->TabCtrl().GetTabPage(CDlgTabSensors::kTabIndex));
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

void BM_SensorsPage_VQ3460EverySensor(benchmark::State& state)
{
    Session s;
    if (!s.page) {
        state.SkipWithError("the Sensors page did not open");
        return;
    }
    int64_t selections = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.page->ReloadSensorList40Chan();
        for (int g = 0; g < kSensors / CDlgTabSensors::kGroupSize; ++g) {
            bool ok = platform::test::Pick(s.page, CDlgTabSensors::IDC_GROUP, g);
            for (int i = 0; ok && i < CDlgTabSensors::kGroupSize; ++i) {
                ok = platform::test::Pick(s.page, CDlgTabSensors::IDC_SENSOR, i) &&
                     s.page->GroupStart() + s.page->CurrentSelection() == g * CDlgTabSensors::kGroupSize + i;
                ++selections;
            }
            if (!ok) {
                state.SkipWithError("a selection did not show its sensor");
                return;
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_msPerSelection = selections ? seconds * 1000.0 / (double)selections : 0.0;
    state.counters["ms_per_selection"] = g_msPerSelection;
}
BENCHMARK(BM_SensorsPage_VQ3460EverySensor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("mean time per selection / 20 ms goal: %.3f\n", g_msPerSelection / kGoalMs);
    return 0;
}
