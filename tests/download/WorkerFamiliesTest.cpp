// One download per family through the worker against the simulated logger: the worker chooses the family's table by
// device type, and the rows of the pages follow it in the same column plan; and each family's logger as its settings
// reader decoded it gives the cells worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "tests/sim/SimModelSettings.h"

using namespace worker_test;

namespace {

class WorkerFamiliesTest : public WorkerTest {};

size_t CellCount(const std::string& line)
{
    size_t n = 1;
    for (char c : line) {
        n += c == ',';
    }
    return n;
}

} // namespace

TEST_F(WorkerFamiliesTest, EveryFamilyDownloadsWithItsTable)
{
    struct Case {
        int type;
        int variant;
        int kind;         // the kind of every channel
        bool bus;         // the channels are bus sensors
        const char* mark; // a line only this family's table writes
    } cases[] = {
        {DEVICE_TILT_L, 0, SENSOR_TILT, false, ",,Sensor,\"None\""},
        {DEVICE_VQ5280, 0, SENSOR_CURRENT_LOOP, false, ",,Lower Reading ="},
        {DEVICE_ZELK_G, 0, SENSOR_LP_ZELK, false, "\"Alarm\""},
        {DEVICE_VQ3520B, 2, SENSOR_LP_VQ3930, false, "\"Linear Pot\""},
        {DEVICE_VQ3690, 0, SENSOR_BUS_PRESSURE, true, "Addr,,,\"0\""},
        {DEVICE_VQ3740, 0, SENSOR_STRAIN, false, "\"Strain\""},
        {DEVICE_VQ3810, 0, SENSOR_BUS_TILT_A, true, "\"sin(angle)\""},
        {DEVICE_JEX5930, 0, SENSOR_ACOUSTIC, false, ",,Gain ="},
    };
    Store(kFirstPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        logger.m_Serial.m_nDeviceType = c.type;
        logger.m_CurrentRecord.m_Variant = static_cast<signed char>(c.variant);
        download_test::FreeSensors(logger.m_CurrentSensors);
        download_test::FreeSensors(logger.m_CurrentBusSensors);
        for (int i = 0; i < logger.m_CurrentRecord.SensorNum; ++i) {
            sensors.Add(c.bus ? logger.m_CurrentBusSensors : logger.m_CurrentSensors, c.kind,
                        CString(std::to_wstring(i).c_str()));
        }
        wnd.m_status.clear();
        Enter(STATE_DOWNLOAD_START);
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(40)) << logger.m_strDownloadError.ToUtf8();
        EXPECT_EQ(0, wnd.StatusCode(STATUS_RESULT));
        const std::vector<std::string> lines = Lines(ReadBytes(CsvName()));
        size_t column = 0;
        while (column < lines.size() && lines[column].rfind("\"TIMESTAMP\"", 0) != 0) {
            ++column;
        }
        ASSERT_LT(column, lines.size());
        bool marked = false;
        int rows = 0;
        for (size_t i = column; i < lines.size(); ++i) {
            marked = marked || lines[i].find(c.mark) != std::string::npos;
            if (!lines[i].empty() && lines[i][0] >= '0' && lines[i][0] <= '9') {
                ++rows;
                EXPECT_EQ(CellCount(lines[column]), CellCount(lines[i])) << "row " << rows;
            }
        }
        EXPECT_TRUE(marked) << c.mark;
        EXPECT_EQ(kRecords, rows);
    }
}

// A device type without a table writes none and says why.
TEST_F(WorkerFamiliesTest, TypeWithoutATableFails)
{
    logger.m_Serial.m_nDeviceType = DEVICE_PX5582;
    EXPECT_EQ(0, logger.WriteCsvChannelTableForDevice());
    EXPECT_NE(-1, logger.m_strDownloadError.Find(L"no channel table"));
}

// ---- Converted cells of a logger that the family's reader decoded ---------------------------------------------------

