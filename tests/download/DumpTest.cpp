// The memory dumps: the file writers on their own, and whole dumps through the worker against the simulated logger,
// compared byte for byte with what the simulator holds.

#include "WorkerTestSupport.h"

#include <cerrno>
#include <cstring>

using namespace worker_test;

namespace {

constexpr int kPages = 8192;
constexpr int kPageBytes = 528;

class DumpFileTest : public download_test::TempRootTest {
protected:
    void SetUp() override
    {
        download_test::TempRootTest::SetUp();
        platform::test::Install();
        dump.m_strFolder = L"\\Dumps\\";
        dump.m_strSerial = L"1A2B3C4D";
    }
    void TearDown() override
    {
        dump.CloseFile();
        download_test::TempRootTest::TearDown();
    }
    CMemoryDumpFile dump;
};

class DumpTest : public WorkerTest {
protected:
    // What the dispatch does for a page logger's dump request after its identity check.
    void StartPageDump()
    {
        logger.m_memDump.m_strFolder = persist::DataFileFolder() + L"\\";
        logger.m_memDump.m_strSerial = logger.m_CurrentRecord.SerialNumber;
        ASSERT_EQ(1, logger.m_memDump.CreateDumpFile());
        worker.m_nPagesDone = 0;
        Enter(STATE_PAGE_DUMP_RAM_HEAD);
    }
};

std::string Hex(const std::string& bytes)
{
    std::string out = "\r\n";
    char cell[16];
    for (size_t i = 0; i < bytes.size(); i += 16) {
        std::snprintf(cell, sizeof cell, "%.4X   ", static_cast<unsigned>(i));
        out += cell;
        for (size_t k = i; k < std::min(bytes.size(), i + 16); ++k) {
            std::snprintf(cell, sizeof cell, "%.2X ", static_cast<unsigned char>(bytes[k]));
            out += cell;
        }
        out += "\r\n";
    }
    return out;
}

} // namespace

TEST_F(DumpFileTest, NamesLinesAndTextBlocks)
{
    EXPECT_EQ(CString(L"\\Dumps\\VW1A2B3C4D_MemoryDump_231115_143000.txt"),
              dump.DumpFileName(CTime(2023, 11, 15, 14, 30, 0), L".txt"));
    ASSERT_EQ(1, dump.CreateHexDumpFile());
    BYTE sixteen[16];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = static_cast<BYTE>(i);
    EXPECT_EQ(1, dump.WriteHexLines(sixteen, 16));
    BYTE block[56];
    for (int i = 0; i < 56; ++i)
        block[i] = static_cast<BYTE>('A' + i % 26);
    EXPECT_EQ(1, dump.WriteTextLines(block, 56));
    dump.WriteLine(CString(L"dropped"), 1);
    const CString name = dump.m_file.GetDataFileName();
    ASSERT_EQ(1, dump.CloseFile());
    EXPECT_EQ("\r\n0000   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n\r\n" +
                  std::string(reinterpret_cast<const char*>(block), 54) + "\r\n",
              ReadBytes(name));
}

TEST_F(DumpFileTest, HexDumpHasThePointersAndFiveDigitOffsetsAndNeverReplacesAFile)
{
    std::vector<BYTE> memory(0x20000);
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<BYTE>(i * 7);
    ASSERT_EQ(1, dump.WriteHexDumpFile(memory.data(), 0x20000, 0x1234, 0xABCDE));
    const CString first = dump.m_file.GetDataFileName();
    dump.CloseFile();
    const std::string bytes = ReadBytes(first);
    EXPECT_EQ(0u, bytes.find("Current start address: 1234   \r\nCurrent end address:   ABCDE   \r\n\r\n0000   00 07 "));
    EXPECT_NE(std::string::npos, bytes.find("\r\n10000   00 07 0E "));
    EXPECT_EQ(std::string::npos, bytes.find("\r\n0000   ", 70)); // one offset count only

    // A second dump within the same second keeps the first file.
    ASSERT_EQ(1, dump.WriteHexDumpFile(memory.data(), 16, 0, 0));
    EXPECT_NE(first, dump.m_file.GetDataFileName());
    dump.CloseFile();
    EXPECT_EQ(bytes, ReadBytes(first));
}

TEST_F(DumpFileTest, DumpFileThatCannotBeCreatedSaysSo)
{
    dump.m_strFolder = L"\\no\\such\\deep\\folder\\";
    EXPECT_EQ(0, dump.CreateDumpFile());
    EXPECT_EQ(0, dump.WriteRawBytes(reinterpret_cast<const BYTE*>("x"), 1));
}

