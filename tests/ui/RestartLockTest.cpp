// The logger restart after Overwrite runs on the user-interface thread, over the worker's port: it holds the port
// lock for its whole sequence, so another thread's exchanges (the worker's status refresh after a download) never
// fall between its commands. Real threads over the simulated logger's pseudo-terminal, on the scaled clock.

#include "ShellTestSupport.h"

#include <atomic>
#include <thread>

#include "platform/SerialPort.h"
#include "tests/sim/SimLogger.h"

using namespace shell_test;

namespace {

class RestartLockTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::SetClockScale(10.0);
        ASSERT_TRUE(m_sim.Start()) << m_sim.LastError();
        platform::SetComPortPathForTest(1, m_sim.SlavePath());
        m_app->m_settings.DeviceID = 8;
        m_app->m_settings.AutoBackup = 0;
        CreateMain();
        platform::test::ClearMessageBoxes();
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

TEST_F(RestartLockTest, Overwrite_OtherThreadsExchangesNeverFallBetweenItsCommands)
{
    CSerial& serial = m_main->Logger().m_Serial;
    ASSERT_EQ(serial.OpenPort(1, 115200), 1);
    m_main->Logger().m_Serial.m_nDeviceType = DEVICE_VQ3520B;
    m_sim.ClearCommands();

    std::atomic<bool> stop{false};
    std::thread other([&] {
        char reply[256];
        while (!stop)
            serial.CmdSend(_T("RT"), reply, 300);
    });
    // Let the other thread's exchanges run before the restart begins.
    platform::test::Run(2000, [&] { return m_sim.Commands().size() >= 3; });

    platform::test::OnNextModal(
        [](CWnd* dlg) { EXPECT_TRUE(platform::test::Click(dlg, CDlgDataDownlMsg::IDC_OVERWRITE)); });
    m_main->OnLoggerStatus(17, 0);
    stop = true;
    other.join();
    serial.ClosePort();

    const std::vector<std::string> commands = m_sim.Commands();
    int first = -1, last = -1;
    for (int i = 0; i < (int)commands.size(); ++i) {
        if (commands[i].rfind("WE 3D", 0) == 0 || commands[i].rfind("WE 6A", 0) == 0 || commands[i] == "STPL") {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    std::string seen;
    for (const std::string& c : commands)
        seen += c + "|";
    ASSERT_GE(first, 0) << "the restart sent nothing: " << seen;
    for (int i = first; i <= last; ++i)
        EXPECT_NE(commands[i], "RT") << "another exchange fell inside the restart at command " << i;
}

} // namespace
