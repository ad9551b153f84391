// The channel table of the VW/TH loggers on the common layout, against the lines it must write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DownloadTestSupport.h"

using download_test::SensorSet;
using download_test::TempRootTest;

namespace {

const wchar_t kCsv[] = L"\\My Documents\\Morvane\\table.csv";
const wchar_t kDat[] = L"\\My Documents\\Morvane\\table.dat";

class ChannelTableTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        // Mode 1 is the default for these tests and gives the linear rows, Cal A to Cal C; the
        // polynomial test sets 0 and gets C5 to C0.
        logger.m_CurrentRecord.SensorMode = 1;
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
    }
    void TearDown() override
    {
        logger.m_decoder.m_csvFile.Close();
        logger.m_decoder.m_toa5File.Close();
        download_test::FreeSensors(logger.m_CurrentSensors);
        TempRootTest::TearDown();
    }
    // Writes the table into fresh files and returns the CSV lines after the two empty ones.
    std::vector<std::string> Table(bool toa5 = false)
    {
        // EXPECT is used because a fatal ASSERT can't stand in a function that returns a value.
        EXPECT_TRUE(logger.m_decoder.m_csvFile.OpenForWrite(kCsv, TRUE));
        if (toa5) {
            EXPECT_TRUE(logger.m_decoder.m_toa5File.OpenForWrite(kDat, TRUE));
        }
        // Both counters start at nonzero values so that their reset shows. The TOA5 counter must
        // return to 0 even when no TOA5 file is open.
        logger.m_nCsvRecordNumber = 7;
        logger.m_nToa5RecordNumber = 9;
        EXPECT_EQ(1, logger.WriteCsvChannelTableVW());
        EXPECT_EQ(0, logger.m_nCsvRecordNumber);
        EXPECT_EQ(0, logger.m_nToa5RecordNumber);
        // The table is flushed: the file holds it whole before the data file is closed.
        std::vector<std::string> lines = Lines(ReadBytes(kCsv));
        EXPECT_GE(lines.size(), 2u);
        EXPECT_EQ("", lines[0]);
        EXPECT_EQ("", lines[1]);
        return std::vector<std::string>(lines.begin() + 2, lines.end());
    }
    // The example logger: a vibrating-wire gauge with its linear calibration on, and a thermistor.
    void TwoChannels()
    {
        logger.m_CurrentRecord.SensorNum = 2;
        CSensorRecord& p1 = sensors.Add(logger.m_CurrentSensors, SENSOR_VW, L"P1");
        p1.SweepType = 1;
        p1.m_Calibration.EnableEng = 1;
        // The values come back in exponent form with five decimals: 0.25 as 2.50000e-01 in the Cal
        // A row and 8000 as 8.00000e+03 in the Zero B row.
        p1.m_Calibration.LinearCal = 0.25f;
        p1.m_Calibration.LinearZero = 8000.0f;
        sensors.Add(logger.m_CurrentSensors, SENSOR_THERMISTOR, L"T1").ThermType = 0;
    }

    CLogger logger;
    SensorSet sensors;
};

} // namespace

TEST_F(ChannelTableTest, ExampleOfTwoChannels)
{
    TwoChannels();
    // With N channels, 5 + N commas stand before a row's label, here 7, which puts the settings
    // under the second group of channel names. That group holds the raw readings: P1 is "EU" in
    // the first group because its calibration is on, but "B Units" in the second. The thermistor
    // has no calibration settings, so its cells hold a space rather than "Disabled".
    const std::vector<std::string> expected = {
        "\"TIMESTAMP\",\"RECORD\",\"BATTERY\",\"P1\",\"T1\",,,,\"P1\",\"T1\",\"LOGGER "
        "TEMP\",\"RESET\",\"USB\",\"RSSI\","
        "\"STATUS 0x\"",
        ",,,,,,,Unit Type,\"Disabled\",\" \",,,,,\"[code][P#]\"",
        ",,,,,,,Input Units,\"Disabled\",\" \"",
        ",,,,,,,Output Units,\"Disabled\",\" \"",
        ",,,,,,,Offset,\"Disabled\",\" \"",
        ",,,,,,,Cal A =,\"2.50000e-01\",\" \"",
        ",,,,,,,Zero B =,\"8.00000e+03\",\" \"",
        ",,,,,,,Cal C =,\" \",\" \"",
        ",,,,,,,Temp CF,\"Disabled\",\" \"",
        ",,,,,,,Temp Initial,\"Disabled\",\" \"",
        ",,,,,,,Linked Channel,\"Disabled\",\" \"",
        ",,,,,,,Sensor,\"B Sweep\",\"3K NTC\"",
        "\"UNITS->\",,\"Volts\",\"EU\",\"deg C\",,,,\"B Units\",\"Ohms\",\"deg C\"",
    };
    EXPECT_EQ(expected, Table());
}

