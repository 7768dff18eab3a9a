// The globe view against the globe library's bare calls, on the sample atlas given in
// GLOBEVIEW_BENCH_ATLAS (a data folder made by make-sample-atlas), at two screen sizes:
// - load: a request for globe 1 on a fresh view until its first frame is in the window, against
//   the bare model load, surface creation and first render of the same model and camera;
// - turn: one frame while the globe turns (no labels or grid), against the bare clear and render of
//   the same view block;
// - still: one still frame with labels and grid, against the same bare render.
#include "globeview/c3d_view.h"
#include "globeview/frame_geometry.h"
#include "globeview/globe_preferences.h"
#include "globeview/globe_view_host.h"
#include "platform/mfc.h"
#include "platform/user_headless.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string AtlasFolder()
{
    const char* folder = std::getenv("GLOBEVIEW_BENCH_ATLAS");
    return folder ? folder : "";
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
        user::headless::Start(width, height);
        SetGlobeViewHost(&host_);
        std::filesystem::create_directories(save_);
        GlobePreferences::Instance().saveFolder = save_ + "/";
        frame_ = new CFrameWnd;
        frame_->Create(nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height));
    }
    ~Scene()
    {
        if (::IsWindow(frame_->m_hWnd))
            frame_->DestroyWindow();
        mfc::ResetState();
        SetGlobeViewHost(nullptr);
        user::headless::Stop();
        std::error_code ec;
        std::filesystem::remove_all(save_, ec);
    }
    C3dView* NewView()
    {
        auto* view = new C3dView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width_, height_), frame_, AFX_IDW_PANE_FIRST);
        user::headless::Pump();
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

bool ReadyOrSkip(benchmark::State& state)
{
    if (AtlasFolder().empty() || !std::filesystem::exists(AtlasFolder() + "/defp3D.txt")) {
        state.SkipWithError("GLOBEVIEW_BENCH_ATLAS does not name a sample atlas");
        return false;
    }
    return true;
}

void LoadOurs(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        C3dView* view = scene.NewView();
        state.ResumeTiming();
        Request(view);
        state.PauseTiming();
        benchmark::DoNotOptimize(view->framesRendered);
        view->DestroyWindow();
        state.ResumeTiming();
    }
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
    C3dView* view = scene.NewView();
    Request(view);
    BareSetup setup{view->currentModelPath, view->camera, view->shadowOn != FALSE, view->shade};
    view->DestroyWindow();
    return setup;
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
    C3dView* view = scene.NewView();
    Request(view);
    view->gridOn = !turning;
    view->labelsOn = !turning;
    view->rotating = turning;
    const Vec3 axis{0, 0, 1};
    for (auto _ : state) {
        if (turning)
            view->camera.RotateAboutAxis(false, axis, 0.002);
        view->RenderAndBlit();
    }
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

// The pieces of a turning frame beyond the model: the copy to the window and the scale bar.
void PartBlit(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = scene.NewView();
    Request(view);
    for (auto _ : state)
        view->Blit();
    view->DestroyWindow();
}

void PartScaleBar(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = scene.NewView();
    Request(view);
    HDC dc = zeqlibGetDC(view->surface);
    for (auto _ : state) {
        view->scaleBar.Render(dc, 18.0, FALSE, TRUE);
        view->scaleBar.Blit(dc, 10, 10, 0xFFFFFF);
    }
    zeqlibReleaseDC(view->surface);
    view->DestroyWindow();
}

void PartClear(benchmark::State& state)
{
    if (!ReadyOrSkip(state))
        return;
    Scene scene(int(state.range(0)), int(state.range(1)));
    C3dView* view = scene.NewView();
    Request(view);
    for (auto _ : state) {
        zeqlibSetClearColor(view->surface, view->clearColor);
        zeqlibClearSurface(view->surface);
    }
    view->DestroyWindow();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

BENCHMARK(LoadOurs)->Name("load/ours")->Apply(Sizes)->Iterations(5);
BENCHMARK(LoadBare)->Name("load/bare")->Apply(Sizes)->Iterations(5);
BENCHMARK(TurnOurs)->Name("turn/ours")->Apply(Sizes);
BENCHMARK(StillOurs)->Name("still/ours")->Apply(Sizes);
BENCHMARK(RenderBare)->Name("render/bare")->Apply(Sizes);
BENCHMARK(PartBlit)->Name("part/blit")->Apply(Sizes);
BENCHMARK(PartScaleBar)->Name("part/scalebar")->Apply(Sizes);
BENCHMARK(PartClear)->Name("part/clear")->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
