// Pixel checks of the painting layer on memory contexts. Each test leaves its picture as gdi_<test>.png in the working
// folder (the build folder under ctest) for a look.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Gdi.h"

// Readable rectangles and sizes in failure messages.
void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
void PrintTo(const CSize& s, std::ostream* os)
{
    *os << s.cx << "x" << s.cy;
}
void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "(" << p.x << "," << p.y << ")";
}

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A memory context over a white bitmap.
class Canvas {
public:
    Canvas(int cx, int cy) : m_cx(cx), m_cy(cy)
    {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bmp.CreateCompatibleBitmap(&dc, cx, cy));
        m_old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, cx, cy, kWhite);
    }
    ~Canvas()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string("gdi_") + info->name() + ".png";
        platform::SaveDCImage(&dc, std::wstring(name.begin(), name.end()).c_str());
        dc.SelectObject(m_old);
    }
    int Count(COLORREF c, const CRect& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += const_cast<CDC&>(dc).GetPixel(x, y) == c;
        return n;
    }
    int Count(COLORREF c) const { return Count(c, CRect(0, 0, m_cx, m_cy)); }
    // The smallest rectangle around every pixel that is not `bg` (empty when there is none).
    CRect Bounds(COLORREF bg = RGB(255, 255, 255)) const
    {
        CRect b(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = 0; y < m_cy; ++y)
            for (int x = 0; x < m_cx; ++x)
                if (const_cast<CDC&>(dc).GetPixel(x, y) != bg) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        return b.left == INT_MAX ? CRect() : b;
    }

    CDC dc;
    CBitmap bmp;

private:
    int m_cx, m_cy;
    CBitmap* m_old = nullptr;
};

} // namespace

