// Every frame of the staged, threaded pipeline is compared bit for bit with the render path kept
// in reference_render.cpp: pixels, row extents and the tile cache's state afterwards, with 1, 2
// and 8 worker threads, on globes, fixtures and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/memory.h"
#include "reference_render.h"
#include "render.h"
#include "row_handover.h"
#include "worker_pool.h"
#include "zeq/camera.h"

namespace {

using globe_writer::Broken;
using zeq_test::GlobeView;
using zeq_test::MakeView;
using zeq_test::RawSurface;
using zeq_test::TempDir;
using zeq_test::WriteGlobe;

struct ThreadCount {
    explicit ThreadCount(int n) { zeq::SetRenderThreadCount(n); }
    ~ThreadCount() { zeq::SetRenderThreadCount(0); }
};

// What a frame leaves behind: the surface bytes, the row extents and the tile cache.
struct Outcome {
    int result = 0;
    std::vector<uint32_t> pixels;
    std::vector<RowExtents> extents;
    std::vector<uint64_t> stamps;
    std::vector<std::vector<uint16_t>> texels;
    uint64_t heldBytes = 0, useClock = 0;
    bool guardsIntact = false;
};

using Renderer = std::function<int(GlobeModel*, const SurfaceLockInfo&, const ShadeParams*, const ViewTransform*, int,
                                   double, RowExtents*)>;

struct Frame {
    std::vector<double> matrix; // 12 values, or empty for the globe view
    GlobeView globe;
    int width = 64, height = 48, bitsPerPixel = 16;
};

// Loads the file afresh (an empty cache), sets it up and draws the frames in order.
std::vector<Outcome> Draw(const std::string& path, const std::vector<Frame>& frames, const Renderer& render,
                          const std::function<void(GlobeModel*)>& setUp)
{
    std::vector<Outcome> out;
    GlobeModel* handle = zeqlibCreate(path.c_str());
    GlobeModel* m = zeq::ModelOf(handle);
    if (!m)
        return out;
    if (setUp)
        setUp(handle);
    const ShadeParams shade{0.3, -0.5, 0.8, 0.7, 1.6};
    zeqlibInitShade(&shade);
    zeqlibCalcShadows(handle, &shade);
    for (const Frame& f : frames) {
        RawSurface s(f.width, f.height, f.bitsPerPixel);
        ViewTransform view{};
        double nearValue = -0.01;
        bool perspective = f.globe.perspective, shaded = f.globe.shaded;
        if (f.matrix.empty()) {
            nearValue = MakeView(&view, f.width, f.height, f.globe);
        } else {
            std::memcpy(view.m, f.matrix.data(), sizeof view.m);
        }
        std::vector<RowExtents> extents(size_t(f.height) + 2, RowExtents{100000, -100000});
        SurfaceLockInfo lock = s.Lock();
        Outcome o;
        o.result = render(m, lock, shaded ? &shade : nullptr, &view, perspective, nearValue, extents.data());
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                o.pixels.push_back(s.Pixel(x, y));
        o.extents = extents;
        o.guardsIntact = s.GuardsIntact();
        for (int32_t i = 0; i < m->tileCount; ++i) {
            const ModelTile& t = m->tiles[i];
            o.stamps.push_back(t.stamp);
            o.texels.emplace_back();
            if (t.texels)
                o.texels.back().assign(t.texels, t.texels + size_t(zeq::TilePitch(t.width) / 2) * size_t(t.height));
        }
        o.heldBytes = m->heldBytes;
        o.useClock = m->useClock;
        out.push_back(std::move(o));
    }
    zeqlibDestroy(handle);
    return out;
}

void ExpectSameOutcome(const Outcome& a, const Outcome& b, const std::string& label)
{
    EXPECT_EQ(a.result, b.result) << label;
    size_t wrong = 0;
    for (size_t k = 0; k < a.pixels.size(); ++k)
        wrong += a.pixels[k] != b.pixels[k];
    EXPECT_EQ(wrong, 0u) << label;
    bool sameExtents = true;
    for (size_t k = 0; k < a.extents.size(); ++k)
        sameExtents &= a.extents[k].left == b.extents[k].left && a.extents[k].right == b.extents[k].right;
    EXPECT_TRUE(sameExtents) << label;
    EXPECT_EQ(a.stamps, b.stamps) << label;
    EXPECT_TRUE(a.texels == b.texels) << label;
    EXPECT_EQ(a.heldBytes, b.heldBytes) << label;
    EXPECT_EQ(a.useClock, b.useClock) << label;
    EXPECT_TRUE(a.guardsIntact) << label;
}

// The rows a render hands over, copied aside as they come, with their extents; each row's count.
struct HandedOver {
    SurfaceLockInfo lock;
    std::vector<uint8_t> rows;
    std::vector<RowExtents> extents;
    std::vector<int> counts;
    std::mutex mutex;

