#pragma once
// The simulated logger on the COM number of the tests: started, its pseudo-terminal behind kSimPort and a CSerial open
// on it; stopped again with the port's path forgotten and the clock back to real time. Or, for the protocol suites,
// behind a virtual serial line on shared virtual time (platform/VirtualTime.h), where the protocol's pauses cost no
// real time and no window is missed on a busy machine. And the command lines it received, by their beginning.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comm/Serial.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"

namespace test_support {

constexpr int kSimPort = 43; ///< COM number mapped to the simulator's pseudo-terminal
constexpr int kSimBaud = 115200;

/// Runs the platform clock at clockScale, starts the simulator, maps kSimPort to its pseudo-terminal and opens serial
/// there. Use as ASSERT_TRUE(OpenOnSim(...)).
inline ::testing::AssertionResult OpenOnSim(sim::SimLogger& sim, CSerial& serial, double clockScale)
{
    platform::SetClockScale(clockScale);
    if (!sim.Start())
        return ::testing::AssertionFailure() << "the simulator did not start: " << sim.LastError();
    platform::SetComPortPathForTest(kSimPort, sim.SlavePath());
    if (serial.OpenPort(kSimPort, kSimBaud) != 1)
        return ::testing::AssertionFailure() << "the port did not open: " << serial.m_strError.ToUtf8();
    return ::testing::AssertionSuccess();
}

/// Stops the simulator, forgets kSimPort's path and runs the clock in real time again. The caller closes its port
/// first.
inline void CloseSim(sim::SimLogger& sim)
{
    sim.Stop();
    platform::SetComPortPathForTest(kSimPort, "");
    platform::SetClockScale(1.0);
}

/// Turns shared virtual time on (the calling thread, the worker and the simulator count; see platform/VirtualTime.h),
/// starts the simulator behind a virtual serial line on kSimPort and opens serial there. Use as
/// ASSERT_TRUE(OpenOnVirtualSim(...)).
inline ::testing::AssertionResult OpenOnVirtualSim(sim::SimLogger& sim, CSerial& serial)
{
    platform::vtime::Begin();
    sim.StartVirtual(kSimPort);
    if (serial.OpenPort(kSimPort, kSimBaud) != 1)
        return ::testing::AssertionFailure() << "the port did not open: " << serial.m_strError.ToUtf8();
    return ::testing::AssertionSuccess();
}

/// Stops the simulator (its line goes with it) and turns shared virtual time off. The caller stops its worker and
/// closes its port first.
inline void CloseVirtualSim(sim::SimLogger& sim)
{
    sim.Stop();
    platform::vtime::End();
}

/// The command lines the simulator received that begin with prefix, in order.
inline std::vector<std::string> CommandsStarting(const sim::SimLogger& sim, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : sim.Commands())
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

/// How many command lines the simulator received that begin with prefix.
inline int CountCommands(const sim::SimLogger& sim, const std::string& prefix)
{
    return static_cast<int>(CommandsStarting(sim, prefix).size());
}

} // namespace test_support
