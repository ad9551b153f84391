// Whole downloads through the communication worker against the simulated logger: states 6 to 9 walk the memory
// window (plain and compressed, wrapped or not, with a partly filled or an empty last page) and the files they leave
// are the golden files of the download tests; failures, the single-page fallback, the lost port and Cancel leave a
// file that holds exactly the records read, marked as incomplete; after Append the next download numbers the records
// logged since on from the first file's; Overwrite clears the memory.

#include "WorkerTestSupport.h"

#include "tests/sim/SimConnect.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>

#include "tests/sim/SimSettings.h"

using namespace worker_test;

namespace {

std::vector<sim::SimRecord> LoggedOn(int count);

class WorkerDownloadTest : public WorkerTest {
protected:
    // A new download of the test's records from state 6, with compressed reads on the radio link or plain reads on
    // the cable; nothing posted, received or faulty yet.
    void StartDownload(bool compressed, int records = kRecords, int state = STATE_DOWNLOAD_START)
    {
        logger.m_Serial.m_bRadioLink = compressed ? 1 : 0;
        logger.m_CurrentRecord.m_bCompressData = compressed ? 1 : 0;
        logger.m_Serial.m_nCompPageLen = kPerPage * 38;
        if (records == kRecords) {
            Store(kFirstPage);
        } else {
            const std::vector<sim::SimRecord> logged = LoggedOn(records);
            const sim::SimStoredRecords stored = sim::StoreRecords(simLogger, kFirstPage, logged, kCounter23);
            sim::SetMemoryStatus(simLogger, stored.firstPage, stored.lastPage, stored.bufferRecords,
                                 static_cast<uint32_t>(records));
        }
        simLogger.ClearFaults();
        simLogger.ClearCommands();
        wnd.m_status.clear();
        dataDownloaded = 0;
        Enter(state);
    }
    void ExpectWrappedRingGoesOnAfterTheSensorPages();
    void ExpectUnpluggedEndsSayingWhereTheRecordsAre(DWORD usbTest);
    // The download failed with "Data Download Error." once, after the progress window closed, and without completion:
    // the worker's reason for the notice.
    CString FailedDownloadReason()
    {
        EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DOWNLOAD));
        const auto result = std::find(wnd.m_status.begin(), wnd.m_status.end(),
                                      std::make_pair(WPARAM(STATUS_RESULT), LPARAM(RESULT_DOWNLOAD)));
        EXPECT_NE(wnd.m_status.end(), result);
        EXPECT_NE(result,
                  std::find(wnd.m_status.begin(), result, std::make_pair(WPARAM(STATUS_PROGRESS_CLOSE), LPARAM(0))))
            << "the progress window closes before the notice";
        EXPECT_EQ(0, wnd.StatusCode(STATUS_DOWNLOAD_DONE));
        return logger.TakeResultReason();
    }
};

// The data rows of a CSV or TOA5 file: the lines that begin with a time stamp (quoted in the TOA5 file).
std::vector<std::string> DataRows(const std::string& bytes)
{
    std::vector<std::string> rows;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        const size_t at = !line.empty() && line[0] == '"' ? 1 : 0;
        if (line.size() > at + 4 && std::isdigit(static_cast<unsigned char>(line[at])) && line[at + 4] == '/')
            rows.push_back(line);
        start = end + 2;
    }
    return rows;
}

// The RECORD cell, the second of each row.
std::vector<int> RecordNumbers(const std::vector<std::string>& rows)
{
    std::vector<int> numbers;
    for (const std::string& row : rows) {
        const size_t comma = row.find(',');
        numbers.push_back(comma == std::string::npos ? -1 : std::atoi(row.c_str() + comma + 1));
    }
    return numbers;
}

std::vector<int> OneTo(int n)
{
    std::vector<int> numbers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        numbers[static_cast<size_t>(i)] = i + 1;
    return numbers;
}

// The records of the download tests, and after them those the logger went on to log, every 15 minutes.
std::vector<sim::SimRecord> LoggedOn(int count)
{
    const std::vector<sim::SimRecord> first = Readings();
    std::vector<sim::SimRecord> records = first;
    for (int i = kRecords; i < count; ++i) {
        sim::SimRecord r = first[static_cast<size_t>(i % kRecords)];
        r.seconds = kStart + static_cast<uint32_t>(i) * 900;
        r.flags[0] &= 0x7F; // no restart among them
        records.push_back(r);
    }
    return records;
}

} // namespace