    static void Take(void* context, int top, int bottom, const RowExtents* rowExtents)
    {
        auto& h = *static_cast<HandedOver*>(context);
        const size_t rowBytes = size_t(-h.lock.pitch);
        for (int y = std::max(top, 0); y < std::min(bottom, h.lock.height); ++y) {
            std::memcpy(h.rows.data() + size_t(y) * rowBytes, h.lock.topRow + ptrdiff_t(y) * h.lock.pitch, rowBytes);
            if (rowExtents)
                h.extents[size_t(y)] = rowExtents[y];
        }
        std::lock_guard<std::mutex> hold(h.mutex);
        for (int y = top; y < bottom; ++y)
            ++h.counts[y >= 0 && y < h.lock.height ? size_t(y) : size_t(h.lock.height) + 1];
    }
};

// The engine with a rows-drawn callback that copies each range aside as it is handed over; the
// frame then reads what was handed over in place of the surface, so a row passed before it was
// final, or never passed, makes the frame differ from the reference. Every row of a drawn frame
// must be handed over once.
int RenderHandingOver(GlobeModel* m, const SurfaceLockInfo& lock, const ShadeParams* shade, const ViewTransform* view,
                      int perspective, double nearValue, RowExtents* extents)
{
    HandedOver h;
    h.lock = lock;
    const size_t rowBytes = size_t(-lock.pitch);
    h.rows.assign(rowBytes * size_t(lock.height), 0x5A);
    h.extents.assign(size_t(lock.height), RowExtents{-7, -7});
    h.counts.assign(size_t(lock.height) + 2, 0);
    zeq::RowHandover handover(&HandedOver::Take, &h, nullptr, nullptr, lock.height, extents);
    const int result = zeq::RenderModelHandingOver(m, lock, shade, view, perspective, nearValue, extents, handover);
    if (!result)
        return result;
    handover.PassRest();
    int notOnce = 0;
    for (int y = 0; y < lock.height; ++y)
        notOnce += h.counts[size_t(y)] != 1;
    EXPECT_EQ(notOnce, 0) << "rows not handed over exactly once";
    EXPECT_EQ(h.counts[size_t(lock.height) + 1], 0) << "rows handed over outside the surface";
    for (int y = 0; y < lock.height; ++y) {
        std::memcpy(lock.topRow + ptrdiff_t(y) * lock.pitch, h.rows.data() + size_t(y) * rowBytes, rowBytes);
        if (extents)
            extents[y] = h.extents[size_t(y)];
    }
    return result;
}

// Draws with the reference and with the engine at 1, 2 and 8 threads, and at 1 and 8 threads
// handing its rows over as they are drawn; every outcome must match.
// With `drawn`, every reference frame must also have drawn something, so that the comparison
// cannot pass on two empty pictures.
void ExpectSameFrames(const std::string& what, const std::string& path, const std::vector<Frame>& frames,
                      const std::function<void(GlobeModel*)>& setUp = nullptr, bool drawn = true)
{
    const std::vector<Outcome> want = Draw(path, frames, zeq_reference::RenderModelLocked, setUp);
    ASSERT_EQ(want.size(), frames.size()) << what;
    for (size_t i = 0; i < want.size() && drawn; ++i) {
        size_t lit = 0;
        for (uint32_t p : want[i].pixels)
            lit += p != 0;
        EXPECT_GT(lit, want[i].pixels.size() / 20) << what << " frame " << i;
    }
    for (int threads : {1, 2, 8}) {
        ThreadCount count(threads);
        const std::vector<Outcome> got = Draw(path, frames, zeq::RenderModelLocked, setUp);
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            ExpectSameOutcome(got[i], want[i],
                              what + " frame " + std::to_string(i) + ", " + std::to_string(threads) + " threads");
    }
    for (int threads : {1, 8}) {
        ThreadCount count(threads);
        const std::vector<Outcome> got = Draw(path, frames, RenderHandingOver, setUp);
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            ExpectSameOutcome(got[i], want[i],
                              what + " frame " + std::to_string(i) + ", " + std::to_string(threads) +
                                  " threads, rows handed over");
    }
}

std::vector<Frame> GlobeFrames()
{
    std::vector<Frame> frames;
    // Default and close-up views, both projections, plain and shaded; a view that looks past the
    // limb and one so close that faces cross the near plane.
    const GlobeView views[] = {
        {20, 10, 4.5, true, false},   {20, 10, 4.5, true, true},    {20, 10, 4.5, false, false},
        {20, 10, 4.5, false, true},   {-35, 140, 1.25, true, true}, {-35, 140, 1.25, false, false},
        {80, -60, 1.25, true, false}, {5, 200, 1.02, true, true},
    };
    for (const GlobeView& v : views) {
        Frame f;
        f.globe = v;
        frames.push_back(f);
    }
    // Odd sizes and the other pixel depths.
    Frame wide;
    wide.globe = {10, 30, 3, true, true};
    wide.width = 101;
    wide.height = 37;
    frames.push_back(wide);
    for (int bpp : {15, 24, 32}) {
        Frame f;
        f.globe = {0, 0, 4.5, bpp != 24, true};
        f.bitsPerPixel = bpp;
        frames.push_back(f);
    }
    return frames;
}

TEST(FrameEquivalence, GlobeViewsMatchTheReferenceAtAnyThreadCount)
{
    TempDir dir;
    // 4096 faces: enough for the vertices and faces to be set up in chunks on several threads.
    const std::string path = WriteGlobe(dir, "globe.zeq", 8, 4, 16, 8);
    ExpectSameFrames("globe", path, GlobeFrames());
}

// One model drawn at one thread and then at several, frame by frame: one thread keeps its polygons
// in the room the threaded frames keep theirs, so every frame must set up afresh whatever the
// frame before it left there.
TEST(FrameEquivalence, GlobeViewsMatchTheReferenceWhenTheThreadCountChangesBetweenFrames)
{
    TempDir dir;
    const std::string path = WriteGlobe(dir, "globe.zeq", 8, 4, 16, 8);
    const std::vector<Frame> frames = GlobeFrames();
    const std::vector<Outcome> want = Draw(path, frames, zeq_reference::RenderModelLocked, nullptr);
    const int schedule[] = {1, 8, 1, 2, 2, 1, 1, 8};
    size_t call = 0;
    ThreadCount reset(0);
    auto switching = [&](GlobeModel* m, const SurfaceLockInfo& lock, const ShadeParams* shade,
                         const ViewTransform* view, int perspective, double nearValue, RowExtents* extents) {
        zeq::SetRenderThreadCount(schedule[call++ % std::size(schedule)]);
        return zeq::RenderModelLocked(m, lock, shade, view, perspective, nearValue, extents);
    };
    const std::vector<Outcome> got = Draw(path, frames, switching, nullptr);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const std::string label =
            "frame " + std::to_string(i) + " at " + std::to_string(schedule[i % std::size(schedule)]) + " threads";
        EXPECT_EQ(got[i].result, 1) << label;
        EXPECT_TRUE(got[i].pixels == want[i].pixels) << label;
        const auto sameRow = [](const RowExtents& a, const RowExtents& b) {
            return a.left == b.left && a.right == b.right;
        };
        EXPECT_TRUE(std::equal(got[i].extents.begin(), got[i].extents.end(), want[i].extents.begin(),
                               want[i].extents.end(), sameRow))
            << label;
        EXPECT_EQ(got[i].stamps, want[i].stamps) << label;
        EXPECT_EQ(got[i].heldBytes, want[i].heldBytes) << label;
        EXPECT_EQ(got[i].useClock, want[i].useClock) << label;
    }
}

