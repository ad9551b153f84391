/*
 * Saves a full logger record as a settings cache, loads altered copies of that text back, and
 * checks the persist helpers that name, choose and date such files. SettingsCacheTest saves src
 * once in SetUp and keeps the bytes in good; Load then writes a text over the same path and reads
 * it into dst, so a test can change one key of a file known to load. The name, version, rounding
 * and seconds tests call the helpers directly, and CacheFolderTest runs the choice on a real
 * folder.
 */
#include <functional>

#include "PersistTestSupport.h"
#include "persist/CacheHelpers.h"
#include "persist/ConfigFile.h"

using persist_test::FakeLogger;
using persist_test::TempRootTest;
using persist_test::WithKey;

namespace {

const wchar_t kCache[] = L"\\My Documents\\Morvane\\cache.ini";

// A current record as a settings read leaves it: every range check passes.
void FillRecord(FakeLogger& l)
{
    CLoggerRecord& r = l.rec;
    r.SerialNumber = L"12345";
    r.Firmware = 3.12f;
    r.BoardRev = 3;
    r.BoardRevStr = L"C";
    r.SCommandType = 2;
    r.SensorInfoSize = 64;
    r.SensorsPerPage = 8;
    r.SensorInfoPageNum = 2;
    r.FlashPageNum = 8192;
    r.SensorHeaderSize = 4;
    r.MaxChannelNum = 16;
    r.MaxSensorNum = 16;
    r.MaxVWTHSensorNum = 8;
    r.SensorNum = 5;
    r.SensorNumInclDebug = 6;
    r.SensorNUMInclNullConf = 9;
    r.ErrorCode = 0x80000001u;
    r.RecordLength = 40;
    r.RecordsPerPage = 13;
    r.SensorUpdateNum = 7;
    r.ResetWD = 3;
    r.ScanRetryPowerOff = 12;
    r.OpenCircuitResistance = 1937320.0;
    r.ShortCircuitResistance = 1.5;
    r.ScalingResistance = 1.0;
    r.ThermistorReadingDelay = 75;
    r.SysCal420mAmult = 1.25f;
    r.MemFillsStr = L"2027/01/01";
    r.m_CustomUnits.m_Factor = 0.0393700787f;
    r.m_CustomUnits.m_Label = L"in";
    r.KAVEX_capable = 1;
    r.m_Radio.xBeeCapable = 1;
    r.m_Radio.xBeeEnabled = 2;
    r.m_Radio.ModuleType = 201;
    r.m_Radio.xBeeTXRetryCount = 6;
    r.m_Radio.xBeeRetryRetry = -1;
    r.m_Radio.NetworkID = 0x1234;
    r.m_Radio.xBeeBaseSerialNumHigh = L"0013A200";
    const BYTE sync[4] = {0x00, 0x13, 0xA2, 0xFF};
    std::copy(sync, sync + 4, r.m_Radio.xBeeSyncBaseSerialNumHigh);
    // Not restored by a load: the round trip expects 0 from this 1.
    r.m_Radio.m_nQueryState = 1;
    r.rs485UniaxialSrDelay = 3000;
    r.rs485BiaxialSrDelay = 4000;
    r.LoggerLabel = L"Site A";
    r.HeadLength = 2.5f;
    // The two stamps differ by 123, which shows which one reaches the file: the second is written
    // under LastUpdateDate, and a load puts it in both members.
    r.LastUpdateDate = 600000000u;
    r.m_LastUpdateDate2 = 600000123u;
    r.SensorMode = 1;
    r.IntervalNum = 3;
    r.IntervalNumMulti = 2;
    r.TimeStart = CTime(2026, 7, 1, 12, 0, 0);
    r.TiltBitsToVolts = 0.000123456f;
    r.TiltCoeffA[0] = 1.234567f;
    r.TiltCoeffB[7] = -0.004f;
    r.LoggerModel = L"VQ3460";
    r.VQBusNodeNumMax = 32;
    for (int i = 0; i < 3; ++i) {
        l.intervals[i].IntervalStructH = static_cast<signed char>(i - 1);
        l.intervals[i].IntervalStructM = 30;
        l.intervals[i].IntervalStructIter = 100u + i;
    }
    l.compPageLen = 520;
}

// Returns a heap record with SensorPosition 5 and ConfigOptions 1 for analog and bus kinds alike.
// The analog sections do not store these two, so such records come back with -1 and 0, while bus
// records keep the position.
CSensorRecord* Rec(int kind, int serial = 0)
{
    CSensorRecord* r = new CSensorRecord();
    r->SensorType = kind;
    r->SensorSerial = serial;
    r->SensorPosition = 5.0f;
    r->ConfigOptions = 1;
    return r;
}

class SettingsCacheTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        FillRecord(src);
        // These counts match the lists below, three analog and two bus records, which gives
        // sections [Sensor Info 0] to [Sensor Info 4].
        src.rec.SensorNumVWT = 3;
        src.rec.SensorNumIPI = 2;
        src.current.Add(Rec(1));
        src.current.Add(Rec(2));
        src.current.Add(Rec(4));
        // Both records share serial 501, so they stand for one node: a load must report a node
        // count of 1 and a single entry in busSerials.
        src.currentBus.Add(Rec(12, 501));
        src.currentBus.Add(Rec(13, 501));
        CConfigFile cfg;
        cfg.SetLoggerView(src.View());
        cfg.SetPath(kCache);
        // A failed save is fatal here, and GoogleTest then skips the test body, so no test runs on
        // an empty good.
        ASSERT_TRUE(cfg.SaveSettingsCache(&src.rec));
        good = ReadBytes(kCache);
    }
    // Uses a new CConfigFile each time but the same dst. Nothing is reset here, so a member that
    // the load leaves alone keeps its earlier value, and a test that loads repeatedly must reset
    // what it checks.
    BOOL Load(const std::string& text)
    {
        WriteBytes(kCache, text);
        CConfigFile cfg;
        cfg.SetLoggerView(dst.View());
        cfg.SetPath(kCache);
        return cfg.LoadSettingsCache(&dst.rec);
    }
    FakeLogger src, dst;
    std::string good;
};

} // namespace

