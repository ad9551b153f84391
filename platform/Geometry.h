/*
 * Integer geometry for points, sizes and rectangles, built in two layers. The free functions do
 * the rectangle arithmetic on plain structs through pointers and report a null argument by their
 * return value. The classes derive from those structs and add no data, only constructors,
 * operators and methods. Many CRect methods forward to the free function of the same name. No
 * rectangle is put in order when it is built or set, so one with swapped edges counts as empty
 * until NormalizeRect is called.
 */
#pragma once
// Points, sizes and rectangles in device pixels, with the class library's methods and the platform's rules:
// a rectangle holds left..right-1 and top..bottom-1 (the right and bottom edges lie outside it).
// Header-only; no Qt.

#include <algorithm>
#include <cstdlib>

#include "platform/WinTypes.h"

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// The field order matters: the brace initialisers fill left, top, right, bottom in turn, and
// CRect::TopLeft and BottomRight view each neighbouring pair as a point.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// Win32's free rectangle functions. Each returns FALSE (and leaves what its comment says) on a null pointer.
inline BOOL SetRect(LPRECT r, int l, int t, int rt, int b)
{
    if (!r)
        return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}
inline BOOL SetRectEmpty(LPRECT r)
{
    return SetRect(r, 0, 0, 0, 0);
}
inline BOOL CopyRect(LPRECT dst, LPCRECT src)
{
    // A null on either side leaves dst as it was, rather than emptying it.
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}
// TRUE when the rectangle has no area (right <= left or bottom <= top).
inline BOOL IsRectEmpty(LPCRECT r)
{
    // A null pointer counts as empty. Swapped edges do too: (20,0,10,10) is empty because 10 <=
    // 20.
    return !r || r->right <= r->left || r->bottom <= r->top;
}
// TRUE when pt lies inside: left <= x < right and top <= y < bottom.
inline BOOL PtInRect(LPCRECT r, POINT pt)
{
    // The null test comes first so that the later terms can read through r. For (0,0,10,10) the
    // point (9,9) is inside and (10,9) is not.
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
inline BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
inline BOOL InflateRect(LPRECT r, int dx, int dy)
{
    // The amounts apply to both sides, so the width changes by 2*dx and the height by 2*dy:
    // (10,10,20,20) with 2 and 3 becomes (8,7,22,23). Negative amounts shrink, and can carry
    // opposite edges past each other, which leaves an empty rectangle.
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
// The overlap of a and b; an empty overlap gives (0,0,0,0) and FALSE.
inline BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a || !b)
        return FALSE;
    // The result is built in a local first, so dst may be the same rectangle as a or b. Rectangles
    // that only touch don't overlap: right edge 10 against left edge 10 gives left = right = 10,
    // which is empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
// The smallest rectangle holding a and b; an empty one is ignored. FALSE (and an empty result) when both are empty.
inline BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Empty inputs are sorted out before the min and max, or their coordinates would stretch the
    // result: (0,0,0,0) with (10,10,20,20) must give (10,10,20,20), not (0,0,20,20).
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}
inline BOOL EqualRect(LPCRECT a, LPCRECT b)
{
    // Compares edges, not areas, so two empty rectangles at different places are unequal. A null
    // on either side gives FALSE, even when both are null.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// a * b / c rounded to the nearest, as Win32's MulDiv; -1 when c is 0.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // Widening a before the multiplication keeps the product in 64 bits; an int product could
    // overflow before the division brings it back down.
    long long p = (long long)a * b;
    // Works on magnitudes and puts the sign back afterwards, so halves round away from zero.
    // MulDiv(5, 1, 2) is (5 + 1) / 2 = 3, and MulDiv(-5, 1, 2) is -3. Adding half the divisor to a
    // negative value directly would round the wrong way.
    long long q = (p >= 0) == (c > 0) ? (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c)
                                      : -((std::llabs(p) + std::llabs(c) / 2) / std::llabs(c));
    return (int)q;
}

