// The single-channel logger's data files: the legacy CSV layout and the common-layout CSV and TOA5 rows, compared
// byte for byte with golden files written from a synthetic wrapped memory across a daylight-saving change.

#include <gtest/gtest.h>

#include <string>

#include "logger/Logger.h"
#include "logger/download/SingleChannelCsv.h"
#include "platform/MessageBox.h"
#include "tests/download/SingleChannelTestSupport.h"

namespace {

using namespace single_test;

// Decodes a synthetic memory image into md's readings, sends those readings through the CSV and
// TOA5 writers and compares the resulting bytes with golden files or with single expected lines.
// The record, the channels, the schedule and md are fixture members, and the row and legacy
// sources only point at them, so a test changes a setting first and writes afterwards. Readings
// must be decoded before a writer runs, otherwise the file has only its header. A second fixture
// drives the same steps through CLogger, which also names, opens and closes the files and reports
// a failed open in a message box.
class SingleChannelFiles : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        FillRecord(rec);
        FillChannels(vw, th);
        intervals[0].IntervalStructM = 15;
        Prepare(md, rec);
    }

    // Decodes the night stream from kWrappedStart, 40 bytes before the end of the memory, so the
    // decoder has to continue at address 0 to see the rest. The readings stay in md and the return
    // value is their number, which callers pass on as the record count.
    int DecodeNight()
    {
        const std::string image = NightStream().Bytes();
        return md.DecodeMemory(reinterpret_cast<const BYTE*>(image.data()), static_cast<int>(image.size()), 1, 1,
                               kWrappedStart);
    }

    // Writes the legacy file through md's file and returns its bytes.
    std::string Legacy(const CSensorRecord* first, int count, CTime now = CTime(2023, 3, 27, 9, 5, 0))
    {
        const CString path = _T("\\My Documents\\Morvane\\legacy.csv");
        EXPECT_TRUE(md.m_file.OpenForWrite(path, TRUE));
        singlechannel::CLegacyCsvSource src;
        src.pRecord = &rec;
        src.pIntervals = intervals;
        src.pFirstChannel = first;
        // The count goes into the header as given and is independent of the readings in md, so a
        // test can pass 7 with no readings at all.
        src.nRecordCount = count;
        src.now = now;
        singlechannel::WriteLegacyCsv(md, src);
        md.CloseFile();
        return FileBytes(path);
    }

    // Writes rows alone, without a header. recordNumber goes in as the last number used and comes
    // out as the last one written, so a caller can continue a numbering. WriteRows closes the file
    // itself, which is why there is no close here before the bytes are read back.
    std::string Rows(BOOL toa5, int& recordNumber, BOOL fahrenheit = FALSE)
    {
        const CString path = toa5 ? _T("\\My Documents\\Morvane\\rows.dat") : _T("\\My Documents\\Morvane\\rows.csv");
        CDataFile file;
        EXPECT_TRUE(file.OpenForWrite(path, TRUE));
        singlechannel::CRowSource src = RowSource();
        src.bFahrenheit = fahrenheit;
        src.pThermistor = &thermistor;
        EXPECT_EQ(1, singlechannel::WriteRows(file, toa5, src, recordNumber));
        EXPECT_FALSE(file.IsOpen());
        return FileBytes(path);
    }

    // The readings of md with the record and the two channels (or the sensor list given).
    singlechannel::CRowSource RowSource(const CSensorRecord* const* pSensors = nullptr)
    {
        singlechannel::CRowSource src;
        src.pReadings = &md.m_readings;
        src.pRecord = &rec;
        src.pSensors = pSensors ? pSensors : m_sensors;
        // The count is fixed, so a list passed as pSensors must hold two pointers, and it must
        // outlive the returned source, which keeps only the address.
        src.nSensors = 2;
        return src;
    }

    CLoggerRecord rec;
    CSensorRecord vw, th;
    const CSensorRecord* m_sensors[2] = {&vw, &th};
    CIntervalEntry intervals[INTERVAL_TABLE_SIZE];
    CMemoryDownload md;
    CThermistor thermistor;
};

TEST_F(SingleChannelFiles, LegacyConvertedGolden)
{
    const int n = DecodeNight();
    // Three readings before the clock record, six after it, the error sample, the lowest valid
    // reading and two after the restart: 3 + 6 + 1 + 1 + 2 = 13. The error sample counts as a
    // reading; the battery, clock and schedule records do not.
    EXPECT_EQ(13, n);
    ExpectGolden("legacy_converted.csv", Legacy(&vw, n));
}