TEST(Gdi, ColorRef_IsBlueGreenRed_AgainstBitmapBits)
{
    // 32-bit bitmap rows hold 0x00RRGGBB words; a COLORREF is 0x00BBGGRR.
    const DWORD bits[2] = {0x00FF0000u, 0x00000080u}; // red, dark blue
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(2, 1, 1, 32, bits));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&bmp);
    EXPECT_EQ(dc.GetPixel(0, 0), 0x000000FFu);
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 128));
    EXPECT_EQ(GetRValue(dc.GetPixel(0, 0)), 255);
    // A system colour index paints its colour.
    EXPECT_EQ(dc.SetPixel(0, 0, COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(dc.GetPixel(0, 0), GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(old);
}

TEST(Gdi, LineTo_LeavesOutEndPoint)
{
    struct Case {
        int x0, y0, x1, y1, pixels;
    };
    const Case cases[] = {{2, 5, 8, 5, 6}, {8, 5, 2, 5, 6}, {4, 1, 4, 9, 8}, {1, 1, 7, 7, 6}, {3, 3, 3, 3, 0}};
    for (const Case& c : cases) {
        Canvas cv(12, 12);
        cv.dc.MoveTo(c.x0, c.y0);
        cv.dc.LineTo(c.x1, c.y1);
        EXPECT_EQ(cv.Count(kBlack), c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(cv.dc.GetPixel(c.x1, c.y1), kWhite);
        if (c.pixels) {
            EXPECT_EQ(cv.dc.GetPixel(c.x0, c.y0), kBlack);
        }
        EXPECT_EQ(cv.dc.GetCurrentPosition(), CPoint(c.x1, c.y1));
    }
}

TEST(Gdi, PolylineWithNotPen_TogglesEveryPixelOnce)
{
    // Each segment leaves out its end point, so shared corners are inverted once, not twice.
    Canvas cv(20, 20);
    cv.dc.SetROP2(R2_NOT);
    const POINT pts[] = {{2, 2}, {12, 2}, {12, 10}, {2, 10}, {2, 2}};
    cv.dc.Polyline(pts, 5);
    EXPECT_EQ(cv.Count(kBlack), 36);
    EXPECT_EQ(cv.dc.GetPixel(12, 2), kBlack);
    EXPECT_EQ(cv.dc.GetPixel(2, 2), kBlack);
    // XOR with red twice gives the background back.
    cv.dc.SetROP2(R2_XORPEN);
    CPen red(PS_SOLID, 1, kRed);
    cv.dc.SelectObject(&red);
    cv.dc.MoveTo(0, 15);
    cv.dc.LineTo(10, 15);
    EXPECT_EQ(cv.dc.GetPixel(5, 15), RGB(0, 255, 255));
    cv.dc.MoveTo(0, 15);
    cv.dc.LineTo(10, 15);
    EXPECT_EQ(cv.dc.GetPixel(5, 15), kWhite);
    cv.dc.SelectStockObject(BLACK_PEN);
}

TEST(Gdi, Rectangle_LeavesOutRightAndBottomEdges)
{
    Canvas cv(12, 10);
    CBrush red(kRed);
    CBrush* oldBrush = cv.dc.SelectObject(&red);
    cv.dc.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(cv.Bounds(), CRect(2, 2, 8, 6));
    EXPECT_EQ(cv.Count(kBlack), 2 * 6 + 2 * 2); // the outline: 6 x 4 pixels around
    EXPECT_EQ(cv.Count(kRed), 4 * 2);           // the inside: 3..6 x 3..4
    EXPECT_EQ(cv.dc.GetPixel(7, 5), kBlack);
    EXPECT_EQ(cv.dc.GetPixel(8, 5), kWhite);
    EXPECT_EQ(cv.dc.GetPixel(7, 6), kWhite);

    // Without a pen the fill is one pixel smaller at the right and the bottom.
    Canvas cv2(12, 10);
    cv2.dc.SelectObject(&red);
    cv2.dc.SelectStockObject(NULL_PEN);
    cv2.dc.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(cv2.Bounds(), CRect(2, 2, 7, 5));
    cv2.dc.SelectObject(oldBrush);
    cv.dc.SelectObject(oldBrush);
}

TEST(Gdi, EllipseAndPolygon_StayInsideTheirBox)
{
    Canvas cv(40, 30);
    cv.dc.SelectStockObject(NULL_BRUSH);
    cv.dc.Ellipse(10, 10, 20, 16);
    EXPECT_EQ(cv.Bounds(), CRect(10, 10, 20, 16));

    Canvas cv2(40, 30);
    CBrush blue(kBlue);
    cv2.dc.SelectObject(&blue);
    const POINT tri[] = {{20, 4}, {10, 24}, {30, 24}, {20, 4}};
    cv2.dc.Polygon(tri, 4);
    // The outline includes every vertex; the inside is blue.
    EXPECT_EQ(cv2.Bounds(), CRect(10, 4, 31, 25));
    EXPECT_EQ(cv2.dc.GetPixel(20, 18), kBlue);
    EXPECT_EQ(cv2.dc.GetPixel(30, 24), kBlack);
    cv2.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(Gdi, FillSolidRect_ExactPixelsAndBackgroundColour)
{
    Canvas cv(10, 10);
    cv.dc.FillSolidRect(CRect(1, 1, 4, 3), kGreen);
    EXPECT_EQ(cv.Count(kGreen), 6);
    EXPECT_EQ(cv.Bounds(), CRect(1, 1, 4, 3));
    EXPECT_EQ(cv.dc.GetBkColor(), kGreen); // as the framework leaves it

    // A 3-D frame: top and left in one colour, right and bottom in the other, one pixel each.
    cv.dc.FillSolidRect(0, 0, 10, 10, kWhite);
    cv.dc.Draw3dRect(CRect(2, 2, 8, 7), kRed, kBlue);
    EXPECT_EQ(cv.dc.GetPixel(2, 2), kRed);
    EXPECT_EQ(cv.dc.GetPixel(7, 2), kBlue);
    EXPECT_EQ(cv.dc.GetPixel(2, 6), kBlue);
    EXPECT_EQ(cv.dc.GetPixel(7, 6), kBlue);
    EXPECT_EQ(cv.Bounds(), CRect(2, 2, 8, 7));
    EXPECT_EQ(cv.Count(kRed) + cv.Count(kBlue), 2 * 6 + 2 * 3);

    // FrameRect and InvertRect cover left..right-1, top..bottom-1.
    Canvas cv2(10, 10);
    CBrush black(kBlack);
    cv2.dc.FrameRect(CRect(1, 1, 5, 4), &black);
    EXPECT_EQ(cv2.Count(kBlack), 10);
    cv2.dc.InvertRect(CRect(0, 0, 10, 10));
    EXPECT_EQ(cv2.Count(kWhite), 10);
}

TEST(Gdi, ClipRegion_CutsFillsAndLines)
{
    Canvas cv(20, 20);
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(5, 5, 10, 10));
    EXPECT_EQ(cv.dc.SelectClipRgn(&rgn), SIMPLEREGION);
    rgn.DeleteObject(); // the context keeps its own copy
    cv.dc.FillSolidRect(0, 0, 20, 20, kRed);
    EXPECT_EQ(cv.dc.GetPixel(4, 4), CLR_INVALID); // outside the clip region nothing is read either
    EXPECT_EQ(cv.dc.ExcludeClipRect(6, 6, 8, 8), COMPLEXREGION);
    cv.dc.FillSolidRect(0, 0, 20, 20, kBlue);
    CRect box;
    cv.dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));

    cv.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(cv.Bounds(), CRect(5, 5, 10, 10));
    EXPECT_EQ(cv.Count(kBlue), 21);
    EXPECT_EQ(cv.Count(kRed), 4);
    cv.dc.IntersectClipRect(0, 0, 3, 20);
    cv.dc.MoveTo(0, 15);
    cv.dc.LineTo(20, 15);
    EXPECT_EQ(cv.Count(kBlack), 3);
}

TEST(Gdi, BitBlt_CopiesAndCombines)
{
    Canvas src(8, 8);
    src.dc.FillSolidRect(2, 2, 3, 3, kRed);
    Canvas dst(20, 20);
    EXPECT_TRUE(dst.dc.BitBlt(10, 5, 8, 8, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Bounds(), CRect(12, 7, 15, 10));
    EXPECT_EQ(dst.Count(kRed), 9);
    // SRCINVERT twice leaves the destination as it was.
    dst.dc.BitBlt(10, 5, 8, 8, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.Count(kRed), 0);
    dst.dc.BitBlt(10, 5, 8, 8, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.Count(kRed), 9);
    // PATCOPY paints the brush; an unknown raster operation is refused.
    CBrush green(kGreen);
    dst.dc.SelectObject(&green);
    EXPECT_TRUE(dst.dc.PatBlt(0, 0, 2, 3, PATCOPY));
    EXPECT_EQ(dst.Count(kGreen), 6);
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, 0x00123456u));
    dst.dc.SelectStockObject(WHITE_BRUSH);
    // A selected bitmap is not deleted (as on the platform), and the context keeps drawing.
    EXPECT_FALSE(DeleteObject(src.bmp.m_hObject));
    EXPECT_EQ(src.dc.GetPixel(3, 3), kRed);
}