namespace {

// Where block B starts in a row: after the time stamp, the record number, the battery, block A, its empty cell, the
// load-cell cells and two empty cells. A cell's column below counts from block B when it is kBlockB or more.
constexpr size_t kBlockB = 1000;

// One family: the simulated logger's settings, the reader that decodes them, what the test changes in them, the
// channel codes of the first record as the logger stores them (the second record holds the same), and cells of the
// first data row with their text worked out by hand from the value decoders and the family's conversion.
struct FamilyCase {
    const char* name;
    int type;
    sim::SimSettingsFixture (*fixture)();
    int (CLogger::*reader)();
    void (*adjust)(sim::SimSettingsFixture&);
    void (*afterRead)(CLogger&); ///< what the worked values assume beyond the settings image, or null
    std::vector<uint32_t> codes;
    std::vector<std::pair<size_t, const char*>> cells;
};

// Value codes (b2 selects the decoder): 0x00-0x7F hundredths; 0x89 a signed 16-bit count; 0x8C the count x 0.005;
// 0xE0-0xEF a 20-bit signed fraction of 524288.
uint32_t Hundredths(double v)
{
    return sim::SimCodeHundredths(v);
}
uint32_t Count16(int n)
{
    return sim::SimCodeRaw16(0x89, n);
}
uint32_t Milliamps(int fiveMicroamps)
{
    return sim::SimCodeRaw16(0x8C, fiveMicroamps);
}
uint32_t Fraction(double f)
{
    return sim::SimCodeRaw20(0xE0, static_cast<int>(std::lround(f * 524288.0)));
}

sim::SimSettingsFixture FixtureVQ3930()
{
    sim::SimSettingsFixture f;
    f.model = "VQ3520B";
    f.variant = 2;
    f.sensors = {sim::SimSensorRecord(SENSOR_LP_VQ3930).GaugeFactor(0.5f).Zero(2.0f).Channel(0),
                 sim::SimSensorRecord(SENSOR_LP_VQ3930).GaugeFactor(4.0f).Channel(1)};
    return f;
}

const FamilyCase kFamilyCases[] = {
    // Loops: 2400 x 0.005 = 12 mA, calibrated 6.25 x 12 - 25 = 50 (three decimals); 900 x 0.005 = 4.5 mA shown as
    // the current (six decimals); block B keeps the currents.
    {"VQ5280",
     DEVICE_VQ5280,
     sim::FixtureVQ5280,
     &CLogger::ReadSettingsImageVQ5280,
     [](sim::SimSettingsFixture& f) {
         f.sensors[0].GaugeFactor(6.25f).Zero(-25.0f).EnableEng(1);
         f.sensors[1].EnableEng(0);
     },
     nullptr,
     {Milliamps(2400), Milliamps(900), Hundredths(10000.0)},
     {{3, "50.000"}, {4, "4.500000"}, {kBlockB, "12.000000"}, {kBlockB + 1, "4.500000"}}},
    // Gauges in mV/V: 2.00 uncalibrated (six decimals), 400 x 1.50 + 0.25 = 600.25, and 10.50 beyond +-10 mV/V.
    {"VQ3740",
     DEVICE_VQ3740,
     sim::FixtureVQ3740,
     &CLogger::ReadSettingsImageVQ3740,
     [](sim::SimSettingsFixture& f) { f.sensors[1].GaugeFactor(400.0f).Zero(0.25f); },
     nullptr,
     {Hundredths(2.0), Hundredths(1.5), Hundredths(10.5)},
     {{3, "2.000000"}, {4, "600.250"}, {5, "NAN"}, {kBlockB + 2, "10.500000"}}},
    // The ZELK logger scales every value by the image's factor 0.00025: 40000 gives 10 V, calibrated 20 x 10 + 0.5 =
    // 200.5; 20000 gives 5 V, shown as the reading (six decimals).
    {"ZELK",
     DEVICE_ZELK_G,
     sim::FixtureZELK,
     &CLogger::ReadSettingsImageZELK,
     [](sim::SimSettingsFixture& f) {
         f.sensors[0].GaugeFactor(20.0f).Zero(0.5f).EnableEng(1);
         f.sensors[1].EnableEng(0);
     },
     nullptr,
     {Hundredths(40000.0), Hundredths(20000.0)},
     {{3, "200.500"}, {4, "5.000000"}}},
    // Tilt: the uncalibrated axis is the count times the image's 0.000125 V a step, 8000 x 0.000125 = 1 V; the
    // calibrated one is zero-based, 2 x (0.5 - 0.25) = 0.5; block B keeps the volts and the sine.
    {"tilt",
     DEVICE_TILT_L,
     [] { return sim::FixtureTilt(); },
     &CLogger::ReadSettingsImageTilt,
     [](sim::SimSettingsFixture& f) { f.sensors[1].GaugeFactor(2.0f).Zero(0.5f).EnableEng(1); },
     nullptr,
     {Count16(8000), Fraction(0.25)},
     {{3, "1.000000"}, {4, "0.500"}, {kBlockB, "1.000000"}, {kBlockB + 1, "0.250000"}}},
    // Bus nodes: axis A zero-based, 2 x (0.5 - 0.125) = 0.75; axis B and the second node's axis as sines; the node
    // temperature with two decimals, in the degrees F the test's logger object shows: 21.5 x 1.8 + 32 = 70.70.
    {"VQ3690",
     DEVICE_VQ3690,
     sim::FixtureVQ3690,
     &CLogger::ReadSettingsImageVQ3690,
     [](sim::SimSettingsFixture& f) {
         f.sensors[0].GaugeFactor(2.0f).Zero(0.5f).EnableEng(1);
         f.sensors[1].EnableEng(0);
         f.sensors[3].EnableEng(0);
     },
     nullptr,
     {Fraction(0.125), Fraction(0.375), Hundredths(21.5), Fraction(-0.75)},
     {{3, "0.750"}, {4, "0.375000"}, {5, "70.70"}, {6, "-0.750000"}, {kBlockB, "0.125000"}}},
    // The two-group logger: its tilt nodes follow the three sensors; axis A 2 x (0.5 - 0.25) = 0.5, axis B a sine.
    {"VQ3810",
     DEVICE_VQ3810,
     sim::FixtureVQ3810,
     &CLogger::ReadSettingsImageVQ3810,
     [](sim::SimSettingsFixture& f) {
         f.sensors[3].GaugeFactor(2.0f).Zero(0.5f).EnableEng(1);
         f.sensors[4].EnableEng(0);
     },
     nullptr,
     {Hundredths(2500.0), Hundredths(20.0), Hundredths(20.0), Fraction(0.25), Fraction(0.75)},
     {{6, "0.500"}, {7, "0.750000"}, {kBlockB + 3, "0.250000"}}},
    // Acoustic counts per hour of a 15-minute interval: 1000 x 3600 / 900 = 4000; 499 below the mask of 500 shows 0;
    // 500 gives 2000; block B keeps the count.
    {"JEX5930",
     DEVICE_JEX5930,
     sim::FixtureJEX5930,
     &CLogger::ReadSettingsImageJEX5930,
     nullptr,
     [](CLogger& l) {
         l.m_CurrentRecord.JEXMask = 500;
         l.m_ReadIntervals[0].IntervalStructH = 0;
         l.m_ReadIntervals[0].IntervalStructM = 15;
         l.m_ReadIntervals[0].IntervalStructS = 0;
     },
     {Count16(1000), Count16(499), Count16(500)},
     {{3, "4000"}, {4, "0"}, {5, "2000"}, {kBlockB, "1000"}}},
    // The VQ3930's potentiometers: 0.5 x 50.5 + 2 = 27.25 and 4 x 110 = 440 (110 itself is still plausible).
    {"VQ3930",
     DEVICE_VQ3520B,
     FixtureVQ3930,
     &CLogger::ReadSettingsImageVQ3520,
     nullptr,
     nullptr,
     {Hundredths(50.5), Hundredths(110.0)},
     {{3, "27.250"}, {4, "440.000"}, {kBlockB, "50.500000"}}},
};

} // namespace

