// The reader of downloaded data files: every family's golden file, and damaged or foreign files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DownloadTestSupport.h"
#include "logger/download/DataFileReader.h"

using download_test::TempRootTest;

namespace {

const wchar_t kFile[] = L"\\My Documents\\Morvane\\read.csv";

std::string GoldenFile(const std::string& name)
{
    std::ifstream in(std::string(MORVANE_DOWNLOAD_GOLDEN) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Header(const std::string& model, const std::string& sensors, int records = 3)
{
    return "Model," + model +
           "\r\nName,Site\r\nSerial Number,1\r\nFirmware Version,3.12,Software Version,2.67\r\n"
           "Sampling Status,LOGGING\r\nSampling Rate,FIXED\r\nCurrent Interval,0:15:0\r\n"
           "Start Time,2021/08/04,10:30:00\r\nCurrent Time,2021/08/05,10:30:00\r\nNumber Of Sensors," +
           sensors + "\r\nNumber Of Records," + std::to_string(records) +
           "\r\nSensor Upload Num / Status Code,3,0,0,4\r\n\r\n\r\n";
}

// A one-sensor file of `rows` rows numbered from firstNumber, its header counting `records`: the rows differ in
// length (the value of row r has r % 50 characters), some follow a stray line feed, some hold one in their value
// (which the row drops), some end with a CR alone, and the last one has no line end.
std::string NumberedFile(int rows, int records, int firstNumber = 1)
{
    std::string file = Header("VQ3520", "1", records) + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",\"EU\",\r\n";
    for (int r = 1; r <= rows; ++r) {
        std::string value(static_cast<size_t>(r % 50), '7');
        if (r % 89 == 0 && value.size() > 1) {
            value.insert(1, "\n");
        }
        file += (r % 97 == 0 ? "\n" : "") + std::string("2021/08/04 10:30:00,") + std::to_string(firstNumber + r - 1) +
                ",3.30," + value + ",";
        if (r < rows) {
            file += r % 13 == 0 ? "\r" : "\r\n";
        }
    }
    return file;
}

class DataFileReaderTest : public TempRootTest {
protected:
    void TearDown() override
    {
        reader.Close();
        TempRootTest::TearDown();
    }
    // Reads the page and checks that row r of it carries record number r + shift and its value, rows past `rows`
    // empty.
    void ExpectPage(int first, int count, int rows, int shift = 0)
    {
        SCOPED_TRACE(first);
        ASSERT_EQ(1, reader.ReadRecords(first, count));
        for (int i = 0; i < count; ++i) {
            const int r = first + i;
            if (r > rows) {
                EXPECT_TRUE(reader.m_rows[i].IsEmpty()) << r;
                continue;
            }
            ASSERT_EQ(1, reader.ParseRecord(i)) << r;
            EXPECT_EQ(CString(std::to_wstring(r + shift).c_str()), reader.m_row.m_strRecordNumber);
            EXPECT_EQ(r % 50, reader.m_row.m_values[0].GetLength()) << r;
        }
    }
    int Open(const std::string& bytes)
    {
        WriteBytes(kFile, bytes);
        reader.m_strPath = kFile;
        EXPECT_TRUE(reader.Open());
        return reader.ReadHeader();
    }
    static void WriteBytes(const CString& handheld, const std::string& bytes)
    {
        std::ofstream(platform::ToLinuxPath(handheld), std::ios::binary) << bytes;
    }

    CDataFileReader reader;
};

} // namespace

TEST_F(DataFileReaderTest, EveryFamilysGoldenFile)
{
    struct Case {
        const char* file;
        int type;
        int channels;
        const char* firstUnit;
    };
    const Case cases[] = {
        {"vq3520.csv", DEVICE_VQ3520, 10, "EU"},          {"families/tilt.csv", DEVICE_TILT_L, 3, "mm/m"},
        {"families/vq5280.csv", DEVICE_VQ5280, 4, "kN"},  {"families/zelk.csv", DEVICE_ZELK_G, 3, "EU"},
        {"families/vq3930.csv", DEVICE_VQ3520B, 1, "mm"}, {"families/vq3690.csv", DEVICE_VQ3690, 5, "mm/m"},
        {"families/vq3740.csv", DEVICE_VQ3740, 3, "EU"},  {"families/vq3810.csv", DEVICE_VQ3810, 5, "EU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = GoldenFile(c.file);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(c.type, Open(bytes)) << reader.m_strError.GetString();
        EXPECT_EQ(c.channels, reader.m_info.m_nChannels);
        ASSERT_EQ(c.channels, reader.m_info.m_units.GetSize());
        EXPECT_EQ(CString(c.firstUnit), reader.m_info.m_units[0]);
        ASSERT_EQ(1, reader.FindFirstRecord());
        ASSERT_EQ(1, reader.ReadRecords(1, 3));
        EXPECT_EQ('2', reader.m_rows[0][0]);
        EXPECT_EQ(1, reader.ParseRecord(0));
        EXPECT_EQ(CString(L"1"), reader.m_row.m_strRecordNumber);
        EXPECT_EQ(c.channels, reader.m_row.m_values.GetSize());
        EXPECT_EQ(1, reader.ParseRecord(1));
        EXPECT_EQ(CString(L"2"), reader.m_row.m_strRecordNumber);
        reader.Close();
    }
}

// The acoustic array logger's files are not shown by the viewers: refused with a message.
TEST_F(DataFileReaderTest, UnknownModelsAndLayoutsAreRefused)
{
    EXPECT_EQ(0, Open(GoldenFile("families/jex5930.csv")));
    EXPECT_FALSE(reader.m_strError.IsEmpty());
    reader.Close();
    // A TOA5 file, a file cut inside its header, a sensor count out of range, a units line too short.
    const std::string cases[] = {
        "\"TOA5\",\"VQ3520\"\r\n",
        Header("VQ3520", "2").substr(0, 60),
        Header("VQ3520", "0") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",,,,\"deg C\"\r\n",
        Header("VQ3520", "171") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",,,,\"deg C\"\r\n",
        Header("VQ3520", "-5") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",,,,\"deg C\"\r\n",
        Header("VQ3520", "99999999999") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",,,,\"deg C\"\r\n",
        Header("VQ3520", "3") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",\"a\",\"b\"\r\n",
        Header("VQ3170", "x").replace(Header("VQ3170", "x").find("Number Of Sensors"), 17, "Something Else"),
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(0, Open(bytes)) << bytes;
        EXPECT_FALSE(reader.m_strError.IsEmpty());
        // A refused sensor count is never kept for the rows to be parsed by.
        EXPECT_GE(170, reader.m_info.m_nChannels) << bytes;
        EXPECT_LE(0, reader.m_info.m_nChannels) << bytes;
        reader.Close();
    }
    const std::string ok = Header("VQ3520", "170,Load Cell Mode,4") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\"" +
                           std::string(170 * 4, ',') + "\r\n";
    EXPECT_EQ(DEVICE_VQ3520, Open(ok));
    EXPECT_EQ(170, reader.m_info.m_nChannels);
    EXPECT_EQ(0, reader.m_info.m_nLoadCells); // 4 is beyond the VQ3520's three
}

TEST_F(DataFileReaderTest, ModelsLoadCellsAndUnits)
{
    const std::string table = "\"TIMESTAMP\"\r\n,,,Unit Type\r\n\"UNITS->\",,\"Volts\",\"kPa\",\"\",\"mA\",,\"EU\","
                              "\"deg C\",\"x\",\"y\",,,\"B Units\"\r\n";
    EXPECT_EQ(DEVICE_VQ3520B, Open(Header("VQ3520B", "3,Load Cell Mode,2") + table));
    EXPECT_EQ(2, reader.m_info.m_nLoadCells);
    ASSERT_EQ(3, reader.m_info.m_units.GetSize());
    // An empty unit cell gives "_" for its channel alone.
    EXPECT_EQ(CString(L"kPa"), reader.m_info.m_units[0]);
    EXPECT_EQ(CString(L"_"), reader.m_info.m_units[1]);
    EXPECT_EQ(CString(L"mA"), reader.m_info.m_units[2]);
    ASSERT_EQ(4, reader.m_info.m_loadCellUnits.GetSize());
    EXPECT_EQ(CString(L"EU"), reader.m_info.m_loadCellUnits[0]);
    EXPECT_EQ(CString(L"y"), reader.m_info.m_loadCellUnits[3]);
    reader.Close();
    EXPECT_EQ(DEVICE_ZELK_G, Open(Header("ZELK_G", "3,Load Cell Mode,2") + table));
    EXPECT_EQ(0, reader.m_info.m_nLoadCells);
    reader.Close();
    EXPECT_EQ(DEVICE_VQ3170B, Open(Header("VQ3170B", "3") + table));
}

// Rows are found by their line ends: rows 9 and 10 differ in length, the alarm log after them is no row, a row
// longer than the reader keeps is damaged and comes back empty.
TEST_F(DataFileReaderTest, RowsByTheirLineEnds)
{
    std::string file = Header("ZELK_G", "1") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",\"EU\",,,,\"Volts\"\r\n";
    for (int r = 1; r <= 12; ++r) {
        file += "2021/08/04 10:30:00," + std::to_string(r) + ",3.30,1.5,,,,0.5,21.5,0,0,0,000\r\n";
    }
    file += "\r\n\"ALARM LOG\"\r\n\"TIMESTAMP\",\"RECORD\"\r\n2021/06/15 08:30:00,42,Fixed Alarm\r\n";
    ASSERT_EQ(DEVICE_ZELK_G, Open(file));
    ASSERT_EQ(1, reader.ReadRecords(9, 5));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(1, reader.ParseRecord(i)) << i;
        EXPECT_EQ(CString(std::to_wstring(9 + i).c_str()), reader.m_row.m_strRecordNumber);
        EXPECT_EQ(CString(L"1.5"), reader.m_row.m_values[0]);
    }
    EXPECT_TRUE(reader.m_rows[4].IsEmpty()); // past the rows: the alarm log is not read as one
    EXPECT_EQ(0, reader.ParseRecord(4));
    // Reopened: the first row is searched again.
    reader.Close();
    EXPECT_EQ(-1, reader.m_nFirstRecordOffset);
    ASSERT_EQ(DEVICE_ZELK_G, Open(file));
    ASSERT_EQ(1, reader.ReadRecords(1, 1));
    EXPECT_EQ(static_cast<int>(file.find("\r\n2021/08/04 ") + 2), reader.m_nFirstRecordOffset);
    reader.Close();

    // One value without its comma does not parse; a line beyond the reader's limit is cut.
    const std::string head = Header("VQ3520", "1") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",\"EU\",\r\n";
    ASSERT_EQ(DEVICE_VQ3520,
              Open(head + "2021/08/04 10:30:00,1,3.30,1.5,\r\n2021/08/04 10:30:00,2,3.30,1.5\r\n" +
                   "2021/08/04 10:30:00,3," + std::string(CDataFileReader::MAX_LINE + 10, '9') + "\r\n"));
    ASSERT_EQ(1, reader.ReadRecords(1, 3));
    EXPECT_EQ(1, reader.ParseRecord(0));
    EXPECT_EQ(0, reader.ParseRecord(1));
    EXPECT_TRUE(reader.m_rows[2].IsEmpty());
    EXPECT_EQ(0, reader.ParseRecord(2));
}

// A file larger than the blocks the rows are indexed by, rows of varying lengths (some after a stray line feed, some
// with one inside, which the row drops), the last one without its line end: pages read in any order hold the rows
// asked for, and the rows end with the file.
TEST_F(DataFileReaderTest, RowsOfALargeFile_InAnyOrderOfPages)
{
    const int kRows = 3000;
    std::string file = Header("VQ3520", "1") + "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",\"EU\",\r\n";
    for (int r = 1; r <= kRows; ++r) {
        std::string value(static_cast<size_t>(r % 50), '7');
        if (r % 89 == 0 && value.size() > 1) {
            value.insert(1, "\n");
        }
        file += (r % 97 == 0 ? "\n" : "") + std::string("2021/08/04 10:30:00,") + std::to_string(r) + ",3.30," + value +
                ",";
        if (r < kRows) {
            file += r % 13 == 0 ? "\r" : "\r\n"; // a CR alone ends a row too
        }
    }
    ASSERT_EQ(DEVICE_VQ3520, Open(file));
    struct Page {
        int first, count;
    };
    const Page pages[] = {{kRows - 9, 20}, {1, 5}, {1400, 300}, {2999, 1}, {1, kRows + 1}};
    for (const Page& page : pages) {
        SCOPED_TRACE(page.first);
        ASSERT_EQ(1, reader.ReadRecords(page.first, page.count));
        for (int i = 0; i < page.count; ++i) {
            const int r = page.first + i;
            if (r > kRows) {
                EXPECT_TRUE(reader.m_rows[i].IsEmpty()) << r;
                continue;
            }
            ASSERT_EQ(1, reader.ParseRecord(i)) << r;
            EXPECT_EQ(CString(std::to_wstring(r).c_str()), reader.m_row.m_strRecordNumber);
            EXPECT_EQ(r % 50, reader.m_row.m_values[0].GetLength()) << r;
        }
    }
}

TEST_F(DataFileReaderTest, SingleChannelLayouts)
{
    // The single-channel logger's own layout: two battery lines, its rows parsed as such.
    std::string legacy = Header("VQ3170", "1");
    legacy.replace(legacy.find("Number Of Sensors,1"), 19, "Battery Voltage,3.6\r\nBattery Life Remaining,90%");
    legacy += "Date/Time,Eng Units,Temperature,B Units\r\n2021/06/15 08:30:00,12.5,21.3,2500.1,extra\r\n";
    ASSERT_EQ(DEVICE_VQ3170, Open(legacy)) << reader.m_strError.GetString();
    EXPECT_TRUE(reader.m_bLegacySingleChannel);
    EXPECT_EQ(CString(L"3.6"), reader.m_info.m_strBattery1);
    EXPECT_EQ(CString(L"90%"), reader.m_info.m_strBattery2);
    EXPECT_EQ(2, reader.m_info.m_nChannels);
    ASSERT_EQ(1, reader.ReadRecords(1, 1));
    ASSERT_EQ(1, reader.ParseRecordSingleChannel(0));
    EXPECT_EQ(CString(L"06/15 08:30:00"), reader.m_row.m_strTimestamp);
    EXPECT_EQ(CString(L"12.5"), reader.m_row.m_strValue1);
    EXPECT_EQ(CString(L"2500.1,extra"), reader.m_row.m_strRest);
    reader.Close();
    // The same logger in the common layout reads as every other family's file.
    const std::string common = Header("VQ3170", "2") +
                               "\"TIMESTAMP\"\r\n\"UNITS->\",,\"Volts\",\"B Units\",\"deg C\",,,,\"B Units\",\"Ohms\","
                               "\"deg C\"\r\n2021/06/15 08:30:00,1,3.30,2500.0,21.3,,,,2500.0,3000.0,21.5\r\n";
    ASSERT_EQ(DEVICE_VQ3170, Open(common)) << reader.m_strError.GetString();
    EXPECT_FALSE(reader.m_bLegacySingleChannel);
    ASSERT_EQ(2, reader.m_info.m_units.GetSize());
    EXPECT_EQ(CString(L"deg C"), reader.m_info.m_units[1]);
    ASSERT_EQ(1, reader.ReadRecords(1, 1));
    ASSERT_EQ(1, reader.ParseRecord(0));
    EXPECT_EQ(CString(L"21.3"), reader.m_row.m_values[1]);
}

// The single-channel logger's rows without engineering units hold two values: they parse, the missing field empty.
TEST_F(DataFileReaderTest, SingleChannelRowsOfTwoValues)
{
    ASSERT_EQ(DEVICE_VQ3170, Open(GoldenFile("single/legacy_plain.csv"))) << reader.m_strError.GetString();
    ASSERT_TRUE(reader.m_bLegacySingleChannel);
    ASSERT_EQ(1, reader.FindFirstRecord());
    ASSERT_EQ(1, reader.ReadRecords(1, 2));
    ASSERT_EQ(1, reader.ParseRecordSingleChannel(0));
    EXPECT_EQ(CString(L"03/26 00:45:00"), reader.m_row.m_strTimestamp);
    EXPECT_EQ(CString(L"304.14"), reader.m_row.m_strValue1);
    EXPECT_EQ(CString(L"10.86"), reader.m_row.m_strValue2);
    EXPECT_EQ(CString(), reader.m_row.m_strRest);
    reader.m_rows.SetAt(1, L"no comma");
    EXPECT_EQ(0, reader.ParseRecordSingleChannel(1));
}

// Pages far from the rows read so far, the last one first, then back through the file in steps longer than a block,
// hold the rows of their places, as pages read from the start do.
TEST_F(DataFileReaderTest, PagesFarFromTheStart_HoldTheRowsOfTheirPlaces)
{
    const int kRows = 6000;
    ASSERT_EQ(DEVICE_VQ3520, Open(NumberedFile(kRows, kRows)));
    const int pages[][2] = {{kRows - 19, 20}, {kRows - 5, 20}, {4000, 20}, {2500, 30},    {2400, 150},
                            {1, 5},           {2999, 3},       {100, 50},  {1, kRows + 1}};
    for (const auto& page : pages) {
        ExpectPage(page[0], page[1], kRows);
    }
    // A small file: the last page's bytes reach back to its first row.
    reader.Close();
    ASSERT_EQ(DEVICE_VQ3520, Open(NumberedFile(40, 40)));
    ExpectPage(31, 10, 40);
    ExpectPage(1, 41, 40);
}

// Files whose last rows do not carry the numbers of their places are read from the start: the rows asked for are
// the file's rows at those places.
TEST_F(DataFileReaderTest, RowsThatDoNotNumberTheirPlaces_AreCountedFromTheStart)
{
    const int kRows = 3000;
    std::string alarms = NumberedFile(kRows, kRows) + "\r\n\r\n\"ALARM LOG\"\r\n\"TIMESTAMP\",\"RECORD\"\r\n";
    for (int r = 1; r <= kRows; ++r) {
        alarms += "2021/06/15 08:30:00," + std::to_string(r) + ",Fixed Alarm\r\n"; // numbered as rows are
    }
    struct Case {
        const char* what;
        std::string file;
        int rows;  // rows of the file
        int shift; // record number of row r: r + shift
    };
    const Case cases[] = {
        {"header counts more rows", NumberedFile(kRows, kRows + 5), kRows, 0},
        {"header counts fewer rows", NumberedFile(kRows, kRows - 5), kRows, 0},
        {"numbers from 1001", NumberedFile(kRows, kRows + 1000, 1001), kRows, 1000},
        {"alarm log after the rows", alarms, kRows, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(DEVICE_VQ3520, Open(c.file));
        const int records = reader.m_info.m_nRecordCount;
        ExpectPage(records - 19, 20, c.rows, c.shift);
        ExpectPage(kRows / 2, 20, c.rows, c.shift);
        ExpectPage(1, 3, c.rows, c.shift);
        reader.Close();
    }
}

// Paging down a file larger than the blocks it is indexed by, a page at a time as the viewer does: every page holds
// its rows, also where a page, a row or a line end crosses from one block to the next; a file that grows after the
// first pages were read shows the rows it gained.
TEST_F(DataFileReaderTest, PagesOneAfterAnother_AcrossBlocksAndAFileThatGrows)
{
    const int kRows = 3000;
    ASSERT_EQ(DEVICE_VQ3520, Open(NumberedFile(kRows, kRows)));
    for (int first = 1; first <= kRows + 1; first += 21) {
        ExpectPage(first, 21, kRows);
    }
    reader.Close();

    ASSERT_EQ(DEVICE_VQ3520, Open(NumberedFile(5, 6)));
    ExpectPage(1, 2, 5);
    std::ofstream(platform::ToLinuxPath(kFile), std::ios::binary | std::ios::app)
        << "\r\n2021/08/04 10:30:00,6,3.30,777777,";
    ExpectPage(3, 5, 6);
}

// The file grows or is cut after the header was read: the pages hold what the file holds when they are read, and
// nothing reads outside it.
TEST_F(DataFileReaderTest, FileChangedAfterOpen)
{
    const int kRows = 3000;
    const std::string path = platform::ToLinuxPath(kFile);
    ASSERT_EQ(DEVICE_VQ3520, Open(NumberedFile(kRows, kRows)));
    std::ofstream(path, std::ios::binary | std::ios::app) << "\r\n2021/08/04 10:30:00,3001,3.30,7,\r\n";
    ExpectPage(kRows - 9, 20, kRows + 1); // row 3001 has the value of 3001 % 50 characters: 1
    reader.Close();

    ASSERT_EQ(DEVICE_VQ3520, Open(NumberedFile(kRows, kRows)));
    const std::string bytes = ReadBytes(kFile);
    const size_t cut = bytes.find(",1500,") + 3; // inside row 1500
    std::filesystem::resize_file(path, cut);
    ExpectPage(kRows - 19, 20, 1499);
    ExpectPage(1489, 10, 1499);
    ASSERT_EQ(1, reader.ReadRecords(1500, 2));
    EXPECT_EQ(CString(L"2021/08/04 10:30:00,15"), reader.m_rows[0]); // what is left of row 1500
    EXPECT_EQ(0, reader.ParseRecord(0));
    EXPECT_TRUE(reader.m_rows[1].IsEmpty());
    reader.Close();

    // Cut to nothing after the last page was read: the rows are gone, and reading them again reads nothing.
    ASSERT_EQ(DEVICE_VQ3520, Open(NumberedFile(kRows, kRows)));
    ExpectPage(kRows - 19, 20, kRows);
    std::filesystem::resize_file(path, 0);
    ASSERT_EQ(1, reader.ReadRecords(kRows / 2, 20));
    ASSERT_EQ(1, reader.ReadRecords(kRows - 40, 20));
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(reader.m_rows[i].IsEmpty()) << i;
    }
}
