// The time base, the packed value decoders and the record decoder, from byte strings (short and hostile ones too).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "logger/Logger.h"
#include "logger/download/PackedRecordDecoder.h"
#include "model/DeviceTypes.h"

namespace {

// Takes ints so that computed bytes such as int(bits >> 24) fit in the braces, where a BYTE list
// would refuse them as narrowing. The cast keeps the low eight bits of each.
std::vector<BYTE> Bytes(std::initializer_list<int> list)
{
    std::vector<BYTE> v;
    for (int b : list) {
        v.push_back(static_cast<BYTE>(b));
    }
    return v;
}

// The year counts from 2000, so 4 means 2004. Nothing is checked here, which lets the tests build
// dates with day 0 or month 0; a value above 255 would wrap in its BYTE.
LoggerDateTime Date(int y, int mo, int d, int h, int mi, int s)
{
    LoggerDateTime t;
    t.year = static_cast<BYTE>(y);
    t.month = static_cast<BYTE>(mo);
    t.day = static_cast<BYTE>(d);
    t.hour = static_cast<BYTE>(h);
    t.minute = static_cast<BYTE>(mi);
    t.second = static_cast<BYTE>(s);
    return t;
}

std::string Text(const CString& s)
{
    return s.ToUtf8();
}

} // namespace

// Seconds count from 2000/01/01 00:00:00. The leap day case: 1461 days to 2004/01/01 plus 59 to
// February 29 make 1520 days, times 86400 is 131328000, and 43200 for noon gives 131371200. The
// last case is the largest 32-bit signed int.
TEST(TimeBase, SecondsAndCalendarAreInverses)
{
    CPackedRecordDecoder d;
    struct Case {
        int seconds;
        LoggerDateTime date;
        const char* text;
    } cases[] = {
        {0, Date(0, 1, 1, 0, 0, 0), "2000/01/01 00:00:00"},
        {86400 * 366, Date(1, 1, 1, 0, 0, 0), "2001/01/01 00:00:00"}, // 2000 is a leap year
        {131371200, Date(4, 2, 29, 12, 0, 0), "2004/02/29 12:00:00"},
        {2147483647, Date(68, 1, 19, 3, 14, 7), "2068/01/19 03:14:07"},
    };
    for (const Case& c : cases) {
        LoggerDateTime out;
        d.SecondsToDateTime(c.seconds, &out);
        // Compares the whole structure, so a byte outside the six fields that Date sets would
        // count as well.
        EXPECT_EQ(0, std::memcmp(&out, &c.date, sizeof out)) << c.text;
        EXPECT_EQ(static_cast<DWORD>(c.seconds), d.DateTimeToSeconds(&c.date)) << c.text;
        CString s;
        EXPECT_EQ(c.text, Text(d.FormatDateTime(s, 1, &out)));
    }
    // Day 0 counts as day 1, month 0 as month 1.
    const LoggerDateTime day0 = Date(5, 3, 0, 0, 0, 0), day1 = Date(5, 3, 1, 0, 0, 0);
    EXPECT_EQ(d.DateTimeToSeconds(&day1), d.DateTimeToSeconds(&day0));
    const LoggerDateTime month0 = Date(5, 0, 1, 0, 0, 0), month1 = Date(5, 1, 1, 0, 0, 0);
    EXPECT_EQ(d.DateTimeToSeconds(&month1), d.DateTimeToSeconds(&month0));
}

// Style 8 differs from style 1 by the comma between date and time. Style 2 and a null date both
// give the fallback text, recognisable by its unpadded 0:0:0.
TEST(TimeBase, FormatStylesAndDayOfWeek)
{
    CPackedRecordDecoder d;
    CString s;
    const LoggerDateTime t = Date(5, 6, 15, 8, 30, 0);
    EXPECT_EQ("2005/06/15 08:30:00", Text(d.FormatDateTime(s, 1, &t)));
    EXPECT_EQ("2005/06/15,08:30:00", Text(d.FormatDateTime(s, 8, &t)));
    EXPECT_EQ("2000/01/01 0:0:0", Text(d.FormatDateTime(s, 2, &t)));
    EXPECT_EQ("2000/01/01 0:0:0", Text(d.FormatDateTime(s, 1, nullptr)));
    const LoggerDateTime y100 = Date(100, 1, 1, 0, 0, 0);
    // The year is written as "20" followed by at least two digits, so year 100 gives 20100 and not
    // 2100.
    EXPECT_EQ("20100/01/01 00:00:00", Text(d.FormatDateTime(s, 1, &y100)));
    const LoggerDateTime sat = Date(0, 1, 1, 0, 0, 0), sun = Date(0, 1, 2, 0, 0, 0);
    // Days run from 1 for Sunday to 7 for Saturday; 2000/01/01 was a Saturday.
    EXPECT_EQ(7, d.DayOfWeek(&sat));
    EXPECT_EQ(1, d.DayOfWeek(&sun));
}

