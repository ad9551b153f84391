// CSerial's port, raw reads and writes, tick timer, port lock and stop flag, over the simulator's pseudo-terminal.

#include <atomic>
#include <optional>
#include <set>
#include <thread>

#include "tests/comm/SerialTestSupport.h"

using commtest::PtySerialTest;
using commtest::Since;
using sim::SimFault;

TEST(SerialState, DefaultConstruction_HasPortOneAndPageLength518)
{
    CSerial s;
    EXPECT_EQ(1, s.m_nPort);
    EXPECT_EQ(518, s.m_nCompPageLen);
    EXPECT_EQ(0, s.IsPortOpen());
    EXPECT_EQ(nullptr, s.m_hPort);
    EXPECT_EQ(0, s.m_bStop);
    EXPECT_EQ(0, s.m_nBaud);
    EXPECT_TRUE(s.m_strError.IsEmpty());
}

TEST(SerialState, OpenPort_NoDevice_FailsWithItsOwnErrorTextAndNoHandle)
{
    platform::SetComPortPathForTest(77, "/nonexistent/tty-for-test");
    CSerial s;
    s.m_strError = L"earlier failure";
    EXPECT_EQ(0, s.OpenPort(77, 115200));
    EXPECT_NE(0u, s.m_dwError);
    // A failed open always says why, even when the platform gave only its failure result.
    EXPECT_TRUE(s.m_strError.Find(L"Unable to open the serial port") == 0) << s.m_strError.ToUtf8();
    EXPECT_EQ(INVALID_HANDLE_VALUE, s.m_hPort);
    EXPECT_EQ(0, s.IsPortOpen());
    // Nothing is left open, so a second failure is the same failure.
    EXPECT_EQ(0, s.OpenPort(77, 115200));
    platform::SetComPortPathForTest(77, "");
}

TEST(SerialState, TickTimer_FiftyTicksReadsAbout500_MoreThan1000TicksReadsExpired)
{
    CSerial s;
    s.StartTimer(50);
    const int left = s.ReadTimer();
    EXPECT_GT(left, 400);
    EXPECT_LE(left, 500);
    s.StartTimer(1001);
    EXPECT_EQ(0, s.ReadTimer());
    s.StartTimer(0);
    EXPECT_EQ(0, s.ReadTimer());
}

