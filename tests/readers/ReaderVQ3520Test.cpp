// The VQ3520 reader end to end: through the real CSerial over the pseudo-terminal against the simulated logger,
// from fixtures built by field value.

#include <algorithm>

#include "model/DeviceTypes.h"
#include "tests/readers/ReadersTestSupport.h"

using readerstest::SimReaderTest;
using sim::SimSensorRecord;
using Posts = std::vector<std::pair<int, int>>;

namespace {

// Both the success tests and the failure table start from the same fixture, so their numbers are
// tied to it: a fifth record, for example, would change the progress steps, the sensor counts and
// the scan times together.
class ReaderVQ3520Test : public SimReaderTest {
protected:
    // Two VW sensors, a thermistor and a null configuration: the fourth record lies on page 1 (3 per page).
    sim::SimSettingsFixture Fixture() const
    {
        sim::SimSettingsFixture f;
        // The order matters: the first three records fill page 0, and list positions 0 to 2 are
        // compared with their labels. The null configuration sits alone on page 1, so the reader
        // has to fetch a second page that adds nothing to the sensor lists.
        f.sensors = {SimSensorRecord::VW("Pile 1", 0.0123f, 0), SimSensorRecord::VW("Pile 2", -0.25f, 1),
                     SimSensorRecord::Thermistor("Air", 2), SimSensorRecord::NullConfig()};
        return f;
    }
    // Goes through RunRead, which after a successful read that is not quiet waits until the
    // simulator has taken the closing "# 0"; without that wait the command log could be compared
    // too early.
    int Read(bool quiet = false) { return RunRead(readers::ProfileVQ3520(), quiet); }
};

TEST_F(ReaderVQ3520Test, Success_CommandsPostsRecordAndLists)
{
    Use(Fixture(), DEVICE_VQ3520);
    ASSERT_EQ(1, Read());

    // The commands in order (the EEPROM words are read one byte each).
    std::vector<std::string> cmds = sim.Commands();
    // The blank in "RE " matters: it drops the one-byte EEPROM reads but keeps the block read "REB
    // 0010-0400".
    cmds.erase(std::remove_if(cmds.begin(), cmds.end(), [](const std::string& c) { return c.rfind("RE ", 0) == 0; }),
               cmds.end());
    const std::vector<std::string> expected = {"#",        "# 20", "REB 0010-0400", "RPB 0", "RPB 1",
                                               "LS 1 3 3", "ML",   "B 3",           "# 0"};
    // Comparing the whole list fixes the order and also shows that nothing was sent twice, since a
    // repeated command would appear as an extra entry.
    EXPECT_EQ(cmds, expected);
    // The host sends one command per byte with the address in hexadecimal, so 838-841 go out as RE
    // 346 to RE 349 and 833-836 as RE 341 to RE 344: two words of four bytes each.
    EXPECT_EQ(CommandsStarting("RE ").size(), 8u); // 838-841 and 833-836

    // Each handled record adds a quarter, 1 of 4 giving 25 and 4 of 4 giving 100, and code 47 with
    // detail 0 closes a good read.
    const Posts posts = {{8, 25}, {8, 50}, {8, 75}, {8, 100}, {47, 0}};
    EXPECT_EQ(host.Posts(), posts); // the null configuration is handled but the count is of SensorNumInclDebug (4)

    const CLoggerRecord& r = parts.rec;
    EXPECT_EQ(r.m_FilePrefix, L"VQ3520_");
    EXPECT_EQ(r.SerialNumber, L"VQ-4711");
    EXPECT_FLOAT_EQ(r.Firmware, 3.12f);
    EXPECT_EQ(r.BoardRevStr, L"3");
    EXPECT_EQ(r.SCommandType, 2);
    EXPECT_EQ(r.LoggerLabel, L"Dam crest");
    EXPECT_EQ(r.FlashPageNum, 8192);
    EXPECT_EQ(r.SensorInfoSize, 96);
    EXPECT_EQ(r.ErrorCode2, 0u);
    EXPECT_EQ(r.ResetSW, 5);
    EXPECT_EQ(r.m_SensorNumRead, 3); // 4 records, one null configuration
    EXPECT_EQ(r.SensorNum, 3);
    EXPECT_EQ(r.NullConfigNum, 1);
    EXPECT_EQ(r.m_SensorNumText, L"3");
    EXPECT_EQ(r.SensorNumVWT, 3);
    EXPECT_EQ(r.m_SensorNumVWTRead, 3);
    EXPECT_EQ(r.m_ChannelFlagsA[0], 2);
    EXPECT_EQ(r.m_ChannelFlagsB[0], 1);
    EXPECT_EQ(parts.serial.m_nCompPageLen.load(), 17 * 30); // L = 3 x 3 + 8
    EXPECT_EQ(r.m_CustomUnits.m_Label, L"unsup");
    EXPECT_EQ(r.ThermistorReadingDelay, 100);
    EXPECT_DOUBLE_EQ(r.OpenCircuitResistance, 1937320.0);
    EXPECT_FLOAT_EQ(parts.thermistor.m_fSeriesOffset, 1.5f);
    EXPECT_EQ(r.m_Sweep.vwFreq1, 1400);
    EXPECT_EQ(r.m_Sweep.MaxCount, 100);
    EXPECT_EQ(r.IntervalNum, 1);
    EXPECT_EQ(parts.scheduleRead[0].IntervalStructH, 1);
    EXPECT_EQ(parts.scheduleEdit[0].IntervalStructIter, 16u);
    EXPECT_EQ(r.m_MultiInterval, 1u);
    EXPECT_EQ(r.TimeStart, CTime(2013, 5, 6, 7, 8, 9));
    EXPECT_EQ(r.m_RecordCount, 1234);
    EXPECT_EQ(r.m_RecordCountText, L"1234");
    EXPECT_EQ(r.LastMemoryPage, 100);
    EXPECT_DOUBLE_EQ(r.m_LTValue, 2.5);
    EXPECT_EQ(r.m_LoggerTime, CTime(2024, 2, 3, 4, 5, 6));
    EXPECT_EQ(r.LastUpdateDate, 0u); // erased EEPROM words
    // Two VW sensors (preset B: 317 ms each) and a thermistor, over the VW floor of 2000 ms.
    EXPECT_EQ(r.ScanTimeMin, 2000u);
    // Each VW sensor counts 1000 and the thermistor 750, plus 15 once, which makes 2765. Unlike
    // the minimum above, this sum is well past 2000, so no floor shows in it.
    EXPECT_EQ(r.ScanTimeWarning, 1000u + 1000u + 750u + 15u);

    // Four records leave three entries, because the null configuration goes into neither list. The
    // sizes are asserted, not just expected, since the loop below indexes both lists.
    ASSERT_EQ(parts.sensorsRead.GetSize(), 3);
    ASSERT_EQ(parts.sensorsWork.GetSize(), 3);
    const wchar_t* labels[] = {L"Pile 1", L"Pile 2", L"Air"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts.sensorsRead[i]->SensorLabel, labels[i]);
        EXPECT_EQ(parts.sensorsWork[i]->SensorLabel, labels[i]);
        EXPECT_EQ(parts.sensorsRead[i]->SensorNumber, i);
        EXPECT_EQ(parts.sensorsWork[i]->m_MonitorPrecisionMode, 2); // monitor byte 0x82
        EXPECT_EQ(parts.sensorsWork[i]->m_MonitorDigits, 2);
    }
    // Different slopes, one of them negative, reveal swapped records or a lost sign.
    EXPECT_FLOAT_EQ(parts.sensorsRead[0]->m_Calibration.LinearCal, 0.0123f);
    EXPECT_FLOAT_EQ(parts.sensorsRead[1]->m_Calibration.LinearCal, -0.25f);
    EXPECT_EQ(parts.sensorsRead[2]->SensorType, SENSOR_THERMISTOR);
}

