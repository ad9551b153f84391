#pragma once
// Time of day, dates and spans: SYSTEMTIME, FILETIME, CTime, CTimeSpan, COleDateTime.
//
// Local time is the Linux machine's time zone (TZ); daylight saving is decided by the C library from its rules.
// Texts made here (month and day names, AM/PM) are always English, whatever the process locale. The current time comes
// from the platform clock (platform/Clock.h), so it runs fast when the clock does.

#include <cstdint>
#include <ctime>

#include "platform/WinTypes.h"
#include "platform/String.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     ///< 1..12
    WORD wDayOfWeek; ///< 0 = Sunday
    WORD wDay;       ///< 1..31
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// 100-ns intervals since 1601-01-01 UTC, split in two 32-bit halves.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

typedef int64_t __time64_t;
typedef double DATE; ///< days since 1899-12-30 00:00; the fraction is the time of day

// The platform clock's current time, in UTC (GetSystemTime) or local time (GetLocalTime), to the millisecond.
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
// Conversions between the two forms. FALSE with ERROR_INVALID_PARAMETER for a field out of range (month 1..12, day
// within the month, hour < 24, minute and second < 60, ms < 1000, year 1601..30827) or a FILETIME at or above 2^63;
// the output is then untouched. wDayOfWeek is ignored on input and filled on output.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// UTC <-> local file time, with the time-zone offset in force at that instant (the handheld used the offset of the
// moment of the call; this one is right across daylight-saving changes). FALSE with ERROR_INVALID_PARAMETER when the
// time is outside what the C library converts.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
// -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

namespace platform {

// (FileTimeFromUnix and FileTimeToUnix, for file dates, are in platform/FileSystem.h.)
// 100-ns units since 1601 as one number, and back.
inline uint64_t FileTimeToUInt64(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME FileTimeFromUInt64(uint64_t v)
{
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

} // namespace platform

// A span of whole seconds (may be negative).
class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(__time64_t seconds) : m_timeSpan(seconds) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    LONGLONG GetDays() const { return m_timeSpan / 86400; }
    LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); } ///< -23..23, sign of span
    LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); } ///< -59..59
    LONGLONG GetTotalSeconds() const { return m_timeSpan; }
    LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); } ///< -59..59
    __time64_t GetTimeSpan() const { return m_timeSpan; }

    // %D total days, %H hours of the day, %M minutes, %S seconds (two digits each), %% a percent sign; other
    // characters are copied.
    CString Format(LPCTSTR pszFormat) const;

    CTimeSpan operator+(CTimeSpan s) const { return CTimeSpan(m_timeSpan + s.m_timeSpan); }
    CTimeSpan operator-(CTimeSpan s) const { return CTimeSpan(m_timeSpan - s.m_timeSpan); }
    CTimeSpan& operator+=(CTimeSpan s)
    {
        m_timeSpan += s.m_timeSpan;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan s)
    {
        m_timeSpan -= s.m_timeSpan;
        return *this;
    }
    bool operator==(CTimeSpan s) const { return m_timeSpan == s.m_timeSpan; }
    bool operator!=(CTimeSpan s) const { return m_timeSpan != s.m_timeSpan; }
    bool operator<(CTimeSpan s) const { return m_timeSpan < s.m_timeSpan; }
    bool operator>(CTimeSpan s) const { return m_timeSpan > s.m_timeSpan; }
    bool operator<=(CTimeSpan s) const { return m_timeSpan <= s.m_timeSpan; }
    bool operator>=(CTimeSpan s) const { return m_timeSpan >= s.m_timeSpan; }

private:
    __time64_t m_timeSpan = 0; ///< seconds
};

// A moment in whole seconds since 1970-01-01 00:00:00 UTC (64-bit), read and built in local time.
class CTime {
public:
    // The platform clock's current time.
    static CTime GetCurrentTime();

    CTime() = default;
    CTime(__time64_t time) : m_time(time) {}
    // A local time. Fields out of range are carried over as the C library's mktime does (31 February is 3 March);
    // nDST -1 lets the system decide whether daylight saving applies, 0 says standard time, 1 summer time. A time the
    // system cannot represent gives the value -1.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);
    // The moment of a FILETIME (UTC), to the second below.
    CTime(const FILETIME& ft, int nDST = -1);

