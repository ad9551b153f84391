// Painting into windows: the backing image that CPaintDC and CClientDC draw into, and what the window then shows.

#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"

namespace {

// A window that paints a red square in WM_PAINT and, as the graph window does, draws through a client context
// from inside its paint handler too.
class CPaintedWnd : public CWnd {
public:
    int m_nPaints = 0;

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        ++m_nPaints;
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
        CClientDC client(this);
        client.SetPixel(20, 20, RGB(0, 0, 255));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

} // namespace

TEST(GdiWindow, ClientDcInsidePaint_ShowsWithoutRepaintLoop)
{
    platform::test::Install();
    platform::test::UseVirtualClock();
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, _T("Painted"), WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    wnd.UpdateWindow();
    platform::test::Run(200);
    const int paints = wnd.m_nPaints;
    EXPECT_GE(paints, 1);
    platform::test::Run(200);
    EXPECT_EQ(wnd.m_nPaints, paints); // drawing through a client context while painting asks for no new paint
    EXPECT_EQ(platform::test::GrabPixel(&wnd, 9, 9), RGB(255, 0, 0));
    EXPECT_EQ(platform::test::GrabPixel(&wnd, 20, 20), RGB(0, 0, 255));

    // Outside WM_PAINT a client context draws into the backing image; the window shows it and keeps it.
    {
        CClientDC dc(&wnd);
        dc.FillSolidRect(30, 0, 10, 10, RGB(0, 160, 0));
    }
    platform::test::Run(100);
    EXPECT_EQ(platform::test::GrabPixel(&wnd, 35, 5), RGB(0, 160, 0));
    EXPECT_TRUE(platform::SaveWindowImage(&wnd, _T("gdi_window.png")));
    wnd.DestroyWindow();
    // A destroyed window has no image to give.
    EXPECT_FALSE(platform::SaveWindowImage(&wnd, _T("gdi_window_gone.png")));
    platform::test::Uninstall();
}
