#pragma once
// Section names, limits and key tables shared by the CConfigFile sources.

#include <cstddef>

#include "model/LoggerRecord.h"
#include "persist/IniFile.h"
#include "platform/String.h"

namespace persist::keys {

inline const wchar_t kHeader[] = L"QOR Morvane Configuration File";
inline const wchar_t kEeprom[] = L"EEPROM";
inline const wchar_t kCacheSensorHeader[] = L"Sensor Info";
inline const wchar_t kRadioModule[] = L"RADIO_MODULE";
inline const wchar_t kRadioSettings[] = L"RADIO_SETTINGS";
inline const wchar_t kRemoteHeader[] = L"REMOTE_NODE_NUMBER";

// A record count read from a file (sensors, nodes) above this is refused: no logger has that many, and a damaged or
// foreign file must not make the program allocate without bound.
constexpr int kMaxFileRecords = 2000;

// "Sensor Info %d".
inline CString SensorSectionName(int n)
{
    CString s;
    s.Format(L"Sensor Info %d", n);
    return s;
}

// An int member of the logger record stored under a key. A table of them gives the keys in file order.
struct RecordIntKey {
    const wchar_t* key;
    int CLoggerRecord::*member;
};

// Writes the table's keys in its order; FALSE at the first that cannot be set (the rest are not written).
template <std::size_t N>
BOOL SetRecordInts(CIniFile& ini, const CString& sec, const CLoggerRecord& rec, const RecordIntKey (&table)[N])
{
    for (const RecordIntKey& k : table)
        if (!ini.SetInt(sec, k.key, rec.*k.member))
            return FALSE;
    return TRUE;
}

// Reads the table's keys; a missing key stores 0.
template <std::size_t N>
void GetRecordInts(CIniFile& ini, const CString& sec, CLoggerRecord& rec, const RecordIntKey (&table)[N])
{
    for (const RecordIntKey& k : table)
        ini.GetInt(sec, k.key, &(rec.*k.member), 0);
}

} // namespace persist::keys
