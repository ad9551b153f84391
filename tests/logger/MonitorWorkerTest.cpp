// Live monitor mode through the worker against the simulated logger: the start command of each family, cycles of
// reading lines stored per channel and posted, renewal, silent and hostile lines, the stop sequences with the
// precision and pick writes, and the single-channel reading.

#include <atomic>
#include <thread>

#include "logger/MonitorProtocol.h"
#include "tests/logger/MonitorTestSupport.h"
#include "tests/sim/SimModelSettings.h"

using monitortest::MonitorTest;
using sim::SimFault;
using sim::SimMemory;

namespace {

// Code of the status post that reports a stored reading; the channel goes with it, so the window
// can count posts per code or per channel.
constexpr WPARAM kReading = 36;

std::string Narrow(const CString& s)
{
    return s.ToUtf8();
}

} // namespace

// ---- Starting monitor mode ----------------------------------------------------------------------------------------

struct StartCase {
    // More than a label: the test body compares it to choose the setup, so renaming a case here
    // without its branch there silently drops that setup. It also becomes part of the test name.
    const char* name;
    const char* model;
    int type;
    const char* countCommand;
    const char* command;
    // The channels the simulator must report as monitored after the start command, and for which
    // readings must then arrive.
    std::vector<int> channels;
};

class MonitorStartTest : public MonitorTest, public ::testing::WithParamInterface<StartCase> {};

