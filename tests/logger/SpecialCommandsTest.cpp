// Sensor detection, the bus string commands, the factory resets, the reboot, the terminal exchange and the "TADP"
// replies through the worker against the simulated logger: each sequence and its result word.

#include "logger/MonitorProtocol.h"
#include "tests/logger/MonitorTestSupport.h"

using monitortest::MonitorTest;
using sim::SimDetectResult;
using sim::SimFault;

namespace {

std::string Narrow(const CString& s)
{
    return s.ToUtf8();
}

} // namespace

// ---- Sensor detection ---------------------------------------------------------------------------------------------

TEST_F(MonitorTest, Detect_TenChannelLogger_ReadsTenLinesThenIdles)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    logger->m_CurrentRecord.MaxChannelNum = 10;
    monitor->SetDetectInterval(100);
    monitor->SetDetectLineCount(11); // one line more than the logger has channels
    // These three cover the match codes checked below: the pair 1, 1 gives 1, the pair 0, 5 gives
    // 2 and the pair 1, 5 gives 0. The last text holds a comma itself, which must not be taken for
    // a field separator.
    monitor->SetDetectResult(3, SimDetectResult{1, 1, 'A', "3.2 kOhm"});
    monitor->SetDetectResult(2, SimDetectResult{0, 5, 'B', "open"});
    monitor->SetDetectResult(4, SimDetectResult{1, 5, 'C', "open, 0 Ohm"});
    // Stale values are planted on channel 7; the zeros expected right after the request show that
    // starting a detection clears old results.
    logger->m_SensorDetect[7]->m_nMatch = 1;
    logger->m_SensorDetect[7]->m_bUpdated = 1;
    Enter(STATE_UNUSED_23);
    Request(REQUEST_SENSOR_DETECT);
    EXPECT_TRUE(InOrder({"#", "# 20", "TSC"})) << Commands();
    EXPECT_EQ(1, wnd.Status(29, 0));
    EXPECT_EQ(0, logger->m_SensorDetect[7]->m_nMatch);
    EXPECT_EQ(0, logger->m_SensorDetect[7]->m_bUpdated.load());
    ASSERT_TRUE(Passes(20, [&] { return State() == STATE_IDLE; }));
    EXPECT_EQ(10, worker.m_nDetectCount);

    CDetectLine line;
    int match = -1;
    ASSERT_TRUE(logger->GetDetectResult(3, &line, &match));
    EXPECT_EQ(1, line.expected);
    EXPECT_EQ(1, line.found);
    EXPECT_EQ(L'A', line.flag);
    EXPECT_EQ(L"3.2 kOhm", line.text);
    EXPECT_EQ(1, match);
    ASSERT_TRUE(logger->GetDetectResult(2, &line, &match));
    EXPECT_EQ(2, match);
    ASSERT_TRUE(logger->GetDetectResult(4, &line, &match));
    EXPECT_EQ(0, match);
    EXPECT_EQ(L"open, 0 Ohm", line.text);
    // Channels are numbered from 0, so the ten lines fill 0 to 9.
    EXPECT_FALSE(logger->GetDetectResult(10, &line, &match)) << "the eleventh line is not read";
    EXPECT_FALSE(logger->GetDetectResult(170, &line, &match));
}

TEST_F(MonitorTest, Detect_MalformedLinesAreNotCounted_VQ3810PollsAtMostSix)
{
    Open("VQ3810", DEVICE_VQ3810);
    logger->m_CurrentRecord.m_nGroup2Channels = 8;
    monitor->SetDetectLineCount(0);
    Enter(STATE_UNUSED_23);
    Request(REQUEST_SENSOR_DETECT);
    sim->EmitMonitorLine("0,1,1,A,ok", 50);
    sim->EmitMonitorLine("1,1,1", 60);       // three fields only
    sim->EmitMonitorLine("170,1,1,A,x", 70); // no such channel
    // Channels 1 to 7 follow the two bad lines at 90 to 150, so eight usable lines are on offer in
    // all.
    for (int ch = 1; ch < 8; ++ch)
        sim->EmitMonitorLine(std::to_string(ch) + ",1,1,A,ok", 80 + 10 * ch);
    ASSERT_TRUE(Passes(20, [&] { return State() == STATE_IDLE; }));
    // Channels 0 to 5 make up the six. Had the two bad lines been counted, the sixth line would
    // have been channel 3 and channel 5 would have no result.
    EXPECT_EQ(6, worker.m_nDetectCount);
    EXPECT_EQ(0, worker.m_nRetry);
    CDetectLine line;
    int match = 0;
    EXPECT_TRUE(logger->GetDetectResult(5, &line, &match));
    EXPECT_FALSE(logger->GetDetectResult(6, &line, &match));
}

// ---- Bus strings --------------------------------------------------------------------------------------------------

