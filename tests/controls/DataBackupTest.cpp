// The data backup dialog on temporary trees: backup, restore and sync through the dialog's buttons, the location
// lists with and without a storage card, the click guard, the reports of what could not be copied, the Auto Backup
// setting, and pictures of the dialog in the build folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "controls/DlgBackup.h"
#include "persist/AppSettings.h"
#include "persist/FileStoreSync.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/TestDriver.h"

namespace {

namespace fs = std::filesystem;

// The tests run the real backup dialog against a temporary directory that stands in for the
// device's root, so device paths such as these two map to files below it. Each test prepares
// files, hands RunDialog a script that presses the dialog's buttons while DoModal is running, and
// afterwards checks the files, the settings and the reports. Reports come in two kinds that are
// collected separately: timed notices go into m_notices through CatchNextNotice, message boxes are
// read back from the driver. Buttons only post their operation, so a script has to let the virtual
// clock run before it looks at results.
const wchar_t kMain[] = L"\\My Documents\\Morvane";
const wchar_t kStore[] = L"\\ZidevOD File Store\\Morvane";

// Follows the /proc/self/exe link to the running program and puts the name beside it, whatever the
// working directory is. If the link cannot be read, the current directory is used instead.
std::string PicturePath(const char* name)
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ((ec ? fs::current_path() : exe.parent_path()) / name).string();
}

