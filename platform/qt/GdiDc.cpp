// Device contexts: creation, object selection, colours and modes, saved states, clipping; the window contexts and
// the backing surfaces.

#include <atomic>
#include <clocale>
#include <mutex>
#include <unordered_map>

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "platform/qt/GdiInternal.h"
#include "platform/qt/Surface.h"

namespace platform::gdi {
namespace {

// The table owns each context's state and is left alive at exit, so that a CDC destroyed among the
// last statics can still look up and delete its context.
std::unordered_map<HDC, std::unique_ptr<DcState>>& Dcs()
{
    static auto* m = new std::unordered_map<HDC, std::unique_ptr<DcState>>;
    return *m;
}

// One black pixel shared by the contexts that have no bitmap or surface. Drawing there is harmless
// and shows nowhere, and it spares the callers a null test.
QImage& DummyImage()
{
    static QImage* img = [] {
        auto* i = new QImage(1, 1, QImage::Format_RGB32);
        i->fill(0xFF000000u);
        return i;
    }();
    return *img;
}

} // namespace

// Never null. For a window context this goes through Surface::Image(), so a caller that only wants
// the width already makes the surface create its image.
QImage* DcState::Target()
{
    if (memory)
        return bitmap ? &bitmap->Image() : &DummyImage();
    return surface ? &surface->Image() : &DummyImage();
}

// The context looked up last: a drawing sequence asks for the same one call after call. A context's handle is the
// address of its state, so the one value says both.
static std::atomic<HDC> g_lastHdc{nullptr};

// The remembered handle is stored only after the table has confirmed it, and DeleteDc clears it,
// so a match is enough to cast the handle straight to its state. An unknown or null handle gives
// null.
DcState* StateOf(HDC h)
{
    if (!h)
        return nullptr;
    if (h == g_lastHdc.load(std::memory_order_relaxed))
        return reinterpret_cast<DcState*>(h);
    auto it = Dcs().find(h);
    if (it == Dcs().end())
        return nullptr;
    g_lastHdc.store(h, std::memory_order_relaxed);
    return it->second.get();
}

HDC NewDc(std::unique_ptr<DcState> st)
{
    // The handle is the state's address, read before the move. Moving the unique_ptr leaves the
    // object where it is, so the address stays right.
    HDC h = reinterpret_cast<HDC>(st.get());
    Dcs()[h] = std::move(st);
    return h;
}

void DeleteDc(HDC h)
{
    auto it = Dcs().find(h);
    if (it == Dcs().end())
        return;
    HDC expected = h;
    // Forget the remembered handle before the state goes: StateOf would otherwise hand out a freed
    // pointer, or take a new context at the same address for the old one. The exchange leaves
    // another context's handle in place.
    g_lastHdc.compare_exchange_strong(expected, nullptr);
    DcState& st = *it->second;
    Deselect(st.bitmap);
    // A saved level can name a bitmap other than the current one. It is released only if it is
    // still marked as selected here; one since selected into another context keeps its mark.
    for (auto& s : st.saved)
        if (s.second.first && s.second.first->selectedIn == &st)
            Deselect(s.second.first);
    // The wrapper dies with the state, and ~CDC deletes its context only while m_hDC is set.
    // Clearing it first keeps that destructor from coming back here.
    if (st.wrapper)
        st.wrapper->m_hDC = nullptr;
    // CreateCompatibleDC detached this bitmap from its CBitmap, so the context alone answers for
    // it, even when another bitmap is selected at the end.
    if (st.hDefaultBitmap)
        Unregister(st.hDefaultBitmap);
    Dcs().erase(it);
}

// Each tool is kept twice: as the handle that SelectObject gives back, and as the object itself.
// Both must change together. Target, bitmap and saved levels are left as they are.
void InitDefaults(DcState& st)
{
    st.a = Attributes{};
    st.a.hPen = GetStockObject(BLACK_PEN);
    st.a.pen = LookupAs<PenObj>(st.a.hPen, GdiKind::Pen);
    st.a.hBrush = GetStockObject(WHITE_BRUSH);
    st.a.brush = LookupAs<BrushObj>(st.a.hBrush, GdiKind::Brush);
    st.a.hFont = GetStockObject(SYSTEM_FONT);
    st.a.font = LookupAs<FontObj>(st.a.hFont, GdiKind::Font);
}

namespace {

// Works out what may be drawn on, in device coordinates and cut to the target. One rectangle is
// described by bounds alone; the region is filled in only when several rectangles remain.
Clip WorkOutClip(const DcState& st, const QRect& full)
{
    Clip c;
    if (!st.a.hasClip) {
        c.bounds = full;
        return c;
    }
    if (st.a.clip.rectCount() <= 1) {
        // A rectangle (or nothing): no region to build.
        c.bounds = st.a.clip.boundingRect().intersected(full);
        if (c.bounds.isEmpty())
            c.bounds = QRect();
        return c;
    }
    QRegion r = st.a.clip.intersected(full);
    c.bounds = r.boundingRect();
    // Cutting to the target can leave a single rectangle. With a clip of x 0 to 9 and x 200 to 209
    // on a target 100 wide, only the first survives and the clip counts as simple.
    c.simple = r.rectCount() <= 1;
    if (!c.simple)
        c.region = r;
    if (r.isEmpty())
        c.bounds = QRect();
    return c;
}

} // namespace

Clip EffectiveClip(DcState& st)
{
    // The clip depends on the context's region and the target's size alone: the one worked out last is kept with them.
    const QImage* img = st.Target();
    const QSize size(img->width(), img->height());
    ClipMemo& m = st.clipMemo;
    // The memo is compared by value, so code that changes the clip, the bitmap or the surface size
    // has nothing to invalidate. The region comparison, the costliest, comes last and is skipped
    // when there is no clip.
    if (m.valid && m.size == size && m.hasClip == st.a.hasClip && (!st.a.hasClip || m.clip == st.a.clip))
        return m.result;
    m.result = WorkOutClip(st, QRect(QPoint(0, 0), size));
    m.valid = true;
    m.size = size;
    m.hasClip = st.a.hasClip;
    m.clip = st.a.hasClip ? st.a.clip : QRegion();
    return m.result;
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace {

int RegionKindOf(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Turns two logical corners, in either order, into a device rectangle. The right and bottom edges
// are exclusive while QRect's corners are inclusive, hence the - 1: x from 10 to 4 gives pixels 4
// to 9, and an origin of 5 moves them to 9 to 14. Equal edges give an empty rectangle.
QRect DeviceRect(const DcState& st, int x1, int y1, int x2, int y2)
{
    QRect r(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    return r.translated(st.a.org);
}

// The clip region as a full region (the whole target when there is none), for editing.
QRegion CurrentClip(DcState& st)
{
    if (st.a.hasClip)
        return st.a.clip;
    const QImage* img = st.Target();
    return QRegion(0, 0, img->width(), img->height());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

CDC::~CDC()
{
    // Only a context this object created is deleted. The paint and client contexts close theirs in
    // their own destructors and leave m_hDC null for this one.
    if (m_bOwned && m_hDC)
        DeleteDc(m_hDC);
    m_hDC = nullptr;
}

// The wrapper is made once and belongs to the context's state: repeated calls give the same
// pointer, which is valid until the context is deleted and must not be deleted by the caller.
CDC* CDC::FromHandle(HDC hDC)
{
    DcState* st = StateOf(hDC);
    if (!st)
        return nullptr;
    if (!st->wrapper) {
        st->wrapper = std::make_unique<CDC>();
        st->wrapper->m_hDC = hDC;
        st->wrapper->m_hAttribDC = hDC;
    }
    return st->wrapper.get();
}

// Refuses when this object already holds a context or when the handle is unknown. The attached
// context stays someone else's to delete.
BOOL CDC::Attach(HDC hDC)
{
    if (m_hDC || !StateOf(hDC))
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    m_bOwned = false;
    return TRUE;
}

// Gives up the handle without deleting the context. If this object had created it, the caller now
// has to see to its deletion.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_bOwned = false;
    return h;
}

// The argument is not used: every memory context draws in the same 32-bit format. It starts on a 1
// x 1 bitmap of its own, so a real bitmap has to be selected before drawing is of use.
BOOL CDC::CreateCompatibleDC(CDC* /*pDC*/)
{
    if (m_hDC)
        return FALSE;
    auto st = std::make_unique<DcState>();
    st->memory = true;
    InitDefaults(*st);
    CBitmap one;
    if (!one.CreateCompatibleBitmap(nullptr, 1, 1))
        return FALSE;
    // Detach keeps the local CBitmap from deleting the bitmap on return. The handle is also kept
    // as the default, for DeleteDc to release.
    st->hDefaultBitmap = st->hBitmap = one.Detach();
    st->bitmap = LookupAs<BitmapObj>(st->hBitmap, GdiKind::Bitmap);
    DcState* raw = st.get();
    st->bitmap->selectedIn = raw;
    m_hDC = m_hAttribDC = NewDc(std::move(st));
    m_bOwned = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC || !m_bOwned)
        return FALSE;
    DeleteDc(m_hDC);
    m_hDC = m_hAttribDC = nullptr;
    m_bOwned = false;
    return TRUE;
}

// Returns the new level, counted from 1, for RestoreDC; 0 means failure. The bitmap is saved
// beside the attributes because it is not one of them.
int CDC::SaveDC()
{
    DcState* st = S(this);
    if (!st)
        return 0;
    st->saved.push_back({st->a, {st->bitmap, st->hBitmap}});
    return (int)st->saved.size();
}

// Goes back to a level and drops it together with those above it. A positive number is the level
// itself, a negative one counts from the newest.
BOOL CDC::RestoreDC(int nSavedDC)
{
    DcState* st = S(this);
    if (!st || st->saved.empty())
        return FALSE;
    // With three levels saved, -1 gives 3 + 1 - 1 = 3, the newest, and -3 gives 1, the oldest. The
    // next test refuses -4 and beyond, and 0 fails the range test after it.
    size_t level = nSavedDC < 0 ? st->saved.size() + 1 + (size_t)nSavedDC : (size_t)nSavedDC;
    if (nSavedDC < 0 && (size_t)(-nSavedDC) > st->saved.size())
        return FALSE;
    if (level < 1 || level > st->saved.size())
        return FALSE;
    // Copied out first, since the resize destroys the entry.
    auto entry = st->saved[level - 1];
    st->saved.resize(level - 1);
    st->a = entry.first;
    // Only memory contexts have a bitmap to put back. The selectedIn marks must follow the change,
    // as SelectObject uses them to keep a bitmap in one context at a time.
    if (st->memory && entry.second.first != st->bitmap) {
        Deselect(st->bitmap);
        st->bitmap = entry.second.first;
        st->hBitmap = entry.second.second;
        if (st->bitmap)
            st->bitmap->selectedIn = st;
    }
    return TRUE;
}

// The resolution values are the size of the drawing target, not of the screen: a fresh memory
// context reports 1 x 1.
int CDC::GetDeviceCaps(int nIndex) const
{
    DcState* st = S(this);
    if (!st)
        return 0;
    const QImage* img = st->Target();
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return platform::GetScreenLogPixels();
    case HORZRES:
        return img->width();
    case VERTRES:
        return img->height();
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Selection.

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    DcState* st = S(this);
    auto obj = Lookup(hObject);
    if (!st || !obj)
        return nullptr;
    HGDIOBJ prev = nullptr;
    switch (obj->kind) {
    case GdiKind::Pen:
        prev = st->a.hPen;
        st->a.hPen = hObject;
        st->a.pen = std::static_pointer_cast<PenObj>(obj);
        break;
    case GdiKind::Brush:
        prev = st->a.hBrush;
        st->a.hBrush = hObject;
        st->a.brush = std::static_pointer_cast<BrushObj>(obj);
        break;
    case GdiKind::Font:
        prev = st->a.hFont;
        st->a.hFont = hObject;
        st->a.font = std::static_pointer_cast<FontObj>(obj);
        break;
    case GdiKind::Bitmap: {
        auto bmp = std::static_pointer_cast<BitmapObj>(obj);
        // A bitmap goes only into a memory context, and into one at a time. Selecting again the
        // one already in this context is allowed.
        if (!st->memory || (bmp->selectedIn && bmp->selectedIn != st))
            return nullptr;
        prev = st->hBitmap;
        auto old = st->bitmap;
        st->bitmap = bmp;
        st->hBitmap = hObject;
        bmp->selectedIn = st;
        // When the same bitmap is selected again it must stay marked as selected here, so it is
        // not released.
        if (old != bmp)
            Deselect(old);
        return prev;
    }
    case GdiKind::Region: {
        // The region is copied: later changes to the region object do not move the clip, and the
        // object can be deleted at once.
        const QRegion r = std::static_pointer_cast<RegionObj>(obj)->region; // device coordinates
        st->a.hasClip = true;
        st->a.clip = r;
        return reinterpret_cast<HGDIOBJ>((intptr_t)RegionKindOf(r));
    }
    default:
        return nullptr;
    }
    return prev;
}

// A null pen changes nothing and gives null. Otherwise the previous handle is turned into its
// wrapper, and the cast gives null if that is of another class. The brush, font and bitmap
// overloads below work the same way.
CPen* CDC::SelectObject(CPen* pPen)
{
    return pPen ? dynamic_cast<CPen*>(WrapperFor(SelectObject(pPen->m_hObject))) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return pBrush ? dynamic_cast<CBrush*>(WrapperFor(SelectObject(pBrush->m_hObject))) : nullptr;
}
CFont* CDC::SelectObject(CFont* pFont)
{
    return pFont ? dynamic_cast<CFont*>(WrapperFor(SelectObject(pFont->m_hObject))) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return pBitmap ? dynamic_cast<CBitmap*>(WrapperFor(SelectObject(pBitmap->m_hObject))) : nullptr;
}
// Unlike the other overloads, a null pointer has an effect here: it removes the clip.
int CDC::SelectObject(CRgn* pRgn)
{
    return SelectClipRgn(pRgn);
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return WrapperFor(SelectObject(GetStockObject(nIndex)));
}

CPen* CDC::GetCurrentPen() const
{
    DcState* st = S(this);
    return st ? dynamic_cast<CPen*>(WrapperFor(st->a.hPen)) : nullptr;
}
CBrush* CDC::GetCurrentBrush() const
{
    DcState* st = S(this);
    return st ? dynamic_cast<CBrush*>(WrapperFor(st->a.hBrush)) : nullptr;
}
CFont* CDC::GetCurrentFont() const
{
    DcState* st = S(this);
    return st ? dynamic_cast<CFont*>(WrapperFor(st->a.hFont)) : nullptr;
}
// A window context draws on its surface and has no bitmap, hence null.
CBitmap* CDC::GetCurrentBitmap() const
{
    DcState* st = S(this);
    return st && st->memory ? dynamic_cast<CBitmap*>(WrapperFor(st->hBitmap)) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Colours and modes.

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    DcState* st = S(this);
    if (!st)
        return CLR_INVALID;
    COLORREF old = st->a.text;
    st->a.text = crColor;
    return old;
}
COLORREF CDC::GetTextColor() const
{
    DcState* st = S(this);
    return st ? st->a.text : CLR_INVALID;
}
COLORREF CDC::SetBkColor(COLORREF crColor)
{
    DcState* st = S(this);
    if (!st)
        return CLR_INVALID;
    COLORREF old = st->a.bk;
    st->a.bk = crColor;
    return old;
}
COLORREF CDC::GetBkColor() const
{
    DcState* st = S(this);
    return st ? st->a.bk : CLR_INVALID;
}
// An unknown mode is refused with 0 and the current one stays, so the stored mode remains one of
// the two.
int CDC::SetBkMode(int nBkMode)
{
    DcState* st = S(this);
    if (!st || (nBkMode != TRANSPARENT && nBkMode != OPAQUE))
        return 0;
    int old = st->a.bkMode;
    st->a.bkMode = nBkMode;
    return old;
}
int CDC::GetBkMode() const
{
    DcState* st = S(this);
    return st ? st->a.bkMode : 0;
}
// Modes outside R2_BLACK to R2_WHITE are refused with 0 and change nothing.
int CDC::SetROP2(int nDrawMode)
{
    DcState* st = S(this);
    if (!st || nDrawMode < R2_BLACK || nDrawMode > R2_WHITE)
        return 0;
    int old = st->a.rop2;
    st->a.rop2 = nDrawMode;
    return old;
}
int CDC::GetROP2() const
{
    DcState* st = S(this);
    return st ? st->a.rop2 : 0;
}
UINT CDC::SetTextAlign(UINT nFlags)
{
    DcState* st = S(this);
    if (!st)
        return 0xFFFFFFFFu;
    UINT old = st->a.align;
    st->a.align = nFlags;
    return old;
}
UINT CDC::GetTextAlign() const
{
    DcState* st = S(this);
    return st ? st->a.align : 0xFFFFFFFFu;
}
// Only MM_TEXT is supported, one unit being one pixel. That is why logical and device coordinates
// differ by the origin alone throughout these methods.
int CDC::SetMapMode(int nMapMode)
{
    return nMapMode == MM_TEXT && S(this) ? MM_TEXT : 0;
}

// The clip is kept in device coordinates, so moving the origin does not move it. Rectangles passed
// to the clip methods afterwards are shifted by the new origin.
CPoint CDC::SetViewportOrg(int x, int y)
{
    DcState* st = S(this);
    if (!st)
        return CPoint();
    CPoint old(st->a.org.x(), st->a.org.y());
    st->a.org = QPoint(x, y);
    return old;
}
CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    DcState* st = S(this);
    if (!st)
        return CPoint();
    CPoint old(st->a.org.x(), st->a.org.y());
    st->a.org += QPoint(dx, dy);
    return old;
}
CPoint CDC::GetViewportOrg() const
{
    DcState* st = S(this);
    return st ? CPoint(st->a.org.x(), st->a.org.y()) : CPoint();
}

// ---------------------------------------------------------------------------------------------------------------
// Clipping.

int CDC::SelectClipRgn(CRgn* pRgn)
{
    DcState* st = S(this);
    if (!st)
        return RGN_ERROR;
    // No region means no clip: drawing reaches the whole target again. This differs from an empty
    // region, which sets a clip that lets nothing through.
    if (!pRgn || !pRgn->m_hObject) {
        st->a.hasClip = false;
        st->a.clip = QRegion();
        return SIMPLEREGION;
    }
    auto r = LookupAs<RegionObj>(pRgn->m_hObject, GdiKind::Region);
    if (!r)
        return RGN_ERROR;
    // Region coordinates are device coordinates, as on the platform.
    st->a.hasClip = true;
    st->a.clip = r->region;
    return RegionKindOf(st->a.clip);
}

// Combines the region with the current clip. RGN_COPY replaces the clip and accepts null; the
// other modes need a region and leave the clip alone on failure.
int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    DcState* st = S(this);
    if (!st)
        return RGN_ERROR;
    if (nMode == RGN_COPY || (!pRgn && nMode == RGN_COPY))
        return SelectClipRgn(pRgn);
    auto r = pRgn ? LookupAs<RegionObj>(pRgn->m_hObject, GdiKind::Region) : nullptr;
    if (!r)
        return RGN_ERROR;
    // Without a clip the whole target is the starting point: on a 100 x 50 target, RGN_DIFF with a
    // 10 x 10 corner leaves everything but that corner.
    QRegion cur = CurrentClip(*st);
    switch (nMode) {
    case RGN_AND:
        cur = cur.intersected(r->region);
        break;
    case RGN_OR:
        cur = cur.united(r->region);
        break;
    case RGN_XOR:
        cur = cur.xored(r->region);
        break;
    case RGN_DIFF:
        cur = cur.subtracted(r->region);
        break;
    default:
        return RGN_ERROR;
    }
    st->a.hasClip = true;
    st->a.clip = cur;
    return RegionKindOf(cur);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    DcState* st = S(this);
    if (!st)
        return RGN_ERROR;
    QRegion cur = CurrentClip(*st).intersected(DeviceRect(*st, x1, y1, x2, y2));
    // Set even when nothing is left of the clip. With hasClip false an empty result would mean the
    // whole target instead of nothing.
    st->a.hasClip = true;
    st->a.clip = cur;
    return RegionKindOf(cur);
}

// Takes logical coordinates like IntersectClipRect. Cutting a hole usually leaves several
// rectangles, and then the result is COMPLEXREGION.
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    DcState* st = S(this);
    if (!st)
        return RGN_ERROR;
    QRegion cur = CurrentClip(*st).subtracted(DeviceRect(*st, x1, y1, x2, y2));
    st->a.hasClip = true;
    st->a.clip = cur;
    return RegionKindOf(cur);
}

// The offset is a distance in pixels, so the origin plays no part. Without a clip there is nothing
// to move.
int CDC::OffsetClipRgn(int x, int y)
{
    DcState* st = S(this);
    if (!st)
        return RGN_ERROR;
    if (!st->a.hasClip)
        return SIMPLEREGION;
    st->a.clip.translate(x, y);
    return RegionKindOf(st->a.clip);
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    DcState* st = S(this);
    if (!st || !lpRect)
        return RGN_ERROR;
    Clip c = EffectiveClip(*st);
    if (c.bounds.isEmpty()) {
        *lpRect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Back to logical coordinates, and from inclusive to exclusive edges: device pixels 10 to 19
    // with an origin of 4 become left 6 and right 16.
    const QRect b = c.bounds.translated(-st->a.org);
    *lpRect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return c.simple ? SIMPLEREGION : COMPLEXREGION;
}

// The point is logical and is moved by the origin, because the clip is in device coordinates.
BOOL CDC::PtVisible(int x, int y) const
{
    DcState* st = S(this);
    if (!st)
        return FALSE;
    return EffectiveClip(*st).Contains(x + st->a.org.x(), y + st->a.org.y());
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    DcState* st = S(this);
    if (!st || !lpRect)
        return FALSE;
    Clip c = EffectiveClip(*st);
    const QRect r = DeviceRect(*st, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    // For a complex clip the bounds are not enough: a rectangle lying wholly in a hole meets the
    // bounds but none of the region.
    if (c.simple)
        return c.bounds.intersects(r);
    return c.region.intersects(r);
}

// ---------------------------------------------------------------------------------------------------------------
// Window contexts.

namespace platform::qt {
namespace {
// Finds a window's surface. Until SetSurfaceResolver is called no window has one, and contexts
// opened for windows draw on the dummy image.
SurfaceResolver g_resolver = nullptr;
}

Surface::Surface() = default;
Surface::~Surface() = default;

// Keeps the top left part of the contents and makes new pixels white. Asking for the present size
// does nothing.
void Surface::Resize(int cx, int cy)
{
    // The image never gets smaller than 1 x 1, so a context always has somewhere to draw.
    cx = std::clamp(cx, 1, 8192);
    cy = std::clamp(cy, 1, 8192);
    if (cx == m_cx && cy == m_cy)
        return;
    // Without an image only the filled area is cut down. Filled at 200 x 100, shrunk to 150 wide
    // and widened to 300, it stays 150 wide and the rest shows white, just as a real image would.
    if (m_image.isNull()) {
        m_cx = cx;
        m_cy = cy;
        m_filled = m_filled.boundedTo(QSize(cx, cy)); // as an image would keep it: new pixels white
        return;
    }
    QImage img(cx, cy, QImage::Format_RGB32);
    // If memory runs out the old image and size both stay, so the two still agree.
    if (img.isNull())
        return;
    img.fill(0xFFFFFFFFu);
    {
        // The inner block ends the painter before the image is assigned below: copying an image
        // that is still being painted on makes a deep copy.
        QPainter p(&img);
        p.drawImage(0, 0, m_image);
    }
    m_image = img;
    m_cx = cx;
    m_cy = cy;
}

bool Surface::MakeImage()
{
    m_image = QImage(m_cx, m_cy, QImage::Format_RGB32);
    if (!m_image.isNull())
        return true;
    // No memory for the whole size: the smallest image, so that contexts still have somewhere to draw.
    m_image = QImage(1, 1, QImage::Format_RGB32);
    // The size follows the image, so Paint stays inside it. The next Resize to a larger size
    // differs from 1 x 1 and tries again.
    m_cx = m_cy = 1;
    return !m_image.isNull();
}

// Creates the image at the first request and draws into it what FillRgb had only noted, so that a
// late image looks like one that was there from the start.
QImage& Surface::Image()
{
    if (m_image.isNull() && MakeImage()) {
        const QRect filled = QRect(QPoint(0, 0), m_filled).intersected(m_image.rect());
        if (filled == m_image.rect()) {
            m_image.fill(m_fill);
        } else {
            m_image.fill(0xFFFFFFFFu);
            if (!filled.isEmpty()) {
                QPainter p(&m_image);
                p.fillRect(filled, QColor(m_fill));
            }
        }
    }
    // From here on the image holds the contents, and the noted fill must not count any more.
    m_filled = QSize();
    return m_image;
}

void Surface::Fill(COLORREF cr)
{
    FillRgb(platform::gdi::ToRgb(cr));
}

void Surface::FillRgb(QRgb rgb)
{
    // A fill covers everything. Without an image yet it is kept as a colour: a window that only shows its background
    // never needs the image (a window-sized one costs its memory, the clearing and the copy at each paint).
    rgb |= 0xFF000000u;
    // Without an image the fill replaces whatever was noted before, over the full current size.
    if (m_image.isNull()) {
        m_fill = rgb;
        m_filled = QSize(m_cx, m_cy);
        return;
    }
    m_image.fill(rgb);
}

// Shows the surface without ever creating its image. The dirty rectangle is cut to the surface, so
// an oversized one is harmless.
void Surface::Paint(QPainter& painter, const QRect& dirty) const
{
    const QRect r = dirty.intersected(QRect(0, 0, m_cx, m_cy));
    if (r.isEmpty())
        return;
    if (m_image.isNull()) {
        const QRect filled = r.intersected(QRect(QPoint(0, 0), m_filled));
        // White goes down first wherever the noted fill does not cover the whole rectangle; the
        // fill is then laid over its part.
        if (filled != r)
            painter.fillRect(r, Qt::white);
        if (!filled.isEmpty())
            painter.fillRect(filled, QColor(m_fill));
        return;
    }
    // In bands small enough for Qt to draw on this thread: Qt shares a larger image among painting threads of its
    // own, and a window's first paint would start those threads and wait for them, which costs more than the copy.
    constexpr int kBandPixels = 16384;
    // For a width of 800 this gives 16384 / 800 = 20 rows, so a height of 50 is drawn in bands of
    // 20, 20 and 10.
    const int rows = std::max(1, kBandPixels / r.width());
    for (int y = r.top(); y <= r.bottom(); y += rows) {
        const QRect band(r.left(), y, r.width(), std::min(rows, r.bottom() + 1 - y));
        painter.drawImage(band.topLeft(), m_image, band);
    }
}

bool Surface::SavePng(const QString& path) const
{
    if (!m_image.isNull())
        return m_image.save(path, "PNG");
    // A surface without an image is painted into a temporary one, so that saving does not leave
    // the window with an image it did not need.
    QImage shown(m_cx, m_cy, QImage::Format_RGB32);
    if (shown.isNull())
        return false;
    shown.fill(0xFFFFFFFFu);
    {
        QPainter p(&shown);
        Paint(p, shown.rect());
    }
    return shown.save(path, "PNG");
}

void SetSurfaceResolver(SurfaceResolver pfn)
{
    g_resolver = pfn;
}

Surface* SurfaceOf(CWnd* pWnd)
{
    return g_resolver && pWnd ? g_resolver(pWnd) : nullptr;
}

// A null surface is allowed and gives a context on the dummy image. The context keeps a bare
// pointer, so the surface has to outlive it.
HDC OpenSurfaceDC(Surface* pSurface)
{
    auto st = std::make_unique<DcState>();
    st->surface = pSurface;
    InitDefaults(*st);
    return NewDc(std::move(st));
}

void CloseSurfaceDC(HDC hDC)
{
    DcState* st = StateOf(hDC);
    if (!st)
        return;
    // Read before DeleteDc destroys the state. The surface is told of the change last, when the
    // context is already gone.
    Surface* s = st->surface;
    DeleteDc(hDC);
    if (s)
        s->NotifyChanged();
}

// Does nothing when an application exists already. The platform variable has to be set before the
// QApplication is built, which reads it then.
void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Without a display (tests, tools) the off-screen platform paints just as well.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, so they are static.
    static int argc = 1;
    static char name[] = "morvane";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // On Unix, QApplication takes over the user's locale; this comes after it so that C number
    // formatting and parsing keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    // Greyed captions in the handheld's grey text: the style's own disabled grey hardly differs from the button face.
    QPalette pal = QApplication::palette();
    const QColor grey = ToQColor(GetSysColor(COLOR_GRAYTEXT));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, grey);
    QApplication::setPalette(pal);
}

} // namespace platform::qt

// The paint rectangle is the whole surface, whatever part needs repainting, and fErase is FALSE.
// The context is not marked as owned because this class's destructor closes it.
CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    platform::qt::Surface* s = platform::qt::SurfaceOf(pWnd);
    m_hDC = m_hAttribDC = platform::qt::OpenSurfaceDC(s);
    m_bOwned = false;
    if (s)
        s->BeginPaint();
    m_ps.hdc = m_hDC;
    m_ps.fErase = FALSE;
    m_ps.rcPaint = s ? RECT{0, 0, s->Width(), s->Height()} : RECT{0, 0, 0, 0};
}

