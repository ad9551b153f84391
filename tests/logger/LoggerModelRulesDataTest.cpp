// What each logger model answers to the per-model questions of the download, the data files, the settings readers and
// the reading formats, held as literal tables: one row per device type (and the VQ3930 built as a VQ3520B where the
// variant matters). A change to any model's answer, wanted or not, shows here.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "LoggerTestSupport.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "logger/LoggerFamilies.h"
#include "logger/download/DataFileReader.h"
#include "logger/download/DataRows.h"
#include "logger/download/MemoryRecord.h"
#include "logger/download/PackedRecordDecoder.h"
#include "logger/readers/SettingsReader.h"
#include "model/CodeTexts.h"
#include "tests/support/ModelRules.h"
#include "model/DeviceTypes.h"
#include "model/ReadingFormat.h"
#include "model/SensorRecord.h"
#include "model/Thermistor.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"
#include "tests/sim/SimModelSettings.h"

namespace data_rules {

using test_support::kDeviceTypes;
using test_support::NameOf;

// The settings readers, by name.
enum Reader { NO_READER, VQ3520, VQ3460, TILT, VQ3690, VQ3810, VQ3170B, VQ3740, JEX5930, ZELK, VQ5280, EEPROM };

Reader ReaderOf(int (CLogger::*read)())
{
    const struct {
        int (CLogger::*read)();
        int (CLogger::*readQuiet)();
        Reader reader;
    } known[] = {
        {&CLogger::ReadSettingsImageVQ3520, &CLogger::RefreshSettingsImageVQ3520, VQ3520},
        {&CLogger::ReadSettingsImageVQ3460, &CLogger::RefreshSettingsImageVQ3460, VQ3460},
        {&CLogger::ReadSettingsImageTilt, &CLogger::RefreshSettingsImageTilt, TILT},
        {&CLogger::ReadSettingsImageVQ3690, &CLogger::RefreshSettingsImageVQ3690, VQ3690},
        {&CLogger::ReadSettingsImageVQ3810, &CLogger::RefreshSettingsImageVQ3810, VQ3810},
        {&CLogger::ReadSettingsImageVQ3170B, &CLogger::RefreshSettingsImageVQ3170B, VQ3170B},
        {&CLogger::ReadSettingsImageVQ3740, &CLogger::RefreshSettingsImageVQ3740, VQ3740},
        {&CLogger::ReadSettingsImageJEX5930, &CLogger::RefreshSettingsImageJEX5930, JEX5930},
        {&CLogger::ReadSettingsImageZELK, &CLogger::RefreshSettingsImageZELK, ZELK},
        {&CLogger::ReadSettingsImageVQ5280, &CLogger::RefreshSettingsImageVQ5280, VQ5280},
        {&CLogger::ReadSettingsSingleChannel, &CLogger::ReadSettingsSingleChannel, EEPROM},
    };
    if (read == nullptr)
        return NO_READER;
    for (const auto& k : known)
        if (k.read == read || k.readQuiet == read)
            return k.reader;
    return static_cast<Reader>(-1);
}

// What the worker takes from a model's family: the page set and file prefix after a settings read from a cache file,
// and the settings reader of the connection and of the remote download.
struct FamilyRow {
    int type;
    WPARAM pageSet;
    const char* prefix;
    Reader read;
    Reader readQuiet;
};

// clang-format off
const FamilyRow kFamilyRows[] = {
    // type            page set              prefix       read       quiet
    {DEVICE_NONE,      0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX5582,    0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX4471,    0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX9,       0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX617,     0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX238,     0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_VQ3520,    STATUS_PAGES_VQ3520,  "VQ3520_",   VQ3520,    VQ3520},
    {DEVICE_VQ3460,    STATUS_PAGES_VQ3460,  "VQ3460_",   VQ3460,    VQ3460},
    {DEVICE_VQ3170,    0,                    "NONE_",     EEPROM,    EEPROM},
    {DEVICE_PX846,     0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX592,     0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_TILT_L,    STATUS_PAGES_TILT,    "MR7713L_",  TILT,      TILT},
    {DEVICE_VQ3170B,   STATUS_PAGES_VQ3170B, "VQ3170B_",  VQ3170B,   VQ3170B},
    {DEVICE_ZELK_G,    0,                    "NONE_",     ZELK,      ZELK},
    {DEVICE_PX4471B,   0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_VQ3520B,   STATUS_PAGES_VQ3520,  "VQ3520B_",  VQ3520,    VQ3520},
    {DEVICE_ZELK_C,    STATUS_PAGES_ZELK,    "ZELK_",     ZELK,      ZELK},
    {DEVICE_RTU,       0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_VQ5280,    STATUS_PAGES_VQ5280,  "VQ5280_",   VQ5280,    VQ5280},
    {DEVICE_TILT_LOG,  STATUS_PAGES_TILT,    "VQL480B_",  TILT,      TILT},
    {DEVICE_REMOTE,    0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX5582B,   0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX73,      0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_VQ3690,    STATUS_PAGES_VQ3690,  "VQ3690_",   VQ3690,    VQ3690},
    {DEVICE_VQ3810,    STATUS_PAGES_VQ3810,  "VQ3810_",   VQ3810,    VQ3810},
    {DEVICE_VQ3930,    STATUS_PAGES_VQ3520,  "VQ3520B_",  NO_READER, NO_READER},
    {DEVICE_VQ3740,    STATUS_PAGES_VQ3740,  "VQ3740_",   VQ3740,    VQ3740},
    {DEVICE_JEX5930,   STATUS_PAGES_JEX5930, "JEX5930_",  NO_READER, JEX5930},
};
// clang-format on
static_assert(sizeof kFamilyRows / sizeof kFamilyRows[0] == kDeviceTypes, "one row per device type");

void ExpectFamily(const FamilyRow& row, const CLoggerFamily& family)
{
    EXPECT_EQ(row.pageSet, family.pageSet);
    EXPECT_EQ(row.prefix, CString(family.filePrefix).ToUtf8());
    EXPECT_EQ(row.read, ReaderOf(family.read));
    EXPECT_EQ(row.readQuiet, ReaderOf(family.readQuiet));
}

} // namespace data_rules

