#pragma once
// What the monitor page tests share: a connected logger as the worker leaves it after a settings read (the current
// sensor list, the current record, the page set), the Monitor tab picked as a user would, reading texts stored as the
// worker stores them, and the page's short notices caught as they are shown.

#include "SensorsPageTestSupport.h"

#include <vector>

#include "ui/monitor/DlgTabMonitor.h"

namespace monitor_test {

using sensors_test::TH;
using sensors_test::VW;

inline CSensorRecord* Current420(const wchar_t* label, int eng)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = SENSOR_CURRENT_LOOP;
    s->SensorLabel = label;
    s->m_Calibration.EnableEng = eng;
    return s;
}

class MonitorPageTest : public sensors_test::SensorsPageTest {
protected:
    // The logger of `type` with `sensors` as read, connected and set up, the main dialog's page set shown and the
    // application's monitoring flag handed to the logger; the Monitor tab is not picked yet.
    void ConnectLogger(int type, std::vector<CSensorRecord*> sensors, int maxSensors = 10)
    {
        Connect(type, sensors, maxSensors, false);
        L().m_pMonitorRunning = &m_app->m_bMonitorRunning;
        L().m_Serial.m_bConnected = 1;
        L().m_CurrentRecord.m_bLoggerReady = 1;
    }
    // A page whose lists the test fills itself: the main dialog made and a logger of `type` connected, with the
    // application's monitoring flag handed to it. The test adds its sensors, then calls EndConnect.
    CLogger& BeginConnect(int type)
    {
        CreateMain();
        CLogger& l = L();
        l.m_Serial.m_nDeviceType = type;
        l.m_Serial.m_bConnected = 1;
        l.m_pMonitorRunning = &m_app->m_bMonitorRunning;
        return l;
    }
    // The settings read as the worker ends it: the main dialog shows page set `pageSet` and the logger is ready.
    void EndConnect(int pageSet)
    {
        L().m_CurrentRecord.m_SettingsValid = 1;
        Status(STATUS_CONNECTED, CONNECTED_LOGGER);
        Status(pageSet, 0);
        Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
        L().m_CurrentRecord.m_bLoggerReady = 1;
        platform::test::Run(0);
    }
    void PickMonitor() { ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 1)); }
    CDlgTabMonitor* M() { return dynamic_cast<CDlgTabMonitor*>(m_main->TabCtrl().GetTabPage(1)); }
    CString MText(int id) { return TextOf(M(), id); }
    BOOL MEnabled(int id) { return EnabledOf(M(), id); }
    BOOL MChecked(int id) { return CheckedOf(M(), id); }
    std::vector<CString> MEntries(int id) { return EntriesOf(M(), id); }
    CString MSelected(int id) { return SelectedOf(M(), id); }
    // The worker took whatever was posted (the mailbox is free again).
    void TakeRequest() { L().m_Request.m_bRequestPending = 0; }
    DWORD Posted() { return L().IsRequestPending() ? L().m_Request.m_nRequestCode.load() : 0; }
};

} // namespace monitor_test