TEST_F(WorkerDownloadTest, WindowsOfTheMemoryGiveTheGoldenFiles)
{
    struct Case {
        const char* name;
        int storeAt;      // first page of the stored records
        int firstPointer; // pointers the logger reports
        int lastPointer;
        int lastRecords;
        int rows; // rows expected in the file; -1: the page's records are not the test's (reads checked alone)
        std::vector<std::string> reads;
    } cases[] = {
        {"plain", kFirstPage, 5, 7, 4, 30, {"RPM 5 2", "RBB 1"}},
        {"empty last page", kFirstPage, 5, 7, 0, 26, {"RPM 5 2"}},
        {"first page is the last", 7, 7, 7, 4, 4, {"RBB 1"}},
        // Pages 8190 and 8191 hold the oldest records, the page being filled is the ring's first data page: no read
        // covers the top page or the last page together with others.
        {"wrapped", 8190, 8190, 1, 4, 30, {"RPB 1FFE", "RPB 1FFF", "RBB 1"}},
        // After a wrap an empty last page is read like a full one, from flash.
        {"wrapped, last page empty", 8190, 8190, 1, 0, -1, {"RPB 1FFE", "RPB 1FFF", "RPB 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<sim::SimRecord> records = Readings();
        if (c.storeAt == 7) {
            records.resize(4);
        }
        sim::StoreRecords(simLogger, c.storeAt, records, kCounter23);
        logger.m_CurrentRecord.m_RecordCount = static_cast<int>(records.size());
        sim::SetMemoryStatus(simLogger, c.firstPointer, c.lastPointer, c.lastRecords, kRecords);
        simLogger.ClearCommands();
        wnd.m_status.clear();
        dataDownloaded = 0;
        Enter(STATE_DOWNLOAD_START);
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(40)) << logger.m_strDownloadError.ToUtf8() << " " << wnd.m_status.size();
        EXPECT_EQ(c.reads, PageReads());
        if (c.rows == kRecords) {
            EXPECT_EQ("",
                      FirstDifference(WithoutClockLine(Golden("vq3520.csv")), WithoutClockLine(ReadBytes(CsvName()))));
            EXPECT_EQ("",
                      FirstDifference(WithoutClockLine(Golden("vq3520.dat")), WithoutClockLine(ReadBytes(DatName()))));
        } else if (c.rows > 0 && c.storeAt == kFirstPage) {
            EXPECT_EQ("",
                      FirstDifference(GoldenWithRows("vq3520.csv", c.rows), WithoutClockLine(ReadBytes(CsvName()))));
        }
        EXPECT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN));
        EXPECT_GE(wnd.Status(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE), 1);
        EXPECT_EQ(0, wnd.StatusCode(STATUS_RESULT));
        EXPECT_EQ(1, dataDownloaded.load());
        EXPECT_FALSE(logger.m_decoder.m_csvFile.IsOpen());
        EXPECT_FALSE(logger.m_decoder.m_toa5File.IsOpen());
    }
}

namespace {

// A logger whose ten sensor records fill pages 0 and 1 (five a page): the VQ3520 of 38-byte records, 13 a page, with a
// radio fitted and its sensors read in the advanced mode, so that a cache file written from it loads again.
sim::SimSettingsFixture TenSensorsOnTwoPages()
{
    constexpr int kImageRadioFitted = 464;       // settings image: a radio module is fitted
    constexpr int kImageCalConfigAdvanced = 837; // settings image: bit 0 the advanced sensor mode
    constexpr int kImageRadioBand = 496;         // settings image: the radio's frequency band (float, MHz)
    sim::SimSettingsFixture settings;
    settings.sensorsPerPage = 5;
    settings.sensorPages = 2;
    settings.recordCount = kRecords;
    settings.image.U8(kImageRadioFitted, 1).U8(kImageCalConfigAdvanced, 1).F32(kImageRadioBand, 902.0f);
    for (int i = 0; i < 10; ++i)
        settings.sensors.push_back(sim::SimSensorRecord::VW("P" + std::to_string(i + 1), 0.25f, i));
    return settings;
}

} // namespace

// A wrapped ring (pages 8190 and 8191, then 4 records in the buffer of page 2) downloads from the top page on and then
// goes on at page 2, the page after the sensor pages: no sensor page is read as records.
void WorkerDownloadTest::ExpectWrappedRingGoesOnAfterTheSensorPages()
{
    sim::StoreRecords(simLogger, 8190, Readings(), kCounter23);
    sim::SetMemoryStatus(simLogger, 8190, 2, 4, kRecords);
    simLogger.ClearCommands();
    wnd.m_status.clear();
    Enter(STATE_DOWNLOAD_START);
    ASSERT_EQ(STATE_IDLE, RunUntilLeft(40)) << logger.m_strDownloadError.ToUtf8();
    std::vector<std::string> reads = PageReads();
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());             // a read repeated after a slow reply
    EXPECT_EQ((std::vector<std::string>{"RPB 1FFE", "RPB 1FFF", "RBB 1"}), reads); // page 2 from the page buffer
    EXPECT_EQ(OneTo(kRecords), RecordNumbers(DataRows(ReadBytes(CsvName()))));
    EXPECT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, 1));
}

// The ten sensor records read by the logger's own settings reader: the ring starts at page 2.
TEST_F(WorkerDownloadTest, WrappedRingGoesOnAfterTheSensorPagesTheReaderWalked)
{
    TenSensorsOnTwoPages().Apply(simLogger);
    logger.m_CurrentRecord.m_nMemoryStartPage = 0; // whatever it held, the reader sets it
    platform::SetClockScale(1.0);                  // the reader's reply windows in real time
    ASSERT_EQ(1, logger.ReadSettingsImageVQ3520());
    platform::SetClockScale(5.0);
    ASSERT_EQ(10, logger.m_CurrentSensors.GetSize());
    EXPECT_EQ(2, logger.m_CurrentRecord.m_nMemoryStartPage);
    ExpectWrappedRingGoesOnAfterTheSensorPages();
}