using namespace data_rules;

TEST(LoggerModelRulesData, Families_EveryDeviceType)
{
    for (int i = 0; i < kDeviceTypes; ++i) {
        const FamilyRow& row = kFamilyRows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(NameOf(row.type));
        ExpectFamily(row, LoggerFamily(row.type));
    }
    // The VQ3930 built as a VQ3520B reads and files as a VQ3520B (its channel table differs).
    ExpectFamily(kFamilyRows[DEVICE_VQ3520B], LoggerFamily(DEVICE_VQ3520B, VARIANT_VQ3930));
    // Outside 0-27 a type has no family.
    for (int type : {-1, kDeviceTypes, 255}) {
        SCOPED_TRACE(type);
        ExpectFamily(kFamilyRows[DEVICE_NONE], LoggerFamily(type));
    }
}

// ---- Thermistor readings in ohms ------------------------------------------------------------------------------------

namespace data_rules {

// A sensor under test on channel 0 whose temperature comes from the thermistor on channel 1 (a 3K thermistor that
// reads 3000: 25.0 degrees when the logger reports ohms, 3000 degrees when it reports degrees).
class CLinkedThermistor : public IReadingSource {
public:
    explicit CLinkedThermistor(int kind)
    {
        m_sensor.SensorType = kind;
        m_sensor.m_MonitorUnitsOn = 1;
        CCalibrationRecord& cal = m_sensor.m_Calibration;
        cal.EnableEng = 1;
        cal.EnableTemp = 1;
        cal.LinearCal = 1.0f;
        cal.TempCal = 1.0f;
        m_thermistor.SensorType = SENSOR_THERMISTOR;
    }
    int SensorCount() const override { return 2; }
    const CSensorRecord* Sensor(int i) const override { return i == 0 ? &m_sensor : &m_thermistor; }
    CString ReadingText(int i) const override { return i == 0 ? m_reading : CString(L"3000"); }

    // The sensor linked to the thermistor, or to no channel (its temperature is then 25.0).
    CSensorRecord& Linked(bool linked)
    {
        m_sensor.LinkedChannel = linked ? 1 : 5;
        return m_sensor;
    }
    CReadingContext Context(int type) const
    {
        CReadingContext ctx;
        ctx.source = this;
        ctx.deviceType = type;
        ctx.sensorMode = 1; // B units
        return ctx;
    }