// The page dump of a logger with a settings text: RAM head, EEPROM, marker, "INFO" reply, padding, every data-flash
// page and the page buffer.
TEST_F(DumpTest, PageDumpHoldsEveryByteInOrder)
{
    struct Case {
        int deviceType;
        bool info;
    } cases[] = {{DEVICE_VQ3520B, true}, {DEVICE_VQ3520, false}};
    Store(kFirstPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceType);
        logger.m_Serial.m_nDeviceType = c.deviceType;
        wnd.m_status.clear();
        simLogger.ClearCommands();
        StartPageDump();
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(1000));
        ASSERT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DUMP_SAVED)) << "dump not complete";
        const std::string file = ReadBytes(logger.m_memDump.m_file.GetDataFileName());

        std::string expected = simLogger.GetBytes(sim::SimMemory::Ram, 0, 32);
        expected += simLogger.GetBytes(sim::SimMemory::Eeprom, 16, 1263) + "QOR";
        if (c.info)
            expected += "INFO\r\nINFO,VQ3520B,1234,settings text\r\n*";
        expected.resize(4096, '\0');
        ASSERT_EQ(4096u + kPages * kPageBytes + kPageBytes, file.size());
        EXPECT_EQ(expected, file.substr(0, 4096));
        for (int p = 0; p < kPages; ++p) {
            if (file.compare(4096 + static_cast<size_t>(p) * kPageBytes, kPageBytes, simLogger.Page(p)) != 0) {
                ADD_FAILURE() << "page " << p;
                break;
            }
        }
        EXPECT_EQ(simLogger.GetBytes(sim::SimMemory::PageBuffer1, 0, kPageBytes),
                  file.substr(file.size() - kPageBytes));
        EXPECT_EQ(c.info ? 1 : 0, static_cast<int>(simLogger.WaitForCommand("INFO", 0)));
        // The last read is of the two pages 8190 and 8191.
        const std::vector<std::string> reads = PageReads();
        ASSERT_GE(reads.size(), 2u);
        EXPECT_EQ("RPM 1FFE 2", reads[reads.size() - 2]);
        EXPECT_EQ("RBB 1", reads.back());
        EXPECT_FALSE(logger.m_memDump.IsOpen());
    }
}

TEST_F(DumpTest, FailedReadsEndTheDumpAsFailedAndCancelGoesToTheSettingsRead)
{
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
    simLogger.InjectFault("RPM", sim::SimFault::BadCheckByte(), -1);
    StartPageDump();
    EXPECT_EQ(STATE_RESET, RunUntilLeft(100));
    EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DUMP_DOWNLOAD));
    EXPECT_EQ(0, wnd.Status(STATUS_RESULT, RESULT_DUMP_SAVED));
    EXPECT_EQ(10, logger.m_nReadRetries); // 10 retries, the 11th failure ends it
    EXPECT_FALSE(logger.m_memDump.IsOpen());
    simLogger.ClearFaults();

    // Cancel: the worker leaves for the settings read with the flag cleared.
    wnd.m_status.clear();
    StartPageDump();
    worker.Pass();
    logger.m_bCancel = 1;
    EXPECT_EQ(STATE_READ_SETTINGS, RunUntilLeft(5));
    EXPECT_EQ(0, logger.m_bCancel.load());
    EXPECT_EQ(1, wnd.Status(STATUS_PROGRESS_CLOSE, 0));
}

// The single-channel logger's text dump: pointers and the whole flash, then the clock RAM, the EEPROM and the CPU-RAM
// listing, each read once and written in its section.
TEST_F(DumpTest, SingleChannelTextDumpHoldsEverySection)
{
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
    std::string flash(0x20000, '\0');
    for (size_t i = 0; i < flash.size(); ++i)
        flash[i] = static_cast<char>((i * 13) >> 3);
    simLogger.SetBytes(sim::SimMemory::SerialEe, 0, flash);
    const std::string pointers("\x10\x20\x00\x00\x40\x30\x01\x00", 8);
    simLogger.SetBytes(sim::SimMemory::Ram, 0, pointers);
    dataDownloaded = 1;
    Enter(STATE_DUMP_SINGLE);
    ASSERT_EQ(STATE_IDLE, RunUntilLeft(20));
    ASSERT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DUMP_SAVED));
    const std::string file = ReadBytes(logger.m_memDump.m_file.GetDataFileName());
    EXPECT_NE(-1, logger.m_memDump.m_file.GetDataFileName().Find(L"VW1234_MemoryDump_"));
    EXPECT_EQ(0, dataDownloaded.load());

    std::string expected = "Current start address: 2010   \r\nCurrent end address:   1303F   \r\n" + Hex(flash);
    expected += "RTC RAM" + Hex(simLogger.GetBytes(sim::SimMemory::ClockRam, 0, 96));
    expected += "CPU EEPROM" + Hex(simLogger.GetBytes(sim::SimMemory::Eeprom, 0, 512));
    expected += "CPU RAM\r\n";
    const std::string ram = simLogger.GetBytes(sim::SimMemory::Ram, 0, 2144);
    char cell[16];
    for (size_t i = 0; i < ram.size(); i += 16) {
        std::snprintf(cell, sizeof cell, "%.4X: ", static_cast<unsigned>(i));
        std::string line = cell;
        for (size_t k = i; k < i + 16; ++k) {
            std::snprintf(cell, sizeof cell, "%.2X ", static_cast<unsigned char>(ram[k]));
            line += cell;
        }
        expected += line.substr(0, 54) + "\r\n";
    }
    EXPECT_EQ(expected.size(), file.size());
    EXPECT_EQ("", FirstDifference(expected, file));
}