TEST_F(ChannelTableTest, NoChannels)
{
    const std::vector<std::string> lines = Table();
    ASSERT_EQ(13u, lines.size()); // column line, eleven rows of the linear set, units line
    EXPECT_EQ("\"TIMESTAMP\",\"RECORD\",\"BATTERY\",,,,\"LOGGER TEMP\",\"RESET\",\"USB\",\"RSSI\",\"STATUS 0x\"",
              lines[0]);
    // The label is in column 5 counted from 0, and five commas later the legend lands in column
    // 10, right under "STATUS 0x".
    EXPECT_EQ(",,,,,Unit Type,,,,,\"[code][P#]\"", lines[1]);
    EXPECT_EQ(",,,,,Sensor", lines[11]);
    EXPECT_EQ("\"UNITS->\",,\"Volts\",,,,\"deg C\"", lines[12]);
}

TEST_F(ChannelTableTest, PolynomialSetWithC0AndUnitNames)
{
    logger.m_CurrentRecord.SensorMode = 0;
    logger.m_CurrentRecord.SensorNum = 3;
    CSensorRecord& vw = sensors.Add(logger.m_CurrentSensors, SENSOR_VW, L"P1");
    vw.SweepType = 3;
    vw.m_Calibration.EnableEng = 0; // calibration off: A to C "Disabled", C2 to C0 still its coefficients
    vw.m_Calibration.PolyConversion = 1;
    // The four coefficients differ so that each row shows which field feeds it: LinearCal 2
    // appears as C2, LinearZero 3 as C1 and PolyD 4 as C0.
    vw.m_Calibration.PolyA = 1.0f;
    vw.m_Calibration.LinearCal = 2.0f;
    vw.m_Calibration.LinearZero = 3.0f;
    vw.m_Calibration.PolyD = 4.0f;
    // The linked channel's number is expected with temperature correction on; the two-channel
    // example leaves it off and gets "Disabled".
    vw.m_Calibration.EnableTemp = 1;
    vw.LinkedChannel = 2;
    CSensorRecord& ma = sensors.Add(logger.m_CurrentSensors, SENSOR_CURRENT_LOOP, L"M\r\n1"); // CR LF dropped
    ma.m_Calibration.EnableEng = 1;
    ma.m_Calibration.EnableUnits = 1;
    // The temperature type with output 1 gives the degree sign and F, both in the Output Units row
    // and in the first group of the units line. The raw column keeps "mA".
    ma.m_Calibration.UnitsType = UNITS_TEMPERATURE;
    ma.m_Calibration.UnitsOutput = 1;
    // This sensor type has no text of its own in the table: its Sensor cell reads "Unknown" and
    // its two unit cells read "X".
    sensors.Add(logger.m_CurrentSensors, SENSOR_STRAIN, L"S");
    const std::vector<std::string> lines = Table();
    ASSERT_EQ(14u, lines.size()); // column line, twelve rows, units line
    EXPECT_EQ("\"TIMESTAMP\",\"RECORD\",\"BATTERY\",\"P1\",\"M1\",\"S\",,,,\"P1\",\"M1\",\"S\",\"LOGGER TEMP\","
              "\"RESET\",\"USB\",\"RSSI\",\"STATUS 0x\"",
              lines[0]);
    EXPECT_EQ(",,,,,,,,Unit Type,\"Disabled\",\"Temp\",\"Disabled\",,,,,\"[code][P#]\"", lines[1]);
    // The literal is split after \xB0 because F is also a hex digit: joined, the compiler would
    // read \xB0F as one escape that doesn't fit in a char. The units line below is split for the
    // same reason.
    EXPECT_EQ(",,,,,,,,Output Units,\"Disabled\",\"\xB0"
              "F\",\"Disabled\"",
              lines[3]); // the degree sign as 0xB0
    EXPECT_EQ(",,,,,,,,C5 =,\"Disabled\",\"" + std::string("-1.00000e+00") + "\",\"Disabled\"", lines[5]);
    EXPECT_EQ(",,,,,,,,C3 =,\"Disabled\",\"0.00000e+00\",\"X\"", lines[7]);
    EXPECT_EQ(",,,,,,,,C2 =,\"2.00000e+00\",\" \",\"X\"", lines[8]);
    EXPECT_EQ(",,,,,,,,C1 =,\"3.00000e+00\",\" \",\"X\"", lines[9]);
    EXPECT_EQ(",,,,,,,,C0 =,\"4.00000e+00\",\" \",\"X\"", lines[10]);
    EXPECT_EQ(",,,,,,,,Linked Channel,\"2\",\"Disabled\",\"X\"", lines[11]);
    EXPECT_EQ(",,,,,,,,Sensor,\"Unknown\",\"420mA\",\"Unknown\"", lines[12]);
    EXPECT_EQ("\"UNITS->\",,\"Volts\",\"Hz Units\",\"\xB0"
              "F\",\"X\",,,,\"Hz Units\",\"mA\",\"X\",\"deg C\"",
              lines[13]);
}