// Each family's logger as its own settings reader leaves it after reading the simulated logger, downloaded by the
// worker from the simulated logger's pages: the cells follow the value decoders and the family's conversion.
TEST_F(WorkerFamiliesTest, EachFamilysRowsFromItsReaderHoldTheCellsWorkedOutByHand)
{
    for (const FamilyCase& c : kFamilyCases) {
        SCOPED_TRACE(c.name);
        sim::SimSettingsFixture fixture = c.fixture();
        if (c.adjust)
            c.adjust(fixture);
        fixture.Apply(simLogger);
        simLogger.SetRecordLayout(10, 10); // the image's records of 38 bytes, 13 a page
        download_test::FreeSensors(logger.m_CurrentSensors);
        download_test::FreeSensors(logger.m_CurrentBusSensors);
        logger.m_Serial.m_nDeviceType = c.type;
        platform::SetClockScale(1.0); // the reader's reply windows in real time
        ASSERT_EQ(1, (logger.*c.reader)()) << logger.m_Serial.m_strError.ToUtf8();
        platform::SetClockScale(5.0);
        if (c.afterRead)
            c.afterRead(logger);
        CLoggerRecord& r = logger.m_CurrentRecord;
        ASSERT_EQ(static_cast<int>(c.codes.size()), r.SensorNum);
        ASSERT_EQ(38, r.RecordLength);

        std::vector<sim::SimRecord> records(2);
        for (size_t k = 0; k < records.size(); ++k) {
            records[k].seconds = kStart + static_cast<uint32_t>(k) * 900;
            records[k].values = c.codes;
        }
        const sim::SimStoredRecords stored = sim::StoreRecords(simLogger, kFirstPage, records, kCounter23);
        sim::SetMemoryStatus(simLogger, stored.firstPage, stored.lastPage, stored.bufferRecords, 2);
        wnd.m_status.clear();
        Enter(STATE_DOWNLOAD_START);
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(40)) << logger.m_strDownloadError.ToUtf8();
        EXPECT_EQ(1, wnd.Status(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN));

        std::vector<std::string> row;
        for (const std::string& line : Lines(ReadBytes(CsvName())))
            if (line.rfind("2021/08/04 10:30:00,", 0) == 0)
                row = download_test::Cells(line);
        ASSERT_FALSE(row.empty());
        const size_t blockB = 6 + c.codes.size() + 2 * static_cast<size_t>(r.LoadCellOn);
        for (const auto& [column, text] : c.cells) {
            const size_t at = column >= kBlockB ? blockB + (column - kBlockB) : column;
            ASSERT_LT(at, row.size());
            EXPECT_EQ(text, row[at]) << "column " << at;
        }
    }
}

