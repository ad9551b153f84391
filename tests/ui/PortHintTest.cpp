// A port that will not open names its device and the system's reason on the Status tab's hint line: a device the
// user may not open, one that is not there and one that is busy, each reached through Connect with the worker
// running, and the whole text inside the hint line.

#include "ShellTestSupport.h"

#include <filesystem>
#include <fstream>

#include "platform/SerialPort.h"
#include "tests/sim/SimLogger.h"

using namespace shell_test;

namespace {

class PortHintTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The worker is a real thread: the platform clock runs in real time (ten times as fast) and the test waits
        // for what it looks for.
        platform::test::UseVirtualClock(false);
        platform::SetClockScale(10.0);
    }
    void TearDown() override
    {
        DestroyMain();
        platform::SetComPortPathForTest(1, "");
        platform::SetClockScale(1.0);
        ShellTest::TearDown();
    }

    // Starts the program's main dialog with its worker, chooses "RS232" (COM1) on the Status tab and returns the
    // hint line once the repeated failures show it (empty when it never shows).
    CString HintAfterConnect()
    {
        m_app->m_settings.DeviceID = 0; // nothing chosen: the worker waits for the choice
        m_main = std::make_unique<CDlgMain>(nullptr);
        m_app->m_pMainWnd = m_main.get();
        EXPECT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
        m_main->ShowWindow(SW_SHOW);
        CDlgTabStatus* status = m_main->StatusPage();
        EXPECT_TRUE(platform::test::Pick(status, CDlgTabStatus::IDC_DEVICE_COMBO, _T("RS232")));
        platform::test::Run(60000, [&] { return !Hint().IsEmpty(); });
        return Hint();
    }
    CString Hint() { return platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_HINT); }
};

TEST_F(PortHintTest, DeviceThatWillNotOpen_HintNamesItAndTheReason)
{
    const std::string refused = m_root + "/ttyRefused";
    std::ofstream(refused) << "";
    std::filesystem::permissions(refused, std::filesystem::perms::none);
    // Root opens a file of mode 000 all the same: permission cannot be refused then, and that case is left out.
    const bool canRefuse = !std::ifstream(refused).is_open();

    // A busy device: the simulated logger's line, held open on COM2 by this program.
    sim::SimLogger sim{"VQ3520B"};
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    platform::SetComPortPathForTest(2, sim.SlavePath());
    const HANDLE holder = CreateFileW(L"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    struct Case {
        std::string path;
        const char* reason;
        const char* picture;
    };
    const Case cases[] = {
        {refused, "permission denied: add the user to the dialout group", "port_hint_refused_tall"},
        {m_root + "/ttyGone", "no such device", "port_hint_missing_tall"},
        {sim.SlavePath(), "device busy", "port_hint_busy_tall"},
    };
    m_app->m_hResourceLib = LoadLibrary(CMainApp::kResourceLibrary); // the program's default, taller screen
    ASSERT_NE(m_app->m_hResourceLib, nullptr);
    AfxSetResourceHandle(m_app->m_hResourceLib);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.path == refused && !canRefuse) {
            std::printf("running as root: the refused device is not tried\n");
            continue;
        }
        platform::SetComPortPathForTest(1, c.path);
        EXPECT_EQ(HintAfterConnect(), CString::FromUtf8(c.path + ": " + c.reason));
        ExpectTextFits(platform::test::Control(m_main->StatusPage(), CDlgTabStatus::IDC_HINT), true);
        Picture(m_main.get(), c.picture);
        DestroyMain();
    }

    CloseHandle(holder);
    platform::SetComPortPathForTest(2, "");
    sim.Stop();
}

} // namespace
