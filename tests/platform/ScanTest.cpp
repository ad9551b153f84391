/*
 * Checks the number parsers and the scanf replacement for wide text against tables of inputs and
 * results. The parsers are judged by their value and by how many characters they used, the scanner
 * by its count of stored fields and by what it wrote. Much of it concerns input that ends early,
 * does not match or goes out of range.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/String.h"

TEST(ScanTest, Wcstod_LeadingNumberAndEndPointer)
{
    // The used count includes leading white space: "  -2.5e3x" is two blanks and six characters of
    // number, so 8. An exponent without digits is not part of the number, so "1e+" uses only 1
    // character. Without any number the end pointer goes back to the start, blanks or not.
    struct Case {
        const wchar_t* text;
        double value;
        int used; // characters up to the end pointer
    } cases[] = {
        {L"3.5V", 3.5, 3},
        {L"abc", 0.0, 0},
        {L"", 0.0, 0},
        {L"  -2.5e3x", -2500.0, 8},
        {L"1e", 1.0, 1},
        {L"1e+", 1.0, 1},
        {L"2E-2", 0.02, 4},
        {L".5", 0.5, 2},
        {L"5.", 5.0, 2},
        {L"+.e1", 0.0, 0},
        {L"1,5", 1.0, 1},
        {L"NAN", 0.0, 0},
        {L"\t\r\n7", 7.0, 4},
        {L"-0.000", -0.0, 6},
        {L"1e999", HUGE_VAL, 5},
        {L"1e-999", 0.0, 6},
        // Exponents beyond every integer type: still infinity or zero by their sign.
        {L"2.6e9223372036854775807", HUGE_VAL, 23},
        {L"-2.6e9223372036854775807", -HUGE_VAL, 24},
        {L"2.6e99999999999999999999", HUGE_VAL, 24},
        {L"2.6e-99999999999999999999", 0.0, 25},
        {L"0.00026e9223372036854775807", HUGE_VAL, 27},
        {L"1e-9223372036854775808", 0.0, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        wchar_t* end = nullptr;
        EXPECT_EQ(wcstod_c(c.text, &end), c.value);
        EXPECT_EQ(end - c.text, c.used);
    }
    EXPECT_EQ(wcstod_c(L"0.1"), 0.1); // correctly rounded
    EXPECT_EQ(strtod_c("12.25mm"), 12.25);
    EXPECT_EQ(_wtof(L" 2.5"), 2.5);
}

TEST(ScanTest, Wcstol_BasesAndHandheldLimits)
{
    // Values outside 32 bits are held at the limit, but all their digits are still used:
    // "99999999999" gives INT32_MAX and a count of 11. Base 0 takes the base from the prefix, so
    // "010" is octal 8.
    struct Case {
        const wchar_t* text;
        int base;
        long value;
        int used;
    } cases[] = {
        {L"  42abc", 10, 42, 4},
        {L"-12", 10, -12, 3},
        {L"zz", 10, 0, 0},
        {L"0x1F", 16, 31, 4},
        {L"1f", 16, 31, 2},
        {L"0x", 16, 0, 1}, // "0" is the number; the x is not used
        {L"010", 0, 8, 3},
        {L"0x10", 0, 16, 4},
        {L"99999999999", 10, INT32_MAX, 11}, // LONG is 32 bits: out of range saturates
        {L"-99999999999", 10, INT32_MIN, 12},
        {L"FFFFFFFF", 16, INT32_MAX, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        wchar_t* end = nullptr;
        EXPECT_EQ(wcstol_c(c.text, &end, c.base), c.value);
        EXPECT_EQ(end - c.text, c.used);
    }
    EXPECT_EQ(wcstoul_c(L"FFFFFFFF", nullptr, 16), 0xFFFFFFFFul);
    // Hexadecimal 100000000 is 2 to the power 32, one more than fits, so it is held at the
    // maximum. The "-1" below gives the same number by wrapping round.
    EXPECT_EQ(wcstoul_c(L"100000000", nullptr, 16), 0xFFFFFFFFul);
    EXPECT_EQ(wcstoul_c(L"-1", nullptr, 10), 0xFFFFFFFFul);
    EXPECT_EQ(strtol_c("7f", nullptr, 16), 127);
    EXPECT_EQ(_wtoi(L"  -17x"), -17);
    EXPECT_EQ(_wtoi(L"abc"), 0);
    EXPECT_EQ(_wtol(L"+8"), 8);
}

TEST(ScanTest, Scanf_HexWidthKeepsFirstDigits)
{
    unsigned int u = 0;
    // The width ends the field after four digits, so the 5 is left unread and the value is 0x1234.
    EXPECT_EQ(_stscanf(L"12345", L"%4X", &u), 1);
    EXPECT_EQ(u, 0x1234u);
    int i = 0;
    EXPECT_EQ(_stscanf(L"1A2B", L"%X", &i), 1);
    EXPECT_EQ(i, 0x1A2B);
    EXPECT_EQ(_stscanf(L"0x1f", L"%x", &i), 1);
    EXPECT_EQ(i, 31);
    // Here the 32 bits are stored as they are and read as -1 in an int, whereas wcstol_c holds the
    // same text at INT32_MAX.
    EXPECT_EQ(_stscanf(L"FFFFFFFF", L"%X", &i), 1);
    EXPECT_EQ(i, -1);
    int a = 0, b = 0;
    // The widths alone separate the two numbers; no blank is needed between them.
    EXPECT_EQ(_stscanf(L"1234", L"%2d%2d", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
}

TEST(ScanTest, Scanf_DateLineWithWideText)
{
    wchar_t day[16] = {};
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
    // %s stops at white space, so the day name ends before the blank and the accented letter stays
    // part of it.
    EXPECT_EQ(_stscanf(L"Mon\xE9 12/05/2023 10:20:30", L"%s %d/%d/%d %d:%d:%d", day, &mo, &d, &y, &h, &mi, &s), 7);
    EXPECT_STREQ(day, L"Mon\xE9");
    EXPECT_EQ(mo, 12);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(y, 2023);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(mi, 20);
    EXPECT_EQ(s, 30);
    // Stops at the first field that does not match: the count says how far it got.
    EXPECT_EQ(_stscanf(L"Mon 12/05-2023", L"%s %d/%d/%d %d:%d:%d", day, &mo, &d, &y, &h, &mi, &s), 3);
}

TEST(ScanTest, Scanf_ReturnCounts)
{
    // Starts at a value no input here produces, so a failed conversion can be seen to leave its
    // target alone.
    int a = -1, b = -1;
    // Input that ends before the first conversion gives -1, while input that is there but does not
    // match gives 0.
    EXPECT_EQ(_stscanf(L"", L"%d", &a), -1);
    EXPECT_EQ(_stscanf(L"   ", L"%d", &a), -1);
    EXPECT_EQ(_stscanf(L"abc", L"%d", &a), 0);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(_stscanf(L"5", L"%d %d", &a, &b), 1);
    EXPECT_EQ(_stscanf(L"3,4", L"%d,%d", &a, &b), 2);
    EXPECT_EQ(_stscanf(L"3;4", L"%d,%d", &a, &b), 1);
    // The starred conversion reads the 1 without storing or counting it, so the 2 goes into the
    // first target.
    EXPECT_EQ(_stscanf(L"1 2", L"%*d %d", &a), 1);
    EXPECT_EQ(a, 2);
    // More conversions than outputs: stops instead of writing anywhere.
    EXPECT_EQ(_stscanf(L"7 8", L"%d %d", &b), 1);
    EXPECT_EQ(b, 7);
}

TEST(ScanTest, Scanf_FloatsCharsSetsAndNarrowTargets)
{
    float f = 0;
    double d = 0;
    EXPECT_EQ(_stscanf(L"1.25 -3e2", L"%f %lf", &f, &d), 2);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(d, -300.0);
    EXPECT_EQ(_stscanf(L"2.5", L"%f", &d), 1); // the target's own type decides, with or without 'l'
    EXPECT_EQ(d, 2.5);

    wchar_t c[3] = {L'-', L'-', L'-'};
    EXPECT_EQ(_stscanf(L" xy", L"%c", c), 1);
    EXPECT_EQ(c[0], L' '); // %c does not skip white space
    EXPECT_EQ(c[1], L'-'); // nor add a terminator

    wchar_t digits[8] = {};
    int n = 0;
    // %n stores how many characters were read so far but does not add to the count, which stays 1.
    EXPECT_EQ(_stscanf(L"0042ab", L"%[0-9]%n", digits, &n), 1);
    EXPECT_STREQ(digits, L"0042");
    EXPECT_EQ(n, 4);

    char narrow[8] = {};
    // U+00E9 fits in 8 bits and keeps its value; U+263A does not and becomes a question mark.
    EXPECT_EQ(_stscanf(L"\xE9z\x263A", L"%s", narrow), 1);
    EXPECT_EQ(std::string(narrow), std::string("\xE9z?")); // the 8-bit form of each character

    BYTE by = 0;
    EXPECT_EQ(_stscanf(L"200", L"%d", &by), 1); // one byte written, never four
    EXPECT_EQ(by, 200);
}
