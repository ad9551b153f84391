// CConfigFile: the settings cache file ("EEPROM" section, then the sensor sections). The "EEPROM" section is one
// table of its keys (kCacheKeys) that the writer and the reader both walk.

#include <cwchar>
#include <iterator>

#include "persist/CacheHelpers.h"
#include "persist/ConfigFile.h"
#include "persist/ConfigFileKeys.h"

using namespace persist::keys;

namespace {

// The addresses and sensor counts of the cache's "Sensor Info" header, in file order (after SensorMode).
const RecordIntKey kCacheSensorCountKeys[] = {
    {L"VQBusCurrHighestAddress", &CLoggerRecord::VQBusCurrHighestAddress},
    {L"ModBusCurrHighestAddress", &CLoggerRecord::ModBusCurrHighestAddress},
    {L"SensorNumVWT", &CLoggerRecord::SensorNumVWT},
    {L"SensorNumIPI", &CLoggerRecord::SensorNumIPI},
    {L"SensorNumLP", &CLoggerRecord::SensorNumLP},
    {L"SensorNumTilt", &CLoggerRecord::SensorNumTilt},
    {L"SensorNum420", &CLoggerRecord::SensorNum420},
    {L"SensorNumStrain", &CLoggerRecord::SensorNumStrain},
    {L"SensorNumJEX", &CLoggerRecord::SensorNumJEX},
};

// ---- The "EEPROM" section: one table of its keys that the writer and the reader walk
// ---------------------------------

// One member that a key writes and reads: of the record, of its radio record, an element of one of its arrays or a
// member of an entry of the logger's schedule table. Ints, flags (BOOL), bytes, signed bytes and 32-bit unsigned
// values are written as "%d" of their value (signed bytes sign-extended) and stored back at their width.
class CCacheField {
public:
    explicit CCacheField(int& v) : m_pInt(&v) {}
    explicit CCacheField(DWORD& v) : m_pDword(&v) {}
    explicit CCacheField(BYTE& v) : m_pByte(&v) {}
    explicit CCacheField(signed char& v) : m_pChar(&v) {}
    explicit CCacheField(float& v) : m_pFloat(&v) {}
    explicit CCacheField(double& v) : m_pDouble(&v) {}
    explicit CCacheField(CString& v) : m_pText(&v) {}
    explicit CCacheField(BYTE (&v)[4]) : m_pBytes(v) {}
    explicit CCacheField(CTime& v) : m_pTime(&v) {}

