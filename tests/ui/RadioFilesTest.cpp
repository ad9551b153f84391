// The radio network advanced page's radio settings files: what a queried module shows is saved to a .ini file in the
// configuration folder and loaded back into the page; no file before a query.

#include "RadioTestSupport.h"

#include "platform/FileSystem.h"

#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "ui/radio/DlgKAVEXAdvTab.h"
#include "ui/radio/DlgKAVEXsettings.h"

using namespace radio_test;

namespace {

class RadioFilesTest : public RadioDialogTest {
protected:
    using P = CDlgKAVEXAdvTab;
    void SetUp() override
    {
        RadioDialogTest::SetUp();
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
    CLoggerRecord m_working;
};

TEST_F(RadioFilesTest, SavedThenLoaded_ThePageShowsTheSavedValues)
{
    OnAdvPage([&](P* p) {
        ASSERT_EQ(Text(p, P::IDC_NET_ID), CString(L"1234"));
        platform::test::OnNextModal([](CWnd* d) {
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

TEST_F(RadioFilesTest, NoQueryYet_NoFileSaved)
{
    Cur().m_nQueryState = 0;
    OnAdvPage([&](P* p) {
        CatchNotice();
        platform::test::AnswerNextMenu(P::ID_SAVE_TO_FILE);
        Click(p, P::IDC_FILE);
    });
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Run Query first."}));
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
}

} // namespace
