// Text: TextOut, ExtTextOut, DrawText, extents and metrics, with rotated fonts (lfEscapement).
// Glyphs are rendered without antialiasing into a coverage mask and set in the text colour; in OPAQUE mode the text's
// cells (its extent, turned with the font) are first filled with the background colour.

#include <cmath>
#include <cwchar>
#include <memory>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include "platform/qt/FontTextCache.h"
#include "platform/qt/GdiInternal.h"

using namespace platform::gdi;

namespace {

const QFont& FontOf(const DcState& st)
{
    static const QFont fallback;
    return st.a.font ? st.a.font->font : fallback;
}
int EscapementOf(const DcState& st)
{
    return st.a.font ? (int)st.a.font->lf.lfEscapement : 0;
}

QString ToQ(LPCTSTR s, int n)
{
    if (!s || n <= 0)
        return QString();
    return QString::fromWCharArray(s, n);
}

int Height(const QFontMetrics& fm)
{
    return fm.ascent() + fm.descent();
}

// The pixels a run of text sets, relative to its reference point: runs of pixels along rows. What QPainter renders
// for a text depends on the font, the text, its turn and where the reference point sits in the text's cell, not on
// where the text is drawn (at whole pixels), so a graph's labels, drawn again at every frame, are laid out and
// rendered once.
struct TextPixels {
    struct Span {
        int y, from, to; ///< from..to inclusive
    };
    std::vector<Span> spans;
};

// Renders the text into a coverage mask (the cell turned, widened by the widest glyph) and keeps its set pixels.
std::shared_ptr<const TextPixels> RenderTextPixels(const QFont& font, const QFontMetrics& fm, const QString& text,
                                                   const QTransform& turn, const QRect& cell)
{
    auto out = std::make_shared<TextPixels>();
    const QRect area = turn.mapRect(QRectF(cell))
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2)
                           .adjusted(-fm.maxWidth(), -2, fm.maxWidth(), 2);
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return out;
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.translate(-area.x(), -area.y());
        p.setTransform(turn, true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPoint(cell.x(), cell.y() + fm.ascent()), text);
    }
    for (int my = 0; my < mask.height(); ++my) {
        const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(my));
        for (int mx = 0; mx < mask.width();) {
            if (qAlpha(row[mx]) < 128) {
                ++mx;
                continue;
            }
            const int from = mx;
            while (mx < mask.width() && qAlpha(row[mx]) >= 128)
                ++mx;
            out->spans.push_back({area.y() + my, area.x() + from, area.x() + mx - 1});
        }
    }
    return out;
}

// Sets the text's pixels at `ref` in one colour, within the clip.
void SetTextPixels(DcState& st, const TextPixels& px, QPoint ref, QRgb color)
{
    const Clip clip = EffectiveClip(st);
    if (clip.bounds.isEmpty() || px.spans.empty())
        return;
    const Pixels target(*st.Target());
    const QRgb c = color | 0xFF000000u;
    for (const TextPixels::Span& s : px.spans) {
        const int y = ref.y() + s.y;
        if (y < clip.bounds.top() || y > clip.bounds.bottom())
            continue;
        const int from = std::max(ref.x() + s.from, clip.bounds.left());
        const int to = std::min(ref.x() + s.to, clip.bounds.right());
        QRgb* row = target.Row(y);
        for (int x = from; x <= to; ++x)
            if (clip.simple || clip.region.contains(QPoint(x, y)))
                row[x] = c;
    }
}

