#pragma once
// A CLogger on the simulated logger with the settings-write commands applied, a window that records the status
// posts, and helpers to read what the logger now holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logger/Logger.h"
#include "platform/Clock.h"
#include "platform/TestDriver.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimSettings.h"
#include "tests/sim/SimUpload.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SimPort.h"

namespace uploadtest {

using test_support::CRecordingWnd;

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::test::Install();
        ASSERT_TRUE(test_support::OpenOnVirtualSim(sim, logger.m_Serial));
        logger.m_Serial.m_bConnected = 1;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"upload test", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        logger.SetMainWndForTest(&wnd);
    }
    void TearDown() override
    {
        logger.m_Serial.ClosePort();
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
        test_support::CloseVirtualSim(sim);
    }

    /// A VQ3520 with two VW sensors and a thermistor, read into the logger as the connection would.
    void ConnectVQ3520()
    {
        fixture.sensors = {sim::SimSensorRecord::VW("Pile 1", 0.0123f, 0),
                           sim::SimSensorRecord::VW("Pile 2", -0.25f, 1), sim::SimSensorRecord::Thermistor("Air", 2)};
        fixture.Apply(sim);
        state = sim::RegisterUploadCommands(sim);
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
        ASSERT_EQ(1, logger.ReadSettingsImageVQ3520());
        logger.m_CurrentRecord.m_strRestartCmd = logger.RestartLoggingCommand(DEVICE_VQ3520);
        Deliver();
        wnd.m_status.clear();
        sim.ClearCommands();
    }
    /// Reads the settings again into the logger (the lists and the current record are replaced).
    int ReadBack()
    {
        const int ok = logger.ReadSettingsImageVQ3520();
        Deliver();
        return ok;
    }
    int Upload(DWORD mask)
    {
        const int ok = logger.UploadSettings(&desired, static_cast<int>(mask));
        Deliver();
        return ok;
    }
    void Deliver() { platform::PumpMessages(0); }

    std::vector<std::string> Lines() const { return sim.Commands(); }
    int Count(const std::string& prefix) const { return test_support::CountCommands(sim, prefix); }
    std::string Eeprom(int address, int count) const { return sim.GetBytes(sim::SimMemory::Eeprom, address, count); }
    /// Rejects every command that begins with prefix (its echo and " ?").
    void Refuse(const std::string& keyword, const std::string& prefix)
    {
        sim.RegisterCommand(keyword, [prefix](sim::SimLogger&, const sim::SimCommand& c, sim::SimReply& r) {
            if (c.line.rfind(prefix, 0) == 0)
                r.reject = true;
        });
    }

    sim::SimLogger sim{"VQ3520"};
    sim::SimSettingsFixture fixture;
    std::shared_ptr<sim::SimUploadState> state;
    CLogger logger;
    CLoggerRecord desired;
    CRecordingWnd wnd;
};

} // namespace uploadtest