// Values are three bytes, low byte first, the third carrying the type and, in several types, the
// top bits of the number. With third byte 0x00 the count is in hundredths: 0x10, 0x27 is 0x2710 =
// 10000, giving 100.0. Third bytes from 0xC0 to 0xCF depend on the bus kind as well: on bus 6 they
// hold a short float, where e = 4 gives 2.0 and e = 0 gives 0.125, while on bus 1 the bytes 0x10,
// 0x00, 0xC0 are simply 16.
TEST(ValueDecoder, ValuesByTypeByte)
{
    struct Case {
        std::vector<BYTE> bytes;
        int busKind;
        // Compared exactly below, so the computed expectations round to float at the same steps as
        // the decoder.
        float expected;
        // Not the sign of the result: 0xE8 decodes to -1.0 with 0 here, while the negative 16-bit
        // counts under 0x89, 0x8E and 0x8F give 1.
        int negative;
    } cases[] = {
        {Bytes({0xFF, 0xFF, 0x7F}), 3, 83886.07f, 0},
        {Bytes({0x10, 0x27, 0x00}), 3, 100.0f, 0},
        {Bytes({0x00, 0x00, 0xE8}), 3, -1.0f, 0},       // raw20 0x80000
        {Bytes({0xFF, 0xFF, 0xE7}), 3, 0.99999809f, 0}, // raw20 0x7FFFF
        {Bytes({0x00, 0x00, 0xB8}), 3, -8388608.0f, 0},
        {Bytes({0xFF, 0xFF, 0x8F}), 3,
         static_cast<float>(static_cast<float>(static_cast<float>(-2.048 / 32767.0) / 83.0) * 1000.0), 1},
        {Bytes({0xFF, 0xFF, 0x8E}), 3, static_cast<float>(-100.0 / 32767.0), 1},
        {Bytes({0xC8, 0x00, 0x8C}), 3, 1.0f, 0},
        {Bytes({0x0A, 0x00, 0x89}), 3, 10.0f, 0},
        {Bytes({0xFF, 0xFF, 0x89}), 3, -1.0f, 1},
        {Bytes({0x12, 0x34, 0x85}), 3, 0.0f, 0},
        {Bytes({0x12, 0x34, 0xD7}), 3, 0.0f, 0},
        {Bytes({0x00, 0x00, 0xC4}), 6, 2.0f, 0}, // short float, e = 4
        {Bytes({0x00, 0x00, 0xC0}), 6, 0.125f, 0},
        {Bytes({0xFF, 0xFF, 0xC7}), 6, INFINITY, 0},
        {Bytes({0xFF, 0xFF, 0xCF}), 6, -INFINITY, 0},
        {Bytes({0x10, 0x00, 0xC0}), 1, 16.0f, 0},
        {Bytes({0x00, 0x00, 0xC8}), 2, -524288.0f, 0},
        {Bytes({0x04, 0x00, 0xC0}), 3, static_cast<float>(4 * 0.00025), 0},
    };
    for (const Case& c : cases) {
        CPackedRecordDecoder d;
        d.m_nBusKind = static_cast<BYTE>(c.busKind);
        // Preset to 1 so that the cases expecting 0 prove that DecodeValue clears the flag and
        // does not merely leave it alone.
        d.m_bNegative = 1;
        const float v = d.DecodeValue(c.bytes.data());
        EXPECT_EQ(c.expected, v) << std::hex << int(c.bytes[2]) << " " << int(c.bytes[1]) << " " << int(c.bytes[0]);
        EXPECT_EQ(c.negative, d.m_bNegative) << std::hex << int(c.bytes[2]);
    }
}

