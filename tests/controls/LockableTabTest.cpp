// The lockable tab control: which page shows, a refused (disabled) tab with its 3-second notice and the selection
// kept, the previous-selection index the pages read, selection by the program, and flags kept parallel to the tabs.

#include "ControlsTestSupport.h"

#include "controls/LockableTabCtrl.h"

using namespace controls_test;

namespace {

const int kModule = 2;
// The template creates a plain SysTabControl32; SetUp attaches m_tab to it by its id, 1001, which
// kTabId repeats.
const char kScript[] = R"(
9201 DIALOG 0, 0, 120, 150
STYLE WS_POPUP | WS_CAPTION
CAPTION "Tabs"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "", 1001, "SysTabControl32", TCS_BOTTOM, 0, 0, 120, 150
END
)";

// A page that counts what the tab control sends it.
class CCountingPage : public CWnd {
public:
    int m_nSelectedNotices = 0; ///< WM_COMMAND with notification code 24
    int m_nFocusGained = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The notice carries the page's own handle in lParam, so a command from some other window
        // with the same code is not counted.
        if (message == WM_COMMAND && HIWORD(wParam) == CLockableTabCtrl::kPageSelectedCode && (HWND)lParam == m_hWnd)
            ++m_nSelectedNotices;
        if (message == WM_SETFOCUS)
            ++m_nFocusGained;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Each test starts with three enabled tabs, Status, Monitor and Exit, at indexes 0 to 2 with tab 0
// current. The pages are children of the tab control and count what reaches them, so a test can
// tell a page that was merely shown from one that was also notified or focused.
class LockableTabTest : public ControlsTest {
protected:
    enum { kPages = 3, kTabId = 1001 };

