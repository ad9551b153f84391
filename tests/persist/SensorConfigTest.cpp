/*
 * Exercises how CConfigFile saves, probes and loads sensor configuration files in the plain,
 * two-group and ZELK layouts. A typical test fills the sensor list inside the fake logger, saves
 * it, inspects the keys with CIniFile, and loads the file back into the same list, which the load
 * replaces. Logger type, firmware and custom unit label steer the format, so they are set in the
 * fake logger before the call. Other tests write file text by hand to reach missing keys, refusals
 * and defaults, and check that a refused load changes neither the list, the logger's record nor
 * the custom unit.
 */
#include "persist/ConfigFile.h"

#include <algorithm>

#include "PersistTestSupport.h"

using persist_test::FakeLogger;
using persist_test::TempRootTest;

namespace {

const wchar_t kCfg[] = L"\\My Documents\\Morvane\\s.cfg";

// Builds a type 1 record whose calibration, position, gain and display values differ from what the
// reader supplies for missing keys (gain 44 against 30, position 3 against -1). A value lost on
// the way through the file thus shows up. The label and f1 tell several records apart.
CSensorRecord* Vw(const wchar_t* label, int f1)
{
    CSensorRecord* r = new CSensorRecord();
    r->SensorType = 1;
    r->SensorLabel = label;
    r->m_CurrentSweep.vwFreq1 = f1;
    r->m_Calibration.LinearCal = 0.0123f;
    r->m_Calibration.PolyD = 4.5f;
    r->SensorPosition = 3.0f;
    r->GainJEX = 44;
    r->m_LoggerDisplayDigits = 3;
    r->m_LoggerDisplayMode = 2;
    return r;
}

// Sets nothing but the type, so the other fields keep what construction gives them.
CSensorRecord* Kind(int kind)
{
    CSensorRecord* r = new CSensorRecord();
    r->SensorType = kind;
    return r;
}

// The keys of a section, in file order.
std::vector<std::string> Keys(CIniFile& ini, const wchar_t* sec)
{
    CStringArray keys;
    ini.GetSectionKeys(sec, keys);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        out.push_back(keys[i].ToNarrow());
    return out;
}

// The list under test is the one inside the fake logger, log.desired, and it serves both as the
// source of a save and as the target of a load. Device type and firmware are only starting values,
// which a test may change before a call.
class SensorConfigTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        log.deviceType = DEVICE_VQ3520;
        // 3.12 lies above the 3.03 limit, so tests that leave the firmware alone get the display
        // mode packed from bit 6.
        log.rec.Firmware = 3.12f;
        cfg.SetLoggerView(log.View());
        cfg.SetPath(kCfg);
    }
    FakeLogger log;
    CConfigFile cfg;
    CCustomUnitsRecord units;
};

// The names are compared element by element with the keys read from a section, so their order
// matters as much as their presence. A key added or moved in the writer needs the same change
// here.
const char* const kSensorKeys62[] = {"SensorLabel",
                                     "SensorSerial",
                                     "NodeSensorNum",
                                     "NodeSensorConfig",
                                     "Decrement",
                                     "DefaultValue",
                                     "Delay",
                                     "EnableEng",
                                     "EnableTemp",
                                     "EnableUnits",
                                     "LinearCal",
                                     "LinearZero",
                                     "PolyA",
                                     "PolyB",
                                     "PolyC",
                                     "PolyD",
                                     "PolyConversion",
                                     "TempCal",
                                     "TempInitial",
                                     "UnitsInput",
                                     "UnitsOffset",
                                     "UnitsOutput",
                                     "UnitsType",
                                     "HalfCycles",
                                     "LinkedChannel",
                                     "MaxCount",
                                     "SensorNumber",
                                     "SensorType",
                                     "CustomSensorParentType",
                                     "CustomSensorParentIndex",
                                     "CustomSensorType",
                                     "CustomSensorEncoding",
                                     "CustomSensorDataIndex",
                                     "ModBusBaud",
                                     "ModBusAddress",
                                     "ModBusFunctionCode",
                                     "ModBusOffset",
                                     "ModBusDataType",
                                     "ModBusConfigBlocksNum",
                                     "ModBusTries",
                                     "ModBusTimeout",
                                     "LsaDataRequest",
                                     "LsaReadingScale",
                                     "SweepType",
                                     "ThermType",
                                     "TimeOut",
                                     "vwFreq1",
                                     "vwFreq2",
                                     "DisplayFormat",
                                     "MonitorUserTiltUnits",
                                     "LCtag",
                                     "LowerReading",
                                     "UpperReading",
                                     "LowerEngUnits",
                                     "UpperEngUnits",
                                     "ReadingDelay",
                                     "TiltCalValid",
                                     "SensorPosition",
                                     "ConfigOptions",
                                     "EnableJEX",
                                     "GainJEX",
                                     "HysteresisJEX"};

} // namespace

