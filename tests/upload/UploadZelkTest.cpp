// The tunnel-convergence steps of the settings write against the simulated logger: the channel number, the three
// setting groups and the alarms, with the EEPROM bytes they leave, the current record as written, and a refused
// write in the middle of each (the upload fails, the remaining writes are still made, the logger is left running
// and asleep).

#include <set>

#include "tests/upload/UploadLogSupport.h"

using namespace uploadtest;

namespace {

// Runs the channel-number, setting-group and alarm steps of the settings write, selected by the
// raw mask bits 0x200000, 0x800 and 0x10000. The case tables hold the EEPROM addresses in the
// order they must be written, the bytes they must hold and the extra commands expected; the
// parameterised tests fill the desired record for a case, upload, and compare. ConnectZelk comes
// first, since it loads the current record that the tests later compare with, and refusals are
// added just before the upload. The fault tests check which later writes still go out and what the
// current record may take over.
const std::set<int> kGroupAddresses = {112, 113, 114, 616, 620, 624, 628, 632, 636};
// The addresses of all alarm kinds together. A limit case that also wrote a rate address would
// therefore show an extra entry in the filtered list and fail.
const std::set<int> kAlarmAddresses = {557, 559, 560, 576, 580, 582, 584, 588, 592, 596, 602, 606, 610};

using Bytes = std::vector<std::pair<int, std::string>>;

class ZelkTest : public UploadTest {
protected:
    // The device type is set after ConnectVQ3520, which would otherwise put it back to VQ3520.
    // Variant 2 keeps that type. m_bSkipPageSetup starts at 0, so a test can see whether the
    // upload raised it, and no erase has been agreed to.
    void ConnectZelk(int variant = 0)
    {
        ConnectVQ3520();
        logger.m_Serial.m_nDeviceType = variant == 2 ? DEVICE_VQ3520 : DEVICE_ZELK_G;
        logger.m_CurrentRecord.m_Variant = static_cast<signed char>(variant);
        logger.m_CurrentRecord.m_bSkipPageSetup = 0;
        logger.m_bRestartLogging = 0;
    }
    // The width of a check comes from the expected string: LittleEndian(30, 2) compares two bytes.
    // A zero byte must be given as std::string(1, '\0'), because the plain literal would make an
    // empty string and compare nothing.
    void ExpectBytes(const Bytes& bytes)
    {
        for (const auto& b : bytes)
            EXPECT_EQ(Eeprom(b.first, static_cast<int>(b.second.size())), b.second) << "EEPROM " << b.first;
    }
    void ExpectLeftAsleep()
    {
        // The closing sleep line is awaited first, so that the list read below is complete.
        sim.WaitForCommand("# 0", 5000);
        // back() is undefined on an empty list; the assertion leaves this helper before it is
        // reached.
        ASSERT_FALSE(Lines().empty());
        EXPECT_EQ(Lines().back(), "# 0");
        EXPECT_TRUE(state->Logging());
    }
};

// ---- Channel number ----------------------------------------------------------------------------------------------

TEST_F(ZelkTest, ChannelNumber_LowByteAfterStopThenEraseAndRestart)
{
    ConnectZelk();
    // Starts at 1, so that the reset to 0 can be seen.
    logger.m_CurrentRecord.m_bSkipPageSetup = 1;
    // 261, more than a byte holds. The low byte 05 is what goes to address 59 (3B), and the
    // current count becomes 5 to agree with the logger.
    desired.SensorNum = 0x105;
    EXPECT_EQ(1, Upload(0x200000));
    const std::vector<std::string> l = Lines();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[3], "STPL");
    EXPECT_EQ(l[4], "WE 3B 05");
    EXPECT_EQ(Eeprom(59, 1), "\x05");
    EXPECT_EQ(logger.m_CurrentRecord.SensorNum, 5);
    EXPECT_EQ(wnd.Status(41, 1), 1);
    EXPECT_EQ(logger.m_CurrentRecord.m_bSkipPageSetup, 0); // the worker reads the settings again
    // The change of the channel number erases the memory even though ConnectZelk has set
    // m_bRestartLogging to 0.
    EXPECT_EQ(state->Cleans(), 1);
    ExpectLeftAsleep();
}