// Plain copies are made scanline by scanline: each case copies a pattern of distinct pixels under a clip and checks
// every destination pixel against the copy made pixel by pixel (black where the source lies outside its bitmap).
TEST(Gdi, BitBlt_PlainCopyUnderAClip_MatchesThePixelRule)
{
    const auto pattern = [](int x, int y) { return RGB(10 * x + 5, 12 * y + 3, (x * y) % 200 + 40); };
    struct Case {
        const char* what;
        CRect clip;       ///< kept by the clip region; empty: no clip
        CRect excluded;   ///< cut out of it afterwards (a clip of several rectangles); empty: none
        int x, y, cx, cy; ///< destination
        int xSrc, ySrc;   ///< source position
        bool sameContext; ///< the copy moves pixels within the destination's own bitmap
    };
    const Case cases[] = {
        {"a clip that cuts the copy on every side", CRect(6, 4, 15, 11), CRect(), 3, 2, 16, 12, 0, 0, false},
        {"a clip of several rectangles", CRect(0, 0, 24, 18), CRect(8, 5, 12, 9), 2, 1, 16, 12, 0, 0, false},
        {"a source partly outside its bitmap", CRect(1, 1, 23, 17), CRect(), 0, 0, 20, 16, -3, 5, false},
        {"an overlapping move to the lower right", CRect(2, 2, 22, 16), CRect(), 5, 4, 14, 10, 2, 1, true},
        {"an overlapping move to the upper left", CRect(), CRect(), 1, 1, 14, 10, 4, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas src(16, 12);
        Canvas dst(24, 18);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                src.dc.SetPixel(x, y, pattern(x, y));
        if (c.sameContext)
            dst.dc.BitBlt(0, 0, 16, 12, &src.dc, 0, 0, SRCCOPY);
        // What each destination pixel holds before the copy, and what the copy reads.
        std::vector<COLORREF> before(24 * 18);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 24; ++x)
                before[y * 24 + x] = dst.dc.GetPixel(x, y);
        const auto sourceAt = [&](int x, int y) {
            if (c.sameContext)
                return (x >= 0 && y >= 0 && x < 24 && y < 18) ? before[y * 24 + x] : kBlack;
            return (x >= 0 && y >= 0 && x < 16 && y < 12) ? pattern(x, y) : kBlack;
        };
        if (!c.clip.IsRectEmpty()) {
            dst.dc.IntersectClipRect(&c.clip);
            if (!c.excluded.IsRectEmpty())
                dst.dc.ExcludeClipRect(&c.excluded);
        }
        EXPECT_TRUE(dst.dc.BitBlt(c.x, c.y, c.cx, c.cy, c.sameContext ? &dst.dc : &src.dc, c.xSrc, c.ySrc, SRCCOPY));
        dst.dc.SelectClipRgn(nullptr);
        int wrong = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 24; ++x) {
                const bool inClip =
                    c.clip.IsRectEmpty() || (c.clip.PtInRect(CPoint(x, y)) && !c.excluded.PtInRect(CPoint(x, y)));
                const bool inCopy = x >= c.x && y >= c.y && x < c.x + c.cx && y < c.y + c.cy;
                const COLORREF want =
                    inClip && inCopy ? sourceAt(x - c.x + c.xSrc, y - c.y + c.ySrc) : before[y * 24 + x];
                wrong += dst.dc.GetPixel(x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Raster operations that leave the pattern out ignore the brush, a hatched one too; those that use it sample it.
TEST(Gdi, BitBlt_BrushOnlyWhereTheOperationUsesIt)
{
    Canvas src(8, 8);
    src.dc.FillSolidRect(0, 0, 8, 8, kRed);
    Canvas dst(8, 8);
    CBrush hatch(HS_CROSS, kBlue);
    dst.dc.SelectObject(&hatch);
    dst.dc.BitBlt(0, 0, 8, 8, &src.dc, 0, 0, SRCPAINT); // source OR destination: red over white stays white
    EXPECT_EQ(dst.Count(kWhite), 64);
    dst.dc.BitBlt(0, 0, 8, 8, &src.dc, 0, 0, SRCAND); // source AND destination
    EXPECT_EQ(dst.Count(kRed), 64);
    dst.dc.SetBkMode(TRANSPARENT);
    dst.dc.PatBlt(0, 0, 8, 8, PATINVERT); // the hatch's lines combine, its transparent gaps leave the pixels
    EXPECT_EQ(dst.Count(RGB(255, 0, 255)), 15);
    EXPECT_EQ(dst.Count(kRed), 49);
    dst.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(Gdi, TransparentText_KeepsTheBackground)
{
    Canvas cv(120, 40);
    cv.dc.FillSolidRect(0, 0, 120, 40, kGreen);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, _T("Arial")));
    CFont* old = cv.dc.SelectObject(&font);
    cv.dc.SetTextColor(kRed);
    cv.dc.SetBkColor(kBlue);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.TextOut(4, 4, CString(_T("H1")));
    const CSize ext = cv.dc.GetTextExtent(CString(_T("H1")));
    EXPECT_GT(cv.Count(kRed), 20);
    EXPECT_EQ(cv.Count(kBlue), 0);
    EXPECT_EQ(cv.Count(kRed) + cv.Count(kGreen), 120 * 40); // no other colour: no antialiasing, no background
    const CRect glyphs = cv.Bounds(kGreen);
    EXPECT_TRUE(CRect(4, 4, 4 + ext.cx, 4 + ext.cy).PtInRect(glyphs.TopLeft()));
    EXPECT_LE(glyphs.right, 4 + ext.cx);
    EXPECT_LE(glyphs.bottom, 4 + ext.cy);

    // OPAQUE fills exactly the text's cell with the background colour.
    cv.dc.FillSolidRect(0, 0, 120, 40, kGreen);
    cv.dc.SetBkColor(kBlue);
    cv.dc.SetBkMode(OPAQUE);
    cv.dc.TextOut(4, 4, CString(_T("H1")));
    EXPECT_EQ(cv.Bounds(kGreen), CRect(4, 4, 4 + ext.cx, 4 + ext.cy));
    EXPECT_EQ(cv.Count(kBlue) + cv.Count(kRed), ext.cx * ext.cy);
    cv.dc.SelectObject(old);
}

// A text drawn again, elsewhere and under clips that change between the drawings, sets the pixels of its first
// drawing moved to the new place, and only those within the clip in force: a clip region of two parts, then each of
// two rectangles of one size, whose pixels together are the whole text.
TEST(Gdi, TextDrawnAgain_SamePixelsMovedAndCutByTheClipInForce)
{
    Canvas cv(200, 60);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, _T("Arial")));
    CFont* old = cv.dc.SelectObject(&font);
    cv.dc.SetTextColor(kRed);
    cv.dc.SetBkMode(TRANSPARENT);
    const CString text(_T("Wq8,"));
    const CSize ext = cv.dc.GetTextExtent(text);
    ASSERT_LT(ext.cx, 90);
    const auto redAt = [&](int x0, int y0) { // the red pixels of the text's cell at (x0, y0), row by row
        std::vector<bool> on;
        for (int y = y0; y < y0 + ext.cy; ++y)
            for (int x = x0; x < x0 + ext.cx; ++x)
                on.push_back(cv.dc.GetPixel(x, y) == kRed);
        return on;
    };
    cv.dc.TextOut(2, 2, text);
    const std::vector<bool> first = redAt(2, 2);
    ASSERT_GT(std::count(first.begin(), first.end(), true), 30);

    const int x0 = 100, y0 = 20, half = ext.cx / 2;
    CRgn left, right, both;
    ASSERT_TRUE(left.CreateRectRgn(x0, y0, x0 + half, y0 + ext.cy));
    ASSERT_TRUE(right.CreateRectRgn(x0 + half, y0, x0 + 2 * half, y0 + ext.cy));
    ASSERT_TRUE(both.CreateRectRgn(0, 0, 1, 1));
    both.CombineRgn(&left, &right, RGN_OR);
    CRgn twoParts, top, bottom;
    ASSERT_TRUE(top.CreateRectRgn(x0, y0, x0 + half, y0 + ext.cy / 2));
    ASSERT_TRUE(bottom.CreateRectRgn(x0 + half, y0 + ext.cy / 2, x0 + ext.cx, y0 + ext.cy));
    ASSERT_TRUE(twoParts.CreateRectRgn(0, 0, 1, 1));
    twoParts.CombineRgn(&top, &bottom, RGN_OR);
    const struct {
        CRgn* clips[2];  ///< the text drawn under each in turn
        CRect inside[2]; ///< relative to the cell
    } cases[] = {
        {{nullptr, nullptr}, {CRect(0, 0, ext.cx, ext.cy), CRect()}},
        {{&twoParts, nullptr}, {CRect(0, 0, half, ext.cy / 2), CRect(half, ext.cy / 2, ext.cx, ext.cy)}},
        {{&left, &right}, {CRect(0, 0, half, ext.cy), CRect(half, 0, 2 * half, ext.cy)}},
    };
    for (const auto& c : cases) {
        cv.dc.SelectClipRgn(nullptr);
        cv.dc.FillSolidRect(0, 0, 200, 60, kWhite);
        for (int i = 0; i < 2; ++i) {
            if (i == 0 || c.clips[i]) { // the first drawing may be without a clip
                cv.dc.SelectClipRgn(c.clips[i]);
                cv.dc.TextOut(x0, y0, text);
            }
        }
        cv.dc.SelectClipRgn(nullptr);
        const std::vector<bool> again = redAt(x0, y0);
        int mismatches = 0;
        for (int y = 0; y < ext.cy; ++y)
            for (int x = 0; x < ext.cx; ++x) {
                const bool inside = c.inside[0].PtInRect(CPoint(x, y)) || c.inside[1].PtInRect(CPoint(x, y));
                mismatches += again[(size_t)(y * ext.cx + x)] != (inside && first[(size_t)(y * ext.cx + x)]);
            }
        EXPECT_EQ(mismatches, 0) << (c.clips[0] ? "under a clip" : "without a clip");
        EXPECT_EQ(cv.Count(kRed), (int)std::count(again.begin(), again.end(), true)); // nothing outside the cell
    }
    cv.dc.SelectObject(old);
}