TEST_F(ChannelTableTest, LoadCellColumnsAndUnits)
{
    logger.m_CurrentRecord.SensorNum = 3;
    // Two load cells add a load and a temperature column each, four in all, so every label moves
    // right: 5 + 3 + 2 * 2 = 12 commas.
    logger.m_CurrentRecord.LoadCellOn = 2;
    // Fahrenheit changes the thermistor's converted unit and the load cell's temperature unit; the
    // raw "Ohms" and the logger temperature's "deg C" stay.
    logger.m_bFahrenheit = 1;
    // The tag counts from 0 but the table prints it from 1, so all three channels show load cell 1
    // and the second load cell stays without channels.
    sensors.Add(logger.m_CurrentSensors, SENSOR_VW, L"A").LCtag = 0;
    sensors.Add(logger.m_CurrentSensors, SENSOR_VW, L"B").LCtag = 0;
    sensors.Add(logger.m_CurrentSensors, SENSOR_THERMISTOR, L"T").LCtag = 0;
    // Index 1 is gauge B. Gauge A stays uncalibrated with "B Units", so the "EU" under LC1 Load
    // can only come from B.
    logger.m_CurrentSensors.GetAt(1)->m_Calibration.EnableEng = 1; // the last gauge of the group gives its unit
    const std::vector<std::string> lines = Table();
    ASSERT_EQ(13u, lines.size());
    EXPECT_EQ("\"TIMESTAMP\",\"RECORD\",\"BATTERY\",\"A\",\"B\",\"T\",,\"LC1 Load\",\"LC1 Temp\",\"LC2 Load\","
              "\"LC2 Temp\",,,\"A\",\"B\",\"T\",\"LOGGER TEMP\",\"RESET\",\"USB\",\"RSSI\",\"STATUS 0x\"",
              lines[0]);
    // 5 + N + 2L commas before the label; the Unit Type row numbers each channel's load cell.
    EXPECT_EQ(",,,1,1,1,,,,,,,Unit Type,\"Disabled\",\"Disabled\",\" \",,,,,\"[code][P#]\"", lines[1]);
    EXPECT_EQ(",,,,,,,,,,,,Input Units,\"Disabled\",\"Disabled\",\" \"", lines[2]);
    // A load cell without channels gets two empty cells.
    EXPECT_EQ("\"UNITS->\",,\"Volts\",\"B Units\",\"EU\",\"deg F\",,\"EU\",\"deg F\",,,,,\"B Units\",\"B Units\","
              "\"Ohms\",\"deg C\"",
              lines[12]);
}

TEST_F(ChannelTableTest, SingleChannelLoggerAndToa5Lines)
{
    // This device type replaces the sensors' own names: P1 and T1 appear as "VW 1" and "Therm 1"
    // in both files.
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
    logger.m_CurrentRecord.SensorNum = 1; // the table runs over its two sensors
    TwoChannels();
    const std::vector<std::string> lines = Table(true);
    EXPECT_EQ("\"TIMESTAMP\",\"RECORD\",\"BATTERY\",\"VW 1\",\"Therm 1\",,,,\"VW 1\",\"Therm 1\",\"LOGGER TEMP\","
              "\"RESET\",\"USB\",\"RSSI\",\"STATUS 0x\"",
              lines[0]);
    EXPECT_EQ(",,,,,,,Sensor,\"B Sweep\",\"3K NTC\"", lines[11]);
    const std::vector<std::string> toa5 = Lines(ReadBytes(kDat));
    // The TOA5 file gets three heading lines without leading empty lines or settings rows, and its
    // columns end after the second channel group, before the logger temperature and status
    // columns.
    const std::vector<std::string> expected = {
        "\"TIMESTAMP\",\"RECORD\",\"BATTERY\",\"VW 1\",\"Therm 1\",,,,\"VW 1\",\"Therm 1\"",
        "\"TS\",\"RN\",,\"\",\"\",,,,\"\",\"\"",
        "\"\",\"\",,\"Smp\",\"Smp\",,,,\"Smp\",\"Smp\"",
    };
    EXPECT_EQ(expected, toa5);
}

TEST_F(ChannelTableTest, ClosedFileWritesNothingAndKeepsTheCounters)
{
    logger.m_nCsvRecordNumber = 5;
    logger.m_nToa5RecordNumber = 6;
    // The closed file must be noticed before the counters are reset, or numbering would restart
    // without a table.
    EXPECT_EQ(0, logger.WriteCsvChannelTableVW());
    EXPECT_EQ(5, logger.m_nCsvRecordNumber);
    EXPECT_EQ(6, logger.m_nToa5RecordNumber);
}

TEST_F(ChannelTableTest, WriteErrorIsReported)
{
    TwoChannels();
    // /dev/full can be opened, but writing to it fails as on a full disk, so the error appears
    // only while the table is written. The link has to exist before OpenForWrite, which then
    // follows it.
    std::filesystem::create_symlink("/dev/full", platform::ToLinuxPath(kCsv));
    ASSERT_TRUE(logger.m_decoder.m_csvFile.OpenForWrite(kCsv, TRUE));
    logger.m_nCsvRecordNumber = 5;
    EXPECT_EQ(0, logger.WriteCsvChannelTableVW());
    // The counter is reset only after a successful write; a failed table leaves 5 in place.
    EXPECT_EQ(5, logger.m_nCsvRecordNumber);
    EXPECT_FALSE(logger.m_strDownloadError.IsEmpty());
}
