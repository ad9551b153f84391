#include "persist/IniFile.h"

#include <cmath>

#include "PersistTestSupport.h"
#include "platform/Clock.h"

using persist_test::TempRootTest;

namespace {

const wchar_t kPath[] = L"\\My Documents\\Morvane\\t.ini";

// Sections and lines as "[name]|line|line" joined by "#".
std::string Dump(CIniFile& ini)
{
    std::string out;
    CStringArray names;
    ini.GetSectionNames(names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        if (!out.empty())
            out += "#";
        out += "[" + names[i].ToNarrow() + "]";
        CStringArray lines;
        ini.GetSectionLines(names[i], lines);
        for (INT_PTR k = 0; k < lines.GetSize(); ++k)
            out += "|" + lines[k].ToNarrow();
    }
    return out;
}

class IniFileTest : public TempRootTest {
protected:
    std::string Parse(const std::string& bytes)
    {
        WriteBytes(kPath, bytes);
        CIniFile ini;
        EXPECT_TRUE(ini.Open(kPath, FALSE, TRUE));
        std::string d = Dump(ini);
        ini.Close(FALSE);
        return d;
    }
};

} // namespace

TEST_F(IniFileTest, Parse_LineEndsAndDroppedBytes_Table)
{
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"[S]\rK=1\r", "[S]|K=1"},                              // lone CRs
        {"[S]\nK=1\n", ""},                                     // LF only: one line "[S]K=1", no header
        {"[S]\r\nK=1\r\n\r\nL=2", "[S]|K=1|L=2"},               // CR LF, empty line, last line without end
        {"[S]\r\nK\t=1\r\n", "[S]|K=1"},                        // TAB dropped
        {"[S]\r\nK =1\r\nA=a=b\r\n", "[S]|K =1|A=a=b"},         // nothing trimmed
        {"junk\r\n[S]\r\nK=1\r\n", "[S]|K=1"},                  // lines before the first header dropped
        {"[S]\r\nLabel=Caf\xE9rest\r\n", "[S]|Label=Caf|rest"}, // a byte above 0x7F cuts the line
        {"\xEF\xBB\xBF[S]\r\nK=1\r\n", ""},                     // byte-order mark: reading stops at once
        {"[S]\r\nK=1\r\n\x01[T]\r\n", "[S]|K=1"},               // a control byte before any character ends it
        {"[]\r\nK=1\r\n[S]\r\nnoequals\r\n", "[]|K=1#[S]|noequals"},
        {"[S]\rX[T]\r", "[S]|X[T]"}, // CR followed by another byte: a new line
        {"[S]\r\nK=a\x7F"
         "b\r\n",
         "[S]|K=ab"}, // DEL dropped, as the writer drops it
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.bytes), c.expected) << c.bytes;
}

TEST_F(IniFileTest, Close_WritesSectionsWithCrLfAndBlankLine_GoldenBytes)
{
    WriteBytes(kPath, "old\r\n[Z]\r\nQ=9\r\n");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, TRUE, FALSE));
    EXPECT_TRUE(ini.SetInt(L"S", L"K", 1));
    EXPECT_TRUE(ini.SetString(L"T", L"Name", L"a b"));
    EXPECT_TRUE(ini.SetInt(L"S", L"L", -2));
    EXPECT_TRUE(ini.Close(TRUE));
    EXPECT_EQ(ReadBytes(kPath), "[S]\r\nK=1\r\nL=-2\r\n\r\n[T]\r\nName=a b\r\n\r\n");
    EXPECT_FALSE(Exists(L"\\My Documents\\Morvane\\t.ini.tmp"));
}

TEST_F(IniFileTest, LoadAndSaveBack_NormalisesFile)
{
    WriteBytes(kPath, "pre\r\n[S]\r\nK\t=1\r\n\r\n\r\nX\r[S]\rK=2\r");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    EXPECT_TRUE(ini.Close(TRUE));
    EXPECT_EQ(ReadBytes(kPath), "[S]\r\nK=1\r\nX\r\n\r\n[S]\r\nK=2\r\n\r\n");
}