TEST_F(SensorConfigTest, SaveThreeVw_KeyOrderAndRoundTrip)
{
    // Label and frequency differ by position, so a swapped or repeated section would be noticed
    // after the load.
    for (int i = 0; i < 3; ++i)
        log.desired.Add(Vw(i == 1 ? L"Second" : L"VW", 1000 + i));
    units.m_Label = L"in";
    units.m_Factor = 0.0393700787f;
    // Count and mode are taken from the logger's record rather than passed to the save. The
    // negative mode checks that the sign survives writing and reading.
    log.rec.SensorNum = 3;
    log.rec.SensorMode = -3;
    ASSERT_TRUE(cfg.SaveSensorConfig(log.desired, units));

    CIniFile ini;
    ASSERT_TRUE(ini.Open(kCfg, FALSE, TRUE));
    std::vector<std::string> header = Keys(ini, L"QOR Morvane Configuration File");
    const std::vector<std::string> expectedHeader = {"DeviceID",
                                                     "SensorNumber",
                                                     "SensorNumCurrent",
                                                     "SensorNumCurrentIPI",
                                                     "SensorNumCurrentVWT",
                                                     "SensorNumCurrentLP",
                                                     "SensorNumCurrentTilt",
                                                     "SensorNumCurrent420",
                                                     "SensorNumCurrentStrain",
                                                     "SensorNumCurrentJEX",
                                                     "SensorNUMInclNullConf",
                                                     "CustomUnitsLabel",
                                                     "CustomUnitsConv",
                                                     "LoadCellOn",
                                                     "SensorMode",
                                                     "VQBusCurrHighestAddress",
                                                     "ModBusCurrHighestAddress",
                                                     "MaskJEX"};
    EXPECT_EQ(header, expectedHeader);
    EXPECT_EQ(Keys(ini, L"Sensor Info 2"),
              std::vector<std::string>(std::begin(kSensorKeys62), std::end(kSensorKeys62)));
    CString v;
    ini.GetString(L"Sensor Info 1", L"DisplayFormat", v, L"");
    EXPECT_EQ(v, L"131"); // digits 3 | mode 2 << 6 from firmware 3.03 on
    ini.GetString(L"QOR Morvane Configuration File", L"SensorMode", v, L"");
    EXPECT_EQ(v, L"-3");
    ini.Close(FALSE);

    // A fresh record, so the label and factor checked at the end can only have come from the file.
    // The sensors go back into the list they were saved from, and a size of 3 instead of 6 shows
    // that the load replaced its content.
    CCustomUnitsRecord back;
    ASSERT_TRUE(cfg.LoadSensorConfig(log.desired, back));
    ASSERT_EQ(log.desired.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        const CSensorRecord& r = *log.desired[i];
        EXPECT_EQ(r.SensorNumber, i);
        EXPECT_EQ(r.SensorType, 1);
        EXPECT_EQ(r.m_CurrentSweep.vwFreq1, 1000 + i);
        EXPECT_FLOAT_EQ(r.m_Calibration.LinearCal, 0.0123f);
        EXPECT_EQ(r.m_SerialUnconfirmed, 0);
        EXPECT_EQ(r.m_LoggerDisplayDigits, 3);
        EXPECT_EQ(r.m_LoggerDisplayMode, 2);
        EXPECT_EQ(r.GainJEX, 44);
    }
    EXPECT_EQ(log.desired[1]->SensorLabel, L"Second");
    EXPECT_EQ(back.m_Label, L"in");
    EXPECT_FLOAT_EQ(back.m_Factor, 0.0393700787f);
    EXPECT_EQ(log.rec.SensorMode, -3);
}

