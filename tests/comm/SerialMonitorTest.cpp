// Live readings and the monitor, ping and discovery line readers, against the simulated logger.

#include <cstring>

#include "tests/comm/SerialTestSupport.h"

using commtest::PtySerialTest;
using commtest::SimSerialTest;
using commtest::Since;
using sim::SimFault;

TEST_F(SimSerialTest, CmdSendMonitorVQ_EchoAndReadingLine_ReturnsOne)
{
    serial.m_nMonitorTimeout = 1000;
    sim.SetReadingLine("M 1", "1,2345.6,21.5");
    char reply[CSerial::kReplyAreaSize];
    EXPECT_EQ(1, serial.CmdSendMonitorVQ(reply));
    EXPECT_EQ(1, CountCommands("M 1"));
    EXPECT_NE(nullptr, strstr(reply, "1,2345.6,21.5"));
    EXPECT_EQ(1, serial.CmdSendMonitor(reply));
}

TEST_F(SimSerialTest, CmdSendMonitorVQ_ReadingWithQuestionMark_FailsOnlyAfterSilence)
{
    serial.m_nMonitorTimeout = 600;
    sim.SetReadingLine("M 1", "ERR ?");
    char reply[CSerial::kReplyAreaSize];
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdSendMonitorVQ(reply));
    EXPECT_GE(Since(start), 600u);
    sim.InjectFault("M 1", SimFault::BadEcho());
    EXPECT_EQ(0, serial.CmdSendMonitorVQ(reply));
}

TEST_F(SimSerialTest, CmdSendMonitorJEX_ShortLineIsNotComplete)
{
    serial.m_nMonitorTimeout = 2000; // the readings are in long before, even from a simulator kept waiting
    // "JEXH" CR is the echo line alone (5 characters with CR): not complete until the reading comes.
    sim.SetReadingLine("JEXH", "A1,B2,C3,D4");
    char reply[CSerial::kReplyAreaSize];
    EXPECT_EQ(1, serial.CmdSendMonitorJEXH(reply));
    EXPECT_EQ(1, serial.CmdSendMonitorJEXC(reply));
    EXPECT_EQ(1, CountCommands("JEXC 1"));
    sim.RegisterCommand("JEXH", [](sim::SimLogger& s, const sim::SimCommand&, sim::SimReply& r) {
        r.silent = true;
        s.EmitRaw("JEXH\r");
    });
    EXPECT_EQ(0, serial.CmdSendMonitorJEXH(reply));
}

TEST_F(SimSerialTest, CmdReadMonitor_SendsNothingAndNeedsTwoLines)
{
    serial.m_nMonitorTimeout = 2000; // the lines are in long before, even from a simulator kept waiting
    char reply[CSerial::kReplyAreaSize] = {};
    sim.EmitRaw("M 1\r\n12.5\r\n", 50);
    EXPECT_EQ(1, serial.CmdReadMonitor(reply));
    EXPECT_TRUE(sim.ReceivedBytes().empty());
    char rejected[CSerial::kReplyAreaSize] = {};
    sim.EmitRaw("M 1\r\n?\r\n", 50);
    EXPECT_EQ(0, serial.CmdReadMonitor(rejected));
}

TEST_F(SimSerialTest, MonitorLineReaders_TableOfInputs)
{
    struct Case {
        const char* name;
        std::string input;
        int newResult;
        std::string text;
        int pingResult;
    };
    const Case cases[] = {
        {"LF * 12.5 CR", "\n*12.5\r", 4, "12.5", 4},
        {"bytes and CR before the marker are ignored", "xx\ryy*AB\r", 2, "AB", 2},
        {"a second * inside is dropped", "*A*B\r", 2, "AB", 2},
        {"marker then CR at once", "*\r", 0, "", 0},
        {"no CR: New gives 0, Ping the bytes received", "*ABCDE", 0, "ABCDE", 6},
        {"LF inside the text is kept", "*A\nB\r", 3, "A\nB", 3},
    };
    for (const Case& c : cases) {
        char text[64];
        Emit(c.input);
        EXPECT_EQ(c.newResult, serial.CmdReadMonitorNew(text, 200.0)) << c.name;
        EXPECT_EQ(c.text, std::string(text)) << c.name;
        Emit(c.input);
        EXPECT_EQ(c.pingResult, serial.CmdReadPing(text, 200.0)) << c.name;
        EXPECT_EQ(c.text, std::string(text)) << c.name;
    }
}

TEST_F(SimSerialTest, CmdReadMonitorNew_LineLongerThanBuffer_StoresWhatFits)
{
    char text[32];
    memset(text, 0x5A, sizeof text);
    Emit("*" + std::string(100, 'Q') + "\r");
    EXPECT_EQ(15, serial.CmdReadMonitorNew(text, 200.0, 16));
    EXPECT_EQ(15u, strlen(text));
    EXPECT_EQ(0x5A, text[16]);
}

TEST_F(PtySerialTest, CmdReadMonitorNew_InputNeverFormsALine_EndsAtItsBound)
{
    // A flood without a marker: the queue never runs dry, so only the reader's bound ends it.
    sim.EmitRaw(std::string(4000000, 'n'));
    WaitQueued(60000);
    char text[64];
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdReadMonitorNew(text, 200.0));
    EXPECT_LT(Since(start), 200u + 10000u + 2000u);
    WaitQueued(1);
    EXPECT_GT(serial.ReadDataWaiting(), 0);
}

TEST_F(SimSerialTest, CmdReadXBeeDiscovery2_ValueFrame)
{
    char text[64];
    int value = 0;
    Emit("{\x01\x02\x03\x04\x05");
    EXPECT_EQ(1, serial.CmdReadXBeeDiscovery2(text, value, 200.0));
    EXPECT_STREQ("{", text);
    EXPECT_EQ(0x04030201, value);
    // Without the closing byte the value stays unknown.
    Emit("{\x01\x02\x03\x04");
    EXPECT_EQ(1, serial.CmdReadXBeeDiscovery2(text, value, 200.0));
    EXPECT_EQ(-1, value);
    // A plain monitor line.
    Emit("*NODE 5\r\n"); // a monitor line, as EmitMonitorLine sends it
    EXPECT_EQ(6, serial.CmdReadXBeeDiscovery2(text, value, 200.0));
    EXPECT_STREQ("NODE 5", text);
    EXPECT_EQ(-1, value);
    // Text before the brace, as the simulator's discovery answer sends it.
    sim.EmitDiscovery("*ID", 0x11223344u);
    WaitQueued(3 + 1 + 4 + 1); // "*ID", the brace, the value, the closing brace
    EXPECT_EQ(3, serial.CmdReadXBeeDiscovery2(text, value, 200.0));
    EXPECT_STREQ("ID{", text);
    EXPECT_EQ(0x11223344, value);
    EXPECT_EQ(0, serial.CmdReadXBeeDiscovery2(text, value, 100.0));
}

TEST_F(SimSerialTest, CmdReadXBeeDiscovery_TextAfterStarOneComma)
{
    char text[64];
    Emit("x*1,NODE7\r");
    EXPECT_EQ(5, serial.CmdReadXBeeDiscovery(text, 200.0));
    EXPECT_STREQ("NODE7", text);
    // "*1," with nothing before it does not start the text.
    Emit("*1,NODE8\r");
    EXPECT_EQ(0, serial.CmdReadXBeeDiscovery(text, 200.0));
}
