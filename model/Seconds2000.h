#pragma once
// Seconds since 2000-01-01 00:00:00, the logger's clock: a year is a leap year when year - 2000 is divisible by 4.
// Signed 32-bit arithmetic: exact from 2000 to 2068. Pure functions; any thread.

#include "platform/WinTypes.h"

/// year is the full year (2000..2068), month 1-12, day 1-31.
DWORD DateTimeToSeconds2000(int year, int month, int day, int hour, int minute, int second);
/// The inverse: year (full), month, day, hour, minute, second; seconds below 0 count as 0.
void SecondsToDateTime2000(int seconds, int* pYear, int* pMonth, int* pDay, int* pHour, int* pMinute, int* pSecond);