// Each calibration pair is offset, then gain. The base is about 0x100000 * 2.98e-7 / 5 * 1000 =
// 62.5, so calA gives 62.5 * 2 + 1 = 126 and, with m_bOddChannel set, calB gives 62.5 * 1 - 1 =
// 61.5.
TEST(ValueDecoder, BridgeAlternatesCalibrationAndZeroGainIsNotANumber)
{
    CPackedRecordDecoder d;
    const float calA[2] = {1.0f, 2.0f}, calB[2] = {-1.0f, 1.0f};
    d.m_pCalA = calA;
    d.m_pCalB = calB;
    d.m_fAdcGain = 1.0f;
    const std::vector<BYTE> v = Bytes({0x00, 0x00, 0x91}); // s24 = 0x100000
    const float base = static_cast<float>(static_cast<float>(0x100000 * 2.9802325e-7) / 5.0 * 1000.0);
    EXPECT_EQ(base * 2.0f + 1.0f, d.DecodeValue(v.data()));
    d.m_bOddChannel = 1;
    EXPECT_EQ(base * 1.0f - 1.0f, d.DecodeValue(v.data()));
    d.m_fAdcGain = 0.0f;
    // Infinity passes this check as well as NaN.
    EXPECT_FALSE(std::isfinite(d.DecodeValue(v.data())));
}

TEST(ValueDecoder, MultiValueHeaderAnnouncesItsRun)
{
    CPackedRecordDecoder d;
    // b1 = 10: a run of floor((9 * 3 + 1) / 4) - 1 = 6 values; its bytes 5 4 3 0 are a float of its own.
    const float one = 1.0f;
    DWORD bits;
    // Copies the bit pattern of 1.0f, 0x3F800000, whose low byte goes to byte 0 of the header and
    // the other three to bytes 3 to 5, around the count and the type byte.
    std::memcpy(&bits, &one, 4);
    const std::vector<BYTE> h =
        Bytes({int(bits & 0xFF), 10, 0x8A, int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF), int(bits >> 24)});
    EXPECT_EQ(1.0f, d.DecodeValue(h.data()));
    EXPECT_EQ(6, d.m_nMultiCount);
    EXPECT_EQ(8, d.m_nMultiBytes);
    // The header takes six bytes, not the three of a single value, because its float lies in it.
    EXPECT_EQ(6, d.m_nValueStep);
    const std::vector<BYTE> f = Bytes({0x00, 0x00, 0x20, 0x41}); // 10.0f
    EXPECT_EQ(10.0f, d.DecodeMultiValue(f.data()));
    // Once the run is being read, the step covers all of it: six floats of four bytes.
    EXPECT_EQ(24, d.m_nValueStep);
}

// The coarse battery code sits in the first byte from bit 3 up, the fine code in the second from
// bit 4 up, hence the shifts in the arguments.
TEST(ValueDecoder, BatteryTemperatureAndRadioCodes)
{
    CPackedRecordDecoder d;
    EXPECT_FLOAT_EQ(3.65f, d.DecodeBatteryEarly(0x78, 1));
    EXPECT_FLOAT_EQ(2.0f, d.DecodeBatteryEarly(0x78, 0));
    EXPECT_FLOAT_EQ(2.9f, d.DecodeBatteryEarly(0x00, 1));
    EXPECT_FLOAT_EQ(2.0f, d.DecodeBatteryLithium(0x78, 0));
    EXPECT_FLOAT_EQ(2.0f, d.DecodeBatteryAA(0x78, 0));
    // Inside the range the fine code adds eighths of the step plus half an eighth.
    EXPECT_FLOAT_EQ(static_cast<float>(static_cast<float>(3.2f + 0.00625 * 2) + 0.003125),
                    d.DecodeBatteryLithium(6 << 3, 2 << 4));
    // Coarse code 0 counts down from 2.95 in steps of 0.07, less half a step: 2.95 - 0.21 - 0.035
    // = 2.705.
    EXPECT_FLOAT_EQ(static_cast<float>(static_cast<float>(2.95 - 0.07 * 3) - 0.035), d.DecodeBatteryLithium(0, 3 << 4));
    // Coarse code 14 counts up by whole steps of 0.05 plus half a step: 4.6 + 0.05 + 0.025 =
    // 4.675.
    EXPECT_FLOAT_EQ(static_cast<float>(static_cast<float>(4.6 + 0.05 * 1) + 0.025), d.DecodeBatteryAA(14 << 3, 1 << 4));
    EXPECT_FLOAT_EQ(25.0f, d.DecodeLoggerTemp(1250));
    EXPECT_EQ(0, d.DecodeRssi(0));
    // The codes tested here from 1 up fit 42 + 4 * (code - 1), so 15 gives 98; code 0 stands apart
    // and gives 0.
    EXPECT_EQ(42, d.DecodeRssi(1));
    EXPECT_EQ(98, d.DecodeRssi(15));
    EXPECT_EQ(0x13, d.DecodeRadioStatus(0x0A));
    // The same radio byte maps to another status for this device type, so the type has to be set
    // before decoding.
    d.m_nDeviceType = DEVICE_VQ3460;
    EXPECT_EQ(0x15, d.DecodeRadioStatus(0x0A));
}