TEST_F(SettingsCacheTest, Save_FileLayout)
{
    EXPECT_EQ(good.rfind("[EEPROM]\r\nSerialNumber=12345\r\nFirmware=3.12e+00\r\nBoardRev=3\r\n", 0), 0u);
    // One line for the repeated key, the second update stamp kept, the page length last in its section.
    EXPECT_EQ(good.find("xBeeTXRetryCount="), good.rfind("xBeeTXRetryCount="));
    EXPECT_NE(good.find("\r\nLastUpdateDate=600000123\r\n"), std::string::npos);
    EXPECT_NE(good.find("\r\nVQBusNodeNumMax=32\r\nFlashPageSizeComp=520\r\n\r\n[Sensor Info]\r\n"), std::string::npos);
    EXPECT_NE(good.find("\r\nIntervalStructH0=-1\r\nIntervalStructM0=30\r\nIntervalStructS0=0\r\n"
                        "IntervalStructIter0=100\r\n"),
              std::string::npos);
    EXPECT_EQ(good.find("IntervalStructH3="), std::string::npos);
    // The value is written as a signed number: 0x80000001 is 2147483649, and less 2^32 that is
    // -2147483647.
    EXPECT_NE(good.find("\r\nErrorCode=-2147483647\r\n"), std::string::npos);
    EXPECT_NE(good.find("\r\nxBeeSyncBaseSerialNumHigh=00 13 A2 FF\r\n"), std::string::npos);
    EXPECT_NE(good.find("\r\nTimeStart=2026/07/01 12:00:00\r\n"), std::string::npos);
    EXPECT_NE(good.find("\r\nTiltCoeffA0=1.234567e+00\r\nTiltCoeffB0="), std::string::npos);
    // Analog sections end with TiltCalValid, bus sections with ConfigOptions; numbering runs on.
    EXPECT_NE(good.find("TiltCalValid=FALSE\r\n\r\n[Sensor Info 3]"), std::string::npos);
    EXPECT_NE(good.find("[Sensor Info 4]"), std::string::npos);
    EXPECT_NE(good.find("SensorNumber=4\r\n"), std::string::npos);
    EXPECT_EQ(good.find("EnableJEX"), std::string::npos);
}

