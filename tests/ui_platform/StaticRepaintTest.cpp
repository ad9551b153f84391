// What a static repaints when the program sets its text: nothing for the text it shows already, the band of the lines
// that changed for a top-aligned text without word wrap, the whole static otherwise; and afterwards the window shows
// the new text wherever it differs from the old. A static's text comes out as Qt's own text drawing draws it, whether
// the static keeps its laid-out lines or not.

#include "UiTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <vector>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/qt/Surface.h"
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
    void ExpectEachCaseDrawnAsQtDraws(CFont* font);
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

namespace {

struct DrawCase {
    const char* what;
    DWORD style;
    int flags;
    const wchar_t* text;
};

// The texts: lines of different lengths and an empty one, a tab, a text ending with a line break, more lines than
// fit (the last ones left out), a line wider than the static, centred upright, an '&' shown or taken as a mnemonic.
const std::vector<DrawCase>& DrawCases()
{
    static const wchar_t kFive[] =
        L"LOGGING\r\nFIXED\r\n00 Hour  01 Min  00 Sec\r\n2026/12/17  08:00:00\r\n2026/12/17  08:15:07";
    constexpr int kTop = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    // clang-format off
    static const std::vector<DrawCase> cases = {
        {"five lines", SS_LEFTNOWORDWRAP, kTop, kFive},
        {"an empty line and a tab", SS_LEFTNOWORDWRAP, kTop, L"Bat: 3.61 V\r\n\r\nLife:\t80% gy"},
        {"a line break at the end", SS_LEFTNOWORDWRAP, kTop, L"READY\r\n"},
        {"more lines than fit", SS_LEFTNOWORDWRAP, kTop,
         L"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19"},
        {"wider than the static", SS_LEFTNOWORDWRAP, kTop,
         L"A line far wider than the static it is shown in, cut at its right edge\r\nshort"},
        {"centred upright", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, (kTop & ~Qt::AlignTop) | Qt::AlignVCenter,
         L"one\r\ntwo lines"},
        {"an '&' as it stands", SS_LEFTNOWORDWRAP | SS_NOPREFIX, Qt::AlignLeft | Qt::AlignTop, L"R&D\r\nA&B"},
        {"a mnemonic", SS_LEFTNOWORDWRAP, kTop, L"&Name:\r\nline"},
        {"word wrap", SS_LEFT, kTop | Qt::TextWordWrap, L"Bat Life: 80%, a longer line that wraps in the field"},
    };
    // clang-format on
    return cases;
}

} // namespace

// A static painted whole (a grab) against its background and Qt's drawText of its text with the flags its style asks
// for, in the static's font (or none of its own) and the default colours (the host answers no colour query).
void StaticRepaintTest::ExpectEachCaseDrawnAsQtDraws(CFont* font)
{
    for (const DrawCase& c : DrawCases()) {
        SCOPED_TRACE(c.what);
        CStatic field;
        ASSERT_TRUE(field.Create(c.text, WS_CHILD | WS_VISIBLE | c.style, CRect(4, 4, 200, 124), &host, 1009));
        if (font)
            field.SetFont(font);
        platform::test::Run(20);
        QWidget* w = WidgetOf(field);
        const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);

        QImage drawn(shown.size(), QImage::Format_RGB32);
        drawn.setDevicePixelRatio(shown.devicePixelRatio());
        const COLORREF face = GetSysColor(COLOR_BTNFACE), ink = GetSysColor(COLOR_WINDOWTEXT);
        drawn.fill(QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
        {
            QPainter p(&drawn);
            p.setFont(w->font());
            p.setPen(QColor(GetRValue(ink), GetGValue(ink), GetBValue(ink)));
            QString text = QString::fromWCharArray(c.text);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            p.drawText(w->rect(), c.flags, text);
        }
        EXPECT_EQ(drawn, shown);
        field.DestroyWindow();
    }
}

// In fonts of three sizes: none of its own (the application's), a small and a large one.
TEST_F(StaticRepaintTest, DrawnText_IsQtsTextDrawing)
{
    CFont small, large;
    ASSERT_TRUE(small.CreatePointFont(80, L"MS Sans Serif"));
    ASSERT_TRUE(large.CreatePointFont(190, L"Arial"));
    for (CFont* font : {static_cast<CFont*>(nullptr), &small, &large}) {
        SCOPED_TRACE(font == &small ? "small font" : font ? "large font" : "default font");
        ExpectEachCaseDrawnAsQtDraws(font);
    }
}

