// The radio exchanges of the worker against the simulated logger: the parameter reports of the logger's module and
// their parsers, the radio network commands (ping, sync, key code and key status) and the hub's own module in AT
// command mode.

#include "logger/RadioReplies.h"
#include "tests/logger/MonitorTestSupport.h"
#include "tests/sim/SimRadio.h"

using monitortest::MonitorTest;
using sim::SimReportEntry;
using sim::SimReportHeader;

namespace {

// Values the worker leaves in m_nQueryResult, m_nDefaultsResult and m_nKeyResult. The tests zero a
// result by hand where an earlier request has already set it.
constexpr int kDone = 1;
constexpr int kFailed = 2;
constexpr int kHubNotAnswering = 3;

// Copies the list into a vector, so that a test can compare it as a whole, order included.
std::vector<std::string> Answers(const CLogger& logger)
{
    CStringArray lines;
    logger.GetXbeeAnswers(lines);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        out.push_back(lines.GetAt(i).ToUtf8());
    return out;
}

// ---- Report line parsers, without a port ------------------------------------------------------------------------

class ReportParserTest : public ::testing::Test {
protected:
    // Feeds a header announcing `entries` entry lines, then the line; the line's result.
    int Entry(const std::string& line, bool network = false, int entries = 5)
    {
        // The line count in a header includes the header itself, hence entries + 1. Each call
        // starts a new report; a test that needs a second entry in the same report passes it
        // straight to ParseReportLine.
        EXPECT_EQ(radio::kLineMore, radio::ParseReportLine(logger, SimReportHeader(false, entries + 1), network));
        return radio::ParseReportLine(logger, line, network);
    }
    CLogger logger;
    // Bound to the logger declared above it; members are initialised in order of declaration, so
    // the two must not change places.
    CRadioNetworkRecord& r = logger.m_CurrentRecord.m_Radio;
};

// Counting the header, the logger's report may have 2 to 26 lines, that is 1 to 25 entries, while
// the network report goes up to 51 lines, or 50 entries. So 27 lines are bad for the one and
// accepted for the other.
TEST_F(ReportParserTest, Header_EntryLimitsOfTheTwoReports)
{
    struct Case {
        int lines;
        bool network;
        int result;
    } cases[] = {{1, false, radio::kLineBad},  {2, false, radio::kLineMore}, {26, false, radio::kLineMore},
                 {27, false, radio::kLineBad}, {27, true, radio::kLineMore}, {51, true, radio::kLineMore},
                 {52, true, radio::kLineBad}};
    for (const Case& c : cases)
        EXPECT_EQ(c.result, radio::ParseReportLine(logger, SimReportHeader(false, c.lines), c.network))
            << c.lines << (c.network ? " network" : " logger");
    EXPECT_EQ(radio::kLineBad, radio::ParseReportLine(logger, "AT2,5,", false)) << "no blank";
    EXPECT_EQ(radio::kLineBad, radio::ParseReportLine(logger, "AT 2", false)) << "no comma";
    EXPECT_EQ(radio::kLineBad, radio::ParseReportLine(logger, "AT 2,5", false)) << "no comma after K";
}

TEST_F(ReportParserTest, Entries_StoreTheirValues)
{
    // ID needs two bytes: one is refused, while 7F FF is read high byte first as 32767.
    EXPECT_EQ(radio::kLineBad, Entry(SimReportEntry("ID", 0, {0x7F})));
    EXPECT_EQ(radio::kLineMore, Entry(SimReportEntry("ID", 0, {0x7F, 0xFF})));
    EXPECT_EQ(32767, r.NetworkID);

    // Of nine bytes the last eight count: the leading 0xAA is dropped and the rest splits into two
    // halves of four bytes. Seven bytes are no error either, but they set both halves to 0 and do
    // not keep the earlier values.
    EXPECT_EQ(radio::kLineMore, Entry(SimReportEntry("AF", 0, {0xAA, 1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_EQ(0x01020304, r.HP900FreqHigh);
    EXPECT_EQ(0x05060708, r.HP900FreqLow);
    EXPECT_EQ(radio::kLineMore, Entry(SimReportEntry("AF", 0, {1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(0, r.HP900FreqHigh);
    EXPECT_EQ(0, r.HP900FreqLow);

    // The length of CM decides where it goes. Four bytes fill the 868 mask and must leave both 900
    // halves as they were, which is why these are saved first; six bytes fit neither form and are
    // refused.
    const int maskHigh = r.HP900MaskHigh, maskLow = r.HP900MaskLow;
    EXPECT_EQ(radio::kLineMore, Entry(SimReportEntry("CM", 0, {0x3F, 0xFF, 0xFF, 0xFE})));
    EXPECT_EQ(0x3FFFFFFE, r.Mask868);
    EXPECT_EQ(maskHigh, r.HP900MaskHigh);
    EXPECT_EQ(maskLow, r.HP900MaskLow);
    EXPECT_EQ(radio::kLineBad, Entry(SimReportEntry("CM", 0, {1, 2, 3, 4, 5, 6})));

    // The second byte is read as tenths in HV but as hundredths in VR: 1, 5 and 1, 50 both give
    // 1.5.
    EXPECT_EQ(radio::kLineMore, Entry(SimReportEntry("HV", 0, {1, 5})));
    EXPECT_FLOAT_EQ(1.5f, r.m_fModuleHardwareVer);
    EXPECT_EQ(radio::kLineMore, Entry(SimReportEntry("VR", 0, {1, 50})));
    EXPECT_FLOAT_EQ(1.5f, r.m_fModuleFirmwareVer);

    EXPECT_EQ(radio::kLineMore, Entry(SimReportEntry("RN", 0, {2})));
    // Sent without a new header, so that NN follows RN within one report; DelaySlot ends up with
    // the 4 from NN.
    EXPECT_EQ(radio::kLineMore, radio::ParseReportLine(logger, SimReportEntry("NN", 0, {4}), false));
    EXPECT_EQ(4, r.DelaySlot);

    // The fields after the name are a status, the number of values and the values, each of exactly
    // two hexadecimal digits. Each of the three lines breaks one of these rules.
    EXPECT_EQ(radio::kLineBad, Entry("AT HP,0,1,G1,")) << "not hexadecimal";
    EXPECT_EQ(radio::kLineBad, Entry("AT HP,0,1,123,")) << "three digits";
    EXPECT_EQ(radio::kLineBad, Entry("AT HP,0,2,01,")) << "a value missing";
}

TEST_F(ReportParserTest, LoggerReportListsEveryParsedEntry_NetworkReportNone)
{
    Entry(SimReportEntry("ID", 0, {0x7F, 0xFF}));
    radio::ParseReportLine(logger, SimReportEntry("PL", 0, {4}), false);
    EXPECT_EQ((std::vector<std::string>{"ID = 7FFF", "PL = 04"}), Answers(logger));
    // Emptied first, so that the check below shows that the network report added nothing, whatever
    // the logger report had listed.
    logger.SetXbeeAnswers(CStringArray());
    Entry(SimReportEntry("ID", 0, {0x7F, 0xFF}), true);
    EXPECT_TRUE(Answers(logger).empty());
}

TEST_F(ReportParserTest, UnusableEntriesCountAndTheLastEndsTheReport)
{
    // Three lines announce two entries. The one without values and the one with status 1 both use
    // up their place, so the second completes the report although neither stored anything.
    ASSERT_EQ(radio::kLineMore, radio::ParseReportLine(logger, SimReportHeader(false, 3), false));
    EXPECT_EQ(radio::kLineMore, radio::ParseReportLine(logger, SimReportEntry("HP", 0, {}), false)) << "N 0";
    EXPECT_EQ(radio::kLineComplete, radio::ParseReportLine(logger, SimReportEntry("RR", 1, {3}), false));
    EXPECT_NE(3, r.RetryNum) << "the module did not answer RR: nothing stored";
}

// ---- Through the worker ---------------------------------------------------------------------------------------------

class RadioWorkerTest : public MonitorTest {
protected:
    // The answers are registered once the port is open, and the command log is cleared after that,
    // so the tests see only the traffic of their own request.
    void OpenWith(const sim::SimRadioNetwork& answers)
    {
        Open("VQ3520B", DEVICE_VQ3520);
        sim::RegisterRadioNetwork(*sim, answers);
        sim->ClearCommands();
        Enter(STATE_IDLE);
    }
    // Runs passes until the worker has left state (or n passes).
    bool RunUntilLeft(int state, int n = 40)
    {
        // False means that the worker was still in the state after n passes. The state must be the
        // current one when this is called, or it is true at once.
        return Passes(n, [&] { return State() != state; });
    }
    CRadioNetworkRecord& Radio() { return logger->m_CurrentRecord.m_Radio; }
};

TEST_F(RadioWorkerTest, LoggerRadioReport_StoresValuesListsThemAndClosesTheReport)
{
    sim::SimRadioNetwork a;
    // The header announces three entries, and three good ones follow around the garbage line. That
    // line is skipped without using up an entry; otherwise the report would end before RR and
    // RetryNum would not be 6.
    a.report = {SimReportHeader(false, 4), SimReportEntry("ID", 0, {0x12, 0x34}), "garbage",
                SimReportEntry("PL", 0, {3}), SimReportEntry("RR", 0, {6})};
    OpenWith(a);
    Request(REQUEST_LOGGER_RADIO_REPORT);
    EXPECT_EQ(STATE_LOGGER_RADIO_REPORT, State());
    ASSERT_TRUE(RunUntilLeft(STATE_LOGGER_RADIO_REPORT));
    EXPECT_EQ(kDone, Radio().m_nQueryResult);
    EXPECT_EQ(STATE_IDLE, State());
    EXPECT_EQ(0x1234, Radio().NetworkID);
    EXPECT_EQ(6, Radio().RetryNum);
    EXPECT_EQ((std::vector<std::string>{"ID = 1234", "PL = 03", "RR = 06"}), Answers(*logger));
    EXPECT_TRUE(InOrder({"#", "# 190", "PDT 200", "AT 2", "PDT 10", "# 0"})) << Commands();
}

TEST_F(RadioWorkerTest, ReportWhoseLastEntryFailed_EndsWithoutTheClosingCommands)
{
    sim::SimRadioNetwork a;
    // RR is the last announced entry and has status 1, so the report ends as done with nothing
    // stored for it. The closing PDT 10 that follows a good last entry is not sent here.
    a.report = {SimReportHeader(false, 3), SimReportEntry("ID", 0, {0x12, 0x34}), SimReportEntry("RR", 1, {})};
    OpenWith(a);
    Request(REQUEST_RADIO_REPORT);
    ASSERT_TRUE(RunUntilLeft(STATE_RADIO_REPORT));
    EXPECT_EQ(kDone, Radio().m_nQueryResult);
    EXPECT_EQ(0, Count("PDT 10"));
    EXPECT_TRUE(Answers(*logger).empty()) << "the network report lists nothing";
}

TEST_F(RadioWorkerTest, FourBadLinesInARow_FailTheReport)
{
    sim::SimRadioNetwork a;
    // A single bad line is tolerated, as the garbage in the test above shows, but the fourth in a
    // row ends the report before the good RR line is reached.
    a.report = {SimReportHeader(false, 6), "x", "y", "z", "w", SimReportEntry("RR", 0, {6})};
    OpenWith(a);
    Request(REQUEST_LOGGER_RADIO_REPORT);
    ASSERT_TRUE(RunUntilLeft(STATE_LOGGER_RADIO_REPORT));
    EXPECT_EQ(kFailed, Radio().m_nQueryResult);
    EXPECT_EQ(STATE_IDLE, State());
}

TEST_F(RadioWorkerTest, Defaults_StoredOnEveryAcknowledgementAndCommitted)
{
    sim::SimRadioNetwork a;
    // The lines only acknowledge and carry no values: the defaults come from the program, and
    // fields that no line names, such as the frequency mask, are set as well.
    a.defaults = {SimReportHeader(true, 3), "AT ID,OK,", "AT PL,#,"};
    OpenWith(a);
    // Values other than the defaults, so that the checks below can tell that both were overwritten
    // or emptied.
    Radio().NetworkID = 5;
    Radio().xBeeBaseSerialNumHigh = L"0013A200";
    Request(REQUEST_LOGGER_RADIO_DEFAULTS);
    ASSERT_TRUE(RunUntilLeft(STATE_LOGGER_RADIO_DEFAULTS));
    EXPECT_EQ(kDone, Radio().m_nDefaultsResult);
    EXPECT_EQ(0x7F77, Radio().NetworkID);
    // The field is a signed int, so the mask has to be converted before the comparison; as
    // unsigned it would be a different value.
    EXPECT_EQ(static_cast<int>(0xFFF7FFFFu), Radio().HP900MaskLow);
    EXPECT_EQ(0xE6, Radio().CharTimeOut);
    EXPECT_TRUE(Radio().xBeeBaseSerialNumHigh.IsEmpty());
    EXPECT_TRUE(InOrder({"AT 2 1", "AT WR", "XVQL 8", "# 0", "PDT 10", "# 0"})) << Commands();
}

TEST_F(RadioWorkerTest, Ping_StoresFieldsAndAnswersAWeakLineWithP)
{
    std::string weak = "XPING,1,a,b,c,d,-60,-72";
    // i is the position of the field, with XPING as 0: the line starts with fields 0 to 7, the
    // loop adds 8 to 26, and the 9 lands in field 27.
    for (int i = 8; i <= 26; ++i)
        weak += ",x";
    weak += ",9";
    sim::SimRadioNetwork a;
    a.ping = {"XPING,0,a,b,c,d,-50,-51,x,x,", weak};
    OpenWith(a);
    Request(REQUEST_RADIO_PING);
    EXPECT_TRUE(InOrder({"", "", "XPING 100"})) << Commands();
    logger->m_PingReply.m_bPingRunning = 1;
    worker.Pass(); // the short line: stored as far as it goes, not counted
    EXPECT_EQ("0,a,b,c,d,-50,-51,x,x,", logger->m_PingReply.m_strPingText.ToUtf8());
    EXPECT_EQ(0, logger->m_PingReply.m_nPingOk);
    EXPECT_EQ(0, worker.m_nRetry);
    worker.Pass(); // the weak line
    EXPECT_EQ(1, logger->m_PingReply.m_nPingOk);
    EXPECT_EQ(0, logger->m_PingReply.m_nPingRssiLogger) << "leading digits only: \"-60\" reads 0";
    // The P has no CR, so it does not end a command line; the test looks for it in the raw bytes.
    // XPING 100 with its CR is ten characters, so the P must be all that follows from ping + 10.
    const std::string rx = sim->ReceivedBytes();
    const size_t ping = rx.find("XPING 100\r");
    ASSERT_NE(std::string::npos, ping);
    EXPECT_EQ("P", rx.substr(ping + 10)) << "\"P\" alone, without CR";
    EXPECT_EQ(STATE_RADIO_PING, State());
}

TEST_F(RadioWorkerTest, Sync_ParsesTheReply_AShortReplyFailsAfterFourPasses)
{
    sim::SimRadioNetwork a;
    // Counted by commas, field 1 is the sync flag, 4 and 6 are the two signal strengths and 8 is
    // the battery flag. The ninth comma closes field 8, and a reply without it is not accepted.
    a.sync = ",1,x,x,44,x,55,x,1,";
    OpenWith(a);
    Radio().m_bSyncRunning = 1;
    Request(REQUEST_RADIO_SYNC);
    // Three passes are fewer than the four after which a sync fails, so leaving the state this
    // early means that the reply was taken.
    ASSERT_TRUE(RunUntilLeft(STATE_RADIO_SYNC, 3));
    EXPECT_EQ(1, Radio().m_bSynced);
    EXPECT_EQ(44, Radio().m_nSyncRssiLogger);
    EXPECT_EQ(55, Radio().m_nSyncRssiBase);
    EXPECT_EQ(1, Radio().m_bSyncBatteryOk);
    EXPECT_EQ(0, Radio().m_bSyncRunning);
    EXPECT_EQ(STATE_IDLE, State());
}

TEST_F(RadioWorkerTest, SyncReplyWithEightCommas_FailsAndReopensThePort)
{
    sim::SimRadioNetwork a;
    a.sync = ",1,x,x,44,x,55,x,";
    OpenWith(a);
    Radio().m_bSyncRunning = 1;
    Request(REQUEST_RADIO_SYNC);
    int passes = 0;
    // Stepped by hand because the number of passes is itself checked: exactly four before the
    // worker gives up. The limit of 10 keeps a worker that never leaves from hanging the test.
    while (State() == STATE_RADIO_SYNC && passes < 10) {
        worker.Pass();
        ++passes;
    }
    EXPECT_EQ(4, passes);
    EXPECT_EQ(STATE_RECONNECT, State());
    EXPECT_EQ(1, Radio().m_bSynced) << "set by the partial parse";
    EXPECT_EQ(0, Radio().m_bSyncRunning);
}

TEST_F(RadioWorkerTest, KeyCode_CutTo16_AndNoCopyLeftInTheReplyBuffer)
{
    sim::SimRadioNetwork a;
    // Nineteen letters, of which the first sixteen, up to P, are kept. The buffer is searched for
    // only eight of them, so a partly overwritten copy of the key would be found too.
    a.keyCode = ",0,ABCDEFGHIJKLMNOPQRS";
    OpenWith(a);
    Request(REQUEST_RADIO_KEY_GET);
    ASSERT_TRUE(RunUntilLeft(STATE_RADIO_KEY_GET, 3));
    EXPECT_EQ(kDone, Radio().m_nKeyResult);
    EXPECT_EQ("ABCDEFGHIJKLMNOP", Radio().m_strModuleKey.ToUtf8());
    EXPECT_EQ(std::string::npos, std::string(logger->m_replyBuffer).find("ABCDEFGH"));
}

TEST_F(RadioWorkerTest, KeyStatus_Parsed_ARefusalFailsWithResult2)
{
    sim::SimRadioNetwork a;
    a.keyStatus = ",300,x,7,";
    OpenWith(a);
    Request(REQUEST_RADIO_KEY_REFRESH);
    ASSERT_TRUE(RunUntilLeft(STATE_RADIO_KEY_STATUS, 3));
    EXPECT_EQ(kDone, Radio().m_nKeyResult);
    // Only the low byte is kept: 300 is 0x12C, which leaves 0x2C, or 44.
    EXPECT_EQ(300 & 0xFF, Radio().xBeeValidEncryptionKeyDetected);
    EXPECT_EQ(7, Radio().xBeeInvalidKeyReadCount);

    sim->InjectFault("XKEY", sim::SimFault::Reject(), -1);
    // Clears the result of the first request, so that the failure below can only come from the
    // refused one.
    Radio().m_nKeyResult = 0;
    Request(REQUEST_RADIO_KEY_REFRESH);
    ASSERT_TRUE(RunUntilLeft(STATE_RADIO_KEY_STATUS, 6));
    EXPECT_EQ(kFailed, Radio().m_nKeyResult);
    EXPECT_EQ(STATE_RECONNECT, State());
}

// ---- The hub's module in AT command mode ----------------------------------------------------------------------------

class HubRadioTest : public RadioWorkerTest {
protected:
    void OpenHub(const std::map<std::string, std::string>& params)
    {
        // OpenWith leaves the worker idle as on a cable. The module, its parameters and the radio
        // link flag are therefore set up afterwards, and the hub's idle state is entered last.
        OpenWith(sim::SimRadioNetwork{});
        sim->EnableRadioModule(true);
        sim->SetRadioGuardTime(100);
        for (const auto& [name, value] : params)
            sim->SetRadioParam(name, value);
        logger->m_Serial.m_bRadioLink = 1;
        Enter(STATE_REMOTE_IDLE);
    }
    // Returns the query result even if the worker is still in the reading state after three
    // passes; the callers compare it with the code they expect.
    int Read()
    {
        Request(REQUEST_HUB_RADIO_ADDRESS);
        Passes(3, [&] { return State() != STATE_HUB_RADIO_ADDRESS; });
        return Radio().m_nQueryResult;
    }
    // A 900 MHz module. AF and RR are left to the caller, as they decide the module type and
    // whether the retries have to be written.
    std::map<std::string, std::string> Hopper(const std::string& af, const std::string& rr)
    {
        return {{"SH", "13A200"}, {"SL", "40A1B2C3"}, {"HP", "3"}, {"AF", af},  {"CM", "FFFFFFFEFFF7FFFF"},
                {"MF", "19"},     {"ID", "7FFF"},     {"RR", rr},  {"PL", "4"}, {"D5", "5"}};
    }
};

TEST_F(HubRadioTest, HopperModule_TypedByItsFrequencyMask_RetriesCorrected)
{
    // AF is split into two halves of eight digits, FFFFFFFE and 00000FFF. RR 1 is raised to 3,
    // written and applied, while D5 already has the value 5 and is not sent again.
    OpenHub(Hopper("FFFFFFFE00000FFF", "1"));
    EXPECT_EQ(kDone, Read());
    EXPECT_EQ(203, Radio().ModuleType);
    EXPECT_EQ(static_cast<int>(0xFFFFFFFEu), Radio().HP900FreqHigh);
    EXPECT_EQ(0x00000FFF, Radio().HP900FreqLow);
    EXPECT_EQ(static_cast<int>(0xFFF7FFFFu), Radio().HP900MaskLow);
    EXPECT_EQ(0x19, Radio().HP900MinChannels);
    EXPECT_FLOAT_EQ(900.0f, Radio().xBeeRFfreq);
    EXPECT_EQ("13A200", Radio().xBeeBaseSerialNumHigh.ToUtf8());
    EXPECT_EQ(3, Radio().xBeeRetries);
    EXPECT_TRUE(InOrder({"+++", "AT SH", "AT RR", "AT RR 3", "AT WR", "AT AC", "AT PL", "AT D5", "AT CN"}))
        << Commands();
    EXPECT_EQ(0, Count("AT D5 5"));
    EXPECT_EQ(STATE_REMOTE_IDLE, State());
}

TEST_F(HubRadioTest, SkipHubLedRR_ReadsButWritesNothing)
{
    // With RR 0 and D5 0 neither parameter has the value the test above ends with, so a missing AT
    // WR is due to the flag set below. The retries are reported as read, 0.
    auto p = Hopper("FFFFFFFFFFFFFFFF", "0");
    p["D5"] = "0";
    OpenHub(p);
    logger->m_bSkipHubLedRR = 1;
    EXPECT_EQ(kDone, Read());
    EXPECT_EQ(201, Radio().ModuleType);
    EXPECT_EQ(0, Radio().xBeeRetries);
    EXPECT_EQ(0, Count("AT WR"));
}

TEST_F(HubRadioTest, TwoFourGigaHertzAnd868Modules)
{
    // Without HP the module is typed as 2.4 GHz and is not asked for AF. RR 1, which is corrected
    // on the 900 MHz module, stays as it is here.
    OpenHub({{"SH", "1"}, {"SL", "2"}, {"VH", "1"}, {"ID", "0"}, {"RR", "1"}, {"PL", "2"}, {"D5", "5"}});
    EXPECT_EQ(kDone, Read());
    EXPECT_EQ(24, Radio().ModuleType);
    EXPECT_FLOAT_EQ(2400.0f, Radio().xBeeRFfreq);
    EXPECT_EQ(0, Count("AT AF"));
    EXPECT_EQ(0, Count("AT WR")) << "RR 1 and D5 5 need no writes on a 2.4 GHz module";
    EXPECT_EQ(1, wnd.Status(30, 25)) << "network ID 0 reported";

    // With HP present but no AF, the same simulated module is now typed as 868 MHz, and the CM
    // query is skipped.
    sim->SetRadioParam("HP", "0");
    sim->ClearCommands();
    Enter(STATE_REMOTE_IDLE);
    EXPECT_EQ(kDone, Read()); // no AF parameter: ERROR
    EXPECT_EQ(81, Radio().ModuleType);
    EXPECT_FLOAT_EQ(868.0f, Radio().xBeeRFfreq);
    EXPECT_EQ(0, Count("AT CM"));
}

TEST_F(HubRadioTest, ListBeforeAnyRead_FailsTwiceWithResult3)
{
    OpenHub(Hopper("FFFFFFFFFFFFFFFF", "3"));
    // Zero stands for a module that no read has typed yet, and the advanced list depends on the
    // type.
    Radio().ModuleType = 0;
    Request(REQUEST_HUB_RADIO_ADVANCED);
    ASSERT_TRUE(Passes(4, [&] { return State() != STATE_HUB_RADIO_ADVANCED; }));
    EXPECT_EQ(kHubNotAnswering, Radio().m_nQueryResult);
    EXPECT_EQ(0, Count("AT CN"));
}

// After a read has typed the module, the advanced list asks each parameter once and lists every answer.
TEST_F(HubRadioTest, ListAfterRead_EachParameterOnceEveryAnswerListed)
{
    auto p = Hopper("FFFFFFFFFFFFFFFF", "3");
    // Gives a value to parameters that Hopper leaves out, since the test expects an answer to each
    // one the list asks for.
    for (const char* name : {"CE", "DH", "DL", "TO", "BD", "RO", "GT", "VR", "HV"})
        p[name] = "1A";
    OpenHub(p);
    ASSERT_EQ(kDone, Read());
    // Drops the commands of the read, so that the +++ and AT CN checked below belong to the list.
    sim->ClearCommands();
    Request(REQUEST_HUB_RADIO_ADVANCED);
    ASSERT_TRUE(Passes(4, [&] { return State() != STATE_HUB_RADIO_ADVANCED; }));
    EXPECT_EQ(kDone, Radio().m_nQueryResult) << Commands();
    // The list sends its queries without a blank, ATAF, whereas the read sends AT AF; a search for
    // one form does not match the other.
    EXPECT_EQ(1, Count("ATAF")) << Commands();
    const std::vector<std::string> answers = Answers(*logger);
    ASSERT_EQ(14u, answers.size());
    EXPECT_EQ("ATAF = FFFFFFFFFFFFFFFF", answers[0]);
    EXPECT_EQ("ATHV = 1A", answers[13]);
    EXPECT_TRUE(InOrder({"+++", "ATAF", "ATHV", "AT CN"})) << Commands();
}

TEST_F(HubRadioTest, ModuleThatIgnoresPlusPlusPlus_Result3WithoutATCN)
{
    OpenHub(Hopper("FFFFFFFFFFFFFFFF", "3"));
    sim->InjectFault("+++", sim::SimFault::NoReply(), -1);
    EXPECT_EQ(kHubNotAnswering, Read());
    // AT CN leaves command mode, which was never entered here. The worker still returns to the
    // hub's idle state, ready for the next request.
    EXPECT_EQ(0, Count("AT CN"));
    EXPECT_EQ(STATE_REMOTE_IDLE, State());
}

} // namespace
