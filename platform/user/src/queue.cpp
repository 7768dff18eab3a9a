// The message queue: sending, posting, retrieving and dispatching; timers; input routing,
// capture, focus and activation; key states and cursors.
#include "core.h"

#include "platform/desktop_feedback.h"
#include "platform/run_mode.h"

#include "platform/clock.h"
#include "platform/winerror.h"

#include <algorithm>
#include <cstdlib>

namespace user {
namespace {

// A filter value that matches only messages posted with no window.
const HWND kThreadOnly = reinterpret_cast<HWND>(-1);

// 0 and 0 accept every message. A reversed range wraps around, so a min of 0x200 and a max of
// 0x100 accept 0x200 and up, and 0x100 and below.
bool InRange(UINT message, UINT min, UINT max)
{
    if (min == 0 && max == 0)
        return true;
    if (min <= max)
        return message >= min && message <= max;
    return message >= min || message <= max; // a reversed range wraps
}

// Walks up the target's parents, so a window filter also matches messages for that window's
// descendants. A message for a destroyed window matches only a null filter.
bool MatchesWindow(HWND target, HWND filter)
{
    if (!filter)
        return true;
    if (filter == kThreadOnly)
        return target == nullptr;
    for (Window* w = W(target); w; w = w->parent)
        if (w->handle == filter)
            return true;
    return false;
}

// Cuts the millisecond clock to 32 bits. The double-click test subtracts these unsigned values, so
// the wrap does no harm there.
DWORD Time32() { return DWORD(NowMs()); }

// Each coordinate is cut to a signed 16-bit value, so negative screen positions survive: x = -5
// becomes the low word 0xFFFB.
LPARAM PackPoint(POINT p) { return MAKELPARAM(WORD(SHORT(p.x)), WORD(SHORT(p.y))); }

// Built from the key snapshot that goes with the input, not from the current state.
WPARAM KeyFlags(const BYTE* keys)
{
    WPARAM f = 0;
    if (keys[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80)
        f |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

int ButtonVk(MouseButton b)
{
    return b == MouseButton::Left ? VK_LBUTTON : b == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

UINT ButtonMessage(MouseButton b, bool down)
{
    switch (b) {
    case MouseButton::Left:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::Right:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
}

// Bit 0x80 is the down state and bit 0x01 the toggle. The toggle flips only on a press from up, so
// held-key repeats do not flip it. For example: 0x00, press 0x81, release 0x01, press 0x80.
void SetKey(BYTE* keys, int vk, bool down)
{
    if (down) {
        if (!(keys[vk] & 0x80))
            keys[vk] ^= 0x01; // toggles with each press
        keys[vk] |= 0x80;
    } else {
        keys[vk] &= BYTE(~0x80);
    }
}

// Finds the deepest visible window under a screen point, skipping `excluded` windows (those that
// answered HTTRANSPARENT) and everything inside them. Disabled children give the point to their parent.
Window* Deepest(Window* w, POINT screen, const std::vector<Window*>& excluded)
{
    // A point outside the client area, such as one on the frame, stays with w. Children are tested
    // in list order and the first hit wins, so earlier children lie above later ones. Region tests
    // use coordinates relative to the child window.
    RECT c = ScreenClientRect(w);
    if (!PtInRect(&c, screen))
        return w;
    for (Window* child : w->children) {
        if (!(child->style & WS_VISIBLE) || std::count(excluded.begin(), excluded.end(), child))
            continue;
        RECT r = ScreenWindowRect(child);
        if (!PtInRect(&r, screen))
            continue;
        if (child->region && !PtInRegion(child->region, screen.x - r.left, screen.y - r.top))
            continue;
        if (child->style & WS_DISABLED)
            return w;
        return Deepest(child, screen, excluded);
    }
    return w;
}

// Top-level windows are tested in desktop order, front first, skipping hidden, minimized and
// excluded ones, and the first that contains the point and its region is searched down.
Window* FindUnder(POINT screen, const std::vector<Window*>& excluded)
{
    for (Window* top : S().desktop.children) {
        if (!(top->style & WS_VISIBLE) || top->minimized || std::count(excluded.begin(), excluded.end(), top))
            continue;
        RECT r = ScreenWindowRect(top);
        if (!PtInRect(&r, screen))
            continue;
        if (top->region && !PtInRegion(top->region, screen.x - r.left, screen.y - r.top))
            continue;
        return Deepest(top, screen, excluded);
    }
    return nullptr;
}

struct Hit {
    Window* w = nullptr;
    LRESULT code = HTNOWHERE;
};

// Sends WM_NCHITTEST to the window found. An answer of HTTRANSPARENT excludes that window and the
// search repeats, so the point goes to what lies behind it. Destruction during the test, or more
// than 256 rounds, gives no window.
Hit HitTest(POINT screen)
{
    std::vector<Window*> excluded;
    for (int guard = 0; guard < 256; ++guard) {
        Window* w = FindUnder(screen, excluded);
        if (!w)
            return {};
        HWND h = w->handle;
        LRESULT code = Send(w, WM_NCHITTEST, 0, PackPoint(screen));
        if (!(w = W(h)))
            return {};
        if (code != HTTRANSPARENT)
            return {w, code};
        excluded.push_back(w);
    }
    return {};
}

// A disabled window or any disabled ancestor below the desktop makes the window count as disabled.
bool Enabled(Window* w)
{
    for (; w && w != &S().desktop; w = w->parent)
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

// Turns raw input into the message it becomes now. Returns false when it goes to no window.
bool Route(RawInput& in)
{
    State& s = S();
    MSG m{};
    // Input queued for a set time carries that time, so delayed clicks are timed, and compared for
    // double clicks, as if they happened then.
    m.time = DWORD(in.atMs ? in.atMs : NowMs());
    m.pt = in.pt;
    switch (in.kind) {
    case RawInput::AppActivation:
        // Carried out when reached, in order with the input around it; no message remains.
        if (in.down) {
            // Activation of the program picks a window only when none is active, so it never takes
            // activation from a window that already has it.
            if (Window* top = TopLevelOf(W(in.hwnd)); top && !s.active)
                ActivateWindow(top, WA_ACTIVE);
        } else {
            // The active handle is cleared before the messages go out, so their handlers see no
            // active window. Focus is then dropped too.
            HWND old = s.active;
            s.active = nullptr;
            if (Window* o = W(old)) {
                Send(o, WM_NCACTIVATE, FALSE, 0);
                if ((o = W(old)))
                    Send(o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
            }
            if (s.focus)
                SetFocus(nullptr);
        }
        return false;
    case RawInput::Close:
    case RawInput::SystemCommand:
        if (!W(in.hwnd))
            return false;
        m.hwnd = in.hwnd;
        m.message = WM_SYSCOMMAND;
        // A system command carries its command in vk.
        m.wParam = in.kind == RawInput::Close ? SC_CLOSE : WPARAM(in.vk);
        m.lParam = PackPoint(in.pt);
        in.routed = m;
        return true;
    case RawInput::Placement:
        // Carried out when reached, in order with the input around it; no message remains.
        ApplyNativePlacement(in.hwnd, in.rect);
        return false;
    case RawInput::DisplayChange:
        ApplyDisplayChange();
        return false;
    case RawInput::Key:
    case RawInput::Char: {
        // Keys go to the focus window. Without one they go to the active top-level window as
        // system keys.
        Window* target = W(s.focus);
        bool sys = false;
        if (!target) {
            target = W(s.active);
            sys = true;
        }
        if (!target)
            return false;
        // Alt counts only when Ctrl is not also held.
        bool alt = (in.keysAfter[VK_MENU] & 0x80) && !(in.keysAfter[VK_CONTROL] & 0x80);
        if (in.kind == RawInput::Char) {
            m.message = WM_CHAR;
            m.wParam = WPARAM(BYTE(in.text.empty() ? 0 : in.text[0]));
            m.lParam = 1;
        } else {
            sys = sys || alt || in.vk == VK_MENU || in.vk == VK_F1 + 9; // Alt and F10 are system keys
            m.message = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
            m.wParam = WPARAM(in.vk);
            LPARAM lp = 1;
            // These are the standard key lParam bits: bit 29 for Alt, bit 30 for the previous
            // state and bit 31 for release. s.keys still shows the state before this input,
            // because it changes only when a message is removed, so a second press while held is a
            // repeat.
            if (alt)
                lp |= LPARAM(1) << 29;
            if (!in.down)
                lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
            else if (s.keys[in.vk] & 0x80)
                lp |= LPARAM(1) << 30; // auto-repeat
            m.lParam = lp;
        }
        m.hwnd = target->handle;
        in.routed = m;
        return true;
    }
    default:
        break;
    }

    // Mouse input: the capture window takes everything in client coordinates.
    UINT clientMsg = in.kind == RawInput::MouseMove ? WM_MOUSEMOVE
                     : in.kind == RawInput::Wheel   ? WM_MOUSEWHEEL
                                                    : ButtonMessage(in.button, in.down);
    WPARAM flags = KeyFlags(in.keysAfter);
    // With capture, the wheel keeps screen coordinates and every other mouse message gets the
    // capturing window's client coordinates, wherever the pointer is.
    if (Window* cap = W(s.capture)) {
        m.hwnd = cap->handle;
        m.message = clientMsg;
        POINT p = in.pt;
        if (clientMsg != WM_MOUSEWHEEL)
            ScreenToClient(cap->handle, &p);
        m.wParam = clientMsg == WM_MOUSEWHEEL ? MAKEWPARAM(WORD(flags), WORD(SHORT(in.delta))) : flags;
        m.lParam = PackPoint(p);
        in.routed = m;
        return true;
    }
    if (clientMsg == WM_MOUSEWHEEL) {
        // The wheel goes to the focus window (its parents may pass it on), as the system does.
        Window* target = W(s.focus);
        if (!target)
            target = W(s.active);
        if (!target)
            return false;
        m.hwnd = target->handle;
        m.message = WM_MOUSEWHEEL;
        m.wParam = MAKEWPARAM(WORD(flags), WORD(SHORT(in.delta)));
        m.lParam = PackPoint(in.pt);
        in.routed = m;
        return true;
    }

    // Input over no window, or over a disabled window or one with a disabled ancestor, is dropped.
    Hit hit = HitTest(in.pt);
    if (!hit.w || !Enabled(hit.w))
        return false;
    HWND h = hit.w->handle;
    bool down = in.kind == RawInput::MouseButton && in.down;
    // A press on an inactive top-level window sends WM_MOUSEACTIVATE first. Zero counts as
    // activate. The eat answers drop the click after any activation.
    if (down) {
        // A press activates the window's top-level window unless it declines.
        Window* top = TopLevelOf(hit.w);
        if (top && top->handle != s.active && !(top->exStyle & WS_EX_NOACTIVATE)) {
            LRESULT ma =
                Send(hit.w, WM_MOUSEACTIVATE, WPARAM(top->handle), MAKELPARAM(WORD(hit.code), WORD(clientMsg)));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0)
                if (W(top->handle))
                    ActivateWindow(top, WA_CLICKACTIVE);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                return false;
        }
        if (!W(h))
            return false;
    }
    // WM_SETCURSOR is sent before each routed mouse message, moves included.
    Send(W(h), WM_SETCURSOR, WPARAM(h), MAKELPARAM(WORD(hit.code), WORD(clientMsg)));
    Window* w = W(h);
    if (!w)
        return false;
    m.hwnd = h;
    if (hit.code == HTCLIENT) {
        m.message = clientMsg;
        POINT p = in.pt;
        ScreenToClient(h, &p);
        m.wParam = flags;
        m.lParam = PackPoint(p);
    } else {
        // Non-client messages keep the same order as client ones: WM_LBUTTONDOWN (0x201) - 0x200 +
        // 0xA0 gives WM_NCLBUTTONDOWN (0xA1). They carry the hit code and screen coordinates.
        m.message = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = WPARAM(hit.code);
        m.lParam = PackPoint(in.pt);
    }
    // Double clicks: the second press of a button on the same window within the time and distance.
    if (down) {
        ClickMemory& last = s.lastClick;
        int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // A double click needs the same window, the same message, a press within the double-click
        // time, and a distance of at most half the double-click size on each axis.
        bool dbl = last.valid && last.hwnd == h && last.message == m.message &&
                   m.time - DWORD(last.time) <= s.doubleClickTime && std::abs(last.pt.x - in.pt.x) <= cx &&
                   std::abs(last.pt.y - in.pt.y) <= cy;
        bool isClient = hit.code == HTCLIENT;
        // In the client area, only classes with CS_DBLCLKS get double clicks; on the frame they
        // always come. After a double click the memory is cleared, so a third press is a plain
        // press.
        if (dbl && (!isClient || (w->cls->wc.style & CS_DBLCLKS))) {
            m.message += 2; // WM_xBUTTONDBLCLK follows WM_xBUTTONDOWN by two
            last.valid = false;
        } else {
            last = {h, m.message, m.time, in.pt, true};
        }
    }
    in.routed = m;
    return true;
}

// The next input that is due, routed; null when none is due.
RawInput* DueInput()
{
    // Input is sorted by due time, so when the front is not due, nothing is. Each entry is routed
    // once when it reaches the front, and the routed message stays until TakeMessage removes it,
    // so a peek without removal sees it again.
    State& s = S();
    uint64_t now = NowMs();
    while (!s.input.empty()) {
        RawInput& front = s.input.front();
        if (front.atMs > now)
            return nullptr;
        if (!front.routed && !front.dropped) {
            // The cursor follows mouse input when the input is routed, not when its message is
            // removed.
            if (front.kind == RawInput::MouseMove || front.kind == RawInput::MouseButton ||
                front.kind == RawInput::Wheel)
                s.cursor = front.pt;
            // Routing runs window procedures, which may queue input: work on a copy and put the
            // result back into the entry if it is still there.
            RawInput copy = front;
            bool routed = Route(copy);
            auto it = std::find_if(s.input.begin(), s.input.end(),
                                   [&](const RawInput& x) { return x.serial == copy.serial; });
            if (it == s.input.end())
                continue;
            it->routed = copy.routed;
            it->dropped = !routed;
            continue; // look at the front again
        }
        if (front.dropped) {
            // Dropped input still applies its key snapshot, so key state keeps up with input that
            // produced no message.
            std::copy(std::begin(front.keysAfter), std::end(front.keysAfter), std::begin(s.keys));
            s.input.pop_front();
            continue;
        }
        return &front;
    }
    return nullptr;
}

// Picks the due timer with the earliest due time, the oldest timer winning ties. The message range
// is tested against WM_TIMER.
Timer* DueTimer(HWND filter, UINT min, UINT max)
{
    State& s = S();
    uint64_t now = NowMs();
    Timer* best = nullptr;
    for (Timer& t : s.timers) {
        if (t.due > now || !MatchesWindow(t.hwnd, filter) || !InRange(WM_TIMER, min, max))
            continue;
        if (!best || t.due < best->due || (t.due == best->due && t.serial < best->serial))
            best = &t;
    }
    return best;
}

// Lets the backend and run mode catch up, then looks in this order: posted messages, quit, input,
// paint, timers. Paint and timer messages are made on the spot, not queued.
bool TakeMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    State& s = S();
    if (s.backend)
        s.backend->Poll();
    runmode::Tick();
    // Posted messages first, in order.
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!MatchesWindow(it->hwnd, filter) || !InRange(it->message, min, max))
            continue;
        *msg = *it;
        if (remove)
            s.posted.erase(it);
        s.lastMsg = *msg;
        return true;
    }
    // Quit is reported only to an unfiltered or thread-only retrieval, and only after every
    // matching posted message.
    if (s.quit && (filter == nullptr || filter == kThreadOnly) && InRange(WM_QUIT, min, max)) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = WPARAM(s.quitCode);
        msg->time = Time32();
        msg->pt = s.cursor;
        if (remove)
            s.quit = false;
        return true;
    }
    // Input, in order; filtered input waits while later input is not looked at.
    if (RawInput* in = DueInput()) {
        if (MatchesWindow(in->routed->hwnd, filter) && InRange(in->routed->message, min, max)) {
            *msg = *in->routed;
            if (remove) {
                // Key state changes only when the message is removed, so GetKeyState while
                // handling it already includes it.
                std::copy(std::begin(in->keysAfter), std::end(in->keysAfter), std::begin(s.keys));
                if (in->kind == RawInput::Key && in->down) {
                    // The key's text is kept so TranslateMessage can use it for the message with
                    // the same time and key.
                    s.lastKeyText = in->text;
                    s.lastKeyTime = msg->time;
                    s.lastKeyVk = msg->wParam;
                }
                s.input.pop_front();
            }
            s.lastMsg = *msg;
            return true;
        }
    }
    if (InRange(WM_PAINT, min, max)) {
        if (Window* w = FindPaintWindow(filter)) {
            *msg = MSG{};
            msg->hwnd = w->handle;
            msg->message = WM_PAINT;
            msg->time = Time32();
            msg->pt = s.cursor;
            s.lastMsg = *msg;
            return true; // WM_PAINT stays until the window is validated
        }
    }
    if (Timer* t = DueTimer(filter, min, max)) {
        *msg = MSG{};
        msg->hwnd = t->hwnd;
        msg->message = WM_TIMER;
        msg->wParam = t->id;
        msg->lParam = reinterpret_cast<LPARAM>(t->proc);
        msg->time = Time32();
        msg->pt = s.cursor;
        // The next due time counts from removal, not from the old due time, so a late timer fires
        // once instead of catching up.
        if (remove)
            t->due = NowMs() + std::max<UINT>(1, t->interval);
        s.lastMsg = *msg;
        return true;
    }
    return false;
}

} // namespace

uint64_t NowMs() { return platform_clock::NowMs(); }

// Calls the window procedure directly. sendDepth counts how deeply sends are nested. A null window
// or procedure gives 0.
LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!w || !w->proc)
        return 0;
    State& s = S();
    s.sendDepth++;
    LRESULT r = w->proc(w->handle, message, wParam, lParam);
    s.sendDepth--;
    return r;
}

