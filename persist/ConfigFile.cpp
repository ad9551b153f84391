// CConfigFile: construction, the sensor sections shared by every file kind, and the sensor configuration files.

#include "persist/ConfigFile.h"

#include "persist/CacheHelpers.h"
#include "persist/ConfigFileKeys.h"

using namespace persist::keys;

CConfigFile::CConfigFile() = default;

CConfigFile::~CConfigFile() = default;

int CConfigFile::DeviceType() const
{
    return m_View.getDeviceType ? m_View.getDeviceType() : 0;
}

int CConfigFile::CompPageLen() const
{
    return m_View.getCompPageLen ? m_View.getCompPageLen() : 512;
}

void CConfigFile::SetCompPageLen(int n)
{
    if (m_View.setCompPageLen)
        m_View.setCompPageLen(n);
}

BOOL CConfigFile::CustomUnitsUnsupported() const
{
    return m_View.pCurrentRecord && m_View.pCurrentRecord->m_CustomUnits.m_Label == L"unsup";
}

BYTE CConfigFile::DisplayFormatForWrite(CSensorRecord& rec) const
{
    const float fw = m_View.pCurrentRecord ? m_View.pCurrentRecord->Firmware : 0.0f;
    rec.DisplayFormat = persist::DisplayFormatForFirmware(fw, rec);
    return rec.DisplayFormat;
}

void CConfigFile::UnpackAfterRead(CSensorRecord& rec) const
{
    const float fw = m_View.pCurrentRecord ? m_View.pCurrentRecord->Firmware : 0.0f;
    persist::UnpackDisplayFormatForFirmware(fw, rec.DisplayFormat, rec);
}

// ---- One sensor section
// -----------------------------------------------------------------------------------------------

namespace {

// Which of the 62 keys (numbered as in the key list) a set holds.
bool SetHas(int set, int k)
{
    enum { To57, To59, All62, ZelkWrite, ZelkRead };
    switch (set) {
    case To57:
        return k <= 57;
    case To59:
        return k <= 59;
    case All62:
        return true;
    case ZelkWrite:
        return k != 4 && k != 16 && k != 58 && k <= 59;
    case ZelkRead:
        return k != 4 && k != 16 && k <= 59;
    }
    return false;
}

} // namespace

