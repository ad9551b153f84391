// Timers on the platform clock: periods, kill, timers that keep firing inside nested modal loops and message boxes.

#include "UiTestSupport.h"

using namespace uitest;
namespace td = platform::test;

namespace {

class CTimerDlg : public CDialog {
public:
    CTimerDlg() : CDialog(IDD_FORM) {}
    std::vector<DWORD> m_ticks7, m_ticks9;
    std::function<void()> m_onTick7;

    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id == 7) {
            m_ticks7.push_back(GetTickCount());
            if (m_onTick7)
                m_onTick7();
        } else if (id == 9) {
            m_ticks9.push_back(GetTickCount());
        }
        CDialog::OnTimer(id);
    }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTimerDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

class TimerTest : public UiTest {};

TEST_F(TimerTest, Timer_FiresEveryPeriodOfThePlatformClock_AndStopsWhenKilled)
{
    CTimerDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    const DWORD start = GetTickCount();
    EXPECT_EQ(dlg.SetTimer(7, 2000, nullptr), 7u);
    td::Run(10100);
    ASSERT_EQ(dlg.m_ticks7.size(), 5u);
    for (size_t i = 0; i < dlg.m_ticks7.size(); ++i)
        EXPECT_EQ(dlg.m_ticks7[i] - start, 2000u * (i + 1)) << "tick " << i;
    EXPECT_EQ(GetTickCount() - start, 10100u);
    EXPECT_TRUE(dlg.KillTimer(7));
    EXPECT_FALSE(dlg.KillTimer(7));
    const size_t n = dlg.m_ticks7.size();
    td::Run(5000);
    EXPECT_EQ(dlg.m_ticks7.size(), n);
    dlg.DestroyWindow();
}

TEST_F(TimerTest, Run_StepsToEachDueTimerInOrder_AndStopsAtTheConditionOnItsTick)
{
    CTimerDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    const DWORD start = GetTickCount();
    std::vector<std::pair<UINT, DWORD>> order;
    dlg.m_onTick7 = [&] { order.push_back({7, GetTickCount() - start}); };
    dlg.SetTimer(7, 300, nullptr);
    dlg.SetTimer(9, 500, nullptr);
    // The condition ends the run on the tick that makes it true, not later.
    EXPECT_TRUE(td::Run(10000, [&] { return dlg.m_ticks7.size() >= 4; }));
    EXPECT_EQ(GetTickCount() - start, 1200u);
    const std::vector<std::pair<UINT, DWORD>> expected7 = {{7, 300}, {7, 600}, {7, 900}, {7, 1200}};
    EXPECT_EQ(order, expected7);
    ASSERT_EQ(dlg.m_ticks9.size(), 2u);
    EXPECT_EQ(dlg.m_ticks9[0] - start, 500u);
    EXPECT_EQ(dlg.m_ticks9[1] - start, 1000u);
    // A condition that never comes true: the run ends after exactly its time.
    EXPECT_FALSE(td::Run(700, [] { return false; }));
    EXPECT_EQ(GetTickCount() - start, 1900u);
    EXPECT_EQ(dlg.m_ticks7.size(), 6u);
    EXPECT_EQ(dlg.m_ticks9.size(), 3u);
    // Sleep on this thread moves the clock without dispatching; the late timer then fires once, not once per period.
    Sleep(1000);
    EXPECT_EQ(dlg.m_ticks7.size(), 6u);
    td::Run(0);
    EXPECT_EQ(dlg.m_ticks7.size(), 7u);
    EXPECT_EQ(dlg.m_ticks7.back() - start, 2900u);
    dlg.DestroyWindow();
}

TEST_F(TimerTest, Timer_KeepsFiringInsideANestedModalDialogAndAMessageBox)
{
    CTimerDlg page;
    ASSERT_TRUE(page.Create(IDD_FORM));
    page.SetTimer(7, 200, nullptr);
    size_t duringModal = 0, duringBox = 0;
    CDialog notice(IDD_NOTICE);
    td::OnNextModal([&](CWnd* n) {
        const size_t before = page.m_ticks7.size();
        td::Run(1000);
        duringModal = page.m_ticks7.size() - before;
        // A message box whose loop runs 1000 ms before it is answered.
        td::AnswerNextMessageBox(IDOK, 1000);
        const size_t beforeBox = page.m_ticks7.size();
        AfxMessageBox(L"Logger is not connected");
        duringBox = page.m_ticks7.size() - beforeBox;
        td::Click(n, IDCANCEL);
    });
    notice.DoModal();
    EXPECT_EQ(duringModal, 5u);
    EXPECT_EQ(duringBox, 5u);
    page.DestroyWindow();
}

TEST_F(TimerTest, Timer_HandlerRunningAModalLoop_IsCalledAgainInsideIt)
{
    CTimerDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    int depth = 0, maxDepth = 0;
    dlg.m_onTick7 = [&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (depth == 1)
            td::Run(600); // a handler that pumps (as the progress window's SetPos does)
        --depth;
    };
    dlg.SetTimer(7, 200, nullptr);
    td::Run(1000);
    EXPECT_EQ(maxDepth, 2);
    dlg.DestroyWindow();
}

TEST_F(TimerTest, Timers_DieWithTheirWindow)
{
    auto* dlg = new CTimerDlg;
    ASSERT_TRUE(dlg->Create(IDD_FORM));
    dlg->SetTimer(9, 100, nullptr);
    td::Run(350);
    EXPECT_EQ(dlg->m_ticks9.size(), 3u);
    dlg->DestroyWindow();
    delete dlg;
    td::Run(500); // no tick may reach the deleted object
    SUCCEED();
}
