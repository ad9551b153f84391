/*
 * Checks the CCodeTexts functions that turn device codes, error bits, counts and durations into
 * display text, and the parser that reads a radio node's ident reply into a CRemoteNodeRecord.
 * Lookups are tried on known codes and on codes without an entry, where a fallback text must come
 * back. Several functions return their parts through reference arguments, so the tests preset
 * these to see what is written and what is left alone. The parser stores fields as it moves along
 * the reply, so a failure part way keeps the fields already read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "model/CodeTexts.h"
#include "model/RadioRecords.h"

TEST(CodeTexts, DeviceTypeName_TableAndFallback)
{
    EXPECT_EQ(CCodeTexts::DeviceTypeName(0), L"None");
    EXPECT_EQ(CCodeTexts::DeviceTypeName(11), L"Tilt L");
    EXPECT_EQ(CCodeTexts::DeviceTypeName(19), L"Tilt Log");
    EXPECT_EQ(CCodeTexts::DeviceTypeName(25), L"VQ3930");
    EXPECT_EQ(CCodeTexts::DeviceTypeName(26), L"VQ3740");
    EXPECT_EQ(CCodeTexts::DeviceTypeName(27), L"JEX5930");
    // 27 is the last code with a name; the one after it and negative codes share the fallback.
    EXPECT_EQ(CCodeTexts::DeviceTypeName(28), L"Unknown");
    EXPECT_EQ(CCodeTexts::DeviceTypeName(-1), L"Unknown");
}

TEST(CodeTexts, LoggerErrorText_TestsOnlyBitsOfTheWord)
{
    EXPECT_EQ(CCodeTexts::LoggerErrorText(1u << 13, 13), L"Low Battery");
    // Every bit except 13 is set, so a text here would mean that the wrong bit was tested.
    EXPECT_EQ(CCodeTexts::LoggerErrorText(~(1u << 13), 13), L"");
    EXPECT_EQ(CCodeTexts::LoggerErrorText(0x80000000u, 31), L"Battery not calibrated");
    // No bit 32 or above exists: a full word gives no text, and no shift by 32 or more happens.
    for (int code : {32, 33, 58, 59, 64, 100, -1}) {
        EXPECT_EQ(CCodeTexts::LoggerErrorText(0xFFFFFFFFu, code), L"") << code;
    }
    // The name lookup takes the code alone, without an error word, so it also knows codes above
    // 31.
    EXPECT_EQ(CCodeTexts::LoggerErrorName(58), L"Battery type not set error");
    EXPECT_EQ(CCodeTexts::LoggerErrorName(59), L"Unknown Error");
}

TEST(CodeTexts, ConfigErrorText_TableAndFallback)
{
    EXPECT_EQ(CCodeTexts::ConfigErrorText(1), L"Poly Coeff A corrupted. Save data and restart logging");
    EXPECT_EQ(CCodeTexts::ConfigErrorText(44), L"5th order coeff C0. Save data and restart logging");
    EXPECT_EQ(CCodeTexts::ConfigErrorText(63), L"Temp Sensor link corrupted. Save data and restart logging");
    // The codes have gaps: 2 lies between known codes but has no text of its own.
    EXPECT_EQ(CCodeTexts::ConfigErrorText(2), L"Unknown config error");
}

TEST(CodeTexts, RadioModuleNames)
{
    int index = -1;
    EXPECT_EQ(CCodeTexts::RadioModuleName(99), L"Unknown Module");
    EXPECT_EQ(CCodeTexts::RadioModuleName(202), L"HP900 200k Australia");
    // With TRUE an unknown module is shown by its number, and the index is still set, to 0.
    EXPECT_EQ(CCodeTexts::RadioModuleNameIndex(99, index, TRUE), L"99");
    EXPECT_EQ(index, 0);
    // TRUE gives the short name without HP900, FALSE the full one.
    EXPECT_EQ(CCodeTexts::RadioModuleNameIndex(201, index, TRUE), L"200k Canada/US");
    EXPECT_EQ(index, 10);
    EXPECT_EQ(CCodeTexts::RadioModuleNameIndex(201, index, FALSE), L"HP900 200k Canada/US");
    EXPECT_EQ(CCodeTexts::RadioModuleNameIndex(0x100 + 83, index, FALSE), L"868LP SX"); // low 8 bits
    EXPECT_EQ(index, 9);
}

TEST(CodeTexts, DurationText_Table)
{
    struct Case {
        int seconds, index;
        const wchar_t* number;
        const wchar_t* word;
    };
    // The largest unit that divides the time without remainder is used: 86460 is one minute over a
    // day, so it becomes 1441 minutes. Zero divides by all of them but stays in seconds.
    const Case cases[] = {{90, 0, L"90", L" seconds "},      {120, 1, L"2", L" minutes "}, {172800, 3, L"2", L" days "},
                          {86460, 1, L"1441", L" minutes "}, {7200, 2, L"2", L" hours "},  {0, 0, L"0", L" seconds "}};
    for (const Case& c : cases) {
        int index = -1;
        CString number, word;
        CCodeTexts::DurationText(c.seconds, index, number, word);
        EXPECT_EQ(index, c.index) << c.seconds;
        EXPECT_EQ(number, c.number) << c.seconds;
        EXPECT_EQ(word, c.word) << c.seconds;
    }
}

TEST(CodeTexts, ThousandsText_Table)
{
    EXPECT_EQ(CCodeTexts::ThousandsText(1234567), L"1,234,567");
    EXPECT_EQ(CCodeTexts::ThousandsText(1000), L"1,000");
    // Groups after the first are padded with zeros, or this would read 1,1.
    EXPECT_EQ(CCodeTexts::ThousandsText(1001), L"1,001");
    EXPECT_EQ(CCodeTexts::ThousandsText(999), L"999");
    EXPECT_EQ(CCodeTexts::ThousandsText(0), L"0");
    EXPECT_EQ(CCodeTexts::ThousandsText(-5), L"-5");
    EXPECT_EQ(CCodeTexts::ThousandsText(-1234), L"-1,234");
    // The positive counterpart of INT_MIN does not fit in an int, so the sign cannot be removed by
    // plain int negation.
    EXPECT_EQ(CCodeTexts::ThousandsText(INT_MIN), L"-2,147,483,648");
}

TEST(CodeTexts, DurationAmountText_Table)
{
    CString duration = L"unchanged", amount, unit;
    // The arguments are hours, minutes, seconds, repeat count and rate per day. An interval of
    // 0:00:00 stands for a full day, so two repeats make 2 days.
    CCodeTexts::DurationAmountText(0, 0, 0, 2, 1.0f, duration, amount, unit);
    EXPECT_EQ(duration, L"2 days 00 hrs 00 min 00 sec");
    EXPECT_EQ(amount, L"2.000");
    EXPECT_EQ(unit, L"milimeters");

    // 90 s times 3 is 270 s, shown without the leading zero days and hours. An amount this small
    // is scaled by 1000 and moves to the smaller unit.
    CCodeTexts::DurationAmountText(0, 1, 30, 3, 0.2f, duration, amount, unit);
    EXPECT_EQ(duration, L"04 min 30 sec");
    EXPECT_EQ(amount, L"0.625"); // 270 s at 0.2 per day: 0.000625
    EXPECT_EQ(unit, L"micrometers");

    // A zero between larger and smaller parts is kept, and a rate of 0 is no error for the
    // duration.
    CCodeTexts::DurationAmountText(1, 0, 5, 1, 0.0f, duration, amount, unit);
    EXPECT_EQ(duration, L"01 hrs 00 min 05 sec");

    duration = L"unchanged";
    // An hour count of 25 is refused: amount and unit are overwritten, but the duration keeps its
    // earlier text.
    CCodeTexts::DurationAmountText(25, 0, 0, 1, 1.0f, duration, amount, unit);
    EXPECT_EQ(amount, L"Error");
    EXPECT_EQ(unit, L" ");
    EXPECT_EQ(duration, L"unchanged");
}

TEST(CodeTexts, DurationAmountText_LargeCountsMultiplyIn64Bits)
{
    CString duration, amount, unit;
    // One day repeated 65535 times overflows a 32-bit product of seconds.
    CCodeTexts::DurationAmountText(0, 0, 0, 65535, 1.0f, duration, amount, unit);
    // 65535 * 86400 is 5662224000, above the unsigned 32-bit limit of 4294967295.
    EXPECT_EQ(duration, L"65535 days 00 hrs 00 min 00 sec");
    EXPECT_EQ(amount.Left(5), L"65535");
}

TEST(CodeTexts, DurationAmountText_NonFiniteRateIsAnError)
{
    CString duration, amount, unit;
    CCodeTexts::DurationAmountText(1, 0, 0, 1, std::numeric_limits<float>::infinity(), duration, amount, unit);
    EXPECT_EQ(amount, L"Error");
    CCodeTexts::DurationAmountText(1, 0, 0, 1, std::numeric_limits<float>::quiet_NaN(), duration, amount, unit);
    EXPECT_EQ(amount, L"Error");
    CCodeTexts::DurationAmountText(-1, 0, 0, 1, 1.0f, duration, amount, unit);
    EXPECT_EQ(amount, L"Error");
}

TEST(CodeTexts, ParseNodeIdent_CompleteReply)
{
    CRemoteNodeRecord node;
    // Both fields start non-zero to show that a complete reply resets them.
    node.ConSuccess = 2;
    node.m_bMerged = 1;
    // The separators must come in this order: comma, ?, ~, |, $, ^ and the label in brackets. The
    // code 55 maps to type 15, and the serial 00123 loses its leading zeros.
    const int result = CCodeTexts::ParseNodeIdent(node, L"ND,55?00123~0013A200|40A1B2C3$000042^ABCDE[Dam west]{", -1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(node.LoggerID, 15);
    EXPECT_EQ(node.SerialNum, L"123");
    EXPECT_EQ(node.RemoteSerialNumHigh, L"0013A200");
    EXPECT_EQ(node.RemoteSerialNumLow, L"40A1B2C3");
    EXPECT_EQ(node.m_nRecordCount, 42);
    EXPECT_EQ(node.Label, L"Dam west");
    EXPECT_EQ(node.ConSuccess, 0);
    EXPECT_EQ(node.m_bMerged, 0);
}

TEST(CodeTexts, ParseNodeIdent_Cases)
{
    struct Case {
        const char* name;
        const wchar_t* reply;
        int override;
        int result;
        int type;
        const wchar_t* serial;
        const wchar_t* label;
        int count;
    };
    // An override replaces the serial only if it is not negative and the reply goes on to the {.
    // An unknown code still succeeds with type 0, while a code or serial of the wrong length
    // fails.
    const Case cases[] = {
        {"serial of zeros", L"x,40?00000~AAAAAAAA|BBBBBBBB$000001^12345[L]", -1, 1, 7, L"00000", L"L", 1},
        {"override after {", L"x,AA?00777~AAAAAAAA|BBBBBBBB$000001^12345[L]{", 900, 1, 27, L"900", L"L", 1},
        {"override 0 gives 00000", L"x,AA?00777~AAAAAAAA|BBBBBBBB$000001^12345[L]{", 0, 1, 27, L"00000", L"L", 1},
        {"negative override ignored", L"x,AA?00777~AAAAAAAA|BBBBBBBB$000001^12345[L]{", -1, 1, 27, L"777", L"L", 1},
        {"no { keeps the serial", L"x,AA?00777~AAAAAAAA|BBBBBBBB$000001^12345[L]", 900, 1, 27, L"777", L"L", 1},
        {"ends after [: label unchanged", L"x,CC?00010~AAAAAAAA|BBBBBBBB$000009^12345[", -1, 1, 16, L"10", L"old", 9},
        {"unknown code sets type 0", L"x,12?00010~AAAAAAAA|BBBBBBBB$000009^12345[L]", -1, 1, 0, L"10", L"L", 9},
        {"not hexadecimal sets type 0", L"x,G5?00010~AAAAAAAA|BBBBBBBB$000009^12345[L]", -1, 1, 0, L"10", L"L", 9},
        {"negative count stored as 0", L"x,55?00010~AAAAAAAA|BBBBBBBB$-00009^12345[L]", -1, 1, 15, L"10", L"L", 0},
        {"one-character code fails", L"x,5?00010~AAAAAAAA|BBBBBBBB$000009^12345[L]", -1, 0, 0, L"", L"old", 0},
        {"short serial fails after the code", L"x,55?0010~AAAAAAAA|BBBBBBBB$000009^12345[L]", -1, 0, 15, L"", L"old",
         0},
        {"missing $ fails, earlier fields stay", L"x,55?00010~AAAAAAAA|BBBBBBBB000009^12345[L]", -1, 0, 15, L"10",
         L"old", 0},
        {"empty reply", L"", -1, 0, 0, L"", L"old", 0},
        {"no comma", L"55?00010~", -1, 0, 0, L"", L"old", 0},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so type, serial and count show their defaults unless the
        // parser reached them; the label old does the same for the last field.
        CRemoteNodeRecord node;
        node.Label = L"old";
        EXPECT_EQ(CCodeTexts::ParseNodeIdent(node, c.reply, c.override), c.result) << c.name;
        EXPECT_EQ(node.LoggerID, c.type) << c.name;
        EXPECT_EQ(node.SerialNum, c.serial) << c.name;
        EXPECT_EQ(node.Label, c.label) << c.name;
        EXPECT_EQ(node.m_nRecordCount, c.count) << c.name;
    }
}
