// Drawing objects: the handle table, stock objects, system colours, pens, brushes, fonts, bitmaps, regions, icons.

#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>

#include "platform/qt/GdiInternal.h"
#include "platform/qt/Surface.h"

namespace platform::gdi {
namespace {

// Guards the object table, the wrapper table and the graveyard. It is not recursive, so code that
// holds it must not call Register, Lookup, Unregister or DropWrapper, which lock it themselves.
std::mutex g_mutex;
std::unordered_map<HGDIOBJ, std::shared_ptr<Object>>& Table()
{
    // Allocated once and not destroyed at exit: the destructor of a static CPen or CFont may still
    // call DeleteObject then, and needs the table to be there.
    static auto* t = new std::unordered_map<HGDIOBJ, std::shared_ptr<Object>>;
    return *t;
}

std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>>& Wrappers()
{
    // Not destroyed at exit, for the same reason as the object table. The map owns the wrappers;
    // callers of FromHandle get a borrowed pointer.
    static auto* w = new std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>>;
    return *w;
}
// Wrappers of deleted handles live on for a while, so that a pointer kept from SelectObject stays a valid (empty)
// object until well after its handle is gone.
std::deque<std::unique_ptr<CGdiObject>>& Graveyard()
{
    static auto* g = new std::deque<std::unique_ptr<CGdiObject>>;
    return *g;
}
// Number of dead wrappers kept. When the 257th arrives the oldest is destroyed, and a pointer to
// it dangles from then on.
constexpr size_t kGraveyardSize = 256;

int g_logPixels = 192;
platform::BitmapResourceLoader g_bitmapLoader = nullptr;

} // namespace

HGDIOBJ Register(std::shared_ptr<Object> obj)
{
    // The handle is the address of the Object base, read before the move empties obj. Other code
    // that turns an object into a handle must convert to Object* first, as Deselect does, so that
    // the same key comes out.
    HGDIOBJ h = obj.get();
    std::lock_guard<std::mutex> lock(g_mutex);
    Table()[h] = std::move(obj);
    return h;
}

// The result shares ownership, so the object outlives a deletion that happens while the caller is
// still using it. Null, unknown and deleted handles give null.
std::shared_ptr<Object> Lookup(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Table().find(h);
    return it == Table().end() ? nullptr : it->second;
}

bool Unregister(HGDIOBJ h)
{
    {
        // The inner block ends the lock before DropWrapper, which takes the same mutex; calling it
        // inside would deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Table().find(h);
        if (it == Table().end())
            return false;
        if (it->second->stock)
            return true;
        // Drops the table's reference only. A context that has the object selected holds another
        // one, and the object lives until that goes too.
        Table().erase(it);
    }
    // An address can be reused for a later object. A wrapper left behind would then answer for the
    // new handle, perhaps with the wrong class.
    DropWrapper(h);
    return true;
}

void Deselect(const std::shared_ptr<BitmapObj>& b)
{
    if (!b)
        return;
    // Cleared before the deletion below, so that a bitmap whose deletion was not put off can be
    // deleted normally or selected again.
    b->selectedIn = nullptr;
    if (b->deletePending) {
        b->deletePending = false;
        // Goes straight to Unregister, finishing what DeleteObject began when it returned FALSE.
        // The caller's shared pointer keeps the bitmap alive until this returns.
        Unregister(static_cast<Object*>(b.get()));
    }
}

// Makes the wrapper on the first request and returns the same pointer for later ones, until
// DropWrapper takes it away. The tables own it, so callers must not delete it.
CGdiObject* WrapperFor(HGDIOBJ h)
{
    // Looked up before the lock is taken, since Lookup locks the mutex itself. The shared pointer
    // keeps the kind readable below.
    auto obj = Lookup(h);
    if (!obj)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& w = Wrappers()[h];
    if (!w) {
        // The class made here must match the kind: the FromHandle methods use dynamic_cast, and so
        // return null when a handle of another kind is passed.
        switch (obj->kind) {
        case GdiKind::Pen:
            w = std::make_unique<CPen>();
            break;
        case GdiKind::Brush:
            w = std::make_unique<CBrush>();
            break;
        case GdiKind::Font:
            w = std::make_unique<CFont>();
            break;
        case GdiKind::Bitmap:
            w = std::make_unique<CBitmap>();
            break;
        case GdiKind::Region:
            w = std::make_unique<CRgn>();
            break;
        case GdiKind::Icon:
            w = std::make_unique<CGdiObject>();
            break;
        }
        w->m_hObject = h;
    }
    return w.get();
}

void DropWrapper(HGDIOBJ h)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Wrappers().find(h);
    if (it == Wrappers().end())
        return;
    // Clearing the handle also matters for pop_front below: the destructor calls DeleteObject for
    // a non-null handle, which would lock the mutex already held here.
    it->second->m_hObject = nullptr; // an empty object: selecting it selects nothing
    Graveyard().push_back(std::move(it->second));
    Wrappers().erase(it);
    while (Graveyard().size() > kGraveyardSize)
        Graveyard().pop_front();
}

