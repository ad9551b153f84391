// The whole way through, in one process: the worker and the simulated logger on a pseudo-terminal; start-up, Connect
// on the Status tab, the family's tab set and the logger's identity, then the Exit tab with the settings saved.

#include "ShellTestSupport.h"

#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "tests/sim/SimDemo.h"
#include "tests/sim/SimLogger.h"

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

} // namespace
