// ctlhost: a container for the project's embeddable controls.
//
//   ctlhost register|unregister MODULE
//   ctlhost --describe PROGID
//   ctlhost PROGID [--size WxH] [NAME=VALUE]... [call:MEMBER[(ARG,...)]]... [--do ACTIONS] [--events]
//           [--screenshot FILE] [--display qt|offscreen|headless]
//
// --describe prints the control's members and events as its type information gives them.
// Creates the control by its ProgID, sets the client site first when the control asks for it,
// loads the NAME=VALUE pairs through its property bag (or, without one, puts them by name after
// activation), activates it in a frame window, calls the members in order and prints every event
// on standard output with the watched properties it changed. ACTIONS (click:X,Y drag:X1,Y1,X2,Y2
// key:NAME wait:MS, separated by ';', in the control's client coordinates) are fed in as Qt input
// events (through the window manager's queue on the headless screen); with --do the program takes the screenshot after them and then closes. Without --do the
// run modes behave as for every program. With --events the site's focus and activation notices and
// the control's advise notices (data and view changes, saves, closes, renames) are printed too.
#include "describe.h"
#include "host_input.h"
#include "host_options.h"

#include "cli/cli.h"

#include "oklamo/oklamo_llist.h"
#include "platform/atl/container_site.h"
#include "platform/clock.h"
#include "platform/com.h"
#include "platform/com/ole.h"
#include "platform/run_mode.h"
#include "platform/user_backend.h"
#include "platform/winuser.h"
#include "zeq/zeq_control.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Blank space in pixels kept around the control on every side of the frame's client area.
constexpr int kMargin = 8;
// Timer id of the frame's step timer; a WM_TIMER with any other id runs no step.
constexpr UINT_PTR kStepTimer = 1;

// What ctlhost prints for a class it knows: event names by DISPID and the properties it watches.
struct ClassView {
    // Events missing from this map are printed as "event" followed by the DISPID.
    std::map<DISPID, std::string> events;
    // Property names read after each event, in this order.
    std::vector<std::u16string> watched;
};

// Only two classes are known. Any other CLSID gets an empty view, so its events print by number
// and no property is watched.
ClassView ViewOf(REFCLSID clsid)
{
    if (clsid == CLSID_ZeqControl)
        return {{{DISPID_ZEQ_IDENTIFICATION_EVENT, "identification_event"},
                 {DISPID_ZEQ_NAVIGATION_EVENT, "navigation_event"}},
                {u"latitude", u"longitude", u"distance", u"grid", u"shadow", u"cross"}};
    if (clsid == CLSID_OklamoLList)
        return {{{DISPID_LLIST_SELCHANGE, "LListSelChange"}, {DISPID_LLIST_DBLCLICK, "LListDblClick"}},
                {u"SelectedItem", u"TopItem", u"CurCatalog", u"ItemCount"}};
    return {};
}

// Narrows each UTF-16 unit to one char, which keeps only ASCII text intact.
std::string Utf8(std::u16string_view s)
{
    return std::string(s.begin(), s.end()); // member names are ASCII
}

// Converts any variant to text through a BSTR, so numbers and booleans print as VariantChangeType
// spells them. A failed conversion or a null BSTR prints "?".
std::string Text(const com::Variant& v)
{
    com::Variant s;
    if (FAILED(VariantChangeType(&s, &v, 0, VT_BSTR)) || !s.bstrVal)
        return "?";
    return com::AnsiFromBstr(s.bstrVal);
}

// All of the host's state lives in the single global g_host, because the window procedure, the
// event sink and the timer steps reach it only through that global.
struct HostState {
    ctlhost::Options options;
    HWND frame = nullptr;
    HWND controlWindow = nullptr;
    com::ComPtr<IUnknown> control;
    com::ComPtr<IDispatch> dispatch;
    ClassView view;
    // Last text of each watched property, so that a printed line lists only what changed since the
    // previous one.
    std::map<std::u16string, std::string> snapshot;
    // Timed steps of the actions, run by the frame's timer.
    std::vector<std::pair<uint64_t, std::function<void()>>> steps;
    // Index of the first step not yet run; every step before it has fired.
    size_t nextStep = 0;
};

HostState g_host;

