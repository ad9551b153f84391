// Drawing: lines, shapes, fills, pixels, bit-block transfers and icons, with the platform's pixel rules.
// One-pixel lines are rasterised here (so the end point is left out exactly and raster operations apply per pixel);
// curves, wide pens and polygon interiors are rendered by QPainter into a coverage mask without antialiasing, and the
// mask is then applied pixel by pixel with the clip region and the raster operation.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include <QPainter>
#include <QPainterPath>

#include "platform/qt/GdiInternal.h"
#include "platform/qt/Surface.h"

namespace platform::gdi {

bool Source::At(int x, int y, QRgb* out) const
{
    if (none)
        return false;
    if (hatch < 0) {
        *out = color;
        return true;
    }
    const int h = y & 7, v = x & 7, f = (x - y) & 7, b = (x + y) & 7;
    bool on = false;
    switch (hatch) {
    case HS_HORIZONTAL:
        on = h == 0;
        break;
    case HS_VERTICAL:
        on = v == 0;
        break;
    case HS_FDIAGONAL:
        on = f == 0;
        break;
    case HS_BDIAGONAL:
        on = b == 0;
        break;
    case HS_CROSS:
        on = h == 0 || v == 0;
        break;
    case HS_DIAGCROSS:
        on = f == 0 || b == 0;
        break;
    default:
        on = true;
        break;
    }
    if (on) {
        *out = color;
        return true;
    }
    if (opaqueGaps) {
        *out = bk;
        return true;
    }
    return false;
}

Source SolidSource(COLORREF cr)
{
    Source s;
    s.none = false;
    s.color = ToRgb(cr);
    return s;
}

Source BrushSource(DcState& st, const BrushObj* b)
{
    Source s;
    if (!b || b->style == BS_NULL)
        return s;
    s.none = false;
    s.color = ToRgb(b->color);
    if (b->style == BS_HATCHED) {
        s.hatch = b->hatch;
        s.opaqueGaps = st.a.bkMode == OPAQUE;
        s.bk = ToRgb(st.a.bk);
    }
    return s;
}

Source BrushSource(DcState& st)
{
    return BrushSource(st, st.a.brush.get());
}

QRgb ApplyRop2(QRgb dst, QRgb pen, int rop2)
{
    const uint32_t P = pen & 0x00FFFFFFu, D = dst & 0x00FFFFFFu;
    const int code = rop2 - 1; // a truth table over (pen, destination) bits: bit index pen * 2 + destination
    uint32_t r = 0;
    if (code & 1)
        r |= ~P & ~D;
    if (code & 2)
        r |= ~P & D;
    if (code & 4)
        r |= P & ~D;
    if (code & 8)
        r |= P & D;
    return 0xFF000000u | (r & 0x00FFFFFFu);
}

namespace {

// `n` pixels of one colour from `p` on; white and black rows are a byte fill.
void FillSpan(QRgb* p, int n, QRgb c)
{
    // The C library fills a span of 32-bit units many at a time (wchar_t is such a unit here); a plain loop stores
    // one pixel at a time, and a window's background is a few hundred thousand of them.
    static_assert(sizeof(wchar_t) == sizeof(QRgb), "a wide character is one pixel");
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(c), static_cast<size_t>(n));
}

// FillDeviceRect with the clip and the pixels already at hand.
void FillClipped(const Clip& clip, const Pixels& px, const QRect& r, const Source& src, int rop2)
{
    if (src.none || rop2 == R2_NOP)
        return;
    const QRect area = r.intersected(clip.bounds);
    if (area.isEmpty())
        return;
    if (src.hatch < 0 && rop2 == R2_COPYPEN) {
        // One colour copied: whole spans of each clip rectangle (a window's background is most of its pixels).
        const QRgb c = src.color | 0xFF000000u;
        const auto fill = [&](const QRect& part) {
            for (int y = part.top(); y <= part.bottom(); ++y)
                FillSpan(px.Row(y) + part.left(), part.width(), c);
        };
        if (clip.simple)
            fill(area);
        else
            for (const QRect& part : clip.region.intersected(area))
                fill(part);
        return;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* row = px.Row(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!clip.simple && !clip.region.contains(QPoint(x, y)))
                continue;
            QRgb c;
            if (!src.At(x, y, &c))
                continue;
            row[x] = rop2 == R2_COPYPEN ? (c | 0xFF000000u) : ApplyRop2(row[x], c, rop2);
        }
    }
}

} // namespace