TEST(SerialState, ClosedPort_SendersAndReadersDoNothing)
{
    CSerial s;
    const unsigned char bytes[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(0, s.SendDataChar(bytes, 5));
    EXPECT_EQ(0, s.SendData("abc", 3));
    EXPECT_EQ(0, s.ReadDataWaiting());
    unsigned char buf[4];
    EXPECT_EQ(0, s.ReadData(buf, 4));
    EXPECT_EQ(1, s.ClosePort());
}

TEST(SerialState, Copy_SharesPortAndLock)
{
    CSerial a;
    a.m_nPort = 7;
    a.m_strError = L"x";
    CSerial b(a);
    EXPECT_EQ(7, b.m_nPort);
    EXPECT_EQ(a.m_hPort, b.m_hPort);
    EXPECT_TRUE(b.m_strError == L"x");
    // One lock for both: a lock held through a blocks b's exchanges on another thread.
    std::optional<CSerial::PortLock> hold;
    hold.emplace(a);
    std::atomic<bool> got{false};
    std::jthread t([&] {
        CSerial::PortLock other(b);
        got = true;
    });
    Sleep(20);
    EXPECT_FALSE(got.load());
    hold.reset();
    t.join();
    EXPECT_TRUE(got.load());
}

TEST_F(PtySerialTest, OpenPort_AlreadyOpen_ReturnsOneWithoutReopening)
{
    HANDLE before = serial.m_hPort;
    EXPECT_EQ(1, serial.OpenPort(99, 921600));
    EXPECT_EQ(before, serial.m_hPort);
}

TEST_F(PtySerialTest, ClosePort_Twice_ReturnsOneBothTimes)
{
    EXPECT_EQ(1, serial.ClosePort());
    EXPECT_EQ(INVALID_HANDLE_VALUE, serial.m_hPort);
    EXPECT_EQ(0, serial.IsPortOpen());
    EXPECT_EQ(1, serial.ClosePort());
    // And the port opens again.
    EXPECT_EQ(1, serial.OpenPort(test_support::kSimPort, 115200));
}

TEST_F(PtySerialTest, OpenPort_BaudRefused_ClosesPortAndLeavesNoStaleHandle)
{
    serial.ClosePort();
    // 14400 has no Linux rate: the configuration step fails.
    EXPECT_EQ(0, serial.OpenPort(test_support::kSimPort, 14400));
    EXPECT_EQ(INVALID_HANDLE_VALUE, serial.m_hPort);
    EXPECT_EQ(0, serial.IsPortOpen());
    CString expected;
    expected.Format(L"Unable to configure the serial port. Error - %d", static_cast<int>(serial.m_dwError));
    EXPECT_TRUE(serial.m_strError == expected) << serial.m_strError.ToUtf8();
    // The device was really closed: the exclusive open succeeds again.
    EXPECT_EQ(1, serial.OpenPort(test_support::kSimPort, 115200)) << serial.m_strError.ToUtf8();
}

TEST_F(PtySerialTest, ReadData_LimitThreeOfTenWaiting_LeavesSeven)
{
    sim.EmitRaw("0123456789");
    WaitQueued(10);
    char buf[16] = {};
    EXPECT_EQ(3, serial.ReadData(buf, 3));
    EXPECT_EQ(std::string("012"), std::string(buf, 3));
    EXPECT_EQ(7, serial.ReadDataWaiting());
}

TEST_F(PtySerialTest, ReadPortMulti_TakesNoMoreThanCapacity)
{
    sim.EmitRaw("ABCDEFGH");
    WaitQueued(8);
    unsigned char buf[8] = {};
    EXPECT_EQ(5, serial.ReadPortMulti(buf, 5));
    EXPECT_EQ(0, buf[5]);
    EXPECT_EQ(3, serial.ReadDataWaiting());
}

TEST_F(PtySerialTest, ReadPort_EmptyQueueAndZeroByte_BothReadZero)
{
    EXPECT_EQ(0, serial.ReadPort());
    sim.EmitRaw(std::string(1, '\0') + "A");
    WaitQueued(2);
    EXPECT_EQ(0, serial.ReadPort());
    EXPECT_EQ('A', serial.ReadPort());
}

TEST_F(PtySerialTest, SendDataChar_FiveBytesWithDelayTwo_TakesAtLeastTenMs)
{
    serial.m_nCharDelay = 2;
    const unsigned char bytes[5] = {'a', 'b', 'c', 'd', 'e'};
    const DWORD start = GetTickCount();
    EXPECT_EQ(5, serial.SendDataChar(bytes, 5));
    EXPECT_GE(Since(start), 10u);
}

TEST_F(PtySerialTest, WriteBlock_SendsAllBytes_ZeroCountWritesNothing)
{
    char cmd[] = "F\r";
    EXPECT_EQ(1, serial.WriteBlock(cmd, 0));
    EXPECT_EQ(1, serial.WriteBlock(cmd, 2));
    EXPECT_TRUE(sim.WaitForCommand("F", 1000));
    EXPECT_EQ(1, CountCommands("F"));
}

TEST_F(PtySerialTest, PortLock_TwoThreadsExchanging_NeverInterleaveBytes)
{
    // The worker runs text exchanges while the other thread sends its own commands; each line must reach the logger
    // whole. A slow character pace widens every window in which bytes could mix.
    serial.m_nCharDelay = 1;
    std::atomic<bool> done{false};
    std::jthread ui([&] {
        for (int i = 0; i < 15 && !done; ++i) {
            serial.SendCmdStr(CString(L"# 20"), 1, 0);
            Sleep(3);
        }
    });
    for (int i = 0; i < 15; ++i) {
        CString reply;
        serial.CmdSend(CString(L"SN"), &reply, 1200);
    }
    done = true;
    ui.join();
    const std::set<std::string> allowed = {"SN", "# 20"};
    for (const std::string& line : sim.Commands())
        EXPECT_TRUE(allowed.count(line) == 1) << "garbled line: " << line;
    EXPECT_GE(CountCommands("SN"), 15);
}

TEST_F(PtySerialTest, StopFlag_EndsALongWindowAtOnce)
{
    char text[64];
    std::jthread stopper([&] {
        Sleep(200);
        serial.m_bStop = 1;
    });
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdReadMonitorNew(text, 30000.0));
    stopper.join();
    EXPECT_LT(Since(start), 15000u); // well before its 30 s window
}

TEST_F(PtySerialTest, PortVanishes_ReadsStoreErrorAndComStateTestReportsIt)
{
    EXPECT_NE(0, serial.ComStateTest());
    sim.InjectFault(SimFault::Unplug());
    serial.SendCmdStr(CString(L"F"), 1, 0);
    // The simulator hangs up when the line arrives; the port notices on its own thread.
    ASSERT_TRUE(sim.WaitForCommand("F", 60000));
    char buf[8];
    const DWORD end = GetTickCount() + 60000;
    while (serial.ComStateTest() != 0 && static_cast<LONG>(GetTickCount() - end) < 0) {
        EXPECT_EQ(0, serial.ReadData(buf, sizeof buf));
        Sleep(5);
    }
    EXPECT_EQ(0, serial.ReadData(buf, sizeof buf));
    EXPECT_EQ(0, serial.ComStateTest());
    serial.m_dwError = 0;
    EXPECT_EQ(0, serial.WriteCommByte('x'));
    EXPECT_NE(0u, serial.m_dwError);
}
