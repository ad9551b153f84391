// Command senders, line readers, drains, the command/echo exchanges and identification, through CSerial and the
// simulated logger.

#include <cstring>

#include "model/DeviceTypes.h"
#include "tests/comm/SerialTestSupport.h"

using commtest::PtySerialTest;
using commtest::SimSerialTest;
using commtest::Since;
using sim::SimFault;

namespace {

// A command whose answer is exactly the given bytes (no echo line of the simulator's own).
void Script(sim::SimLogger& s, const std::string& keyword, const std::string& answer)
{
    s.RegisterCommand(keyword, [answer](sim::SimLogger& logger, const sim::SimCommand&, sim::SimReply& r) {
        r.silent = true;
        if (!answer.empty())
            logger.EmitRaw(answer);
    });
}

} // namespace

// ---- Text exchanges -------------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdSendText_Answered_ReturnsUpperCasedReplyWithoutLF)
{
    sim.SetFirmware(3.12);
    CString reply;
    EXPECT_EQ(1, serial.CmdSend(CString(L"F"), &reply, 1200));
    EXPECT_GE(reply.Find(L"F 3.12\r"), 0) << reply.ToUtf8();
    EXPECT_LT(reply.Find(L'\n'), 0);
    EXPECT_EQ(1, CountCommands("F"));
}

TEST_F(SimSerialTest, CmdSendText_LowerCaseInTheCommand_EchoFoundOnce)
{
    // A key or a name typed in lower case comes back in the upper-cased reply: the echo is still found.
    sim.RegisterCommand("XKEY", [](sim::SimLogger&, const sim::SimCommand&, sim::SimReply&) {});
    CString reply;
    EXPECT_EQ(1, serial.CmdSend(CString(L"XKEY 1 Key12"), &reply, 1200));
    EXPECT_GE(reply.Find(L"XKEY 1 KEY12"), 0) << reply.ToUtf8();
    EXPECT_EQ(1, CountCommands("XKEY 1 Key12"));
}

TEST_F(SimSerialTest, CmdSendText_NoByteInAnyAttempt_SendsTwice)
{
    sim.InjectFault("SN", SimFault::NoReply(), -1);
    CString reply;
    EXPECT_EQ(0, serial.CmdSend(CString(L"SN"), &reply, 300));
    EXPECT_EQ(2, CountCommands("SN"));
}

TEST_F(SimSerialTest, CmdSendText_RejectedEveryAttempt_SendsThreeTimes)
{
    sim.InjectFault("SN", SimFault::Reject(), -1);
    CString reply;
    // A window the answer always makes, even from a simulator kept waiting by a busy machine: an answer that missed
    // it would count as no answer (two sends).
    EXPECT_EQ(0, serial.CmdSend(CString(L"SN"), &reply, 5000));
    EXPECT_EQ(3, CountCommands("SN"));
    EXPECT_GE(reply.Find(L"?"), 0);
}

TEST_F(SimSerialTest, CmdSendText_EchoMissingWithCR_FailsAttemptWithoutWaitingForWindow)
{
    sim.InjectFault("SN", SimFault::BadEcho(), -1);
    CString reply;
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdSend(CString(L"SN"), &reply, 60000));
    EXPECT_EQ(3, CountCommands("SN"));
    EXPECT_LT(Since(start), 60000u); // three attempts in less than one window
}

TEST_F(PtySerialTest, CmdSendText_AnswerThatNeverEnds_EndsAtItsBound)
{
    // Bytes keep coming without a CR: each attempt ends at its window plus its grace, not when the noise stops.
    Script(sim, "NOISE", "");
    sim.SetBaudPacing(115200);
    sim.EmitRaw(std::string(200000, 'x'));
    CString reply;
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdSend(CString(L"NOISE"), &reply, 200));
    EXPECT_GE(Since(start), 3u * 200);
    EXPECT_LT(Since(start), 3u * (200 + 1000) + 1500);
    EXPECT_LE(reply.GetLength(), 8192 + 8192);
    sim.SetBaudPacing(0);
}

