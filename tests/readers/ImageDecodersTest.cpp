// The pure decoders of the settings image and the status records, from byte strings and field-value images.

#include <climits>
#include <cmath>
#include <cstring>

#include "logger/readers/ByteCursor.h"
#include "logger/readers/ImageDecoders.h"
#include "logger/readers/ImageMap.h"
#include "model/DisplayFormat.h"
#include "tests/readers/ReadersTestSupport.h"

namespace {

// The pointer borrows the string's buffer: it holds only while the string lives unchanged, and the
// length has to be passed separately.
const BYTE* Bytes(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

TEST(ByteCursorTest, ReadsLittleEndianAndNeverPastTheEnd)
{
    // The explicit length is needed because the bytes contain zeros, at which a plain C string
    // would end.
    const std::string b("\x01\x02\x03\x04\x00\x00\x80\x3F\x05", 9);
    CByteCursor c(Bytes(b), b.size());
    EXPECT_EQ(c.U32(), 0x04030201u);
    // Bytes 4 to 7 form 0x3F800000, the IEEE single for 1.0, and leave the cursor at byte 8.
    EXPECT_EQ(c.F32(), 1.0f);
    EXPECT_EQ(c.U16(), 0); // one byte left: nothing read, position kept
    EXPECT_FALSE(c.Ok());
    // The failed U16 has cleared Ok but not moved the cursor, so the last byte can still be read.
    EXPECT_EQ(c.U8(), 5);
    EXPECT_EQ(c.U8At(9), 0);
    // Offset 6 needs bytes 6 to 9 and the last is 8, so the whole read gives 0 instead of a
    // partial value. U16At(7) just fits: 0x3F, then 0x05 as the high byte.
    EXPECT_EQ(c.U32At(6), 0u);
    EXPECT_EQ(c.U16At(7), 0x053F);
}

// One byte carries digits and mode, and the firmware version decides how the mode is read. 0x62
// gives mode 3 in the older layout and 1 in the newer; 0xC5 gives 0 and 3. The digits come out the
// same in both.
TEST(DisplayFormatTest, PackAndUnpack_Table)
{
    struct Case {
        BYTE b;
        float firmware;
        int digits, mode;
    } cases[] = {
        // A logger that reports 3.03 is below 3.03 (the version widened to double): the older layout.
        {0xC5, 3.04f, 5, 3}, {0xC5, 3.03f, 5, 0}, {0x62, 3.02f, 2, 3},
        {0x62, 3.03f, 2, 3}, {0x62, 3.04f, 2, 1}, {0x62, 3.5f, 2, 1},
    };
    for (const Case& c : cases) {
        CSensorRecord s;
        UnpackDisplayFormatForFirmware(c.firmware, c.b, s);
        EXPECT_EQ(s.m_LoggerDisplayDigits, c.digits) << int(c.b) << " " << c.firmware;
        EXPECT_EQ(s.m_LoggerDisplayMode, c.mode) << int(c.b) << " " << c.firmware;
    }
    CSensorRecord s;
    s.m_LoggerDisplayDigits = 2;
    s.m_LoggerDisplayMode = 2;
    // Packing uses the newer layout, with the mode in the top two bits: 2 << 6 is 0x80, plus 2
    // digits. The monitor byte splits the same way without a firmware argument: 0xC5 >> 6 is 3,
    // and the low part is 5.
    EXPECT_EQ(PackDisplayFormat(s), 0x82);
    UnpackMonitorFormat(0xC5, s);
    EXPECT_EQ(s.m_MonitorDigits, 5);
    EXPECT_EQ(s.m_MonitorPrecisionMode, 3);
}

class ImageTest : public ::testing::Test {
protected:
    // Copies the simulated image into the parts' buffer on each call, so a change to img reaches a
    // decoder only through a new View(). The returned view points into that buffer and must not
    // outlive the fixture.
    readers::CImageView View()
    {
        // The smaller of the two sizes bounds the copy, so neither buffer is overrun. If the
        // source is shorter, the rest of the target keeps its earlier bytes.
        std::memcpy(parts.image, img.bytes.data(), std::min(img.bytes.size(), sizeof parts.image));
        return {parts.image, sizeof parts.image, readers::kSettingsImageBase};
    }
    sim::SimSettingsImage img;
    readerstest::LoggerParts parts;
};

TEST_F(ImageTest, Schedule_EntriesAndBoundedCount)
{
    // The count is at 303 and entries of 5 bytes follow from 304: hours, minutes and a third byte,
    // then a 16-bit iteration count. Entry 0 has 0x1E = 30 minutes and 16 iterations. The hours
    // byte is signed, so 0xFF in entry 1 reads as -1.
    img.U8(303, 2).U8(304, 1).U8(305, 0x1E).U8(306, 0).U16(307, 16).U8(309, 0xFF).U8(310, 2).U8(311, 3).U16(312, 0);
    readers::DecodeSchedule(View(), parts.rec, parts.scheduleRead, parts.scheduleEdit);
    EXPECT_EQ(parts.rec.IntervalNum, 2);
    EXPECT_EQ(parts.scheduleRead[0].IntervalStructM, 30);
    EXPECT_EQ(parts.scheduleEdit[0].IntervalStructIter, 16u);
    EXPECT_EQ(parts.scheduleRead[1].IntervalStructH, -1);
    EXPECT_EQ(parts.rec.m_MultiInterval, 1u);

    // A count beyond the 16 table entries writes 16 entries and no more.
    img.U8(303, 200);
    // Fills 17 entries, one more than the table holds. The last has hours 16, so a decoder running
    // past the table would leave 16 in the guard entry instead of 0.
    for (int i = 0; i < 17; ++i)
        img.U8(304 + 5 * i, i).U16(307 + 5 * i, 1);
    readerstest::LoggerParts big;
    // The extra element gives an overrun a place to land where the test can see it.
    CIntervalEntry guard[INTERVAL_TABLE_SIZE + 1];
    big.ctx.pScheduleRead = guard;
    readers::DecodeSchedule(View(), parts.rec, guard, parts.scheduleEdit);
    EXPECT_EQ(parts.rec.IntervalNum, INTERVAL_TABLE_SIZE);
    EXPECT_EQ(parts.rec.IntervalNumMulti, INTERVAL_TABLE_SIZE);
    EXPECT_EQ(guard[15].IntervalStructH, 15);
    EXPECT_EQ(guard[16].IntervalStructH, 0); // untouched

    // Count 0: nothing changes; the flag follows entry 0 as it was.
    img.U8(303, 0);
    // The decode before this one wrote to the guard array, so entry 0 here still holds the 16
    // iterations of the first decode. They must be cleared by hand for the flag to drop to 0,
    // since a count of 0 writes no entry.
    parts.scheduleRead[0].IntervalStructIter = 0;
    readers::DecodeSchedule(View(), parts.rec, parts.scheduleRead, parts.scheduleEdit);
    EXPECT_EQ(parts.rec.m_MultiInterval, 0u);
}

TEST_F(ImageTest, StartTime_Clamped)
{
    // Only the year byte is usable: 13 is 2013. A month of 0, day 40, hour 24, minute 60 and
    // second 61 each fall back to the lowest value of their field, not to the nearest limit, which
    // gives January 1 at midnight.
    img.U8(256, 13).U8(257, 0).U8(258, 40).U8(259, 24).U8(260, 60).U8(261, 61);
    readers::DecodeStartTime(View(), parts.rec);
    EXPECT_EQ(parts.rec.TimeStart, CTime(2013, 1, 1, 0, 0, 0));
}

TEST(StatusRecordTest, LoggerStatus_LayoutAndShortRecord)
{
    // 23 bytes is the shortest length shown to be accepted; the check with 22 below must fail and
    // leave its output as constructed. Values are little-endian: 0x10, 0x01 is 16 + 256 = 272, and
    // 0x40 as the top byte of a float with zeros below it is 2.0.
    std::string d(23, '\0');
    d[4] = 0x41;                   // records 65
    d[8] = 0x10, d[9] = 0x01;      // last page 272
    d[10] = static_cast<char>(-2); // interval index
    d[14] = 0x40;                  // LT 2.0
    d[15] = 1;                     // one second after 2000
    readers::CCombinedStatus st;
    ASSERT_TRUE(readers::DecodeLoggerStatus(Bytes(d), d.size(), st));
    EXPECT_EQ(st.m_nRecordCount, 65u);
    EXPECT_EQ(st.m_nLastPage, 272);
    EXPECT_EQ(st.m_nIntervalIndex, -2);
    EXPECT_EQ(st.m_fLTValue, 2.0f);
    EXPECT_EQ(st.m_nClockSeconds, 1u);
    readers::CCombinedStatus untouched;
    EXPECT_FALSE(readers::DecodeLoggerStatus(Bytes(d), 22, untouched));
    EXPECT_EQ(untouched.m_nRecordCount, 0u);
}

// The result is 1 or -1, but the record count is handled apart from it. A page of 8193 fails the
// record and still stores the count of 5. A count of 1000001 passes and is stored as 0, while
// 0x80000000 also fails. A record of 9 bytes is refused before anything is stored.
TEST(StatusRecordTest, MemoryStatus_PagesAndCounts_Table)
{
    struct Case {
        int first, last;
        uint32_t count;
        size_t length;
        int result;
        int recordCount;
    } cases[] = {
        {0, 8192, 5, 10, 1, 5},    {8193, 5, 5, 10, -1, 5},        {5, 8193, 5, 10, -1, 5},
        {1, 2, 1000001, 10, 1, 0}, {1, 2, 0x80000000u, 10, -1, 0}, {1, 2, 5, 9, -1, 77},
    };
    for (const Case& c : cases) {
        std::string d(10, '\0');
        // Splits the page numbers into low and high byte: 8193 is 0x2001 and is stored as 0x01,
        // 0x20. Byte 4 stays zero, and the count follows in bytes 5 to 8.
        d[0] = static_cast<char>(c.first & 0xFF), d[1] = static_cast<char>(c.first >> 8);
        d[2] = static_cast<char>(c.last & 0xFF), d[3] = static_cast<char>(c.last >> 8);
        for (int i = 0; i < 4; ++i)
            d[5 + i] = static_cast<char>((c.count >> (8 * i)) & 0xFF);
        readers::CMemoryStatus st;
        CLoggerRecord rec;
        // A mark no row stores, so 77 afterwards proves that the short record left the count
        // alone.
        rec.m_RecordCount = 77;
        EXPECT_EQ(readers::DecodeMemoryStatus(Bytes(d), c.length, st, rec), c.result) << c.first << " " << c.last;
        EXPECT_EQ(rec.m_RecordCount, c.recordCount);
        // A full-length record that fails must also reset both page numbers, even when just one of
        // them, or only the count, was bad.
        if (c.result < 0 && c.length == 10) {
            EXPECT_EQ(st.MemFirstPage, -1);
            EXPECT_EQ(st.MemLastPage, -1);
        }
    }
}

TEST(VWTimingTest, ReadingTimeOfPresetsAndUnusableSweeps)
{
    const CSweepRecord b('B', 1200, 3550, 9, 2, 75, 100, 500);
    EXPECT_EQ(readers::VWSweepTime(b), 126);
    EXPECT_EQ(readers::VWSettleTime(b), 116);
    // The settle time is part of this figure: 317 - 116 = 201, which is what the next test gets
    // for the same sweep with FALSE as the last argument and no tail.
    EXPECT_EQ(readers::VWReadingTime(b, 0.0, TRUE), 317);
    // Each of the three breaks one condition: a start of 0, a step of 0, and a start above the
    // end. Such a sweep has to be recognised before any time is worked out, and its sweep time is
    // 0.
    const CSweepRecord zeroFreq('U', 0, 3550, 9, 2, 75, 100, 500);
    const CSweepRecord zeroStep('U', 1200, 3550, 0, 2, 75, 100, 500);
    const CSweepRecord upward('U', 3550, 1200, 9, 2, 75, 100, 500);
    for (const CSweepRecord* w : {&zeroFreq, &zeroStep, &upward}) {
        EXPECT_FALSE(readers::UsableSweep(*w));
        EXPECT_EQ(readers::VWSweepTime(*w), 0);
    }
    EXPECT_TRUE(readers::UsableSweep(b));
}

TEST(VWTimingTest, FiguresOfAnyImageOrReading_GiveBoundedTimes)
{
    // Sweep figures as a damaged image holds them, and readings of any size: every time stays an int of at most
    // a billion ms either way, a reading without a frequency adds no tail.
    constexpr int kBound = 1000000000;
    // INT_MAX figures make the true times far larger than an int, so the limit has to be applied
    // before the result is narrowed. The settle time goes to the negative limit, the others to the
    // positive one.
    const CSweepRecord huge('U', 1, 2, 1, INT_MAX, INT_MAX, INT_MAX, 500);
    const CSweepRecord b('B', 1200, 3550, 9, 2, 75, 100, 500);
    EXPECT_EQ(readers::VWSweepTime(huge), kBound);
    EXPECT_EQ(readers::VWSettleTime(huge), -kBound);
    EXPECT_EQ(readers::VWReadingTime(huge, 0.0, TRUE), kBound);
    EXPECT_EQ(readers::VWReadingTime(huge, 1e-30, FALSE), kBound);
    // The base is 201 ms. A reading of 2500 adds a tail of 63 ms, and a tiny positive reading adds
    // one so long that the total meets the bound. 1e300, a negative reading, NaN and infinity add
    // nothing.
    const struct {
        double reading;
        int time;
    } cases[] = {
        {1e-30, kBound}, {1e300, 201}, {-1.0, 201}, {std::nan(""), 201}, {HUGE_VAL, 201}, {2500.0, 201 + 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        EXPECT_EQ(readers::VWReadingTime(b, c.reading, FALSE), c.time);
    }
}

// ---- The VQ3520 image map ---------------------------------------------------------------------------------------

class ImageMapTest : public ImageTest {
protected:
    // The table tests call this again before each case to undo the last one, so an offset that a
    // case changes belongs here if later cases rely on its normal value. It resets the image only;
    // the decoded record in parts keeps what earlier decodes left.
    void SetUp() override
    {
        // A valid image: firmware 3.12, board 3, records of 96 bytes, 3 per page, 2 pages, 8192 memory pages.
        img.F32(52, 3.12f).U8(38, 0).U8(56, 3).U8(44, 96).U8(45, 3).U8(46, 2).U16(48, 8192).U8(47, 8).U8(59, 4);
        img.U8(57, 10).U8(58, 10).U8(105, 0).U8(644, 100).U8(449, 0);
        img.F32(240, 1937320.0f).F32(244, 1.5f).F32(248, 1.0f);
    }
    // Runs the VQ3520 field map over a fresh copy of the image and writes into parts through its
    // context. Returns 0, or the number of the check that stopped the decode.
    int Decode()
    {
        const readers::CReaderProfile& p = readers::ProfileVQ3520();
        return readers::DecodeImageSpans(parts.ctx, View(), p.map, p.nMap);
    }
};

// Rows mostly come in pairs on either side of a limit, such as 8192 and 8193 memory pages or 170
// and 171 sensors. The page limit depends on the variant at offset 38: 4 pages pass for variant 2
// but give detail 10 for variant 1. NaN compares false with every number, so the firmware check
// must reject it explicitly or by requiring the value to lie inside the range.
TEST_F(ImageMapTest, RangeChecks_Table)
{
    struct Case {
        const char* name;
        std::function<void(sim::SimSettingsImage&)> set;
        int detail;
    } cases[] = {
        {"firmware 10.0", [](sim::SimSettingsImage& i) { i.F32(52, 10.0f); }, 0},
        {"firmware 10.01", [](sim::SimSettingsImage& i) { i.F32(52, 10.01f); }, 5},
        {"firmware negative", [](sim::SimSettingsImage& i) { i.F32(52, -0.5f); }, 5},
        {"firmware NaN", [](sim::SimSettingsImage& i) { i.F32(52, std::nanf("")); }, 5},
        {"board 255", [](sim::SimSettingsImage& i) { i.U8(56, 255); }, 0},
        {"board 11", [](sim::SimSettingsImage& i) { i.U8(56, 11); }, 6},
        {"pages 4, variant 2", [](sim::SimSettingsImage& i) { i.U8(38, 2).U8(46, 4); }, 0},
        {"pages 5, variant 2", [](sim::SimSettingsImage& i) { i.U8(38, 2).U8(46, 5); }, 9},
        {"pages 4, variant 1", [](sim::SimSettingsImage& i) { i.U8(38, 1).U8(46, 4); }, 10},
        {"memory 8192", [](sim::SimSettingsImage& i) { i.U16(48, 8192); }, 0},
        {"memory 8193", [](sim::SimSettingsImage& i) { i.U16(48, 8193); }, 11},
        {"sensors 170", [](sim::SimSettingsImage& i) { i.U8(59, 170); }, 0},
        {"sensors 171", [](sim::SimSettingsImage& i) { i.U8(59, 171); }, 13},
    };
    for (const Case& c : cases) {
        SetUp();
        c.set(img);
        EXPECT_EQ(Decode(), c.detail) << c.name;
    }
}

TEST_F(ImageMapTest, BoardRevision_FailKeepsEarlierFields)
{
    // 255 is accepted although 11 is not, and it is decoded as board 1 in both the number and the
    // text.
    img.U8(56, 255);
    ASSERT_EQ(0, Decode());
    EXPECT_EQ(parts.rec.BoardRev, 1);
    EXPECT_EQ(parts.rec.BoardRevStr, L"1");
    // Firmware 2.11 is above 2.1 and selects command type 2. Its field comes earlier in the map
    // than the board check, which is why it is set even though the decode fails.
    img.U8(56, 11).F32(52, 2.11f);
    // A value the decoder would not produce here, so finding it again shows that the decode
    // stopped before this field.
    parts.rec.SensorInfoSize = -7;
    EXPECT_EQ(6, Decode());
    EXPECT_EQ(parts.rec.SCommandType, 2);    // set before the check failed
    EXPECT_EQ(parts.rec.BoardRev, 11);       // the failing field keeps its value
    EXPECT_EQ(parts.rec.SensorInfoSize, -7); // nothing after it was decoded
    // 2.1f widened to double is about 2.0999999, just below 2.1, so the command type goes back to
    // 1.
    img.U8(56, 3).F32(52, 2.1f);
    EXPECT_EQ(0, Decode());
    EXPECT_EQ(parts.rec.SCommandType, 1); // 2.1 read from the logger is not above 2.1
}

TEST_F(ImageMapTest, Transformations_Table)
{
    // Unlike the range checks, these fields never fail the decode: a bad value is replaced. Open
    // circuit 999999 becomes 1937320 although the case before left -1 in the record, so the result
    // is a default and not the old value. Thermistor delays of 74 and 201 both become 75, not the
    // nearer limit. For the second error word only all ones counts as erased; 0x7FFFFFFF is kept.
    struct Case {
        const char* name;
        std::function<void(sim::SimSettingsImage&)> set;
        std::function<void(const CLoggerRecord&)> check;
    } cases[] = {
        {"load cells, variant 0", [](sim::SimSettingsImage& i) { i.U8(105, 2); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.LoadCellOn, 2); }},
        {"load cells, variant 1", [](sim::SimSettingsImage& i) { i.U8(105, 2).U8(38, 1); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.LoadCellOn, 0); }},
        {"load cells 4", [](sim::SimSettingsImage& i) { i.U8(105, 4); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.LoadCellOn, 0); }},
        {"open circuit -1", [](sim::SimSettingsImage& i) { i.F32(240, -1.0f); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.OpenCircuitResistance, -1.0); }},
        {"open circuit 999999", [](sim::SimSettingsImage& i) { i.F32(240, 999999.0f); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.OpenCircuitResistance, 1937320.0); }},
        {"short circuit 100", [](sim::SimSettingsImage& i) { i.F32(244, 100.0f); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ShortCircuitResistance, 100.0); }},
        {"short circuit 100.5", [](sim::SimSettingsImage& i) { i.F32(244, 100.5f); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ShortCircuitResistance, 1.5); }},
        {"scaling erased", [](sim::SimSettingsImage& i) { i.U32(248, 0xFFFFFFFF); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ScalingResistance, 1.0); }},
        {"scaling 0.05", [](sim::SimSettingsImage& i) { i.F32(248, 0.05f); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ScalingResistance, 1.0); }},
        {"thermistor delay 74", [](sim::SimSettingsImage& i) { i.U8(644, 74); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ThermistorReadingDelay, 75); }},
        {"thermistor delay 201", [](sim::SimSettingsImage& i) { i.U8(644, 201); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ThermistorReadingDelay, 75); }},
        {"thermistor delay 200", [](sim::SimSettingsImage& i) { i.U8(644, 200); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ThermistorReadingDelay, 200); }},
        {"custom units erased", [](sim::SimSettingsImage& i) { i.U32(274, 0xFFFFFFFF); },
         [](const CLoggerRecord& r) {
             // An erased factor sets the label but leaves the factor alone; 7.0 is the value the
             // loop below puts in before decoding.
             EXPECT_EQ(r.m_CustomUnits.m_Label, L"unsup");
             EXPECT_EQ(r.m_CustomUnits.m_Factor, 7.0f);
         }},
        {"custom units", [](sim::SimSettingsImage& i) { i.F32(274, 0.5f).Text(278, "psi\r", 5); },
         [](const CLoggerRecord& r) {
             // The five bytes are "psi", a carriage return and the closing zero; the label stops
             // before the carriage return.
             EXPECT_EQ(r.m_CustomUnits.m_Label, L"psi");
             EXPECT_EQ(r.m_CustomUnits.m_Factor, 0.5f);
         }},
        {"second error word erased", [](sim::SimSettingsImage& i) { i.U32(106, 0xFFFFFFFF); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ErrorCode2, 0u); }},
        {"second error word", [](sim::SimSettingsImage& i) { i.U32(106, 0x7FFFFFFF); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.ErrorCode2, 0x7FFFFFFFu); }},
        {"no radio network", [](sim::SimSettingsImage& i) { i.U8(449, 0).U8(438, 5); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.KAVEX_status, 0); }},
        {"radio network", [](sim::SimSettingsImage& i) { i.U8(449, 1).U8(438, 5); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.KAVEX_status, 5); }},
        {"VQ3930 prefix", [](sim::SimSettingsImage& i) { i.U8(38, 2); },
         [](const CLoggerRecord& r) { EXPECT_EQ(r.m_FilePrefix, L"VQ3930_"); }},
        {"counts", [](sim::SimSettingsImage& i) { i.U8(59, 7).U8(58, 9); },
         [](const CLoggerRecord& r) {
             // The three sensor counts and the first text come from offset 59, the maximum from
             // offset 58.
             EXPECT_EQ(r.SensorNum, 7);
             EXPECT_EQ(r.SensorNumInclDebug, 7);
             EXPECT_EQ(r.SensorNUMInclNullConf, 7);
             EXPECT_EQ(r.m_SensorNumText, L"7");
             EXPECT_EQ(r.m_MaxSensorNumText, L"9");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Has to be set before each decode, because the record is shared between cases and a case
        // with a usable factor overwrites it.
        parts.rec.m_CustomUnits.m_Factor = 7.0f;
        c.set(img);
        // A failed decode ends the whole table here, since the checks would otherwise look at
        // fields left over from an earlier case.
        ASSERT_EQ(0, Decode());
        c.check(parts.rec);
    }
}

} // namespace
