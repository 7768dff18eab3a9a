// The rows-drawn callback: every row of a drawn frame handed over exactly once, before the render
// returns, and only once nothing more will be written to it (a copy taken in the callback equals
// the surface afterwards, pixels and row extents).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "render.h"
#include "worker_pool.h"

namespace {

using zeq_test::GlobeView;
using zeq_test::TempDir;

struct ThreadCount {
    explicit ThreadCount(int n) { zeq::SetRenderThreadCount(n); }
    ~ThreadCount() { zeq::SetRenderThreadCount(0); }
};

// The rows-to-draw callback as a caller clearing there would use it: fills each range it is given
// with a marker, and counts for each row how often it was passed, and how many rows the rows-drawn
// callback got before they were passed (through Recorder::AfterPreparing).
class Preparer {
public:
    static constexpr uint8_t kMarker = 0x5A;

    explicit Preparer(const SurfaceLockInfo& lock) : lock_(lock), counts_(size_t(lock.height), 0) {}

    static void Callback(void* context, int top, int bottom) { static_cast<Preparer*>(context)->Add(top, bottom); }

    // Rows [top, bottom) were handed over as drawn: counts those not passed to draw before.
    void Drawn(int top, int bottom)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, lock_.height); ++y)
            drawnBeforePrepared_ += counts_[size_t(y)] != 1;
    }

    void Returned() { returned_ = true; }
    // How often each row was passed.
    const std::vector<int>& Counts() const { return counts_; }
    // Ranges that left the surface or were empty.
    int Outside() const { return outside_.load(); }
    int DrawnBeforePrepared() const { return drawnBeforePrepared_.load(); }
    int AfterReturn() const { return afterReturn_.load(); }

private:
    void Add(int top, int bottom)
    {
        afterReturn_ += returned_;
        if (top < 0 || bottom > lock_.height || top >= bottom) {
            ++outside_;
            return;
        }
        // Disjoint ranges from several threads touch disjoint entries.
        for (int y = top; y < bottom; ++y) {
            ++counts_[size_t(y)];
            std::memset(lock_.topRow + ptrdiff_t(y) * lock_.pitch, kMarker, size_t(-lock_.pitch));
        }
    }

    SurfaceLockInfo lock_;
    std::vector<int> counts_;
    std::atomic<int> drawnBeforePrepared_{0};
    std::atomic<int> outside_{0};
    std::atomic<int> afterReturn_{0};
    bool returned_ = false; // written only while no render runs
};

// One range handed over: who passed it, whether the render had returned, and what its rows and
// extents held at that moment.
struct Handover {
    int top = 0, bottom = 0;
    std::thread::id thread;
    bool afterReturn = false;
    const RowExtents* extentsGiven = nullptr;
    std::vector<uint8_t> rows;
    std::vector<RowExtents> extents;
};

// Records every call of the callback for one surface.
class Recorder {
public:
    explicit Recorder(Surface* surface) { zeqlibLockSurface(surface, &lock_); }

    static void Callback(void* context, int top, int bottom, const RowExtents* rowExtents)
    {
        static_cast<Recorder*>(context)->Add(top, bottom, rowExtents);
    }

    void Returned() { returned_ = true; }
    // Tells `preparer` of each range handed over, as it is.
    void AfterPreparing(Preparer* preparer) { preparer_ = preparer; }
    const std::vector<Handover>& Handovers() const { return handovers_; }
    const SurfaceLockInfo& Lock() const { return lock_; }

private:
    void Add(int top, int bottom, const RowExtents* rowExtents)
    {
        if (preparer_)
            preparer_->Drawn(top, bottom);
        Handover h;
        h.top = top;
        h.bottom = bottom;
        h.thread = std::this_thread::get_id();
        h.afterReturn = returned_;
        h.extentsGiven = rowExtents;
        const size_t rowBytes = size_t(-lock_.pitch);
        // Copied only within the surface: a range outside it is reported by the checks, not read.
        for (int y = std::max(top, 0); y < std::min(bottom, lock_.height); ++y) {
            const uint8_t* row = lock_.topRow + ptrdiff_t(y) * lock_.pitch;
            h.rows.insert(h.rows.end(), row, row + rowBytes);
            if (rowExtents)
                h.extents.push_back(rowExtents[y]);
        }
        std::lock_guard<std::mutex> hold(mutex_);
        handovers_.push_back(std::move(h));
    }