COLORREF Resolve(COLORREF cr)
{
    // A flagged value carries a system colour index in its low byte; other values are colours
    // already. The top byte is cleared either way, so the result is plain 0x00BBGGRR.
    if (cr & SYS_COLOR_INDEX_FLAG)
        return GetSysColor((int)(cr & 0xFFu)) & 0x00FFFFFFu;
    return cr & 0x00FFFFFFu;
}

QFont MakeQFont(const LOGFONT& lf)
{
    // Qt needs its application object before fonts can be made and measured, and a font may be the
    // first thing a program creates.
    platform::qt::EnsureApplication();
    // The length is bounded because a face name that fills the whole array has no terminating
    // zero.
    std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
    QString qface = QString::fromStdWString(face);
    const QString lower = qface.toLower();
    if (lower.isEmpty() || lower == "ms sans serif" || lower.startsWith("ms shell dlg") || lower == "arial" ||
        lower == "tahoma" || lower == "system" || lower == "helvetica" || lower == "microsoft sans serif")
        qface = "Liberation Sans";
    else if (lower == "courier new" || lower == "courier")
        qface = "Liberation Mono";
    else if (lower == "times new roman" || lower == "times")
        qface = "Liberation Serif";
    // Names outside the mapping above go to Qt as they are, and PreferMatch lets it find the
    // nearest face. Without antialiasing a glyph pixel is either set or not, and with kerning off
    // the advance of a character does not depend on its neighbour.
    QFont f(qface);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    // Three cases: zero means the default size, a negative value the em height in pixels, a
    // positive one the cell height. At 192 dpi zero becomes -MulDiv(10, 192, 72) = -27, and then
    // 27 pixels.
    int height = lf.lfHeight;
    if (height == 0)
        height = -MulDiv(10, g_logPixels, 72); // the default size: 10 points
    int px;
    if (height < 0) {
        px = -height; // character (em) height
    } else {
        // Cell height (ascent + descent): scale by the face's own ratio.
        QFont probe(f);
        // Measured at 1000 pixels so that rounding in the metrics hardly counts. If ascent plus
        // descent come to 1150 there, a cell height of 23 gives 23 * 1000 / 1150 = 20 pixels.
        probe.setPixelSize(1000);
        QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        px = cell > 0 ? (int)(height * 1000.0 / cell + 0.5) : height;
    }
    // Qt does not accept a pixel size below 1, which a small cell height could round down to; the
    // upper bound limits the size of the glyphs.
    f.setPixelSize(std::clamp(px, 1, 2000));
    // Weight zero means "don't care" and is drawn as normal. Others are held within 100 to 900,
    // the scale that LOGFONT and QFont share.
    int weight = lf.lfWeight == 0 ? FW_NORMAL : (int)lf.lfWeight;
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

namespace {

// A width below 1 becomes 1, so drawing code need not handle zero. The colour is stored unresolved
// and may still hold a system colour index. The stock flag is set before Register, so the handle
// is protected from the moment it exists.
HGDIOBJ NewPen(int style, int width, COLORREF cr, bool stock = false)
{
    auto p = std::make_shared<PenObj>();
    p->style = style;
    p->width = width < 1 ? 1 : width;
    p->color = cr;
    p->stock = stock;
    return Register(std::move(p));
}

// The hatch index counts only for BS_HATCHED; the other styles pass 0.
HGDIOBJ NewBrush(int style, COLORREF cr, int hatch, bool stock = false)
{
    auto b = std::make_shared<BrushObj>();
    b->style = style;
    b->color = cr;
    b->hatch = hatch;
    b->stock = stock;
    return Register(std::move(b));
}

// The QFont is worked out once, here. A later change of the screen resolution does not resize
// fonts that exist already.
HGDIOBJ NewFont(const LOGFONT& lf, bool stock = false)
{
    auto f = std::make_shared<FontObj>();
    f->lf = lf;
    f->font = MakeQFont(lf);
    f->stock = stock;
    return Register(std::move(f));
}

LOGFONT FaceFont(const wchar_t* face, int height, int weight)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    // One character less than the array is copied; the last stays zero from lf{} and ends the
    // name.
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

// ---------------------------------------------------------------------------------------------------------------

DWORD GetSysColor(int nIndex)
{
    // The classic grey scheme of the handheld.
    static const COLORREF colours[] = {
        RGB(192, 192, 192), // scroll bar
        RGB(0, 128, 128),   // background
        RGB(0, 0, 128),     // active caption
        RGB(128, 128, 128), // inactive caption
        RGB(192, 192, 192), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(192, 192, 192), // active border
        RGB(192, 192, 192), // inactive border
        RGB(128, 128, 128), // app workspace
        RGB(0, 0, 128),     // highlight
        RGB(255, 255, 255), // highlight text
        RGB(192, 192, 192), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // grey text
        RGB(0, 0, 0),       // button text
        RGB(192, 192, 192), // inactive caption text
        RGB(255, 255, 255), // button highlight
        RGB(0, 0, 0),       // 3-D dark shadow
        RGB(223, 223, 223), // 3-D light
        RGB(0, 0, 0),       // info text
        RGB(255, 255, 225), // info background
        RGB(192, 192, 192), // static
        RGB(0, 0, 0),       // static text
    };
    // Takes the index with or without the flag. The unsigned cast turns a negative index into a
    // huge one, so a single comparison rejects both ends; such an index yields 0, black.
    const unsigned i = (unsigned)nIndex & ~SYS_COLOR_INDEX_FLAG;
    return i < sizeof(colours) / sizeof(colours[0]) ? colours[i] : 0;
}

// One brush per index, made on first request and shared afterwards. It is a stock object, so a
// caller's DeleteObject leaves the cached handle usable.
HBRUSH GetSysColorBrush(int nIndex)
{
    const unsigned i = (unsigned)nIndex & ~SYS_COLOR_INDEX_FLAG;
    // 26 is the last entry of the colour table in GetSysColor; this limit, the array below and
    // that table have to grow together.
    if (i > 26)
        return nullptr;
    static HGDIOBJ brushes[27] = {};
    static std::mutex m;
    // This lock is held while NewBrush takes the table's mutex. Nothing takes the two in the
    // opposite order, and new code must keep to that.
    std::lock_guard<std::mutex> lock(m);
    if (!brushes[i])
        brushes[i] = NewBrush(BS_SOLID, GetSysColor((int)i), 0, true);
    return reinterpret_cast<HBRUSH>(brushes[i]);
}

// Objects are made on first request, then the same handle is returned for good. An index outside 0
// to 17, or one with no case below, gives null and leaves its slot empty.
HGDIOBJ GetStockObject(int nObject)
{
    static HGDIOBJ stock[18] = {};
    static std::mutex m;
    if (nObject < 0 || nObject >= 18)
        return nullptr;
    std::lock_guard<std::mutex> lock(m);
    if (stock[nObject])
        return stock[nObject];
    // Read when the object is first made, so the stock fonts keep the resolution of that moment.
    // SetScreenLogPixels has to come before their first use to affect them.
    const int dpi = platform::GetScreenLogPixels();
    HGDIOBJ h = nullptr;
    switch (nObject) {
    case WHITE_BRUSH:
        h = NewBrush(BS_SOLID, RGB(255, 255, 255), 0, true);
        break;
    case LTGRAY_BRUSH:
        h = NewBrush(BS_SOLID, RGB(192, 192, 192), 0, true);
        break;
    case GRAY_BRUSH:
        h = NewBrush(BS_SOLID, RGB(128, 128, 128), 0, true);
        break;
    case DKGRAY_BRUSH:
        h = NewBrush(BS_SOLID, RGB(64, 64, 64), 0, true);
        break;
    case BLACK_BRUSH:
        h = NewBrush(BS_SOLID, RGB(0, 0, 0), 0, true);
        break;
    case NULL_BRUSH:
        h = NewBrush(BS_NULL, 0, 0, true);
        break;
    case WHITE_PEN:
        h = NewPen(PS_SOLID, 1, RGB(255, 255, 255), true);
        break;
    case BLACK_PEN:
        h = NewPen(PS_SOLID, 1, RGB(0, 0, 0), true);
        break;
    case NULL_PEN:
        h = NewPen(PS_NULL, 1, 0, true);
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        // Nine points at 192 dpi are MulDiv(9, 192, 72) = 24, negated to ask for the em height.
        // Each of the three indexes gets an object of its own, as the cache goes by index.
        h = NewFont(FaceFont(L"Courier New", -MulDiv(9, dpi, 72), FW_NORMAL), true);
        break;
    case ANSI_VAR_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
        // Eight points at 192 dpi come to 21.3 and are rounded to 21 pixels. FontOf falls back on
        // DEFAULT_GUI_FONT from this group.
        h = NewFont(FaceFont(L"MS Sans Serif", -MulDiv(8, dpi, 72), FW_NORMAL), true);
        break;
    case SYSTEM_FONT:
        h = NewFont(FaceFont(L"Tahoma", -MulDiv(9, dpi, 72), FW_BOLD), true);
        break;
    default:
        return nullptr;
    }
    stock[nObject] = h;
    return h;
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    auto obj = Lookup(hObject);
    if (!obj)
        return FALSE;
    // Success without effect: code that deletes whatever it was handed may do so with stock and
    // system colour objects.
    if (obj->stock)
        return TRUE;
    // The kind is tested before the cast, since only a BitmapObj has selectedIn. Pens, brushes and
    // fonts need no such test: the context's own reference keeps them alive after the handle is
    // gone.
    if (obj->kind == GdiKind::Bitmap && std::static_pointer_cast<BitmapObj>(obj)->selectedIn) {
        // As on the platform a bitmap selected into a context is not deleted now (FALSE); unlike there it does not
        // leak: it goes when the context lets it go.
        std::static_pointer_cast<BitmapObj>(obj)->deletePending = true;
        return FALSE;
    }
    return Unregister(hObject) ? TRUE : FALSE;
}

// Returns the number of bytes written, or 0 for an unknown handle, a null or too small buffer, or
// a region or icon. The buffer is filled whole or left untouched.
int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpvObject)
{
    auto obj = Lookup(hObject);
    if (!obj || !lpvObject)
        return 0;
    switch (obj->kind) {
    case GdiKind::Pen: {
        if (cbBuffer < (int)sizeof(LOGPEN))
            return 0;
        auto p = std::static_pointer_cast<PenObj>(obj);
        // The width goes into x, and y is unused. The colour comes back as it was given, so a
        // system colour index is not resolved here.
        LOGPEN lp{(UINT)p->style, POINT{p->width, 0}, p->color};
        std::memcpy(lpvObject, &lp, sizeof lp);
        return sizeof lp;
    }
    case GdiKind::Brush: {
        if (cbBuffer < (int)sizeof(LOGBRUSH))
            return 0;
        auto b = std::static_pointer_cast<BrushObj>(obj);
        LOGBRUSH lb{(UINT)b->style, b->color, (ULONG_PTR)b->hatch};
        std::memcpy(lpvObject, &lb, sizeof lb);
        return sizeof lb;
    }
    case GdiKind::Font: {
        if (cbBuffer < (int)sizeof(LOGFONT))
            return 0;
        // The description as the caller gave it, not the face and size chosen for drawing: an
        // lfHeight of 0 is returned as 0.
        std::memcpy(lpvObject, &std::static_pointer_cast<FontObj>(obj)->lf, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    }
    case GdiKind::Bitmap: {
        if (cbBuffer < (int)sizeof(BITMAP))
            return 0;
        auto b = std::static_pointer_cast<BitmapObj>(obj);
        // Asking for the size decodes a bitmap that was loaded from a resource and not used yet.
        const QImage& image = b->Image();
        // Every bitmap reports one plane of 32 bits, even one created from 1-bit data. The bits
        // pointer is null: pixels are not handed out this way.
        BITMAP bm{0, image.width(), image.height(), (LONG)image.bytesPerLine(), 1, 32, nullptr};
        std::memcpy(lpvObject, &bm, sizeof bm);
        return sizeof bm;
    }
    default:
        return 0;
    }
}

HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    if (nPenStyle < PS_SOLID || nPenStyle > PS_INSIDEFRAME)
        return nullptr;
    return reinterpret_cast<HPEN>(NewPen(nPenStyle, nWidth, crColor));
}

HBRUSH CreateSolidBrush(COLORREF crColor)
{
    return reinterpret_cast<HBRUSH>(NewBrush(BS_SOLID, crColor, 0));
}

HFONT CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (!lpLogFont)
        return nullptr;
    return reinterpret_cast<HFONT>(NewFont(*lpLogFont));
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    auto r = std::make_shared<RegionObj>();
    // QRect takes its corners as inclusive, hence the -1. From (10, 20) to (30, 40) covers x 10 to
    // 29, 20 pixels. Swapped corners are put in order, and equal edges give width or height 0, an
    // empty region.
    r->region =
        QRegion(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)));
    return reinterpret_cast<HRGN>(Register(std::move(r)));
}

