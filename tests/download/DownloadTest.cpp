// Whole downloads of a synthetic VQ3520 memory from the simulated logger, through the real serial code: the CSV and
// TOA5 files compared byte for byte with the checked-in files in golden/, plain and compressed runs, and the runs
// that must fail.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "GoldenFiles.h"
#include "tests/sim/SimPages.h"
#include "tests/support/SimPort.h"

using download_test::FirstDifference;
using download_test::Golden;
using download_test::GoldenPath;
using download_test::kFirstPage;
using download_test::kRecords;
using download_test::Readings;
using download_test::SensorSet;
using download_test::TempRootTest;
using download_test::WithoutClockLine;

namespace {

// Runs the logger's download code against a simulated VQ3520 and checks return values, files,
// counters and the commands that reached the simulator. SetUp fills the simulator's memory and
// gives the logger the matching configuration, so rows decoded from the serial replies can be
// compared with the golden files. A download needs the file header and the channel table first,
// then pages in ascending order from kFirstPage. Full pages are asked for with a record count of
// 0, and the page still in the logger's buffer comes last with its own count. The fixture holds
// the simulator, logger and sensor records, built anew for each test.
class DownloadTest : public TempRootTest {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the empty device root and registers the settings that the
        // data files read.
        TempRootTest::SetUp();
        // Twice real time: the wake-up pauses before the RAM reads let the echoes of "#" arrive on a loaded machine.
        ASSERT_TRUE(test_support::OpenOnVirtualSim(simLogger, logger.m_Serial));
        logger.m_Serial.m_nCharDelay = 0;
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
        stored = sim::StoreRecords(simLogger, kFirstPage, Readings());
        ConfigureLogger();
        m_settings.useUSBPort = 1;
    }
    // Googletest calls this even when an assertion in SetUp failed, so it also runs on a
    // half-prepared fixture. The files and the port are closed while the simulator and the
    // temporary root still exist, and the base comes last because it ends that root.
    void TearDown() override
    {
        logger.m_decoder.m_csvFile.Close();
        logger.m_decoder.m_toa5File.Close();
        logger.m_Serial.ClosePort();
        test_support::CloseVirtualSim(simLogger);
        // The records were made with new and belong to the logger's list. FreeSensors deletes them
        // and empties the list, so no pointer to a freed record stays behind.
        download_test::FreeSensors(logger.m_CurrentSensors);
        TempRootTest::TearDown();
    }

    void ConfigureLogger() { download_test::ConfigureGoldenLogger(logger, sensors, kRecords, 4); }

    // Header and table, then the pages in runs of one page as the worker walks them; after each run the files hold
    // exactly what was written so far (every page's rows are flushed).
    void Download(bool compressed, const std::string& golden)
    {
        ASSERT_EQ(1, logger.WriteCsvFileHeader());
        ASSERT_EQ(1, logger.WriteCsvChannelTableVW());
        for (int p = 0; p <= stored.fullPages; ++p) {
            const int page = kFirstPage + p;
            // With 30 records at 13 a page, pages 5 and 6 are full and pass 0, and page 7 passes
            // the 4 records left over.
            const int records = p == stored.fullPages ? stored.bufferRecords : 0;
            ASSERT_EQ(1, compressed ? logger.DownloadPagesCompressed(page, 1, records)
                                    : logger.DownloadPages(page, 1, records))
                << page << ": " << logger.m_strDownloadError.ToUtf8();
            // The clock line is taken out because the logger time is set from the current time and
            // differs from run to run.
            const std::string sofar = WithoutClockLine(ReadBytes(CsvName()));
            if (!Updating()) {
                // The file is still growing, so it is compared with only as much of the golden
                // text as it has reached. A wrong row is then reported at the page that wrote it.
                EXPECT_EQ("", FirstDifference(golden.substr(0, sofar.size()), sofar)) << "after page " << page;
                // The prefix comparison alone would accept a row cut in the middle; the line end
                // shows that the last row is whole.
                EXPECT_EQ("\r\n", sofar.substr(sofar.size() - 2));
            }
        }
    }

    CString CsvName() const { return logger.m_decoder.m_csvFile.GetDataFileName(); }
    CString DatName() const { return logger.m_decoder.m_toa5File.GetDataFileName(); }
    // Being set is enough, whatever the value. Download then skips its checks against the old
    // golden text and Compare overwrites the golden file; comparisons made directly in a test
    // still run.
    static bool Updating() { return std::getenv("MORVANE_UPDATE_GOLDEN") != nullptr; }