TEST_F(ReaderVQ3520Test, QuietTwin_SameValuesNothingPostedExchangeOpen)
{
    sim::SimSettingsFixture f = Fixture();
    Use(f, DEVICE_VQ3520B);
    ASSERT_EQ(1, Read(true));
    EXPECT_TRUE(host.Posts().empty());
    // A quiet read leaves the exchange open, so RunRead does not wait for "# 0" here; waiting
    // would only run into its time limit.
    EXPECT_TRUE(CommandsStarting("# 0").empty());
    // The profile is the same as in the test above; only the device type differs, so the prefix
    // follows the device type and not the profile.
    EXPECT_EQ(parts.rec.m_FilePrefix, L"VQ3520B_");
    EXPECT_EQ(parts.sensorsRead.GetSize(), 3);
    EXPECT_EQ(parts.rec.m_RecordCount, 1234);
    EXPECT_EQ(parts.rec.ScanTimeMin, 2000u);
}

TEST_F(ReaderVQ3520Test, Failures_EachDetail_Table)
{
    struct Case {
        const char* name;
        // Changes the settings before they are applied to the simulator, whereas the fault below
        // is set up afterwards, on the running simulator and the reader's state.
        std::function<void(sim::SimSettingsFixture&)> fixture;
        std::function<void(sim::SimLogger&, readerstest::LoggerParts&)> fault;
        int deviceType;
        // The complete expected list, including progress posted before the failure. The code
        // counts as much as the detail: 17 comes with code 47 for a later page but with code 10
        // for the status.
        Posts posts;
    };
    // Rows that need no change still need something callable, because the loop calls both members
    // unconditionally and an empty std::function throws.
    const auto none = [](sim::SimSettingsFixture&) {};
    const auto noFault = [](sim::SimLogger&, readerstest::LoggerParts&) {};
    const Case cases[] = {
        {"device type", none, noFault, DEVICE_TILT_L, {{10, 1}}},
        {"no wake",
         none,
         [](sim::SimLogger& s, readerstest::LoggerParts&) { s.InjectFault("#", sim::SimFault::NoReply(), -1); },
         DEVICE_VQ3520,
         {{10, 2}}},
        {"whole image",
         none,
         [](sim::SimLogger& s, readerstest::LoggerParts&) { s.InjectFault("REB", sim::SimFault::BadCheckByte(), 1); },
         DEVICE_VQ3520,
         {{18, 1}, {10, 3}}},
        {"firmware", [](sim::SimSettingsFixture& f) { f.firmware = 10.01; }, noFault, DEVICE_VQ3520, {{10, 5}}},
        {"board revision", [](sim::SimSettingsFixture& f) { f.image.U8(56, 11); }, noFault, DEVICE_VQ3520, {{10, 6}}},
        {"record size", [](sim::SimSettingsFixture& f) { f.sensorInfoSize = 105; }, noFault, DEVICE_VQ3520, {{10, 7}}},
        {"records per page",
         [](sim::SimSettingsFixture& f) { f.sensorsPerPage = 6; },
         noFault,
         DEVICE_VQ3520,
         {{10, 8}}},
        {"pages of a VQ3930",
         [](sim::SimSettingsFixture& f) {
             // With this variant five pages are refused with detail 9, while the next row, which
             // leaves the variant alone, has four pages refused with detail 10.
             f.variant = 2;
             f.sensorPages = 5;
         },
         noFault,
         DEVICE_VQ3520,
         {{10, 9}}},
        {"pages", [](sim::SimSettingsFixture& f) { f.sensorPages = 4; }, noFault, DEVICE_VQ3520, {{10, 10}}},
        {"memory pages", [](sim::SimSettingsFixture& f) { f.image.U16(48, 8193); }, noFault, DEVICE_VQ3520, {{10, 11}}},
        {"page header", [](sim::SimSettingsFixture& f) { f.sensorHeaderSize = 9; }, noFault, DEVICE_VQ3520, {{10, 12}}},
        {"sensor count", [](sim::SimSettingsFixture& f) { f.sensorCount = 171; }, noFault, DEVICE_VQ3520, {{10, 13}}},
        {"largest sensor count",
         [](sim::SimSettingsFixture& f) { f.maxSensors = 171; },
         noFault,
         DEVICE_VQ3520,
         {{10, 14}}},
        {"page 0 fragment echo",
         none,
         [](sim::SimLogger& s, readerstest::LoggerParts& p) {
             // A count of 2 earlier page failures makes the reader fetch page 0 in fragments;
             // starting from a fresh state it asks for the whole page with a single "RPB 0".
             p.state.m_nSensorPageFailures = 2;
             s.InjectFault("RPB 0", sim::SimFault::BadEcho(), 1);
         },
         DEVICE_VQ3520,
         {{47, 15}}},
        {"page 0 fragment short",
         none,
         [](sim::SimLogger& s, readerstest::LoggerParts& p) {
             p.state.m_nSensorPageFailures = 2;
             // The longer prefix picks out one fragment of page 0, so the reply that comes up
             // short is that fragment's and not the first answer for the page.
             s.InjectFault("RPB 0 84", sim::SimFault::ShortBlock(10), 1);
         },
         DEVICE_VQ3520,
         {{47, 16}}},
        {"later page",
         none,
         [](sim::SimLogger& s, readerstest::LoggerParts&) {
             // The three records of page 0 are already handled and posted as 25, 50 and 75 when
             // page 1 fails, so 100 is missing.
             s.InjectFault("RPB 1", sim::SimFault::ShortBlock(100), 1);
         },
         DEVICE_VQ3520,
         {{8, 25}, {8, 50}, {8, 75}, {47, 17}}},
        {"status",
         none,
         [](sim::SimLogger& s, readerstest::LoggerParts&) { s.InjectFault("LS", sim::SimFault::NoReply(), -1); },
         DEVICE_VQ3520,
         {{8, 25}, {8, 50}, {8, 75}, {8, 100}, {10, 17}}},
        {"status record short",
         [](sim::SimSettingsFixture& f) { f.statusLength = 20; },
         noFault,
         DEVICE_VQ3520,
         {{8, 25}, {8, 50}, {8, 75}, {8, 100}, {10, 17}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator and the parts live through the whole table, so faults left by the previous
        // row must go before the next read.
        sim.ClearFaults();
        readerstest::LoggerParts& p = parts;
        // Some rows set the page failure count to 2; without a new state the rows after them would
        // start from that count and take the fragment path.
        p.state = readers::CReaderState();
        sim::SimSettingsFixture f = Fixture();
        c.fixture(f);
        // Has to follow the row's change to the fixture, since this call copies the settings into
        // the simulator; it also empties the command log that the last check reads.
        Use(f, c.deviceType);
        c.fault(sim, p);
        host.Clear();
        EXPECT_EQ(0, Read());
        EXPECT_EQ(host.Posts(), c.posts);
        // A failed read ends without sending "# 0", even when it fails as late as the status
        // query.
        EXPECT_TRUE(CommandsStarting("# 0").empty());
    }
}

} // namespace
