#pragma once
// Section names and limits shared by the CConfigFile sources.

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

} // namespace persist::keys
