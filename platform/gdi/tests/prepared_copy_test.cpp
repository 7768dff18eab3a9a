// A prepared copy run in pieces writes exactly what BitBlt writes and reports the same changed area:
// at every pixel format pair copied in whole runs, over clips of several rectangles, offsets,
// sources overrunning their edges and odd widths, in pieces cut every way, and from eight threads
// at once; it refuses the pairs BitBlt converts a pixel at a time.
#include "gdi_fixture.h"

#include "platform/prepared_copy.h"

#include <latch>
#include <random>
#include <thread>

using namespace gdi_test;

namespace {

class PreparedCopies : public GdiTest {};

const FormatPair kPairs[] = {
    {"565 to 32", 16, kMasks565, 32, {}}, {"555 to 32", 16, {}, 32, {}},
    {"565 to 24", 16, kMasks565, 24, {}}, {"555 to 24", 16, {}, 24, {}},
    {"32 to 32", 32, {}, 32, {}},         {"565 to 565", 16, kMasks565, 16, kMasks565},
    {"24 to 24", 24, {}, 24, {}},         {"8 to 8, one palette", 8, {}, 8, {}},
};

const Placement kPlacements[] = {
    {"one pixel in, as the views copy their surfaces", 0, 0, 1, 1, Clip::None},
    {"clipped to bands of rows of different widths", 1, 0, 1, 1, Clip::Bands},
    {"two rectangles side by side in the same rows", 2, 1, 0, 0, Clip::Gap},
    {"starting left of and above the destination", -2, -3, 0, 0, Clip::Gap},
    {"reaching past the source's right and bottom edges", 0, 0, 7, 5, Clip::None},
    {"source left of and above its bitmap", 3, 2, -2, -1, Clip::Bands},
};

// A destination: a memory DC over its bitmap, or a window DC over a window whose origin lies
// inside the bitmap and whose visible area is two rectangles, so the clip is made of both.
class Destination {
public:
    Destination(bool window, int width, int height, const FormatPair& pair)
        : backing_(width, height, pair.dstBpp, false, {}, pair.dstMasks), window_(backing_.bitmap)
    {
        if (!window) {
            dc_ = backing_.dc;
            return;
        }
        window_.origin = POINT{2, 1};
        window_.visible = {{2, 1, width, height / 2}, {2, height / 2, width - 3, height}};
        dc_ = gdi::CreateWindowDC(&window_);
    }
    ~Destination()
    {
        if (dc_ != backing_.dc)
            DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    DibDC& Backing() { return backing_; }
    std::vector<RECT>& Changed() { return window_.changed; }

private:
    DibDC backing_;
    FakeWindow window_;
    HDC dc_ = nullptr;
};

// How the rectangle is handed to CopyRows.
enum class Pieces { Whole, RowAtATime, BandsSplitInColumns, Overreaching, OneBand };

const Pieces kPieces[] = {Pieces::Whole, Pieces::RowAtATime, Pieces::BandsSplitInColumns, Pieces::Overreaching,
                          Pieces::OneBand};

const char* Name(Pieces p)
{
    switch (p) {
    case Pieces::Whole:
        return "in one piece";
    case Pieces::RowAtATime:
        return "a row at a time, bottom up";
    case Pieces::BandsSplitInColumns:
        return "in bands of three rows split into odd columns";
    case Pieces::Overreaching:
        return "in pieces reaching far past the rectangle";
    case Pieces::OneBand:
        return "one band of the middle rows only";
    }
    return "";
}

// The rectangle the prepared copy covers, in destination DC coordinates.
struct Rect {
    int x, y, width, height;
};

// Hands `r` to `copy` cut as `pieces` says; returns the part covered for OneBand, else all of `r`.
Rect CopyInPieces(const gdi::PreparedCopy& copy, const Rect& r, Pieces pieces)
{
    const int right = r.x + r.width, bottom = r.y + r.height;
    switch (pieces) {
    case Pieces::Whole:
        copy.CopyRows(r.y, bottom, r.x, right);
        break;
    case Pieces::RowAtATime:
        for (int y = bottom - 1; y >= r.y; --y)
            copy.CopyRows(y, y + 1, r.x, right);
        break;
    case Pieces::BandsSplitInColumns:
        for (int y = r.y; y < bottom; y += 3) {
            const int split = r.x + r.width / 3;
            copy.CopyRows(y, std::min(y + 3, bottom), r.x, split);
            copy.CopyRows(y, std::min(y + 3, bottom), split, right);
        }
        break;
    case Pieces::Overreaching:
        copy.CopyRows(r.y - 100, r.y + 2, r.x - 100, right + 100);
        copy.CopyRows(r.y + 2, bottom + 100, r.x - 100, right + 100);
        break;
    case Pieces::OneBand: {
        const int inset = r.width > 2 ? 1 : 0;
        const Rect band{r.x + inset, r.y + 2, r.width - 2 * inset, 3};
        copy.CopyRows(band.y, band.y + band.height, band.x, band.x + band.width);
        return band;
    }
    }
    return r;
}

TEST_F(PreparedCopies, PiecesWriteWhatOneBitBltWritesAndReportTheSameChange)
{
    std::mt19937 random(53);
    for (const FormatPair& pair : kPairs) {
        for (int width : {1, 3, 8, 17, 33, 257}) {
            for (const Placement& p : kPlacements) {
                for (bool window : {false, true}) {
                    for (Pieces pieces : kPieces) {
                        const int height = 11;
                        const std::string what = std::string(pair.what) + ", width " + std::to_string(width) + ", " +
                                                 p.what + (window ? ", into a window" : ", into a bitmap") + ", " +
                                                 Name(pieces);
                        DibDC src(width + 6, height + 4, pair.srcBpp, false, {}, pair.srcMasks);
                        FillRandom(src, random);
                        Destination byBlt(window, width + 8, height + 5, pair);
                        Destination byPieces(window, width + 8, height + 5, pair);
                        FillRandom(byBlt.Backing(), random);
                        std::memcpy(byPieces.Backing().bits, byBlt.Backing().bits,
                                    size_t(byBlt.Backing().stride) * size_t(byBlt.Backing().height));
                        const std::vector<BYTE> before = byBlt.Backing().Bytes();
                        for (Destination* d : {&byBlt, &byPieces})
                            SelectClip(d->Dc(), p.clip, width + 8, height + 5, 3, 1);

                        gdi::PreparedCopy copy;
                        ASSERT_TRUE(copy.Prepare(byPieces.Dc(), p.dstX, p.dstY, width, height, src.dc, p.srcX, p.srcY))
                            << what;
                        const Rect covered = CopyInPieces(copy, Rect{p.dstX, p.dstY, width, height}, pieces);
                        copy.Finish();
                        ASSERT_TRUE(BitBlt(byBlt.Dc(), covered.x, covered.y, covered.width, covered.height, src.dc,
                                           p.srcX + covered.x - p.dstX, p.srcY + covered.y - p.dstY, SRCCOPY));

                        if (pieces == Pieces::Whole && p.clip == Clip::None && !window && width >= 8) {
                            ASSERT_NE(byBlt.Backing().Bytes(), before) << what; // the case copies something
                        }
                        ASSERT_EQ(byPieces.Backing().Bytes(), byBlt.Backing().Bytes()) << what;
                        ASSERT_EQ(byPieces.Changed(), byBlt.Changed()) << what;
                    }
                }
            }
        }
    }
}

// A 5-6-5 frame into a 32-bit window's bitmap under a clip of several rectangles, as a view copies
// its surface, handed out in bands to eight threads running at once.
TEST_F(PreparedCopies, BandsCopiedFromEightThreadsAtOnceEqualOneBitBlt)
{
    const FormatPair& pair = kPairs[0];
    const int width = 641, height = 483;
    DibDC src(width + 1, height + 1, 16, false, {}, kMasks565);
    std::mt19937 random(59);
    FillRandom(src, random);
    for (int round = 0; round < 3; ++round) {
        Destination byBlt(true, width + 2, height + 1, pair);
        Destination byThreads(true, width + 2, height + 1, pair);
        for (Destination* d : {&byBlt, &byThreads})
            SelectClip(d->Dc(), Clip::Bands, width, height, 3, 1);
        ASSERT_TRUE(BitBlt(byBlt.Dc(), 0, 0, width, height, src.dc, 1, 1, SRCCOPY));

        gdi::PreparedCopy copy;
        ASSERT_TRUE(copy.Prepare(byThreads.Dc(), 0, 0, width, height, src.dc, 1, 1));
        // Bands of uneven heights, band k to thread k % 8, all threads let go together.
        constexpr int kThreads = 8;
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                int top = 0;
                for (int band = 0; top < height; ++band) {
                    const int bottom = std::min(height, top + 1 + band % 13);
                    if (band % kThreads == t)
                        copy.CopyRows(top, bottom, 0, width);
                    top = bottom;
                }
            });
        for (std::thread& t : threads)
            t.join();
        copy.Finish();

