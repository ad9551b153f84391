// The image lists (CImageList): images of one size, kept by handle, that lists draw their rows' icons from.

#include <map>
#include <memory>
#include <vector>

#include <QImage>

#include "platform/Controls.h"
#include "platform/qt/WindowBackend.h"

using namespace platform::qt;

namespace {
// Keeps sets of pictures behind numeric handles and lets a CImageList add, replace, remove and
// draw them by index. Create makes an entry in a table shared by all the lists and stores its
// handle in the object; the other methods look the entry up through IL and fail quietly when there
// is none. Pictures are stored as the list's own copies, and drawing goes through a temporary
// icon.
struct ImageListData {
    int cx = 16, cy = 16;
    // The position in this vector is the image number callers use, so removing one shifts those
    // behind it.
    std::vector<QImage> images;
};
std::map<uintptr_t, std::unique_ptr<ImageListData>>& ImageLists()
{
    // Built at the first call, so it is ready even for a list created while other globals are
    // still being set up.
    static std::map<uintptr_t, std::unique_ptr<ImageListData>> m;
    return m;
}
// Counts up and never goes back, so the handle of a deleted list finds nothing rather than a newer
// list.
uintptr_t g_nextImageList = 0x5000;
ImageListData* IL(HIMAGELIST h)
{
    auto it = ImageLists().find(reinterpret_cast<uintptr_t>(h));
    return it == ImageLists().end() ? nullptr : it->second.get();
}
} // namespace

CImageList::CImageList() = default;
CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    // An object that already has a list refuses a second one; DeleteImageList must come first.
    if (m_hImageList || cx < 1 || cy < 1)
        return FALSE;
    auto d = std::make_unique<ImageListData>();
    d->cx = cx;
    d->cy = cy;
    const uintptr_t h = g_nextImageList++;
    ImageLists()[h] = std::move(d);
    m_hImageList = reinterpret_cast<HIMAGELIST>(h);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    ImageLists().erase(reinterpret_cast<uintptr_t>(m_hImageList));
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::Add(HICON hIcon)
{
    ImageListData* d = IL(m_hImageList);
    if (!d || !hIcon)
        return -1;
    QImage img = IconImage(hIcon);
    if (img.isNull())
        return -1;
    // The icon is stretched to the list's size whatever its shape: one of 32 by 16 is squeezed to
    // 16 by 16 in a list of that size.
    d->images.push_back(
        img.scaled(d->cx, d->cy, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_ARGB32));
    return (int)d->images.size() - 1;
}

// Cuts a strip of pictures into images of the list's width and returns the number of the first.
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    ImageListData* d = IL(m_hImageList);
    BITMAP bm{};
    if (!d || !pbmImage || !pbmImage->GetBitmap(&bm))
        return -1;
    // The bitmap's pixels, read through a memory context.
    CDC mem;
    if (!mem.CreateCompatibleDC(nullptr))
        return -1;
    CBitmap* old = mem.SelectObject(pbmImage);
    QImage all(bm.bmWidth, bm.bmHeight, QImage::Format_ARGB32);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
            const COLORREF c = mem.GetPixel(x, y);
            // Pixels of the mask colour become fully transparent, the rest fully opaque. With
            // CLR_NONE nothing is masked.
            const bool clear = crMask != CLR_NONE && c == crMask;
            all.setPixel(x, y, clear ? 0u : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    // The bitmap must leave the context before the context goes, so that its owner can use it
    // again.
    mem.SelectObject(old);
    const int first = (int)d->images.size();
    // Only whole widths count: a strip 50 wide with cx 16 gives images at 0, 16 and 32, and the
    // last 2 columns of pixels are dropped.
    for (int x = 0; x + d->cx <= bm.bmWidth; x += d->cx)
        d->images.push_back(all.copy(x, 0, d->cx, std::min<int>(d->cy, bm.bmHeight)));
    return (int)d->images.size() > first ? first : -1;
}

// The mask bitmap is not used, so these images are opaque.
int CImageList::Add(CBitmap* pbmImage, CBitmap*)
{
    return Add(pbmImage, CLR_NONE);
}

BOOL CImageList::Remove(int nImage)
{
    ImageListData* d = IL(m_hImageList);
    if (!d)
        return FALSE;
    // Here -1 means every image; the list itself and its size stay.
    if (nImage == -1) {
        d->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= (int)d->images.size())
        return FALSE;
    d->images.erase(d->images.begin() + nImage);
    return TRUE;
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    ImageListData* d = IL(m_hImageList);
    if (!d || nImage < 0 || nImage >= (int)d->images.size() || !hIcon)
        return -1;
    d->images[(size_t)nImage] = IconImage(hIcon).scaled(d->cx, d->cy).convertToFormat(QImage::Format_ARGB32);
    return nImage;
}

int CImageList::GetImageCount() const
{
    ImageListData* d = IL(m_hImageList);
    return d ? (int)d->images.size() : 0;
}

BOOL CImageList::GetImageSize(int* cx, int* cy) const
{
    ImageListData* d = IL(m_hImageList);
    if (!d)
        return FALSE;
    if (cx)
        *cx = d->cx;
    if (cy)
        *cy = d->cy;
    return TRUE;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT)
{
    HICON h = ExtractIcon(nImage);
    if (!h || !pDC)
        return FALSE;
    // The result is kept aside so that the temporary icon is destroyed whether the drawing worked
    // or not.
    const BOOL ok = pDC->DrawIcon(pt.x, pt.y, h);
    DestroyIcon(h);
    return ok;
}

// Makes a new icon at each call, which the caller must destroy, as Draw does.
HICON CImageList::ExtractIcon(int nImage)
{
    ImageListData* d = IL(m_hImageList);
    if (!d || nImage < 0 || nImage >= (int)d->images.size())
        return nullptr;
    return CreateIconFromImage(d->images[(size_t)nImage]);
}
