// The channel tables of every family: one small synthetic download per family (header, table, two rows) against its
// golden file byte for byte, the layout rules every table keeps with its rows, and the cells the families differ in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "GoldenFiles.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/support/SimPort.h"

using download_test::Cells;
using download_test::ReadFile;
using download_test::SensorSet;
using download_test::TempRootTest;
using download_test::WithoutClockLine;

namespace {

std::string GoldenPath(const std::string& name)
{
    return download_test::GoldenPath("families/" + name + ".csv");
}

// One family's synthetic logger.
struct Family {
    const char* name;
    const wchar_t* model;
    int deviceType;
    int variant;
    int (CLogger::*writer)();
    std::function<void(CLogger&, SensorSet&)> setup;
};

CSensorRecord& Calibrated(CSensorRecord& s, float factor, float zero)
{
    s.m_Calibration.EnableEng = 1;
    s.m_Calibration.LinearCal = factor;
    s.m_Calibration.LinearZero = zero;
    return s;
}

const std::vector<Family>& Families()
{
    static const std::vector<Family> families = {
        {"tilt", L"MR7713L", DEVICE_TILT_L, 0, &CLogger::WriteCsvChannelTableTilt,
         [](CLogger& l, SensorSet& s) {
             l.m_CurrentRecord.TiltSensorTypeA = 2;
             l.m_CurrentRecord.TiltSensorTypeB = 9;
             l.m_CurrentRecord.TiltBitsToVolts = 1.0f;
             CSensorRecord& a = Calibrated(s.Add(l.m_CurrentSensors, SENSOR_TILT, L"TA"), 2.0f, 0.1f);
             a.TiltCalValid = 1;
             a.m_Calibration.UnitsType = UNITS_INCLINE;
             a.m_Calibration.UnitsOutput = 3;
             s.Add(l.m_CurrentSensors, SENSOR_TILT, L"TB");
             s.Add(l.m_CurrentSensors, SENSOR_TILT, L"TC").TiltCalValid = 1;
         }},
        {"vq5280", L"VQ5280", DEVICE_VQ5280, 0, &CLogger::WriteCsvChannelTable420,
         [](CLogger& l, SensorSet& s) {
             CSensorRecord& m = Calibrated(s.Add(l.m_CurrentSensors, SENSOR_CURRENT_LOOP, L"M1"), 12.5f, -50.0f);
             m.m_Calibration.EnableTemp = 1;
             m.m_Calibration.EnableUnits = 1;
             m.m_Calibration.UnitsType = UNITS_FORCE;
             m.m_Calibration.UnitsOutput = 1;
             s.Add(l.m_CurrentSensors, SENSOR_THERMISTOR, L"T1").ThermType = 7;
             s.Add(l.m_CurrentSensors, SENSOR_CURRENT_LOOP, L"M2").LCtag = 1;
             s.Add(l.m_CurrentSensors, SENSOR_FIXED_VALUE, L"F");
         }},
        {"zelk", L"ZELK_G", DEVICE_ZELK_G, 0, &CLogger::WriteCsvChannelTableZELK,
         [](CLogger& l, SensorSet& s) {
             l.m_CurrentRecord.m_ZelkSettings.GraphYAxisAbsMaxZELK = 150.4f;
             Calibrated(s.Add(l.m_CurrentSensors, SENSOR_LP_ZELK, L"S1"), 20.0f, 0.5f);
             s.Add(l.m_CurrentSensors, SENSOR_LP_ZELK, L"S2");
             s.Add(l.m_CurrentSensors, SENSOR_VW, L"V");
         }},
        {"vq3930", L"VQ3520B", DEVICE_VQ3520B, 2, &CLogger::WriteCsvChannelTableZELK,
         [](CLogger& l, SensorSet& s) {
             CSensorRecord& p = s.Add(l.m_CurrentSensors, SENSOR_LP_VQ3930, L"LP1");
             p.m_Calibration.UnitsType = UNITS_DISTANCE;
             p.m_Calibration.LinearCal = 0.5f;
         }},
        {"vq3690", L"VQ3690", DEVICE_VQ3690, 0, &CLogger::WriteCsvChannelTableVQBus,
         [](CLogger& l, SensorSet& s) {
             CSensorRecord& a = Calibrated(s.Add(l.m_CurrentBusSensors, SENSOR_BUS_TILT_A, L"A1"), 1.5f, 0.0f);
             a.SensorSerial = 305;
             a.m_Calibration.EnableUnits = 1;
             a.m_Calibration.UnitsType = UNITS_INCLINE;
             a.m_Calibration.UnitsOutput = 3;
             s.Add(l.m_CurrentBusSensors, SENSOR_BUS_TILT_B, L"B1");
             CSensorRecord& m = s.Add(l.m_CurrentBusSensors, SENSOR_MODBUS, L"MB");
             m.ModBusAddress = 7;
             m.ModBusDataType = 2;
             CSensorRecord& x = s.Add(l.m_CurrentBusSensors, SENSOR_BUS_CUSTOM, L"X1");
             x.CustomSensorParentType = SENSOR_MODBUS;
             x.m_Calibration.EnableUnits = 1;
             x.m_Calibration.LinearCal = 3.0f;
             s.Add(l.m_CurrentBusSensors, SENSOR_BUS_THERM_ARRAY, L"TS").SensorSerial = 88;
             const BYTE stats[] = {11, 4, 1, 2, 3, 4, 5, 0, 11, 0, 200, 0, 0, 0, 0, 0, 9, 1, 1, 1, 1, 1, 1, 0};
             std::memcpy(l.m_busChannelInfo, stats, sizeof stats);
         }},
        {"vq3740", L"VQ3740", DEVICE_VQ3740, 0, &CLogger::WriteCsvChannelTableStrain,
         [](CLogger& l, SensorSet& s) {
             Calibrated(s.Add(l.m_CurrentSensors, SENSOR_STRAIN, L"S1"), 400.0f, 0.25f);
             CSensorRecord& b = s.Add(l.m_CurrentSensors, SENSOR_STRAIN, L"S2");
             b.m_Calibration.EnableUnits = 1;
             b.m_Calibration.UnitsType = UNITS_STRAIN;
             s.Add(l.m_CurrentSensors, SENSOR_THERMISTOR, L"T");
         }},
        {"vq3810", L"VQ3810", DEVICE_VQ3810, 0, &CLogger::WriteCsvChannelTableTwoGroups,
         [](CLogger& l, SensorSet& s) {
             CSensorRecord& v = Calibrated(s.Add(l.m_CurrentSensors, SENSOR_VW, L"VW1"), 0.25f, 8000.0f);
             v.m_Calibration.EnableTemp = 1;
             v.LinkedChannel = 1;
             s.Add(l.m_CurrentSensors, SENSOR_THERMISTOR, L"T1").ThermType = 4;
             Calibrated(s.Add(l.m_CurrentBusSensors, SENSOR_BUS_TILT_A, L"A1"), 1.0f, 0.0f).SensorSerial = 1234;
             s.Add(l.m_CurrentBusSensors, SENSOR_BUS_TILT_TEMP, L"AT").SensorSerial = 1234;
             s.Add(l.m_CurrentBusSensors, SENSOR_FIXED_VALUE, L"K3");
         }},
        {"jex5930", L"JEX5930", DEVICE_JEX5930, 0, &CLogger::WriteCsvChannelTableJEX,
         [](CLogger& l, SensorSet& s) {
             l.m_CurrentRecord.JEXMask = 500;
             s.Add(l.m_CurrentSensors, SENSOR_ACOUSTIC, L"S1").GainJEX = 30;
             s.Add(l.m_CurrentSensors, SENSOR_ACOUSTIC, L"S2").GainJEX = 40;
             s.Add(l.m_CurrentSensors, SENSOR_VW, L"V");
         }},
    };
    return families;
}

class FamilyTablesTest : public TempRootTest {
protected:
    void TearDown() override
    {
        logger.m_decoder.m_csvFile.Close();
        logger.m_decoder.m_toa5File.Close();
        download_test::FreeSensors(logger.m_CurrentSensors);
        download_test::FreeSensors(logger.m_CurrentBusSensors);
        TempRootTest::TearDown();
    }

