/*
 * Builds the names of settings cache files, reads stamp and version back out of them, and picks
 * one file from a folder. FindSettingsCache lists the files that fit the pattern and hands their
 * names to ChooseSettingsCache, which judges each by name alone; no file is opened. The name
 * builder and the two parsers must agree on the layout: version and stamp are the last two parts
 * between underscores, so underscores inside model or serial do no harm. Seconds formatting and
 * rounding stand apart from this.
 */
#include "persist/CacheHelpers.h"

#include "persist/FileUtil.h"
#include "platform/FileSystem.h"
#include "platform/Handle.h"
#include "platform/Time.h"

namespace persist {

const wchar_t kCacheFormatVersion[] = L"2.67";

// ---- Seconds since 2000
// -----------------------------------------------------------------------------------------------

CString FormatSeconds2000(int seconds)
{
    int y, mo, d, h, mi, s;
    SecondsToDateTime2000(seconds, &y, &mo, &d, &h, &mi, &s);
    CString out;
    // The century is printed as the constant 20 and the rest as two digits, so 2007 gives "20" and
    // "07".
    out.Format(L"%d%.2d/%.2d/%.2d %.2d:%.2d:%.2d", 20, y - 2000, mo, d, h, mi, s);
    return out;
}

DWORD NowSeconds2000()
{
    // The clock is read once, so all six fields belong to the same moment even when a second or a
    // day is just ending.
    const CTime now = CTime::GetCurrentTime();
    return DateTimeToSeconds2000(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(),
                                 now.GetSecond());
}

// ---- Cache file names
// -------------------------------------------------------------------------------------------------

CString SettingsCacheFileName(const CString& strModel, const CString& strSerial, float fFirmware, DWORD dwStamp)
{
    CString name;
    name.Format(L"%s_%s_%.2f_%s_%d.ini", SafeNamePart(strModel), SafeNamePart(strSerial),
                static_cast<double>(fFirmware), kCacheFormatVersion, static_cast<int>(dwStamp));
    return name;
}

CString SettingsCachePattern(const CString& strModel, const CString& strSerial, float fFirmware)
{
    CString pattern;
    // The star covers version and stamp, so files of other format versions are listed too and are
    // judged later by name.
    pattern.Format(L"%s_%s_%.2f*.ini", SafeNamePart(strModel), SafeNamePart(strSerial), static_cast<double>(fFirmware));
    return pattern;
}

BOOL CacheVersionAccepted(const CString& strVersion, const CString& strReference)
{
    // Equal length makes the digit strings comparable: "2.70" reads as 270 and passes against 267,
    // while "2.7" would read as 27 and is refused here.
    if (strVersion.GetLength() != strReference.GetLength() || strVersion.Find(L'.') < 0)
        return FALSE;
    auto number = [](const CString& s) {
        unsigned long long v = 0;
        for (int i = 0; i < s.GetLength(); ++i)
            if (s[i] >= L'0' && s[i] <= L'9')
                v = v * 10 + static_cast<unsigned long long>(s[i] - L'0');
        return v;
    };
    return number(strVersion) >= number(strReference) ? TRUE : FALSE;
}

BOOL CacheFileStamp(const CString& strName, unsigned long long* pStamp)
{
    int us = strName.ReverseFind(L'_');
    if (us < 0)
        return FALSE;
    // The search starts after the underscore because firmware and version, further left, contain
    // points of their own.
    int dot = strName.Find(L'.', us + 1);
    if (dot < 0)
        return FALSE;
    CString digits = strName.Mid(us + 1, dot - us - 1);
    if (digits.IsEmpty())
        return FALSE;
    unsigned long long v = 0;
    for (int i = 0; i < digits.GetLength(); ++i) {
        wchar_t c = digits[i];
        if (c < L'0' || c > L'9')
            return FALSE;
        v = v * 10 + static_cast<unsigned long long>(c - L'0');
        // Testing after every digit keeps v below 2^32 before the next multiplication, so a long
        // digit string cannot wrap the 64-bit value.
        if (v > 0xFFFFFFFFull)
            return FALSE;
    }
    *pStamp = v;
    return TRUE;
}

CString CacheFileVersion(const CString& strName)
{
    int last = strName.ReverseFind(L'_');
    // The empty text returned here fails the length test of CacheVersionAccepted, so such a name
    // is not chosen.
    if (last <= 0)
        return CString();
    int prev = strName.Left(last).ReverseFind(L'_');
    if (prev < 0)
        return CString();
    return strName.Mid(prev + 1, last - prev - 1);
}

BOOL ChooseSettingsCache(const CStringArray& names, DWORD dwMinStamp, CString& strChosen, DWORD* pStamp)
{
    unsigned long long best = dwMinStamp;
    BOOL bChosen = FALSE;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        const CString& name = names[i];
        unsigned long long stamp = 0;
        if (!CacheFileStamp(name, &stamp))
            continue;
        // An equal stamp passes, so of two accepted files with the same stamp the later one listed
        // wins.
        if (stamp < best)
            continue;
        // The bar rises before the version is tested, so listing order matters. With stamps 200
        // (accepted), 300 (refused version) and 250 (accepted), the 300 raises the bar, 250 is
        // skipped and 200 stays chosen.
        best = stamp;
        if (CacheVersionAccepted(CacheFileVersion(name), kCacheFormatVersion)) {
            strChosen = name;
            if (pStamp)
                *pStamp = static_cast<DWORD>(stamp);
            bChosen = TRUE;
        }
    }
    return bChosen;
}

BOOL FindSettingsCache(const CString& strFolder, const CString& strModel, const CString& strSerial, float fFirmware,
                       DWORD dwMinStamp, CString& strChosen, DWORD* pStamp)
{
    CStringArray names;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(strFolder + L"\\" + SettingsCachePattern(strModel, strSerial, fFirmware), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.Add(CString(fd.cFileName));
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return ChooseSettingsCache(names, dwMinStamp, strChosen, pStamp);
}

double RoundTo2Decimals(double x)
{
    // The half is added away from zero: -1.236 becomes -123.6, then -124.1, is cut to -124 and
    // gives -1.24. The scaled value must fit 32 bits, so x must stay within about 21 million
    // either way.
    double scaled = x * 100.0 + (x < 0.0 ? -0.5 : 0.5);
    return static_cast<double>(static_cast<int32_t>(scaled)) / 100.0;
}

} // namespace persist