TEST_F(IniFileTest, DuplicateKeys_GetReadsLastSetReplacesFirst)
{
    WriteBytes(kPath, "[S]\r\nK=first\r\nK=second\r\n[S]\r\nK=third\r\nM=only\r\n");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    CString v;
    EXPECT_TRUE(ini.GetString(L"S", L"K", v, L"d"));
    EXPECT_EQ(v, L"second");
    EXPECT_FALSE(ini.GetString(L"S", L"M", v, L"d")); // only in the repeated section: never read
    EXPECT_EQ(v, L"d");
    EXPECT_TRUE(ini.SetString(L"S", L"K", L"new"));
    EXPECT_TRUE(ini.SetString(L"S", L"N", L"added")); // appended to the last section of that name
    EXPECT_TRUE(ini.DeleteKey(L"S", L"M"));
    EXPECT_TRUE(ini.Close(TRUE));
    EXPECT_EQ(ReadBytes(kPath), "[S]\r\nK=new\r\nK=second\r\n\r\n[S]\r\nK=third\r\nN=added\r\n\r\n");
}

// The lookups are indexed; every change through the object moves the index with it.
TEST_F(IniFileTest, Lookups_FollowDeletesReplacementsAndNewSections)
{
    WriteBytes(kPath, "[A]\r\nX=1\r\nnoequals\r\nY=2\r\nX=3\r\nZ=4\r\n[B]\r\nX=b\r\n");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    CString v;
    ASSERT_TRUE(ini.FindValue(L"A", L"X", v));
    EXPECT_EQ(v, L"3");
    EXPECT_TRUE(ini.DeleteKey(L"A", L"X")); // both X lines go; the lines after them move up
    EXPECT_FALSE(ini.FindValue(L"A", L"X", v));
    ASSERT_TRUE(ini.FindValue(L"A", L"Z", v));
    EXPECT_EQ(v, L"4");
    ASSERT_TRUE(ini.FindValue(L"A", L"Y", v));
    EXPECT_EQ(v, L"2");
    // A key whose control character is dropped from the line: the line's key is the one without it.
    EXPECT_TRUE(ini.SetString(L"A",
                              L"K\x01"
                              L"ey",
                              L"5"));
    EXPECT_FALSE(ini.FindValue(L"A",
                               L"K\x01"
                               L"ey",
                               v));
    ASSERT_TRUE(ini.FindValue(L"A", L"Key", v));
    EXPECT_EQ(v, L"5");
    EXPECT_TRUE(ini.SetString(L"A", L"Y", L"6"));
    ASSERT_TRUE(ini.FindValue(L"A", L"Y", v));
    EXPECT_EQ(v, L"6");
    EXPECT_TRUE(ini.DeleteSection(L"B"));
    EXPECT_FALSE(ini.FindValue(L"B", L"X", v));
    EXPECT_TRUE(ini.SetString(L"B", L"X", L"new"));
    ASSERT_TRUE(ini.FindValue(L"B", L"X", v));
    EXPECT_EQ(v, L"new");
    EXPECT_FALSE(ini.FindValue(L"a", L"Y", v)) << "names are case-sensitive";
    EXPECT_EQ(Dump(ini), "[A]|noequals|Y=6|Z=4|Key=5#[B]|X=new");
    ini.Close(FALSE);
}