// The same logger connected from its settings cache over the radio link (state 4 with the cache file that the first
// connection wrote): the settings image and the sensor pages are not read, and whatever first page the logger object
// held before (a fresh one, another logger's), the ring starts at page 2 as the reader would place it.
TEST_F(WorkerDownloadTest, WrappedRingAfterAConnectionFromTheSettingsCacheGoesOnAfterTheSensorPages)
{
    TenSensorsOnTwoPages().Apply(simLogger);
    sim::AnswerAsLogger(simLogger, "VQ-4711");
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3520B; // a model that keeps cache files
    platform::SetClockScale(1.0);                   // the reader's reply windows in real time
    auto readSettings = [&] {
        wnd.m_status.clear();
        simLogger.ClearCommands();
        Enter(STATE_READ_SETTINGS);
        for (int pass = 0; pass < 10 && State() == STATE_READ_SETTINGS; ++pass) {
            worker.Pass();
            Deliver();
        }
        return State();
    };
    ASSERT_EQ(STATE_IDLE, readSettings()); // the first connection, on the cable: read from the logger, file written
    ASSERT_TRUE(wnd.Saw(STATUS_SETTINGS, SETTINGS_FROM_LOGGER));

    for (const int held : {0, 1, 5}) {
        SCOPED_TRACE(held);
        logger.m_Serial.m_bRadioLink = 1;
        logger.m_CurrentRecord.m_nMemoryStartPage = held;
        ASSERT_EQ(STATE_IDLE, readSettings());
        ASSERT_EQ(CACHE_TAKEN, logger.m_CurrentRecord.m_CacheResult);
        ASSERT_TRUE(wnd.Saw(STATUS_SETTINGS, SETTINGS_FROM_CACHE));
        for (const std::string& line : simLogger.Commands()) {
            ASSERT_NE(0u, line.rfind("REB", 0)) << "the settings image read: " << line;
            ASSERT_NE(0u, line.rfind("RP", 0)) << "a sensor page read: " << line;
        }
        ASSERT_EQ(10, logger.m_CurrentSensors.GetSize());
        EXPECT_EQ(2, logger.m_CurrentRecord.m_nMemoryStartPage);

        platform::SetClockScale(5.0);
        logger.m_CurrentRecord.m_bCompressData = 0; // plain page reads, which name their pages
        ExpectWrappedRingGoesOnAfterTheSensorPages();
        platform::SetClockScale(1.0);
    }
}

// A logger that reports no channels has records without readings: the download is refused before a file is made
// or a page read, with the reason, and nothing offers to clear its memory.
TEST_F(WorkerDownloadTest, NoChannelsIsRefusedBeforeAnyFileOrPageRead)
{
    Store(kFirstPage);
    logger.m_CurrentRecord.SensorNum = 0;
    Enter(STATE_DOWNLOAD_START);
    EXPECT_EQ(STATE_RESET, RunUntilLeft(40));
    EXPECT_EQ(1, wnd.Status(STATUS_RESULT, 8));
    EXPECT_EQ(0, wnd.StatusCode(STATUS_DOWNLOAD_DONE));
    EXPECT_TRUE(PageReads().empty());
    EXPECT_TRUE(CsvName().IsEmpty());
    EXPECT_NE(-1, logger.m_strDownloadError.Find(L"0 channels"));
    EXPECT_NE(-1, logger.TakeResultReason().Find(L"0 channels")); // the message box gives the reason
    EXPECT_EQ(0, simState.cleans);
}

// The same logger downloaded behind a radio hub (state 57 on, with the memory clear chosen for every download): the
// node fails at once with the reason, before a file is made or a page read, so no read failure is counted or
// repeated, nothing says the logger stopped answering, and the memory is not cleared.
TEST_F(WorkerDownloadTest, NoChannelsOnTheRemoteDownloadFailsTheNodeBeforeAnyFileOrPageRead)
{
    m_settings.AutoDownloadOverwrite = 1;
    StartDownload(true, kRecords, STATE_REMOTE_DL_POINTERS);
    logger.m_CurrentRecord.SensorNum = 0;
    for (int pass = 0; pass < 60 && State() >= STATE_REMOTE_DL_POINTERS && State() <= STATE_REMOTE_DL_FINISH; ++pass) {
        worker.Pass();
        Deliver();
    }
    EXPECT_EQ(STATE_OPEN_PORT, State());
    EXPECT_EQ(REMOTE_DOWNLOAD_FAILED, logger.m_CurrentRecord.m_nRemoteDownloadStatus);
    EXPECT_EQ(1, wnd.Status(STATUS_REMOTE_NODE, NODE_FAILED));
    EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DOWNLOAD));
    EXPECT_EQ(0, wnd.StatusCode(STATUS_READ_RETRIES));
    EXPECT_EQ(0, wnd.StatusCode(STATUS_BANDWIDTH));
    EXPECT_TRUE(PageReads().empty());
    EXPECT_TRUE(CsvName().IsEmpty());
    const CString reason = logger.TakeResultReason();
    EXPECT_NE(-1, reason.Find(L"0 channels")) << reason.ToUtf8();
    EXPECT_EQ(-1, reason.Find(L"stopped answering")) << reason.ToUtf8();
    EXPECT_EQ(0, dataDownloaded.load());
    EXPECT_EQ(0, simState.cleans);
}

