// Painting into windows: the backing image that CPaintDC and CClientDC draw into, and what the window then shows.

#include <gtest/gtest.h>

#include <QImage>

#include <string>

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

// A window's image is white where nothing was drawn, at the window's size of the moment: before anything drew on it,
// after it grew without being drawn on, and in the new part after it grew with a drawing that it keeps.
TEST(GdiWindow, BackingImage_WhiteUntilDrawnAndKeptWhenTheWindowGrows)
{
    platform::test::Install();
    platform::test::UseVirtualClock();
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, _T("Plain"), WS_POPUP, CRect(0, 0, 30, 20), nullptr, 0));
    auto image = [&](const char* name) {
        const std::string path = std::string("gdi_backing_") + name + ".png";
        EXPECT_TRUE(platform::SaveWindowImage(&wnd, std::wstring(path.begin(), path.end()).c_str()));
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    };
    auto whiteOutside = [](const QImage& img, const QRect& drawn) {
        int others = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                others += !drawn.contains(x, y) && img.pixel(x, y) != qRgb(255, 255, 255);
        return others;
    };

    QImage img = image("untouched");
    EXPECT_EQ(img.size(), QSize(30, 20));
    EXPECT_EQ(whiteOutside(img, QRect()), 0);

    wnd.MoveWindow(0, 0, 50, 40, FALSE);
    {
        CClientDC dc(&wnd);
        dc.FillSolidRect(40, 30, 5, 5, RGB(0, 0, 255)); // beyond the first size
    }
    img = image("grown_then_drawn");
    ASSERT_EQ(img.size(), QSize(50, 40));
    EXPECT_EQ(img.pixel(42, 32), qRgb(0, 0, 255));
    EXPECT_EQ(whiteOutside(img, QRect(40, 30, 5, 5)), 0);

    wnd.MoveWindow(0, 0, 70, 60, FALSE);
    img = image("drawn_then_grown");
    ASSERT_EQ(img.size(), QSize(70, 60));
    EXPECT_EQ(img.pixel(44, 34), qRgb(0, 0, 255));
    EXPECT_EQ(whiteOutside(img, QRect(40, 30, 5, 5)), 0);
    wnd.DestroyWindow();
    platform::test::Uninstall();
}

// A window whose whole backing image was filled with one colour (its background erased) and is then resized and drawn
// on shows what an image filled at once would show: the colour where the fill reached and the window kept it, white
// where it grew since, and what is drawn later on top.
TEST(GdiWindow, BackingImage_FilledWhole_KeepsTheFillThroughResizesAndDrawing)
{
    platform::test::Install();
    platform::test::UseVirtualClock();
    CWnd wnd, other;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, _T("Filled"), WS_POPUP, CRect(0, 0, 30, 20), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, _T("Drawn"), WS_POPUP, CRect(0, 0, 30, 20), nullptr, 0));
    const QRgb fill = qRgb(0x40, 0x80, 0xC0);
    auto expectImage = [&](const char* name, QSize size, QRect filled, QPoint dot, CWnd* pWnd = nullptr) {
        SCOPED_TRACE(name);
        const std::string path = std::string("gdi_filled_") + name + ".png";
        ASSERT_TRUE(platform::SaveWindowImage(pWnd ? pWnd : &wnd, std::wstring(path.begin(), path.end()).c_str()));
        const QImage img = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(img.size(), size);
        int wrong = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb want = QPoint(x, y) == dot     ? qRgb(0, 0, 255)
                                  : filled.contains(x, y) ? fill
                                                          : qRgb(255, 255, 255);
                wrong += img.pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    };
    for (CWnd* w : {&wnd, &other}) {
        CClientDC dc(w);
        dc.FillSolidRect(0, 0, 30, 20, RGB(0x40, 0x80, 0xC0));
    }
    expectImage("filled", QSize(30, 20), QRect(0, 0, 30, 20), QPoint(-1, -1));
    {
        CClientDC dc(&other);
        dc.SetPixel(25, 15, RGB(0, 0, 255));
    }
    expectImage("drawn_on_the_fill", QSize(30, 20), QRect(0, 0, 30, 20), QPoint(25, 15), &other);
    wnd.MoveWindow(0, 0, 50, 40, FALSE);
    expectImage("grown", QSize(50, 40), QRect(0, 0, 30, 20), QPoint(-1, -1));
    wnd.MoveWindow(0, 0, 20, 10, FALSE);
    wnd.MoveWindow(0, 0, 40, 30, FALSE);
    expectImage("shrunk_then_grown", QSize(40, 30), QRect(0, 0, 20, 10), QPoint(-1, -1));
    {
        CClientDC dc(&wnd);
        dc.SetPixel(35, 25, RGB(0, 0, 255));
    }
    expectImage("drawn_on", QSize(40, 30), QRect(0, 0, 20, 10), QPoint(35, 25));
    wnd.DestroyWindow();
    other.DestroyWindow();
    platform::test::Uninstall();
}
