// The reading procedure's other paths over the simulated logger: the chunked image read, the radio block with the
// module's answers, the VQ3930 variant, a logger without sensors, the status read of older firmware, bad page
// geometry, and the CLogger entry points.

#include <algorithm>
#include <cstdio>

#include "logger/Logger.h"
#include "model/DeviceTypes.h"
#include "tests/readers/ReadersTestSupport.h"
#include "tests/sim/SimCommands.h"

using readerstest::SimReaderTest;
using sim::SimSensorRecord;
using Posts = std::vector<std::pair<int, int>>;

namespace {

// Each test describes a logger in a settings fixture, attaches it with Use, runs the reader once
// or more, and then compares three things: the commands the simulator received, the posts the host
// collected, and the record and lists in parts. Failure counters in parts.state carry over from
// one read to the next within a test, and several tests rely on that.
class ReaderPathsTest : public SimReaderTest {
protected:
    sim::SimSettingsFixture Fixture() const
    {
        sim::SimSettingsFixture f;
        f.sensors = {SimSensorRecord::VW("Pile 1", 0.0123f, 0), SimSensorRecord::Thermistor("Air", 1)};
        return f;
    }
    // A quiet read still posts the running failure count under 18, but not the 10 that follows it
    // in a normal read; WholeReadFailures shows both.
    int Read(bool quiet = false) { return RunRead(readers::ProfileVQ3520(), quiet); }
    // The block reads of the image, in order.
    std::vector<std::string> ImageReads() const { return CommandsStarting("REB"); }
};

std::string Chunk(int offset)
{
    // Addresses are four hex digits starting at 16, so offset 0 gives "REB 0010-0060", offset 80
    // gives "REB 0060-00B0" and the last, 960, gives "REB 03D0-0420". Each chunk's end address is
    // the next one's start.
    char b[32];
    std::snprintf(b, sizeof b, "REB %.4X-%.4X", 16 + offset, 96 + offset);
    return b;
}

TEST_F(ReaderPathsTest, ChunkedRead_ThirteenChunksAndAFailedChunkReadAgain)
{
    Use(Fixture(), DEVICE_VQ3520);
    // Two recorded failures of the whole read put the reader straight into chunked mode, without
    // having to provoke them first.
    parts.state.m_nImageReadFailures = 2;
    sim.InjectFault(Chunk(80), sim::SimFault::ShortBlock(20), 2); // fails twice, then arrives
    ASSERT_EQ(1, Read());
    std::vector<std::string> expected;
    // Thirteen offsets, with the one at 80 listed three times (two short replies and the good
    // one), make 15 commands. A failed chunk is repeated on the spot, and chunk 0 is not read
    // again.
    for (int offset = 0; offset <= 960; offset += 80) {
        expected.push_back(Chunk(offset));
        if (offset == 80)
            expected.insert(expected.end(), 2, Chunk(offset));
    }
    EXPECT_EQ(ImageReads(), expected);
    // The chunk that finally arrives clears the count left by its two failures.
    EXPECT_EQ(parts.state.m_nImageChunkFailures, 0);
    EXPECT_EQ(parts.rec.SerialNumber, L"VQ-4711");
    EXPECT_EQ(parts.rec.m_FilePrefix, L"VQ3520_");
}

TEST_F(ReaderPathsTest, ChunkedRead_ThreeFailuresInARowFailSilently)
{
    Use(Fixture(), DEVICE_VQ3520);
    parts.state.m_nImageReadFailures = 2;
    // Three faults use up every attempt at this chunk, so the read gives up; with two, as in the
    // test above, it would go on.
    sim.InjectFault(Chunk(160), sim::SimFault::BadEcho(), 3);
    EXPECT_EQ(0, Read());
    EXPECT_TRUE(host.Posts().empty());
    EXPECT_EQ(ImageReads().size(), 5u); // chunks 0 and 80, then 160 three times
    EXPECT_EQ(parts.state.m_nImageChunkFailures, 3);
    EXPECT_EQ(parts.state.m_nImageReadFailures, 2); // only whole reads count there
}

TEST_F(ReaderPathsTest, WholeReadFailures_CountUpAndSwitchToChunks)
{
    Use(Fixture(), DEVICE_VQ3520);
    // Each whole read sends a single REB and does not repeat it, so two faults fail exactly two
    // reads and the third read meets none.
    sim.InjectFault("REB", sim::SimFault::NoReply(), 2);
    EXPECT_EQ(0, Read());
    EXPECT_EQ(0, Read(true));
    // The second number of post 18 is the failure count, 1 and then 2. The quiet second read
    // leaves out the 10.
    EXPECT_EQ(host.Posts(), (Posts{{18, 1}, {10, 3}, {18, 2}}));
    host.Clear();
    sim.ClearCommands();
    ASSERT_EQ(1, Read());
    EXPECT_EQ(ImageReads().size(), 13u);
}

TEST_F(ReaderPathsTest, SensorPages_InFourFragmentsAfterTwoFailedWholeReads)
{
    // Four sensors fill pages 0 and 1, so the test can show that the switch to fragments applies
    // to more than the page that failed.
    sim::SimSettingsFixture f = Fixture();
    f.sensors.push_back(SimSensorRecord::VW("Pile 2", 0.5f, 2));
    f.sensors.push_back(SimSensorRecord::VW("Pile 3", 0.5f, 3));
    Use(f, DEVICE_VQ3520);
    sim.InjectFault("RPB 0", sim::SimFault::NoReply(), 2);
    EXPECT_EQ(0, Read());
    EXPECT_EQ(0, Read());
    EXPECT_EQ(parts.state.m_nSensorPageFailures, 2);
    EXPECT_EQ(host.Posts(), Posts{}); // whole reads of page 0 fail silently
    // Drops the two failed whole-page commands, so the comparison below sees the third read alone.
    sim.ClearCommands();
    ASSERT_EQ(1, Read());
    // Both ends are hex and inclusive: 0 to 83 is 132 addresses, and four such fragments end at
    // 20F, 528 in all. Page 1 is split too, although only page 0 had failed.
    const std::vector<std::string> expected = {"RPB 0 0 83", "RPB 0 84 107", "RPB 0 108 18B", "RPB 0 18C 20F",
                                               "RPB 1 0 83", "RPB 1 84 107", "RPB 1 108 18B", "RPB 1 18C 20F"};
    EXPECT_EQ(CommandsStarting("RPB"), expected);
    ASSERT_EQ(parts.sensorsRead.GetSize(), 4);
    EXPECT_EQ(parts.sensorsRead[3]->SensorLabel, L"Pile 3");
}

TEST_F(ReaderPathsTest, RadioBlock_ModuleAnswersAndImageFields)
{
    sim::SimSettingsFixture f = Fixture();
    f.image.U8(464, 1).U8(465, 1).U8(454, 0).U8(500, 6).U16(461, 0x1234).U16(477, 0x2AAA).U8(479, 3);
    // These four bytes in ascending order become the text 0013A200 expected below.
    f.image.U8(480, 0x00).U8(481, 0x13).U8(482, 0xA2).U8(483, 0x00);
    // The eight bytes at 488 and the eight at 848 are made equal, which is what sets
    // xBeeSyncedAddressesMatch to 1. The next test makes the first pair differ and expects 0.
    for (int i = 0; i < 8; ++i)
        f.image.U8(488 + i, 0x40 + i).U8(848 + i, 0x40 + i);
    f.image.F32(496, 2400.0f).U16(510, 9).U16(922, 77).U32(928, 0xDEADBEEF);
    f.radio.encryption = 1;
    f.radio.powerLevel = 3;
    Use(f, DEVICE_VQ3520);
    ASSERT_EQ(1, Read());
    const CRadioNetworkRecord& x = parts.rec.m_Radio;
    EXPECT_EQ(x.xBeeModuleDetected, 1);
    EXPECT_EQ(x.xBeeEncryptionEnabled, 1);
    EXPECT_EQ(x.PowerLevel, 3);
    EXPECT_EQ(x.xBeeModuleCode, 6); // firmware below 3.5: the image's module type, no "XINIT -2"
    EXPECT_TRUE(CommandsStarting("XINIT").empty());
    EXPECT_EQ(x.xBeeDataID, 0x1234);
    EXPECT_EQ(x.NetworkID, 0x2AAA);
    EXPECT_EQ(x.PreambleID, 3);
    EXPECT_EQ(x.xBeeVQLinkLogAddrHigh, L"0013A200");
    EXPECT_EQ(x.xBeeSyncedAddressesMatch, 1);
    EXPECT_EQ(x.xBeeRFfreq, 2400.0f);
    EXPECT_EQ(x.xBeeTXRetryCount, 9);
    EXPECT_EQ(x.xBeeVQLinkConnectNum, 77);
    EXPECT_EQ(x.xBeeVQLinkExtra2, 0xDEADBEEFu);
    EXPECT_EQ(x.RadioChangeFlag, 0u);
    EXPECT_EQ(CommandsStarting("AT 1").size(), 1u);
    EXPECT_EQ(CommandsStarting("AT 0").size(), 1u);
    // The sums are 122000 and 121765; the same 120000 goes into both times.
    EXPECT_EQ(parts.rec.ScanTimeMin, 2000u + 120000u);
    EXPECT_EQ(parts.rec.ScanTimeWarning, 1000u + 750u + 15u + 120000u);
}

TEST_F(ReaderPathsTest, RadioBlock_Kind2ModuleInfoAndMismatch)
{
    sim::SimSettingsFixture f = Fixture();
    f.firmware = 3.6;
    f.image.U8(464, 1).U8(465, 2).U8(454, 0).U8(500, 6).U8(488, 1).U8(848, 2);
    f.radio.retries = 7;
    Use(f, DEVICE_VQ3520);
    ASSERT_EQ(1, Read());
    const CRadioNetworkRecord& x = parts.rec.m_Radio;
    EXPECT_EQ(x.xBeeRetries, 7);
    // The image says 6, so 17 can only have come from the module's own answer, which this
    // firmware, not being below 3.5, is asked for.
    EXPECT_EQ(x.xBeeModuleCode, 17);
    EXPECT_EQ(x.xBeeModuleText, L"XB24 V1");
    EXPECT_EQ(x.xBeeSyncedAddressesMatch, 0);
    EXPECT_EQ(parts.rec.ScanTimeMin, 2000u + 20000u);
}

TEST_F(ReaderPathsTest, RadioBlock_NoModuleAndRadioLink)
{
    sim::SimSettingsFixture f = Fixture();
    f.image.U8(464, 1).U8(465, 1).U8(500, 6);
    f.radio.present = false;
    Use(f, DEVICE_VQ3520);
    // A marker value: finding 42 again after the read proves that a missing module leaves the
    // earlier code untouched.
    parts.rec.m_Radio.xBeeModuleCode = 42;
    ASSERT_EQ(1, Read());
    EXPECT_EQ(parts.rec.m_Radio.xBeeModuleDetected, 2);
    EXPECT_EQ(parts.rec.m_Radio.xBeeEncryptionEnabled, 0);
    // Without a module the power level falls back to 255 and the encryption flag to 0, rather than
    // keeping the values the module would have reported.
    EXPECT_EQ(parts.rec.m_Radio.PowerLevel, 255);
    EXPECT_EQ(parts.rec.m_Radio.xBeeModuleCode, 42);
    EXPECT_TRUE(CommandsStarting("AT 0").empty());
    EXPECT_EQ(parts.rec.m_Radio.ModuleType, 6); // the image fields are decoded all the same

    sim.ClearCommands();
    parts.serial.m_bRadioLink = 1;
    // Cleared so that the 2 expected at the end must come from this second read. Over a radio link
    // the reader sends the module no commands at all, yet still reports 2.
    parts.rec.m_Radio.xBeeModuleDetected = 0;
    ASSERT_EQ(1, Read());
    EXPECT_TRUE(CommandsStarting("AT").empty());
    EXPECT_TRUE(CommandsStarting("XBEE").empty());
    EXPECT_EQ(parts.rec.m_Radio.xBeeModuleDetected, 2);
}

TEST_F(ReaderPathsTest, VQ3930_LinearPotentiometers)
{
    sim::SimSettingsFixture f;
    f.variant = 2;
    // With this variant only the type 11 record is kept; the type 1 record is skipped, so the list
    // and both sensor counts end at 1.
    f.sensors = {SimSensorRecord(11).Label("LP 1").F32(4, 100.0f).F32(44, 50.0f), SimSensorRecord(1).Label("dropped")};
    Use(f, DEVICE_VQ3520B);
    ASSERT_EQ(1, Read());
    EXPECT_EQ(parts.rec.m_FilePrefix, L"VQ3930_");
    ASSERT_EQ(parts.sensorsRead.GetSize(), 1);
    EXPECT_EQ(parts.sensorsRead[0]->SensorType, SENSOR_LP_VQ3930);
    EXPECT_EQ(parts.sensorsRead[0]->EngUnitsOutput, 1);
    EXPECT_EQ(parts.rec.SensorNum, 1);
    EXPECT_EQ(parts.rec.m_SensorNumLPRead, 1);
    EXPECT_EQ(parts.rec.ScanTimeMin, 1000u + 15u);
    EXPECT_EQ(parts.rec.ScanTimeWarning, 750u + 15u);
}

TEST_F(ReaderPathsTest, NoSensors_ConnectsWithEmptyLists)
{
    sim::SimSettingsFixture f;
    Use(f, DEVICE_VQ3520);
    // Lists of an earlier logger, bus nodes included, never survive a read.
    parts.busRead.Add(new CSensorRecord());
    parts.busWork.Add(new CSensorRecord());
    parts.busTexts.Add(L"12");
    parts.rec.m_BusNodeCount = 1;
    ASSERT_EQ(1, Read());
    // The list is compared whole, so this is the only post of a successful read without sensors.
    EXPECT_EQ(host.Posts(), (Posts{{47, 0}}));
    EXPECT_EQ(parts.sensorsRead.GetSize(), 0);
    EXPECT_EQ(parts.busRead.GetSize(), 0);
    EXPECT_EQ(parts.busWork.GetSize(), 0);
    EXPECT_EQ(parts.busTexts.GetSize(), 0);
    EXPECT_EQ(parts.rec.m_BusNodeCount, 0);
    EXPECT_EQ(CommandsStarting("RPB").size(), 1u); // page 0 is read all the same
    // The page length is still set when there are no sensors to take from the page.
    EXPECT_EQ(parts.serial.m_nCompPageLen.load(), 520);
}

TEST_F(ReaderPathsTest, NoRecordsPerPage_FailsWithoutReadingPages)
{
    sim::SimSettingsFixture f = Fixture();
    // With zero records per page no page can be assigned to a sensor, so the read returns 0 before
    // sending any RPB, and without a post.
    f.sensorsPerPage = 0;
    Use(f, DEVICE_VQ3520);
    EXPECT_EQ(0, Read());
    EXPECT_TRUE(CommandsStarting("RPB").empty());
    EXPECT_TRUE(host.Posts().empty());
}

TEST_F(ReaderPathsTest, OldFirmware_StatusFromCpuRamAndCommands)
{
    sim::SimSettingsFixture f = Fixture();
    f.firmware = 3.09;
    Use(f, DEVICE_VQ3520);
    // CPU-RAM bytes one command each, answered after the echo like "RE".
    sim.RegisterCommand("RCR", [](sim::SimLogger& s, const sim::SimCommand& c, sim::SimReply& r) {
        uint32_t a = 0;
        // Exactly one hex address is accepted; anything else is rejected, so a malformed command
        // from the reader fails the test instead of returning some byte.
        if (c.args.size() != 1 || !sim::ParseHexWord(c.args[0], &a)) {
            r.reject = true;
            return;
        }
        char b[8];
        // The cast keeps the value between 0 and 255, so the text is a space and exactly two
        // digits and fits the buffer.
        std::snprintf(b, sizeof b, " %.2X", static_cast<unsigned char>(s.GetBytes(sim::SimMemory::Ram, a, 1)[0]));
        r.echo += b;
    });
    ASSERT_EQ(1, Read());
    EXPECT_TRUE(CommandsStarting("LS").empty());
    // The order is part of the check: 8 to B, then 2 and 3, then 10, all in hex.
    const std::vector<std::string> expected = {"RCR 8", "RCR 9", "RCR A", "RCR B", "RCR 2", "RCR 3", "RCR 10"};
    EXPECT_EQ(CommandsStarting("RCR"), expected);
    EXPECT_EQ(CommandsStarting("TU 3").size(), 1u);
    EXPECT_EQ(CommandsStarting("VWU 3").size(), 1u);
    EXPECT_EQ(parts.rec.m_RecordCount, 1234);
    EXPECT_EQ(parts.rec.LastMemoryPage, 100);
}

TEST_F(ReaderPathsTest, StatusClockPast2038_IsRead)
{
    sim::SimSettingsFixture f = Fixture();
    // A signed 32-bit count of seconds from 1970 runs out in January 2038, so a time passed
    // through one would not come back as this date.
    f.clockSeconds = sim::SimSeconds2000(2040, 6, 1, 12, 0, 0);
    Use(f, DEVICE_VQ3520);
    ASSERT_EQ(1, Read());
    EXPECT_EQ(parts.rec.m_LoggerTime, CTime(2040, 6, 1, 12, 0, 0));
}

TEST_F(ReaderPathsTest, EepromWords_LastUpdateAndSensorMode)
{
    sim::SimSettingsFixture f = Fixture();
    // The three fields lie side by side, at 833 to 836, 837 and 838 to 841. Four different bytes
    // in the value at 838 would expose a wrong byte order or a shifted offset.
    f.image.U32(838, 0x01020304).U8(837, 1).U32(833, 0x7FFFFFFF);
    Use(f, DEVICE_VQ3520);
    ASSERT_EQ(1, Read());
    EXPECT_EQ(parts.rec.LastUpdateDate, 0x01020304u);
    EXPECT_EQ(parts.rec.m_LastUpdateDate2, 0x7FFFFFFFu);
    EXPECT_EQ(parts.rec.CalConfigAdvanced, 1);
    EXPECT_EQ(parts.rec.SensorMode, 1);
}

// The CLogger entry points run the same reader over the logger's own members.
TEST_F(ReaderPathsTest, CLogger_ReadAndRefresh)
{
    Use(Fixture(), DEVICE_VQ3520);
    // The logger opens the same simulated port with its own serial member, so the fixture's
    // connection is closed first.
    parts.serial.ClosePort();
    CLogger logger;
    ASSERT_EQ(1, logger.m_Serial.OpenPort(test_support::kSimPort, 115200));
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
    ASSERT_EQ(1, logger.ReadSettingsImageVQ3520());
    // The read may return before the simulator has recorded this command. Without the wait the
    // count below could be 0, or the command could land after ClearCommands and spoil the check on
    // the refresh.
    AwaitCommands("# 0", 1); // sent last, without waiting for a reply
    EXPECT_EQ(logger.m_CurrentRecord.SerialNumber, L"VQ-4711");
    EXPECT_EQ(logger.m_CurrentSensors.GetSize(), 2);
    EXPECT_EQ(logger.m_DesiredSensors.GetSize(), 2);
    EXPECT_EQ(logger.m_ReadIntervals[0].IntervalStructIter, 16u);
    EXPECT_EQ(CommandsStarting("# 0").size(), 1u);
    sim.ClearCommands();
    // The refresh fills the same sensor list again, still with two entries, but does not end with
    // "# 0" as the full read does.
    ASSERT_EQ(1, logger.RefreshSettingsImageVQ3520());
    EXPECT_EQ(logger.m_CurrentSensors.GetSize(), 2);
    EXPECT_TRUE(CommandsStarting("# 0").empty());
    EXPECT_EQ(1, logger.ReadStatus());
    EXPECT_EQ(logger.m_CurrentRecord.m_RecordCount, 1234);
    logger.m_Serial.ClosePort();
}

} // namespace
