#pragma once
// A CLogger whose CSerial is open on the simulated logger (with its monitor mode and special commands), a worker
// driven pass by pass on the test thread, and a window that records the worker's status posts. The simulator sits
// behind a virtual serial line on shared virtual time: the windows and pauses cost no real time and hold on any
// machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logger/CommWorker.h"
#include "logger/Logger.h"
#include "platform/Clock.h"
#include "platform/TestDriver.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimMonitor.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SimPort.h"

namespace monitortest {

/// ms (platform clock) a check waits for commands the code sent without reading a reply.
constexpr int kCommandWaitMs = 5000;

using test_support::CRecordingWnd;

class MonitorTest : public ::testing::Test {
protected:
    /// Starts the simulator as model (a SimModels() name) and opens the logger's port on it.
    void Open(const std::string& model, int deviceType)
    {
        platform::test::Install();
        sim = std::make_unique<sim::SimLogger>(model);
        logger = std::make_unique<CLogger>();
        ASSERT_TRUE(test_support::OpenOnVirtualSim(*sim, logger->m_Serial));
        // After shared time is on, so that the monitor's thread is one of the threads it counts.
        monitor = std::make_unique<sim::SimMonitor>(*sim);
        logger->m_Serial.m_nDeviceType = deviceType;
        logger->m_Serial.m_bConnected = 1;
        logger->m_Serial.m_nMonitorTimeout = 1200;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"monitor test", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        logger->SetMainWndForTest(&wnd);
        logger->SetStatusWnd(&wnd);
        worker.m_pLogger = logger.get();
    }

    void TearDown() override
    {
        if (logger) {
            logger->m_Serial.m_bStop = 0;
            logger->m_Serial.ClosePort();
        }
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
        monitor.reset();
        if (sim)
            test_support::CloseVirtualSim(*sim);
    }

    /// Makes state the current and next state of the worker.
    void Enter(int state)
    {
        logger->m_Serial.m_nState = state;
        worker.m_nNextState = state;
        worker.m_bStateChanged = 1;
    }

    /// Puts a request into the mailbox as a page would and runs one pass, which dispatches it.
    void Request(DWORD code)
    {
        logger->m_bWorkerRunning = 1;
        ASSERT_EQ(1, logger->PostRequest(code));
        worker.Pass();
        Deliver();
    }

    /// Runs passes until done() or n passes; delivers the posts after each.
    bool Passes(int n, const std::function<bool()>& done = nullptr)
    {
        for (int i = 0; i < n; ++i) {
            worker.Pass();
            Deliver();
            if (done && done())
                return true;
        }
        return done ? done() : true;
    }

    void Deliver() { platform::PumpMessages(0); }

    int State() const { return logger->m_Serial.m_nState; }

    /// Index of the first command line beginning with prefix at or after from; -1 when none.
    int Find(const std::string& prefix, int from = 0) const
    {
        const std::vector<std::string> lines = sim->Commands();
        for (int i = std::max(0, from); i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<size_t>(i)].rfind(prefix, 0) == 0)
                return i;
        return -1;
    }
    int Count(const std::string& line) const
    {
        const std::vector<std::string> lines = sim->Commands();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    /// Waits (platform clock, at most kCommandWaitMs) until done holds: the simulator takes the lines the code sent
    /// without reading a reply on its own thread, so what they change shows a moment later. True when it held.
    bool Eventually(const std::function<bool()>& done) const
    {
        const DWORD start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start > static_cast<DWORD>(kCommandWaitMs))
                return false;
            Sleep(5);
        }
        return true;
    }
    /// True when the commands arrived in this order (each exactly as given), others in between allowed. Waits first
    /// for the last of them: commands sent without a reply may still be on their way.
    bool InOrder(const std::vector<std::string>& expected) const
    {
        if (!expected.empty())
            sim->WaitForCommand(expected.back(), kCommandWaitMs);
        const std::vector<std::string> lines = sim->Commands();
        size_t k = 0;
        for (const std::string& l : lines)
            if (k < expected.size() && l == expected[k])
                ++k;
        return k == expected.size();
    }
    std::string Commands() const
    {
        std::string all;
        for (const std::string& l : sim->Commands())
            all += "[" + l + "]";
        return all;
    }

    /// A sensor record added to one of the logger's lists, which owns it (the logger frees it).
    CSensorRecord* AddSensor(CSensorRecordList& list, int kind)
    {
        CSensorRecord* s = new CSensorRecord();
        s->SensorType = kind;
        list.Add(s);
        return s;
    }

    std::unique_ptr<sim::SimLogger> sim;
    std::unique_ptr<sim::SimMonitor> monitor;
    std::unique_ptr<CLogger> logger;
    CCommWorker worker;
    CRecordingWnd wnd;
};

} // namespace monitortest