TEST_F(SimSerialTest, TextExchangeRules_TableOfAnswers)
{
    struct Case {
        const char* name;
        std::string answer; // the whole reply, the echo line included when wanted
        int (CSerial::*op)(CString, CString*, int);
        int expected;
        int sends;
    };
    // An answer that succeeds ends the exchange at once, so its window can be wide enough for a simulator kept
    // waiting by a busy machine; an answer that fails waits its windows out, and fails however late it comes.
    const auto window = [](const Case& c) { return c.expected == 1 ? 5000 : 300; };
    const Case cases[] = {
        {"NoEcho accepts a line without the echo", "ANSWER\r", &CSerial::CmdSendNoEcho, 1, 1},
        {"NoEcho refuses a ?", "ANS ?\r", &CSerial::CmdSendNoEcho, 0, 3},
        {"NoCRback judges the first chunk, no CR needed", "QQ 12", &CSerial::CmdSendNoCRback, 1, 1},
        {"NoCRback refuses a first chunk without the echo", "12", &CSerial::CmdSendNoCRback, 0, 3},
        {"Hub accepts any line without ERROR", "XDONE\r", &CSerial::CmdSendNoEchoVQLinkHub, 1, 1},
        {"Hub refuses ERROR", "ERROR\r", &CSerial::CmdSendNoEchoVQLinkHub, 0, 3},
        {"WaitForOK takes OK anywhere, LF kept", "\nX OK", &CSerial::CmdSendWaitForOK, 1, 1},
        {"WaitForOK: a ? in the same chunk as OK fails", "OK?", &CSerial::CmdSendWaitForOK, 0, 1},
        {"WaitForOK: a ? not first fails at once", "X?OK", &CSerial::CmdSendWaitForOK, 0, 1},
    };
    for (const Case& c : cases) {
        sim.ClearCommands();
        Script(sim, "QQ", c.answer);
        CString reply;
        EXPECT_EQ(c.expected, (serial.*c.op)(CString(L"QQ"), &reply, window(c))) << c.name;
        EXPECT_EQ(c.sends, CountCommands("QQ")) << c.name;
        serial.ClearRxBuffer(0.01);
    }
}

TEST_F(SimSerialTest, CmdSendWaitForOK_OnlyQuestionMarkFirst_WaitsForOKUntilWindow)
{
    Script(sim, "QQ", "?\r");
    CString reply;
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdSendWaitForOK(CString(L"QQ"), &reply, 400));
    // Every attempt ran its window (500 ms pause + 400 ms): the leading "?" did not end it early.
    EXPECT_GE(Since(start), 3u * 900);
    EXPECT_EQ(3, CountCommands("QQ"));
}

TEST_F(SimSerialTest, CmdSendRemoteXbee_PlusesWithoutCR_ModuleAnswersOK)
{
    sim.EnableRadioModule(true);
    sim.SetRadioGuardTime(20);
    Sleep(40);
    CString reply;
    EXPECT_EQ(1, serial.CmdSendRemoteXbee(CString(L"+++"), &reply, 0));
    EXPECT_GE(reply.Find(L"OK"), 0);
    EXPECT_TRUE(sim.RadioCommandMode());
    // No CR went out with the pluses.
    EXPECT_EQ(std::string::npos, sim.ReceivedBytes().find('\r'));
    EXPECT_EQ(1, serial.CmdSendRemoteXbee(CString(L"ATCN"), &reply, 1));
    EXPECT_FALSE(sim.RadioCommandMode());
}

// ---- Byte-buffer exchanges ------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdSendBytes_Answered_KeepsWholeReplyFromEcho)
{
    sim.SetSerialNumber("1234");
    char reply[CSerial::kReplyAreaSize];
    EXPECT_EQ(1, serial.CmdSend(CString(L"SN"), reply, 1000));
    EXPECT_EQ(0, strncmp(reply, "SN", 2)) << reply;
    EXPECT_NE(nullptr, strstr(reply, "1234"));
}

