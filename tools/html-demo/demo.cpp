// The HTML host demo's frame, pages, window.external object and before-navigate rule.
#include "demo.h"

#include "platform/com/object.h"
#include "platform/path_mapper.h"

#include <fstream>
#include <memory>

namespace htmldemo {
namespace {

// Window class of the frame, registered by the first Create and reused by later ones.
constexpr const char* kFrameClass = "HtmlDemoFrame";

// The page's script calls window.external.Greet, which DemoExternal serves, and its link uses the
// "_GO_(page)" form that OnBeforeNavigate catches.
const char* kIndexPage = R"(<html><head><title>HTML demo</title>
<style>body { font-family: sans-serif; margin: 8px; } #band { height: 40px; background: #0000c0; }</style>
<script>
function ShowNumber(x) {
  document.getElementById('number').textContent = String(x);
  document.getElementById('band').style.background = '#00a000';
  return x * 2;
}
function Ask() {
  var name = document.getElementById('name').value;
  document.getElementById('answer').textContent = window.external.Greet(name);
}
</script></head>
<body>
<div id=band></div>
<p>Number from the program: <span id=number>none</span></p>
<p><input id=name value=''> <button id=ask onclick='Ask()'>Ask the program</button></p>
<p>Answer: <span id=answer>none</span></p>
<p><a id=link href='_GO_(other.htm)'>Go to the other page</a></p>
</body></html>)";

const char* kOtherPage = R"(<html><head><title>Other page</title></head>
<body style='background:#ffffe0'><p id=other>This page was reached by a link the program caught.</p></body></html>)";

// window.external of the demo: Greet(name) and Add(a, b).
class DemoExternal final : public com::Object<IDispatch, html::IExternalMemberNames> {
public:
    // Returns the greeting as a newly built BSTR for the caller.
    BSTR Greet(const char* name) { return com::BstrFromAnsi(std::string("Hello, ") + name + "!"); }
    LONG Add(LONG a, LONG b) { return a + b; }

