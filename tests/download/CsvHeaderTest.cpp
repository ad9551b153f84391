// The metadata block of a download's CSV file and the first line of its TOA5 file.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"

using download_test::TempRootTest;

namespace {

// SetUp describes one complete logger, and each test changes only the fields it is about before
// calling Header(). The block has twelve lines in a fixed order, and the tests pick them by index:
// 4 is the status, 6 the interval, 10 the route and 11 the codes.
class CsvHeaderTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        platform::SetClockScale(1000.0);
        CLoggerRecord& r = logger.m_CurrentRecord;
        r.LoggerModel = L"VQ3520";
        r.LoggerLabel = L"North\r\nPier"; // a label cannot start a line of its own
        r.SerialNumber = L"1234";
        r.m_FilePrefix = L"VQ3520_";
        r.Firmware = 3.12f;
        r.SensorNum = 10;
        r.m_RecordCount = 30;
        r.SensorUpdateNum = 17;
        // Printed in hex without a prefix, as 1A2B.
        r.ErrorCode = 0x1A2B;
        r.ErrorCode2 = 0;
        r.m_nRam23Counter = 99;
        r.BatteryType = 2;
        // The six reset counts all differ, so two swapped fields would show in the last line.
        r.ResetWD = 1;
        r.ResetPO = 2;
        r.ResetEXT = 3;
        r.ResetBO = 4;
        r.ResetSW = 5;
        r.ResetPDI = 6;
        r.TimeStart = CTime(2021, 6, 1, 8, 0, 0);
        r.m_LoggerTime = CTime::GetCurrentTime();
        // The CTimeSpan arguments are days, hours, minutes and seconds. Only the difference
        // between the two times is checked, since their values depend on when the test runs.
        r.m_ReadTime = r.m_LoggerTime - CTimeSpan(0, 1, 0, 0); // the logger clock runs an hour ahead
        // Entry 0 of the schedule is the current one at first; 1 h 30 min prints as 1:30:0,
        // without leading zeros.
        logger.m_ReadIntervals[0].IntervalStructH = 1;
        logger.m_ReadIntervals[0].IntervalStructM = 30;
        m_settings.useUSBPort = 0;
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
    }
    void TearDown() override
    {
        logger.m_decoder.m_csvFile.Close();
        logger.m_decoder.m_toa5File.Close();
        TempRootTest::TearDown();
    }
    std::vector<std::string> Header()
    {
        // The writer opens the file itself and leaves it open for the rows, so the block is read
        // back from a file still in use. Each call counts as a new download.
        EXPECT_EQ(1, logger.WriteCsvFileHeader());
        EXPECT_TRUE(logger.m_decoder.m_csvFile.IsOpen());
        logger.m_decoder.m_csvFile.WriteOrFlush(L"", TRUE);
        return Lines(ReadBytes(logger.m_decoder.m_csvFile.GetDataFileName()));
    }

    CLogger logger;
};