void FillDeviceRect(DcState& st, const QRect& r, const Source& src, int rop2)
{
    if (src.none || rop2 == R2_NOP)
        return;
    // A window's whole surface painted one colour (its background erased) is kept as that colour until something
    // else draws on it.
    if (!st.memory && st.surface && !st.a.hasClip && rop2 == R2_COPYPEN && src.hatch < 0 &&
        r.contains(QRect(0, 0, st.surface->Width(), st.surface->Height()))) {
        st.surface->FillRgb(src.color);
        return;
    }
    FillClipped(EffectiveClip(st), Pixels(*st.Target()), r, src, rop2);
}

QImage RenderMask(DcState& st, const QRect& area, const std::function<void(QPainter&)>& draw, QPoint* origin)
{
    Clip clip = EffectiveClip(st);
    const QRect r = area.intersected(clip.bounds);
    if (r.isEmpty())
        return QImage();
    QImage mask(r.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return QImage();
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.translate(-r.x(), -r.y());
        draw(p);
    }
    *origin = r.topLeft();
    return mask;
}

void FillMask(DcState& st, const QImage& mask, QPoint origin, const Source& src, int rop2)
{
    if (mask.isNull() || src.none || rop2 == R2_NOP)
        return;
    Clip clip = EffectiveClip(st);
    const Pixels px(*st.Target());
    const int mw = mask.width(), mh = mask.height();
    if (clip.simple && src.hatch < 0 && rop2 == R2_COPYPEN) {
        // One colour copied under a rectangular clip (text): each mask row cut to the clip once.
        const QRgb c = src.color | 0xFF000000u;
        const int from = std::max(0, clip.bounds.left() - origin.x());
        const int to = std::min(mw - 1, clip.bounds.right() - origin.x());
        for (int my = std::max(0, clip.bounds.top() - origin.y()); my < mh && origin.y() + my <= clip.bounds.bottom();
             ++my) {
            const QRgb* mrow = reinterpret_cast<const QRgb*>(mask.constScanLine(my));
            QRgb* row = px.Row(origin.y() + my) + origin.x();
            for (int mx = from; mx <= to; ++mx)
                if (qAlpha(mrow[mx]) >= 128)
                    row[mx] = c;
        }
        return;
    }
    for (int my = 0; my < mh; ++my) {
        const QRgb* mrow = reinterpret_cast<const QRgb*>(mask.constScanLine(my));
        const int y = origin.y() + my;
        if (y < clip.bounds.top() || y > clip.bounds.bottom())
            continue;
        QRgb* row = px.Row(y);
        for (int mx = 0; mx < mw; ++mx) {
            if (qAlpha(mrow[mx]) < 128)
                continue;
            const int x = origin.x() + mx;
            if (!clip.Contains(x, y))
                continue;
            QRgb c;
            if (!src.At(x, y, &c))
                continue;
            row[x] = rop2 == R2_COPYPEN ? (c | 0xFF000000u) : ApplyRop2(row[x], c, rop2);
        }
    }
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace {

// Dash patterns of one-pixel pens, in pixels: on, off, on, off ...
const std::vector<int>* PatternOf(int style)
{
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return &dash;
    case PS_DOT:
        return &dot;
    case PS_DASHDOT:
        return &dashDot;
    case PS_DASHDOTDOT:
        return &dashDotDot;
    default:
        return nullptr;
    }
}

int PatternLength(const std::vector<int>& pat)
{
    int total = 0;
    for (int v : pat)
        total += v;
    return total;
}

// Whether pixel number `step` of a dashed line is in a dash (true) or in a gap; `total` is the pattern's length.
bool DashOn(const std::vector<int>& pat, int total, int step)
{
    int pos = step % total;
    for (size_t i = 0; i < pat.size(); ++i) {
        if (pos < pat[i])
            return (i % 2) == 0;
        pos -= pat[i];
    }
    return true;
}

bool PenIsNull(const DcState& st)
{
    return !st.a.pen || st.a.pen->style == PS_NULL;
}
int PenWidth(const DcState& st)
{
    return st.a.pen ? st.a.pen->width : 1;
}

// A one-pixel line in device coordinates from (x0, y0) up to, not including, (x1, y1).
// What a one-pixel pen draws with, read once for all the lines of a call.
struct ThinPen {
    explicit ThinPen(const DcState& st)
        : color(ToRgb(st.a.pen->color)), bk(ToRgb(st.a.bk)), opaque(st.a.bkMode == OPAQUE),
          pat(PatternOf(st.a.pen->style)), patLength(pat ? PatternLength(*pat) : 0), rop2(st.a.rop2)
    {
    }
    QRgb color, bk;
    bool opaque;
    const std::vector<int>* pat;
    int patLength;
    int rop2;
};

// `px` holds the target's pixels; the dash position is the context's.
void ThinLine(DcState& st, const ThinPen& pen, const Clip& clip, const Pixels& px, int x0, int y0, int x1, int y1)
{
    const QRgb color = pen.color, bk = pen.bk;
    const std::vector<int>* pat = pen.pat;
    const int rop2 = pen.rop2;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    const auto step = [&] { // to the next pixel of the line
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    };
    if (!pat && clip.simple && rop2 == R2_COPYPEN) {
        // A solid line copied under a rectangular clip: only the bounds are tested at each step.
        const QRgb c = color | 0xFF000000u;
        const int l = clip.bounds.left(), r = clip.bounds.right(), t = clip.bounds.top(), b = clip.bounds.bottom();
        while (x0 != x1 || y0 != y1) {
            if (x0 >= l && x0 <= r && y0 >= t && y0 <= b)
                px.Row(y0)[x0] = c;
            step();
        }
        return;
    }
    const bool opaque = pen.opaque;
    const int patLength = pen.patLength;
    while (x0 != x1 || y0 != y1) {
        if (pat) {
            if (DashOn(*pat, patLength, st.a.styleStep++))
                PlotPixel(px, clip, x0, y0, color, rop2);
            else if (opaque)
                PlotPixel(px, clip, x0, y0, bk, rop2);
        } else {
            PlotPixel(px, clip, x0, y0, color, rop2);
        }
        step();
    }
}

// Colours every edge pixel of `r` that lies within `clip`.
void FrameSolid(const Pixels& px, const QRect& clip, const QRect& r, QRgb c)
{
    const auto plot = [&](int x, int y) {
        if (x >= clip.left() && x <= clip.right() && y >= clip.top() && y <= clip.bottom())
            px.Row(y)[x] = c;
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        plot(x, r.top());
        plot(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        plot(r.left(), y);
        plot(r.right(), y);
    }
}

QPen MaskPen(int width)
{
    QPen p(Qt::white);
    p.setWidth(width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

QRect BoundsOf(const std::vector<QPoint>& pts, int grow)
{
    int l = pts[0].x(), r = l, t = pts[0].y(), b = t;
    for (const QPoint& p : pts) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRect(QPoint(l - grow, t - grow), QPoint(r + grow, b + grow));
}

// The pen along device points (closed: back to the first), by the pen's width.
void StrokeDevice(DcState& st, const std::vector<QPoint>& pts, bool closed)
{
    if (PenIsNull(st) || pts.size() < 2 || st.a.rop2 == R2_NOP)
        return;
    const int w = PenWidth(st);
    if (w <= 1) {
        const Clip clip = EffectiveClip(st);
        const Pixels px(*st.Target());
        const ThinPen pen(st);
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            ThinLine(st, pen, clip, px, pts[i].x(), pts[i].y(), pts[i + 1].x(), pts[i + 1].y());
        if (closed)
            ThinLine(st, pen, clip, px, pts.back().x(), pts.back().y(), pts[0].x(), pts[0].y());
        return;
    }
    QPainterPath path(QPointF(pts[0]) + QPointF(0.5, 0.5));
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo(QPointF(pts[i]) + QPointF(0.5, 0.5));
    if (closed)
        path.closeSubpath();
    QPoint origin;
    QImage mask = RenderMask(
        st, BoundsOf(pts, w),
        [&](QPainter& p) {
            p.setPen(MaskPen(w));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        },
        &origin);
    FillMask(st, mask, origin, SolidSource(st.a.pen->color), st.a.rop2);
}

QPoint Dev(const DcState& st, int x, int y)
{
    return QPoint(x, y) + st.a.org;
}

// The pen from one device point to another (a graph's thousands of short lines): a one-pixel pen without a list.
void StrokeSegment(DcState& st, QPoint from, QPoint to)
{
    if (PenIsNull(st) || st.a.rop2 == R2_NOP)
        return;
    if (PenWidth(st) > 1) {
        StrokeDevice(st, {from, to}, false);
        return;
    }
    ThinLine(st, ThinPen(st), EffectiveClip(st), Pixels(*st.Target()), from.x(), from.y(), to.x(), to.y());
}

// Device rectangle l..r-1, t..b-1 from two corners in logical coordinates (normalised).
QRect DevRect(const DcState& st, int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1))
        .translated(st.a.org);
}
QRect DevRect(const DcState& st, const RECT& r)
{
    return DevRect(st, r.left, r.top, r.right, r.bottom);
}

// Logical points to device points.
std::vector<QPoint> DevPoints(const DcState& st, const POINT* pts, int n)
{
    std::vector<QPoint> out;
    out.reserve((size_t)n);
    for (int i = 0; i < n; ++i)
        out.push_back(Dev(st, pts[i].x, pts[i].y));
    return out;
}

// Strokes a figure of its own: its dash pattern starts afresh and the pattern step of the current line is kept.
void StrokeFigure(DcState& st, const std::vector<QPoint>& pts, bool closed)
{
    const int saved = st.a.styleStep;
    st.a.styleStep = 0;
    StrokeDevice(st, pts, closed);
    st.a.styleStep = saved;
}

// The box a rounded shape's outline follows (through the centres of the edge pixels of `r`) and the one its fill
// follows: the same, or without a pen one pixel less at the right and the bottom.
QRectF OutlineBox(const QRect& r)
{
    return QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
}
QRectF FillBox(const DcState& st, const QRect& r)
{
    return PenIsNull(st) ? QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1) : OutlineBox(r);
}

// A shape given as a Qt path in device coordinates (pixel corners), filled with the brush and outlined with the pen.
// `fill` covers the interior (pixel centres inside), `outline` passes through the centres of the edge pixels.
void DrawShape(DcState& st, const QRect& bounds, const QPainterPath& fill, const QPainterPath& outline)
{
    const int w = PenIsNull(st) ? 0 : PenWidth(st);
    Source brush = BrushSource(st);
    if (!brush.none) {
        QPoint origin;
        QImage mask = RenderMask(
            st, bounds,
            [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawPath(fill);
            },
            &origin);
        FillMask(st, mask, origin, brush, st.a.rop2);
    }
    if (w > 0) {
        QPoint origin;
        QImage mask = RenderMask(
            st, bounds.adjusted(-w, -w, w, w),
            [&](QPainter& p) {
                QPen pen = MaskPen(w);
                if (w == 1)
                    pen.setWidth(0); // cosmetic: exactly one pixel
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawPath(outline);
            },
            &origin);
        // Curves are outlined solid whatever the pen's dash style.
        FillMask(st, mask, origin, SolidSource(st.a.pen->color), st.a.rop2);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Lines.

CPoint CDC::MoveTo(int x, int y)
{
    DcState* st = S(this);
    if (!st)
        return CPoint();
    CPoint old(st->a.pos.x(), st->a.pos.y());
    st->a.pos = QPoint(x, y);
    st->a.styleStep = 0;
    return old;
}

CPoint CDC::GetCurrentPosition() const
{
    DcState* st = S(this);
    return st ? CPoint(st->a.pos.x(), st->a.pos.y()) : CPoint();
}

BOOL CDC::LineTo(int x, int y)
{
    DcState* st = S(this);
    if (!st)
        return FALSE;
    StrokeSegment(*st, Dev(*st, st->a.pos.x(), st->a.pos.y()), Dev(*st, x, y));
    st->a.pos = QPoint(x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    DcState* st = S(this);
    if (!st || !lpPoints || nCount < 2)
        return FALSE;
    StrokeFigure(*st, DevPoints(*st, lpPoints, nCount), false); // neither uses nor moves the current position
    return TRUE;
}

BOOL CDC::PolylineTo(const POINT* lpPoints, int nCount)
{
    DcState* st = S(this);
    if (!st || !lpPoints || nCount < 1)
        return FALSE;
    std::vector<QPoint> pts = DevPoints(*st, lpPoints, nCount);
    pts.insert(pts.begin(), Dev(*st, st->a.pos.x(), st->a.pos.y()));
    StrokeDevice(*st, pts, false);
    st->a.pos = QPoint(lpPoints[nCount - 1].x, lpPoints[nCount - 1].y);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Shapes.

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    DcState* st = S(this);
    if (!st)
        return FALSE;
    const QRect r = DevRect(*st, x1, y1, x2, y2); // l..r-1, t..b-1
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    if (PenIsNull(*st)) {
        // Without a pen the platform fills one pixel less at the right and the bottom.
        FillDeviceRect(*st, r.adjusted(0, 0, -1, -1), BrushSource(*st), st->a.rop2);
        return TRUE;
    }
    int w = PenWidth(*st);
    if (w <= 1) {
        // A one-pixel frame (a graph's point markers are thousands of them): one clip, the four sides drawn here.
        if (st->a.rop2 == R2_NOP)
            return TRUE;
        const Clip clip = EffectiveClip(*st);
        const Pixels px(*st->Target());
        if (r.width() > 2 && r.height() > 2) // a box of one or two pixels across is all outline
            FillClipped(clip, px, r.adjusted(1, 1, -1, -1), BrushSource(*st), st->a.rop2);
        if (!PatternOf(st->a.pen->style) && st->a.rop2 == R2_COPYPEN && clip.simple) {
            // Solid and copied, the four lines cover every edge pixel of the box once or more, except in a box of
            // one pixel, where all four are empty. The dash position is left as it was.
            if (r.width() > 1 || r.height() > 1)
                FrameSolid(px, clip.bounds, r, ToRgb(st->a.pen->color) | 0xFF000000u);
            return TRUE;
        }
        const QPoint c[4] = {r.topLeft(), QPoint(r.right(), r.top()), r.bottomRight(), QPoint(r.left(), r.bottom())};
        const int saved = st->a.styleStep; // the outline is a figure of its own
        st->a.styleStep = 0;
        const ThinPen pen(*st);
        for (int i = 0; i < 4; ++i)
            ThinLine(*st, pen, clip, px, c[i].x(), c[i].y(), c[(i + 1) % 4].x(), c[(i + 1) % 4].y());
        st->a.styleStep = saved;
        return TRUE;
    }
    QRect frame = r;
    if (st->a.pen->style == PS_INSIDEFRAME && w > 1) {
        const int in = w / 2;
        frame = r.adjusted(in, in, -(w - 1 - in), -(w - 1 - in));
    }
    const int inner = w <= 1 ? 1 : (w + 1) / 2;
    FillDeviceRect(*st, frame.adjusted(inner, inner, -inner, -inner), BrushSource(*st), st->a.rop2);
    StrokeFigure(*st,
                 {frame.topLeft(), QPoint(frame.right(), frame.top()), frame.bottomRight(),
                  QPoint(frame.left(), frame.bottom())},
                 true);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    DcState* st = S(this);
    if (!st)
        return FALSE;
    const QRect r = DevRect(*st, x1, y1, x2, y2);
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    QPainterPath fill, outline;
    fill.addEllipse(FillBox(*st, r));
    outline.addEllipse(OutlineBox(r));
    DrawShape(*st, r, fill, outline);
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    DcState* st = S(this);
    if (!st)
        return FALSE;
    const QRect r = DevRect(*st, x1, y1, x2, y2);
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    const double rx = std::abs(x3) / 2.0, ry = std::abs(y3) / 2.0;
    QPainterPath fill, outline;
    fill.addRoundedRect(FillBox(*st, r), rx, ry);
    outline.addRoundedRect(OutlineBox(r), rx, ry);
    DrawShape(*st, r, fill, outline);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    DcState* st = S(this);
    if (!st || !lpPoints || nCount < 2)
        return FALSE;
    const std::vector<QPoint> pts = DevPoints(*st, lpPoints, nCount);
    QPolygonF poly;
    for (const QPoint& pt : pts)
        poly << QPointF(pt) + QPointF(0.5, 0.5);
    Source brush = BrushSource(*st);
    if (!brush.none) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addPolygon(poly);
        path.closeSubpath();
        QPoint origin;
        QImage mask = RenderMask(
            *st, BoundsOf(pts, 1),
            [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawPath(path);
            },
            &origin);
        FillMask(*st, mask, origin, brush, st->a.rop2);
    }
    StrokeFigure(*st, pts, true);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Fills and frames.

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    DcState* st = S(this);
    if (!st || !lpRect || !pBrush)
        return;
    auto b = LookupAs<BrushObj>(pBrush->m_hObject, GdiKind::Brush);
    if (!b)
        return;
    FillDeviceRect(*st, DevRect(*st, *lpRect), BrushSource(*st, b.get()), R2_COPYPEN);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    DcState* st = S(this);
    if (!st || !lpRect)
        return;
    st->a.bk = clr;
    FillDeviceRect(*st, DevRect(*st, *lpRect), SolidSource(clr), R2_COPYPEN);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    DcState* st = S(this);
    if (!st || !lpRect || !pBrush)
        return;
    auto b = LookupAs<BrushObj>(pBrush->m_hObject, GdiKind::Brush);
    if (!b)
        return;
    const QRect r = DevRect(*st, *lpRect);
    if (r.isEmpty())
        return;
    Source src = BrushSource(*st, b.get());
    FillDeviceRect(*st, QRect(r.left(), r.top(), r.width(), 1), src, R2_COPYPEN);
    FillDeviceRect(*st, QRect(r.left(), r.bottom(), r.width(), 1), src, R2_COPYPEN);
    FillDeviceRect(*st, QRect(r.left(), r.top(), 1, r.height()), src, R2_COPYPEN);
    FillDeviceRect(*st, QRect(r.right(), r.top(), 1, r.height()), src, R2_COPYPEN);
}

void CDC::InvertRect(LPCRECT lpRect)
{
    DcState* st = S(this);
    if (!st || !lpRect)
        return;
    FillDeviceRect(*st, DevRect(*st, *lpRect), SolidSource(0), R2_NOT);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (lpRect)
        Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
                   clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // As the framework does it, four solid fills (which leave the last colour as the background colour).
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

namespace {

// Inverts every other pixel (a checkerboard) of a device region: the focus and drag rectangles.
void InvertHalftone(DcState& st, const QRegion& region)
{
    Clip clip = EffectiveClip(st);
    const Pixels px(*st.Target());
    for (const QRect& r : region) {
        const QRect a = r.intersected(clip.bounds);
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x)
                if (((x + y) & 1) == 0 && clip.Contains(x, y)) {
                    QRgb* p = px.Row(y) + x;
                    *p = ApplyRop2(*p, 0, R2_NOT);
                }
    }
}

QRegion FrameRegion(const QRect& r, int cx, int cy)
{
    if (r.isEmpty())
        return QRegion();
    return QRegion(r).subtracted(QRegion(r.adjusted(cx, cy, -cx, -cy)));
}

} // namespace

void CDC::DrawFocusRect(LPCRECT lpRect)
{
    DcState* st = S(this);
    if (!st || !lpRect)
        return;
    InvertHalftone(*st, FrameRegion(DevRect(*st, *lpRect), 1, 1));
}

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush*, CBrush*)
{
    DcState* st = S(this);
    if (!st)
        return;
    if (lpRectLast && !::IsRectEmpty(lpRectLast))
        InvertHalftone(*st, FrameRegion(DevRect(*st, *lpRectLast), sizeLast.cx, sizeLast.cy));
    if (lpRect && !::IsRectEmpty(lpRect))
        InvertHalftone(*st, FrameRegion(DevRect(*st, *lpRect), size.cx, size.cy));
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    if (!S(this) || !lpRect)
        return FALSE;
    CRect r(*lpRect);
    struct Pass {
        UINT raised, sunken;
        COLORREF raisedTL, raisedBR, sunkenTL, sunkenBR;
    };
    const Pass passes[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    for (const Pass& p : passes) {
        COLORREF tl, br;
        if (nEdge & p.raised) {
            tl = p.raisedTL;
            br = p.raisedBR;
        } else if (nEdge & p.sunken) {
            tl = p.sunkenTL;
            br = p.sunkenBR;
        } else {
            continue;
        }
        if (nFlags & BF_FLAT)
            tl = br = COLOR_BTNSHADOW;
        if (nFlags & BF_TOP)
            FillSolidRect(r.left, r.top, r.Width(), 1, tl);
        if (nFlags & BF_LEFT)
            FillSolidRect(r.left, r.top, 1, r.Height(), tl);
        if (nFlags & BF_BOTTOM)
            FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, br);
        if (nFlags & BF_RIGHT)
            FillSolidRect(r.right - 1, r.top, 1, r.Height(), br);
        r.DeflateRect((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0, (nFlags & BF_RIGHT) ? 1 : 0,
                      (nFlags & BF_BOTTOM) ? 1 : 0);
    }
    if (nFlags & BF_MIDDLE)
        FillSolidRect(&r, COLOR_BTNFACE);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Pixels.

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    DcState* st = S(this);
    if (!st)
        return CLR_INVALID;
    const QPoint d = Dev(*st, x, y);
    Clip clip = EffectiveClip(*st);
    if (!clip.Contains(d.x(), d.y()))
        return CLR_INVALID;
    PlotPixel(Pixels(*st->Target()), clip, d.x(), d.y(), ToRgb(crColor), R2_COPYPEN);
    return Resolve(crColor);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    DcState* st = S(this);
    if (!st)
        return CLR_INVALID;
    const QPoint d = Dev(*st, x, y);
    if (!EffectiveClip(*st).Contains(d.x(), d.y()))
        return CLR_INVALID;
    return FromRgb(st->Target()->pixel(d));
}

// ---------------------------------------------------------------------------------------------------------------
// Bit-block transfers.

namespace {

bool RopKnown(DWORD rop)
{
    switch (rop) {
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT:
    case SRCERASE:
    case NOTSRCCOPY:
    case NOTSRCERASE:
    case MERGEPAINT:
    case PATCOPY:
    case PATINVERT:
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS:
        return true;
    default:
        return false;
    }
}
bool RopNeedsSource(DWORD rop)
{
    return (((rop >> 2) ^ rop) & 0x00330000u) != 0;
}
// Whether the result depends on the pattern (the brush): the truth table differs where only the pattern bit does.
bool RopNeedsPattern(DWORD rop)
{
    return (((rop >> 4) ^ rop) & 0x000F0000u) != 0;
}

// The ternary raster operation: its code byte is a truth table over (pattern, source, destination) bits.
QRgb ApplyRop3(DWORD rop, QRgb P, QRgb Sv, QRgb D)
{
    const uint32_t code = (rop >> 16) & 0xFFu;
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code & (1u << i))
            r |= ((i & 4) ? P : ~P) & ((i & 2) ? Sv : ~Sv) & ((i & 1) ? D : ~D);
    return 0xFF000000u | (r & 0x00FFFFFFu);
}

// The parts of a destination rectangle that may be drawn: the clip's rectangles within it (they never overlap).
std::vector<QRect> DrawableParts(const Clip& clip, const QRect& dstRect)
{
    std::vector<QRect> parts;
    const QRect area = dstRect.intersected(clip.bounds);
    if (area.isEmpty())
        return parts;
    if (clip.simple) {
        parts.push_back(area);
        return parts;
    }
    for (const QRect& r : clip.region) {
        const QRect part = r.intersected(area);
        if (!part.isEmpty())
            parts.push_back(part);
    }
    return parts;
}

// Blt core: dest device rect, and for each dest pixel a source pixel from `sample` (given its offset in the rect).
// The brush is read only by the raster operations that use it.
template <class Sample> BOOL Blt(DcState& dst, const QRect& dstRect, DWORD rop, Sample sample)
{
    const std::vector<QRect> parts = DrawableParts(EffectiveClip(dst), dstRect);
    if (parts.empty())
        return TRUE;
    const bool usesPattern = RopNeedsPattern(rop);
    const Source pat = usesPattern ? BrushSource(dst) : Source();
    const Pixels px(*dst.Target());
    for (const QRect& part : parts) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb* row = px.Row(y);
            for (int x = part.left(); x <= part.right(); ++x) {
                QRgb p = 0xFF000000u;
                if (usesPattern && !pat.At(x, y, &p))
                    p = 0xFF000000u;
                const QRgb s = sample(x - dstRect.left(), y - dstRect.top());
                row[x] = rop == SRCCOPY ? (s | 0xFF000000u) : ApplyRop3(rop, p, s, row[x]);
            }
        }
    }
    return TRUE;
}

// A copy of the source area (device coordinates of the source), black outside its image.
QImage SourceCopy(DcState& src, const QRect& r)
{
    QImage out(r.size(), QImage::Format_RGB32);
    out.fill(0xFF000000u);
    const QImage& img = *src.Target();
    const QRect inside = r.intersected(img.rect());
    const Pixels to(out);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QRgb* d = to.Row(y - r.top());
        for (int x = inside.left(); x <= inside.right(); ++x)
            d[x - r.left()] = s[x];
    }
    return out;
}

