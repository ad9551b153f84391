// The logger restart after Overwrite runs on the user-interface thread, over the worker's port: it holds the port
// lock for its whole sequence, so another thread's exchanges (the worker's status refresh after a download) never
// fall between its commands. Real threads over the simulated logger's pseudo-terminal, on the scaled clock.

#include "ShellTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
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

// A restart that the logger refuses ends with "Logger restart error." in the window backend's real box: centred on the
// main window and inside the screen, on both screens (pictures of the screen with the box).
TEST_F(RestartLockTest, RefusedRestart_ErrorBoxCentredOnTheWindow)
{
    DestroyMain();
    m_sim.InjectFault("STPL", sim::SimFault::Reject(), -1);
    OnBothScreens([&](bool small) {
        CreateMain();
        CSerial& serial = m_main->Logger().m_Serial;
        ASSERT_EQ(serial.OpenPort(1, 115200), 1);
        serial.m_nDeviceType = DEVICE_VQ3520B;
        platform::test::ClearMessageBoxes();
        platform::test::UseRealMessageBoxes();
        platform::test::OnNextModal(
            [](CWnd* dlg) { EXPECT_TRUE(platform::test::Click(dlg, CDlgDataDownlMsg::IDC_OVERWRITE)); });
        m_main->OnLoggerStatus(STATUS_DOWNLOAD_DONE, 0);
        platform::test::UseRealMessageBoxes(false);
        serial.ClosePort();

        const std::vector<platform::test::ShownMessageBox> boxes = platform::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.Find(L"Logger restart error.\nStopping logging (STPL) failed"), 0)
            << boxes[0].text.ToUtf8();
        const CRect box(boxes[0].rect);
        CRect window;
        m_main->GetWindowRect(&window);
        const CRect area(platform::GetWorkArea());
        EXPECT_TRUE(box.left >= area.left && box.top >= area.top && box.right <= area.right &&
                    box.bottom <= area.bottom)
            << box.left << "," << box.top << " " << box.Width() << "x" << box.Height();
        // Centred on the window, give or take its frame.
        EXPECT_LE(std::abs(box.CenterPoint().x - window.CenterPoint().x), 8);
        EXPECT_LE(std::abs(box.CenterPoint().y - window.CenterPoint().y), 16);
        std::ofstream(small ? "restart_error_box_small.png" : "restart_error_box_tall.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(boxes[0].screenPng.data()),
                   (std::streamsize)boxes[0].screenPng.size());
    });
}

} // namespace