namespace {

// Supplies settings whose calibration changes nothing (offset 0, gain 1) and whose sensor list is
// empty. The settings refer to the fixture's own arrays, so the fixture must outlive them.
struct RecordFixture {
    CSensorRecordList sensors;
    std::vector<std::unique_ptr<CSensorRecord>> owned;
    float calA[2] = {0.0f, 1.0f};
    float calB[2] = {0.0f, 1.0f};

    CRecordDecodeSettings Settings(int type, int channels)
    {
        CRecordDecodeSettings s;
        s.deviceType = type;
        s.channels = channels;
        s.firmware = 3.12f;
        s.calBridgeA = calA;
        s.calBridgeB = calB;
        s.sensors = CSensorSpan::Of(sensors);
        return s;
    }
};

// Joins the eight header bytes and the packed values without checking either length, so a test can
// build a record that is too short.
std::vector<BYTE> Record(std::initializer_list<int> header, std::initializer_list<int> values)
{
    std::vector<BYTE> r = Bytes(header);
    for (int b : values) {
        r.push_back(static_cast<BYTE>(b));
    }
    return r;
}

} // namespace

// With 0 channels the eight header bytes are the whole record. In the radio cases 0x04, 0xE2 is
// 1250, high byte first, hence 25.0; 0x85 holds the USB flag in its top bit and signal code 5
// below, hence 42 + 4 * 4 = 58. The first two cases share battery code 0x78 and differ because the
// conversion changes between firmware 1.20 and 1.21.
TEST(RecordDecoder, HeaderFieldsByLoggerFamily)
{
    RecordFixture f;
    CPackedRecordDecoder d;
    CMemoryRecord r;
    struct Case {
        int type;
        float firmware;
        int radioMode;
        std::vector<BYTE> header;
        float battery;
        float temp;
        int usb, rssi, status;
    } cases[] = {
        // An erased time stamp, no temperature code: 2000/01/01 00:00:00 and 9999.
        {DEVICE_VQ3520, 1.20f, 0, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x00, 0x00, 0x00}), 3.65f, 9999.0f, 0, 0, 0},
        {DEVICE_VQ3520, 1.21f, 0, Bytes({0, 0, 0, 0, 0x78, 0x00, 0x00, 0x00}), 2.0f, 9999.0f, 0, 0, 0},
        {DEVICE_VQ3520B, 3.3f, 2, Bytes({0, 0, 0, 0, 0x04, 0xE2, 0x85, 0x0A}), 0.0f, 25.0f, 1, 58, 0x13},
        {DEVICE_VQ3460, 3.3f, 2, Bytes({0, 0, 0, 0, 0x04, 0xE2, 0x85, 0x0A}), 0.0f, 25.0f, 1, 58, 0x15},
        {DEVICE_ZELK_G, 3.3f, 2, Bytes({0, 0, 0, 0, 0x00, 0x00, 0x0E, 0x0A}), 0.0f, 9999.0f, 0, 0, 7},
    };
    for (const Case& c : cases) {
        CRecordDecodeSettings s = f.Settings(c.type, 0);
        s.firmware = c.firmware;
        s.radioMode = c.radioMode;
        EXPECT_EQ(1, d.DecodeRecord(c.header.data(), 8, s, r));
        // A battery of 0.0 in the table means that the case does not check it.
        if (c.battery != 0.0f) {
            EXPECT_FLOAT_EQ(c.battery, r.m_fBattery) << c.type;
        }
        EXPECT_EQ(c.temp, r.m_fLoggerTemp) << c.type;
        EXPECT_EQ(c.usb, r.m_bUsb) << c.type;
        EXPECT_EQ(c.rssi, r.m_nRssi) << c.type;
        EXPECT_EQ(c.status, r.m_nStatus) << c.type;
    }
    // The loop has left the last case in r, so the erased time stamp is decoded again before its
    // text is read.
    EXPECT_EQ("2000/01/01 00:00:00", Text([&] {
                  d.DecodeRecord(cases[0].header.data(), 8, f.Settings(DEVICE_VQ3520, 0), r);
                  return r.m_strTimestamp;
              }()));
}

