// The ZELK loggers' alarm log after the rows: entries read from the simulated logger's RAM over its pseudo-terminal.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "tests/sim/SimLogger.h"
#include "tests/support/SimPort.h"

using download_test::TempRootTest;

namespace {

constexpr uint32_t kEntryAddress = 0x300;
constexpr int kEntrySize = 32;

// Stores the low byte first: kEntryAddress's value 0x300 would become 00 03 00 00. The mask and
// shift make this order independent of the machine that runs the test.
void Put4(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}
void PutFloat(std::string& b, size_t at, float f)
{
    // The float's bits are copied unchanged into an integer, because a cast would convert 12.25 to
    // 12; Put4 then orders the bytes.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put4(b, at, v);
}

// Builds one entry of 32 bytes: seven four-byte fields at 0 to 24, one byte each at 28 and 29, and
// a 16-bit value at 30. Seconds count from the start of 2000, so 677061000 is 7836 days and 30600
// s, which gives 2021/06/15 08:30:00.
std::string Entry(uint32_t seconds, int32_t record, float reading, float baseline, float upper, float lower,
                  int32_t baseRecord, int tracking, int average, int increase)
{
    std::string b(kEntrySize, '\0');
    Put4(b, 0, seconds);
    Put4(b, 4, static_cast<uint32_t>(record));
    PutFloat(b, 8, reading);
    PutFloat(b, 12, baseline);
    PutFloat(b, 16, upper);
    PutFloat(b, 20, lower);
    Put4(b, 24, static_cast<uint32_t>(baseRecord));
    b[28] = static_cast<char>(tracking);
    b[29] = static_cast<char>(average);
    // The low byte goes first here too: 2500 is 0x09C4, stored as C4 09.
    b[30] = static_cast<char>(increase & 0xFF);
    b[31] = static_cast<char>((increase >> 8) & 0xFF);
    return b;
}

class AlarmLogTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        ASSERT_TRUE(test_support::OpenOnVirtualSim(simLogger, logger.m_Serial));
        logger.m_Serial.m_nCharDelay = 0;
        logger.m_Serial.m_nDeviceType = DEVICE_ZELK_G;
    }
    void TearDown() override
    {
        // The data file is closed before the base class cleans up, and the port before its
        // simulated logger goes away.
        logger.m_decoder.m_csvFile.Close();
        logger.m_Serial.ClosePort();
        test_support::CloseVirtualSim(simLogger);
        TempRootTest::TearDown();
    }

    sim::SimLogger simLogger{"ZELKGRAPH"};
    CLogger logger;
};

} // namespace

TEST_F(AlarmLogTest, SectionAfterTheRows)
{
    const wchar_t csv[] = L"\\My Documents\\Morvane\\alarms.csv";
    ASSERT_TRUE(logger.m_decoder.m_csvFile.OpenForWrite(csv, TRUE));
    // 2021/06/15 08:30:00; a fixed alarm (base record -1) and a rate alarm from base record 0.
    simLogger.SetBytes(sim::SimMemory::Ram, kEntryAddress,
                       Entry(677061000, 42, 12.25f, 10.0f, 2.5f, 3.0f, -1, 3, 1, 2500) +
                           Entry(677061900, -5, -1.0f, 0.5f, 0.0f, 0.0f, 0, 200, 255, 999));
    ASSERT_EQ(1, logger.WriteAlarmLogHeader());
    for (int k = 0; k < 2; ++k) {
        // The entries lie back to back at 0x300 and 0x320. The second argument is one less than
        // the entry's size, so 31 stands for 32 bytes.
        ASSERT_EQ(1, logger.WriteAlarmLogEntry(kEntryAddress + k * kEntrySize, kEntrySize - 1)) << k;
    }
    // Each entry reaches the file at once: the file holds it before the data file is closed.
    const std::vector<std::string> lines = Lines(ReadBytes(csv));
    // The second entry covers the number types: record -5 keeps its sign, while the bytes 200 and
    // 255 must print as unsigned. Base record -1 leaves its cell empty, but 0 is a real record
    // number and is printed.
    const std::vector<std::string> expected = {
        "",
        "\"ALARM LOG\"",
        "\"TIMESTAMP\",\"RECORD\",\"TYPE\",\"READING\",\"BASELINE\",\"UPPER_LIMIT\",\"LOWER_LIMIT\","
        "\"BASE_RECORD_NUM\",\"TRACKING_NUM\",\"BASE_AVG_NUM\",\"LIMIT INCREASE\"",
        "2021/06/15 08:30:00,42,Fixed Alarm,12.250,10.000,12.500,-7.000,,3,1,14",
        "2021/06/15 08:45:00,-5,Rate Alarm,-1.000,0.500,0.500,-0.500,0,200,255,0",
    };
    EXPECT_EQ(expected, lines);
}

TEST_F(AlarmLogTest, NothingWithoutAnOpenFileOrAReply)
{
    // The port is already open here, so the missing data file alone must make both calls return 0.
    EXPECT_EQ(0, logger.WriteAlarmLogHeader());
    EXPECT_EQ(0, logger.WriteAlarmLogEntry(kEntryAddress, kEntrySize - 1));
    const wchar_t csv[] = L"\\My Documents\\Morvane\\alarms.csv";
    ASSERT_TRUE(logger.m_decoder.m_csvFile.OpenForWrite(csv, TRUE));
    // A range beyond the logger's RAM is refused: no line, result 0, earlier lines stay.
    ASSERT_EQ(1, logger.WriteAlarmLogHeader());
    // 0xFFF0 + 31 is 0x1000F, so the range starts below 0x10000 and ends beyond it.
    EXPECT_EQ(0, logger.WriteAlarmLogEntry(0xFFF0, kEntrySize - 1));
    // The three lines are the header's own: the empty line, the title and the column names.
    EXPECT_EQ(3u, Lines(ReadBytes(csv)).size());
}
