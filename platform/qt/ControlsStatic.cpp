// Statics over Qt: text, frames, rectangles, icons and bitmaps, painted in the parent's colours; a notifying static
// reports taps.

#include <QGlyphRun>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/qt/ControlsInternal.h"

namespace platform::qt {

namespace {

struct StaticState {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

// The laid-out lines of a static's text without word wrap, kept from paint to paint: laying a text out (shaping its
// glyphs) costs several times what drawing it does, and a status field whose clock line changes each second would
// otherwise lay out all its lines again each second. Each line is laid out on its own, with the line separator that
// ends it, and placed and drawn as QPainter::drawText places and draws the lines of such a text: one under the other
// on whole pixels with the font's leading between them, lines past the bottom of the rectangle left out, aligned
// line by line. A paint draws only the lines whose glyphs reach into the part it repaints.
class StaticTextLines {
public:
    // Whether drawing a text with these flags comes out as drawText's: no word wrap, left to right, and none of the
    // marks drawText treats on its own (a mnemonic '&' when mnemonics are shown, length variants) nor a decorated
    // font.
    static bool Suits(const QString& text, int flags, const QFont& f, Qt::LayoutDirection direction)
    {
        if ((flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextJustificationForced | Qt::AlignJustify |
                      Qt::AlignBottom | Qt::TextExpandTabs | Qt::TextDontClip | Qt::TextSingleLine)) ||
            direction != Qt::LeftToRight || text.isEmpty())
            return false;
        if (f.underline() || f.overline() || f.strikeOut())
            return false;
        if ((flags & Qt::TextShowMnemonic) && text.contains(QChar('&')))
            return false;
        return !text.contains(QChar(ushort(0x9c)));
    }

    // Draws `text` (its lines apart by '\n') in `r` with the painter's font, pen and `flags`, where `exposed` is
    // repainted.
    void Draw(QPainter& p, const QRectF& r, int flags, const QString& text, const QRect& exposed)
    {
        Prepare(p.font(), text);
        Place();
        // The lines past the one that reaches the bottom are left out.
        qreal height = 0, width = 0;
        size_t shown = 0;
        while (shown < m_lines.size()) {
            const KeptLine& k = m_lines[shown++];
            height = k.y + k.height;
            width = std::max(width, k.naturalWidth);
            if (height >= r.height())
                break;
        }
        qreal yoff = 0, xoff = 0;
        if (flags & Qt::AlignVCenter)
            yoff = (r.height() - height) / 2;
        if (flags & Qt::AlignRight)
            xoff = r.width() - width;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - width) / 2;
        const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
        if (clip) {
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
        }
        for (size_t i = 0; i < shown; ++i) {
            KeptLine& k = m_lines[i];
            QTextLine line = k.layout->lineAt(0);
            const qreal advance = line.horizontalAdvance();
            xoff = 0;
            if (flags & Qt::AlignRight)
                xoff = r.width() - advance;
            else if (flags & Qt::AlignHCenter)
                xoff = (r.width() - advance) / 2;
            const QPointF at(r.x() + xoff, r.y() + yoff);
            if (!k.ink.translated(at.x(), at.y() + k.y).intersects(QRectF(exposed)))
                continue;
            line.setPosition(QPointF(0, k.y));
            line.draw(&p, at);
        }
        if (clip)
            p.restore();
    }

