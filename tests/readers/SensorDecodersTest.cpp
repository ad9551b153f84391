// The sensor-record decoders from byte strings built by field value: limits, replacements, kinds, lists and counts.

#include <cmath>
#include <functional>
#include <limits>

#include "logger/readers/SensorDecoders.h"
#include "model/DeviceTypes.h"
#include "tests/readers/ReadersTestSupport.h"

using readers::RecordDecoder;
using sim::SimSensorRecord;

namespace {

// Feeds hand-built sensor records to the record decoders and checks what they leave behind in the
// logger parts they work on. A test sets record bytes by offset or by field, passes them with
// their length to a decoder, then reads the result code, the counters in parts.rec and the lists.
// Channel sensors land in sensorsRead and sensorsWork, bus nodes in busRead and busWork. The parts
// are shared by the calls of one test, so counts, addresses and entries accumulate and the order
// of calls matters. Tests that need exact totals for each table row build their own LoggerParts
// inside the loop.
class SensorDecodersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A record that is not taken lowers both counts by one, and a decoder fails once they
        // would fall below zero. Starting at 10 keeps that failure out of tests that are about
        // something else.
        parts.rec.m_SensorNumRead = 10;
        parts.rec.SensorNum = 10;
    }
    // Passes the record's full length; the short-record test calls the decoder directly so that it
    // can give a smaller one. The result is the decoder's own code: 1 when decoding may go on,
    // even if the record was dropped, and 0 on failure.
    int Decode(RecordDecoder d, const SimSensorRecord& r)
    {
        return d(parts.ctx, reinterpret_cast<const BYTE*>(r.bytes.data()), r.bytes.size());
    }
    // Looks at the newest entry, so a test can decode many records in a row and check each
    // straight after its call. At least one sensor must have been taken first, since an empty list
    // would give index -1.
    const CSensorRecord& Last() const { return *parts.sensorsRead.GetAt(parts.sensorsRead.GetSize() - 1); }
    const CSensorRecord& LastNode() const { return *parts.busRead.GetAt(parts.busRead.GetSize() - 1); }

    readerstest::LoggerParts parts;
};

struct KindCase {
    const char* name;
    RecordDecoder decoder;
    int kindByte;
    int expectedKind; ///< final kind of a taken sensor; 0: not taken
    bool nullConfig;  ///< counted as a null configuration (else, when not taken, dropped)
};