    SurfaceLockInfo lock_{};
    std::mutex mutex_;
    std::vector<Handover> handovers_;
    bool returned_ = false; // written only while no render runs
    Preparer* preparer_ = nullptr;
};

// Every row of the surface filled with the marker, as a caller clearing before the render would.
void FillWithMarker(Surface* surface)
{
    SurfaceLockInfo lock{};
    ASSERT_EQ(zeqlibLockSurface(surface, &lock), 1);
    for (int y = 0; y < lock.height; ++y)
        std::memset(lock.topRow + ptrdiff_t(y) * lock.pitch, Preparer::kMarker, size_t(-lock.pitch));
    zeqlibUnlockSurface(surface);
}

std::vector<uint8_t> SurfaceBytes(Surface* surface)
{
    SurfaceLockInfo lock{};
    std::vector<uint8_t> bytes;
    if (zeqlibLockSurface(surface, &lock) != 1)
        return bytes;
    for (int y = 0; y < lock.height; ++y) {
        const uint8_t* row = lock.topRow + ptrdiff_t(y) * lock.pitch;
        bytes.insert(bytes.end(), row, row + size_t(-lock.pitch));
    }
    zeqlibUnlockSurface(surface);
    return bytes;
}

// How often each row of the surface was handed over; -1 at index height when a range left the
// surface or was empty or reversed.
std::vector<int> RowCounts(const Recorder& r)
{
    const int height = r.Lock().height;
    std::vector<int> counts(size_t(height) + 1, 0);
    for (const Handover& h : r.Handovers()) {
        if (h.top < 0 || h.bottom > height || h.top >= h.bottom) {
            counts[size_t(height)] = -1;
            continue;
        }
        for (int y = h.top; y < h.bottom; ++y)
            ++counts[size_t(y)];
    }
    return counts;
}

// Every range passed before the render returned, with the extents the render was given, holding
// then what the surface and the extents hold now.
void ExpectFinalRows(const Recorder& r, const RowExtents* extents, const std::string& what)
{
    const SurfaceLockInfo& lock = r.Lock();
    const size_t rowBytes = size_t(-lock.pitch);
    for (const Handover& h : r.Handovers()) {
        const std::string range = what + ", rows " + std::to_string(h.top) + ".." + std::to_string(h.bottom);
        EXPECT_FALSE(h.afterReturn) << range;
        EXPECT_EQ(h.extentsGiven, extents) << range;
        if (h.top < 0 || h.bottom > lock.height)
            continue;
        int differ = 0, extentsDiffer = 0;
        for (int y = h.top; y < h.bottom; ++y) {
            const uint8_t* now = lock.topRow + ptrdiff_t(y) * lock.pitch;
            differ += std::memcmp(now, h.rows.data() + size_t(y - h.top) * rowBytes, rowBytes) != 0;
            if (extents) {
                const RowExtents& then = h.extents[size_t(y - h.top)];
                extentsDiffer += then.left != extents[y].left || then.right != extents[y].right;
            }
        }
        EXPECT_EQ(differ, 0) << range << ": rows changed after they were handed over";
        EXPECT_EQ(extentsDiffer, 0) << range << ": extents changed after they were handed over";
    }
}

class RowsDrawn : public ::testing::Test {
protected:
    void SetUp() override { gdi::SetScreen(gdi::ScreenSettings{}); }
    void TearDown() override
    {
        faults::DisarmAll();
        memory_status::OverrideTotalPhysical(0);
        gdi::SetScreen(gdi::ScreenSettings{});
    }
};

const ShadeParams kShade{0.3, -0.5, 0.8, 0.7, 1.6};

// The tile size of WriteGlobe's globes at a tile step of 16.
const uint64_t kTileBytes = uint64_t(zeq::TilePitch(17)) * 17;

struct Case {
    const char* what;
    int threads;
    int width, height;
    int surfaceType;
    GlobeView view;
    int density;         // the globe's mesh density: 8 gives 4096 faces, enough to share out
    bool warm;           // the same frame drawn first without the callback: every tile resident
    uint64_t limitTiles; // a memory limit of this many tiles (0: none): the frame comes in batches
    bool drawsNothing;   // the view shows no face
    int ranges;          // with 8 threads: 1 all rows at the end, 2 several (in band), 0 either
};

