// CConfigFile: the settings cache file ("EEPROM" section, then the sensor sections).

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

} // namespace

BOOL CConfigFile::SaveSettingsCache(CLoggerRecord* pRecord)
{
    // The schedule table holds 16 entries: a larger count cannot be written from it.
    const bool bArgsOk =
        pRecord && pRecord->IntervalNum <= INTERVAL_TABLE_SIZE &&
        (pRecord->IntervalNum <= 0 || (m_View.pReadIntervals && pRecord->IntervalNum <= m_View.nReadIntervals));
    if (!OpenIfArgs(m_strPath, TRUE, FALSE, bArgsOk))
        return FALSE;
    CLoggerRecord& r = *pRecord;
    CRadioNetworkRecord& x = r.m_Radio;
    const CString sec = kEeprom;
    BOOL ok = TRUE;
    auto i = [&](const wchar_t* key, int v) { ok = ok && SetInt(sec, key, v); };
    auto e = [&](const wchar_t* key, double v, int digits = 6) { ok = ok && SetDouble(sec, key, v, digits); };
    auto t = [&](const wchar_t* key, const CString& v) { ok = ok && SetString(sec, key, v); };
    auto b = [&](const wchar_t* key, BOOL v) { ok = ok && SetBool(sec, key, v); };

    t(L"SerialNumber", r.SerialNumber);
    e(L"Firmware", r.Firmware, 2);
    i(L"BoardRev", r.BoardRev);
    t(L"BoardRevStr", r.BoardRevStr);
    i(L"SCommandType", r.SCommandType);
    i(L"SensorInfoSize", r.SensorInfoSize);
    i(L"SensorsPerPage", r.SensorsPerPage);
    i(L"SensorInfoPageNum", r.SensorInfoPageNum);
    i(L"FlashPageNum", r.FlashPageNum);
    i(L"SensorHeaderSize", r.SensorHeaderSize);
    i(L"MaxChannelNum", r.MaxChannelNum);
    i(L"MaxSensorNum", r.MaxSensorNum);
    i(L"MaxVWTHSensorNum", r.MaxVWTHSensorNum);
    i(L"SensorNum", r.SensorNum);
    i(L"SensorNumInclDebug", r.SensorNumInclDebug);
    i(L"SensorNUMInclNullConf", r.SensorNUMInclNullConf);
    i(L"ErrorCode", static_cast<int>(r.ErrorCode));
    i(L"ErrorCode2", static_cast<int>(r.ErrorCode2));
    i(L"RecordLength", r.RecordLength);
    i(L"RecordsPerPage", r.RecordsPerPage);
    i(L"SensorUpdateNum", r.SensorUpdateNum);
    i(L"ResetPDI", r.ResetPDI);
    i(L"ResetWD", r.ResetWD);
    i(L"ResetEXT", r.ResetEXT);
    i(L"ResetBO", r.ResetBO);
    i(L"ResetPO", r.ResetPO);
    i(L"ResetSW", r.ResetSW);
    i(L"BatteryType", r.BatteryType);
    i(L"DelayBeforeScan", r.DelayBeforeScan);
    i(L"ScanRetryOptions", r.ScanRetryOptions);
    i(L"ScanRetryChanMax", r.ScanRetryChanMax);
    i(L"ScanRetryPowerOff", r.ScanRetryPowerOff);
    e(L"OpenCircuitResistance", r.OpenCircuitResistance);
    e(L"ShortCircuitResistance", r.ShortCircuitResistance);
    e(L"ScalingResistance", r.ScalingResistance);
    i(L"ThermistorReadingDelay", r.ThermistorReadingDelay);
    e(L"SysCal420mAmult", r.SysCal420mAmult);
    e(L"SysCal420mAoffset", r.SysCal420mAoffset);
    i(L"SGtype", r.SGtype);
    i(L"SGgain", r.SGgain);
    i(L"JEXMask", static_cast<int>(r.JEXMask));
    i(L"LoadCellOn", r.LoadCellOn);
    b(L"StopOnMemFull", r.StopOnMemFull);
    b(L"LoggerStopped", r.LoggerStopped);
    t(L"MemFillsStr", r.MemFillsStr);
    e(L"CustomUnitsConversion", r.m_CustomUnits.m_Factor);
    t(L"CustomUnitsLabel", r.m_CustomUnits.m_Label);
    i(L"TestForVWbeforeReading", r.TestForVWbeforeReading);
    i(L"RecHeaderByte8", r.RecHeaderByte8);
    i(L"xBeeAutoUpdateBaseAddr", x.xBeeAutoUpdateBaseAddr);
    i(L"KAVEX_capable", r.KAVEX_capable);
    i(L"KAVEX_status", r.KAVEX_status);
    i(L"xBeeCapable", x.xBeeCapable);
    i(L"xBeeEnabled", x.xBeeEnabled);
    i(L"xBeeModuleDetected", x.xBeeModuleDetected);
    i(L"ModuleType", x.ModuleType);
    i(L"xBeeEncryptionEnabled", x.xBeeEncryptionEnabled);
    i(L"xBeePowerLevel_AT", x.PowerLevel);
    i(L"xBeeDataID", x.xBeeDataID);
    i(L"xBeeTxSlot", x.xBeeTxSlot);
    i(L"xBeeTxSlotRetry", x.xBeeTxSlotRetry);
    i(L"xBeeTXRetryCount", x.xBeeTXRetryCount);
    i(L"xBeeSynced", x.xBeeSynced);
    i(L"xBeeNetworkID_AT", x.NetworkID);
    i(L"xBeePreambleID_AT", x.PreambleID);
    t(L"xBeeVQLinkLogAddrHigh", x.xBeeVQLinkLogAddrHigh);
    t(L"xBeeVQLinkLogAddrLow", x.xBeeVQLinkLogAddrLow);
    t(L"xBeeBaseSerialNumHigh", x.xBeeBaseSerialNumHigh);
    t(L"xBeeBaseSerialNumLow", x.xBeeBaseSerialNumLow);
    ok = ok && SetBytes(sec, L"xBeeSyncBaseSerialNumHigh", x.xBeeSyncBaseSerialNumHigh, 4);
    ok = ok && SetBytes(sec, L"xBeeSyncBaseSerialNumLow", x.xBeeSyncBaseSerialNumLow, 4);
    i(L"xBeeSyncedAddressesMatch", x.xBeeSyncedAddressesMatch);
    i(L"xBeeSyncedAddressesTime", x.xBeeSyncedAddressesTime);
    e(L"xBeeRFfreq", x.xBeeRFfreq);
    i(L"xBeePowerPulseOn", x.xBeePowerPulseOn);
    i(L"xBeePacDecodeErrCount", x.xBeePacDecodeErrCount);
    i(L"xBeePacketErrCount", x.xBeePacketErrCount);
    i(L"xBee2ndSlotRetryCount", x.xBee2ndSlotRetryCount);
    i(L"xBeeTXRetryCount", x.xBeeTXRetryCount); // the same key again: replaces its line in place
    i(L"xBeeValidEncryptionKeyDetected", x.xBeeValidEncryptionKeyDetected);
    i(L"xBeeInvalidKeyReadCount", x.xBeeInvalidKeyReadCount);
    i(L"xBeeVQLinkValidEncryptionKeyDetected", x.xBeeVQLinkValidEncryptionKeyDetected);
    i(L"xBeeVQLinkInvalidKeyReadCount", x.xBeeVQLinkInvalidKeyReadCount);
    i(L"xBeeVQLinkAwakeTime", x.xBeeVQLinkAwakeTime);
    i(L"xBeeVQLinkSleepTime", x.xBeeVQLinkSleepTime);
    i(L"xBeeVQLinkIdleAwakeTime", x.xBeeVQLinkIdleAwakeTime);
    i(L"xBeeVQLinkIdleSleepTime", x.xBeeVQLinkIdleSleepTime);
    i(L"xBeeVQLinkIdleCycleNum", x.xBeeVQLinkIdleCycleNum);
    i(L"xBeeVQLinkIdleRXChar", x.xBeeVQLinkIdleRXChar);
    i(L"xBeeVQLinkWakeRXChar", x.xBeeVQLinkWakeRXChar);
    i(L"xBeeVQLinkConnectNum", x.xBeeVQLinkConnectNum);
    i(L"xBeeRetryRetry", x.xBeeRetryRetry);
    i(L"rs485UniaxialSrDelay", r.rs485UniaxialSrDelay);
    i(L"rs485BiaxialSrDelay", r.rs485BiaxialSrDelay);
    t(L"LoggerLabel", r.LoggerLabel);
    e(L"HeadLength", r.HeadLength);
    b(L"ModBusNodesPresent", r.ModBusNodesPresent);
    // Both stamps go under one key; the second (address 833) is the one the file keeps.
    i(L"LastUpdateDate", static_cast<int>(r.LastUpdateDate));
    i(L"LastUpdateDate", static_cast<int>(r.m_LastUpdateDate2));
    i(L"CalConfigAdvanced", r.CalConfigAdvanced);
    i(L"SensorMode", r.SensorMode);
    i(L"IntervalNum", r.IntervalNum);
    i(L"IntervalNumMulti", r.IntervalNumMulti);
    for (int k = 0; k < r.IntervalNum; ++k) {
        const CIntervalEntry& en = m_View.pReadIntervals[k];
        CString key;
        key.Format(L"IntervalStructH%d", k);
        i(key, en.IntervalStructH);
        key.Format(L"IntervalStructM%d", k);
        i(key, en.IntervalStructM);
        key.Format(L"IntervalStructS%d", k);
        i(key, en.IntervalStructS);
        key.Format(L"IntervalStructIter%d", k);
        i(key, static_cast<int>(en.IntervalStructIter));
    }
    ok = ok && SetDateTime(sec, L"TimeStart", r.TimeStart);
    e(L"TiltBitsToVolts", r.TiltBitsToVolts);
    i(L"TiltSensorTypeA", r.TiltSensorTypeA);
    i(L"TiltSensorTypeB", r.TiltSensorTypeB);
    for (int k = 0; k < 8; ++k) {
        CString key;
        key.Format(L"TiltCoeffA%d", k);
        e(key, r.TiltCoeffA[k]);
        key.Format(L"TiltCoeffB%d", k);
        e(key, r.TiltCoeffB[k]);
    }
    t(L"LoggerModel", r.LoggerModel);
    i(L"ScanTimeMin", static_cast<int>(r.ScanTimeMin));
    i(L"ScanTimeWarning", static_cast<int>(r.ScanTimeWarning));
    i(L"VQBusNodeNumMax", r.VQBusNodeNumMax);

    if (!ok || !SaveCacheSensors()) {
        Close(FALSE);
        return FALSE;
    }
    i(L"FlashPageSizeComp", CompPageLen());
    if (!ok) {
        Close(FALSE);
        return FALSE;
    }
    return Close(TRUE);
}

