// Regions: combination against point membership, region data checks, and regions as DC clips.
#include "gdi_fixture.h"

#include <functional>
#include <random>

using namespace gdi_test;

namespace {

// Fixture with no members of its own; every test relies only on what GdiTest sets up.
class Regions : public GdiTest {};

// Builds the raw bytes ExtCreateRegion reads: a header of headerSize bytes followed by the
// rectangles packed as RECTs. With the default 32-byte header and two rectangles the buffer is 32
// + 2 × 16 = 64 bytes. A larger headerSize leaves the value-initialised bytes between the 32-byte
// struct and the rectangles as zeros, so a reader must skip by dwSize to reach the rectangles.
std::vector<BYTE> RegionBytes(const std::vector<RECT>& rects, DWORD headerSize = sizeof(RGNDATAHEADER))
{
    std::vector<BYTE> data(headerSize + rects.size() * sizeof(RECT));
    RGNDATAHEADER h;
    h.dwSize = headerSize;
    h.iType = RDH_RECTANGLES;
    h.nCount = DWORD(rects.size());
    h.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    std::memcpy(data.data(), &h, sizeof h);
    // An empty vector may hand out a null data pointer, and memcpy must not be given one even for
    // zero bytes; a zero-count buffer stays header only.
    if (!rects.empty())
        std::memcpy(data.data() + headerSize, rects.data(), rects.size() * sizeof(RECT));
    return data;
}

// Returns null when the data is refused, which the costly-region test checks directly.
HRGN FromRects(const std::vector<RECT>& rects)
{
    std::vector<BYTE> data = RegionBytes(rects);
    return ExtCreateRegion(nullptr, DWORD(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

// Half-open membership, the same rule regions follow: {0,0,2,2} holds (1,1) but not (2,1) or
// (1,2).
bool InAny(const std::vector<RECT>& rects, int x, int y)
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

TEST_F(Regions, CombineAgreesWithPointMembershipAndKeepsRectanglesApart)
{
    // A fixed seed makes every run draw the same rectangles, so a reported mode and point
    // reproduce.
    std::mt19937 random(5);
    auto randomRects = [&] {
        std::vector<RECT> rects;
        int n = 1 + int(random() % 6);
        for (int i = 0; i < n; ++i) {
            // Lefts and tops are 0–19 and sizes 1–10, so every rectangle ends by 29; the -1..31
            // grid below covers every rectangle plus a margin outside them.
            int l = int(random() % 20), t = int(random() % 20);
            rects.push_back(RECT{l, t, l + 1 + int(random() % 10), t + 1 + int(random() % 10)});
        }
        return rects;
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<RECT> a = randomRects(), b = randomRects();
        HRGN ra = FromRects(a), rb = FromRects(b), out = CreateRectRgn(0, 0, 0, 0);
        for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
            // out is reused for all four modes; each CombineRgn replaces its whole contents.
            int kind = CombineRgn(out, ra, rb, mode);
            ASSERT_NE(kind, ERROR);
            bool any = false;
            for (int y = -1; y < 32; ++y)
                for (int x = -1; x < 32; ++x) {
                    bool ia = InAny(a, x, y), ib = InAny(b, x, y);
                    bool expected = mode == RGN_AND   ? (ia && ib)
                                    : mode == RGN_OR  ? (ia || ib)
                                    : mode == RGN_XOR ? (ia != ib)
                                                      : (ia && !ib);
                    ASSERT_EQ(bool(PtInRegion(out, x, y)), expected) << "mode " << mode << " at " << x << "," << y;
                    any = any || expected;
                }
            // Because the grid covers every input rectangle, a grid with no expected point means
            // the result is empty, and NULLREGION must be reported exactly then.
            EXPECT_EQ(kind == NULLREGION, !any);
            // The rectangles a region hands out never overlap.
            DWORD size = GetRegionData(out, 0, nullptr);
            std::vector<BYTE> data(size);
            ASSERT_EQ(GetRegionData(out, size, reinterpret_cast<RGNDATA*>(data.data())), size);
            RGNDATAHEADER h;
            std::memcpy(&h, data.data(), sizeof h);
            std::vector<RECT> rects(h.nCount);
            if (h.nCount)
                std::memcpy(rects.data(), data.data() + sizeof h, h.nCount * sizeof(RECT));
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    RECT both;
                    // IntersectRect returns false when two rectangles share no pixel, so
                    // rectangles that only touch at an edge pass.
                    EXPECT_FALSE(IntersectRect(&both, &rects[i], &rects[j]));
                }
            // Region data read back makes the same region.
            HRGN copy = ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(data.data()));
            EXPECT_TRUE(EqualRgn(copy, out));
            DeleteObject(copy);
        }
        DeleteObject(ra);
        DeleteObject(rb);
        DeleteObject(out);
    }
}

// a and b overlap in the square from 2 to 4, so their union is not one rectangle (COMPLEXREGION,
// box 0..6) while their intersection is the single rectangle {2,2,4,4}.
TEST_F(Regions, BoxAndComplexity)
{
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), out = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 4, 4}));
    EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(GetRgnBox(out, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 6, 6}));
    EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), SIMPLEREGION);
    EXPECT_EQ(GetRgnBox(out, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 2, 4, 4}));
    EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(GetRgnBox(out, &box), NULLREGION);
    // An empty region reports an all-zero box.
    EXPECT_EQ(box, (RECT{0, 0, 0, 0}));
    // RGN_COPY ignores the second source, so null is allowed; b moved by (-2,1) becomes {0,3,4,7},
    // holding (0,3) but not (4,3) because right is exclusive.
    EXPECT_EQ(CombineRgn(out, b, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(OffsetRgn(out, -2, 1), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(out, 0, 3));
    EXPECT_FALSE(PtInRegion(out, 4, 3));
    // For other modes a null second source is an error, as is an unknown mode number.
    EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(out, a, b, 99), ERROR);
    // A rectangle given the wrong way round is put in order; an empty one is an empty region.
    HRGN flipped = CreateRectRgn(4, 4, 0, 0);
    EXPECT_TRUE(EqualRgn(flipped, a));
    // Zero width with nonzero height still gives an empty region.
    HRGN empty = CreateRectRgn(3, 3, 3, 9);
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    for (HRGN r : {a, b, out, flipped, empty})
        DeleteObject(r);
}

