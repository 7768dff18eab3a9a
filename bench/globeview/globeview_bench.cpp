// The globe view against the globe library's bare calls, on the sample atlas given in
// GLOBEVIEW_BENCH_ATLAS (a data folder made by make-sample-atlas), at three screen sizes:
// - load: a request for globe 1 on a fresh view until its first frame is in the window, against
//   the bare model load, surface creation and first render of the same model and camera;
// - turn: one frame while the globe turns (no labels or grid) until it is on the screen, against
//   the bare clear and render of the same view block;
// - still: one still frame with labels and grid, against the same bare render plus the library's
//   bare grid and label calls with the view's volumes;
// - stages: a turning frame taken apart in the order the view runs it (the view's own clear, the
//   shaded render with row extents, the view's overlays and copy), each stage's time per frame a
//   counter: animation step, clear, engine render, overlays (scale bar, cross), copy to the
//   window's bitmap, composition of the screen, presentation (the display's own event pass), and
//   the processor time of all threads per frame;
// - stages/load: a request for globe 1 taken apart the same way: the project file, the project's
//   other files, the level's files, the first frame, the copy and the presentation;
// - idle/turn: the processor time of all threads in the 30 ms after a turn stops.
// GLOBEVIEW_BENCH_DISPLAY=offscreen runs everything on Qt's offscreen display instead of the
// in-memory screen, so that a frame there can be set against the same frame headless.
#include "globeview/c3d_view.h"
#include "globeview/frame_geometry.h"
#include "globeview/globe_view_context.h"
#include "globeview/globe_view_host.h"
#include "globeview/matrix4.h"
#include "platform/mfc.h"
#include "platform/user_backend.h"
#include "platform/user_headless.h"
#include "platform/user_qt.h"

#include "../stage_laps.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

std::string AtlasFolder()
{
    const char* folder = std::getenv("GLOBEVIEW_BENCH_ATLAS");
    return folder ? folder : "";
}

bool OnQt()
{
    const char* display = std::getenv("GLOBEVIEW_BENCH_DISPLAY");
    return display && std::strcmp(display, "offscreen") == 0;
}

// Lets the display do what it does between frames: under Qt the paint of what changed.
void PresentFrame()
{
    if (OnQt())
        user::qt::ProcessEvents();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

class FolderHost : public GlobeViewHost {
public:
    std::string ResolvePath(const std::string& name) override { return AtlasFolder() + "/" + name; }
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// A screen of one size with a frame whose only child is a globe view filling it.
class Scene {
public:
    Scene(int width, int height) : width_(width), height_(height)
    {
        if (OnQt()) {
            static int argc = 1;
            static char name[] = "atlas_globeview_bench";
            static char* argv[] = {name, nullptr};
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            user::qt::Start(argc, argv, SIZE{width, height}, 32);
        } else {
            user::headless::Start(width, height);
        }
        SetGlobeViewHost(&host_);
        std::filesystem::create_directories(save_);
        TheGlobeViewContext().plainHostSaveFolder = save_ + "/";
        frame_ = new CFrameWnd;
        frame_->Create(nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height));
    }
    ~Scene()
    {
        if (::IsWindow(frame_->m_hWnd))
            frame_->DestroyWindow();
        mfc::ResetState();
        SetGlobeViewHost(nullptr);
        if (OnQt())
            user::qt::Stop();
        else
            user::headless::Stop();
        std::error_code ec;
        std::filesystem::remove_all(save_, ec);
    }
    C3dView* NewView()
    {
        auto* view = new C3dView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width_, height_), frame_, AFX_IDW_PANE_FIRST);
        PresentFrame();
        return view;
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    FolderHost host_;
    CWinApp app_{nullptr};
    CFrameWnd* frame_ = nullptr;
    std::string save_ = (std::filesystem::temp_directory_path() / "globeview-bench-save").string();
};

const char* kRequest = "GLOBE=1, LAT=20, LON=10, DIST=12000";

void Request(C3dView* view)
{
    std::vector<PGParam> params;
    ReadPGParamText(params, kRequest);
    view->LoadGlobeRequest(params);
}

// A fresh view of the scene showing the request.
C3dView* RequestedView(Scene& scene)
{
    C3dView* view = scene.NewView();
    Request(view);
    return view;
}

// A view turns (`turning`) as while the user drags: no grid and no labels, which the view leaves
// out while the globe moves; else it stands still with both.
void SetTurning(C3dView* view, bool turning)
{
    view->layers.gridOn = !turning;
    view->layers.labelsOn = !turning;
    view->rotating = turning;
}

