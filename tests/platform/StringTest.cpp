/*
 * Pins down how CString converts, searches, edits and compares text, mostly by setting literal
 * input against the exact result. Positions and counts outside the string are part of the
 * contract: depending on the call they are clamped, reported as a miss or ignored. Two kinds of
 * call depend on order: a buffer handed out for writing has to be released before the string is
 * used again, and tokenizing carries its position from call to call. The tests share no state and
 * can run in any order.
 */
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/String.h"

TEST(StringTest, EightBit_BytesRoundTripAndWideCharactersGoOutAsQuestionMarks)
{
    std::string bytes;
    // Starts at 1 because a zero byte would end the text given to the constructor, hence 255
    // characters.
    for (int b = 1; b <= 0xFF; ++b)
        bytes.push_back(static_cast<char>(b));
    CString s(bytes.c_str());
    ASSERT_EQ(s.GetLength(), 255);
    // Where char is signed, byte 0xE9 is -23; it has to arrive as 233 and not sign-extended.
    for (int b = 1; b <= 0xFF; ++b)
        EXPECT_EQ(static_cast<int>(s.GetAt(b - 1)), b);
    EXPECT_EQ(s.ToNarrow(), bytes);

    // U+01E9 has the low byte 0xE9, so plain truncation would pass it off as another character.
    CString wide(L"A\x263A\x1E9");
    EXPECT_EQ(wide.ToNarrow(), std::string("A??"));

    CString appended;
    appended += static_cast<char>(0xE9);
    appended += "\xFF";
    EXPECT_EQ(appended, L"\xE9\xFF");
    EXPECT_EQ(CString("ab\0cd", 5).GetLength(), 5); // a length copies embedded zeros
}