TEST(Gdi, PointFont_SizedForTheScreen)
{
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, _T("Arial")));
    LOGFONT lf{};
    ASSERT_EQ(font.GetLogFont(&lf), (int)sizeof(LOGFONT));
    EXPECT_EQ(platform::GetScreenLogPixels(), 192);
    EXPECT_EQ(lf.lfHeight, -27); // 10 points at 192 pixels per inch
    EXPECT_STREQ(lf.lfFaceName, L"Arial");

    Canvas cv(10, 10);
    cv.dc.SelectObject(&font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(cv.dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 27);
    EXPECT_LE(tm.tmHeight, 34);
    EXPECT_EQ(cv.dc.GetTextExtent(CString(_T("Ab"))).cy, tm.tmHeight);
    cv.dc.SelectStockObject(SYSTEM_FONT);
}

// Each font measures a text with its own widths, however many fonts measured it before and in whatever order: the
// extent agrees with the width DrawText finds for the same line.
TEST(Gdi, TextExtent_EachFontItsOwnWidthInAnyOrder)
{
    const int points[] = {60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 240}; // more fonts than are kept at once
    std::vector<std::unique_ptr<CFont>> fonts;
    for (int p : points) {
        fonts.push_back(std::make_unique<CFont>());
        ASSERT_TRUE(fonts.back()->CreatePointFont(p, _T("Arial")));
    }
    Canvas cv(10, 10);
    CFont* old = cv.dc.GetCurrentFont();
    const CString texts[] = {_T("Number of records"), _T("9053.17"), _T("")};
    auto drawTextWidth = [&](const CString& text) {
        CRect r(0, 0, 0, 0);
        cv.dc.DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return (int)r.Width();
    };
    std::vector<int> previous(std::size(texts), 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t f = 0; f < fonts.size(); ++f) {
            // The second pass goes backwards, so that each font comes back after the others have been measured.
            CFont* font = fonts[pass == 0 ? f : fonts.size() - 1 - f].get();
            cv.dc.SelectObject(font);
            for (size_t t = 0; t < std::size(texts); ++t) {
                SCOPED_TRACE(testing::Message() << "pass " << pass << ", font " << f << ", text " << t);
                EXPECT_EQ(cv.dc.GetTextExtent(texts[t]).cx, drawTextWidth(texts[t]));
            }
        }
    }
    cv.dc.SelectObject(fonts.front().get());
    const int smallest = cv.dc.GetTextExtent(texts[0]).cx;
    cv.dc.SelectObject(fonts.back().get());
    EXPECT_GT(cv.dc.GetTextExtent(texts[0]).cx, 2 * smallest);
    cv.dc.SelectObject(old);
}