bool ReadyOrSkip(benchmark::State& state)
{
    if (AtlasFolder().empty() || !std::filesystem::exists(AtlasFolder() + "/defp3D.txt")) {
        state.SkipWithError("GLOBEVIEW_BENCH_ATLAS does not name a sample atlas");
        return false;
    }
    return true;
}

// The model file and camera the view would use, taken from a view that loaded the request.
struct BareSetup {
    std::string modelPath;
    GlobeCamera camera;
    bool shaded = false;
    ShadeParams shade{};
};

BareSetup Setup(Scene& scene)
{
    C3dView* view = RequestedView(scene);
    BareSetup setup{view->currentModelPath, view->camera, view->scene.shadowOn != FALSE, view->scene.shade};
    view->DestroyWindow();
    return setup;
}

void LoadOurs(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    // Warm, as the bare side is after its setup: the process's first load also starts the engine's
    // threads and reads the model's files from disk, which no later request does again.
    (void)Setup(scene);
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        C3dView* view = scene.NewView();
        int before = view->framesRendered;
        state.ResumeTiming();
        Request(view);
        PresentFrame();
        state.PauseTiming();
        frames += view->framesRendered - before;
        view->DestroyWindow();
        state.ResumeTiming();
    }
    // Frames the view drew for one request: more than one is work the user never sees.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

void LoadBare(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    BareSetup setup = Setup(scene);
    int w = scene.width();
    int h = scene.height();
    FrameGeometry g = BuildFrameGeometry(setup.camera, w, h, h, true);
    zeqlibInitShade(&setup.shade);
    for (auto _ : state) {
        GlobeModel* model = zeqlibCreate(setup.modelPath.c_str());
        Surface* surface = zeqlibCreateSurface(w + 2, h + 2, ZEQ_SURFACE_565, nullptr);
        zeqlibClearSurface(surface);
        if (setup.shaded)
            zeqlibCalcShadows(model, &setup.shade);
        zeqlibRenderModel2(model, surface, setup.shaded ? &setup.shade : nullptr, &g.viewBlock, 1, g.nearValue,
                           nullptr);
        state.PauseTiming();
        zeqlibDestroySurface(surface);
        zeqlibDestroy(model);
        state.ResumeTiming();
    }
}

void Frames(benchmark::State& state, bool turning)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = RequestedView(scene);
    SetTurning(view, turning);
    const Vec3 axis{0, 0, 1};
    int before = view->framesRendered;
    for (auto _ : state) {
        if (turning)
            view->camera.RotateAboutAxis(false, axis, 0.002);
        view->RenderAndBlit();
        PresentFrame();
    }
    state.counters["frames"] =
        benchmark::Counter(double(view->framesRendered - before), benchmark::Counter::kAvgIterations);
    view->rotating = FALSE;
    view->DestroyWindow();
}

void TurnOurs(benchmark::State& state) { Frames(state, true); }

void StillOurs(benchmark::State& state) { Frames(state, false); }

// The bare clear and render of the same view, turning as the view does.
void RenderBare(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    BareSetup setup = Setup(scene);
    int w = scene.width();
    int h = scene.height();
    GlobeModel* model = zeqlibCreate(setup.modelPath.c_str());
    Surface* surface = zeqlibCreateSurface(w + 2, h + 2, ZEQ_SURFACE_565, nullptr);
    const Vec3 axis{0, 0, 1};
    state.SetLabel(setup.shaded ? "shaded" : "plain");
    for (auto _ : state) {
        setup.camera.RotateAboutAxis(false, axis, 0.002);
        FrameGeometry g = BuildFrameGeometry(setup.camera, w, h, h, true);
        zeqlibClearSurface(surface);
        if (setup.shaded)
            zeqlibCalcShadows(model, &setup.shade);
        zeqlibRenderModel2(model, surface, setup.shaded ? &setup.shade : nullptr, &g.viewBlock, 1, g.nearValue,
                           nullptr);
    }
    zeqlibDestroySurface(surface);
    zeqlibDestroy(model);
}