    CString m_reading = L"3000";

private:
    CSensorRecord m_sensor;
    CSensorRecord m_thermistor;
};

// True when a sensor linked to the thermistor takes its reading as ohms: its value lies within a degree's correction
// of the one at 25.0 degrees (not some 2975 away).
bool LinkedInOhms(CLinkedThermistor& source, const std::function<CString(const CSensorRecord&)>& value)
{
    const double unlinked = CReadingFormat::ReadingValue(value(source.Linked(false)));
    const double linked = CReadingFormat::ReadingValue(value(source.Linked(true)));
    return std::fabs(linked - unlinked) < 1.0;
}

CString Number(double v)
{
    CString s;
    s.Format(L"%.6f", v);
    return s;
}

// The data file's cell of a thermistor channel that recorded 3000: "25.01" (degrees) where the record holds ohms.
std::string ThermistorCell(int type)
{
    CSensorRecord thermistor;
    thermistor.SensorType = SENSOR_THERMISTOR;
    CSensorRecordList list;
    list.Add(&thermistor);
    CThermistor converter;
    CRowContext ctx;
    ctx.sensors = CSensorSpan::Of(list);
    ctx.countedTotal = 1;
    ctx.deviceType = type;
    ctx.thermistor = &converter;
    CMemoryRecord r;
    r.m_fValues[0] = 3000.0f;
    r.m_bValid[0] = 1;
    std::string cell;
    AppendBlockACell(ctx, r, 0, RowLayout::Csv, cell, nullptr);
    list.RemoveAll();
    return cell;
}

} // namespace data_rules

// Where a thermistor reading counts as ohms: the vibrating-wire gauge's linked temperature on a monitor row and on the
// load-cell page, the 4-20 mA sensor's linked temperature on a monitor row, and a thermistor channel of a downloaded
// record. The lists differ by model.
TEST(LoggerModelRulesData, ThermistorOhms_EveryDeviceType)
{
    // clang-format off
    const struct {
        int type;
        bool vwRow;        // CReadingFormat::FormatReading of a VW gauge with a linked thermistor
        bool loopRow;      // ... of a 4-20 mA sensor with a linked thermistor
        bool vwLoadCell;   // CReadingFormat::FormatReadingParts of a VW gauge with a linked thermistor
        bool recordCell;   // the data file's cell of a thermistor channel
    } rows[] = {
        // type            vw row loop   vw lc  record
        {DEVICE_NONE,      false, false, false, false},
        {DEVICE_PX5582,    false, false, false, false},
        {DEVICE_PX4471,    false, false, false, false},
        {DEVICE_PX9,       false, false, false, false},
        {DEVICE_PX617,     false, false, false, false},
        {DEVICE_PX238,     false, false, false, false},
        {DEVICE_VQ3520,    true,  false, true,  true},
        {DEVICE_VQ3460,    true,  false, true,  true},
        {DEVICE_VQ3170,    false, false, false, false},
        {DEVICE_PX846,     false, false, false, false},
        {DEVICE_PX592,     false, false, false, false},
        {DEVICE_TILT_L,    false, false, false, false},
        {DEVICE_VQ3170B,   true,  false, true,  true},
        {DEVICE_ZELK_G,    false, false, false, false},
        {DEVICE_PX4471B,   false, false, false, false},
        {DEVICE_VQ3520B,   true,  false, true,  true},
        {DEVICE_ZELK_C,    false, false, false, false},
        {DEVICE_RTU,       false, false, false, false},
        {DEVICE_VQ5280,    false, true,  false, true},
        {DEVICE_TILT_LOG,  false, false, false, false},
        {DEVICE_REMOTE,    false, false, false, false},
        {DEVICE_PX5582B,   false, false, false, false},
        {DEVICE_PX73,      false, false, false, false},
        {DEVICE_VQ3690,    false, false, false, false},
        {DEVICE_VQ3810,    true,  false, false, true},
        {DEVICE_VQ3930,    false, false, false, false},
        {DEVICE_VQ3740,    false, false, false, false},
        {DEVICE_JEX5930,   false, false, false, false},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == kDeviceTypes, "one row per device type");
    CLinkedThermistor vw(SENSOR_VW);
    CLinkedThermistor loop(SENSOR_CURRENT_LOOP);
    loop.m_reading = L"10";
    for (int i = 0; i < kDeviceTypes; ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(NameOf(row.type));
        const CReadingContext vwCtx = vw.Context(row.type);
        const CReadingContext loopCtx = loop.Context(row.type);
        EXPECT_EQ(row.vwRow, LinkedInOhms(vw, [&](const CSensorRecord& s) {
                      return CReadingFormat::FormatReading(vw.m_reading, &s, vwCtx);
                  }));
        EXPECT_EQ(row.loopRow, LinkedInOhms(loop, [&](const CSensorRecord& s) {
                      return CReadingFormat::FormatReading(loop.m_reading, &s, loopCtx);
                  }));
        EXPECT_EQ(row.vwLoadCell, LinkedInOhms(vw, [&](const CSensorRecord& s) {
                      CString unit;
                      return Number(CReadingFormat::FormatReadingParts(vw.m_reading, &s, &unit, 1, vwCtx));
                  }));
        EXPECT_EQ(row.recordCell ? "25.01" : "NAN", ThermistorCell(row.type));
    }
}