// Runs one family through a whole session: setup, start sequence, two cycles of readings and stop.
// The setup must come before StartMonitor, because the command is built from those settings.
TEST_P(MonitorStartTest, StartMonitor_SendsWakeCountPowerDownAndTheFamilyCommand)
{
    const StartCase& c = GetParam();
    Open(c.model, c.type);
    // The plain "M" cases expect channels 0 to 39, so the simulator needs all forty.
    monitor->SetChannelCount(40);
    const std::string name = c.name;
    if (name == "VQ3460 group 20") {
        logger->m_nMonitorGroup = 20;
    } else if (name == "VQ3460 pick") {
        logger->m_bMonitorPick = 1;
        // The simulated logger takes its picked channels from its own EEPROM, not from the
        // command: at 512 it finds 3 and 7, and 0xFF ends the table.
        sim->SetBytes(SimMemory::Eeprom, 512, std::string("\x03\x07\xFF", 3));
    } else if (name == "VQ3690 second node of three channels") {
        // The node rows as the settings read builds them: a tilt node (A, B, T), then an axis-A node at record 3,
        // the last. The second node, chosen on the bus sensor page, with 3 channels: its followers lie past the list.
        sim::FixtureVQ3690().Apply(*sim);
        ASSERT_EQ(1, logger->ReadSettingsImageVQ3690());
        ASSERT_EQ(logger->m_CurrentBusSensors.GetSize(), 4);
        // Three channels would name records 3, 4 and 5, but the list ends at 3, so the command
        // must shrink to "M -6 3".
        logger->m_CurrentBusSensors[3]->m_nChannels = 3;
        // Nodes are counted from 0 here and not by record: the first node takes records 0 to 2, so
        // node 1 begins at record 3.
        logger->m_CurrentRecord.m_nMonitorNode = 1;
    } else if (name == "VQ3810 bus node") {
        // Three channel sensors, then two tilt nodes (A, B) as the settings read builds them; the second node begins
        // at bus record 2.
        sim::SimSettingsFixture f = sim::FixtureVQ3810();
        const int nodeRecords = 55; // record byte: the records of the node
        f.sensors.push_back(sim::SimSensorRecord(SENSOR_BUS_TILT_A).U16(53, 10).U8(nodeRecords, 2));
        f.sensors.push_back(sim::SimSensorRecord(SENSOR_BUS_TILT_B).U16(53, 10).U8(nodeRecords, 2));
        f.Apply(*sim);
        ASSERT_EQ(1, logger->ReadSettingsImageVQ3810());
        ASSERT_EQ(logger->m_CurrentSensors.GetSize(), 3);
        ASSERT_EQ(logger->m_CurrentBusSensors.GetSize(), 4);
        logger->m_CurrentRecord.m_nMonitorItemKind = 1;
        // The second node begins at bus record 2. With three channel sensors before it, its
        // numbers are 3 + 2 = 5 and 6, as in "M -6 5,6".
        logger->m_CurrentRecord.m_nMonitorItem = 1;
    }
    // Set beforehand so that the check below proves that starting clears it. The stop at the end
    // then has no precision bytes to write.
    logger->m_bPrecisionChanged = 1;
    logger->StartMonitor();
    EXPECT_TRUE(InOrder({"# 200", c.countCommand, "PDT 200", c.command})) << Commands();
    EXPECT_EQ(0, logger->m_bPrecisionChanged.load());
    // The last command is sent without reading a reply and the simulator handles it on its own
    // thread, so its mode has to be waited for.
    ASSERT_TRUE(Eventually([&] { return monitor->Monitoring(); }));
    EXPECT_EQ(c.channels, monitor->MonitoredChannels());
    if (name == "VQ3810 bus node") {
        // The raw bytes are compared because the lone "#" has no CR yet and does not form a
        // command line of its own. It must be the very last byte received.
        const std::string tail = std::string(c.command) + "\r#";
        auto endsWithTail = [&] {
            const std::string rx = sim->ReceivedBytes();
            return rx.size() >= tail.size() && rx.compare(rx.size() - tail.size(), tail.size(), tail) == 0;
        };
        const DWORD start = GetTickCount();
        // Gives the simulator's thread time to take the bytes, up to the common limit. The check
        // is repeated after the loop so that a timeout is reported with its message.
        while (!endsWithTail() && GetTickCount() - start < monitortest::kCommandWaitMs)
            Sleep(10);
        EXPECT_TRUE(endsWithTail()) << "the \"#\" follows without CR";
    }

    // Two cycles through the monitor state: every monitored channel gets its text; then the family's stop.
    Enter(STATE_MONITOR);
    const size_t lines = 2 * c.channels.size();
    // The 20 extra passes allow for some that bring no reading: one channel needs 2 posts within
    // 22 passes, forty channels need 80 within 100.
    ASSERT_TRUE(Passes(static_cast<int>(lines) + 20, [&] { return static_cast<size_t>(wnd.StatusCode(36)) >= lines; }));
    for (int ch : c.channels) {
        // The simulated value of a channel begins with 1000 plus its number, so channel 20 must
        // show a text starting with "1020". Searching backwards from position 0 makes this a
        // prefix test.
        EXPECT_EQ(0, Narrow(logger->GetReadingText(ch)).rfind(std::to_string(1000 + ch), 0)) << ch;
    }
    // Without this the "PDT" and command lines of the start would still be in the list when the
    // order of the stop is checked.
    sim->ClearCommands();
    Request(REQUEST_MONITOR_STOP);
    EXPECT_TRUE(Eventually([&] { return !monitor->Monitoring(); }));
    // On the VQ3810 the lone "#" after the monitor command runs into the stop's empty line.
    const std::string stopLine = c.type == DEVICE_VQ3810 ? "#" : "";
    // The VQ3460 finishes with "PDT 40" where the other families of this table finish with "PDT
    // 10".
    EXPECT_TRUE(InOrder({stopLine, c.type == DEVICE_VQ3460 ? "PDT 40" : "PDT 10"})) << Commands();
}