TEST_F(SingleChannelFiles, LegacyPlainGolden)
{
    // With both conversions off the channel has no engineering value to show. The changes have to
    // come before Legacy, which reads the record, the channel and the schedule while it writes.
    vw.m_Calibration.EnableEng = vw.m_Calibration.EnableTemp = 0;
    rec.LoggerStopped = 1;
    rec.m_MultiInterval = 0;
    rec.StopOnMemFull = 0;
    intervals[0].IntervalStructM = 0; // all zero: written as 24 hours
    ExpectGolden("legacy_plain.csv", Legacy(&vw, DecodeNight()));
}

TEST_F(SingleChannelFiles, CommonLayoutRowsGolden)
{
    DecodeNight();
    // Separate counters that both start at 0 give the two files the same record numbers. With one
    // shared counter the TOA5 rows would start at 14 and the comparison of the two texts below
    // would fail.
    int csvNumber = 0, toa5Number = 0;
    const std::string csv = Rows(FALSE, csvNumber);
    const std::string toa5 = Rows(TRUE, toa5Number);
    ExpectGolden("rows_b_units.csv", csv);
    ExpectGolden("rows_b_units.dat", toa5);
    EXPECT_EQ(13, csvNumber);
    EXPECT_EQ(13, toa5Number);
    // A TOA5 row differs from its CSV row only in the quotes around its time stamp.
    std::string unquoted = toa5;
    // The search restarts at the beginning after each erase and ends when no quote is left, so the
    // loop also handles rows that contain several.
    for (size_t p; (p = unquoted.find('"')) != std::string::npos;)
        unquoted.erase(p, 1);
    EXPECT_EQ(csv, unquoted);
    // The record's thermistor corrections reached the logger's converter.
    EXPECT_FLOAT_EQ(1.5f, thermistor.m_fSeriesOffset);
}

TEST_F(SingleChannelFiles, CommonLayoutRowsInHertzAndFahrenheitGolden)
{
    rec.SensorMode = 0;
    vw.m_Calibration.EnableEng = 0;
    DecodeNight();
    // Starting at 100 shows that the writer continues the caller's number instead of restarting:
    // 13 rows end at 113.
    int number = 100;
    ExpectGolden("rows_hertz_fahrenheit.csv", Rows(FALSE, number, TRUE));
    EXPECT_EQ(113, number);
}

struct HeaderCase {
    const char* name;
    BOOL stopped;
    CTime start;
    const char* line;
};

// The status line depends on the stop flag first and on the start time second. A stopped logger is
// FULL even with a start in the future; a running one is LOG PENDING only when its start is later
// than now, so a start equal to now already counts as LOGGING and one second more does not.
TEST_F(SingleChannelFiles, LegacyHeaderLines)
{
    const CTime now(2023, 3, 27, 9, 5, 0);
    const HeaderCase cases[] = {
        {"stopped with a future start", TRUE, CTime(2024, 1, 1, 0, 0, 0), "Sampling Status,FULL"},
        {"start equal to now", FALSE, now, "Sampling Status,LOGGING"},
        {"future start", FALSE, CTime(2023, 3, 27, 9, 5, 1), "Sampling Status,LOG PENDING"},
    };
    for (const HeaderCase& c : cases) {
        rec.LoggerStopped = c.stopped;
        rec.TimeStart = c.start;
        md.m_readings.RemoveAll();
        const std::string file = Legacy(&vw, 7, now);
        // The line breaks on both sides make this a match of the whole line, so a longer status
        // that merely begins with the expected text does not pass.
        EXPECT_NE(std::string::npos, file.find(std::string("\r\n") + c.line + "\r\n")) << c.name;
    }
    // No readings: sixteen header lines, the blank line and the column line; the count is the caller's.
    md.m_readings.RemoveAll();
    const std::string empty = Legacy(&vw, 7, now);
    EXPECT_NE(std::string::npos, empty.find("\r\nNumber Of Records,7\r\n"));
    EXPECT_NE(std::string::npos, empty.find("\r\nSampling Rate,MULTI,STOP ON MEM FULL\r\n"));
    // Comparing the end of the file, not just searching in it, proves that no data row follows the
    // column line.
    EXPECT_EQ(std::string("\r\n\r\nDate/Time,Eng Units,Temperature,B Units\r\n"),
              empty.substr(empty.size() - std::string("\r\n\r\nDate/Time,Eng Units,Temperature,B Units\r\n").size()));
    size_t lines = 0;
    for (char ch : empty)
        lines += ch == '\n';
    EXPECT_EQ(18u, lines);
    // Label lines 2 and 16 show the same label, without its line break.
    EXPECT_NE(std::string::npos, empty.find("\r\nName,North Dam\r\n"));
    // The record's label is "North\r\n Dam". Written unchanged it would split the header line in
    // two and upset the line count above.
    EXPECT_NE(std::string::npos, empty.find("\r\nSensor Label,North Dam\r\n"));
}

