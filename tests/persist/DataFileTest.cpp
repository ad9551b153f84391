#include "persist/DataFile.h"

#include "PersistTestSupport.h"
#include "persist/AppSettings.h"

using persist_test::TempRootTest;

namespace {

const wchar_t kOut[] = L"\\My Documents\\Morvane\\out.txt";

class DataFileTest : public TempRootTest {
protected:
    void TearDown() override
    {
        persist::SetActiveSettings(nullptr);
        TempRootTest::TearDown();
    }
};

} // namespace

TEST_F(DataFileTest, Buffer_WrittenInWholeBlocksAndOnFlush)
{
    constexpr size_t kFull = CDataFile::kBufferSize;
    CDataFile f;
    ASSERT_TRUE(f.OpenForWrite(kOut));
    const std::string most(kFull - 2, 'a');
    EXPECT_TRUE(f.PutBytes(most.data(), most.size()));
    f.PutByte('a');
    EXPECT_EQ(ReadBytes(kOut).size(), 0u);
    EXPECT_EQ(f.BufferedBytes(), static_cast<int>(kFull - 1));
    f.PutByte('b');
    EXPECT_EQ(ReadBytes(kOut).size(), kFull); // exactly full: written at once
    EXPECT_TRUE(f.WriteOrFlush(L"ignored", TRUE));
    EXPECT_EQ(ReadBytes(kOut).size(), kFull); // nothing left to flush
    f.WriteString(L"", TRUE);
    f.WriteString(L"A\x0141\x00E9", FALSE);
    f.WriteOrFlush(L"", TRUE);
    EXPECT_EQ(ReadBytes(kOut).substr(kFull), std::string("\r\nA?\xE9")); // "?" for a character above U+00FF
    EXPECT_TRUE(f.Close());
}

// A file name with a character that has no 8-bit form (U+010D: its low byte is a CR, U+010A's an LF) is written as
// "?": the header line it stands in stays one line.
TEST_F(DataFileTest, FileNameAboveEightBits_WrittenAsQuestionMarks_TheLineStaysWhole)
{
    CDataFile f;
    ASSERT_TRUE(f.OpenForWrite(kOut));
    f.WriteString(L"Logger,VQ3520,Cached,pile\x10D\x10A"
                  L"2.dat",
                  TRUE);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadBytes(kOut), "Logger,VQ3520,Cached,pile??2.dat\r\n");
}

TEST_F(DataFileTest, CloseAndDestructor_FlushWhatIsBuffered)
{
    {
        CDataFile f;
        ASSERT_TRUE(f.OpenForWrite(kOut));
        f.WriteString(L"line", TRUE);
        EXPECT_TRUE(f.Close());
        EXPECT_EQ(ReadBytes(kOut), "line\r\n");
        EXPECT_TRUE(f.Close()); // already closed
    }
    const wchar_t* second = L"\\My Documents\\Morvane\\second.txt";
    {
        CDataFile f;
        ASSERT_TRUE(f.OpenForWrite(second));
        f.WriteString(L"kept", FALSE);
    }
    EXPECT_EQ(ReadBytes(second), "kept");
}

TEST_F(DataFileTest, ReadLine_BytesAndLineEnds)
{
    WriteBytes(kOut, std::string("A\xE9\r\nB", 5));
    CDataFile f;
    ASSERT_TRUE(f.OpenForRead(kOut));
    CString l1 = f.ReadLine();
    ASSERT_EQ(l1.GetLength(), 2);
    EXPECT_EQ(l1[0], L'A');
    EXPECT_EQ(static_cast<unsigned>(l1[1]), 0xFFE9u);
    EXPECT_EQ(f.ReadLine(), L"B");
    EXPECT_EQ(f.ReadLine(), L"");
    f.Close();
    WriteBytes(kOut, "a\nb\nc");
    ASSERT_TRUE(f.OpenForRead(kOut));
    EXPECT_EQ(f.ReadLine(), L"abc"); // LF alone does not end a line
    f.Close();
}

TEST_F(DataFileTest, CreateCsvFile_NameFolderAndNoOverwriteWithinOneSecond)
{
    CAppSettings settings;
    settings.DataFileFolder = L"\\My Documents\\Morvane\\data";
    persist::SetActiveSettings(&settings);
    CDataFile a;
    ASSERT_TRUE(a.CreateCsvFile(L"VQ3520_", L"12/34")); // the missing folder is created
    const CString nameA = a.GetDataFileName();
    const CTime now = CTime::GetCurrentTime();
    CString expectedStart;
    expectedStart.Format(L"\\My Documents\\Morvane\\data\\VQ3520_1234_%.4d", now.GetYear());
    EXPECT_EQ(nameA.Left(expectedStart.GetLength()), expectedStart);
    EXPECT_EQ(nameA.Right(4), L".csv");
    EXPECT_EQ(nameA.GetLength(), expectedStart.GetLength() + 15);
    a.WriteString(L"first", TRUE);
    a.Close();

    // Same parts in the same second: the second file takes a suffix and the first keeps its data. The clock runs at
    // real speed here so that two creations can fall into one second; a pair that straddles a second is retried.
    platform::SetClockScale(1.0);
    bool sameSecond = false;
    for (int attempt = 0; attempt < 5 && !sameSecond; ++attempt) {
        CDataFile first, second;
        ASSERT_TRUE(first.CreateCsvFile(L"VQ3520_", L"9"));
        first.WriteString(L"first", TRUE);
        first.Close();
        ASSERT_TRUE(second.CreateCsvFile(L"VQ3520_", L"9"));
        second.Close();
        const CString stem = first.GetDataFileName().Left(first.GetDataFileName().GetLength() - 4);
        if (second.GetDataFileName().Left(stem.GetLength()) != stem)
            continue;
        sameSecond = true;
        EXPECT_EQ(second.GetDataFileName(), stem + L"_1.csv");
        EXPECT_EQ(ReadBytes(first.GetDataFileName()), "first\r\n");
    }
    EXPECT_TRUE(sameSecond);

    CDataFile dat;
    ASSERT_TRUE(dat.CreateDatFile(L"VQ3520_", L"1"));
    EXPECT_EQ(dat.GetDataFileName().Right(4), L".dat");
}

TEST_F(DataFileTest, WriteFailure_ReportedNotSaved)
{
    // A full medium: the file is a link to /dev/full, so every write fails with "no space".
    std::filesystem::create_symlink("/dev/full", platform::ToLinuxPath(kOut));
    CDataFile f;
    ASSERT_TRUE(f.OpenForWrite(kOut, TRUE));
    for (int i = 0; i < CDataFile::kBufferSize + 1000; ++i)
        f.PutByte('x'); // more than a buffer: one write of it was tried
    EXPECT_TRUE(f.GetWriteError());
    EXPECT_EQ(f.WriteString(L"more", TRUE), 0);
    EXPECT_EQ(f.Close(), 0);
}