// A turning globe drawn as an application draws it: frames apart by a stretch of its own work,
// short (the helpers look for work through it), longer (they sleep and get up before the next
// frame is due), uneven and long (they sleep until woken). Helpers join each frame at whatever
// point they come up, and the frames must come out as drawn back to back.
TEST(FrameEquivalence, TurningFramesDrawnWithGapsBetweenThemMatchTheReference)
{
    TempDir dir;
    const std::string path = WriteGlobe(dir, "globe.zeq", 8, 4, 16, 8);
    std::vector<Frame> frames;
    using std::chrono::microseconds;
    std::vector<microseconds> gaps;
    const microseconds pace[] = {microseconds(0),    microseconds(150),  microseconds(150),  microseconds(150),
                                 microseconds(150),  microseconds(3000), microseconds(3000), microseconds(3000),
                                 microseconds(3000), microseconds(400),  microseconds(9000), microseconds(30000),
                                 microseconds(150),  microseconds(150),  microseconds(150),  microseconds(0)};
    for (size_t i = 0; i < std::size(pace); ++i) {
        Frame f;
        f.globe = {20, 10 + 3.0 * double(i), 4.5, true, i % 2 == 0};
        f.width = 96;
        f.height = 72;
        frames.push_back(f);
        gaps.push_back(pace[i]);
    }
    const std::vector<Outcome> want = Draw(path, frames, zeq_reference::RenderModelLocked, nullptr);
    ThreadCount count(8);
    size_t call = 0;
    auto apart = [&](GlobeModel* m, const SurfaceLockInfo& lock, const ShadeParams* shade, const ViewTransform* view,
                     int perspective, double nearValue, RowExtents* extents) {
        // The caller's own work: it keeps its core, as a program copying its frame does.
        const auto until = std::chrono::steady_clock::now() + gaps[call++];
        while (std::chrono::steady_clock::now() < until) {}
        return zeq::RenderModelLocked(m, lock, shade, view, perspective, nearValue, extents);
    };
    const std::vector<Outcome> got = Draw(path, frames, apart, nullptr);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ExpectSameOutcome(got[i], want[i],
                          "frame " + std::to_string(i) + " after " + std::to_string(gaps[i].count()) + " us");
}