// The same where the application's font is the static's own: the lines keep the font's spacing (its leading) as they
// do under any other application font.
TEST_F(StaticRepaintTest, DrawnText_IsQtsTextDrawing_WhereTheApplicationFontIsTheStatics)
{
    const QFont application = QApplication::font();
    CFont small, large;
    ASSERT_TRUE(small.CreatePointFont(80, L"MS Sans Serif"));
    ASSERT_TRUE(large.CreatePointFont(190, L"Arial"));
    for (CFont* font : {&small, &large}) {
        SCOPED_TRACE(font == &small ? "small font" : "large font");
        QApplication::setFont(platform::qt::FontOf(static_cast<HFONT>(font->GetSafeHandle())));
        ExpectEachCaseDrawnAsQtDraws(font);
    }
    QApplication::setFont(application);
}

// A group box repainted in bands (as a field inside it repaints one line): wherever a band falls, the window shows
// the box as drawn afresh, its caption whole.
TEST_F(StaticRepaintTest, GroupBoxRepaintedInBands_ShowsItsCaptionWhole)
{
    CButton box;
    ASSERT_TRUE(box.Create(L"Sampling", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(4, 4, 300, 180), &host, 1010));
    QWidget* w = WidgetOf(box);
    platform::test::Run(50);
    const int line = w->fontMetrics().height();
    for (const QRect band : {QRect(0, line / 2, w->width(), 2), QRect(0, line - 1, w->width(), 3),
                             QRect(0, 2 * line, w->width(), line), QRect(40, 0, 20, line)}) {
        SCOPED_TRACE(band.y());
        w->update(band);
        platform::test::Run(50);
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        const QImage screen = w->screen()
                                  ->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(w->grab().toImage().convertToFormat(QImage::Format_RGB32), screen);
    }
    box.DestroyWindow();
}

namespace {

// A window that answers its statics' colour query with the hollow brush once `hollow` is set (they are drawn on its
// own background then), and not at all before (they fill with the button face).
class HollowingHost : public CWnd {
public:
    bool hollow = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CTLCOLORSTATIC && hollow)
            return reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

// A status field inside its group box, its clock line changing: a static that fills its rectangle repaints itself
// only, never the group box and the window beneath it; one drawn on the window's background (hollow from the start,
// or turned hollow since its last paint) has them repainted where it changed. Wherever the field was repainted, the
// window then shows what a fresh paint of the whole window draws.
TEST_F(StaticRepaintTest, ClockLineOfAFieldInAGroupBox_RepaintsWhatIsBeneathOnlyWhenTheFieldIsHollow)
{
    const wchar_t kWas[] = L"LOGGING\r\nFIXED\r\n2026/12/17  08:15:07";
    const wchar_t kNow[] = L"LOGGING\r\nFIXED\r\n2026/12/17  08:15:08";
    struct HollowCase {
        const char* what;
        bool hollowAtFirst;
        bool hollowThen;
    };
    for (const HollowCase& c : {HollowCase{"filled", false, false}, HollowCase{"hollow", true, true},
                                HollowCase{"turned hollow", false, true}}) {
        SCOPED_TRACE(c.what);
        HollowingHost window;
        window.hollow = c.hollowAtFirst;
        ASSERT_TRUE(window.CreateEx(0, nullptr, L"Host", WS_POPUP, CRect(0, 0, 320, 240), nullptr, 0));
        window.ShowWindow(SW_SHOW);
        CButton box;
        ASSERT_TRUE(box.Create(L"Sampling", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(4, 4, 300, 180), &window, 1010));
        CStatic field;
        ASSERT_TRUE(
            field.Create(kWas, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, CRect(12, 24, 290, 170), &window, 1009));
        platform::test::Run(50);
        window.hollow = c.hollowThen;

        PaintWatch beneath(WidgetOf(window)), frame(WidgetOf(box)), self(WidgetOf(field));
        field.SetWindowText(kNow);
        platform::test::Run(50);
        EXPECT_GT(self.paints, 0);
        EXPECT_EQ(c.hollowThen, frame.paints > 0);
        EXPECT_EQ(c.hollowThen, beneath.paints > 0);
        const QRegion repainted = self.painted; // the grab below paints the field again

        // Wherever the field was repainted, the window shows what a fresh paint of it draws.
        QWidget* top = WidgetOf(window);
        const QImage fresh = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage screen = top->screen()
                                  ->grabWindow(top->winId(), 0, 0, top->width(), top->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        const QPoint at = WidgetOf(field)->mapTo(top, QPoint(0, 0));
        for (const QRect& r : repainted.translated(at))
            EXPECT_EQ(fresh.copy(r), screen.copy(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        field.DestroyWindow();
        box.DestroyWindow();
        window.DestroyWindow();
    }
}