// Each row ends in one of three ways: taken, counted as a null configuration, or dropped. The same
// kind byte can end differently by decoder: 7 becomes VW in the VW decoder but is dropped by the
// VQ3930 one.
TEST_F(SensorDecodersTest, KindByte_TakenCountedOrDropped_Table)
{
    const KindCase cases[] = {
        {"VW kind 0 becomes VW", readers::DecodeVWSensor, 0, SENSOR_VW, false},
        {"VW kind 7 becomes VW", readers::DecodeVWSensor, 7, SENSOR_VW, false},
        {"VW thermistor", readers::DecodeVWSensor, 2, SENSOR_THERMISTOR, false},
        {"VW linear potentiometer", readers::DecodeVWSensor, 11, SENSOR_LP_VQ3930, false},
        {"VW kind 3 dropped", readers::DecodeVWSensor, 3, 0, false},
        {"VW null", readers::DecodeVWSensor, 8, 0, true},
        {"VQ3460 kind 0 becomes VW", readers::DecodeVQ3460Sensor, 0, SENSOR_VW, false},
        {"VQ3460 kind 9 becomes VW", readers::DecodeVQ3460Sensor, 9, SENSOR_VW, false},
        {"VQ3460 kind 4 dropped", readers::DecodeVQ3460Sensor, 4, 0, false},
        {"VQ3930 kind 0 becomes LP", readers::DecodeVQ3930Sensor, 0, SENSOR_LP_VQ3930, false},
        {"VQ3930 kind 7 dropped", readers::DecodeVQ3930Sensor, 7, 0, false},
        {"VQ3930 kind 1 dropped", readers::DecodeVQ3930Sensor, 1, 0, false},
        {"tilt kind 9 null", readers::DecodeTiltSensor, 9, 0, true},
        {"tilt kind 12 becomes tilt", readers::DecodeTiltSensor, 12, SENSOR_TILT, false},
        {"ZELK kind 2 becomes LP", readers::DecodeZELKSensor, 2, SENSOR_LP_ZELK, false},
        {"4-20 kind 3 becomes 4-20", readers::Decode420Sensor, 3, SENSOR_CURRENT_LOOP, false},
        {"4-20 thermistor", readers::Decode420Sensor, 2, SENSOR_THERMISTOR, false},
        {"4-20 kind 8 null", readers::Decode420Sensor, 8, 0, true},
        {"strain kind 12 becomes strain", readers::DecodeStrainSensor, 12, SENSOR_STRAIN, false},
        {"acoustic kind 15 becomes acoustic", readers::DecodeAcousticSensor, 15, SENSOR_ACOUSTIC, false},
        {"acoustic null", readers::DecodeAcousticSensor, 8, 0, true},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh parts for each row, because the checks below expect exact totals: one sensor or
        // none, and a count of 5 or 4.
        readerstest::LoggerParts p;
        p.rec.m_SensorNumRead = p.rec.SensorNum = 5;
        SimSensorRecord r(c.kindByte);
        // The result is 1 in every row, so a dropped or null record does not stop the reading of
        // the ones after it.
        EXPECT_EQ(1, c.decoder(p.ctx, reinterpret_cast<const BYTE*>(r.bytes.data()), r.bytes.size()));
        const bool taken = c.expectedKind != 0;
        // An assertion that ends the test on a mismatch, as the element checks below would
        // otherwise index an empty list.
        ASSERT_EQ(taken ? 1 : 0, p.sensorsRead.GetSize());
        EXPECT_EQ(taken ? 1 : 0, p.sensorsWork.GetSize());
        if (taken) {
            EXPECT_EQ(c.expectedKind, p.sensorsRead[0]->SensorType);
            EXPECT_EQ(c.expectedKind, p.sensorsWork[0]->SensorType);
            // The two lists must hold separate objects; with a shared one, an edit to the working
            // configuration would also change the configuration as read.
            EXPECT_NE(p.sensorsRead[0], p.sensorsWork[0]);
            EXPECT_EQ(1, p.sensorsRead[0]->m_SerialUnconfirmed); // read configurations keep ConfigChanged 1
            EXPECT_EQ(1, p.sensorsWork[0]->m_SerialUnconfirmed);
        }
        EXPECT_EQ(c.nullConfig ? 1 : 0, p.rec.NullConfigNum);
        // The counts start as the number of sensors announced and are corrected downwards: a taken
        // sensor leaves 5, a null or dropped one makes it 4.
        EXPECT_EQ(taken ? 5 : 4, p.rec.m_SensorNumRead);
        EXPECT_EQ(taken ? 5 : 4, p.rec.SensorNum);
    }
}

TEST_F(SensorDecodersTest, VW_FieldsAndLimits)
{
    SimSensorRecord r = SimSensorRecord::VW("Pile 1", 0.0123f, 2);
    r.F32(8, 2e7f).F32(22, std::numeric_limits<float>::quiet_NaN()).F32(26, -std::numeric_limits<float>::infinity());
    // Each byte is set to a value the decoder refuses: units 10 gives 0, thermistor type 11 gives
    // 0, linked channel 46 gives -1 and group tag 5 gives 0.
    r.U8(31, 10).U8(62, 11).U8(63, 46).U8(82, 5).EnableEng(0);
    ASSERT_EQ(1, Decode(readers::DecodeVWSensor, r));
    const CSensorRecord& s = Last();
    EXPECT_EQ(s.SensorLabel, L"Pile 1");
    EXPECT_FLOAT_EQ(s.m_Calibration.LinearCal, 0.0123f);
    EXPECT_EQ(s.m_Calibration.PolyC, 0.0f);       // 2e7 out of range
    EXPECT_EQ(s.m_Calibration.TempCal, 0.0f);     // NaN counts as out of range
    EXPECT_EQ(s.m_Calibration.TempInitial, 0.0f); // so does an infinity
    EXPECT_EQ(s.m_Calibration.UnitsType, 0);
    EXPECT_EQ(s.ThermType, 0);
    EXPECT_EQ(s.LinkedChannel, -1);
    EXPECT_EQ(s.LCtag, 0);
    EXPECT_EQ(s.SensorNumber, 2);
    EXPECT_EQ(s.m_CurrentSweep.TimeOut, 0x1F4); // the kind byte is the time-out's high byte
    EXPECT_DOUBLE_EQ(s.vwFreq1Sq, 1440.0);
    EXPECT_DOUBLE_EQ(s.vwFreq2Sq, 12602.5);
    EXPECT_EQ(s.EngUnitsOutput, 0);
    EXPECT_EQ(s.DisplayFormat, 0x42);
    // 0x42 is binary 0100 0010: the top two bits give mode 1 and the low bits give 2 digits.
    // DisplayFormat itself keeps the raw byte.
    EXPECT_EQ(s.m_LoggerDisplayMode, 1); // firmware 3.12: bits 6-7
    EXPECT_EQ(s.m_LoggerDisplayDigits, 2);
}

