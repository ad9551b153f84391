#pragma once
// What the tool dialog tests share: the program's main dialog with its worker, connected from the Status tab to a
// simulated logger on the virtual serial line (shared virtual time), as a user connects; a dialog run modally from a
// small opener of the test with a script; the dialog's short notices caught; pictures of a dialog on both screens.

#include "ShellTestSupport.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/TimedMessageBoxDlg.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/sim/SimMonitor.h"
#include "tests/sim/SimSettings.h"

namespace tools_test {

constexpr int kCablePort = 1; ///< the RS-232 cable's COM port, where the Status tab connects

inline std::string ReadBytes(const wchar_t* handheldPath)
{
    std::ifstream in(platform::ToLinuxPath(handheldPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteBytes(const wchar_t* handheldPath, const std::string& bytes)
{
    std::ofstream out(platform::ToLinuxPath(handheldPath), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

/// The data folder as the program makes it at start-up.
inline const wchar_t kDataFolder[] = L"\\My Documents\\Morvane\\";

class ToolDialogTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app->m_settings.DeviceID = 0; // nothing chosen: no connect at start-up
        MakeStartupFolders();
    }
};

/// The same with the worker and a simulated VQ3520 (settings fixture, live monitor and sensor scan) on shared virtual
/// time; Connect() connects from the Status tab and waits until the settings are read.
class ConnectedToolDialogTest : public ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        m_fixture = Fixture();
        m_simLogger = std::make_unique<sim::SimLogger>(m_fixture.model);
        m_fixture.Apply(Sim());
        m_monitor = std::make_unique<sim::SimMonitor>(Sim());
        ASSERT_TRUE(Sim().StartVirtual(kCablePort));
    }
    void TearDown() override
    {
        DestroyMain();
        m_monitor.reset();
        if (m_simLogger)
            Sim().Stop();
        platform::vtime::End();
        ToolDialogTest::TearDown();
    }
    /// The logger's settings: a VQ3520 with two vibrating-wire sensors and a thermistor unless a test says otherwise.
    virtual sim::SimSettingsFixture Fixture()
    {
        sim::SimSettingsFixture f;
        f.sensors = {sim::SimSensorRecord::VW("Pile 1", -0.0187f, 0), sim::SimSensorRecord::VW("Pile 2", 0.25f, 1),
                     sim::SimSensorRecord::Thermistor("Air", 2)};
        return f;
    }
    bool Idle() { return SettingsRead(); }
    void Connect()
    {
        ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
        ASSERT_NO_FATAL_FAILURE(ConnectByCable(600000));
        Sim().SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8());
    }
    CLogger& L() { return m_main->Logger(); }

    sim::SimLogger& Sim() { return *m_simLogger; }

    std::unique_ptr<sim::SimLogger> m_simLogger;
    sim::SimSettingsFixture m_fixture;
    std::unique_ptr<sim::SimMonitor> m_monitor;
};

} // namespace tools_test
