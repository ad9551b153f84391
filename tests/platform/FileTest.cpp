/*
 * Drives CFile and CStdioFile through device paths such as \My Documents\Test.dat while the bytes
 * live in a temporary host folder. The fixture points the device root at that folder before each
 * test, and its two helpers reach the same files through standard streams, so what CFile wrote is
 * checked by other code and the other way round. The tests go from positions, read-ahead and open
 * modes to sharing, failures and text mode. The device root, the fault hooks, the file size limit
 * and the signal handler are state outside the file objects, so whatever changes them has to put
 * them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "platform/File.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so each gets its own empty folder and no
// test sees another's files.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/morvane-file-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        // The root has to be set before DeviceRoot() runs, as the tests need My Documents inside
        // this folder: Put creates files but no folders.
        platform::SetDeviceRootForTest(m_root);
        platform::DeviceRoot(); // creates the standard folders
    }
    void TearDown() override
    {
        // The root is switched away first, so that it does not name a folder that is being
        // deleted.
        platform::SetDeviceRootForTest("");
        fs::remove_all(m_root);
    }
    // Reads a file past CFile, unchanged. A missing file gives an empty string, the same as an
    // empty file.
    std::string Bytes(const std::string& rel)
    {
        std::ifstream in(m_root + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Creates or replaces a file past CFile. The stream is a temporary, destroyed at the end of
    // the statement, so the bytes are written out and the file is closed before the caller goes
    // on. A failure is not reported here.
    void Put(const std::string& rel, const std::string& bytes)
    {
        std::ofstream(m_root + "/" + rel, std::ios::binary) << bytes;
    }

    // Host path without a slash at its end; Bytes and Put add the slash themselves.
    std::string m_root;
};

// The device path of the file that Bytes and Put call "My Documents/Test.dat".
const wchar_t kPath[] = L"\\My Documents\\Test.dat";

TEST_F(FileTest, WriteThenRead_PositionsAndLengths)
{
    CFile out;
    ASSERT_TRUE(out.Open(kPath, CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(out.Write("0123456789", 10));
    EXPECT_EQ(out.GetPosition(), 10u);
    EXPECT_EQ(out.GetFilePath(), CString(kPath));
    EXPECT_EQ(out.GetFileName(), CString(L"Test.dat"));
    EXPECT_EQ(out.GetFileTitle(), CString(L"Test"));
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.Close()); // not open any more

    CFile in;
    // The other spelling must find the same file, even where the host's file system tells upper
    // from lower case.
    ASSERT_TRUE(in.Open(L"\\my documents\\TEST.DAT", CFile::modeRead));
    EXPECT_EQ(in.GetLength(), 10u);
    char buf[16] = {};
    EXPECT_EQ(in.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(in.GetPosition(), 4u); // the read-ahead does not show
    // Two bytes before the end of 10 is position 8, so the 16 bytes asked for next come back as
    // the 2 that are left, and the read after that as 0.
    EXPECT_EQ(in.Seek(-2, CFile::end), 8u);
    EXPECT_EQ(in.Read(buf, 16), 2u);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(in.Read(buf, 16), 0u);
    // A target before the start is refused with all bits set. The position stays at 10, and the
    // refusal does not count as a file error, as the last check shows.
    EXPECT_EQ(in.Seek(-1, CFile::begin), static_cast<ULONGLONG>(-1));
    EXPECT_EQ(in.GetPosition(), 10u);
    in.SeekToBegin();
    EXPECT_EQ(in.Seek(3, CFile::current), 3u);
    EXPECT_EQ(in.SeekToEnd(), 10u);
    EXPECT_FALSE(in.HasError());
}

// Seeks inside the read-ahead move within it, seeks outside it read afresh: every read after a seek returns the file's
// bytes at the position asked for. The steps run on one open file; the read-ahead after a read of a few bytes at p
// holds the 4096 bytes from p.
TEST_F(FileTest, Seek_InsideAndOutsideTheReadAhead_ReadsTheBytesThere)
{
    std::string bytes(10000, '\0');
    // 7 and 53 have no common factor, so the pattern repeats only after 53 bytes. A read from a
    // wrong position gives other bytes unless it is off by a multiple of 53.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('A' + (i * 7) % 53);
    Put("My Documents/Test.dat", bytes);
    struct Step {
        const char* what;
        long long offset;
        UINT from;
        ULONGLONG position; ///< what Seek returns
        UINT read;          ///< bytes read after it
    };
    // The order matters, since a step starts from what the one before left. The read at 4999 takes
    // 2 bytes and ends at 5001, so 100 further is 5101. The first read-ahead covers 5000 to 9095,
    // which makes 9096 the first position outside it.
    const Step steps[] = {
        {"a read-ahead from 5000", 5000, CFile::begin, 5000, 4},
        {"back to its first byte", 5000, CFile::begin, 5000, 8},
        {"forward inside it", 9000, CFile::begin, 9000, 16},
        {"to its last byte", 9095, CFile::begin, 9095, 1},
        {"to the byte after it", 9096, CFile::begin, 9096, 3},
        {"back before it", 4999, CFile::begin, 4999, 2},
        {"from the current position, inside", 100, CFile::current, 5101, 10},
        {"from the end, outside", -7, CFile::end, 9993, 7},
        {"across the end of the read-ahead", 9090, CFile::begin, 9090, 10},
        {"to the start", 0, CFile::begin, 0, 20},
        {"a read longer than the read-ahead", 20, CFile::begin, 20, 9000},
        {"back into where the read-ahead was", 6000, CFile::begin, 6000, 16},
    };
    CFile f;
    ASSERT_TRUE(f.Open(kPath, CFile::modeRead));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Fatal, because after a wrong position the later steps would fail too and hide the cause.
        ASSERT_EQ(f.Seek(step.offset, step.from), step.position);
        EXPECT_EQ(f.GetPosition(), step.position);
        std::string got(step.read, '\0');
        // The count is capped at the file's end. The steps as they stand just fit, with 9993 + 7 =
        // 10000, but one that ran past the end would be checked rightly too.
        ASSERT_EQ(f.Read(got.data(), step.read), std::min<UINT>(step.read, 10000 - step.position));
        got.resize(std::min<size_t>(step.read, 10000 - step.position));
        EXPECT_EQ(got, bytes.substr(step.position, step.read));
        EXPECT_EQ(f.GetPosition(), step.position + got.size());
    }
    EXPECT_FALSE(f.HasError());
}

// A write in a file open for reading and writing lands at the position a seek inside the read-ahead chose, and what
// is read after it is the file's.
TEST_F(FileTest, Seek_InsideTheReadAheadThenWrite_WritesThere)
{
    Put("My Documents/Test.dat", "abcdefghijkl");
    CFile f;
    ASSERT_TRUE(f.Open(kPath, CFile::modeReadWrite));
    char buf[4];
    ASSERT_EQ(f.Read(buf, 2), 2u); // the whole file is in the read-ahead
    ASSERT_EQ(f.Seek(6, CFile::begin), 6u);
    // The read-ahead has already taken all 12 bytes from the file. The write must still land at 6,
    // over "gh", and not where the reading of the file stopped.
    ASSERT_TRUE(f.Write("XY", 2));
    EXPECT_EQ(f.GetPosition(), 8u);
    ASSERT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "ij");
    // Goes back over the written bytes: "efXY" shows that the read-ahead from before the write is
    // not served again.
    ASSERT_EQ(f.Seek(4, CFile::begin), 4u);
    ASSERT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "efXY");
    f.Close();
    EXPECT_EQ(Bytes("My Documents/Test.dat"), "abcdefXYijkl");
}

TEST_F(FileTest, ReadWriteFile_WriteAfterReadLandsAtThePosition)
{
    Put("My Documents/Test.dat", "abcdefgh");
    CFile f;
    ASSERT_TRUE(f.Open(kPath, CFile::modeReadWrite));
    char buf[3];
    ASSERT_EQ(f.Read(buf, 3), 3u);
    // Three bytes were asked for, so the write replaces "de" at 3 and 4 and ends at 5, with "fgh"
    // still to read.
    ASSERT_TRUE(f.Write("XY", 2));
    EXPECT_EQ(f.GetPosition(), 5u);
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "fgh");
    ASSERT_TRUE(f.SetLength(0)); // what a rewrite of a whole file does first
    // The position was 8 before the cut. Going back to 0 makes "new" the whole file, with no gap
    // before it.
    f.SeekToBegin();
    ASSERT_TRUE(f.Write("new", 3));
    f.Close();
    EXPECT_EQ(Bytes("My Documents/Test.dat"), "new");
}

TEST_F(FileTest, OpenModes_CreateTruncateAndMissingFile)
{
    Put("My Documents/Test.dat", "keep");
    CFile f;
    // modeNoTruncate keeps the 4 bytes of an existing file. The second open, with modeCreate
    // alone, empties it.
    ASSERT_TRUE(f.Open(kPath, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate));
    EXPECT_EQ(f.GetLength(), 4u);
    f.Close();
    ASSERT_TRUE(f.Open(kPath, CFile::modeWrite | CFile::modeCreate));
    EXPECT_EQ(f.GetLength(), 0u);
    f.Close();

    CFileException error;
    EXPECT_FALSE(f.Open(L"\\My Documents\\missing.dat", CFile::modeRead, &error));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, CString(L"\\My Documents\\missing.dat"));
    // A missing folder is told apart from a missing file: bad path here, file not found above.
    EXPECT_FALSE(f.Open(L"\\No Such Folder\\x.dat", CFile::modeWrite | CFile::modeCreate, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    EXPECT_EQ(error.m_lOsError, ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(f.Open(L"\\My Documents", CFile::modeRead));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The first ".." leads from My Documents to the root and the second would leave it, so the
    // path is refused as a name and not looked up.
    EXPECT_FALSE(f.Open(L"\\My Documents\\..\\..\\x", CFile::modeRead));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileTest, Sharing_DenyWriteRefusesASecondWriterWithoutCuttingTheFile)
{
    Put("My Documents/Test.dat", "contents");
    CFile first;
    ASSERT_TRUE(first.Open(kPath, CFile::modeReadWrite | CFile::shareDenyWrite));
    CFile second;
    EXPECT_FALSE(second.Open(kPath, CFile::modeReadWrite | CFile::shareDenyWrite));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Sharing nothing away does not help the second opener: the first one's shareDenyWrite still
    // forbids writing. The check has to come before the file is emptied, or a refused open would
    // destroy the contents.
    EXPECT_FALSE(second.Open(kPath, CFile::modeWrite | CFile::modeCreate | CFile::shareDenyNone));
    EXPECT_EQ(first.GetLength(), 8u); // the refused create did not empty it
    // Exclusive use cannot be granted while the first file is open, even for reading.
    EXPECT_FALSE(second.Open(kPath, CFile::modeRead | CFile::shareExclusive));
    // A reader that lets others write may join; first already writes.
    ASSERT_TRUE(second.Open(kPath, CFile::modeRead | CFile::shareDenyNone));
    second.Close();
    first.Close();
    // With both files closed their claims are gone, and the open that was refused at first
    // succeeds.
    EXPECT_TRUE(second.Open(kPath, CFile::modeReadWrite | CFile::shareDenyWrite));
}

TEST_F(FileTest, WriteFailure_IsReportedAndSticky)
{
    CFile f;
    ASSERT_TRUE(f.Open(kPath, CFile::modeCreate | CFile::modeWrite));
    // A full medium: the file size limit makes write() fail as a full card would.
    void (*old)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string block(300, 'x');
    BOOL written = f.Write(block.data(), static_cast<UINT>(block.size()));
    // Taken at once, before the calls that restore the limit and the signal can change it. Both
    // are restored before the checks, because the limit holds for the whole process and would also
    // hit a test log written to a file.
    DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_TRUE(f.Write("y", 1));
    EXPECT_TRUE(f.HasError()); // the earlier failure stays visible
    EXPECT_EQ(f.GetError(), static_cast<DWORD>(ERROR_DISK_FULL));
    f.Close();
    EXPECT_EQ(f.GetErrorText(), CString(L"File too large")); // the system's words, after the close too

    CFile r;
    ASSERT_TRUE(r.Open(kPath, CFile::modeRead));
    EXPECT_FALSE(r.Write("z", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The tests' write fault: only files of its path, the allowance written, then the error; the flush fails once it is
// spent; off again, nothing fails.
TEST_F(FileTest, WriteFaultForTests_RefusesItsFilesAfterTheAllowance)
{
    // The path is matched without regard to case, as ".CSV" catches Rows.csv. Of the 4 bytes
    // allowed, "ab" uses 2, so "cdef" gets "cd" into the file and then fails.
    platform::SetFileWriteFaultForTest(L".CSV", 4, ENOSPC);
    CFile other, csv;
    ASSERT_TRUE(other.Open(kPath, CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(csv.Open(L"\\My Documents\\Rows.csv", CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(other.Write("0123456789", 10));
    EXPECT_TRUE(csv.Write("ab", 2));
    EXPECT_FALSE(csv.Write("cdef", 4));
    EXPECT_EQ(csv.GetError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(csv.GetErrorText(), CString(L"No space left on device"));
    EXPECT_FALSE(csv.Flush());
    EXPECT_TRUE(other.Flush());
    // The fault belongs to no file object, so it has to be switched off here or it would reach
    // into later tests.
    platform::SetFileWriteFaultForTest(L"", 0, 0);
    // Goes on after the 4 bytes that got through, which gives "abcdgh".
    EXPECT_TRUE(csv.Write("gh", 2));
    EXPECT_TRUE(csv.Flush());
    csv.Close();
    other.Close();
    EXPECT_EQ(Bytes("My Documents/Rows.csv"), "abcdgh");
    EXPECT_EQ(Bytes("My Documents/Test.dat"), "0123456789");
    CFile again;
    ASSERT_TRUE(again.Open(L"\\My Documents\\Rows.csv", CFile::modeWrite));
    EXPECT_EQ(again.GetErrorText(), CString()); // a new open starts without an error
}

// The tests' read fault: only files of its path, the allowance read, then the error, in the file's error text too.
TEST_F(FileTest, ReadFaultForTests_RefusesItsFilesAfterTheAllowance)
{
    {
        // One object writes both files, and the block destroys it before the reading starts.
        CFile out;
        ASSERT_TRUE(out.Open(L"\\My Documents\\Rows.csv", CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(out.Write("0123456789", 10));
        ASSERT_TRUE(out.Open(kPath, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(out.Write("abcdef", 6));
    }
    platform::SetFileReadFaultForTest(L".CSV", 4, EIO);
    CFile other, csv;
    ASSERT_TRUE(other.Open(kPath, CFile::modeRead));
    ASSERT_TRUE(csv.Open(L"\\My Documents\\Rows.csv", CFile::modeRead));
    char buf[16] = {};
    // A read cut short by the end of the file is no error: 6 of 16 bytes arrive and HasError stays
    // false. The csv read is also short, but records EIO.
    EXPECT_EQ(6u, other.Read(buf, sizeof buf));
    EXPECT_EQ(4u, csv.Read(buf, sizeof buf));
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_TRUE(csv.HasError());
    EXPECT_EQ(csv.GetErrorText(), CString(L"Input/output error"));
    EXPECT_FALSE(other.HasError());
    platform::SetFileReadFaultForTest(L"", 0, 0);
    // The failed read left the position at 4, so with the fault off the other 6 bytes follow
    // without loss.
    EXPECT_EQ(6u, csv.Read(buf, sizeof buf));
    EXPECT_EQ(std::string(buf, 6), "456789");
}

TEST_F(FileTest, StdioFile_TextModeLinesAndEightBitCharacters)
{
    CStdioFile out;
    ASSERT_TRUE(out.Open(kPath, CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    // Text mode writes LF as CR LF and each character as one byte, so U+00E9 becomes E9.
    ASSERT_TRUE(out.WriteString(L"one\n\u00e9\u0141\nlast"));
    out.Close();
    EXPECT_EQ(Bytes("My Documents/Test.dat"), "one\r\n\xe9?\r\nlast"); // "?" for a character above U+00FF

    CStdioFile in;
    ASSERT_TRUE(in.Open(kPath, CFile::modeRead));
    CString line;
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, CString(L"one"));
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, CString(L"\u00e9?"));
    // The last line counts although no line end follows it; only the next call reports the end and
    // empties the string.
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, CString(L"last"));
    EXPECT_FALSE(in.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());
    in.Close();

    Put("My Documents/Test.dat", "a\rb\r\nc\n");
    ASSERT_TRUE(in.Open(kPath, CFile::modeRead));
    wchar_t buf[16];
    ASSERT_NE(in.ReadString(buf, 16), nullptr);
    EXPECT_STREQ(buf, L"a\rb\n"); // a lone CR stays, CR LF becomes LF
    // The size includes the terminating null, so 2 leaves room for "c" alone. The LF waits for the
    // next call, since this form keeps line ends where the CString form drops them.
    ASSERT_NE(in.ReadString(buf, 2), nullptr);
    EXPECT_STREQ(buf, L"c");
    ASSERT_NE(in.ReadString(buf, 16), nullptr);
    EXPECT_STREQ(buf, L"\n");
    EXPECT_EQ(in.ReadString(buf, 16), nullptr);
    in.Close();

    // Without translation only the LF is taken off as the line end, so the CR before it stays in
    // the text.
    ASSERT_TRUE(in.Open(kPath, CFile::modeRead | CFile::typeBinary));
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(line, CString(L"a\rb\r"));
}

} // namespace