// Each case pairs a simulator model with the device type the code works by. The count command
// differs for the ZELK, which expects "MN 300" instead of "MN 100".
INSTANTIATE_TEST_SUITE_P(
    Families, MonitorStartTest,
    ::testing::Values(
        StartCase{"VQ3520B all channels", "VQ3520B", DEVICE_VQ3520B, "MN 100", "M", {0,  1,  2,  3,  4,  5,  6,  7,
                                                                                     8,  9,  10, 11, 12, 13, 14, 15,
                                                                                     16, 17, 18, 19, 20, 21, 22, 23,
                                                                                     24, 25, 26, 27, 28, 29, 30, 31,
                                                                                     32, 33, 34, 35, 36, 37, 38, 39}},
        StartCase{
            "VQ3460 group 20", "VQ3460", DEVICE_VQ3460, "MN 100", "M -3", {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
        StartCase{"VQ3460 pick", "VQ3460", DEVICE_VQ3460, "MN 100", "M -10", {3, 7}},
        StartCase{"ZELK longer count", "ZELKAMON", DEVICE_ZELK_G, "MN 300", "M", {0,  1,  2,  3,  4,  5,  6,  7,
                                                                                  8,  9,  10, 11, 12, 13, 14, 15,
                                                                                  16, 17, 18, 19, 20, 21, 22, 23,
                                                                                  24, 25, 26, 27, 28, 29, 30, 31,
                                                                                  32, 33, 34, 35, 36, 37, 38, 39}},
        StartCase{"VQ3690 second node of three channels", "VQ3690", DEVICE_VQ3690, "MN 100", "M -6 3", {3}},
        StartCase{"VQ3810 bus node", "VQ3810", DEVICE_VQ3810, "MN 100", "M -6 5,6", {5, 6}}),
    [](const ::testing::TestParamInfo<StartCase>& p) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "VQ3460 group
        // 20" becomes "VQ3460_group_20". Two cases must not become equal after the replacement.
        std::string n = p.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// ---- Cycles -------------------------------------------------------------------------------------------------------

TEST_F(MonitorTest, MonitorRequest_SeveralCycles_StoresEveryChannelsTextAndPosts36)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    monitor->SetPeriod(1000);
    // Channels 3 and 4 get fixed values for the formatting checks at the end, which is why the
    // loop below leaves them out of its prefix test.
    monitor->SetValue(3, "2500.0");
    monitor->SetValue(4, "3000.0");
    // Starts in a state other than monitoring, so that reaching STATE_MONITOR can only come from
    // the request.
    Enter(STATE_UNUSED_23);
    Request(REQUEST_MONITOR_START);
    EXPECT_EQ(STATE_MONITOR, State());
    // Thirty posts over ten channels are about three cycles. Each channel is then asked for only
    // two, which leaves room for a cycle caught partway.
    ASSERT_TRUE(Passes(80, [&] { return wnd.StatusCode(kReading) >= 30; }));
    EXPECT_EQ(STATE_MONITOR, State());
    for (int ch = 0; ch < 10; ++ch) {
        EXPECT_GE(wnd.Status(kReading, ch), 2) << ch;
        if (ch != 3 && ch != 4) {
            EXPECT_EQ(0, Narrow(logger->GetReadingText(ch)).rfind(std::to_string(1000 + ch), 0)) << ch;
        }
    }
    EXPECT_EQ(L"2500.0", logger->GetReadingText(3));
    EXPECT_EQ(L"", logger->GetReadingText(12)); // channels the logger does not send keep their texts

    // The pages format the stored texts.
    logger->m_CurrentRecord.SensorMode = 1; // vibrating wire in B units
    for (int i = 0; i < 3; ++i)
        AddSensor(logger->m_CurrentSensors, SENSOR_VW);
    // The fourth record, after the three vibrating wire sensors.
    CSensorRecord* therm = AddSensor(logger->m_CurrentSensors, SENSOR_THERMISTOR);
    // The sensor record passed in decides the unit, not the channel the text came from: the text
    // of channel 3 is formatted here with sensor 0 and gets "B", while a thermistor record gives
    // "Ohms".
    EXPECT_EQ(L"2500.0 B", logger->FormatReading(logger->GetReadingText(3), logger->m_CurrentSensors[0]));
    EXPECT_EQ(L"3000.0 Ohms", logger->FormatReading(logger->GetReadingText(4), therm));
}

// The last field of a line decides on renewal, and 59 is the highest count that triggers it. Both
// lines are stored and posted either way.
TEST_F(MonitorTest, MonitorLine_CountAbove59_RenewsNothing_59OrLess_Renews)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    monitor->SetPaused(true); // no cycles: the test sends the lines
    logger->StartMonitor();
    Enter(STATE_MONITOR);
    // Removes the "M" of the start itself, which would otherwise be counted as a renewal.
    sim->ClearCommands();
    sim->EmitMonitorLine("12.5,3,0,x,120", 50);
    ASSERT_TRUE(Passes(1));
    EXPECT_EQ(L"12.5", logger->GetReadingText(3));
    EXPECT_EQ(1, wnd.Status(kReading, 3));
    EXPECT_EQ(0, Count("M"));
    sim->EmitMonitorLine("13.5,3,0,x,59", 50);
    ASSERT_TRUE(Passes(1));
    EXPECT_EQ(L"13.5", logger->GetReadingText(3));
    EXPECT_GE(Count("M"), 1) << Commands();
    // A stop begins with an empty line, so its absence shows that the renewal sent the command
    // alone.
    EXPECT_EQ(0, Count("")) << "the other families renew without stopping first";
    EXPECT_EQ(0, worker.m_nRetry);
}

TEST_F(MonitorTest, MonitorLine_VQ3460Renewal_StopsThenSendsTheGroupCommand)
{
    Open("VQ3460", DEVICE_VQ3460);
    monitor->SetChannelCount(40);
    // Group 30 corresponds to "M -4", which the renewal must rebuild from the settings.
    logger->m_nMonitorGroup = 30;
    monitor->SetPaused(true); // no cycles: the test sends the lines
    logger->StartMonitor();
    Enter(STATE_MONITOR);
    sim->ClearCommands();
    // The count 40 is below the limit of 59, so this single line is enough to cause the renewal.
    sim->EmitMonitorLine("1.5,31,0,x,40", 50);
    ASSERT_TRUE(Passes(1));
    // This family ends monitor mode before asking for it again, so the order matters: with the
    // stop last, the logger would fall silent.
    EXPECT_TRUE(InOrder({"", "PDT 40", "M -4"})) << Commands();
    EXPECT_TRUE(Eventually([&] { return monitor->Monitoring(); }));
}

// Separates two kinds of trouble: a complete but malformed line is skipped without counting as a
// failure, while a line that never ends runs into the time limit and raises the retry count.
TEST_F(MonitorTest, HostileLines_AreDroppedAndTheNextGoodLineIsStored)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    monitor->SetPaused(true); // no cycles: the test sends the lines
    logger->StartMonitor();
    Enter(STATE_MONITOR);
    // The overlong line and the unfinished one both name channel 5, so a wrongly stored value
    // would replace this text.
    logger->SetReadingText(5, CString(L"keep"));
    sim->EmitMonitorLine("12.5,170,0,x,120", 20);                     // no such channel
    sim->EmitMonitorLine(std::string(10000, '9') + ",5,0,x,120", 40); // longer than the reply area
    sim->EmitMonitorLine("12.5,3x,0,x,120", 60);                      // channel that is no number
    // One pass for each of the three lines.
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(0, wnd.StatusCode(kReading));
    EXPECT_EQ(0, worker.m_nRetry) << "malformed lines are no failures";
    EXPECT_EQ(L"keep", logger->GetReadingText(5));
    sim->EmitRaw("*99.9,5", 20); // no CR: the window runs out
    ASSERT_TRUE(Passes(1));
    EXPECT_EQ(1, worker.m_nRetry);
    sim->EmitMonitorLine("7.5,6,0,x,120", 20);
    ASSERT_TRUE(Passes(1));
    EXPECT_EQ(0, worker.m_nRetry);
    // Also shows that the unfinished "*99.9,5" does not spoil the line after it: joined together,
    // the two would not give 7.5 for channel 6.
    EXPECT_EQ(L"7.5", logger->GetReadingText(6));
    EXPECT_EQ(L"keep", logger->GetReadingText(5));
    // Exactly one post in the whole test, the one for the good line.
    EXPECT_EQ(1, wnd.StatusCode(kReading));
}