// ---- What each type downloads, and how its memory clear ends -------------------------------------------------------

// The download's first step reads the paged memory of the page-by-page families (the JEX5930 among them), downloads
// the single-channel logger its own way and sends the others to a reconnection before any command. Clearing the
// memory before the program closes ends the exchange with "# 0" for those families and for the single-channel logger.
TEST_F(WorkerFamiliesTest, DownloadStartAndMemoryClear_EveryDeviceType)
{
    // clang-format off
    const struct {
        int type;
        bool downloadsPages;  // the download step reads the pages
        bool refused;         // ... and reconnects before any command
        bool sleepAfterClear; // a memory clear before closing ends with "# 0"
    } rows[] = {
        // type            pages  refused "# 0"
        {DEVICE_NONE,      false, true,   false},
        {DEVICE_PX5582,    false, true,   false},
        {DEVICE_PX4471,    false, true,   false},
        {DEVICE_PX9,       false, true,   false},
        {DEVICE_PX617,     false, true,   false},
        {DEVICE_PX238,     false, true,   false},
        {DEVICE_VQ3520,    true,  false,  true},
        {DEVICE_VQ3460,    true,  false,  true},
        {DEVICE_VQ3170,    false, false,  true},
        {DEVICE_PX846,     false, true,   false},
        {DEVICE_PX592,     false, true,   false},
        {DEVICE_TILT_L,    true,  false,  true},
        {DEVICE_VQ3170B,   true,  false,  true},
        {DEVICE_ZELK_G,    true,  false,  true},
        {DEVICE_PX4471B,   false, true,   false},
        {DEVICE_VQ3520B,   true,  false,  true},
        {DEVICE_ZELK_C,    true,  false,  true},
        {DEVICE_RTU,       false, true,   false},
        {DEVICE_VQ5280,    true,  false,  true},
        {DEVICE_TILT_LOG,  true,  false,  true},
        {DEVICE_REMOTE,    false, true,   false},
        {DEVICE_PX5582B,   false, true,   false},
        {DEVICE_PX73,      false, true,   false},
        {DEVICE_VQ3690,    true,  false,  true},
        {DEVICE_VQ3810,    true,  false,  true},
        {DEVICE_VQ3930,    false, true,   false},
        {DEVICE_VQ3740,    true,  false,  true},
        {DEVICE_JEX5930,   true,  false,  true},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == 28, "one row per device type");
    Store(kFirstPage);
    logger.m_CurrentRecord.m_strRestartCmd = L"RL 0";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        logger.m_Serial.m_nDeviceType = row.type;
        simLogger.ClearCommands();
        Enter(STATE_DOWNLOAD_START);
        worker.Pass();
        Deliver();
        EXPECT_EQ(row.downloadsPages, simLogger.WaitForCommand("RPD", 0));
        EXPECT_EQ(row.refused, State() == STATE_RECONNECT && simLogger.Commands().empty());

        simLogger.ClearCommands();
        ASSERT_EQ(1, logger.ClearMemory(&logger.m_CurrentRecord, TRUE));
        // A query after the clear: every line the clear sent has arrived once its answer has.
        logger.m_Serial.SendCmdStr(CString(L"F"), TRUE, FALSE);
        ASSERT_TRUE(simLogger.WaitForCommand("F", 5000));
        const std::vector<std::string> lines = simLogger.Commands();
        EXPECT_EQ(row.sleepAfterClear, std::find(lines.begin(), lines.end(), "# 0") != lines.end());
    }
}