    // Lists the member names in table order, Greet then Add.
    HRESULT GetExternalMemberNames(std::vector<std::string>* names) override
    {
        for (const auto& m : Table().members)
            names->push_back(m.name);
        return S_OK;
    }
    HRESULT GetTypeInfoCount(UINT* n) override { return com::DispatchMembers<DemoExternal>::GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override
    {
        return com::DispatchMembers<DemoExternal>::GetTypeInfo(i, l, t);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return com::DispatchMembers<DemoExternal>::GetIDsOfNames(Table(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return com::DispatchMembers<DemoExternal>::Invoke(Table(), this, id, riid, flags, p, r, e, a);
    }
    // The table is built once, on first use, and holds Greet as DISPID 1 and Add as DISPID 2.
    // Every dispatch method above reads it.
    static const com::DispatchTable<DemoExternal>& Table()
    {
        static const com::DispatchTable<DemoExternal> table = [] {
            com::DispatchTable<DemoExternal> t;
            t.Call(1, "Greet", &DemoExternal::Greet).Call(2, "Add", &DemoExternal::Add);
            return t;
        }();
        return table;
    }
};

} // namespace

struct Demo : html::HtmlHostEvents {
    HWND frame = nullptr;
    html::HtmlHostPtr host;
    // One DemoExternal serves the whole demo; every GetExternal hands out this same object.
    com::ComPtr<DemoExternal> external{new DemoExternal};
    std::string folder; // Windows form (a native path)
    // Every URL passed to OnBeforeNavigate, caught ones included.
    std::vector<std::string> seen;
    // The tail of each caught link, such as "_GO_(other.htm)".
    std::vector<std::string> caught;
    bool numberShown = false;

    void OnBeforeNavigate(const html::BeforeNavigateInfo& info, bool* cancel) override
    {
        seen.push_back(info.request.url);
        // "_GO_(page)" links name a page of the demo: the link is caught and the page shown instead.
        const std::string& url = info.request.url;
        // Only the part after the last backslash is checked, and a URL without one is checked
        // whole. For "...\_GO_(other.htm)" the tail is 15 characters and substr(5, 9) gives
        // "other.htm". An empty tail fails the prefix test before back() is read.
        size_t slash = url.find_last_of('\\');
        std::string tail = url.substr(slash == std::string::npos ? 0 : slash + 1);
        if (tail.rfind("_GO_(", 0) == 0 && tail.back() == ')') {
            *cancel = true;
            caught.push_back(tail);
            host->Navigate(folder + "\\" + tail.substr(5, tail.size() - 6));
        }
    }
    void OnDocumentComplete(const html::DocumentInfo& info) override
    {
        // Only the first top-level document that defines ShowNumber gets the number; later loads,
        // such as the one after a caught link, do not.
        if (info.topLevel && !numberShown && host->HasPageFunction("ShowNumber")) {
            numberShown = true;
            host->CallPageFunction("ShowNumber", kNumberForPage, nullptr);
        }
    }
    void OnTitleChange(const std::string& title) override
    {
        // An empty title leaves the frame's text as it was.
        if (frame && !title.empty())
            SetWindowText(frame, title.c_str());
    }
    IDispatch* GetExternal() override
    {
        // The caller gets a reference of its own, added here, while the demo keeps its own
        // reference.
        external->AddRef();
        return external.Get();
    }
};

namespace {

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The Demo pointer sits in the window's extra bytes. It is null during CreateWindowEx, before
    // Create stores it, and after Destroy clears it, so messages in those windows do nothing
    // demo-specific.
    auto* demo = reinterpret_cast<Demo*>(GetWindowLongPtr(hwnd, 0));
    switch (message) {
    case WM_SIZE:
        if (demo && demo->host)
            MoveWindow(demo->host->Window(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool WritePage(const std::string& path, const char* text)
{
    // Binary mode writes the page bytes unchanged, and the result is the stream's state after the
    // write.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

} // namespace

// Writes both pages, makes the frame with the HTML host filling its client area, and starts at
// index.htm. On any failure it returns null, and the unique_ptr frees the partly built Demo. On
// success the caller owns the Demo and must pass it to Destroy.
Demo* Create(const std::string& folder, int x, int y, int width, int height)
{
    if (!WritePage(folder + "/index.htm", kIndexPage) || !WritePage(folder + "/other.htm", kOtherPage))
        return nullptr;
    WNDCLASS wc;
    // The class is registered only when no class of that name exists yet.
    if (!GetClassInfo(nullptr, kFrameClass, &wc)) {
        wc = WNDCLASS();
        wc.lpfnWndProc = FrameProc;
        // Room for the Demo pointer that FrameProc reads.
        wc.cbWndExtra = sizeof(void*);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kFrameClass;
        if (!RegisterClass(&wc))
            return nullptr;
    }
    auto demo = std::make_unique<Demo>();
    demo->folder = paths::FromNative(folder);
    demo->frame = CreateWindowEx(0, kFrameClass, "HTML demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, width,
                                 height, nullptr, nullptr, nullptr, nullptr);
    if (!demo->frame)
        return nullptr;
    SetWindowLongPtr(demo->frame, 0, reinterpret_cast<LONG_PTR>(demo.get()));
    RECT client;
    GetClientRect(demo->frame, &client);
    demo->host = html::CreateHtmlHost(html::HostKind::Default, demo->frame, client, 0xE900, demo.get());
    if (!demo->host) {
        DestroyWindow(demo->frame);
        return nullptr;
    }
    ShowWindow(demo->frame, SW_SHOW);
    demo->host->Navigate(demo->folder + "\\index.htm");
    return demo.release();
}

void Destroy(Demo* demo)
{
    if (!demo)
        return;
    // The host goes first, while the frame still exists. The pointer is then cleared so messages
    // sent during DestroyWindow find no Demo, and IsWindow skips a frame that was already
    // destroyed.
    demo->host.reset();
    if (IsWindow(demo->frame)) {
        SetWindowLongPtr(demo->frame, 0, 0);
        DestroyWindow(demo->frame);
    }
    delete demo;
}

HWND Frame(Demo* demo) { return demo->frame; }
html::HtmlHost* Host(Demo* demo) { return demo->host.get(); }
const std::vector<std::string>& SeenUrls(Demo* demo) { return demo->seen; }
const std::vector<std::string>& CaughtLinks(Demo* demo) { return demo->caught; }

} // namespace htmldemo