// The file is read in pieces of 64 KiB: a line across a piece's end, and a CR LF split by it, read as anywhere else.
TEST_F(IniFileTest, Parse_LinesAcrossTheReadPieces)
{
    constexpr size_t kPiece = 64 * 1024;
    std::string bytes = "[S]\r\n";
    int lines = 0;
    while (bytes.size() < kPiece - 40)
        bytes += "K" + std::to_string(lines++) + "=" + std::string(17, 'v') + "\r\n";
    // A line whose CR is the piece's last byte and whose LF begins the next piece.
    const std::string split = "Split=";
    bytes += split + std::string(kPiece - 1 - bytes.size() - split.size(), 's') + "\r";
    ASSERT_EQ(bytes.size(), kPiece);
    bytes += "\nAfter=1\r\n";
    // A line that spans the second piece's end.
    bytes += "Long=" + std::string(kPiece, 'L') + "\r\nLast=end\r\n";
    WriteBytes(kPath, bytes);

    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    CStringArray all;
    ASSERT_TRUE(ini.GetSectionLines(L"S", all));
    EXPECT_EQ(all.GetSize(), lines + 4);
    CString v;
    ASSERT_TRUE(ini.FindValue(L"S", L"K" + CString(std::to_string(lines - 1).c_str()), v));
    EXPECT_EQ(v, CString(std::string(17, 'v').c_str()));
    ASSERT_TRUE(ini.FindValue(L"S", L"Split", v));
    EXPECT_EQ(v.GetLength(), static_cast<int>(kPiece - 1 - (bytes.find("Split=") + split.size())));
    ASSERT_TRUE(ini.FindValue(L"S", L"After", v));
    EXPECT_EQ(v, L"1");
    ASSERT_TRUE(ini.FindValue(L"S", L"Long", v));
    EXPECT_EQ(v.GetLength(), static_cast<int>(kPiece));
    ASSERT_TRUE(ini.FindValue(L"S", L"Last", v));
    EXPECT_EQ(v, L"end");
    ini.Close(FALSE);
}

TEST_F(IniFileTest, ClosedObject_SettersFailAndCloseWritesNothing)
{
    WriteBytes(kPath, "[S]\r\nK=1\r\n");
    CIniFile ini;
    EXPECT_FALSE(ini.SetString(L"S", L"K", L"2"));
    EXPECT_FALSE(ini.Close(TRUE));
    EXPECT_EQ(ReadBytes(kPath), "[S]\r\nK=1\r\n");
    EXPECT_FALSE(ini.Open(L"", TRUE, TRUE));
    EXPECT_FALSE(ini.Open(L"\\My Documents\\Morvane\\missing.ini", FALSE, TRUE));
    EXPECT_FALSE(Exists(L"\\My Documents\\Morvane\\missing.ini"));
}

TEST_F(IniFileTest, OpenWithCreate_MissingFileCreatedEmptyAndOthersCannotWrite)
{
    const wchar_t* p = L"\\My Documents\\Morvane\\new.ini";
    CIniFile ini;
    ASSERT_TRUE(ini.Open(p, TRUE, TRUE));
    EXPECT_TRUE(Exists(p));
    CStringArray names;
    EXPECT_FALSE(ini.GetSectionNames(names));
    CIniFile other;
    EXPECT_FALSE(other.Open(p, FALSE, TRUE)); // denied while the first holds it
    ini.Close(FALSE);
    EXPECT_TRUE(other.Open(p, FALSE, TRUE));
    other.Close(FALSE);
}

TEST_F(IniFileTest, Close_WaitsOneSecondOfPlatformClock)
{
    platform::SetVirtualClock(true); // the clock moves only by the waits of this thread
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, TRUE, FALSE));
    const DWORD start = GetTickCount();
    ini.Close(FALSE);
    EXPECT_EQ(GetTickCount() - start, 1000u);
    const DWORD again = GetTickCount();
    EXPECT_FALSE(ini.Close(FALSE)); // nothing open: no wait
    EXPECT_EQ(GetTickCount() - again, 0u);
    platform::SetVirtualClock(false);
}

TEST_F(IniFileTest, SetString_ControlAndHighCharactersDropped_NoLineInjection)
{
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, TRUE, FALSE));
    ini.SetString(L"S", L"Label",
                  L"a\r\n[Evil]\r\nX=1\tb\x00E9\x7F"
                  L"c");
    ini.Close(TRUE);
    EXPECT_EQ(ReadBytes(kPath), "[S]\r\nLabel=a[Evil]X=1bc\r\n\r\n");
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    EXPECT_EQ(Dump(ini), "[S]|Label=a[Evil]X=1bc");
    ini.Close(FALSE);
}