// ---- Packed records ---------------------------------------------------------------------------------------------

// The battery and the radio status of a downloaded record: by the battery type (lithium, or AA cells for types 4
// and 5) unless the model packs its own; the radio status byte's count starts at 1, or 3.
TEST(LoggerModelRulesData, RecordBatteryAndRadioStatus_EveryDeviceType)
{
    // The battery readings of the header below: lithium, AA, the early VQ3520 form, three lithium cells.
    constexpr float L = 3.234375f, A = 3.50312519f, E = 3.20000005f, L3 = 9.703125f;
    // clang-format off
    const struct {
        int type;
        float battery[4]; // firmware 1.20 battery type 0, 1.20 type 4, 1.21 type 0, 1.21 type 5
        int status;       // the record's status with the radio mode 2
        int rssi;
    } rows[] = {
        // type            battery            status rssi
        {DEVICE_NONE,      {L, A, L, A},      66,    78},
        {DEVICE_PX5582,    {L, A, L, A},      66,    78},
        {DEVICE_PX4471,    {L, A, L, A},      66,    78},
        {DEVICE_PX9,       {L, A, L, A},      66,    78},
        {DEVICE_PX617,     {L, A, L, A},      66,    78},
        {DEVICE_PX238,     {L, A, L, A},      66,    78},
        {DEVICE_VQ3520,    {E, E, L, L},      66,    78},
        {DEVICE_VQ3460,    {L, A, L, A},      68,    78},
        {DEVICE_VQ3170,    {L, A, L, A},      66,    78},
        {DEVICE_PX846,     {L, A, L, A},      66,    78},
        {DEVICE_PX592,     {L, A, L, A},      66,    78},
        {DEVICE_TILT_L,    {L, A, L, A},      66,    78},
        {DEVICE_VQ3170B,   {L, A, L, A},      66,    78},
        {DEVICE_ZELK_G,    {A, A, A, A},      5,     0},
        {DEVICE_PX4471B,   {L, A, L, A},      66,    78},
        {DEVICE_VQ3520B,   {L, A, L, A},      66,    78},
        {DEVICE_ZELK_C,    {A, A, A, A},      5,     0},
        {DEVICE_RTU,       {L, A, L, A},      66,    78},
        {DEVICE_VQ5280,    {L, A, L, A},      66,    78},
        {DEVICE_TILT_LOG,  {L, A, L, A},      66,    78},
        {DEVICE_REMOTE,    {L, A, L, A},      66,    78},
        {DEVICE_PX5582B,   {L, A, L, A},      66,    78},
        {DEVICE_PX73,      {L, A, L, A},      66,    78},
        {DEVICE_VQ3690,    {L, A, L, A},      66,    78},
        {DEVICE_VQ3810,    {L3, L3, L3, L3},  66,    78},
        {DEVICE_VQ3930,    {L, A, L, A},      66,    78},
        {DEVICE_VQ3740,    {L, A, L, A},      66,    78},
        {DEVICE_JEX5930,   {L, A, L, A},      66,    78},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == kDeviceTypes, "one row per device type");
    const BYTE header[] = {0, 0, 0, 0, 0x35, 0x10, 0x5A, 0x21}; // time, battery and flags, radio codes
    const std::pair<float, int> settings[] = {{1.20f, 0}, {1.20f, 4}, {1.21f, 0}, {1.21f, 5}};
    for (int i = 0; i < kDeviceTypes; ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(NameOf(row.type));
        for (int k = 0; k < 4; ++k) {
            CPackedRecordDecoder decoder;
            CRecordDecodeSettings s;
            s.deviceType = row.type;
            s.firmware = settings[k].first;
            s.batteryType = settings[k].second;
            s.radioMode = 2;
            CMemoryRecord r;
            decoder.DecodeRecord(header, sizeof header, s, r);
            EXPECT_FLOAT_EQ(row.battery[k], r.m_fBattery) << k;
            EXPECT_EQ(row.status, r.m_nStatus);
            EXPECT_EQ(row.rssi, r.m_nRssi);
        }
    }
}