    // What changing the text of a static drawn last from these lines (at the left, from the top) to `now` paints anew:
    // the glyphs of each changed line before and after, when the lines keep their places; all of `whole` when a line
    // moves. False when the lines kept are not the ones drawn in `font` with as many lines as `now` has. The changed
    // lines are laid out here, ready for the paint.
    bool ChangedInk(const QFont& font, const QString& now, const QRect& whole, QRect* changed)
    {
        if (m_lines.empty() || !m_font || !(font == *m_font) || now.count(QChar('\n')) + 1 != qsizetype(m_lines.size()))
            return false;
        std::vector<std::pair<QString, QRectF>> was;
        was.reserve(m_lines.size());
        for (const KeptLine& k : m_lines)
            was.emplace_back(k.text, k.ink.translated(0, k.y));
        std::vector<qreal> wasY;
        for (const KeptLine& k : m_lines)
            wasY.push_back(k.y);
        Prepare(font, now);
        Place();
        QRectF band;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const KeptLine& k = m_lines[i];
            if (k.y != wasY[i]) {
                *changed = whole;
                return true;
            }
            if (k.text != was[i].first)
                band |= was[i].second | k.ink.translated(0, k.y);
        }
        *changed = band.toAlignedRect();
        return !changed->isEmpty();
    }

private:
    struct KeptLine {
        QString text;
        std::unique_ptr<QTextLayout> layout;
        qreal height = 0;       ///< ascent and descent
        qreal naturalWidth = 0; ///< the glyphs' width
        QRectF ink;             ///< where its glyphs paint, the line at the top left
        qreal y = 0;
    };

    // Each line a whole pixel down, under the previous one and the font's leading.
    void Place()
    {
        qreal height = -m_leading;
        for (KeptLine& k : m_lines) {
            height = std::ceil(height + m_leading);
            k.y = height;
            height += k.height;
        }
    }

    void Prepare(const QFont& font, const QString& text)
    {
        // No font yet is told apart from any font: a default QFont is the application's, and a static drawn in a
        // font equal to it must still read that font's leading.
        if (!m_font || !(font == *m_font)) {
            m_lines.clear();
            m_font = font;
            m_leading = QFontMetricsF(font).leading();
        }
        // drawText turns tabs into spaces when it does not expand them.
        QStringList lines = text.split(QChar('\n'));
        m_lines.resize(static_cast<size_t>(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            lines[i].replace(QChar('\t'), QChar(' '));
            if (i + 1 < lines.size())
                lines[i] += QChar(QChar::LineSeparator);
            KeptLine& k = m_lines[static_cast<size_t>(i)];
            if (k.layout && k.text == lines[i])
                continue;
            k.text = lines[i];
            k.layout = std::make_unique<QTextLayout>(k.text, font);
            QTextOption option;
            option.setAlignment(Qt::AlignLeft); // aligned line by line when drawn
            option.setTextDirection(Qt::LeftToRight);
            k.layout->setTextOption(option);
            k.layout->setCacheEnabled(true);
            k.layout->beginLayout();
            QTextLine line = k.layout->createLine();
            line.setLineWidth(0x01000000);
            k.layout->endLayout();
            k.height = line.ascent() + line.descent();
            k.naturalWidth = line.naturalTextWidth();
            // Antialiasing reaches a pixel past a glyph's box; a pixel more for rounding.
            k.ink = QRectF();
            for (const QGlyphRun& run : line.glyphRuns())
                k.ink |= run.boundingRect();
            if (!k.ink.isEmpty())
                k.ink.adjust(-2, -2, 2, 2);
        }
    }

    std::optional<QFont> m_font; ///< the font the lines are laid out in; none before the first
    qreal m_leading = 0;
    std::vector<KeptLine> m_lines;
};

// A static's text with its line ends as drawn: each line ends with '\n'; a lone '\r' is dropped.
QString DrawnText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.remove(QChar('\r'));
    return t;
}