TEST(RecordDecoder, ChannelsValidityAndZelkScale)
{
    RecordFixture f;
    CPackedRecordDecoder d;
    CMemoryRecord r;
    // Channel 0: 100.00; channel 1: a gauge value with a negative count (invalid); channel 2: 2.5.
    const std::vector<BYTE> rec =
        Record({0x10, 0, 0, 0, 0, 0, 0, 0}, {0x10, 0x27, 0x00, 0xFF, 0xFF, 0x8F, 0xFA, 0x00, 0x00});
    CRecordDecodeSettings s = f.Settings(DEVICE_VQ3520, 3);
    EXPECT_EQ(1, d.DecodeRecord(rec.data(), static_cast<int>(rec.size()), s, r));
    EXPECT_EQ(100.0f, r.m_fValues[0]);
    EXPECT_EQ(1, r.m_bValid[0]);
    // These are the bytes of the 0x8F case in ValuesByTypeByte, the one that sets m_bNegative.
    EXPECT_EQ(0, r.m_bValid[1]);
    EXPECT_EQ(2.5f, r.m_fValues[2]);
    EXPECT_EQ(1, r.m_bValid[2]);

    // The same bytes again: channelScale multiplies the decoded values, 100.0 to 200.0 and 2.5 to
    // 5.0.
    s = f.Settings(DEVICE_ZELK_C, 3);
    s.channelScale = 2.0f;
    d.DecodeRecord(rec.data(), static_cast<int>(rec.size()), s, r);
    EXPECT_EQ(200.0f, r.m_fValues[0]);
    EXPECT_EQ(5.0f, r.m_fValues[2]);
}

TEST(RecordDecoder, ShortAndHostileRecordsStayInsideTheirBytes)
{
    RecordFixture f;
    CPackedRecordDecoder d;
    CMemoryRecord r;
    // A record that announces more channels than its bytes hold: the missing channels are 0 and invalid, and the
    // values of an earlier record do not show through.
    const std::vector<BYTE> full = Record({0, 0, 0, 0, 0, 0, 0, 0}, {0x10, 0x27, 0x00, 0x10, 0x27, 0x00});
    d.DecodeRecord(full.data(), static_cast<int>(full.size()), f.Settings(DEVICE_VQ3520, 2), r);
    ASSERT_EQ(100.0f, r.m_fValues[1]);
    // Ten bytes leave two after the header, one short of a value, so both channels are missing.
    // The vector still holds the rest, and a decoder that ignored the length would return 100.0
    // here.
    EXPECT_EQ(0, d.DecodeRecord(full.data(), 10, f.Settings(DEVICE_VQ3520, 2), r));
    EXPECT_EQ(0.0f, r.m_fValues[0]);
    EXPECT_EQ(0.0f, r.m_fValues[1]);
    EXPECT_EQ(0, r.m_bValid[1]);
    // No header at all.
    EXPECT_EQ(0, d.DecodeRecord(full.data(), 5, f.Settings(DEVICE_VQ3520, 2), r));
    // The length claims a full record, so the null pointer itself has to be noticed.
    EXPECT_EQ(0, d.DecodeRecord(nullptr, 38, f.Settings(DEVICE_VQ3520, 2), r));
    EXPECT_EQ("2000/01/01 00:00:00", Text(r.m_strTimestamp));
    // A multi-value header whose run runs past the record, and a record of headers only; 170 channels at most.
    const std::vector<BYTE> multi = Record({0, 0, 0, 0, 0, 0, 0, 0}, {0x00, 0xFF, 0x8A, 0, 0, 0, 1, 2, 3, 4});
    // Count byte 0xFF announces floor((254 * 3 + 1) / 4) - 1 = 189 values, but only four bytes, a
    // single float, follow the header.
    EXPECT_EQ(0, d.DecodeRecord(multi.data(), static_cast<int>(multi.size()), f.Settings(DEVICE_VQ3690, 5), r));
    std::vector<BYTE> headers(8 + 6 * 200, 0x8A);
    const int result =
        d.DecodeRecord(headers.data(), static_cast<int>(headers.size()), f.Settings(DEVICE_VQ3690, 500), r);
    // Either result will do: the point is that the call comes back after 500 channels were asked
    // for and each header announced a further run.
    EXPECT_TRUE(result == 0 || result == 1);
}