    void SetUp() override
    {
        ControlsTest::SetUp();
        InstallTestResources(kModule, kScript);
        ASSERT_TRUE(CreateFromTestModule(m_host, kModule, 9201));
        // The dialog must exist already, since the tab control is looked up among its children.
        ASSERT_TRUE(m_tab.SubclassDlgItem(kTabId, &m_host));
        const LPCTSTR captions[kPages] = {_T("Status"), _T("Monitor"), _T("Exit")};
        for (int i = 0; i < kPages; ++i) {
            // Every page is created visible, so the hiding of pages 1 and 2 is the work of AddTab.
            ASSERT_TRUE(m_pages[i].Create(nullptr, captions[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                          CRect(0, 0, 100, 100), &m_tab, 2000 + i));
            EXPECT_EQ(i, m_tab.AddTab(&m_pages[i], captions[i], 0));
        }
        platform::test::Run(0);
    }
    void TearDown() override
    {
        // Destroying the host also destroys the windows of the tab control and its pages; their
        // C++ objects are fixture members and live on until the test object goes.
        m_host.DestroyWindow();
        ControlsTest::TearDown();
    }
    bool Visible(int i) { return m_pages[i].IsWindowVisible() != FALSE; }
    bool Focused(int i)
    {
        // GetFocus may give null, and the handles are compared so that it does not matter which
        // object stands for the window.
        CWnd* pFocus = CWnd::GetFocus();
        return pFocus && pFocus->m_hWnd == m_pages[i].m_hWnd;
    }

    CDialog m_host;
    CLockableTabCtrl m_tab;
    CCountingPage m_pages[kPages];
};

TEST_F(LockableTabTest, AddTab_FirstPageShownAndPlaced_LaterPagesHidden)
{
    EXPECT_TRUE(Visible(0));
    EXPECT_FALSE(Visible(1));
    EXPECT_FALSE(Visible(2));
    CRect rc;
    // Page 1 is hidden but must be in place already. Its screen rectangle, turned into tab
    // coordinates, starts at (4, 2) and keeps the width of 100 it was created with.
    m_pages[1].GetWindowRect(&rc);
    m_tab.ScreenToClient(&rc);
    EXPECT_EQ(4, rc.left);
    EXPECT_EQ(2, rc.top);
    EXPECT_EQ(100, rc.Width());
    for (int i = 0; i < kPages; ++i)
        EXPECT_TRUE(m_tab.IsTabEnabled(i));
}

TEST_F(LockableTabTest, UserSelectsEnabledTab_PageShownFocusedAndNotified_PrevSelIsTabLeft)
{
    ASSERT_TRUE(platform::test::PickTab(&m_host, kTabId, 1));
    EXPECT_EQ(1, m_tab.GetCurSel());
    EXPECT_EQ(0, m_tab.m_nPrevSel);
    EXPECT_FALSE(Visible(0));
    EXPECT_TRUE(Visible(1));
    EXPECT_TRUE(Focused(1));
    EXPECT_EQ(1, m_pages[1].m_nSelectedNotices);
    EXPECT_EQ(0, m_pages[0].m_nSelectedNotices);
}

TEST_F(LockableTabTest, UserSelectsDisabledTab_Refused_3sNotice_PreviousSelectionKept)
{
    ASSERT_TRUE(platform::test::PickTab(&m_host, kTabId, 1));
    // Picking tab 1 has already sent that page a notice, so the later check compares with this
    // count and not with zero.
    const int noticesBefore = m_pages[1].m_nSelectedNotices;
    m_tab.EnableTab(2, FALSE);

    CString shown;
    // Registered before the pick, because PickTab comes back only when the notice box has closed.
    // The text is copied out while the box still exists.
    platform::test::OnNextModal([&shown](CWnd* pDlg) { shown = platform::test::Text(pDlg, 1051); });
    const DWORD t0 = GetTickCount();
    platform::test::PickTab(&m_host, kTabId, 2);
    const DWORD elapsed = GetTickCount() - t0;

    EXPECT_EQ(CString(CLockableTabCtrl::kRefusalText), shown);
    // Sixteen checks of 200 ms make 3200; the fifteenth falls on 3000 exactly and does not end the
    // notice yet.
    EXPECT_EQ(elapsed, 3200u) << "the notice's 3 s, ended by its first 200 ms check after them";
    EXPECT_EQ(1, m_tab.GetCurSel());
    EXPECT_TRUE(Visible(1));
    EXPECT_FALSE(Visible(2));
    EXPECT_TRUE(Focused(1));
    EXPECT_EQ(0, m_pages[2].m_nSelectedNotices);
    EXPECT_EQ(0, m_pages[2].m_nFocusGained);
    EXPECT_EQ(noticesBefore, m_pages[1].m_nSelectedNotices);
    // Nothing is left waiting, so the box really opened and used up the script registered above.
    EXPECT_EQ(0u, platform::test::PendingModalScripts());
}

TEST_F(LockableTabTest, SelectTab_ByProgram_NoNoticeToPage_RefusesDisabledAndOutOfRange)
{
    m_tab.EnableTab(1, FALSE);
    const DWORD t0 = GetTickCount();
    EXPECT_FALSE(m_tab.SelectTab(1)); // disabled: no notice box either
    // No time at all may pass: a refusal notice would have held the call for its three seconds.
    EXPECT_EQ(GetTickCount() - t0, 0u);
    // kPages is 3, one past the last index.
    EXPECT_FALSE(m_tab.SelectTab(kPages));
    EXPECT_EQ(0, m_tab.GetCurSel());

    EXPECT_TRUE(m_tab.SelectTab(2));
    EXPECT_EQ(2, m_tab.GetCurSel());
    EXPECT_EQ(0, m_tab.m_nPrevSel);
    EXPECT_TRUE(Visible(2));
    EXPECT_FALSE(Visible(0));
    EXPECT_TRUE(Focused(2));
    // Selection by the program moves the page and the focus as a user's pick does, but sends no
    // notice.
    EXPECT_EQ(0, m_pages[2].m_nSelectedNotices);

    // The current tab again: only the focus moves back to its page.
    platform::test::Focus(&m_host, kTabId);
    EXPECT_TRUE(m_tab.SelectTab(2));
    EXPECT_TRUE(Focused(2));
    // Still 0: selecting the current tab again must not record tab 2 as its own predecessor.
    EXPECT_EQ(0, m_tab.m_nPrevSel);
}

TEST_F(LockableTabTest, InsertAndDeleteTab_FlagsStayWithTheirTabs)
{
    m_tab.EnableTab(2, FALSE);
    CCountingPage extra;
    ASSERT_TRUE(extra.Create(nullptr, _T("Mon LC"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &m_tab, 2010));
    // Inserting at 1 moves "Exit" from index 2 to 3, and its disabled flag has to move with it;
    // deleting tab 1 brings both back to 2.
    EXPECT_EQ(1, m_tab.InsertTab(&extra, _T("Mon LC"), 0, 1));
    EXPECT_FALSE(extra.IsWindowVisible());
    EXPECT_EQ(4, m_tab.GetItemCount());
    EXPECT_TRUE(m_tab.IsTabEnabled(1));
    EXPECT_FALSE(m_tab.IsTabEnabled(3)); // "Exit", disabled above, moved along
    m_tab.DeleteTab(1);
    EXPECT_EQ(3, m_tab.GetItemCount());
    EXPECT_FALSE(m_tab.IsTabEnabled(2));
    EXPECT_FALSE(m_tab.IsTabEnabled(7)); // outside the tabs
}

} // namespace