// ---- Data files -------------------------------------------------------------------------------------------------

namespace data_rules {

class DataFileRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() / ("morvane-data-rules-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root);
        platform::SetDeviceRootForTest(m_root.string());
    }
    void TearDown() override
    {
        platform::SetDeviceRootForTest("");
        std::filesystem::remove_all(m_root);
    }
    // The header of a data file of the model line's model and a sensor line; the reader's device type, load cells.
    std::pair<int, int> ReadHeader(const std::string& model, const std::string& sensors)
    {
        const wchar_t file[] = L"\\rules.csv";
        std::ofstream(platform::ToLinuxPath(file), std::ios::binary)
            << "Model," << model
            << "\r\nName,Site\r\nSerial Number,1\r\nFirmware Version,3.12,Software Version,2.67\r\n"
               "Sampling Status,LOGGING\r\nSampling Rate,FIXED\r\nCurrent Interval,0:15:0\r\n"
               "Start Time,2021/08/04,10:30:00\r\nCurrent Time,2021/08/05,10:30:00\r\nNumber Of Sensors,"
            << sensors << "\r\nNumber Of Records,3\r\nSensor Upload Num / Status Code,3,0,0,4\r\n\r\n\r\n"
            << "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",\"EU\",," << LoadCellUnits()
            << "\r\n2021/08/04 10:30:00,1,3.30,7,\r\n";
        CDataFileReader reader;
        reader.m_strPath = file;
        EXPECT_TRUE(reader.Open());
        const int type = reader.ReadHeader();
        const int cells = reader.m_info.m_nLoadCells;
        reader.Close();
        return {type, cells};
    }
    // Two units per load cell, enough for any count the sensor line gives.
    static std::string LoadCellUnits()
    {
        std::string units;
        for (int i = 0; i < 12; ++i)
            units += "\"EU\",\"deg C\",";
        return units;
    }
    std::filesystem::path m_root;
};

} // namespace data_rules