TEST(Gdi, RotatedFont_ExtentUnrotatedAndTextTurnsAboutReference)
{
    CFont flat, up, down;
    ASSERT_TRUE(flat.CreatePointFont(80, _T("Arial")));
    LOGFONT lf{};
    flat.GetLogFont(&lf);
    lf.lfEscapement = 900;
    ASSERT_TRUE(up.CreateFontIndirect(&lf));
    lf.lfEscapement = -900;
    ASSERT_TRUE(down.CreateFontIndirect(&lf));

    Canvas cv(120, 160);
    cv.dc.SetBkMode(OPAQUE);
    cv.dc.SetBkColor(kBlue);
    cv.dc.SetTextColor(kWhite);
    CFont* old = cv.dc.SelectObject(&flat);
    const CString text(_T("Volts"));
    const CSize ext = cv.dc.GetTextExtent(text);
    cv.dc.SelectObject(&up);
    EXPECT_EQ(cv.dc.GetTextExtent(text), ext); // the extent is measured along the text, not turned

    // +90 degrees: drawn at (x, y + width) the text runs upwards from there, its cells to the right of x.
    cv.dc.TextOut(10, 10 + ext.cx, text);
    EXPECT_EQ(cv.Bounds(), CRect(10, 10, 10 + ext.cy, 10 + ext.cx));

    // -90 degrees: drawn at (right, top) the text runs downwards, its cells to the left of the reference point.
    cv.dc.FillSolidRect(0, 0, 120, 160, kWhite);
    cv.dc.SelectObject(&down);
    cv.dc.SetBkColor(kBlue);
    cv.dc.TextOut(100, 20, text);
    EXPECT_EQ(cv.Bounds(), CRect(100 - ext.cy, 20, 100, 20 + ext.cx));
    cv.dc.SelectObject(old);
}