CPaintDC::~CPaintDC()
{
    // The window side shows the surface when the paint handling returns: no repaint request from here.
    DcState* st = StateOf(m_hDC);
    // EndPaint matches the constructor's BeginPaint and needs the state to find the surface, so it
    // comes before DeleteDc.
    if (st && st->surface)
        st->surface->EndPaint();
    DeleteDc(m_hDC);
    m_hDC = m_hAttribDC = nullptr;
}

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    m_hDC = m_hAttribDC = platform::qt::OpenSurfaceDC(platform::qt::SurfaceOf(pWnd));
    m_bOwned = false;
}

// Closing through CloseSurfaceDC tells the surface that it has changed, which a paint context does
// not do.
CClientDC::~CClientDC()
{
    platform::qt::CloseSurfaceDC(m_hDC);
    m_hDC = m_hAttribDC = nullptr;
}

// Saves the context's whole target, whatever its clip: the selected bitmap, the window's surface,
// or the single dummy pixel when there is neither.
BOOL platform::SaveDCImage(CDC* pDC, LPCTSTR pszPngPath)
{
    DcState* st = S(pDC);
    if (!st || !pszPngPath)
        return FALSE;
    return st->Target()->save(QString::fromWCharArray(pszPngPath), "PNG") ? TRUE : FALSE;
}

// Works on the surface directly, without opening a context, so a window that has only a background
// colour still gets no image.
BOOL platform::SaveWindowImage(CWnd* pWnd, LPCTSTR pszPngPath)
{
    platform::qt::Surface* s = platform::qt::SurfaceOf(pWnd);
    if (!s || !pszPngPath)
        return FALSE;
    return s->SavePng(QString::fromWCharArray(pszPngPath)) ? TRUE : FALSE;
}