void CConfigFile::WriteSensorSection(const CString& sec, CSensorRecord& r, int nSection, SensorKeySet set)
{
    const int s = static_cast<int>(set);
    CCalibrationRecord& c = r.m_Calibration;
    CSweepRecord& w = r.m_CurrentSweep;
    SetString(sec, L"SensorLabel", r.SensorLabel);
    SetInt(sec, L"SensorSerial", r.SensorSerial);
    SetInt(sec, L"NodeSensorNum", r.NodeSensorNum);
    if (SetHas(s, 4))
        SetInt(sec, L"NodeSensorConfig", r.NodeSensorConfig);
    SetInt(sec, L"Decrement", w.Decrement);
    SetDouble(sec, L"DefaultValue", r.DefaultValue, 2);
    SetInt(sec, L"Delay", w.Delay);
    SetBool(sec, L"EnableEng", c.EnableEng);
    SetBool(sec, L"EnableTemp", c.EnableTemp);
    SetBool(sec, L"EnableUnits", c.EnableUnits);
    SetDouble(sec, L"LinearCal", c.LinearCal, 6);
    SetDouble(sec, L"LinearZero", c.LinearZero, 6);
    SetDouble(sec, L"PolyA", c.PolyA, 6);
    SetDouble(sec, L"PolyB", c.PolyB, 6);
    SetDouble(sec, L"PolyC", c.PolyC, 6);
    if (SetHas(s, 16))
        SetDouble(sec, L"PolyD", c.PolyD, 6);
    SetInt(sec, L"PolyConversion", static_cast<int>(c.PolyConversion));
    SetDouble(sec, L"TempCal", c.TempCal, 6);
    SetDouble(sec, L"TempInitial", c.TempInitial, 2);
    SetInt(sec, L"UnitsInput", c.UnitsInput);
    SetDouble(sec, L"UnitsOffset", c.UnitsOffset, 6);
    SetInt(sec, L"UnitsOutput", c.UnitsOutput);
    SetInt(sec, L"UnitsType", c.UnitsType);
    SetInt(sec, L"HalfCycles", w.HalfCycles);
    SetInt(sec, L"LinkedChannel", r.LinkedChannel);
    SetInt(sec, L"MaxCount", w.MaxCount);
    SetInt(sec, L"SensorNumber", nSection);
    SetInt(sec, L"SensorType", r.SensorType);
    SetInt(sec, L"CustomSensorParentType", static_cast<int>(r.CustomSensorParentType));
    SetInt(sec, L"CustomSensorParentIndex", static_cast<int>(r.CustomSensorParentIndex));
    SetInt(sec, L"CustomSensorType", static_cast<int>(r.CustomSensorType));
    SetInt(sec, L"CustomSensorEncoding", static_cast<int>(r.CustomSensorEncoding));
    SetInt(sec, L"CustomSensorDataIndex", static_cast<int>(r.CustomSensorDataIndex));
    SetInt(sec, L"ModBusBaud", static_cast<int>(r.ModBusBaud));
    SetInt(sec, L"ModBusAddress", static_cast<int>(r.ModBusAddress));
    SetInt(sec, L"ModBusFunctionCode", static_cast<int>(r.ModBusFunctionCode));
    SetInt(sec, L"ModBusOffset", static_cast<int>(r.ModBusOffset));
    SetInt(sec, L"ModBusDataType", static_cast<int>(r.ModBusDataType));
    SetInt(sec, L"ModBusConfigBlocksNum", static_cast<int>(r.ModBusConfigBlocksNum));
    SetInt(sec, L"ModBusTries", static_cast<int>(r.ModBusTries));
    SetDouble(sec, L"ModBusTimeout", r.ModBusTimeout, 6);
    SetInt(sec, L"LsaDataRequest", r.LsaDataRequest);
    SetInt(sec, L"LsaReadingScale", static_cast<int>(r.LsaReadingScale));
    SetInt(sec, L"SweepType", static_cast<int>(r.SweepType));
    SetInt(sec, L"ThermType", r.ThermType);
    SetInt(sec, L"TimeOut", w.TimeOut);
    SetInt(sec, L"vwFreq1", w.vwFreq1);
    SetInt(sec, L"vwFreq2", w.vwFreq2);
    SetInt(sec, L"DisplayFormat", static_cast<int>(DisplayFormatForWrite(r)));
    SetInt(sec, L"MonitorUserTiltUnits", r.MonitorUserTiltUnits);
    SetInt(sec, L"LCtag", static_cast<int>(r.LCtag));
    SetDouble(sec, L"LowerReading", c.LowerReading, 6);
    SetDouble(sec, L"UpperReading", c.UpperReading, 6);
    SetDouble(sec, L"LowerEngUnits", c.LowerEngUnits, 6);
    SetDouble(sec, L"UpperEngUnits", c.UpperEngUnits, 6);
    SetInt(sec, L"ReadingDelay", static_cast<int>(r.ReadingDelay));
    SetBool(sec, L"TiltCalValid", r.TiltCalValid);
    if (SetHas(s, 58))
        SetDouble(sec, L"SensorPosition", r.SensorPosition, 2);
    if (SetHas(s, 59))
        SetInt(sec, L"ConfigOptions", static_cast<int>(r.ConfigOptions));
    if (SetHas(s, 60)) {
        SetBool(sec, L"EnableJEX", r.EnableJEX);
        SetInt(sec, L"GainJEX", r.GainJEX);
        SetInt(sec, L"HysteresisJEX", r.HysteresisJEX);
    }
}

