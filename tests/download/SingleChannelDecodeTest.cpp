// The single-channel logger's memory decoder and control records, from byte strings.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "logger/download/SingleChannelMemory.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Hex(const std::string& text)
{
    Bytes out;
    unsigned value = 0;
    int digits = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0)
            continue;
        value = value * 16 + d;
        if (++digits == 2) {
            out.push_back(static_cast<BYTE>(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Text(const CString& s)
{
    return s.ToUtf8();
}

CClockTime At(int y, int mo, int d, int h, int mi, int s)
{
    return CClockTime::FromFields(y, mo, d, h, mi, s);
}

// A download object with the example constants: sample 0 is 400 Hz, 65527 is 4000 Hz, 4 MHz clock, 256 cycles.
class Decoder : public ::testing::Test {
protected:
    void SetUp() override
    {
        md.Reset();
        md.m_nFreqStart = 400;
        md.m_nFreqEnd = 4000;
        md.m_dClockHz = 4000000.0;
        md.m_nCycles = 255;
        md.m_timeStart = At(2023, 3, 26, 1, 0, 0);
        for (auto& e : md.m_schedule)
            e = CScheduleEntry();
        SetEntry(0, 0, 15, 0, 0);
    }
    void SetEntry(int i, int h, int m, int s, int count)
    {
        md.m_schedule[i].m_nHours = static_cast<signed char>(h);
        md.m_schedule[i].m_nMinutes = static_cast<signed char>(m);
        md.m_schedule[i].m_nSeconds = static_cast<signed char>(s);
        md.m_schedule[i].m_nCount = count;
    }
    int Decode(const Bytes& image, int wrapped = 0, int start = 0)
    {
        return md.DecodeMemory(image.data(), static_cast<int>(image.size()), 1, wrapped, start);
    }
    std::vector<std::string> Stamps() const
    {
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < md.m_readings.GetSize(); ++i)
            out.push_back(Text(md.m_readings[i].m_time.FormatStamp()));
        return out;
    }
    CMemoryDownload md;
};

// A data slot with sample 0x1234 and thermistor count 0x5678.
const Bytes kData = Hex("34 12 78 56");

struct ControlCase {
    const char* bytes;
    const char* text;
    int kind;
};

TEST(SingleChannelControl, DescribeControlRecord_TextsAndKinds)
{
    const ControlCase cases[] = {
        {"FF FF 00 00 00 00 00 00", "NULL", 0x00},
        {"FF FF 10 00 00 00 00 00", "DATA", 0x10},
        {"FF FF 21 73 0F 0E 1E 00", "S: 2023/03/15 14:30:00", 0x20},
        {"FF FF 21 7D 0F 0E 1E 00", "S: 1999/01/01 00:00:00", 0}, // month 13
        {"FF FF 31 73 0F 18 00 00", "E: 1999/01/01 00:00:00", 0}, // hour 24
        {"FF FF 81 73 0F 0E 1E 3B", "C: 2023/03/15 14:30:59", 0x80},
        {"FF FF 4A 19 00 00 00 00", "T: 0A 25", 0x40},
        {"FF FF 53 1E 50 3C 00 05", "R: 3 01:00:00 5", 0x50}, // hours 30, minutes 80, seconds 60
        {"FF FF 63 65 00 00 00 00", "B: 3.65 V", 0x60},
        {"FF FF 70 00 00 00 00 00", "Error", 0x70},
        {"FF FF 92 05 00 00 04 D2", "A:  M 5 1234", 0x90},
        {"FF FF 95 05 FF FF FF FE", "A:  ? 5 -2", 0x90}, // big-endian, signed
        {"FF FF B0 FF 0F A0 01 90", "V: 4000 400 255", 0xB0},
        {"FF FF C0 00 00 00 00 00", "Therm Type", 0xC0},
        {"FF FF D0 00 00 00 00 00", "KAVEX", 0xD0},
        {"FF FF E0 00 00 00 00 00", "Information Rec", 0xE0},
        {"FF FF F0 00 00 00 00 00", "Unknown", 0xF0},
    };
    for (const ControlCase& c : cases) {
        CMemoryDownload md;
        Bytes r = Hex(c.bytes);
        CString text = _T("unchanged");
        EXPECT_EQ(c.kind, md.DescribeControlRecord(r.data(), text, 0)) << c.bytes;
        EXPECT_EQ(c.text, Text(text)) << c.bytes;
    }
}

TEST(SingleChannelControl, DescribeControlRecord_DataSlotLeavesTextAlone)
{
    CMemoryDownload md;
    Bytes r = Hex("12 34 56 78 00 00 00 00");
    CString text = _T("before");
    EXPECT_EQ(0, md.DescribeControlRecord(r.data(), text, 0));
    EXPECT_EQ("before", Text(text));
    EXPECT_EQ(0, CMemoryDownload::ControlRecordText(r.data(), text));
    EXPECT_EQ("before", Text(text));
}

TEST(SingleChannelControl, DescribeControlRecord_Effects)
{
    CMemoryDownload md;
    md.m_timeStart = At(2020, 1, 1, 0, 0, 0);
    CString text;

    // V record loads the conversion constants.
    Bytes v = Hex("FF FF B0 FF 0F A0 01 90");
    md.DescribeControlRecord(v.data(), text, 0);
    EXPECT_EQ(255, md.m_nCycles);
    EXPECT_EQ(4000, md.m_nFreqEnd);
    EXPECT_EQ(400, md.m_nFreqStart);

    // An invalid start record changes nothing; the first valid one sets the start time, later ones do not.
    Bytes bad = Hex("FF FF 21 7D 0F 0E 1E 00");
    md.DescribeControlRecord(bad.data(), text, 0);
    EXPECT_EQ(At(2020, 1, 1, 0, 0, 0), md.m_timeStart);
    Bytes s1 = Hex("FF FF 21 73 0F 0E 1E 00"), s2 = Hex("FF FF 21 74 01 00 00 00");
    md.DescribeControlRecord(s1.data(), text, 0);
    md.DescribeControlRecord(s2.data(), text, 0);
    EXPECT_EQ(At(2023, 3, 15, 14, 30, 0), md.m_timeStart);

    // In a wrapped image the first valid clock record sets the start time instead.
    CMemoryDownload wrapped;
    Bytes c1 = Hex("FF FF 81 73 0F 17 32 00"), c2 = Hex("FF FF 81 73 10 01 00 00");
    wrapped.DescribeControlRecord(s1.data(), text, 1);
    EXPECT_EQ(0, wrapped.m_bStartSet);
    wrapped.DescribeControlRecord(c1.data(), text, 1);
    wrapped.DescribeControlRecord(c2.data(), text, 1);
    EXPECT_EQ(At(2023, 3, 15, 23, 50, 0), wrapped.m_timeStart);

    // An N record for 01:00:00 after the clock record of 23:50 restarts on the next day.
    CMemoryDownload n;
    n.DescribeControlRecord(c1.data(), text, 0);
    Bytes nrec = Hex("FF FF A2 00 07 01 00 00");
    EXPECT_EQ(0xA0, n.DescribeControlRecord(nrec.data(), text, 0));
    EXPECT_EQ(At(2023, 3, 16, 1, 0, 0), n.m_timeEvent);
    EXPECT_EQ("N: 2 7 2023/03/16 01:00:00", Text(text));
    Bytes nbad = Hex("FF FF A2 00 07 01 3C 00");
    EXPECT_EQ(0, n.DescribeControlRecord(nbad.data(), text, 0));
    EXPECT_EQ(CMemoryDownload::InvalidTime(), n.m_timeEvent);

    // An R record is limited in the bytes given, and the first one takes entry 0's span.
    CMemoryDownload r;
    r.m_schedule[0] = CScheduleEntry();
    Bytes rrec = Hex("FF FF 53 1E 50 3C 00 05");
    r.DescribeControlRecord(rrec.data(), text, 0);
    EXPECT_EQ(Hex("FF FF 53 01 00 00 00 05"), rrec);
    EXPECT_EQ(86400, r.m_spanFirst);
}

TEST(SingleChannelControl, ControlRecordText_ShortFormsWithoutChecks)
{
    const ControlCase cases[] = {
        {"FF FF 21 7D 0F 0E 1E 00", "S: 2023/13/15 14:30:00", 1}, // no check
        {"FF FF 31 73 0F 0E 1E 00", "E: 2023/03/15 14:30:00", 1},
        {"FF FF 81 73 0F 0E 1E 00", "C: 2023/03/15 14:30:00", 1},
        {"FF FF 53 1E 50 3C 00 05", "R: 3 30:80:60 5", 1}, // not limited
        {"FF FF 91 05 00 00 04 D2", "A: W 5 1234", 1},
        {"FF FF A2 00 07 01 00 00", "N: 2 7 01:00:00", 1},
        {"FF FF C0 00 00 00 00 00", "Unknown", 1},
        {"FF FF D0 00 00 00 00 00", "Unknown", 1},
    };
    for (const ControlCase& c : cases) {
        Bytes r = Hex(c.bytes);
        CString text;
        EXPECT_EQ(c.kind, CMemoryDownload::ControlRecordText(r.data(), text));
        EXPECT_EQ(c.text, Text(text)) << c.bytes;
    }
}

TEST_F(Decoder, SampleConversion_ExampleConstants)
{
    EXPECT_EQ(2560000, md.SampleToPeriodCount(0));
    EXPECT_EQ(256000, md.SampleToPeriodCount(65527));
    EXPECT_DOUBLE_EQ(160.0, md.SampleToReading(0));
    EXPECT_DOUBLE_EQ(16000.0, md.SampleToReading(65527));
    EXPECT_DOUBLE_EQ(400.0, md.ConvertPeriodCount(2560000, 1));
    EXPECT_DOUBLE_EQ(1.0 / 400.0, md.ConvertPeriodCount(2560000, 2));
    EXPECT_DOUBLE_EQ(2560000, md.ConvertPeriodCount(2560000, 0));
}

TEST_F(Decoder, ErrorSamplesAndZeroFrequenciesGiveTheErrorValue)
{
    EXPECT_DOUBLE_EQ(CMemoryDownload::kErrorValue, md.SampleToReading(65528));
    EXPECT_DOUBLE_EQ(CMemoryDownload::kErrorValue, md.SampleToReading(65535));
    EXPECT_DOUBLE_EQ(CMemoryDownload::kErrorValue, md.ConvertPeriodCount(0, 3));
    EXPECT_DOUBLE_EQ(CMemoryDownload::kErrorValue, md.ConvertPeriodCount(0, 1));
    md.m_nFreqStart = 0;
    EXPECT_DOUBLE_EQ(CMemoryDownload::kErrorValue, md.SampleToReading(100));
    md.m_nFreqStart = 400;
    md.m_dClockHz = 0.0; // every period count is 0
    EXPECT_DOUBLE_EQ(CMemoryDownload::kErrorValue, md.SampleToReading(100));
    md.m_dClockHz = 1e300; // a period count beyond 32 bits
    EXPECT_DOUBLE_EQ(CMemoryDownload::kErrorValue, md.SampleToReading(100));
}

TEST_F(Decoder, DataEmptyAndControlSlots)
{
    EXPECT_EQ(1, Decode(Hex("FF FF FF 12") + kData + Hex("FF FF FF FF")));
    ASSERT_EQ(1, md.m_slots.GetSize());
    EXPECT_EQ(0x1234, md.m_slots[0].m_nReadingCount);
    EXPECT_EQ(0x5678, md.m_slots[0].m_nThermCount);
    EXPECT_EQ(4, md.m_slots[0].m_nAddress);
    EXPECT_EQ(0, md.m_slots[0].m_bControl);
    // The empty slot did not move the time.
    EXPECT_EQ("2023/03/26 01:00:00", Stamps()[0]);
}

TEST_F(Decoder, ScheduleCountsTheFirstStepTwice)
{
    SetEntry(0, 0, 0, 10, 3);
    SetEntry(1, 0, 1, 0, 0);
    md.m_timeStart = At(2023, 1, 1, 0, 0, 0);
    EXPECT_EQ(6, Decode(kData + kData + kData + kData + kData + kData));
    EXPECT_EQ((std::vector<std::string>{"2023/01/01 00:00:00", "2023/01/01 00:00:10", "2023/01/01 00:00:20",
                                        "2023/01/01 00:01:20", "2023/01/01 00:02:20", "2023/01/01 00:03:20"}),
              Stamps());
}

TEST_F(Decoder, ZeroIntervalIsADay)
{
    SetEntry(0, 0, 0, 0, 0);
    Decode(kData + kData);
    EXPECT_EQ((std::vector<std::string>{"2023/03/26 01:00:00", "2023/03/27 01:00:00"}), Stamps());
}

TEST_F(Decoder, TimeLineIgnoresDaylightSavingChanges)
{
    // TZ is Europe/Paris: clocks go forward at 02:00 on 2023-03-26 and back at 03:00 on 2023-10-29.
    Decode(kData + kData + kData + kData + kData);
    EXPECT_EQ((std::vector<std::string>{"2023/03/26 01:00:00", "2023/03/26 01:15:00", "2023/03/26 01:30:00",
                                        "2023/03/26 01:45:00", "2023/03/26 02:00:00"}),
              Stamps());
    md.Reset();
    md.m_timeStart = At(2023, 10, 29, 2, 30, 0);
    SetEntry(0, 0, 30, 0, 0);
    Decode(kData + kData + kData);
    EXPECT_EQ((std::vector<std::string>{"2023/10/29 02:30:00", "2023/10/29 03:00:00", "2023/10/29 03:30:00"}),
              Stamps());
}

TEST_F(Decoder, EndClockAndStartRecords)
{
    // End record, then a clock record that must not move the time, then data; a start after the end restarts.
    // The first start record (not wrapped) gives the start time and marks no restart.
    const Bytes first = Hex("FF FF 21 73 1A 01 00 00"); // S 2023-03-26 01:00
    const Bytes end = Hex("FF FF 31 73 1A 01 10 00");   // E 2023-03-26 01:16
    const Bytes clock = Hex("FF FF 81 73 1A 05 00 00"); // C 2023-03-26 05:00
    const Bytes start = Hex("FF FF 21 73 1B 08 07 06"); // S 2023-03-27 08:07:06
    md.m_timeStart = At(2022, 1, 1, 0, 0, 0);
    Decode(first + kData + end + clock + kData + end + start + kData + kData);
    EXPECT_EQ((std::vector<std::string>{"2023/03/26 01:00:00", "2023/03/26 01:15:00", "2023/03/27 08:07:06",
                                        "2023/03/27 08:22:06"}),
              Stamps());
}

TEST_F(Decoder, ClockRecordMovesToTheNextTickAfterIt)
{
    const Bytes clock = Hex("FF FF 81 73 1A 03 05 00"); // 2023-03-26 03:05:00
    Decode(kData + clock + kData);
    EXPECT_EQ((std::vector<std::string>{"2023/03/26 01:00:00", "2023/03/26 03:15:00"}), Stamps());
}

TEST_F(Decoder, FarClockRecordWithShortIntervalEndsQuickly)
{
    // A damaged clock record in 2099 with a 1-second interval: the time line jumps there without stepping.
    SetEntry(0, 0, 0, 1, 0);
    const Bytes clock = Hex("FF FF 86 3C 1F 17 3B 3B"); // 2099-12-31 23:59:59
    Decode(kData + clock + kData);
    EXPECT_EQ("2100/01/01 00:00:00", Stamps()[1]);
}

TEST_F(Decoder, ScheduleRecordChangesTheInterval)
{
    // Entry 1 from the schedule runs two readings, then an R record switches to entry 1 of 00:05:00: the first pass
    // stores it in the schedule, the second pass takes its interval from the R record's place on.
    SetEntry(0, 0, 15, 0, 0);
    const Bytes r = Hex("FF FF 51 00 05 00 00 00"); // entry 1: 00:05:00 without end
    Decode(kData + kData + r + kData + kData);
    EXPECT_EQ((std::vector<std::string>{"2023/03/26 01:00:00", "2023/03/26 01:15:00", "2023/03/26 01:30:00",
                                        "2023/03/26 01:35:00"}),
              Stamps());
    EXPECT_EQ(5, md.m_schedule[1].m_nMinutes);
}

TEST_F(Decoder, WrappedImageStartsBeforeTheFirstClock)
{
    const Bytes r = Hex("FF FF 50 00 0F 00 00 00");     // entry 0 stays 00:15:00
    const Bytes clock = Hex("FF FF 81 73 0F 0C 00 00"); // 2023-03-15 12:00:00
    Decode(r + kData + kData + kData + kData + kData + clock + kData, 1, 0x1FFF0);
    const auto stamps = Stamps();
    ASSERT_EQ(6u, stamps.size());
    EXPECT_EQ("2023/03/15 10:45:00", stamps[0]);
    EXPECT_EQ("2023/03/15 12:15:00", stamps[5]);
    // Slot addresses wrap at the end of the memory.
    EXPECT_EQ(0x1FFF0, md.m_slots[0].m_nAddress);
    EXPECT_EQ(0x00000, md.m_slots[3].m_nAddress);
}

TEST_F(Decoder, CutRecordsAreCarriedNeverReadPast)
{
    // A two-slot record whose second half lies beyond the image.
    Bytes image = kData + Hex("FF FF 81 73");
    EXPECT_EQ(1, Decode(image));
    EXPECT_EQ(1, md.m_bCarrySlot);
    EXPECT_EQ(1, md.m_slots.GetSize());
    // The next decode starts at offset 4.
    EXPECT_EQ(2, Decode(Hex("00 00 00 00") + kData));
    EXPECT_EQ(0, md.m_bCarrySlot);
    EXPECT_EQ(0x1234, md.m_slots[md.m_slots.GetSize() - 1].m_nReadingCount);

    // A partial slot at the end: the bytes beyond the length are poison and must not be read.
    md.Reset();
    Bytes partial = kData + Hex("34 12 78 56");
    EXPECT_EQ(1, md.DecodeMemory(partial.data(), 7, 1, 0, 0));
    EXPECT_EQ(1, md.m_bCarrySlot);
}

TEST_F(Decoder, PlainDecodingIgnoresTheControlRecords)
{
    const Bytes clock = Hex("FF FF 81 73 1A 05 00 00"); // would move the time in DecodeMemory
    EXPECT_EQ(3, md.DecodeMemoryPlain((kData + clock + kData + Hex("FF FF FF 00") + kData).data(), 24, 1));
    EXPECT_EQ((std::vector<std::string>{"2023/03/26 01:00:00", "2023/03/26 01:15:00", "2023/03/26 01:30:00"}),
              Stamps());
}

TEST_F(Decoder, HostileInputs)
{
    EXPECT_EQ(0, md.DecodeMemory(nullptr, 100, 1, 0, 0));
    EXPECT_EQ(0, md.DecodeMemory(kData.data(), -1, 1, 0, 0));
    EXPECT_EQ(0, md.DecodeMemory(kData.data(), 0, 1, 0, 0));
    // Every slot a control record of random kinds, with an all-erased schedule.
    Bytes noise;
    for (int i = 0; i < 4096; ++i) {
        const BYTE k = static_cast<BYTE>((i * 37) & 0xFF);
        noise = noise + Bytes{0xFF, 0xFF, k, static_cast<BYTE>(i * 11), static_cast<BYTE>(i), 0xFF, 0x80, 0x01};
        if (i % 3 == 0)
            noise = noise + kData;
    }
    for (auto& e : md.m_schedule)
        e.m_nHours = -1, e.m_nMinutes = -1, e.m_nSeconds = -1, e.m_nCount = 1;
    const int n = Decode(noise, 1, 0x1FFFC);
    EXPECT_GT(n, 0);
    for (INT_PTR i = 0; i < md.m_readings.GetSize(); ++i) {
        EXPECT_TRUE(std::isfinite(md.m_readings[i].m_dValue));
        EXPECT_TRUE(std::isfinite(md.m_readings[i].m_dTemperature));
    }
}

} // namespace

namespace {

struct PlanCase {
    int start, end;
    bool ok;
    int wrapped, length, blocks0, tail0, blocks1, tail1;
};

TEST(SingleChannelReadPlan, PointersToReads)
{
    const PlanCase cases[] = {
        {0x1000, 0x1FFF, true, 0, 0x1000, 3, 1024, 0, 0},     // 4096 bytes: three blocks and a full tail
        {0x1000, 0x1000, true, 0, 1, 0, 1, 0, 0},             // one byte
        {0x0100, 0x00FF, true, 1, 0x20000, 127, 768, 0, 256}, // start = end + 1: a memory written all round
        {0x1FC00, 0x0003, true, 1, 0x400 + 4, 0, 1024, 0, 4}, // first stretch exactly one block long
        {0, 0x1FFFF, true, 0, 0x20000, 127, 1024, 0, 0},
        {-1, -1, false, 0, 0, 0, 0, 0, 0}, // empty memory
        {0x20000, 5, false, 0, 0, 0, 0, 0, 0},
        {5, 0x20000, false, 0, 0, 0, 0, 0, 0},
    };
    for (const PlanCase& c : cases) {
        CSingleChannelReadPlan plan;
        ASSERT_EQ(c.ok, CSingleChannelReadPlan::Make(c.start, c.end, plan)) << c.start << " " << c.end;
        if (!c.ok)
            continue;
        EXPECT_EQ(c.wrapped, plan.wrapped);
        EXPECT_EQ(c.length, plan.length);
        EXPECT_EQ(c.blocks0, plan.stretch[0].blocks);
        EXPECT_EQ(c.tail0, plan.stretch[0].tailBytes);
        if (plan.stretches == 2) {
            EXPECT_EQ(c.blocks1, plan.stretch[1].blocks);
            EXPECT_EQ(c.tail1, plan.stretch[1].tailBytes);
        }
        // The reads cover every byte once, in order.
        int covered = 0;
        for (int i = 0; i < plan.stretches; ++i) {
            const auto& s = plan.stretch[i];
            EXPECT_EQ(s.from + s.blocks * 1024, s.tailFrom);
            EXPECT_GE(s.tailBytes, 1);
            EXPECT_LE(s.tailBytes, 1024);
            covered += s.blocks * 1024 + s.tailBytes;
        }
        EXPECT_EQ(plan.length, covered);
    }
}

} // namespace