// With a memory limit below a frame's tiles, tiles are evicted in the middle of a frame and
// decoded again when drawn later: the frame is drawn in several batches.
TEST(FrameEquivalence, EvictionInTheMiddleOfAFrameMatchesTheReference)
{
    TempDir dir;
    const std::string path = WriteGlobe(dir, "globe.zeq", 8, 4, 16, 4);
    const uint64_t tileBytes = uint64_t(zeq::TilePitch(17)) * 17;
    std::vector<Frame> frames = GlobeFrames();
    frames.resize(3);
    for (uint64_t tiles : {1, 6}) {
        auto limit = [&](GlobeModel* m) {
            memory_status::OverrideTotalPhysical(SIZE_T(tiles * tileBytes * 20));
            zeqlibSetMemoryUsage(m, 5);
        };
        ExpectSameFrames("limit of " + std::to_string(tiles) + " tiles", path, frames, limit);
        memory_status::OverrideTotalPhysical(0);
    }
}

// A turn about the globe drawn as a frame sequence: views that find every tile resident (drawn
// again from where the last frame was) alternate with views that need tiles decoded, on a globe
// large enough for the draw positions to be filed in ranges shared among the threads. The tiles'
// stamps, the use clock and what is resident afterwards must be the reference's at every frame.
TEST(FrameEquivalence, ResidentAndMissingTileFramesStampLikeTheReference)
{
    TempDir dir;
    // 16384 faces and 128 tiles: each view shows several thousand polygons over dozens of tiles.
    const std::string path = WriteGlobe(dir, "turn.zeq", 16, 8, 16, 8);
    std::vector<Frame> frames;
    for (double longitude : {0.0, 0.0, 50.0, 50.0, 120.0, 60.0}) {
        Frame f;
        f.globe = {15, longitude, 3.5, true, longitude == 50.0};
        f.width = 160;
        f.height = 120;
        frames.push_back(f);
    }
    // The sequence holds both kinds of frame: nothing new resident, and tiles decoded.
    const std::vector<Outcome> reference = Draw(path, frames, zeq_reference::RenderModelLocked, nullptr);
    ASSERT_EQ(reference.size(), frames.size());
    auto resident = [](const Outcome& o) {
        size_t n = 0;
        for (const auto& t : o.texels)
            n += !t.empty();
        return n;
    };
    for (size_t warm : {1, 3, 5})
        EXPECT_EQ(resident(reference[warm]), resident(reference[warm - 1])) << "frame " << warm;
    for (size_t cold : {2, 4})
        EXPECT_GT(resident(reference[cold]), resident(reference[cold - 1])) << "frame " << cold;
    for (size_t i = 1; i < reference.size(); ++i)
        EXPECT_GT(reference[i].useClock - reference[i - 1].useClock, 4096u) << "frame " << i;
    ExpectSameFrames("turn", path, frames);
}

