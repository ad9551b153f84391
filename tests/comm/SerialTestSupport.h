#pragma once
// A CSerial opened on the simulated logger: behind a virtual serial line on shared virtual time for the protocol's
// commands (SimSerialTest), or on its pseudo-terminal in real time for the port itself (PtySerialTest).

#include <gtest/gtest.h>

#include <string>

#include "comm/Serial.h"
#include "platform/Clock.h"
#include "tests/sim/SimLogger.h"
#include "tests/support/SimPort.h"

namespace commtest {

// On the pseudo-terminal the clock runs in real time: the protocol's windows (a 300 ms echo window is 300 ms of real
// time) stay as wide as on the handheld.
constexpr double kClockScale = 1.0;

enum class Line { Virtual, PseudoTerminal };

template <Line kLine> class SerialOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kLine == Line::Virtual) {
            ASSERT_TRUE(test_support::OpenOnVirtualSim(sim, serial));
        } else {
            ASSERT_TRUE(test_support::OpenOnSim(sim, serial, kClockScale));
        }
    }

    void TearDown() override
    {
        serial.m_bStop = 0;
        serial.ClosePort();
        if (kLine == Line::Virtual)
            test_support::CloseVirtualSim(sim);
        else
            test_support::CloseSim(sim);
    }

    // Command lines the simulator received that begin with prefix.
    int CountCommands(const std::string& prefix) const { return test_support::CountCommands(sim, prefix); }

    // Waits until at least n bytes wait in the port, so that what the simulator sends is all there before a read's
    // window starts. Bounded (a minute of the platform clock), so a fault fails the test instead of hanging it.
    void WaitQueued(int n)
    {
        const DWORD end = GetTickCount() + 60000;
        while (serial.ReadDataWaiting() < n && static_cast<LONG>(GetTickCount() - end) < 0)
            Sleep(1);
    }
    // The simulator sends bytes now; returns once they wait in the port.
    void Emit(const std::string& bytes)
    {
        const int before = serial.ReadDataWaiting();
        sim.EmitRaw(bytes);
        WaitQueued(before + static_cast<int>(bytes.size()));
    }

    std::string Bytes(const unsigned char* p, size_t n) const
    {
        return std::string(reinterpret_cast<const char*>(p), n);
    }

    sim::SimLogger sim{"VQ3520B"};
    CSerial serial;
};

// The logger's commands and their windows: the clock moves only when the test's thread and the simulator both wait,
// so a busy machine cannot make an answer late.
using SimSerialTest = SerialOnSim<Line::Virtual>;
// The real port on a pseudo-terminal: termios, raw reads and writes, the port lock between threads, a vanished port.
using PtySerialTest = SerialOnSim<Line::PseudoTerminal>;

// Ticks of the platform clock since start.
inline DWORD Since(DWORD start)
{
    return GetTickCount() - start;
}

inline unsigned char Sum8(const std::string& bytes)
{
    unsigned s = 0;
    for (char c : bytes)
        s += static_cast<unsigned char>(c);
    return static_cast<unsigned char>(s & 0xFF);
}

} // namespace commtest