BOOL DestroyIcon(HICON hIcon)
{
    // Checks the kind first, so a pen or bitmap handle passed by mistake is refused and not
    // deleted.
    if (!LookupAs<IconObj>(hIcon, GdiKind::Icon))
        return FALSE;
    return Unregister(hIcon) ? TRUE : FALSE;
}

BOOL platform::SetScreenLogPixels(int nDpi)
{
    // A value outside 48 to 480 is refused and the old one stays. The setting is read when a font
    // is made, so it touches later fonts only.
    if (nDpi < 48 || nDpi > 480)
        return FALSE;
    g_logPixels = nDpi;
    return TRUE;
}

int platform::GetScreenLogPixels()
{
    return g_logPixels;
}

void platform::SetBitmapResourceLoader(BitmapResourceLoader pfnLoader)
{
    // A null loader is allowed; CBitmap::LoadBitmap then returns FALSE.
    g_bitmapLoader = pfnLoader;
}

// ---------------------------------------------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    // The wrapper owns its handle. If a bitmap is still selected, the call only marks it, and
    // Deselect deletes it later. Code that wants the handle to survive must Detach first.
    if (m_hObject)
        ::DeleteObject(m_hObject);
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Refuses to replace a handle, which would lose the old one. On FALSE the handle passed in
    // still belongs to the caller.
    if (m_hObject || !hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    // Hands ownership to the caller: the destructor no longer deletes the handle.
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    // The handle is kept when deletion fails, as for a bitmap still selected into a context, so
    // the object still refers to it.
    if (ok)
        m_hObject = nullptr;
    return ok;
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    if (m_hObject)
        return FALSE;
    // No special release is needed later: deleting a stock handle succeeds and leaves the object
    // in the table.
    m_hObject = ::GetStockObject(nIndex);
    return m_hObject != nullptr;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    // Tested before the pen is made: Attach would refuse a second handle, and the new pen would
    // stay in the table with no owner. The other Create methods test first for the same reason.
    if (m_hObject)
        return FALSE;
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pLogPen)
{
    return pLogPen ? CreatePen((int)pLogPen->lopnStyle, pLogPen->lopnWidth.x, pLogPen->lopnColor) : FALSE;
}