// The older header takes its values from the logger record: the count comes from m_MemoryFull and
// the conversion from the record's own calibration, with no channel or count passed in. It also
// puts the engineering column last and has no sensor label line. It writes to md's file, so that
// file must be open beforehand.
TEST_F(SingleChannelFiles, OlderHeaderShape)
{
    rec.m_MemoryFull = 4321; // the logger's own record counter
    rec.m_Calibration.EnableEng = 1;
    rec.m_Calibration.LinearCal = 2.0f;
    rec.m_Calibration.LinearZero = 3.0f;
    rec.m_Calibration.EnableUnits = 1;
    rec.m_Calibration.UnitsType = UNITS_CUSTOM;
    rec.m_CustomUnits.m_Label = _T("cm-ish");
    const CString path = _T("\\My Documents\\Morvane\\old.csv");
    ASSERT_TRUE(md.m_file.OpenForWrite(path, TRUE));
    singlechannel::WriteLegacyCsvHeaderOld(md, rec, intervals, CTime(2023, 3, 27, 9, 5, 0));
    md.CloseFile();
    const std::string file = FileBytes(path);
    EXPECT_NE(std::string::npos, file.find("\r\nStart Time,2023/03/26  00:30:00\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nNumber Of Records,4321\r\n"));
    EXPECT_NE(std::string::npos,
              file.find("\r\nEngineering Units,Enabled,Linear Conversion,CF=,2.00000e+00,ZR=,3.00000e+00\r\n"));
    // For custom units the same label stands for both the input and the output unit.
    EXPECT_NE(std::string::npos, file.find("\r\nUnits Conversion,Enabled,Custom,Input=,cm-ish,Output=,cm-ish,"));
    EXPECT_EQ(std::string::npos, file.find("Sensor Label"));
    EXPECT_EQ("\r\n\r\nDate/Time,Temperature,B Units,Eng Units\r\n",
              file.substr(file.size() - std::string("\r\n\r\nDate/Time,Temperature,B Units,Eng Units\r\n").size()));
}

// A null channel is allowed: the header then reports the conversion as disabled and the columns
// are the plain ones, although vw in the fixture has its conversion switched on.
TEST_F(SingleChannelFiles, LegacyWithoutChannelTakesPlainColumns)
{
    DecodeNight();
    const std::string file = Legacy(nullptr, 1);
    EXPECT_NE(std::string::npos, file.find("\r\nEngineering Units,Disabled\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\nDate/Time,B Units,Temperature\r\n"));
}

TEST_F(SingleChannelFiles, EngineeringValuesInFourPasses)
{
    CArray<CVWReadingRecord> readings;
    CVWReadingRecord r;
    r.m_dValue = 1000.0;
    r.m_dTemperature = 30.0;
    readings.Add(r);
    CCalibrationRecord cal;
    cal.EnableEng = 0;
    cal.EnableTemp = 1;
    cal.TempCal = 0.5f;
    cal.TempInitial = 20.0f;
    singlechannel::CalibrateReadings(readings, cal, 1.0f);
    // 1000 + (30 - 20) * 0.5 = 1005: the temperature correction applies even though the
    // engineering conversion is off.
    EXPECT_DOUBLE_EQ(1005.0, readings[0].m_dEngValue); // B value plus the temperature term
    cal.EnableTemp = 0;
    cal.EnableEng = 1;
    cal.PolyConversion = 1;
    cal.PolyA = 0.001f;
    cal.PolyB = 2.0f;
    cal.PolyC = -3.0f;
    cal.EnableUnits = 1;
    cal.UnitsType = UNITS_CUSTOM;
    cal.UnitsOffset = 1.0f;
    singlechannel::CalibrateReadings(readings, cal, 2.0f);
    // The polynomial gives about 0.001 * 1000 * 1000 + 2 * 1000 - 3 = 2997, and the units step
    // makes it 1 + 2 * 2997 = 5995. It starts again from m_dValue, not from the 1005 left by the
    // first call. The cast keeps the rounding of 0.001f, without which the doubles would not
    // match.
    EXPECT_DOUBLE_EQ(1.0 + 2.0 * (static_cast<double>(0.001f) * 1e6 + 2000.0 - 3.0), readings[0].m_dEngValue);
    // A result that is not a number is the error value.
    cal.PolyA = 3.0e38f;
    // The square of 1e300 is beyond the range of a double, so the polynomial becomes infinite, and
    // the error value must replace it before it can reach a file.
    readings[0].m_dValue = 1e300;
    singlechannel::CalibrateReadings(readings, cal, 2.0f);
    EXPECT_DOUBLE_EQ(CMemoryDownload::kErrorValue, readings[0].m_dEngValue);
}