TEST_F(SensorConfigTest, DisplayFormat_PackingByFirmware_Table)
{
    // Digits 3, mode 2: 3 | 2 << 5 below 3.03, 3 | 2 << 6 from 3.03 on; a logger that reports 3.03 is below it.
    struct Case {
        float firmware;
        // The bytes work out as 3 + 64 = 67 for a shift of 5 and 3 + 128 = 131 for a shift of 6.
        // The float 3.03f is slightly smaller than the decimal 3.03, which matters wherever it is
        // compared with a double constant.
        int byte;
    } cases[] = {{3.02f, 67}, {3.03f, 67}, {3.04f, 131}};
    log.desired.Add(Vw(L"A", 1200));
    for (const Case& c : cases) {
        log.rec.Firmware = c.firmware;
        // Set again for each row, because the load of the previous row replaced the record.
        log.desired[0]->m_LoggerDisplayDigits = 3;
        log.desired[0]->m_LoggerDisplayMode = 2;
        ASSERT_TRUE(cfg.SaveSensorConfig(log.desired, units));
        // The save also stores the packed byte in the caller's record, so it can be checked
        // without opening the file.
        EXPECT_EQ(log.desired[0]->DisplayFormat, c.byte) << c.firmware;
        // The load must unpack with the shift that the same firmware was packed with: 67 read with
        // a shift of 6 would give mode 1 instead of 2.
        ASSERT_TRUE(cfg.LoadSensorConfig(log.desired, units));
        ASSERT_EQ(log.desired.GetSize(), 1);
        EXPECT_EQ(log.desired[0]->m_LoggerDisplayDigits, 3) << c.firmware;
        EXPECT_EQ(log.desired[0]->m_LoggerDisplayMode, 2) << c.firmware;
    }
}

TEST_F(SensorConfigTest, Probe_Results_Table)
{
    // The result is the device ID, or 0 if that key is missing, as the third row shows. It is -1
    // when the sensor count or the first sensor's type is missing. In the second row the first
    // type is reported as -1 although the section has one, while the fourth row still reports its
    // count of 2.
    struct Case {
        const char* text;
        int result, count, firstType;
    } cases[] = {
        {"[QOR Morvane Configuration File]\r\nDeviceID=24\r\nSensorNumber=5\r\n[Sensor Info 0]\r\nSensorType=2\r\n", 24,
         5, 2},
        {"[QOR Morvane Configuration File]\r\nDeviceID=24\r\n[Sensor Info 0]\r\nSensorType=2\r\n", -1, 0, -1},
        {"[QOR Morvane Configuration File]\r\nSensorNumber=0\r\n[Sensor Info 0]\r\nSensorType=7\r\n", 0, 0, 7},
        {"[QOR Morvane Configuration File]\r\nDeviceID=6\r\nSensorNumber=2\r\n[Sensor Info 0]\r\nX=1\r\n", -1, 2, -1},
    };
    for (const Case& c : cases) {
        WriteBytes(kCfg, c.text);
        // 99 appears in no row, so the checks show that both outputs are written even when the
        // probe returns -1.
        int count = 99, first = 99;
        EXPECT_EQ(cfg.ProbeSensorConfig(&count, &first), c.result) << c.text;
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(first, c.firstType);
    }
    cfg.SetPath(L"\\My Documents\\Morvane\\none.cfg");
    int count = 0, first = 0;
    // A file that is not there gives -2, distinct from the -1 for a file that lacks the needed
    // keys.
    EXPECT_EQ(cfg.ProbeSensorConfig(&count, &first), -2);
}