// Draws one run of text with its reference point at device point `ref`, aligned by `align` (TA_*), in the context's
// font and colours. `dx`: optional advances per character. `opaqueBk`: fill the text's cell first.
void DrawRun(DcState& st, QPoint ref, const QString& text, UINT align, const int* dx, bool opaqueBk)
{
    if (text.isEmpty())
        return;
    const QFont& font = FontOf(st);
    const QFontMetrics fm(font);
    int width = 0;
    if (dx) {
        for (int i = 0; i < text.size(); ++i)
            width += dx[i];
    } else {
        width = platform::qt::TextWidthOf(font, text);
    }
    const int height = Height(fm);
    int ox = 0, oy = 0;
    switch (align & TA_CENTER) {
    case TA_CENTER:
        ox = -width / 2;
        break;
    case TA_RIGHT:
        ox = -width;
        break;
    default:
        break;
    }
    switch (align & TA_BASELINE) {
    case TA_BASELINE:
        oy = -fm.ascent();
        break;
    case TA_BOTTOM:
        oy = -height;
        break;
    default:
        break;
    }
    const int esc = EscapementOf(st);
    QTransform t;
    t.translate(ref.x(), ref.y());
    if (esc % 3600 != 0)
        t.rotate(-esc / 10.0);
    const QRect cell(ox, oy, width, height);
    const QRect area = t.mapRect(QRectF(cell)).toAlignedRect().adjusted(-2, -2, 2, 2);

    if (opaqueBk) {
        if (esc % 3600 == 0) {
            FillDeviceRect(st, cell.translated(ref), SolidSource(st.a.bk), R2_COPYPEN);
        } else {
            QPoint origin;
            QImage mask = RenderMask(
                st, area,
                [&](QPainter& p) {
                    p.setTransform(t, true);
                    p.setPen(Qt::NoPen);
                    p.setBrush(Qt::white);
                    p.drawRect(cell);
                },
                &origin);
            FillMask(st, mask, origin, SolidSource(st.a.bk), R2_COPYPEN);
        }
    }
    if (!dx) {
        // The text's pixels depend on the font, the text, the turn and the cell around the reference point.
        // A rendered text holds a few kilobytes: fewer of them are kept per font than widths.
        thread_local platform::qt::FontTextCache<std::shared_ptr<const TextPixels>, 256> rendered;
        const QString key = QString::number(esc) + QLatin1Char(' ') + QString::number(ox) + QLatin1Char(' ') +
                            QString::number(oy) + QLatin1Char(' ') + text;
        const auto pixels = rendered.Get(font, key, [&] {
            QTransform turn;
            if (esc % 3600 != 0)
                turn.rotate(-esc / 10.0);
            return RenderTextPixels(font, fm, text, turn, cell);
        });
        SetTextPixels(st, *pixels, ref, ToRgb(st.a.text));
        return;
    }
    QPoint origin;
    QImage mask = RenderMask(
        st, area.adjusted(-fm.maxWidth(), -2, fm.maxWidth(), 2),
        [&](QPainter& p) {
            p.setTransform(t, true);
            p.setFont(font);
            p.setPen(Qt::white);
            int x = ox;
            for (int i = 0; i < text.size(); ++i) {
                p.drawText(QPoint(x, oy + fm.ascent()), QString(text[i]));
                x += dx[i];
            }
        },
        &origin);
    FillMask(st, mask, origin, SolidSource(st.a.text), R2_COPYPEN);
}

// Runs `fn` with the clip region narrowed to the device rectangle.
template <class F> void WithClip(DcState& st, const QRect& r, F fn)
{
    const bool hadClip = st.a.hasClip;
    const QRegion saved = st.a.clip;
    const QImage* img = st.Target();
    st.a.clip = (hadClip ? saved : QRegion(img->rect())).intersected(r);
    st.a.hasClip = true;
    fn();
    st.a.clip = saved;
    st.a.hasClip = hadClip;
}

QRect DevRect(const DcState& st, const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).translated(st.a.org);
}

// "&x" becomes x (the mnemonic underline is not drawn), "&&" becomes "&".
QString StripPrefix(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&'))
                ++i;
            else
                continue;
        }
        out += s[i];
    }
    return out;
}

// Breaks one paragraph into lines no wider than `width` at blanks; a word wider than the line stays whole.
void WrapParagraph(const QFontMetrics& fm, const QString& para, int width, QStringList* out)
{
    const QStringList words = para.split(QLatin1Char(' '));
    QString line;
    for (int i = 0; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() && i == 0 ? words[i] : line + QLatin1Char(' ') + words[i];
        if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            out->append(line);
            line = words[i];
        } else {
            line = candidate;
        }
    }
    out->append(line);
}