TEST_F(SettingsCacheTest, RoundTrip_RecordListsAndFactorsAtFullPrecision)
{
    dst.rec.m_CustomUnits.m_Label = L"x";
    ASSERT_TRUE(Load(good));
    const CLoggerRecord& r = dst.rec;
    EXPECT_EQ(r.SerialNumber, L"12345");
    EXPECT_FLOAT_EQ(r.Firmware, 3.12f);
    EXPECT_EQ(r.ErrorCode, 0x80000001u);
    EXPECT_EQ(r.m_SensorNumText, L"5");
    EXPECT_EQ(r.m_MaxSensorNumText, L"16");
    EXPECT_EQ(r.ScanRetryPowerOff, 12);
    EXPECT_FLOAT_EQ(r.m_CustomUnits.m_Factor, 0.0393700787f); // not rounded to 0.04
    EXPECT_FLOAT_EQ(r.TiltBitsToVolts, 0.000123456f);
    EXPECT_FLOAT_EQ(r.TiltCoeffA[0], 1.234567f);
    EXPECT_FLOAT_EQ(r.TiltCoeffB[7], -0.004f);
    EXPECT_EQ(r.m_Radio.ModuleType, 201);
    EXPECT_EQ(r.m_Radio.xBeeRetryRetry, -1);
    EXPECT_EQ(r.m_Radio.NetworkID, 0x1234);
    EXPECT_EQ(r.m_Radio.m_nQueryState, 0);
    EXPECT_EQ(r.m_Radio.xBeeSyncBaseSerialNumHigh[3], 0xFF);
    EXPECT_EQ(r.LastUpdateDate, 600000123u);
    EXPECT_EQ(r.m_LastUpdateDate2, 600000123u);
    EXPECT_EQ(r.TimeStart, CTime(2026, 7, 1, 12, 0, 0));
    EXPECT_EQ(r.IntervalNum, 3);
    EXPECT_EQ(dst.intervals[0].IntervalStructH, -1);
    EXPECT_EQ(dst.intervals[2].IntervalStructIter, 102u);
    EXPECT_EQ(dst.compPageLen, 520);

    ASSERT_EQ(dst.current.GetSize(), 3);
    ASSERT_EQ(dst.currentBus.GetSize(), 2);
    ASSERT_EQ(dst.desiredBus.GetSize(), 2);
    EXPECT_FLOAT_EQ(dst.current[0]->SensorPosition, -1.0f); // analog sections carry no position
    EXPECT_EQ(dst.current[0]->ConfigOptions, 0);
    EXPECT_FLOAT_EQ(dst.currentBus[0]->SensorPosition, 5.0f);
    // Nodes are counted by serial, not by record: the two records with serial 501 make one node,
    // and nodeIndex[0] is the position of its first record in currentBus.
    EXPECT_EQ(dst.rec.m_BusNodeCount, 1);
    EXPECT_EQ(dst.rec.m_ModbusNodeCount, 1);
    EXPECT_EQ(dst.nodeIndex[0], 0);
    ASSERT_EQ(dst.busSerials.GetSize(), 1);
    EXPECT_EQ(dst.busSerials[0], L"501");
    // The desired list must hold records of its own. If both lists shared pointers, this edit
    // would show in current as well.
    dst.desired[0]->SensorLabel = L"changed";
    EXPECT_NE(dst.current[0]->SensorLabel, L"changed");
}