// The model a data file's first line names (the file is shown as that model's) and the load cells its sensor line may
// give: three at most for the VQ3520 and VQ3520B, ten for the VQ3460, none for the others.
TEST_F(DataFileRulesTest, ModelNamesAndLoadCells_EveryDeviceType)
{
    // clang-format off
    const struct {
        int type;
        const char* model; // the model's text on the first line; null: no file reads as this model
        int loadCells;     // the most load cells a file of it gives
    } rows[] = {
        {DEVICE_NONE,      nullptr,   0},
        {DEVICE_PX5582,    nullptr,   0},
        {DEVICE_PX4471,    nullptr,   0},
        {DEVICE_PX9,       nullptr,   0},
        {DEVICE_PX617,     nullptr,   0},
        {DEVICE_PX238,     nullptr,   0},
        {DEVICE_VQ3520,    "VQ3520",  3},
        {DEVICE_VQ3460,    "VQ3460",  10},
        {DEVICE_VQ3170,    "VQ3170",  0},
        {DEVICE_PX846,     nullptr,   0},
        {DEVICE_PX592,     nullptr,   0},
        {DEVICE_TILT_L,    "MR7713L", 0},
        {DEVICE_VQ3170B,   "VQ3170B", 0},
        {DEVICE_ZELK_G,    "ZELK_G",  0},
        {DEVICE_PX4471B,   nullptr,   0},
        {DEVICE_VQ3520B,   "VQ3520B", 3},
        {DEVICE_ZELK_C,    "ZELK_C",  0},
        {DEVICE_RTU,       nullptr,   0},
        {DEVICE_VQ5280,    "VQ5280",  0},
        {DEVICE_TILT_LOG,  "VQL480B", 0},
        {DEVICE_REMOTE,    nullptr,   0},
        {DEVICE_PX5582B,   nullptr,   0},
        {DEVICE_PX73,      nullptr,   0},
        {DEVICE_VQ3690,    "VQ3690",  0},
        {DEVICE_VQ3810,    "VQ3810",  0},
        {DEVICE_VQ3930,    nullptr,   0},
        {DEVICE_VQ3740,    "VQ3740",  0},
        {DEVICE_JEX5930,   nullptr,   0},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == kDeviceTypes, "one row per device type");
    for (int i = 0; i < kDeviceTypes; ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(NameOf(row.type));
        if (!row.model) {
            // Neither the program's name of the model nor its own reads as a model.
            EXPECT_EQ(0, ReadHeader(NameOf(row.type), "1").first);
            continue;
        }
        // The name within the line, as the download writes it (the label and a variant note around it).
        EXPECT_EQ(row.type, ReadHeader(std::string("Site ") + row.model + ",,,,Linear Pot", "1").first);
        for (int cells : {3, 4, 10, 11}) {
            const std::pair<int, int> got = ReadHeader(row.model, "1,Load Cell Mode," + std::to_string(cells));
            EXPECT_EQ(row.type, got.first);
            EXPECT_EQ(cells <= row.loadCells ? cells : 0, got.second) << cells;
        }
    }
}

// A USB download's data file names the cache file its settings came from on the VQ3690 only.
TEST_F(DataFileRulesTest, UsbDownloadNamesTheCacheFile_EveryDeviceType)
{
    CAppSettings settings;
    settings.useUSBPort = 1;
    persist::SetActiveSettings(&settings);
    for (int type = 0; type < kDeviceTypes; ++type) {
        SCOPED_TRACE(NameOf(type));
        CLogger logger;
        logger.m_Serial.m_nDeviceType = type;
        CLoggerRecord& r = logger.m_CurrentRecord;
        r.SerialNumber = L"VQ-4711";
        r.m_CacheResult = CACHE_TAKEN;
        r.m_CacheFileName = L"cache.ini";
        ASSERT_EQ(1, logger.WriteCsvFileHeader()) << logger.m_strDownloadError.ToUtf8();
        const CString name = logger.m_decoder.m_csvFile.GetDataFileName();
        logger.m_decoder.m_csvFile.Close();
        std::ifstream in(platform::ToLinuxPath(name), std::ios::binary);
        std::string line;
        while (std::getline(in, line) && line.rfind("Number Of Records,", 0) != 0) {
        }
        EXPECT_EQ(type == DEVICE_VQ3690, line.find(",Cached,cache.ini") != std::string::npos) << line;
    }
    persist::SetActiveSettings(nullptr);
}

// ---- Sensor pages ---------------------------------------------------------------------------------------------------