// Twenty failed flash blocks: "Binary Read Error (1).", then the dump is reported as failed and no file is written.
TEST_F(DumpTest, SingleChannelDumpWithAFailedBlockIsNotWritten)
{
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
    simLogger.InjectFault("RSB", sim::SimFault::BadCheckByte(), 20);
    Enter(STATE_DUMP_SINGLE);
    EXPECT_EQ(STATE_RESET, RunUntilLeft(5));
    EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_BINARY_READ_1));
    EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DUMP_ADDRESSES));
    EXPECT_EQ(0, wnd.Status(STATUS_RESULT, RESULT_DUMP_SAVED));
    EXPECT_FALSE(logger.m_memDump.IsOpen());
    EXPECT_TRUE(logger.m_memDump.m_file.GetDataFileName().IsEmpty());
}

namespace {

// Where a dump's file stops taking bytes.
struct DumpRefusal {
    const char* name;
    int deviceType;
    size_t allow;
    int err;
};

} // namespace

// A dump file that refuses bytes, at its head or further on, for the page loggers' binary dump and the single-channel
// text dump: the dump fails with the file-write result naming the file and the system's reason, the file keeps the
// bytes it took under a name marked incomplete, and the logger's memory is not touched.
TEST_F(DumpTest, DumpFileThatRefusesBytes_IsMarkedIncompleteAndNamedWithTheReason)
{
    const DumpRefusal cases[] = {
        {"page dump, in the RAM head", DEVICE_VQ3520B, 20, ENOSPC},
        {"page dump, in the settings", DEVICE_VQ3520B, 1000, EFBIG},
        {"page dump, in the pages", DEVICE_VQ3520B, 100000, ENOSPC},
        {"single-channel dump, in the pointer lines", DEVICE_VQ3170, 40, EFBIG},
        {"single-channel dump, in the flash lines", DEVICE_VQ3170, 200000, ENOSPC},
    };
    Store(kFirstPage);
    simLogger.SetBytes(sim::SimMemory::Ram, 0, std::string("\x10\x20\x00\x00\x40\x30\x01\x00", 8));
    const std::string page = simLogger.Page(kFirstPage);
    for (const DumpRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        logger.m_Serial.m_nDeviceType = c.deviceType;
        const bool single = c.deviceType == DEVICE_VQ3170;
        auto start = [&] {
            wnd.m_status.clear();
            if (single)
                Enter(STATE_DUMP_SINGLE);
            else
                StartPageDump();
        };
        const CDataFile& file = logger.m_memDump.m_file;
        start(); // without a fault: the bytes the file would hold
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(1000));
        ASSERT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DUMP_SAVED));
        const std::string whole = ReadBytes(file.GetDataFileName());

        download_test::RefusedWrites refuse;
        refuse.Arm(single ? L".txt" : L".dmp", c.allow, c.err);
        start();
        EXPECT_NE(STATE_IDLE, RunUntilLeft(1000));
        refuse.Arm(L"", 0);
        EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DUMP_FILE_WRITE));
        EXPECT_EQ(1, wnd.StatusCode(STATUS_RESULT));
        EXPECT_EQ(0, wnd.Status(STATUS_RESULT, RESULT_DUMP_SAVED));
        EXPECT_GE(wnd.Status(STATUS_PROGRESS_CLOSE, 0), 1);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(Exists(file.GetDataFileName()));
        const CString failing = Incomplete(file.GetDataFileName());
        EXPECT_EQ(whole.substr(0, c.allow), ReadBytes(failing));
        const CString reason = logger.TakeResultReason();
        EXPECT_NE(-1, reason.Find(failing)) << reason.ToUtf8();
        EXPECT_NE(-1, reason.Find(CString(std::strerror(c.err)))) << reason.ToUtf8();
        EXPECT_EQ(page, simLogger.Page(kFirstPage));
    }
}