TEST_F(MonitorTest, BusStrings_ResultWordAndPassesTable)
{
    struct Case {
        const char* name;
        const char* value;
        bool reject;
        int result;
        int passes;
        // Compared only when the result is 1.
        const char* text;
    };
    // A rejected command and a negative value both end with 2, but after 3 and 5 passes, so the
    // pass count tells the two failures apart.
    const Case cases[] = {
        {"value after comma and space", "123", false, 1, 1, "123"},
        {"rejected command", "123", true, 2, 3, ""},
        {"negative value", "-5", false, 2, 5, ""},
    };
    Open("VQ3690", DEVICE_VQ3690);
    for (const Case& c : cases) {
        monitor->SetBusValue(c.value);
        // The rejection set for the second case must be gone before the third, whose failure has
        // to come from the value alone.
        sim->ClearFaults();
        if (c.reject)
            sim->InjectFault("IPIDA", SimFault::Reject(), -1);
        // The loop below waits for a non-zero word, so a result left from the previous case would
        // end it after 0 passes.
        logger->m_nCommandResult = 0;
        Enter(STATE_UNUSED_23);
        Request(REQUEST_IPIDA);
        EXPECT_EQ(STATE_BUS_STRING, State()) << c.name;
        int passes = 0;
        while (logger->m_nCommandResult == 0 && passes < 10) {
            worker.Pass();
            ++passes;
        }
        EXPECT_EQ(c.result, logger->m_nCommandResult.load()) << c.name;
        EXPECT_EQ(c.passes, passes) << c.name;
        EXPECT_EQ(STATE_IDLE, State()) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(c.text, Narrow(logger->GetBusResult())) << c.name;
        }
    }
    // The logger is opened once, so the count spans all three cases; the failing ones run for
    // several passes and still add two empty lines each.
    EXPECT_EQ(3 * 2, Count("")) << "two wake-up lines before each command";
}

TEST_F(MonitorTest, Ipia_SendsTheUpdatedNodesRowNotTheMonitoredOne)
{
    Open("VQ3690", DEVICE_VQ3690);
    // The monitored node differs from the updated one, so a command built from the wrong field
    // would start with IPIA 5 and fail.
    logger->m_CurrentRecord.m_nMonitorNode = 5;
    logger->m_CurrentRecord.m_nIpiaNode = 2;
    logger->m_CurrentRecord.m_nIpiaSerial = 513;
    logger->m_CurrentRecord.m_nIpiaConfig = 3;
    Enter(STATE_UNUSED_23);
    Request(REQUEST_IPIA);
    EXPECT_TRUE(InOrder({"", "", "IPIA 2 513 3"})) << Commands();
    EXPECT_EQ((std::vector<int>{2, 513, 3}), monitor->LastIpia());
    ASSERT_TRUE(Passes(1));
    EXPECT_EQ(1, logger->m_nCommandResult.load());
    EXPECT_EQ(L"513", logger->GetBusResult());
}

// ---- Factory resets and reboot ------------------------------------------------------------------------------------

TEST_F(MonitorTest, FactoryReset_ByFirmwareAndModel)
{
    struct Case {
        const char* model;
        int type;
        float firmware;
        std::vector<std::string> commands;
    };
    // Twenty V T pairs, against the five in the VQ3520B row below.
    const std::string vq3460 = [] {
        std::string s = "WSC";
        for (int i = 0; i < 20; ++i)
            s += " V T";
        return s;
    }();
    // Firmware decides the form: VQ5280 gets WSC 0 and an IPIA at 3.10 but five I T pairs at 3.09,
    // and VQ3520B gets five V T pairs at 3.05 but WSC 0 at 3.30.
    const Case cases[] = {
        {"VQ5280", DEVICE_VQ5280, 3.10f, {"#", "#", "#", "# 20", "STPL", "WSC 0", "IPIA 0 0 3"}},
        {"VQ5280", DEVICE_VQ5280, 3.09f, {"#", "#", "#", "# 20", "STPL", "WSC I T I T I T I T I T"}},
        {"VQ3520B", DEVICE_VQ3520B, 3.05f, {"STPL", "WSC V T V T V T V T V T"}},
        {"VQ3460", DEVICE_VQ3460, 2.00f, {"STPL", vq3460}},
        {"VQ3520B", DEVICE_VQ3520B, 3.30f, {"STPL", "WSC 0"}},
    };
    for (const Case& c : cases) {
        Open(c.model, c.type);
        logger->m_CurrentRecord.Firmware = c.firmware;
        logger->m_CurrentRecord.m_bSkipPageSetup = 1;
        Enter(STATE_UNUSED_23);
        Request(REQUEST_FACTORY_RESET);
        EXPECT_TRUE(InOrder(c.commands)) << c.model << " " << c.firmware << ": " << Commands();
        // 3.095 lies midway between the tested 3.09 and 3.10, so float rounding cannot put either
        // on the wrong side.
        if (c.type != DEVICE_VQ5280 || c.firmware < 3.095f) {
            EXPECT_EQ(-1, Find("IPIA")) << c.model;
        }
        EXPECT_EQ(1, wnd.Status(21, 100)) << c.model;
        // Each case opens another logger, so the fixture is closed by hand. The test framework
        // calls TearDown once more at the end, so it has to bear a second call with nothing opened
        // in between.
        TearDown();
        wnd.m_status.clear();
    }
}

