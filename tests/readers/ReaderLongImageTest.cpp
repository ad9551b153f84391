// The readers of the two loggers with the long settings image, end to end over the pseudo-terminal against the
// simulated logger: the strain logger VQ3740 and the acoustic array logger JEX5930. Their shared steps run in the
// model table of ReaderModelsTest.cpp; here are their own blocks, limits, chunked reads and edge cases.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>

#include "model/DeviceTypes.h"
#include "tests/readers/ReadersTestSupport.h"
#include "tests/sim/SimModelSettings.h"

using readerstest::SimReaderTest;
using sim::SimSensorRecord;
using Posts = std::vector<std::pair<int, int>>;

namespace {

class ReaderLongImageTest : public SimReaderTest {
protected:
    int ReadVQ3740(bool quiet = false) { return readers::RunSettingsRead(parts.ctx, readers::ProfileVQ3740(), quiet); }
    int ReadJEX(bool quiet = false) { return readers::RunSettingsRead(parts.ctx, readers::ProfileJEX5930(), quiet); }
    void Use(const sim::SimSettingsFixture& f, int deviceType)
    {
        SimReaderTest::Use(f, deviceType);
        host.Clear();
    }
    // Posts without the page reader's progress (code 8).
    Posts PostsWithoutProgress() const
    {
        Posts posts = host.Posts();
        posts.erase(std::remove_if(posts.begin(), posts.end(), [](const auto& p) { return p.first == 8; }),
                    posts.end());
        return posts;
    }
    void StaleSensors()
    {
        for (CSensorRecordList* list : {&parts.sensorsRead, &parts.sensorsWork, &parts.busRead, &parts.busWork}) {
            CSensorRecord* s = new CSensorRecord();
            s->SensorLabel = L"stale";
            list->Add(s);
        }
    }
    // The acoustic settings and the channel fields of both lists, as text.
    std::string Acoustic() const
    {
        std::ostringstream o;
        for (const CSensorRecordList* list : {&parts.sensorsRead, &parts.sensorsWork}) {
            o << '[';
            for (int i = 0; i < list->GetSize(); ++i) {
                const CSensorRecord& s = *list->GetAt(i);
                o << s.SensorType << ' ' << s.SensorLabel.ToUtf8() << ' ' << s.SensorNumber << ' ' << s.GainJEX << ' '
                  << s.EnableJEX << ' ' << s.m_JexValues[0] << ' ' << s.m_JexValues[1] << ' ' << s.m_JexValues[2] << ' '
                  << s.HysteresisJEX << ' ' << s.m_MonitorDigits << ' ' << s.m_MonitorPrecisionMode << ';';
            }
            o << ']';
        }
        const CLoggerRecord& r = parts.rec;
        o << r.JEXMask << '|' << r.SysCal420mAmult << '|' << r.SGgain << '|' << r.TiltCoeffB[7] << '|' << r.ScanTimeMin
          << '|' << r.ScanTimeWarning << '|' << int(r.SensorMode) << '|' << r.m_FilePrefix.ToUtf8();
        return o.str();
    }
};

// ---- VQ3740 -------------------------------------------------------------------------------------------------------

TEST_F(ReaderLongImageTest, VQ3740_OwnBlocksAndTheFieldsItDoesNotCarry)
{
    CLoggerRecord& r = parts.rec;
    r.ThermistorReadingDelay = 77;
    r.m_Variant = 0;
    r.TiltBitsToVolts = 9.0f;
    r.TiltSensorTypeA = 8;
    r.m_Sweep.vwFreq1 = 1234;
    r.m_Bytes[0] = 42;
    sim::SimSettingsFixture f = sim::FixtureVQ3740();
    f.image.U32(1044, 0xFFFFFFFF).U32(1048, 0x7F800000); // a NaN and an infinity stay as they are
    Use(f, DEVICE_VQ3740);
    ASSERT_EQ(1, ReadVQ3740());
    const sim::SimLongImageBlocks blocks;
    EXPECT_EQ(r.m_FilePrefix, L"VQ3740_"); // whatever address 38 holds
    EXPECT_EQ(r.m_Variant, 0);
    EXPECT_EQ(r.SCommandType, 2);
    EXPECT_FLOAT_EQ(r.SysCal420mAmult, blocks.sysCalMult);
    EXPECT_FLOAT_EQ(r.SysCal420mAoffset, blocks.sysCalOffset);
    EXPECT_EQ(r.SGtype, 2);
    EXPECT_EQ(r.SGgain, 7);
    EXPECT_FLOAT_EQ(r.TiltCoeffA[0], 1.0f);
    EXPECT_TRUE(std::isnan(r.TiltCoeffA[1]));
    EXPECT_TRUE(std::isinf(r.TiltCoeffA[2]));
    EXPECT_FLOAT_EQ(r.TiltCoeffB[7], -8.5f);
    EXPECT_EQ(r.ThermistorReadingDelay, 77);
    EXPECT_FLOAT_EQ(r.TiltBitsToVolts, 9.0f);
    EXPECT_EQ(r.TiltSensorTypeA, 8);
    EXPECT_EQ(r.m_Sweep.vwFreq1, 1234);
    EXPECT_EQ(r.m_Bytes[0], 42);
    EXPECT_EQ(r.LoadCellOn, 2);
    EXPECT_EQ(r.SensorMode, 1);
    EXPECT_EQ(r.SensorNumStrain, 3);
    // Strain channels take no scan time: only the tail.
    EXPECT_EQ(r.ScanTimeMin, 15u);
    EXPECT_EQ(r.ScanTimeWarning, 15u);
    ASSERT_EQ(parts.sensorsWork.GetSize(), 3);
    EXPECT_EQ(parts.sensorsWork[1]->EngUnitsOutput, 1);
    EXPECT_EQ(parts.sensorsWork[0]->EngUnitsOutput, 0);
    EXPECT_EQ(parts.sensorsWork[0]->m_MonitorPrecisionMode, 1); // 0x41
    EXPECT_EQ(parts.sensorsRead[2]->m_MonitorDigits, 3);        // 0xC3
    // The success code reaches the main dialog before the logger is sent to sleep.
    EXPECT_EQ(host.Posts().back(), std::make_pair(58, 0));
}

TEST_F(ReaderLongImageTest, VQ3740_RadioTermOnTheRadioLink)
{
    // On the radio link the radio module kind of the earlier read counts: 120000 for kind 1.
    parts.serial.m_bRadioLink = 1;
    parts.rec.m_Radio.xBeeEnabled = 1;
    sim::SimSettingsFixture f = sim::FixtureVQ3740();
    f.image.U8(464, 1);
    Use(f, DEVICE_VQ3740);
    ASSERT_EQ(1, ReadVQ3740());
    EXPECT_EQ(parts.rec.m_Radio.xBeeModuleDetected, 2);
    EXPECT_EQ(parts.rec.ScanTimeMin, 120015u);
    EXPECT_EQ(parts.rec.ScanTimeWarning, 120015u);
}

// The strain decoder makes every record of a VQ3740 a strain channel, so its 4-20 mA and thermistor terms are
// reached through the 4-20 mA logger's page walk: the same rows over a list that holds such channels.
TEST_F(ReaderLongImageTest, VQ3740_ScanTimeRowsOfLoopAndThermistorChannels)
{
    readers::CReaderProfile p = readers::ProfileVQ3740();
    p.anyTypePrefix = L"VQ5280_"; // the profile takes the 4-20 mA logger's type
    sim::SimSettingsFixture f = sim::FixtureVQ3740();
    f.model = "VQ5280";
    f.sensors = {SimSensorRecord(SENSOR_CURRENT_LOOP).U8(80, 4), SimSensorRecord(SENSOR_CURRENT_LOOP).U8(80, 240),
                 SimSensorRecord(SENSOR_CURRENT_LOOP).U8(80, 241), SimSensorRecord::Thermistor("T", 0)};
    Use(f, DEVICE_VQ5280);
    ASSERT_EQ(1, readers::RunSettingsRead(parts.ctx, p, false));
    ASSERT_EQ(parts.sensorsRead.GetSize(), 4);
    // Three loops of 1000 ms, their reading delays of 4 and 240 s at 50 ms a second (241 s is no delay), the
    // thermistor and the tail.
    EXPECT_EQ(parts.rec.ScanTimeMin, 3000u + 200u + 12000u + 300u + 15u);
    EXPECT_EQ(parts.rec.ScanTimeWarning, 3000u + 200u + 12000u + 750u + 15u);
}

TEST_F(ReaderLongImageTest, VQ3740_LimitsFailWithoutAStatus)
{
    struct Case {
        const char* name;
        std::function<void(sim::SimSettingsFixture&)> set;
        int result;
    } cases[] = {
        {"firmware 10.0", [](sim::SimSettingsFixture& f) { f.firmware = 10.0; }, 1},
        {"firmware 10.01", [](sim::SimSettingsFixture& f) { f.firmware = 10.01; }, 0},
        {"board revision 255", [](sim::SimSettingsFixture& f) { f.image.U8(56, 255); }, 1},
        {"board revision 11", [](sim::SimSettingsFixture& f) { f.image.U8(56, 11); }, 0},
        {"3 pages", [](sim::SimSettingsFixture& f) { f.sensorPages = 3; }, 1},
        {"4 pages, variant 2", [](sim::SimSettingsFixture& f) { f.sensorPages = 4, f.variant = 2; }, 0},
        {"8192 memory pages", [](sim::SimSettingsFixture& f) { f.image.U16(48, 8192); }, 1},
        {"8193 memory pages", [](sim::SimSettingsFixture& f) { f.image.U16(48, 8193); }, 0},
        {"171 sensors", [](sim::SimSettingsFixture& f) { f.sensorCount = 171; }, 0},
        {"171 at most", [](sim::SimSettingsFixture& f) { f.maxSensors = 171; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parts.state = readers::CReaderState();
        sim::SimSettingsFixture f = sim::FixtureVQ3740();
        c.set(f);
        Use(f, DEVICE_VQ3740);
        EXPECT_EQ(c.result, ReadVQ3740());
        if (!c.result) {
            EXPECT_TRUE(PostsWithoutProgress().empty());
            EXPECT_TRUE(CommandsStarting("# 0").empty());
        }
    }
    EXPECT_EQ(parts.rec.MaxSensorNum, 171); // the failing value stays
}

TEST_F(ReaderLongImageTest, VQ3740_FailedChunkEndsTheChunkedReadAndTheNextReadsInChunksAgain)
{
    parts.state.m_nImageReadFailures = 2;
    Use(sim::FixtureVQ3740(), DEVICE_VQ3740);
    ASSERT_EQ(1, ReadVQ3740());
    std::vector<std::string> chunks = CommandsStarting("REB");
    ASSERT_EQ(chunks.size(), 20u);
    EXPECT_EQ(chunks.front(), "REB 0010-0060");
    EXPECT_EQ(chunks.back(), "REB 0600-0650");
    EXPECT_FLOAT_EQ(parts.rec.TiltCoeffB[7], -8.5f);

    Use(sim::FixtureVQ3740(), DEVICE_VQ3740);
    sim.InjectFault("REB 0330", sim::SimFault::BadCheckByte(), 1); // the eleventh chunk
    EXPECT_EQ(0, ReadVQ3740());
    EXPECT_TRUE(host.Posts().empty());
    EXPECT_EQ(CommandsStarting("REB").size(), 11u);
    EXPECT_EQ(parts.state.m_nImageReadFailures, 2);
    sim.ClearCommands();
    EXPECT_EQ(1, ReadVQ3740());
    EXPECT_EQ(CommandsStarting("REB").size(), 20u);
}

TEST_F(ReaderLongImageTest, BothModels_AnotherDeviceTypeGetsNoCommand)
{
    for (bool jex : {false, true}) {
        parts.rec.m_FilePrefix = L"before_";
        Use(sim::FixtureJEX5930(), DEVICE_VQ5280);
        EXPECT_EQ(0, jex ? ReadJEX() : ReadVQ3740());
        EXPECT_TRUE(sim.Commands().empty());
        EXPECT_TRUE(host.Posts().empty());
        EXPECT_EQ(parts.rec.m_FilePrefix, L"before_");
    }
}

// ---- JEX5930 ------------------------------------------------------------------------------------------------------

TEST_F(ReaderLongImageTest, JEX5930_AcousticSettingsLandInTheFirstChannelOnly)
{
    StaleSensors();
    parts.rec.LoadCellOn = 3; // an earlier logger's; this image's byte is erased
    sim::SimSettingsFixture f = sim::FixtureJEX5930();
    f.image.U8(105, 0xFF).U8(837, 0);
    Use(f, DEVICE_JEX5930);
    ASSERT_EQ(1, ReadJEX());
    const CLoggerRecord& r = parts.rec;
    EXPECT_EQ(r.JEXMask, 7u);
    EXPECT_EQ(r.LoadCellOn, 0);
    EXPECT_EQ(r.SensorMode, 1);
    EXPECT_EQ(r.SensorNumJEX, 3);
    EXPECT_EQ(r.SGtype, 2);
    EXPECT_FLOAT_EQ(r.TiltCoeffA[7], 8.0f);
    // Three acoustic channels, no radio: 3 x 1000 + 15 and 3 x 750 + 15.
    EXPECT_EQ(r.ScanTimeMin, 3015u);
    EXPECT_EQ(r.ScanTimeWarning, 2265u);
    ASSERT_EQ(parts.sensorsRead.GetSize(), 3);
    ASSERT_EQ(parts.sensorsWork.GetSize(), 3);
    EXPECT_TRUE(parts.busRead.GetSize() == 0 && parts.busWork.GetSize() == 0);
    for (const CSensorRecordList* list : {&parts.sensorsRead, &parts.sensorsWork}) {
        const CSensorRecord& first = *list->GetAt(0);
        EXPECT_EQ(first.GainJEX, 40);
        EXPECT_EQ(first.EnableJEX, 0);
        EXPECT_EQ(first.m_JexValues[0], 111);
        EXPECT_EQ(first.m_JexValues[1], 222);
        EXPECT_EQ(first.m_JexValues[2], 333);
        for (int i = 1; i < 3; ++i) {
            const CSensorRecord& s = *list->GetAt(i);
            EXPECT_EQ(s.GainJEX, 30);
            EXPECT_EQ(s.EnableJEX, 1);
            EXPECT_EQ(s.m_JexValues[0], 100000);
            EXPECT_EQ(s.m_JexValues[1], 500000);
            EXPECT_EQ(s.m_JexValues[2], 1000000);
            EXPECT_EQ(s.HysteresisJEX, 0);
        }
    }
    EXPECT_EQ(parts.sensorsWork[0]->HysteresisJEX, 164); // R = 40000
    EXPECT_EQ(parts.sensorsRead[0]->HysteresisJEX, 0);   // the read list's channel gets none
    EXPECT_EQ(host.Posts().back(), std::make_pair(59, 0));
}

TEST_F(ReaderLongImageTest, JEX5930_HysteresisNeverDividesByZero)
{
    struct Case {
        int32_t r;
        int hysteresis;
    } cases[] = {{100000, 66}, {70000, 94}, {40000, 164}, {120000, 54}, {0, 66}, {-2000, 66}};
    for (const Case& c : cases)
        EXPECT_EQ(readers::HysteresisFromResistance(c.r), c.hysteresis) << c.r;
    // Through the image, the bytes 30 F8 FF FF (-2000) and 00 00 00 00.
    for (uint32_t word : {0xFFFFF830u, 0u}) {
        sim::SimSettingsFixture f = sim::FixtureJEX5930();
        f.image.U32(962, word);
        Use(f, DEVICE_JEX5930);
        ASSERT_EQ(1, ReadJEX());
        EXPECT_EQ(parts.sensorsWork[0]->HysteresisJEX, 66) << word;
    }
}

TEST_F(ReaderLongImageTest, JEX5930_ChannelMaskLimit)
{
    struct Case {
        int word;
        DWORD mask;
    } cases[] = {{10000, 10000}, {10001, 0}, {0xFFFF, 0}};
    for (const Case& c : cases) {
        sim::SimSettingsFixture f = sim::FixtureJEX5930();
        f.image.U16(960, c.word);
        Use(f, DEVICE_JEX5930);
        ASSERT_EQ(1, ReadJEX());
        EXPECT_EQ(parts.rec.JEXMask, c.mask) << c.word;
    }
}

TEST_F(ReaderLongImageTest, JEX5930_QuietTwinReadsTheImageLikeTheOtherTwins)
{
    Use(sim::FixtureJEX5930(), DEVICE_JEX5930);
    ASSERT_EQ(1, ReadJEX());
    const std::string loud = Acoustic();
    EXPECT_FALSE(CommandsStarting("# 0").empty());

    parts.rec = CLoggerRecord();
    StaleSensors();
    Use(sim::FixtureJEX5930(), DEVICE_JEX5930);
    ASSERT_EQ(1, ReadJEX(true));
    EXPECT_EQ(Acoustic(), loud);
    EXPECT_EQ(parts.sensorsWork[0]->HysteresisJEX, 164); // from the image, no fixed resistance
    EXPECT_TRUE(host.Posts().empty());
    EXPECT_TRUE(CommandsStarting("# 0").empty());

    // A failed whole read: the quiet twin posts the failure count and nothing else.
    Use(sim::FixtureJEX5930(), DEVICE_JEX5930);
    sim.InjectFault("REB", sim::SimFault::BadCheckByte(), 1);
    EXPECT_EQ(0, ReadJEX(true));
    EXPECT_EQ(host.Posts(), (Posts{{18, 1}}));
}

TEST_F(ReaderLongImageTest, JEX5930_WithoutAFirstChannelReadsWithoutAcousticSettings)
{
    struct Case {
        const char* name;
        std::vector<SimSensorRecord> sensors;
    } cases[] = {{"null configurations only", {SimSensorRecord::NullConfig(), SimSensorRecord::NullConfig()}},
                 {"no records", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaleSensors();
        sim::SimSettingsFixture f = sim::FixtureJEX5930();
        f.sensors = c.sensors;
        Use(f, DEVICE_JEX5930);
        ASSERT_EQ(1, ReadJEX());
        EXPECT_EQ(parts.sensorsRead.GetSize(), 0);
        EXPECT_EQ(parts.sensorsWork.GetSize(), 0);
        EXPECT_EQ(parts.rec.SensorNum, 0);
        EXPECT_EQ(parts.rec.ScanTimeMin, 15u);
        // Progress is posted per record, as a share of a count that is not 0.
        for (const auto& post : host.Posts()) {
            if (post.first == 8) {
                EXPECT_TRUE(post.second >= 0 && post.second <= 100) << post.second;
            }
        }
        EXPECT_EQ(host.Posts().back(), std::make_pair(59, 0));
    }
}

TEST_F(ReaderLongImageTest, JEX5930_ChunkedReadGoesOnPastASingleFailedChunk)
{
    parts.state.m_nImageReadFailures = 2;
    Use(sim::FixtureJEX5930(), DEVICE_JEX5930);
    sim.InjectFault("REB 0330", sim::SimFault::BadCheckByte(), 1);
    ASSERT_EQ(1, ReadJEX());
    EXPECT_EQ(CommandsStarting("REB").size(), 21u); // the failed chunk is read again
    EXPECT_EQ(parts.state.m_nImageChunkFailures, 0);
    EXPECT_EQ(parts.sensorsWork[0]->HysteresisJEX, 164);
    EXPECT_EQ(host.Posts().back(), std::make_pair(59, 0));

    // Three failed chunks in a row end it without a status.
    Use(sim::FixtureJEX5930(), DEVICE_JEX5930);
    sim.InjectFault("REB 0330", sim::SimFault::BadCheckByte(), 3);
    EXPECT_EQ(0, ReadJEX());
    EXPECT_TRUE(host.Posts().empty());
}

} // namespace
