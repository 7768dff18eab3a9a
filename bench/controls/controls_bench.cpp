// The two controls against what they stand on, measured in the same run:
// - globe/drag: one pass of the globe control's drag loop (the messages that came in, then a frame:
//   pan, clear, render without graticule, crosshair and copy to its window), the pointer held 100
//   pixels right of the press, against the bare engine's clear and render of the same model,
//   surface size and turning view, at 640x480 and 1024x768;
// - stages/drag: the same passes taken apart in the loop's order, each stage's time per frame a
//   counter, so that every stage is measured as it runs between the others (the engine's helper
//   threads, the caches) and not on its own;
// - list/*: the catalog list on 10^6 entries against 10^3 (load, End, jumping the top row to random
//   rows, line down), each followed by its paint; End is timed with the Home that follows it.
#include "globe_writer.h"
#include "kwdwriter/kwd_writer.h"
#include "oklamo/llist_control.h"
#include "platform/user_headless.h"
#include "zeq/camera.h"
#include "zeq/zeq_control_object.h"
#include "zeq/zeqlib.h"

#include "../stage_laps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <unistd.h>

namespace {

constexpr double kStep = 100 * 6.135923151542969e-05;

std::filesystem::path Folder()
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("controls-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

const std::string& GlobeFile()
{
    static const std::string path = [] {
        std::string error;
        globe_writer::GlobeOptions options; // 8 x 4 tiles of 64 texels, the writer's default
        auto model = globe_writer::BuildGlobe(globe_writer::NoisePlanet(7), options, &error);
        std::string p = (Folder() / "globe.zeq").string();
        Write(p, globe_writer::Serialize(*model));
        return p;
    }();
    return path;
}

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

HWND MakeParent(int width, int height)
{
    WNDCLASS wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "BenchParent";
    RegisterClass(&wc);
    return CreateWindowEx(0, "BenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                          nullptr);
}

// A control activated in a window of w x h on the headless screen, with the benchmark's globe,
// the crosshair on and one frame drawn.
class DragScene {
public:
    DragScene(int w, int h)
    {
        user::headless::Start(w, h);
        parent_ = MakeParent(w, h);
        zeqcontrol::ZeqControlObject::CreateInstance(nullptr, nullptr, IZeqControl::kIID, control_.ReceiveVoid());
        object_ = static_cast<zeqcontrol::ZeqControlObject*>(control_.Get());
        object_->ActivateInPlace(parent_, RECT{0, 0, w, h});
        control_->LoadFromFile(com::Bstr::FromAnsi(GlobeFile()).Get());
        control_->put_cross(1);
        control_->redraw();
        press_ = POINT{w / 2, h / 2};
    }
    ~DragScene()
    {
        control_.Reset();
        DestroyWindow(parent_);
        user::headless::Stop();
    }
    DragScene(const DragScene&) = delete;
    DragScene& operator=(const DragScene&) = delete;

    zeqcontrol::ZeqControlObject* object() const { return object_; }

    // A press in the middle and the pointer moved 100 pixels right: each frame turns by kStep.
    // The parent sits at the screen's origin, so client and screen points are the same.
    void Press()
    {
        object_->BeginDrag(press_);
        user::headless::MouseMove(press_.x + 100, press_.y);
    }
    void Release()
    {
        user::headless::MouseUp(user::MouseButton::Left, press_.x + 100, press_.y);
        while (object_->DragPass()) {}
        object_->EndDrag();
    }

private:
    HWND parent_ = nullptr;
    com::ComPtr<IZeqControl> control_;
    zeqcontrol::ZeqControlObject* object_ = nullptr;
    POINT press_{0, 0};
};

// `rowsAsDrawn` false: the control copies each frame after the render, as it does where it cannot
// copy rows as the engine draws them (the peer of the default).
void GlobeDrag(benchmark::State& state, bool rowsAsDrawn)
{
    DragScene scene(int(state.range(0)), int(state.range(1)));
    scene.object()->CopyRowsAsDrawn(rowsAsDrawn);
    scene.Press();
    for (auto _ : state) {
        if (!scene.object()->DragPass()) {
            state.SkipWithError("the drag ended early");
            break;
        }
    }
    scene.Release();
}

// A drag pass in its stages, timed one after the other in the same frames.
void GlobeDragStages(benchmark::State& state)
{
    DragScene scene(int(state.range(0)), int(state.range(1)));
    zeqcontrol::ZeqControlObject* object = scene.object();
    scene.Press();
    enum { Messages, Pan, Clear, Render, Present, Count };
    static const char* const names[Count] = {"1_messages", "2_pan", "3_clear", "4_render", "5_cross_copy"};
    StageLaps<Count> laps(names);
    for (auto _ : state) {
        laps.Start();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        laps.Lap(Messages);
        object->PanView(kStep, 0);
        laps.Lap(Pan);
        object->ClearScene();
        laps.Lap(Clear);
        object->DrawScene(false);
        laps.Lap(Render);
        object->PresentScene();
        laps.Lap(Present);
    }
    laps.Report(state);
    scene.Release();
}

// The engine alone: the same camera construction, clear and render, no window.
void GlobeBare(benchmark::State& state)
{
    int w = int(state.range(0)), h = int(state.range(1));
    user::headless::Start(w, h);
    GlobeModel* model = zeqlibCreate(GlobeFile().c_str());
    Surface* surface = zeqlibCreateSurface(w, h, ZEQ_SURFACE_565, nullptr);
    std::vector<RowExtents> rows(size_t(h) + 2);
    double lon = 0;
    const double radius = 6340000.0, distance = 15000000.0;
    for (auto _ : state) {
        lon += kStep;
        Vec3 dir{std::cos(lon), std::sin(lon), 0};
        Vec3 pole{0, 0, 1}, t, up;
        Vec3Cross(&t, &dir, &pole);
        Vec3Cross(&up, &t, &dir);
        Vec3 eye{(distance + radius) * dir.x, (distance + radius) * dir.y, 0};
        double m[12], camera[12];
        Mat34Identity(m);
        Mat34Scale(m, radius);
        ViewTransform view;
        BuildViewTransformCentered(camera, view.inverse, &eye, &dir, &up, 0.035 / h * w, 0.035, 0.05, -300, -2e8, 1);
        Mat34Multiply(view.m, camera, m);
        zeqlibClearSurface(surface);
        for (int r = 0; r < h; ++r)
            rows[size_t(r)] = RowExtents{w, 0};
        zeqlibRenderModel2(model, surface, nullptr, &view, 1, -((0.05 + 300) / (0.05 + 2e8)), rows.data());
    }
    zeqlibDestroySurface(surface);
    zeqlibDestroy(model);
    user::headless::Stop();
}

const std::string& ListFile(int entries)
{
    static std::map<int, std::string> files;
    auto it = files.find(entries);
    if (it != files.end())
        return it->second;
    kwdwriter::Catalog catalog;
    catalog.name = "Places";
    catalog.entries.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Place %07d", i);
        catalog.entries.push_back({name, {i}});
    }
    std::vector<uint8_t> bytes;
    kwdwriter::BuildCatalogFile({catalog}, bytes);
    std::string p = (Folder() / ("list-" + std::to_string(entries) + ".kwd")).string();
    Write(p, bytes);
    return files[entries] = p;
}

enum class ListCase { Load, End, Jump, LineDown };

void List(benchmark::State& state, ListCase which)
{
    int entries = int(state.range(0));
    const std::string& path = ListFile(entries);
    user::headless::Start(400, 400);
    {
        HWND parent = MakeParent(400, 400);
        com::ComPtr<IOklamoLList> list;
        oklamo::COklamoLList::CreateInstance(nullptr, nullptr, IOklamoLList::kIID, list.ReceiveVoid());
        auto* control = static_cast<oklamo::COklamoLList*>(list.Get());
        control->CreateControlWindow(parent, RECT{0, 0, 300, 300});
        com::Bstr bstr = com::Bstr::FromAnsi(path);
        list->put_DataFile(bstr.Get());
        UpdateWindow(control->Window());
        std::mt19937 random(5);
        for (auto _ : state) {
            switch (which) {
            case ListCase::Load:
                list->put_DataFile(bstr.Get());
                break;
            case ListCase::End:
                // End, painted, and back Home so that the next End moves again.
                SendMessage(control->Window(), WM_KEYDOWN, VK_END, 0);
                UpdateWindow(control->Window());
                SendMessage(control->Window(), WM_KEYDOWN, VK_HOME, 0);
                break;
            case ListCase::Jump:
                list->put_TopItem(LONG(random() % uint32_t(entries)));
                break;
            case ListCase::LineDown: {
                LONG top = 0;
                list->get_TopItem(&top);
                if (top + control->FullRows() >= entries)
                    list->put_TopItem(0);
                SendMessage(control->Window(), WM_VSCROLL, SB_LINEDOWN, 0);
                break;
            }
            }
            UpdateWindow(control->Window());
        }
        list.Reset();
        DestroyWindow(parent);
    }
    user::headless::Stop();
}

} // namespace

BENCHMARK_CAPTURE(GlobeDrag, asDrawn, true)
    ->Name("globe/drag")
    ->Args({640, 480})
    ->Args({1024, 768})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GlobeDrag, copiedAfter, false)
    ->Name("globe/drag-copied-after")
    ->Args({640, 480})
    ->Args({1024, 768})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GlobeDragStages)->Name("stages/drag")->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK(GlobeBare)->Name("globe/bare")->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(List, load, ListCase::Load)
    ->Name("list/load")
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(List, end, ListCase::End)->Name("list/end")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(List, jump, ListCase::Jump)
    ->Name("list/jump")
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(List, line, ListCase::LineDown)
    ->Name("list/linedown")
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