        ASSERT_EQ(byThreads.Backing().Bytes(), byBlt.Backing().Bytes()) << "round " << round;
        ASSERT_EQ(byThreads.Changed(), byBlt.Changed()) << "round " << round;
        ASSERT_EQ(byThreads.Changed().size(), 1u);
    }
}

TEST_F(PreparedCopies, NothingWrittenIsNothingReportedAndFinishEndsThePreparation)
{
    const FormatPair& pair = kPairs[0];
    DibDC src(20, 10, 16, false, {}, kMasks565);
    std::mt19937 random(61);
    FillRandom(src, random);
    Destination dst(true, 20, 10, pair);
    FillRandom(dst.Backing(), random);
    const std::vector<BYTE> before = dst.Backing().Bytes();

    gdi::PreparedCopy copy;
    EXPECT_FALSE(copy.Prepared());
    copy.CopyRows(0, 10, 0, 20); // nothing prepared yet
    ASSERT_TRUE(copy.Prepare(dst.Dc(), 2, 2, 8, 5, src.dc, 0, 0));
    EXPECT_TRUE(copy.Prepared());
    copy.CopyRows(0, 2, 0, 20);  // above the rectangle
    copy.CopyRows(2, 7, 10, 20); // right of it
    copy.CopyRows(4, 4, 2, 10);  // no rows
    copy.CopyRows(3, 6, 5, 5);   // no columns
    copy.Finish();
    EXPECT_FALSE(copy.Prepared());
    EXPECT_EQ(dst.Backing().Bytes(), before);
    EXPECT_TRUE(dst.Changed().empty());

    // Once finished, a copy writes nothing until prepared again.
    copy.CopyRows(2, 7, 2, 10);
    copy.Finish();
    EXPECT_EQ(dst.Backing().Bytes(), before);
    EXPECT_TRUE(dst.Changed().empty());
    ASSERT_TRUE(copy.Prepare(dst.Dc(), 2, 2, 8, 5, src.dc, 0, 0));
    copy.CopyRows(2, 7, 2, 10);
    copy.Finish();
    EXPECT_NE(dst.Backing().Bytes(), before);
    EXPECT_EQ(dst.Changed().size(), 1u);
}