TEST_F(SensorConfigTest, Load_MissingKeysTakeDefaults)
{
    // Each section has just its type, the one key a section cannot do without. Type 0 in the last
    // one is a valid stored value and is not treated as missing.
    WriteBytes(kCfg, "[QOR Morvane Configuration File]\r\nSensorNumber=5\r\nLoadCellOn=2\r\nSensorMode=1\r\n"
                     "[Sensor Info 0]\r\nSensorType=1\r\n[Sensor Info 1]\r\nSensorType=2\r\n[Sensor Info 2]\r\n"
                     "SensorType=4\r\n[Sensor Info 3]\r\nSensorType=1\r\n[Sensor Info 4]\r\nSensorType=0\r\n");
    // This record must disappear: the expected size is 5, not 6.
    log.desired.Add(Vw(L"old", 1));
    log.rec.LoadCellOn = 1;
    ASSERT_TRUE(cfg.LoadSensorConfig(log.desired, units));
    EXPECT_EQ(cfg.GetLoadRefusal().reason, CConfigLoadRefusal::None);
    ASSERT_EQ(log.desired.GetSize(), 5);
    // The last section is used because its position shows which defaults depend on the index: the
    // label becomes "Sensor 4", while a missing SensorNumber reads as 1 and not as 4.
    const CSensorRecord& r4 = *log.desired[4];
    EXPECT_EQ(r4.SensorLabel, L"Sensor 4");
    EXPECT_EQ(r4.SensorType, 0);
    EXPECT_EQ(r4.m_CurrentSweep.vwFreq1, 1200);
    EXPECT_EQ(r4.m_CurrentSweep.vwFreq2, 3550);
    EXPECT_EQ(r4.SensorNumber, 1);
    EXPECT_FLOAT_EQ(r4.m_Calibration.PolyA, 0.0f);
    EXPECT_FLOAT_EQ(r4.m_Calibration.TempInitial, 25.0f);
    EXPECT_EQ(r4.HysteresisJEX, 80);
    // The file's load cell value 2 is only kept as pending; the logger's own LoadCellOn remains 1.
    EXPECT_EQ(log.rec.m_LoadCellPending, 2);
    EXPECT_EQ(log.rec.LoadCellOn, 1);
    EXPECT_EQ(units.m_Label, L"Label"); // header without the custom unit: the reader's default
}