// Drops posted messages for the window. Queued input is handled by ForgetWindowInInput.
void RemoveMessagesFor(HWND hwnd)
{
    auto& q = S().posted;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == hwnd; }), q.end());
}

void KillTimersOf(HWND hwnd)
{
    auto& t = S().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

void ForgetWindowInInput(HWND hwnd)
{
    for (RawInput& in : S().input)
        if (in.routed && in.routed->hwnd == hwnd) {
            // A reset entry goes through DueInput's routing again, against the windows that exist
            // then.
            in.routed.reset(); // routed again when reached
        }
}

// Sets the active handle before telling the old window, and stops if a handler activates something
// else or the window disappears. The window then moves to the front of its band: the front for
// topmost windows, otherwise just after all topmost ones. Each window it owns goes in front of it,
// keeping their relative order.
void ActivateWindow(Window* top, WORD how)
{
    State& s = S();
    if (!top || !IsTopLevel(top) || s.active == top->handle)
        return;
    HWND h = top->handle;
    HWND old = s.active;
    s.active = h;
    if (Window* o = W(old)) {
        Send(o, WM_NCACTIVATE, FALSE, 0);
        if ((o = W(old)))
            Send(o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(h));
    }
    if (!(top = W(h)) || s.active != h)
        return;
    // The active window comes to the top of its band.
    auto& list = s.desktop.children;
    if (list.empty() || list.front() != top) {
        std::vector<Window*> before = list;
        list.erase(std::remove(list.begin(), list.end(), top), list.end());
        auto at = list.begin();
        if (!(top->exStyle & WS_EX_TOPMOST))
            while (at != list.end() && ((*at)->exStyle & WS_EX_TOPMOST))
                ++at;
        list.insert(at, top);
        std::vector<Window*> owned;
        for (Window* c : list)
            if (c->owner == top)
                owned.push_back(c);
        // Going backwards while inserting each at the band's front leaves the owned windows in
        // their original order.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            Window* c = *it;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
            auto at2 = list.begin();
            if (!(c->exStyle & WS_EX_TOPMOST))
                while (at2 != list.end() && ((*at2)->exStyle & WS_EX_TOPMOST))
                    ++at2;
            list.insert(at2, c);
        }
        if (before != list)
            NotifyChanged(top);
    }
    if (s.backend)
        s.backend->ActiveChanged(h);
    // The newly active window gets WM_NCACTIVATE, then WM_ACTIVATE with the previous active handle
    // in lParam.
    Send(top, WM_NCACTIVATE, TRUE, 0);
    if ((top = W(h)))
        Send(top, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
}

// Returns false on a pending close, on WM_QUIT, on a GetMessage error and on the close request's
// wake-up message; true otherwise.
bool ModalGetMessage(MSG* msg)
{
    // A close request ends the modal loop; the program's own loop then closes the program.
    if (runmode::ClosePending())
        return false;
    BOOL r = GetMessage(msg, nullptr, 0, 0);
    if (r == 0) {
        // The quit is posted again so the program's own loop sees it after the modal loop ends.
        PostQuitMessage(int(msg->wParam));
        return false;
    }
    // The request's wake-up message carries nothing else.
    if (msg->message == WM_NULL && !msg->hwnd && runmode::ClosePending())
        return false;
    return r > 0;
}

// Backend input entry points ---------------------------------------------------------------------

namespace {
// A new entry goes after every entry due no later than it, so entries due at the same time keep
// their queue order, while immediate input (time 0) goes ahead of delayed input not yet due. The
// serial identifies the entry while its routing runs on a copy. The returned reference is filled
// in at once, before anything else changes the queue.
RawInput& NewInput(RawInput::Kind kind, uint64_t atMs)
{
    State& s = S();
    RawInput in;
    in.kind = kind;
    in.atMs = atMs;
    in.serial = ++s.inputSerial;
    // Delayed input keeps its place behind input already queued.
    auto it = s.input.end();
    while (it != s.input.begin() && (it - 1)->atMs > atMs)
        --it;
    it = s.input.insert(it, std::move(in));
    return *it;
}

void SnapshotKeys(RawInput& in)
{
    // The snapshot is the key state after this input, because callers update the async keys first.
    std::copy(std::begin(S().asyncKeys), std::end(S().asyncKeys), std::begin(in.keysAfter));
}
} // namespace

void QueueMouseMove(POINT screen) { QueueMouseMoveAt(0, screen); }

void QueueMouseMoveAt(uint64_t atMs, POINT screen)
{
    RawInput& in = NewInput(RawInput::MouseMove, atMs);
    in.pt = screen;
    SnapshotKeys(in);
}

void QueueMouseButton(MouseButton button, bool down, POINT screen) { QueueMouseButtonAt(0, button, down, screen); }

void QueueMouseButtonAt(uint64_t atMs, MouseButton button, bool down, POINT screen)
{
    // The button's async state changes before the snapshot, so the snapshot includes this press or
    // release.
    SetKey(S().asyncKeys, ButtonVk(button), down);
    RawInput& in = NewInput(RawInput::MouseButton, atMs);
    in.pt = screen;
    in.button = button;
    in.down = down;
    SnapshotKeys(in);
}

void QueueMouseWheel(int delta, POINT screen)
{
    RawInput& in = NewInput(RawInput::Wheel, 0);
    in.pt = screen;
    in.delta = delta;
    SnapshotKeys(in);
}

void QueueKey(int virtualKey, bool down, const std::string& text)
{
    // Keys outside 1 to 255 are ignored, and neither key state nor the queue changes.
    if (virtualKey <= 0 || virtualKey > 255)
        return;
    SetKey(S().asyncKeys, virtualKey, down);
    RawInput& in = NewInput(RawInput::Key, 0);
    in.vk = virtualKey;
    in.down = down;
    in.text = text;
    SnapshotKeys(in);
}

void QueueChar(unsigned char ch)
{
    RawInput& in = NewInput(RawInput::Char, 0);
    in.text = std::string(1, char(ch));
    SnapshotKeys(in);
}

void QueueAppActivation(bool active, HWND topLevel)
{
    RawInput& in = NewInput(RawInput::AppActivation, 0);
    in.down = active;
    in.hwnd = topLevel;
    in.pt = S().cursor;
    SnapshotKeys(in);
}

void QueueClose(HWND hwnd)
{
    RawInput& in = NewInput(RawInput::Close, 0);
    in.hwnd = hwnd;
    in.pt = S().cursor;
    SnapshotKeys(in);
}

void QueueNativePlacement(HWND topLevel, const RECT& windowRect)
{
    RawInput& in = NewInput(RawInput::Placement, 0);
    in.hwnd = topLevel;
    in.rect = windowRect;
    in.pt = S().cursor;
    SnapshotKeys(in);
}

void QueueNativeSystemCommand(HWND topLevel, UINT command)
{
    RawInput& in = NewInput(RawInput::SystemCommand, 0);
    in.hwnd = topLevel;
    in.vk = int(command);
    in.pt = S().cursor;
    SnapshotKeys(in);
}

void QueueDisplayChange()
{
    RawInput& in = NewInput(RawInput::DisplayChange, 0);
    in.pt = S().cursor;
    SnapshotKeys(in);
}

// True for posted messages, a pending quit, due input or pending paint. Timers are not counted
// here.
bool HasQueuedWork()
{
    State& s = S();
    if (!s.posted.empty() || s.quit)
        return true;
    uint64_t now = NowMs();
    for (const RawInput& in : s.input)
        if (in.atMs <= now)
            return true;
    return PaintPending();
}

// The earliest due time among timers, queued input and the run mode, or UINT64_MAX when nothing is
// waiting.
uint64_t NextDueMs()
{
    State& s = S();
    uint64_t next = UINT64_MAX;
    for (const Timer& t : s.timers)
        next = std::min(next, t.due);
    for (const RawInput& in : s.input)
        next = std::min(next, in.atMs);
    return std::min(next, runmode::NextDueMs());
}

void SetIdleHook(IdleHook hook, void* context)
{
    S().idleHook = hook;
    S().idleContext = context;
}

void SetBackend(std::unique_ptr<Backend> backend) { S().backend = std::move(backend); }
Backend* CurrentBackend() { return S().backend.get(); }

} // namespace user