// Each pass without a line raises the retry count. The first three leave the long start sequence
// alone; the fourth goes through it again from the wake command.
TEST_F(MonitorTest, SilentLogger_ThreeRefreshesThenMonitorModeAgainFromTheStart)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    monitor->SetPaused(true); // no cycles: the test sends the lines
    logger->StartMonitor();
    Enter(STATE_MONITOR);
    sim->ClearCommands();
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(3, worker.m_nRetry);
    // The wake command marks a full restart, so it must not have been sent yet.
    EXPECT_EQ(-1, Find("# 200"));
    ASSERT_TRUE(Passes(1));
    EXPECT_EQ(4, worker.m_nRetry);
    EXPECT_TRUE(InOrder({"# 200", "MN 100", "PDT 200", "M"})) << Commands();
    monitor->SetPaused(false);
    // The count stays at 4 after the restart and returns to 0 only when a line arrives.
    ASSERT_TRUE(Passes(5, [&] { return worker.m_nRetry == 0; }));
    EXPECT_EQ(STATE_MONITOR, State());
}

// The worker stores texts on one thread while the pages read them on another. Every text read must
// be one of the two complete ones, or empty before the first store.
TEST_F(MonitorTest, ReadingTexts_PagesNeverSeeHalfATextWhileTheWorkerStores)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    // Real threads race here, and the reading loop never waits: on the ordinary clock (the line keeps its timing).
    platform::vtime::End();
    monitor->SetPaused(true); // no cycles: the test sends the lines
    logger->StartMonitor();
    Enter(STATE_MONITOR);
    // Each text repeats a single digit, so any mixture of the two, or a shortened copy, differs
    // from both.
    const std::string a(300, '1'), b(300, '2');
    std::string burst;
    for (int i = 0; i < 100; ++i)
        burst += "*" + (i % 2 ? a : b) + ",3,0,x,120\r\n";
    sim->EmitRaw(burst);
    std::atomic<bool> done{false};
    std::thread pass([&] {
        // One pass per line of the burst.
        for (int i = 0; i < 100; ++i)
            worker.Pass();
        done = true;
    });
    int torn = 0, reads = 0;
    while (!done) {
        const CString t = logger->GetReadingText(3);
        ++reads;
        // An empty text is what the reader sees before the first line is stored, so it does not
        // count as torn.
        if (!t.IsEmpty() && t != CString(a.c_str()) && t != CString(b.c_str()))
            ++torn;
    }
    // The worker must have finished before the last text is compared, and a std::thread must be
    // joined before it is destroyed.
    pass.join();
    EXPECT_EQ(0, torn) << reads << " reads";
    // The last line has i = 99, which is odd and therefore carries a.
    EXPECT_EQ(CString(a.c_str()), logger->GetReadingText(3));
}

