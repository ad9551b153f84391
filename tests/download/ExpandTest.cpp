// The compressed page stream: mask lengths by channel capacity, expansion into whole records, and streams that would
// pass their buffers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logger/Logger.h"
#include "tests/sim/SimLogger.h"

TEST(CompressedRecords, MaskBytesByChannelCapacity)
{
    CLogger logger;
    struct Case {
        int m, n, masks;
    } cases[] = {{2, 0, 2},   {2, 2, 2},   {3, 3, 5},    {10, 10, 5},  {18, 18, 8},  {11, 11, 9},   {17, 17, 9},
                 {19, 19, 9}, {20, 20, 9}, {21, 21, 16}, {40, 40, 16}, {41, 41, 17}, {170, 170, 65}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.masks, logger.RecordMaskBytes(c.m, c.n)) << c.m << " of " << c.n;
        EXPECT_EQ(c.masks, sim::SimRecordMaskBytes(c.m, c.n)) << "the simulated logger agrees: " << c.n;
    }
}

TEST(CompressedRecords, UnchangedBytesRepeatThePreviousRecord)
{
    CLogger logger;
    logger.m_CurrentRecord.SensorNum = 10;
    logger.m_CurrentRecord.MaxSensorNum = 10;
    const int length = 38, masks = 5;
    std::string record;
    for (int i = 0; i < length; ++i) {
        record += static_cast<char>(i + 1);
    }
    // All 40 mask bits set: the first record carries its 38 bytes (and two that lie beyond it); then an empty mask.
    std::string stream(static_cast<size_t>(masks), static_cast<char>(0xFF));
    stream += record + std::string(2, '\x55');
    stream += std::string(static_cast<size_t>(masks), '\0');
    // A third record that changes byte 9 only.
    stream += std::string("\x00\x02\x00\x00\x00", 5) + "\x7F";
    std::vector<BYTE> out(4096, 0xEE);
    int records = 0;
    const int bytes = logger.ExpandCompressedRecords(reinterpret_cast<const BYTE*>(stream.data()),
                                                     static_cast<int>(stream.size()), out.data(), 4096, &records);
    ASSERT_EQ(3, records);
    ASSERT_EQ(3 * length, bytes);
    const std::string expanded(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(bytes));
    EXPECT_EQ(record, expanded.substr(0, length));
    EXPECT_EQ(record, expanded.substr(length, length));
    std::string third = record;
    third[9] = '\x7F';
    EXPECT_EQ(third, expanded.substr(2 * length, length));
    EXPECT_EQ(0xEE, out[static_cast<size_t>(bytes)]); // nothing written past the records

    // Cut inside the third record: only the two whole ones; a destination of 50 bytes takes one record.
    EXPECT_EQ(2 * length,
              logger.ExpandCompressedRecords(reinterpret_cast<const BYTE*>(stream.data()),
                                             static_cast<int>(stream.size()) - 1, out.data(), 4096, &records));
    EXPECT_EQ(2, records);
    std::fill(out.begin(), out.end(), 0xEE);
    EXPECT_EQ(length, logger.ExpandCompressedRecords(reinterpret_cast<const BYTE*>(stream.data()),
                                                     static_cast<int>(stream.size()), out.data(), 50, &records));
    EXPECT_EQ(1, records);
    EXPECT_EQ(0xEE, out[length]);
    // Records of a 40-channel and of a 170-channel logger.
    logger.m_CurrentRecord.SensorNum = 40;
    logger.m_CurrentRecord.MaxSensorNum = 40;
    std::string wide(16, static_cast<char>(0xFF));
    wide += std::string(128, '\x01');
    EXPECT_EQ(128, logger.ExpandCompressedRecords(reinterpret_cast<const BYTE*>(wide.data()),
                                                  static_cast<int>(wide.size()), out.data(), 4096, &records));
    logger.m_CurrentRecord.SensorNum = 170;
    logger.m_CurrentRecord.MaxSensorNum = 170;
    std::string widest(65, static_cast<char>(0xFF));
    widest += std::string(520, '\x02');
    EXPECT_EQ(518, logger.ExpandCompressedRecords(reinterpret_cast<const BYTE*>(widest.data()),
                                                  static_cast<int>(widest.size()), out.data(), 4096, &records));
}
