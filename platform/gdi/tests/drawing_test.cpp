// Lines, pens, mix modes and rectangles, as pixel tables on tiny bitmaps.
#include "gdi_fixture.h"
#include "platform/handle_table.h"

#include <random>
#include <set>

using namespace gdi_test;

namespace {

class Drawing : public GdiTest {};

// Points order by row, then column, so sets of drawn and expected pixels compare directly with
// EXPECT_EQ.
struct Pt {
    int x, y;
    bool operator<(const Pt& o) const { return y != o.y ? y < o.y : x < o.x; }
    bool operator==(const Pt&) const = default;
};

std::set<Pt> WhitePixels(const DibDC& d)
{
    std::set<Pt> out;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (d.At(x, y) == RGB(255, 255, 255))
                out.insert(Pt{x, y});
    return out;
}

TEST_F(Drawing, CosmeticLinesInEveryOctantExcludeTheirEndPoint)
{
    // From the centre of a 7 x 7 bitmap; the minor coordinate is rounded, halves toward the start.
    struct Case {
        int x, y;
        std::set<Pt> pixels;
    };
    // Every line starts at (3,3). The start is lit and the end is not, except when both are equal
    // and nothing is lit. Going to (6,4), x steps through 3, 4, 5 with exact y 3, 3.33, 3.67,
    // which round to rows 3, 3, 4.
    const Case cases[] = {
        {6, 4, {{3, 3}, {4, 3}, {5, 4}}}, {4, 6, {{3, 3}, {3, 4}, {4, 5}}}, {2, 6, {{3, 3}, {3, 4}, {2, 5}}},
        {0, 4, {{3, 3}, {2, 3}, {1, 4}}}, {0, 2, {{3, 3}, {2, 3}, {1, 2}}}, {2, 0, {{3, 3}, {3, 2}, {2, 1}}},
        {4, 0, {{3, 3}, {3, 2}, {4, 1}}}, {6, 2, {{3, 3}, {4, 3}, {5, 2}}}, {6, 6, {{3, 3}, {4, 4}, {5, 5}}},
        {0, 3, {{3, 3}, {2, 3}, {1, 3}}}, {3, 0, {{3, 3}, {3, 2}, {3, 1}}}, {3, 3, {}},
    };
    for (const Case& c : cases) {
        DibDC d(7, 7, 32);
        SelectObject(d.dc, GetStockObject(WHITE_PEN));
        MoveToEx(d.dc, 3, 3, nullptr);
        EXPECT_TRUE(LineTo(d.dc, c.x, c.y));
        EXPECT_EQ(WhitePixels(d), c.pixels) << "to " << c.x << "," << c.y;
        // After LineTo the current position is the end point, which MoveToEx hands back in p.
        POINT p;
        MoveToEx(d.dc, 0, 0, &p);
        EXPECT_EQ(p, (POINT{c.x, c.y}));
    }
}

TEST_F(Drawing, TiesRoundTowardTheStartSoDirectionMatters)
{
    DibDC d(5, 3, 32);
    SelectObject(d.dc, GetStockObject(WHITE_PEN));
    // From (0,0) to (4,2), the exact rows at x 1 and 3 are 0.5 and 1.5, which round back to 0 and
    // 1. Drawn from (4,2), the same halves round to 2 and 1, so the lit pixels move.
    MoveToEx(d.dc, 0, 0, nullptr);
    LineTo(d.dc, 4, 2);
    EXPECT_EQ(d.Picture(), Rows({"##...", "..##.", "....."}));
    d.Fill(RGB(0, 0, 0));
    MoveToEx(d.dc, 4, 2, nullptr);
    LineTo(d.dc, 0, 0);
    EXPECT_EQ(d.Picture(), Rows({".....", ".##..", "...##"}));
}

TEST_F(Drawing, WidePensCoverTheirWidthWithRoundEnds)
{
    struct Case {
        int width;
        std::string picture;
    };
    // A wide pen covers its end point and reaches past both ends. Width 3 fills rows 2 to 4 and
    // columns 1 to 7 around the segment from column 2 to 6. Width 2 covers rows 2 and 3 and
    // columns 1 to 6. Width 5 trims the corners of its outer rows.
    const Case cases[] = {
        {3, Rows({".........", ".........", ".#######.", ".#######.", ".#######.", ".........", "........."})},
        {2, Rows({".........", ".........", ".######..", ".######..", ".........", ".........", "........."})},
        {5, Rows({".........", ".#######.", "#########", "#########", "#########", ".#######.", "........."})},
    };
    for (const Case& c : cases) {
        DibDC d(9, 7, 32);
        HPEN pen = CreatePen(PS_SOLID, c.width, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(d.dc, pen);
        MoveToEx(d.dc, 2, 3, nullptr);
        LineTo(d.dc, 6, 3);
        EXPECT_EQ(d.Picture(), c.picture) << "width " << c.width;
        SelectObject(d.dc, old);
        DeleteObject(pen);
    }
}

TEST_F(Drawing, OnePolylineInXorChangesEachPixelOnce)
{
    DibDC d(7, 3, 32);
    SelectObject(d.dc, GetStockObject(WHITE_PEN));
    SetROP2(d.dc, R2_XORPEN);
    // The segments overlap on columns 1 to 4, yet each of columns 0 to 5 ends white instead of
    // flipped back, so one polyline changes each pixel once.
    POINT there_and_back[] = {{0, 1}, {5, 1}, {0, 1}};
    Polyline(d.dc, there_and_back, 3);
    EXPECT_EQ(d.Picture(), Rows({".......", "######.", "......."}));
}

TEST_F(Drawing, XorPolylinesDrawnTwiceRestoreEveryByte)
{
    std::mt19937 random(11);
    for (int width : {0, 1, 2, 3, 6}) {
        DibDC d(32, 24, 16, false, {}, {0xF800, 0x07E0, 0x001F});
        auto* bytes = static_cast<BYTE*>(d.bits);
        for (LONG i = 0; i < d.stride * d.height; ++i)
            bytes[i] = BYTE(random());
        std::vector<BYTE> before = d.Bytes();
        std::vector<POINT> pts;
        for (int i = 0; i < 12; ++i)
            pts.push_back(POINT{int(random() % 48) - 8, int(random() % 40) - 8});
        HPEN pen = CreatePen(PS_SOLID, width, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(d.dc, pen);
        SetROP2(d.dc, R2_XORPEN);
        Polyline(d.dc, pts.data(), int(pts.size()));
        // The first pass must change some byte, so a match after the second pass cannot come from
        // drawing nothing.
        EXPECT_NE(d.Bytes(), before) << width;
        Polyline(d.dc, pts.data(), int(pts.size()));
        EXPECT_EQ(d.Bytes(), before) << width;
        SelectObject(d.dc, old);
        DeleteObject(pen);
    }
}

TEST_F(Drawing, EveryMixModeFollowsItsTruthTable)
{
    std::vector<RGBQUAD> grey;
    for (int i = 0; i < 256; ++i)
        grey.push_back(RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0});
    DibDC d(2, 1, 8, true, grey);
    const BYTE p = 0x3A, dst = 0xC5;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(p, p, p));
    HGDIOBJ old = SelectObject(d.dc, pen);
    // Mix modes run 1 to 16, and mode - 1 is a four-bit table indexed by pen bit * 2 + destination
    // bit. For R2_COPYPEN (13), the table 1100 gives 1 exactly where the pen bit is 1. LineTo from
    // x 0 to 1 paints only pixel 0.
    for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
        static_cast<BYTE*>(d.bits)[0] = dst;
        SetROP2(d.dc, mode);
        MoveToEx(d.dc, 0, 0, nullptr);
        LineTo(d.dc, 1, 0);
        BYTE expected = 0;
        for (int b = 0; b < 8; ++b) {
            int index = (((p >> b) & 1) << 1) | ((dst >> b) & 1);
            expected |= BYTE((((mode - 1) >> index) & 1) << b);
        }
        EXPECT_EQ(static_cast<BYTE*>(d.bits)[0], expected) << "mode " << mode;
    }
    // A mode outside 1 to 16 is refused with 0.
    EXPECT_EQ(SetROP2(d.dc, 0), 0);
    SelectObject(d.dc, old);
    DeleteObject(pen);
}

