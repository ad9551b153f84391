/*
 * Converts calendar fields to seconds since 2000-01-01 00:00:00 and back. Both directions share
 * one month table and one leap-year rule, so they agree on where a month starts.
 */
#include "model/Seconds2000.h"

#include <cstdint>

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
    // Leap days before year y: for 2005, y / 4 gives 1 and this adds the second, covering 2000 and
    // 2004. For 2004, y / 4 covers 2000, and its own leap day comes from the month loop.
    if (y % 4 != 0)
        s += 86400;
    return static_cast<DWORD>(s);
}

void SecondsToDateTime2000(int seconds, int* pYear, int* pMonth, int* pDay, int* pHour, int* pMinute, int* pSecond)
{
    // Negative input gives the start of 2000.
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