// Renders the case's frame through the exported calls with a recorder on the surface and checks
// the handovers: each row once, every range final.
void RunCase(const TempDir& dir, const Case& c)
{
    ThreadCount threads(c.threads);
    const std::string label = std::string(c.what) + " at " + std::to_string(c.threads) + " threads";
    const std::string path = zeq_test::WriteGlobe(dir, "globe.zeq", 8, 4, 16, c.density);
    GlobeModel* model = zeqlibCreate(path.c_str());
    ASSERT_NE(model, nullptr) << label;
    if (c.limitTiles) {
        memory_status::OverrideTotalPhysical(SIZE_T(c.limitTiles * kTileBytes * 20));
        zeqlibSetMemoryUsage(model, 5);
    }
    zeqlibInitShade(&kShade);
    zeqlibCalcShadows(model, &kShade);
    ViewTransform view{};
    double nearValue = zeq_test::MakeView(&view, c.width, c.height, c.view);
    if (c.drawsNothing) {
        // Every vertex behind the viewer.
        const double away[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5};
        view = zeq_test::MatrixView(away);
        nearValue = -0.01;
    }
    Surface* surface = zeqlibCreateSurface(c.width, c.height, c.surfaceType, nullptr);
    ASSERT_NE(surface, nullptr) << label;
    ASSERT_EQ(zeqlibClearSurface(surface), 1);
    std::vector<RowExtents> extents(size_t(c.height), RowExtents{100000, -100000});
    const ShadeParams* shade = c.view.shaded ? &kShade : nullptr;
    if (c.warm) {
        ASSERT_EQ(zeqlibRenderModel2(model, surface, shade, &view, c.view.perspective, nearValue, extents.data()), 1);
    }
    std::fill(extents.begin(), extents.end(), RowExtents{100000, -100000});
    ASSERT_EQ(zeqlibClearSurface(surface), 1);

    Recorder recorder(surface);
    Preparer preparer(recorder.Lock());
    recorder.AfterPreparing(&preparer);
    ASSERT_EQ(zeqlibSetRowsDrawnCallback(surface, Recorder::Callback, &recorder), 1);
    ASSERT_EQ(zeqlibSetRowsToDrawCallback(surface, Preparer::Callback, &preparer), 1);
    ASSERT_EQ(zeqlibRenderModel2(model, surface, shade, &view, c.view.perspective, nearValue, extents.data()), 1)
        << label;
    recorder.Returned();
    preparer.Returned();

    // Each row passed to draw once, before the return and before it was handed over as drawn, and
    // before anything was drawn there: the frame is the one drawn over a surface cleared to the
    // marker before the render.
    const std::vector<int>& prepared = preparer.Counts();
    EXPECT_EQ(preparer.Outside(), 0) << label << ": a range to draw was empty or left the surface";
    EXPECT_EQ(std::count(prepared.begin(), prepared.end(), 1), c.height) << label << ": rows to draw not once";
    EXPECT_EQ(preparer.AfterReturn(), 0) << label;
    EXPECT_EQ(preparer.DrawnBeforePrepared(), 0) << label;
    const std::vector<uint8_t> drawn = SurfaceBytes(surface);
    const std::vector<RowExtents> drawnExtents = extents;
    ASSERT_EQ(zeqlibSetRowsToDrawCallback(surface, nullptr, nullptr), 1);
    ASSERT_EQ(zeqlibSetRowsDrawnCallback(surface, nullptr, nullptr), 1);
    FillWithMarker(surface);
    std::fill(extents.begin(), extents.end(), RowExtents{100000, -100000});
    ASSERT_EQ(zeqlibRenderModel2(model, surface, shade, &view, c.view.perspective, nearValue, extents.data()), 1);
    EXPECT_TRUE(drawn == SurfaceBytes(surface)) << label << ": the rows to draw were written before they were passed";
    EXPECT_TRUE(std::equal(extents.begin(), extents.end(), drawnExtents.begin(), [](RowExtents a, RowExtents b) {
        return a.left == b.left && a.right == b.right;
    })) << label;
    extents = drawnExtents;

    const std::vector<int> counts = RowCounts(recorder);
    EXPECT_EQ(counts.back(), 0) << label << ": a range was empty or left the surface";
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        wrong += counts[size_t(y)] != 1;
    EXPECT_EQ(wrong, 0) << label << ": rows not handed over exactly once";
    ExpectFinalRows(recorder, extents.data(), label);
    const size_t handovers = recorder.Handovers().size();
    if (c.threads == 1 || c.ranges == 1) {
        EXPECT_EQ(handovers, 1u) << label << ": the whole surface at the end";
    } else if (c.ranges == 2) {
        EXPECT_GT(handovers, 1u) << label << ": bands handed over as drawn";
    }
    int drawnRows = 0;
    for (const RowExtents& e : extents)
        drawnRows += e.right > e.left;
    if (c.drawsNothing)
        EXPECT_EQ(drawnRows, 0) << label;
    else
        EXPECT_GT(drawnRows, c.height / 3) << label;
    zeqlibDestroySurface(surface);
    zeqlibDestroy(model);
    memory_status::OverrideTotalPhysical(0);
}