void CConfigFile::ReadSensorSection(const CString& sec, CSensorRecord& r, int nSection, SensorKeySet set)
{
    const int s = static_cast<int>(set);
    CCalibrationRecord& c = r.m_Calibration;
    CSweepRecord& w = r.m_CurrentSweep;
    int i = 0;
    double d = 0.0;
    BOOL b = FALSE;
    auto geti = [&](const wchar_t* key, int def) {
        GetInt(sec, key, &i, def);
        return i;
    };
    auto getf = [&](const wchar_t* key, double def) {
        GetDouble(sec, key, &d, def);
        return static_cast<float>(d);
    };
    auto getb = [&](const wchar_t* key) {
        GetBool(sec, key, &b, FALSE);
        return b;
    };

    CString label;
    label.Format(L"Sensor %d", nSection);
    GetString(sec, L"SensorLabel", r.SensorLabel, label);
    r.SensorSerial = geti(L"SensorSerial", 0);
    r.NodeSensorNum = geti(L"NodeSensorNum", 1);
    if (SetHas(s, 4))
        r.NodeSensorConfig = geti(L"NodeSensorConfig", 0);
    w.Decrement = geti(L"Decrement", 9);
    r.DefaultValue = getf(L"DefaultValue", 0.0);
    w.Delay = geti(L"Delay", 75);
    c.EnableEng = getb(L"EnableEng");
    c.EnableTemp = getb(L"EnableTemp");
    c.EnableUnits = getb(L"EnableUnits");
    c.LinearCal = getf(L"LinearCal", -1.0);
    c.LinearZero = getf(L"LinearZero", 0.0);
    c.PolyA = getf(L"PolyA", 0.0);
    c.PolyB = getf(L"PolyB", -1.0);
    c.PolyC = getf(L"PolyC", 0.0);
    if (SetHas(s, 16))
        c.PolyD = getf(L"PolyD", 0.0);
    c.PolyConversion = static_cast<BYTE>(geti(L"PolyConversion", 0));
    c.TempCal = getf(L"TempCal", 1.0);
    c.TempInitial = getf(L"TempInitial", 25.0);
    c.UnitsInput = geti(L"UnitsInput", 0);
    c.UnitsOffset = getf(L"UnitsOffset", 0.0);
    c.UnitsOutput = geti(L"UnitsOutput", 0);
    c.UnitsType = geti(L"UnitsType", 0);
    if (CustomUnitsUnsupported() && c.UnitsType > 4) {
        // The logger has no custom unit: a custom-unit sensor falls back to the first family and unit.
        c.UnitsType = 0;
        c.UnitsInput = 0;
        c.UnitsOutput = 0;
    }
    w.HalfCycles = geti(L"HalfCycles", 2);
    r.LinkedChannel = geti(L"LinkedChannel", 0);
    w.MaxCount = geti(L"MaxCount", 100);
    r.SensorNumber = geti(L"SensorNumber", 1);
    r.SensorType = geti(L"SensorType", 0);
    r.CustomSensorParentType = static_cast<BYTE>(geti(L"CustomSensorParentType", 18));
    r.CustomSensorParentIndex = static_cast<BYTE>(geti(L"CustomSensorParentIndex", 0));
    r.CustomSensorType = static_cast<BYTE>(geti(L"CustomSensorType", 2));
    r.CustomSensorEncoding = static_cast<BYTE>(geti(L"CustomSensorEncoding", 3));
    r.CustomSensorDataIndex = static_cast<BYTE>(geti(L"CustomSensorDataIndex", 2));
    r.ModBusBaud = static_cast<BYTE>(geti(L"ModBusBaud", 0));
    r.ModBusAddress = static_cast<BYTE>(geti(L"ModBusAddress", 0));
    r.ModBusFunctionCode = static_cast<BYTE>(geti(L"ModBusFunctionCode", 0));
    r.ModBusOffset = static_cast<WORD>(geti(L"ModBusOffset", 0));
    r.ModBusDataType = static_cast<BYTE>(geti(L"ModBusDataType", 0));
    r.ModBusConfigBlocksNum = static_cast<BYTE>(geti(L"ModBusConfigBlocksNum", 0));
    r.ModBusTries = static_cast<BYTE>(geti(L"ModBusTries", 2));
    r.ModBusTimeout = getf(L"ModBusTimeout", 1.0);
    r.LsaDataRequest = geti(L"LsaDataRequest", 2);
    r.LsaReadingScale = static_cast<BYTE>(geti(L"LsaReadingScale", 1));
    r.SweepType = static_cast<BYTE>(geti(L"SweepType", 0));
    r.ThermType = geti(L"ThermType", 0);
    w.TimeOut = geti(L"TimeOut", 500);
    w.vwFreq1 = geti(L"vwFreq1", 1200);
    w.vwFreq2 = geti(L"vwFreq2", 3550);
    r.DisplayFormat = static_cast<BYTE>(geti(L"DisplayFormat", 0));
    UnpackAfterRead(r);
    r.MonitorUserTiltUnits = geti(L"MonitorUserTiltUnits", 0);
    r.LCtag = static_cast<BYTE>(geti(L"LCtag", 0));
    c.LowerReading = getf(L"LowerReading", 0.0);
    c.UpperReading = getf(L"UpperReading", 1.0);
    c.LowerEngUnits = getf(L"LowerEngUnits", 0.0);
    c.UpperEngUnits = getf(L"UpperEngUnits", 1.0);
    r.ReadingDelay = static_cast<BYTE>(geti(L"ReadingDelay", 0));
    r.TiltCalValid = getb(L"TiltCalValid");
    if (SetHas(s, 58))
        r.SensorPosition = getf(L"SensorPosition", -1.0);
    if (SetHas(s, 59))
        r.ConfigOptions = static_cast<BYTE>(geti(L"ConfigOptions", 0));
    if (SetHas(s, 60)) {
        r.EnableJEX = getb(L"EnableJEX");
        r.GainJEX = geti(L"GainJEX", 30);
        r.HysteresisJEX = geti(L"HysteresisJEX", 80);
    }
}

