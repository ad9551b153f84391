// The settings cache's "EEPROM" keys: a record whose every key-backed member holds its own value is written to the
// exact text of the committed file, and every member comes back from it; a load that fails stores what it read
// before the failure and rewrites the file only when a key was missing.

#include <fstream>
#include <iterator>

#include "PersistTestSupport.h"
#include "persist/ConfigFile.h"

using persist_test::FakeLogger;
using persist_test::TempRootTest;
using persist_test::WithKey;

namespace {

const wchar_t kKeysCache[] = L"\\My Documents\\Morvane\\keys.ini";
// The fill and compare loops run over this many schedule entries, 0 to 10, so the last one has a
// two-digit index. IntervalNum is set to the same count.
const int kKeysIntervals = 11;

// Binary mode keeps the line ends as they are in the file, which the byte comparison needs. A file
// that can't be opened gives an empty string rather than an error; SetUp asserts against that.
std::string KeysFixture()
{
    std::ifstream in(std::string(MORVANE_PERSIST_FIXTURES) + "/settings_cache_keys.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every member with a key gets a value no other member has and no fresh record holds (except the flags, which have
// two values), each inside the range the reader accepts and exact in the written digits.
void FillDistinct(FakeLogger& l)
{
    // Distinct values expose crossed keys: if ResetPDI and ResetWD were exchanged, 21 and 22 would
    // come back in the wrong members. A value changed here must also change in the fixture file,
    // and in the failure table where that uses it, such as BatteryType 27 and ScanRetryOptions 29.
    CLoggerRecord& r = l.rec;
    CRadioNetworkRecord& x = r.m_Radio;
    // Texts.
    r.SerialNumber = L"S-1001";
    r.BoardRevStr = L"Rev-B";
    r.MemFillsStr = L"2031/05/06";
    r.m_CustomUnits.m_Label = L"ft";
    x.xBeeVQLinkLogAddrHigh = L"0013A201";
    x.xBeeVQLinkLogAddrLow = L"40B2C3D4";
    x.xBeeBaseSerialNumHigh = L"0013A202";
    x.xBeeBaseSerialNumLow = L"41E5F607";
    r.LoggerLabel = L"North dam";
    r.LoggerModel = L"VQ3460";
    // Members the reader holds to 1..10 (SCommandType to 1..2).
    r.SCommandType = 1;
    r.BoardRev = 2;
    r.SensorsPerPage = 3;
    r.SensorHeaderSize = 4;
    r.KAVEX_capable = 5;
    r.KAVEX_status = 6;
    x.xBeeCapable = 7;
    x.xBeeEnabled = 8;
    x.xBeeModuleDetected = 9;
    r.IntervalNum = kKeysIntervals;
    r.SensorInfoPageNum = 12;
    r.SensorMode = 13;
    // Bytes.
    r.ResetPDI = 21;
    r.ResetWD = 22;
    r.ResetEXT = 23;
    r.ResetBO = 24;
    r.ResetPO = 25;
    r.ResetSW = 26;
    r.BatteryType = 27;
    r.DelayBeforeScan = 28;
    r.ScanRetryOptions = 29;
    r.ScanRetryChanMax = 30;
    r.ScanRetryPowerOff = 31;
    r.ThermistorReadingDelay = 32;
    r.SGtype = 33;
    r.SGgain = 34;
    r.LoadCellOn = 35;
    r.TestForVWbeforeReading = 36;
    r.RecHeaderByte8 = 37;
    x.xBeeAutoUpdateBaseAddr = 38;
    x.ModuleType = 39;
    x.xBeeEncryptionEnabled = 40;
    x.PowerLevel = 41;
    x.xBeeSynced = 42;
    x.PreambleID = 43;
    x.xBeeSyncedAddressesMatch = 44;
    x.xBeePowerPulseOn = 45;
    x.xBeePacDecodeErrCount = 46;
    x.xBeePacketErrCount = 47;
    x.xBee2ndSlotRetryCount = 48;
    x.xBeeValidEncryptionKeyDetected = 49;
    x.xBeeVQLinkValidEncryptionKeyDetected = 50;
    x.xBeeVQLinkInvalidKeyReadCount = 51;
    x.xBeeVQLinkSleepTime = 52;
    x.xBeeVQLinkIdleSleepTime = 53;
    x.xBeeVQLinkIdleRXChar = 54;
    x.xBeeVQLinkWakeRXChar = 55;
    r.CalConfigAdvanced = 56;
    r.VQBusNodeNumMax = 57;
    // The negative value shows that the sign survives the text form, and it lies clear of the
    // schedule's -1 to -50.
    x.xBeeRetryRetry = -100;
    // Counts and sizes with their ranges.
    r.SensorInfoSize = 101;
    r.MaxSensorNum = 102;
    r.MaxVWTHSensorNum = 103;
    r.SensorNum = 104;
    r.SensorNumInclDebug = 105;
    r.SensorNUMInclNullConf = 106;
    r.MaxChannelNum = 107;
    r.RecordsPerPage = 108;
    r.RecordLength = 301;
    r.FlashPageNum = 302;
    r.SensorUpdateNum = 303;
    r.IntervalNumMulti = 304;
    r.rs485UniaxialSrDelay = 305;
    r.rs485BiaxialSrDelay = 306;
    // Free integers.
    x.xBeeDataID = 1001;
    x.xBeeTxSlot = 1002;
    x.xBeeTxSlotRetry = 1003;
    x.xBeeTXRetryCount = 1004;
    x.NetworkID = 1005;
    x.xBeeSyncedAddressesTime = 1006;
    x.xBeeInvalidKeyReadCount = 1007;
    x.xBeeVQLinkAwakeTime = 1008;
    x.xBeeVQLinkIdleAwakeTime = 1009;
    x.xBeeVQLinkIdleCycleNum = 1010;
    x.xBeeVQLinkConnectNum = 1011;
    r.TiltSensorTypeA = 1012;
    r.TiltSensorTypeB = 1013;
    // With the top bit set, both error codes lie above the largest signed 32-bit value,
    // 2147483647, so a conversion that stops at the signed range would show.
    r.ErrorCode = 0x80000001u;
    r.ErrorCode2 = 0x80000002u;
    r.JEXMask = 0x00F0F0F0u;
    // Differs by one from the next stamp, so the byte comparison shows which of the two is saved.
    // This value does not survive: after a load both members hold 600000002, which is why the load
    // test checks them by number and not against the source.
    r.LastUpdateDate = 600000001u;
    r.m_LastUpdateDate2 = 600000002u; // the one the file keeps
    r.ScanTimeMin = 2001u;
    r.ScanTimeWarning = 2002u;
    // Reals: seven significant digits, as many as the file keeps.
    r.Firmware = 3.45f;
    r.OpenCircuitResistance = 1234567.0;
    r.ShortCircuitResistance = 2.345678;
    r.ScalingResistance = 3.456789;
    r.SysCal420mAmult = 4.567891f;
    r.SysCal420mAoffset = -5.678912f;
    r.m_CustomUnits.m_Factor = 6.789123f;
    x.xBeeRFfreq = 868.125f;
    r.HeadLength = 7.891234f;
    r.TiltBitsToVolts = 8.912345e-04f;
    // A runs from 1.125 to 9 and B from -1.375 to -11, so the sign tells the two arrays apart.
    // Entry 2 of A is 1.125 * 3 = 3.375, the number the failure table looks for.
    for (int k = 0; k < 8; ++k) {
        r.TiltCoeffA[k] = 1.125f * static_cast<float>(k + 1);
        r.TiltCoeffB[k] = -1.375f * static_cast<float>(k + 1);
    }
    // Flags, bytes and the date.
    r.StopOnMemFull = TRUE;
    // FALSE can't be told from a member that was never loaded, so the load test first sets its
    // target to TRUE.
    r.LoggerStopped = FALSE;
    r.ModBusNodesPresent = TRUE;
    // Each byte differs, so a changed byte order or exchanged halves would show. The failure table
    // checks the last high byte, 0x44.
    const BYTE high[4] = {0x11, 0x22, 0x33, 0x44};
    const BYTE low[4] = {0x55, 0x66, 0x77, 0x88};
    std::copy(high, high + 4, x.xBeeSyncBaseSerialNumHigh);
    std::copy(low, low + 4, x.xBeeSyncBaseSerialNumLow);
    r.TimeStart = CTime(2026, 3, 4, 5, 6, 7);
    // The schedule: negative bytes, as no other member holds.
    for (int k = 0; k < kKeysIntervals; ++k) {
        // H runs from -1 to -11, M from -20 to -30 and S from -40 to -50, so the three ranges do
        // not overlap. Entry 4, for example, is -5, -24, -44 with Iter 7004. The cast names signed
        // char because plain char may be unsigned, depending on the platform.
        l.intervals[k].IntervalStructH = static_cast<signed char>(-1 - k);
        l.intervals[k].IntervalStructM = static_cast<signed char>(-20 - k);
        l.intervals[k].IntervalStructS = static_cast<signed char>(-40 - k);
        l.intervals[k].IntervalStructIter = 7000u + static_cast<DWORD>(k);
    }
    // The "Sensor Info" header after the section, with no sensor sections.
    r.VQBusCurrHighestAddress = 3001;
    r.ModBusCurrHighestAddress = 3002;
    // The page length is held by the fake logger and not by its record, so it reaches the file
    // through the view that Save and Load attach.
    l.compPageLen = 530;
}

// Holds a filled source logger, a fresh target and the golden text that the source must save to.
// Save and Load use the same cache path, so each call replaces what the previous one left there.
class ConfigFileCacheKeysTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        FillDistinct(src);
        golden = KeysFixture();
        ASSERT_FALSE(golden.empty());
    }
    // Returns the raw bytes of the saved file. The view is attached as well as the record passed,
    // because the schedule and the page length lie outside the record. The check is an EXPECT
    // since a gtest ASSERT can't be used in a function that returns a value.
    std::string Save(FakeLogger& from)
    {
        CConfigFile cfg;
        cfg.SetLoggerView(from.View());
        cfg.SetPath(kKeysCache);
        EXPECT_TRUE(cfg.SaveSettingsCache(&from.rec));
        return ReadBytes(kKeysCache);
    }
    // Plants the text, then loads it into the given logger. The result is handed back unchecked
    // because the failure cases expect FALSE. The CConfigFile is destroyed before the caller goes
    // on, so a later ReadBytes sees what the load left behind.
    static BOOL Load(FakeLogger& into, const std::string& text)
    {
        WriteBytes(kKeysCache, text);
        CConfigFile cfg;
        cfg.SetLoggerView(into.View());
        cfg.SetPath(kKeysCache);
        return cfg.LoadSettingsCache(&into.rec);
    }
    FakeLogger src, dst;
    std::string golden;
};

} // namespace