    __time64_t GetTime() const { return m_time; }
    // The local calendar fields. For a time the C library cannot convert they are 0.
    int GetYear() const;
    int GetMonth() const;     ///< 1..12
    int GetDay() const;       ///< 1..31
    int GetHour() const;      ///< 0..23
    int GetMinute() const;    ///< 0..59
    int GetSecond() const;    ///< 0..59
    int GetDayOfWeek() const; ///< 1 = Sunday .. 7 = Saturday
    // Fills *ptm with the local fields and returns ptm; null (ptm untouched) when ptm is null or the time cannot be
    // converted.
    struct tm* GetLocalTm(struct tm* ptm) const;
    // Local fields into st (milliseconds 0); false when the time cannot be converted.
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    // strftime-like text of the local time with English names: %a %A %b %B %c %d %H %I %j %m %M %p %S %w %x %X %y %Y
    // %%; a '#' after '%' drops leading zeros (%#d). An unknown specifier is copied as it stands. Empty for a time
    // that cannot be converted.
    CString Format(LPCTSTR pszFormat) const;

    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
    CTime& operator+=(CTimeSpan s)
    {
        m_time += s.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan s)
    {
        m_time -= s.GetTimeSpan();
        return *this;
    }
    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    bool operator<=(CTime t) const { return m_time <= t.m_time; }
    bool operator>=(CTime t) const { return m_time >= t.m_time; }

private:
    __time64_t m_time = 0;
};

// A calendar date and time without time zone, as the framework's OLE date: days since 1899-12-30 with the time of day
// as the fraction (before 1899-12-30 the day count is negative and the fraction still counts forward in the day).
class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    // Flags of ParseDateTime.
    static constexpr DWORD VAR_TIMEVALUEONLY = 0x00000001; ///< keep only the time of day (date 1899-12-30)
    static constexpr DWORD VAR_DATEVALUEONLY = 0x00000002; ///< keep only the date (time 00:00:00)

    COleDateTime() = default;
    COleDateTime(DATE dt) : m_dt(dt) {}
    // A valid date-time from the fields, or status invalid (value 0) when a field is out of range (year 100..9999,
    // month 1..12, day within the month, hour < 24, minute and second < 60).
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    COleDateTime(const SYSTEMTIME& st);

    // The platform clock's current local time.
    static COleDateTime GetCurrentTime();

    // Sets the fields as the constructor does; returns 0 when valid, else 1 (status invalid).
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    // Reads a date and/or time the way an English (United States) user writes it, the form the lists show:
    //   dates  2021/06/15, 2021-06-15, 2021.06.15 (year first); 6/15/2021, 6/15/21, 6/15 (month first);
    //          Jun 15 2021, June 15, 2021, 15 Jun 2021 (English month names or their first three letters), with an
    //          optional leading weekday name;
    //   times  8:30, 08:30:00, 8:30 PM, 8 PM;
    // a date and a time separated by blanks or a comma ("2021/06/15,08:30:00"), in either order. Case is ignored;
    // blanks around the text are allowed. Two-digit years 00..29 are 2000..2029, 30..99 are 1930..1999. A date alone
    // has time 00:00:00; a time alone has the date 1899-12-30. Returns false, with status invalid and value 0, for
    // anything else (a text that only looks like a number, a date that does not exist). The locale argument is
    // accepted for the caller's sake and not used.
    bool ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, DWORD lcid = 0);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    operator DATE() const { return m_dt; }

    // Calendar fields of a valid value, to the nearest second; -1 when the status is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; ///< 1 = Sunday
    int GetDayOfYear() const; ///< 1 = 1 January
    // The fields into st; false when the status is not valid.
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    // Chronological comparisons of the values (the negative-day form is taken into account).
    bool operator==(const COleDateTime& o) const;
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const;
    bool operator>(const COleDateTime& o) const { return o < *this; }
    bool operator<=(const COleDateTime& o) const { return !(o < *this); }
    bool operator>=(const COleDateTime& o) const { return !(*this < o); }

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;
};