TEST_F(WorkerDownloadTest, CompressedOnTheRadioLinkGivesTheSameRows)
{
    logger.m_Serial.m_bRadioLink = 1;
    logger.m_CurrentRecord.m_bCompressData = 1;
    logger.m_Serial.m_nCompPageLen = kPerPage * 38;
    Store(kFirstPage);
    Enter(STATE_DOWNLOAD_START);
    ASSERT_EQ(STATE_IDLE, RunUntilLeft(40)) << logger.m_strDownloadError.ToUtf8();
    std::string expected = WithoutClockLine(Golden("vq3520.csv"));
    expected.replace(expected.find(",Dnl using USB"), 14, ",Dnl using VQLink Comp");
    EXPECT_EQ("", FirstDifference(expected, WithoutClockLine(ReadBytes(CsvName()))));
    EXPECT_EQ((std::vector<std::string>{"RPRC 5 2", "RBB 1"}), PageReads());
    EXPECT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN));
}

// Spoiled replies fail their read, which is repeated; the file holds every record once, in order.
TEST_F(WorkerDownloadTest, FailedReadsAreRepeatedAndEveryRecordIsWrittenOnce)
{
    struct Case {
        const char* prefix;
        sim::SimFault fault;
        int times;
    } cases[] = {
        {"RPM", sim::SimFault::ShortBlock(600), 1},
        {"RPM", sim::SimFault::BadCheckByte(), 2},
        {"RBB", sim::SimFault::BadEcho(), 1},
        {"RBB", sim::SimFault::NoReply(), 1},
        {"RPM",
         [] {
             sim::SimFault f;
             f.noiseBefore = "\x13garbage";
             f.corruptData = true;
             return f;
         }(),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        Store(kFirstPage);
        wnd.m_status.clear();
        wnd.m_notify.clear();
        simLogger.InjectFault(c.prefix, c.fault, c.times);
        Enter(STATE_DOWNLOAD_START);
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(60)) << logger.m_strDownloadError.ToUtf8();
        EXPECT_EQ("", FirstDifference(WithoutClockLine(Golden("vq3520.csv")), WithoutClockLine(ReadBytes(CsvName()))));
        EXPECT_EQ(c.times, logger.m_nReadRetries);
        EXPECT_EQ(c.times, wnd.StatusCode(STATUS_READ_RETRIES));
        EXPECT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN));
        simLogger.ClearFaults();
    }
}

// Eleven failures in a row switch to one page a read; eleven more give up with "Data Download Error." and leave the
// records read so far in a file marked incomplete, without clearing anything.
TEST_F(WorkerDownloadTest, SinglePageFallbackAndGivingUp)
{
    Store(kFirstPage);
    simLogger.InjectFault("RPM", sim::SimFault::BadCheckByte(), 11);
    Enter(STATE_DOWNLOAD_START);
    ASSERT_EQ(STATE_IDLE, RunUntilLeft(80)) << logger.m_strDownloadError.ToUtf8();
    EXPECT_EQ(1, wnd.Notice(NOTICE_BANDWIDTH, 0));
    EXPECT_EQ(11, logger.m_nReadRetries);
    // The single-page reads that followed: pages 5 and 6 alone, then the buffer page.
    const std::vector<std::string> reads = PageReads();
    ASSERT_GE(reads.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"RPB 5", "RPB 6", "RBB 1"}),
              std::vector<std::string>(reads.end() - 3, reads.end()));
    EXPECT_EQ("", FirstDifference(WithoutClockLine(Golden("vq3520.csv")), WithoutClockLine(ReadBytes(CsvName()))));

    // Now every read of the buffer page fails: 11 in block mode, 11 in single-page mode, then the end.
    Store(kFirstPage);
    wnd.m_status.clear();
    wnd.m_notify.clear();
    simLogger.ClearFaults();
    dataDownloaded = 0;
    simLogger.InjectFault("RBB", sim::SimFault::BadCheckByte(), -1);
    Enter(STATE_DOWNLOAD_START);
    EXPECT_EQ(STATE_RESET, RunUntilLeft(120));
    EXPECT_EQ(22, logger.m_nReadRetries);
    EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DOWNLOAD));
    EXPECT_EQ(0, wnd.StatusCode(STATUS_DOWNLOAD_DONE));
    EXPECT_FALSE(logger.m_decoder.m_csvFile.IsOpen());
    EXPECT_FALSE(Exists(CsvName()));
    EXPECT_EQ("", FirstDifference(GoldenWithRows("vq3520.csv", 2 * kPerPage),
                                  WithoutClockLine(ReadBytes(Incomplete(CsvName())))));
    EXPECT_TRUE(Exists(Incomplete(DatName())));
    EXPECT_EQ(0, simState.cleans);
    EXPECT_EQ(0, dataDownloaded.load());
}