TEST_F(Drawing, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    DibDC d(6, 5, 32);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(d.dc, red);
    HGDIOBJ oldBrush = SelectObject(d.dc, blue);
    Rectangle(d.dc, 0, 0, 5, 4);
    // Right and bottom, 5 and 4, are exclusive, so the outline spans columns 0 to 4 and rows 0 to
    // 3.
    EXPECT_EQ(d.Picture(), Rows({"rrrrr.", "rbbbr.", "rbbbr.", "rrrrr.", "......"}));
    // Without a pen the filled area is one pixel smaller on the right and at the bottom.
    d.Fill(RGB(0, 0, 0));
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    Rectangle(d.dc, 0, 0, 5, 4);
    EXPECT_EQ(d.Picture(), Rows({"bbbb..", "bbbb..", "bbbb..", "......", "......"}));
    SelectObject(d.dc, oldPen);
    SelectObject(d.dc, oldBrush);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(Drawing, FillAndFrameIgnoreTheMixMode)
{
    DibDC d(5, 4, 32);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    SetROP2(d.dc, R2_XORPEN);
    RECT r{0, 0, 5, 4};
    // Under R2_XORPEN a second mixed frame would cancel back to black; here it stays white.
    FrameRect(d.dc, &r, white);
    FrameRect(d.dc, &r, white);
    EXPECT_EQ(d.Picture(), Rows({"#####", "#...#", "#...#", "#####"}));
    RECT inner{1, 1, 3, 3};
    FillRect(d.dc, &inner, white);
    EXPECT_EQ(d.Picture(), Rows({"#####", "###.#", "###.#", "#####"}));
    RECT empty{3, 3, 3, 4};
    EXPECT_EQ(FillRect(d.dc, &empty, white), 1);
    DeleteObject(white);
}

TEST_F(Drawing, FocusRectangleIsADottedXorOutline)
{
    DibDC d(6, 4, 32);
    RECT r{0, 0, 6, 4};
    DrawFocusRect(d.dc, &r);
    // Every other border pixel is flipped, and the second call flips the same pixels back to all
    // black.
    EXPECT_EQ(d.Picture(), Rows({"#.#.#.", ".....#", "#.....", ".#.#.#"}));
    DrawFocusRect(d.dc, &r);
    EXPECT_EQ(d.Picture(), Rows({"......", "......", "......", "......"}));
}

TEST_F(Drawing, ClipRegionLimitsLines)
{
    DibDC d(6, 3, 32);
    HRGN clip = CreateRectRgn(2, 0, 4, 3);
    SelectClipRgn(d.dc, clip);
    DeleteObject(clip); // the DC keeps its own copy
    SelectObject(d.dc, GetStockObject(WHITE_PEN));
    MoveToEx(d.dc, 0, 1, nullptr);
    LineTo(d.dc, 6, 1);
    EXPECT_EQ(d.Picture(), Rows({"......", "..##..", "......"}));
    RECT box;
    EXPECT_EQ(GetClipBox(d.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 0, 4, 3}));
    SelectClipRgn(d.dc, nullptr);
    LineTo(d.dc, 0, 1); // back from (6, 1), which lies outside; (0, 1) is the excluded end
    EXPECT_EQ(d.Picture(), Rows({"......", ".#####", "......"}));
}