// ---- Sensor configuration files
// ---------------------------------------------------------------------------------------

int CConfigFile::ProbeSensorConfig(int* pCount, int* pFirstType)
{
    int count = 0, firstType = -1;
    if (!Open(m_strPath, FALSE, TRUE)) {
        if (pCount)
            *pCount = 0;
        if (pFirstType)
            *pFirstType = -1;
        return -2;
    }
    int deviceId = 0;
    GetInt(kHeader, L"DeviceID", &deviceId, 0);
    BOOL bCount = GetInt(kHeader, L"SensorNumber", &count, 0);
    BOOL bType = bCount && GetInt(SensorSectionName(0), L"SensorType", &firstType, -1);
    if (pCount)
        *pCount = count;
    if (pFirstType)
        *pFirstType = firstType;
    Close(FALSE);
    return (bCount && bType) ? deviceId : -1;
}

BOOL CConfigFile::SaveSensorConfig(CSensorListRef list, CCustomUnitsRecord& customUnits)
{
    if (!Open(m_strPath, TRUE, FALSE))
        return FALSE;
    CLoggerRecord* cur = m_View.pCurrentRecord;
    if (list.IsNull() || !cur) {
        Close(FALSE);
        return FALSE;
    }
    const int n = list.GetSize();
    SetInt(kHeader, L"DeviceID", DeviceType());
    SetInt(kHeader, L"SensorNumber", n);
    SetInt(kHeader, L"SensorNumCurrent", cur->SensorNum);
    SetInt(kHeader, L"SensorNumCurrentIPI", cur->SensorNumIPI);
    SetInt(kHeader, L"SensorNumCurrentVWT", cur->SensorNumVWT);
    SetInt(kHeader, L"SensorNumCurrentLP", cur->SensorNumLP);
    SetInt(kHeader, L"SensorNumCurrentTilt", cur->SensorNumTilt);
    SetInt(kHeader, L"SensorNumCurrent420", cur->SensorNum420);
    SetInt(kHeader, L"SensorNumCurrentStrain", cur->SensorNumStrain);
    SetInt(kHeader, L"SensorNumCurrentJEX", cur->SensorNumJEX);
    SetInt(kHeader, L"SensorNUMInclNullConf", cur->SensorNUMInclNullConf);
    SetString(kHeader, L"CustomUnitsLabel", customUnits.m_Label);
    SetDouble(kHeader, L"CustomUnitsConv", customUnits.m_Factor, 6);
    SetInt(kHeader, L"LoadCellOn", static_cast<int>(cur->LoadCellOn));
    SetInt(kHeader, L"SensorMode", static_cast<int>(cur->SensorMode));
    SetInt(kHeader, L"VQBusCurrHighestAddress", cur->VQBusCurrHighestAddress);
    SetInt(kHeader, L"ModBusCurrHighestAddress", cur->ModBusCurrHighestAddress);
    SetInt(kHeader, L"MaskJEX", cur->JEXMask);
    for (int i = 0; i < n; ++i)
        if (CSensorRecord* r = list.GetAt(i))
            WriteSensorSection(SensorSectionName(i), *r, i, KeysAll62);
    return Close(TRUE);
}