TEST_F(WorkerDownloadTest, CancelInTheMiddleKeepsTheRecordsReadInAnIncompleteFile)
{
    Store(kFirstPage);
    Enter(STATE_DOWNLOAD_START);
    // After the first page run the user presses Cancel.
    const int left = RunUntilLeft(40, [&](int) {
        if (logger.m_nCsvRecordNumber == 2 * kPerPage)
            logger.m_bCancel = 1;
    });
    EXPECT_EQ(STATE_RESET, left);
    EXPECT_EQ(0, logger.m_bCancel.load());
    EXPECT_EQ(0, wnd.StatusCode(STATUS_RESULT));
    EXPECT_EQ(0, wnd.StatusCode(STATUS_DOWNLOAD_DONE));
    EXPECT_EQ("", FirstDifference(GoldenWithRows("vq3520.csv", 2 * kPerPage),
                                  WithoutClockLine(ReadBytes(Incomplete(CsvName())))));
    EXPECT_EQ(0, simState.cleans);
}

// The port goes away in the middle of the download, whether the USB port is tested before each read or not: the
// progress window closes and the notice says that the port disappeared, where the records read so far are, and that
// the memory was not changed; the worker starts the connection afresh.
void WorkerDownloadTest::ExpectUnpluggedEndsSayingWhereTheRecordsAre(DWORD usbTest)
{
    m_settings.useUSBPort = usbTest;
    StartDownload(false);
    simLogger.InjectFault("RBB", sim::SimFault::Unplug(), 1);
    EXPECT_EQ(STATE_RESET, RunUntilLeft(60));
    EXPECT_EQ(1, wnd.Status(STATUS_NO_ANSWER, LINK_USB));
    EXPECT_EQ(0, logger.m_Serial.m_bConnected.load());
    EXPECT_LE(logger.m_nReadRetries, 1) << "no retries on a port that is gone";
    const CString reason = FailedDownloadReason();
    EXPECT_NE(-1, reason.Find(L"port disappeared")) << reason.ToUtf8();
    EXPECT_NE(-1, reason.Find(Incomplete(CsvName()))) << reason.ToUtf8();
    EXPECT_NE(-1, reason.Find(L"memory was not changed")) << reason.ToUtf8();
    std::string expected = GoldenWithRows("vq3520.csv", 2 * kPerPage);
    if (!usbTest)
        expected.replace(expected.find(",Dnl using USB"), 14, ",RS232");
    EXPECT_EQ("", FirstDifference(expected, WithoutClockLine(ReadBytes(Incomplete(CsvName())))));
    EXPECT_EQ(0, simState.cleans);
}

TEST_F(WorkerDownloadTest, UnpluggedInTheMiddleEndsWithTheUsbErrorAndAnIncompleteFile)
{
    ExpectUnpluggedEndsSayingWhereTheRecordsAre(1);
}

TEST_F(WorkerDownloadTest, UnpluggedCableAdapterInTheMiddleEndsAtOnceSayingWhereTheRecordsAre)
{
    ExpectUnpluggedEndsSayingWhereTheRecordsAre(0);
}

// A logger pulled in the middle of the download stops answering, the line staying open: the bounded retries end in
// the download's failure path, which closes the progress window and says that the logger stopped answering and where
// the records read so far are, in a file marked incomplete. The passes run on the test thread, the pauses on the
// fast clock.
TEST_F(WorkerDownloadTest, LoggerThatStopsAnsweringEndsTheDownloadSayingWhereTheRecordsAre)
{
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        StartDownload(compressed);
        const int left = RunUntilLeft(200, [&](int) {
            if (logger.m_nCsvRecordNumber == 2 * kPerPage)
                sim::Vanish(simLogger);
        });
        EXPECT_EQ(compressed ? STATE_OPEN_PORT : STATE_RESET, left);
        EXPECT_EQ(22, logger.m_nReadRetries);
        EXPECT_EQ(0, dataDownloaded.load());
        const CString reason = FailedDownloadReason();
        EXPECT_NE(-1, reason.Find(L"stopped answering")) << reason.ToUtf8();
        EXPECT_NE(-1, reason.Find(Incomplete(CsvName()))) << reason.ToUtf8();
        EXPECT_FALSE(Exists(CsvName()));
        std::string expected = GoldenWithRows("vq3520.csv", 2 * kPerPage);
        if (compressed)
            expected.replace(expected.find(",Dnl using USB"), 14, ",Dnl using VQLink Comp");
        EXPECT_EQ("", FirstDifference(expected, WithoutClockLine(ReadBytes(Incomplete(CsvName())))));
        EXPECT_TRUE(Exists(Incomplete(DatName())));
        EXPECT_EQ(0, simState.cleans);
    }
}