    // Sets the family's logger up; loadCells > 0 turns load-cell mode on.
    void Prepare(const Family& f, int loadCells = 0)
    {
        logger.m_Serial.m_nDeviceType = f.deviceType;
        CLoggerRecord& r = logger.m_CurrentRecord;
        r.m_Variant = static_cast<signed char>(f.variant);
        r.LoggerModel = f.model;
        r.LoggerLabel = L"Site";
        r.SerialNumber = L"4321";
        r.Firmware = 3.12f;
        r.SensorMode = 1;
        r.LoadCellOn = static_cast<BYTE>(loadCells);
        r.m_RecordCount = 2;
        r.TimeStart = CTime(2021, 8, 4, 10, 30, 0);
        r.m_LoggerTime = CTime::GetCurrentTime();
        r.m_ReadTime = r.m_LoggerTime;
        f.setup(logger, sensors);
        r.SensorNum = static_cast<int>(f.deviceType == DEVICE_VQ3690 ? logger.m_CurrentBusSensors.GetSize()
                                                                     : logger.m_CurrentSensors.GetSize());
        if (f.deviceType == DEVICE_VQ3810) {
            r.SensorNum = static_cast<int>(logger.m_CurrentSensors.GetSize() + logger.m_CurrentBusSensors.GetSize());
        }
    }
    int Channels() const
    {
        return static_cast<int>(logger.m_CurrentSensors.GetSize() + logger.m_CurrentBusSensors.GetSize());
    }