TEST_F(SimSerialTest, Exchanges_LateLfOfTheReplyBefore_ReplyStartsAtItsEcho)
{
    // The logger's LF after each CR comes late, so the LF that ends one reply lands in the next exchange's buffer
    // ahead of its echo: the buffer still starts with the echo, as the readers by position expect.
    serial.m_nMonitorTimeout = 1000;
    sim.SetSerialNumber("1234");
    sim.SetReadingLine("M 1", "1,2345.6,21.5");
    char reply[CSerial::kReplyAreaSize];
    for (int ms = 1; ms <= 5; ++ms) {
        SCOPED_TRACE(ms);
        sim.SetLateLineFeed(ms);
        ASSERT_EQ(1, serial.CmdSend(CString(L"SN"), reply, 1000));
        ASSERT_EQ(1, serial.CmdSend(CString(L"SN"), reply, 1000));
        EXPECT_EQ(0, strncmp(reply, "SN 1234\r", 8)) << reply;
        ASSERT_EQ(1, serial.CmdSendXBEE(CString(L"RE 10"), reply, 1000));
        EXPECT_EQ(0, strncmp(reply, "RE 10 FF\r", 9)) << reply;
        ASSERT_EQ(1, serial.CmdSendMonitorVQ(reply));
        EXPECT_EQ(0, strncmp(reply, "M 1\r", 4)) << reply;
        EXPECT_NE(nullptr, strstr(reply, "1,2345.6,21.5\r"));
        // The text form that judges the first chunk: a chunk of that LF alone, come while the command went out at
        // the connection's 5 ms a character, is not the answer; the command is sent once.
        ASSERT_EQ(1, serial.CmdSend(CString(L"SN"), reply, 1000));
        sim.ClearCommands();
        serial.m_nCharDelay = 5;
        CString text;
        EXPECT_EQ(1, serial.CmdSendNoCRback(CString(L"#"), &text, 500));
        EXPECT_EQ(1, CountCommands("#"));
        serial.m_nCharDelay = 0;
    }
}

TEST_F(SimSerialTest, CmdSendBytes_Rejected_FailsOnlyAfterSilenceWindow)
{
    sim.InjectFault("SN", SimFault::Reject(), -1);
    char reply[CSerial::kReplyAreaSize];
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdSend(CString(L"SN"), reply, 500));
    EXPECT_GE(Since(start), 500u);
    EXPECT_EQ(1, CountCommands("SN"));
}

TEST_F(SimSerialTest, CmdSendBytes_EchoMissing_FailsAtOnce)
{
    sim.InjectFault("SN", SimFault::BadEcho(), -1);
    char reply[CSerial::kReplyAreaSize];
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdSendXBEE(CString(L"SN"), reply, 60000));
    EXPECT_LT(Since(start), 60000u);
}

TEST_F(PtySerialTest, CmdSendBytes_SmallArea_NeverWritesPastIt)
{
    Script(sim, "QQ", std::string(300, 'A'));
    char area[40];
    memset(area, 0x5A, sizeof area);
    // The silence window ends the exchange (no CR ever comes); wide enough that the answer is in before it ends.
    EXPECT_EQ(0, serial.CmdSend(CString(L"QQ"), area, 2000, 32));
    EXPECT_EQ(31u, strlen(area));
    for (size_t i = 32; i < sizeof area; ++i)
        EXPECT_EQ(0x5A, area[i]);
}

TEST_F(SimSerialTest, CmdSendNoCRbackAsterixAtEnd_NoAnswer_ReturnsZeroAndStar)
{
    sim.InjectFault("SN", SimFault::NoReply(), -1);
    char reply[CSerial::kReplyAreaSize];
    EXPECT_EQ(0, serial.CmdSendNoCRbackAsterixAtEnd(CString(L"SN"), reply, 200));
    EXPECT_STREQ("*", reply);
    Script(sim, "QQ", "AB\r\n");
    EXPECT_EQ(4, serial.CmdSendNoCRbackAsterixAtEnd(CString(L"QQ"), reply, 2000));
    EXPECT_STREQ("AB\r\n*", reply);
}

// ---- Senders and readers --------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, TransmitStr_EmptyText_SendsNothingNotEvenCR)
{
    serial.TransmitStr("");
    serial.TransmitStrXBEE("");
    Sleep(50);
    EXPECT_TRUE(sim.ReceivedBytes().empty());
    serial.TransmitStr("F");
    EXPECT_TRUE(sim.WaitForCommand("F", 1000));
    EXPECT_EQ("F\r", sim.ReceivedBytes());
}

TEST_F(SimSerialTest, SendCmdStr_CRAndLFFlags)
{
    serial.SendCmdStr(CString(L"# 20"), 1, 1);
    serial.SendCmdStrFast(CString(L"#"), 1, 0);
    serial.SendCmdStrXBEE(CString(L"F"), 1);
    EXPECT_TRUE(sim.WaitForCommand("F", 1000));
    EXPECT_EQ(std::string("# 20\r\n#\rF\r"), sim.ReceivedBytes().substr(0, 10));
}

TEST_F(SimSerialTest, ReadBackCmd_CRLFThenOK_ReturnsLineOK)
{
    Emit("\r\nOK\r");
    char line[80];
    int count = 0;
    EXPECT_EQ(1, serial.ReadBackCmd(line, &count));
    EXPECT_STREQ("OK", line);
    EXPECT_EQ(5, count);
}

