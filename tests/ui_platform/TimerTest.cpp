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
    ASSERT_GE(dlg.m_ticks7.size(), 4u);
    ASSERT_LE(dlg.m_ticks7.size(), 5u);
    EXPECT_GE(dlg.m_ticks7[0] - start, 2000u);
    for (size_t i = 1; i < dlg.m_ticks7.size(); ++i)
        EXPECT_GE(dlg.m_ticks7[i] - dlg.m_ticks7[i - 1], 1990u);
    EXPECT_TRUE(dlg.KillTimer(7));
    EXPECT_FALSE(dlg.KillTimer(7));
    const size_t n = dlg.m_ticks7.size();
    td::Run(5000);
    EXPECT_EQ(dlg.m_ticks7.size(), n);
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
    EXPECT_GE(duringModal, 4u);
    EXPECT_GE(duringBox, 4u);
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
    // A loaded machine may deliver fewer ticks (missed ticks are not caught up), but the timer did run.
    EXPECT_GE(dlg->m_ticks9.size(), 1u);
    dlg->DestroyWindow();
    delete dlg;
    td::Run(500); // no tick may reach the deleted object
    SUCCEED();
}
