// The HTML host on Qt WebKit (offscreen):
//   calls/external   a page calling window.external (through the bridge and IDispatch), per call
//   calls/page       C++ calling a page function with one number, per call (the measure tool does
//                    it at every mouse move)
//   paint/view       a 1024 x 768 view painted on WM_PAINT: the page rendered into the view's DIB
//                    and copied into the window's backing bitmap
//   paint/render     the peer: QWebFrame::render of the same page into a QImage alone
// Run: html_bench [benchmark flags]; the paint ratio is view / render.
#include "platform/com/object.h"
#include "platform/html_host.h"
#include "platform/html_webkit.h"
#include "platform/user_qt.h"

#include <QImage>
#include <QPainter>
#include <QWebFrame>
#include <QWebPage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

// An IDispatch whose only member is Add; the name it reports through GetExternalMemberNames and
// the DISPID 1 entry in Table() both say "Add", so the two lists must be kept in step.
class External final : public com::Object<IDispatch, html::IExternalMemberNames> {
public:
    // In the benchmark script a is 0 to 999 and b is 1, so each call returns i + 1 and one script
    // run sums to 500500.
    LONG Add(LONG a, LONG b) { return a + b; }
    HRESULT GetExternalMemberNames(std::vector<std::string>* names) override
    {
        names->push_back("Add");
        return S_OK;
    }
    HRESULT GetTypeInfoCount(UINT* n) override { return com::DispatchMembers<External>::GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override
    {
        return com::DispatchMembers<External>::GetTypeInfo(i, l, t);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return com::DispatchMembers<External>::GetIDsOfNames(Table(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return com::DispatchMembers<External>::Invoke(Table(), this, id, riid, flags, p, r, e, a);
    }
    // The table is built once, on the first call, as a function-local static, and GetIDsOfNames
    // and Invoke share it.
    static const com::DispatchTable<External>& Table()
    {
        static const com::DispatchTable<External> table = [] {
            com::DispatchTable<External> t;
            t.Call(1, "Add", &External::Add);
            return t;
        }();
        return table;
    }
};

// The host's event sink; it hands the page its External object and records when the top-level
// document has finished loading.
struct Events : html::HtmlHostEvents {
    com::ComPtr<External> external{new External};
    bool complete = false;
    // The flag only ever goes from false to true: frame loads that are not top-level cannot clear
    // it once it is set.
    void OnDocumentComplete(const html::DocumentInfo& d) override { complete = complete || d.topLevel; }
    // The AddRef gives the caller a reference of its own, while `external` keeps holding the
    // object.
    IDispatch* GetExternal() override
    {
        external->AddRef();
        return external.Get();
    }
};

// A page with text, a table and a picture-sized coloured block, and the measure tool's function.
const char* kPage = R"(<html><head><script>
var shown = 0; function SetMeasuredDistance(d) { shown = d; document.getElementById('d').textContent = d; }
</script></head><body style='font-family:sans-serif'>
<h1>Measure</h1><p>Distance: <span id=d>0</span> m</p>
<table border=1>%ROWS%</table>
<div style='width:600px;height:300px;background:linear-gradient(#48c,#fff)'></div></body></html>)";

// Creates a 1024 x 768 popup frame and a WebKit host covering all of it, loads the page with 30
// table rows, and pumps events until the load completes.
struct Fixture {
    HWND frame = nullptr;
    Events events;
    html::HtmlHostPtr host;
    std::string folder;

    Fixture()
    {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "HtmlBenchFrame";
        RegisterClass(&wc);
        frame = CreateWindowEx(0, "HtmlBenchFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                               nullptr, nullptr);
        // The host rectangle matches the frame, so the view painted in paint/view is the same 1024
        // x 768 as the image in paint/render.
        host = html::CreateHtmlHost(html::HostKind::WebKit, frame, RECT{0, 0, 1024, 768}, 1, &events);
        std::string rows;
        for (int i = 0; i < 30; ++i)
            rows += "<tr><td>Row " + std::to_string(i) + "</td><td>" + std::to_string(i * 1000) + "</td></tr>";
        std::string page = kPage;
        // The 6 is the length of "%ROWS%", which kPage holds exactly once.
        page.replace(page.find("%ROWS%"), 6, rows);
        host->LoadText(page);
        // After 10 seconds the loop gives up, and the benchmarks then run on whatever has loaded.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!events.complete && std::chrono::steady_clock::now() < end)
            Pump();
    }
    // Runs Qt's pending events first, then drains the Win32 queue without blocking.
    static void Pump()
    {
        user::qt::ProcessEvents();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
};

// Set in main before any benchmark runs and cleared after the last one, so the benchmark functions
// may dereference it.
Fixture* g_fixture = nullptr;

// One evaluateJavaScript runs 1000 calls of window.external.Add, so items are counted per call
// rather than per script.
void ExternalCalls(benchmark::State& state)
{
    QWebFrame* main = html::webkit::PageOf(g_fixture->host.get())->mainFrame();
    // This must equal the loop bound written inside the script string.
    const int perIteration = 1000;
    for (auto _ : state) {
        QVariant r =
            main->evaluateJavaScript("var s = 0; for (var i = 0; i < 1000; ++i) s += window.external.Add(i, 1); s");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * perIteration);
}
BENCHMARK(ExternalCalls)->Name("calls/external")->Unit(benchmark::kMicrosecond);

void PageCalls(benchmark::State& state)
{
    // d grows by 1.5 on each call (1.5, 3.0, 4.5, ...), so every call hands the page a new
    // distance to show.
    double d = 0;
    for (auto _ : state) {
        com::Variant r;
        g_fixture->host->CallPageFunction("SetMeasuredDistance", d += 1.5, &r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PageCalls)->Name("calls/page")->Unit(benchmark::kMicrosecond);

void PaintView(benchmark::State& state)
{
    HWND view = g_fixture->host->Window();
    for (auto _ : state) {
        // Invalidating without erasing and then calling UpdateWindow forces one WM_PAINT, handled
        // synchronously, on each iteration.
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PaintView)->Name("paint/view")->Unit(benchmark::kMillisecond);

void RenderOnly(benchmark::State& state)
{
    QWebFrame* main = html::webkit::PageOf(g_fixture->host.get())->mainFrame();
    QImage image(1024, 768, QImage::Format_RGB32);
    for (auto _ : state) {
        // The painter is scoped to the iteration and ends there, so every iteration finishes its
        // render; the white fill means each one starts from the same image.
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        main->render(&painter, QWebFrame::AllLayers, QRegion(image.rect()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RenderOnly)->Name("paint/render")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps any QT_QPA_PLATFORM that is already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt sees only the program name, which leaves the benchmark flags for benchmark::Initialize.
    int qtArgc = 1;
    user::qt::Start(qtArgc, argv, SIZE{1280, 1024}, 32);
    html::webkit::Install();
    Fixture fixture;
    g_fixture = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture = nullptr;
    // The host is released while Qt is still running, ahead of user::qt::Stop.
    fixture.host.reset();
    user::qt::Stop();
    return 0;
}