// ---- Ending monitor mode ------------------------------------------------------------------------------------------

TEST_F(MonitorTest, StopMonitor_WithoutChanges_EndsMonitorModeAndSendsPDT10Only)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    logger->StartMonitor();
    ASSERT_TRUE(Eventually([&] { return monitor->Monitoring(); }));
    sim->ClearCommands();
    Enter(STATE_MONITOR);
    Request(REQUEST_MONITOR_STOP);
    EXPECT_EQ(STATE_IDLE, State());
    EXPECT_TRUE(Eventually([&] { return !monitor->Monitoring(); }));
    EXPECT_TRUE(InOrder({"", "PDT 10"})) << Commands();
    // Find matches prefixes, so this would also catch "# 200"; the list was cleared after the
    // start for that reason. The three checks rule out opening a write, writing and closing it.
    EXPECT_EQ(-1, Find("# 20"));
    EXPECT_EQ(-1, Find("WE"));
    EXPECT_EQ(-1, Find("# 0"));
}

TEST_F(MonitorTest, StopMonitor_PrecisionChanged_WritesOneBytePerSensorAt768)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    // With the modes below in the top two bits this gives 0x00 + 1 = 01, 0x80 + 2 = 82 and 0xC0 +
    // 3 = C3.
    const int digits[] = {1, 2, 3};
    const int modes[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        CSensorRecord* s = AddSensor(logger->m_CurrentSensors, SENSOR_VW);
        s->m_LoggerDisplayDigits = digits[i];
        s->m_LoggerDisplayMode = modes[i];
    }
    logger->m_bPrecisionChanged = 1;
    // StartMonitor was not called: this family has a stop sequence of its own, which is sent in
    // any case.
    logger->StopMonitor();
    EXPECT_TRUE(InOrder({"", "# 20", "WE 300 01 82 C3", "PDT 10", "# 0"})) << Commands();
    // The address in the command is hexadecimal: 300 is 768 here.
    EXPECT_EQ(std::string("\x01\x82\xC3", 3), sim->GetBytes(SimMemory::Eeprom, 768, 3));
    EXPECT_EQ(0, logger->m_bPrecisionChanged.load());
}