TEST_F(ZelkTest, ChannelNumberRefused_FailsKeepsTheCountAndRestartsLogging)
{
    ConnectZelk();
    const int before = logger.m_CurrentRecord.SensorNum;
    // The space at the end keeps the refusal to address 3B; without it a longer address such as
    // 3B0 would match too.
    RejectAll(sim, "WE 3B ");
    desired.SensorNum = before + 1;
    EXPECT_EQ(0, Upload(0x200000));
    EXPECT_EQ(wnd.Status(41, 0), 1);
    EXPECT_EQ(logger.m_CurrentRecord.SensorNum, before);
    EXPECT_EQ(state->RestartCommand(), "RL 6");
    ExpectLeftAsleep();
}

// ---- Setting groups ----------------------------------------------------------------------------------------------

struct GroupCase {
    const char* name;
    int select;
    int variant;
    float max, min; ///< the graph's own range; the absolute range is 200 .. 0
    // The addresses of kGroupAddresses that are written, in the order of the writes.
    std::vector<int> order;
    Bytes bytes;
    bool pages; ///< the sensor configuration: the working list goes to the sensor pages
};

// In the sensor configuration 616 and 620 receive the absolute range. 624 is added only when the
// graph's maximum lies above it (250 becomes 200), and 628 only when the minimum lies below it (-5
// becomes 0). The graph display writes its range as given, so -20.25 is stored although the
// absolute minimum is 0.
const GroupCase kGroups[] = {
    {"GraphDisplay",
     0,
     0,
     150.5f,
     -20.25f,
     {624, 628, 632, 636},
     {{624, FloatBytes(150.5f)}, {628, FloatBytes(-20.25f)}, {632, LittleEndian(86400, 4)}, {636, "\x05"}},
     false},
    {"DisplayOptions", 1, 0, 150.0f, 0.0f, {112, 113, 114}, {{112, "\x01"}, {113, "\x03"}, {114, "\x02"}}, false},
    {"SensorConfigClampsTheMaximum",
     2,
     0,
     250.0f,
     10.0f,
     {616, 624, 620},
     {{616, FloatBytes(200.0f)}, {624, FloatBytes(200.0f)}, {620, FloatBytes(0.0f)}},
     true},
    {"AnyOtherSelectClampsTheMinimum",
     5,
     0,
     150.0f,
     -5.0f,
     {616, 620, 628},
     {{616, FloatBytes(200.0f)}, {620, FloatBytes(0.0f)}, {628, FloatBytes(0.0f)}},
     true},
    {"VQ3930WritesOnlyThePages", 2, 2, 250.0f, -5.0f, {}, {}, true},
};

class ZelkGroupTest : public ZelkTest, public ::testing::WithParamInterface<GroupCase> {};

// Fills the fields of all groups whatever the selection, so a step that wrote or mirrored another
// group's fields would be noticed.
void FillGroup(CZELKSettingsRecord& z, int select, float max, float min)
{
    z.m_nWriteSelect = select;
    z.GraphYAxisMaxZELK = max;
    z.GraphYAxisMinZELK = min;
    z.GraphYAxisAbsMaxZELK = 200.0f;
    z.GraphYAxisAbsMinZELK = 0.0f;
    z.GraphSpanTimeZELK = 86400;
    // Bit 7 is set on top of 5; the byte expected at 636 is 5, without that bit.
    z.m_nGraphFlags = 0x85;
    // Three different values, which must arrive as 1, 3 and 2 at 112, 113 and 114; two swapped
    // addresses would fail the byte check.
    z.m_nBacklight = 1;
    z.m_nPowerDownSel = 3;
    z.m_nBacklightOnSel = 2;
}