TEST(Gdi, DrawText_AlignsAndMeasures)
{
    Canvas cv(200, 60);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(80, _T("MS Sans Serif")));
    CFont* old = cv.dc.SelectObject(&font);
    const CString text(_T("&Save"));
    const CSize ext = cv.dc.GetTextExtent(CString(_T("Save")));

    CRect calc(10, 10, 10, 10);
    EXPECT_EQ(cv.dc.DrawText(text, &calc, DT_SINGLELINE | DT_CALCRECT), ext.cy);
    EXPECT_EQ(calc, CRect(10, 10, 10 + ext.cx, 10 + ext.cy)); // the prefix character takes no room
    EXPECT_EQ(cv.Count(kBlack), 0);                           // measuring draws nothing

    cv.dc.SetBkColor(kBlue);
    CRect box(0, 0, 200, 60);
    cv.dc.DrawText(text, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_EQ(cv.Bounds(),
              CRect((200 - ext.cx) / 2, (60 - ext.cy) / 2, (200 - ext.cx) / 2 + ext.cx, (60 - ext.cy) / 2 + ext.cy));

    cv.dc.FillSolidRect(0, 0, 200, 60, kWhite);
    cv.dc.SetBkColor(kBlue);
    CRect right(0, 0, 200, 60);
    cv.dc.DrawText(text, &right, DT_SINGLELINE | DT_RIGHT);
    EXPECT_EQ(cv.Bounds(), CRect(200 - ext.cx, 0, 200, ext.cy));

    // Word wrap: two words that do not fit side by side take two lines.
    CRect narrow(0, 0, ext.cx + 2, 10);
    EXPECT_EQ(cv.dc.DrawText(CString(_T("Save Save")), &narrow, DT_WORDBREAK | DT_CALCRECT), 2 * ext.cy);
    EXPECT_EQ(narrow.Height(), 2 * ext.cy);
    cv.dc.SelectObject(old);
}