// A label ends at a zero byte or at 0x7F, and one that fills all 16 bytes needs no terminator. The
// first case passes an explicit length, since its leading zero would otherwise make an empty
// string; the third splits its literal so that C and D are not read as part of the hex escape.
TEST_F(SensorDecodersTest, Labels_Table)
{
    struct Case {
        std::string bytes;
        const wchar_t* label;
    } cases[] = {
        {std::string("\0ABC", 4), L""},
        {"ABCDE\0", L"ABCDE"},
        {"AB\x7F"
         "CD",
         L"AB"},
        {"0123456789ABCDEF", L"0123456789ABCDEF"},
    };
    for (const Case& c : cases) {
        readerstest::LoggerParts p;
        p.rec.m_SensorNumRead = p.rec.SensorNum = 5;
        SimSensorRecord r(1);
        // Writes the label from byte 64 on and leaves the rest of the record as built. Sixteen
        // characters fill bytes 64 to 79.
        for (size_t i = 0; i < c.bytes.size(); ++i)
            r.U8(64 + static_cast<int>(i), static_cast<unsigned char>(c.bytes[i]));
        readers::DecodeVWSensor(p.ctx, reinterpret_cast<const BYTE*>(r.bytes.data()), r.bytes.size());
        ASSERT_EQ(1, p.sensorsRead.GetSize());
        EXPECT_EQ(p.sensorsRead[0]->SensorLabel, c.label);
    }
}

// A channel out of range is replaced by the number of sensors already in the list, taken before
// the new one is added.
TEST_F(SensorDecodersTest, ChannelReplacedByCountOfSensorsRead)
{
    for (int i = 0; i < 3; ++i)
        Decode(readers::DecodeVWSensor, SimSensorRecord::VW("A", 1.0f, i));
    // Three sensors are in the list, so the refused channel 46 becomes 3.
    Decode(readers::DecodeVWSensor, SimSensorRecord::VW("B", 1.0f, 46));
    EXPECT_EQ(Last().SensorNumber, 3);
    // The limit depends on the decoder: VQ3930 refuses 19, which becomes 4 after four sensors, but
    // keeps 18.
    Decode(readers::DecodeVQ3930Sensor, SimSensorRecord(11).Channel(19));
    EXPECT_EQ(Last().SensorNumber, 4);
    Decode(readers::DecodeVQ3930Sensor, SimSensorRecord(11).Channel(18));
    EXPECT_EQ(Last().SensorNumber, 18);
}