    // Header, the family's table (chosen by device type) and two rows; the file's bytes. The rows' channel values are
    // values (the second row adds 1) or, without them, 0.25 a channel.
    std::string Download(const Family& f, const std::vector<float>& values = {})
    {
        EXPECT_EQ(1, logger.WriteCsvFileHeader()) << logger.m_strDownloadError.GetString();
        const CChannelTableSpec* layout = ChannelTableFor(logger.GetDeviceType(), logger.m_CurrentRecord.m_Variant);
        EXPECT_NE(nullptr, layout);
        EXPECT_EQ(1, layout ? logger.WriteChannelTable(*layout) : 0);
        logger.m_decoder.m_records.clear();
        for (int k = 0; k < 2; ++k) {
            CMemoryRecord rec;
            rec.m_strTimestamp = k == 0 ? L"2021/08/04 10:30:00" : L"2021/08/04 10:45:00";
            rec.m_fBattery = 3.3f;
            rec.m_fLoggerTemp = 21.5f;
            for (int c = 0; c < Channels(); ++c) {
                const float value = c < static_cast<int>(values.size()) ? values[static_cast<size_t>(c)]
                                                                        : 0.25f * static_cast<float>(c + 1);
                rec.m_fValues[c] = value + static_cast<float>(k);
                rec.m_bValid[c] = 1;
            }
            logger.m_decoder.m_records.push_back(rec);
        }
        EXPECT_EQ(1, logger.WriteCsvRecords(2, 0)) << f.name;
        path = logger.m_decoder.m_csvFile.GetDataFileName();
        logger.m_decoder.m_csvFile.Close();
        return ReadBytes(path);
    }

    // The lines of the channel table and the rows, after the header's empty lines.
    static std::vector<std::string> TableAndRows(const std::string& bytes)
    {
        std::vector<std::string> lines = Lines(bytes);
        size_t at = 0;
        while (at < lines.size() && lines[at].find("\"TIMESTAMP\"") == std::string::npos) {
            ++at;
        }
        return std::vector<std::string>(lines.begin() + static_cast<long>(at), lines.end());
    }

    CLogger logger;
    SensorSet sensors;
    CString path;
};

} // namespace

TEST_F(FamilyTablesTest, EveryFamilyMatchesItsGoldenFile)
{
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        Prepare(f);
        const std::string bytes = Download(f);
        if (std::getenv("MORVANE_UPDATE_GOLDEN")) {
            std::ofstream(GoldenPath(f.name), std::ios::binary) << WithoutClockLine(bytes);
        } else {
            EXPECT_EQ(ReadFile(GoldenPath(f.name)), WithoutClockLine(bytes));
        }
        download_test::FreeSensors(logger.m_CurrentSensors);
        download_test::FreeSensors(logger.m_CurrentBusSensors);
        std::memset(logger.m_busChannelInfo, 0, sizeof logger.m_busChannelInfo);
    }
}