TEST_F(IniFileTest, TypedGettersAndSetters_Table)
{
    WriteBytes(kPath, "[S]\r\nI1=12abc\r\nI2=\r\nI3= -7\r\nU=-1\r\nB1=true\r\nB2=1\r\nB3=False\r\nD=nan\r\n"
                      "Bytes=0A ZZ 1b ff 07\r\nL=a\\r\\nb\\r\\n\r\nE=\r\nDA=3 1.5 2.5 3.5\r\nBad=x 1\r\n");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    int i = 0;
    EXPECT_TRUE(ini.GetInt(L"S", L"I1", &i, 5));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(ini.GetInt(L"S", L"I2", &i, 5));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(ini.GetInt(L"S", L"I3", &i, 5));
    EXPECT_EQ(i, -7);
    DWORD u = 0;
    EXPECT_TRUE(ini.GetInt(L"S", L"U", &u, 0u));
    EXPECT_EQ(u, 0xFFFFFFFFu);
    BOOL b = 7;
    EXPECT_TRUE(ini.GetBool(L"S", L"B1", &b, FALSE));
    EXPECT_EQ(b, TRUE);
    EXPECT_FALSE(ini.GetBool(L"S", L"B2", &b, 7));
    EXPECT_EQ(b, 7);
    EXPECT_TRUE(ini.GetBool(L"S", L"B3", &b, TRUE));
    EXPECT_EQ(b, FALSE);
    double d = 0;
    EXPECT_FALSE(ini.GetDouble(L"S", L"D", &d, 2.5));
    EXPECT_EQ(d, 2.5);
    BYTE bytes[4] = {};
    EXPECT_TRUE(ini.GetBytes(L"S", L"Bytes", bytes, 4));
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0x1B); // "ZZ" skipped, the rest move up
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0x07);
    CStringArray list;
    EXPECT_TRUE(ini.GetStringList(L"S", L"L", list));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[1], L"b");
    EXPECT_TRUE(ini.GetStringList(L"S", L"E", list));
    EXPECT_EQ(list.GetSize(), 0);
    double vals[2] = {};
    int count = 2;
    EXPECT_TRUE(ini.GetDoubleArray(L"S", L"DA", &count, vals));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(vals[1], 2.5);
    count = 2;
    EXPECT_FALSE(ini.GetDoubleArray(L"S", L"Bad", &count, vals));
    EXPECT_EQ(count, 0);

    // Forms written.
    ini.SetIntPadded(L"W", L"P", -1);
    ini.SetIntPadded(L"W", L"M", static_cast<int>(0xFFF7FFFFu));
    ini.SetDouble(L"W", L"D", 0.0393700787, 6);
    ini.SetHex(L"W", L"H", 0xAB, 4);
    ini.SetBool(L"W", L"B", TRUE);
    const BYTE raw[3] = {0x00, 0x7F, 0xFF};
    ini.SetBytes(L"W", L"Y", raw, 3);
    ini.SetBytes(L"W", L"Z", raw, 0);
    CStringArray items;
    items.Add(L"a");
    items.Add(L"b\r\nc");
    ini.SetStringList(L"W", L"SL", items);
    const int ints[3] = {4, -5, 6};
    ini.SetIntArray(L"W", L"IA", 3, ints);
    CStringArray lines;
    ini.GetSectionLines(L"W", lines);
    const wchar_t* expected[] = {
        L"P=-0000000001",      L"M=-0000524289", L"D=3.937008e-02", L"H=00AB", L"B=TRUE", L"Y=00 7F FF", L"Z=",
        L"SL=a\\r\\nb\\r\\nc", L"IA=3 4 -5 6"};
    ASSERT_EQ(lines.GetSize(), 9);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(lines[k], expected[k]);
    EXPECT_TRUE(ini.GetInt(L"W", L"P", &i, 0));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(ini.GetInt(L"W", L"M", &u, 0u));
    EXPECT_EQ(u, 0xFFF7FFFFu);
    EXPECT_TRUE(ini.GetStringList(L"W", L"SL", list));
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[2], L"c");
    ini.Close(FALSE);
}

