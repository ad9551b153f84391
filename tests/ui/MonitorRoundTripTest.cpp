// The whole way with the worker and the simulated logger in monitor mode on shared virtual time: connect a VQ3460
// from the Status tab, pick the Monitor tab, and the rows show the logger's live readings; the group combo moves the
// logger to another group of ten; the Status tab ends monitor mode before it reads the logger; leaving the pick page
// during its Refresh countdown restarts nothing.

#include "MonitorPageTestSupport.h"

#include "platform/VirtualTime.h"
#include "ui/monitor/DlgTabMonitorPick.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/sim/SimMonitor.h"

using namespace monitor_test;
using platform::test::Pick;

namespace {

constexpr int kCablePort = 1; ///< the RS-232 cable's COM port, where the Status tab connects
constexpr DWORD kWaitMs = 600000;
constexpr DWORD kStopWaitMs = 15000; ///< a page that ends monitor mode has the stop sent within this

class MonitorRoundTripTest : public MonitorPageTest {
protected:
    void SetUp() override
    {
        MonitorPageTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        sim::SimSettingsFixture f = sim::FixtureVQ3460();
        f.image.U8(105, 0); // no load cells: the multi-sensor page
        f.sensorPages = 5;
        f.sensors.clear();
        for (int i = 0; i < 13; ++i)
            f.sensors.push_back(sim::SimSensorRecord::VW("Pile " + std::to_string(i + 1), 0.5f, i));
        f.Apply(m_sim);
        ASSERT_TRUE(m_sim.StartVirtual(kCablePort));
        m_monitor = std::make_unique<sim::SimMonitor>(m_sim);
        m_monitor->SetChannelCount(40);
    }
    void TearDown() override
    {
        DestroyMain();
        m_monitor.reset();
        m_sim.Stop();
        platform::vtime::End();
        MonitorPageTest::TearDown();
    }
    // The main dialog with its worker; the cable's port chosen on the Status tab, and the settings read.
    void ConnectFromTheStatusTab()
    {
        ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
        ASSERT_NO_FATAL_FAILURE(ConnectByCable(kWaitMs, 5));
    }
    // The first `rows` rows of the page show a reading (none "--").
    bool RowsShowReadings(int rows = CDlgTabMonitor::kRows)
    {
        for (int k = 0; k < rows; ++k) {
            const CString t = MText(CDlgTabMonitor::kReadingIds[k]);
            if (t == CString(L"--") || t == CString(L"---"))
                return false;
        }
        return true;
    }

    sim::SimLogger m_sim{"VQ3460"};
    std::unique_ptr<sim::SimMonitor> m_monitor;
};

TEST_F(MonitorRoundTripTest, FocusMonitorsTheLogger_GroupChangeMovesIt_StatusTabEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheStatusTab());
    ASSERT_EQ(TabCaptions()[1], CString(L"Monitor"));
    ASSERT_EQ(L().m_CurrentSensors.GetSize(), 13);

