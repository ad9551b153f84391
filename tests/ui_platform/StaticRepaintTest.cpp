// What a static repaints when the program sets its text: nothing for the text it shows already, the band of the lines
// that changed for a top-aligned text without word wrap, the whole static otherwise; and afterwards the window shows
// the new text wherever it differs from the old.

#include "UiTestSupport.h"

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPointer>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include "platform/Controls.h"
#include "platform/qt/WindowBackend.h"

using uitest::UiTest;

namespace {

// Collects the regions of the paint events one widget receives.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~PaintWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_widget && e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

struct TextCase {
    const char* what;
    DWORD style;
    const wchar_t* was;
    const wchar_t* now;
    bool wholeStatic; ///< else only the band of the changed lines
};

class StaticRepaintTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"Host", WS_POPUP, CRect(0, 0, 320, 240), nullptr, 0));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        host.DestroyWindow();
        UiTest::TearDown();
    }
    static QWidget* WidgetOf(CWnd& w) { return platform::qt::Find(w.m_hWnd)->widget; }
    CWnd host;
};

} // namespace

TEST_F(StaticRepaintTest, SettingItsText_RepaintsWhatChanged_AndShowsTheNewText)
{
    const wchar_t kFive[] =
        L"LOGGING\r\nFIXED\r\n00 Hour  01 Min  00 Sec\r\n2026/12/17  08:00:00\r\n2026/12/17  08:15:07";
    const TextCase cases[] = {
        {"the same text", SS_LEFTNOWORDWRAP, kFive, kFive, false},
        {"the clock line", SS_LEFTNOWORDWRAP, kFive,
         L"LOGGING\r\nFIXED\r\n00 Hour  01 Min  00 Sec\r\n2026/12/17  08:00:00\r\n2026/12/17  08:15:08", false},
        {"a middle line", SS_LEFTNOWORDWRAP, kFive,
         L"LOGGING\r\nMULTI\r\n00 Hour  01 Min  00 Sec\r\n2026/12/17  08:00:00\r\n2026/12/17  08:15:07", false},
        {"a line more", SS_LEFTNOWORDWRAP, kFive, L"LOGGING, MEM WRAPPING\r\nFIXED\r\nx\r\ny\r\nz\r\nw", true},
        {"word wrap", SS_LEFT, L"Bat: 3.61 V\r\nBat Life: 80%", L"Bat: 3.61 V\r\nBat Life: 79%", true},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        CStatic field;
        ASSERT_TRUE(field.Create(c.was, WS_CHILD | WS_VISIBLE | c.style, CRect(4, 4, 300, 180), &host, 1009));
        QWidget* w = WidgetOf(field);
        platform::test::Run(50);
        const QImage before = w->grab().toImage();

        QRegion painted;
        int paints = 0;
        {
            PaintWatch watch(w);
            field.SetWindowText(c.now);
            platform::test::Run(50);
            painted = watch.painted;
            paints = watch.paints;
        }
        CString shown;
        field.GetWindowText(shown);
        EXPECT_EQ(CString(c.now), shown);

        // What the window shows now (its backing store, painted only where repainted) is the static drawn afresh:
        // nothing of the old text stays on the screen.
        const QImage after = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        const QImage screen = w->screen()
                                  ->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(after, screen);
        if (CString(c.was) == CString(c.now)) {
            EXPECT_EQ(0, paints);
        } else {
            EXPECT_NE(before.convertToFormat(QImage::Format_RGB32), after);
            // The top line is repainted only when the static is repainted whole.
            EXPECT_EQ(c.wholeStatic, painted.contains(QPoint(w->width() / 2, 2)));
        }
        field.DestroyWindow();
    }
}