// The constructors from SIZE and POINT are implicit, and the operators take a plain SIZE, so
// either struct can be mixed into size arithmetic without a cast.
class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}
    CSize(POINT p) : SIZE{p.x, p.y} {}

    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize& operator+=(SIZE s)
    {
        cx += s.cx;
        cy += s.cy;
        return *this;
    }
    CSize& operator-=(SIZE s)
    {
        cx -= s.cx;
        cy -= s.cy;
        return *this;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

// SIZE and POINT overloads sit side by side because the operand's type selects the result:
// subtracting a SIZE moves the point and gives a CPoint, while subtracting a POINT gives the
// distance as a CSize. The class must stay free of extra fields and virtual methods, since CRect
// hands out references to its own edges as CPoint.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}
    CPoint(SIZE s) : POINT{s.cx, s.cy} {}

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int x0, int y0)
    {
        x = x0;
        y = y0;
    }

    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint& operator+=(SIZE s)
    {
        Offset(s);
        return *this;
    }
    CPoint& operator-=(SIZE s)
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint& operator+=(POINT p)
    {
        Offset(p);
        return *this;
    }
    CPoint& operator-=(POINT p)
    {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a size, as in the class library.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives the zero rectangle here, unlike CopyRect, which then keeps the current
    // edges.
    CRect(LPCRECT r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // The second argument's type decides its meaning: a SIZE is added to the corner, so (10,20)
    // with size (30,40) gives right 40 and bottom 60, while a POINT in the next constructor is
    // taken as the right and bottom edges themselves.
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // The reference aliases left and top, so writing through it moves those two edges only and
    // changes the rectangle's size. Use OffsetRect or the MoveTo methods to move the whole
    // rectangle.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // The middle point, rounded down as the class library does ((left + right) / 2).
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Lets a CRect be passed where the free functions expect a pointer. The pointer is to this
    // object, so writes through it change the rectangle, and it lasts only as long as the object
    // does.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // The :: is needed in these forwarding methods: the member name hides the free function of the
    // same name.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty: (5,5,5,9) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
    BOOL EqualRect(LPCRECT r) const { return ::EqualRect(this, r); }

    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRect(POINT tl, POINT br) { ::SetRect(this, tl.x, tl.y, br.x, br.y); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT r) { ::CopyRect(this, r); }

    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    void OffsetRect(SIZE s) { ::OffsetRect(this, s.cx, s.cy); }
    void MoveToX(int x)
    {
        // right must be set first, because Width() still needs the old left. Moving left 10, right
        // 30 to x = 100 gives right = 100 + 20 = 120, then left = 100. MoveToY depends on the same
        // order.
        right = x + Width();
        left = x;
    }
    void MoveToY(int y)
    {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }

    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE s) { ::InflateRect(this, s.cx, s.cy); }
    // Here r holds four separate margins, one for each side, not a position. It is read without a
    // test, so it must not be null.
    void InflateRect(LPCRECT r)
    {
        left -= r->left;
        top -= r->top;
        right += r->right;
        bottom += r->bottom;
    }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Shrinking is inflating by the negated amounts, so each side moves inwards by dx or dy.
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(SIZE s) { ::InflateRect(this, -s.cx, -s.cy); }
    void DeflateRect(LPCRECT r)
    {
        left += r->left;
        top += r->top;
        right -= r->right;
        bottom -= r->bottom;
    }
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    // Swaps left/right and top/bottom where they are the wrong way round.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // The overlap of a and b into this; FALSE (and an empty rectangle) when they don't overlap.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }

    bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != FALSE; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    CRect& operator=(const RECT& r)
    {
        RECT::operator=(r);
        return *this;
    }
    // Adding a POINT or a SIZE shifts all four edges and keeps the width and height; it does not
    // enlarge the rectangle.
    CRect& operator+=(POINT p)
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator+=(SIZE s)
    {
        OffsetRect(s);
        return *this;
    }
    CRect& operator-=(POINT p)
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect& operator-=(SIZE s)
    {
        OffsetRect(-s.cx, -s.cy);
        return *this;
    }
    // Without an overlap this rectangle becomes (0,0,0,0), so its former position is lost.
    CRect& operator&=(const RECT& r)
    {
        CRect a(*this);
        ::IntersectRect(this, &a, &r);
        return *this;
    }
    CRect& operator|=(const RECT& r)
    {
        CRect a(*this);
        ::UnionRect(this, &a, &r);
        return *this;
    }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator+(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(s);
        return r;
    }
    CRect operator-(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(-s.cx, -s.cy);
        return r;
    }
    CRect operator&(const RECT& o) const
    {
        CRect r;
        ::IntersectRect(&r, this, &o);
        return r;
    }
    // If one operand is empty the result is the other one unchanged; if both are, it is (0,0,0,0).
    CRect operator|(const RECT& o) const
    {
        CRect r;
        ::UnionRect(&r, this, &o);
        return r;
    }
};