TEST_F(MonitorTest, Reboot_SendsBootAndReconnectsFromStateZero)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    Enter(STATE_UNUSED_23);
    logger->m_bWorkerRunning = 1;
    ASSERT_EQ(1, logger->PostRequest(REQUEST_REBOOT));
    worker.Pass();
    Deliver();
    EXPECT_TRUE(InOrder({"#", "#", "#", "# 20", "BOOT 1"})) << Commands();
    EXPECT_EQ(1, wnd.Status(33, 0));
    EXPECT_EQ(1, wnd.Status(46, 0));
    // After the boot command the worker starts over by opening the port instead of going to idle.
    EXPECT_EQ(STATE_OPEN_PORT, worker.m_nNextState);
}

// ---- Terminal -----------------------------------------------------------------------------------------------------

TEST_F(MonitorTest, Terminal_TypedTextUpperCasedWithoutLineBreaks_LinesAndEnd)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    // RE 10 reads this byte back, which gives the first answer line, RE 10 3F.
    sim->SetBytes(sim::SimMemory::Eeprom, 0x10, "\x3F");
    logger->SetTerminalCommand(L"re 10\r\n");
    Enter(STATE_UNUSED_23);
    Request(REQUEST_TERMINAL_SEND);
    EXPECT_EQ(STATE_TERMINAL, State());
    EXPECT_EQ(L"RE 10", logger->GetTerminalCommand());
    EXPECT_TRUE(InOrder({"RE 10"})) << Commands();
    // The raw bytes are searched too, so a lower-case copy sent beside the corrected one would be
    // noticed.
    EXPECT_EQ(std::string::npos, sim->ReceivedBytes().find("re 10"));
    sim->EmitRaw("OK\r\n", 100);
    ASSERT_TRUE(Passes(12, [&] { return State() == STATE_IDLE; }));
    EXPECT_EQ(3, logger->GetTerminalStatus());
    CStringArray lines;
    logger->TakeTerminalLines(lines);
    ASSERT_GE(lines.GetSize(), 2);
    EXPECT_EQ(L"RE 10 3F", lines[0]);
    EXPECT_EQ(L"\nOK", lines[1]) << "the second line begins with the first line's LF";
    // Taking the lines also removes them, so a second call finds none.
    CStringArray again;
    logger->TakeTerminalLines(again);
    EXPECT_EQ(0, again.GetSize());
}

TEST_F(MonitorTest, Terminal_NoAnswer_EndsAfterFiveEmptyReads)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    // The fault is set for the upper-case form, since that is how the typed xyz is sent.
    sim->InjectFault("XYZ", SimFault::NoReply());
    logger->SetTerminalCommand(L"xyz");
    Enter(STATE_UNUSED_23);
    Request(REQUEST_TERMINAL_SEND);
    int passes = 0;
    while (State() == STATE_TERMINAL && passes < 10) {
        worker.Pass();
        ++passes;
    }
    EXPECT_EQ(5, passes);
    // Status 3 also follows an answered exchange, so it marks the end and not success; here the
    // empty line list shows that nothing came.
    EXPECT_EQ(3, logger->GetTerminalStatus());
    CStringArray lines;
    logger->TakeTerminalLines(lines);
    EXPECT_EQ(0, lines.GetSize());
}

// ---- "TADP" -------------------------------------------------------------------------------------------------------

TEST_F(MonitorTest, Tadp_DataLinesThenSilence_ResultDone_NoDataLines_Result3)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    for (int withLines = 1; withLines >= 0; --withLines) {
        monitor->SetTadpLines(withLines ? std::vector<std::string>{"1,0.52", "2,0.61"} : std::vector<std::string>{});
        logger->m_nCommandResult = 0;
        Enter(STATE_UNUSED_23);
        Request(REQUEST_TADP);
        ASSERT_TRUE(Passes(12, [&] { return State() == STATE_IDLE; })) << withLines;
        // Silence ends both rounds, so the result depends on whether data lines came first. The 3
        // for none is distinct from the 2 of a failed bus string.
        EXPECT_EQ(withLines ? 1 : 3, logger->m_nCommandResult.load()) << withLines;
    }
}