TEST(FrameEquivalence, FixturesMatchTheReference)
{
    TempDir dir;
    globe_writer::Picture picture(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.Set(x, y, uint8_t(x * 6), uint8_t(y * 8), uint8_t((x * 7) ^ (y * 13)));
    const std::string quad = dir.File("quad.zeq");
    globe_writer::WriteFile(quad, globe_writer::Serialize(globe_writer::FlatQuad(picture, 0.9)));
    const std::string octahedron = dir.File("octahedron.zeq");
    globe_writer::WriteFile(octahedron, globe_writer::Serialize(globe_writer::Octahedron()));
    std::vector<Frame> frames;
    const std::vector<std::vector<double>> matrices = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5},                     // orthographic, face on
        {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, -0.5},                 // perspective, face on
        {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0.6, 0, -0.3},               // tilted through the near plane
        {0.7, 0.3, 0, 0.1, -0.2, 0.6, 0.5, 0, 0.2, -0.3, 0.4, -0.8}, // turned, partly off the surface
    };
    for (size_t i = 0; i < matrices.size(); ++i) {
        for (bool shaded : {false, true}) {
            Frame f;
            f.matrix = matrices[i];
            f.globe.perspective = i != 0;
            f.globe.shaded = shaded;
            f.width = 50;
            f.height = 40;
            frames.push_back(f);
        }
    }
    ExpectSameFrames("quad", quad, frames);
    ExpectSameFrames("octahedron", octahedron, frames);
}