TEST_F(SingleChannelFiles, RowWriterLeavesAClosedFileAlone)
{
    CDataFile closed;
    int number = 0;
    // A file that was never opened gives 0, where a successful write gives 1, and uses up no
    // record number.
    EXPECT_EQ(0, singlechannel::WriteRows(closed, FALSE, RowSource(), number));
    EXPECT_EQ(0, number);
}

TEST_F(SingleChannelFiles, RowWriterCellsForMissingAndOtherChannels)
{
    DecodeNight();
    // The third channel has no entry in the list of two. Its cell must hold the error value
    // 99999.000000 instead of something read past the end of the list.
    rec.SensorNum = 3; // one more channel than the list holds
    CSensorRecord fixed;
    fixed.SensorType = SENSOR_FIXED_VALUE;
    // A fixed-value channel shows this default in its cell whatever the memory holds, hence 1.25
    // right after the battery voltage.
    fixed.DefaultValue = 1.25f;
    const CSensorRecord* sensors[2] = {&fixed, &th};
    const singlechannel::CRowSource src = RowSource(sensors);
    CDataFile file;
    const CString path = _T("\\My Documents\\Morvane\\cells.csv");
    ASSERT_TRUE(file.OpenForWrite(path, TRUE));
    int number = 0;
    singlechannel::WriteRows(file, FALSE, src, number);
    const std::string bytes = FileBytes(path);
    const std::string first = bytes.substr(0, bytes.find("\r\n"));
    // time, record, battery, three channel cells, three empty cells, raw value, raw temperature, five empty cells
    EXPECT_NE(std::string::npos, first.find(",1,3.65,1.25,")) << first;
    EXPECT_NE(std::string::npos, first.find(",99999.000000,,,,")) << first;
    // The last cell is empty, so the row ends with its separator; dropping trailing commas would
    // change the number of columns.
    EXPECT_EQ(',', first.back());
}

} // namespace

namespace {

// The CLogger's legacy step: the file gets its timestamped name in the data folder, and a file that cannot be
// created is a failure with "Open Failed" shown once.
class SingleChannelLoggerFile : public single_test::TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        // The handler records the text and answers at once, so a failure message neither blocks
        // the run nor goes unnoticed.
        m_previousBoxHandler = platform::SetMessageBoxHandler([this](const wchar_t* text, const wchar_t*, UINT) {
            m_boxes.push_back(CString(text).ToUtf8());
            return IDOK;
        });
        single_test::FillRecord(logger.m_CurrentRecord);
        vw = new CSensorRecord;
        th = new CSensorRecord;
        single_test::FillChannels(*vw, *th);
        logger.m_CurrentSensors.Add(vw);
        logger.m_CurrentSensors.Add(th);
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler(m_previousBoxHandler); // the window backend's, for the tests after this one
        // The fixture owns the two channels and the logger only holds their pointers. The list is
        // emptied before the deletes because the logger is destroyed after TearDown and must not
        // be left with dangling pointers.
        logger.m_CurrentSensors.RemoveAll();
        delete vw;
        delete th;
        TempRootTest::TearDown();
    }
    CLogger logger;
    CSensorRecord* vw = nullptr;
    CSensorRecord* th = nullptr;
    std::vector<std::string> m_boxes;
    platform::MessageBoxHandler m_previousBoxHandler;
};

