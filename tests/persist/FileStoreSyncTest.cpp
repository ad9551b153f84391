/*
 * Runs CFileStoreSync on real files under a temporary device root and checks what it copies,
 * counts, reports and deletes between a main folder and its backup. The fixture binds one sync
 * object to kMain and kBackup before each test, Put lays out the trees, and the fakes record
 * status and progress calls. A backup run detaches its controls, so watching another run means
 * setting them again.
 */
#include "persist/FileStoreSync.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "PersistTestSupport.h"

using persist_test::TempRootTest;
namespace fs = std::filesystem;

namespace {

const wchar_t kMain[] = L"\\My Documents\\Morvane";
const wchar_t kBackup[] = L"\\ZidevOD File Store\\Morvane";

struct FakeStatus : CSyncStatusView {
    std::vector<std::string> texts;
    void SetText(const CString& t) override { texts.push_back(t.ToNarrow()); }
};

struct FakeProgress : CSyncProgressView {
    int lower = -1, upper = -1, pos = -1, ranges = 0;
    void SetRange(int l, int u) override
    {
        lower = l;
        upper = u;
        ++ranges;
    }
    void SetPos(int p) override { pos = p; }
};

class FileStoreSyncTest : public TempRootTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first: it points the device root at the test's own folder,
        // and SetFolders already creates the backup tree there.
        TempRootTest::SetUp();
        sync.SetFolders(kMain, kBackup);
    }
    static std::string Linux(const CString& handheld) { return platform::ToLinuxPath(handheld); }
    // Creates the parent folders first, since an output stream makes none. ageSeconds moves the
    // write time back, so 100 gives a file last written 100 seconds ago; 0 leaves the time alone.
    static void Put(const CString& handheld, const std::string& bytes, int ageSeconds = 0)
    {
        fs::create_directories(fs::path(Linux(handheld)).parent_path());
        WriteBytes(handheld, bytes);
        if (ageSeconds)
            fs::last_write_time(Linux(handheld),
                                fs::last_write_time(Linux(handheld)) - std::chrono::seconds(ageSeconds));
    }
    CFileStoreSync sync;
};

} // namespace

TEST_F(FileStoreSyncTest, SetFolders_CreatesBackupTree)
{
    EXPECT_TRUE(Exists(kBackup));
    EXPECT_TRUE(sync.CreateFolderTree(L"\\a\\b\\c\\"));
    EXPECT_TRUE(Exists(L"\\a\\b\\c"));
    EXPECT_TRUE(sync.CreateFolderTree(L"a\\b")); // already there
}

TEST_F(FileStoreSyncTest, BackupChangedFiles_CopiesNewAndChangedKeepsTimesAndCountsUnchanged)
{
    Put(L"\\My Documents\\Morvane\\a.csv", "new");
    Put(L"\\My Documents\\Morvane\\sub\\deep\\b.csv", "bbb", 100);
    Put(L"\\My Documents\\Morvane\\same.csv", "same", 200);
    Put(L"\\My Documents\\Morvane\\older.csv", "main", 500);
    // The backup comes from CopyFile and not from a second Put, which would stamp a write time of
    // its own and leave the pair differing.
    ASSERT_TRUE(CopyFile(L"\\My Documents\\Morvane\\same.csv", L"\\ZidevOD File Store\\Morvane\\same.csv", FALSE));
    // The backup is now about 500 seconds newer than the main file, so a rule of newest wins would
    // keep it.
    Put(L"\\ZidevOD File Store\\Morvane\\older.csv", "newer backup", 0);

    FakeStatus status;
    sync.SetStatusControls(&status, L"Backing up file : ", nullptr);
    EXPECT_EQ(sync.BackupChangedFiles(), 4); // copied and unchanged files alike
    EXPECT_EQ(ReadBytes(L"\\ZidevOD File Store\\Morvane\\sub\\deep\\b.csv"), "bbb");
    EXPECT_EQ(ReadBytes(L"\\ZidevOD File Store\\Morvane\\older.csv"), "main"); // main memory wins both ways
    EXPECT_EQ(fs::last_write_time(Linux(L"\\ZidevOD File Store\\Morvane\\sub\\deep\\b.csv")),
              fs::last_write_time(Linux(L"\\My Documents\\Morvane\\sub\\deep\\b.csv")));
    // The unchanged file is not shown.
    EXPECT_EQ(std::count(status.texts.begin(), status.texts.end(), "Backing up file : same.csv"), 0);
    EXPECT_EQ(std::count(status.texts.begin(), status.texts.end(), "Backing up file : b.csv"), 1);

    // The controls were detached; a second run finds everything unchanged.
    status.texts.clear();
    EXPECT_EQ(sync.BackupChangedFiles(), 4);
    EXPECT_TRUE(status.texts.empty());
}

