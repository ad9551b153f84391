// The digital-bus monitor page through the main dialog, headless: the node combo, the rows of tilt nodes of two and
// three sensors, the raw tilt unit, the graph channel, and nodes that cannot be shown. The worker is not running: the
// tests store the reading texts as the worker would.

#include "MonitorPageTestSupport.h"

#include "persist/AppSettings.h"
#include "ui/monitor/DlgTabMonitorVQBus.h"

using namespace monitor_test;
using platform::test::Click;
using platform::test::Pick;

namespace {

using Bus = CDlgTabMonitorVQBus;

CSensorRecord* BusSensor(int kind, const wchar_t* label, int nodeCount, int serial, int eng = 0)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = kind;
    s->SensorLabel = label;
    s->NodeSensorNum = nodeCount;
    s->SensorSerial = serial;
    s->m_Calibration.EnableEng = eng;
    return s;
}

class MonitorBusPageTest : public MonitorPageTest {
protected:
    // A bus logger (not the list layout) with nodes of 3, 3, 3 and 2 sensors (list indexes 0, 3, 6, 9), node
    // `monitored` chosen for monitoring, its page set shown.
    void ConnectBus(int monitored, int nodeCount = 4)
    {
        CreateMain();
        CLogger& l = L();
        l.m_Serial.m_nDeviceType = DEVICE_VQ3740;
        l.m_Serial.m_bConnected = 1;
        l.m_pMonitorRunning = &m_app->m_bMonitorRunning;
        int index = 0;
        const int sizes[] = {3, 3, 3, 2};
        for (int n = 0; n < 4; ++n) {
            l.m_BusNodeIndex[n] = index;
            for (int k = 0; k < sizes[n]; ++k, ++index) {
                CString label;
                label.Format(L"L%d", index + 1);
                const int kind =
                    k == 0 ? SENSOR_BUS_TILT_A : (k == sizes[n] - 1 ? SENSOR_BUS_TILT_TEMP : SENSOR_BUS_TILT_B);
                l.m_CurrentBusSensors.Add(BusSensor(kind, label, sizes[n], 70 + n, k == 1 && n == 2 ? 1 : 0));
            }
        }
        l.m_CurrentRecord.m_BusNodeCount = nodeCount;
        l.m_CurrentRecord.m_nMonitorNode = monitored;
        l.m_CurrentRecord.m_SettingsValid = 1;
        Status(STATUS_CONNECTED, CONNECTED_LOGGER);
        Status(STATUS_PAGES_VQ3690, 0);
        Status(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
        l.m_CurrentRecord.m_bLoggerReady = 1;
        platform::test::Run(0);
    }
    Bus* B() { return dynamic_cast<Bus*>(m_main->TabCtrl().GetTabPage(1)); }
    CString T(int id) { return platform::test::Text(B(), id); }
    BOOL Enabled(int id) { return B()->GetDlgItem(id)->IsWindowEnabled(); }
};

TEST_F(MonitorBusPageTest, NodeRows_ThreeAndTwoSensorNodes)
{
    ConnectBus(2);
    PickMonitor();
    ASSERT_NE(B(), nullptr);
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    CComboBox* nodes = dynamic_cast<CComboBox*>(B()->GetDlgItem(Bus::IDC_NODE));
    ASSERT_EQ(nodes->GetCount(), 4);
    EXPECT_EQ(nodes->GetCurSel(), 2);
    EXPECT_EQ(T(Bus::IDC_NODE_NUMBER), CString(L"3"));
    EXPECT_EQ(T(Bus::IDC_CAPTION_A), CString(L"7 L7"));
    EXPECT_EQ(T(Bus::IDC_CAPTION_B), CString(L"8 L8"));
    EXPECT_EQ(T(Bus::IDC_CAPTION_T), CString(L"9 L9"));
    // Axis B has a conversion: its unit combo waits until Units is unchecked; raw axis A has it at once.
    EXPECT_TRUE(Enabled(Bus::IDC_TILT_UNITS_A));
    EXPECT_TRUE(Enabled(Bus::IDC_PRECISION_B));
    EXPECT_FALSE(Enabled(Bus::IDC_PRECISION_A));

    L().SetReadingText(6, L"0.5");
    L().SetReadingText(7, L"0.25");
    L().SetReadingText(8, L"21.5");
    ASSERT_TRUE(Pick(B(), Bus::IDC_TILT_UNITS_A, L"Degrees"));
    EXPECT_EQ(persist::GetActiveSettings()->MonitorUserTiltUnitsA, 1u);
    platform::test::Run(2000);
    EXPECT_EQ(T(Bus::IDC_READING_A), CString(L"30.000 deg"));
    EXPECT_NE(T(Bus::IDC_READING_T), CString(L"--"));

    // A two-sensor node (axis A and temperature): row B empty, row T its second sensor.
    ASSERT_TRUE(Pick(B(), Bus::IDC_NODE, 3));
    PickStatus();
    TakeRequest();
    L().m_CurrentRecord.m_nMonitorNode = 3;
    m_app->m_bMonitorRunning = TRUE;
    PickMonitor();
    EXPECT_EQ(T(Bus::IDC_CAPTION_B), CString(L"XX"));
    EXPECT_EQ(T(Bus::IDC_READING_B), CString(L"--"));
    EXPECT_FALSE(Enabled(Bus::IDC_GRAPH_B));
    EXPECT_EQ(T(Bus::IDC_CAPTION_T), CString(L"11 L11"));
    ASSERT_TRUE(Click(B(), Bus::IDC_GRAPH_T));
    int channel = -1;
    platform::test::OnNextModal([&](CWnd* dlg) {
        channel = L().m_CurrentRecord.m_nGraphChannel;
        dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(Click(B(), Bus::IDC_GRAPH));
    EXPECT_EQ(channel, 10);
}

TEST_F(MonitorBusPageTest, UnitsAndTiltUnits_ComboFollowsTheUnitsBox_LeavingStoresBothSettings)
{
    ConnectBus(2);
    PickMonitor();
    ASSERT_TRUE(Click(B(), Bus::IDC_UNITS_B)); // on
    EXPECT_FALSE(Enabled(Bus::IDC_TILT_UNITS_B));
    ASSERT_TRUE(Click(B(), Bus::IDC_UNITS_B)); // off again
    EXPECT_TRUE(Enabled(Bus::IDC_TILT_UNITS_B));
    ASSERT_TRUE(Pick(B(), Bus::IDC_TILT_UNITS_B, L"Degrees"));
    EXPECT_EQ(L().m_CurrentBusSensors[7]->MonitorUserTiltUnits, 1);
    persist::GetActiveSettings()->MonitorUserTiltUnitsB = 0; // only the leaving writes it now
    PickStatus();
    EXPECT_EQ(persist::GetActiveSettings()->MonitorUserTiltUnitsB, 1u);
    EXPECT_FALSE(B()->m_bPageActive);
}

TEST_F(MonitorBusPageTest, NodesThatCannotBeShown_ReadXXAndDashes)
{
    const struct {
        const char* name;
        int monitored;
        int nodeCount;
        int badFirstIndex; ///< -1: keep the table
    } cases[] = {
        {"monitored node beyond the node list", 7, 4, -1},
        {"node count beyond the list's nodes", 3, 4, 250},
        {"no nodes", 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectBus(c.monitored, c.nodeCount);
        if (c.badFirstIndex >= 0)
            L().m_BusNodeIndex[3] = c.badFirstIndex;
        PickMonitor();
        L().SetReadingText(0, L"0.5");
        platform::test::Run(2000);
        EXPECT_EQ(T(Bus::IDC_CAPTION_A), CString(L"XX"));
        for (const int id : {Bus::IDC_READING_A, Bus::IDC_READING_B, Bus::IDC_READING_T})
            EXPECT_EQ(T(id), CString(L"--"));
        EXPECT_FALSE(Enabled(Bus::IDC_GRAPH_A));
        DestroyMain();
        m_app->m_bMonitorRunning = FALSE;
    }
}

TEST_F(MonitorBusPageTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectBus(2);
        PickMonitor();
        L().SetReadingText(6, L"0.5");
        L().SetReadingText(7, L"-0.1234");
        L().SetReadingText(8, L"21.5");
        platform::test::Run(2000);
        Status(STATUS_MONITOR_READING, 0);
        for (const int id : {Bus::IDC_READING_A, Bus::IDC_READING_B, Bus::IDC_READING_T})
            ExpectTextFits(B()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_bus_240x320" : "monitor_bus_480x640");
    });
}

} // namespace