CPen* CPen::FromHandle(HPEN hPen)
{
    // Null for an unknown handle and for one that is not a pen, as dynamic_cast passes null on and
    // rejects another class.
    return dynamic_cast<CPen*>(WrapperFor(hPen));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    if (m_hObject)
        return FALSE;
    return Attach(::CreateSolidBrush(crColor));
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    if (m_hObject || nIndex < HS_HORIZONTAL || nIndex > HS_DIAGCROSS)
        return FALSE;
    return Attach(NewBrush(BS_HATCHED, crColor, nIndex));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* pLogBrush)
{
    if (!pLogBrush || m_hObject)
        return FALSE;
    // Solid and hatched brushes go through the methods above and their checks; a style not listed
    // is refused.
    switch (pLogBrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(pLogBrush->lbColor);
    case BS_NULL:
        return Attach(NewBrush(BS_NULL, 0, 0));
    case BS_HATCHED:
        return CreateHatchBrush((int)pLogBrush->lbHatch, pLogBrush->lbColor);
    default:
        return FALSE;
    }
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    if (m_hObject)
        return FALSE;
    // An ordinary brush that this object owns and deletes, unlike the shared one from
    // GetSysColorBrush.
    return Attach(::CreateSolidBrush(GetSysColor(nIndex)));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    return dynamic_cast<CBrush*>(WrapperFor(hBrush));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (m_hObject)
        return FALSE;
    return Attach(::CreateFontIndirect(lpLogFont));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    // All values are kept so that GetObject can return them, but MakeQFont reads only the face,
    // height, weight, italic, underline and strike-out. A null face name leaves the name empty,
    // which maps to the default sans face.
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    if (lpszFacename)
        wcsncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Holds tenths of a point for the moment; CreatePointFontIndirect turns it into pixels.
    lf.lfHeight = nPointSize;
    if (lpszFaceName)
        wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    if (!lpLogFont)
        return FALSE;
    LOGFONT lf = *lpLogFont;
    // The context's own resolution counts when it has a handle; otherwise the screen's.
    const int dpi = pDC && pDC->GetSafeHdc() ? pDC->GetDeviceCaps(LOGPIXELSY) : platform::GetScreenLogPixels();
    // 720 is 72 points per inch times ten. A size of 90 (9 points) at 192 dpi gives 192 * 90 / 720
    // = 24, stored as -24 to mean the em height whatever sign was given. Zero stays zero and gets
    // the default size.
    lf.lfHeight = -std::abs(MulDiv(dpi, lpLogFont->lfHeight, 720));
    return CreateFontIndirect(&lf);
}

