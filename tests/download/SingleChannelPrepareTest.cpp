// The single-channel logger's memory pointers and the decoder's constants, from tables of RAM and EEPROM bytes.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "logger/download/SingleChannelPrepare.h"

namespace {

// Byte tables in place of the logger; addresses listed in `failing` do not answer.
class FakeAccess : public ISingleChannelAccess {
public:
    // An address without an entry reads as 0 in RAM and as 0xFF in EEPROM, so a test lists only
    // the bytes it cares about.
    std::map<int, BYTE> ram, eeprom;
    std::set<int> failingRam, failingEeprom;
    // One entry for each call, with its first address, also when the call fails; the pointer test
    // counts these to see whether the second pointer was requested.
    std::vector<int> ramReads;

    // One failing address anywhere in the range fails the whole read, but the bytes before it are
    // already in the buffer. A read of 4 bytes at 4 with address 5 failing leaves the first byte
    // filled and returns 0.
    int ReadCpuRam(int address, BYTE* buffer, int count) override
    {
        ramReads.push_back(address);
        for (int i = 0; i < count; ++i) {
            if (failingRam.count(address + i))
                return 0;
            buffer[i] = ram.count(address + i) ? ram[address + i] : 0;
        }
        return 1;
    }
    int ReadEepromByte(int address, BYTE& value) override
    {
        // On failure the value stays untouched, so a caller that ignores the result keeps what it
        // had.
        if (failingEeprom.count(address))
            return 0;
        value = eeprom.count(address) ? eeprom[address] : 0xFF;
        return 1;
    }
    int ReadEepromBytes(int address, BYTE* buffer, int count) override
    {
        for (int i = 0; i < count; ++i)
            if (!ReadEepromByte(address + i, buffer[i]))
                return 0;
        return 1;
    }
    void SetRam(int address, std::vector<BYTE> bytes)
    {
        for (BYTE b : bytes)
            ram[address++] = b;
    }
    void SetEeprom(int address, std::vector<BYTE> bytes)
    {
        for (BYTE b : bytes)
            eeprom[address++] = b;
    }
};

// The RAM bytes are two 32-bit pointers, low byte first: the oldest byte at address 0 and the next
// free one at 4. The expected end is the newest byte, one before the second pointer, so 0x2000
// gives 0x1FFF and 0 wraps to 0x1FFFF. The result is 1 for a usable range, 0 for an empty memory
// or a failed read, and 2 for a pointer outside the memory.
struct PointerCase {
    std::vector<BYTE> ram;
    int failAt; // a RAM address that does not answer, or -1
    int result, start, end;
    size_t reads;
};

TEST(SingleChannelPrepare, MemoryPointers)
{
    const PointerCase cases[] = {
        {{0x00, 0x10, 0, 0, 0x00, 0x20, 0, 0}, -1, 1, 0x1000, 0x1FFF, 2},
        {{0x00, 0x00, 1, 0, 0x00, 0x00, 1, 0}, -1, 0, -1, -1, 2},         // equal: empty
        {{0, 0, 0, 0, 0, 0, 0, 0}, -1, 0, -1, -1, 2},                     // both 0: empty
        {{0x00, 0x00, 2, 0, 0, 0, 0, 0}, -1, 2, 0, 0, 1},                 // 0x20000: the end pointer is not read
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, -1, 2, 0, 0, 1},           // negative
        {{0x00, 0x01, 0, 0, 0x00, 0x00, 2, 0}, -1, 2, 0x100, 0, 2},       // end outside
        {{0x00, 0x01, 0, 0, 0x00, 0x00, 0, 0}, -1, 1, 0x100, 0x1FFFF, 2}, // newest byte at 0x1FFFF
        {{0x00, 0x01, 0, 0, 0x00, 0x00, 0, 0}, 0, 0, 0, 0, 1},            // start not read
        {{0x00, 0x01, 0, 0, 0x00, 0x00, 0, 0}, 5, 0, 0x100, 0, 2},        // end not read: only the start set
    };
    for (const PointerCase& c : cases) {
        FakeAccess access;
        access.SetRam(0, c.ram);
        if (c.failAt >= 0)
            access.failingRam.insert(c.failAt);
        // No case expects 77, so both outputs are shown to be set even when the first read fails.
        int start = 77, end = 77;
        EXPECT_EQ(c.result, singlechannel::ReadMemoryPointers(access, start, end));
        EXPECT_EQ(c.start, start);
        EXPECT_EQ(c.end, end);
        EXPECT_EQ(c.reads, access.ramReads.size());
    }
}