QString Ellipsize(const QFontMetrics& fm, const QString& s, int width)
{
    if (fm.horizontalAdvance(s) <= width)
        return s;
    QString t = s;
    while (!t.isEmpty() && fm.horizontalAdvance(t + QStringLiteral("...")) > width)
        t.chop(1);
    return t + QStringLiteral("...");
}

} // namespace

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    DcState* st = S(this);
    if (!st || !lpszString || nCount < 0)
        return FALSE;
    const QString text = ToQ(lpszString, nCount);
    const bool updateCp = (st->a.align & TA_UPDATECP) != 0;
    const QPoint ref = updateCp ? st->a.pos + st->a.org : QPoint(x, y) + st->a.org;
    DrawRun(*st, ref, text, st->a.align, nullptr, st->a.bkMode == OPAQUE);
    if (updateCp)
        st->a.pos.rx() += QFontMetrics(FontOf(*st)).horizontalAdvance(text);
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                     const int* lpDxWidths)
{
    DcState* st = S(this);
    if (!st)
        return FALSE;
    if (lpRect && (nOptions & ETO_OPAQUE)) {
        RECT r{std::min(lpRect->left, lpRect->right), std::min(lpRect->top, lpRect->bottom),
               std::max(lpRect->left, lpRect->right), std::max(lpRect->top, lpRect->bottom)};
        FillDeviceRect(*st, DevRect(*st, r), SolidSource(st->a.bk), R2_COPYPEN);
    }
    if (!lpszString || nCount == 0)
        return TRUE;
    const QString text = ToQ(lpszString, (int)nCount);
    // With ETO_OPAQUE the rectangle is the background; the cells are filled only in OPAQUE mode without it.
    const bool cellBk = st->a.bkMode == OPAQUE && !(lpRect && (nOptions & ETO_OPAQUE));
    const QPoint ref = QPoint(x, y) + st->a.org;
    if (lpRect && (nOptions & ETO_CLIPPED))
        WithClip(*st, DevRect(*st, *lpRect), [&] { DrawRun(*st, ref, text, st->a.align, lpDxWidths, cellBk); });
    else
        DrawRun(*st, ref, text, st->a.align, lpDxWidths, cellBk);
    return TRUE;
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    DcState* st = S(this);
    if (!st || !lpszString || !lpRect)
        return 0;
    if (nCount < 0)
        nCount = (int)std::wcslen(lpszString);
    QString text = ToQ(lpszString, nCount);
    if (!(nFormat & DT_NOPREFIX))
        text = StripPrefix(text);
    if (nFormat & DT_EXPANDTABS)
        text.replace(QLatin1Char('\t'), QStringLiteral("        "));
    const QFontMetrics fm(FontOf(*st));
    const int lineHeight = Height(fm) + ((nFormat & DT_EXTERNALLEADING) ? std::max(fm.leading(), 0) : 0);
    const int boxWidth = lpRect->right - lpRect->left;

    QStringList lines;
    if (nFormat & DT_SINGLELINE) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        lines.append(text);
    } else {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& para : text.split(QLatin1Char('\n'))) {
            if (nFormat & DT_WORDBREAK)
                WrapParagraph(fm, para, boxWidth, &lines);
            else
                lines.append(para);
        }
    }
    if (nFormat & DT_END_ELLIPSIS)
        for (QString& l : lines)
            l = Ellipsize(fm, l, boxWidth);

    const int total = lineHeight * (int)lines.size();
    if (nFormat & DT_CALCRECT) {
        int widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, fm.horizontalAdvance(l));
        lpRect->right = lpRect->left + widest;
        lpRect->bottom = lpRect->top + total;
        return total;
    }

    int y = lpRect->top;
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER)
            y = lpRect->top + (lpRect->bottom - lpRect->top - lineHeight) / 2;
        else if (nFormat & DT_BOTTOM)
            y = lpRect->bottom - lineHeight;
    }
    const int firstY = y;
    auto drawAll = [&] {
        int ly = firstY;
        for (const QString& l : lines) {
            const int w = platform::qt::TextWidthOf(FontOf(*st), l);
            int x = lpRect->left;
            if (nFormat & DT_CENTER)
                x = lpRect->left + (boxWidth - w) / 2;
            else if (nFormat & DT_RIGHT)
                x = lpRect->right - w;
            DrawRun(*st, QPoint(x, ly) + st->a.org, l, TA_LEFT | TA_TOP, nullptr, st->a.bkMode == OPAQUE);
            ly += lineHeight;
        }
    };
    if (nFormat & DT_NOCLIP)
        drawAll();
    else
        WithClip(*st, DevRect(*st, *lpRect), drawAll);
    return (firstY - lpRect->top) + total;
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    DcState* st = S(this);
    if (!st)
        return CSize();
    const QFont& font = FontOf(*st);
    const QFontMetrics fm(font);
    return CSize(lpszString && nCount > 0 ? platform::qt::TextWidthOf(font, ToQ(lpszString, nCount)) : 0, Height(fm));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    DcState* st = S(this);
    if (!st || !lpMetrics)
        return FALSE;
    const QFont& font = FontOf(*st);
    const QFontMetrics fm(font);
    TEXTMETRIC tm{};
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, (int)tm.tmHeight - font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = st->a.font && st->a.font->lf.lfWeight ? st->a.font->lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = platform::GetScreenLogPixels();
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = L'?';
    tm.tmBreakChar = L' ';
    tm.tmItalic = font.italic() ? 1 : 0;
    tm.tmUnderlined = font.underline() ? 1 : 0;
    tm.tmStruckOut = font.strikeOut() ? 1 : 0;
    tm.tmPitchAndFamily = 0x07 | FF_SWISS; // variable pitch, vector, TrueType
    tm.tmCharSet = ANSI_CHARSET;
    *lpMetrics = tm;
    return TRUE;
}

int CDC::GetTextFace(int nCount, LPTSTR lpszFacename) const
{
    DcState* st = S(this);
    if (!st || !st->a.font || nCount <= 0 || !lpszFacename)
        return 0;
    const wchar_t* face = st->a.font->lf.lfFaceName;
    const int n = std::min((int)wcsnlen(face, LF_FACESIZE), nCount - 1);
    std::wmemcpy(lpszFacename, face, (size_t)n);
    lpszFacename[n] = 0;
    return n;
}

int platform::qt::TextWidthOf(const QFont& font, const QString& text)
{
    // Contexts are used on the user-interface thread, but a drawing made on another thread measures with its own table.
    thread_local FontTextCache<int> widths;
    return widths.Get(font, text, [&] { return QFontMetrics(font).horizontalAdvance(text); });
}