// The bare render, then the library's grid and label calls with the view's own volumes and
// settings: the work a still frame with labels and grid asks of the globe library.
void StillBare(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = RequestedView(scene);
    int w = scene.width();
    int h = scene.height();
    Surface* surface = zeqlibCreateSurface(w + 2, h + 2, ZEQ_SURFACE_565, nullptr);
    std::vector<RowExtents> rows(size_t(h) + 2);
    state.SetLabel(view->scene.shadowOn ? "shaded" : "plain");
    for (auto _ : state) {
        FrameGeometry g = BuildFrameGeometry(view->camera, w, h, h, true);
        zeqlibClearSurface(surface);
        for (RowExtents& r : rows)
            r = RowExtents{w + 2, 0};
        // Shaded when the view shades, as its own frame is.
        const bool shaded = view->scene.shadowOn != FALSE;
        if (shaded) {
            view->scene.LightShade(view->camera.light);
            zeqlibCalcShadows(view->scene.model.get(), &view->scene.shade);
        }
        zeqlibRenderModel2(view->scene.model.get(), surface, shaded ? &view->scene.shade : nullptr, &g.viewBlock, 1,
                           g.nearValue, rows.data());
        HDC dc = zeqlibGetDC(surface);
        zeqlibDrawGrid(dc, g.modelView, g.projection, g.viewport, 2 * view->layers.latBelts - 1,
                       view->layers.lonQuadBelts, view->layers.isTropic ? 1 : 0, view->layers.gridColor,
                       view->layers.gridSpecColor, view->layers.gridSpecColor1, view->camera.radius);
        double scale[16];
        double mvr[16];
        Mat4Scale(scale, view->camera.radius);
        Mat4Multiply(mvr, g.modelView, scale);
        SurfaceLockInfo info{};
        zeqlibLockSurface(surface, &info);
        LabelCanvas canvas{info.width, info.height, info.pitch, info.topRow, info.bitsPerPixel, dc};
        zeqlibDrawLabels(&canvas, mvr, g.projection, g.viewport, view->scene.gazetteer.get(),
                         view->userLabels.Volumes().data(), 2, view->scene.fontStyles.get(), view->scene.icons.get(),
                         view->scene.fillings.get(), view->scene.lineStyles.get(), nullptr, 0, 32, rows.data(),
                         view->camera.radius, view->scene.animationList.get());
        zeqlibUnlockSurface(surface);
        zeqlibReleaseDC(surface);
    }
    zeqlibDestroySurface(surface);
    view->DestroyWindow();
}

// A turning frame in the view's order, stage by stage; each counter is milliseconds per frame.
void TurnStages(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = RequestedView(scene);
    SetTurning(view, true);
    const Vec3 axis{0, 0, 1};
    const int w = scene.width();
    const int h = scene.height();
    enum { Animate, Clear, Render, Overlays, Copy, Compose, Present, Count };
    static const char* const names[Count] = {"1_animate", "2_clear",   "3_render", "4_overlays",
                                             "5_copy",    "6_compose", "7_present"};
    StageLaps<Count> laps(names);
    for (auto _ : state) {
        laps.Start();
        view->camera.RotateAboutAxis(false, axis, 0.002);
        laps.Lap(Animate);
        Surface* surface = view->scene.surface.get();
        // A partial clear is left to the render, which clears each band before drawing it.
        const bool clearWhileDrawn = view->ClearFrame(surface, true, true);
        laps.Lap(Clear);
        FrameGeometry g = BuildFrameGeometry(view->camera, w, h, GetSystemMetrics(SM_CYSCREEN), true);
        view->DrawModel(surface, g, w, h, true, true, clearWhileDrawn);
        laps.Lap(Render);
        view->DrawDecorations(surface, w, h, true);
        laps.Lap(Overlays);
        view->Blit();
        laps.Lap(Copy);
        // The headless screen composes what changed when it is read; Qt shows each window's own
        // bitmap and composes nothing.
        if (!OnQt())
            (void)user::headless::ScreenPixel(0, 0);
        laps.Lap(Compose);
        PresentFrame();
        laps.Lap(Present);
    }
    laps.Report(state);
    view->rotating = FALSE;
    view->DestroyWindow();
}

