#pragma once
// What the bus sensors page benchmarks share: a main dialog on the 480 x 640 screen with a VQ3690 that no worker
// serves (the mailbox takes requests nobody answers), its bus lists filled by the benchmark, and the bus tab picked.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/DlgMain.h"
#include "app/MainApp.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"
#include "ui/sensors/DlgTabSensorsBus.h"

namespace bus_bench {

// A bus entry as the readers would make it.
inline CSensorRecord* Entry(int kind, int serial, int entries, const wchar_t* label)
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

// fill(logger, add) adds the entries (add puts one into both lists) and returns the node count; the node table is
// filled from the heads.
constexpr int kBusTab = 3;

struct Session {
    std::string root;
    std::unique_ptr<CMainApp> app;
    std::unique_ptr<CDlgMain> main;
    CDlgTabSensorsBus* page = nullptr;
    int nodes = 0;

    using Add = std::function<void(CSensorRecord*)>;
    explicit Session(const std::function<void(Add)>& fill, int maxSensors, int maxNodes = 0)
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
        r.MaxSensorNum = maxSensors;
        r.VQBusNodeNumMax = static_cast<BYTE>(maxNodes);
        r.m_CustomUnits.m_Label = L"unsup";
        fill([&](CSensorRecord* s) {
            if (IsBusNodeOpener(s->SensorType))
                L.m_BusNodeIndex[nodes++] = (int)L.m_DesiredBusSensors.GetSize();
            L.m_CurrentBusSensors.Add(s);
            L.m_DesiredBusSensors.Add(new CSensorRecord(*s));
        });
        r.m_BusNodeCount = nodes;
        r.SensorNumIPI = (int)L.m_DesiredBusSensors.GetSize();
        r.SensorNum = r.SensorNumIPI;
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

} // namespace bus_bench