class Prepare : public ::testing::Test {
protected:
    void SetUp() override
    {
        rec.SerialNumber = _T("3170X");
        rec.IntervalNum = 2;
        rec.TimeStart = CTime(2023, 3, 25, 12, 0, 0);
        rec.ShortCircuitResistance = 2.5;
        rec.OpenCircuitResistance = 1000000.0;
        rec.ScalingResistance = 1.25;
        intervals[0].IntervalStructM = 10;
        intervals[1].IntervalStructH = 1;
        intervals[1].IntervalStructIter = 7;
        src.pRecord = &rec;
        src.pIntervals = intervals;
        src.nThermistorType = 3;
        src.strDataFolder = _T("\\My Documents\\Morvane");
        // Values are stored low byte first: 0x003D0900 is 4000000, the pairs at 128 are 0x0FA0 =
        // 4000 and 0x0190 = 400, and the pair at 140 is 0x00FF = 255.
        access.SetEeprom(40, {0x00, 0x09, 0x3D, 0x00}); // 4000000
        access.SetEeprom(128, {0xA0, 0x0F, 0x90, 0x01});
        access.SetEeprom(140, {0xFF, 0x00});
    }
    CLoggerRecord rec;
    CIntervalEntry intervals[INTERVAL_TABLE_SIZE];
    singlechannel::CPrepareSource src;
    FakeAccess access;
    CMemoryDownload md;
};

TEST_F(Prepare, ConstantsScheduleAndThermistor)
{
    // A slot and a unit left over from an earlier download, which the preparation has to replace.
    md.m_slots.Add(CMemorySlotRecord());
    md.m_nReadingUnit = 1;
    EXPECT_EQ(1, singlechannel::PrepareDownload(md, access, src));
    EXPECT_EQ(0, md.m_slots.GetSize());
    EXPECT_EQ(3, md.m_nReadingUnit);
    // The source folder has no trailing backslash; the preparation adds it so that a file name can
    // be appended directly.
    EXPECT_EQ("\\My Documents\\Morvane\\", md.m_strFolder.ToUtf8());
    EXPECT_EQ("3170X", md.m_strSerial.ToUtf8());
    EXPECT_DOUBLE_EQ(4000000.0, md.m_dClockHz);
    EXPECT_EQ(4000, md.m_nFreqEnd);
    EXPECT_EQ(400, md.m_nFreqStart);
    EXPECT_EQ(255, md.m_nCycles);
    EXPECT_EQ(10, md.m_schedule[0].m_nMinutes);
    EXPECT_EQ(1, md.m_schedule[1].m_nHours);
    EXPECT_EQ(7, md.m_schedule[1].m_nCount);
    EXPECT_EQ(3, md.m_thermistor.m_nType);
    EXPECT_FLOAT_EQ(2.5f, md.m_thermistor.m_fSeriesOffset);
    EXPECT_FLOAT_EQ(1.25f, md.m_thermistor.m_fMultiplier);
    EXPECT_EQ("2023/03/25 12:00:00", md.m_timeStart.FormatStamp().ToUtf8());
}

TEST_F(Prepare, StartTimeMovedOnByTheCounters)
{
    access.SetEeprom(266, {1});
    rec.m_Aux6 = 500;       // CPU RAM 27-30
    rec.m_MemoryFull = 420; // CPU RAM 8-11
    singlechannel::PrepareDownload(md, access, src);
    // 80 readings of 10 minutes: 800 minutes later, on the logger's clock (the night of 25 to 26 March included).
    EXPECT_EQ("2023/03/26 01:20:00", md.m_timeStart.FormatStamp().ToUtf8());
    rec.LoggerStopped = 1;
    // The start is computed afresh from the record on each call. If it were moved on from md's
    // previous value, it would still show 01:20 here.
    singlechannel::PrepareDownload(md, access, src);
    EXPECT_EQ("2023/03/25 12:00:00", md.m_timeStart.FormatStamp().ToUtf8());
    // Counters that would move the start decades away are not believed; neither is a flag that could not be read.
    rec.LoggerStopped = 0;
    // The difference is now about 2.1 billion readings, or 21 billion minutes at 10 minutes each.
    rec.m_Aux6 = 0x7FFFFFFF;
    singlechannel::PrepareDownload(md, access, src);
    EXPECT_EQ("2023/03/25 12:00:00", md.m_timeStart.FormatStamp().ToUtf8());
    // Back to the counters that moved the start before, so only the unreadable flag can be what
    // holds it now.
    rec.m_Aux6 = 500;
    access.failingEeprom.insert(266);
    singlechannel::PrepareDownload(md, access, src);
    EXPECT_EQ("2023/03/25 12:00:00", md.m_timeStart.FormatStamp().ToUtf8());
}

TEST_F(Prepare, FailedReadsKeepTheMembersAndLargeValuesAreLimited)
{
    md.m_nFreqEnd = 1111;
    md.m_nCycles = 2222;
    // Addresses 129 and 141 are the high bytes of two-byte values. Their low bytes still answer,
    // but half a value must not be used, so 1111 and 2222 stay. The value at 130 is read on its
    // own and still arrives.
    access.failingEeprom = {129, 141};
    access.SetEeprom(40, {0x00, 0x00, 0x00, 0x80}); // 0x80000000
    rec.IntervalNum = 255;                          // an erased count: only the table's 16 entries
    // Single failed reads do not fail the preparation.
    EXPECT_EQ(1, singlechannel::PrepareDownload(md, access, src));
    EXPECT_EQ(1111, md.m_nFreqEnd);
    EXPECT_EQ(2222, md.m_nCycles);
    EXPECT_EQ(400, md.m_nFreqStart);
    // 0x80000000 is one more than the largest signed 32-bit number, so it is limited to 2147483647
    // instead of turning negative.
    EXPECT_DOUBLE_EQ(2147483647.0, md.m_dClockHz);
}

} // namespace
