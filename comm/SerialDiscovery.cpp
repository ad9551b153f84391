// CSerial: discovery of the USB serial adapter's COM port through the registry's list of active drivers.
//
// Each subkey of HKEY_LOCAL_MACHINE "Drivers\Active" is one loaded driver instance: "Name" is its device name
// ("COM5:"), "Key" the registry path of its driver; the driver's key holds the device-name "Prefix" ("COM"). The
// adapter is the instance whose driver path begins with the FTDI USB client driver's.

#include <cwchar>

#include "comm/Serial.h"

namespace {

constexpr wchar_t kActiveDrivers[] = L"Drivers\\Active";
constexpr wchar_t kFtdiDriverKey[] = L"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE";
constexpr DWORD kNameChars = 256;
// Values are read into areas of 256 bytes of the handheld's 2-byte characters: 128 characters, terminator included,
// whatever the size of wchar_t here.
constexpr DWORD kValueChars = 128;

// A text value into a wide area of size bytes, always zero-terminated. FALSE when it cannot be read.
bool QueryText(HKEY key, const wchar_t* valueName, wchar_t* area, DWORD sizeBytes)
{
    const DWORD chars = sizeBytes / sizeof(wchar_t);
    if (chars == 0)
        return false;
    DWORD type = 0;
    DWORD bytes = (chars - 1) * sizeof(wchar_t);
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(area), &bytes) != ERROR_SUCCESS)
        return false;
    area[std::min<DWORD>(bytes / sizeof(wchar_t), chars - 1)] = 0;
    return true;
}

} // namespace

int CSerial::CheckDeviceType(HKEY instance)
{
    wchar_t driverKey[kValueChars] = {};
    if (!QueryText(instance, L"Key", driverKey, sizeof driverKey))
        return 0;
    return wcsncmp(driverKey, kFtdiDriverKey, wcslen(kFtdiDriverKey)) == 0 ? 1 : 0;
}

int CSerial::GetDriverPrefix(wchar_t* prefix, DWORD size, HKEY instance)
{
    if (prefix == nullptr || size < sizeof(wchar_t))
        return 0;
    wchar_t driverKey[kValueChars] = {};
    if (!QueryText(instance, L"Key", driverKey, sizeof driverKey))
        return 0;
    HKEY driver = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, driverKey, 0, KEY_READ, &driver) != ERROR_SUCCESS)
        return 0;
    const bool ok = QueryText(driver, L"Prefix", prefix, size);
    RegCloseKey(driver);
    return ok ? 1 : 0;
}

int CSerial::CheckNameIndex(wchar_t* name, wchar_t* prefix)
{
    if (name == nullptr || prefix == nullptr)
        return -1;
    // Only the first 6 characters of the device name count ("COM5:", "COM12:").
    wchar_t head[7] = {};
    wcsncpy(head, name, 6);
    if (wcsncmp(head, prefix, 3) != 0 || wcslen(head) < 3)
        return -1;
    const wchar_t* digits = head + 3;
    if (*digits < L'0' || *digits > L'9')
        return -1; // a name with no number after the prefix names no port
    int number = 0;
    for (; *digits >= L'0' && *digits <= L'9'; ++digits)
        number = number * 10 + (*digits - L'0');
    return number;
}

int CSerial::EnumCOMPortsMobile()
{
    HKEY active = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kActiveDrivers, 0, KEY_READ, &active) != ERROR_SUCCESS)
        return -1;
    int result = -1;
    for (DWORD index = 0; result < 0; ++index) {
        wchar_t subkeyName[kNameChars] = {};
        DWORD nameChars = kNameChars;
        if (RegEnumKeyExW(active, index, subkeyName, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY instance = nullptr;
        if (RegOpenKeyExW(active, subkeyName, 0, KEY_READ, &instance) != ERROR_SUCCESS)
            continue;
        wchar_t deviceName[kValueChars] = {};
        if (QueryText(instance, L"Name", deviceName, sizeof deviceName) && CheckDeviceType(instance)) {
            wchar_t prefix[kValueChars] = {};
            if (GetDriverPrefix(prefix, sizeof prefix, instance)) {
                const int number = CheckNameIndex(deviceName, prefix);
                if (number >= 0)
                    result = number;
            }
        }
        RegCloseKey(instance);
    }
    RegCloseKey(active);
    return result;
}

int CSerial::EnumCOMPortsMobile2()
{
    // Port numbers are never negative, so "a port was found" is the same walk's answer.
    return EnumCOMPortsMobile() >= 0 ? 1 : 0;
}
