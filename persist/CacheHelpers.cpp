#include "persist/CacheHelpers.h"

#include "persist/FileUtil.h"
#include "platform/FileSystem.h"
#include "platform/Handle.h"
#include "platform/Time.h"

namespace persist {

const wchar_t kCacheFormatVersion[] = L"2.67";

BYTE PackDisplayFormat(const CSensorRecord& rec)
{
    return static_cast<BYTE>((rec.m_LoggerDisplayDigits | (rec.m_LoggerDisplayMode << 6)) & 0xFF);
}

void UnpackDisplayFormatOld(BYTE b, CSensorRecord& rec)
{
    int mode = (b >> 5) & 0x07;
    rec.m_LoggerDisplayMode = mode > 3 ? 0 : mode;
    rec.m_LoggerDisplayDigits = b & 0x07;
}

void UnpackDisplayFormat(BYTE b, CSensorRecord& rec)
{
    rec.m_LoggerDisplayMode = (b >> 6) & 0x03;
    rec.m_LoggerDisplayDigits = b & 0x07;
}

BYTE DisplayFormatForFirmware(float fFirmware, const CSensorRecord& rec)
{
    if (static_cast<double>(fFirmware) < 3.03)
        return static_cast<BYTE>((rec.m_LoggerDisplayDigits & 0xFF) | ((rec.m_LoggerDisplayMode << 5) & 0xFF));
    return PackDisplayFormat(rec);
}

void UnpackDisplayFormatForFirmware(float fFirmware, BYTE b, CSensorRecord& rec)
{
    if (static_cast<double>(fFirmware) < 3.03)
        UnpackDisplayFormatOld(b, rec);
    else
        UnpackDisplayFormat(b, rec);
}

// ---- Seconds since 2000
// -----------------------------------------------------------------------------------------------

namespace {
const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int MonthDays(int y2000, int monthIndex) // monthIndex 0..11
{
    return (monthIndex == 1 && y2000 % 4 == 0) ? 29 : kMonthDays[monthIndex];
}
} // namespace

DWORD DateTimeToSeconds2000(int year, int month, int day, int hour, int minute, int second)
{
    const int y = (year - 2000) & 0xFF; // the logger keeps the year as one byte since 2000
    int32_t s = 0;
    for (int m = 1; m < month && m <= 12; ++m)
        s += MonthDays(y, m - 1) * 86400;
    if (day > 1)
        s += (day - 1) * 86400;
    s += hour * 3600 + minute * 60 + second;
    s += y * 31536000 + (y / 4) * 86400;
    if (y % 4 != 0)
        s += 86400;
    return static_cast<DWORD>(s);
}

void SecondsToDateTime2000(int seconds, int* pYear, int* pMonth, int* pDay, int* pHour, int* pMinute, int* pSecond)
{
    int rest = seconds < 0 ? 0 : seconds;
    int y = 0;
    for (;;) {
        int len = (y % 4 == 0) ? 31622400 : 31536000;
        if (rest < len)
            break;
        rest -= len;
        ++y;
    }
    int month = 12;
    for (int i = 0; i < 12; ++i) {
        int len = MonthDays(y, i) * 86400;
        if (rest < len) {
            month = i + 1;
            break;
        }
        rest -= len;
    }
    *pYear = 2000 + y;
    *pMonth = month;
    *pDay = rest / 86400 + 1;
    rest %= 86400;
    *pHour = rest / 3600;
    *pMinute = (rest % 3600) / 60;
    *pSecond = rest % 60;
}

CString FormatSeconds2000(int seconds)
{
    int y, mo, d, h, mi, s;
    SecondsToDateTime2000(seconds, &y, &mo, &d, &h, &mi, &s);
    CString out;
    out.Format(L"%d%.2d/%.2d/%.2d %.2d:%.2d:%.2d", 20, y - 2000, mo, d, h, mi, s);
    return out;
}

DWORD NowSeconds2000()
{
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
    pattern.Format(L"%s_%s_%.2f*.ini", SafeNamePart(strModel), SafeNamePart(strSerial), static_cast<double>(fFirmware));
    return pattern;
}

BOOL CacheVersionAccepted(const CString& strVersion, const CString& strReference)
{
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
        if (v > 0xFFFFFFFFull)
            return FALSE;
    }
    *pStamp = v;
    return TRUE;
}

CString CacheFileVersion(const CString& strName)
{
    int last = strName.ReverseFind(L'_');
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
        if (stamp < best)
            continue;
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
    double scaled = x * 100.0 + (x < 0.0 ? -0.5 : 0.5);
    return static_cast<double>(static_cast<int32_t>(scaled)) / 100.0;
}

} // namespace persist