TEST_F(WorkerDownloadTest, PointerFailuresEndTheDownloadWithTheirResult)
{
    // The combined status never answers: a bounded number of attempts, then "Memory Pointers Read Error.".
    simLogger.InjectFault("LS 2", sim::SimFault::NoReply(), -1);
    Enter(STATE_DOWNLOAD_START);
    EXPECT_EQ(STATE_RESET, RunUntilLeft(40));
    EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_POINTERS_READ));
    simLogger.ClearFaults();

    // Page numbers outside the memory: "Memory Pointers Range Error.", no file.
    wnd.m_status.clear();
    sim::SetMemoryStatus(simLogger, 9000, 5, 0, 10);
    Enter(STATE_DOWNLOAD_START);
    EXPECT_EQ(STATE_RESET, RunUntilLeft(5));
    EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_POINTERS_RANGE));
    EXPECT_FALSE(logger.m_decoder.m_csvFile.IsOpen());

    // Firmware 3.09 reads the pointers from CPU RAM.
    wnd.m_status.clear();
    logger.m_CurrentRecord.Firmware = 3.09f;
    Store(kFirstPage);
    simLogger.ClearCommands();
    Enter(STATE_DOWNLOAD_START);
    EXPECT_EQ(STATE_IDLE, RunUntilLeft(40));
    EXPECT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN));
    for (const std::string& line : simLogger.Commands())
        EXPECT_NE(0u, line.rfind("LS 2", 0)) << line;
}

// Every page family that the download accepts has a channel table now; a type without one is refused by the
// table choice with a message that says so, and nothing is written.
TEST_F(WorkerDownloadTest, FamilyWithoutAChannelTableFailsWithAClearMessage)
{
    logger.m_Serial.m_nDeviceType = DEVICE_REMOTE;
    EXPECT_EQ(0, logger.WriteCsvChannelTableForDevice());
    EXPECT_NE(-1, logger.m_strDownloadError.Find(L"channel table"));
}

// After the download the main dialog asks; Append keeps the memory, so a second download reads it again; Overwrite
// stops logging, restarts it and clears the memory.
TEST_F(WorkerDownloadTest, AppendKeepsTheMemoryAndOverwriteClearsIt)
{
    Store(kFirstPage);
    Enter(STATE_DOWNLOAD_START);
    ASSERT_EQ(STATE_IDLE, RunUntilLeft(40));
    const CString first = CsvName();
    ASSERT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN));
    EXPECT_EQ(0, simState.cleans); // the download itself never clears

    // Append: nothing is sent; the next download finds the records again and writes a new file beside the first.
    Enter(STATE_DOWNLOAD_START);
    ASSERT_EQ(STATE_IDLE, RunUntilLeft(40));
    EXPECT_NE(first, CsvName());
    EXPECT_TRUE(Exists(first));
    EXPECT_EQ("", FirstDifference(WithoutClockLine(Golden("vq3520.csv")), WithoutClockLine(ReadBytes(CsvName()))));

    // Overwrite.
    simLogger.ClearCommands();
    logger.m_CurrentRecord.m_strRestartCmd = L"RL 0";
    ASSERT_EQ(1, logger.ClearMemory(&logger.m_CurrentRecord, TRUE));
    EXPECT_EQ(1, simState.cleans);
    EXPECT_TRUE(simState.logging);
    EXPECT_EQ("RL 0", simState.restartCommand);
    simLogger.WaitForCommand("# 0", 5000);
    std::vector<std::string> sent;
    for (const std::string& line : simLogger.Commands())
        if (line == "STPL" || line == "RL 0" || line == "CLEAN" || line == "# 0")
            sent.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"STPL", "RL 0", "CLEAN", "# 0"}), sent);
    EXPECT_EQ(std::string(528, '\xFF'), simLogger.Page(kFirstPage));
    // The next download finds an empty memory.
    Enter(STATE_DOWNLOAD_START);
    ASSERT_EQ(STATE_IDLE, RunUntilLeft(40));
    EXPECT_EQ(0, logger.m_nCsvRecordNumber);
}