// Every line of every table keeps the column plan of its rows, in and out of load-cell mode: the label in the last
// empty column before block B, the cells under block B, the code under STATUS 0x, the load-cell names over the rows'
// load-cell cells, and as many cells in the column line as in every data row.
TEST_F(FamilyTablesTest, EveryTableLinesUpWithItsRows)
{
    for (const Family& f : Families()) {
        for (int loadCells : {0, 2}) {
            SCOPED_TRACE(std::string(f.name) + " load cells " + std::to_string(loadCells));
            Prepare(f, loadCells);
            const std::vector<std::string> lines = TableAndRows(Download(f));
            const size_t n = static_cast<size_t>(Channels());
            const size_t l = static_cast<size_t>(loadCells);
            const size_t blockB = 6 + n + 2 * l;
            ASSERT_GE(lines.size(), 5u);
            const std::vector<std::string> columns = Cells(lines[0]);
            ASSERT_EQ(11 + 2 * n + 2 * l, columns.size());
            EXPECT_EQ("\"LOGGER TEMP\"", columns[blockB + n]);
            EXPECT_EQ("\"STATUS 0x\"", columns[blockB + n + 4]);
            for (size_t g = 0; g < l; ++g) {
                EXPECT_EQ('L', columns[4 + n + 2 * g].at(1)) << "load-cell heading " << g;
            }
            size_t row = 1;
            for (; row < lines.size() && lines[row].rfind("\"UNITS->\"", 0) != 0; ++row) {
                const std::vector<std::string> cells = Cells(lines[row]);
                ASSERT_EQ(cells.size() == 11 + 2 * n + 2 * l ? cells.size() : blockB + n, cells.size()) << row;
                EXPECT_FALSE(cells[blockB - 1].empty()) << "label of row " << row;
                for (size_t c = 0; c < n; ++c) {
                    EXPECT_EQ('"', cells[blockB + c].front()) << "row " << row << " channel " << c;
                }
                if (cells.size() > blockB + n) {
                    EXPECT_EQ("\"[code][P#]\"", cells.back());
                }
            }
            ASSERT_LT(row, lines.size());
            const std::vector<std::string> units = Cells(lines[row]);
            ASSERT_EQ(blockB + n + 1, units.size());
            EXPECT_EQ("\"deg C\"", units.back());
            ASSERT_EQ(row + 3, lines.size());
            for (size_t r = row + 1; r < lines.size(); ++r) {
                EXPECT_EQ(columns.size(), Cells(lines[r]).size()) << "data row " << r;
            }
            download_test::FreeSensors(logger.m_CurrentSensors);
            download_test::FreeSensors(logger.m_CurrentBusSensors);
            std::memset(logger.m_busChannelInfo, 0, sizeof logger.m_busChannelInfo);
        }
    }
}

TEST_F(FamilyTablesTest, TableChoiceByDeviceType)
{
    EXPECT_EQ(&ChannelTableVW(), ChannelTableFor(DEVICE_VQ3520B, 0));
    EXPECT_EQ(&ChannelTableZELK(), ChannelTableFor(DEVICE_VQ3520B, 2)); // the VQ3930 variant
    EXPECT_EQ(&ChannelTableZELK(), ChannelTableFor(DEVICE_ZELK_C, 0));
    EXPECT_EQ(&ChannelTableTilt(), ChannelTableFor(DEVICE_TILT_LOG, 0));
    EXPECT_EQ(&ChannelTableTwoGroups(), ChannelTableFor(DEVICE_VQ3810, 0));
    EXPECT_EQ(nullptr, ChannelTableFor(DEVICE_PX5582, 0));
    EXPECT_EQ(nullptr, ChannelTableFor(DEVICE_REMOTE, 0));
}

TEST_F(FamilyTablesTest, ClosedFileWritesNothing)
{
    for (const Family& f : Families()) {
        logger.m_nCsvRecordNumber = 4;
        EXPECT_EQ(0, (logger.*f.writer)()) << f.name;
        EXPECT_EQ(4, logger.m_nCsvRecordNumber);
    }
}