namespace data_rules {

// How the settings reader walks a model's sensor pages, told by what it makes of the simulated VQ3810's records (three
// analog, two bus tilt axes, the first with 5 in its load-cell byte).
enum Walk { NO_WALK, W_VW, W_VQ3930, W_VQ3460, W_TILT, W_ZELK, W_420, W_BUS, W_TWO_GROUPS, W_STRAIN, W_ACOUSTIC };

// What a walk leaves: the read's result, the kinds of the analog list and the bus list, the first entry's load cell.
const char* const kWalkOutcomes[] = {
    "0:",                     // none: the records fail the read
    "0: 1 2 2 1 1 lc 0",      // every record a VW or thermistor record, load cells up to 3
    "0: 11 11 lc 0",          // the linear potentiometers' decoder
    "0: 1 2 2 1 1 lc 5",      // load cells up to 9
    "0: 7 7 7 7 7 lc 0",      // every record a tilt sensor
    "0: 10 10 10 10 10 lc 0", // every record a linear potentiometer
    "0: 4 2 2 4 4 lc 0",      // 4-20 mA and thermistor records
    "1: | 12 13",             // the bus nodes only
    "1: 1 2 2 lc 0 | 12 13",  // both groups
    "0: 15 15 15 15 15 lc 0", // every record a strain gauge
    "0: 24 24 24 24 24 lc 0", // every record an acoustic channel
};

class SensorWalkTest : public loggertest::LoggerSimTest {
protected:
    // The quiet read that takes any device type, over the pages of the simulated VQ3810.
    std::string Outcome(int type, int variant)
    {
        logger.m_Serial.m_nDeviceType = type;
        logger.m_CurrentRecord.m_Variant = static_cast<signed char>(variant);
        std::string out = std::to_string(logger.RunSettingsReader(readers::ProfileVQ3690(), TRUE)) + ":";
        const CSensorRecordList& analog = logger.m_CurrentSensors;
        for (int i = 0; i < analog.GetSize(); ++i)
            out += " " + std::to_string(analog.GetAt(i)->SensorType);
        if (analog.GetSize() > 0)
            out += " lc " + std::to_string(analog.GetAt(0)->LCtag);
        if (logger.m_CurrentBusSensors.GetSize() > 0)
            out += " |";
        for (int i = 0; i < logger.m_CurrentBusSensors.GetSize(); ++i)
            out += " " + std::to_string(logger.m_CurrentBusSensors.GetAt(i)->SensorType);
        return out;
    }
};

} // namespace data_rules

TEST_F(SensorWalkTest, EveryDeviceTypeAndTheVariantOfTheVQ3930)
{
    // clang-format off
    const struct {
        int type;
        Walk walk;     // hardware variant 0
        Walk variant2; // a board of hardware variant 2
    } rows[] = {
        {DEVICE_NONE,      NO_WALK,      NO_WALK},
        {DEVICE_PX5582,    NO_WALK,      NO_WALK},
        {DEVICE_PX4471,    NO_WALK,      NO_WALK},
        {DEVICE_PX9,       NO_WALK,      NO_WALK},
        {DEVICE_PX617,     NO_WALK,      NO_WALK},
        {DEVICE_PX238,     NO_WALK,      NO_WALK},
        {DEVICE_VQ3520,    W_VW,         W_VQ3930},
        {DEVICE_VQ3460,    W_VQ3460,     W_VQ3460},
        {DEVICE_VQ3170,    NO_WALK,      NO_WALK},
        {DEVICE_PX846,     NO_WALK,      NO_WALK},
        {DEVICE_PX592,     NO_WALK,      NO_WALK},
        {DEVICE_TILT_L,    W_TILT,       W_TILT},
        {DEVICE_VQ3170B,   W_VW,         W_VQ3930},
        {DEVICE_ZELK_G,    W_ZELK,       W_ZELK},
        {DEVICE_PX4471B,   NO_WALK,      NO_WALK},
        {DEVICE_VQ3520B,   W_VW,         W_VQ3930},
        {DEVICE_ZELK_C,    W_ZELK,       W_ZELK},
        {DEVICE_RTU,       NO_WALK,      NO_WALK},
        {DEVICE_VQ5280,    W_420,        W_420},
        {DEVICE_TILT_LOG,  W_TILT,       W_TILT},
        {DEVICE_REMOTE,    NO_WALK,      NO_WALK},
        {DEVICE_PX5582B,   NO_WALK,      NO_WALK},
        {DEVICE_PX73,      NO_WALK,      NO_WALK},
        {DEVICE_VQ3690,    W_BUS,        W_BUS},
        {DEVICE_VQ3810,    W_TWO_GROUPS, W_TWO_GROUPS},
        {DEVICE_VQ3930,    NO_WALK,      NO_WALK},
        {DEVICE_VQ3740,    W_STRAIN,     W_STRAIN},
        {DEVICE_JEX5930,   W_ACOUSTIC,   W_ACOUSTIC},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == kDeviceTypes, "one row per device type");
    sim::SimSettingsFixture f = sim::FixtureVQ3810();
    f.sensors[0].U8(82, 5);
    f.Apply(sim);
    for (int i = 0; i < kDeviceTypes; ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(NameOf(row.type));
        EXPECT_EQ(kWalkOutcomes[row.walk], Outcome(row.type, 0));
        EXPECT_EQ(kWalkOutcomes[row.variant2], Outcome(row.type, VARIANT_VQ3930));
    }
}
