// The idle refresh pass by pass: which passes poll, by device type and status-query mode, and what each poll sends.
// The worker runs on the test's thread in the idle state against the simulated logger.

#include <string>
#include <vector>

#include "LoggerTestSupport.h"
#include "logger/CommWorker.h"

using loggertest::LoggerSimTest;

namespace {

class RefreshPassTest : public LoggerSimTest {
protected:
    void SetUp() override
    {
        LoggerSimTest::SetUp();
        worker.m_pLogger = &logger;
        sim.SetSerialNumber("VQ-4711");
        logger.m_CurrentRecord.SerialNumber = L"VQ-4711";
        logger.m_Serial.m_nState = STATE_IDLE;
        worker.m_nNextState = STATE_IDLE;
        worker.m_bStateChanged = 0;
    }
    // One idle pass at the given pass count; the command lines it sent. A pass sends its last lines without waiting
    // for a reply, so this waits until the lines the case expects have reached the simulator (bounded, so a pass
    // that sends fewer fails instead of hanging); a pass that must send nothing is given a moment to show a line.
    std::vector<std::string> PassAt(int passCount, size_t expectedLines = 0)
    {
        sim.ClearCommands();
        worker.m_nPassCount = passCount;
        worker.Pass();
        if (expectedLines > 0)
            sim.WaitForCommandCount(expectedLines, 60000);
        else
            Sleep(100);
        return sim.Commands();
    }
    int State() const { return logger.m_Serial.m_nState; }

    CCommWorker worker;
};

struct PollCase {
    int deviceType;
    int queryMode; ///< CLoggerRecord::SCommandType
    std::vector<std::string> sent;
};

} // namespace

TEST_F(RefreshPassTest, PollPass_WhatEachDeviceTypeAndQueryModeSends)
{
    const PollCase cases[] = {
        {DEVICE_VQ3520B, 2, {"S"}},
        {DEVICE_VQ3520B, 0, {}}, // neither query: never polled
        {DEVICE_REMOTE, 2, {}},  // the hub is never polled
        {DEVICE_VQ3520B,
         1,
         {"SN", "#", "#", "# 20", "RCR 10", "RE 10C", "RE 10D", "RE 10E", "RE 10F", "B 3", "RN", "# 0"}},
        {DEVICE_VQ3170, 0, {"SN", "RCR 10", "RE 10C", "RE 10D", "RE 10E", "RE 10F", "B", "RN"}},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.deviceType << " mode " << c.queryMode);
        logger.m_Serial.m_nDeviceType = c.deviceType;
        logger.m_CurrentRecord.SCommandType = c.queryMode;
        EXPECT_EQ(c.sent, PassAt(111, c.sent.size()));
        EXPECT_EQ(STATE_IDLE, State());
        EXPECT_EQ(1, worker.m_nPassCount); // polled (or not) and counted from 0 again
    }
}

TEST_F(RefreshPassTest, FirstPassAndPortTestPasses_SendNothing)
{
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3520B;
    logger.m_CurrentRecord.SCommandType = 2;
    worker.m_bStateChanged = 1;
    EXPECT_TRUE(PassAt(500).empty()); // the first pass in the state only posts "connected"
    EXPECT_EQ(1, worker.m_nPassCount);
    EXPECT_TRUE(PassAt(20).empty()); // a port test: no line is sent
    EXPECT_TRUE(PassAt(99).empty()); // a quiet pass, waited out up to the port test of pass 100
    EXPECT_EQ(STATE_IDLE, State());
}

TEST_F(RefreshPassTest, UnknownDeviceType_GivesTheLinkUpOnTheSecondPoll)
{
    logger.m_Serial.m_nDeviceType = DEVICE_PX238;
    EXPECT_TRUE(PassAt(111).empty());
    EXPECT_EQ(STATE_IDLE, State());
    EXPECT_EQ(112, worker.m_nPassCount); // the next pass polls again
    EXPECT_TRUE(PassAt(worker.m_nPassCount).empty());
    EXPECT_EQ(STATE_RECONNECT, State());
    EXPECT_EQ(0, logger.m_Serial.m_bConnected.load());
}

TEST_F(RefreshPassTest, StatusTextUnanswered_CountsRetriesUpToTheLimitThenReconnects)
{
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3460; // its limit is 20 on either link
    logger.m_CurrentRecord.SCommandType = 2;
    sim.InjectFault("S", sim::SimFault::NoReply(), -1);
    for (int i = 1; i <= 21; ++i) {
        PassAt(111);
        ASSERT_EQ(STATE_IDLE, State()) << i;
        EXPECT_EQ(i, worker.m_nRetry);
    }
    PassAt(111);
    EXPECT_EQ(STATE_RECONNECT, State());
}

TEST_F(RefreshPassTest, SingleChannelInMonitorMode_ReadsALiveValueOnOrdinaryPasses)
{
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
    logger.m_bMonitorMode = 1;
    sim.SetReadingLine("M 1", "2512.3,21.5");
    EXPECT_EQ((std::vector<std::string>{"M 1"}), PassAt(5, 1));
    EXPECT_TRUE(PassAt(40).empty()); // a multiple of 20: no live value
    // Two misses in a row: the next pass polls.
    sim.InjectFault("M 1", sim::SimFault::NoReply(), -1);
    PassAt(5);
    EXPECT_EQ(1, worker.m_nRetry);
    PassAt(5);
    EXPECT_EQ(0, worker.m_nRetry);
    EXPECT_GT(worker.m_nPassCount, 110);
}