TEST(Gdi, DashedPen_GapsTakeBackgroundInOpaqueMode)
{
    Canvas cv(60, 10);
    CPen dash(PS_DASH, 1, kRed);
    CPen* old = cv.dc.SelectObject(&dash);
    cv.dc.SetBkColor(kBlue);
    cv.dc.MoveTo(0, 2);
    cv.dc.LineTo(48, 2);
    EXPECT_EQ(cv.Count(kRed), 36); // two dashes of 18
    EXPECT_EQ(cv.Count(kBlue), 12);
    EXPECT_EQ(cv.dc.GetPixel(18, 2), kBlue);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.MoveTo(0, 6);
    cv.dc.LineTo(48, 6);
    EXPECT_EQ(cv.Count(kBlue), 12);
    EXPECT_EQ(cv.Count(kRed), 72);
    // A wide pen draws solid, round at its ends.
    CPen wide(PS_SOLID, 3, kGreen);
    cv.dc.SelectObject(&wide);
    cv.dc.MoveTo(52, 5);
    cv.dc.LineTo(57, 5);
    EXPECT_EQ(cv.dc.GetPixel(55, 4), kGreen);
    EXPECT_EQ(cv.dc.GetPixel(55, 6), kGreen);
    cv.dc.SelectObject(old);
}

namespace {

// Lines in every direction, dashed and solid, framed rectangles with and without a brush, and text, some of them
// crossing the edges of the clip used below and of the bitmap.
void DrawLineAndFrameMix(CDC& dc)
{
    CPen solid(PS_SOLID, 1, kRed), dot(PS_DOT, 1, kBlue), xorPen(PS_SOLID, 1, kGreen);
    CBrush fill(kGreen);
    CPen* oldPen = dc.SelectObject(&solid);
    CBrush* oldBrush = dc.SelectObject(&fill);
    const POINT ends[] = {{39, 3}, {39, 36}, {2, 36}, {20, 0}, {-5, 20}, {45, 22}, {30, -4}, {8, 41}};
    for (int pass = 0; pass < 2; ++pass) {
        dc.SelectObject(pass == 0 ? &solid : &dot);
        dc.SetBkColor(pass == 0 ? kWhite : kBlack);
        dc.MoveTo(20, 20);
        for (const POINT& e : ends) {
            dc.LineTo(e.x, e.y); // the dash pattern runs on from line to line
            dc.LineTo(20 + pass, 20);
        }
    }
    dc.SelectObject(&solid);
    for (int i = 0; i < 12; ++i)
        dc.Rectangle(i * 4 - 3, i * 3 - 2, i * 4 + 3, i * 3 + 4); // a graph's point markers
    dc.Rectangle(7, 26, 8, 27);                                   // one pixel: nothing
    dc.Rectangle(9, 24, 10, 30);                                  // one pixel wide
    dc.Rectangle(11, 28, 18, 29);                                 // one pixel high
    dc.SelectStockObject(NULL_BRUSH);
    dc.SelectObject(&dot);
    dc.Rectangle(1, 1, 38, 37);
    dc.SelectObject(&xorPen);
    dc.SetROP2(R2_XORPEN);
    dc.Rectangle(10, 12, 31, 25);
    dc.SetROP2(R2_COPYPEN);
    dc.SetTextColor(kBlue);
    dc.TextOut(2, 8, L"Wg 12", 5); // text across the clip's edges and the hole
    dc.TextOut(-6, 24, L"kPa", 3);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

} // namespace

// A clip only takes pixels away: inside it every line, dash and frame lands exactly where it does unclipped, and
// nothing lands outside it, for a rectangle and for a region of several rectangles alike.
TEST(Gdi, ClipRegion_LinesAndFramesInsideAreTheUnclippedPixels)
{
    Canvas whole(40, 40);
    DrawLineAndFrameMix(whole.dc);
    CRgn rect, hole, complex;
    ASSERT_TRUE(rect.CreateRectRgn(6, 5, 33, 31));
    ASSERT_TRUE(hole.CreateRectRgn(14, 12, 25, 22));
    ASSERT_TRUE(complex.CreateRectRgn(0, 0, 1, 1));
    ASSERT_EQ(complex.CombineRgn(&rect, &hole, RGN_DIFF), COMPLEXREGION);
    for (CRgn* clip : {&rect, &complex}) {
        Canvas cut(40, 40);
        cut.dc.SelectClipRgn(clip);
        DrawLineAndFrameMix(cut.dc);
        cut.dc.SelectClipRgn(nullptr);
        int differing = 0, drawnOutside = 0, drawnInside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const COLORREF got = cut.dc.GetPixel(x, y);
                if (clip->PtInRegion(x, y)) {
                    differing += got != whole.dc.GetPixel(x, y);
                    drawnInside += got != kWhite;
                } else {
                    drawnOutside += got != kWhite;
                }
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(drawnOutside, 0);
        EXPECT_GT(drawnInside, 100);
    }
}

// A context's handle stops working when the context is deleted, however recently it was drawn through.
TEST(Gdi, DeletedContext_HandleNoLongerResolves)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    const HDC h = dc.m_hDC;
    dc.SetPixel(0, 0, kRed);
    ASSERT_EQ(CDC::FromHandle(h), CDC::FromHandle(h));
    ASSERT_NE(CDC::FromHandle(h), nullptr);
    ASSERT_TRUE(dc.DeleteDC());
    EXPECT_EQ(CDC::FromHandle(h), nullptr);
    CDC other;
    EXPECT_FALSE(other.Attach(h));
}