    int GetInt() const
    {
        return m_pInt     ? *m_pInt
               : m_pDword ? static_cast<int>(*m_pDword)
               : m_pByte  ? static_cast<int>(*m_pByte)
                          : static_cast<int>(*m_pChar);
    }
    void SetInt(int v) const
    {
        if (m_pInt)
            *m_pInt = v;
        else if (m_pDword)
            *m_pDword = static_cast<DWORD>(v);
        else if (m_pByte)
            *m_pByte = static_cast<BYTE>(v);
        else
            *m_pChar = static_cast<signed char>(v);
    }
    double GetReal() const { return m_pFloat ? static_cast<double>(*m_pFloat) : *m_pDouble; }
    void SetReal(double v) const
    {
        if (m_pFloat)
            *m_pFloat = static_cast<float>(v);
        else
            *m_pDouble = v;
    }
    BOOL* Flag() const { return m_pInt; }
    CString& Text() const { return *m_pText; }
    BYTE* Bytes() const { return m_pBytes; }
    CTime* Time() const { return m_pTime; }

private:
    int* m_pInt = nullptr;
    DWORD* m_pDword = nullptr;
    BYTE* m_pByte = nullptr;
    signed char* m_pChar = nullptr;
    float* m_pFloat = nullptr;
    double* m_pDouble = nullptr;
    CString* m_pText = nullptr;
    BYTE* m_pBytes = nullptr;
    CTime* m_pTime = nullptr;
};

// What the keys are written from and read into.
struct CCacheTarget {
    CLoggerRecord& rec;
    CIntervalEntry* pEntries; ///< the logger's schedule table
    int nEntries;             ///< its capacity
};

enum class CacheForm {
    Int,    // "%d"
    Real,   // exponent form with nDigits digits
    Flag,   // TRUE or FALSE
    Text,   // as it stands
    Bytes4, // four bytes in hexadecimal
    Time,   // "yyyy/mm/dd hh:mm:ss"
    Group,  // the rows of group, once for each k
};

// A key the reader does not find (or cannot read).
enum class CacheIfMissing {
    Fails,         // ends the load, and the file is rewritten
    StoresDefault, // the member takes the default
    KeepsMember,   // the member keeps what it held
};

// What the reader does with the value it found.
enum class CacheCheck {
    None,
    RangeFails,    // a value outside lo..hi refuses the file
    RangeReplaced, // a value outside lo..hi is stored as replacement
    EmptyFails,    // an empty text refuses the file
};

struct CCacheKey;

// Rows written and read count times, k = 0 .. count - 1, in that order; their keys are formatted with k.
struct CCacheKeyGroup {
    const CCacheKey* rows;
    size_t nRows;
    int (*count)(const CLoggerRecord&);
};

// One key of the section (or one group of keys), in file order.
struct CCacheKey {
    const wchar_t* key;
    CCacheField (*field)(CCacheTarget&, int k) = nullptr;
    CacheForm form = CacheForm::Int;
    int nDigits = 6;                  ///< Real: digits after the point
    double dDefault = 0.0;            ///< Int, Real, Flag: the value of a missing key
    const wchar_t* textDefault = L""; ///< Text: the value of a missing key
    CacheIfMissing ifMissing = CacheIfMissing::Fails;
    CacheCheck check = CacheCheck::None;
    int lo = 0, hi = 0;  ///< RangeFails, RangeReplaced: the values accepted as they are
    int replacement = 0; ///< RangeReplaced
    bool (*accept)(const CCacheTarget&, double v) = nullptr; ///< a further test of the value; false refuses the file
    bool round2 = false;                                     ///< Real: rounded to two decimals as read
    void (*afterRead)(CLoggerRecord&) = nullptr;             ///< what the reader sets besides the member
    const wchar_t* readAfter = nullptr;    ///< the reader takes this key after that one instead of in its place
    const CCacheKeyGroup* group = nullptr; ///< Group
};

#define CACHE_RECORD(member) [](CCacheTarget& t, int) { return CCacheField(t.rec.member); }
#define CACHE_RADIO(member) [](CCacheTarget& t, int) { return CCacheField(t.rec.m_Radio.member); }
#define CACHE_ELEMENT(array) [](CCacheTarget& t, int k) { return CCacheField(t.rec.array[k]); }
#define CACHE_ENTRY(member) [](CCacheTarget& t, int k) { return CCacheField(t.pEntries[k].member); }

bool CacheFirmwareAccepted(const CCacheTarget&, double v)
{
    return v > 0.0 && v <= 10.0;
}

// The schedule table holds 16 entries (and the logger's as many as it says): a larger count cannot be stored.
bool CacheScheduleFits(const CCacheTarget& t, double v)
{
    return v <= INTERVAL_TABLE_SIZE && t.pEntries && v <= t.nEntries;
}

void CacheCountTexts(CLoggerRecord& r)
{
    r.m_SensorNumText.Format(L"%d", r.SensorNum);
    r.m_MaxSensorNumText.Format(L"%d", r.MaxSensorNum);
}

void CacheRadioQueryAgain(CLoggerRecord& r)
{
    r.m_Radio.m_nQueryState = 0;
}

using CF = CacheForm;
using CM = CacheIfMissing;
using CC = CacheCheck;

// clang-format off
// Each entry of the schedule table: hours, minutes and seconds as signed bytes, and the repeat count.
const CCacheKey kCacheScheduleKeys[] = {
    {.key = L"IntervalStructH%d", .field = CACHE_ENTRY(IntervalStructH)},
    {.key = L"IntervalStructM%d", .field = CACHE_ENTRY(IntervalStructM)},
    {.key = L"IntervalStructS%d", .field = CACHE_ENTRY(IntervalStructS)},
    {.key = L"IntervalStructIter%d", .field = CACHE_ENTRY(IntervalStructIter)},
};
const CCacheKeyGroup kCacheSchedule = {kCacheScheduleKeys, std::size(kCacheScheduleKeys),
                                       [](const CLoggerRecord& r) { return r.IntervalNum; }};

// The tilt coefficients, A and B of each of the eight terms in turn. They scale readings: full precision.
const CCacheKey kCacheTiltKeys[] = {
    {.key = L"TiltCoeffA%d", .field = CACHE_ELEMENT(TiltCoeffA), .form = CF::Real},
    {.key = L"TiltCoeffB%d", .field = CACHE_ELEMENT(TiltCoeffB), .form = CF::Real},
};
const CCacheKeyGroup kCacheTilt = {kCacheTiltKeys, std::size(kCacheTiltKeys),
                                   [](const CLoggerRecord& r) { return static_cast<int>(std::size(r.TiltCoeffA)); }};

// The section in file order; FlashPageSizeComp, its last line, is written after the sensor sections.
const CCacheKey kCacheKeys[] = {
    {.key = L"SerialNumber", .field = CACHE_RECORD(SerialNumber), .form = CF::Text, .check = CC::EmptyFails},
    {.key = L"Firmware", .field = CACHE_RECORD(Firmware), .form = CF::Real, .nDigits = 2, .dDefault = 1.0,
     .accept = CacheFirmwareAccepted, .round2 = true},
    {.key = L"BoardRev", .field = CACHE_RECORD(BoardRev), .dDefault = 1, .check = CC::RangeReplaced, .lo = 1, .hi = 10,
     .replacement = 1},
    {.key = L"BoardRevStr", .field = CACHE_RECORD(BoardRevStr), .form = CF::Text, .check = CC::EmptyFails},
    {.key = L"SCommandType", .field = CACHE_RECORD(SCommandType), .dDefault = 2, .check = CC::RangeFails, .lo = 1, .hi = 2},
    {.key = L"SensorInfoSize", .field = CACHE_RECORD(SensorInfoSize), .check = CC::RangeFails, .lo = 1, .hi = 200},
    {.key = L"SensorsPerPage", .field = CACHE_RECORD(SensorsPerPage), .check = CC::RangeFails, .lo = 1, .hi = 10},
    {.key = L"SensorInfoPageNum", .field = CACHE_RECORD(SensorInfoPageNum), .check = CC::RangeFails, .lo = 1, .hi = 34},
    {.key = L"FlashPageNum", .field = CACHE_RECORD(FlashPageNum), .check = CC::RangeFails, .lo = 1, .hi = 10000},
    {.key = L"SensorHeaderSize", .field = CACHE_RECORD(SensorHeaderSize), .check = CC::RangeFails, .lo = 1, .hi = 10},
    {.key = L"MaxChannelNum", .field = CACHE_RECORD(MaxChannelNum), .check = CC::RangeFails, .lo = 1, .hi = 255},
    {.key = L"MaxSensorNum", .field = CACHE_RECORD(MaxSensorNum), .check = CC::RangeFails, .lo = 1, .hi = 200},
    {.key = L"MaxVWTHSensorNum", .field = CACHE_RECORD(MaxVWTHSensorNum), .check = CC::RangeFails, .lo = 1, .hi = 200},
    {.key = L"SensorNum", .field = CACHE_RECORD(SensorNum), .check = CC::RangeFails, .lo = 1, .hi = 200},
    {.key = L"SensorNumInclDebug", .field = CACHE_RECORD(SensorNumInclDebug), .check = CC::RangeFails, .lo = 1,
     .hi = 200, .afterRead = CacheCountTexts},
    // The sensor records with the filler records, which place the record ring's first page behind the sensor pages.
    // Files written before the count was kept have no such line: they load, and the member keeps what it held.
    {.key = L"SensorNUMInclNullConf", .field = CACHE_RECORD(SensorNUMInclNullConf), .ifMissing = CM::KeepsMember,
     .check = CC::RangeFails, .lo = 0, .hi = 200},
    {.key = L"ErrorCode", .field = CACHE_RECORD(ErrorCode)},
    {.key = L"ErrorCode2", .field = CACHE_RECORD(ErrorCode2)},
    {.key = L"RecordLength", .field = CACHE_RECORD(RecordLength), .check = CC::RangeFails, .lo = 1, .hi = 512},
    {.key = L"RecordsPerPage", .field = CACHE_RECORD(RecordsPerPage), .check = CC::RangeFails, .lo = 1, .hi = 255},
    {.key = L"SensorUpdateNum", .field = CACHE_RECORD(SensorUpdateNum), .check = CC::RangeFails, .lo = 1, .hi = 10000},
    {.key = L"ResetPDI", .field = CACHE_RECORD(ResetPDI)},
    {.key = L"ResetWD", .field = CACHE_RECORD(ResetWD)},
    {.key = L"ResetEXT", .field = CACHE_RECORD(ResetEXT)},
    {.key = L"ResetBO", .field = CACHE_RECORD(ResetBO)},
    {.key = L"ResetPO", .field = CACHE_RECORD(ResetPO)},
    {.key = L"ResetSW", .field = CACHE_RECORD(ResetSW)},
    {.key = L"BatteryType", .field = CACHE_RECORD(BatteryType)},
    {.key = L"DelayBeforeScan", .field = CACHE_RECORD(DelayBeforeScan), .readAfter = L"ScanRetryPowerOff"},
    {.key = L"ScanRetryOptions", .field = CACHE_RECORD(ScanRetryOptions), .dDefault = 1},
    {.key = L"ScanRetryChanMax", .field = CACHE_RECORD(ScanRetryChanMax), .dDefault = 1},
    {.key = L"ScanRetryPowerOff", .field = CACHE_RECORD(ScanRetryPowerOff), .dDefault = 10},
    {.key = L"OpenCircuitResistance", .field = CACHE_RECORD(OpenCircuitResistance), .form = CF::Real,
     .dDefault = 1937320.0},
    {.key = L"ShortCircuitResistance", .field = CACHE_RECORD(ShortCircuitResistance), .form = CF::Real,
     .dDefault = 1.5},
    {.key = L"ScalingResistance", .field = CACHE_RECORD(ScalingResistance), .form = CF::Real, .dDefault = 1.0},
    {.key = L"ThermistorReadingDelay", .field = CACHE_RECORD(ThermistorReadingDelay), .dDefault = 75},
    {.key = L"SysCal420mAmult", .field = CACHE_RECORD(SysCal420mAmult), .form = CF::Real, .dDefault = 1.0},
    {.key = L"SysCal420mAoffset", .field = CACHE_RECORD(SysCal420mAoffset), .form = CF::Real},
    {.key = L"SGtype", .field = CACHE_RECORD(SGtype), .dDefault = 4},
    {.key = L"SGgain", .field = CACHE_RECORD(SGgain), .dDefault = 1},
    {.key = L"JEXMask", .field = CACHE_RECORD(JEXMask)},
    {.key = L"LoadCellOn", .field = CACHE_RECORD(LoadCellOn)},
    {.key = L"StopOnMemFull", .field = CACHE_RECORD(StopOnMemFull), .form = CF::Flag},
    {.key = L"LoggerStopped", .field = CACHE_RECORD(LoggerStopped), .form = CF::Flag},
    {.key = L"MemFillsStr", .field = CACHE_RECORD(MemFillsStr), .form = CF::Text, .check = CC::EmptyFails},
    // The custom-unit factor scales readings: it keeps its full precision.
    {.key = L"CustomUnitsConversion", .field = CACHE_RECORD(m_CustomUnits.m_Factor), .form = CF::Real},
    {.key = L"CustomUnitsLabel", .field = CACHE_RECORD(m_CustomUnits.m_Label), .form = CF::Text,
     .check = CC::EmptyFails},
    {.key = L"TestForVWbeforeReading", .field = CACHE_RECORD(TestForVWbeforeReading),
     .ifMissing = CM::StoresDefault},
    {.key = L"RecHeaderByte8", .field = CACHE_RECORD(RecHeaderByte8), .check = CC::RangeFails, .lo = 0, .hi = 10000},
    {.key = L"xBeeAutoUpdateBaseAddr", .field = CACHE_RADIO(xBeeAutoUpdateBaseAddr)},
    {.key = L"KAVEX_capable", .field = CACHE_RECORD(KAVEX_capable), .check = CC::RangeReplaced, .lo = 1, .hi = 10},
    {.key = L"KAVEX_status", .field = CACHE_RECORD(KAVEX_status), .check = CC::RangeReplaced, .lo = 1, .hi = 10},
    {.key = L"xBeeCapable", .field = CACHE_RADIO(xBeeCapable), .check = CC::RangeFails, .lo = 1, .hi = 10,
     .afterRead = CacheRadioQueryAgain},
    {.key = L"xBeeEnabled", .field = CACHE_RADIO(xBeeEnabled), .check = CC::RangeReplaced, .lo = 1, .hi = 10},
    {.key = L"xBeeModuleDetected", .field = CACHE_RADIO(xBeeModuleDetected), .check = CC::RangeReplaced, .lo = 1,
     .hi = 10},
    {.key = L"ModuleType", .field = CACHE_RADIO(ModuleType), .dDefault = 1, .check = CC::RangeReplaced, .lo = 1,
     .hi = 400},
    {.key = L"xBeeEncryptionEnabled", .field = CACHE_RADIO(xBeeEncryptionEnabled)},
    {.key = L"xBeePowerLevel_AT", .field = CACHE_RADIO(PowerLevel)},
    {.key = L"xBeeDataID", .field = CACHE_RADIO(xBeeDataID)},
    {.key = L"xBeeTxSlot", .field = CACHE_RADIO(xBeeTxSlot)},
    {.key = L"xBeeTxSlotRetry", .field = CACHE_RADIO(xBeeTxSlotRetry)},
    {.key = L"xBeeTXRetryCount", .field = CACHE_RADIO(xBeeTXRetryCount)},
    {.key = L"xBeeSynced", .field = CACHE_RADIO(xBeeSynced)},
    {.key = L"xBeeNetworkID_AT", .field = CACHE_RADIO(NetworkID)},
    {.key = L"xBeePreambleID_AT", .field = CACHE_RADIO(PreambleID)},
    {.key = L"xBeeVQLinkLogAddrHigh", .field = CACHE_RADIO(xBeeVQLinkLogAddrHigh), .form = CF::Text,
     .textDefault = L"00000000"},
    {.key = L"xBeeVQLinkLogAddrLow", .field = CACHE_RADIO(xBeeVQLinkLogAddrLow), .form = CF::Text,
     .textDefault = L"00000000"},
    {.key = L"xBeeBaseSerialNumHigh", .field = CACHE_RADIO(xBeeBaseSerialNumHigh), .form = CF::Text,
     .textDefault = L"00000000"},
    {.key = L"xBeeBaseSerialNumLow", .field = CACHE_RADIO(xBeeBaseSerialNumLow), .form = CF::Text,
     .textDefault = L"00000000"},
    {.key = L"xBeeSyncBaseSerialNumHigh", .field = CACHE_RADIO(xBeeSyncBaseSerialNumHigh), .form = CF::Bytes4},
    {.key = L"xBeeSyncBaseSerialNumLow", .field = CACHE_RADIO(xBeeSyncBaseSerialNumLow), .form = CF::Bytes4},
    {.key = L"xBeeSyncedAddressesMatch", .field = CACHE_RADIO(xBeeSyncedAddressesMatch)},
    {.key = L"xBeeSyncedAddressesTime", .field = CACHE_RADIO(xBeeSyncedAddressesTime)},
    {.key = L"xBeeRFfreq", .field = CACHE_RADIO(xBeeRFfreq), .form = CF::Real},
    {.key = L"xBeePowerPulseOn", .field = CACHE_RADIO(xBeePowerPulseOn)},
    {.key = L"xBeePacDecodeErrCount", .field = CACHE_RADIO(xBeePacDecodeErrCount)},
    {.key = L"xBeePacketErrCount", .field = CACHE_RADIO(xBeePacketErrCount)},
    {.key = L"xBee2ndSlotRetryCount", .field = CACHE_RADIO(xBee2ndSlotRetryCount)},
    // The same key again: written, it replaces its line in place; read, it gives the same value again.
    {.key = L"xBeeTXRetryCount", .field = CACHE_RADIO(xBeeTXRetryCount)},
    {.key = L"xBeeValidEncryptionKeyDetected", .field = CACHE_RADIO(xBeeValidEncryptionKeyDetected)},
    {.key = L"xBeeInvalidKeyReadCount", .field = CACHE_RADIO(xBeeInvalidKeyReadCount)},
    {.key = L"xBeeVQLinkValidEncryptionKeyDetected", .field = CACHE_RADIO(xBeeVQLinkValidEncryptionKeyDetected)},
    {.key = L"xBeeVQLinkInvalidKeyReadCount", .field = CACHE_RADIO(xBeeVQLinkInvalidKeyReadCount)},
    {.key = L"xBeeVQLinkAwakeTime", .field = CACHE_RADIO(xBeeVQLinkAwakeTime)},
    {.key = L"xBeeVQLinkSleepTime", .field = CACHE_RADIO(xBeeVQLinkSleepTime)},
    {.key = L"xBeeVQLinkIdleAwakeTime", .field = CACHE_RADIO(xBeeVQLinkIdleAwakeTime)},
    {.key = L"xBeeVQLinkIdleSleepTime", .field = CACHE_RADIO(xBeeVQLinkIdleSleepTime)},
    {.key = L"xBeeVQLinkIdleCycleNum", .field = CACHE_RADIO(xBeeVQLinkIdleCycleNum)},
    {.key = L"xBeeVQLinkIdleRXChar", .field = CACHE_RADIO(xBeeVQLinkIdleRXChar)},
    {.key = L"xBeeVQLinkWakeRXChar", .field = CACHE_RADIO(xBeeVQLinkWakeRXChar)},
    {.key = L"xBeeVQLinkConnectNum", .field = CACHE_RADIO(xBeeVQLinkConnectNum)},
    {.key = L"xBeeRetryRetry", .field = CACHE_RADIO(xBeeRetryRetry), .dDefault = -1},
    {.key = L"rs485UniaxialSrDelay", .field = CACHE_RECORD(rs485UniaxialSrDelay), .check = CC::RangeReplaced, .lo = 1,
     .hi = 10000, .replacement = 2500},
    {.key = L"rs485BiaxialSrDelay", .field = CACHE_RECORD(rs485BiaxialSrDelay), .check = CC::RangeReplaced, .lo = 1,
     .hi = 10000, .replacement = 2500},
    {.key = L"LoggerLabel", .field = CACHE_RECORD(LoggerLabel), .form = CF::Text, .check = CC::EmptyFails},
    {.key = L"HeadLength", .field = CACHE_RECORD(HeadLength), .form = CF::Real, .ifMissing = CM::StoresDefault},
    {.key = L"ModBusNodesPresent", .field = CACHE_RECORD(ModBusNodesPresent), .form = CF::Flag,
     .ifMissing = CM::StoresDefault},
    // Both stamps go under one key; the second (address 833) is the one the file keeps, and both members read it.
    {.key = L"LastUpdateDate", .field = CACHE_RECORD(LastUpdateDate)},
    {.key = L"LastUpdateDate", .field = CACHE_RECORD(m_LastUpdateDate2)},
    {.key = L"CalConfigAdvanced", .field = CACHE_RECORD(CalConfigAdvanced)},
    {.key = L"SensorMode", .field = CACHE_RECORD(SensorMode), .check = CC::RangeFails, .lo = 1, .hi = 10000},
    {.key = L"IntervalNum", .field = CACHE_RECORD(IntervalNum), .check = CC::RangeFails, .lo = 1, .hi = 10000,
     .accept = CacheScheduleFits},
    {.key = L"IntervalNumMulti", .field = CACHE_RECORD(IntervalNumMulti), .check = CC::RangeFails, .lo = 1,
     .hi = 10000},
    {.key = L"IntervalStruct", .form = CF::Group, .group = &kCacheSchedule},
    {.key = L"TimeStart", .field = CACHE_RECORD(TimeStart), .form = CF::Time},
    // Tilt volts per step scale readings: full precision.
    {.key = L"TiltBitsToVolts", .field = CACHE_RECORD(TiltBitsToVolts), .form = CF::Real},
    {.key = L"TiltSensorTypeA", .field = CACHE_RECORD(TiltSensorTypeA)},
    {.key = L"TiltSensorTypeB", .field = CACHE_RECORD(TiltSensorTypeB)},
    {.key = L"TiltCoeff", .form = CF::Group, .group = &kCacheTilt},
    {.key = L"LoggerModel", .field = CACHE_RECORD(LoggerModel), .form = CF::Text, .check = CC::EmptyFails},
    {.key = L"ScanTimeMin", .field = CACHE_RECORD(ScanTimeMin)},
    {.key = L"ScanTimeWarning", .field = CACHE_RECORD(ScanTimeWarning)},
    {.key = L"VQBusNodeNumMax", .field = CACHE_RECORD(VQBusNodeNumMax)},
};
// clang-format on

#undef CACHE_RECORD
#undef CACHE_RADIO
#undef CACHE_ELEMENT
#undef CACHE_ENTRY

// The time a missing or unreadable TimeStart gives (the getter then fails).
const CTime& CacheTimeDefault()
{
    static const CTime t(2000, 1, 1, 0, 0, 0, -1);
    return t;
}

CString CacheKeyName(const CCacheKey& row, int k)
{
    if (k < 0)
        return CString(row.key);
    CString name;
    name.Format(row.key, k);
    return name;
}

// Writes the rows in their order; FALSE at the first that cannot be set (the rest are not written).
BOOL WriteCacheKeys(CIniFile& ini, const CString& sec, CCacheTarget& t, const CCacheKey* rows, size_t nRows, int k = -1)
{
    for (size_t i = 0; i < nRows; ++i) {
        const CCacheKey& row = rows[i];
        if (row.form == CacheForm::Group) {
            const int n = row.group->count(t.rec);
            for (int j = 0; j < n; ++j)
                if (!WriteCacheKeys(ini, sec, t, row.group->rows, row.group->nRows, j))
                    return FALSE;
            continue;
        }
        const CString key = CacheKeyName(row, k);
        const CCacheField f = row.field(t, k);
        BOOL ok = FALSE;
        switch (row.form) {
        case CacheForm::Int:
            ok = ini.SetInt(sec, key, f.GetInt());
            break;
        case CacheForm::Real:
            ok = ini.SetDouble(sec, key, f.GetReal(), row.nDigits);
            break;
        case CacheForm::Flag:
            ok = ini.SetBool(sec, key, *f.Flag());
            break;
        case CacheForm::Text:
            ok = ini.SetString(sec, key, f.Text());
            break;
        case CacheForm::Bytes4:
            ok = ini.SetBytes(sec, key, f.Bytes(), 4);
            break;
        case CacheForm::Time:
            ok = ini.SetDateTime(sec, key, *f.Time());
            break;
        case CacheForm::Group:
            break;
        }
        if (!ok)
            return FALSE;
    }
    return TRUE;
}

enum class CacheRead {
    Stored,  // the member holds the value (or what the row says for a missing key)
    Missing, // a key missing or unreadable: the load ends and the file is rewritten
    Refused, // a value the row does not accept: the load ends at once
};

// Reads one key into its member. Texts, flags, bytes and the time go straight into the member, so that a missing
// key leaves the getter's default there; numbers are stored only once accepted.
CacheRead ReadCacheKey(CIniFile& ini, const CString& sec, CCacheTarget& t, const CCacheKey& row, int k)
{
    const CString key = CacheKeyName(row, k);
    const CCacheField f = row.field(t, k);
    BOOL found = FALSE;
    double value = 0.0;
    switch (row.form) {
    case CacheForm::Int: {
        int v = 0;
        found = ini.GetInt(sec, key, &v, static_cast<int>(row.dDefault));
        value = v;
        break;
    }
    case CacheForm::Real:
        found = ini.GetDouble(sec, key, &value, row.dDefault);
        break;
    case CacheForm::Flag:
        found = ini.GetBool(sec, key, f.Flag(), static_cast<BOOL>(row.dDefault));
        break;
    case CacheForm::Text:
        found = ini.GetString(sec, key, f.Text(), CString(row.textDefault));
        break;
    case CacheForm::Bytes4:
        found = ini.GetBytes(sec, key, f.Bytes(), 4);
        break;
    case CacheForm::Time:
        found = ini.GetDateTime(sec, key, f.Time(), CacheTimeDefault());
        break;
    case CacheForm::Group:
        return CacheRead::Stored;
    }
    if (!found) {
        if (row.ifMissing == CacheIfMissing::Fails)
            return CacheRead::Missing;
        if (row.ifMissing == CacheIfMissing::KeepsMember)
            return CacheRead::Stored;
        // StoresDefault: the getter gave the default.
    } else {
        const bool inRange = value >= row.lo && value <= row.hi;
        if (row.check == CacheCheck::RangeFails && !inRange)
            return CacheRead::Refused;
        if (row.accept && !row.accept(t, value))
            return CacheRead::Refused;
        if (row.check == CacheCheck::RangeReplaced && !inRange)
            value = row.replacement;
        if (row.check == CacheCheck::EmptyFails && f.Text().IsEmpty())
            return CacheRead::Refused;
    }
    if (row.form == CacheForm::Int)
        f.SetInt(static_cast<int>(value));
    else if (row.form == CacheForm::Real)
        f.SetReal(row.round2 ? persist::RoundTo2Decimals(value) : value);
    if (row.afterRead)
        row.afterRead(t.rec);
    return CacheRead::Stored;
}

// Reads the rows in their order, a row with readAfter right after the row it names; stops at the first key that is
// not stored.
CacheRead ReadCacheKeys(CIniFile& ini, const CString& sec, CCacheTarget& t, const CCacheKey* rows, size_t nRows,
                        int k = -1)
{
    for (size_t i = 0; i < nRows; ++i) {
        const CCacheKey& row = rows[i];
        if (row.readAfter)
            continue;
        CacheRead r = CacheRead::Stored;
        if (row.form == CacheForm::Group) {
            const int n = row.group->count(t.rec);
            for (int j = 0; j < n && r == CacheRead::Stored; ++j)
                r = ReadCacheKeys(ini, sec, t, row.group->rows, row.group->nRows, j);
        } else {
            r = ReadCacheKey(ini, sec, t, row, k);
        }
        for (size_t j = 0; j < nRows && r == CacheRead::Stored; ++j)
            if (rows[j].readAfter && std::wcscmp(rows[j].readAfter, row.key) == 0)
                r = ReadCacheKey(ini, sec, t, rows[j], k);
        if (r != CacheRead::Stored)
            return r;
    }
    return CacheRead::Stored;
}

} // namespace