    PickMonitor();
    ASSERT_TRUE(m_app->m_bMonitorRunning);
    ASSERT_TRUE(platform::test::Run(kWaitMs, [&] { return RowsShowReadings(); }));
    EXPECT_TRUE(m_monitor->Monitoring());
    EXPECT_EQ(m_monitor->MonitoredChannels(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int k = 0; k < CDlgTabMonitor::kRows; ++k)
        EXPECT_EQ(MText(CDlgTabMonitor::kReadingIds[k]),
                  L().FormatReading(L().GetReadingText(k), L().m_CurrentSensors[k]));
    EXPECT_EQ(MText(CDlgTabMonitor::kCaptionIds[0]), CString(L"A1 Pile 1"));

    // Group B: "#" and "# 20" on the port, then the worker starts monitor mode for channels 10-19.
    const size_t before = m_sim.Commands().size();
    ASSERT_TRUE(Pick(M(), CDlgTabMonitor::IDC_GROUP, L"B"));
    ASSERT_TRUE(platform::test::Run(kWaitMs, [&] {
        return m_monitor->MonitoredChannels() == std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19} &&
               RowsShowReadings(3);
    }));
    const std::vector<std::string> cmds = m_sim.Commands();
    const std::vector<std::string> sent(cmds.begin() + (long)before, cmds.end());
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "#");
    EXPECT_EQ(sent[1], "# 20");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "M -2"), sent.end());
    EXPECT_EQ(MText(CDlgTabMonitor::kCaptionIds[0]), CString(L"B1 Pile 11"));
    EXPECT_EQ(MText(CDlgTabMonitor::kCaptionIds[3]), CString(L"XX"));
    EXPECT_EQ(MText(CDlgTabMonitor::kReadingIds[3]), CString(L"--")) << "row 4 has no sensor";

    // The Status tab ends monitor mode before it reads the logger's settings and status. The logger would stream on
    // by itself for a minute at least (the worker renews its count at 59 one-second cycles): the stop must come
    // within seconds.
    const size_t beforeStatus = m_sim.Commands().size();
    PickStatus();
    ASSERT_TRUE(platform::test::Run(kStopWaitMs, [&] { return !m_monitor->Monitoring(); })) << "the logger streams on";
    EXPECT_FALSE(m_app->m_bMonitorRunning);
    ASSERT_TRUE(platform::test::Run(kWaitMs, [&] { return L().m_CurrentRecord.m_SettingsValid && SettingsRead(); }));
    const std::vector<std::string> all = m_sim.Commands();
    const std::vector<std::string> after(all.begin() + (long)beforeStatus, all.end());
    const auto stop = std::find(after.begin(), after.end(), "");
    ASSERT_NE(stop, after.end()) << "no stop line";
    const auto powerDown = std::find(stop, after.end(), "PDT 40");
    ASSERT_NE(powerDown, after.end()) << "no end of the stop sequence";
    auto read = [](const std::string& c) { return c.rfind("REB ", 0) == 0 || c.rfind("LS ", 0) == 0; };
    auto start = [](const std::string& c) { return c == "M" || c.rfind("M -", 0) == 0 || c.rfind("MN ", 0) == 0; };
    EXPECT_EQ(std::find_if(after.begin(), stop, read), stop) << "the logger was read while it streamed";
    EXPECT_NE(std::find_if(powerDown, after.end(), read), after.end()) << "no read after the stop";
    EXPECT_EQ(std::find_if(powerDown, after.end(), start), after.end()) << "monitor mode started again";
}

} // namespace

namespace {

// The pick page against the simulated logger: the focus reads the logger's pick list from its EEPROM and the worker
// monitors the picked channels; Refresh stores the user's pick, the stop writes it into the logger, and the restart
// monitors it.
TEST_F(MonitorRoundTripTest, PickPage_ReadsTheLoggersPicks_RefreshWritesTheUsersPickBack)
{
    m_app->m_settings.MonitorPick = 1;
    m_sim.SetBytes(sim::SimMemory::Eeprom, CDlgTabMonitorPick::kPickAddress, std::string("\x03\x0B\xFF", 3));
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheStatusTab());
    ASSERT_EQ(TabCaptions()[1], CString(L"Mon Pick"));

    PickMonitor();
    auto* page = dynamic_cast<CDlgTabMonitorPick*>(m_main->TabCtrl().GetTabPage(1));
    ASSERT_NE(page, nullptr);
    auto selected = [&](int row) {
        return dynamic_cast<CComboBox*>(page->GetDlgItem(CDlgTabMonitorPick::kComboIds[row]))->GetCurSel();
    };
    EXPECT_EQ(selected(0), 4);
    EXPECT_EQ(selected(1), 12);
    EXPECT_EQ(selected(2), 0);
    ASSERT_TRUE(platform::test::Run(kWaitMs, [&] {
        return m_monitor->MonitoredChannels() == std::vector<int>{3, 11} &&
               platform::test::Text(page, CDlgTabMonitorPick::kReadingIds[1]) != CString(L"--");
    }));