// Where BitBlt converts a pixel at a time, or cannot copy at all, nothing is prepared and
// CopyRows writes nothing.
TEST_F(PreparedCopies, RefusesWhatBitBltDoesNotCopyInWholeRuns)
{
    std::vector<RGBQUAD> reds;
    for (int i = 0; i < 256; ++i)
        reds.push_back(RGBQUAD{0, 0, BYTE(i), 0});
    DibDC dst32(8, 8, 32);
    DibDC dst565(8, 8, 16, false, {}, kMasks565);
    DibDC dst8(8, 8, 8);
    DibDC src555(8, 8, 16);
    DibDC src32(8, 8, 32);
    DibDC src8(8, 8, 8, false, reds);
    DibDC src8Grey(8, 8, 8);
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
    HDC monoDC = CreateCompatibleDC(nullptr);
    HGDIOBJ oldMono = SelectObject(monoDC, mono);
    HDC noPixels = GetDC(nullptr);

    struct Refusal {
        const char* what;
        HDC dest;
        int x, y, width, height;
        HDC src;
    };
    const Refusal cases[] = {
        {"5-5-5 into 5-6-5", dst565.dc, 0, 0, 8, 8, src555.dc},
        {"32 bits into 16", dst565.dc, 0, 0, 8, 8, src32.dc},
        {"8 bits into 8 with another palette", dst8.dc, 0, 0, 8, 8, src8.dc},
        {"8 bits into 32", dst32.dc, 0, 0, 8, 8, src8Grey.dc},
        {"monochrome into 32", dst32.dc, 0, 0, 8, 8, monoDC},
        {"32 bits into monochrome", monoDC, 0, 0, 8, 8, src32.dc},
        {"a bitmap onto itself", src32.dc, 1, 1, 4, 4, src32.dc},
        {"no width", dst32.dc, 0, 0, 0, 8, src32.dc},
        {"a negative height", dst32.dc, 0, 8, 8, -8, src32.dc},
        {"a coordinate out of range", dst32.dc, 1 << 28, 0, 8, 8, src32.dc},
        {"a destination that is not a DC", reinterpret_cast<HDC>(dst32.bitmap), 0, 0, 8, 8, src32.dc},
        {"a null source", dst32.dc, 0, 0, 8, 8, nullptr},
        {"a destination without pixels", noPixels, 0, 0, 8, 8, src32.dc},
    };
    std::mt19937 random(67);
    FillRandom(src32, random);
    const std::vector<BYTE> before = dst32.Bytes();
    for (const Refusal& c : cases) {
        gdi::PreparedCopy copy;
        EXPECT_FALSE(copy.Prepare(c.dest, c.x, c.y, c.width, c.height, c.src, 0, 0)) << c.what;
        EXPECT_FALSE(copy.Prepared()) << c.what;
        copy.CopyRows(0, 8, 0, 8);
        copy.Finish();
    }
    EXPECT_EQ(dst32.Bytes(), before);

    // A prepared copy refused later leaves nothing behind from before.
    gdi::PreparedCopy copy;
    ASSERT_TRUE(copy.Prepare(dst32.dc, 0, 0, 8, 8, src32.dc, 0, 0));
    EXPECT_FALSE(copy.Prepare(dst565.dc, 0, 0, 8, 8, src555.dc, 0, 0));
    copy.CopyRows(0, 8, 0, 8);
    EXPECT_EQ(dst32.Bytes(), before);

    if (noPixels)
        ReleaseDC(nullptr, noPixels);
    SelectObject(monoDC, oldMono);
    DeleteDC(monoDC);
    DeleteObject(mono);
}

} // namespace