// One dialog object serves the whole test and may be run several times, which lets tests check
// what carries over from one opening to the next and what starts afresh.
class DataBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep parallel runs apart. A directory left behind under the
        // same name is removed first, so a test starts from an empty tree.
        m_root = fs::temp_directory_path() / ("app_backup_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        // The root has to be set before the first device path is used, or the folder would be
        // created somewhere other than below m_root.
        platform::SetDeviceRootForTest(m_root.string());
        CreateDirectory(kMain, nullptr);
        m_sync.SetFolders(kMain, kStore);
        m_settings.AutoBackup = 1;
        persist::SetActiveSettings(&m_settings);
        platform::test::Install();
        platform::test::UseVirtualClock(); // the notices' 3 s and the copy's pauses per file pass at once
        m_dlg.m_pSync = &m_sync;
    }
    void TearDown() override
    {
        platform::test::Uninstall();
        // The active settings point at a member of this fixture, so the pointer is withdrawn
        // before the fixture is destroyed.
        persist::SetActiveSettings(nullptr);
        platform::SetDeviceRootForTest(std::string());
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        fs::remove_all(m_root, ec);
    }

    // Replaces the file's content. The stream does not create folders, so the parent folder must
    // already exist.
    static void Write(const CString& handheld, const std::string& bytes)
    {
        std::ofstream out(platform::ToLinuxPath(handheld), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A file that is missing or cannot be opened reads as an empty string, so a content comparison
    // fails plainly. Binary mode keeps the CR LF pairs intact.
    static std::string Read(const CString& handheld)
    {
        std::ifstream in(platform::ToLinuxPath(handheld), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // True for folders as well as files, because only the presence of attributes is tested.
    static bool Exists(const CString& handheld) { return GetFileAttributes(handheld) != INVALID_FILE_ATTRIBUTES; }
    // One file at the top and one in a subfolder, so a copy has to descend into folders to be
    // complete. SetUp has already made the main folder itself.
    void MakeMainTree()
    {
        CreateDirectory(CString(kMain) + L"\\CfgFiles", nullptr);
        Write(CString(kMain) + L"\\a.csv", "1,2,3\r\n");
        Write(CString(kMain) + L"\\CfgFiles\\s.cfg", "[Sensor]\r\n");
    }
    static CComboBox* Combo(CWnd* pDlg, int nID) { return static_cast<CComboBox*>(platform::test::Control(pDlg, nID)); }
    // Returns the entries in list order, or an empty vector when the control does not exist, since
    // the null test is part of the loop condition.
    static std::vector<CString> Items(CWnd* pDlg, int nID)
    {
        std::vector<CString> v;
        CComboBox* pCombo = Combo(pDlg, nID);
        for (int i = 0; pCombo && i < pCombo->GetCount(); ++i) {
            CString s;
            pCombo->GetLBText(i, s);
            v.push_back(s);
        }
        return v;
    }
    // The text of the next timed notice (it then ends by itself).
    void CatchNextNotice()
    {
        // The hook covers a single modal window, so this is called inside the dialog's script just
        // before the click that raises the notice. Set before RunDialog, it would compete with the
        // hook meant for the dialog itself.
        platform::test::OnNextModal([this](CWnd* pBox) { m_notices.push_back(platform::test::Text(pBox, 1051)); });
    }
    // Clicks a button and lets the posted operation run.
    static void ClickAndRun(CWnd* pDlg, int nID)
    {
        EXPECT_TRUE(platform::test::Click(pDlg, nID));
        // The click only queues the work; running the clock for 200 ms lets it be carried out
        // before the caller goes on.
        platform::test::Run(200);
    }
    // Runs the dialog with the script and, unless the script ends it itself, closes it with Close afterwards.
    INT_PTR RunDialog(const std::function<void(CWnd*)>& script, bool bClose = true)
    {
        // The hook must be in place before DoModal, which does not return until the dialog has
        // ended. With bClose left true the dialog ends through IDOK, so that is the usual result.
        platform::test::OnNextModal([script, bClose](CWnd* pDlg) {
            script(pDlg);
            if (bClose)
                platform::test::Click(pDlg, IDOK);
        });
        return m_dlg.DoModal();
    }

    fs::path m_root;
    CFileStoreSync m_sync;
    CAppSettings m_settings;
    // Declared after m_sync and m_settings, so it is destroyed before them; it holds a pointer to
    // m_sync.
    CDlgBackup m_dlg{nullptr};
    std::vector<CString> m_notices;
};

using Texts = std::vector<CString>;

TEST_F(DataBackupTest, Backup_CopiesTheMainTreeIntoTheFileStore)
{
    MakeMainTree();
    ASSERT_EQ(IDOK, RunDialog([&](CWnd* pDlg) {
                  platform::test::Run(50); // the first paint
                  EXPECT_TRUE(platform::test::GrabPngToFile(pDlg, CString(PicturePath("DlgBackup.png").c_str())));
                  EXPECT_EQ((Texts{L"ZidevOD"}), Items(pDlg, CDlgBackup::IDC_BACKUP_TO));
                  EXPECT_EQ((Texts{L"ZidevOD"}), Items(pDlg, CDlgBackup::IDC_RESTORE_FROM));
                  EXPECT_TRUE(platform::test::Click(pDlg, CDlgBackup::IDC_BACKUP));
                  // Busy until the posted operation runs: status and progress instead of Close, buttons greyed.
                  EXPECT_FALSE(platform::test::Control(pDlg, IDOK)->IsWindowVisible());
                  EXPECT_TRUE(platform::test::Control(pDlg, CDlgBackup::IDC_STATUS)->IsWindowVisible());
                  EXPECT_FALSE(platform::test::Control(pDlg, CDlgBackup::IDC_RESTORE)->IsWindowEnabled());
                  EXPECT_TRUE(platform::test::Control(pDlg, CDlgBackup::IDC_AUTO_BACKUP)->IsWindowEnabled());
                  EXPECT_EQ(L"Backing up file : ", platform::test::Text(pDlg, CDlgBackup::IDC_STATUS));
                  EXPECT_TRUE(platform::test::GrabPngToFile(pDlg, CString(PicturePath("DlgBackupBusy.png").c_str())));
                  platform::test::Run(200);
                  EXPECT_TRUE(platform::test::Control(pDlg, IDOK)->IsWindowVisible());
                  EXPECT_FALSE(platform::test::Control(pDlg, CDlgBackup::IDC_PROGRESS)->IsWindowVisible());
              }));
    // The test made neither the Morvane folder in the store nor CfgFiles below it, so the backup
    // has to create both.
    EXPECT_EQ("1,2,3\r\n", Read(CString(kStore) + L"\\a.csv"));
    EXPECT_EQ("[Sensor]\r\n", Read(CString(kStore) + L"\\CfgFiles\\s.cfg"));
    EXPECT_TRUE(platform::test::MessageBoxes().empty());
}

TEST_F(DataBackupTest, Backup_QuickSecondClickAndAClickWithinASecondAfterAreIgnored)
{
    MakeMainTree();
    const CString copy = CString(kStore) + L"\\a.csv";
    RunDialog([&](CWnd* pDlg) {
        EXPECT_TRUE(platform::test::Click(pDlg, CDlgBackup::IDC_BACKUP));
        platform::test::Click(pDlg, CDlgBackup::IDC_BACKUP); // greyed: a person could not tap it
        platform::test::Run(30);
        EXPECT_TRUE(Exists(copy));
        // Removing the copy turns the file into a probe: if it reappears, another backup has run.
        DeleteFile(copy);
        platform::test::Click(pDlg, CDlgBackup::IDC_BACKUP); // inside the guard
        // Only some 60 ms have passed on the virtual clock since the first click, well within the
        // guard's second.
        platform::test::Run(30);
        EXPECT_FALSE(Exists(copy));
        // Takes the clock past the guard's second, so the next click must be accepted again.
        platform::test::Run(1100);
        ClickAndRun(pDlg, CDlgBackup::IDC_BACKUP);
        EXPECT_TRUE(Exists(copy));
    });
}

TEST_F(DataBackupTest, Lists_CardsJoinTheFileStore_RefreshedAtTheFirstPaint)
{
    RunDialog([&](CWnd* pDlg) {
        EXPECT_EQ((Texts{L"ZidevOD"}), Items(pDlg, CDlgBackup::IDC_BACKUP_TO));
        fs::create_directories(m_root / "Storage Card"); // mounted after the dialog opened
        platform::test::Run(50);
        EXPECT_EQ((Texts{L"ZidevOD", L"Storage Card"}), Items(pDlg, CDlgBackup::IDC_BACKUP_TO));
        EXPECT_EQ((Texts{L"ZidevOD", L"Storage Card"}), Items(pDlg, CDlgBackup::IDC_RESTORE_FROM));
        // Adding the card must not move the selection away from the file store.
        EXPECT_EQ(0, Combo(pDlg, CDlgBackup::IDC_BACKUP_TO)->GetCurSel());
    });
    // Asked after the dialog has closed. The list shows a short name while LocationOf gives the
    // full folder; index 5 is beyond the two entries and gives an empty string instead of failing.
    EXPECT_EQ(L"\\ZidevOD File Store\\Morvane", CDlgBackup::LocationOf(m_dlg.m_cmbBackupTo, 0));
    EXPECT_TRUE(CDlgBackup::LocationOf(m_dlg.m_cmbBackupTo, 5).IsEmpty());
}

TEST_F(DataBackupTest, BackupAndRestore_ThroughACard)
{
    MakeMainTree();
    fs::create_directories(m_root / "Storage Card");
    RunDialog([&](CWnd* pDlg) {
        platform::test::Run(50);
        // Entry 0 is the file store and entry 1 the card. The pick comes after the first paint
        // because the lists are refreshed then.
        ASSERT_TRUE(platform::test::Pick(pDlg, CDlgBackup::IDC_BACKUP_TO, 1));
        ClickAndRun(pDlg, CDlgBackup::IDC_BACKUP);
    });
    EXPECT_EQ("1,2,3\r\n", Read(L"\\Storage Card\\Morvane\\a.csv"));
    // The backup goes to the chosen location only; the file store gets no copy.
    EXPECT_FALSE(Exists(CString(kStore) + L"\\a.csv"));

    // Lost main memory comes back from the card.
    fs::remove_all(platform::ToLinuxPath(kMain));
    RunDialog([&](CWnd* pDlg) {
        platform::test::Run(50);
        ASSERT_TRUE(platform::test::Pick(pDlg, CDlgBackup::IDC_RESTORE_FROM, 1));
        ClickAndRun(pDlg, CDlgBackup::IDC_RESTORE);
    });
    // The main folder was removed together with its contents, so the restore must rebuild the
    // folders as well as the files.
    EXPECT_EQ("[Sensor]\r\n", Read(CString(kMain) + L"\\CfgFiles\\s.cfg"));
}

TEST_F(DataBackupTest, Restore_FromACardWithoutItsFolder_ShowsNoFilesCopied)
{
    fs::create_directories(m_root / "Storage Card");
    RunDialog([&](CWnd* pDlg) {
        platform::test::Run(50);
        ASSERT_TRUE(platform::test::Pick(pDlg, CDlgBackup::IDC_RESTORE_FROM, 1));
        CatchNextNotice();
        ClickAndRun(pDlg, CDlgBackup::IDC_RESTORE);
    });
    // A missing source folder gives the same notice as a restore that skips every file, which the
    // next test shows.
    EXPECT_EQ((Texts{L"No files copied."}), m_notices);
}

TEST_F(DataBackupTest, Restore_ReplaceBoxDecidesOverExistingFiles)
{
    MakeMainTree();
    CreateDirectory(L"\\ZidevOD File Store\\Morvane", nullptr);
    Write(CString(kStore) + L"\\a.csv", "backup");
    RunDialog([&](CWnd* pDlg) {
        platform::test::Click(pDlg, CDlgBackup::IDC_REPLACE_ON_RESTORE); // ticked at first: now off
        CatchNextNotice();
        ClickAndRun(pDlg, CDlgBackup::IDC_RESTORE);
    });
    // The only file in the backup already exists in main memory, so with the box off it is skipped
    // and the count of copied files is zero.
    EXPECT_EQ("1,2,3\r\n", Read(CString(kMain) + L"\\a.csv"));
    EXPECT_EQ((Texts{L"No files copied."}), m_notices);

    RunDialog([&](CWnd* pDlg) { ClickAndRun(pDlg, CDlgBackup::IDC_RESTORE); }); // ticked again on opening
    // The unticked box of the first run was not remembered, so this restore overwrites the file.
    EXPECT_EQ("backup", Read(CString(kMain) + L"\\a.csv"));
}

TEST_F(DataBackupTest, Backup_NamesTheFilesThatCouldNotBeCopied)
{
    MakeMainTree();
    CreateDirectory(kStore, nullptr);
    CreateDirectory(CString(kStore) + L"\\a.csv", nullptr); // a folder where the copy of a.csv must go
    RunDialog([&](CWnd* pDlg) { ClickAndRun(pDlg, CDlgBackup::IDC_BACKUP); });
    // One file that cannot be copied does not stop the rest: the file in the subfolder still
    // arrives.
    EXPECT_EQ("[Sensor]\r\n", Read(CString(kStore) + L"\\CfgFiles\\s.cfg"));
    const auto boxes = platform::test::MessageBoxes();
    // The failed files are named in a message box, not in a notice that ends by itself.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(-1, boxes[0].text.Find(L"1 file(s) could not be copied:"));
    EXPECT_NE(-1, boxes[0].text.Find(L"a.csv"));
}

TEST_F(DataBackupTest, Backup_FolderThatCannotBeMade_ShowsTheCopyError)
{
    // a.csv is copied first; then sub\deep cannot be made below the file "sub" of the backup.
    Write(CString(kMain) + L"\\a.csv", "a");
    CreateDirectory(CString(kMain) + L"\\sub", nullptr);
    CreateDirectory(CString(kMain) + L"\\sub\\deep", nullptr);
    Write(CString(kMain) + L"\\sub\\deep\\b.csv", "b");
    CreateDirectory(kStore, nullptr);
    Write(CString(kStore) + L"\\sub", "a file in the way");
    RunDialog([&](CWnd* pDlg) {
        CatchNextNotice();
        ClickAndRun(pDlg, CDlgBackup::IDC_BACKUP);
    });
    // Unlike a single file that fails, a folder that cannot be made ends in this timed notice.
    EXPECT_EQ((Texts{L"Copy error,\ndestination full or write protected."}), m_notices);
}

TEST_F(DataBackupTest, Backup_TypedLocationOutsideTheListIsRefused)
{
    MakeMainTree();
    RunDialog([&](CWnd* pDlg) {
        ASSERT_TRUE(platform::test::Type(pDlg, CDlgBackup::IDC_BACKUP_TO, L"\\Elsewhere"));
        CatchNextNotice();
        ClickAndRun(pDlg, CDlgBackup::IDC_BACKUP);
        // The location is matched without regard to case, so this counts as the list entry
        // ZidevOD. The single notice expected below belongs to the first attempt.
        ASSERT_TRUE(platform::test::Type(pDlg, CDlgBackup::IDC_BACKUP_TO, L"zidevod"));
        ClickAndRun(pDlg, CDlgBackup::IDC_BACKUP);
    });
    EXPECT_EQ((Texts{L"Please choose a location\nfrom the list."}), m_notices);
    EXPECT_TRUE(Exists(CString(kStore) + L"\\a.csv"));
}

TEST_F(DataBackupTest, Sync_AsksWithTheCountAndDeletesOnlyOnYes)
{
    MakeMainTree();
    CreateDirectory(kStore, nullptr);
    // Names are compared without regard to case, so A.CSV pairs with a.csv in main memory. Of the
    // three files in the store only the other two are orphans, which gives the 2 in the question.
    Write(CString(kStore) + L"\\A.CSV", "kept: same name in another case");
    Write(CString(kStore) + L"\\old.csv", "orphan");
    Write(CString(kStore) + L"\\older.csv", "orphan");

    // The answer is queued before the dialog runs because the question appears while DoModal is
    // still active.
    platform::test::AnswerNextMessageBox(IDNO);
    RunDialog([&](CWnd* pDlg) { ClickAndRun(pDlg, CDlgBackup::IDC_SYNC); });
    auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Delete 2 backup file(s) that are no longer in main memory?", boxes[0].text);
    EXPECT_TRUE(Exists(CString(kStore) + L"\\old.csv"));

    platform::test::AnswerNextMessageBox(IDYES);
    RunDialog([&](CWnd* pDlg) { ClickAndRun(pDlg, CDlgBackup::IDC_SYNC); });
    EXPECT_FALSE(Exists(CString(kStore) + L"\\old.csv"));
    EXPECT_FALSE(Exists(CString(kStore) + L"\\older.csv"));
    EXPECT_TRUE(Exists(CString(kStore) + L"\\A.CSV"));
}

TEST_F(DataBackupTest, Sync_EmptyMainMemoryDeletesNothingAndSaysSo)
{
    // The main folder exists but holds no files. Taken literally every backup would be an orphan,
    // so sync treats this case as nothing to compare and leaves the last copies alone.
    CreateDirectory(kStore, nullptr);
    Write(CString(kStore) + L"\\a.csv", "the only copy");
    RunDialog([&](CWnd* pDlg) {
        CatchNextNotice();
        ClickAndRun(pDlg, CDlgBackup::IDC_SYNC);
    });
    EXPECT_TRUE(Exists(CString(kStore) + L"\\a.csv"));
    EXPECT_TRUE(platform::test::MessageBoxes().empty()); // no question
    EXPECT_EQ((Texts{L"No data files in main memory.\nNo backup file was deleted."}), m_notices);
}

TEST_F(DataBackupTest, Sync_WorksOnTheFileStoreWhateverTheListsShow)
{
    MakeMainTree();
    fs::create_directories(m_root / "Storage Card");
    CreateDirectory(L"\\Storage Card\\Morvane", nullptr);
    Write(L"\\Storage Card\\Morvane\\orphan.csv", "card");
    CreateDirectory(kStore, nullptr);
    Write(CString(kStore) + L"\\orphan.csv", "store");
    platform::test::AnswerNextMessageBox(IDYES);
    RunDialog([&](CWnd* pDlg) {
        platform::test::Run(50);
        // Both lists are set to the card to show that sync ignores them: the orphan in the store
        // goes, the one on the card stays.
        platform::test::Pick(pDlg, CDlgBackup::IDC_BACKUP_TO, 1);
        platform::test::Pick(pDlg, CDlgBackup::IDC_RESTORE_FROM, 1);
        ClickAndRun(pDlg, CDlgBackup::IDC_SYNC);
    });
    EXPECT_FALSE(Exists(CString(kStore) + L"\\orphan.csv"));
    EXPECT_TRUE(Exists(L"\\Storage Card\\Morvane\\orphan.csv"));
}

TEST_F(DataBackupTest, AutoBackup_CloseStoresTheBoxCancelLeavesTheSetting)
{
    RunDialog(
        [&](CWnd* pDlg) {
            EXPECT_EQ(BST_CHECKED,
                      static_cast<CButton*>(platform::test::Control(pDlg, CDlgBackup::IDC_AUTO_BACKUP))->GetCheck());
            platform::test::Click(pDlg, CDlgBackup::IDC_AUTO_BACKUP);
            // This ends the dialog, which is why RunDialog is called with false and does not click
            // Close afterwards.
            pDlg->SendMessage(WM_COMMAND, IDCANCEL); // Escape; the dialog has no Cancel button
        },
        false);
    // The click had unticked the box, yet the setting is still 1, because only closing with IDOK
    // writes it.
    EXPECT_EQ(1u, m_settings.AutoBackup);
    EXPECT_EQ(IDOK, RunDialog([&](CWnd* pDlg) { platform::test::Click(pDlg, CDlgBackup::IDC_AUTO_BACKUP); }));
    EXPECT_EQ(0u, m_settings.AutoBackup);
    // A new opening takes the box's state from the stored setting, now 0.
    RunDialog([&](CWnd* pDlg) {
        EXPECT_EQ(BST_UNCHECKED,
                  static_cast<CButton*>(platform::test::Control(pDlg, CDlgBackup::IDC_AUTO_BACKUP))->GetCheck());
    });
}

TEST_F(DataBackupTest, StatusViews_AreDetachedWhenTheDialogCloses)
{
    MakeMainTree();
    RunDialog([&](CWnd* pDlg) { ClickAndRun(pDlg, CDlgBackup::IDC_BACKUP); });
    // A later backup after a download must not write into the closed dialog's controls.
    Write(CString(kMain) + L"\\new.csv", "n");
    // The three are a.csv, CfgFiles\s.cfg and new.csv: the two files already copied through the
    // dialog are counted too.
    EXPECT_EQ(3, m_sync.BackupChangedFiles());
}

} // namespace