    ASSERT_TRUE(Pick(page, CDlgTabMonitorPick::kComboIds[0], 6)); // sensor 6, index 5
    ASSERT_TRUE(platform::test::Click(page, CDlgTabMonitorPick::IDC_REFRESH));
    ASSERT_TRUE(platform::test::Run(kWaitMs, [&] {
        return m_monitor->MonitoredChannels() == std::vector<int>{5, 11} &&
               platform::test::Text(page, CDlgTabMonitorPick::kReadingIds[0]) != CString(L"--");
    }));
    EXPECT_EQ(m_sim.GetBytes(sim::SimMemory::Eeprom, CDlgTabMonitorPick::kPickAddress, 3),
              std::string("\x05\x0B\xFF", 3));
    const std::vector<std::string> cmds = m_sim.Commands();
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "MCL 1"), cmds.end());
    EXPECT_EQ(platform::test::Text(page, CDlgTabMonitorPick::kCaptionIds[0]), CString(L"A6 Pile 6"));

    PickStatus();
    ASSERT_TRUE(platform::test::Run(kStopWaitMs, [&] { return !m_monitor->Monitoring(); })) << "the logger streams on";
}

} // namespace

namespace {

// Refresh on the pick page, then the Logging tab before the countdown restarts the monitor: the Logging tab's stop
// holds, the countdown of the page left behind starts nothing, and coming back monitors the picks again.
TEST_F(MonitorRoundTripTest, PickPage_LeftDuringTheRefreshCountdown_RestartsNothing)
{
    m_app->m_settings.MonitorPick = 1;
    m_sim.SetBytes(sim::SimMemory::Eeprom, CDlgTabMonitorPick::kPickAddress, std::string("\x03\x0B\xFF", 3));
    ASSERT_NO_FATAL_FAILURE(ConnectFromTheStatusTab());
    m_sim.SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8()); // the idle refresh finds the same logger
    ASSERT_EQ(TabCaptions()[2], CString(L"Logging"));
    PickMonitor();
    auto* page = dynamic_cast<CDlgTabMonitorPick*>(m_main->TabCtrl().GetTabPage(1));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(platform::test::Run(kWaitMs, [&] { return m_monitor->Monitoring(); }));

    ASSERT_TRUE(platform::test::Click(page, CDlgTabMonitorPick::IDC_REFRESH));
    ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 2));
    const size_t left = m_sim.Commands().size();
    // Well past the countdown's restart tick and its end.
    const DWORD countdownMs = (CDlgTabMonitorPick::kCountdownTicks + 5) * CDlgTabMonitorPick::kTimerPeriodMs;
    platform::test::Run(countdownMs);
    EXPECT_FALSE(m_monitor->Monitoring());
    const std::vector<std::string> all = m_sim.Commands();
    for (auto it = all.begin() + (long)left; it != all.end(); ++it)
        EXPECT_TRUE(*it != "# 200" && *it != "MN 100" && *it != "PDT 200" && *it != "M -10") << *it;
    EXPECT_EQ(platform::test::Text(page, CDlgTabMonitorPick::IDC_REFRESH), CString(L"Refresh"));
    EXPECT_TRUE(page->GetDlgItem(CDlgTabMonitorPick::IDC_REFRESH)->IsWindowEnabled());

    const size_t back = m_sim.Commands().size();
    PickMonitor();
    ASSERT_TRUE(platform::test::Run(kWaitMs, [&] { return m_monitor->Monitoring(); }));
    const std::vector<std::string> again = m_sim.Commands();
    EXPECT_NE(std::find(again.begin() + (long)back, again.end(), "M -10"), again.end());
}

} // namespace
