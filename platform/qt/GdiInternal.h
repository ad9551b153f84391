#pragma once
// Inside the painting layer: the objects behind the handles and the state of a device context.
// Handles are pointers to Object; a live handle is in the object table, which keeps a shared reference. A context
// keeps its own shared references to what is selected into it, so deleting a selected object is safe.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRegion>

#include "platform/Gdi.h"

namespace platform::qt {
class Surface;
}

namespace platform::gdi {

enum class GdiKind { Pen, Brush, Font, Bitmap, Region, Icon };

struct Object {
    explicit Object(GdiKind k) : kind(k) {}
    virtual ~Object() = default;
    GdiKind kind;
    bool stock = false;
};

struct PenObj : Object {
    PenObj() : Object(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObj : Object {
    BrushObj() : Object(GdiKind::Brush) {}
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
};

struct FontObj : Object {
    FontObj() : Object(GdiKind::Font) {}
    LOGFONT lf{};
    QFont font; ///< the face and pixel size drawn
};

struct DcState;

struct BitmapObj : Object {
    BitmapObj() : Object(GdiKind::Bitmap) {}
    /// The pixels, Format_RGB32. A bitmap loaded from a resource keeps its image file until they are first asked for
    /// (drawn, selected, measured): the pictures of a page not shown yet cost nothing at start-up.
    QImage& Image()
    {
        std::call_once(m_decoded, [this] { DecodeFile(); });
        return m_image;
    }
    /// The pixels from the start (a bitmap made or loaded as it is).
    void SetImage(QImage image)
    {
        std::call_once(m_decoded, [] {});
        m_image = std::move(image);
    }
    /// The pixels from an image file (PNG or BMP), decoded when Image() is first asked for.
    void SetImageFile(std::vector<BYTE> file) { m_file = std::move(file); }

    DcState* selectedIn = nullptr;
    bool deletePending = false; ///< DeleteObject came while selected: deleted when deselected

private:
    void DecodeFile();
    QImage m_image;
    std::vector<BYTE> m_file; ///< the image file not decoded yet
    std::once_flag m_decoded;
};
// Marks a bitmap as no longer selected (and deletes it when its deletion was put off).
void Deselect(const std::shared_ptr<BitmapObj>& b);

struct RegionObj : Object {
    RegionObj() : Object(GdiKind::Region) {}
    QRegion region;
};

struct IconObj : Object {
    IconObj() : Object(GdiKind::Icon) {}
    QImage image; ///< Format_ARGB32
};

// Object table.
HGDIOBJ Register(std::shared_ptr<Object> obj);
std::shared_ptr<Object> Lookup(HGDIOBJ h);
template <class T> std::shared_ptr<T> LookupAs(HGDIOBJ h, GdiKind k)
{
    auto o = Lookup(h);
    if (!o || o->kind != k)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
bool Unregister(HGDIOBJ h); ///< false for unknown handles; stock objects stay (true)

// The QFont for a description (face mapping, pixel size from lfHeight).
QFont MakeQFont(const LOGFONT& lf);
// 0x00BBGGRR with system colour indices resolved.
COLORREF Resolve(COLORREF cr);
inline QRgb ToRgb(COLORREF cr)
{
    cr = Resolve(cr);
    return 0xFF000000u | ((cr & 0xFFu) << 16) | (cr & 0xFF00u) | ((cr >> 16) & 0xFFu);
}
inline COLORREF FromRgb(QRgb p)
{
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

struct Attributes {
    std::shared_ptr<PenObj> pen;
    std::shared_ptr<BrushObj> brush;
    std::shared_ptr<FontObj> font;
    HGDIOBJ hPen = nullptr, hBrush = nullptr, hFont = nullptr;
    COLORREF text = 0x000000, bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT align = TA_LEFT | TA_TOP;
    QPoint pos{0, 0};
    QPoint org{0, 0}; ///< viewport origin: added to logical coordinates
    bool hasClip = false;
    QRegion clip;      ///< device coordinates
    int styleStep = 0; ///< position in the dash pattern of the current line run
};

// What may be drawn: the clip region within the target image.
struct Clip {
    QRect bounds;       ///< bounding rectangle (empty: nothing may be drawn)
    bool simple = true; ///< the region is bounds itself
    QRegion region;
    bool Contains(int x, int y) const
    {
        if (x < bounds.left() || x > bounds.right() || y < bounds.top() || y > bounds.bottom())
            return false;
        return simple || region.contains(QPoint(x, y));
    }
};

// The clip last worked out for a context, with what it was worked out from (a drawing call asks for it each time).
struct ClipMemo {
    bool valid = false;
    bool hasClip = false;
    QRegion clip; ///< the context's region then (empty without one)
    QSize size;   ///< the target image's size then
    Clip result;
};

struct DcState {
    bool memory = false;
    platform::qt::Surface* surface = nullptr; ///< window contexts
    std::shared_ptr<BitmapObj> bitmap;        ///< memory contexts: the selected bitmap
    HGDIOBJ hBitmap = nullptr;
    HGDIOBJ hDefaultBitmap = nullptr; ///< the 1 x 1 bitmap a memory context starts with
    Attributes a;
    std::vector<std::pair<Attributes, std::pair<std::shared_ptr<BitmapObj>, HGDIOBJ>>> saved;
    std::unique_ptr<CDC> wrapper; ///< CDC::FromHandle
    ClipMemo clipMemo;            ///< for EffectiveClip

    QImage* Target();
};

DcState* StateOf(HDC h); ///< null for unknown handles
// The state behind a CDC: null for none, an unattached one or an unknown handle.
inline DcState* S(const CDC* dc)
{
    return dc ? StateOf(dc->m_hDC) : nullptr;
}
HDC NewDc(std::unique_ptr<DcState> st);
void DeleteDc(HDC h);
void InitDefaults(DcState& st);

// Wrapper objects for handles (CPen::FromHandle ...): kept until the handle is deleted, then for a while longer.
CGdiObject* WrapperFor(HGDIOBJ h);
void DropWrapper(HGDIOBJ h);

} // namespace platform::gdi

// ---------------------------------------------------------------------------------------------------------------
// Rendering helpers (device coordinates).

namespace platform::gdi {

Clip EffectiveClip(DcState& st);

// A colour source: solid, or a hatch whose gaps take the background colour (or are skipped).
struct Source {
    bool none = true;
    QRgb color = 0xFF000000u;
    int hatch = -1; ///< HS_* for a hatched brush, -1 solid
    bool opaqueGaps = false;
    QRgb bk = 0xFFFFFFFFu;
    // The colour at a device pixel; false when the pixel is left alone.
    bool At(int x, int y, QRgb* out) const;
};
Source SolidSource(COLORREF cr);
Source BrushSource(DcState& st); ///< none for the null brush
Source BrushSource(DcState& st, const BrushObj* b);

// The pixels of a target image, taken once for a whole drawing call (scanLine() on a shared image detaches, and
// costs a call per pixel even when it does not).
struct Pixels {
    explicit Pixels(QImage& img)
        : bits(reinterpret_cast<QRgb*>(img.bits())), stride(img.isNull() ? 0 : img.bytesPerLine() / 4)
    {
    }
    QRgb* Row(int y) const { return bits + static_cast<qsizetype>(y) * stride; }
    QRgb* bits;
    qsizetype stride; ///< in pixels
};

QRgb ApplyRop2(QRgb dst, QRgb pen, int rop2);
inline void PlotPixel(const Pixels& px, const Clip& clip, int x, int y, QRgb color, int rop2)
{
    if (!clip.Contains(x, y))
        return;
    QRgb* p = px.Row(y) + x;
    *p = rop2 == R2_COPYPEN ? (color | 0xFF000000u) : ApplyRop2(*p, color, rop2);
}
// Fills the device rectangle (clipped) from the source.
void FillDeviceRect(DcState& st, const QRect& r, const Source& src, int rop2);
// A coverage mask of `area` (device coordinates, clipped): `draw` paints opaque white where the shape is.
// Returns a null image when nothing of the area may be drawn; *origin receives the mask's device position.
QImage RenderMask(DcState& st, const QRect& area, const std::function<void(class QPainter&)>& draw, QPoint* origin);
// Applies the source at every covered pixel of the mask.
void FillMask(DcState& st, const QImage& mask, QPoint origin, const Source& src, int rop2);

} // namespace platform::gdi
