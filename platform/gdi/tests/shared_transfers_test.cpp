// Transfers and fills whose rows are shared out over the helper threads write exactly the bytes
// the calling thread alone writes: at every pixel format pair the frames copy with, over clips of
// several rectangles, odd widths and offsets; the helpers do take part; two threads may transfer
// at once.
#include "gdi_fixture.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <random>
#include <thread>

using namespace gdi_test;

namespace {

class SharedTransfers : public GdiTest {};

// The globe surfaces are 5-6-5 and go to 32-bit windows (and 24-bit pages); windows and pictures
// copy among themselves at one depth.
const FormatPair kPairs[] = {
    {"565 to 32", 16, kMasks565, 32, {}},
    {"555 to 32", 16, {}, 32, {}},
    {"565 to 24", 16, kMasks565, 24, {}},
    {"555 to 24", 16, {}, 24, {}},
    {"565 to 565", 16, kMasks565, 16, kMasks565},
    {"32 to 32", 32, {}, 32, {}},
    {"24 to 24", 24, {}, 24, {}},
};

const Placement kPlacements[] = {
    {"one pixel in, as the views copy their surfaces", 0, 0, 1, 1, Clip::None},
    {"in bands of rows as wide as the globe in them", 0, 0, 1, 1, Clip::Bands},
    {"two rectangles side by side in the same rows", 2, 1, 0, 0, Clip::Gap},
    {"starting left of and above the destination", -2, -2, 0, 0, Clip::Gap},
    {"reaching past the source's right and bottom edges", 0, 0, 7, 5, Clip::None},
};

// Runs `draw` on `one` with every transfer kept on the calling thread and on `shared` with rows
// shared out in pieces of `piecePixels`; on machines with more than one thread, the second must
// have been shared.
template <class Draw> void OnceAloneOnceShared(DibDC& one, DibDC& shared, long long piecePixels, Draw draw)
{
    gdi::SetTransferSharing(LLONG_MAX, 0);
    draw(one);
    gdi::SetTransferSharing(1, piecePixels);
    const gdi::TransferSharingCounts before = gdi::TransferSharingSoFar();
    draw(shared);
    const gdi::TransferSharingCounts after = gdi::TransferSharingSoFar();
    gdi::SetTransferSharing(0, 0);
    EXPECT_EQ(after.sharedTransfers - before.sharedTransfers, before.threads > 1 ? 1 : 0);
}

TEST_F(SharedTransfers, CopiesWriteWhatOneThreadWritesAtEveryFramePixelFormat)
{
    std::mt19937 random(41);
    for (const FormatPair& pair : kPairs) {
        for (int width : {3, 8, 333, 1001}) {
            for (const Placement& p : kPlacements) {
                for (int pieceRows : {1, 5}) {
                    const long long piecePixels = (long long)pieceRows * width;
                    SCOPED_TRACE(std::string(pair.what) + ", width " + std::to_string(width) + ", " + p.what);
                    const int height = 37;
                    DibDC src(width + 6, height + 4, pair.srcBpp, false, {}, pair.srcMasks);
                    FillRandom(src, random);
                    DibDC one(width + 8, height + 5, pair.dstBpp, false, {}, pair.dstMasks);
                    DibDC shared(width + 8, height + 5, pair.dstBpp, false, {}, pair.dstMasks);
                    FillRandom(one, random);
                    std::memcpy(shared.bits, one.bits, size_t(one.stride) * size_t(one.height));
                    const std::vector<BYTE> before = one.Bytes();
                    OnceAloneOnceShared(one, shared, piecePixels, [&](DibDC& dst) {
                        SelectClip(dst.dc, p.clip, dst.width, dst.height, 5, 2);
                        ASSERT_TRUE(BitBlt(dst.dc, p.dstX, p.dstY, width, height, src.dc, p.srcX, p.srcY, SRCCOPY));
                        SelectClipRgn(dst.dc, nullptr);
                    });
                    ASSERT_NE(one.Bytes(), before) << pair.what << ", width " << width << ", " << p.what;
                    ASSERT_EQ(shared.Bytes(), one.Bytes())
                        << pair.what << ", width " << width << ", " << p.what << ", pieces of " << pieceRows << " rows";
                }
            }
        }
    }
}

TEST_F(SharedTransfers, FillsWriteWhatOneThreadWritesAtEveryDepth)
{
    std::mt19937 random(43);
    for (int bpp : {16, 24, 32}) {
        for (int width : {3, 8, 333, 1001}) {
            for (const Placement& p : kPlacements) {
                for (int call = 0; call < 2; ++call) {
                    const int height = 37;
                    DibDC one(width + 8, height + 5, bpp);
                    DibDC shared(width + 8, height + 5, bpp);
                    FillRandom(one, random);
                    std::memcpy(shared.bits, one.bits, size_t(one.stride) * size_t(one.height));
                    const std::vector<BYTE> before = one.Bytes();
                    const RECT r{p.dstX, p.dstY, p.dstX + width, p.dstY + height};
                    OnceAloneOnceShared(one, shared, 1, [&](DibDC& dst) {
                        SelectClip(dst.dc, p.clip, dst.width, dst.height, 5, 2);
                        HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x9A, 0xF7));
                        if (call == 0) {
                            FillRect(dst.dc, &r, brush);
                        } else {
                            HGDIOBJ old = SelectObject(dst.dc, brush);
                            PatBlt(dst.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
                            SelectObject(dst.dc, old);
                        }
                        DeleteObject(brush);
                        SelectClipRgn(dst.dc, nullptr);
                    });
                    const char* how = call == 0 ? "FillRect" : "PatBlt";
                    ASSERT_NE(one.Bytes(), before) << how << ", " << bpp << " bits, width " << width << ", " << p.what;
                    ASSERT_EQ(shared.Bytes(), one.Bytes())
                        << how << ", " << bpp << " bits, width " << width << ", " << p.what;
                }
            }
        }
    }
}