// The bus status of a channel whose code is not 10 to 12, or that has no status entry, leaves its cells empty; the
// address cells are the nodes' serials or Modbus addresses.
TEST_F(FamilyTablesTest, BusStatusRows)
{
    Prepare(Families()[4]);
    const std::vector<std::string> lines = TableAndRows(Download(Families()[4]));
    EXPECT_EQ(0u, lines[1].find("Addr,,,\"305\",,\"7\",,\"88\",,,Unit Type,")) << lines[1];
    EXPECT_EQ(0u, lines[4].find("TR,,,4,0,,,,,,Offset,\" \",")) << lines[4];
    EXPECT_EQ(0u, lines[5].find("SR,,,1,200,,,,,,Linear Mult =,\"1.50000e+00\",")) << lines[5];
}

// ---- Converted cells of a logger that the family's reader decoded ---------------------------------------------------

namespace {

// The family's logger as its own settings reader leaves it after reading the simulated logger: the per-kind channel
// counts, the sensor kinds and their calibrations come from the settings image, so the rows take the branches of the
// counted channels. The cells are checked against values worked out by hand.
class FamilyCellsTest : public FamilyTablesTest {
protected:
    void TearDown() override
    {
        logger.m_Serial.ClosePort();
        if (sim)
            test_support::CloseVirtualSim(*sim);
        FamilyTablesTest::TearDown();
    }

    // Reads the fixture's settings with the family's reader; then the record is set up as for the golden files.
    void ReadFrom(const sim::SimSettingsFixture& fixture, int (CLogger::*reader)(), const Family& f)
    {
        sim = std::make_unique<sim::SimLogger>(fixture.model);
        ASSERT_TRUE(test_support::OpenOnVirtualSim(*sim, logger.m_Serial));
        fixture.Apply(*sim);
        logger.m_Serial.m_nDeviceType = f.deviceType;
        ASSERT_EQ(1, (logger.*reader)()) << logger.m_Serial.m_strError.ToUtf8();
        CLoggerRecord& r = logger.m_CurrentRecord;
        r.m_RecordCount = 2;
        r.TimeStart = CTime(2021, 8, 4, 10, 30, 0);
        r.m_LoggerTime = CTime::GetCurrentTime();
        r.m_ReadTime = r.m_LoggerTime;
    }

    // The cells of the first data row.
    std::vector<std::string> FirstRow(const Family& f, const std::vector<float>& values)
    {
        const std::vector<std::string> lines = TableAndRows(Download(f, values));
        EXPECT_GE(lines.size(), 2u);
        return lines.size() >= 2 ? Cells(lines[lines.size() - 2]) : std::vector<std::string>();
    }
    // Where block B starts in a row: after the fixed columns, block A, its empty cell, the load-cell cells and two
    // empty cells.
    size_t BlockB() const
    {
        return 6 + static_cast<size_t>(Channels()) + 2 * static_cast<size_t>(logger.m_CurrentRecord.LoadCellOn);
    }

    std::unique_ptr<sim::SimLogger> sim;
};

const Family& FamilyNamed(const std::string& name)
{
    for (const Family& f : Families())
        if (name == f.name)
            return f;
    return Families().front();
}

} // namespace

// The 4-20 mA logger: a calibrated loop is linear, value = factor * mA + zero, three decimals; an uncalibrated one
// shows the current with six decimals; a current above 30 mA is not plausible.
TEST_F(FamilyCellsTest, VQ5280_LoopCellsAreTheLinearCalibration)
{
    sim::SimSettingsFixture fixture = sim::FixtureVQ5280();
    fixture.sensors[0].GaugeFactor(6.25f).Zero(-25.0f).EnableEng(1);
    fixture.sensors[1].EnableEng(0);
    const Family& f = FamilyNamed("vq5280");
    ReadFrom(fixture, &CLogger::ReadSettingsImageVQ5280, f);
    ASSERT_EQ(3, Channels());
    ASSERT_EQ(0, logger.m_CurrentSensors[0]->m_Calibration.EnableTemp);
    ASSERT_EQ(0, logger.m_CurrentSensors[0]->m_Calibration.EnableUnits);
    const std::vector<std::string> row = FirstRow(f, {12.0f, 4.5f, 10000.0f});
    ASSERT_GT(row.size(), BlockB() + 1);
    EXPECT_EQ("50.000", row[3]);   // 6.25 * 12 - 25
    EXPECT_EQ("4.500000", row[4]); // the current itself
    EXPECT_EQ("12.000000", row[BlockB()]);
    EXPECT_EQ("4.500000", row[BlockB() + 1]);
    const std::vector<std::string> high = FirstRow(f, {30.5f, 30.0f, 10000.0f});
    ASSERT_GT(high.size(), 4u);
    EXPECT_EQ("NAN", high[3]);
    EXPECT_EQ("30.000000", high[4]); // the limit itself is a valid reading
}