TEST_F(SensorDecodersTest, VWLinearPotentiometer_RangeOnlyWithVariant)
{
    // The same bytes are decoded twice, and only m_Variant differs. Without it the range in the
    // record is ignored and the readings stay at 0 and 1; with it the upper reading 50 and upper
    // engineering value 60 come through.
    SimSensorRecord r(11);
    r.F32(0, 5.0f).F32(4, 50.0f).F32(8, 1.0f).F32(44, 60.0f);
    Decode(readers::DecodeVWSensor, r);
    const CCalibrationRecord& plain = Last().m_Calibration;
    EXPECT_EQ(plain.LowerReading, 0.0f);
    EXPECT_EQ(plain.UpperReading, 1.0f);
    EXPECT_EQ(plain.PolyA, -1.0f);
    EXPECT_EQ(plain.PolyD, 0.0f);
    EXPECT_EQ(Last().EngUnitsOutput, 1); // EnableEng is set for a linear potentiometer
    parts.rec.m_Variant = 1;
    Decode(readers::DecodeVWSensor, r);
    EXPECT_EQ(Last().m_Calibration.UpperReading, 50.0f);
    EXPECT_EQ(Last().m_Calibration.UpperEngUnits, 60.0f);
}

// Whether a tag survives depends on the decoder: 5 is kept by VQ3460 but becomes 0 in the VW
// decoder, and the 4-20 decoder gives 0 for a tag of 4.
TEST_F(SensorDecodersTest, GroupTags_VQ3460KeepsUpToNine)
{
    Decode(readers::DecodeVQ3460Sensor, SimSensorRecord(1).LCtag(5));
    EXPECT_EQ(Last().LCtag, 5);
    Decode(readers::DecodeVWSensor, SimSensorRecord(1).LCtag(5));
    EXPECT_EQ(Last().LCtag, 0);
    Decode(readers::Decode420Sensor, SimSensorRecord(4).LCtag(4));
    EXPECT_EQ(Last().LCtag, 0);
}

TEST_F(SensorDecodersTest, SensorCountBelowZero_SetsZeroAndFails)
{
    // With no sensors left to subtract from, dropping the kind 5 record would take the counts to
    // -1. The decoder puts them back to 0 and returns 0, unlike an ordinary drop, which returns 1.
    parts.rec.m_SensorNumRead = parts.rec.SensorNum = 0;
    EXPECT_EQ(0, Decode(readers::DecodeVWSensor, SimSensorRecord(5)));
    EXPECT_EQ(0, parts.rec.m_SensorNumRead);
    EXPECT_EQ(0, parts.rec.SensorNum);
    EXPECT_EQ(0, Decode(readers::DecodeStrainSensor, SimSensorRecord::NullConfig()));
    // The null configuration is counted even though the call fails.
    EXPECT_EQ(1, parts.rec.NullConfigNum);
}

TEST_F(SensorDecodersTest, LinearFamilies_Replacements)
{
    SimSensorRecord r(10);
    // Calibration values beyond the limits get this family's own defaults (-50, 75 and 150), not
    // the 0 used for the VW polynomial and temperature values. Units type 7 becomes 1, while input
    // units 7 are kept.
    r.F32(12, 2e7f).F32(16, -2e7f).F32(44, 1e8f).U8(31, 7).U8(32, 7).EnableEng(1);
    Decode(readers::DecodeZELKSensor, r);
    EXPECT_EQ(Last().m_Calibration.LinearCal, -50.0f);
    EXPECT_EQ(Last().m_Calibration.LinearZero, 75.0f);
    EXPECT_EQ(Last().m_Calibration.UpperEngUnits, 150.0f);
    EXPECT_EQ(Last().m_Calibration.UnitsType, 1);
    EXPECT_EQ(Last().m_Calibration.UnitsInput, 7);
    EXPECT_EQ(Last().EngUnitsOutput, 1);
    // Kind and EnableEng change r itself, so the strain and acoustic calls still see the
    // out-of-range values set above.
    Decode(readers::DecodeStrainSensor, r.Kind(15).EnableEng(0));
    EXPECT_EQ(Last().m_Calibration.LinearCal, -50.0f);
    EXPECT_EQ(Last().EngUnitsOutput, 0);
    Decode(readers::DecodeAcousticSensor, r.Kind(24).EnableEng(1));
    // The record asks for engineering units, but an acoustic channel keeps them off.
    EXPECT_EQ(Last().EngUnitsOutput, 0);
    EXPECT_EQ(Last().m_Calibration.LinearCal, -1.0f); // not read for an acoustic channel

    SimSensorRecord t(7);
    t.U8(32, 5).Channel(3).F32(12, 2.0f);
    Decode(readers::DecodeTiltSensor, t);
    EXPECT_EQ(Last().m_Calibration.UnitsInput, 2);
    EXPECT_EQ(Last().SensorNumber, 3); // three sensors were read before it
    EXPECT_EQ(Last().EngUnitsOutput, 0);

    SimSensorRecord m(4);
    // Both readings are out of range and fall back to 4 and 20, the ends of a 4-20 mA loop; the
    // upper engineering value falls back to 1.
    m.F32(0, 3e7f).F32(4, -3e7f).F32(44, 5e7f).EnableEng(1);
    Decode(readers::Decode420Sensor, m);
    EXPECT_EQ(Last().m_Calibration.LowerReading, 4.0f);
    EXPECT_EQ(Last().m_Calibration.UpperReading, 20.0f);
    EXPECT_EQ(Last().m_Calibration.UpperEngUnits, 1.0f);
    EXPECT_EQ(Last().m_Calibration.PolyD, 5e7f); // the same bytes, untested
    EXPECT_EQ(Last().EngUnitsOutput, 1);
}