// How a text static's style lays its text out.
int TextFlags(const WindowData* wd)
{
    const UINT type = wd->style & SS_TYPEMASK;
    int flags = (wd->style & SS_NOPREFIX) ? 0 : int(Qt::TextShowMnemonic);
    if (type == SS_CENTER)
        flags |= Qt::AlignHCenter;
    else if (type == SS_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    flags |= (wd->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    if (type != SS_LEFTNOWORDWRAP)
        flags |= Qt::TextWordWrap;
    return flags;
}

class StaticWidget : public QWidget {
public:
    StaticWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd) {}
    QString m_text;

    // The part a change of its text to `now` paints anew, from the lines it drew last; false when they cannot tell.
    bool ChangedInk(const WindowData* wd, const QString& now, QRect* changed)
    {
        const QString t = DrawnText(now);
        const QFont f(font(), this); // as a painter on this widget takes it
        return StaticTextLines::Suits(t, TextFlags(wd), f, layoutDirection()) &&
               m_lines.ChangedInk(f, t, rect(), changed);
    }

protected:
    // A static that fills its whole rectangle says so to Qt, so that a change of its text repaints the static alone,
    // not the group box and the dialog beneath it (a status field's clock line, every second). One drawn on its
    // parent's background (a hollow brush) is not opaque; when a static turns so after an opaque paint, what lies
    // beneath is repainted under it at once.
    void KeepOpaque(bool fills)
    {
        if (testAttribute(Qt::WA_OpaquePaintEvent) == fills)
            return;
        setAttribute(Qt::WA_OpaquePaintEvent, fills);
        if (!fills && parentWidget())
            parentWidget()->update(geometry());
    }

    void paintEvent(QPaintEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (!wd)
            return;
        if (HasPaintHandler(wd)) {
            PaintSurfaceWindow(wd, this, ev->rect());
            return;
        }
        auto st = std::static_pointer_cast<StaticState>(wd->control);
        const UINT type = wd->style & SS_TYPEMASK;
        QPainter p(this);
        QColor text, back;
        bool transparent = false;
        const bool answered = QueryControlColors(wd, WM_CTLCOLORSTATIC, &text, &back, &transparent);
        if (!Find(m_hwnd))
            return;
        if (answered && !transparent)
            p.fillRect(rect(), back);
        else if (!answered)
            p.fillRect(rect(), Q(GetSysColor(COLOR_BTNFACE)));
        KeepOpaque(!answered || !transparent);
        switch (type) {
        case SS_BLACKRECT:
            p.fillRect(rect(), Qt::black);
            return;
        case SS_GRAYRECT:
            p.fillRect(rect(), Qt::gray);
            return;
        case SS_WHITERECT:
            p.fillRect(rect(), Qt::white);
            return;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
        case SS_ETCHEDFRAME:
            p.setPen(type == SS_BLACKFRAME ? Qt::black : type == SS_WHITEFRAME ? Qt::white : Qt::gray);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
            return;
        case SS_ETCHEDHORZ:
            p.setPen(Q(GetSysColor(COLOR_BTNSHADOW)));
            p.drawLine(0, 0, width() - 1, 0);
            p.setPen(Qt::white);
            p.drawLine(0, 1, width() - 1, 1);
            return;
        case SS_ETCHEDVERT:
            p.setPen(Qt::gray);
            p.drawLine(0, 0, 0, height() - 1);
            return;
        case SS_ICON:
            if (st->icon)
                p.drawImage(QPoint(0, 0), IconImage(st->icon));
            return;
        case SS_BITMAP:
            if (st->bitmap) {
                // Drawn through a context, so the bitmap's pixels come out as the painting layer keeps them.
                const HWND h = m_hwnd;
                wd->inPaint = true;
                HDC hdc = OpenSurfaceDC(&wd->surface);
                if (wd->surface.Width() != width() || wd->surface.Height() != height())
                    wd->surface.Resize(width(), height());
                CDC* dc = CDC::FromHandle(hdc);
                CDC mem;
                BITMAP bm{};
                if (dc && mem.CreateCompatibleDC(dc) && GetObject(st->bitmap, sizeof(bm), &bm)) {
                    CBitmap* old = mem.SelectObject(CBitmap::FromHandle(st->bitmap));
                    dc->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
                    mem.SelectObject(old);
                }
                CloseSurfaceDC(hdc);
                if ((wd = Find(h)) != nullptr) {
                    wd->inPaint = false;
                    wd->surface.Paint(
                        p, QRect(0, 0, std::min<int>(bm.bmWidth, width()), std::min<int>(bm.bmHeight, height())));
                }
            }
            return;
        default:
            break;
        }
        const int flags = TextFlags(wd);
        p.setFont(font());
        // A disabled static is greyed whatever colour its parent gives it.
        p.setPen(!isEnabled() ? Q(GetSysColor(COLOR_GRAYTEXT)) : answered ? text : Q(GetSysColor(COLOR_WINDOWTEXT)));
        const QString t = DrawnText(m_text);
        if (StaticTextLines::Suits(t, flags, p.font(), p.layoutDirection()))
            m_lines.Draw(p, QRectF(rect()), flags, t, ev->rect());
        else
            p.drawText(rect(), flags, t);
        if (wd->style & (SS_SUNKEN | WS_BORDER)) {
            p.setPen(Qt::gray);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

    void mouseReleaseEvent(QMouseEvent* ev) override
    {
        WindowData* wd = Find(m_hwnd);
        if (wd && (wd->style & SS_NOTIFY) && rect().contains(ev->position().toPoint()))
            NotifyCommand(wd, STN_CLICKED);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        WindowData* wd = Find(m_hwnd);
        if (wd && (wd->style & SS_NOTIFY))
            NotifyCommand(wd, STN_DBLCLK);
    }

private:
    HWND m_hwnd;
    StaticTextLines m_lines;
};

} // namespace

QWidget* MakeStaticWidget(WindowData* wd, QWidget* parent, const CString& text)
{
    const HWND hwnd = wd->hwnd;
    auto* s = new StaticWidget(hwnd, parent);
    wd->control = std::make_shared<StaticState>();
    s->m_text = ToQString(text);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

CString StaticText(WindowData* wd)
{
    return FromQString(static_cast<StaticWidget*>(wd->widget.data())->m_text);
}

namespace {

QStringList DrawnLines(const QString& text)
{
    return DrawnText(text).split(QChar('\n'));
}

// What a change of text from `was` to `now` repaints. A top-aligned text without word wrap keeps every line at its
// place while the number of lines stays: only the lines that differ are painted again (a status field whose clock
// line changes every second repaints that line, not the whole field), where their glyphs were and will be when the
// static keeps the lines it drew, else the band of those lines. Anything else repaints the whole static.
QRect ChangedTextRect(const WindowData* wd, StaticWidget* w, const QString& was, const QString& now)
{
    const UINT type = wd->style & SS_TYPEMASK;
    if (type != SS_LEFTNOWORDWRAP || (wd->style & SS_CENTERIMAGE))
        return w->rect();
    QRect ink;
    if (w->ChangedInk(wd, now, &ink))
        return ink.intersected(w->rect());
    const QStringList a = DrawnLines(was), b = DrawnLines(now);
    if (a.size() != b.size())
        return w->rect();
    int first = -1, last = -1;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return w->rect(); // the same lines in another spelling of their ends
    // The painter places each line on a whole pixel, rounding up: a line lies up to a pixel a line lower than its
    // spacing says. A margin of a few pixels more for glyphs that reach beyond their line (accents, descenders).
    constexpr int kMargin = 3;
    const int spacing = w->fontMetrics().lineSpacing();
    const int top = first * spacing - kMargin;
    const int bottom = (last + 1) * (spacing + 1) + kMargin;
    return QRect(0, top, w->width(), bottom - top).intersected(w->rect());
}

} // namespace

void SetStaticText(WindowData* wd, const CString& text)
{
    auto* s = static_cast<StaticWidget*>(wd->widget.data());
    const QString now = ToQString(text);
    // Setting the text it shows changes nothing on the screen: no repaint (the status pages set their fields on every
    // tick of their timer). A static that paints itself may show more than its text and is repainted all the same.
    const bool selfPainted = HasPaintHandler(wd);
    if (now == s->m_text && !selfPainted)
        return;
    const QRect changed = selfPainted ? s->rect() : ChangedTextRect(wd, s, s->m_text, now);
    s->m_text = now;
    s->update(changed);
}

LRESULT StaticProc(WindowData* wd, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    auto st = std::static_pointer_cast<StaticState>(wd->control);
    *handled = true;
    switch (msg) {
    case STM_SETICON: {
        HICON old = st->icon;
        st->icon = reinterpret_cast<HICON>(w);
        if (wd->widget)
            wd->widget->update();
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(st->icon);
    case STM_SETIMAGE:
        return SetImage(wd, *st, w, l);
    case STM_GETIMAGE:
        return GetImage(*st, w);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        *handled = false;
        return 0;
    }
}

} // namespace platform::qt