// Thousands of overlapping quads in four colours, many at one depth: which one shows at a pixel
// depends on the draw order alone, through the depth buckets, the chunks the faces are set up
// in and the ranges the bands are filed from.
globe_writer::Model OverlappingQuads(int quads)
{
    globe_writer::Model m;
    uint32_t seed = 12345;
    auto next = [&seed](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * double(seed >> 8) / double(1u << 24);
    };
    for (int q = 0; q < quads; ++q) {
        const double x = next(-0.9, 0.7), y = next(-0.7, 0.9), w = next(0.05, 0.4), h = next(0.05, 0.4);
        // A quarter at one depth, the others spread over the depth range.
        const double z = q % 4 == 0 ? 0.1 : next(-0.45, 0.45);
        const auto first = int32_t(m.vertices.size());
        m.vertices.push_back({x, y, z});
        m.vertices.push_back({x + w, y, z});
        m.vertices.push_back({x + w, y - h, z});
        m.vertices.push_back({x, y - h, z});
        const int32_t tile = 7 + q % 4;
        m.faces.push_back({{first + 3, first + 2, first + 1}, {0, 7, 7}, {7, 7, 0}, tile});
        m.faces.push_back({{first + 3, first + 1, first}, {0, 7, 0}, {7, 0, 0}, tile});
    }
    for (int k = 0; k < 4; ++k) {
        globe_writer::Picture picture(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.Set(x, y, uint8_t(k == 0 ? 250 : 40 * k), uint8_t(k == 1 ? 250 : 20 + x * 8),
                            uint8_t(k == 2 ? 250 : 30 + y * 8));
        globe_writer::Tile t;
        t.width = 8;
        t.height = 8;
        t.id = 7 + k;
        t.jpeg = globe_writer::EncodeJpeg(picture, {100, false, globe_writer::JpegColour::YCbCr});
        m.tiles.push_back(std::move(t));
    }
    return m;
}

TEST(FrameEquivalence, OverlappingFacesKeepTheirDrawOrderAtAnyThreadCount)
{
    TempDir dir;
    const std::string path = dir.File("pile.zeq");
    globe_writer::WriteFile(path, globe_writer::Serialize(OverlappingQuads(1500)));
    std::vector<Frame> frames;
    for (bool perspective : {false, true}) {
        for (int height : {48, 150}) {
            Frame f;
            f.matrix = perspective ? std::vector<double>{0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.4, -0.7}
                                   : std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5};
            f.globe.perspective = perspective;
            f.globe.shaded = height > 100;
            f.width = height * 4 / 3;
            f.height = height;
            frames.push_back(f);
        }
    }
    ExpectSameFrames("pile", path, frames);
}

// Damaged files that load draw the same pixels at any thread count, from several sides.
TEST(FrameEquivalence, DamagedFilesMatchTheReference)
{
    TempDir dir;
    std::vector<Frame> frames;
    for (int view = 0; view < 4; ++view) {
        const double a = view * 1.7;
        const double c = std::cos(a), s = std::sin(a);
        Frame f;
        f.matrix = {0.8 * c, 0.8 * s, 0, 0, -0.5 * s, 0.5 * c, 0.6, 0, 0.3 * s, -0.3 * c, 0.4, view % 2 ? -2.5 : -0.5};
        f.globe.perspective = view % 2 == 1;
        f.globe.shaded = view >= 2;
        f.width = 48;
        f.height = 40;
        frames.push_back(f);
    }
    for (int kind = int(Broken::FirstLoadable); kind < int(Broken::Count); ++kind) {
        const std::string name = globe_writer::BrokenName(Broken(kind));
        const std::string path = dir.File(name + ".zeq");
        globe_writer::WriteFile(path, globe_writer::MakeBroken(Broken(kind)));
        ExpectSameFrames(name, path, frames, nullptr, false);
    }
}