// A plain copy of equal size, scanline by scanline: each drawable part of the destination takes its source pixels
// straight from the source image (black where the source lies outside it). The source must not overlap the
// destination in one image.
void CopyRows(DcState& dst, const QRect& dstRect, const QImage& srcImg, QPoint srcOrigin)
{
    const Pixels px(*dst.Target());
    const QPoint shift = srcOrigin - dstRect.topLeft(); // destination pixel + shift = source pixel
    const int srcW = srcImg.width(), srcH = srcImg.height();
    const uchar* srcBits = srcImg.constBits();
    const qsizetype srcStride = srcImg.bytesPerLine();
    const bool opaqueSource = srcImg.format() == QImage::Format_RGB32; // its pixels read with alpha 0xFF
    for (const QRect& part : DrawableParts(EffectiveClip(dst), dstRect)) {
        // The destination columns whose source column lies inside the source image.
        const int from = std::max(part.left(), -shift.x());
        const int to = std::min(part.right(), srcW - 1 - shift.x());
        for (int y = part.top(); y <= part.bottom(); ++y) {
            QRgb* d = px.Row(y);
            const int sy = y + shift.y();
            if (sy < 0 || sy >= srcH) {
                std::fill(d + part.left(), d + part.right() + 1, 0xFF000000u);
                continue;
            }
            const QRgb* s = reinterpret_cast<const QRgb*>(srcBits + sy * srcStride);
            int x = part.left();
            for (; x < from && x <= part.right(); ++x)
                d[x] = 0xFF000000u;
            if (opaqueSource && x <= to) {
                std::memcpy(d + x, s + x + shift.x(), static_cast<size_t>(to - x + 1) * sizeof(QRgb));
                x = to + 1;
            }
            for (; x <= to; ++x)
                d[x] = s[x + shift.x()] | 0xFF000000u;
            for (; x <= part.right(); ++x)
                d[x] = 0xFF000000u;
        }
    }
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    DcState* st = S(this);
    if (!st || !RopKnown(dwRop) || nWidth <= 0 || nHeight <= 0)
        return FALSE;
    const QRect dstRect(Dev(*st, x, y), QSize(nWidth, nHeight));
    if (!RopNeedsSource(dwRop))
        return Blt(*st, dstRect, dwRop, [](int, int) { return 0xFF000000u; });
    DcState* src = S(pSrcDC);
    if (!src || nSrcWidth <= 0 || nSrcHeight <= 0)
        return FALSE;
    const QRect srcRect(Dev(*src, xSrc, ySrc), QSize(nSrcWidth, nSrcHeight));
    const bool sameSize = nSrcWidth == nWidth && nSrcHeight == nHeight;
    const QImage& srcImg = *src->Target();
    // A copy within one image whose areas overlap reads the source before any of it is overwritten.
    const bool overlaps = &srcImg == st->Target() && srcRect.intersects(dstRect);
    if (dwRop == SRCCOPY && sameSize && !overlaps) {
        CopyRows(*st, dstRect, srcImg, srcRect.topLeft());
        return TRUE;
    }
    const QImage copy = SourceCopy(*src, srcRect);
    const auto at = [&copy](int cx, int cy) { return reinterpret_cast<const QRgb*>(copy.constScanLine(cy))[cx]; };
    if (sameSize)
        return Blt(*st, dstRect, dwRop, at);
    return Blt(*st, dstRect, dwRop, [&](int dx, int dy) {
        return at((int)((long long)dx * nSrcWidth / nWidth), (int)((long long)dy * nSrcHeight / nHeight));
    });
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    DcState* st = S(this);
    if (!st || RopNeedsSource(dwRop) || !RopKnown(dwRop))
        return FALSE;
    QRect r =
        QRect(QPoint(std::min(x, x + nWidth), std::min(y, y + nHeight)), QSize(std::abs(nWidth), std::abs(nHeight)))
            .translated(st->a.org);
    return Blt(*st, r, dwRop, [](int, int) { return 0xFF000000u; });
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return DrawIconEx(x, y, hIcon, 0, 0);
}