TEST_F(SimSerialTest, ReadBackCmd_LongLine_StoresOnlyWhatFits)
{
    Emit(std::string(100, 'B') + "\r");
    char line[24];
    memset(line, 0x5A, sizeof line);
    EXPECT_EQ(1, serial.ReadBackCmd(line, 500, 16));
    EXPECT_EQ(15u, strlen(line));
    EXPECT_EQ(0x5A, line[16]);
}

TEST_F(SimSerialTest, ReadBackCmd_LineQueuedBeforeTheReaderLooks_IsTakenAfterTheWindow)
{
    // A reader that a busy machine held up until its window had passed still takes the line that came in time; with
    // nothing more queued it ends at once, and a line that keeps on coming is cut at the area's size.
    Emit("REB 0010-0400\r");
    char line[80];
    EXPECT_EQ(1, serial.ReadBackCmd(line, 0));
    EXPECT_STREQ("REB 0010-0400", line);

    Emit(std::string(400, 'x'));
    char small[16];
    EXPECT_EQ(0, serial.ReadBackCmd(small, 0, 16));
}

TEST_F(SimSerialTest, ReadBackCmd_NoLine_ReturnsZeroAfterWindow)
{
    char line[80];
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.ReadBackCmd(line, 300));
    EXPECT_GE(Since(start), 300u);
    EXPECT_STREQ("", line);
}

TEST_F(PtySerialTest, LineReaders_FloodOfBareCRsAndLFs_EndAtTheirWindow)
{
    // Line ends that keep the queue full never form a line; the window still counts from the call.
    std::string flood(4000000, '\n');
    for (size_t i = 0; i < flood.size(); i += 2)
        flood[i] = '\r';
    sim.EmitRaw(flood);
    WaitQueued(1000);
    char line[80];
    // Each reader ends at its 300 ms window; the bound leaves room for a reader thread kept waiting by a busy machine,
    // and stays far below the time the flood keeps the queue full (four million line ends read one by one).
    DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.ReadBackCmd(line, 300));
    EXPECT_LT(Since(start), 5000u);
    EXPECT_STREQ("", line);

    start = GetTickCount();
    const int received = serial.ReadBackCmdWithCR(line, 300);
    EXPECT_LT(Since(start), 5000u);
    // Ends at a CR (after at most one LF) or at the window.
    EXPECT_GE(received, 1);
    EXPECT_LE(received, 2);
}

TEST_F(SimSerialTest, ReadBackCmdWithCR_ABThenLFThenCR_ReturnsFourAndKeepsCR)
{
    Emit("AB\n\r");
    char line[80];
    EXPECT_EQ(4, serial.ReadBackCmdWithCR(line, 500));
    EXPECT_STREQ("AB\r", line);
}

TEST_F(SimSerialTest, ClearRxBuffer_TenMs_WaitsThenDrainsAll)
{
    sim.EmitRaw("stale bytes");
    WaitQueued(11);
    const DWORD start = GetTickCount();
    serial.ClearRxBuffer(0.01);
    EXPECT_GE(Since(start), 10u);
    EXPECT_EQ(0, serial.ReadDataWaiting());
}

TEST_F(PtySerialTest, ClearRxBuffer_LineNeverSilent_EndsAfterItsBound)
{
    // A flood: the queue never runs dry while the drain reads, so only its bound can end it.
    sim.EmitRaw(std::string(4000000, 'n'));
    WaitQueued(60000);
    const DWORD start = GetTickCount();
    serial.ClearRxBuffer(0.001);
    EXPECT_LT(Since(start), 1000u + 5000u); // its 1000 ms bound, not the flood's end
    // The flood goes on behind the drain that gave up.
    WaitQueued(1);
    EXPECT_GT(serial.ReadDataWaiting(), 0);
}

TEST_F(SimSerialTest, CmdReadHTcmd_FirstChunkEndsRead_NothingGivesZero)
{
    char area[CSerial::kTerminalAreaSize];
    int count = -1;
    EXPECT_EQ(0, serial.CmdReadHTcmd(area, &count, 200));
    EXPECT_EQ(0, count);
    Emit("HELLO\r\n");
    EXPECT_EQ(1, serial.CmdReadHTcmd(area, &count, 1000));
    EXPECT_EQ(7, count);
}