TEST_P(ZelkGroupTest, WritesItsAddressesAndMirrorsOnlyTheDisplayGroups)
{
    const GroupCase& c = GetParam();
    ConnectZelk(c.variant);
    const CZELKSettingsRecord before = logger.m_CurrentRecord.m_ZelkSettings;
    FillGroup(desired.m_ZelkSettings, c.select, c.max, c.min);
    EXPECT_EQ(1, Upload(0x800));
    EXPECT_EQ(WrittenAmong(Lines(), kGroupAddresses), c.order);
    ExpectBytes(c.bytes);
    EXPECT_EQ(wnd.Status(25, 1), 1);
    // The three sensors of the fixture fit on page 0, so a group that writes the sensor pages
    // loads one page.
    EXPECT_EQ(Count("CPB 0 2"), c.pages ? 1 : 0);
    // None of the groups needs logging to be stopped.
    EXPECT_EQ(Count("STPL"), 0);
    const CZELKSettingsRecord& cur = logger.m_CurrentRecord.m_ZelkSettings;
    EXPECT_FLOAT_EQ(desired.m_ZelkSettings.GraphYAxisMaxZELK, c.max); // the record's own range is not clamped
    // After a page write the flag stays 0 and the current record keeps its old values, to be
    // replaced by the next read. The display groups are copied into the current record instead and
    // set the flag to 1, as no new read is needed.
    if (c.pages) {
        EXPECT_EQ(logger.m_CurrentRecord.m_bSkipPageSetup, 0);
        EXPECT_FLOAT_EQ(cur.GraphYAxisMaxZELK, before.GraphYAxisMaxZELK);
        EXPECT_EQ(cur.m_nBacklight, before.m_nBacklight);
    } else {
        EXPECT_EQ(logger.m_CurrentRecord.m_bSkipPageSetup, 1);
        if (c.select == 0) {
            EXPECT_FLOAT_EQ(cur.GraphYAxisMaxZELK, c.max);
            EXPECT_FLOAT_EQ(cur.GraphYAxisMinZELK, c.min);
            EXPECT_EQ(cur.GraphSpanTimeZELK, 86400);
            EXPECT_EQ(cur.m_nGraphFlags, 0x85); // bit 7 stays in the handheld
        } else {
            EXPECT_EQ(cur.m_nBacklight, 1);
            EXPECT_EQ(cur.m_nPowerDownSel, 3);
            EXPECT_EQ(cur.m_nBacklightOnSel, 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, ZelkGroupTest, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<GroupCase>& i) { return std::string(i.param.name); });

struct GroupFault {
    const char* name;
    int select;
    const char* refused;
    int stillWritten; ///< a later write of the step that is made all the same
};

// The refused addresses are in hex: 274 is 628, 71 is 113 and 268 is 616. The third case refuses
// the page buffer instead of an EEPROM write, and the range must be written nevertheless.
const GroupFault kGroupFaults[] = {
    {"GraphMinimum", 0, "WE 274 ", 636},
    {"PowerDownSelection", 1, "WE 71 ", 114},
    {"SensorPageBuffer", 2, "WBB", 620},
    {"AbsoluteMaximum", 2, "WE 268 ", 620},
};

class ZelkGroupFaultTest : public ZelkTest, public ::testing::WithParamInterface<GroupFault> {};

TEST_P(ZelkGroupFaultTest, FailsWritesTheRestAndMirrorsNothing)
{
    const GroupFault& f = GetParam();
    ConnectZelk();
    const CZELKSettingsRecord before = logger.m_CurrentRecord.m_ZelkSettings;
    // The range of 150 to -5 goes below the absolute minimum but stays under the absolute maximum.
    FillGroup(desired.m_ZelkSettings, f.select, 150.0f, -5.0f);
    RejectAll(sim, f.refused);
    EXPECT_EQ(0, Upload(0x800));
    const std::vector<int> written = WrittenAmong(Lines(), {f.stillWritten});
    // Written once: the write is neither skipped after the refusal nor repeated.
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(wnd.Status(25, 0), 1);
    EXPECT_EQ(wnd.Status(25, 1), 0);
    const CZELKSettingsRecord& cur = logger.m_CurrentRecord.m_ZelkSettings;
    // A display group is mirrored as a whole or not at all. In the graph case the time span at 632
    // is not the refused write, but its old value must stay in the current record.
    EXPECT_FLOAT_EQ(cur.GraphYAxisMinZELK, before.GraphYAxisMinZELK);
    EXPECT_EQ(cur.GraphSpanTimeZELK, before.GraphSpanTimeZELK);
    EXPECT_EQ(cur.m_nBacklightOnSel, before.m_nBacklightOnSel);
    EXPECT_EQ(logger.m_CurrentRecord.m_bSkipPageSetup, 0);
    ExpectLeftAsleep();
}

INSTANTIATE_TEST_SUITE_P(Faults, ZelkGroupFaultTest, ::testing::ValuesIn(kGroupFaults),
                         [](const ::testing::TestParamInfo<GroupFault>& i) { return std::string(i.param.name); });

// ---- Alarms ------------------------------------------------------------------------------------------------------

enum AlarmKind { kLimit, kRate, kClear, kClearCommand, kClearAndCommand };

void FillAlarms(CZELKSettingsRecord& z, AlarmKind kind)
{
    z.AlarmEnableZELK = 1;
    z.AlarmType = kind == kRate ? 1 : 0;
    z.UpperLimitZELK = 300.0f;
    z.BaselineZELK = 60.0f;
    z.LowerLimitZELK = 10.0f;
    // Two different bytes, so that a swapped byte order would show: the logger must hold 02 01.
    z.TrackingNumZELK = 0x0102;
    z.BaseAvgNumZELK = 4;
    z.RateZELK = 2.5f;
    z.LEDPulseOnTimeZELK = 100;
    z.LEDPeriodZELK = 30;
    // The settings above are filled for the clearing kinds as well; the tests check that a clear
    // does not write or mirror them.
    z.m_bClearAlarms = kind == kClear || kind == kClearAndCommand;
    z.m_bAlarmClearCmd = kind == kClearCommand || kind == kClearAndCommand;
}

// The current record's alarm state before the write: an alarm is recorded and the request flags are set.
void MarkAlarmRecorded(CZELKSettingsRecord& z)
{
    z.m_nAlarmTime = 12345;
    z.m_nAlarmStatus = 3;
    z.m_fAlarmValue = 1.5f;
    // Both flags start at 1, so the tests can tell which request the upload has answered and which
    // it has left standing.
    z.m_bClearAlarms = 1;
    z.m_bAlarmClearCmd = 1;
}

struct AlarmCase {
    const char* name;
    AlarmKind kind;
    std::vector<int> order;
    Bytes bytes;
    bool update; ///< "I" follows the settings
    bool command;
};

// Both settings kinds begin with the enable byte (576) and the type (610) and end with the two LED
// times; between them stand either the three limits or the rate's own fields. RateAlarm lists just
// the bytes that differ from LimitAlarm. When both clear flags are set, the EEPROM clear is done
// and ACLR is not sent.
const AlarmCase kAlarms[] = {
    {"LimitAlarm",
     kLimit,
     {576, 610, 584, 588, 592, 580, 582},
     {{576, "\x01"},
      {610, std::string(1, '\0')},
      {584, FloatBytes(300.0f)},
      {588, FloatBytes(60.0f)},
      {592, FloatBytes(10.0f)},
      {580, LittleEndian(100, 2)},
      {582, LittleEndian(30, 2)}},
     true,
     false},
    {"RateAlarm",
     kRate,
     {576, 610, 557, 559, 560, 580, 582},
     {{610, "\x01"}, {557, LittleEndian(0x0102, 2)}, {559, "\x04"}, {560, FloatBytes(2.5f)}},
     true,
     false},
    {"ClearAll",
     kClear,
     {602, 596, 606},
     {{602, LittleEndian(0, 4)}, {596, LittleEndian(0, 2)}, {606, FloatBytes(0.0f)}},
     false,
     false},
    {"ClearCommand", kClearCommand, {}, {}, false, true},
    {"ClearWinsOverTheCommand", kClearAndCommand, {602, 596, 606}, {}, false, false},
};

class ZelkAlarmTest : public ZelkTest, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(ZelkAlarmTest, WritesTheKindAndMirrorsIt)
{
    const AlarmCase& c = GetParam();
    ConnectZelk();
    MarkAlarmRecorded(logger.m_CurrentRecord.m_ZelkSettings);
    FillAlarms(desired.m_ZelkSettings, c.kind);
    // A copy from before the upload, to prove that the caller's record comes back unchanged.
    const CZELKSettingsRecord asked = desired.m_ZelkSettings;
    EXPECT_EQ(1, Upload(0x10000));
    EXPECT_EQ(WrittenAmong(Lines(), kAlarmAddresses), c.order);
    ExpectBytes(c.bytes);
    EXPECT_EQ(Count("I"), c.update ? 1 : 0); // "I" is the only line of this upload that begins with I
    EXPECT_EQ(Count("ACLR"), c.command ? 1 : 0);
    EXPECT_EQ(wnd.Status(21, 1), 1);
    EXPECT_EQ(logger.m_CurrentRecord.m_bSkipPageSetup, 1);

    const CZELKSettingsRecord& cur = logger.m_CurrentRecord.m_ZelkSettings;
    // The request flags are cleared in the current record; the dialog's record is only read.
    EXPECT_EQ(desired.m_ZelkSettings.m_bClearAlarms, asked.m_bClearAlarms);
    EXPECT_EQ(desired.m_ZelkSettings.m_bAlarmClearCmd, asked.m_bAlarmClearCmd);
    switch (c.kind) {
    case kLimit:
    case kRate:
        EXPECT_EQ(cur.AlarmEnableZELK, 1);
        EXPECT_EQ(cur.AlarmType, asked.AlarmType);
        EXPECT_EQ(cur.LEDPeriodZELK, 30);
        if (c.kind == kLimit) {
            EXPECT_FLOAT_EQ(cur.UpperLimitZELK, 300.0f);
            // The tracking number belongs to the rate alarm. It was filled in the desired record
            // but not written for this kind, so it must not appear as current.
            EXPECT_NE(cur.TrackingNumZELK, 0x0102);
        } else {
            EXPECT_FLOAT_EQ(cur.RateZELK, 2.5f);
            EXPECT_NE(cur.UpperLimitZELK, 300.0f);
        }
        // Writing new settings leaves an alarm that is already recorded in place.
        EXPECT_EQ(cur.m_nAlarmTime, 12345u);
        break;
    case kClear:
    case kClearAndCommand:
        EXPECT_EQ(cur.m_nAlarmTime, 0u);
        EXPECT_EQ(cur.m_nAlarmStatus, 0);
        EXPECT_FLOAT_EQ(cur.m_fAlarmValue, 0.0f);
        EXPECT_EQ(cur.m_bClearAlarms, 0);
        // The request for the command was not carried out, so its flag keeps the 1 it had before
        // the upload, even when both were asked for.
        EXPECT_EQ(cur.m_bAlarmClearCmd, 1);
        EXPECT_NE(cur.LEDPeriodZELK, 30);
        break;
    case kClearCommand:
        // The command answers its own flag only. The recorded alarm time and the other request
        // stay as they were in the current record.
        EXPECT_EQ(cur.m_bAlarmClearCmd, 0);
        EXPECT_EQ(cur.m_bClearAlarms, 1);
        EXPECT_EQ(cur.m_nAlarmTime, 12345u);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Alarms, ZelkAlarmTest, ::testing::ValuesIn(kAlarms),
                         [](const ::testing::TestParamInfo<AlarmCase>& i) { return std::string(i.param.name); });

struct AlarmFault {
    const char* name;
    AlarmKind kind;
    const char* refused;
    int stillWritten;
};

// 25A is 602, the alarm time, and 230 is 560, the rate. In the last case the settings themselves
// are accepted and just the "I" that follows them is refused, so 582 has been written before the
// failure.
const AlarmFault kAlarmFaults[] = {
    {"ClearTimeRefused", kClear, "WE 25A ", 606},
    {"RateRefused", kRate, "WE 230 ", 582},
    {"UpdateRefused", kLimit, "I", 582},
};

class ZelkAlarmFaultTest : public ZelkTest, public ::testing::WithParamInterface<AlarmFault> {};

TEST_P(ZelkAlarmFaultTest, FailsWritesTheRestAndKeepsWhatWasNotWritten)
{
    const AlarmFault& f = GetParam();
    ConnectZelk();
    MarkAlarmRecorded(logger.m_CurrentRecord.m_ZelkSettings);
    const CZELKSettingsRecord before = logger.m_CurrentRecord.m_ZelkSettings;
    FillAlarms(desired.m_ZelkSettings, f.kind);
    RejectAll(sim, f.refused);
    EXPECT_EQ(0, Upload(0x10000));
    EXPECT_EQ(WrittenAmong(Lines(), {f.stillWritten}).size(), 1u);
    EXPECT_EQ(wnd.Status(21, 0), 1);
    const CZELKSettingsRecord& cur = logger.m_CurrentRecord.m_ZelkSettings;
    // Clearing and setting differ here: cleared fields are taken over singly, while alarm settings
    // are taken over together once the whole step has succeeded.
    if (f.kind == kClear) {
        // The time stays as it was; the status and value that were cleared are mirrored one by one.
        EXPECT_EQ(cur.m_nAlarmTime, before.m_nAlarmTime);
        EXPECT_EQ(cur.m_nAlarmStatus, 0);
        EXPECT_FLOAT_EQ(cur.m_fAlarmValue, 0.0f);
        // The request stays open because one of its three writes did not get through.
        EXPECT_EQ(cur.m_bClearAlarms, 1);
    } else {
        // Holds for the refused "I" as well: without it the settings do not count as current, even
        // though their bytes are in the EEPROM.
        EXPECT_EQ(cur.AlarmEnableZELK, before.AlarmEnableZELK);
        EXPECT_EQ(cur.AlarmType, before.AlarmType);
        EXPECT_EQ(cur.LEDPeriodZELK, before.LEDPeriodZELK);
    }
    ExpectLeftAsleep();
}

INSTANTIATE_TEST_SUITE_P(Faults, ZelkAlarmFaultTest, ::testing::ValuesIn(kAlarmFaults),
                         [](const ::testing::TestParamInfo<AlarmFault>& i) { return std::string(i.param.name); });

} // namespace