TEST_F(SingleChannelLoggerFile, WritesTheTimestampedFile)
{
    CVWReadingRecord r;
    r.m_dValue = 1000.0;
    r.m_dTemperature = 21.5;
    // In Europe/Paris 02:30 does not exist on this night, as clocks jump from 02:00 to 03:00. The
    // row must still show 02:30:00, so the time may not pass through a local-time conversion on
    // its way to the file.
    r.m_time = CClockTime::FromFields(2023, 3, 26, 2, 30, 0);
    logger.m_MemoryDownload.m_readings.Add(r);
    EXPECT_EQ(1, logger.WriteLegacyCsvSingleChannel(1));
    EXPECT_TRUE(m_boxes.empty());
    const CString name = logger.m_MemoryDownload.m_file.GetDataFileName();
    // Only the fixed part of the name is checked, since the timestamp after it changes with each
    // run.
    EXPECT_NE(-1, name.Find(_T("VQ3170_31701234_"))) << name.ToUtf8();
    EXPECT_NE(-1, name.Find(_T(".csv")));
    const std::string bytes = FileBytes(name);
    EXPECT_NE(std::string::npos, bytes.find("\r\n2023/03/26 02:30:00,"));
    EXPECT_EQ("\r\n", bytes.substr(bytes.size() - 2));
    // Together with the check before it: the file ends in exactly one line break, with no blank
    // line after the last row.
    EXPECT_NE("\r\n\r\n", bytes.substr(bytes.size() - 4));
    EXPECT_FALSE(logger.m_MemoryDownload.m_file.IsOpen());
}

TEST_F(SingleChannelLoggerFile, FailedOpenIsAFailure)
{
    // A file where the data folder should be: nothing can be created in it.
    std::filesystem::remove_all(m_root / "My Documents" / "Morvane");
    // The temporary stream is destroyed at the end of the statement, so the blocking file is on
    // disk before the logger tries to open its own.
    std::ofstream(m_root / "My Documents" / "Morvane") << "x";
    EXPECT_EQ(0, logger.WriteLegacyCsvSingleChannel(0));
    EXPECT_EQ(std::vector<std::string>{"Open Failed"}, m_boxes);
    // Closing after the failed open is not an error, so a caller may run the close step regardless
    // of how the open went.
    EXPECT_NE(0, logger.CloseLegacyCsvSingleChannel());
}

} // namespace

namespace {

TEST_F(SingleChannelLoggerFile, CommonLayoutFilesGolden)
{
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
    CLoggerRecord& rec = logger.m_CurrentRecord;
    rec.m_FilePrefix = _T("VQ3170_");
    rec.m_bCampbellFile = 1;
    rec.MaxChannelNum = 2;
    logger.m_ReadIntervals[0].IntervalStructM = 15;
    CMemoryDownload& md = logger.m_MemoryDownload;
    single_test::Prepare(md, rec);
    const std::string image = single_test::NightStream().Bytes();
    rec.m_RecordCount = md.DecodeMemory(reinterpret_cast<const BYTE*>(image.data()), static_cast<int>(image.size()), 1,
                                        1, single_test::kWrappedStart);
    // The steps append to the same open files, so their order is the layout of the file: header,
    // channel table, rows. The asserts stop the test early, because rows without the parts before
    // them would only give a confusing golden difference.
    ASSERT_EQ(1, logger.WriteCsvFileHeader());
    ASSERT_EQ(1, logger.WriteCsvChannelTableVW());
    EXPECT_EQ(1, logger.WriteCsvRecordsSingleChannel());
    ASSERT_TRUE(logger.m_decoder.m_toa5File.IsOpen());
    EXPECT_EQ(1, logger.WriteToa5RecordsSingleChannel());
    // Each row step closes its own file. The names remain available afterwards, and the
    // comparisons below rely on that.
    EXPECT_FALSE(logger.m_decoder.m_csvFile.IsOpen());
    EXPECT_FALSE(logger.m_decoder.m_toa5File.IsOpen());
    EXPECT_EQ(13, logger.m_nCsvRecordNumber);
    EXPECT_EQ(13, logger.m_nToa5RecordNumber);
    single_test::ExpectGolden("common_layout.csv",
                              single_test::MaskCurrentTime(FileBytes(logger.m_decoder.m_csvFile.GetDataFileName())));
    single_test::ExpectGolden("common_layout.dat",
                              single_test::MaskCurrentTime(FileBytes(logger.m_decoder.m_toa5File.GetDataFileName())));
}

} // namespace