BOOL CConfigFile::SaveSensorConfigTwoGroups(CSensorListRef list1, CSensorListRef list2, CCustomUnitsRecord& customUnits)
{
    if (!Open(m_strPath, TRUE, FALSE))
        return FALSE;
    CLoggerRecord* cur = m_View.pCurrentRecord;
    if (list1.IsNull() || list2.IsNull() || !cur) {
        Close(FALSE);
        return FALSE;
    }
    const int n1 = list1.GetSize(), n2 = list2.GetSize();
    SetInt(kHeader, L"DeviceID", DeviceType());
    SetInt(kHeader, L"SensorNumber", n1 + n2);
    SetString(kHeader, L"CustomUnitsLabel", customUnits.m_Label);
    SetDouble(kHeader, L"CustomUnitsConv", customUnits.m_Factor, 6);
    SetInt(kHeader, L"LoadCellOn", static_cast<int>(cur->LoadCellOn));
    SetInt(kHeader, L"SensorMode", static_cast<int>(cur->SensorMode));
    SetInt(kHeader, L"VQBusCurrHighestAddress", cur->VQBusCurrHighestAddress);
    SetInt(kHeader, L"ModBusCurrHighestAddress", cur->ModBusCurrHighestAddress);
    for (int i = 0; i < n1; ++i)
        if (CSensorRecord* r = list1.GetAt(i))
            WriteSensorSection(SensorSectionName(i), *r, i, KeysTo57);
    for (int j = 0; j < n2; ++j)
        if (CSensorRecord* r = list2.GetAt(j))
            WriteSensorSection(SensorSectionName(j + n1), *r, j + n1, KeysTo59);
    return Close(TRUE);
}

namespace {

// The header's custom unit, read unless the logger has none.
void ReadCustomUnits(CIniFile& ini, BOOL bUnsupported, CCustomUnitsRecord& customUnits)
{
    if (bUnsupported)
        return;
    ini.GetString(kHeader, L"CustomUnitsLabel", customUnits.m_Label, CString(L"Label"));
    double d = 1.0;
    ini.GetDouble(kHeader, L"CustomUnitsConv", &d, 1.0);
    customUnits.m_Factor = static_cast<float>(d);
}

// LoadCellOn, SensorMode and the two highest addresses of the header, into the current record.
void ReadLoadCellAndAddresses(CIniFile& ini, CLoggerRecord& cur)
{
    int v = 0;
    ini.GetInt(kHeader, L"LoadCellOn", &v, 0);
    cur.m_LoadCellPending = static_cast<BYTE>(v);
    ini.GetInt(kHeader, L"SensorMode", &v, 1);
    cur.SensorMode = static_cast<signed char>(v);
    if (cur.SensorMode == 0)
        cur.m_LoadCellPending = 0; // no load-cell mode: nothing waits for the next upload
    ini.GetInt(kHeader, L"VQBusCurrHighestAddress", &cur.VQBusCurrHighestAddress, 0);
    ini.GetInt(kHeader, L"ModBusCurrHighestAddress", &cur.ModBusCurrHighestAddress, 0);
}

} // namespace