BOOL CConfigFile::LoadSettingsCache(CLoggerRecord* pRecord)
{
    if (!OpenIfArgs(m_strPath, FALSE, TRUE, pRecord != nullptr))
        return FALSE;
    CLoggerRecord& r = *pRecord;
    CRadioNetworkRecord& x = r.m_Radio;
    const CString sec = kEeprom;

    // A key missing or unreadable ends the load (the file is closed, rewritten in the normalised form). A value out
    // of its range ends it at once; the object closes the file at its next open or its end.
    BOOL missing = FALSE;
    int v = 0;
    double d = 0.0;
    auto geti = [&](const wchar_t* key, int def) -> bool {
        if (!GetInt(sec, key, &v, def))
            missing = TRUE;
        return !missing;
    };
    auto getd = [&](const wchar_t* key, double def) -> bool {
        if (!GetDouble(sec, key, &d, def))
            missing = TRUE;
        return !missing;
    };
    auto gett = [&](const wchar_t* key, CString& out, const wchar_t* def) -> bool {
        if (!GetString(sec, key, out, CString(def)))
            missing = TRUE;
        return !missing;
    };
    auto failMissing = [&]() {
        Close(TRUE);
        return FALSE;
    };
    auto inRange = [](int value, int lo, int hi) { return value >= lo && value <= hi; };
    // Reads an int key that must lie in lo..hi.
#define CACHE_INT_RANGE(key, def, lo, hi, member)                                                                      \
    do {                                                                                                               \
        if (!geti(key, def))                                                                                           \
            return failMissing();                                                                                      \
        if (!inRange(v, lo, hi))                                                                                       \
            return FALSE;                                                                                              \
        member = v;                                                                                                    \
    } while (0)
#define CACHE_INT(key, def, member, type)                                                                              \
    do {                                                                                                               \
        if (!geti(key, def))                                                                                           \
            return failMissing();                                                                                      \
        member = static_cast<type>(v);                                                                                 \
    } while (0)
#define CACHE_TEXT_REQUIRED(key, member)                                                                               \
    do {                                                                                                               \
        if (!gett(key, member, L""))                                                                                   \
            return failMissing();                                                                                      \
        if (member.IsEmpty())                                                                                          \
            return FALSE;                                                                                              \
    } while (0)
#define CACHE_DOUBLE(key, def, member, type)                                                                           \
    do {                                                                                                               \
        if (!getd(key, def))                                                                                           \
            return failMissing();                                                                                      \
        member = static_cast<type>(d);                                                                                 \
    } while (0)

    CACHE_TEXT_REQUIRED(L"SerialNumber", r.SerialNumber);
    if (!getd(L"Firmware", 1.0))
        return failMissing();
    if (!(d > 0.0 && d <= 10.0))
        return FALSE;
    r.Firmware = static_cast<float>(persist::RoundTo2Decimals(d));
    CACHE_INT(L"BoardRev", 1, r.BoardRev, int);
    if (!inRange(r.BoardRev, 1, 10))
        r.BoardRev = 1;
    CACHE_TEXT_REQUIRED(L"BoardRevStr", r.BoardRevStr);
    CACHE_INT_RANGE(L"SCommandType", 2, 1, 2, r.SCommandType);
    CACHE_INT_RANGE(L"SensorInfoSize", 0, 1, 200, r.SensorInfoSize);
    CACHE_INT_RANGE(L"SensorsPerPage", 0, 1, 10, r.SensorsPerPage);
    CACHE_INT_RANGE(L"SensorInfoPageNum", 0, 1, 34, r.SensorInfoPageNum);
    CACHE_INT_RANGE(L"FlashPageNum", 0, 1, 10000, r.FlashPageNum);
    CACHE_INT_RANGE(L"SensorHeaderSize", 0, 1, 10, r.SensorHeaderSize);
    CACHE_INT_RANGE(L"MaxChannelNum", 0, 1, 255, r.MaxChannelNum);
    CACHE_INT_RANGE(L"MaxSensorNum", 0, 1, 200, r.MaxSensorNum);
    CACHE_INT_RANGE(L"MaxVWTHSensorNum", 0, 1, 200, r.MaxVWTHSensorNum);
    CACHE_INT_RANGE(L"SensorNum", 0, 1, 200, r.SensorNum);
    CACHE_INT_RANGE(L"SensorNumInclDebug", 0, 1, 200, r.SensorNumInclDebug);
    r.m_SensorNumText.Format(L"%d", r.SensorNum);
    r.m_MaxSensorNumText.Format(L"%d", r.MaxSensorNum);
    // The sensor records with the filler records, which place the record ring's first page behind the sensor pages.
    // Files written before the count was kept have no such line: they load, and the member keeps what it held.
    if (GetInt(sec, L"SensorNUMInclNullConf", &v, 0)) {
        if (!inRange(v, 0, 200))
            return FALSE;
        r.SensorNUMInclNullConf = v;
    }
    CACHE_INT(L"ErrorCode", 0, r.ErrorCode, DWORD);
    CACHE_INT(L"ErrorCode2", 0, r.ErrorCode2, DWORD);
    CACHE_INT_RANGE(L"RecordLength", 0, 1, 512, r.RecordLength);
    CACHE_INT_RANGE(L"RecordsPerPage", 0, 1, 255, r.RecordsPerPage);
    CACHE_INT_RANGE(L"SensorUpdateNum", 0, 1, 10000, r.SensorUpdateNum);
    CACHE_INT(L"ResetPDI", 0, r.ResetPDI, BYTE);
    CACHE_INT(L"ResetWD", 0, r.ResetWD, BYTE);
    CACHE_INT(L"ResetEXT", 0, r.ResetEXT, BYTE);
    CACHE_INT(L"ResetBO", 0, r.ResetBO, BYTE);
    CACHE_INT(L"ResetPO", 0, r.ResetPO, BYTE);
    CACHE_INT(L"ResetSW", 0, r.ResetSW, BYTE);
    CACHE_INT(L"BatteryType", 0, r.BatteryType, BYTE);
    CACHE_INT(L"ScanRetryOptions", 1, r.ScanRetryOptions, BYTE);
    CACHE_INT(L"ScanRetryChanMax", 1, r.ScanRetryChanMax, BYTE);
    CACHE_INT(L"ScanRetryPowerOff", 10, r.ScanRetryPowerOff, BYTE);
    CACHE_INT(L"DelayBeforeScan", 0, r.DelayBeforeScan, BYTE);
    CACHE_DOUBLE(L"OpenCircuitResistance", 1937320.0, r.OpenCircuitResistance, double);
    CACHE_DOUBLE(L"ShortCircuitResistance", 1.5, r.ShortCircuitResistance, double);
    CACHE_DOUBLE(L"ScalingResistance", 1.0, r.ScalingResistance, double);
    CACHE_INT(L"ThermistorReadingDelay", 75, r.ThermistorReadingDelay, BYTE);
    CACHE_DOUBLE(L"SysCal420mAmult", 1.0, r.SysCal420mAmult, float);
    CACHE_DOUBLE(L"SysCal420mAoffset", 0.0, r.SysCal420mAoffset, float);
    CACHE_INT(L"SGtype", 4, r.SGtype, BYTE);
    CACHE_INT(L"SGgain", 1, r.SGgain, BYTE);
    CACHE_INT(L"JEXMask", 0, r.JEXMask, DWORD);
    CACHE_INT(L"LoadCellOn", 0, r.LoadCellOn, BYTE);
    if (!GetBool(sec, L"StopOnMemFull", &r.StopOnMemFull, FALSE))
        return failMissing();
    if (!GetBool(sec, L"LoggerStopped", &r.LoggerStopped, FALSE))
        return failMissing();
    CACHE_TEXT_REQUIRED(L"MemFillsStr", r.MemFillsStr);
    // The custom-unit factor scales readings: it keeps its full precision.
    CACHE_DOUBLE(L"CustomUnitsConversion", 0.0, r.m_CustomUnits.m_Factor, float);
    CACHE_TEXT_REQUIRED(L"CustomUnitsLabel", r.m_CustomUnits.m_Label);
    GetInt(sec, L"TestForVWbeforeReading", &v, 0); // optional
    r.TestForVWbeforeReading = static_cast<BYTE>(v);
    CACHE_INT_RANGE(L"RecHeaderByte8", 0, 0, 10000, v);
    r.RecHeaderByte8 = static_cast<BYTE>(v);
    CACHE_INT(L"xBeeAutoUpdateBaseAddr", 0, x.xBeeAutoUpdateBaseAddr, BYTE);
    CACHE_INT(L"KAVEX_capable", 0, r.KAVEX_capable, BYTE);
    if (!inRange(v, 1, 10))
        r.KAVEX_capable = 0;
    CACHE_INT(L"KAVEX_status", 0, r.KAVEX_status, BYTE);
    if (!inRange(v, 1, 10))
        r.KAVEX_status = 0;
    CACHE_INT_RANGE(L"xBeeCapable", 0, 1, 10, v);
    x.xBeeCapable = static_cast<BYTE>(v);
    x.m_nQueryState = 0;
    CACHE_INT(L"xBeeEnabled", 0, x.xBeeEnabled, BYTE);
    if (!inRange(v, 1, 10))
        x.xBeeEnabled = 0;
    CACHE_INT(L"xBeeModuleDetected", 0, x.xBeeModuleDetected, BYTE);
    if (!inRange(v, 1, 10))
        x.xBeeModuleDetected = 0;
    CACHE_INT(L"ModuleType", 1, x.ModuleType, BYTE);
    if (!inRange(v, 1, 400))
        x.ModuleType = 0;
    CACHE_INT(L"xBeeEncryptionEnabled", 0, x.xBeeEncryptionEnabled, BYTE);
    CACHE_INT(L"xBeePowerLevel_AT", 0, x.PowerLevel, BYTE);
    CACHE_INT(L"xBeeDataID", 0, x.xBeeDataID, int);
    CACHE_INT(L"xBeeTxSlot", 0, x.xBeeTxSlot, int);
    CACHE_INT(L"xBeeTxSlotRetry", 0, x.xBeeTxSlotRetry, int);
    CACHE_INT(L"xBeeTXRetryCount", 0, x.xBeeTXRetryCount, int);
    CACHE_INT(L"xBeeSynced", 0, x.xBeeSynced, BYTE);
    CACHE_INT(L"xBeeNetworkID_AT", 0, x.NetworkID, int);
    CACHE_INT(L"xBeePreambleID_AT", 0, x.PreambleID, BYTE);
    if (!gett(L"xBeeVQLinkLogAddrHigh", x.xBeeVQLinkLogAddrHigh, L"00000000") ||
        !gett(L"xBeeVQLinkLogAddrLow", x.xBeeVQLinkLogAddrLow, L"00000000") ||
        !gett(L"xBeeBaseSerialNumHigh", x.xBeeBaseSerialNumHigh, L"00000000") ||
        !gett(L"xBeeBaseSerialNumLow", x.xBeeBaseSerialNumLow, L"00000000"))
        return failMissing();
    if (!GetBytes(sec, L"xBeeSyncBaseSerialNumHigh", x.xBeeSyncBaseSerialNumHigh, 4) ||
        !GetBytes(sec, L"xBeeSyncBaseSerialNumLow", x.xBeeSyncBaseSerialNumLow, 4))
        return failMissing();
    CACHE_INT(L"xBeeSyncedAddressesMatch", 0, x.xBeeSyncedAddressesMatch, BYTE);
    CACHE_INT(L"xBeeSyncedAddressesTime", 0, x.xBeeSyncedAddressesTime, int);
    CACHE_DOUBLE(L"xBeeRFfreq", 0.0, x.xBeeRFfreq, float);
    CACHE_INT(L"xBeePowerPulseOn", 0, x.xBeePowerPulseOn, BYTE);
    CACHE_INT(L"xBeePacDecodeErrCount", 0, x.xBeePacDecodeErrCount, BYTE);
    CACHE_INT(L"xBeePacketErrCount", 0, x.xBeePacketErrCount, BYTE);
    CACHE_INT(L"xBee2ndSlotRetryCount", 0, x.xBee2ndSlotRetryCount, BYTE);
    CACHE_INT(L"xBeeTXRetryCount", 0, x.xBeeTXRetryCount, int);
    CACHE_INT(L"xBeeValidEncryptionKeyDetected", 0, x.xBeeValidEncryptionKeyDetected, BYTE);
    CACHE_INT(L"xBeeInvalidKeyReadCount", 0, x.xBeeInvalidKeyReadCount, int);
    CACHE_INT(L"xBeeVQLinkValidEncryptionKeyDetected", 0, x.xBeeVQLinkValidEncryptionKeyDetected, BYTE);
    CACHE_INT(L"xBeeVQLinkInvalidKeyReadCount", 0, x.xBeeVQLinkInvalidKeyReadCount, BYTE);
    CACHE_INT(L"xBeeVQLinkAwakeTime", 0, x.xBeeVQLinkAwakeTime, int);
    CACHE_INT(L"xBeeVQLinkSleepTime", 0, x.xBeeVQLinkSleepTime, BYTE);
    CACHE_INT(L"xBeeVQLinkIdleAwakeTime", 0, x.xBeeVQLinkIdleAwakeTime, int);
    CACHE_INT(L"xBeeVQLinkIdleSleepTime", 0, x.xBeeVQLinkIdleSleepTime, BYTE);
    CACHE_INT(L"xBeeVQLinkIdleCycleNum", 0, x.xBeeVQLinkIdleCycleNum, int);
    CACHE_INT(L"xBeeVQLinkIdleRXChar", 0, x.xBeeVQLinkIdleRXChar, BYTE);
    CACHE_INT(L"xBeeVQLinkWakeRXChar", 0, x.xBeeVQLinkWakeRXChar, BYTE);
    CACHE_INT(L"xBeeVQLinkConnectNum", 0, x.xBeeVQLinkConnectNum, int);
    CACHE_INT(L"xBeeRetryRetry", -1, x.xBeeRetryRetry, signed char);
    CACHE_INT(L"rs485UniaxialSrDelay", 0, r.rs485UniaxialSrDelay, int);
    if (!inRange(v, 1, 10000))
        r.rs485UniaxialSrDelay = 2500;
    CACHE_INT(L"rs485BiaxialSrDelay", 0, r.rs485BiaxialSrDelay, int);
    if (!inRange(v, 1, 10000))
        r.rs485BiaxialSrDelay = 2500;
    CACHE_TEXT_REQUIRED(L"LoggerLabel", r.LoggerLabel);
    GetDouble(sec, L"HeadLength", &d, 0.0); // optional
    r.HeadLength = static_cast<float>(d);
    GetBool(sec, L"ModBusNodesPresent", &r.ModBusNodesPresent, FALSE); // optional
    CACHE_INT(L"LastUpdateDate", 0, r.LastUpdateDate, DWORD);
    r.m_LastUpdateDate2 = r.LastUpdateDate;
    CACHE_INT(L"CalConfigAdvanced", 0, r.CalConfigAdvanced, BYTE);
    CACHE_INT_RANGE(L"SensorMode", 0, 1, 10000, v);
    r.SensorMode = static_cast<signed char>(v);
    // The schedule table holds 16 entries; a larger count cannot be stored and the file is refused.
    CACHE_INT_RANGE(L"IntervalNum", 0, 1, 10000, v);
    if (v > INTERVAL_TABLE_SIZE || !m_View.pReadIntervals || v > m_View.nReadIntervals)
        return FALSE;
    r.IntervalNum = v;
    CACHE_INT_RANGE(L"IntervalNumMulti", 0, 1, 10000, r.IntervalNumMulti);
    for (int k = 0; k < r.IntervalNum; ++k) {
        CIntervalEntry& en = m_View.pReadIntervals[k];
        CString key;
        key.Format(L"IntervalStructH%d", k);
        CACHE_INT(key, 0, en.IntervalStructH, signed char);
        key.Format(L"IntervalStructM%d", k);
        CACHE_INT(key, 0, en.IntervalStructM, signed char);
        key.Format(L"IntervalStructS%d", k);
        CACHE_INT(key, 0, en.IntervalStructS, signed char);
        key.Format(L"IntervalStructIter%d", k);
        CACHE_INT(key, 0, en.IntervalStructIter, DWORD);
    }
    if (!GetDateTime(sec, L"TimeStart", &r.TimeStart, CTime(2000, 1, 1, 0, 0, 0, -1)))
        return failMissing();
    // Tilt volts per step and the tilt coefficients scale readings: full precision, no rounding.
    CACHE_DOUBLE(L"TiltBitsToVolts", 0.0, r.TiltBitsToVolts, float);
    CACHE_INT(L"TiltSensorTypeA", 0, r.TiltSensorTypeA, int);
    CACHE_INT(L"TiltSensorTypeB", 0, r.TiltSensorTypeB, int);
    for (int k = 0; k < 8; ++k) {
        CString key;
        key.Format(L"TiltCoeffA%d", k);
        CACHE_DOUBLE(key, 0.0, r.TiltCoeffA[k], float);
        key.Format(L"TiltCoeffB%d", k);
        CACHE_DOUBLE(key, 0.0, r.TiltCoeffB[k], float);
    }
    CACHE_TEXT_REQUIRED(L"LoggerModel", r.LoggerModel);
    CACHE_INT(L"ScanTimeMin", 0, r.ScanTimeMin, DWORD);
    CACHE_INT(L"ScanTimeWarning", 0, r.ScanTimeWarning, DWORD);
    CACHE_INT(L"VQBusNodeNumMax", 0, r.VQBusNodeNumMax, BYTE);

#undef CACHE_INT_RANGE
#undef CACHE_INT
#undef CACHE_TEXT_REQUIRED
#undef CACHE_DOUBLE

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
