/*
 * Pins the results of CDataConverter's static conversions: measuring units and their names, packed
 * decimal bytes, clock bytes, calendar checks and little-endian words. Two tests walk a table and
 * print the case name on failure; the others call the converter directly. Several expected values
 * record what bad input yields, such as a nibble above nine or a month of 13, so a stricter
 * converter would fail here. Only the unit-name test depends on the order of its calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/DataConverter.h"

namespace {

// The two indexes can be numbered differently: in family 0, index 2 is MPa as from but atm as to.
// A tolerance of 0.0 makes EXPECT_NEAR demand exact equality.
struct UnitCase {
    const char* name;
    int family, from, to;
    float value;
    double expected;
    double tolerance;
};

} // namespace

TEST(DataConverter, ConvertUnits_Table)
{
    // Family 0 results agree with a path through psi: 1 MPa is 145.03773 psi, and dividing by
    // 14.695949 gives about 9.869 atm. In family 5 a sine is held within -1 to 1, so 1.2 yields 90
    // degrees where a plain arcsine would have no real result.
    const UnitCase cases[] = {
        {"kPa to psi", 0, 0, 1, 100.0f, 14.50377, 1e-4},
        {"MPa to kPa", 0, 2, 0, 1.0f, 1000.0, 1e-2},
        {"input MPa to output atm, not identity", 0, 2, 2, 1.0f, 145.03773 / 14.695949, 1e-4},
        {"output index 8 is MPa", 0, 0, 8, 1000.0f, 1.0, 1e-4},
        {"input 9 has factor -1", 0, 9, 1, 100.0f, -100.0, 1e-4},
        {"both outside the tables", 0, 9, 9, 42.0f, 42.0, 0.0},
        {"m to mm", 1, 2, 0, 1.0f, 1000.0, 1e-2},
        {"ft to in", 1, 4, 3, 1.0f, 12.0, 0.0},
        {"MN to kN", 2, 4, 1, 1.0f, 1000.0, 0.0},
        {"kips to kN", 2, 0, 1, 1.0f, 4.44822, 1e-5},
        {"strain unchanged", 3, 0, 5, 123.0f, 123.0, 0.0},
        {"C to F", 4, 0, 1, 20.0f, 68.0, 1e-5},
        {"F to C", 4, 1, 0, 68.0f, 20.0, 1e-5},
        {"any nonzero from-unit to C is F", 4, 5, 0, 68.0f, 20.0, 1e-5},
        {"C to C unchanged", 4, 0, 0, 20.0f, 20.0, 0.0},
        {"sine 1.2 to degrees is limited first", 5, 2, 0, 1.2f, 90.0, 1e-4},
        {"sine 0.5 to mm per m", 5, 2, 3, 0.5f, 500.0, 1e-4},
        {"degrees to sine", 5, 0, 2, 30.0f, 0.5, 1e-6},
        {"radians to degrees", 5, 1, 0, 1.0f, 57.29577951308232, 1e-4},
        {"sine -2 to radians is limited", 5, 2, 1, -2.0f, -1.5707963, 1e-6},
        {"mm per m to sine", 5, 3, 2, 500.0f, 0.5, 1e-6},
        {"custom unchanged", 6, 0, 1, 7.0f, 7.0, 0.0},
        {"unknown family unchanged", 7, 0, 1, 7.0f, 7.0, 0.0},
    };
    for (const UnitCase& c : cases) {
        EXPECT_NEAR(CDataConverter::ConvertUnits(c.value, c.family, c.from, c.to), c.expected, c.tolerance) << c.name;
    }
}

// The three strings are never reset between calls, so each expectation also sees what earlier
// calls left. Families 6 and 9 must write nothing, while an unnamed index in a known family still
// replaces the old text.
TEST(DataConverter, UnitNames_CustomAndUnknownLeaveTheTexts)
{
    CString q = L"q", f = L"f", t = L"t";
    CDataConverter::UnitNames(q, f, t, 6, 0, 0);
    EXPECT_EQ(q, L"q");
    CDataConverter::UnitNames(q, f, t, 9, 0, 0);
    EXPECT_EQ(t, L"t");
    CDataConverter::UnitNames(q, f, t, 2, 1, 4);
    EXPECT_EQ(q, L"Force");
    EXPECT_EQ(f, L"kips");
    EXPECT_EQ(t, L"kips"); // index 4 has no to name here
    CDataConverter::UnitNames(q, f, t, 0, 2, 8);
    EXPECT_EQ(f, L"MPa");
    EXPECT_EQ(t, L"MPa");
}

TEST(DataConverter, Bcd_NoNibbleCheckAndLowByte)
{
    // The nibbles 1 and 10 combine as 1 * 10 + 10.
    EXPECT_EQ(CDataConverter::BcdToByte(0x1A), 20);
    EXPECT_EQ(CDataConverter::BcdToByte(0x59), 59);
    EXPECT_EQ(CDataConverter::ByteToBcd(99), 0x99);
    // The tens digit is 100 / 10 = 10, which lands in the high nibble as A.
    EXPECT_EQ(CDataConverter::ByteToBcd(100), 0xA0);
    EXPECT_EQ(CDataConverter::ByteToBcd(0x100 + 42), 0x42);
}

namespace {

// The bytes are packed decimal: century, year, month, day, hour, minute, second. The numeric
// fields are the time expected after repair, which is delivered even when valid is FALSE.
struct ClockCase {
    const char* name;
    BYTE bytes[7];
    BOOL valid;
    int year, month, day, hour, minute, second;
};

} // namespace

TEST(DataConverter, BcdClockToTime_RepairsAndBuildsLocalTime)
{
    // A bad field is replaced and the good ones stay. Month 13 becomes 1 and day 31 survives,
    // because January has 31 days.
    const ClockCase cases[] = {
        {"29 February 2019 becomes the first",
         {0x20, 0x19, 0x02, 0x29, 0x10, 0x30, 0x00},
         FALSE,
         2019,
         2,
         1,
         10,
         30,
         0},
        {"29 February 2000 is valid", {0x20, 0x00, 0x02, 0x29, 0x12, 0x00, 0x00}, TRUE, 2000, 2, 29, 12, 0, 0},
        {"2038 passes", {0x20, 0x38, 0x06, 0x15, 0x08, 0x00, 0x00}, TRUE, 2038, 6, 15, 8, 0, 0},
        {"2039 passes", {0x20, 0x39, 0x06, 0x15, 0x08, 0x00, 0x00}, TRUE, 2039, 6, 15, 8, 0, 0},
        {"2099 passes", {0x20, 0x99, 0x12, 0x31, 0x23, 0x59, 0x59}, TRUE, 2099, 12, 31, 23, 59, 59},
        {"2100 becomes 1970", {0x21, 0x00, 0x03, 0x01, 0x12, 0x00, 0x00}, FALSE, 1970, 3, 1, 12, 0, 0},
        {"hour 24 becomes 0", {0x20, 0x21, 0x05, 0x05, 0x24, 0x10, 0x10}, FALSE, 2021, 5, 5, 0, 10, 10},
        {"minute 60 becomes 0", {0x20, 0x21, 0x05, 0x05, 0x11, 0x60, 0x10}, FALSE, 2021, 5, 5, 11, 0, 10},
        {"second 60 becomes 0", {0x20, 0x21, 0x05, 0x05, 0x11, 0x10, 0x60}, FALSE, 2021, 5, 5, 11, 10, 0},
        {"month 13 becomes January, day kept", {0x20, 0x21, 0x13, 0x31, 0x00, 0x00, 0x00}, FALSE, 2021, 1, 31, 0, 0, 0},
    };
    for (const ClockCase& c : cases) {
        CTime t;
        EXPECT_EQ(CDataConverter::BcdClockToTime(c.bytes, t), c.valid) << c.name;
        EXPECT_EQ(t.GetYear(), c.year) << c.name;
        EXPECT_EQ(t.GetMonth(), c.month) << c.name;
        EXPECT_EQ(t.GetDay(), c.day) << c.name;
        EXPECT_EQ(t.GetHour(), c.hour) << c.name;
        EXPECT_EQ(t.GetMinute(), c.minute) << c.name;
        EXPECT_EQ(t.GetSecond(), c.second) << c.name;
    }
}

TEST(DataConverter, ValidateSystemTime_LeavesDayOfWeekAndMilliseconds)
{
    // SYSTEMTIME puts the weekday before the day, so this is 30 February 2020.
    SYSTEMTIME st = {2020, 2, 6, 30, 1, 2, 3, 999};
    EXPECT_FALSE(CDataConverter::ValidateSystemTime(&st));
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 6);
    EXPECT_EQ(st.wMilliseconds, 999);
    // This date was a Thursday, yet weekday 0 passes: the weekday is not checked.
    SYSTEMTIME ok = {2024, 2, 0, 29, 23, 59, 59, 0};
    EXPECT_TRUE(CDataConverter::ValidateSystemTime(&ok));
}

TEST(DataConverter, Bytes_LittleEndianFloatPattern)
{
    // These are the bytes of 1.0f, lowest first.
    const BYTE one[4] = {0x00, 0x00, 0x80, 0x3F};
    const DWORD bits = CDataConverter::GetBytes4(one);
    EXPECT_EQ(bits, 0x3F800000u);
    EXPECT_EQ(CDataConverter::FloatFromBits(bits), 1.0f);
    BYTE out[4] = {};
    CDataConverter::PutBytes4(CDataConverter::BitsFromFloat(1.0f), out);
    EXPECT_EQ(0, std::memcmp(out, one, 4));
    const BYTE words[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(CDataConverter::GetBytes4(words), 0x12345678u);
    BYTE two[2] = {};
    CDataConverter::PutBytes2(0xBEEF, two);
    EXPECT_EQ(two[0], 0xEF);
    EXPECT_EQ(two[1], 0xBE);
}