TEST_F(RowsDrawn, EveryRowIsHandedOverOnceAndFinal)
{
    const GlobeView standard{20, 10, 4.5, true, true};
    const GlobeView close{-35, 140, 1.25, false, false};
    const Case cases[] = {
        {"cold frame", 0, 160, 120, ZEQ_SURFACE_565, standard, 8, false, 0, false, 2},
        {"warm frame", 0, 160, 120, ZEQ_SURFACE_565, standard, 8, true, 0, false, 2},
        {"warm close-up, 32 bits", 0, 97, 131, ZEQ_SURFACE_32, close, 8, true, 0, false, 2},
        {"small model", 0, 64, 48, ZEQ_SURFACE_555, standard, 2, false, 0, false, 0},
        {"batches of one tile", 0, 160, 120, ZEQ_SURFACE_565, standard, 4, false, 1, false, 0},
        {"batches of six tiles", 0, 160, 120, ZEQ_SURFACE_565, close, 4, true, 6, false, 0},
        {"batches under 64 rows", 0, 40, 12, ZEQ_SURFACE_565, standard, 8, false, 1, false, 0},
        {"nothing in view", 0, 160, 120, ZEQ_SURFACE_565, standard, 8, false, 0, true, 1},
    };
    TempDir dir;
    for (int threads : {1, 8}) {
        for (Case c : cases) {
            c.threads = threads;
            RunCase(dir, c);
        }
    }
}