// The strain logger: a calibrated gauge is linear, value = factor * mV/V + zero, three decimals; an uncalibrated one
// shows the ratio with six decimals; a ratio beyond +-10 mV/V is not plausible.
TEST_F(FamilyCellsTest, VQ3740_GaugeCellsAreTheLinearCalibration)
{
    sim::SimSettingsFixture fixture = sim::FixtureVQ3740();
    fixture.sensors[1].GaugeFactor(400.0f).Zero(0.25f);
    const Family& f = FamilyNamed("vq3740");
    ReadFrom(fixture, &CLogger::ReadSettingsImageVQ3740, f);
    ASSERT_EQ(3, Channels());
    ASSERT_EQ(0, logger.m_CurrentSensors[1]->m_Calibration.EnableUnits);
    const std::vector<std::string> row = FirstRow(f, {2.0f, 1.5f, 10.5f});
    ASSERT_GT(row.size(), BlockB() + 2);
    EXPECT_EQ("2.000000", row[3]);
    EXPECT_EQ("600.250", row[4]); // 400 * 1.5 + 0.25
    EXPECT_EQ("NAN", row[5]);
    EXPECT_EQ("10.500000", row[BlockB() + 2]); // block B keeps the raw ratio
}

// The ZELK logger: a calibrated potentiometer is linear, value = factor * volts + zero, three decimals; a reading
// above 200 is not plausible.
TEST_F(FamilyCellsTest, ZELK_PotentiometerCellsAreTheLinearCalibration)
{
    sim::SimSettingsFixture fixture = sim::FixtureZELK();
    fixture.sensors[0].GaugeFactor(20.0f).Zero(0.5f).EnableEng(1);
    fixture.sensors[1].EnableEng(0);
    const Family& f = FamilyNamed("zelk");
    ReadFrom(fixture, &CLogger::ReadSettingsImageZELK, f);
    ASSERT_EQ(2, Channels());
    ASSERT_EQ(0, logger.m_CurrentSensors[0]->m_Calibration.EnableUnits);
    const std::vector<std::string> row = FirstRow(f, {10.0f, 150.25f});
    ASSERT_GT(row.size(), BlockB() + 1);
    EXPECT_EQ("200.500", row[3]);    // 20 * 10 + 0.5
    EXPECT_EQ("150.250000", row[4]); // the reading itself
    const std::vector<std::string> high = FirstRow(f, {200.5f, -10.5f});
    ASSERT_GT(high.size(), 4u);
    EXPECT_EQ("NAN", high[3]);
    EXPECT_EQ("NAN", high[4]);
}

// The two-group logger: its tilt nodes come after the sensor list's channels; a calibrated axis is zero-based,
// value = factor * (zero - sine), three decimals; an uncalibrated one shows the sine with six decimals; a sine beyond
// +-1 is not plausible.
TEST_F(FamilyCellsTest, VQ3810_NodeAxisCellsAreTheZeroBasedCalibration)
{
    sim::SimSettingsFixture fixture = sim::FixtureVQ3810();
    fixture.sensors[3].GaugeFactor(2.0f).Zero(0.5f).EnableEng(1);
    fixture.sensors[4].EnableEng(0);
    const Family& f = FamilyNamed("vq3810");
    ReadFrom(fixture, &CLogger::ReadSettingsImageVQ3810, f);
    ASSERT_EQ(3, logger.m_CurrentSensors.GetSize());
    ASSERT_EQ(2, logger.m_CurrentBusSensors.GetSize());
    ASSERT_EQ(0, logger.m_CurrentBusSensors[0]->m_Calibration.EnableUnits);
    const std::vector<std::string> row = FirstRow(f, {2500.0f, 20.0f, 20.0f, 0.25f, 0.75f});
    ASSERT_GT(row.size(), BlockB() + 4);
    EXPECT_EQ("0.500", row[6]);    // 2 * (0.5 - 0.25)
    EXPECT_EQ("0.750000", row[7]); // the sine itself
    EXPECT_EQ("0.250000", row[BlockB() + 3]);
    const std::vector<std::string> high = FirstRow(f, {2500.0f, 20.0f, 20.0f, 1.5f, -1.0f});
    ASSERT_GT(high.size(), 7u);
    EXPECT_EQ("NAN", high[6]);
    EXPECT_EQ("-1.000000", high[7]); // the limit itself is a valid reading
}