// The whole file is compared at once, so key order, number formatting and line ends are all part
// of the expected result.
TEST_F(ConfigFileCacheKeysTest, Save_WritesTheCommittedTextByteForByte)
{
    EXPECT_EQ(Save(src), golden);
}

TEST_F(ConfigFileCacheKeysTest, Load_EveryMemberComesBack)
{
    // The members that would keep a fresh record's value unseen start with another.
    dst.rec.LoggerStopped = TRUE;
    // Starts away from 0, so the check for 0 near the end proves that a successful load resets it.
    dst.rec.m_Radio.m_nQueryState = 1;
    ASSERT_TRUE(Load(dst, golden));
    const CLoggerRecord& s = src.rec;
    const CLoggerRecord& d = dst.rec;
    const CRadioNetworkRecord& sx = s.m_Radio;
    const CRadioNetworkRecord& dx = d.m_Radio;
// Both macros rely on the local references d, s, dx and sx and put the member's name in the
// failure message. For an array element the message shows the text TiltCoeffA[k], not the value of
// k.
#define SAME(member) EXPECT_EQ(d.member, s.member) << #member
#define SAME_RADIO(member) EXPECT_EQ(dx.member, sx.member) << #member
    SAME(SerialNumber);
    SAME(Firmware);
    SAME(BoardRev);
    SAME(BoardRevStr);
    SAME(SCommandType);
    SAME(SensorInfoSize);
    SAME(SensorsPerPage);
    SAME(SensorInfoPageNum);
    SAME(FlashPageNum);
    SAME(SensorHeaderSize);
    SAME(MaxChannelNum);
    SAME(MaxSensorNum);
    SAME(MaxVWTHSensorNum);
    SAME(SensorNum);
    SAME(SensorNumInclDebug);
    SAME(SensorNUMInclNullConf);
    SAME(ErrorCode);
    SAME(ErrorCode2);
    SAME(RecordLength);
    SAME(RecordsPerPage);
    SAME(SensorUpdateNum);
    SAME(ResetPDI);
    SAME(ResetWD);
    SAME(ResetEXT);
    SAME(ResetBO);
    SAME(ResetPO);
    SAME(ResetSW);
    SAME(BatteryType);
    SAME(DelayBeforeScan);
    SAME(ScanRetryOptions);
    SAME(ScanRetryChanMax);
    SAME(ScanRetryPowerOff);
    SAME(OpenCircuitResistance);
    SAME(ShortCircuitResistance);
    SAME(ScalingResistance);
    SAME(ThermistorReadingDelay);
    SAME(SysCal420mAmult);
    SAME(SysCal420mAoffset);
    SAME(SGtype);
    SAME(SGgain);
    SAME(JEXMask);
    SAME(LoadCellOn);
    SAME(StopOnMemFull);
    SAME(LoggerStopped);
    SAME(MemFillsStr);
    SAME(m_CustomUnits.m_Factor);
    SAME(m_CustomUnits.m_Label);
    SAME(TestForVWbeforeReading);
    SAME(RecHeaderByte8);
    SAME_RADIO(xBeeAutoUpdateBaseAddr);
    SAME(KAVEX_capable);
    SAME(KAVEX_status);
    SAME_RADIO(xBeeCapable);
    SAME_RADIO(xBeeEnabled);
    SAME_RADIO(xBeeModuleDetected);
    SAME_RADIO(ModuleType);
    SAME_RADIO(xBeeEncryptionEnabled);
    SAME_RADIO(PowerLevel);
    SAME_RADIO(xBeeDataID);
    SAME_RADIO(xBeeTxSlot);
    SAME_RADIO(xBeeTxSlotRetry);
    SAME_RADIO(xBeeTXRetryCount);
    SAME_RADIO(xBeeSynced);
    SAME_RADIO(NetworkID);
    SAME_RADIO(PreambleID);
    SAME_RADIO(xBeeVQLinkLogAddrHigh);
    SAME_RADIO(xBeeVQLinkLogAddrLow);
    SAME_RADIO(xBeeBaseSerialNumHigh);
    SAME_RADIO(xBeeBaseSerialNumLow);
    // The arrays are compared byte by byte; passed whole to EXPECT_EQ they would be compared as
    // the addresses of two different records.
    for (int k = 0; k < 4; ++k) {
        SAME_RADIO(xBeeSyncBaseSerialNumHigh[k]);
        SAME_RADIO(xBeeSyncBaseSerialNumLow[k]);
    }
    SAME_RADIO(xBeeSyncedAddressesMatch);
    SAME_RADIO(xBeeSyncedAddressesTime);
    SAME_RADIO(xBeeRFfreq);
    SAME_RADIO(xBeePowerPulseOn);
    SAME_RADIO(xBeePacDecodeErrCount);
    SAME_RADIO(xBeePacketErrCount);
    SAME_RADIO(xBee2ndSlotRetryCount);
    SAME_RADIO(xBeeValidEncryptionKeyDetected);
    SAME_RADIO(xBeeInvalidKeyReadCount);
    SAME_RADIO(xBeeVQLinkValidEncryptionKeyDetected);
    SAME_RADIO(xBeeVQLinkInvalidKeyReadCount);
    SAME_RADIO(xBeeVQLinkAwakeTime);
    SAME_RADIO(xBeeVQLinkSleepTime);
    SAME_RADIO(xBeeVQLinkIdleAwakeTime);
    SAME_RADIO(xBeeVQLinkIdleSleepTime);
    SAME_RADIO(xBeeVQLinkIdleCycleNum);
    SAME_RADIO(xBeeVQLinkIdleRXChar);
    SAME_RADIO(xBeeVQLinkWakeRXChar);
    SAME_RADIO(xBeeVQLinkConnectNum);
    SAME_RADIO(xBeeRetryRetry);
    SAME(rs485UniaxialSrDelay);
    SAME(rs485BiaxialSrDelay);
    SAME(LoggerLabel);
    SAME(HeadLength);
    SAME(ModBusNodesPresent);
    SAME(CalConfigAdvanced);
    SAME(SensorMode);
    SAME(IntervalNum);
    SAME(IntervalNumMulti);
    SAME(TimeStart);
    SAME(TiltBitsToVolts);
    SAME(TiltSensorTypeA);
    SAME(TiltSensorTypeB);
    for (int k = 0; k < 8; ++k) {
        SAME(TiltCoeffA[k]);
        SAME(TiltCoeffB[k]);
    }
    SAME(LoggerModel);
    SAME(ScanTimeMin);
    SAME(ScanTimeWarning);
    SAME(VQBusNodeNumMax);
    SAME(VQBusCurrHighestAddress);
    SAME(ModBusCurrHighestAddress);
#undef SAME
#undef SAME_RADIO
    // The schedule lies in the fake logger beside the record, so the macros can't reach it. The
    // index in the message tells which entry failed.
    for (int k = 0; k < kKeysIntervals; ++k) {
        EXPECT_EQ(dst.intervals[k].IntervalStructH, src.intervals[k].IntervalStructH) << k;
        EXPECT_EQ(dst.intervals[k].IntervalStructM, src.intervals[k].IntervalStructM) << k;
        EXPECT_EQ(dst.intervals[k].IntervalStructS, src.intervals[k].IntervalStructS) << k;
        EXPECT_EQ(dst.intervals[k].IntervalStructIter, src.intervals[k].IntervalStructIter) << k;
    }
    EXPECT_EQ(dst.compPageLen, 530);
    // The one stamp in the file goes into both members; the counts get their texts; the radio query starts over.
    EXPECT_EQ(d.LastUpdateDate, 600000002u);
    EXPECT_EQ(d.m_LastUpdateDate2, 600000002u);
    // The load derives these texts from the counts 104 and 102; FillDistinct does not set them.
    EXPECT_EQ(d.m_SensorNumText, L"104");
    EXPECT_EQ(d.m_MaxSensorNumText, L"102");
    EXPECT_EQ(dx.m_nQueryState, 0);
    // What was read saves back to the same text.
    EXPECT_EQ(Save(dst), golden);
}