TEST_F(IniFileTest, GetDateTime_ValidatesCalendar_Table)
{
    struct Case {
        const wchar_t* value;
        bool ok;
    } cases[] = {
        {L"2020/02/29 10:20:30", true},  {L"2019/02/29 10:20:30", false}, {L"2020/01/01 24:00:00", false},
        {L"1969/12/31 23:59:59", false}, {L"2050/06/15 08:30:00", true},  {L"2100/01/01 00:00:00", false},
        {L"2020/13/01 00:00:00", false}, {L"2020/01/01", false},          {L"/01/01 00:00:00", false},
    };
    CIniFile ini;
    const CTime def(2000, 1, 1, 0, 0, 0);
    CTime out;
    EXPECT_FALSE(ini.GetDateTime(L"S", L"T", &out, def)); // not open
    ASSERT_TRUE(ini.Open(kPath, TRUE, FALSE));
    for (const Case& c : cases) {
        ini.SetString(L"S", L"T", c.value);
        out = CTime(1);
        EXPECT_EQ(ini.GetDateTime(L"S", L"T", &out, def) != FALSE, c.ok) << CString(c.value).ToNarrow();
        if (!c.ok) {
            EXPECT_EQ(out, def);
        }
    }
    ini.SetDateTime(L"S", L"T", CTime(2021, 6, 15, 8, 30, 0));
    CString text;
    ini.GetString(L"S", L"T", text, L"");
    EXPECT_EQ(text, L"2021/06/15 08:30:00");
    EXPECT_TRUE(ini.GetDateTime(L"S", L"T", &out, def));
    EXPECT_EQ(out, CTime(2021, 6, 15, 8, 30, 0));
    ini.Close(FALSE);
}

TEST_F(IniFileTest, Close_SaveThatCannotBeWritten_ReportsFailureAndKeepsOldFile)
{
    WriteBytes(kPath, "[S]\r\nK=old\r\n");
    // Every temporary name beside the file is taken, so the new text has nowhere to go.
    WriteBytes(L"\\My Documents\\Morvane\\t.ini.tmp", "x");
    for (int i = 1; i < 100; ++i)
        WriteBytes(CString(CString(kPath) + L".tmp" + CString(std::to_wstring(i))), "x");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    ini.SetString(L"S", L"K", L"new");
    EXPECT_FALSE(ini.Close(TRUE));
    EXPECT_EQ(ReadBytes(kPath), "[S]\r\nK=old\r\n");
    EXPECT_FALSE(ini.IsOpen());
    EXPECT_TRUE(ini.Open(kPath, FALSE, TRUE)); // the file was released
    ini.Close(FALSE);
}

// A line set with a character above 0x7F is kept apart from the 8-bit lines read from the file: it reads back as set
// (the file gets "?" for a character above U+00FF, never its low byte), and the lines around it keep their places and
// values.
TEST_F(IniFileTest, WideCharacterLines_ReadBackAsSetAndWrittenAsQuestionMarks)
{
    WriteBytes(kPath, "[S]\r\nA=1\r\nName=plain\r\nB=TRUE\r\n");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    const CString wide = L"x\x0141y"; // U+0141: its low byte is "A"
    EXPECT_TRUE(ini.SetString(L"S", L"Name", wide));
    EXPECT_TRUE(ini.SetString(L"S", L"K\x0141", L"v"));
    EXPECT_TRUE(ini.SetString(L"S", L"Flag", L"tRUe"));
    CString v;
    ASSERT_TRUE(ini.GetString(L"S", L"Name", v, L""));
    EXPECT_EQ(v, wide);
    ASSERT_TRUE(ini.GetString(L"S", L"K\x0141", v, L""));
    EXPECT_EQ(v, L"v");
    EXPECT_FALSE(ini.GetString(L"S", L"KA", v, L"")) << "the wide key is not its low bytes";
    BOOL b = FALSE;
    EXPECT_TRUE(ini.GetBool(L"S", L"Flag", &b, FALSE));
    EXPECT_EQ(b, TRUE);
    int i = 0;
    EXPECT_TRUE(ini.GetInt(L"S", L"A", &i, 0));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(Dump(ini), "[S]|A=1|Name=x?y|B=TRUE|K?=v|Flag=tRUe");
    EXPECT_TRUE(ini.SetString(L"S", L"Name", L"back")); // a wide line replaced by a narrow one
    ASSERT_TRUE(ini.GetString(L"S", L"Name", v, L""));
    EXPECT_EQ(v, L"back");
    EXPECT_TRUE(ini.Close(TRUE));
    EXPECT_EQ(ReadBytes(kPath), "[S]\r\nA=1\r\nName=back\r\nB=TRUE\r\nK?=v\r\nFlag=tRUe\r\n\r\n");
}