using namespace user;

// ---------------------------------------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dead handle sets ERROR_INVALID_WINDOW_HANDLE and returns 0 without calling anything.
    Window* w = W(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return Send(w, message, wParam, lParam);
}

// A null handle posts a thread message. The message is stamped with the current time and cursor.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !W(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = DWORD(NowMs());
    m.pt = S().cursor;
    S().posted.push_back(m);
    return TRUE;
}

// Everything runs on one thread, which always has id 1.
DWORD GetCurrentThreadId() { return 1; }

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (threadId != GetCurrentThreadId())
        return FALSE;
    return PostMessage(nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    S().quit = true;
    S().quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    // Only PM_REMOVE matters; other flags are ignored.
    return TakeMessage(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Blocks until a message comes. While nothing is waiting, the idle hook runs with an increasing
// count until it returns false, and it does not run again during this call. After that the backend
// waits until the next due time. With no backend, or a wait that fails, it returns FALSE with a
// bare WM_QUIT.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return -1;
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !W(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    State& s = S();
    long idleCount = 0;
    bool idle = true;
    for (;;) {
        if (TakeMessage(msg, hwnd, filterMin, filterMax, true)) {
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (idle && s.idleHook) {
            idle = s.idleHook(idleCount++, s.idleContext);
            continue;
        }
        runmode::NotifyIdle();
        uint64_t until = NextDueMs();
        if (!s.backend || !s.backend->Wait(until)) {
            // Nothing can ever arrive: the loop ends as if the program were asked to quit.
            *msg = MSG{};
            msg->message = WM_QUIT;
            return FALSE;
        }
    }
}

BOOL WaitMessage()
{
    State& s = S();
    if (HasQueuedWork())
        return TRUE;
    return s.backend && s.backend->Wait(NextDueMs()) ? TRUE : FALSE;
}

// Uses the text queued with the key when time and key match. Otherwise it falls back to keys that
// type the same on any layout: letters by Shift (Ctrl+C gives 3), digits without Shift, and space,
// Enter, Backspace, Tab and Escape. Other keys give FALSE.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    State& s = S();
    std::string text;
    if (msg->time == s.lastKeyTime && msg->wParam == s.lastKeyVk && !s.lastKeyText.empty()) {
        text = s.lastKeyText;
    } else {
        // Keys that type the same character on every layout.
        int vk = int(msg->wParam);
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        if (vk >= 'A' && vk <= 'Z')
            text = ctrl ? std::string(1, char(vk - 'A' + 1)) : std::string(1, char(shift ? vk : vk - 'A' + 'a'));
        else if (vk >= '0' && vk <= '9' && !shift)
            text = std::string(1, char(vk));
        else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE)
            text = std::string(1, char(vk));
    }
    if (text.empty())
        return FALSE;
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The characters come next, before anything else posted.
    auto& q = s.posted;
    auto at = q.begin();
    for (char c : text) {
        MSG m = *msg;
        m.message = charMsg;
        m.wParam = WPARAM(BYTE(c));
        // Moving past each inserted character keeps the text in order, so "ab" is posted as a then
        // b, ahead of everything else.
        at = q.insert(at, m) + 1;
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer with a callback never reaches a window procedure. A callback whose timer was killed
    // after the message was made is skipped.
    if (msg->message == WM_TIMER && msg->lParam) {
        // A timer with a callback: only while the timer still exists.
        bool alive = std::any_of(S().timers.begin(), S().timers.end(),
                                 [&](const Timer& t) { return t.hwnd == msg->hwnd && t.id == msg->wParam; });
        if (alive)
            reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    Window* w = W(msg->hwnd);
    if (!w)
        return 0;
    if (msg->message == WM_PAINT) {
        HWND h = msg->hwnd;
        LRESULT r = Send(w, WM_PAINT, 0, 0);
        // A window that paints nothing must not be asked forever.
        if ((w = W(h)) && !w->update.Empty()) {
            w->update.Clear();
            w->erase = false;
        }
        return r;
    }
    return Send(w, msg->message, msg->wParam, msg->lParam);
}

// The position of the last message taken, packed into two 16-bit halves like PackPoint does.
DWORD GetMessagePos()
{
    POINT p = S().lastMsg.pt;
    return MAKELONG(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
}

LONG GetMessageTime() { return LONG(S().lastMsg.time); }
BOOL InSendMessage() { return FALSE; } // one thread: no message ever comes from another

// ---------------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    // The interval is clamped to 10..0x7FFFFFFF ms. Window timers keep the given id. Thread timers
    // get a new id unless a non-zero id names one already there. Setting an existing timer
    // replaces its interval, due time and callback. A window timer with id 0 reports 1.
    State& s = S();
    if (hwnd && !W(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    elapseMs = std::clamp<UINT>(elapseMs, 10, 0x7FFFFFFF); // the system's own bounds
    if (!hwnd) {
        // Without a window, the id is chosen here unless it names an existing thread timer.
        bool exists =
            std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id && id; });
        if (!exists) {
            do {
                id = ++s.nextTimerId;
            } while (
                std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; }));
        }
    }
    for (Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) { // replaced: new interval, counted from now
            t.interval = elapseMs;
            t.due = NowMs() + elapseMs;
            t.proc = proc;
            return hwnd ? (id ? id : 1) : id;
        }
    Timer t;
    t.hwnd = hwnd;
    t.id = id;
    t.interval = elapseMs;
    t.due = NowMs() + elapseMs;
    t.proc = proc;
    t.serial = ++s.timerSerial;
    s.timers.push_back(t);
    return hwnd ? (id ? id : 1) : id;
}

// Removes only the exact pair of window and id, and returns FALSE when there is no such timer.
BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = S().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Capture, focus, activation, keys

HWND SetCapture(HWND hwnd)
{
    // Returns the previous capture window, which gets WM_CAPTURECHANGED naming the new one.
    // Setting the same window again sends nothing, and a dead handle returns null.
    State& s = S();
    Window* w = W(hwnd);
    if (!w)
        return nullptr;
    HWND old = s.capture;
    if (old == hwnd)
        return old;
    s.capture = hwnd;
    if (Window* o = W(old))
        Send(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    if (s.backend)
        s.backend->CaptureChanged(s.capture);
    return old;
}

// Always succeeds. The backend is told only when something was captured.
BOOL ReleaseCapture()
{
    State& s = S();
    HWND old = s.capture;
    s.capture = nullptr;
    if (Window* o = W(old))
        Send(o, WM_CAPTURECHANGED, 0, 0);
    if (old && s.backend)
        s.backend->CaptureChanged(nullptr);
    return TRUE;
}

HWND GetCapture() { return S().capture; }

// Null clears focus. A window being destroyed is refused. Focus in an inactive top-level window
// activates it first, and if the activation handlers set focus themselves, the previous focus is
// returned as is. Otherwise the old window gets WM_KILLFOCUS and then the new one gets
// WM_SETFOCUS, unless that handler moved focus on.
HWND SetFocus(HWND hwnd)
{
    State& s = S();
    HWND old = s.focus;
    if (hwnd) {
        Window* w = W(hwnd);
        if (!w || w->destroying)
            return nullptr;
        if (old == hwnd)
            return old;
        Window* top = TopLevelOf(w);
        if (top && s.active != top->handle) {
            ActivateWindow(top, WA_ACTIVE);
            if (!W(hwnd))
                return nullptr;
            if (s.focus == hwnd)
                return old;
            old = s.focus;
        }
    }
    if (old == hwnd)
        return old;
    s.focus = hwnd;
    if (Window* o = W(old))
        Send(o, WM_KILLFOCUS, WPARAM(hwnd), 0);
    if (s.focus != hwnd)
        return old; // the handler moved it on
    if (Window* w = W(hwnd))
        Send(w, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

HWND GetFocus() { return S().focus; }

// Activates the top-level window of the given window and returns whatever was active before, even
// if nothing changed.
HWND SetActiveWindow(HWND hwnd)
{
    Window* w = TopLevelOf(W(hwnd));
    HWND old = S().active;
    if (w)
        ActivateWindow(w, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return S().active; }
// TRUE when something was active before, or when the handle is now the active window.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || S().active == hwnd; }
HWND GetForegroundWindow() { return S().active; }

// Key state as of the last removed message: the high bit for down, the low bit for toggled.
// Out-of-range keys give 0.
SHORT GetKeyState(int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    BYTE k = S().keys[vk];
    return SHORT(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Includes input still in the queue and reports only the down bit.
SHORT GetAsyncKeyState(int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    return SHORT((S().asyncKeys[vk] & 0x80) ? 0x8000 : 0);
}

UINT GetDoubleClickTime() { return S().doubleClickTime; }

BOOL SetDoubleClickTime(UINT ms)
{
    // Zero puts back the default of 500 ms.
    S().doubleClickTime = ms ? ms : 500;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Window under a point

HWND WindowFromPoint(POINT screen)
{
    // Runs the same hit test as mouse routing, passing over windows that answer HTTRANSPARENT, and
    // gives up after 256 rounds.
    std::vector<Window*> excluded;
    for (int guard = 0; guard < 256; ++guard) {
        Window* w = FindUnder(screen, excluded);
        if (!w)
            return nullptr;
        HWND h = w->handle;
        LRESULT code = Send(w, WM_NCHITTEST, 0, PackPoint(screen));
        if (!W(h))
            return nullptr;
        if (code != HTTRANSPARENT)
            return h;
        excluded.push_back(W(h));
    }
    return nullptr;
}

// Takes a point in the parent's client coordinates and checks only direct children, hidden and
// disabled ones included, in list order. A point outside the client area gives null, and one on no
// child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT client)
{
    Window* p = W(parent);
    if (!p)
        return nullptr;
    RECT c{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!PtInRect(&c, client))
        return nullptr;
    for (Window* child : p->children) {
        if (PtInRect(&child->rect, client) &&
            (!child->region || PtInRegion(child->region, client.x - child->rect.left, client.y - child->rect.top)))
            return child->handle;
    }
    return parent;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null procedure returns 0 without calling anything.
    if (!proc)
        return 0;
    return proc(hwnd, message, wParam, lParam);
}