// Append leaves the records in the logger, which logs on. The next download writes a file of its own with the whole
// memory: the first file's rows again, with their numbers, and the records logged since numbered on from there. Each
// file, CSV and TOA5, numbers its rows 1, 2, 3 ... without a gap or a repeat, and the first file is left as it was.
TEST_F(WorkerDownloadTest, AfterAppendTheNextDownloadNumbersTheNewRecordsOn)
{
    constexpr int kLoggedSince = 20; // the page being filled fills up and the next page holds the rest
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        logger.m_Serial.m_bRadioLink = compressed ? 1 : 0;
        logger.m_CurrentRecord.m_bCompressData = compressed ? 1 : 0;
        logger.m_Serial.m_nCompPageLen = kPerPage * 38;
        wnd.m_status.clear();
        Store(kFirstPage);
        Enter(STATE_DOWNLOAD_START);
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(40)) << logger.m_strDownloadError.ToUtf8();
        ASSERT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN));
        const CString firstCsv = CsvName(), firstDat = DatName();
        const std::string csv1 = ReadBytes(firstCsv), dat1 = ReadBytes(firstDat);

        // Append: nothing goes to the logger; it logs on.
        const std::vector<sim::SimRecord> records = LoggedOn(kRecords + kLoggedSince);
        const sim::SimStoredRecords stored = sim::StoreRecords(simLogger, kFirstPage, records, kCounter23);
        ASSERT_EQ(kFirstPage + 3, stored.lastPage);
        sim::SetMemoryStatus(simLogger, stored.firstPage, stored.lastPage, stored.bufferRecords,
                             static_cast<uint32_t>(records.size()));
        Enter(STATE_DOWNLOAD_START);
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(40)) << logger.m_strDownloadError.ToUtf8();
        ASSERT_EQ(2, wnd.Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN));
        EXPECT_NE(firstCsv, CsvName());
        EXPECT_NE(firstDat, DatName());
        EXPECT_EQ(csv1, ReadBytes(firstCsv));
        EXPECT_EQ(dat1, ReadBytes(firstDat));

        const std::pair<std::string, std::string> files[] = {{csv1, ReadBytes(CsvName())},
                                                             {dat1, ReadBytes(DatName())}};
        for (const auto& [before, after] : files) {
            const std::vector<std::string> rows1 = DataRows(before), rows2 = DataRows(after);
            EXPECT_EQ(OneTo(kRecords), RecordNumbers(rows1));
            EXPECT_EQ(OneTo(kRecords + kLoggedSince), RecordNumbers(rows2));
            ASSERT_GE(rows2.size(), rows1.size());
            EXPECT_EQ(rows1, std::vector<std::string>(rows2.begin(), rows2.begin() + static_cast<long>(rows1.size())));
        }
        // The first new row is the record logged 15 minutes after the last one of the first file.
        EXPECT_EQ(0u, DataRows(ReadBytes(CsvName()))[kRecords].rfind("2021/08/04 18:00:00,31,", 0));
        EXPECT_EQ(0, simState.cleans);
    }
}

// ---- A data file that refuses bytes ---------------------------------------------------------------------------------

namespace {
// Enough records that the rows pass half the data file's buffer in the middle of the page walk, which writes them out
// there; the rest go at the close.
constexpr int kManyRecords = 200;

// Where the data file stops taking bytes: after the header, `share` of the download's row bytes, less `back` bytes;
// or, inHeader, `share` of the file's header (metadata block and channel table), less `back` bytes.
struct RefusalCase {
    const char* name;
    const wchar_t* file; // ".csv" or ".dat"
    double share;
    size_t back;
    int err;
    bool inHeader = false;
};

const RefusalCase kRefusals[] = {
    {"at the first page", L".csv", 0.0, 0, ENOSPC},
    {"in the middle", L".csv", 0.5, 0, ENOSPC},
    {"at the last page", L".csv", 1.0, 50, ENOSPC},
    {"TOA5 file in the middle", L".dat", 0.5, 0, EFBIG},
    {"at the close", L".csv", 1.0, 0, EIO}, // every row written, the flush to the medium fails
    {"in the metadata block", L".csv", 0.3, 0, EFBIG, true},
    {"in the channel table", L".csv", 1.0, 10, ENOSPC, true},
    {"in the TOA5 file's first line", L".dat", 0.0, 0, ENOSPC, true},
    {"in the TOA5 file's column lines", L".dat", 0.5, 0, EFBIG, true},
};

} // namespace

class WorkerFileRefusalTest : public WorkerDownloadTest {
protected:
    // A file of a download without a fault (its bytes as written), and its size once its header was written.
    struct Reference {
        std::string bytes;
        size_t header = 0;
    };

