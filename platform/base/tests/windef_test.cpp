/*
 * Checks MulDiv's half-away-from-zero rounding and its -1 failure result, then the rectangle,
 * point, LPARAM and colour helpers, against fixed expected values.
 */
#include "platform/windef.h"

#include <gtest/gtest.h>

#include <climits>

TEST(WinDef, MulDivRoundsHalfAwayFromZeroAndFailsOnOverflow)
{
    // The case 10*1/4 gives 2.5, which rounds to 3, or to -3 with either sign negative. A zero
    // divisor gives -1, as does INT_MAX*4/2. The product 100000*100000 exceeds int, yet the
    // quotient 100000 still comes back.
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 3, 4, 8},  {10, 1, 4, 3}, {-10, 1, 4, -3},          {10, 1, -4, -3},     {5, 1, 2, 3},
        {-5, 1, 2, -3}, {1, 1, 0, -1}, {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, 4, 2, -1}, {100000, 100000, 100000, 100000},
    };
    for (auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(WinDef, RectangleSetOperations)
{
    RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, out;
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_EQ(out, (RECT{5, 5, 10, 10}));
    RECT c{10, 0, 20, 10}; // touching edges share no pixel
    EXPECT_FALSE(IntersectRect(&out, &a, &c));
    // A failed intersection leaves out zeroed.
    EXPECT_EQ(out, RECT{});
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    EXPECT_EQ(out, (RECT{0, 0, 20, 20}));
    // The union skips this zero-width rectangle and returns a unchanged.
    RECT empty{3, 3, 3, 9};
    EXPECT_TRUE(UnionRect(&out, &empty, &a));
    EXPECT_EQ(out, a);
    EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
    // WORD(-5) is stored as 0xFFFB, and GET_X_LPARAM sign-extends it back to -5.
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(WORD(-5), 7)), -5);
    EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(1, WORD(-32768))), -32768);
    // Red takes the low byte, so 1,2,3 packs to 0x030201.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}
