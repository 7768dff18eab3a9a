/*
 * Exercises the zeqlib surface API on a simulated GDI screen. It covers the type table that
 * chooses depth and pitch, how a surface is refused on creation, clearing with and without a
 * colour, and how the device context is handed out. It also checks that null, foreign, destroyed
 * and stale handles are refused. The fixture resets the screen settings before and after each test
 * and disarms all faults after each. Later tests change the screen depth or arm allocation faults,
 * and those changes would leak into the next test. The last test renders through the exported
 * calls and compares the result byte for byte with zeq::RenderModelLocked drawing into plain
 * memory of the same layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/memory.h"
#include "zeq/surface_access.h"
#include "zeq/zeqlib.h"

namespace {

class Surfaces : public ::testing::Test {
protected:
    void SetUp() override { gdi::SetScreen(gdi::ScreenSettings{}); }
    void TearDown() override
    {
        faults::DisarmAll();
        gdi::SetScreen(gdi::ScreenSettings{});
    }
};

TEST_F(Surfaces, TypeTableGivesDepthAndPitch)
{
    std::vector<COLORREF> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = RGB(i, 255 - i, i / 2);
    const struct {
        int type, width, bpp, pitch;
    } cases[] = {
        {0, 5, 8, -8},   {1, 3, 15, -8},  {1, 4, 15, -8},  {2, 3, 16, -8},   {2, 2, 16, -4},
        {3, 3, 24, -12}, {3, 4, 24, -12}, {4, 3, 32, -12}, {-1, 3, 32, -12},
    };
    for (const auto& c : cases) {
        Surface* s = zeqlibCreateSurface(c.width, 7, c.type, palette.data());
        ASSERT_NE(s, nullptr) << c.type;
        SurfaceLockInfo info{};
        ASSERT_EQ(zeqlibLockSurface(s, &info), 1);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, 7);
        EXPECT_EQ(info.bitsPerPixel, c.bpp) << c.type;
        EXPECT_EQ(info.pitch, c.pitch) << c.type << " width " << c.width;
        EXPECT_EQ(info.reserved0, 0);
        EXPECT_EQ(info.reserved1, 0);
        // The top screen row is the last row in memory: the bitmap's (x, 0) pixel lives there.
        HDC dc = zeqlibGetDC(s);
        ASSERT_NE(dc, nullptr);
        gdi::BitmapInfo bi;
        ASSERT_TRUE(gdi::DescribeBitmap(gdi::DCBitmap(dc), &bi));
        EXPECT_FALSE(bi.topDown);
        // The height is 7, so the top row starts 6 strides into the bits.
        EXPECT_EQ(info.topRow, bi.bits + size_t(6) * size_t(bi.stride));
        zeqlibReleaseDC(s);
        EXPECT_EQ(zeqlibUnlockSurface(s), 1);
        EXPECT_NE(zeqlibDestroySurface(s), 0);
    }
}

TEST_F(Surfaces, ScreenTypeFollowsTheScreenDepth)
{
    const std::vector<COLORREF> palette(256, 0);
    const struct {
        int screenBits, bpp;
    } cases[] = {{32, 32}, {24, 24}, {16, 16}, {8, 8}};
    for (const auto& c : cases) {
        gdi::ScreenSettings screen;
        screen.bitsPerPixel = c.screenBits;
        gdi::SetScreen(screen);
        Surface* s = zeqlibCreateSurface(4, 4, -1, palette.data());
        ASSERT_NE(s, nullptr) << c.screenBits;
        SurfaceLockInfo info{};
        zeqlibLockSurface(s, &info);
        EXPECT_EQ(info.bitsPerPixel, c.bpp);
        zeqlibDestroySurface(s);
    }
    // An 8-bit screen needs a palette for the screen type; so does type 0 anywhere.
    gdi::ScreenSettings screen;
    screen.bitsPerPixel = 8;
    gdi::SetScreen(screen);
    // Type -1 on an 8-bit screen without a palette fails.
    EXPECT_EQ(zeqlibCreateSurface(4, 4, -1, nullptr), nullptr);
    EXPECT_EQ(zeqlibCreateSurface(4, 4, 0, nullptr), nullptr);
    screen.bitsPerPixel = 4;
    gdi::SetScreen(screen);
    // A 4-bit screen refuses type 2, and a screen with two planes refuses it too.
    EXPECT_EQ(zeqlibCreateSurface(4, 4, 2, nullptr), nullptr);
    screen.bitsPerPixel = 32;
    screen.planes = 2;
    gdi::SetScreen(screen);
    EXPECT_EQ(zeqlibCreateSurface(4, 4, 2, nullptr), nullptr);
}

TEST_F(Surfaces, CreationFailuresLeaveNothing)
{
    const int before = gdi::LiveObjectCount();
    // Refused before any allocation: types 5 and -2, zero width and negative height.
    EXPECT_EQ(zeqlibCreateSurface(4, 4, 5, nullptr), nullptr);
    EXPECT_EQ(zeqlibCreateSurface(4, 4, -2, nullptr), nullptr);
    EXPECT_EQ(zeqlibCreateSurface(0, 4, 2, nullptr), nullptr);
    EXPECT_EQ(zeqlibCreateSurface(4, -4, 2, nullptr), nullptr);
    // Each site is armed alone, so each allocation failure is checked on its own.
    for (const char* site : {"GetDC", "HeapAlloc", "CreateDIBSection"}) {
        faults::Arm(site);
        EXPECT_EQ(zeqlibCreateSurface(4, 4, 2, nullptr), nullptr) << site;
        faults::DisarmAll();
    }
    // No GDI object survives any of the failed creations.
    EXPECT_EQ(gdi::LiveObjectCount(), before);
}

TEST_F(Surfaces, ClearZeroesEveryByte)
{
    Surface* s = zeqlibCreateSurface(5, 3, 3, nullptr);
    ASSERT_NE(s, nullptr);
    SurfaceLockInfo info{};
    zeqlibLockSurface(s, &info);
    for (int y = 0; y < 3; ++y)
        std::memset(info.topRow + y * info.pitch, 0x77, size_t(-info.pitch));
    EXPECT_EQ(zeqlibClearSurface(s), 1);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < -info.pitch; ++i)
            ASSERT_EQ(info.topRow[y * info.pitch + i], 0);
    zeqlibDestroySurface(s);
}

// A clear colour fills each row's pixels with the colour packed for the depth and leaves the
// rows' padding as it was, at odd widths, and at widths whose rows lie end to end (filled as one
// run, small and large).
TEST_F(Surfaces, ClearColourFillsEveryPixelOfEveryDepth)
{
    struct Depth {
        int type;
        int bytes;
        // Stored low byte first. 565 packs to 0x14DE, and 24 and 32 bits store F7, 9A, 12 as blue,
        // green, red.
        uint32_t packed; // RGB(0x12, 0x9A, 0xF7)
    };
    const Depth depths[] = {{ZEQ_SURFACE_555, 2, (0x12u >> 3) << 10 | (0x9Au >> 3) << 5 | 0xF7u >> 3},
                            {ZEQ_SURFACE_565, 2, (0x12u >> 3) << 11 | (0x9Au >> 2) << 5 | 0xF7u >> 3},
                            {ZEQ_SURFACE_24, 3, 0x129AF7},
                            {ZEQ_SURFACE_32, 4, 0x129AF7}};
    for (const Depth& d : depths)
        for (int width : {1, 2, 3, 4, 7, 33, 130}) {
            Surface* s = zeqlibCreateSurface(width, 3, d.type, nullptr);
            ASSERT_NE(s, nullptr);
            SurfaceLockInfo info{};
            zeqlibLockSurface(s, &info);
            for (int y = 0; y < 3; ++y)
                std::memset(info.topRow + y * info.pitch, 0x77, size_t(-info.pitch));
            ASSERT_TRUE(zeq::SetSurfaceClearColor(s, RGB(0x12, 0x9A, 0xF7)));
            EXPECT_EQ(zeqlibClearSurface(s), 1);
            for (int y = 0; y < 3; ++y) {
                const uint8_t* row = info.topRow + y * info.pitch;
                for (int x = 0; x < width; ++x)
                    for (int b = 0; b < d.bytes; ++b)
                        ASSERT_EQ(row[x * d.bytes + b], uint8_t(d.packed >> (8 * b)))
                            << "type " << d.type << " width " << width << " pixel " << x << "," << y;
                // The padding bytes keep the 0x77 written above.
                for (int i = width * d.bytes; i < -info.pitch; ++i)
                    ASSERT_EQ(row[i], 0x77) << "padding, type " << d.type << " width " << width;
            }
            zeqlibUnlockSurface(s);
            zeqlibDestroySurface(s);
        }
}

TEST_F(Surfaces, DeviceContextIsHandedOutOnce)
{
    Surface* s = zeqlibCreateSurface(8, 8, 2, nullptr);
    ASSERT_NE(s, nullptr);
    zeqlibReleaseDC(s); // not out: nothing happens
    HDC dc = zeqlibGetDC(s);
    ASSERT_NE(dc, nullptr);
    // While the context is out, a second request gets null.
    EXPECT_EQ(zeqlibGetDC(s), nullptr);
    // The first context still draws into the surface.
    ASSERT_NE(SetPixel(dc, 2, 1, RGB(255, 0, 0)), CLR_INVALID);
    SurfaceLockInfo info{};
    zeqlibLockSurface(s, &info);
    uint16_t p;
    // Pixel (2, 1) is two 16-bit pixels into row 1 from the top, and 0xF800 is pure red in 565.
    std::memcpy(&p, info.topRow + 1 * info.pitch + 2 * 2, 2);
    EXPECT_EQ(p, 0xF800);
    zeqlibReleaseDC(s);
    // Once released, the context can be handed out again.
    HDC again = zeqlibGetDC(s);
    EXPECT_NE(again, nullptr);
    // Destroying with the context out deletes it too.
    const int live = gdi::LiveObjectCount();
    EXPECT_NE(zeqlibDestroySurface(s), 0);
    // Destroying with the context out removes two live GDI objects.
    EXPECT_EQ(gdi::LiveObjectCount(), live - 2);
}

TEST_F(Surfaces, InvalidHandlesAreRefused)
{
    // Foreign memory that even carries the tag.
    struct Fake {
        uint32_t tag = 0x46555348;
        void* rest[4] = {};
    } fake;
    auto* foreign = reinterpret_cast<Surface*>(&fake);
    Surface* s = zeqlibCreateSurface(4, 4, 2, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(zeqlibDestroySurface(s), 0);
    // These three handles are refused: null, foreign memory and a destroyed surface.
    for (Surface* bad : {static_cast<Surface*>(nullptr), foreign, s}) {
        SurfaceLockInfo info{};
        info.width = 99;
        EXPECT_EQ(zeqlibClearSurface(bad), 0);
        EXPECT_EQ(zeqlibLockSurface(bad, &info), 0);
        // A refused lock leaves the caller's info untouched.
        EXPECT_EQ(info.width, 99);
        EXPECT_EQ(zeqlibUnlockSurface(bad), 0);
        EXPECT_EQ(zeqlibGetDC(bad), nullptr);
        zeqlibReleaseDC(bad);
        EXPECT_EQ(zeqlibDestroySurface(bad), 0);
        const ViewTransform view{};
        // Rendering refuses the bad surface before it touches the model or shading.
        EXPECT_EQ(zeqlibRenderModel2(nullptr, bad, nullptr, &view, 0, -0.01, nullptr), 0);
    }
    // No refused call wrote into the foreign memory.
    EXPECT_EQ(fake.tag, 0x46555348u);
}

// The surface record freed by a destroy is the size of the next one, so the heap hands its address
// out again: the old handle must still name nothing.
TEST_F(Surfaces, AStaleHandleNeverNamesASurfaceMadeLater)
{
    Surface* old = zeqlibCreateSurface(4, 4, ZEQ_SURFACE_32, nullptr);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(zeqlibDestroySurface(old), 0);
    for (int n = 0; n < 8; ++n) {
        Surface* made = zeqlibCreateSurface(4, 4, ZEQ_SURFACE_32, nullptr);
        ASSERT_NE(made, nullptr);
        // Even if the heap hands the old memory out again, the new handle differs.
        EXPECT_NE(made, old);
        SurfaceLockInfo info{};
        EXPECT_EQ(zeqlibLockSurface(old, &info), 0);
        EXPECT_EQ(zeqlibClearSurface(old), 0);
        EXPECT_EQ(zeqlibGetDC(old), nullptr);
        EXPECT_EQ(zeqlibDestroySurface(old), 0);
        EXPECT_EQ(zeqlibLockSurface(made, &info), 1);
        EXPECT_EQ(info.width, 4);
        HDC dc = zeqlibGetDC(made);
        EXPECT_NE(dc, nullptr);
        // The old handle cannot release the new surface's context, so the next GetDC still sees it
        // out.
        zeqlibReleaseDC(old); // leaves the new surface's DC handed out
        EXPECT_EQ(zeqlibGetDC(made), nullptr);
        zeqlibReleaseDC(made);
        EXPECT_NE(zeqlibDestroySurface(made), 0);
    }
    // A live handle of another kind (a bitmap's) is no surface.
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    // A bitmap handle is refused, and it stays deletable afterwards.
    EXPECT_EQ(zeqlibClearSurface(reinterpret_cast<Surface*>(bitmap)), 0);
    EXPECT_EQ(zeqlibDestroySurface(reinterpret_cast<Surface*>(bitmap)), 0);
    EXPECT_TRUE(DeleteObject(bitmap));
}

} // namespace

#include "engine_fixture.h"
#include "render.h"

namespace {

// Drawing through the exported functions into a real surface gives the pixels of the core on plain
// memory of the same layout, for every depth the renderer draws.
TEST_F(Surfaces, ExportedRenderMatchesTheCore)
{
    zeq_test::TempDir dir;
    // Writes an octahedron model to the temporary directory and loads it. m is the core model
    // behind the exported handle.
    GlobeModel* handle = zeq_test::LoadBytes(dir, globe_writer::Serialize(globe_writer::Octahedron()));
    GlobeModel* m = zeq::ModelOf(handle);
    ASSERT_NE(m, nullptr);
    const double view[12] = {0.7, 0.3, 0, 0, -0.2, 0.4, 0.6, 0, 0.2, -0.3, 0.4, -0.5};
    ViewTransform v{};
    std::copy(view, view + 12, v.m);
    const struct {
        int type, bpp;
    } depths[] = {{1, 15}, {2, 16}, {3, 24}, {4, 32}};
    for (const auto& d : depths) {
        Surface* s = zeqlibCreateSurface(37, 23, d.type, nullptr);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(zeqlibClearSurface(s), 1);
        // Every extent starts empty, left above right, so only rows the renderer touches change.
        std::vector<RowExtents> ext(25, RowExtents{1000, -1000});
        ASSERT_EQ(zeqlibRenderModel2(handle, s, nullptr, &v, 0, -0.01, ext.data()), 1) << d.bpp;
        zeq_test::RawSurface raw(37, 23, d.bpp);
        SurfaceLockInfo rawLock = raw.Lock();
        std::vector<RowExtents> rawExt(25, RowExtents{1000, -1000});
        ASSERT_EQ(zeq::RenderModelLocked(m, rawLock, nullptr, &v, 0, -0.01, rawExt.data()), 1);
        SurfaceLockInfo lock{};
        zeqlibLockSurface(s, &lock);
        // Equal pitches let each row be compared byte for byte, padding included.
        ASSERT_EQ(lock.pitch, rawLock.pitch);
        int differ = 0, drawn = 0;
        for (int y = 0; y < 23; ++y) {
            differ +=
                std::memcmp(lock.topRow + y * lock.pitch, rawLock.topRow + y * rawLock.pitch, size_t(-lock.pitch)) != 0;
            // A row counts as drawn when its right extent passes its left.
            drawn += ext[size_t(y)].right > ext[size_t(y)].left;
            EXPECT_EQ(ext[size_t(y)].left, rawExt[size_t(y)].left);
            EXPECT_EQ(ext[size_t(y)].right, rawExt[size_t(y)].right);
        }
        EXPECT_EQ(differ, 0) << d.bpp;
        // The view must actually cover the model, or the comparison would pass on empty surfaces.
        EXPECT_GT(drawn, 10);
        zeqlibUnlockSurface(s);
        // zeqlibRenderModel is the same without extents.
        ASSERT_EQ(zeqlibClearSurface(s), 1);
        // Redrawn after a fresh clear, without extents, it must match the same core pixels.
        ASSERT_EQ(zeqlibRenderModel(handle, s, nullptr, &v, 0, -0.01), 1);
        for (int y = 0; y < 23; ++y)
            ASSERT_EQ(
                std::memcmp(lock.topRow + y * lock.pitch, rawLock.topRow + y * rawLock.pitch, size_t(-lock.pitch)), 0);
        zeqlibDestroySurface(s);
    }
    // An 8-bit palette surface gets one texel byte a pixel, shaded or not.
    std::vector<COLORREF> palette(256, RGB(1, 2, 3));
    // A shaded pass and an unshaded pass are both checked on the palette surface.
    const ShadeParams shade{-1, -1, -1, 0.7, 3.0};
    for (const ShadeParams* shading : {static_cast<const ShadeParams*>(nullptr), &shade}) {
        Surface* s8 = zeqlibCreateSurface(16, 16, 0, palette.data());
        ASSERT_NE(s8, nullptr);
        zeqlibClearSurface(s8);
        EXPECT_EQ(zeqlibRenderModel2(handle, s8, shading, &v, 0, -0.01, nullptr), 1);
        SurfaceLockInfo lock8{};
        zeqlibLockSurface(s8, &lock8);
        int drawn8 = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn8 += lock8.topRow[y * lock8.pitch + x] != 0;
        EXPECT_GT(drawn8, 10);
        zeqlibUnlockSurface(s8);
        zeqlibDestroySurface(s8);
    }
    // Frees the model handle loaded above.
    zeqlibDestroy(handle);
}

} // namespace