TEST_F(ConfigFileCacheKeysTest, LoadFailure_KeepsWhatWasReadAndRewritesOnlyForAMissingKey)
{
    // A line before the first section, which the normalised rewrite drops.
    auto marked = [](const std::string& text) { return "; copied by hand\r\n" + text; };
    // Each case edits one line of the golden text. The two predicates prove where reading stopped:
    // one member must already hold its source value, the other must not. They take the whole
    // logger and not just the record because one case looks at the schedule; lambdas without
    // captures convert to these plain function pointers.
    struct Case {
        const char* key;
        const char* value;        // null: the line is removed
        bool rewritten;           // the file was closed with saving
        const char* storedBefore; // a member read before the failing key, now loaded
        const char* keptAfter;    // a member read after it (or the failing one), still its old value
        bool (*stored)(const FakeLogger&);
        bool (*kept)(const FakeLogger&);
    };
    // A removed key or the non-numeric text x leads to a rewrite, while a refused value, such as
    // 201 for SensorInfoSize, 11 for Firmware or an empty LoggerLabel, leaves the file alone. The
    // pairs also fix the reading order: with IntervalStructS4 gone, M of entry 4 is already -20 -
    // 4 = -24 while Iter is still 0. With TiltCoeffB2 gone, A[2] is 3.375 but A[3] is 0, so the
    // two coefficient arrays are read alternately.
    const Case cases[] = {
        // DelayBeforeScan is read after ScanRetryPowerOff, though written before ScanRetryOptions.
        {"ScanRetryChanMax", nullptr, true, "ScanRetryOptions", "DelayBeforeScan",
         [](const FakeLogger& l) { return l.rec.ScanRetryOptions == 29; },
         [](const FakeLogger& l) { return l.rec.DelayBeforeScan == 0; }},
        {"ScanRetryOptions", "x", true, "BatteryType", "ScanRetryChanMax",
         [](const FakeLogger& l) { return l.rec.BatteryType == 27; },
         [](const FakeLogger& l) { return l.rec.ScanRetryChanMax == 0; }},
        {"SensorInfoSize", "201", false, "SCommandType", "SensorInfoSize",
         [](const FakeLogger& l) { return l.rec.SCommandType == 1; },
         [](const FakeLogger& l) { return l.rec.SensorInfoSize == 0; }},
        {"LoggerStopped", nullptr, true, "StopOnMemFull", "MemFillsStr",
         [](const FakeLogger& l) { return l.rec.StopOnMemFull == TRUE; },
         [](const FakeLogger& l) { return l.rec.MemFillsStr.IsEmpty() != FALSE; }},
        // A text getter leaves its default in the member when the key is missing.
        {"xBeeBaseSerialNumHigh", nullptr, true, "xBeeVQLinkLogAddrLow", "xBeeBaseSerialNumHigh",
         [](const FakeLogger& l) { return l.rec.m_Radio.xBeeVQLinkLogAddrLow == L"40B2C3D4"; },
         [](const FakeLogger& l) { return l.rec.m_Radio.xBeeBaseSerialNumHigh == L"00000000"; }},
        {"LoggerLabel", "", false, "rs485BiaxialSrDelay", "HeadLength",
         [](const FakeLogger& l) { return l.rec.rs485BiaxialSrDelay == 306; },
         [](const FakeLogger& l) { return l.rec.HeadLength == 0.0f; }},
        {"xBeeSyncBaseSerialNumLow", nullptr, true, "xBeeSyncBaseSerialNumHigh", "xBeeSyncedAddressesMatch",
         [](const FakeLogger& l) { return l.rec.m_Radio.xBeeSyncBaseSerialNumHigh[3] == 0x44; },
         [](const FakeLogger& l) { return l.rec.m_Radio.xBeeSyncedAddressesMatch == 0; }},
        {"Firmware", "1.1e+01", false, "SerialNumber", "Firmware",
         [](const FakeLogger& l) { return l.rec.SerialNumber == L"S-1001"; },
         [](const FakeLogger& l) { return l.rec.Firmware == 0.0f; }},
        {"IntervalStructS4", nullptr, true, "IntervalStructM4", "IntervalStructIter4",
         [](const FakeLogger& l) { return l.intervals[4].IntervalStructM == -24; },
         [](const FakeLogger& l) { return l.intervals[4].IntervalStructIter == 0u; }},
        {"TiltCoeffB2", nullptr, true, "TiltCoeffA2", "TiltCoeffA3",
         [](const FakeLogger& l) { return l.rec.TiltCoeffA[2] == 3.375f; },
         [](const FakeLogger& l) { return l.rec.TiltCoeffA[3] == 0.0f; }},
        {"VQBusNodeNumMax", nullptr, true, "ScanTimeWarning", "VQBusNodeNumMax",
         [](const FakeLogger& l) { return l.rec.ScanTimeWarning == 2002u; },
         [](const FakeLogger& l) { return l.rec.VQBusNodeNumMax == 0; }},
    };
    for (const Case& c : cases) {
        // A fresh logger for each case keeps values loaded by an earlier case from satisfying the
        // checks.
        FakeLogger into;
        const std::string text = marked(WithKey(golden, c.key, c.value));
        // If the edit had changed nothing, the case would load an intact file and say nothing
        // about the key.
        ASSERT_NE(text, marked(golden)) << c.key;
        EXPECT_FALSE(Load(into, text)) << c.key;
        const std::string after = ReadBytes(kKeysCache);
        EXPECT_EQ(after != text, c.rewritten) << c.key;
        // The marker line makes a rewrite visible by itself: it must be gone exactly when the file
        // was saved again, whatever else changed.
        EXPECT_EQ(after.find("; copied") == std::string::npos, c.rewritten) << c.key;
        // A failed load is not undone: members read before the failing key keep their new values
        // although Load returned FALSE.
        EXPECT_TRUE(c.stored(into)) << c.key << ": " << c.storedBefore;
        EXPECT_TRUE(c.kept(into)) << c.key << ": " << c.keptAfter;
    }
}