// The tilt logger: an axis whose coefficients mark a valid calibration is zero-based, value = factor * (zero - sine),
// three decimals, and a sine beyond +-1 is not plausible; an axis without one shows the converter count times the
// logger's bits-to-volts factor, six decimals, and beyond +-5 V is not plausible.
TEST_F(FamilyCellsTest, Tilt_CalibratedAxisIsZeroBasedAndRawAxisIsInVolts)
{
    sim::SimSettingsFixture fixture = sim::FixtureTilt();
    fixture.sensors[1].GaugeFactor(2.0f).Zero(0.5f).EnableEng(1);
    const Family& f = FamilyNamed("tilt");
    ReadFrom(fixture, &CLogger::ReadSettingsImageTilt, f);
    ASSERT_EQ(2, Channels());
    ASSERT_EQ(0, logger.m_CurrentSensors[0]->TiltCalValid); // coefficients 0, 1, 0, 0, 0, 0 add up to 1
    ASSERT_EQ(1, logger.m_CurrentSensors[1]->TiltCalValid);
    ASSERT_EQ(0, logger.m_CurrentSensors[1]->m_Calibration.EnableUnits);
    ASSERT_FLOAT_EQ(0.000125f, logger.m_CurrentRecord.TiltBitsToVolts);
    const std::vector<std::string> row = FirstRow(f, {8000.0f, 0.25f});
    ASSERT_GT(row.size(), BlockB() + 1);
    EXPECT_EQ("1.000000", row[3]); // 8000 * 0.000125 V
    EXPECT_EQ("0.500", row[4]);    // 2 * (0.5 - 0.25)
    EXPECT_EQ("1.000000", row[BlockB()]);
    EXPECT_EQ("0.250000", row[BlockB() + 1]);
    const std::vector<std::string> high = FirstRow(f, {40008.0f, -1.0f});
    ASSERT_GT(high.size(), 4u);
    EXPECT_EQ("NAN", high[3]);   // 40008 * 0.000125 = 5.001 V
    EXPECT_EQ("3.000", high[4]); // 2 * (0.5 + 1): the limit itself is a valid reading
}

// The bus logger: a node's axes are zero-based, value = factor * (zero - sine), three decimals, or the sine with six
// decimals; a sine beyond +-1 is not plausible; a node temperature shows degrees C with two decimals, not plausible
// above 150.
TEST_F(FamilyCellsTest, VQ3690_NodeCellsAreZeroBasedAxesAndTemperatures)
{
    sim::SimSettingsFixture fixture = sim::FixtureVQ3690();
    fixture.sensors[0].GaugeFactor(1.5f).Zero(0.2f).EnableEng(1);
    fixture.sensors[1].EnableEng(0);
    fixture.sensors[3].EnableEng(0);
    const Family& f = FamilyNamed("vq3690");
    ReadFrom(fixture, &CLogger::ReadSettingsImageVQ3690, f);
    ASSERT_EQ(0, logger.m_CurrentSensors.GetSize());
    ASSERT_EQ(4, logger.m_CurrentBusSensors.GetSize());
    ASSERT_EQ(0, logger.m_CurrentBusSensors[0]->m_Calibration.EnableUnits);
    const std::vector<std::string> row = FirstRow(f, {0.1f, 0.3f, 21.5f, -0.75f});
    ASSERT_GT(row.size(), BlockB() + 3);
    EXPECT_EQ("0.150", row[3]); // 1.5 * (0.2 - 0.1)
    EXPECT_EQ("0.300000", row[4]);
    EXPECT_EQ("21.50", row[5]);
    EXPECT_EQ("-0.750000", row[6]);
    EXPECT_EQ("0.100000", row[BlockB()]);
    const std::vector<std::string> high = FirstRow(f, {1.25f, 0.3f, 150.5f, -1.0f});
    ASSERT_GT(high.size(), 6u);
    EXPECT_EQ("NAN", high[3]);
    EXPECT_EQ("NAN", high[5]);
    EXPECT_EQ("-1.000000", high[6]); // the limit itself is a valid reading
}