TEST_F(SettingsCacheTest, LoadValidation_Table)
{
    struct Case {
        const char* key;
        const char* value; // null: the line is removed
        bool ok;
        std::function<void(const FakeLogger&)> check;
    };
    // Refused are empty texts, several out-of-range numbers and a date that does not exist (2019
    // is no leap year). Other bad values are replaced and the load goes on: BoardRev 0 becomes 1,
    // rs485BiaxialSrDelay 20000 becomes 2500, ModuleType 500 becomes 0. Firmware 3.456 is rounded
    // to 3.46, whereas the custom unit factor 0.03937008 keeps its digits.
    const Case cases[] = {
        {"SensorMode", "0", false, nullptr},
        {"xBeeCapable", "0", false, nullptr},
        {"LoggerLabel", "", false, nullptr},
        {"MemFillsStr", "", false, nullptr},
        {"CustomUnitsLabel", "", false, nullptr},
        {"SerialNumber", "", false, nullptr},
        {"BoardRevStr", "", false, nullptr},
        {"LoggerModel", "", false, nullptr},
        {"Firmware", "0.0e+00", false, nullptr},
        {"Firmware", "1.05e+01", false, nullptr},
        {"Firmware", "-5.0e-01", false, nullptr},
        {"IntervalNum", "0", false, nullptr},
        {"IntervalNum", "17", false, nullptr}, // more than the 16-entry table
        {"SCommandType", "3", false, nullptr},
        {"TimeStart", "2019/02/29 00:00:00", false, nullptr},
        {"ResetWD", nullptr, false, nullptr},
        {"Firmware", "3.456e+00", true, [](const FakeLogger& l) { EXPECT_FLOAT_EQ(l.rec.Firmware, 3.46f); }},
        {"BoardRev", "0", true, [](const FakeLogger& l) { EXPECT_EQ(l.rec.BoardRev, 1); }},
        {"rs485UniaxialSrDelay", "0", true, [](const FakeLogger& l) { EXPECT_EQ(l.rec.rs485UniaxialSrDelay, 2500); }},
        {"rs485BiaxialSrDelay", "20000", true, [](const FakeLogger& l) { EXPECT_EQ(l.rec.rs485BiaxialSrDelay, 2500); }},
        {"ModuleType", "500", true, [](const FakeLogger& l) { EXPECT_EQ(l.rec.m_Radio.ModuleType, 0); }},
        {"KAVEX_capable", "11", true, [](const FakeLogger& l) { EXPECT_EQ(l.rec.KAVEX_capable, 0); }},
        {"xBeeEnabled", "0", true, [](const FakeLogger& l) { EXPECT_EQ(l.rec.m_Radio.xBeeEnabled, 0); }},
        {"TestForVWbeforeReading", nullptr, true,
         [](const FakeLogger& l) { EXPECT_EQ(l.rec.TestForVWbeforeReading, 0); }},
        {"HeadLength", nullptr, true, [](const FakeLogger& l) { EXPECT_FLOAT_EQ(l.rec.HeadLength, 0.0f); }},
        {"ModBusNodesPresent", nullptr, true, [](const FakeLogger& l) { EXPECT_EQ(l.rec.ModBusNodesPresent, 0); }},
        // The filler count places the record ring: a file without it (written before it was kept) loads and
        // leaves the member for the caller to derive; one no logger can hold fails.
        {"SensorNUMInclNullConf", "9", true, [](const FakeLogger& l) { EXPECT_EQ(l.rec.SensorNUMInclNullConf, 9); }},
        {"SensorNUMInclNullConf", nullptr, true,
         [](const FakeLogger& l) { EXPECT_EQ(l.rec.SensorNUMInclNullConf, FakeLogger().rec.SensorNUMInclNullConf); }},
        {"SensorNUMInclNullConf", "201", false, nullptr},
        {"SensorNUMInclNullConf", "-1", false, nullptr},
        {"CustomUnitsConversion", "3.937008e-02", true,
         [](const FakeLogger& l) { EXPECT_FLOAT_EQ(l.rec.m_CustomUnits.m_Factor, 0.03937008f); }},
    };
    for (const Case& c : cases) {
        // The record starts from defaults for each row. Otherwise a value left by an earlier row
        // could pass for a loaded one, as in the row without SensorNUMInclNullConf, which must end
        // at the FakeLogger default.
        FakeLogger fresh;
        dst.rec = fresh.rec;
        BOOL ok = Load(WithKey(good, c.key, c.value));
        EXPECT_EQ(ok != FALSE, c.ok) << c.key << "=" << (c.value ? c.value : "(missing)");
        if (ok && c.check)
            c.check(dst);
    }
}

TEST_F(SettingsCacheTest, Save_ScheduleCountAboveTable_Refused)
{
    // One more than the 16-entry table: writing 17 entries would read past its end, so the save
    // must return FALSE.
    src.rec.IntervalNum = 17;
    CConfigFile cfg;
    cfg.SetLoggerView(src.View());
    cfg.SetPath(L"\\My Documents\\Morvane\\big.ini");
    EXPECT_FALSE(cfg.SaveSettingsCache(&src.rec));
    EXPECT_FALSE(cfg.SaveSettingsCache(nullptr));
}

