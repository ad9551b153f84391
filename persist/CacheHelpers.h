#pragma once
// Helpers of the settings cache: the display-format byte, seconds since 2000, the cache file's name and the choice
// among the cache files of a logger, the format-version test and the two-decimal rounding of the reader. Pure
// functions (NowSeconds2000 reads the clock, FindSettingsCache lists a folder); any thread may call them.

#include "model/DisplayFormat.h"
#include "model/Seconds2000.h"
#include "model/SensorRecord.h"
#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

namespace persist {

// ---- Display format: built once in model/DisplayFormat.h; these names stay for the file code.
using ::DisplayFormatForFirmware;
using ::PackDisplayFormat;
using ::UnpackDisplayFormat;
using ::UnpackDisplayFormatForFirmware;
using ::UnpackDisplayFormatOld;

// ---- Seconds since 2000-01-01 00:00:00 (the logger's clock; a year is a leap year when year - 2000 is divisible
// by 4). Signed 32-bit arithmetic: exact from 2000 to 2068.

using ::DateTimeToSeconds2000; // built once in model/Seconds2000.h
using ::SecondsToDateTime2000;
// "yyyy/mm/dd hh:mm:ss" of a seconds value.
CString FormatSeconds2000(int seconds);
// The handheld's current local time as seconds since 2000 (the stamp of a new cache file).
DWORD NowSeconds2000();

// ---- Cache files

// The cache format version written into every name.
extern const wchar_t kCacheFormatVersion[]; // "2.67"

// <model>_<serial>_<firmware %.2f>_2.67_<stamp>.ini. Model and serial come from the logger: only their letters,
// digits, "-" and "_" are used.
CString SettingsCacheFileName(const CString& strModel, const CString& strSerial, float fFirmware, DWORD dwStamp);
// The search pattern <model>_<serial>_<firmware>*.ini, with the same safe parts.
CString SettingsCachePattern(const CString& strModel, const CString& strSerial, float fFirmware);
// FALSE when the texts differ in length or version has no "."; otherwise the digits of each (the point skipped) read
// as one number, TRUE when version's is not below reference's.
BOOL CacheVersionAccepted(const CString& strVersion, const CString& strReference);
// The stamp of a cache file name: the number after the last "_" up to the first "." after it. FALSE (*pStamp
// untouched) when there is no such "." or no digits, a character there is not a digit, or the number exceeds 32 bits.
BOOL CacheFileStamp(const CString& strName, unsigned long long* pStamp);
// The format-version text of a cache file name: between the last two "_".
CString CacheFileVersion(const CString& strName);
// The choice among the names in listing order: a name whose stamp is at least the best stamp so far (starting at
// dwMinStamp) raises the best stamp, and becomes the chosen file when its version is accepted against "2.67".
// TRUE with the chosen name and stamp, FALSE when no name qualifies.
BOOL ChooseSettingsCache(const CStringArray& names, DWORD dwMinStamp, CString& strChosen, DWORD* pStamp);
// Lists the files <folder>\<pattern> and chooses as above; FALSE also when nothing matches the pattern.
BOOL FindSettingsCache(const CString& strFolder, const CString& strModel, const CString& strSerial, float fFirmware,
                       DWORD dwMinStamp, CString& strChosen, DWORD* pStamp);

// x * 100, plus 0.5 (minus 0.5 when x is negative), truncated toward zero to 32 bits, divided by 100.
double RoundTo2Decimals(double x);

} // namespace persist