TEST_F(Regions, BrokenRegionDataIsRefused)
{
    // Offsets below follow the standard header layout: dwSize at 0, iType at 4, nCount at 8,
    // rcBound from 16, rectangles from 32, so the first rectangle's left sits at 32 and its bottom
    // at 44.
    std::vector<RECT> two = {{0, 0, 2, 2}, {4, 0, 6, 2}};
    std::vector<BYTE> good = RegionBytes(two);
    // Takes the size apart from the buffer so a case can claim a length the bytes do not have.
    auto make = [](const std::vector<BYTE>& bytes, DWORD size) {
        return ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(bytes.data()));
    };
    HRGN ok = make(good, DWORD(good.size()));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(PtInRegion(ok, 5, 1));
    EXPECT_FALSE(PtInRegion(ok, 3, 1));
    DeleteObject(ok);

    struct Case {
        const char* name;
        std::function<void(std::vector<BYTE>&, DWORD&)> spoil;
    };
    auto setField = [](std::vector<BYTE>& b, size_t offset, DWORD v) { std::memcpy(b.data() + offset, &v, 4); };
    // "size below the header" is one byte short of 32; "rectangles past the size" cuts the last
    // byte of the second rectangle; 0x20000000 rectangles of 16 bytes are 2^33 bytes, which wraps
    // to zero in 32 bits, and 0xFFFFFFFF × 16 wraps as well; 2 is not RDH_RECTANGLES; the last two
    // put a coordinate at an extreme of a 32-bit LONG.
    const Case cases[] = {
        {"size below the header", [](std::vector<BYTE>&, DWORD& size) { size = 31; }},
        {"rectangles past the size", [](std::vector<BYTE>&, DWORD& size) { size -= 1; }},
        {"huge count", [&](std::vector<BYTE>& b, DWORD&) { setField(b, 8, 0x20000000); }},
        {"count that wraps", [&](std::vector<BYTE>& b, DWORD&) { setField(b, 8, 0xFFFFFFFF); }},
        {"header size too small", [&](std::vector<BYTE>& b, DWORD&) { setField(b, 0, 16); }},
        {"header size past the data", [&](std::vector<BYTE>& b, DWORD&) { setField(b, 0, 4000); }},
        {"not rectangles", [&](std::vector<BYTE>& b, DWORD&) { setField(b, 4, 2); }},
        {"absurd left", [&](std::vector<BYTE>& b, DWORD&) { setField(b, 32, 0x7FFFFFFF); }},
        {"absurd bottom", [&](std::vector<BYTE>& b, DWORD&) { setField(b, 44, 0x80000000); }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy of the good bytes, so damage never piles up across cases.
        std::vector<BYTE> bytes = good;
        DWORD size = DWORD(bytes.size());
        c.spoil(bytes, size);
        EXPECT_EQ(make(bytes, size), nullptr) << c.name;
    }
    // Null data is refused whatever size is claimed.
    EXPECT_EQ(ExtCreateRegion(nullptr, 100, nullptr), nullptr);
    XFORM scale;
    scale.eM11 = 2;
    EXPECT_EQ(ExtCreateRegion(&scale, DWORD(good.size()), reinterpret_cast<const RGNDATA*>(good.data())), nullptr);
    XFORM identity;
    HRGN same = ExtCreateRegion(&identity, DWORD(good.size()), reinterpret_cast<const RGNDATA*>(good.data()));
    EXPECT_NE(same, nullptr);
    DeleteObject(same);
    // A longer header is skipped by its size.
    std::vector<BYTE> longer = RegionBytes(two, 48);
    // With dwSize 48 the rectangles are read from offset 48, sixteen bytes past the struct, and
    // (1,1) falls in the first one.
    HRGN fromLonger = make(longer, DWORD(longer.size()));
    EXPECT_TRUE(PtInRegion(fromLonger, 1, 1));
    DeleteObject(fromLonger);
    // A zero count is an empty region.
    HRGN none = make(RegionBytes({}), 32);
    ASSERT_NE(none, nullptr);
    RECT box;
    EXPECT_EQ(GetRgnBox(none, &box), NULLREGION);
    DeleteObject(none);
}