TEST_F(SensorDecodersTest, DisplayFormat_LayoutByFirmware)
{
    // As the logger sends it, 3.03 is a single-precision value below the double 3.03: the older layout.
    struct Case {
        float firmware;
        int byte, digits, mode;
    } cases[] = {
        {3.02f, 0x62, 2, 3}, {3.03f, 0x62, 2, 3}, {3.03f, 0x22, 2, 1}, {3.03f, 67, 3, 2},
        {3.04f, 0x62, 2, 1}, {3.04f, 0x42, 2, 1}, {3.04f, 131, 3, 2},
    };
    // The older layout takes the mode from bits 5-6, the newer from bits 6-7. So 0x62, binary 0110
    // 0010, gives mode 3 up to 3.03 and mode 1 from 3.04, with 2 digits either way.
    for (const Case& c : cases) {
        parts.rec.Firmware = c.firmware;
        Decode(readers::DecodeVWSensor, SimSensorRecord(1).DisplayFormat(c.byte));
        EXPECT_EQ(Last().DisplayFormat, c.byte) << c.firmware << " " << c.byte;
        EXPECT_EQ(Last().m_LoggerDisplayDigits, c.digits) << c.firmware << " " << c.byte;
        EXPECT_EQ(Last().m_LoggerDisplayMode, c.mode) << c.firmware << " " << c.byte;
    }
    parts.rec.Firmware = 3.0f;
    // 0xC5 is binary 1100 0101, which would give mode 2 in the older layout that firmware 3.0
    // selects for a VW sensor; the expected 3 can only come from bits 6-7.
    Decode(readers::DecodeModBusNode, SimSensorRecord(20).DisplayFormat(0xC5));
    EXPECT_EQ(LastNode().m_LoggerDisplayMode, 3); // Modbus nodes: the new layout whatever the firmware
}

TEST_F(SensorDecodersTest, ShortRecord_NeverReadsPastIt)
{
    SimSensorRecord r = SimSensorRecord::VW("Label", 2.0f, 1);
    // Only 40 bytes lie inside the page: the kind byte, label and format are not there and read as 0.
    ASSERT_EQ(1, readers::DecodeVWSensor(parts.ctx, reinterpret_cast<const BYTE*>(r.bytes.data()), 40));
    // The missing kind byte reads as 0, and the VW decoder turns kind 0 into VW, so a cut-off
    // record is still taken.
    EXPECT_EQ(Last().SensorType, SENSOR_VW);
    EXPECT_FLOAT_EQ(Last().m_Calibration.LinearCal, 2.0f);
    EXPECT_EQ(Last().SensorLabel, L"");
    EXPECT_EQ(Last().m_CurrentSweep.vwFreq1, 0);
}

// ---- Bus nodes ----------------------------------------------------------------------------------------------