TEST_F(SimSerialTest, CmdSendReadAll_UpperCasesCommandAndCollectsUntilSilence)
{
    sim.SetFirmware(2.5);
    char area[CSerial::kTerminalAreaSize];
    int count = 0;
    // Collects until 1000 ms of silence: the answer is in long before that, even from a simulator kept waiting.
    EXPECT_EQ(1, serial.CmdSendReadAll(CString(L"f"), area, &count, 1000));
    EXPECT_EQ(1, CountCommands("F"));
    EXPECT_GT(count, 0);
    EXPECT_NE(nullptr, strstr(area, "2.50"));
}

// ---- Identification -------------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, ConnectToLogger_EveryModelOfTheTable_YieldsItsDeviceType)
{
    for (const sim::SimModelInfo& model : sim::SimModels()) {
        ASSERT_TRUE(sim.SetModel(model.name));
        serial.m_bBootloader = 7;
        EXPECT_EQ(model.deviceType, serial.ConnectToLogger(3)) << model.name << ": " << sim.Banner();
        if (model.deviceType == DEVICE_VQ3170)
            EXPECT_EQ(7, serial.m_bBootloader) << "single-channel banner leaves the flag";
        else
            EXPECT_EQ(0, serial.m_bBootloader) << model.name;
    }
}

TEST_F(SimSerialTest, ConnectToLogger_BannerTable_OrderAndBootloader)
{
    struct Case {
        std::string banner;
        int type;
    };
    const Case cases[] = {
        {"LOGGER VQ3520B", 15}, {"LOGGER VQ3520", 6},    {"TILT LOGGER VQL480B", 19},  {"TILT LOGGER", 11},
        {"logger vq3460", 7},   {"ZELKAMON LOGGER", 13}, {"ZELK GRAPHING LOGGER", 13}, {"ZELK CLOSURE STATION", 16},
        {"LOGGER VQ3170B", 12}, {"QOR RTU KAVEX", 17},   {"LOGGER VQ5280", 18},        {"LOGGER VQ3690", 23},
        {"VQ3810", 24},         {"VQ3740 STRAIN", 26},   {"ACOUSTIC ARRAY", 27},
    };
    for (const Case& c : cases) {
        sim.SetBanner(c.banner + " BOOTLOADER");
        EXPECT_EQ(c.type, serial.ConnectToLogger(3)) << c.banner;
        EXPECT_EQ(1, serial.m_bBootloader) << c.banner;
    }
}

TEST_F(SimSerialTest, ConnectToLogger_SingleChannel_NoPauseAndFlagKept)
{
    sim.SetBanner("SINGLE CHANNEL VW");
    serial.m_bBootloader = 1;
    // Every other banner is followed by 100 ms and 500 ms pauses, so an attempt without the second pause ends before
    // 600 ms. A slow clock (600 ms are 2.4 s of real time) leaves that margin to a busy machine.
    platform::SetClockScale(0.25);
    const DWORD start = GetTickCount();
    EXPECT_EQ(8, serial.ConnectToLogger(3));
    EXPECT_EQ(1, serial.m_bBootloader);
    EXPECT_LT(Since(start), 600u);
}

TEST_F(SimSerialTest, ConnectToLogger_UnknownBannerOrNoCR_ReturnsZeroAfterAttempts)
{
    sim.SetBanner("SOMETHING ELSE");
    EXPECT_EQ(0, serial.ConnectToLogger(2));
    EXPECT_EQ(2, CountCommands("")); // a bare CR per attempt
    sim.ClearCommands();
    // A banner that never gets its CR is not matched.
    sim.InjectFault("", SimFault::NoReply(), -1);
    sim.EmitRaw("LOGGER VQ3520B");
    EXPECT_EQ(0, serial.ConnectToLogger(1));
}

TEST_F(SimSerialTest, ConnectToLogger_ZeroAttempts_SendsNothing)
{
    EXPECT_EQ(0, serial.ConnectToLogger(0));
    Sleep(30);
    EXPECT_TRUE(sim.ReceivedBytes().empty());
}

TEST_F(SimSerialTest, ConnectToLogger_InputNeverStops_EndsInBoundedTime)
{
    sim.InjectFault("", SimFault::NoReply(), -1);
    sim.SetBaudPacing(115200);
    sim.EmitRaw(std::string(300000, 'z'));
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.ConnectToLogger(3));
    EXPECT_LT(Since(start), 3u * (100 + 500 + 1000) + 1000);
    sim.SetBaudPacing(0);
}