// A few kilobytes of rectangles may describe millions of bands times rectangles; such data is
// refused like damaged data, and a combination past the bounds fails and keeps the destination.
TEST_F(Regions, CostlyRegionsAreRefused)
{
    // Every rectangle starts and ends on its own row, so each row from 0 to 4095 is a band and the
    // middle bands hold up to 2048 pieces; in total 2048 × 2048 = 4,194,304 result rectangles from
    // 32 KiB of input.
    std::vector<RECT> staggered; // 2048 thin rectangles, each 2048 rows long, one row apart
    for (LONG i = 0; i < 2048; ++i)
        staggered.push_back({2 * i, i, 2 * i + 1, i + 2048});
    EXPECT_EQ(FromRects(staggered), nullptr) << "millions of result rectangles";

    // Tops 0..16383 and bottoms 23617..40000 make about 32768 bands; each band's union is just
    // {0,10}, yet visiting every active rectangle in every band is about 16384 × 16385, some 268
    // million visits.
    std::vector<RECT> nested; // one interval a band, but every rectangle active in every band
    for (LONG i = 0; i < 16384; ++i)
        nested.push_back({0, i, 10, 40000 - i});
    EXPECT_EQ(FromRects(nested), nullptr) << "a sweep over every rectangle in every band";

    std::vector<RECT> row; // as many rectangles as may be taken in, all in one band
    for (LONG i = 0; i < 65536; ++i)
        row.push_back({2 * i, 0, 2 * i + 1, 1});
    HRGN wide = FromRects(row);
    ASSERT_NE(wide, nullptr);
    // 65536 rectangles read back as 32 + 65536 × 16 = 1,048,608 bytes, so none were merged or
    // dropped.
    EXPECT_EQ(GetRegionData(wide, 0, nullptr), DWORD(sizeof(RGNDATAHEADER) + 65536 * sizeof(RECT)));
    DeleteObject(wide);
    row.push_back({200000, 0, 200001, 1});
    EXPECT_EQ(FromRects(row), nullptr) << "more rectangles than may be taken in";

    // Columns on even x and rows on even y: XOR leaves 2048 one-pixel intervals in each of 4096
    // one-row bands, 8,388,608 rectangles, while the columns alone are one band of 2048 and the
    // rows 2048 bands of one.
    std::vector<RECT> columns, rows;
    for (LONG i = 0; i < 2048; ++i) {
        columns.push_back({2 * i, 0, 2 * i + 1, 4096});
        rows.push_back({0, 2 * i, 4096, 2 * i + 1});
    }
    HRGN a = FromRects(columns);
    HRGN b = FromRects(rows);
    HRGN dest = CreateRectRgn(1, 2, 3, 4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CombineRgn(dest, a, b, RGN_XOR), ERROR);
    RECT box;
    // After the failed combination dest must still be its original {1,2,3,4}.
    EXPECT_EQ(GetRgnBox(dest, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{1, 2, 3, 4}));
    EXPECT_EQ(CombineRgn(dest, a, a, RGN_OR), COMPLEXREGION); // a result within bounds
    for (HRGN r : {a, b, dest})
        DeleteObject(r);
}

TEST_F(Regions, ClipToAComplexRegionLimitsBlits)
{
    DibDC d(6, 2, 32);
    // Left pair of columns on both rows, right pair on the top row only; WHITENESS reaches just
    // those pixels, which the expected rows mirror.
    HRGN clip = FromRects({{0, 0, 2, 2}, {4, 0, 6, 1}});
    EXPECT_EQ(SelectClipRgn(d.dc, clip), COMPLEXREGION);
    PatBlt(d.dc, 0, 0, 6, 2, WHITENESS);
    EXPECT_EQ(d.Picture(), Rows({"##..##", "##...."}));
    // Selecting a region object is the same as selecting it as the clip.
    HRGN all = CreateRectRgn(0, 0, 6, 2);
    // For a region, SelectObject returns the region's kind cast to a handle rather than a
    // previously selected object.
    EXPECT_EQ(SelectObject(d.dc, all), reinterpret_cast<HGDIOBJ>(intptr_t(SIMPLEREGION)));
    PatBlt(d.dc, 0, 0, 6, 2, BLACKNESS);
    EXPECT_EQ(d.Picture(), Rows({"......", "......"}));
    DeleteObject(all);
    DeleteObject(clip);
}

} // namespace