TEST_F(SensorDecodersTest, TiltNode_ThreeRecordsOneDevice)
{
    // Starts below the node's serial of 77, so the checks can see the highest address being
    // raised.
    parts.rec.VQBusCurrHighestAddress = 5;
    for (int kind : {12, 13, 14})
        EXPECT_EQ(1, Decode(readers::DecodeTiltNode, SimSensorRecord(kind).U16(53, 77).U8(90, 3)));
    EXPECT_EQ(3, parts.busRead.GetSize());
    EXPECT_EQ(3, parts.busWork.GetSize());
    // The records of kinds 12, 13 and 14 each add a list entry, but together they count as one
    // device with one index entry and one text.
    EXPECT_EQ(1, parts.rec.m_BusNodeCount);
    EXPECT_EQ(1, parts.rec.m_ModbusNodeCount);
    EXPECT_EQ(0, parts.busIndex[0]);
    ASSERT_EQ(1, parts.busTexts.GetSize());
    EXPECT_EQ(parts.busTexts[0], L"77");
    EXPECT_EQ(77, parts.rec.VQBusCurrHighestAddress);
    EXPECT_EQ(0, parts.busRead[0]->m_SerialUnconfirmed); // read nodes are not changed on the handheld
    EXPECT_EQ(0, parts.busWork[0]->m_SerialUnconfirmed);
    EXPECT_EQ(1, parts.busRead[2]->EngUnitsOutput); // the temperature record
    EXPECT_EQ(3, parts.busRead[0]->ConfigOptions);
    // The same option value 3 now gives 2. The flag is read at each decode, so nodes already in
    // the list keep their 3.
    parts.rec.ScanRetryPending = 1;
    Decode(readers::DecodeTiltNode, SimSensorRecord(13).U8(90, 3));
    EXPECT_EQ(2, LastNode().ConfigOptions); // bit 0 cleared while a scan retry is pending
}

TEST_F(SensorDecodersTest, TiltNode_SensorsPerNodeFromConfiguration)
{
    struct Case {
        int config, vq3690, vq3810;
    } cases[] = {{13, 2, 0}, {23, 3, 0}, {5, 0, 0}, {12, 1, 0}};
    // The configuration number decides the count for the VQ3690 node: 12 gives 1, 13 gives 2, 23
    // gives 3, and 5 gives 0. For the VQ3810 node the same numbers all give 0.
    for (const Case& c : cases) {
        Decode(readers::DecodeTiltNode, SimSensorRecord(12).U8(55, 0).U16(56, c.config));
        EXPECT_EQ(c.vq3690, LastNode().NodeSensorNum) << c.config;
        Decode(readers::DecodeTiltNodeVQ3810, SimSensorRecord(12).U8(55, 0).U16(56, c.config));
        EXPECT_EQ(c.vq3810, LastNode().NodeSensorNum) << c.config;
    }
}

TEST_F(SensorDecodersTest, ThermarrayAndPressure_AddressesAndPosition)
{
    struct Case {
        float position, expected;
    } cases[] = {{1000.0f, 1000.0f}, {1000.5f, -1.0f}, {-0.1f, -1.0f}, {std::nanf(""), -1.0f}};
    for (const Case& c : cases) {
        // The address takes two bytes, low byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300. A
        // position of exactly 1000 is kept; one above it, a negative one or a NaN becomes -1.
        Decode(readers::DecodeThermarrayNode, SimSensorRecord(17).U8(49, 0x2C).U8(50, 0x01).F32(86, c.position));
        EXPECT_EQ(LastNode().SensorPosition, c.expected);
    }
    EXPECT_EQ(LastNode().SensorSerial, 300);
    EXPECT_EQ(parts.rec.VQBusCurrHighestAddress, 300);
    Decode(readers::DecodePressureNode, SimSensorRecord(18).U8(49, 0x2C).U8(50, 0x01).U8(63, 46));
    EXPECT_EQ(LastNode().SensorSerial, 44); // one address byte
    EXPECT_EQ(LastNode().LinkedChannel, -1);
    EXPECT_EQ(LastNode().m_Calibration.UnitsInput, 1);
    // Four thermarray records and one pressure record make five devices: repeating address 300
    // does not merge them.
    EXPECT_EQ(parts.rec.m_BusNodeCount, 5);
}