TEST_F(MonitorTest, StopMonitor_PrecisionWriteFails_KeepsTheFlag)
{
    Open("VQ3520B", DEVICE_VQ3520B);
    AddSensor(logger->m_CurrentSensors, SENSOR_VW);
    // The fault stays in force for every try, so the repeated writes cannot succeed.
    sim->InjectFault("WE", SimFault::Reject(), -1);
    logger->m_bPrecisionChanged = 1;
    logger->StopMonitor();
    // A record with untouched settings gives the byte 02. The write is tried at least four times
    // before the stop moves on.
    EXPECT_GE(Count("WE 300 02"), 4) << Commands();
    EXPECT_EQ("\xFF", sim->GetBytes(SimMemory::Eeprom, 768, 1));
    EXPECT_EQ(1, logger->m_bPrecisionChanged.load());
    // The failed write does not cut the sequence short: the logger still gets its closing
    // commands.
    EXPECT_TRUE(InOrder({"PDT 10", "# 0"}));
}

TEST_F(MonitorTest, StopMonitor_VQ3690PrecisionFromTheFirstNodeAt808)
{
    Open("VQ3690", DEVICE_VQ3690);
    CSensorRecord* node = AddSensor(logger->m_CurrentBusSensors, SENSOR_BUS_TILT_A);
    node->m_LoggerDisplayDigits = 4;
    node->m_LoggerDisplayMode = 2;
    // The 7 must not appear: only the first node supplies a byte, so the expected command has one
    // byte and would not match with two.
    AddSensor(logger->m_CurrentBusSensors, SENSOR_BUS_TILT_B)->m_LoggerDisplayDigits = 7;
    logger->m_bPrecisionChanged = 1;
    logger->StopMonitor();
    // Mode 2 and digits 4 give 0x80 + 0x04 = 84, and hexadecimal 328 is address 808.
    EXPECT_TRUE(InOrder({"", "# 20", "WE 328 84", "PDT 10", "# 0"})) << Commands();
    EXPECT_EQ(0, logger->m_bPrecisionChanged.load());
}

TEST_F(MonitorTest, StopMonitor_VQ3460PickTable_WrittenUpToItsEnd_FlagClearedOnlyAfterSuccess)
{
    Open("VQ3460", DEVICE_VQ3460);
    logger->m_bMonitorPick = 1;
    // Makes the entry after the last pick the end mark. With 3 and 7 set, three bytes are written:
    // 03 07 FF.
    std::fill(std::begin(logger->m_CurrentRecord.m_Bytes), std::end(logger->m_CurrentRecord.m_Bytes), 0xFF);
    logger->m_CurrentRecord.m_Bytes[0] = 3;
    logger->m_CurrentRecord.m_Bytes[1] = 7;

    sim->InjectFault("WE 200", SimFault::Reject(), -1);
    logger->m_CurrentRecord.m_bPickChanged = 1;
    logger->StopMonitor();
    // Three refused repeats after the first try are the least that is expected.
    EXPECT_GE(Count("WE 200 03 07 FF"), 4) << Commands();
    EXPECT_EQ(1, logger->m_CurrentRecord.m_bPickChanged) << "a failed write keeps the flag for the next stop";

    sim->ClearFaults();
    sim->ClearCommands();
    logger->StopMonitor();
    // After a successful write "MCL 1" follows, before the usual "PDT 40" and the closing "# 0".
    EXPECT_TRUE(InOrder({"", "# 20", "WE 200 03 07 FF", "MCL 1", "PDT 40", "# 0"})) << Commands();
    EXPECT_EQ(std::string("\x03\x07\xFF", 3), sim->GetBytes(SimMemory::Eeprom, 512, 3));
    EXPECT_EQ(0, logger->m_CurrentRecord.m_bPickChanged);

    sim->ClearCommands();
    logger->StopMonitor();
    // The flag was cleared by the stop before, so the third stop leaves the EEPROM alone and sends
    // only the plain sequence.
    EXPECT_EQ(-1, Find("WE")) << "nothing pending";
    EXPECT_EQ(-1, Find("# 0"));
    EXPECT_TRUE(InOrder({"", "PDT 40"}));
}

TEST_F(MonitorTest, StopMonitor_VQ3810_TheLoneHashAndTheStopLineEndMonitorMode)
{
    Open("VQ3810", DEVICE_VQ3810);
    // With no channel sensors in the list, this node is the first item of the common numbering.
    AddSensor(logger->m_CurrentBusSensors, SENSOR_BUS_TILT_A);
    logger->m_CurrentRecord.m_nMonitorItemKind = 1;
    logger->StartMonitor();
    ASSERT_TRUE(Eventually([&] { return monitor->Monitoring(); }));
    logger->StopMonitor();
    EXPECT_TRUE(Eventually([&] { return !monitor->Monitoring(); }));
    // The start left a "#" without CR on the line. The empty line of the stop completes it, so the
    // logger sees "#" where other families show an empty line.
    EXPECT_TRUE(InOrder({"#", "PDT 10"})) << Commands();
}