// The acoustic logger: a channel shows its count per hour of the logging interval, count * 3600 / interval seconds;
// a count below the logger's mask shows 0; block B keeps the count itself.
TEST_F(FamilyCellsTest, JEX5930_AcousticCellsAreCountsPerHour)
{
    const Family& f = FamilyNamed("jex5930");
    ReadFrom(sim::FixtureJEX5930(), &CLogger::ReadSettingsImageJEX5930, f);
    ASSERT_EQ(3, Channels());
    logger.m_CurrentRecord.JEXMask = 500;
    logger.m_ReadIntervals[0].IntervalStructH = 0;
    logger.m_ReadIntervals[0].IntervalStructM = 15;
    logger.m_ReadIntervals[0].IntervalStructS = 0;
    const std::vector<std::string> row = FirstRow(f, {1000.0f, 499.0f, 500.0f});
    ASSERT_GT(row.size(), BlockB() + 2);
    EXPECT_EQ("4000", row[3]); // 1000 * 3600 / 900
    EXPECT_EQ("0", row[4]);    // below the mask
    EXPECT_EQ("2000", row[5]); // 500 * 3600 / 900: the mask itself counts
    EXPECT_EQ("1000", row[BlockB()]);
    const std::vector<std::string> high = FirstRow(f, {1.5e9f, 499.0f, 500.0f});
    ASSERT_GT(high.size(), 3u);
    EXPECT_EQ("NAN", high[3]); // beyond 999999999 counts
}

// The VQ3930 (the VQ3520B's variant 2): its reader always turns the potentiometer's conversion and units on, so a
// cell is linear, value = factor * reading + zero, three decimals (units type 0 converts nothing); a reading outside
// 0 to 110 is not plausible.
TEST_F(FamilyCellsTest, VQ3930_PotentiometerCellsAreTheLinearCalibration)
{
    sim::SimSettingsFixture fixture;
    fixture.model = "VQ3520B";
    fixture.variant = 2;
    fixture.sensors = {sim::SimSensorRecord(SENSOR_LP_VQ3930).GaugeFactor(0.5f).Zero(2.0f).Channel(0),
                       sim::SimSensorRecord(SENSOR_LP_VQ3930).GaugeFactor(4.0f).Channel(1)};
    const Family& f = FamilyNamed("vq3930");
    ReadFrom(fixture, &CLogger::ReadSettingsImageVQ3520, f);
    ASSERT_EQ(2, logger.m_CurrentRecord.m_Variant);
    ASSERT_EQ(2, Channels());
    ASSERT_EQ(SENSOR_LP_VQ3930, logger.m_CurrentSensors[0]->SensorType);
    ASSERT_EQ(1, logger.m_CurrentSensors[0]->m_Calibration.EnableEng);
    ASSERT_EQ(0, logger.m_CurrentSensors[0]->m_Calibration.UnitsType);
    const std::vector<std::string> row = FirstRow(f, {50.5f, 110.0f});
    ASSERT_GT(row.size(), BlockB() + 1);
    EXPECT_EQ("27.250", row[3]);  // 0.5 * 50.5 + 2
    EXPECT_EQ("440.000", row[4]); // 4 * 110: the limit itself is a valid reading
    EXPECT_EQ("50.500000", row[BlockB()]);
    const std::vector<std::string> out = FirstRow(f, {-0.5f, 110.5f});
    ASSERT_GT(out.size(), 4u);
    EXPECT_EQ("NAN", out[3]);
    EXPECT_EQ("NAN", out[4]);
}
