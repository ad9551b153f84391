// The main window as the program opens it (modal, on the whole screen): its tab row and
// the Status tab's hint line lie inside the client area on both screens, and the page's background reaches the
// window's bottom edge. Pictures of the Status and Exit tabs as the program shows them.

#include "ShellTestSupport.h"

using namespace shell_test;

namespace {

class WindowFitTest : public ShellTest {
protected:
    // Opens the main dialog as CMainApp does (DoModal) and runs `body` while it is up; the dialog then ends.
    void WithProgramWindow(const std::function<void(CDlgMain&)>& body)
    {
        CDlgMain dlg(nullptr);
        dlg.Logger().m_bWorkerRunning = TRUE;
        m_app->m_pMainWnd = &dlg;
        bool ran = false;
        platform::test::OnNextModal([&](CWnd* pDlg) {
            ASSERT_EQ(pDlg, &dlg);
            platform::test::Run(100);
            body(dlg);
            ran = true;
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        m_app->m_pMainWnd = nullptr;
        EXPECT_TRUE(ran);
    }
    // `inner`'s rectangle in `outer`'s client coordinates.
    static CRect RectIn(CWnd* outer, CWnd* inner)
    {
        CRect rc;
        inner->GetWindowRect(&rc);
        outer->ScreenToClient(&rc);
        return rc;
    }
    static bool Inside(const CRect& outer, const CRect& inner)
    {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }
};

TEST_F(WindowFitTest, TabRowAndHint_InsideTheClientArea_BothScreens)
{
    OnBothScreens([&](bool small) {
        WithProgramWindow([&](CDlgMain& dlg) {
            CRect client;
            dlg.GetClientRect(&client);
            // The client area is the screen's (the offscreen platform adds a frame margin to the window's position,
            // so the test compares sizes).
            const SIZE screen = platform::GetScreenSize();
            EXPECT_LE(client.Width(), screen.cx);
            EXPECT_LE(client.Height(), screen.cy);

            CLockableTabCtrl& tab = dlg.TabCtrl();
            const CRect tabRect = RectIn(&dlg, &tab);
            EXPECT_TRUE(Inside(client, tabRect));
            for (int i = 0; i < tab.GetItemCount(); ++i) {
                CRect item;
                ASSERT_TRUE(tab.GetItemRect(i, &item));
                tab.ClientToScreen(&item);
                dlg.ScreenToClient(&item);
                EXPECT_TRUE(Inside(client, item)) << "tab " << i;
            }
            CWnd* hint = platform::test::Control(dlg.StatusPage(), CDlgTabStatus::IDC_HINT);
            ASSERT_NE(hint, nullptr);
            const CRect hintRect = RectIn(&dlg, hint);
            EXPECT_TRUE(Inside(client, hintRect));

            // Below the tab control the dialog's own background, not an unpainted band.
            EXPECT_EQ(platform::test::GrabPixel(&dlg, client.Width() / 2, client.bottom - 1),
                      GetSysColor(COLOR_BTNFACE));

            Picture(&dlg, small ? "window_status_small" : "window_status_tall");
            ASSERT_TRUE(platform::test::PickTab(&dlg, CDlgMain::IDC_TAB, tab.GetItemCount() - 1)); // Exit
            platform::test::Run(100);
            Picture(&dlg, small ? "window_exit_small" : "window_exit_tall");

            // A connected VQ3520B: the five tabs of its family, each whole inside the tab row.
            dlg.Logger().m_Serial.m_nDeviceType = DEVICE_VQ3520B;
            dlg.OnLoggerStatus(STATUS_CONNECTED, CONNECTED_LOGGER);
            dlg.OnLoggerStatus(STATUS_PAGES_VQ3520, 0);
            dlg.OnLoggerStatus(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
            platform::test::Run(100);
            ASSERT_EQ(tab.GetItemCount(), 5);
            CRect row;
            tab.GetClientRect(&row);
            for (int i = 0; i < tab.GetItemCount(); ++i) {
                CRect item;
                ASSERT_TRUE(tab.GetItemRect(i, &item));
                EXPECT_TRUE(Inside(row, item))
                    << "tab " << i << ": " << item.left << ".." << item.right << " of " << row.Width();
                tab.ClientToScreen(&item);
                dlg.ScreenToClient(&item);
                EXPECT_TRUE(Inside(client, item)) << "tab " << i;
            }
            ASSERT_TRUE(platform::test::PickTab(&dlg, CDlgMain::IDC_TAB, tab.GetItemCount() - 1)); // Exit
            platform::test::Run(100);
            Picture(&dlg, small ? "window_exit5_small" : "window_exit5_tall");
        });
    });
}

} // namespace