TEST_F(FileStoreSyncTest, BackupChangedFiles_ProgressRangeFromPreviousRun)
{
    Put(L"\\My Documents\\Morvane\\a.csv", "a");
    FakeProgress bar;
    sync.SetStatusControls(nullptr, L"", &bar);
    sync.BackupChangedFiles();
    EXPECT_EQ(bar.ranges, 0); // no previous run: no range
    // The first run dropped the bar, so it is set again; the range then ends at 1, the one file
    // counted before.
    sync.SetStatusControls(nullptr, L"", &bar);
    sync.BackupChangedFiles();
    EXPECT_EQ(bar.ranges, 1);
    EXPECT_EQ(bar.upper, 1);
}

TEST_F(FileStoreSyncTest, CopyTree_ReplaceOffKeepsExistingFiles)
{
    Put(L"\\My Documents\\Morvane\\x\\1.csv", "one");
    Put(L"\\My Documents\\Morvane\\2.csv", "two");
    EXPECT_EQ(sync.CopyTree(kMain, L"\\Storage Card\\Morvane", FALSE), 2);
    EXPECT_EQ(ReadBytes(L"\\Storage Card\\Morvane\\x\\1.csv"), "one");
    Put(L"\\My Documents\\Morvane\\2.csv", "changed");
    EXPECT_EQ(sync.CopyTree(kMain, L"\\Storage Card\\Morvane", FALSE), 0);
    EXPECT_EQ(sync.GetFailedFiles().GetSize(), 0); // kept files are not failures
    EXPECT_EQ(ReadBytes(L"\\Storage Card\\Morvane\\2.csv"), "two");
    // With replacing on, the unchanged 1.csv is copied again too, so the count is 2 and not 1.
    EXPECT_EQ(sync.CopyTree(kMain, L"\\Storage Card\\Morvane", TRUE), 2);
    EXPECT_EQ(ReadBytes(L"\\Storage Card\\Morvane\\2.csv"), "changed");
    EXPECT_EQ(sync.CopyTree(L"\\Nowhere", L"\\Storage Card\\Morvane", TRUE), 0);
}

TEST_F(FileStoreSyncTest, DeleteOrphans_CaseBlindMatchAndEmptiedFoldersRemoved)
{
    Put(L"\\My Documents\\Morvane\\Keep.CSV", "k");
    Put(L"\\ZidevOD File Store\\Morvane\\keep.csv", "k");
    Put(L"\\ZidevOD File Store\\Morvane\\gone.csv", "g");
    Put(L"\\ZidevOD File Store\\Morvane\\old\\gone2.csv", "g");
    // gone.csv and old\gone2.csv make 2; the folder old is not counted, though the delete removes
    // it as well.
    EXPECT_EQ(sync.CountOrphans(kMain, kBackup), 2);
    EXPECT_EQ(sync.DeleteOrphans(kMain, kBackup), 2);
    EXPECT_TRUE(Exists(L"\\ZidevOD File Store\\Morvane\\keep.csv"));
    EXPECT_FALSE(Exists(L"\\ZidevOD File Store\\Morvane\\gone.csv"));
    EXPECT_FALSE(Exists(L"\\ZidevOD File Store\\Morvane\\old"));
}

// Without a main file to compare with, every backup file would look like an orphan. The refusal is
// -1, distinct from 0 orphans found. The base SetUp creates kMain's folder, so the first two calls
// meet an empty folder, not a missing one.
TEST_F(FileStoreSyncTest, DeleteOrphans_MainTreeMissingOrEmpty_Refused)
{
    Put(L"\\ZidevOD File Store\\Morvane\\precious.csv", "p");
    EXPECT_EQ(sync.CountOrphans(kMain, kBackup), -1);
    EXPECT_EQ(sync.DeleteOrphans(kMain, kBackup), -1);                      // main folder empty
    EXPECT_EQ(sync.DeleteOrphans(L"\\Storage Card\\Morvane", kBackup), -1); // card not there
    EXPECT_TRUE(Exists(L"\\ZidevOD File Store\\Morvane\\precious.csv"));
}