    // Runs a download of the many records from `state` until it leaves the download states; after the first pass
    // (the files created, their header written) notes the files' sizes and arms the refusal, when one is given.
    int Run(bool compressed, int state, const RefusalCase* c)
    {
        StartDownload(compressed, kManyRecords, state);
        const bool remote = state == STATE_REMOTE_DL_POINTERS;
        if (c != nullptr && c->inHeader)
            refuse.Arm(c->file, Allowance(*c), c->err);
        for (int pass = 0; pass < 200; ++pass) {
            worker.Pass();
            Deliver();
            if (pass == 0 && (c == nullptr || !c->inHeader)) {
                csvHeader = ReadBytes(CsvName()).size();
                datHeader = ReadBytes(DatName()).size();
                if (c != nullptr)
                    refuse.Arm(c->file, Allowance(*c), c->err);
            }
            const int s = State();
            const bool inside = remote ? s >= STATE_REMOTE_DL_POINTERS && s <= STATE_REMOTE_DL_FINISH
                                       : s >= STATE_DOWNLOAD_START && s <= STATE_DOWNLOAD_CLOSE;
            if (!inside)
                break;
        }
        refuse.Arm(L"", 0);
        return State();
    }
    // The fault-free files the refusals are measured against.
    void TakeReference()
    {
        csv = {ReadBytes(CsvName()), csvHeader};
        dat = {ReadBytes(DatName()), datHeader};
        ASSERT_GT(csv.bytes.size() - csv.header, static_cast<size_t>(CDataFile::kBufferSize / 2));
    }
    const Reference& Of(const RefusalCase& c) const { return std::wstring(c.file) == L".csv" ? csv : dat; }
    size_t Allowance(const RefusalCase& c) const
    {
        const Reference& r = Of(c);
        const size_t bytes = c.inHeader ? r.header : r.bytes.size() - r.header;
        return static_cast<size_t>(static_cast<double>(bytes) * c.share) - std::min(c.back, bytes);
    }
    // The bytes of the failing file that the refusal let through: its header first, unless it fell inside it.
    size_t Kept(const RefusalCase& c) const { return (c.inHeader ? 0 : Of(c).header) + Allowance(c); }
    bool SentClean() const
    {
        const std::vector<std::string> lines = simLogger.Commands();
        return std::find(lines.begin(), lines.end(), "CLEAN") != lines.end();
    }
    // What every refusal leaves: a failure naming the file and the reason, both files marked incomplete, the failing
    // one a true beginning of the download, and the logger's memory as it was.
    void ExpectFailedAndKept(const RefusalCase& c)
    {
        EXPECT_EQ(1, wnd.Status(STATUS_RESULT, RESULT_DATA_FILE_CREATION));
        EXPECT_EQ(0, wnd.StatusCode(STATUS_DOWNLOAD_DONE));
        EXPECT_EQ(0, dataDownloaded.load());
        EXPECT_EQ(0, logger.m_nReadRetries) << "a write error is no read error";
        EXPECT_FALSE(SentClean());
        EXPECT_EQ(0, simState.cleans);
        EXPECT_NE(std::string(528, '\xFF'), simLogger.Page(kFirstPage)) << "the memory keeps its records";
        EXPECT_FALSE(logger.m_decoder.m_csvFile.IsOpen());
        EXPECT_FALSE(logger.m_decoder.m_toa5File.IsOpen());
        EXPECT_FALSE(Exists(CsvName()));
        EXPECT_FALSE(Exists(DatName()));
        const CString failing = Incomplete(std::wstring(c.file) == L".csv" ? CsvName() : DatName());
        ASSERT_TRUE(Exists(Incomplete(CsvName())));
        ASSERT_TRUE(Exists(Incomplete(DatName())));
        const Reference& r = Of(c);
        EXPECT_EQ("",
                  FirstDifference(WithoutClockLine(r.bytes.substr(0, Kept(c))), WithoutClockLine(ReadBytes(failing))));
        const CString reason = logger.TakeResultReason();
        EXPECT_NE(-1, reason.Find(failing)) << reason.ToUtf8();
        EXPECT_NE(-1, reason.Find(CString(std::strerror(c.err)))) << reason.ToUtf8();
    }

    download_test::RefusedWrites refuse;
    size_t csvHeader = 0, datHeader = 0;
    Reference csv, dat;
};

// The download of the connected logger, plain and compressed: wherever the file stops taking bytes, in its header or
// in the page walk, the download fails and the
// memory stays; no completion follows, so neither the question after a download nor an Overwrite can clear it.
TEST_F(WorkerFileRefusalTest, PageWalkFailsKeepsBothFilesMarkedAndNeverClears)
{
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        ASSERT_EQ(STATE_IDLE, Run(compressed, STATE_DOWNLOAD_START, nullptr)) << logger.m_strDownloadError.ToUtf8();
        ASSERT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, 1));
        TakeReference();
        for (const RefusalCase& c : kRefusals) {
            SCOPED_TRACE(c.name);
            // A header that failed ends the download as its preparation does: a new connection, or idle on the radio.
            const int left =
                c.inHeader ? (compressed ? STATE_IDLE : STATE_RECONNECT) : (compressed ? STATE_OPEN_PORT : STATE_RESET);
            EXPECT_EQ(left, Run(compressed, STATE_DOWNLOAD_START, &c)) << logger.m_strDownloadError.ToUtf8();
            ExpectFailedAndKept(c);
        }
    }
}

// The remote download's page walk (state 58) and its finish with the memory clear the user chose for every download:
// a file that refuses bytes fails the node, and the clear is not sent.
TEST_F(WorkerFileRefusalTest, RemoteDownloadWithAutoOverwriteFailsTheNodeAndNeverClears)
{
    m_settings.AutoDownloadOverwrite = 1;
    // Without a fault the same road clears the memory: the clear is really on this road.
    ASSERT_EQ(STATE_OPEN_PORT, Run(true, STATE_REMOTE_DL_POINTERS, nullptr)) << logger.m_strDownloadError.ToUtf8();
    ASSERT_EQ(REMOTE_DOWNLOAD_COMPLETE, logger.m_CurrentRecord.m_nRemoteDownloadStatus);
    ASSERT_TRUE(SentClean());
    ASSERT_EQ(1, simState.cleans);
    TakeReference();
    simState.cleans = 0;
    logger.m_CurrentRecord.TimeStart = CTime(2021, 8, 4, 10, 30, 0); // the clear took the logger's new start time

    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(STATE_OPEN_PORT, Run(true, STATE_REMOTE_DL_POINTERS, &c)) << logger.m_strDownloadError.ToUtf8();
        EXPECT_EQ(REMOTE_DOWNLOAD_FAILED, logger.m_CurrentRecord.m_nRemoteDownloadStatus);
        EXPECT_EQ(1, wnd.StatusCode(STATUS_REMOTE_NODE));
        EXPECT_EQ(1, wnd.Status(STATUS_REMOTE_NODE, 3));
        ExpectFailedAndKept(c);
    }
}