BOOL CConfigFile::SaveSettingsCache(CLoggerRecord* pRecord)
{
    // The schedule table holds 16 entries: a larger count cannot be written from it.
    const bool bArgsOk =
        pRecord && pRecord->IntervalNum <= INTERVAL_TABLE_SIZE &&
        (pRecord->IntervalNum <= 0 || (m_View.pReadIntervals && pRecord->IntervalNum <= m_View.nReadIntervals));
    if (!OpenIfArgs(m_strPath, TRUE, FALSE, bArgsOk))
        return FALSE;
    CCacheTarget t{*pRecord, m_View.pReadIntervals, m_View.nReadIntervals};
    const CString sec = kEeprom;
    if (!WriteCacheKeys(*this, sec, t, kCacheKeys, std::size(kCacheKeys)) || !SaveCacheSensors() ||
        !SetInt(sec, L"FlashPageSizeComp", CompPageLen())) {
        Close(FALSE);
        return FALSE;
    }
    return Close(TRUE);
}

BOOL CConfigFile::LoadSettingsCache(CLoggerRecord* pRecord)
{
    if (!OpenIfArgs(m_strPath, FALSE, TRUE, pRecord != nullptr))
        return FALSE;
    CCacheTarget t{*pRecord, m_View.pReadIntervals, m_View.nReadIntervals};
    const CString sec = kEeprom;

    // A key missing or unreadable ends the load (the file is closed, rewritten in the normalised form). A value out
    // of its range ends it at once; the object closes the file at its next open or its end.
    auto failMissing = [&]() {
        Close(TRUE);
        return FALSE;
    };
    switch (ReadCacheKeys(*this, sec, t, kCacheKeys, std::size(kCacheKeys))) {
    case CacheRead::Stored:
        break;
    case CacheRead::Missing:
        return failMissing();
    case CacheRead::Refused:
        return FALSE;
    }

    // The sensor lists are rebuilt from the file.
    m_View.currentSensors.Clear();
    m_View.desiredSensors.Clear();
    m_View.currentBusSensors.Clear();
    m_View.desiredBusSensors.Clear();
    if (m_View.pBusNodeSerials)
        m_View.pBusNodeSerials->RemoveAll();
    if (m_View.pModbusNodeAddresses)
        m_View.pModbusNodeAddresses->RemoveAll();
    if (CLoggerRecord* cur = m_View.pCurrentRecord) {
        cur->m_NodeArgument = 0;
        cur->m_ModbusNodeCount = 0;
        cur->m_BusNodeCount = 0;
        cur->VQBusCurrHighestAddress = 0;
        cur->m_NodeCursor = 0;
    }
    if (!LoadCacheSensors())
        return failMissing();

    int v = 0;
    if (!GetInt(sec, L"FlashPageSizeComp", &v, 512))
        return failMissing();
    SetCompPageLen(v);
    Close(TRUE); // the rewrite in normalised form; the load has succeeded whatever it gives
    return TRUE;
}