// A file that loads whole or not at all: sections the header counts but the file lacks (a file cut short by a full
// card), a kind the caller does not take, a value beyond single precision. The list, the record and the custom unit
// stay as they were, and the refusal says which sensor and why.
TEST_F(SensorConfigTest, Load_MissingSectionKindNotTakenOrOverflow_RefusedWhole_Table)
{
    // The header itself is valid and carries values that would show if they were taken over too
    // early: a load cell value of 2 against a pending 0, and the label kN against "mine".
    const std::string header = "[QOR Morvane Configuration File]\r\nSensorNumber=4\r\nSensorNumCurrent=4\r\n"
                               "LoadCellOn=2\r\nSensorMode=1\r\nCustomUnitsLabel=kN\r\n";
    const struct {
        const char* name;
        std::string sections;
        CConfigLoadRefusal::Reason reason;
        // Zero-based index of the first sensor that causes the refusal. With two of four sections
        // present it is 2, the first one absent.
        int sensor;
        const char* key;
    } cases[] = {
        {"two of four sections", "[Sensor Info 0]\r\nSensorType=1\r\n[Sensor Info 1]\r\nSensorType=2\r\n",
         CConfigLoadRefusal::MissingSection, 2, ""},
        {"a section without its kind",
         "[Sensor Info 0]\r\nSensorType=1\r\n[Sensor Info 1]\r\nLinearCal=1.0\r\n[Sensor Info 2]\r\nSensorType=1\r\n"
         "[Sensor Info 3]\r\nSensorType=1\r\n",
         CConfigLoadRefusal::MissingSection, 1, ""},
        {"a kind not taken",
         "[Sensor Info 0]\r\nSensorType=1\r\n[Sensor Info 1]\r\nSensorType=2\r\n[Sensor Info 2]\r\nSensorType=4\r\n"
         "[Sensor Info 3]\r\nSensorType=1\r\n",
         CConfigLoadRefusal::KindNotTaken, 2, ""},
        {"a factor of 1e39",
         "[Sensor Info 0]\r\nSensorType=1\r\n[Sensor Info 1]\r\nSensorType=1\r\nLinearCal=1.000000e+39\r\n"
         "[Sensor Info 2]\r\nSensorType=1\r\n[Sensor Info 3]\r\nSensorType=1\r\n",
         CConfigLoadRefusal::OutOfRange, 1, "LinearCal"},
        {"a zero of -1e39",
         "[Sensor Info 0]\r\nSensorType=1\r\n[Sensor Info 1]\r\nSensorType=1\r\n[Sensor Info 2]\r\nSensorType=1\r\n"
         "[Sensor Info 3]\r\nSensorType=1\r\nLinearZero=-1e39\r\n",
         CConfigLoadRefusal::OutOfRange, 3, "LinearZero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(kCfg, header + c.sections);
        // Takes kinds 1 and 2 only, so the row with a type 4 sensor at index 2 is refused there,
        // although the same kind loads without a filter.
        CConfigFile::KindFilter vwOrTh = [](int kind) { return kind == 1 || kind == 2; };
        // Each row starts with exactly this one record; the list is cleared at the end of the loop
        // body, or the size check would fail from the second row on.
        log.desired.Add(Vw(L"keep", 1));
        log.rec.SensorNum = 1;
        log.rec.m_LoadCellPending = 0;
        units.m_Label = L"mine";
        EXPECT_FALSE(cfg.LoadSensorConfig(log.desired, units, vwOrTh));
        ASSERT_EQ(log.desired.GetSize(), 1);
        EXPECT_EQ(log.desired[0]->SensorLabel, L"keep");
        EXPECT_EQ(log.rec.SensorNum, 1);
        EXPECT_EQ(log.rec.m_LoadCellPending, 0);
        EXPECT_EQ(units.m_Label, L"mine");
        const CConfigLoadRefusal& r = cfg.GetLoadRefusal();
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.sensor, c.sensor);
        // The count is the number the header promises, also when fewer sections are present.
        EXPECT_EQ(r.count, 4);
        EXPECT_EQ(r.key, CString(c.key));
        CSensorListRef(log.desired).Clear();
    }
    // A header value beyond single precision refuses the file too, the ZELK file's alarm and graph values included.
    const std::string four = "[Sensor Info 0]\r\nSensorType=1\r\n[Sensor Info 1]\r\nSensorType=1\r\n[Sensor Info 2]\r\n"
                             "SensorType=1\r\n[Sensor Info 3]\r\nSensorType=1\r\n";
    log.desired.Add(Vw(L"keep", 1));
    WriteBytes(kCfg, header + "CustomUnitsConv=2e39\r\n" + four);
    EXPECT_FALSE(cfg.LoadSensorConfig(log.desired, units));
    EXPECT_EQ(cfg.GetLoadRefusal().reason, CConfigLoadRefusal::OutOfRange);
    // -1 stands for the header: no sensor is at fault, and the key alone names the place.
    EXPECT_EQ(cfg.GetLoadRefusal().sensor, -1);
    EXPECT_EQ(cfg.GetLoadRefusal().key, CString(L"CustomUnitsConv"));
    // The overflowing unit factor is gone from this text, so the refusal has to come from the ZELK
    // value. The record added before the first of these two loads must survive both.
    WriteBytes(kCfg, header + "RateZELK=1e39\r\n" + four);
    CZELKSettingsRecord zelk;
    zelk.RateZELK = 10.0f;
    EXPECT_FALSE(cfg.LoadSensorConfigZELK(log.desired, units, zelk));
    EXPECT_EQ(cfg.GetLoadRefusal().key, CString(L"RateZELK"));
    EXPECT_FLOAT_EQ(zelk.RateZELK, 10.0f);
    ASSERT_EQ(log.desired.GetSize(), 1);
    EXPECT_EQ(log.desired[0]->SensorLabel, L"keep");
    CSensorListRef(log.desired).Clear();

    // Without a filter every kind is taken; a largest float is no overflow.
    WriteBytes(kCfg, header + "[Sensor Info 0]\r\nSensorType=1\r\nLinearCal=3.4e38\r\n[Sensor Info 1]\r\n"
                              "SensorType=9\r\n[Sensor Info 2]\r\nSensorType=4\r\n[Sensor Info 3]\r\nSensorType=1\r\n");
    ASSERT_TRUE(cfg.LoadSensorConfig(log.desired, units));
    ASSERT_EQ(log.desired.GetSize(), 4);
    // The largest float is about 3.4028e38, so 3.4e38 still fits. The types 9 and 4 in the same
    // file would have been refused by the filter used above.
    EXPECT_FLOAT_EQ(log.desired[0]->m_Calibration.LinearCal, 3.4e38f);
}

// A count of 0 is a failure for the load and does not empty the list, whereas the probe accepts it
// and returns normally. A missing count is handled in the same way as 0.
TEST_F(SensorConfigTest, Load_NoSensorNumberOrZero_FailsAndKeepsList)
{
    log.desired.Add(Vw(L"keep", 1));
    for (const char* text : {"[QOR Morvane Configuration File]\r\nDeviceID=6\r\n",
                             "[QOR Morvane Configuration File]\r\nSensorNumber=0\r\n"}) {
        WriteBytes(kCfg, text);
        EXPECT_FALSE(cfg.LoadSensorConfig(log.desired, units));
        ASSERT_EQ(log.desired.GetSize(), 1);
        EXPECT_EQ(log.desired[0]->SensorLabel, L"keep");
    }
}

