#pragma once
// What the page benchmarks share: the program's main dialog on the 480 x 640 screen with the resource library, its
// worker not started (the mailbox takes requests nobody serves), a connected logger as a settings read leaves it
// (device type, hardware variant, the sensor list as read and its working copy) and the family's page set, with the
// Sensors tab picked as a user would (or the dialog alone, for a bench that fills in its own logger); the timing of a
// run of selections; and the main of a page benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DlgMain.h"
#include "app/MainApp.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

namespace bench {

constexpr int kSensorsTab = 3; ///< the Sensors tab's place in every page set

// The application object and the main dialog as the program's start makes them: the settings' start values (no logger
// chosen), the resource library, the main dialog with its pages made and shown. No worker thread runs (the mailbox
// takes requests nobody serves). FALSE when the dialog was not made.
inline BOOL OpenMainDialog(std::unique_ptr<CMainApp>& app, std::unique_ptr<CDlgMain>& main)
{
    app = std::make_unique<CMainApp>();
    app->m_settings.SetStartupValues();
    app->m_settings.FillEmptyFolders();
    app->m_settings.DeviceID = 0;
    persist::SetActiveSettings(&app->m_settings);
    app->m_hResourceLib = LoadLibrary(CMainApp::kResourceLibrary);
    if (app->m_hResourceLib)
        AfxSetResourceHandle(app->m_hResourceLib);
    main = std::make_unique<CDlgMain>(nullptr);
    main->Logger().m_bWorkerRunning = TRUE;
    app->m_pMainWnd = main.get();
    const BOOL made = main->Create(CDlgMain::IDD, nullptr);
    main->ShowWindow(SW_SHOW);
    return made;
}

// Closes what OpenMainDialog made: the dialog, the resource library, the application object.
inline void CloseMainDialog(std::unique_ptr<CMainApp>& app, std::unique_ptr<CDlgMain>& main)
{
    main->DestroyWindow();
    app->m_pMainWnd = nullptr;
    main.reset();
    AfxSetResourceHandle(AfxGetInstanceHandle());
    if (app->m_hResourceLib)
        FreeLibrary(app->m_hResourceLib);
    persist::SetActiveSettings(nullptr);
    app.reset();
    platform::test::Run(0);
}

struct PageBenchSession {
    std::string root;
    std::unique_ptr<CMainApp> app;
    std::unique_ptr<CDlgMain> main;

    // The main dialog shown on a fresh device root, no logger connected yet: the caller fills in the logger, then
    // calls Connect and PickTab.
    PageBenchSession()
    {
        char tmpl[] = "/tmp/morvane-bench-XXXXXX";
        root = mkdtemp(tmpl);
        platform::SetDeviceRootForTest(root);
        platform::test::Install();
        platform::test::UseVirtualClock();
        platform::SetScreenSize(480, 640);
        OpenMainDialog(app, main);
        Logger().m_Serial.m_bConnected = 1;
    }

    // sensors: owned by the list as read; the working list gets copies.
    PageBenchSession(int deviceType, int variant, int pageSet, const std::vector<CSensorRecord*>& sensors)
        : PageBenchSession()
    {
        CLogger& L = Logger();
        L.m_Serial.m_nDeviceType = deviceType;
        CLoggerRecord& r = L.m_CurrentRecord;
        r.m_Variant = static_cast<signed char>(variant);
        r.MaxSensorNum = static_cast<int>(sensors.size());
        r.SensorMode = 1;
        r.m_CustomUnits.m_Label = L"unsup";
        for (size_t i = 0; i < sensors.size(); ++i) {
            sensors[i]->SensorNumber = static_cast<int>(i);
            L.m_CurrentSensors.Add(sensors[i]);
            L.m_DesiredSensors.Add(new CSensorRecord(*sensors[i]));
        }
        r.SensorNum = static_cast<int>(sensors.size());
        Connect(pageSet);
        PickTab(kSensorsTab);
    }
    ~PageBenchSession()
    {
        CloseMainDialog(app, main);
        platform::test::Uninstall();
        platform::SetDeviceRootForTest("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    CLogger& Logger() { return main->Logger(); }
    // The main dialog told what a connect with a settings read tells it: connected, the page set, the settings.
    void Connect(int pageSet)
    {
        main->OnLoggerStatus(STATUS_CONNECTED, CONNECTED_LOGGER);
        main->OnLoggerStatus(pageSet, 0);
        main->OnLoggerStatus(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
    }
    // The tab picked as a user taps it.
    void PickTab(int tab) { platform::test::PickTab(main.get(), CDlgMain::IDC_TAB, tab); }
    // The page of tab as PageT, null when it is another.
    template <class PageT> PageT* Page(int tab = kSensorsTab)
    {
        return dynamic_cast<PageT*>(main->TabCtrl().GetTabPage(tab));
    }
};

// Lets the event loop deliver what a selection left pending, as the program's loop does before the user sees it: the
// notices posted and the repaint of every control that changed (Qt paints on its posted update requests).
inline void Delivered()
{
    platform::test::Run(0);
}

// Times the benchmark's runs of a page's selections: each run calls selectAll(count), which makes its selections,
// adds how many it made to count and returns false when one did not show what it chose; the benchmark then skips
// with failure, and false is returned with msPerSelection untouched. Else msPerSelection := the mean wall time per
// selection (ms; 0 without any) and the counter counterName shows it.
template <class SelectAll>
bool TimeSelections(benchmark::State& state, const char* failure, const char* counterName, double& msPerSelection,
                    SelectAll selectAll)
{
    int64_t selections = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!selectAll(selections)) {
            state.SkipWithError(failure);
            return false;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    msPerSelection = selections ? seconds * 1000.0 / (double)selections : 0.0;
    state.counters[counterName] = msPerSelection;
    return true;
}

// Runs the file's benchmarks offscreen.
inline void RunOffscreenBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Runs the file's benchmarks offscreen, then prints the mean time per selection they left in msPerSelection
// against the goal; what names one selection in the printed line.
inline int RunSelectionBenchmarks(int argc, char** argv, const double& msPerSelection, double goalMs,
                                  const char* what = "selection")
{
    RunOffscreenBenchmarks(argc, argv);
    std::printf("mean time per %s / %.0f ms goal: %.3f\n", what, goalMs, msPerSelection / goalMs);
    return 0;
}

} // namespace bench
