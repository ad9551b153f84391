/*
 * Checks the date and time types and the FILETIME and SYSTEMTIME functions against fixed instants
 * whose UTC and Paris values are both known. The fixture sets the process time zone before the
 * first test, and the local-time expectations rest on that, so they do not depend on the zone of
 * the machine. Tests work on values they build themselves, except the one that compares the
 * current clocks within a tolerance. The parse tests run tables of accepted and refused texts
 * through a date object and check its fields or its status.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/Time.h"

namespace {

// The suite's expectations are Paris times (CET, CEST from the last Sunday of March to the last Sunday of October).
class TimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The C library takes up a changed TZ reliably only after tzset, so both calls have to
        // come before the first local-time conversion.
        setenv("TZ", "Europe/Paris", 1);
        tzset();
    }
};

// Shifts Unix seconds to the FILETIME epoch of 1601, which lies 11644473600 s before 1970, then
// scales to 100 ns units. 1610283600 becomes 13254757200 s and so 132547572000000000 units. The
// sum must not be negative, because it is cast to unsigned before the multiplication.
FILETIME FileTimeOfUnix(long long seconds)
{
    return platform::FileTimeFromUInt64(static_cast<uint64_t>(seconds + 11644473600ll) * 10000000u);
}

std::wstring W(const CString& s)
{
    return std::wstring(s.GetString());
}

TEST_F(TimeTest, Format_UsesEnglishNamesAndTheFieldsOfLocalTime)
{
    CTime t(2013, 3, 5, 14, 7, 9);
    // 14:07:09 in Paris in March is still CET, so the instant is 13:07:09 UTC.
    EXPECT_EQ(t.GetTime(), 1362488829);
    EXPECT_EQ(W(t.Format(L"%a  %b  %d  %y  %I:%M:%S  %p")), L"Tue  Mar  05  13  02:07:09  PM");
    EXPECT_EQ(W(t.Format(L"%Y/%m/%d,%H:%M:%S")), L"2013/03/05,14:07:09");
    // %j is 31 + 28 + 5 = 64, padded to three digits. %w counts from Sunday = 0, so Tuesday is 2
    // here but 3 from GetDayOfWeek. The # drops the leading zero, and the unknown %Q is copied
    // through unchanged.
    EXPECT_EQ(W(t.Format(L"%A %B %j %w %% %#d/%#m %Q")), L"Tuesday March 064 2 % 5/3 %Q");
    // The 12-hour clock has no hour 0: hours 0 and 12 both print as 12, and only %p tells them
    // apart.
    EXPECT_EQ(W(CTime(2013, 3, 5, 0, 30, 0).Format(L"%I %p")), L"12 AM");
    EXPECT_EQ(W(CTime(2013, 3, 5, 12, 30, 0).Format(L"%I %p")), L"12 PM");
    EXPECT_EQ(t.GetDayOfWeek(), 3); // Tuesday, counted from Sunday = 1
}

TEST_F(TimeTest, LocalTime_FollowsDaylightSavingAcrossTheSpringAndAutumnChanges)
{
    // 2021-03-28: 02:00 CET became 03:00 CEST.
    CTime lastWinter(2021, 3, 28, 1, 59, 59);
    CTime firstSummer(2021, 3, 28, 3, 0, 0);
    // 03:00 CEST is 01:00 UTC, one second after 01:59:59 CET, because the local hour from 02:00
    // does not exist that day.
    EXPECT_EQ(firstSummer.GetTime(), 1616893200);
    EXPECT_EQ((firstSummer - lastWinter).GetTotalSeconds(), 1);
    EXPECT_EQ(W((lastWinter + CTimeSpan(1)).Format(L"%H:%M:%S")), L"03:00:00");
    // 2021-10-31 had 25 hours.
    EXPECT_EQ((CTime(2021, 10, 31, 12, 0, 0) - CTime(2021, 10, 30, 12, 0, 0)).GetTotalHours(), 25);
    // The same UTC hour is 13:00 in winter and 14:00 in summer.
    EXPECT_EQ(CTime(1610283600).GetHour(), 14); // 2021-01-10 13:00 UTC
    // 13:00 UTC gains two hours in summer and reads 15, while the winter instant above gains one
    // and reads 14.
    EXPECT_EQ(CTime(1626008400).GetHour(), 15); // 2021-07-11 13:00 UTC
}

TEST_F(TimeTest, FieldConstructor_CarriesOverflowingFieldsLikeMktime)
{
    // February 2021 has 28 days, so day 31 runs three days over and lands on March 3.
    CTime t(2021, 2, 31, 0, 0, 0);
    EXPECT_EQ(t.GetMonth(), 3);
    EXPECT_EQ(t.GetDay(), 3);
    // The third field is the weekday, given as 0 although the date is a Friday; the 5 read back
    // shows that it is worked out from the date.
    SYSTEMTIME st{2040, 6, 0, 15, 8, 9, 10, 0}; // beyond 2038: 64-bit time
    CTime later(st);
    SYSTEMTIME back{};
    ASSERT_TRUE(later.GetAsSystemTime(back));
    EXPECT_EQ(back.wYear, 2040);
    EXPECT_EQ(back.wDayOfWeek, 5); // a Friday
    EXPECT_EQ(back.wSecond, 10);
    struct tm tmOut {};
    ASSERT_EQ(later.GetLocalTm(&tmOut), &tmOut);
    EXPECT_EQ(tmOut.tm_isdst, 1);
}

TEST_F(TimeTest, TimeSpan_FieldsAndFormat)
{
    CTimeSpan s(1, 2, 3, 4);
    // 86400 + 7200 + 180 + 4 seconds. The total getters count the whole span (1440 + 120 + 3 =
    // 1563 minutes), the plain ones only what is left below the next larger unit.
    EXPECT_EQ(s.GetTotalSeconds(), 93784);
    EXPECT_EQ(s.GetDays(), 1);
    EXPECT_EQ(s.GetHours(), 2);
    EXPECT_EQ(s.GetTotalMinutes(), 1563);
    EXPECT_EQ(s.GetMinutes(), 3);
    EXPECT_EQ(s.GetSeconds(), 4);
    EXPECT_EQ(W(s.Format(L"%D days %H hrs %M min %S sec")), L"1 days 02 hrs 03 min 04 sec");
    EXPECT_EQ(W(CTimeSpan(250, 23, 0, 59).Format(L"%D %H:%M:%S %%")), L"250 23:00:59 %");
    // A single argument means seconds: 93784 + 56 - 60 = 93780.
    EXPECT_EQ((s + CTimeSpan(56) - CTimeSpan(0, 0, 1, 0)).GetTotalSeconds(), 93780);
}

TEST_F(TimeTest, SystemTimeAndFileTime_RoundTripAndRejectBadFields)
{
    SYSTEMTIME st{2000, 2, 0, 29, 12, 34, 56, 789};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(platform::FileTimeToUInt64(ft), 125963012967890000ull);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wDayOfWeek, 2); // Tuesday
    EXPECT_EQ(back.wMilliseconds, 789);
    EXPECT_EQ(back.wDay, 29);

    // Each row breaks one field: February 29 of a common year, month 13, hour 24, a year before
    // the 1601 epoch, second 60 and millisecond 1000.
    const SYSTEMTIME bad[] = {{2001, 2, 0, 29, 0, 0, 0, 0}, {2001, 13, 0, 1, 0, 0, 0, 0},
                              {2001, 1, 0, 1, 24, 0, 0, 0}, {1600, 1, 0, 1, 0, 0, 0, 0},
                              {2001, 1, 0, 1, 0, 0, 60, 0}, {2001, 1, 0, 1, 0, 0, 0, 1000}};
    for (const auto& b : bad) {
        // Filled with non-zero values so that a write on the failure path would show.
        FILETIME untouched{1, 2};
        EXPECT_FALSE(SystemTimeToFileTime(&b, &untouched)) << b.wYear << "-" << b.wMonth << "-" << b.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(untouched.dwLowDateTime, 1u);
    }
    // The top bit of the high half makes the value 2^63, which the conversion refuses.
    FILETIME tooLarge{0, 0x80000000u};
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &back));
    // CTime counts whole seconds, so the 789 ms are dropped.
    EXPECT_EQ(CTime(ft).GetTime(), 951827696);
}

// Winter and summer instants must get one and two hours whatever the season in which the test
// runs; applying today's offset to both would fail one of them.
TEST_F(TimeTest, LocalFileTime_UsesTheOffsetOfThatInstant)
{
    FILETIME winter = FileTimeOfUnix(1610283600); // 2021-01-10 13:00 UTC
    FILETIME summer = FileTimeOfUnix(1626008400); // 2021-07-11 13:00 UTC
    const long long hour = 36000000000ll;
    FILETIME local{}, utc{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&winter, &local));
    EXPECT_EQ(static_cast<long long>(platform::FileTimeToUInt64(local) - platform::FileTimeToUInt64(winter)), hour);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    EXPECT_EQ(CompareFileTime(&utc, &winter), 0);
    ASSERT_TRUE(FileTimeToLocalFileTime(&summer, &local));
    EXPECT_EQ(static_cast<long long>(platform::FileTimeToUInt64(local) - platform::FileTimeToUInt64(summer)), 2 * hour);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    EXPECT_EQ(CompareFileTime(&utc, &summer), 0);
}

TEST_F(TimeTest, CurrentTime_LocalAndUtcFormsAgree)
{
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    CTime now = CTime::GetCurrentTime();
    FILETIME ftUtc{}, ftLocal{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ftUtc));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &ftLocal));
    long long offsetS =
        static_cast<long long>(platform::FileTimeToUInt64(ftLocal) - platform::FileTimeToUInt64(ftUtc)) / 10000000;
    // Paris is one or two hours ahead of UTC depending on the date of the run. The clocks are read
    // one after another, hence the minute of tolerance.
    EXPECT_TRUE(std::llabs(offsetS - 3600) < 60 || std::llabs(offsetS - 7200) < 60) << offsetS;
    EXPECT_LT(std::llabs(now.GetTime() - CTime(ftUtc).GetTime()), 60);
    EXPECT_LT(utc.wMilliseconds, 1000);
}

TEST_F(TimeTest, CompareFileTime_OrdersByBothHalves)
{
    // As 64-bit values a is 0x1FFFFFFFF and b is 0x200000000, one unit apart. Comparing the low
    // halves first would reverse the order.
    FILETIME a{0xFFFFFFFFu, 1}, b{0, 2}, c{0, 2};
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&b, &c), 0);
}

struct ParseCase {
    const wchar_t* text;
    int year, month, day, hour, minute, second;
};

TEST_F(TimeTest, ParseDateTime_ReadsTheFormsTheListsShow)
{
    // A missing time means midnight and a missing date means 1899-12-30, day zero of the DATE
    // type. Two-digit years go to either century: 21 is 2021 and 99 is 1999.
    const ParseCase cases[] = {
        {L"2021/06/15,08:30:00", 2021, 6, 15, 8, 30, 0}, // a remote logger's download time
        {L"2021/06/15 08:30:00", 2021, 6, 15, 8, 30, 0},
        {L"  2021-06-15  ", 2021, 6, 15, 0, 0, 0},
        {L"6/15/2021 8:30 PM", 2021, 6, 15, 20, 30, 0},
        {L"6/15/21", 2021, 6, 15, 0, 0, 0},
        {L"12/31/99", 1999, 12, 31, 0, 0, 0},
        {L"Jun 15, 2021", 2021, 6, 15, 0, 0, 0},
        {L"Tuesday, March 5, 2013 2:07:09 pm", 2013, 3, 5, 14, 7, 9},
        {L"15 sept 2021", 2021, 9, 15, 0, 0, 0},
        {L"12:05 AM", 1899, 12, 30, 0, 5, 0},
        {L"23:59:59", 1899, 12, 30, 23, 59, 59},
        {L"2024/02/29 12:00", 2024, 2, 29, 12, 0, 0},
    };
    for (const auto& c : cases) {
        COleDateTime dt;
        ASSERT_TRUE(dt.ParseDateTime(c.text)) << c.text;
        EXPECT_EQ(dt.GetStatus(), COleDateTime::valid);
        EXPECT_EQ(dt.GetYear(), c.year) << c.text;
        EXPECT_EQ(dt.GetMonth(), c.month) << c.text;
        EXPECT_EQ(dt.GetDay(), c.day) << c.text;
        EXPECT_EQ(dt.GetHour(), c.hour) << c.text;
        EXPECT_EQ(dt.GetMinute(), c.minute) << c.text;
        EXPECT_EQ(dt.GetSecond(), c.second) << c.text;
    }
}

TEST_F(TimeTest, ParseDateTime_RefusesTextsThatAreNoDate)
{
    const wchar_t* bad[] = {L"",       L"Label",     L"VQ-1234", L"123456",     L"2021/13/01",  L"2021/02/29",
                            L"25:00",  L"10:61",     L"13 PM",   L"Monday",     L"2021/06/15,", L"1.5e3",
                            L"Node 3", L"6/31/2021", L"-5",      L"10:30:00:00"};
    for (const wchar_t* text : bad) {
        // Starts as a valid date, so the invalid status and the year of -1 can only come from the
        // failed parse.
        COleDateTime dt(2020, 1, 1, 0, 0, 0);
        EXPECT_FALSE(dt.ParseDateTime(text)) << text;
        EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid) << text;
        EXPECT_EQ(dt.GetYear(), -1);
    }
}

TEST_F(TimeTest, OleDateTime_ComparesChronologicallyAlsoBefore1900)
{
    // Before 1899-12-30 the day count is negative but the fraction still counts forward: -1.25 is 06:00 and
    // -1.75 is 18:00 of 1899-12-29, so the smaller DATE value is the later time.
    COleDateTime morning(1899, 12, 29, 6, 0, 0), evening(1899, 12, 29, 18, 0, 0);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(morning), -1.25);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(evening), -1.75);
    EXPECT_LT(morning, evening);
    EXPECT_EQ(evening.GetHour(), 18);
    COleDateTime a, b;
    ASSERT_TRUE(a.ParseDateTime(L"2021/06/15,08:30:00"));
    ASSERT_TRUE(b.ParseDateTime(L"2021/06/15,08:30:01"));
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(b.GetDayOfWeek(), 3);
    // Unlike CTime, which carries surplus days into the next month, this constructor marks an
    // impossible date invalid.
    EXPECT_EQ(COleDateTime(2021, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
}

} // namespace