TEST_F(SensorConfigTest, Load_UnsupportedCustomUnits_ResetsCustomUnitSensorAndSkipsHeaderUnit)
{
    WriteBytes(kCfg, "[QOR Morvane Configuration File]\r\nSensorNumber=1\r\nCustomUnitsLabel=ft\r\n"
                     "CustomUnitsConv=3.0e+00\r\nSensorMode=0\r\nLoadCellOn=3\r\n"
                     "[Sensor Info 0]\r\nSensorType=1\r\nUnitsType=5\r\nUnitsInput=2\r\nUnitsOutput=3\r\n");
    // The label "unsup" in the logger's record, not anything in the file, switches custom units
    // off. The header's ft and 3.0 are then skipped, and the sensor's units type 5 and output 3
    // are both reset to 0.
    log.rec.m_CustomUnits.m_Label = L"unsup";
    units.m_Label = L"keep";
    units.m_Factor = 7.0f;
    ASSERT_TRUE(cfg.LoadSensorConfig(log.desired, units));
    EXPECT_EQ(units.m_Label, L"keep");
    EXPECT_FLOAT_EQ(units.m_Factor, 7.0f);
    EXPECT_EQ(log.desired[0]->m_Calibration.UnitsType, 0);
    EXPECT_EQ(log.desired[0]->m_Calibration.UnitsOutput, 0);
    EXPECT_EQ(log.rec.m_LoadCellPending, 0); // sensor mode 0 clears the pending load-cell count

    // With another label in the logger the very same file now keeps units type 5 and delivers the
    // header's unit, which confirms that the logger's label made the difference.
    log.rec.m_CustomUnits.m_Label = L"mm";
    ASSERT_TRUE(cfg.LoadSensorConfig(log.desired, units));
    EXPECT_EQ(log.desired[0]->m_Calibration.UnitsType, 5);
    EXPECT_EQ(units.m_Label, L"ft");
}

TEST_F(SensorConfigTest, TwoGroups_SaveAndLoadDistributeByKind)
{
    log.deviceType = DEVICE_VQ3810;
    persist_test::CSensorRecordListForTest list1, list2;
    list1.Add(Vw(L"A", 1));
    list1.Add(Kind(2));
    list2.Add(Kind(12));
    list2.Add(Kind(13));
    list2.Add(Kind(14));
    // ConfigOptions is stored for the second group and comes back as 1. The position set on the
    // next line is not kept for the first group: it reads back as the default -1 instead of 9.
    list2[0]->ConfigOptions = 1;
    list1[0]->SensorPosition = 9.0f;
    ASSERT_TRUE(cfg.SaveSensorConfigTwoGroups(list1, list2, units));

    CIniFile ini;
    ASSERT_TRUE(ini.Open(kCfg, FALSE, TRUE));
    // This layout has its own short header of 8 keys, without the per-kind counts of the
    // single-list file.
    EXPECT_EQ(Keys(ini, L"QOR Morvane Configuration File"),
              (std::vector<std::string>{"DeviceID", "SensorNumber", "CustomUnitsLabel", "CustomUnitsConv", "LoadCellOn",
                                        "SensorMode", "VQBusCurrHighestAddress", "ModBusCurrHighestAddress"}));
    // Sections are numbered through both lists: 0 and 1 come from list1, 2 to 4 from list2.
    // Section 1 therefore shows the key set of the first group and section 2 that of the second,
    // both smaller than the 62 keys of a single-list file.
    EXPECT_EQ(Keys(ini, L"Sensor Info 1").size(), 57u);
    EXPECT_EQ(Keys(ini, L"Sensor Info 2").size(), 59u);
    int n = 0;
    // The stored sensor number follows the numbering across both lists, so the third record of
    // list2 has 4, not 2.
    ini.GetInt(L"Sensor Info 4", L"SensorNumber", &n, -1);
    EXPECT_EQ(n, 4);
    ini.GetInt(L"QOR Morvane Configuration File", L"SensorNumber", &n, -1);
    EXPECT_EQ(n, 5);
    ini.Close(FALSE);

    // A Modbus node in the file has no place in either list.
    std::string text = ReadBytes(kCfg);
    text += "[Sensor Info 5]\r\nSensorType=20\r\n";
    // The header count must be raised to 6, or the appended section would lie beyond it. The
    // sensors carry numbers 0 to 4, so the first match is the header's line, and 14 is the length
    // of the replaced text.
    text.replace(text.find("SensorNumber=5"), 14, "SensorNumber=6");
    WriteBytes(kCfg, text);
    // The load succeeds although the type 20 sensor goes nowhere, and both lists are refilled
    // rather than extended, giving 2 and 3 again.
    ASSERT_TRUE(cfg.LoadSensorConfigTwoGroups(list1, list2, units));
    ASSERT_EQ(list1.GetSize(), 2);
    ASSERT_EQ(list2.GetSize(), 3);
    EXPECT_EQ(list2[2]->SensorType, 14);
    EXPECT_EQ(list2[0]->ConfigOptions, 1);
    EXPECT_FLOAT_EQ(list1[0]->SensorPosition, -1.0f);
    // These lists belong to the test and not to the fixture's logger, so they are emptied here.
    CSensorListRef(list1).Clear();
    CSensorListRef(list2).Clear();
}