TEST_F(SensorDecodersTest, ModBus_TimeCodesUnitsAndRegistration)
{
    struct Case {
        int code;
        float seconds;
    } cases[] = {{100, 1.0f}, {150, 6.0f}, {200, 11.0f}, {201, 12.0f}, {249, 60.0f}, {255, 1.0f}};
    // Codes 100 to 200 count tenths of a second above 1 s: 150 gives 1 + 50 / 10 = 6. Above 200
    // they are whole seconds, code minus 189: 201 gives 12 and 249 gives 60. Code 255 falls back
    // to 1 s.
    for (const Case& c : cases) {
        EXPECT_EQ(1, Decode(readers::DecodeModBusNode, SimSensorRecord(20).U8(57, c.code).U8(49, 9).U8(31, 7)));
        EXPECT_FLOAT_EQ(LastNode().ModBusTimeout, c.seconds) << c.code;
    }
    EXPECT_EQ(LastNode().m_Calibration.UnitsType, 1);
    // Each of the six records registers address 9 again, and in the Modbus list only; the list of
    // the other bus devices stays empty.
    EXPECT_EQ(parts.modBusTexts.GetSize(), 6);
    EXPECT_EQ(parts.modBusTexts[0], L"9");
    EXPECT_EQ(parts.rec.ModBusCurrHighestAddress, 9);
    EXPECT_EQ(parts.busTexts.GetSize(), 0);
    // Units type 7, replaced by 1 for a Modbus node, is valid for a tilt node and kept.
    Decode(readers::DecodeTiltNode, SimSensorRecord(12).U8(31, 7));
    EXPECT_EQ(LastNode().m_Calibration.UnitsType, 7);
}

TEST_F(SensorDecodersTest, CustomNode_EncodingZeroMakesNothing)
{
    // An encoding of 0 in byte 52 returns 0 and adds no entry, yet no counter is negative here, so
    // a 0 result does not by itself mean a bad sensor count.
    EXPECT_EQ(0, Decode(readers::DecodeCustomNode, SimSensorRecord(19).U8(52, 0)));
    EXPECT_EQ(0, parts.busRead.GetSize());
    EXPECT_EQ(1, Decode(readers::DecodeCustomNode, SimSensorRecord(19).U8(52, 2).U8(51, 3)));
    EXPECT_EQ(LastNode().CustomSensorType, 3);
    EXPECT_EQ(parts.rec.m_BusNodeCount, 0); // a custom node is no device of its own
}

TEST_F(SensorDecodersTest, DeviceIndexFull_FurtherDevicesNotRegistered)
{
    // With the device count at its limit the node is still decoded and listed, but it gets no text
    // and the count does not pass the size of the index.
    parts.rec.m_BusNodeCount = readers::kBusDeviceIndexSize;
    EXPECT_EQ(1, Decode(readers::DecodeThermarrayNode, SimSensorRecord(17).U16(49, 12)));
    EXPECT_EQ(1, parts.busRead.GetSize());
    EXPECT_EQ(readers::kBusDeviceIndexSize, parts.rec.m_BusNodeCount);
    EXPECT_EQ(0, parts.busTexts.GetSize());
}

TEST_F(SensorDecodersTest, BusCountNegative_ResetsCountersAndFails)
{
    // A negative count read from the logger clears both bus counters, even the 4 in SensorNumIPI,
    // and no device is registered.
    parts.rec.m_SensorNumIPIRead = -1;
    parts.rec.SensorNumIPI = 4;
    EXPECT_EQ(0, Decode(readers::DecodeTiltNode, SimSensorRecord(12)));
    EXPECT_EQ(0, parts.rec.m_SensorNumIPIRead);
    EXPECT_EQ(0, parts.rec.SensorNumIPI);
    EXPECT_EQ(0, parts.rec.m_BusNodeCount);
    // Set again because the failed call above reset it to 0; otherwise the Modbus call would not
    // meet a negative count.
    parts.rec.m_SensorNumIPIRead = -1;
    EXPECT_EQ(1, Decode(readers::DecodeModBusNode, SimSensorRecord(20))); // Modbus nodes do not test it
}

} // namespace
