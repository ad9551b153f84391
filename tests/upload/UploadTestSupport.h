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
#include "platform/Messages.h"
#include "platform/SerialPort.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimSettings.h"
#include "tests/sim/SimUpload.h"

namespace uploadtest {

constexpr int kSimPort = 43;
// Twice real time: the write's pauses pass faster and the 1200 ms reply windows stay 600 ms of real time.
constexpr double kClockScale = 2.0;

class CPostsWnd : public CWnd {
public:
    std::vector<std::pair<int, int>> posts;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LOGGER_STATUS)
            posts.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int Count(int code, int detail) const
    {
        return static_cast<int>(std::count(posts.begin(), posts.end(), std::make_pair(code, detail)));
    }
};

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClockScale(kClockScale);
        platform::test::Install();
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        platform::SetComPortPathForTest(kSimPort, sim.SlavePath());
        ASSERT_EQ(1, logger.m_Serial.OpenPort(kSimPort, 115200)) << logger.m_Serial.m_strError.ToUtf8();
        logger.m_Serial.m_bConnected = 1;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"upload test", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        logger.SetMainWndForTest(&wnd);
    }
    void TearDown() override
    {
        logger.m_Serial.ClosePort();
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
        sim.Stop();
        platform::SetComPortPathForTest(kSimPort, "");
        platform::SetClockScale(1.0);
    }

    /// A VQ3520 with two VW sensors and a thermistor, read into the logger as the connection would.
    void ConnectVQ3520()
    {
        fixture.sensors = {sim::SimSensorRecord::VW("Pile 1", 0.0123f, 0), sim::SimSensorRecord::VW("Pile 2", -0.25f, 1),
                           sim::SimSensorRecord::Thermistor("Air", 2)};
        fixture.Apply(sim);
        state = sim::RegisterUploadCommands(sim);
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
        ASSERT_EQ(1, logger.ReadSettingsImageVQ3520());
        logger.m_CurrentRecord.m_strRestartCmd = logger.RestartLoggingCommand(DEVICE_VQ3520);
        Deliver();
        wnd.posts.clear();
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
    int Count(const std::string& prefix) const
    {
        const std::vector<std::string> l = sim.Commands();
        return static_cast<int>(
            std::count_if(l.begin(), l.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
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
    CPostsWnd wnd;
};

} // namespace uploadtest
