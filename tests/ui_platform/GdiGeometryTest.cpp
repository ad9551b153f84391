// Rectangle, point and size rules that painting and layout code rely on.

#include <gtest/gtest.h>

#include "platform/Geometry.h"

TEST(GdiGeometry, PtInRect_RightAndBottomEdgesOutside)
{
    const CRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_TRUE(r.PtInRect(CPoint(29, 39)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 39)));
    EXPECT_FALSE(r.PtInRect(CPoint(29, 40)));
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 30));
    // Half of 5 is 2.5, and the centre drops the fraction, giving 2.
    EXPECT_EQ(CRect(0, 0, 5, 5).CenterPoint(), CPoint(2, 2));
}

TEST(GdiGeometry, IntersectAndUnion_EmptyCases)
{
    // Starts with non-zero corners, so the null check below proves that a failed intersection
    // clears the result rather than leaving it alone.
    CRect out(1, 2, 3, 4);
    EXPECT_FALSE(out.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10))); // edges touch: no overlap
    EXPECT_TRUE(out.IsRectNull());
    EXPECT_TRUE(out.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(out, CRect(5, 5, 10, 10));
    // An empty rectangle takes no part in a union.
    EXPECT_TRUE(out.UnionRect(CRect(0, 0, 0, 0), CRect(5, 5, 8, 9)));
    EXPECT_EQ(out, CRect(5, 5, 8, 9));
    EXPECT_EQ(CRect(0, 0, 4, 4) | CRect(2, 2, 6, 8), CRect(0, 0, 6, 8));
    EXPECT_EQ(CRect(0, 0, 4, 4) & CRect(6, 6, 8, 8), CRect());
}

TEST(GdiGeometry, MutatorsAndOperators)
{
    CRect r(30, 40, 10, 20);
    // Right 10 lies left of 30, so the rectangle counts as empty until normalizing swaps both
    // pairs of edges.
    EXPECT_TRUE(r.IsRectEmpty());
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(10, 20, 30, 40));
    r.DeflateRect(2, 3);
    EXPECT_EQ(r, CRect(12, 23, 28, 37));
    // Each side has its own amount, in the order left, top, right, bottom: 12-1, 23-2, 28+3, 37+4.
    r.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(11, 21, 31, 41));
    r.OffsetRect(-11, -21);
    EXPECT_EQ(r, CRect(0, 0, 20, 20));
    r.MoveToXY(5, 6);
    EXPECT_EQ(r, CRect(5, 6, 25, 26));
    // The corner is returned by reference, so assigning to it resizes the rectangle and leaves
    // left and top alone.
    r.BottomRight() = CPoint(7, 8);
    EXPECT_EQ(r, CRect(5, 6, 7, 8));
    EXPECT_EQ(CPoint(7, 9) - CPoint(2, 3), CSize(5, 6));
    EXPECT_EQ(CPoint(1, 1) + CSize(2, 3), CPoint(3, 4));
    EXPECT_EQ(CRect(0, 0, 2, 2) + CPoint(3, 4), CRect(3, 4, 5, 6));
    // 19200 / 720 is 26.67, rounded to nearest; plain integer division would give 26.
    EXPECT_EQ(MulDiv(100, 192, 720), 27);
    EXPECT_EQ(MulDiv(-100, 192, 720), -27);
    // A zero divisor is reported as -1 instead of trapping.
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}