    void Compare(const CString& file, const char* golden)
    {
        const std::string bytes = ReadBytes(file);
        if (Updating()) {
            // The bytes are stored with their clock line, which is why the comparison below strips
            // it from the golden side too.
            std::ofstream(GoldenPath(golden), std::ios::binary) << bytes;
            return;
        }
        EXPECT_EQ("", FirstDifference(WithoutClockLine(Golden(golden)), WithoutClockLine(bytes))) << golden;
    }

    // Members are destroyed in reverse order, so the simulator outlives the logger that talks to
    // it.
    sim::SimLogger simLogger{"VQ3520"};
    sim::SimStoredRecords stored;
    CLogger logger;
    SensorSet sensors;
};

} // namespace

TEST_F(DownloadTest, PlainPagesMatchTheGoldenFiles)
{
    // 2 × 13 + 4 = 30 records: the run covers both full pages and a partly filled buffer page.
    ASSERT_EQ(2, stored.fullPages);
    ASSERT_EQ(4, stored.bufferRecords);
    Download(false, WithoutClockLine(Golden("vq3520.csv")));
    logger.m_decoder.m_csvFile.Close();
    logger.m_decoder.m_toa5File.Close();
    Compare(CsvName(), "vq3520.csv");
    Compare(DatName(), "vq3520.dat");
    EXPECT_EQ(kRecords, logger.m_nCsvRecordNumber);
    EXPECT_EQ(kRecords, logger.m_nToa5RecordNumber);
}

TEST_F(DownloadTest, CompressedRunsGiveTheSameRows)
{
    logger.m_Serial.m_bRadioLink = 1;
    logger.m_CurrentRecord.m_bCompressData = 1;
    // Records per page times record length, 494 bytes, as ConfigureGoldenLogger sets them.
    logger.m_Serial.m_nCompPageLen = 13 * 38;
    // The route text says how the data came; everything else is the plain download's.
    std::string expected = WithoutClockLine(Golden("vq3520.csv"));
    const size_t at = expected.find(",Dnl using USB");
    // 14 is the length of the text searched for. The change has to come before the download, which
    // compares with this text after each page.
    expected.replace(at, 14, ",Dnl using VQLink Comp");
    Download(true, expected);
    logger.m_decoder.m_csvFile.Close();
    EXPECT_EQ("", FirstDifference(expected, WithoutClockLine(ReadBytes(CsvName()))));
    // Equal rows would not tell how they were read; this command shows that page 5 was fetched by
    // the compressed read.
    EXPECT_EQ(1, simLogger.WaitForCommand("RPRC 5 1", 0));
}

TEST_F(DownloadTest, OneRunOfSeveralPagesReadsTheBufferPageLast)
{
    ASSERT_EQ(1, logger.WriteCsvFileHeader());
    ASSERT_EQ(1, logger.WriteCsvChannelTableVW());
    // Drops what was sent earlier, so that the count below covers this run alone.
    simLogger.ClearCommands();
    ASSERT_EQ(1, logger.DownloadPages(kFirstPage, 3, stored.bufferRecords));
    const std::vector<std::string> commands = simLogger.Commands();
    ASSERT_EQ(2u, commands.size());
    // Pages 5 and 6 come in one read of two pages, and the third page is taken from the buffer by
    // a command of its own.
    EXPECT_EQ("RPM 5 2", commands[0]);
    EXPECT_EQ("RBB 1", commands[1]);
    logger.m_decoder.m_csvFile.Close();
    EXPECT_EQ("", FirstDifference(WithoutClockLine(Golden("vq3520.csv")), WithoutClockLine(ReadBytes(CsvName()))));
}

TEST_F(DownloadTest, FailedReadsFailTheRunBeforeAnyRow)
{
    ASSERT_EQ(1, logger.WriteCsvFileHeader());
    ASSERT_EQ(1, logger.WriteCsvChannelTableVW());
    // Header and table only. The file must still equal this after all the failures, so a run may
    // write no row before its block has been accepted.
    const std::string before = ReadBytes(CsvName());
    struct Case {
        const char* prefix;
        sim::SimFault fault;
    } cases[] = {
        {"RPM", sim::SimFault::ShortBlock(600)},
        {"RPM", sim::SimFault::BadCheckByte()},
        {"RPM", sim::SimFault::BadEcho()},
    };
    for (const Case& c : cases) {
        simLogger.InjectFault(c.prefix, c.fault);
        EXPECT_EQ(0, logger.DownloadPages(kFirstPage, 2, 0)) << c.prefix;
        EXPECT_FALSE(logger.m_strDownloadError.IsEmpty());
    }
    EXPECT_EQ(before, ReadBytes(CsvName()));
    EXPECT_EQ(0, logger.m_nCsvRecordNumber);
}