// ---- Sensor sections of the cache
// -------------------------------------------------------------------------------------

BOOL CConfigFile::SaveCacheSensors()
{
    CLoggerRecord* cur = m_View.pCurrentRecord;
    if (!cur)
        return FALSE;
    const CString hdr = kCacheSensorHeader;
    BOOL ok = TRUE;
    ok = ok && SetInt(hdr, L"SensorMode", static_cast<int>(cur->SensorMode));
    ok = ok && SetRecordInts(*this, hdr, *cur, kCacheSensorCountKeys);
    ok = ok && SetInt(hdr, L"FlashPageSizeComp", CompPageLen());
    if (!ok)
        return FALSE;
    WriteSensorList(m_View.currentSensors, 0, KeysTo57);
    WriteSensorList(m_View.currentBusSensors, m_View.currentSensors.GetSize(), KeysTo59);
    return TRUE;
}

BOOL CConfigFile::LoadCacheSensors()
{
    CLoggerRecord* cur = m_View.pCurrentRecord;
    if (!cur)
        return FALSE;
    const CString hdr = kCacheSensorHeader;
    int v = 0;
    GetInt(hdr, L"SensorMode", &v, 1);
    cur->SensorMode = static_cast<signed char>(v);
    GetRecordInts(*this, hdr, *cur, kCacheSensorCountKeys);
    GetInt(hdr, L"FlashPageSizeComp", &v, 0);
    SetCompPageLen(v);

    // The counts come from the file: each must be sane before they size a loop.
    const int counts[7] = {cur->SensorNumVWT, cur->SensorNumIPI,    cur->SensorNumLP, cur->SensorNumTilt,
                           cur->SensorNum420, cur->SensorNumStrain, cur->SensorNumJEX};
    long long total = 0;
    for (int c : counts) {
        if (c < 0 || c > kMaxFileRecords)
            return FALSE;
        total += c;
    }
    if (total > kMaxFileRecords)
        return FALSE;

    for (int n = 0; n < static_cast<int>(total); ++n) {
        CSensorRecord* r = ReadNewSensor(n, KeysTo59, true);

        auto addBoth = [&](CSensorListRef& asRead, CSensorListRef& desired) -> bool {
            if (asRead.IsNull()) {
                delete r;
                return false;
            }
            asRead.Add(r);
            CSensorRecord* copy = new CSensorRecord();
            *copy = *r;
            if (desired.IsNull())
                delete copy;
            else
                desired.Add(copy);
            return true;
        };
        auto addNode = [&](const CString& text, CStringArray* pTexts) {
            // A node beyond the node table's capacity joins the lists but is not indexed.
            if (m_View.pBusNodeIndex && cur->m_BusNodeCount >= 0 && cur->m_BusNodeCount < m_View.nBusNodeIndex) {
                m_View.pBusNodeIndex[cur->m_BusNodeCount] = m_View.currentBusSensors.GetSize() - 1;
                cur->m_BusNodeCount++;
                cur->m_ModbusNodeCount++;
                if (pTexts)
                    pTexts->Add(text);
            }
        };
        CString text;
        switch (r->SensorType) {
        case 1:
        case 2:
        case 4:
        case 7:
        case 10:
        case 11:
        case 15:
        case 24:
            addBoth(m_View.currentSensors, m_View.desiredSensors);
            break;
        case 13:
        case 14:
        case 19:
            addBoth(m_View.currentBusSensors, m_View.desiredBusSensors);
            break;
        case 12:
        case 17:
        case 18:
            text.Format(L"%d", r->SensorSerial);
            if (addBoth(m_View.currentBusSensors, m_View.desiredBusSensors))
                addNode(text, m_View.pBusNodeSerials);
            break;
        case 20:
            text.Format(L"%d", static_cast<int>(r->ModBusAddress));
            if (addBoth(m_View.currentBusSensors, m_View.desiredBusSensors))
                addNode(text, m_View.pModbusNodeAddresses);
            break;
        default:
            delete r; // a kind no list takes (0: a section that was missing)
            break;
        }
    }
    return TRUE;
}