TEST(Gdi, SaveDcRestoreDc_BringsBackObjectsColoursAndClip)
{
    Canvas cv(10, 10);
    const int level = cv.dc.SaveDC();
    ASSERT_GT(level, 0);
    {
        CPen red(PS_SOLID, 1, kRed);
        cv.dc.SelectObject(&red);
        cv.dc.SetTextColor(kBlue);
        cv.dc.IntersectClipRect(0, 0, 2, 2);
        // The pen is deleted while selected: drawing goes on safely until it is replaced.
    }
    cv.dc.MoveTo(0, 0);
    cv.dc.LineTo(5, 0);
    EXPECT_EQ(cv.Count(kRed), 2);
    EXPECT_TRUE(cv.dc.RestoreDC(level));
    EXPECT_EQ(cv.dc.GetTextColor(), kBlack);
    cv.dc.MoveTo(0, 5);
    cv.dc.LineTo(5, 5);
    EXPECT_EQ(cv.Count(kBlack), 5);
    EXPECT_FALSE(cv.dc.RestoreDC(level));
}

TEST(Gdi, FocusAndDragRects_DrawnTwiceLeaveNothing)
{
    Canvas cv(30, 30);
    cv.dc.FillSolidRect(0, 0, 30, 30, kGreen);
    cv.dc.DrawFocusRect(CRect(2, 2, 12, 10));
    EXPECT_GT(cv.Count(kGreen), 0);
    EXPECT_LT(cv.Count(kGreen), 900);
    EXPECT_EQ(cv.Bounds(kGreen), CRect(2, 2, 12, 10));
    cv.dc.DrawFocusRect(CRect(2, 2, 12, 10));
    EXPECT_EQ(cv.Count(kGreen), 900);

    // A rubber band moved from one place to another and then erased with an empty rectangle.
    const CRect a(5, 5, 20, 20), b(8, 6, 25, 28), none;
    cv.dc.DrawDragRect(a, CSize(1, 1), nullptr, CSize(1, 1));
    cv.dc.DrawDragRect(b, CSize(1, 1), a, CSize(1, 1));
    EXPECT_EQ(cv.Bounds(kGreen), CRect(8, 6, 25, 28));
    cv.dc.DrawDragRect(none, CSize(1, 1), b, CSize(1, 1));
    EXPECT_EQ(cv.Count(kGreen), 900);
}