// Lines replaced and removed again and again: the text they leave behind is reclaimed without moving any other line.
TEST_F(IniFileTest, ManyReplacementsAndRemovals_KeepEveryOtherLine)
{
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, TRUE, FALSE));
    for (int k = 0; k < 50; ++k)
        ini.SetInt(L"S", CString(("K" + std::to_string(k)).c_str()), k);
    for (int round = 0; round < 2000; ++round) {
        ini.SetString(L"S", L"K7", CString(std::string(static_cast<size_t>(round % 97), 'x').c_str()));
        ini.SetInt(L"S", L"Temp", round);
        if (round % 3 == 0)
            ini.DeleteKey(L"S", L"Temp");
    }
    CString v;
    ASSERT_TRUE(ini.GetString(L"S", L"K7", v, L""));
    EXPECT_EQ(v.GetLength(), 1999 % 97);
    for (int k = 0; k < 50; ++k) {
        if (k == 7)
            continue;
        int n = -1;
        EXPECT_TRUE(ini.GetInt(L"S", CString(("K" + std::to_string(k)).c_str()), &n, -1));
        EXPECT_EQ(n, k);
    }
    int t = 0;
    EXPECT_TRUE(ini.GetInt(L"S", L"Temp", &t, 0));
    EXPECT_EQ(t, 1999);
    CStringArray lines;
    ini.GetSectionLines(L"S", lines);
    ASSERT_EQ(lines.GetSize(), 51);
    EXPECT_EQ(lines[0], L"K0=0");
    EXPECT_EQ(lines[50], L"Temp=1999");
    ini.Close(FALSE);
}

// The section found last is remembered for the next lookup: it must follow the section's removal, a new section of
// that name and a file opened in its place.
TEST_F(IniFileTest, SectionLookups_FollowRemovalReopenAndSameNameAgain)
{
    WriteBytes(kPath, "[A]\r\nK=a\r\n[B]\r\nK=b\r\n");
    CIniFile ini;
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    CString v;
    const char* expected[] = {"a", "b", "a", "a"};
    const wchar_t* names[] = {L"A", L"B", L"A", L"A"};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(ini.FindValue(names[k], L"K", v));
        EXPECT_EQ(v.ToNarrow(), expected[k]);
    }
    EXPECT_FALSE(ini.FindValue(L"a", L"K", v)) << "names are case-sensitive";
    ASSERT_TRUE(ini.FindValue(L"A", L"K", v));
    EXPECT_TRUE(ini.DeleteSection(L"A"));
    EXPECT_FALSE(ini.FindValue(L"A", L"K", v));
    EXPECT_TRUE(ini.SetString(L"A", L"K", L"new"));
    ASSERT_TRUE(ini.FindValue(L"A", L"K", v));
    EXPECT_EQ(v, L"new");
    ini.Close(FALSE);

    WriteBytes(kPath, "[A]\r\nK=other\r\n");
    ASSERT_TRUE(ini.Open(kPath, FALSE, TRUE));
    ASSERT_TRUE(ini.FindValue(L"A", L"K", v));
    EXPECT_EQ(v, L"other");
    EXPECT_FALSE(ini.FindValue(L"B", L"K", v));
    ini.Close(FALSE);
}