BOOL CDC::DrawIconEx(int x, int y, HICON hIcon, int cx, int cy)
{
    DcState* st = S(this);
    QImage icon = platform::qt::IconImage(hIcon);
    if (!st || icon.isNull())
        return FALSE;
    if ((cx > 0 && cx != icon.width()) || (cy > 0 && cy != icon.height()))
        icon = icon.scaled(cx > 0 ? cx : icon.width(), cy > 0 ? cy : icon.height(), Qt::IgnoreAspectRatio,
                           Qt::FastTransformation);
    Clip clip = EffectiveClip(*st);
    const Pixels px(*st->Target());
    const QPoint o = Dev(*st, x, y);
    for (int iy = 0; iy < icon.height(); ++iy) {
        const QRgb* s = reinterpret_cast<const QRgb*>(icon.constScanLine(iy));
        for (int ix = 0; ix < icon.width(); ++ix) {
            const int dx = o.x() + ix, dy = o.y() + iy;
            const int a = qAlpha(s[ix]);
            if (a == 0 || !clip.Contains(dx, dy))
                continue;
            QRgb* d = px.Row(dy) + dx;
            if (a == 255) {
                *d = s[ix] | 0xFF000000u;
            } else {
                auto mix = [a](int sv, int dv) { return (sv * a + dv * (255 - a) + 127) / 255; };
                *d = qRgb(mix(qRed(s[ix]), qRed(*d)), mix(qGreen(s[ix]), qGreen(*d)), mix(qBlue(s[ix]), qBlue(*d)));
            }
        }
    }
    return TRUE;
}