TEST_F(DownloadTest, CompressedRepliesThatDoNotExpandToTheirPagesFail)
{
    ASSERT_EQ(1, logger.WriteCsvFileHeader());
    ASSERT_EQ(1, logger.WriteCsvChannelTableVW());
    logger.m_Serial.m_bRadioLink = 1;
    logger.m_Serial.m_nCompPageLen = 13 * 38;
    const std::string good = simLogger.CompressedData(kFirstPage, 1);
    // A record that repeats the one before it takes just this many bytes, which lets the cases
    // below change the record count by adding or cutting masks.
    const int masks = simLogger.MaskBytes();
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"one record short", good.substr(0, good.size() - static_cast<size_t>(masks))},
        {"cut inside a record", good.substr(0, good.size() - 1)},
        // A run of records with empty masks: each repeats the last one, more of them than the pages can hold.
        {"more records than the buffer", good + std::string(static_cast<size_t>(masks) * 400, '\0')},
    };
    for (const Case& c : cases) {
        simLogger.SetCompressedReply(kFirstPage, 1, c.data);
        EXPECT_EQ(0, logger.DownloadPagesCompressed(kFirstPage, 1, 0)) << c.name;
    }
    EXPECT_EQ(0, logger.m_nCsvRecordNumber);
    simLogger.SetCompressedReply(kFirstPage, 1, "");
    // The fault spoils one reply. The same request then succeeds and counts exactly the 13 rows of
    // a full page, so the failed runs before it left no rows or counts behind.
    simLogger.InjectFault("RPRC", sim::SimFault::CorruptData());
    EXPECT_EQ(0, logger.DownloadPagesCompressed(kFirstPage, 1, 0));
    EXPECT_EQ(1, logger.DownloadPagesCompressed(kFirstPage, 1, 0));
    EXPECT_EQ(13, logger.m_nCsvRecordNumber);
}

TEST_F(DownloadTest, RecordLayoutThatCannotFitAPageFailsBeforeAnyRead)
{
    struct Case {
        int length, perPage, channels;
    } cases[] = {{38, 14, 10}, {7, 13, 10}, {38, 0, 10}, {600, 1, 10}, {38, 13, 171}};
    for (const Case& c : cases) {
        logger.m_CurrentRecord.RecordLength = c.length;
        logger.m_CurrentRecord.RecordsPerPage = c.perPage;
        logger.m_CurrentRecord.SensorNum = c.channels;
        simLogger.ClearCommands();
        EXPECT_EQ(0, logger.CheckDownloadGeometry());
        EXPECT_EQ(0, logger.DownloadPages(kFirstPage, 1, 0));
        EXPECT_EQ(0, logger.DownloadPagesCompressed(kFirstPage, 1, 0));
        // Both downloads must refuse by themselves, without relying on the caller to have checked
        // the layout first.
        EXPECT_TRUE(simLogger.Commands().empty());
        EXPECT_FALSE(logger.m_strDownloadError.IsEmpty());
    }
    // Back to the valid layout, so that the two refusals at the end can come only from their
    // arguments.
    logger.m_CurrentRecord.RecordLength = 38;
    logger.m_CurrentRecord.RecordsPerPage = 13;
    logger.m_CurrentRecord.SensorNum = 10;
    EXPECT_EQ(1, logger.CheckDownloadGeometry());
    EXPECT_EQ(0, logger.DownloadPages(kFirstPage, 1, 14)); // more records than the page holds
    EXPECT_EQ(0, logger.DownloadPages(kFirstPage, 11, 0)); // longer than a run
}

TEST_F(DownloadTest, RowsNeedAnOpenFileAndTheirRecords)
{
    EXPECT_EQ(0, logger.WriteCsvRecords(0, 0)); // no file
    ASSERT_EQ(1, logger.WriteCsvFileHeader());
    ASSERT_EQ(1, logger.WriteCsvChannelTableVW());
    logger.m_decoder.m_records.assign(3, CMemoryRecord());
    EXPECT_EQ(1, logger.WriteCsvRecords(3, 0));
    EXPECT_EQ(0, logger.WriteCsvRecords(4, 0)); // the fourth record is missing: no row of that page is written
    // Still 3: the three records that do exist were not counted a second time by the refused call.
    EXPECT_EQ(3, logger.m_nCsvRecordNumber);
    // The TOA5 rows have a counter of their own, which the CSV calls above did not move.
    EXPECT_EQ(1, logger.WriteToa5Records(3, 0));
    EXPECT_EQ(3, logger.m_nToa5RecordNumber);
}