TEST_F(SensorConfigTest, Zelk_HeaderKeysByLoggerTypeAndSensorKeySet)
{
    CZELKSettingsRecord z;
    z.RateZELK = 12.5f;
    log.desired.Add(Vw(L"LP", 1));
    // Only the type is changed; the other values set by Vw stay, so the fields this layout does
    // not store can be recognised after the load.
    log.desired[0]->SensorType = 10;

    log.deviceType = DEVICE_ZELK_G;
    ASSERT_TRUE(cfg.SaveSensorConfigZELK(log.desired, units, z));
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kCfg, FALSE, TRUE));
    EXPECT_EQ(Keys(ini, L"QOR Morvane Configuration File").size(), 21u);
    std::vector<std::string> keys = Keys(ini, L"Sensor Info 0");
    EXPECT_EQ(keys.size(), 56u);
    EXPECT_EQ(keys.back(), "ConfigOptions");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "PolyD"), 0);
    ini.Close(FALSE);

    CZELKSettingsRecord back;
    // 1.0 is neither the saved 12.5 nor the default 10, so each possible outcome of the load can
    // be told apart.
    back.RateZELK = 1.0f;
    ASSERT_TRUE(cfg.LoadSensorConfigZELK(log.desired, units, back));
    EXPECT_FLOAT_EQ(back.RateZELK, 12.5f);
    // Vw had set position 3, PolyD 4.5 and gain 44. None of them survives this layout, and the
    // loaded record shows -1, 0 and 30 instead.
    EXPECT_FLOAT_EQ(log.desired[0]->SensorPosition, -1.0f);
    EXPECT_FLOAT_EQ(log.desired[0]->m_Calibration.PolyD, 0.0f); // as construction gives it
    EXPECT_EQ(log.desired[0]->GainJEX, 30);

    log.deviceType = DEVICE_VQ3930; // the VQ3930 variant: no ZELK keys, so they read back as defaults
    ASSERT_TRUE(cfg.SaveSensorConfigZELK(log.desired, units, z));
    ASSERT_TRUE(ini.Open(kCfg, FALSE, TRUE));
    EXPECT_EQ(Keys(ini, L"QOR Morvane Configuration File").size(), 5u);
    ini.Close(FALSE);
    // Values unlike the defaults, so the checks prove that the load writes 10 and 3 over them when
    // the keys are absent, rather than leaving the record alone.
    back.RateZELK = 99.0f;
    back.TrackingNumZELK = 9;
    ASSERT_TRUE(cfg.LoadSensorConfigZELK(log.desired, units, back));
    EXPECT_FLOAT_EQ(back.RateZELK, 10.0f);
    EXPECT_EQ(back.TrackingNumZELK, 3);
    EXPECT_EQ(back.GraphSpanTimeZELK, 43200);
}

TEST_F(SensorConfigTest, Save_WithoutListOrUnwritableFolder_ReportsFailure)
{
    // A default-constructed list reference has no list behind it, and the save reports this
    // through its return value.
    EXPECT_FALSE(cfg.SaveSensorConfig(CSensorListRef(), units));
    // The test does not create this subfolder, and the save is expected to fail rather than to
    // create it. The list is filled first, so a missing sensor cannot be the cause.
    cfg.SetPath(L"\\My Documents\\Morvane\\nofolder\\s.cfg");
    log.desired.Add(Vw(L"A", 1));
    EXPECT_FALSE(cfg.SaveSensorConfig(log.desired, units));
}