// Turns text such as "2021/06/01,08:00:00" into seconds so that two times can be subtracted. %d
// reads 08 as decimal 8.
std::time_t Parse(const std::string& text)
{
    std::tm tm = {};
    std::sscanf(text.c_str(), "%d/%d/%d,%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                &tm.tm_sec);
    // A tm counts years from 1900 and months from 0, so 2021/06 becomes 121 and 5. The -1 below
    // lets mktime find out whether daylight saving time applies.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

TEST_F(CsvHeaderTest, BlockLineByLine)
{
    const std::vector<std::string> lines = Header();
    ASSERT_EQ(12u, lines.size());
    EXPECT_EQ("Model,VQ3520", lines[0]);
    EXPECT_EQ("Name,NorthPier", lines[1]);
    EXPECT_EQ("Serial Number,1234", lines[2]);
    EXPECT_EQ("Firmware Version,3.12,Software Version,2.67", lines[3]);
    EXPECT_EQ("Sampling Status,LOGGING", lines[4]);
    EXPECT_EQ("Sampling Rate,FIXED", lines[5]);
    EXPECT_EQ("Current Interval,1:30:0", lines[6]);
    EXPECT_EQ("Start Time,2021/06/01,08:00:00", lines[7]);
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    ASSERT_EQ(0u, lines[8].rfind("Current Time,", 0));
    const size_t at = lines[8].find(",Logger Time,");
    ASSERT_NE(std::string::npos, at);
    // "Current Time," and ",Logger Time," are both 13 characters long: the first time runs from 13
    // up to `at`, the second starts at `at` + 13.
    EXPECT_EQ(3600, Parse(lines[8].substr(at + 13)) - Parse(lines[8].substr(13, at - 13)));
    EXPECT_EQ("Number Of Sensors,10", lines[9]);
    EXPECT_EQ("Number Of Records,30,RS232", lines[10]);
    EXPECT_EQ("Sensor Upload Num / Status Code,17,1A2B,0,99,Bat Type LS33600,,WD 1,PO 2,EXT 3,BO 4,SW 5,PDI 6",
              lines[11]);
    const CString name = logger.m_decoder.m_csvFile.GetDataFileName();
    EXPECT_NE(-1, name.Find(L"VQ3520_1234_"));
    EXPECT_FALSE(logger.m_decoder.m_toa5File.IsOpen());
}

TEST_F(CsvHeaderTest, StatusScheduleAndVariantLines)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    struct Case {
        BOOL stopped, full;
        int startOffsetHours;
        // The first case sets both flags and expects FULL, so full memory takes precedence over
        // stopped. A start 48 hours ahead gives LOG PENDING on a logger that isn't stopped.
        const char* status;
    } cases[] = {{1, 1, 0, "Sampling Status,FULL"},
                 {1, 0, 0, "Sampling Status,STOPPED"},
                 {0, 0, 48, "Sampling Status,LOG PENDING"}};
    for (const Case& c : cases) {
        r.LoggerStopped = c.stopped;
        r.m_MemoryFull = c.full;
        r.TimeStart = CTime::GetCurrentTime() + CTimeSpan(0, c.startOffsetHours, 0, 0);
        EXPECT_EQ(c.status, Header()[4]);
    }
    r.m_Variant = 1;
    r.m_MultiInterval = 1;
    r.StopOnMemFull = 1;
    r.m_CurrentInterval = 3; // 0:0:0 stands for a day
    r.LoadCellOn = 2;
    // A battery type without a name, here 7, prints "Not set"; type 2 above prints LS33600.
    r.BatteryType = 7;
    std::vector<std::string> lines = Header();
    EXPECT_EQ("Model,VQ3520,,,,Linear Pot", lines[0]);
    EXPECT_EQ("Sampling Rate,MULTI,STOP ON MEM FULL", lines[5]);
    EXPECT_EQ("Current Interval,24:0:0", lines[6]);
    EXPECT_EQ("Number Of Sensors,10,Load Cell Mode,2", lines[9]);
    EXPECT_NE(std::string::npos, lines[11].find(",Bat Type Not set,,"));
    r.m_CurrentInterval = 16; // outside the schedule
    EXPECT_EQ("Current Interval,--", Header()[6]);
}

TEST_F(CsvHeaderTest, RouteText)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    r.m_CacheFileName = L"VQ3520_1234_3.12_1.ini";
    struct Case {
        int radioLink;
        DWORD usb;
        int compressed, cacheResult, fitted, kind, type;
        // The kind chooses the ending on a USB download with a radio fitted: 1 gives KAVEX, 2
        // gives VQLink and 0 only "wireless capable". Cache result 4 adds the cache file's name in
        // the second and fourth cases but not in the third. The last case has a radio and a cache
        // result too, yet a serial download prints only RS232.
        const char* route;
    } cases[] = {
        {1, 0, 1, 0, 0, 0, DEVICE_VQ3520, "Number Of Records,30,Dnl using VQLink Comp"},
        {1, 0, 0, 4, 0, 0, DEVICE_VQ3520, "Number Of Records,30,Dnl using VQLink,Cached,VQ3520_1234_3.12_1.ini"},
        {0, 1, 1, 4, 1, 1, DEVICE_VQ3520, "Number Of Records,30,Dnl using USB,KAVEX enabled"},
        {0, 1, 1, 4, 1, 2, DEVICE_VQ3690,
         "Number Of Records,30,Dnl using USB,Cached,VQ3520_1234_3.12_1.ini,VQLink enabled"},
        {0, 1, 1, 0, 1, 0, DEVICE_VQ3520, "Number Of Records,30,Dnl using USB,wireless capable"},
        {0, 0, 1, 4, 1, 1, DEVICE_VQ3520, "Number Of Records,30,RS232"},
    };
    for (const Case& c : cases) {
        // One logger serves all cases, so each case sets every input again and inherits nothing
        // from the one before.
        logger.m_Serial.m_bRadioLink = c.radioLink;
        m_settings.useUSBPort = c.usb;
        r.m_bCompressData = c.compressed;
        r.m_CacheResult = c.cacheResult;
        r.m_Radio.xBeeCapable = static_cast<BYTE>(c.fitted);
        r.m_Radio.xBeeEnabled = static_cast<BYTE>(c.kind);
        logger.m_Serial.m_nDeviceType = c.type;
        EXPECT_EQ(c.route, Header()[10]);
    }
}

TEST_F(CsvHeaderTest, Toa5FileStartsWithItsNameAndANewDownloadStartsNewFiles)
{
    logger.m_CurrentRecord.m_bCampbellFile = 1;
    Header();
    CDataFile& toa5 = logger.m_decoder.m_toa5File;
    ASSERT_TRUE(toa5.IsOpen());
    // Both names are copied now because the next download gives the file objects new ones.
    const CString firstCsv = logger.m_decoder.m_csvFile.GetDataFileName();
    const CString firstDat = toa5.GetDataFileName();
    // Header() flushes only the CSV file, so this line must reach the TOA5 file through the writer
    // itself.
    EXPECT_EQ("\"TOA5\"\r\n", ReadBytes(firstDat));
    // The next download closes both files; with the option off no TOA5 file stays open for its rows.
    logger.m_CurrentRecord.m_bCampbellFile = 0;
    Header();
    EXPECT_FALSE(toa5.IsOpen());
    EXPECT_NE(firstCsv, logger.m_decoder.m_csvFile.GetDataFileName());
    // The first download's file is still whole, so the second one didn't write over it.
    EXPECT_EQ(12u, Lines(ReadBytes(firstCsv)).size());
}

TEST_F(CsvHeaderTest, FolderThatCannotBeCreatedFailsTheHeader)
{
    // Two folder levels are missing, so the parent of the last one doesn't exist either. The
    // writer is called directly below because Header() expects success.
    m_settings.DataFileFolder = L"\\My Documents\\Morvane\\missing\\deeper";
    EXPECT_EQ(0, logger.WriteCsvFileHeader());
    EXPECT_FALSE(logger.m_decoder.m_csvFile.IsOpen());
    EXPECT_FALSE(logger.m_strDownloadError.IsEmpty());
}
