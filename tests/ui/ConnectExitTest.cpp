// The whole way through, in one process: the worker and the simulated logger on a pseudo-terminal; start-up, Connect
// on the Status tab, the family's tab set and the logger's identity, then the Exit tab with the settings saved; and a
// logger of older firmware whose memory pointers are read from its CPU RAM at connection.

#include "ShellTestSupport.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimDemo.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimModelSettings.h"

using namespace shell_test;

namespace {

class ConnectExitTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::SetClockScale(10.0);
        sim::ApplyDemoLogger(m_sim, "35201"); // a valid settings image: the settings read succeeds
        ASSERT_TRUE(m_sim.Start()) << m_sim.LastError();
        platform::SetComPortPathForTest(1, m_sim.SlavePath());
    }
    void TearDown() override
    {
        DestroyMain();
        m_sim.Stop();
        platform::SetComPortPathForTest(1, "");
        platform::SetClockScale(1.0);
        ShellTest::TearDown();
    }
    sim::SimLogger m_sim{"VQ3520B"};
};

TEST_F(ConnectExitTest, ConnectFromTheStatusTab_FamilyTabsAndIdentity_ExitSavesTheSettings)
{
    m_app->m_settings.DeviceID = 0; // nothing chosen: the worker waits for Connect
    m_main = std::make_unique<CDlgMain>(nullptr);
    m_app->m_pMainWnd = m_main.get();
    ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
    m_main->ShowWindow(SW_SHOW);
    CDlgTabStatus* status = m_main->StatusPage();
    ASSERT_TRUE(platform::test::Pick(status, CDlgTabStatus::IDC_DEVICE_COMBO, _T("RS232"))); // connects
    ASSERT_TRUE(platform::test::Run(60000, [&] { return TabCaptions().size() == 5; }));
    EXPECT_EQ(TabCaptions()[1], CString(L"Monitor"));
    EXPECT_EQ(TabCaptions()[3], CString(L"Sensors"));
    ASSERT_TRUE(platform::test::Run(60000, [&] {
        return platform::test::Text(status, CDlgTabStatus::IDC_STATUS_LINE) == CString(L"VQ3520B settings read");
    }));
    EXPECT_NE(platform::test::Text(status, CDlgTabStatus::IDC_LOGGER).Find(L"VQ3520B"), -1);

    ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 4));
    ASSERT_TRUE(platform::test::Click(m_main->ExitPage(), CDlgTabExit::IDC_EXIT));
    EXPECT_FALSE(m_main->IsWindowVisible());
    HKEY h = nullptr;
    DWORD v = 0, size = 4, type = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, persist::kSettingsSubKey, 0, KEY_READ, &h), ERROR_SUCCESS);
    RegQueryValueEx(h, L"DeviceID", nullptr, &type, (LPBYTE)&v, &size);
    RegCloseKey(h);
    EXPECT_EQ(v, (DWORD)DEVICE_VQ3520B);
}

// The battery report read at connect: the first line has the lowest of the extra values and the voltage, the second
// the life left.
TEST_F(ConnectExitTest, Connect_BatteryLinesShowLowestAndVoltage_ThenLife)
{
    m_sim.SetAnswer("B 3", ",3.60,3.58,85%,3.61,3.60,3.59");
    m_app->m_settings.DeviceID = 0;
    CreateMainWithWorker();
    CDlgTabStatus* status = m_main->StatusPage();
    ASSERT_NO_FATAL_FAILURE(ConnectByCable(60000, 5));
    const CString expected = L"Bat: 3.59, 3.60\r\nBat Life: 85%";
    EXPECT_TRUE(platform::test::Run(10000, [&] {
        return platform::test::Text(status, CDlgTabStatus::IDC_BATTERY) == expected;
    })) << platform::test::Text(status, CDlgTabStatus::IDC_BATTERY).ToUtf8();
}

// A logger whose firmware (3.09 and below) has no combined status: the connection reads its memory pointers field by
// field from CPU RAM, on shared virtual time.
class OldFirmwareConnectTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        sim::SimSettingsFixture f = sim::FixtureZELK();
        f.firmware = 1.10;
        f.Apply(m_sim);
        // First page 16, last page 40, page byte 7, 500 records, the second counter 9.
        m_sim.SetBytes(sim::SimMemory::Ram, 0, std::string("\x10\x00\x28\x00\x07", 5));
        m_sim.SetBytes(sim::SimMemory::Ram, 8, std::string("\xF4\x01\x00\x00", 4));
        m_sim.SetBytes(sim::SimMemory::Ram, 23, std::string("\x09\x00\x00\x00", 4));
        ASSERT_TRUE(m_sim.StartVirtual(kCablePort));
    }
    void TearDown() override
    {
        DestroyMain();
        m_sim.Stop();
        platform::vtime::End();
        ShellTest::TearDown();
    }
    static constexpr int kCablePort = 1;
    sim::SimLogger m_sim{"ZELKGRAPH"};
};

TEST_F(OldFirmwareConnectTest, ZelkAtFirmware110_ReadsItsMemoryPointersWithoutARangeError)
{
    ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
    ASSERT_NO_FATAL_FAILURE(ConnectByCable(600000));
    // The read ends with the second counter (RAM 23-26, its last byte at 0x1A), then the exchange's "# 0".
    ASSERT_TRUE(platform::test::Run(600000, [&] {
        const std::vector<std::string> c = m_sim.Commands();
        const auto last = std::find(c.begin(), c.end(), "RCR 1A");
        return last != c.end() && std::find(last, c.end(), "# 0") != c.end();
    }));
    platform::test::Run(0);
    for (const CString& text : BoxTexts())
        EXPECT_EQ(text.Find(L"Memory Pointers"), -1) << text.ToUtf8();
    // The pointers came from the logger: its record count and the counter that only the pointer read takes.
    EXPECT_EQ(m_main->Logger().m_CurrentRecord.m_RecordCount, 500);
    EXPECT_EQ(m_main->Logger().m_CurrentRecord.m_nRam23Counter, 9);
}

} // namespace
