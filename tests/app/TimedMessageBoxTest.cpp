// The timed notice: its display times (negative for the default, 0 for "until the user closes it"), the deadline
// across the tick count's wrap, and Cancel / Enter.

#include "ControlsTestSupport.h"

#include "app/TimedMessageBoxDlg.h"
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
        // The 200 ms timer checks the deadline: the box ends within one period after it (plus scheduling slack).
        EXPECT_GE(elapsed, c.expectedMs);
        EXPECT_LE(elapsed, c.expectedMs + 200 + 300);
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
        EXPECT_GE(elapsed, 5000u);
        EXPECT_TRUE(box.Ended());
    }
}

TEST_F(TimedMessageBoxTest, CancelBeforeTheDeadline_EndsAtOnce)
{
    CWatchedBox box;
    const DWORD elapsed = TimedShow(box, 3, _T("Communication in progress.\nPlease wait..."), 8000,
                                    [](CWnd* pDlg) { EXPECT_TRUE(platform::test::Click(pDlg, IDCANCEL)); });
    EXPECT_LT(elapsed, 200u);
}

TEST_F(TimedMessageBoxTest, Picture_SmallAndLargeScreens)
{
    platform::SetScreenSize(240, 320);
    CWatchedBox small;
    TimedShow(small, 0, _T("Communication in progress.\nPlease wait..."), 100,
              [](CWnd* pDlg) { Picture(pDlg, "TimedMessageBoxDlg_240x320"); });
    platform::SetScreenSize(480, 640);
    CWatchedBox large;
    TimedShow(large, 0, _T("Communication in progress.\nPlease wait..."), 100,
              [](CWnd* pDlg) { Picture(pDlg, "TimedMessageBoxDlg_480x640"); });
}

} // namespace