TEST_F(DownloadTest, MemoryPointersFromRam)
{
    simLogger.ClearCommands();
    // Status starts at 7 so that the 0 expected below must have been written by the read.
    int first = 0, last = 0, status = 7;
    // The wake-up lines are not read back: their echoes have arrived before the first read clears the input, as a
    // logger's do.
    ASSERT_EQ(1, logger.ReadMemoryPointersFromRam(&first, &last, &status));
    EXPECT_EQ(kFirstPage, first);
    EXPECT_EQ(stored.lastPage, last);
    EXPECT_EQ(0, status);
    EXPECT_EQ(kRecords, logger.m_CurrentRecord.m_RecordCount);
    EXPECT_EQ(L"30", logger.m_CurrentRecord.m_RecordCountText);
    const std::vector<std::string> commands = simLogger.Commands();
    ASSERT_EQ(16u, commands.size()); // three wake-up lines, then one command per byte
    EXPECT_EQ("#", commands[0]);
    EXPECT_EQ("#", commands[1]);
    EXPECT_EQ("# 20", commands[2]);
    EXPECT_EQ("RCR 0", commands[3]);
    EXPECT_EQ("RCR 1A", commands[15]);

    struct Case {
        int first, last;
        // A last pointer of 8192 is still accepted and 8193 gives -1, yet the count and counter of
        // that case are stored all the same. 2000000001 is positive as a 32-bit int, so it is its
        // size that turns it into 0.
        uint32_t count, counter;
        int result, storedCount, storedCounter;
    } cases[] = {
        {0, 8192, 1000000, 5, 1, 1000000, 5},
        {0, 8193, 10, 5, -1, 10, 5},
        {1, 2, 1000001, 0x80000000u, 1, 0, 0}, // a count above a million and a negative counter are taken as 0
        {1, 2, 7, 2000000001, 1, 7, 0},
    };
    for (const Case& c : cases) {
        sim::SetMemoryPointers(simLogger, c.first, c.last, c.count, c.counter);
        EXPECT_EQ(c.result, logger.ReadMemoryPointersQuiet(&first, &last, &status)) << c.last;
        // Pointers out of range are handed back as -1, both of them, even when only the last one
        // is wrong.
        EXPECT_EQ(c.result == 1 ? c.first : -1, first);
        EXPECT_EQ(c.result == 1 ? c.last : -1, last);
        EXPECT_EQ(c.storedCount, logger.m_CurrentRecord.m_RecordCount);
        EXPECT_EQ(c.storedCounter, logger.m_CurrentRecord.m_nRam23Counter);
    }
}

// A broken read returns 0, unlike the -1 for pointers out of range, and does not reset the
// outputs. Both pointers come from the bytes before address 4 and are kept; the status had not
// been reached and keeps its -5.
TEST_F(DownloadTest, MemoryPointerReadThatStopsKeepsWhatWasRead)
{
    int first = -5, last = -5, status = -5;
    simLogger.InjectFault("RCR 4", sim::SimFault::NoReply());
    EXPECT_EQ(0, logger.ReadMemoryPointersQuiet(&first, &last, &status));
    EXPECT_EQ(kFirstPage, first);
    EXPECT_EQ(stored.lastPage, last);
    EXPECT_EQ(-5, status);
}

TEST_F(DownloadTest, RecordPointers)
{
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // Each pointer is four bytes, lowest first: 10 00 00 00 is 16. The last pointer is returned
    // less one, so a stored 0 becomes -1.
    simLogger.SetBytes(sim::SimMemory::Ram, 0, std::string("\x10\x00\x00\x00\x00\x00\x00\x00", 8));
    long first = 9, last = 9;
    ASSERT_EQ(1, logger.ReadRecordPointers(&first, &last));
    EXPECT_EQ(16, first);
    EXPECT_EQ(-1, last);
    simLogger.SetBytes(sim::SimMemory::Ram, 0, std::string("\x00\x00\x00\x80\x21\x00\x00\x00", 8));
    ASSERT_EQ(1, logger.ReadRecordPointers(&first, &last));
    EXPECT_EQ(2147483647L, first); // read as a signed hexadecimal number, which saturates
    // The stored bytes 21 00 00 00 are 33, less one.
    EXPECT_EQ(32, last);
    simLogger.InjectFault("RCR 5", sim::SimFault::NoReply());
    EXPECT_EQ(0, logger.ReadRecordPointers(&first, &last));
    EXPECT_EQ(2147483647L, first);
    // The read stopped inside the second pointer: its first byte, 21, is not used, and last
    // becomes 0 instead of keeping the earlier 32.
    EXPECT_EQ(0, last);
}
