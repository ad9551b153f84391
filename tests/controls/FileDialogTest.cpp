// The "Load Config" and "Save Config" dialogs on a temporary device root: the folder listing, the chosen name, the
// refused names, and a picture of each dialog in the build folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "platform/Controls.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

namespace {

namespace fs = std::filesystem;

// The tests run the browse and save dialogs on a temporary device root. Each one sets the dialog's
// public members, registers a script for the next modal window and calls DoModal, then reads the
// outcome from the members once it returns. The browse dialog hides the extension in its list and
// puts it back on the result, while the save dialog hands back the typed name as it is. What the
// list shows has to be captured inside the script, while the window still exists.
const wchar_t kCfgFolder[] = L"\\My Documents\\Morvane\\CfgFiles\\";

// Pictures go beside the test program (the build folder).
std::string PicturePath(const char* name)
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link to the running program cannot be read, the picture goes to the current
    // directory.
    return ((ec ? fs::current_path() : exe.parent_path()) / name).string();
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name give each test its own directory, even when several test
        // programs run at once.
        m_root = fs::temp_directory_path() / ("app_filedlg_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        platform::SetDeviceRootForTest(m_root.string());
        CreateDirectory(L"\\My Documents\\Morvane", nullptr);
        CreateDirectory(L"\\My Documents\\Morvane\\CfgFiles", nullptr);
        platform::test::Install();
        platform::test::UseVirtualClock();
        // Shell calls are recorded globally, so the log is emptied to let a test see only its own.
        platform::ClearShellCalls();
    }
    void TearDown() override
    {
        platform::test::Uninstall();
        platform::SetDeviceRootForTest(std::string());
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    // Creates a file of one byte. The folder must exist already, because the stream does not make
    // it.
    static void Touch(const CString& handheld)
    {
        std::ofstream out(platform::ToLinuxPath(handheld), std::ios::binary);
        out << "x";
    }
    static std::vector<CString> ListEntries(CWnd* pDlg)
    {
        std::vector<CString> v;
        CListBox* pList = static_cast<CListBox*>(platform::test::Control(pDlg, CFileBrowseDlg::IDC_FILE_LIST));
        // A missing list also gives an empty result, so it cannot be told apart here from a list
        // without entries.
        if (!pList)
            return v;
        for (int i = 0; i < pList->GetCount(); ++i) {
            CString s;
            pList->GetText(i, s);
            v.push_back(s);
        }
        return v;
    }
    static int ListSel(CWnd* pDlg)
    {
        CListBox* pList = static_cast<CListBox*>(platform::test::Control(pDlg, CFileBrowseDlg::IDC_FILE_LIST));
        // -2 stands for a missing control, because GetCurSel itself uses -1 for no selection.
        return pList ? pList->GetCurSel() : -2;
    }

    fs::path m_root;
};

using Texts = std::vector<CString>;

TEST_F(FileDialogTest, Browse_ListsTheFolderFilesWithoutExtensionAndLoadsTheFirst)
{
    // Created in reverse order, so the expected a, b shows that the list is sorted.
    Touch(CString(kCfgFolder) + L"b.cfg");
    Touch(CString(kCfgFolder) + L"a.cfg");
    Touch(CString(kCfgFolder) + L"notes.txt");
    CreateDirectory(CString(kCfgFolder) + L"old.cfg", nullptr); // a folder cannot be loaded

    CFileBrowseDlg dlg(nullptr);
    dlg.m_strFolder = kCfgFolder;
    Texts shown;
    int sel = -2;
    platform::test::OnNextModal([&](CWnd* pDlg) {
        shown = ListEntries(pDlg);
        sel = ListSel(pDlg);
        EXPECT_TRUE(platform::test::GrabPngToFile(pDlg, CString(PicturePath("FileBrowseDlg.png").c_str())));
        platform::test::Click(pDlg, IDOK);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    // No pattern was set, yet notes.txt is left out: the default shows configuration files only.
    EXPECT_EQ((Texts{L"a", L"b"}), shown);
    EXPECT_EQ(0, sel);
    // The result is the bare file name with its extension, without the folder.
    EXPECT_EQ(L"a.cfg", dlg.m_strFile);
    EXPECT_EQ(0, dlg.m_nSel);
}

TEST_F(FileDialogTest, Browse_PatternListsOnlyItsFilesAndTheChosenOneGetsTheExtension)
{
    Touch(L"\\My Documents\\Morvane\\remote.ini");
    Touch(L"\\My Documents\\Morvane\\site2.INI");
    Touch(L"\\My Documents\\Morvane\\data.csv");

    CFileBrowseDlg dlg(nullptr);
    dlg.m_strFolder = L"\\My Documents\\Morvane\\";
    dlg.m_strPattern = L"*.ini";
    dlg.m_strExt = L"ini";
    Texts shown;
    platform::test::OnNextModal([&](CWnd* pDlg) {
        shown = ListEntries(pDlg);
        platform::test::Pick(pDlg, CFileBrowseDlg::IDC_FILE_LIST, 1);
        platform::test::Click(pDlg, IDOK);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ((Texts{L"remote", L"site2"}), shown);
    // The file on disk is site2.INI. It matches the pattern regardless of case, but the result is
    // the listed name plus m_strExt, hence the lower-case ending.
    EXPECT_EQ(L"site2.ini", dlg.m_strFile);
}

TEST_F(FileDialogTest, Browse_EmptyFolderEndsWithOkAndNoName_EvenAfterAnEarlierChoice)
{
    CFileBrowseDlg dlg(nullptr);
    dlg.m_strFolder = kCfgFolder;
    dlg.m_strFile = L"earlier.cfg"; // what an earlier run of the member dialog left
    // The placeholder shows that the script ran: only a real, empty listing can clear it.
    Texts shown{L"?"};
    platform::test::OnNextModal([&](CWnd* pDlg) {
        shown = ListEntries(pDlg);
        platform::test::Click(pDlg, IDOK);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(-1, dlg.m_nSel);
    // The name from the earlier run must be cleared, or the caller would take it for a new choice,
    // since the dialog ends with IDOK here too.
    EXPECT_TRUE(dlg.m_strFile.IsEmpty());
}

TEST_F(FileDialogTest, Browse_CancelEndsWithCancel)
{
    Touch(CString(kCfgFolder) + L"a.cfg");
    CFileBrowseDlg dlg(nullptr);
    dlg.m_strFolder = kCfgFolder;
    platform::test::OnNextModal([](CWnd* pDlg) { platform::test::Click(pDlg, IDCANCEL); });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // The name stays empty on Cancel even though the folder holds a file that could be chosen.
    EXPECT_TRUE(dlg.m_strFile.IsEmpty());
}

TEST_F(FileDialogTest, Save_RefusesEmptyAndUnsafeNamesThenAcceptsAPlainOne)
{
    // Covers the empty name, path separators and dots, wildcards, a control character, a drive
    // colon, and pipe and angle brackets. The literal with \x01 is split because a hex escape
    // takes in as many digits as follow: \x01b would be the single character 0x1B.
    const wchar_t* refused[] = {L"",
                                L"..\\x",
                                L"a\\b",
                                L"a/b",
                                L"..",
                                L"*.cfg",
                                L"what?",
                                L"a\x01"
                                L"b",
                                L"c:x",
                                L"a|b",
                                L"<x>"};
    CFileSaveDlg dlg(nullptr);
    bool stayedOpen = true;
    platform::test::OnNextModal([&](CWnd* pDlg) {
        for (const wchar_t* name : refused) {
            pDlg->SetDlgItemText(CFileSaveDlg::IDC_NAME, name); // control characters cannot be typed
            platform::test::Click(pDlg, IDOK);
            // Gathers the checks into one flag: after each refusal the dialog itself must be the
            // active modal window again.
            stayedOpen = stayedOpen && platform::test::ActiveModal() == pDlg;
        }
        // Spaces, digits, an underscore and a hyphen are accepted.
        platform::test::Type(pDlg, CFileSaveDlg::IDC_NAME, L"Site 12_b-3");
        EXPECT_TRUE(platform::test::GrabPngToFile(pDlg, CString(PicturePath("FileSaveDlg.png").c_str())));
        platform::test::Click(pDlg, IDOK);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(L"Site 12_b-3", dlg.m_strName);
    const auto boxes = platform::test::MessageBoxes();
    // One box for each of the 11 refused names, and none for the accepted one.
    ASSERT_EQ(sizeof(refused) / sizeof(refused[0]), boxes.size());
    for (const auto& box : boxes) {
        EXPECT_EQ(L"Invalid Filename", box.text);
        // The low four bits of the type hold the button set; masking them ignores icon and other
        // flags.
        EXPECT_EQ(static_cast<UINT>(MB_OK), box.type & 0x0Fu);
    }
}

TEST_F(FileDialogTest, Save_TellsTheShellOnOpenAndOnEitherEnd)
{
    CFileSaveDlg dlg(nullptr);
    dlg.m_strName = L"stale";
    platform::test::OnNextModal([&](CWnd* pDlg) { platform::test::Click(pDlg, IDCANCEL); });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    std::vector<DWORD_PTR> modes;
    for (const auto& call : platform::GetShellCalls()) {
        // The size test comes before the arguments are read, so shorter calls are passed over.
        if (call.name == L"Ordinal" && call.args.size() >= 3 && call.args[0] == 21)
            modes.push_back(call.args[2]);
    }
    // Opening sends 0 and ending sends 2, in that order. This run ends with Cancel.
    EXPECT_EQ((std::vector<DWORD_PTR>{0, 2}), modes);
}

} // namespace