// A window-sized copy of a 5-6-5 surface into a 32-bit bitmap, and the bytes it must give.
struct FrameCopy {
    FrameCopy() : src(640, 480, 16, false, {}, kMasks565)
    {
        std::mt19937 random(47);
        FillRandom(src, random);
        DibDC reference(640, 480, 32);
        gdi::SetTransferSharing(LLONG_MAX, 0);
        BitBlt(reference.dc, 0, 0, 640, 480, src.dc, 0, 0, SRCCOPY);
        gdi::SetTransferSharing(0, 0);
        expected = reference.Bytes();
    }
    DibDC src;
    std::vector<BYTE> expected;
};

TEST_F(SharedTransfers, TheHelpersTakePiecesOfALargeCopy)
{
    if (gdi::TransferSharingSoFar().threads < 2)
        GTEST_SKIP() << "transfers run on one thread here";
    FrameCopy frame;
    // The calling thread may finish a copy before a sleeping helper is up; some copy soon finds one.
    const long long before = gdi::TransferSharingSoFar().piecesByHelpers;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    gdi::SetTransferSharing(1, 640);
    int copies = 0;
    while (gdi::TransferSharingSoFar().piecesByHelpers == before && std::chrono::steady_clock::now() < until) {
        DibDC dst(640, 480, 32);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 640, 480, frame.src.dc, 0, 0, SRCCOPY));
        ASSERT_EQ(dst.Bytes(), frame.expected) << "copy " << copies;
        ++copies;
    }
    EXPECT_GT(gdi::TransferSharingSoFar().piecesByHelpers, before) << "after " << copies << " copies";
}

TEST_F(SharedTransfers, TwoThreadsMayTransferAtOnce)
{
    FrameCopy frame;
    gdi::SetTransferSharing(1, 640);
    // Each thread copies into a bitmap of its own (made here: objects are made on one thread), so
    // while one has the helpers the other copies alone.
    DibDC dstA(640, 480, 32), dstB(640, 480, 32);
    auto copies = [&frame](DibDC* dst, int* wrong) {
        for (int i = 0; i < 30; ++i) {
            std::memset(dst->bits, 0, size_t(dst->stride) * size_t(dst->height));
            BitBlt(dst->dc, 0, 0, 640, 480, frame.src.dc, 0, 0, SRCCOPY);
            *wrong += dst->Bytes() != frame.expected;
        }
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(copies, &dstA, &wrongA);
    std::thread b(copies, &dstB, &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

} // namespace