TEST_F(Drawing, FarAwayEndPointsAreCheapAndClipped)
{
    DibDC d(4, 4, 32);
    SelectObject(d.dc, GetStockObject(WHITE_PEN));
    // Ends a hundred million pixels outside still draw the visible row in full. An end at two
    // billion makes LineTo fail instead.
    MoveToEx(d.dc, -100000000, 1, nullptr);
    EXPECT_TRUE(LineTo(d.dc, 100000000, 1));
    EXPECT_EQ(d.Picture(), Rows({"....", "####", "....", "...."}));
    EXPECT_FALSE(LineTo(d.dc, 2000000000, 1));
}

TEST_F(Drawing, PenCreationCanBeMadeToFail)
{
    // Arming makes the next CreatePen return null, and the call after it succeeds again. A
    // negative width fails without arming.
    faults::Arm("CreatePen");
    EXPECT_EQ(CreatePen(PS_SOLID, 1, 0), nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_NE(pen, nullptr);
    DeleteObject(pen);
    EXPECT_EQ(CreatePen(PS_SOLID, -1, 0), nullptr);
}

} // namespace

namespace {

// A deleted object's handle never names an object made later: every call on it fails.
TEST(StaleHandles, FailAfterANewObjectWasMade)
{
    DibDC d(4, 4, 32);
    struct Kind {
        const char* what;
        HGDIOBJ (*make)();
    };
    const Kind kinds[] = {
        {"pen", [] { return HGDIOBJ(CreatePen(PS_SOLID, 1, RGB(1, 2, 3))); }},
        {"brush", [] { return HGDIOBJ(CreateSolidBrush(RGB(4, 5, 6))); }},
        {"region", [] { return HGDIOBJ(CreateRectRgn(0, 0, 2, 2)); }},
        {"bitmap", [] { return HGDIOBJ(CreateBitmap(2, 2, 1, 32, nullptr)); }},
    };
    for (const Kind& k : kinds) {
        // Each kind is deleted and then made eight more times. No new handle may equal the old
        // one, and every call on the old handle must fail while the new one works.
        HGDIOBJ old = k.make();
        ASSERT_NE(old, nullptr) << k.what;
        ASSERT_TRUE(DeleteObject(old)) << k.what;
        for (int n = 0; n < 8; ++n) {
            HGDIOBJ made = k.make();
            EXPECT_NE(made, old) << k.what;
            EXPECT_EQ(GetObjectType(old), 0u) << k.what;
            EXPECT_EQ(SelectObject(d.dc, old), nullptr) << k.what;
            EXPECT_FALSE(DeleteObject(old)) << k.what;
            EXPECT_NE(GetObjectType(made), 0u) << k.what;
            EXPECT_TRUE(DeleteObject(made)) << k.what;
        }
    }
    // Device contexts keep the same rule: the next DC gets a different handle, and deleting the
    // old one again fails.
    HDC oldDc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(oldDc));
    HDC newDc = CreateCompatibleDC(nullptr);
    EXPECT_NE(newDc, oldDc);
    EXPECT_FALSE(DeleteDC(oldDc));
    EXPECT_TRUE(DeleteDC(newDc));

    // A live handle of another kind (a menu's) is no graphics object.
    int menu = 0;
    // The menu handle is live in the same handle table, so graphics calls must reject it by its
    // kind. Remove with the matching kind returns the stored pointer.
    HGDIOBJ foreign = handles::Add(handles::Kind::Menu, &menu);
    EXPECT_EQ(GetObjectType(foreign), 0u);
    EXPECT_EQ(SelectObject(d.dc, foreign), nullptr);
    EXPECT_FALSE(DeleteObject(foreign));
    EXPECT_EQ(handles::Remove(foreign, handles::Kind::Menu), &menu);
}

} // namespace
