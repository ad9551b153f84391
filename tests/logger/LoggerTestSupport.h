#pragma once
// A CLogger whose CSerial is open on the simulated logger, behind a virtual serial line on shared virtual time: the
// worker, the simulator and the test's thread wait for each other on one clock that moves only when all of them wait,
// so the protocol's pauses take no real time and no reply misses its window on a busy machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logger/Logger.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"

namespace loggertest {

constexpr int kSimPort = 43; ///< COM number of the simulator's virtual line

class LoggerSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::vtime::Begin();
        ASSERT_TRUE(sim.StartVirtual(kSimPort));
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
        platform::vtime::End();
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