// The frame buffers and the tiles live in large-page rooms when the pages can be had and in heap
// blocks when not: both give the same frames and leave the tile cache the same, with and
// without evictions, at 1 and 8 threads.
TEST(FrameEquivalence, PagesOrHeapGiveTheSameFramesAndCache)
{
    TempDir dir;
    // 4096 faces on 257 x 257 tiles: 4 MB of texels, enough for the tiles to have a pool.
    const std::string path = WriteGlobe(dir, "globe.zeq", 8, 4, 256, 8);
    std::vector<Frame> frames = GlobeFrames();
    frames.resize(5);
    const uint64_t tileBytes = uint64_t(zeq::TilePitch(257)) * 257;
    for (uint64_t tiles : {0, 3}) {
        auto limit = [&](GlobeModel* m) {
            if (tiles == 0)
                return;
            memory_status::OverrideTotalPhysical(SIZE_T(tiles * tileBytes * 20));
            zeqlibSetMemoryUsage(m, 5);
            memory_status::OverrideTotalPhysical(0);
        };
        for (int threads : {1, 8}) {
            ThreadCount count(threads);
            const std::vector<Outcome> rooms = Draw(path, frames, zeq::RenderModelLocked, limit);
            faults::Arm("PageAlloc", 0, true);
            const std::vector<Outcome> heap = Draw(path, frames, zeq::RenderModelLocked, limit);
            faults::DisarmAll();
            ASSERT_EQ(rooms.size(), frames.size());
            ASSERT_EQ(heap.size(), frames.size());
            for (size_t i = 0; i < frames.size(); ++i) {
                const std::string label = "limit of " + std::to_string(tiles) + " tiles, frame " + std::to_string(i) +
                                          ", " + std::to_string(threads) + " threads";
                EXPECT_EQ(rooms[i].result, 1) << label;
                EXPECT_EQ(rooms[i].result, heap[i].result) << label;
                EXPECT_TRUE(rooms[i].pixels == heap[i].pixels) << label;
                EXPECT_EQ(rooms[i].stamps, heap[i].stamps) << label;
                EXPECT_TRUE(rooms[i].texels == heap[i].texels) << label;
                EXPECT_EQ(rooms[i].heldBytes, heap[i].heldBytes) << label;
                EXPECT_EQ(rooms[i].useClock, heap[i].useClock) << label;
                EXPECT_TRUE(rooms[i].guardsIntact) << label;
            }
        }
    }
}

// A first frame at 8 threads with each of its heap allocations failing in turn (the frame's
// buffers, each worker's room for JPEG bytes, the tiles' texels, the decompressors): a frame that
// fails writes no pixel, and every frame holds exactly the tiles it counts. Whatever failed, the
// next frame draws. Leaks show in the sanitizer builds.
TEST(FrameEquivalence, AllocationFailuresInAFirstFrame)
{
    TempDir dir;
    const std::string path = WriteGlobe(dir, "globe.zeq", 8, 4, 16, 8);
    std::vector<Frame> frames = GlobeFrames();
    frames.resize(2);
    ThreadCount count(8);
    int failed = 0;
    for (int skip = 0; skip < 40; ++skip) {
        int call = 0;
        auto failing = [&](GlobeModel* m, const SurfaceLockInfo& lock, const ShadeParams* shade,
                           const ViewTransform* view, int perspective, double nearValue, RowExtents* extents) {
            if (call++ == 0)
                faults::Arm("HeapAlloc", skip);
            const int result = zeq::RenderModelLocked(m, lock, shade, view, perspective, nearValue, extents);
            faults::DisarmAll();
            return result;
        };
        const std::vector<Outcome> got = Draw(path, frames, failing, nullptr);
        ASSERT_EQ(got.size(), frames.size()) << skip;
        const Outcome& first = got[0];
        if (first.result == 0) {
            ++failed;
            EXPECT_TRUE(std::all_of(first.pixels.begin(), first.pixels.end(), [](uint32_t p) { return p == 0; }))
                << skip;
        }
        uint64_t held = 0;
        for (size_t t = 0; t < first.texels.size(); ++t)
            held += first.texels[t].size() * 2;
        EXPECT_EQ(first.heldBytes, held) << skip;
        EXPECT_EQ(got[1].result, 1) << skip;
    }
    EXPECT_GT(failed, 0);
}

} // namespace
