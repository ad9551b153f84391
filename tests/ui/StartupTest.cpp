// The start-up rules: which resource set a screen height takes, portrait and landscape, one instance, the data root on
// a writable storage card the program runs from, the folder settings' defaults, and the card list's limit of ten.

#include "ShellTestSupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "persist/DataFile.h"
#include "platform/File.h"

using namespace shell_test;

namespace {

class StartupTest : public ShellTest {
protected:
    void MakeCard(const std::string& name) { std::filesystem::create_directories(m_root + "/" + name); }
};

TEST_F(StartupTest, ResourceLibrary_ByFullScreenHeight)
{
    // The full-screen height is the screen's less its two bars (26 px each on a 240-wide screen, 52 on 480).
    struct Case {
        int cx, cy, fullHeight;
        bool library;
    } cases[] = {{240, 321, 269, false}, {240, 322, 270, true},  {480, 818, 714, true},
                 {480, 819, 715, false}, {240, 320, 268, false}, {480, 640, 536, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cy);
        platform::SetScreenSize(c.cx, c.cy);
        CMainApp app;
        ASSERT_TRUE(app.PrepareStart());
        EXPECT_EQ(app.m_nFullScreenHeight, c.fullHeight);
        EXPECT_EQ(app.m_hResourceLib != nullptr, c.library);
        EXPECT_EQ(AfxGetResourceHandle() == app.m_hResourceLib, c.library);
        if (app.m_hResourceLib) {
            AfxSetResourceHandle(AfxGetInstanceHandle());
            FreeLibrary(app.m_hResourceLib);
            app.m_hResourceLib = nullptr;
        }
    }
}

TEST_F(StartupTest, SquareScreen_AcceptedAsPortrait_LandscapeRefused)
{
    platform::SetScreenSize(240, 292); // full screen 240 x 240
    {
        CMainApp app;
        EXPECT_TRUE(app.PrepareStart());
        EXPECT_EQ(app.m_nFullScreenWidth, app.m_nFullScreenHeight);
    }
    platform::SetScreenSize(320, 292); // full screen 320 x 240
    platform::test::ClearMessageBoxes();
    CMainApp app;
    EXPECT_FALSE(app.PrepareStart());
    auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              CString(L"Lanscape screen mode detected. Please change to portrait mode and start again."));
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, (UINT)MB_ICONERROR);
}

TEST_F(StartupTest, SecondInstance_RefusedWithTheSystemsText)
{
    CMainApp first;
    ASSERT_TRUE(first.PrepareStart());
    platform::test::ClearMessageBoxes();
    CMainApp second;
    EXPECT_FALSE(second.PrepareStart());
    auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              CString(L"One instance of ZI Veroza Ravi is already running.\nMultiple instances are not allowed."));
}

