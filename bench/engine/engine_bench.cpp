// The engine's own figures: steady-state frames, a cold rotation, tile decoding, model loading,
// the overlays, and the floors (clearing a surface, copying a frame). The peer program draws and
// decodes the same things; bench/run puts both side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "bench_scene.h"
#include "model.h"
#include "tile_decoder.h"

namespace {

using bench_scene::View;

// Pairs a loaded model with the file it came from; `model` stays null until `ModelFor` first loads
// that density.
struct LoadedModel {
    std::string path;
    GlobeModel* model = nullptr;
};

// Models stay loaded (and their tiles resident) across the cases that draw them.
GlobeModel* ModelFor(int density)
{
    // Keyed by mesh density and never destroyed, so a model and its decoded tiles carry over from
    // one frame case to the next. `operator[]` makes an empty entry on first use, and that entry
    // is what triggers writing the file and loading it.
    static std::map<int, LoadedModel> models;
    LoadedModel& m = models[density];
    if (!m.model) {
        m.path = bench_scene::ScratchFile("zeq-bench-" + std::to_string(density) + ".zeq");
        globe_writer::WriteFile(m.path, globe_writer::Serialize(bench_scene::MakeGlobe(density)));
        m.model = zeqlibCreate(m.path.c_str());
        // A file that fails to load ends the whole program rather than one case, since every later
        // case of that density would fail the same way.
        if (!m.model) {
            std::fprintf(stderr, "bench: cannot load %s\n", m.path.c_str());
            std::exit(1);
        }
    }
    return m.model;
}

Surface* SurfaceFor(int width, int height)
{
    // One surface per frame size, never destroyed. Frame, ColdRotation, Grid, Arc, Clear and Copy
    // all share it, so a surface can still hold whatever the previous benchmark left in it.
    static std::map<std::pair<int, int>, Surface*> surfaces;
    Surface*& s = surfaces[{width, height}];
    if (!s)
        s = zeqlibCreateSurface(width, height, ZEQ_SURFACE_565, nullptr);
    return s;
}

// Counts the pixels of a 16-bit 565 surface that are not zero, so black counts as empty. Rows are
// stepped by `pitch` in bytes rather than by width, because a row may be padded. The surface is
// locked only while it is read.
int64_t FilledPixels(Surface* s)
{
    SurfaceLockInfo lock;
    zeqlibLockSurface(s, &lock);
    int64_t n = 0;
    for (int y = 0; y < lock.height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(lock.topRow + ptrdiff_t(y) * lock.pitch);
        for (int x = 0; x < lock.width; ++x)
            n += row[x] != 0;
    }
    zeqlibUnlockSurface(s);
    return n;
}

// Shade parameters and the view are set once, outside the timed loop. Each timed draw clears,
// computes shadows only when shaded, then renders, passing the sun only in the shaded case.
void Frame(benchmark::State& state, bench_scene::FrameSize size, int density, bool perspective, bool shaded, View kind)
{
    GlobeModel* model = ModelFor(density);
    Surface* surface = SurfaceFor(size.width, size.height);
    ViewTransform view;
    const double nearClip = bench_scene::MakeView(&view, size.width, size.height, perspective, kind);
    const ShadeParams sun = bench_scene::Sun();
    zeqlibInitShade(&sun);
    auto draw = [&] {
        zeqlibClearSurface(surface);
        if (shaded)
            zeqlibCalcShadows(model, &sun);
        zeqlibRenderModel2(model, surface, shaded ? &sun : nullptr, &view, perspective, nearClip, nullptr);
    };
    // This first draw decodes the visible tiles, so the timed frames measure the steady state.
    // `filled` comes from this frame.
    draw(); // tiles resident: steady state
    const int64_t filled = FilledPixels(surface);
    for (auto _ : state)
        draw();
    state.counters["filled"] = double(filled);
    state.counters["faces"] = bench_scene::FacesFor(density);
}

// A tile counts as resident when its texel pointer is set. ColdRotation takes the count before and
// after a frame, and the difference is the number of tiles that frame decoded.
int ResidentTiles(const GlobeModel* handle)
{
    const GlobeModel* m = zeq::ModelOf(handle);
    int n = 0;
    for (int32_t i = 0; i < m->tileCount; ++i)
        n += m->tiles[i].texels != nullptr;
    return n;
}

// 360 one-degree steps about the polar axis from an empty tile cache, then a second turn over the
// same views with every tile resident. The worst frame of the first turn is set against the frame
// of the same view in the second turn; so are the first frame (the one that decodes every visible
// tile) and the frame at the 99th percentile of the first turn, which a stall of a shared machine
// on one frame does not move.
void ColdRotation(benchmark::State& state)
{
    // The rotation globe has its own file, rewritten every time this benchmark runs.
    const std::string path = bench_scene::ScratchFile("zeq-bench-rotation.zeq");
    globe_writer::WriteFile(path, globe_writer::Serialize(bench_scene::MakeRotationGlobe()));
    Surface* surface = SurfaceFor(1024, 768);
    double first = 0, second = 0, worst = 0, worstWarm = 0, mostTiles = 0, tiles = 0;
    double firstFrame = 0, percentile = 0;
    for (auto _ : state) {
        // A fresh model each iteration starts with no tiles resident, which is what makes the
        // first turn cold.
        GlobeModel* model = zeqlibCreate(path.c_str());
        std::vector<double> firstTurn(360), secondTurn(360);
        for (int turn = 0; turn < 2; ++turn) {
            for (int step = 0; step < 360; ++step) {
                ViewTransform view;
                // `step * M_PI / 180` turns the globe one degree per step, so the two turns cover
                // the same 360 views.
                const double nearClip = bench_scene::MakeView(&view, 1024, 768, true, View::Default, step * M_PI / 180);
                const int before = ResidentTiles(model);
                const auto t0 = std::chrono::steady_clock::now();
                zeqlibClearSurface(surface);
                zeqlibRenderModel2(model, surface, nullptr, &view, 1, nearClip, nullptr);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                (turn == 0 ? first : second) += ms;
                if (turn == 0) {
                    firstTurn[size_t(step)] = ms;
                    const int decoded = ResidentTiles(model) - before;
                    mostTiles = std::max(mostTiles, double(decoded));
                    tiles += decoded;
                } else {
                    secondTurn[size_t(step)] = ms;
                    // The worst cold frame is kept across all iterations, together with the warm
                    // time of that same view in the second turn.
                    if (firstTurn[size_t(step)] > worst) {
                        worst = firstTurn[size_t(step)];
                        worstWarm = ms;
                    }
                }
            }
        }
        std::vector<int> steps(360);
        for (int step = 0; step < 360; ++step)
            steps[size_t(step)] = step;
        // Sorting the steps by their first-turn time puts the slowest at index 359. Index 356 is
        // therefore the fourth worst, which a stall on one to three frames cannot reach.
        std::sort(steps.begin(), steps.end(), [&](int a, int b) { return firstTurn[size_t(a)] < firstTurn[size_t(b)]; });
        const size_t at = steps[356]; // the fourth worst of 360
        // Both ratios compare cold and warm times of the same view and keep the largest value over
        // iterations. `firstTurn[0]` is the frame that decoded every tile in view.
        percentile = std::max(percentile, firstTurn[at] / secondTurn[at]);
        firstFrame = std::max(firstFrame, firstTurn[0] / secondTurn[0]);
        zeqlibDestroy(model);
    }
    // The registration runs one iteration, so `runs` is 1 there. The per-turn totals and tile
    // counts are still divided by it to give per-run means.
    const double runs = double(state.iterations());
    state.counters["first_turn_ms"] = first / runs;
    state.counters["second_turn_ms"] = second / runs;
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_view_warm_ms"] = worstWarm;
    state.counters["worst_over_warm"] = worstWarm > 0 ? worst / worstWarm : 0;
    state.counters["first_over_warm"] = firstFrame;
    state.counters["p99_over_warm"] = percentile;
    state.counters["tiles_per_frame_max"] = mostTiles;
    // Mean decoded tiles per frame over the first turns: for example, 720 tiles in one run is 720
    // / 1 / 360 = 2.
    state.counters["tiles_per_frame_mean"] = tiles / runs / 360;
}

// Warm decoding: the shared decompressor stays acquired, as during a frame that decodes tiles.
void Decode(benchmark::State& state, int size, bool subsampled, unsigned flags)
{
    const std::vector<uint8_t> jpeg = bench_scene::EncodeTile(size, subsampled);
    // Row pitch in 16-bit texels: 16 bits per texel, rounded up to a multiple of 32 bits. For size
    // 33: 528 bits → 544 bits → 68 bytes → 34 texels, one more than the width.
    const int pitch = (((16 * size + 31) & ~31) / 8) / 2;
    std::vector<uint16_t> texels(size_t(pitch) * size_t(size));
    // The decoder is acquired once for the whole loop, so the timing leaves out acquiring it.
    if (zeq::AcquireTileDecoder() != 0) {
        state.SkipWithError("no decompressor");
        return;
    }
    bool ok = true;
    for (auto _ : state) {
        if (zeq::DecodeTile(jpeg.data(), jpeg.size(), texels.data(), pitch, flags, size, size) != 0) {
            state.SkipWithError("decode failed");
            ok = false;
            break;
        }
    }
    if (ok)
        zeq::ReleaseTileDecoder();
    state.counters["pixels"] = double(size) * size;
}

void Load(benchmark::State& state)
{
    // Goes through ModelFor only to get the density-64 file written. The path must match the name
    // ModelFor builds, "zeq-bench-64.zeq".
    ModelFor(64); // writes the file
    const std::string path = bench_scene::ScratchFile("zeq-bench-64.zeq");
    for (auto _ : state) {
        GlobeModel* m = zeqlibCreate(path.c_str());
        // Keeps the create call from being dropped, since the handle is otherwise only destroyed.
        benchmark::DoNotOptimize(m);
        zeqlibDestroy(m);
    }
}

void Grid(benchmark::State& state, bool withModel)
{
    // Without a model the grid is drawn on the bare sphere; with one it uses the density-16 mesh,
    // 2·8·4·16·16 = 16384 faces, as the registered name says.
    GlobeModel* model = withModel ? ModelFor(16) : nullptr;
    Surface* surface = SurfaceFor(1024, 768);
    ViewTransform view;
    const double nearClip = bench_scene::MakeView(&view, 1024, 768, true, View::Default);
    for (auto _ : state)
        zeqlibDrawGrid(surface, model, 5, 6, RGB(200, 200, 200), RGB(255, 255, 0), &view, 1, nearClip);
}

void Arc(benchmark::State& state)
{
    Surface* surface = SurfaceFor(1024, 768);
    ViewTransform view;
    const double nearClip = bench_scene::MakeView(&view, 1024, 768, true, View::Default);
    for (auto _ : state)
        zeqlibDrawArc(surface, 1, -0.5, 0.2, 1.2, 0.7, &view, 1, nearClip);
}

void Clear(benchmark::State& state, bench_scene::FrameSize size)
{
    Surface* surface = SurfaceFor(size.width, size.height);
    for (auto _ : state)
        zeqlibClearSurface(surface);
}

// A frame copied to a window-sized bitmap of the same format through the device contexts.
void Copy(benchmark::State& state, bench_scene::FrameSize size)
{
    // The source is the cached surface for this size. The target is made and destroyed within this
    // case, and both device contexts are taken outside the loop so that only BitBlt is timed.
    Surface* surface = SurfaceFor(size.width, size.height);
    Surface* target = zeqlibCreateSurface(size.width, size.height, ZEQ_SURFACE_565, nullptr);
    HDC src = zeqlibGetDC(surface);
    HDC dst = zeqlibGetDC(target);
    for (auto _ : state)
        BitBlt(dst, 0, 0, size.width, size.height, src, 0, 0, SRCCOPY);
    zeqlibReleaseDC(surface);
    zeqlibReleaseDC(target);
    zeqlibDestroySurface(target);
}

void RegisterAll()
{
    // 96 cases up to 1920x1080 plus 4 at 3840x2160, each named from its parameters.
    for (const bench_scene::FrameCase& c : bench_scene::FrameCases()) {
        auto* b = benchmark::RegisterBenchmark(
            bench_scene::FrameName(c.size, c.density, c.perspective, c.shaded, c.view).c_str(), Frame, c.size,
            c.density, c.perspective, c.shaded, c.view);
        // Iterations are counted by wall time: with worker threads, the calling thread's CPU time
        // is a fraction of a frame's.
        b->Unit(benchmark::kMillisecond)->MinTime(c.density >= 64 || c.size.width > 1024 ? 0.15 : 0.1)->UseRealTime();
    }
    // One iteration is already 720 frames over two turns, and every iteration reloads the model.
    benchmark::RegisterBenchmark("rotation/1024x768/65536/cold", ColdRotation)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    // Four tile sizes, two samplings and four flag values give 32 decode cases.
    for (int size : bench_scene::TileSizes())
        for (bool sub : {false, true})
            for (unsigned flags : {0u, 1u, 4u, 5u})
                benchmark::RegisterBenchmark(bench_scene::DecodeName(size, sub, flags).c_str(), Decode, size, sub,
                                             flags)
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.1);
    benchmark::RegisterBenchmark("load/262144", Load)->Unit(benchmark::kMillisecond)->MinTime(0.2);
    benchmark::RegisterBenchmark("overlay/grid/sphere", Grid, false)->Unit(benchmark::kMillisecond)->MinTime(0.1);
    benchmark::RegisterBenchmark("overlay/grid/terrain16384", Grid, true)->Unit(benchmark::kMillisecond)->MinTime(0.1);
    benchmark::RegisterBenchmark("overlay/arc", Arc)->Unit(benchmark::kMicrosecond)->MinTime(0.1);
    // The floors run at the same three sizes as the frames so that each frame can be set against
    // them.
    for (const auto& size : bench_scene::FrameSizes()) {
        const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
        benchmark::RegisterBenchmark(("floor/clear/" + tag).c_str(), Clear, size)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.1);
        benchmark::RegisterBenchmark(("floor/copy/" + tag).c_str(), Copy, size)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Registration comes before flag parsing and the run, so a benchmark filter given on the
    // command line selects among these cases.
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