// A request for globe 1 on a fresh view taken apart in the order the view runs it, each stage's
// time per request a counter: the project file, the project's other files (scales, styles, user
// labels, label sets, preferences), the level's files (model and gazetteer) with the layer sets, the
// first frame (clear, model, labels, overlays), the copy to the window and the presentation.
void LoadStages(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    (void)Setup(scene);
    std::vector<PGParam> params;
    ReadPGParamText(params, kRequest);
    const std::optional<GlobeRequest> request = ParseGlobeRequest(params);
    if (!request) {
        state.SkipWithError("the request does not parse");
        return;
    }
    constexpr double kDegree = 0.017453292519943295;
    enum { Project, ProjectFiles, LevelFiles, Frame, Copy, Present, Count };
    static const char* const names[Count] = {"1_project", "2_project_files", "3_level_files",
                                             "4_frame",   "5_copy",          "6_present"};
    StageLaps<Count> laps(names);
    for (auto _ : state) {
        state.PauseTiming();
        C3dView* view = scene.NewView();
        state.ResumeTiming();
        laps.Start();
        view->ReadGlobeProject(view->GetProjectFileName(request->globe), TRUE);
        view->SetPosition(request->lat * kDegree, request->lon * kDegree);
        view->SetDistance(request->dist * 1000);
        view->globeNumber = request->globe;
        laps.Lap(Project);
        view->LoadProjectFiles();
        laps.Lap(ProjectFiles);
        view->UpdateScaleLevel();
        laps.Lap(LevelFiles);
        view->Render(view->scene.surface.get());
        laps.Lap(Frame);
        view->Blit();
        laps.Lap(Copy);
        PresentFrame();
        laps.Lap(Present);
        state.PauseTiming();
        view->DestroyWindow();
        state.ResumeTiming();
    }
    laps.Report(state);
}

// What the process's threads burn once the globe stops: 20 turning frames, then 30 ms without a
// frame; "idle_busy" is the processor time of all threads in those 30 ms (the engine's helpers
// look for the next frame for a bounded time, then sleep).
void IdleAfterTurn(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = RequestedView(scene);
    SetTurning(view, true);
    const Vec3 axis{0, 0, 1};
    double idle = 0;
    for (auto _ : state) {
        view->rotating = TRUE;
        for (int frame = 0; frame < 20; ++frame) {
            view->camera.RotateAboutAxis(false, axis, 0.002);
            view->RenderAndBlit();
            PresentFrame();
        }
        view->rotating = FALSE;
        const double from = StageLaps<1>::ProcessMilliseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        idle += StageLaps<1>::ProcessMilliseconds() - from;
    }
    state.counters["idle_busy"] = benchmark::Counter(idle, benchmark::Counter::kAvgIterations);
    view->DestroyWindow();
}

// The pieces of a turning frame beyond the model: the copy to the window and the scale bar.
void PartBlit(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = RequestedView(scene);
    // The whole surface each time, as a paint copies it: the floor a turning frame's copy undercuts.
    for (auto _ : state) {
        view->frameDamage.WindowInvalid();
        view->Blit();
    }
    view->DestroyWindow();
}

void PartScaleBar(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = RequestedView(scene);
    HDC dc = zeqlibGetDC(view->scene.surface.get());
    for (auto _ : state) {
        view->scaleBar.Render(dc, 18.0, FALSE, TRUE);
        view->scaleBar.Blit(dc, 10, 10, 0xFFFFFF);
    }
    zeqlibReleaseDC(view->scene.surface.get());
    view->DestroyWindow();
}

void PartClear(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = RequestedView(scene);
    for (auto _ : state) {
        zeqlibSetClearColor(view->scene.surface.get(), view->clearColor);
        zeqlibClearSurface(view->scene.surface.get());
    }
    view->DestroyWindow();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1024, 768})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

BENCHMARK(LoadOurs)->Name("load/ours")->Apply(Sizes)->Iterations(25);
BENCHMARK(LoadBare)->Name("load/bare")->Apply(Sizes)->Iterations(25);
BENCHMARK(TurnOurs)->Name("turn/ours")->Apply(Sizes);
BENCHMARK(StillOurs)->Name("still/ours")->Apply(Sizes);
BENCHMARK(RenderBare)->Name("render/bare")->Apply(Sizes);
BENCHMARK(StillBare)->Name("still/bare")->Apply(Sizes);
BENCHMARK(TurnStages)->Name("stages/turn")->Apply(Sizes);
BENCHMARK(LoadStages)->Name("stages/load")->Apply(Sizes)->Iterations(25);
BENCHMARK(IdleAfterTurn)->Name("idle/turn")->Args({1024, 768})->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(PartBlit)->Name("part/blit")->Apply(Sizes);
BENCHMARK(PartScaleBar)->Name("part/scalebar")->Apply(Sizes);
BENCHMARK(PartClear)->Name("part/clear")->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