// With eight threads and a frame worth sharing, bands come from the helper threads that drew them
// while the render runs, to draw and drawn. The calling thread, handed a band, waits for a
// helper's: the helpers then take the bands left, however late they come up.
TEST_F(RowsDrawn, BandsComeFromTheHelpersThatDrewThem)
{
    ThreadCount count(8);
    TempDir dir;
    const std::string path = zeq_test::WriteGlobe(dir, "globe.zeq", 8, 4, 16, 8);
    GlobeModel* model = zeqlibCreate(path.c_str());
    ASSERT_NE(model, nullptr);
    Surface* surface = zeqlibCreateSurface(320, 240, ZEQ_SURFACE_565, nullptr);
    ASSERT_NE(surface, nullptr);
    struct Watch {
        Recorder* recorder;
        std::thread::id caller;
        std::atomic<int> helperRanges{0};
        std::atomic<int> helperRangesToDraw{0};
    };
    const auto toDraw = [](void* context, int, int) {
        Watch& w = *static_cast<Watch*>(context);
        if (std::this_thread::get_id() != w.caller)
            w.helperRangesToDraw++;
    };
    const auto callback = [](void* context, int top, int bottom, const RowExtents* extents) {
        Watch& w = *static_cast<Watch*>(context);
        Recorder::Callback(w.recorder, top, bottom, extents);
        if (std::this_thread::get_id() != w.caller) {
            w.helperRanges++;
            return;
        }
        // A bound for a broken pool, not a measure: the helpers come up within microseconds.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (w.helperRanges.load() == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    };
    for (double longitude : {10.0, 10.0, 25.0}) {
        const std::string label = "longitude " + std::to_string(longitude);
        ASSERT_EQ(zeqlibClearSurface(surface), 1);
        Recorder recorder(surface);
        Watch watch{&recorder, std::this_thread::get_id()};
        ASSERT_EQ(zeqlibSetRowsDrawnCallback(surface, callback, &watch), 1);
        ASSERT_EQ(zeqlibSetRowsToDrawCallback(surface, toDraw, &watch), 1);
        ViewTransform view{};
        const double nearValue = zeq_test::MakeView(&view, 320, 240, GlobeView{20, longitude, 4.5, true, false});
        std::vector<RowExtents> extents(240, RowExtents{100000, -100000});
        ASSERT_EQ(zeqlibRenderModel2(model, surface, nullptr, &view, 1, nearValue, extents.data()), 1) << label;
        recorder.Returned();
        EXPECT_GT(watch.helperRanges.load(), 0) << label;
        EXPECT_GT(watch.helperRangesToDraw.load(), 0) << label;
        const std::vector<int> counts = RowCounts(recorder);
        EXPECT_EQ(std::count(counts.begin(), counts.end() - 1, 1), 240) << label;
        ExpectFinalRows(recorder, extents.data(), label);
    }
    zeqlibDestroySurface(surface);
    zeqlibDestroy(model);
}

// A render that fails hands over no row twice, and only rows of the surface; it passes every row
// to draw once all the same (a caller clearing there finds its surface cleared).
TEST_F(RowsDrawn, AFailedRenderHandsOverNoRowTwice)
{
    TempDir dir;
    const std::string path = zeq_test::WriteGlobe(dir, "globe.zeq", 8, 4, 16, 8);
    for (int threads : {1, 8}) {
        ThreadCount count(threads);
        int failed = 0;
        for (int skip = 0; skip < 6; ++skip) {
            GlobeModel* model = zeqlibCreate(path.c_str());
            ASSERT_NE(model, nullptr);
            Surface* surface = zeqlibCreateSurface(96, 64, ZEQ_SURFACE_565, nullptr);
            ASSERT_NE(surface, nullptr);
            ViewTransform view{};
            const double nearValue = zeq_test::MakeView(&view, 96, 64, GlobeView{20, 10, 4.5, true, false});
            std::vector<RowExtents> extents(64, RowExtents{100000, -100000});
            Recorder recorder(surface);
            Preparer preparer(recorder.Lock());
            recorder.AfterPreparing(&preparer);
            zeqlibSetRowsDrawnCallback(surface, Recorder::Callback, &recorder);
            zeqlibSetRowsToDrawCallback(surface, Preparer::Callback, &preparer);
            faults::Arm("HeapAlloc", skip);
            const int result = zeqlibRenderModel2(model, surface, nullptr, &view, 1, nearValue, extents.data());
            faults::DisarmAll();
            recorder.Returned();
            preparer.Returned();
            const std::string label = std::to_string(threads) + " threads, allocation " + std::to_string(skip) +
                                      " failing, result " + std::to_string(result);
            const std::vector<int> counts = RowCounts(recorder);
            EXPECT_EQ(counts.back(), 0) << label;
            int twice = 0, missed = 0;
            for (int y = 0; y < 64; ++y) {
                twice += counts[size_t(y)] > 1;
                missed += counts[size_t(y)] == 0;
            }
            EXPECT_EQ(twice, 0) << label;
            if (result) {
                EXPECT_EQ(missed, 0) << label;
            }
            failed += result == 0;
            ExpectFinalRows(recorder, extents.data(), label);
            const std::vector<int>& prepared = preparer.Counts();
            EXPECT_EQ(std::count(prepared.begin(), prepared.end(), 1), 64) << label << ": rows to draw";
            EXPECT_EQ(preparer.Outside(), 0) << label;
            EXPECT_EQ(preparer.AfterReturn(), 0) << label;
            EXPECT_EQ(preparer.DrawnBeforePrepared(), 0) << label;
            zeqlibDestroySurface(surface);
            zeqlibDestroy(model);
        }
        EXPECT_GT(failed, 0) << threads << " threads: no allocation failure reached the render";
    }
}

// The callback belongs to its surface: set on one, it is not called for another; cleared or
// replaced, the old one is not called again; bad handles are refused.
TEST_F(RowsDrawn, TheCallbackIsTheSurfacesAndCanBeClearedOrReplaced)
{
    TempDir dir;
    GlobeModel* model = zeq_test::LoadBytes(dir, globe_writer::Serialize(globe_writer::Octahedron()));
    ASSERT_NE(model, nullptr);
    const double m[12] = {0.7, 0.3, 0, 0, -0.2, 0.4, 0.6, 0, 0.2, -0.3, 0.4, -0.5};
    const ViewTransform view = zeq_test::MatrixView(m);
    Surface* first = zeqlibCreateSurface(37, 23, ZEQ_SURFACE_565, nullptr);
    Surface* second = zeqlibCreateSurface(37, 23, ZEQ_SURFACE_565, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Recorder a(first), b(first);
    ASSERT_EQ(zeqlibSetRowsDrawnCallback(first, Recorder::Callback, &a), 1);

    ASSERT_EQ(zeqlibRenderModel2(model, second, nullptr, &view, 0, -0.01, nullptr), 1);
    EXPECT_EQ(a.Handovers().size(), 0u) << "another surface's render";
    ASSERT_EQ(zeqlibRenderModel(model, first, nullptr, &view, 0, -0.01), 1);
    ASSERT_FALSE(a.Handovers().empty()) << "zeqlibRenderModel draws through zeqlibRenderModel2";
    EXPECT_EQ(a.Handovers()[0].extentsGiven, nullptr);
    const size_t once = a.Handovers().size();

    ASSERT_EQ(zeqlibSetRowsDrawnCallback(first, Recorder::Callback, &b), 1);
    ASSERT_EQ(zeqlibRenderModel2(model, first, nullptr, &view, 0, -0.01, nullptr), 1);
    EXPECT_EQ(a.Handovers().size(), once) << "replaced";
    EXPECT_FALSE(b.Handovers().empty());
    const size_t replaced = b.Handovers().size();

    ASSERT_EQ(zeqlibSetRowsDrawnCallback(first, nullptr, &b), 1);
    ASSERT_EQ(zeqlibRenderModel2(model, first, nullptr, &view, 0, -0.01, nullptr), 1);
    EXPECT_EQ(a.Handovers().size(), once) << "cleared";
    EXPECT_EQ(b.Handovers().size(), replaced) << "cleared";

    // The rows-to-draw callback likewise: not called for another surface, nor once cleared.
    SurfaceLockInfo lock{};
    ASSERT_EQ(zeqlibLockSurface(first, &lock), 1);
    Preparer preparer(lock);
    ASSERT_EQ(zeqlibSetRowsToDrawCallback(first, Preparer::Callback, &preparer), 1);
    ASSERT_EQ(zeqlibRenderModel2(model, second, nullptr, &view, 0, -0.01, nullptr), 1);
    EXPECT_EQ(std::count(preparer.Counts().begin(), preparer.Counts().end(), 0), 23) << "another surface's render";
    ASSERT_EQ(zeqlibRenderModel2(model, first, nullptr, &view, 0, -0.01, nullptr), 1);
    EXPECT_EQ(std::count(preparer.Counts().begin(), preparer.Counts().end(), 1), 23);
    ASSERT_EQ(zeqlibSetRowsToDrawCallback(first, nullptr, &preparer), 1);
    ASSERT_EQ(zeqlibRenderModel2(model, first, nullptr, &view, 0, -0.01, nullptr), 1);
    EXPECT_EQ(std::count(preparer.Counts().begin(), preparer.Counts().end(), 1), 23) << "cleared";

    // Bad handles: null, made up, destroyed. A render on a destroyed surface calls nothing.
    ASSERT_EQ(zeqlibSetRowsDrawnCallback(first, Recorder::Callback, &a), 1);
    ASSERT_EQ(zeqlibDestroySurface(first), 1);
    EXPECT_EQ(zeqlibRenderModel2(model, first, nullptr, &view, 0, -0.01, nullptr), 0);
    EXPECT_EQ(a.Handovers().size(), once) << "destroyed surface";
    int madeUp = 0;
    for (Surface* bad : {static_cast<Surface*>(nullptr), reinterpret_cast<Surface*>(&madeUp), first})
        EXPECT_EQ(zeqlibSetRowsDrawnCallback(bad, Recorder::Callback, &a), 0);
    EXPECT_EQ(zeqlibSetRowsDrawnCallback(nullptr, nullptr, nullptr), 0);
    for (Surface* bad : {static_cast<Surface*>(nullptr), reinterpret_cast<Surface*>(&madeUp), first})
        EXPECT_EQ(zeqlibSetRowsToDrawCallback(bad, Preparer::Callback, &madeUp), 0);
    zeqlibDestroySurface(second);
    zeqlibDestroy(model);
}

} // namespace