// A character above U+00FF never becomes its low byte: "\x10D" would be a CR, "\x10A" an LF, "\x100" a 0 byte.
TEST(StringTest, NarrowChar_EightBitKeptAndEveryWiderCharacterIsQuestionMark_Table)
{
    // The edge lies between 0xFF, the last value kept, and 0x100, the first one replaced.
    const struct {
        wchar_t c;
        char expected;
    } cases[] = {
        {L'\0', '\0'},     {L'\r', '\r'},     {L'A', 'A'},      {L'\x7F', '\x7F'},
        {L'\xE9', '\xE9'}, {L'\xFF', '\xFF'}, {L'\x100', '?'},  {L'\x10A', '?'},
        {L'\x10D', '?'},   {L'\x20AC', '?'},  {L'\xFF0D', '?'}, {static_cast<wchar_t>(0x1F60D), '?'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::NarrowChar(c.c), c.expected) << static_cast<unsigned long>(c.c);
    // The literal is split because a hex escape takes in every hex digit after it: "\x10D1" would
    // be one character.
    EXPECT_EQ(CString(L"VW\x10D"
                      L"1\x10A")
                  .ToNarrow(),
              std::string("VW?1?"));
}

TEST(StringTest, Utf8_RoundTripAndMalformedBytes)
{
    // Covers sequences of two, three and four bytes. The last escape fits in one element only
    // where wchar_t has 32 bits.
    CString s(L"Gr\xFC\xDF \x263A \x1F600");
    EXPECT_EQ(s.ToUtf8(), std::string("Gr\xC3\xBC\xC3\x9F \xE2\x98\xBA \xF0\x9F\x98\x80"));
    EXPECT_EQ(CString::FromUtf8(s.ToUtf8()), s);
    // 0xFF can never start a sequence and 0xC3 lacks its second byte. Each becomes one U+FFFD, and
    // the "b" between them survives.
    EXPECT_EQ(CString::FromUtf8("a\xFF"
                                "b\xC3"),
              L"a\xFFFD"
              L"b\xFFFD");
    // Decoded loosely these two bytes would give '/'; instead each is replaced on its own.
    EXPECT_EQ(CString::FromUtf8("\xC0\xAF"), L"\xFFFD\xFFFD"); // overlong form refused
}

TEST(StringTest, Extraction_ClampsToString)
{
    const CString s(L"abcdef");
    // A negative start moves to 0 without shortening the count, so Mid(-1, 2) is "ab" and not "a".
    // Mid(1, INT_MAX) shows that start + count must not overflow. The span calls treat their
    // argument as a set, so the order "ba" does not matter.
    struct Case {
        CString actual;
        const wchar_t* expected;
    } cases[] = {
        {s.Left(-1), L""},
        {s.Left(3), L"abc"},
        {s.Left(99), L"abcdef"},
        {s.Mid(-2), L"abcdef"},
        {s.Mid(6), L""},
        {s.Mid(99), L""},
        {s.Mid(2, 2), L"cd"},
        {s.Mid(-1, 2), L"ab"},
        {s.Mid(4, 99), L"ef"},
        {s.Mid(2, -1), L""},
        {s.Mid(1, INT_MAX), L"bcdef"},
        {s.Right(2), L"ef"},
        {s.Right(-1), L""},
        {s.Right(99), L"abcdef"},
        {s.SpanIncluding(L"ba"), L"ab"},
        {s.SpanExcluding(L"dc"), L"ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual.Std(), std::wstring(c.expected));
}

TEST(StringTest, Find_StartRulesAndMisses)
{
    // Unlike in Mid, a negative start is a miss and is not clamped. A start equal to the length is
    // still valid for an empty text, which is found at 6, but no character can be found there.
    const CString s(L"abcabc");
    EXPECT_EQ(s.Find(L'c'), 2);
    EXPECT_EQ(s.Find(L'c', 3), 5);
    EXPECT_EQ(s.Find(L'a', 6), -1);
    EXPECT_EQ(s.Find(L'a', -1), -1);
    EXPECT_EQ(s.Find(L"bc", 2), 4);
    EXPECT_EQ(s.Find(L"", 6), 6);
    EXPECT_EQ(s.Find(L"x"), -1);
    EXPECT_EQ(s.Find(L"a", 99), -1);
    EXPECT_EQ(s.ReverseFind(L'b'), 4);
    EXPECT_EQ(s.ReverseFind(L'z'), -1);
    EXPECT_EQ(s.FindOneOf(L"xc"), 2);
}

TEST(StringTest, ReplaceRemoveInsertDelete_CountsAndClamps)
{
    CString s(L"a.b.c");
    EXPECT_EQ(s.Replace(L'.', L','), 2);
    EXPECT_EQ(s, L"a,b,c");
    CString t(L"ababa");
    // Matches are taken from the left and do not overlap: "ab", "ab", then the "a" left over.
    EXPECT_EQ(t.Replace(L"ab", L"x"), 2);
    EXPECT_EQ(t, L"xxa");
    EXPECT_EQ(t.Replace(L"", L"y"), 0);
    EXPECT_EQ(t.Replace(L"x", L"xx"), 2); // replacement text is not searched again
    EXPECT_EQ(t, L"xxxxa");
    // A null replacement acts as empty text, so the matches are deleted.
    EXPECT_EQ(t.Replace(L"x", nullptr), 4);
    EXPECT_EQ(t, L"a");
    CString r(L"1 2 3");
    EXPECT_EQ(r.Remove(L' '), 2);
    EXPECT_EQ(r, L"123");
    // Insert and Delete return the new length. Position 99 means the end and -3 the front.
    EXPECT_EQ(r.Insert(99, L'4'), 4);
    EXPECT_EQ(r.Insert(-3, L"0"), 5);
    EXPECT_EQ(r, L"01234");
    EXPECT_EQ(r.Delete(3, 99), 3);
    // A negative position deletes from the front, "012" to "12"; one past the end, as in the next
    // call, changes nothing.
    EXPECT_EQ(r.Delete(-1, 1), 2);
    EXPECT_EQ(r.Delete(5), 2);
    EXPECT_EQ(r, L"12");
}

TEST(StringTest, Trim_WhiteSpaceAndTargets)
{
    CString s(L" \t\r\n x y \v\f\n");
    s.TrimLeft();
    EXPECT_EQ(s, L"x y \v\f\n");
    s.TrimRight();
    EXPECT_EQ(s, L"x y");
    CString line(L"value\r\n\r\n");
    // The argument is a set of characters and not a suffix, so both line ends go.
    line.TrimRight(L"\r\n");
    EXPECT_EQ(line, L"value");
    CString zeros(L"000120");
    zeros.TrimLeft(L'0');
    EXPECT_EQ(zeros, L"120");
    CString nbsp(L"\xA0x");
    nbsp.TrimLeft();
    EXPECT_EQ(nbsp.GetLength(), 2); // only the C locale's white space
}

TEST(StringTest, CaseRules_OnlyAsciiLetters)
{
    CString s(L"az\xE9\xE0 AZ-09");
    s.MakeUpper();
    EXPECT_EQ(s, L"AZ\xE9\xE0 AZ-09");
    s.MakeLower();
    EXPECT_EQ(s, L"az\xE9\xE0 az-09");
    EXPECT_EQ(CString(L"Abc").CompareNoCase(L"aBC"), 0);
    EXPECT_NE(CString(L"\xC9").CompareNoCase(L"\xE9"), 0);
    EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
    EXPECT_GT(CString(L"[").CompareNoCase(L"A"), 0); // folding to upper case: '[' sorts after 'A'
    EXPECT_LT(CString(L"a").Compare(L"b"), 0);
    EXPECT_LT(CString(L"ab").Compare(L"abc"), 0);
    // Order follows the character values, 0xE9 after 0x7A, with no regard to language.
    EXPECT_GT(CString(L"\xE9").Compare(L"z"), 0);
    EXPECT_EQ(CString().Compare(nullptr), 0);
    // The length counts: a comparison that stopped at the zero would call these equal.
    EXPECT_GT(CString(L"a\0b", 3).Compare(L"a"), 0);
}

TEST(StringTest, GetAtSetAt_OutOfRangeIsHarmless)
{
    CString s(L"ab");
    EXPECT_EQ(s.GetAt(-1), 0);
    EXPECT_EQ(s.GetAt(2), 0);
    EXPECT_EQ(s[1], L'b');
    // Writing at the length does not extend the string.
    s.SetAt(2, L'x');
    s.SetAt(-1, L'x');
    s.SetAt(0, L'Z');
    EXPECT_EQ(s, L"Zb");
}

TEST(StringTest, Buffer_ReleaseTakesLengthToZeroOrGiven)
{
    CString s(L"old text");
    wchar_t* p = s.GetBuffer(20);
    std::wcscpy(p, L"hi");
    // Without an argument the length is found from the terminating zero, which wcscpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"hi");
    EXPECT_EQ(s.GetLength(), 2);
    p = s.GetBufferSetLength(4);
    std::wmemcpy(p, L"wxyz", 4);
    // wmemcpy writes no terminator, so the length is given; 3 drops the "z".
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, L"wxy");
}

TEST(StringTest, Tokenize_SkipsEmptyTokensAndEnds)
{
    const CString s(L",a,,b;c,");
    int pos = 0;
    std::wstring seen;
    // The end shows in pos and not in an empty token, so pos is tested after each call and before
    // the token is used.
    for (CString tok = s.Tokenize(L",;", pos); pos != -1; tok = s.Tokenize(L",;", pos))
        seen += tok.Std() + L"|";
    EXPECT_EQ(seen, L"a|b|c|");
    pos = 0;
    EXPECT_EQ(s.Tokenize(L"", pos), s); // no delimiters: the rest, then the end
    EXPECT_EQ(s.Tokenize(L"", pos), L"");
    EXPECT_EQ(pos, -1);
}

TEST(StringTest, Construction_NullAndRepeat)
{
    // The casts choose between the wide and the narrow constructor, as a bare nullptr would fit
    // both.
    EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_EQ(CString(L'-', 3), L"---");
    EXPECT_TRUE(CString(L'-', -1).IsEmpty());
    CString s(L"abc");
    // The source points into the string's own storage, so it must not be overwritten or freed
    // before it is copied.
    s = s.GetString() + 1; // assignment from its own text
    EXPECT_EQ(s, L"bc");
    EXPECT_EQ(L"<" + s + L'>', L"<bc>");
}

TEST(StringTest, Subscript_AnyIntegerTypeAndOutOfRange)
{
    const CString s(L"xy");
    size_t u = 1;
    unsigned char b = 0;
    EXPECT_EQ(s[u], L'y');
    EXPECT_EQ(s[b], L'x');
    // The largest size_t would turn into -1 if narrowed to int; either way it must read as 0.
    EXPECT_EQ(s[static_cast<size_t>(-1)], 0);
    EXPECT_EQ(s[-1LL], 0);
}
