/*
 * Checks the printf-style formatting of CString, and the number parsing next to it, against fixed
 * expected texts. Most tests build a table whose rows are formatted while the table is being
 * built; a shared loop then compares them and names the failing row. The last test switches the
 * thread's locale and then the process's to one with a decimal comma, and expects numbers to keep
 * their point. It puts both back at its end, as later tests run in the same process.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/String.h"

namespace {

// Returns the text as a value, so that a table row can hold it. The arguments keep their own types
// up to the call of Format, which matters for the rows with char, short and float.
template <typename... Args> CString F(const wchar_t* fmt, const Args&... args)
{
    CString s;
    s.Format(fmt, args...);
    return s;
}

// The actual text is complete before CheckTable starts, so a crash inside Format shows up without
// a row number.
struct FormatCase {
    CString actual;
    const wchar_t* expected;
};

void CheckTable(const std::vector<FormatCase>& cases)
{
    for (size_t k = 0; k < cases.size(); ++k) {
        // Rows count from 0. The trace is a narrow string, hence the conversion to UTF-8. A failed
        // row does not stop the loop, so one run shows all the wrong ones.
        SCOPED_TRACE("case " + std::to_string(k) + ": expected \"" + CString(cases[k].expected).ToUtf8() + "\"");
        EXPECT_EQ(cases[k].actual.Std(), std::wstring(cases[k].expected));
    }
}

} // namespace

// The sign counts towards the width, so -7 in "%03d" is "-07". A '*' takes its width from the
// arguments before the value: 5, 42, 3, 1 are width, value, width, value. A 64-bit argument is
// printed in full even without a prefix, while "h" keeps the low 16 bits, which turns 65535 into
// -1.
TEST(FormatTest, Integers_WidthPrecisionAndFlags)
{
    const LONG lNeg = -5;
    CheckTable({
        {F(L"%d", 42), L"42"},
        {F(L"%d", -7), L"-7"},
        {F(L"%ld", lNeg), L"-5"},
        {F(L"%i", 12), L"12"},
        {F(L"%u", 4000000000u), L"4000000000"},
        {F(L"%6d|", 42), L"    42|"},
        {F(L"%-6d|", 42), L"42    |"},
        {F(L"%03d", 7), L"007"},
        {F(L"%03d", -7), L"-07"},
        {F(L"%.4d", 42), L"0042"},
        {F(L"%+d % d", 5, 5), L"+5  5"},
        {F(L"%*d|%-*d|", 5, 42, 3, 1), L"   42|1  |"},
        {F(L"%*d|", -4, 7), L"7   |"}, // a negative '*' width left-justifies
        {F(L"%o", 8), L"10"},
        {F(L"%d", 5000000000LL), L"5000000000"},
        {F(L"%lld %I64d", INT64_MIN, INT64_MAX), L"-9223372036854775808 9223372036854775807"},
        {F(L"%hd", 65535), L"-1"},
    });
}

// A narrow negative value is widened with its sign first, so a char of -1 gives eight f's and not
// "ff". An unsigned BYTE has no sign to spread, and E9 stays two digits. "h" cuts 0x12345 to its
// low 16 bits, 2345.
TEST(FormatTest, Hex_TwosComplementAndPadding)
{
    const DWORD dw = 0x1A;
    const long long llNeg = -1;
    CheckTable({
        {F(L"%X", 255), L"FF"},
        {F(L"%x", 255), L"ff"},
        {F(L"%.2X", 5), L"05"},
        {F(L"%2X", 5), L" 5"},
        {F(L"%4X", 0xAB), L"  AB"},
        {F(L"%.4lX", dw), L"001A"},
        {F(L"%.5lX", 0x12345u), L"12345"},
        {F(L"%.5lX", 0x1u), L"00001"},
        {F(L"%.8X", 0xDEADu), L"0000DEAD"},
        {F(L"%08X", 0xBEEF), L"0000BEEF"},
        {F(L"%#x", 255), L"0xff"},
        // Negative values are their 32-bit two's complement unless a 64-bit prefix is given.
        {F(L"%X", -1), L"FFFFFFFF"},
        {F(L"%X", static_cast<LONG>(-2)), L"FFFFFFFE"},
        {F(L"%X", -1L), L"FFFFFFFF"},
        {F(L"%x", static_cast<char>(-1)), L"ffffffff"},
        {F(L"%X", static_cast<short>(-1)), L"FFFFFFFF"},
        {F(L"%hX", 0x12345), L"2345"},
        {F(L"%I64X", llNeg), L"FFFFFFFFFFFFFFFF"},
        {F(L"%llX", llNeg), L"FFFFFFFFFFFFFFFF"},
        {F(L"%I64X", 0x123456789ABull), L"123456789AB"},
        {F(L"%u", -1), L"4294967295"},
        {F(L"%02X%02X", static_cast<BYTE>(0xE9), static_cast<BYTE>(3)), L"E903"},
    });
}

// "%g" keeps the plain form for 0.0001, whose exponent is -4, and changes to the exponent form for
// 1234567, whose exponent 6 reaches the default precision of 6. A value that rounds to zero keeps
// its sign, as in "-0.0". With "%08.2f" the zeros go between the sign and the digits, for 8
// characters in all.
TEST(FormatTest, Floating_CLibraryForms)
{
    const float f = 0.1f;
    CheckTable({
        {F(L"%.2f", 3.14159), L"3.14"},
        {F(L"%.1f", -0.04), L"-0.0"},
        {F(L"%.0f%%", 49.6), L"50%"},
        {F(L"%.0f", 2.5), L"2"}, // round half to even, as the C library
        {F(L"%f", 1.5), L"1.500000"},
        {F(L"%e", 15.0), L"1.500000e+01"},
        {F(L"%.3e", 0.00015), L"1.500e-04"},
        {F(L"%.2E", 123456.0), L"1.23E+05"},
        {F(L"%e", 1e100), L"1.000000e+100"},
        {F(L"%g %g", 0.0001, 1234567.0), L"0.0001 1.23457e+06"},
        {F(L"%G", 1e-10), L"1E-10"},
        {F(L"%8.3f|%-8.3f|", 3.14159, 3.14159), L"   3.142|3.142   |"},
        {F(L"%+.1f %08.2f", 2.0, -3.5), L"+2.0 -0003.50"},
        {F(L"%.*f", 1, 2.26), L"2.3"},
        {F(L"%.2f", 1e20), L"100000000000000000000.00"},
        // A float is widened to double, as printf does: its exact value shows.
        {F(L"%.10f", f), L"0.1000000015"},
        // Arguments of the other kind are converted.
        {F(L"%f", 2), L"2.000000"},
        {F(L"%d", 3.9), L"3"},
    });
}

TEST(FormatTest, Text_AllStringKindsAndCharacters)
{
    const CString str(L"abc");
    const wchar_t* wide = L"w\x263A";
    const char* narrow = "n\xE9";
    // A typed null pointer, so that the row tests a null wide string and not a bare nullptr.
    const wchar_t* nullWide = nullptr;
    CheckTable({
        {F(L"[%s]", str), L"[abc]"},
        {F(L"[%s]", wide), L"[w\x263A]"},
        {F(L"[%s]", narrow), L"[n\xE9]"}, // a byte becomes the character of that value
        {F(L"[%s]", L"lit"), L"[lit]"},
        {F(L"[%S]", "lit"), L"[lit]"},
        {F(L"[%s]", nullWide), L"[(null)]"},
        {F(L"[%5s][%-5s]", str, str), L"[  abc][abc  ]"},
        {F(L"[%.2s]", L"abcdef"), L"[ab]"},
        {F(L"%c", L'A'), L"A"},
        {F(L"%c", 0x41), L"A"},
        {F(L"%c", static_cast<wchar_t>(0x263A)), L"\x263A"},
        {F(L"%c", static_cast<char>(0xE9)), L"\xE9"}, // a negative char is still its byte
        {F(L"%3c|", L'x'), L"  x|"},
        {F(L"100%%"), L"100%"},
        {F(L"%d%%", 5), L"5%"},
        {F(L"100%"), L"100%"}, // a lone '%' at the end stays
        {F(L"%y"), L"%y"},     // an unknown conversion stays as it stands
    });
}

// An argument that is not there counts as zero or as empty text. In "%*d" the single 3 is used up
// as the width, which leaves the value missing and gives two spaces and a 0.
TEST(FormatTest, MissingArguments_FormatAsZeroOrEmpty)
{
    CheckTable({
        {F(L"%d and [%s] and %.1f"), L"0 and [] and 0.0"},
        {F(L"%d %d", 1), L"1 0"},
        {F(L"%*d", 3), L"  0"},
    });
}

TEST(FormatTest, AppendFormatAndSelfArgument_KeepText)
{
    CString s(L"x");
    s.AppendFormat(L"=%d", 3);
    EXPECT_EQ(s, L"x=3");
    // s is both the target and an argument, so its old text has to be read before the result
    // replaces it.
    s.Format(L"<%s>", s);
    EXPECT_EQ(s, L"<x=3>");
}

// ---- Locale independence ----------------------------------------------------------------------------------------

namespace {

// A comma-decimal locale: the installed one, or one built with localedef into a temporary folder. Null if neither.
locale_t CommaLocale()
{
    // The search runs once, on the first call, and its result is kept, a null included.
    static locale_t loc = [] {
        const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"};
        for (const char* n : names)
            if (locale_t l = newlocale(LC_ALL_MASK, n, static_cast<locale_t>(nullptr)))
                return l;
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvane-test-locale";
        std::filesystem::create_directories(dir);
        // A locale built by an earlier run is used again, which saves the call of localedef.
        bool built = std::filesystem::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC");
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (!built && std::system(cmd.c_str()) != 0)
            return static_cast<locale_t>(nullptr);
        // Has to come before newlocale: the C library looks in LOCPATH for locales outside the
        // system's folders. It stays set, so a later setlocale finds the built one too.
        setenv("LOCPATH", dir.c_str(), 1);
        return newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

} // namespace

TEST(FormatTest, CommaDecimalLocale_NumbersStayInCLocale)
{
    locale_t comma = CommaLocale();
    if (!comma)
        GTEST_SKIP() << "no comma-decimal locale available";
    locale_t old = uselocale(comma);
    char probe[16];
    // Proves that the locale is in force for the C library. Without a comma here, the checks below
    // would pass without testing anything.
    std::snprintf(probe, sizeof probe, "%.2f", 3.12);
    ASSERT_STREQ(probe, "3,12") << "the locale does not use a decimal comma";

    EXPECT_EQ(F(L"%.2f %e %g %d", 3.12, 1.5, 0.25, 1234567).Std(), L"3.12 1.500000e+00 0.25 1234567");
    EXPECT_DOUBLE_EQ(wcstod_c(L"3.12"), 3.12);
    double d = 0;
    EXPECT_EQ(_stscanf(L"3.12", L"%lf", &d), 1);
    EXPECT_DOUBLE_EQ(d, 3.12);
    // A thread's own locale goes before the process-wide one, so it is taken back before the
    // second half sets that.
    uselocale(old);

    // The process-wide locale (what a user-interface toolkit sets), seen from another thread too.
    const char* before = setlocale(LC_ALL, nullptr);
    // Copied, because the next setlocale call may overwrite the string it returned.
    std::string saved = before ? before : "C";
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    CString fromThread;
    // A new thread has no locale of its own and follows the process-wide one. The join comes
    // before its result is read.
    std::thread t([&] { fromThread.Format(L"%.3f", 2.5); });
    t.join();
    EXPECT_EQ(fromThread, L"2.500");
    EXPECT_EQ(F(L"%.1f", 0.5), L"0.5");
    // Parsing stops at the comma even though the locale would accept it, which leaves 0.
    EXPECT_EQ(wcstod_c(L"0,5"), 0.0);
    setlocale(LC_ALL, saved.c_str());
}