TEST_F(SettingsCacheTest, CacheSensors_DistributionAndCountsFromHeader)
{
    // Counts summing to more than the sections present give default records, which no list keeps; a Modbus node
    // adds an address text and a node entry.
    std::string text = good;
    // Three and two from SetUp plus these two make seven records to read, but with the section
    // added below only 0 to 5 exist. The seventh is a default record, and neither list may take
    // it: both end at 3.
    text = WithKey(text, "SensorNumLP", "2");
    text += "[Sensor Info 5]\r\nSensorType=20\r\nModBusAddress=17\r\n";
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(dst.current.GetSize(), 3);
    EXPECT_EQ(dst.currentBus.GetSize(), 3);
    ASSERT_EQ(dst.modbusAddresses.GetSize(), 1);
    EXPECT_EQ(dst.modbusAddresses[0], L"17");
    EXPECT_EQ(dst.rec.m_BusNodeCount, 2);
    // Entry 1 is the second node, and the value 2 is the position of the Modbus record in
    // currentBus, after the two records of serial 501.
    EXPECT_EQ(dst.nodeIndex[1], 2);

    // A count no logger can have is refused rather than looped over.
    EXPECT_FALSE(Load(WithKey(good, "SensorNumTilt", "2000000000")));
    EXPECT_FALSE(Load(WithKey(good, "SensorNumTilt", "-1")));
}

// When the custom unit label in the file is "unsup", a sensor stored with UnitsType 5 must load
// with UnitsType 0 instead.
TEST_F(SettingsCacheTest, UnsupportedCustomUnits_ResetsCustomUnitSensors)
{
    std::string text = WithKey(good, "CustomUnitsLabel", "unsup");
    // The search starts at the first sensor section, so a match earlier in the file is not hit.
    // Both texts are 11 characters long, and replace throws if the key is not found, so the test
    // cannot pass on unchanged text.
    const size_t at = text.find("[Sensor Info 0]");
    text.replace(text.find("UnitsType=0", at), 11, "UnitsType=5");
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(dst.current[0]->m_Calibration.UnitsType, 0);
}

// ---- Names, choice, version, rounding, seconds
// -----------------------------------------------------------------------

TEST(CacheNamesTest, FileNameAndPattern_UseSafeParts)
{
    // Parts are joined as model, serial, firmware with two decimals, format version and stamp; 3.1
    // becomes 3.10.
    EXPECT_EQ(persist::SettingsCacheFileName(L"VQ3460", L"12345", 3.1f, 600000000u),
              L"VQ3460_12345_3.10_2.67_600000000.ini");
    // Dots, the backslash and the star are dropped from the serial, so it can neither lead out of
    // the folder nor act as a wildcard.
    EXPECT_EQ(persist::SettingsCacheFileName(L"VQ3460", L"..\\12*3", 3.12f, 5u), L"VQ3460_123_3.12_2.67_5.ini");
    EXPECT_EQ(persist::SettingsCachePattern(L"VQ3520", L"7?7", 3.03f), L"VQ3520_77_3.03*.ini");
}

// A version is accepted when it is not below the wanted one and has the form digit, dot, two
// digits. 2.670 fails on its form although its value equals 2.67.
TEST(CacheNamesTest, CacheVersionAccepted_Table)
{
    struct Case {
        const wchar_t* v;
        bool ok;
    } cases[] = {{L"2.67", true},   {L"2.68", true}, {L"3.00", true}, {L"2.66", false},
                 {L"2.670", false}, {L"267", false}, {L"2.6", false}, {L"9.99", true}};
    for (const Case& c : cases)
        EXPECT_EQ(persist::CacheVersionAccepted(c.v, L"2.67") != FALSE, c.ok) << CString(c.v).ToNarrow();
}

// Among names of an accepted version the highest stamp wins, and minStamp is inclusive: a file
// stamped 100 is taken for 100 and refused for 101. Names with a stamp that is not a number or
// without .ini are passed over.
TEST(CacheNamesTest, ChooseSettingsCache_Table)
{
    struct Case {
        std::vector<const wchar_t*> names;
        DWORD minStamp;
        const wchar_t* chosen; // null: none
    } cases[] = {
        {{L"VQ3460_1_3.12_2.67_100.ini", L"VQ3460_1_3.12_2.67_300.ini", L"VQ3460_1_3.12_2.67_200.ini"},
         0,
         L"VQ3460_1_3.12_2.67_300.ini"},
        {{L"VQ3460_1_3.12_2.67_100.ini"}, 101, nullptr},
        {{L"VQ3460_1_3.12_2.67_100.ini"}, 100, L"VQ3460_1_3.12_2.67_100.ini"},
        {{L"VQ3460_1_3.12_2.66_500.ini"}, 0, nullptr},
        // A newer file of an old format raises the bar: the older good file listed after it is not taken.
        {{L"VQ3460_1_3.12_2.66_500.ini", L"VQ3460_1_3.12_2.67_400.ini"}, 0, nullptr},
        {{L"VQ3460_1_3.12_2.67_400.ini", L"VQ3460_1_3.12_2.66_500.ini"}, 0, L"VQ3460_1_3.12_2.67_400.ini"},
        {{L"VQ3460_1_3.12_2.67_abc.ini", L"VQ3460_1_3.12_2.67_7"}, 0, nullptr},
    };
    for (const Case& c : cases) {
        CStringArray names;
        for (const wchar_t* n : c.names)
            names.Add(n);
        CString chosen;
        DWORD stamp = 0;
        BOOL found = persist::ChooseSettingsCache(names, c.minStamp, chosen, &stamp);
        EXPECT_EQ(found != FALSE, c.chosen != nullptr);
        if (c.chosen) {
            EXPECT_EQ(chosen, c.chosen);
        }
    }
}

