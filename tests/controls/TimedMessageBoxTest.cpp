// The timed notice: its display times (negative for the default, 0 for "until the user closes it"), the deadline
// across the tick count's wrap, and Cancel / Enter.

#include "ControlsTestSupport.h"

#include "controls/TimedMessageBoxDlg.h"
#include "platform/Shell.h"

using namespace controls_test;

namespace {

// Exposes whether the box's modal loop was told to end (by its timer or a button).
class CWatchedBox : public CTimedMessageBoxDlg {
public:
    BOOL Ended() const { return m_nModalResult != -1; }
};

class TimedMessageBoxTest : public ControlsTest {
protected:
    // Shows the box with `script` run inside it; returns the platform-clock ms that Show took. A box that has not
    // ended by itself within `watchMs` is cancelled, so a fault never hangs the test.
    static DWORD TimedShow(CWatchedBox& box, int nSeconds, LPCTSTR text, DWORD watchMs,
                           const std::function<void(CWnd*)>& script = nullptr)
    {
        platform::test::OnNextModal([&box, watchMs, script](CWnd* pDlg) {
            if (script)
                script(pDlg);
            if (!box.Ended() && !platform::test::Run(watchMs, [&box] { return box.Ended() != FALSE; }))
                platform::test::Click(pDlg, IDCANCEL);
        });
        const DWORD t0 = GetTickCount();
        box.Show(nSeconds, text);
        return GetTickCount() - t0;
    }
};

TEST_F(TimedMessageBoxTest, Show_ClosesItselfAfterItsSeconds_AcrossTheTickWrap)
{
    struct Case {
        const char* name;
        int seconds;
        bool setTick;
        DWORD startTick;
        DWORD expectedMs;
    };
    const Case cases[] = {
        {"three seconds", 3, false, 0, 3000},
        {"negative means the default 3 s", -5, false, 0, 3000},
        {"one second", 1, false, 0, 1000},
        {"deadline beyond the wrap", 3, true, 0xFFFFFFFFu - 1000u, 3000},
        {"deadline landing on 0", 3, true, 0u - 3000u, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setTick)
            platform::SetTickCountForTest(c.startTick);
        CWatchedBox box;
        CString shown;
        const DWORD elapsed = TimedShow(box, c.seconds, _T("Logger is not connected"), 8000,
                                        [&shown](CWnd* pDlg) { shown = platform::test::Text(pDlg, 1051); });
        EXPECT_EQ(CString(_T("Logger is not connected")), shown);
        // The 200 ms timer checks the deadline: the box ends at the first check after it has passed.
        EXPECT_EQ(elapsed, c.expectedMs + 200);
    }
}

TEST_F(TimedMessageBoxTest, ShowZero_WaitsForTheUser_CancelOrEnterEndsIt)
{
    const bool useEnter[] = {false, true};
    for (bool enter : useEnter) {
        SCOPED_TRACE(enter ? "Enter" : "Cancel");
        CWatchedBox box;
        BOOL endedByItself = TRUE;
        const DWORD elapsed = TimedShow(box, 0, _T("Invalid password"), 100, [&](CWnd* pDlg) {
            platform::test::Run(5000, [&box] { return box.Ended() != FALSE; });
            endedByItself = box.Ended();
            if (enter)
                platform::test::PressKey(VK_RETURN, pDlg);
            else
                platform::test::Click(pDlg, IDCANCEL);
        });
        EXPECT_FALSE(endedByItself);
        EXPECT_EQ(elapsed, 5000u);
        EXPECT_TRUE(box.Ended());
    }
}

TEST_F(TimedMessageBoxTest, CancelBeforeTheDeadline_EndsAtOnce)
{
    CWatchedBox box;
    const DWORD elapsed = TimedShow(box, 3, _T("Communication in progress.\nPlease wait..."), 8000,
                                    [](CWnd* pDlg) { EXPECT_TRUE(platform::test::Click(pDlg, IDCANCEL)); });
    EXPECT_EQ(elapsed, 0u);
}

TEST_F(TimedMessageBoxTest, Picture_SmallAndLargeScreens)
{
    // The template's box (135 x 60 dialog units) with its caption, the centred message and the Cancel button, at the
    // places the template gives them, on both screens; the picture is written for a person to look at.
    struct Screen {
        int cx, cy;
        const char* picture;
    };
    for (const Screen& screen :
         {Screen{240, 320, "TimedMessageBoxDlg_240x320"}, Screen{480, 640, "TimedMessageBoxDlg_480x640"}}) {
        SCOPED_TRACE(screen.picture);
        platform::SetScreenSize(screen.cx, screen.cy);
        CWatchedBox box;
        TimedShow(box, 0, _T("Communication in progress.\nPlease wait..."), 100, [&](CWnd* pDlg) {
            auto* dlg = static_cast<CDialog*>(pDlg);
            // A template's place in pixels: its origin and its size are converted apart, as the dialog's creation does.
            auto dlu = [dlg](int x, int y, int cx, int cy) {
                CRect r(x, y, cx, cy);
                dlg->MapDialogRect(&r);
                return CRect(r.left, r.top, r.left + r.right, r.top + r.bottom);
            };
            auto placeOf = [dlg](int nID) {
                CRect r;
                dlg->GetDlgItem(nID)->GetWindowRect(&r);
                dlg->ScreenToClient(&r);
                return r;
            };
            CString caption;
            dlg->GetWindowText(caption);
            EXPECT_EQ(CString(_T("Message")), caption);
            CRect client;
            dlg->GetClientRect(&client);
            EXPECT_EQ(dlu(0, 0, 135, 60).Size(), client.Size());

            ASSERT_NE(nullptr, dlg->GetDlgItem(CTimedMessageBoxDlg::IDC_MESSAGE));
            EXPECT_EQ(CString(_T("Communication in progress.\nPlease wait...")),
                      platform::test::Text(dlg, CTimedMessageBoxDlg::IDC_MESSAGE));
            EXPECT_EQ((DWORD)SS_CENTER, dlg->GetDlgItem(CTimedMessageBoxDlg::IDC_MESSAGE)->GetStyle() & SS_TYPEMASK);
            EXPECT_EQ(dlu(7, 4, 121, 33), placeOf(CTimedMessageBoxDlg::IDC_MESSAGE));

            CWnd* cancel = dlg->GetDlgItem(IDCANCEL);
            ASSERT_NE(nullptr, cancel);
            EXPECT_TRUE(cancel->IsWindowVisible());
            EXPECT_TRUE(cancel->IsWindowEnabled());
            EXPECT_EQ(CString(_T("Cancel")), platform::test::Text(dlg, IDCANCEL));
            EXPECT_EQ(dlu(44, 43, 50, 14), placeOf(IDCANCEL));

            Picture(pDlg, screen.picture);
        });
    }
}

} // namespace