TEST_F(MonitorTest, StopMonitor_SingleChannelLoggerSendsNothing_AnyStartedFamilyIsStopped)
{
    // The simulator plays a multi-channel model, but the device type is the single-channel one,
    // and the code goes by the type.
    Open("VQ3520B", DEVICE_VQ3170);
    sim->ClearCommands();
    logger->StopMonitor();
    EXPECT_TRUE(sim->Commands().empty()) << Commands();

    // A family without a stop sequence of its own is still stopped once monitor mode was started for it.
    logger->m_Serial.m_nDeviceType = DEVICE_PX592;
    logger->StartMonitor();
    ASSERT_TRUE(Eventually([&] { return monitor->Monitoring(); }));
    // Leaves only what the coming stop sends, so that the empty line and "PDT 10" cannot come from
    // the start.
    sim->ClearCommands();
    logger->StopMonitor();
    EXPECT_TRUE(Eventually([&] { return !monitor->Monitoring(); }));
    EXPECT_TRUE(InOrder({"", "PDT 10"})) << Commands();
    sim->ClearCommands();
    // The first stop used up the mark that monitor mode was started, so for this family a second
    // one has nothing to do.
    logger->StopMonitor();
    EXPECT_TRUE(sim->Commands().empty()) << "stopped once: " << Commands();
}

// ---- The single-channel reading -----------------------------------------------------------------------------------

TEST_F(MonitorTest, ReadMonitorValue_ReadingRangeErrorAndNoReply)
{
    Open("VQ3170", DEVICE_VQ3170);
    CLoggerRecord& r = logger->m_CurrentRecord;
    // Readings from 400 to 6000 are accepted: 2345.6 passes and 245.6 below falls under the lower
    // limit.
    r.m_MonitorMin = 400.0;
    r.m_MonitorMax = 6000.0;

    sim->SetReadingLine("M 1", "2345.6B 21.5");
    EXPECT_EQ(1, logger->ReadMonitorValue());
    // ReadMonitorValue is called directly and not through a worker pass, so the posts must be
    // pumped before the window can count them.
    Deliver();
    EXPECT_EQ(L"2345.6B", r.m_MonitorText1);
    EXPECT_EQ(L"21.5", r.m_MonitorText2);
    // The result is stored twice: in the record and in the shared reading texts, where index 0
    // holds the reading and index 1 the temperature.
    EXPECT_EQ(L"2345.6B", logger->GetReadingText(0));
    EXPECT_EQ(L"21.5", logger->GetReadingText(1));
    EXPECT_EQ(0u, r.m_MonitorRangeError);
    EXPECT_EQ(1, wnd.Status(kReading, 0));
    EXPECT_EQ(
        1, static_cast<int>(std::count(wnd.m_notify.begin(), wnd.m_notify.end(), std::make_pair(kReading, LPARAM(0)))));

    sim->SetReadingLine("M 1", "245.6B 21.4");
    // A value outside the limits is still a successful read: the call returns 1, and only the text
    // and the error field tell the difference.
    EXPECT_EQ(1, logger->ReadMonitorValue());
    EXPECT_EQ(L"RANGE_ERR", r.m_MonitorText1);
    EXPECT_EQ(L"RANGE_ERR", logger->GetReadingText(0));
    EXPECT_EQ(1u, r.m_MonitorRangeError);

    sim->InjectFault("M 1", SimFault::NoReply());
    // Without a reply the call returns 0 and old values are replaced by dashes, so no stale
    // reading stays on display.
    EXPECT_EQ(0, logger->ReadMonitorValue());
    EXPECT_EQ(L"----", r.m_MonitorText1);
    EXPECT_EQ(L"--.-", r.m_MonitorText2);
    // The shared text for the temperature gets "----", not the "--.-" that the record holds.
    EXPECT_EQ(L"----", logger->GetReadingText(1));
}
