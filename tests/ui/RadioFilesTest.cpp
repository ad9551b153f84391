// The radio network advanced page's radio settings files: what a queried module shows is saved to a .ini file in the
// configuration folder and loaded back into the page; no file before a query.

#include "RadioTestSupport.h"

#include <fstream>

#include "platform/FileSystem.h"

#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "ui/radio/DlgKAVEXAdvTab.h"
#include "ui/radio/DlgKAVEXsettings.h"

using namespace radio_test;

namespace {

// Takes radio settings out to a file and back through the advanced page's file menu, then compares
// the page's text and the working record with the expected values. QueriedModule() gives the
// current record a detected module with known settings, and OnAdvPage() opens the page with
// m_working and runs a script in it. The menu choice and the file dialog's script are queued
// before the click on the file button, because that one click leads through both. The tests that
// need a bad file write it into P::RadioFileFolder() themselves.
class RadioFilesTest : public RadioDialogTest {
protected:
    using P = CDlgKAVEXAdvTab;
    void SetUp() override
    {
        RadioDialogTest::SetUp();
        QueriedModule();
    }
    // Separate from SetUp() because the picture test calls it again after Prepare() for each
    // screen. The m_nQueryState of 1 is what lets the page save: the last test sets it to 0 and is
    // refused.
    void QueriedModule()
    {
        CRadioNetworkRecord& r = Cur();
        r.xBeeCapable = 1;
        r.xBeeModuleDetected = 1;
        r.xBeeEnabled = 1;
        r.ModuleType = 3;
        r.NetworkID = 0x1234;
        r.PreambleID = 3;
        r.RetryNum = 2;
        r.PowerLevel = 2;
        r.m_nQueryState = 1;
        L().m_bAccessCodeAccepted = 1;
    }
    void OnAdvPage(const std::function<void(P*)>& script)
    {
        OnHostPage(L(), m_working, 2, &CDlgKAVEXsettings::m_pAdvPage, script);
    }
    // Kept in the fixture so that the values a page leaves in it can be checked after the page has
    // closed.
    CLoggerRecord m_working;
};

TEST_F(RadioFilesTest, SavedThenLoaded_ThePageShowsTheSavedValues)
{
    OnAdvPage([&](P* p) {
        // The network id is shown in hexadecimal without leading zeros: 0x1234 reads 1234, and the
        // 0x0042 set further down reads 42.
        ASSERT_EQ(Text(p, P::IDC_NET_ID), CString(L"1234"));
        platform::test::OnNextModal([](CWnd* d) {
            // Typed without an extension; the page saves it as site1.ini.
            Type(d, CFileSaveDlg::IDC_NAME, L"site1");
            Click(d, IDOK);
        });
        platform::test::ClearMessageBoxes();
        platform::test::AnswerNextMenu(P::ID_SAVE_TO_FILE);
        ASSERT_TRUE(Click(p, P::IDC_FILE));
        ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(platform::test::MessageBoxes()[0].text, CString(L"File saved."));
    });
    const CString path = P::RadioFileFolder() + L"site1.ini";
    ASSERT_NE(GetFileAttributes(path), INVALID_FILE_ATTRIBUTES) << path.ToUtf8();

    // Other values than the saved ones, so that the 1234 on the page and the 3 in the working
    // record can come only from the file.
    Cur().NetworkID = 0x0042;
    Cur().PreambleID = 1;
    OnAdvPage([&](P* p) {
        ASSERT_EQ(Text(p, P::IDC_NET_ID), CString(L"42"));
        platform::test::OnNextModal([](CWnd* d) {
            platform::test::Pick(d, CFileBrowseDlg::IDC_FILE_LIST, L"site1.ini");
            Click(d, IDOK);
        });
        platform::test::ClearMessageBoxes();
        platform::test::AnswerNextMenu(P::ID_LOAD_FROM_FILE);
        ASSERT_TRUE(Click(p, P::IDC_FILE));
        ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(platform::test::MessageBoxes()[0].text, CString(L"File read successfully"));
        EXPECT_EQ(Text(p, P::IDC_NET_ID), CString(L"1234"));
    });
    EXPECT_EQ(m_working.m_Radio.NetworkID, 0x1234);
    EXPECT_EQ(m_working.m_Radio.PreambleID, 3);
}

// A hand-edited file with a value out of its range (PowerLevel 9 on a module of levels 0 to 4) is refused naming the
// key: the page and the working settings keep their values.
TEST_F(RadioFilesTest, ValueOutOfRange_RefusedNamingTheKey_PageKeepsItsValues)
{
    CFile f;
    ASSERT_TRUE(f.Open(P::RadioFileFolder() + L"edited.ini", CFile::modeCreate | CFile::modeWrite));
    // ModuleType matches the queried module's 3, which leaves PowerLevel as the reason for the
    // refusal. The NetworkID stands before the bad key and draws no message, yet it must not be
    // taken over either: one bad value rejects the whole file.
    const std::string text = "[RADIO_MODULE]\r\nModuleType=3\r\n\r\n[RADIO_SETTINGS]\r\nNetworkID=66\r\n"
                             "PowerLevel=9\r\n\r\n";
    f.Write(text.data(), (UINT)text.size());
    // Closed before the page opens, so the whole text is in the file when it is read.
    f.Close();
    OnAdvPage([&](P* p) {
        platform::test::OnNextModal([](CWnd* d) {
            platform::test::Pick(d, CFileBrowseDlg::IDC_FILE_LIST, L"edited.ini");
            Click(d, IDOK);
        });
        platform::test::ClearMessageBoxes();
        platform::test::AnswerNextMenu(P::ID_LOAD_FROM_FILE);
        ASSERT_TRUE(Click(p, P::IDC_FILE));
        std::vector<CString> texts;
        for (const auto& b : platform::test::MessageBoxes())
            texts.push_back(b.text);
        // Two boxes in this order: first the key with its value and range, then the general
        // failure.
        EXPECT_EQ(texts, (std::vector<CString>{L"PowerLevel=9 is out of range (0 - 4).", L"File read error"}));
        EXPECT_EQ(Text(p, P::IDC_NET_ID), CString(L"1234"));
    });
    EXPECT_EQ(m_working.m_Radio.NetworkID, 0x1234);
    EXPECT_EQ(m_working.m_Radio.PowerLevel, 2);
}

// The refusal as the window backend shows it, over the page, on both screens.
TEST_F(RadioFilesTest, Pictures_OutOfRangeMessageOnBothScreens)
{
    CFile f;
    ASSERT_TRUE(f.Open(P::RadioFileFolder() + L"edited.ini", CFile::modeCreate | CFile::modeWrite));
    const std::string text = "[RADIO_MODULE]\r\nModuleType=3\r\n\r\n[RADIO_SETTINGS]\r\nPowerLevel=9\r\n\r\n";
    f.Write(text.data(), (UINT)text.size());
    f.Close();
    DestroyMain();
    OnBothScreens([&](bool small) {
        Prepare();
        QueriedModule();
        OnAdvPage([&](P* p) {
            platform::test::OnNextModal([](CWnd* d) {
                platform::test::Pick(d, CFileBrowseDlg::IDC_FILE_LIST, L"edited.ini");
                Click(d, IDOK);
            });
            platform::test::ClearMessageBoxes();
            // A real box has a position and a picture to check, but it also waits for an answer.
            // Two answers are therefore queued, one for the range message and one for "File read
            // error".
            platform::test::UseRealMessageBoxes();
            platform::test::AnswerNextMessageBox(IDOK);
            platform::test::AnswerNextMessageBox(IDOK);
            platform::test::AnswerNextMenu(P::ID_LOAD_FROM_FILE);
            ASSERT_TRUE(Click(p, P::IDC_FILE));
            // Switched back ahead of the ASSERT_EQ below, which leaves the lambda when it fails.
            platform::test::UseRealMessageBoxes(false);
            const std::vector<platform::test::ShownMessageBox> boxes = platform::test::MessageBoxes();
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].text, CString(L"PowerLevel=9 is out of range (0 - 4)."));
            const CRect box(boxes[0].rect);
            const CRect area(platform::GetWorkArea());
            // All four edges are compared: a box as large as the work area passes, one that sticks
            // out on any side does not.
            EXPECT_TRUE(box.left >= area.left && box.top >= area.top && box.right <= area.right &&
                        box.bottom <= area.bottom);
            // Written to the current directory under a name for each screen, so the second round
            // does not overwrite the first.
            std::ofstream(small ? "radio_range_box_small.png" : "radio_range_box_tall.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(boxes[0].screenPng.data()),
                       (std::streamsize)boxes[0].screenPng.size());
        });
    });
}

TEST_F(RadioFilesTest, NoQueryYet_NoFileSaved)
{
    // Replaces the 1 from SetUp(); the rest of the record still describes a detected module, so
    // only the missing query can stop the save.
    Cur().m_nQueryState = 0;
    OnAdvPage([&](P* p) {
        CatchNotice();
        platform::test::AnswerNextMenu(P::ID_SAVE_TO_FILE);
        Click(p, P::IDC_FILE);
    });
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Run Query first."}));
    // Nothing is left waiting, so the notice did come up. No script is set for the save dialog,
    // because the refusal comes before a file name is asked for.
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
}

} // namespace