CFont* CFont::FromHandle(HFONT hFont)
{
    return dynamic_cast<CFont*>(WrapperFor(hFont));
}

// The image must be Format_RGB32 already: SetImage stores it without converting, and drawing code
// treats each pixel as a 32-bit QRgb.
static HGDIOBJ NewBitmap(QImage image)
{
    auto b = std::make_shared<BitmapObj>();
    b->SetImage(std::move(image));
    return Register(std::move(b));
}

// Runs at most once per bitmap, inside the call_once of Image(), so it must not call Image()
// itself. If the file cannot be decoded the image stays null and measures 0 x 0.
void BitmapObj::DecodeFile()
{
    const QImage image = m_file.empty() ? QImage() : platform::qt::DecodeImageFile(m_file.data(), m_file.size());
    if (!image.isNull())
        m_image = image.convertToFormat(QImage::Format_RGB32);
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<BYTE>().swap(m_file);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*pDC*/, int nWidth, int nHeight)
{
    // The context is ignored because every bitmap has the same 32-bit format. The limit of 8192 a
    // side bounds the allocation, and isNull below catches one that fails.
    if (m_hObject || nWidth < 1 || nHeight < 1 || nWidth > 8192 || nHeight > 8192)
        return FALSE;
    QImage img(nWidth, nHeight, QImage::Format_RGB32);
    if (img.isNull())
        return FALSE;
    // QImage leaves new pixels uninitialised; this makes them opaque black.
    img.fill(0xFF000000u);
    return Attach(NewBitmap(std::move(img)));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    if (m_hObject || nWidth < 1 || nHeight < 1 || nWidth > 8192 || nHeight > 8192 || nPlanes != 1)
        return FALSE;
    // Only 1-bit and 32-bit source data can be read; both are stored as 32-bit pixels.
    if (nBitcount != 1 && nBitcount != 32)
        return FALSE;
    QImage img(nWidth, nHeight, QImage::Format_RGB32);
    if (img.isNull())
        return FALSE;
    // This is also the final content when lpBits is null.
    img.fill(0xFF000000u);
    if (lpBits) {
        const BYTE* bits = static_cast<const BYTE*>(lpBits);
        if (nBitcount == 32) {
            for (int y = 0; y < nHeight; ++y) {
                // Rows of 32-bit data follow each other without padding, top row first. The
                // product is computed as size_t so that it cannot overflow int.
                const BYTE* row = bits + (size_t)y * nWidth * 4;
                QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < nWidth; ++x) {
                    uint32_t v;
                    // Copied bytewise, as the caller's buffer need not be aligned for 32-bit
                    // reads. The top byte is then forced to FF: 0x00123456 becomes 0xFF123456.
                    std::memcpy(&v, row + x * 4, 4);
                    dst[x] = 0xFF000000u | (v & 0x00FFFFFFu);
                }
            }
        } else {
            // Rows of 1-bit data are padded to 16 bits: a width of 16 takes 2 bytes, a width of 17
            // takes 4.
            const int stride = ((nWidth + 15) / 16) * 2;
            for (int y = 0; y < nHeight; ++y) {
                QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
                // The leftmost pixel is the highest bit. Pixel 10 is in byte 1 under the mask 0x80
                // >> 2 = 0x20; a set bit gives white, a clear one black.
                for (int x = 0; x < nWidth; ++x)
                    dst[x] = (bits[(size_t)y * stride + x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
    }
    return Attach(NewBitmap(std::move(img)));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    if (m_hObject || !g_bitmapLoader)
        return FALSE;
    std::vector<BYTE> bytes;
    // A loader that reports success but delivers no bytes counts as a failure.
    if (!g_bitmapLoader(nIDResource, &bytes) || bytes.empty())
        return FALSE;
    platform::qt::EnsureApplication();
    // The file's header says whether it is an image; its pixels are decoded when the bitmap is first used.
    if (platform::qt::ImageFileSize(bytes.data(), bytes.size()).isEmpty())
        return FALSE;
    // Takes over the file's bytes undecoded. The size check above had to come before this move
    // empties the vector.
    auto b = std::make_shared<BitmapObj>();
    b->SetImageFile(std::move(bytes));
    return Attach(Register(std::move(b)));
}

CSize CBitmap::GetBitmapDimension() const
{
    // A const method, yet it may decode the file on first use. Without a bitmap the result is the
    // default CSize.
    auto b = LookupAs<BitmapObj>(m_hObject, GdiKind::Bitmap);
    if (!b)
        return CSize();
    const QImage& image = b->Image();
    return CSize(image.width(), image.height());
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
    return dynamic_cast<CBitmap*>(WrapperFor(hBitmap));
}

// ---------------------------------------------------------------------------------------------------------------
// Regions: rectangles are given with the exclusive right and bottom edges of the platform.

static QRect RectOf(int x1, int y1, int x2, int y2)
{
    // For (0, 0, 10, 10) the inclusive corners are (0, 0) and (9, 9). The elliptic, SetRectRgn and
    // RectInRegion calls all convert here, so they agree on which pixels an edge includes.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

static int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    // The type code that the region calls return: one rectangle is simple, several are complex, as
    // in an ellipse or an L shape.
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

static std::shared_ptr<RegionObj> RegionOf(const CRgn* p)
{
    // Null for a null pointer, an object without a handle or a handle that is not a region;
    // callers test only this result.
    return p ? LookupAs<RegionObj>(p->m_hObject, GdiKind::Region) : nullptr;
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    if (m_hObject)
        return FALSE;
    return Attach(::CreateRectRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    return lpRect ? CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    if (m_hObject)
        return FALSE;
    auto r = std::make_shared<RegionObj>();
    r->region = QRegion(RectOf(x1, y1, x2, y2), QRegion::Ellipse);
    return Attach(Register(std::move(r)));
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect)
{
    return lpRect ? CreateEllipticRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

// Stores the combination of two regions in this one and returns its type. The second may be null
// for RGN_COPY alone. On RGN_ERROR the region held before is unchanged.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    auto a = RegionOf(pRgn1);
    auto b = RegionOf(pRgn2);
    if (!a || (nCombineMode != RGN_COPY && !b))
        return RGN_ERROR;
    // Worked out in a local first, so this object may also be one of the two sources.
    QRegion result;
    switch (nCombineMode) {
    case RGN_AND:
        result = a->region.intersected(b->region);
        break;
    case RGN_OR:
        result = a->region.united(b->region);
        break;
    case RGN_XOR:
        result = a->region.xored(b->region);
        break;
    case RGN_DIFF:
        result = a->region.subtracted(b->region);
        break;
    case RGN_COPY:
        result = a->region;
        break;
    default:
        return RGN_ERROR;
    }
    // An object without a region gets an empty one only now, once sources and mode are known to be
    // good. An existing handle is kept and its content replaced, so other users of that handle see
    // the new shape.
    if (!m_hObject && !CreateRectRgn(0, 0, 0, 0))
        return RGN_ERROR;
    auto self = RegionOf(this);
    if (!self)
        return RGN_ERROR;
    self->region = result;
    return RegionKind(result);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    return CombineRgn(pRgnSrc, nullptr, RGN_COPY);
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    // Reshapes an existing region; without one nothing happens, and none is created.
    if (auto self = RegionOf(this))
        self->region = QRegion(RectOf(x1, y1, x2, y2));
}

int CRgn::OffsetRgn(int x, int y)
{
    auto self = RegionOf(this);
    if (!self)
        return RGN_ERROR;
    self->region.translate(x, y);
    return RegionKind(self->region);
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    auto self = RegionOf(this);
    if (!self || !lpRect)
        return RGN_ERROR;
    const QRect b = self->region.boundingRect();
    // The inverse of RectOf: the inclusive right and bottom get 1 added, so a last column of 29 is
    // reported as 30. An empty region gives zeros and NULLREGION.
    if (self->region.isEmpty())
        *lpRect = RECT{0, 0, 0, 0};
    else
        *lpRect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionKind(self->region);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    auto self = RegionOf(this);
    return self && self->region.contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(LPCRECT lpRect) const
{
    auto self = RegionOf(this);
    // Any overlap is enough; the rectangle need not lie wholly inside. One that only touches the
    // region along its exclusive right or bottom edge does not count.
    return self && lpRect && self->region.intersects(RectOf(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom));
}

BOOL CRgn::EqualRgn(const CRgn* pRgn) const
{
    auto self = RegionOf(this);
    auto other = RegionOf(pRgn);
    // Compares the shapes, so two different handles can be equal. A missing region on either side
    // gives FALSE, even when both are missing.
    return self && other && self->region == other->region;
}

CRgn* CRgn::FromHandle(HRGN hRgn)
{
    return dynamic_cast<CRgn*>(WrapperFor(hRgn));
}

// ---------------------------------------------------------------------------------------------------------------

namespace platform::qt {

QColor ToQColor(COLORREF cr)
{
    return QColor::fromRgb(ToRgb(cr));
}

QFont FontOf(HFONT hFont)
{
    auto f = LookupAs<FontObj>(hFont, GdiKind::Font);
    // A null or deleted font handle falls back to the default interface font, so text can still be
    // drawn.
    if (!f)
        f = LookupAs<FontObj>(GetStockObject(DEFAULT_GUI_FONT), GdiKind::Font);
    return f ? f->font : QFont();
}

bool BrushColorOf(HBRUSH hBrush, COLORREF* pColor)
{
    // False for the null brush and for unknown handles, with *pColor left alone. For a hatched
    // brush the colour is that of its lines. pColor may be null when only the answer matters.
    auto b = LookupAs<BrushObj>(hBrush, GdiKind::Brush);
    if (!b || b->style == BS_NULL)
        return false;
    if (pColor)
        *pColor = Resolve(b->color);
    return true;
}

HICON CreateIconFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    auto ic = std::make_shared<IconObj>();
    // ARGB32 keeps the transparency of an icon, which the RGB32 of bitmaps would lose.
    ic->image = image.convertToFormat(QImage::Format_ARGB32);
    return reinterpret_cast<HICON>(Register(std::move(ic)));
}

namespace {

// Reads an image file from memory; `data` stays while it reads.
class MemoryImageReader {
public:
    // fromRawData does not copy, so the caller's memory must outlast this object. The reader opens
    // the buffer itself when it first needs it.
    MemoryImageReader(const void* data, size_t size)
        : m_bytes(QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size))),
          m_buffer(&m_bytes), m_reader(&m_buffer, FormatOf(data, size))
    {
        // With its format named, the reader still asks every plugin first unless told not to find formats out.
        m_reader.setAutoDetectImageFormat(m_reader.format().isEmpty());
    }
    QImageReader& Reader() { return m_reader; }

private:
    // Recognises PNG by its eight-byte signature and BMP by "BM". Sizes are tested before the
    // bytes are read, so short or empty data is fine. Null leaves the format unnamed, and the
    // constructor then lets Qt detect it.
    static const char* FormatOf(const void* data, size_t size)
    {
        static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        const auto* bytes = static_cast<const unsigned char*>(data);
        if (size >= sizeof kPng && std::memcmp(bytes, kPng, sizeof kPng) == 0)
            return "png";
        if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
            return "bmp";
        return nullptr;
    }

    // The order of these three matters: members are built as declared, and the buffer points to
    // the bytes, the reader to the buffer. They are destroyed in reverse, users first.
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
};

} // namespace

QImage DecodeImageFile(const void* data, size_t size)
{
    MemoryImageReader r(data, size);
    // Null when the data is no readable image; callers test isNull().
    return r.Reader().read();
}

QSize ImageFileSize(const void* data, size_t size)
{
    MemoryImageReader r(data, size);
    // Gets the size without decoding the pixels, which lets LoadBitmap check a file cheaply.
    // Unrecognised data gives an invalid size, for which isEmpty() is true.
    return r.Reader().canRead() ? r.Reader().size() : QSize();
}

QImage BitmapImage(HBITMAP hBitmap)
{
    auto b = LookupAs<BitmapObj>(hBitmap, GdiKind::Bitmap);
    // A deep copy: the caller's image shares no pixels with the bitmap, so later drawing into one
    // does not show in the other and need not detach first.
    return b ? b->Image().copy() : QImage();
}

QImage IconImage(HICON hIcon)
{
    auto ic = LookupAs<IconObj>(hIcon, GdiKind::Icon);
    // Returned as a shared QImage, which Qt copies only when one side is changed.
    return ic ? ic->image : QImage();
}

} // namespace platform::qt