// Reads each watched property and appends " name=text" only when the text differs from the stored
// one or is read for the first time. A property whose get fails is skipped and keeps its old
// stored text. If latitude was "10" and is now "12" while longitude stays "3", the line is
// "navigation_event latitude=12". With print false, it only refreshes the stored values.
void TakeSnapshot(bool print, const std::string& event)
{
    std::string line = event;
    for (const std::u16string& name : g_host.view.watched) {
        com::Variant value;
        if (FAILED(com::InvokeByName(g_host.dispatch.Get(), name, DISPATCH_PROPERTYGET, {}, &value)))
            continue;
        std::string text = Text(value);
        auto it = g_host.snapshot.find(name);
        if (it == g_host.snapshot.end() || it->second != text)
            line += " " + Utf8(name) + "=" + text;
        g_host.snapshot[name] = text;
    }
    if (print) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

// Called by the recording sink for each event of the control's source interface.
void OnEvent(DISPID id)
{
    auto it = g_host.view.events.find(id);
    TakeSnapshot(true, it != g_host.view.events.end() ? it->second : "event " + std::to_string(id));
}

// Converts control client coordinates to screen coordinates through the control's in-place window.
POINT ScreenPoint(int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(g_host.controlWindow, &p);
    return p;
}

// Turns the actions into timed steps from start, in GetTickCount64 milliseconds, and step times
// never decrease. A click has steps at t, t+20 and t+60, and the next action begins at t+300. A
// drag ends at t+500 with the next at t+800, a key ends at t+20 with the next at t+100, and a wait
// only moves t on. The timer loop relies on this, since it runs steps strictly in order.
void PlanActions(uint64_t start)
{
    uint64_t t = start;
    auto at = [](uint64_t when, std::function<void()> f) { g_host.steps.emplace_back(when, std::move(f)); };
    using ctlhost::MouseAction;
    using ctlhost::SendMouse;
    for (const ctlhost::Action& a : g_host.options.actions) {
        switch (a.kind) {
        case ctlhost::Action::Kind::Click:
            at(t, [a] { SendMouse(g_host.frame, MouseAction::Move, ScreenPoint(a.x1, a.y1)); });
            at(t + 20, [a] { SendMouse(g_host.frame, MouseAction::Press, ScreenPoint(a.x1, a.y1)); });
            at(t + 60, [a] { SendMouse(g_host.frame, MouseAction::Release, ScreenPoint(a.x1, a.y1)); });
            t += 300;
            break;
        case ctlhost::Action::Kind::Drag:
            at(t, [a] { SendMouse(g_host.frame, MouseAction::Move, ScreenPoint(a.x1, a.y1)); });
            at(t + 20, [a] { SendMouse(g_host.frame, MouseAction::Press, ScreenPoint(a.x1, a.y1)); });
            for (int i = 1; i <= 10; ++i) {
                // Ten intermediate moves 30 ms apart, from t+50 to t+320. Dragging from (10,0) to
                // (110,0), move 3 is at x = 10 + 100*3/10 = 40. The division truncates toward zero
                // when the distance is negative.
                at(t + 20 + uint64_t(i) * 30, [a, i] {
                    POINT p = ScreenPoint(a.x1 + (a.x2 - a.x1) * i / 10, a.y1 + (a.y2 - a.y1) * i / 10);
                    SendMouse(g_host.frame, MouseAction::Move, p);
                });
            }
            at(t + 500, [a] { SendMouse(g_host.frame, MouseAction::Release, ScreenPoint(a.x2, a.y2)); });
            t += 800;
            break;
        case ctlhost::Action::Kind::Key: {
            // The key name is looked up once, when planning, not each time the key is sent.
            int vk = user::runmode::VirtualKeyByName(a.key);
            at(t, [vk] { ctlhost::SendKey(g_host.frame, vk, true); });
            at(t + 20, [vk] { ctlhost::SendKey(g_host.frame, vk, false); });
            t += 100;
            break;
        }
        case ctlhost::Action::Kind::Wait:
            t += uint64_t(a.ms);
            break;
        }
    }
    // Last step, 400 ms after the final action: it writes the screenshot if one was asked for,
    // then closes through WM_CLOSE so the control is torn down as on any other close.
    at(t + 400, [] {
        if (!g_host.options.screenshot.empty() && !user::SaveScreenPng(g_host.options.screenshot))
            std::fprintf(stderr, "ctlhost: %s: cannot write the screenshot\n", g_host.options.screenshot.c_str());
        PostMessage(g_host.frame, WM_CLOSE, 0, 0);
    });
}

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_TIMER:
        if (w == kStepTimer) {
            uint64_t now = GetTickCount64();
            // Runs every step that is due, so a late tick catches up on several steps at once. A
            // step that posts WM_CLOSE only queues it, so the later due steps of this tick still
            // run.
            while (g_host.nextStep < g_host.steps.size() && g_host.steps[g_host.nextStep].first <= now)
                g_host.steps[g_host.nextStep++].second();
        }
        return 0;
    case WM_CLOSE:
        // The control goes before its container window.
        if (g_host.control) {
            // Closing without saving and dropping the client site before DestroyWindow lets the
            // control leave while its container window still exists.
            if (auto ole = g_host.control.As<IOleObject>()) {
                ole->Close(OLECLOSE_NOSAVE);
                ole->SetClientSite(nullptr);
            }
        }
        DestroyWindow(h);
        return 0;
    case WM_DESTROY:
        // Ends the message loop in RunHost, which returns the 0 passed here.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

// Loads the module and calls its DllRegisterServer or DllUnregisterServer. It returns 0 on
// success, or 1 after printing the reason.
int RegisterModule(const ctlhost::Options& o)
{
    HMODULE module = LoadLibraryA(o.module.c_str());
    if (!module) {
        std::fprintf(stderr, "ctlhost: %s: cannot load the module\n", o.module.c_str());
        return 1;
    }
    const char* entry = o.mode == ctlhost::Options::Mode::Register ? "DllRegisterServer" : "DllUnregisterServer";
    using EntryPoint = HRESULT (*)();
    auto fn = reinterpret_cast<EntryPoint>(GetProcAddress(module, entry));
    // A module without the entry point counts as failing with E_FAIL. The module is freed before
    // the result is checked, and a failing HRESULT is printed as eight hex digits.
    HRESULT hr = fn ? fn() : E_FAIL;
    FreeLibrary(module);
    if (FAILED(hr)) {
        std::fprintf(stderr, "ctlhost: %s: %s failed (0x%08X)\n", o.module.c_str(), entry, unsigned(hr));
        return 1;
    }
    std::printf("%s %s\n", o.mode == ctlhost::Options::Mode::Register ? "registered" : "unregistered",
                o.module.c_str());
    return 0;
}

const cli::Tool kTool = {
    "ctlhost",
    "ctlhost register|unregister MODULE\n"
    "       ctlhost --describe PROGID\n"
    "       ctlhost PROGID [--size WxH] [NAME=VALUE]... [call:MEMBER[(ARG,...)]]... [--do ACTIONS]\n"
    "               [--events] [--screenshot FILE] [--display qt|offscreen|headless]\n"
    "  register MODULE     calls the module's DllRegisterServer (unregister: DllUnregisterServer)\n"
    "  --describe PROGID   prints every method, property and event of the control with its DISPID,\n"
    "                      parameter count and help string, from its type information\n"
    "  PROGID              the control to host, created through the registry\n"
    "  --size WxH          the control's size in pixels (default 320x240)\n"
    "  NAME=VALUE          a property: through the control's property bag, else put by name\n"
    "  call:MEMBER(ARG,..) a member called after activation, its result printed\n"
    "  --do ACTIONS        click:X,Y drag:X1,Y1,X2,Y2 key:NAME wait:MS separated by ';' (control\n"
    "                      coordinates); the program closes after them\n"
    "  --events            also prints the site's focus and activation notices and the advise\n"
    "                      notices (data and view changes, saves, closes, renames)\n"
    "  --screenshot FILE   PNG of the screen (after the actions with --do)\n"
    "Each event is printed with the watched properties it changed.\n",
};

int Usage(const std::string& why) { cli::BadUsage(kTool, why); }

// Sets up the control in this order: create it, read its class, make and size the frame, connect
// the event and notice sinks, embed it with the properties, make the calls, take the first
// snapshot and plan the actions. It then runs the message loop until the frame is destroyed.
int RunHost(ctlhost::Options& o)
{
    HostState& host = g_host;
    HRESULT hr = com::CreateInstanceByName(o.progId, IID_IUnknown, host.control.ReceiveVoid());
    if (FAILED(hr) || !host.control) {
        std::fprintf(stderr, "ctlhost: %s: cannot create the control (0x%08X); is its module registered?\n",
                     o.progId.c_str(), unsigned(hr));
        return 1;
    }
    // Every property read, property put and call goes through this dispatch pointer.
    host.dispatch = host.control.As<IDispatch>();
    CLSID clsid{};
    if (auto persist = host.control.As<IPersistStreamInit>())
        persist->GetClassID(&clsid);
    // The CLSID comes from IPersistStreamInit and chooses which event names and watched properties
    // apply.
    host.view = ViewOf(clsid);

    WNDCLASS wc;
    wc.lpfnWndProc = FrameProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "CtlHostFrame";
    RegisterClass(&wc);
    std::string title = "ctlhost - " + o.progId;
    host.frame = CreateWindowEx(0, "CtlHostFrame", title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                                o.width + 2 * kMargin, o.height + 2 * kMargin, nullptr, nullptr, nullptr, nullptr);
    if (!host.frame)
        return 1;
    // Grow the frame until its client area holds the control and the margins.
    RECT client, outer;
    GetClientRect(host.frame, &client);
    GetWindowRect(host.frame, &outer);
    // The frame was created with the wanted client size as its outer size, so this grows it by the
    // space the borders and title took. For a 320-wide control the wanted client width is 336; if
    // the client came out 320 wide, the outer width grows by 16.
    SetWindowPos(host.frame, nullptr, 0, 0, (outer.right - outer.left) + (o.width + 2 * kMargin - client.right),
                 (outer.bottom - outer.top) + (o.height + 2 * kMargin - client.bottom), SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(host.frame, SW_SHOW);
    // The run mode's own close request also goes through WM_CLOSE, so teardown is the same
    // whichever side ends the run.
    user::runmode::SetCloseAction([] { PostMessage(g_host.frame, WM_CLOSE, 0, 0); });

    IID events = IID_NULL;
    // The events IID stays IID_NULL when the control cannot name its default source interface. A
    // failed connection is reported, but the run goes on.
    if (auto info = host.control.As<IProvideClassInfo2>())
        info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
    auto sink = atl::RecordingSink::Make(events, OnEvent);
    if (!atl::AdviseSink(host.control.Get(), events, sink.Get()))
        std::fprintf(stderr, "ctlhost: %s: no event connection\n", o.progId.c_str());

    auto site = atl::ContainerSite::Make();
    com::ComPtr<atl::RecordingAdviseSink> adviseSink;
    if (o.siteNotices) {
        // Makes a printer that prefixes each notice with its source, "site" or "advise", and
        // flushes so the line appears at once.
        auto print = [](const char* from) {
            return [from](const std::string& notice) {
                std::printf("%s %s\n", from, notice.c_str());
                std::fflush(stdout);
            };
        };
        site->onNotice = print("site");
        adviseSink = atl::RecordingAdviseSink::Make(print("advise"));
        DWORD cookie = 0;
        if (auto object = host.control.As<IOleObject>())
            object->Advise(adviseSink.Get(), &cookie);
        FORMATETC any;
        if (auto data = host.control.As<IDataObject>())
            data->DAdvise(&any, ADVF_NODATA, adviseSink.Get(), &cookie);
        if (auto view = host.control.As<IViewObject>())
            view->SetAdvise(DVASPECT_CONTENT, 0, adviseSink.Get());
    }
    auto bag = com::PropertyBag::Make();
    // Every value goes in as a string. Names are widened unit by unit, so only ASCII names come
    // through intact.
    for (auto& [name, value] : o.properties) {
        com::Variant v = com::Variant::Ansi(value);
        std::u16string wide(name.begin(), name.end());
        bag->Write(wide.c_str(), &v);
    }
    RECT position = {kMargin, kMargin, kMargin + o.width, kMargin + o.height};
    // The bag is passed only when there is at least one pair; with none, Embed gets null.
    hr = atl::Embed(host.control.Get(), site.Get(), o.properties.empty() ? nullptr : bag.Get(), nullptr, host.frame,
                    position);
    // E_NOINTERFACE is taken to mean the control has no property bag, and each pair is then put by
    // name. A failed put is reported without ending the run, while any other failure of Embed ends
    // the run with status 1.
    if (hr == E_NOINTERFACE) {
        // No property bag: the pairs go in by name, as a script would put them.
        for (auto& [name, value] : o.properties) {
            std::u16string wide(name.begin(), name.end());
            HRESULT put =
                com::InvokeByName(host.dispatch.Get(), wide, DISPATCH_PROPERTYPUT, {com::Variant::Ansi(value)});
            if (FAILED(put))
                std::fprintf(stderr, "ctlhost: %s: cannot set (0x%08X)\n", name.c_str(), unsigned(put));
        }
    } else if (FAILED(hr)) {
        std::fprintf(stderr, "ctlhost: %s: cannot activate the control (0x%08X)\n", o.progId.c_str(), unsigned(hr));
        return 1;
    }
    // ScreenPoint needs this in-place window, and without one no actions are planned.
    if (auto window = host.control.As<IOleInPlaceObject>())
        window->GetWindow(&host.controlWindow);

    for (const ctlhost::Call& call : o.calls) {
        std::vector<com::Variant> args;
        for (const std::string& a : call.arguments)
            args.push_back(com::Variant::Ansi(a));
        std::u16string wide(call.member.begin(), call.member.end());
        com::Variant result;
        // Each member is invoked as a method or a property get, so one syntax covers both, and its
        // arguments go as strings for the control to convert. A call returning 5 prints "call Add
        // -> 0x00000000 5"; the value is left off when the result is empty.
        HRESULT r = com::InvokeByName(host.dispatch.Get(), wide, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result);
        std::printf("call %s -> 0x%08X%s%s\n", call.member.c_str(), unsigned(r), result.vt != VT_EMPTY ? " " : "",
                    result.vt != VT_EMPTY ? Text(result).c_str() : "");
    }
    std::fflush(stdout);
    // Seeds the stored values without printing, so the first event lists only what changed after
    // the calls.
    TakeSnapshot(false, "");
    // Steps start 300 ms from now, and the 5 ms timer checks for due steps. With --do but no
    // in-place window nothing is scheduled, and the frame stays open until it is closed some other
    // way.
    if (o.hasActions && host.controlWindow) {
        PlanActions(GetTickCount64() + 300);
        SetTimer(host.frame, kStepTimer, 5, nullptr);
    }

    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The references are dropped after the loop, once the frame and the control's window are gone,
    // and before main stops the run mode.
    host.dispatch.Reset();
    host.control.Reset();
    return int(m.wParam);
}

} // namespace

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kTool, argc, argv))
        return 0;
    // With scripted actions the screenshot waits for them, so the run mode does not take it at idle.
    std::vector<char*> kept;
    std::string screenshot;
    bool hasActions = false;
    // This first pass only finds whether --do appears anywhere, since --screenshot may come before
    // it.
    for (int i = 0; i < argc; ++i)
        hasActions = hasActions || std::string(argv[i]) == "--do";
    for (int i = 0; i < argc; ++i) {
        // With --do, --screenshot and its file are taken out of what the run mode sees and kept
        // here; without --do they stay in the list.
        if (hasActions && std::string(argv[i]) == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
            continue;
        }
        kept.push_back(argv[i]);
    }
    int keptCount = int(kept.size());
    kept.push_back(nullptr);
    // Registering and describing need no display.
    bool registering = keptCount > 1 && (std::string(kept[1]) == "register" || std::string(kept[1]) == "unregister" ||
                                         std::string(kept[1]) == "--describe");
    // The run mode takes its own options (--display, --screenshot) before ours are read.
    if (!registering) {
        if (int status = user::runmode::Start(keptCount, kept.data(), "ctlhost"))
            return status;
    }
    // Drops the program name, so parsing sees only the arguments after it.
    std::vector<std::string> args(kept.begin() + 1, kept.begin() + keptCount);
    ctlhost::Options options;
    std::string error;
    if (!ctlhost::ParseOptions(args, &options, &error)) {
        if (!registering)
            user::runmode::Stop();
        return Usage(error);
    }
    // A screenshot taken out above overrides any the options held, so with --do the last planned
    // step writes it.
    if (!screenshot.empty())
        options.screenshot = screenshot;
    if (options.mode == ctlhost::Options::Mode::Describe)
        return ctlhost::DescribeControl(options.progId, stdout);
    if (registering)
        return RegisterModule(options);
    // The options are copied into g_host so the planned steps, which read g_host.options, see them
    // for the whole run.
    g_host.options = options;
    int status = RunHost(g_host.options);
    user::runmode::Stop();
    return status;
}
