// The radio operations of the settings write against the simulated logger: the exact commands and EEPROM writes of
// the KAVEX parameters and addresses, the VQLink address, the counters, the module key and the module status read;
// the steps they count, and a refusal in the middle of each (the operation fails, the values written before it stay
// mirrored one by one, the rest of the sequence still goes out, the logger is sent to sleep).

#include "tests/upload/UploadLogSupport.h"

using namespace uploadtest;

namespace {

using Lines_t = std::vector<std::string>;
using Change = void (*)(CRadioNetworkRecord&);

// Most tests here run in one order: Prepare makes both radio records equal, the test changes
// fields through Want, Run uploads, and the checks read the command log, the step count and Cur. A
// test that needs a refusal registers it before Run.
class RadioOpsTest : public UploadTest {
protected:
    /// The current radio part at its defaults with zero addresses; the desired one a copy asking for `code`.
    void Prepare(int code)
    {
        // The fixture has to be connected first, because the radio part it leaves in the current
        // record is replaced here with defaults.
        ConnectVQ3520();
        logger.m_CurrentRecord.m_Radio = CRadioNetworkRecord();
        CRadioNetworkRecord& c = Cur();
        c.xBeeBaseSerialNumHigh = L"00000000";
        c.xBeeBaseSerialNumLow = L"00000000";
        c.xBeeDataID = 1;
        // The copy is taken once the current values are final. The operations send what differs
        // between the two records, so only a field the test changes afterwards should cause a
        // parameter command.
        desired.m_Radio = c;
        Want().RadioOperationCode = code;
        // Count and result start at zero, so what Steps and Run read afterwards comes from this
        // upload alone.
        Want().m_nOperationCount = 0;
        Want().m_nOperationResult = 0;
    }
    CRadioNetworkRecord& Cur() { return logger.m_CurrentRecord.m_Radio; }
    CRadioNetworkRecord& Want() { return desired.m_Radio; }
    // The upload reports back through the desired record, which is why the count is read there and
    // not from the current one.
    int Steps() const { return desired.m_Radio.m_nOperationCount; }
    /// The upload's result, the radio result notice and word, and the logger asleep at the end.
    void Run(int expected)
    {
        // `expected` is 1 for success and 0 for failure, and it is also the detail looked for in
        // the radio notice. The result word uses other values: 1 for done and 2 for failed, so 0
        // would mean that no result was stored.
        EXPECT_EQ(expected, Upload(UPLOAD_RADIO));
        sim.WaitForCommand("# 0", 5000);
        EXPECT_EQ(wnd.Status(STATUS_RADIO_WRITTEN, expected), 1);
        EXPECT_EQ(Want().m_nOperationResult, expected ? 1 : 2);
        // back() on an empty log is undefined, so the fatal check comes first. It leaves Run only,
        // and the calling test goes on.
        ASSERT_FALSE(Lines().empty());
        EXPECT_EQ(Lines().back(), "# 0");
    }
};

// ---- KAVEX advanced parameters (1: 900 MHz, 2: 2.4 GHz) -------------------------------------------------------------

void Change900(CRadioNetworkRecord& r)
{
    // Eleven fields change but only ten parameters go out, because the two mask halves share one
    // AT CM command, high half first.
    r.NetworkID = 0x1234;
    r.PreambleID = 3;
    r.RetryNum = 5;
    r.PowerLevel = 2;
    r.CharTimeOut = 7;
    r.MultiTransmit = 1;
    r.DelaySlot = 4;
    r.NetHops = 9;
    r.TXOptions = 0x40;
    r.HP900MaskHigh = 0x0000FFFF;
    r.HP900MaskLow = 0x12345678;
}

void Change868(CRadioNetworkRecord& r)
{
    // The module type selects which parameters apply. It is not sent as a parameter itself and
    // does not count as a step.
    r.ModuleType = 82;
    r.NetworkID = 0x22;
    r.Mask868 = 0x00FF00FF;
    r.HP900MaskHigh = 0x0000FFFF; // not the band of this module: no two-half mask
}

void Change24(CRadioNetworkRecord& r)
{
    // Type 24 has its own parameter set: DelaySlot, sent as AT NN for the 900 MHz module, goes out
    // as AT RN here, while RetryNum is AT RR for both.
    r.ModuleType = 24;
    r.NetworkID = 0x0ABC;
    r.XBP24Freq = 0x0F;
    r.RetryNum = 6;
    r.NonRouting = 2;
    r.EndDevice = 1;
    r.DelaySlot = 3;
}

struct AdvancedCase {
    const char* name;
    int code;
    Change change;
    // Values are hexadecimal and padded with spaces to a fixed width, so the blanks matter: 0x22
    // in the four-character network ID gives "AT ID   22", and 3 in a two-character field gives
    // "AT HP  3".
    Lines_t lines;
    // Counts parameters only. Entering command mode, saving with AT WR and the two closing AT 0
    // lines add nothing: Module868 sends six lines and counts 2.
    int steps;
};

const AdvancedCase kAdvanced[] = {
    {"Module900",
     1,
     Change900,
     {"AT 1", "AT ID 1234", "AT HP  3", "AT RR  5", "AT PL  2", "AT RO  7", "AT MT  1", "AT NN  4", "AT NH  9",
      "AT TO 40", "AT CM 0000FFFF 12345678", "AT WR", "AT 0", "AT 0"},
     10},
    {"Module868", 1, Change868, {"AT 1", "AT ID   22", "AT CM 00FF00FF", "AT WR", "AT 0", "AT 0"}, 2},
    {"Module24",
     2,
     Change24,
     {"AT 1", "AT ID  ABC", "AT CH  F", "AT RR  6", "AT CE    2", "AT A1  1", "AT RN  3", "AT WR", "AT 0", "AT 0"},
     6},
};

class RadioAdvancedTest : public RadioOpsTest, public ::testing::WithParamInterface<AdvancedCase> {};

TEST_P(RadioAdvancedTest, SendsTheChangedParametersOnly)
{
    const AdvancedCase& c = GetParam();
    Prepare(c.code);
    c.change(Want());
    Run(1);
    EXPECT_EQ(RadioStepLines(Lines()), c.lines);
    EXPECT_EQ(Steps(), c.steps);
    // After a successful operation the current record takes over the values that were sent.
    EXPECT_EQ(Cur().NetworkID, Want().NetworkID);
    EXPECT_EQ(Count("WE 346"), 0); // 838: the module's settings are not the logger's, no settings stamp
}

INSTANTIATE_TEST_SUITE_P(Operations, RadioAdvancedTest, ::testing::ValuesIn(kAdvanced),
                         [](const ::testing::TestParamInfo<AdvancedCase>& i) { return std::string(i.param.name); });

struct AdvancedFault {
    const char* name;
    const char* refused;
    const char* notSent; ///< the list stops before this parameter
    // Parameters accepted before the refusal: with AT HP refused only AT ID counts, giving 1. With
    // AT WR refused all ten have already gone through.
    int steps;
};

// A null `notSent` means the whole list went out, so there is no parameter whose absence could be
// checked.
const AdvancedFault kAdvancedFaults[] = {
    {"SecondParameter", "AT HP", "AT RR", 1},
    {"CommandMode", "AT 1", "AT ID", 0},
    {"Save", "AT WR", nullptr, 10},
};

class RadioAdvancedFaultTest : public RadioOpsTest, public ::testing::WithParamInterface<AdvancedFault> {};

TEST_P(RadioAdvancedFaultTest, StopsTheListButSavesAndLeavesCommandMode)
{
    const AdvancedFault& f = GetParam();
    Prepare(1);
    Change900(Want());
    RejectAll(sim, f.refused);
    Run(0);
    const Lines_t l = RadioStepLines(Lines());
    ASSERT_GE(l.size(), 3u);
    // The two closing lines must come last even when entering command mode was itself refused. The
    // size check above keeps l.end() - 2 inside the vector.
    EXPECT_EQ(Lines_t(l.end() - 2, l.end()), (Lines_t{"AT 0", "AT 0"}));
    // At least one, not exactly one, because a refused AT WR may be sent more than once.
    EXPECT_GE(Count("AT WR"), 1);
    if (f.notSent) {
        EXPECT_EQ(Count(f.notSent), 0);
    }
    EXPECT_EQ(Steps(), f.steps);
    // 32767 is the default network ID. With AT HP refused the module had already accepted AT ID
    // 1234, yet this operation mirrors its values only when all of it succeeds.
    EXPECT_EQ(Cur().NetworkID, 32767); // nothing mirrored from a failed operation
}

INSTANTIATE_TEST_SUITE_P(Refusals, RadioAdvancedFaultTest, ::testing::ValuesIn(kAdvancedFaults),
                         [](const ::testing::TestParamInfo<AdvancedFault>& i) { return std::string(i.param.name); });

// ---- KAVEX addresses (7) --------------------------------------------------------------------------------------

TEST_F(RadioOpsTest, Addresses_OnlyPowerLevelThroughCommandMode)
{
    Prepare(7);
    Want().PowerLevel = 2;
    Run(1);
    EXPECT_EQ(RadioStepLines(Lines()), (Lines_t{"AT 1", "AT 1", "AT PL  2", "AT WR", "AT 0", "AT 0"}));
    EXPECT_EQ(Steps(), 7); // the unchanged values count too
    EXPECT_EQ(ProgressPosts(wnd), (std::vector<int>{20, 20, 40, 60, 70, 75, 80, 90, 100}));
    EXPECT_EQ(Cur().PowerLevel, 2);
    EXPECT_EQ(Count("WE 346"), 1); // 838: the logger's settings changed
}

TEST_F(RadioOpsTest, Addresses_EveryValueToItsEepromAddress)
{
    Prepare(7);
    Want().ModuleType = 24;
    // Four digits on purpose: the text is padded on the left to eight, "000012AB", and the padded
    // form is put back into the desired record as well as the current one.
    Want().xBeeBaseSerialNumHigh = L"12AB";
    Want().xBeeBaseSerialNumLow = L"89ABCDEF";
    Want().xBeeDataID = 0x1234;
    Want().xBeeAutoUpdateBaseAddr = 1;
    Want().xBeeTxSlot = 0x0102;
    Want().xBeeTxSlotRetry = 0x0304;
    Run(1);
    // The address texts are written in reading order, 12AB as 00 00 12 AB, whereas the numbers go
    // low byte first, 0x1234 as 34 12. The power level is unchanged, so no AT line appears.
    EXPECT_EQ(RadioStepLines(Lines()), (Lines_t{"XBEE 7 2400 24", "WE 1E8 00 00 12 AB", "WE 1EC 89 AB CD EF",
                                                "WE 1CD 34 12", "WE 1CA 01", "WE 1D8 02 01", "WE 1DA 04 03"}));
    // 488 is 0x1E8. The low half follows directly at 492 (0x1EC), so one read of eight bytes
    // covers both.
    EXPECT_EQ(Eeprom(488, 8), std::string("\x00\x00\x12\xAB\x89\xAB\xCD\xEF", 8));
    // One more than in the power level test above, where the module type does not change.
    EXPECT_EQ(Steps(), 8);
    EXPECT_EQ(Want().xBeeBaseSerialNumHigh, L"000012AB");
    EXPECT_EQ(Cur().xBeeBaseSerialNumHigh, L"000012AB");
    EXPECT_EQ(Cur().ModuleType, 24);
    EXPECT_EQ(Cur().xBeeTxSlotRetry, 0x0304);
}

struct AddressFault {
    const char* name;
    Change change;
    const char* refused;
    const char* notSent;
};

// The first two faults lie in the desired values, so nothing is rejected and the command must
// never be sent. In the third the command is sent and the logger refuses it.
const AddressFault kAddressFaults[] = {
    {"ModuleTypeWithoutBand", [](CRadioNetworkRecord& r) { r.ModuleType = 85; }, nullptr, "XBEE 7"},
    {"AddressNotHexadecimal", [](CRadioNetworkRecord& r) { r.xBeeBaseSerialNumHigh = L"12G4"; }, nullptr, "WE 1E8"},
    {"DataIdRefused", [](CRadioNetworkRecord& r) { r.xBeeDataID = 0x1234; }, "WE 1CD ", nullptr},
};

class RadioAddressFaultTest : public RadioOpsTest, public ::testing::WithParamInterface<AddressFault> {};

TEST_P(RadioAddressFaultTest, FailsAndKeepsTheValuesWrittenAfter)
{
    const AddressFault& f = GetParam();
    Prepare(7);
    // A copy, not a reference, since the upload changes the current record while it runs.
    const CRadioNetworkRecord before = Cur();
    f.change(Want());
    // The transmit slot is written after all three faulty values, so its arrival shows that the
    // sequence went on past the failure.
    Want().xBeeTxSlot = 0x0102;
    if (f.refused)
        RejectAll(sim, f.refused);
    Run(0);
    if (f.notSent) {
        EXPECT_EQ(Count(f.notSent), 0);
    }
    EXPECT_EQ(Cur().ModuleType, before.ModuleType);
    EXPECT_EQ(Cur().xBeeBaseSerialNumHigh, before.xBeeBaseSerialNumHigh);
    EXPECT_EQ(Cur().xBeeDataID, before.xBeeDataID);
    // A later value was written and is mirrored on its own, though the operation failed.
    EXPECT_EQ(Eeprom(472, 2), std::string("\x02\x01", 2));
    EXPECT_EQ(Cur().xBeeTxSlot, 0x0102);
}

INSTANTIATE_TEST_SUITE_P(Faults, RadioAddressFaultTest, ::testing::ValuesIn(kAddressFaults),
                         [](const ::testing::TestParamInfo<AddressFault>& i) { return std::string(i.param.name); });

// ---- VQLink address of the logger's radio (10) ------------------------------------------------------------------

struct VQLinkCase {
    const char* name;
    Change change;
    Lines_t lines;
    int steps;
};

// The address halves travel together in one XBEE 5 command, while the power level needs command
// mode. That path ends with AT WR and XVQL 8 sent twice, not with the AT 0 pair of the KAVEX
// operations.
const VQLinkCase kVQLink[] = {
    {"OnlyTheAddresses",
     [](CRadioNetworkRecord& r) {
         r.xBeeBaseSerialNumHigh = L"0013A200";
         r.xBeeBaseSerialNumLow = L"40B5C6D7";
     },
     {"XBEE 5 0013A200 40B5C6D7"},
     3}, // both texts, and the unchanged channel mask
    {"OnlyPowerLevel",
     [](CRadioNetworkRecord& r) { r.PowerLevel = 3; },
     {"AT 1", "AT PL  3", "AT WR", "XVQL 8", "XVQL 8"},
     4},
    // The band, and the unchanged 868 MHz mask counted.
    {"BandOnlyThisOperationKnows", [](CRadioNetworkRecord& r) { r.ModuleType = 85; }, {"XBEE 7 868 85"}, 2},
};

class RadioVQLinkTest : public RadioOpsTest, public ::testing::WithParamInterface<VQLinkCase> {};

TEST_P(RadioVQLinkTest, SendsWhatChanged)
{
    const VQLinkCase& c = GetParam();
    Prepare(10);
    c.change(Want());
    Run(1);
    EXPECT_EQ(RadioStepLines(Lines()), c.lines);
    EXPECT_EQ(Steps(), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Operations, RadioVQLinkTest, ::testing::ValuesIn(kVQLink),
                         [](const ::testing::TestParamInfo<VQLinkCase>& i) { return std::string(i.param.name); });

TEST_F(RadioOpsTest, VQLink_RefusedPowerLevelSkipsTheRestButSaves)
{
    Prepare(10);
    Want().xBeeBaseSerialNumHigh = L"0013A200";
    Want().PowerLevel = 3;
    // Changed only to show the skip: the power level is sent before the network ID here, so
    // refusing AT PL must keep AT ID from going out.
    Want().NetworkID = 0x55;
    RejectAll(sim, "AT PL");
    Run(0);
    EXPECT_EQ(Count("AT ID"), 0);
    EXPECT_EQ(Count("AT WR"), 1);
    EXPECT_EQ(Count("XVQL 8"), 2);
    EXPECT_EQ(Cur().xBeeBaseSerialNumHigh, L"0013A200"); // written before the refusal
    EXPECT_EQ(Cur().PowerLevel, 4);
    EXPECT_EQ(Cur().NetworkID, 32767);
}

TEST_F(RadioOpsTest, VQLink_RefusedStoreFailsWithThePowerLevelMirrored)
{
    Prepare(10);
    Want().PowerLevel = 3;
    RejectAll(sim, "XVQL");
    Run(0);
    // The power level was accepted before the store was refused, and this operation mirrors each
    // value as it is accepted instead of waiting for the end.
    EXPECT_EQ(Cur().PowerLevel, 3);
}

// ---- VQLink address of the hub's own radio (13) -------------------------------------------------------------------

class RadioHubTest : public RadioOpsTest, public ::testing::WithParamInterface<bool> {};

// The hub's module is addressed directly, with +++ to enter command mode, AT commands without a
// space, and ATCN to leave. Unlike operations 1 and 10, a refused parameter does not stop the ones
// after it.
TEST_P(RadioHubTest, ChangedParametersToTheHubModuleWhateverFails)
{
    const bool refuse = GetParam();
    Prepare(13);
    sim.SetRadioGuardTime(20);
    sim.EnableRadioModule(true);
    Want().NetworkID = 0x1234;
    Want().PreambleID = 3;
    // Only the high half changes, but ATCM carries the whole mask, so the unchanged low half
    // FFF7FFFF is expected beside it.
    Want().HP900MaskHigh = 0x0000FFFF;
    Want().PowerLevel = 2;
    if (refuse)
        RejectAll(sim, "ATHP");
    Run(refuse ? 0 : 1);
    Lines_t l = RadioStepLines(Lines());
    l.erase(std::unique(l.begin(), l.end()), l.end()); // a refused line is tried again
    EXPECT_EQ(l, (Lines_t{"+++", "ATID 1234", "ATHP  3", "ATCM 0000FFFF FFF7FFFF", "ATPL  2", "ATWR", "ATCN"}));
    EXPECT_EQ(Steps(), refuse ? 3 : 4);
    EXPECT_EQ(sim.RadioParam("ID"), "1234");
    EXPECT_EQ(sim.RadioParam("CM"), "0000FFFF FFF7FFFF");
    EXPECT_EQ(sim.RadioParam("PL"), "2");
    EXPECT_FALSE(sim.RadioCommandMode());
    // The module holds the new network ID in both runs, but the current record takes it only if
    // the whole operation succeeded.
    EXPECT_EQ(Cur().NetworkID, refuse ? 32767 : 0x1234);
}

INSTANTIATE_TEST_SUITE_P(Refused, RadioHubTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Refused" : "Accepted"; });

// ---- Counters (8), module key (9), module status (12) -------------------------------------------------------------

class RadioRefusalTest : public RadioOpsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RadioRefusalTest, Counters_ClearedInTheLoggerAndBothRecords)
{
    const bool refuse = GetParam();
    Prepare(8);
    Cur().xBeePacDecodeErrCount = 5;
    Cur().xBeePacketErrCount = 6;
    Cur().xBee2ndSlotRetryCount = 7;
    // 300 does not fit in one byte, so this counter takes two, and the check of three bytes from
    // 509 covers it together with the one-byte counter before it.
    Cur().xBeeTXRetryCount = 300;
    desired.m_Radio = Cur(); // the counters page works on a copy of what was read
    if (refuse)
        RejectAll(sim, "WE 1FC "); // 508
    Run(refuse ? 0 : 1);
    // Address 508 is left out of the watched set because a refused write may be repeated. The
    // other three are then written once each, in the same order, in both runs.
    EXPECT_EQ(WrittenAmong(Lines(), {507, 509, 510}), (std::vector<int>{507, 509, 510}));
    EXPECT_EQ(Eeprom(509, 3), std::string(3, '\0'));
    EXPECT_EQ(Steps(), refuse ? 3 : 4);
    EXPECT_EQ(Cur().xBeePacDecodeErrCount, 0);
    // Only the counter whose write was refused keeps its value; the ones after it are still
    // cleared.
    EXPECT_EQ(Cur().xBeePacketErrCount, refuse ? 6 : 0);
    EXPECT_EQ(Cur().xBee2ndSlotRetryCount, 0);
    EXPECT_EQ(Cur().xBeeTXRetryCount, 0);
}

TEST_P(RadioRefusalTest, ModuleKey_SentWithItsCommand)
{
    const bool refuse = GetParam();
    Prepare(9);
    Want().m_strModuleKey = L"A1B2C3D4";
    if (refuse)
        RejectAll(sim, "XKEY");
    Run(refuse ? 0 : 1);
    // The command is logged even when it is refused, possibly more than once, hence the lower
    // bound.
    EXPECT_GE(Count("XKEY 1 A1B2C3D4"), 1);
    EXPECT_EQ(Steps(), refuse ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Refused, RadioRefusalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Refused" : "Accepted"; });

struct StatusCase {
    const char* name;
    const char* reply; ///< the module's answer after the echo; nullptr: refused
    int ok;
    int baud, mode; ///< in the desired record afterwards (before: 4800 and 5)
};

// Fields are counted after the last plus: the third is the baud rate and the fifth the mode.
// "+1,2,57600,3" has a third field but no fifth, so the desired record takes 57600, the mode stays
// 5 and the read fails.
const StatusCase kStatus[] = {
    {"Fields", "+1,2,115200,4,1", 1, 115200, 1},
    {"TheLastPlusCounts", "+9,9,9600,9,9 +1,2,38400,3,0", 1, 38400, 0},
    {"NoPlus", "1,2,115200,4,1", 0, 4800, 5},
    {"ThreeCommasKeepTheBaud", "+1,2,57600,3", 0, 57600, 5},
    {"Refused", nullptr, 0, 4800, 5},
};

class RadioStatusTest : public RadioOpsTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(RadioStatusTest, ReadsBaudAndModeAfterTheLastPlus)
{
    const StatusCase& c = GetParam();
    Prepare(12);
    Want().m_nModuleBaud = 4800;
    Want().m_nModuleMode = 5;
    const int baudBefore = Cur().m_nModuleBaud;
    // A std::string must not be built from a null pointer, so a refused case becomes an empty
    // reply, which the handler below turns into a rejection.
    const std::string reply = c.reply ? c.reply : "";
    // The reply is captured by value because the handler stays registered in the simulator after
    // this test body's locals are gone.
    sim.RegisterCommand("XINIT", [reply](sim::SimLogger&, const sim::SimCommand& cmd, sim::SimReply& r) {
        if (reply.empty() || cmd.line != "XINIT -1")
            r.reject = true;
        else
            r.echo += " " + reply;
    });
    Run(c.ok);
    EXPECT_GE(Count("XINIT -1"), 1);
    EXPECT_EQ(Want().m_nModuleBaud, c.baud);
    EXPECT_EQ(Want().m_nModuleMode, c.mode);
    // The current record takes the baud rate only from a complete answer. With three commas the
    // desired record already holds 57600 while this one keeps its earlier value.
    EXPECT_EQ(Cur().m_nModuleBaud, c.ok ? c.baud : baudBefore);
    EXPECT_EQ(Steps(), c.ok);
}

INSTANTIATE_TEST_SUITE_P(Replies, RadioStatusTest, ::testing::ValuesIn(kStatus),
                         [](const ::testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.name); });

} // namespace
