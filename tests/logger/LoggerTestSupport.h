#pragma once
// A CLogger whose CSerial is open on the simulated logger's pseudo-terminal, with the platform clock running fast.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logger/Logger.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "tests/sim/SimLogger.h"

namespace loggertest {

constexpr int kSimPort = 43; ///< COM number mapped to the simulator's pseudo-terminal
// Real time: the reply windows and the pauses in which the logger answers lines sent without waiting (200 ms after
// "# 20") stay as wide in real time as on the handheld, so a simulator kept waiting by a busy machine still makes them.
constexpr double kClockScale = 1.0;

class LoggerSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClockScale(kClockScale);
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        platform::SetComPortPathForTest(kSimPort, sim.SlavePath());
        // The worker's own port opening leads to the simulator too, never to a port of the machine.
        logger.m_Serial.m_nPort = kSimPort;
        ASSERT_EQ(1, logger.m_Serial.OpenPort(kSimPort, 115200)) << logger.m_Serial.m_strError.ToUtf8();
    }

    void TearDown() override
    {
        logger.StopWorker();
        logger.m_Serial.m_bStop = 0;
        logger.CloseLoggerPort();
        sim.Stop();
        platform::SetComPortPathForTest(kSimPort, "");
        platform::SetClockScale(1.0);
    }

    // Command lines the simulator received that begin with prefix.
    int CountCommands(const std::string& prefix) const
    {
        const std::vector<std::string> lines = sim.Commands();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    // Replaces the answer of a keyword with a fixed text after the echo line's command (no blank added).
    void AnswerRaw(const std::string& keyword, const std::string& text)
    {
        sim.RegisterCommand(keyword,
                            [text](sim::SimLogger&, const sim::SimCommand&, sim::SimReply& r) { r.echo += text; });
    }

    sim::SimLogger sim{"VQ3520B"};
    CLogger logger;
};

} // namespace loggertest
