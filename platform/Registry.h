#pragma once
// The registry: keys and values under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, kept in one text file, the settings
// store, at DeviceRoot()/registry.txt (FileSystem.h).
//
// Key and value names are compared without regard to case, as on the handheld; enumerations list them in the order
// they were created. Results are the system's error numbers: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no such key or
// value), ERROR_MORE_DATA (the buffer is too small; the size needed is returned), ERROR_NO_MORE_ITEMS (end of an
// enumeration), ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, ERROR_ACCESS_DENIED. Sizes of data are in bytes; a
// REG_SZ holds wchar_t characters and, as the caller passes it, normally its terminating zero.
//
// Access rights: a key opened with samDesired 0 (the handheld ignores the argument) may do everything; otherwise
// reading and listing values needs KEY_QUERY_VALUE, setting and deleting them KEY_SET_VALUE, listing subkeys
// KEY_ENUMERATE_SUB_KEYS, creating subkeys KEY_CREATE_SUB_KEY (a right of the key they are created under).
//
// Saving: changes are kept in memory and written when a key is closed (RegCloseKey) or flushed (RegFlushKey), and at
// the end of the process if something is still unwritten; the program's settings, written as one batch, are thus saved
// once. The store is written to a temporary file in the same folder, synced and renamed over the old file, so an
// interrupted save leaves the old store whole; it is created owner-only (0600). A save that fails returns its error
// from RegCloseKey/RegFlushKey and leaves a notice (below).
//
// A damaged store (not in the format below) is renamed with the suffix ".damaged" (".damaged2", ... when that exists),
// the registry starts empty (the program's defaults apply), and a notice says so: TakeRegistryNotice returns it once,
// and it is printed on stderr.
//
// The text format: the first line "MORVANE-REGISTRY 1"; then for each key a line "[ROOT\path]" (ROOT is
// HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER) followed by its values, one line each: name=dword:XXXXXXXX,
// name=sz:text, name=expand_sz:text (the text without its terminating zero) or name=hex(type):bytes in hexadecimal.
// In names and texts every character outside printable ASCII and each of % = [ ] ; is written as %{hex}. Empty lines
// and lines beginning with ';' are ignored.
//
// The USB serial adapters: HKEY_LOCAL_MACHINE "Drivers\Active" and "Drivers\USB\ClientDrivers\..." are not stored;
// they are built from Linux's sysfs on every read (MORVANE_SYSFS_ROOT or SetSysfsRootForTest moves /sys). Each ttyUSB
// device that has a COM number (ComPortNumberForDevice, SerialPort.h) is one subkey of "Drivers\Active" named after
// the device ("ttyUSB0"), with "Name" = "COM<n>:" and "Key" = "Drivers\USB\ClientDrivers\FTDI_DEVICE" when its driver
// is ftdi_sio, else "Drivers\USB\ClientDrivers\<driver>"; each of those driver keys holds "Prefix" = "COM". Subkeys are
// listed in device-number order. These keys are read-only (ERROR_ACCESS_DENIED on a change).
//
// Every function may be called from any thread; one lock guards the registry.

#include <string>

#include "platform/WinTypes.h"
#include "platform/String.h"
#include "platform/Time.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0x000F003Fu

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// Opens lpSubKey under hKey, creating every missing level. *lpdwDisposition (when given) is REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY. lpClass, dwOptions and lpSecurityAttributes are ignored. *phkResult is NULL on failure.
LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD Reserved, LPTSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                    const void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
// Opens an existing key (ERROR_FILE_NOT_FOUND when missing). A null or empty lpSubKey opens hKey again.
LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Reads a value (lpValueName null or empty: the key's unnamed value). *lpType (when given) gets its type. With lpData
// null, *lpcbData gets the size; with a buffer of *lpcbData bytes, the data are copied and *lpcbData becomes their
// size, or ERROR_MORE_DATA with the size needed and the buffer untouched.
LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
// Creates or replaces a value with cbData bytes of lpData.
LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
// The name of subkey dwIndex into lpName; *lpcName is the buffer's size in characters on entry and the name's length
// without the zero on return. ERROR_NO_MORE_ITEMS past the last, ERROR_MORE_DATA when the name does not fit.
// lpClass/lpcClass get an empty class; *lpftLastWriteTime (when given) is 0.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, LPDWORD lpcName, LPDWORD lpReserved, LPTSTR lpClass,
                  LPDWORD lpcClass, FILETIME* lpftLastWriteTime);
// Value dwIndex: its name (as RegEnumKeyEx), type and data (as RegQueryValueEx; lpData may be null).
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Removes a value; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName);
// Writes unsaved changes to the store now. The error of the save, ERROR_SUCCESS when there was nothing to write.
LONG RegFlushKey(HKEY hKey);
// Closes a key and writes unsaved changes (see above). ERROR_INVALID_HANDLE for a key that is not open; the error of
// the save when it failed (the key is closed either way).
LONG RegCloseKey(HKEY hKey);

#define RegCreateKeyExW RegCreateKeyEx
#define RegOpenKeyExW RegOpenKeyEx
#define RegQueryValueExW RegQueryValueEx
#define RegSetValueExW RegSetValueEx
#define RegEnumKeyExW RegEnumKeyEx
#define RegEnumValueW RegEnumValue
#define RegDeleteValueW RegDeleteValue

namespace platform {

// The Linux path of the settings store.
std::string RegistryStorePath();
// The last notice about the store (kept aside as damaged, or a save that failed), then empty until the next one.
CString TakeRegistryNotice();
// Points the sysfs root at a fake tree; an empty path returns to MORVANE_SYSFS_ROOT or /sys.
void SetSysfsRootForTest(const std::string& path);
// Forgets the registry in memory, unsaved changes included, and closes every key, as a restart of the program
// would; the store is read again on the next call.
void ReloadRegistryForTest();

} // namespace platform
