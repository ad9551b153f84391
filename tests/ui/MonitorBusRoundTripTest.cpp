// The bus loggers' live monitor the whole way with the worker and the simulated logger on shared virtual time: the
// node the user chose (on the VQ3690's bus Sensors page, in the VQ3810's Monitor node list) is the node the logger is
// asked to monitor, and the page shows that node's readings.

#include "BusPageTestSupport.h"

#include <algorithm>

#include "controls/EditableListCtrl.h"
#include "ui/monitor/DlgTabMonitorSkinny.h"
#include "ui/monitor/DlgTabMonitorVQBusList.h"
#include "tests/sim/SimMonitor.h"

using namespace bus_test;

namespace {

class MonitorBusRoundTripTest : public BusPageTest {
protected:
    void TearDown() override
    {
        DestroyMain();
        m_monitor.reset();
        BusPageTest::TearDown();
    }
    void Connect(const sim::SimSettingsFixture& fixture)
    {
        ASSERT_NO_FATAL_FAILURE(ConnectTo(fixture));
        m_monitor = std::make_unique<sim::SimMonitor>(*m_sim);
    }
    void PickMonitor() { ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 1)); }
    // The monitor commands ("M" and its forms) the logger received from command index `from` on.
    std::vector<std::string> MonitorCommands(size_t from)
    {
        std::vector<std::string> out;
        const std::vector<std::string> all = m_sim->Commands();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i] == "M" || all[i].rfind("M -", 0) == 0)
                out.push_back(all[i]);
        return out;
    }
    // The worker has put the logger into monitor mode for the page's last request.
    bool Monitors() { return m_monitor->Monitoring() && Idle(); }

    std::unique_ptr<sim::SimMonitor> m_monitor;
};

// The VQ3810's node list names the channel sensors, then the bus nodes; the second node (address 10) begins at bus
// record 2, behind the three channel sensors: the logger's channels 5 and 6.
TEST_F(MonitorBusRoundTripTest, VQ3810_NodeChosenInTheList_IsTheNodeTheLoggerMonitors)
{
    sim::SimSettingsFixture f = sim::FixtureVQ3810();
    const int nodeRecords = 55; // record byte: the records of the node
    f.sensors.push_back(sim::SimSensorRecord(SENSOR_BUS_TILT_A).U16(53, 10).U8(nodeRecords, 2));
    f.sensors.push_back(sim::SimSensorRecord(SENSOR_BUS_TILT_B).U16(53, 10).U8(nodeRecords, 2));
    ASSERT_NO_FATAL_FAILURE(Connect(f));
    ASSERT_EQ(L().m_CurrentSensors.GetSize(), 3);
    ASSERT_EQ(L().m_CurrentBusSensors.GetSize(), 4);
    PickMonitor();
    auto* page = dynamic_cast<CDlgTabMonitorSkinny*>(m_main->TabCtrl().GetTabPage(1));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Monitors(); }));

    const size_t before = m_sim->Commands().size();
    ASSERT_TRUE(platform::test::Pick(page, CDlgTabMonitorSkinny::IDC_NODE, 4)); // "5 - ...": the second node
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return !MonitorCommands(before).empty() && Monitors(); }));
    EXPECT_EQ(MonitorCommands(before), std::vector<std::string>{"M -6 5,6"});
    EXPECT_EQ(m_monitor->MonitoredChannels(), (std::vector<int>{5, 6}));
    const int s = 2; // the node's first bus record
    EXPECT_EQ(platform::test::Text(page, CDlgTabMonitorSkinny::IDC_CAPTION_A).Left(2), CString(L"3 "));
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] {
        return platform::test::Text(page, CDlgTabMonitorSkinny::IDC_READING_A) != CString(L"--") &&
               platform::test::Text(page, CDlgTabMonitorSkinny::IDC_READING_B) != CString(L"--");
    }));
    EXPECT_EQ(platform::test::Text(page, CDlgTabMonitorSkinny::IDC_READING_A),
              L().FormatReading(L().GetReadingText(3 + s), L().m_CurrentBusSensors[s]));
}

// The VQ3690 monitors the node chosen on its bus Sensors page: the second node, the axis-A node at bus record 3.
TEST_F(MonitorBusRoundTripTest, VQ3690_NodeChosenOnTheSensorsPage_IsTheNodeTheLoggerMonitors)
{
    ASSERT_NO_FATAL_FAILURE(Connect(sim::FixtureVQ3690()));
    ASSERT_EQ(L().m_CurrentRecord.m_BusNodeCount, 2);
    PickBusTab();
    ASSERT_TRUE(PickNode(1));
    PickMonitor();
    auto* page = dynamic_cast<CDlgTabMonitorVQBusList*>(m_main->TabCtrl().GetTabPage(1));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Monitors(); }));
    EXPECT_EQ(MonitorCommands(0), std::vector<std::string>{"M -6 3"});
    EXPECT_EQ(m_monitor->MonitoredChannels(), std::vector<int>{3});
    auto* list = dynamic_cast<CListCtrl*>(page->GetDlgItem(CDlgTabMonitorVQBusList::IDC_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(platform::test::Run(
        kLongWait, [&] { return list->GetItemText(3, CDlgTabMonitorVQBusList::COL_READING) != CString(L"--"); }));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->GetItemText(row, CDlgTabMonitorVQBusList::COL_READING), CString(L"--")) << row;
}

} // namespace