BOOL CConfigFile::LoadSensorConfig(CSensorListRef list, CCustomUnitsRecord& customUnits)
{
    if (!Open(m_strPath, FALSE, TRUE))
        return FALSE;
    CLoggerRecord* cur = m_View.pCurrentRecord;
    int n = 0;
    GetInt(kHeader, L"SensorNumber", &n, 0);
    if (list.IsNull() || !cur || n < 1 || n > kMaxFileRecords) {
        Close(FALSE);
        return FALSE;
    }
    list.Clear();
    ReadCustomUnits(*this, CustomUnitsUnsupported(), customUnits);
    GetInt(kHeader, L"SensorNumCurrent", &cur->SensorNum, 0);
    GetInt(kHeader, L"SensorNumCurrentIPI", &cur->SensorNumIPI, 0);
    GetInt(kHeader, L"SensorNumCurrentVWT", &cur->SensorNumVWT, 0);
    GetInt(kHeader, L"SensorNumCurrentLP", &cur->SensorNumLP, 0);
    GetInt(kHeader, L"SensorNumCurrentTilt", &cur->SensorNumTilt, 0);
    GetInt(kHeader, L"SensorNumCurrent420", &cur->SensorNum420, 0);
    GetInt(kHeader, L"SensorNumCurrentStrain", &cur->SensorNumStrain, 0);
    GetInt(kHeader, L"SensorNumCurrentJEX", &cur->SensorNumJEX, 0);
    GetInt(kHeader, L"SensorNUMInclNullConf", &cur->SensorNUMInclNullConf, 0);
    ReadLoadCellAndAddresses(*this, *cur);
    GetInt(kHeader, L"MaskJEX", &cur->JEXMask, 0);

    for (int i = 0; i < n; ++i) {
        CSensorRecord* r = new CSensorRecord();
        r->SetDefaults();
        r->m_SerialUnconfirmed = 0;
        ReadSensorSection(SensorSectionName(i), *r, i, KeysAll62);
        list.Add(r);
    }
    Close(FALSE);
    return TRUE;
}

BOOL CConfigFile::LoadSensorConfigTwoGroups(CSensorListRef list1, CSensorListRef list2, CCustomUnitsRecord& customUnits)
{
    if (!Open(m_strPath, FALSE, TRUE))
        return FALSE;
    CLoggerRecord* cur = m_View.pCurrentRecord;
    int n = 0;
    GetInt(kHeader, L"SensorNumber", &n, 0);
    if (list1.IsNull() || list2.IsNull() || !cur || n < 1 || n > kMaxFileRecords) {
        Close(FALSE);
        return FALSE;
    }
    list1.Clear();
    list2.Clear();
    ReadCustomUnits(*this, CustomUnitsUnsupported(), customUnits);
    ReadLoadCellAndAddresses(*this, *cur);

    for (int i = 0; i < n; ++i) {
        CSensorRecord* r = new CSensorRecord();
        r->SetDefaults();
        r->m_SerialUnconfirmed = 0;
        ReadSensorSection(SensorSectionName(i), *r, i, KeysTo59);
        switch (r->SensorType) {
        case 1:
        case 2:
            list1.Add(r);
            break;
        case 12:
        case 13:
        case 14:
            list2.Add(r);
            break;
        default:
            delete r; // another kind has no place in either list
            break;
        }
    }
    Close(FALSE);
    return TRUE;
}

// ---- ZELK sensor configuration file
// -----------------------------------------------------------------------------------

BOOL CConfigFile::SaveSensorConfigZELK(CSensorListRef list, CCustomUnitsRecord& customUnits, CZELKSettingsRecord& z)
{
    if (!Open(m_strPath, TRUE, FALSE))
        return FALSE;
    CLoggerRecord* cur = m_View.pCurrentRecord;
    if (list.IsNull() || !cur) {
        Close(FALSE);
        return FALSE;
    }
    const int type = DeviceType();
    const int n = list.GetSize();
    SetInt(kHeader, L"DeviceID", type);
    SetInt(kHeader, L"SensorNumber", n);
    SetString(kHeader, L"CustomUnitsLabel", customUnits.m_Label);
    SetDouble(kHeader, L"CustomUnitsConv", customUnits.m_Factor, 6);
    SetInt(kHeader, L"LoadCellOn", static_cast<int>(cur->LoadCellOn));
    if (type == 13 || type == 16) {
        SetBool(kHeader, L"AlarmEnableZELK", z.AlarmEnableZELK);
        SetInt(kHeader, L"AlarmType", static_cast<int>(z.AlarmType));
        SetDouble(kHeader, L"UpperLimitZELK", z.UpperLimitZELK, 2);
        SetDouble(kHeader, L"BaselineZELK", z.BaselineZELK, 2);
        SetDouble(kHeader, L"LowerLimitZELK", z.LowerLimitZELK, 2);
        SetInt(kHeader, L"TrackingNumZELK", z.TrackingNumZELK);
        SetInt(kHeader, L"BaseAvgNumZELK", static_cast<int>(z.BaseAvgNumZELK));
        SetDouble(kHeader, L"RateZELK", z.RateZELK, 2);
        SetDouble(kHeader, L"GraphYAxisAbsMaxZELK", z.GraphYAxisAbsMaxZELK, 2);
        SetDouble(kHeader, L"GraphYAxisAbsMinZELK", z.GraphYAxisAbsMinZELK, 2);
        SetDouble(kHeader, L"GraphYAxisMaxZELK", z.GraphYAxisMaxZELK, 2);
        SetDouble(kHeader, L"GraphYAxisMinZELK", z.GraphYAxisMinZELK, 2);
        SetInt(kHeader, L"GraphSpanTimeZELK", z.GraphSpanTimeZELK);
        SetInt(kHeader, L"LEDPulseOnTimeZELK", z.LEDPulseOnTimeZELK);
        SetInt(kHeader, L"LEDPeriodZELK", z.LEDPeriodZELK);
        SetDouble(kHeader, L"AlarmLimitIncZELK", z.AlarmLimitIncZELK, 2);
    }
    for (int i = 0; i < n; ++i)
        if (CSensorRecord* r = list.GetAt(i))
            WriteSensorSection(SensorSectionName(i), *r, i, KeysZelkWrite);
    return Close(TRUE);
}