TEST(CacheNamesTest, RoundTo2Decimals_Table)
{
    // Halves round away from zero. 3.125 is exact in binary, so it is a true tie. EXPECT_DOUBLE_EQ
    // treats 0.0 and -0.0 as equal, so the last row does not tell them apart.
    const double cases[][2] = {{3.125, 3.13}, {-3.125, -3.13}, {2.344, 2.34}, {0.004, 0.0}, {-0.004, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(persist::RoundTo2Decimals(c[0]), c[1]) << c[0];
}

TEST(CacheNamesTest, SecondsSince2000_RoundTripAndKnownValues)
{
    EXPECT_EQ(persist::DateTimeToSeconds2000(2000, 1, 1, 0, 0, 0), 0u);
    EXPECT_EQ(persist::DateTimeToSeconds2000(2000, 3, 1, 0, 0, 0), 60u * 86400u); // 2000 is a leap year
    EXPECT_EQ(persist::DateTimeToSeconds2000(2001, 1, 1, 0, 0, 0), 366u * 86400u);
    EXPECT_EQ(persist::FormatSeconds2000(0), L"2000/01/01 00:00:00");
    // Edges: the last second of the first day (86399), the last second of 2000 (31622399), the
    // first of 2001 (31622400 = 366 * 86400), and the largest signed 32-bit value.
    for (int s : {0, 59, 86399, 31622399, 31622400, 600000000, 2147483647}) {
        int y, mo, d, h, mi, se;
        persist::SecondsToDateTime2000(s, &y, &mo, &d, &h, &mi, &se);
        EXPECT_EQ(persist::DateTimeToSeconds2000(y, mo, d, h, mi, se), static_cast<DWORD>(s)) << s;
    }
    EXPECT_EQ(persist::FormatSeconds2000(2147483647), L"2068/01/19 03:14:07");
}

class CacheFolderTest : public TempRootTest {};

// The two 999 files must lose although their stamps are highest: one has firmware 3.10, the other
// serial 54321, so neither matches the pattern. Among the matching ones, 900 beats 100.
TEST_F(CacheFolderTest, FindSettingsCache_ListsFolderAndChooses)
{
    const CString folder = L"\\My Documents\\Morvane\\cacheFiles";
    CreateDirectory(folder, nullptr);
    for (const wchar_t* n : {L"VQ3460_12345_3.12_2.67_100.ini", L"VQ3460_12345_3.12_2.67_900.ini",
                             L"VQ3460_12345_3.10_2.67_999.ini", L"VQ3460_54321_3.12_2.67_999.ini"})
        WriteBytes(CString(folder + L"\\" + n), "[EEPROM]\r\n");
    CString chosen;
    DWORD stamp = 0;
    ASSERT_TRUE(persist::FindSettingsCache(folder, L"VQ3460", L"12345", 3.12f, 50, chosen, &stamp));
    EXPECT_EQ(chosen, L"VQ3460_12345_3.12_2.67_900.ini");
    EXPECT_EQ(stamp, 900u);
    EXPECT_FALSE(persist::FindSettingsCache(folder, L"VQ3460", L"12345", 3.12f, 901, chosen, &stamp));
    // A star in the serial must not widen the search; as a wildcard it would match the files of
    // both serials.
    EXPECT_FALSE(persist::FindSettingsCache(folder, L"VQ3460", L"*", 3.12f, 0, chosen, &stamp));
}