TEST_F(StartupTest, StorageCard_DataRootMovesWhenRunFromAWritableCard)
{
    MakeCard("Storage Card");
    setenv("MORVANE_PROGRAM_FOLDER", "\\Storage Card\\Morvane", 1);
    CMainApp app;
    ASSERT_TRUE(app.PrepareStart());
    unsetenv("MORVANE_PROGRAM_FOLDER");
    EXPECT_EQ(app.m_strCardName, CString(L"Storage Card"));
    EXPECT_EQ(app.m_strDataRoot, CString(L"\\Storage Card\\My Documents\\Morvane"));
    EXPECT_EQ(app.m_strDataRootSlash, CString(L"\\Storage Card\\My Documents\\Morvane\\"));
    EXPECT_EQ(app.m_strLocation, CString(L"Storage Card"));
    EXPECT_EQ(app.m_strCfgFolder, CString(L"\\My Documents\\Morvane\\CfgFiles"));
    EXPECT_EQ(app.m_strCacheFolder, CString(L"\\My Documents\\Morvane\\cacheFiles"));
    EXPECT_EQ(app.m_settings.DataFileFolder, CString(L"\\My Documents\\Morvane"));
    EXPECT_FALSE(std::filesystem::exists(m_root + "/Storage Card/TestWrite.txt"));
    // Only the last component is created: the card's "My Documents" does not exist, so neither does the data root.
    EXPECT_EQ(GetFileAttributes(L"\\My Documents\\Morvane\\CfgFiles") & FILE_ATTRIBUTE_DIRECTORY,
              (DWORD)FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(StartupTest, StorageCard_NotUsedWhenTheProgramRunsFromMainMemory)
{
    MakeCard("Storage Card");
    CMainApp app;
    ASSERT_TRUE(app.PrepareStart());
    EXPECT_EQ(app.m_strDataRoot, CString(L"\\My Documents\\Morvane"));
    EXPECT_EQ(app.m_strLocation, CString(L"Main Memory"));
}

TEST_F(StartupTest, FolderSettings_EmptyGetDefaults_NonEmptyStay)
{
    {
        CMainApp app;
        ASSERT_TRUE(app.PrepareStart());
        EXPECT_EQ(app.m_settings.DataFileFolder, CString(L"\\My Documents\\Morvane"));
        EXPECT_EQ(app.m_settings.backupFileFolder, CString(L"\\ZidevOD File Store\\Morvane"));
        app.m_settings.DataFileFolder = L"\\My Documents\\Field";
        ASSERT_EQ(app.m_settings.Save(), ERROR_SUCCESS);
    }
    CMainApp app;
    ASSERT_TRUE(app.PrepareStart());
    EXPECT_EQ(app.m_settings.DataFileFolder, CString(L"\\My Documents\\Field"));
}

// A file-size limit that a data file reaches: once the program has started, the write fails with the system's reason
// (which the download then names) and the program goes on, where the limit's signal would have killed it.
TEST_F(StartupTest, FileSizeLimit_FailsTheWriteInsteadOfEndingTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto startAndWritePastTheLimit = [&] {
        signal(SIGXFSZ, SIG_DFL); // as a fresh process has it (another test of this run may have set it aside)
        if (!m_app->PrepareStart())
            _exit(3);
        const rlimit limit = {100, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(4);
        CDataFile file;
        if (!file.OpenForWrite(L"\\My Documents\\limit.csv"))
            _exit(5);
        file.WriteString(CString(L'x', 300), TRUE);
        const bool refused = !file.Close() && file.GetWriteError();
        const bool named = file.GetErrorText() == CString(std::strerror(EFBIG));
        _exit(refused && named ? 0 : 6);
    };
    EXPECT_EXIT(startAndWritePastTheLimit(), testing::ExitedWithCode(0), "");
}

TEST_F(StartupTest, EnumStorageCards_ElevenCardsReportTen)
{
    for (int i = 0; i < 11; ++i)
        MakeCard(i == 0 ? "Storage Card" : "Storage Card" + std::to_string(i + 1));
    CDeviceInfo info;
    EXPECT_TRUE(info.EnumStorageCards());
    EXPECT_EQ(info.m_nCardCount, 10);
    EXPECT_EQ(info.m_arrCardNames.GetSize(), 10);
    std::filesystem::remove_all(m_root + "/Storage Card");
    for (int i = 1; i < 11; ++i)
        std::filesystem::remove_all(m_root + "/Storage Card" + std::to_string(i + 1));
    EXPECT_FALSE(info.EnumStorageCards());
    EXPECT_EQ(info.m_nCardCount, 0);
}

} // namespace

namespace {

// From the application's start-up to the main window painted, on this machine's real time (printed, not asserted).
TEST_F(StartupTest, StartToMainWindowShown_Measured)
{
    m_app.reset();
    const auto t0 = std::chrono::steady_clock::now();
    m_app = std::make_unique<CMainApp>();
    ASSERT_TRUE(m_app->PrepareStart());
    m_main = std::make_unique<CDlgMain>(nullptr);
    m_main->Logger().m_bWorkerRunning = TRUE;
    m_app->m_pMainWnd = m_main.get();
    ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
    m_main->ShowWindow(SW_SHOW);
    m_main->UpdateWindow();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("[ measure  ] start to the main window shown: %.0f ms\n", ms);
}

} // namespace