BOOL CConfigFile::LoadSensorConfigZELK(CSensorListRef list, CCustomUnitsRecord& customUnits, CZELKSettingsRecord& z)
{
    if (!Open(m_strPath, FALSE, TRUE))
        return FALSE;
    CLoggerRecord* cur = m_View.pCurrentRecord;
    int n = 0;
    GetInt(kHeader, L"SensorNumber", &n, 0);
    if (list.IsNull() || !cur || n < 1 || n > kMaxFileRecords) {
        Close(FALSE);
        return FALSE;
    }
    list.Clear();
    ReadCustomUnits(*this, CustomUnitsUnsupported(), customUnits);
    int v = 0;
    GetInt(kHeader, L"LoadCellOn", &v, 0);
    cur->m_LoadCellPending = static_cast<BYTE>(v);

    double d = 0.0;
    auto getf = [&](const wchar_t* key, double def) {
        GetDouble(kHeader, key, &d, def);
        return static_cast<float>(d);
    };
    GetBool(kHeader, L"AlarmEnableZELK", &z.AlarmEnableZELK, FALSE);
    GetInt(kHeader, L"AlarmType", &v, 0);
    z.AlarmType = static_cast<BYTE>(v);
    z.UpperLimitZELK = getf(L"UpperLimitZELK", 200.0);
    z.BaselineZELK = getf(L"BaselineZELK", 50.0);
    z.LowerLimitZELK = getf(L"LowerLimitZELK", 0.0);
    GetInt(kHeader, L"TrackingNumZELK", &z.TrackingNumZELK, 3);
    GetInt(kHeader, L"BaseAvgNumZELK", &v, 1);
    z.BaseAvgNumZELK = static_cast<BYTE>(v);
    z.RateZELK = getf(L"RateZELK", 10.0);
    z.GraphYAxisAbsMaxZELK = getf(L"GraphYAxisAbsMaxZELK", 200.0);
    z.GraphYAxisAbsMinZELK = getf(L"GraphYAxisAbsMinZELK", 0.0);
    z.GraphYAxisMaxZELK = getf(L"GraphYAxisMaxZELK", 200.0);
    z.GraphYAxisMinZELK = getf(L"GraphYAxisMinZELK", 0.0);
    GetInt(kHeader, L"GraphSpanTimeZELK", &z.GraphSpanTimeZELK, 43200);
    GetInt(kHeader, L"LEDPulseOnTimeZELK", &z.LEDPulseOnTimeZELK, 50);
    GetInt(kHeader, L"LEDPeriodZELK", &z.LEDPeriodZELK, 60);
    z.AlarmLimitIncZELK = getf(L"AlarmLimitIncZELK", 1.0);

    for (int i = 0; i < n; ++i) {
        CSensorRecord* r = new CSensorRecord();
        r->SetDefaults();
        ReadSensorSection(SensorSectionName(i), *r, i, KeysZelkRead);
        list.Add(r);
    }
    Close(FALSE);
    return TRUE;
}
