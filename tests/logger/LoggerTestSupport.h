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
#include "tests/sim/SimLogger.h"
#include "tests/support/SimPort.h"

namespace loggertest {

class LoggerSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The worker's own port opening leads to the simulator too, never to a port of the machine.
        logger.m_Serial.m_nPort = test_support::kSimPort;
        ASSERT_TRUE(test_support::OpenOnVirtualSim(sim, logger.m_Serial));
    }

    void TearDown() override
    {
        logger.StopWorker();
        logger.m_Serial.m_bStop = 0;
        logger.CloseLoggerPort();
        test_support::CloseVirtualSim(sim);
    }

    // Command lines the simulator received that begin with prefix.
    int CountCommands(const std::string& prefix) const { return test_support::CountCommands(sim, prefix); }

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
