// Window classes, window objects, the window tree, positions and window data.
#include "core.h"
#include "platform/ansi.h"

#include "platform/winerror.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Class names compare without regard to case, by the code page's rules (accented letters too).
std::string Upper(const char* s) { return ansi::ToUpper(s ? s : ""); }

// Values below 0x10000 are treated as an atom passed in the pointer, not as a string.
bool IsAtom(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Atoms are matched by scanning the registered classes; names by their upper-cased key, so
// "Button" and "BUTTON" find the same class. A null name finds nothing.
std::shared_ptr<WindowClass> FindClass(LPCSTR name)
{
    if (!name)
        return nullptr;
    if (IsAtom(name)) {
        ATOM atom = ATOM(reinterpret_cast<uintptr_t>(name));
        for (auto& [key, cls] : S().classes)
            if (cls->atom == atom)
                return cls;
        return nullptr;
    }
    auto it = S().classes.find(Upper(name));
    return it == S().classes.end() ? nullptr : it->second;
}

// Class atoms lie in 0xC000..0xFFFF. The counter moves on through the range and wraps, skipping
// atoms that registered classes hold, so an unregistered class's atom comes back only after every
// other one was given out, and registering and unregistering classes never exhausts the range.
// 0 when all of them are held.
ATOM NewClassAtom()
{
    constexpr int kFirst = 0xC000, kCount = 0x4000;
    // Each try takes nextAtom and advances it with wrap: from 0xFFFF, (0xFFFF - 0xC000 + 1) %
    // 0x4000 = 0, so the next is 0xC000. At most kCount tries cover the whole range once.
    for (int tries = 0; tries < kCount; ++tries) {
        ATOM atom = S().nextAtom;
        S().nextAtom = ATOM(kFirst + (atom - kFirst + 1) % kCount);
        if (std::none_of(S().classes.begin(), S().classes.end(),
                         [atom](const auto& entry) { return entry.second->atom == atom; }))
            return atom;
    }
    return 0;
}

// The front of a child list is the top of the z order, and desktop.children keeps every
// WS_EX_TOPMOST window ahead of all the others.
bool IsTopmostBand(const Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Places a top-level window at the top of its band (topmost windows above all others).
void LinkTopLevelAtTop(Window* w)
{
    // A topmost window is inserted at the front; any other goes just after the last topmost one,
    // so T1, N1, N2 with N2 linked becomes T1, N2, N1.
    auto& list = S().desktop.children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    auto at = list.begin();
    if (!IsTopmostBand(w))
        while (at != list.end() && IsTopmostBand(*at))
            ++at;
    list.insert(at, w);
}

// Owned windows stay above their owner.
void RaiseOwned(Window* owner)
{
    // Owned windows are collected in z order and relinked from the lowest up. They end at the top
    // of their band with their relative order kept: A above B stays A above B.
    std::vector<Window*> owned;
    for (Window* c : S().desktop.children)
        if (c->owner == owner)
            owned.push_back(c);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        LinkTopLevelAtTop(*it);
}

// Moves w in its parent's list as the insertAfter value of SetWindowPos asks. HWND_TOPMOST and
// HWND_NOTOPMOST set or clear the band flag of a top-level window and act as HWND_TOP for a child.
// Inserting after a window takes that window's band.
void Reorder(Window* w, HWND after)
{
    Window* parent = w->parent;
    auto& list = parent->children;
    bool top = IsTopLevel(w);
    if (after == HWND_TOPMOST && top) {
        w->exStyle |= WS_EX_TOPMOST;
        LinkTopLevelAtTop(w);
    } else if (after == HWND_NOTOPMOST && top) {
        w->exStyle &= ~WS_EX_TOPMOST;
        LinkTopLevelAtTop(w);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        if (top) {
            LinkTopLevelAtTop(w);
        } else {
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
            list.insert(list.begin(), w);
        }
    } else if (after == HWND_BOTTOM) {
        // A topmost window sent to the bottom stops just above the first non-topmost window: T1,
        // T2, N1 becomes T2, T1, N1.
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        auto at = list.end();
        if (top && IsTopmostBand(w)) // the bottom of the topmost band
            at = std::find_if(list.begin(), list.end(), [](Window* c) { return !IsTopmostBand(c); });
        list.insert(at, w);
    } else {
        Window* a = W(after);
        // An unknown anchor, one under another parent, or w itself returns early with nothing
        // changed.
        if (!a || a->parent != parent || a == w)
            return;
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        auto at = std::find(list.begin(), list.end(), a);
        // The anchor is found after w was erased; the +1 puts w directly below it.
        list.insert(at + 1, w);
        if (top) { // keep the bands apart
            if (IsTopmostBand(a))
                w->exStyle |= WS_EX_TOPMOST;
            else
                w->exStyle &= ~WS_EX_TOPMOST;
        }
    }
    // After any reorder of a top-level window, its owned windows are brought back above it.
    if (top)
        RaiseOwned(w);
}

// Reads (into `get`) and then writes (from `put`) `size` bytes of the class's extra window bytes at
// `index`; false when they do not lie inside them.
bool ExtraBytes(Window* w, int index, size_t size, void* get, const void* put)
{
    // The bound is cbWndExtra, not the vector, which is at least one slot longer. With 8 extra
    // bytes, index 0 with size 8 passes and index 4 with size 8 fails (12 > 8). A read comes
    // before the write, so one call can return the old value and store the new one.
    if (index < 0 || size_t(index) + size > size_t(w->cls->wc.cbWndExtra))
        return false;
    char* at = reinterpret_cast<char*>(w->extra.data()) + index;
    if (get)
        std::memcpy(get, at, size);
    if (put)
        std::memcpy(at, put, size);
    return true;
}

} // namespace

namespace {

// Never freed: windows may be touched while the process exits.
State* g_state = nullptr;

State* NewState()
{
    auto* s = new State;
    // A fixed handle value for the desktop. It is not entered through handles::AddAs here, which
    // is why lookups compare against it before calling W. The desktop is visible and clips its
    // children.
    s->desktop.handle = reinterpret_cast<HWND>(uintptr_t(0x10000));
    s->desktop.style = WS_VISIBLE | WS_CLIPCHILDREN;
    return s;
}

} // namespace

State& S()
{
    // g_state is set before the initializers run, so if they call S() they get this state rather
    // than making another.
    if (!g_state) {
        g_state = NewState();
        InitSystemMetrics();
        InstallDCProvider();
    }
    return *g_state;
}

void RebuildState()
{
    // Everything is replaced with a fresh state except the backend, the next class atom and the
    // next timer id, so atoms and timer ids keep moving forward. The old state is deleted when
    // this returns, after its backend has been moved out.
    std::unique_ptr<State> old(&S());
    g_state = NewState();
    State& s = *g_state;
    s.backend = std::move(old->backend);
    s.nextAtom = old->nextAtom;
    s.nextTimerId = old->nextTimerId;
}

// Looks the handle up in the shared handle table; FreeWindow removes it there, so this returns
// null once a window is freed.
Window* W(HWND hwnd) { return handles::FindAs<Window>(hwnd, handles::Kind::Window); }

// Top-level means a direct child of the desktop; null is not top-level.
bool IsTopLevel(const Window* w) { return w && w->parent == &S().desktop; }

// Climbs parents until it reaches a top-level window; null gives null.
Window* TopLevelOf(Window* w)
{
    while (w && !IsTopLevel(w))
        w = w->parent;
    return w;
}

// Every ancestor below the desktop must be WS_VISIBLE and not minimized; a chain ending in null
// before the desktop gives false.
bool IsVisibleChain(const Window* w)
{
    for (; w && w != &S().desktop; w = w->parent)
        if (!(w->style & WS_VISIBLE) || w->minimized)
            return false;
    return w != nullptr;
}

// A child's rect is relative to its parent's client area, so it is shifted by the parent's client
// origin on screen, found recursively. For a parent at (100,50) with client (3,22,…) and a child
// at (10,10,60,40), the result is (113,82,163,112).
RECT ScreenWindowRect(const Window* w)
{
    RECT r = w->rect;
    if (w->parent && w->parent != &S().desktop) {
        RECT pc = ScreenClientRect(w->parent);
        OffsetRect(&r, pc.left, pc.top);
    }
    return r;
}

RECT ScreenClientRect(const Window* w)
{
    // The desktop's client area is the whole screen, 1024 by 768 when there is no backend.
    if (w == &S().desktop) {
        SIZE sz = S().backend ? S().backend->ScreenSize() : SIZE{1024, 768};
        return {0, 0, sz.cx, sz.cy};
    }
    RECT wr = ScreenWindowRect(w);
    RECT c = w->client;
    OffsetRect(&c, wr.left, wr.top);
    return c;
}

POINT OriginInTopLevel(const Window* w)
{
    POINT p{0, 0};
    // Sums each window's origin plus its parent's client offset up to the top-level window, giving
    // coordinates relative to that window's top-left, the same frame as its backing bitmap. A
    // child at (10,10) in a top-level window with client (3,22) gives (13,32); a top-level window
    // gives (0,0).
    while (w && !IsTopLevel(w)) {
        p.x += w->rect.left + w->parent->client.left;
        p.y += w->rect.top + w->parent->client.top;
        w = w->parent;
    }
    return p;
}

void EnsureBacking(Window* top)
{
    // The bitmap is at least 1 by 1 even for an empty window. An existing bitmap of the same size
    // is kept unchanged.
    int width = std::max<LONG>(1, top->rect.right - top->rect.left);
    int height = std::max<LONG>(1, top->rect.bottom - top->rect.top);
    gdi::BitmapInfo old;
    if (top->backing && gdi::DescribeBitmap(top->backing, &old) && old.width == width && old.height == height)
        return;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = width;
    // A negative height gives a top-down bitmap, so row y starts at y times the stride, as the
    // copy below assumes.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return; // keeps the old one; drawing clips to it
    gdi::BitmapInfo now;
    gdi::DescribeBitmap(bitmap, &now);
    if (top->backing) {
        // Copies the overlap so the shared top-left area survives a resize: going from 800x600 to
        // 640x700 copies 600 rows of 640 × 4 = 2560 bytes.
        int rows = std::min(old.height, height);
        int bytes = std::min(old.width, width) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(now.bits + size_t(y) * now.stride, old.bits + size_t(y) * old.stride, size_t(bytes));
        DeleteObject(top->backing);
    }
    top->backing = bitmap;
}

void NotifyChanged(Window* w)
{
    // Only top-level windows are reported, and only when a backend exists.
    if (IsTopLevel(w) && S().backend)
        S().backend->TopLevelChanged(w->handle);
}

// Asks the window procedure for its client area. rgrc[0] and rgrc[1] start as the window rect and
// rgrc[2] is the old client rect, all in parent coordinates. The answer is clamped so it never
// inverts and stored relative to the window's top-left: window (100,50,400,350) with answer
// (103,72,397,347) gives client (3,22,297,297).
void RecalcClient(Window* w, WINDOWPOS* pos)
{
    NCCALCSIZE_PARAMS params{};
    RECT wr = w->rect;
    params.rgrc[0] = wr;
    params.rgrc[1] = wr;
    RECT oc = w->client;
    OffsetRect(&oc, wr.left, wr.top);
    params.rgrc[2] = oc;
    params.lppos = pos;
    HWND h = w->handle;
    Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    // If the handler destroyed the window, nothing is stored.
    if (!(w = W(h)))
        return;
    RECT c = params.rgrc[0];
    c.right = std::max(c.left, c.right);
    c.bottom = std::max(c.top, c.bottom);
    OffsetRect(&c, -w->rect.left, -w->rect.top);
    w->client = c;
}

// The pointer does not own the class: it stays valid while the class is registered or a window
// still holds its shared_ptr.
WindowClass* FindWindowClass(LPCSTR name) { return FindClass(name).get(); }

} // namespace user

using namespace user;

// ---------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClass(const WNDCLASS* wc)
{
    // Rejects a null struct, a missing name or procedure, negative extra sizes, an empty name, and
    // names given as atoms.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 ||
        (!IsAtom(wc->lpszClassName) && !*wc->lpszClassName) || IsAtom(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The key is upper-cased, so registering "edit" after "EDIT" fails with
    // ERROR_CLASS_ALREADY_EXISTS.
    std::string key = Upper(wc->lpszClassName);
    if (S().classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The atom is taken only after the duplicate check, so a refused name does not advance the
    // counter.
    ATOM atom = NewClassAtom();
    if (!atom) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->key = key;
    cls->wc = *wc;
    // The copy would otherwise keep the caller's string pointers, which need not outlive the call;
    // GetClassInfo supplies the name again from cls->name.
    cls->wc.lpszClassName = nullptr; // the name lives in cls->name
    cls->wc.lpszMenuName = nullptr;
    cls->atom = atom;
    S().classes[key] = cls;
    return cls->atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    auto cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    // liveWindows rises in CreateWindowEx and falls in FreeWindow, so a class cannot be removed
    // while any of its windows lives. The instance argument is ignored.
    if (cls->liveWindows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    S().classes.erase(cls->key);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out)
{
    auto cls = FindClass(className);
    if (!cls || !out) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *out = cls->wc;
    // A lookup by atom gets the atom back as its name. Otherwise the stored name is given, whose
    // pointer lasts as long as the class.
    out->lpszClassName = IsAtom(className) ? className : cls->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = W(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Copies at most size - 1 bytes and always terminates: "Button" with size 4 gives "But" and
    // returns 3.
    int n = std::min<int>(size - 1, int(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Builds the window and then sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE
    // in order, showing it last if WS_VISIBLE was asked for. Any handler may destroy the window,
    // so W is checked after each Send and nullptr is returned once it has gone.
    State& s = S();
    auto cls = FindClass(className);
    if (!cls && RegisterSystemClass(className)) // the standard controls register on first use
        cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent = &s.desktop;
    Window* owner = nullptr;
    // A child needs a live parent. A non-child with a parent handle is owned by that handle's
    // top-level ancestor, while HWND_MESSAGE and null leave it unowned.
    if (style & WS_CHILD) {
        parent = W(parentHandle);
        if (!parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
    } else if (parentHandle && parentHandle != HWND_MESSAGE) {
        owner = TopLevelOf(W(parentHandle));
        if (!owner) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }

    auto window = std::make_unique<Window>();
    Window* w = window.get();
    // From the one handle table: a destroyed window's handle never names a later window.
    w->handle = handles::AddAs<HWND>(handles::Kind::Window, w);
    if (!w->handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->exStyle = exStyle;
    w->style = style;
    if (!(style & WS_CHILD)) {
        w->style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP))
            w->style |= WS_CAPTION; // overlapped windows always have a caption
    }
    w->parent = parent;
    w->owner = owner;
    w->instance = instance;
    // For a child the menu argument is its control id; only non-child windows keep a menu.
    w->id = (style & WS_CHILD) ? LONG_PTR(reinterpret_cast<uintptr_t>(menu)) : 0;
    w->menu = (style & WS_CHILD) ? nullptr : menu;
    // Rounds the extra bytes up to LONG_PTR slots plus one: with 10 bytes and 8-byte slots, that
    // is 3 slots.
    w->extra.assign((size_t(cls->wc.cbWndExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR) + 1, 0);

    // Default placement of top-level windows: cascaded, three quarters of the screen.
    SIZE screen = s.backend ? s.backend->ScreenSize() : SIZE{1024, 768};
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            // Offsets cycle through eight steps of 26: (0,0), (26,26) … (182,182), then back to
            // (0,0). Without a backend an overlapped window defaults to 768 by 576.
            int step = 26 * (s.defaultPlacement++ % 8);
            x = step;
            y = step;
        } else {
            x = 0;
            y = 0;
        }
    }
    if (width == CW_USEDEFAULT) {
        if (overlapped) {
            width = screen.cx * 3 / 4;
            height = screen.cy * 3 / 4;
        } else {
            width = 0;
            height = 0;
        }
    }
    // Negative sizes become zero. The client area is the whole window until WM_NCCALCSIZE narrows
    // it.
    width = std::max(0, width);
    height = std::max(0, height);
    w->rect = {x, y, x + width, y + height};
    w->client = {0, 0, width, height};

    HWND h = w->handle;
    s.windows[h] = std::move(window);
    // The class count from here keeps UnregisterClass from removing the class while this window
    // lives.
    cls->liveWindows++;
    if (style & WS_CHILD)
        parent->children.push_back(w); // children keep their creation order, first on top
    else
        LinkTopLevelAtTop(w);
    if (IsTopLevel(w)) {
        // A top-level window gets its backing bitmap before the backend hears of it.
        EnsureBacking(w);
        if (s.backend)
            s.backend->TopLevelCreated(h);
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parentHandle;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    // Handlers see the style without WS_VISIBLE, and the window stays hidden until the final
    // ShowWindow.
    cs.style = LONG(w->style & ~WS_VISIBLE);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    w->style &= ~WS_VISIBLE; // shown below, after WM_CREATE

    LRESULT ok = Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (!(w = W(h)))
        return nullptr;
    w->nccreateDone = true;
    if (!ok) {
        DestroyWindow(h);
        return nullptr;
    }
    RecalcClient(w, nullptr);
    if (!(w = W(h)))
        return nullptr;
    // -1 from WM_CREATE aborts creation: the window is destroyed and the call fails with
    // ERROR_INVALID_PARAMETER.
    if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(w = W(h)))
        return nullptr;
    w->created = true;
    // Values are packed as 16-bit words, so -5 arrives as 0xFFFB. WM_MOVE gives the client origin,
    // meaning the window's origin plus the client offset.
    Send(w, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
    if (!(w = W(h)))
        return nullptr;
    Send(w, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.left + w->client.left), WORD(w->rect.top + w->client.top)));
    if (!(w = W(h)))
        return nullptr;
    // Only a top-level window is shown maximized; a child gets SW_SHOW.
    if (style & WS_VISIBLE)
        ShowWindow(h, (style & WS_MAXIMIZE) && !(style & WS_CHILD) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return W(h) ? h : nullptr;
}

namespace {

// Sends WM_DESTROY parent first, then to the children. Marking the window destroying first makes
// DestroyWindow refuse it and the recursion skip it. Child handles are copied because handlers may
// change the list.
void SendDestroyTree(HWND h)
{
    Window* w = W(h);
    if (!w)
        return;
    w->destroying = true;
    Send(w, WM_DESTROY, 0, 0);
    if (!(w = W(h)))
        return;
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids) {
        Window* c = W(k);
        if (c && !c->destroying)
            SendDestroyTree(k);
    }
}

// Drops every reference to the handle in timers, the queue, input, DCs, menus and the state
// fields. Owned windows lose their owner, and the window is unlinked and freed. After
// s.windows.erase only h and top may be used.
void FreeWindow(Window* w)
{
    State& s = S();
    HWND h = w->handle;
    KillTimersOf(h);
    RemoveMessagesFor(h);
    ForgetWindowInInput(h);
    ForgetDCsOf(w);
    ForgetMenusOf(w);
    if (s.capture == h)
        s.capture = nullptr;
    if (s.focus == h)
        s.focus = nullptr;
    if (s.active == h)
        s.active = nullptr;
    if (s.clipboardOwner == h)
        s.clipboardOwner = nullptr;
    if (s.lastClick.hwnd == h)
        s.lastClick.valid = false;
    for (Window* c : s.desktop.children)
        if (c->owner == w)
            c->owner = nullptr;
    auto& list = w->parent->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    if (w->region)
        DeleteObject(w->region);
    bool top = w->parent == &s.desktop;
    if (w->backing)
        DeleteObject(w->backing);
    w->cls->liveWindows--;
    handles::Remove(h, handles::Kind::Window);
    s.windows.erase(h);
    if (top && s.backend)
        s.backend->TopLevelDestroyed(h);
}

// Frees children before their parent, each after its WM_NCDESTROY, so a window is freed only once
// its whole subtree is gone.
void FinalTree(HWND h)
{
    Window* w = W(h);
    if (!w)
        return;
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids)
        FinalTree(k);
    if (!(w = W(h)))
        return;
    Send(w, WM_NCDESTROY, 0, 0);
    if ((w = W(h)))
        FreeWindow(w);
}

// True when root is the candidate or one of its ancestors; an unknown candidate gives false.
bool InSubtree(HWND candidate, Window* root)
{
    for (Window* w = W(candidate); w; w = w->parent)
        if (w == root)
            return true;
    return false;
}

// The window that becomes active when `leaving` goes: its owner, else the topmost visible other.
Window* NextActive(Window* leaving)
{
    // The owner is preferred if it is visible and enabled. Otherwise the desktop list is searched
    // from the top for a visible, enabled window without WS_EX_NOACTIVATE or WS_EX_TOOLWINDOW that
    // lies outside the leaving window's subtree.
    if (leaving->owner && IsVisibleChain(leaving->owner) && !(leaving->owner->style & WS_DISABLED))
        return leaving->owner;
    for (Window* c : S().desktop.children)
        if (c != leaving && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) &&
            !(c->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && !InSubtree(c->handle, leaving))
            return c;
    return nullptr;
}

} // namespace

// Owned windows of a top-level window are destroyed first. Then the window is hidden, capture
// released, activation and focus passed on, and the two destroy passes run. An unknown handle or
// one already dying fails; destruction by a handler partway still returns TRUE.
BOOL DestroyWindow(HWND hwnd)
{
    Window* w = W(hwnd);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    State& s = S();
    if (IsTopLevel(w)) {
        // Collected as handles first, because each DestroyWindow changes desktop.children.
        std::vector<HWND> owned;
        for (Window* c : s.desktop.children)
            if (c->owner == w)
                owned.push_back(c->handle);
        for (HWND o : owned)
            if (W(o) && !W(o)->destroying)
                DestroyWindow(o);
        if (!(w = W(hwnd)))
            return TRUE;
    }
    // Set before hiding, so nested calls already see the window as dying.
    w->destroying = true;
    if (w->style & WS_VISIBLE) {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = W(hwnd)))
            return TRUE;
    }
    if (s.capture && InSubtree(s.capture, w))
        ReleaseCapture();
    if (!(w = W(hwnd)))
        return TRUE;
    if (s.active == hwnd) {
        Window* next = NextActive(w);
        if (next)
            ActivateWindow(next, WA_ACTIVE);
        else {
            // With nobody to take activation, nothing is active and focus inside the subtree is
            // dropped.
            s.active = nullptr;
            if (s.focus && InSubtree(s.focus, w))
                SetFocus(nullptr);
        }
        if (!(w = W(hwnd)))
            return TRUE;
    }
    if (s.focus && InSubtree(s.focus, w)) {
        // Remaining focus in the subtree moves to the parent of a child, or to no window.
        Window* to = IsTopLevel(w) ? nullptr : w->parent;
        SetFocus(H(to));
        if (!(w = W(hwnd)))
            return TRUE;
    }
    SendDestroyTree(hwnd);
    FinalTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd)
{
    Window* p = W(parent);
    Window* w = W(hwnd);
    if (!p || !w)
        return FALSE;
    // Climbs only through WS_CHILD windows, so owned windows never count as children.
    for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent)
        if (a->parent == p)
            return TRUE;
    return FALSE;
}

HWND GetParent(HWND hwnd)
{
    Window* w = W(hwnd);
    if (!w)
        return nullptr;
    // A child gives its parent; any other window gives its owner.
    if (w->style & WS_CHILD)
        return H(w->parent);
    return H(w->owner);
}

// Null newParent means the desktop. The call is refused when newParent is w or inside its subtree,
// and returns the old parent, null for the desktop.
HWND SetParent(HWND hwnd, HWND newParent)
{
    Window* w = W(hwnd);
    Window* p = newParent ? W(newParent) : &S().desktop;
    if (!w || !p || InSubtree(newParent, w)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Window* old = w->parent;
    bool wasVisible = IsVisibleChain(w);
    RECT oldRect = w->rect;
    // The old parent is repainted where the child was before it is unlinked.
    if (wasVisible && !IsTopLevel(w))
        ExposeParent(w, oldRect);
    bool wasTop = IsTopLevel(w);
    auto& list = old->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    w->parent = p;
    if (p == &S().desktop) {
        LinkTopLevelAtTop(w);
        // A window joining the top level is linked at the top of its band and given a backing
        // bitmap before the backend is told.
        EnsureBacking(w);
        if (!wasTop && S().backend)
            S().backend->TopLevelCreated(hwnd);
    } else {
        // A new child goes on top of its siblings.
        p->children.insert(p->children.begin(), w);
        if (wasTop) {
            // Only top-level windows keep a backing bitmap, so it is freed when the window leaves
            // the top level.
            if (w->backing)
                DeleteObject(w->backing);
            w->backing = nullptr;
            if (S().backend)
                S().backend->TopLevelDestroyed(hwnd);
        }
    }
    if (IsVisibleChain(w))
        InvalidateWhole(w);
    return old == &S().desktop ? nullptr : H(old);
}

HWND GetDesktopWindow() { return S().desktop.handle; }

HWND GetWindow(HWND hwnd, UINT relation)
{
    // The desktop handle is matched directly rather than through W.
    Window* w = hwnd == S().desktop.handle ? &S().desktop : W(hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_OWNER)
        return H(w->owner);
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : H(w->children.front());
    if (!w->parent)
        return nullptr;
    auto& list = w->parent->children;
    auto it = std::find(list.begin(), list.end(), w);
    switch (relation) {
    case GW_HWNDFIRST:
        return H(list.front());
    case GW_HWNDLAST:
        return H(list.back());
    case GW_HWNDNEXT:
        // GW_HWNDNEXT goes down the z order and GW_HWNDPREV goes up; the ends have no neighbor.
        return (it != list.end() && it + 1 != list.end()) ? H(*(it + 1)) : nullptr;
    case GW_HWNDPREV:
        return (it != list.begin() && it != list.end()) ? H(*(it - 1)) : nullptr;
    default:
        return nullptr;
    }
}

// Null stands for the desktop, giving the topmost top-level window.
HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : S().desktop.handle, GW_CHILD); }

HWND GetDlgItem(HWND parent, int id)
{
    Window* p = W(parent);
    if (!p)
        return nullptr;
    // Only direct children are searched, from the top; the first matching id wins.
    for (Window* c : p->children)
        if (c->id == id)
            return c->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = W(hwnd);
    // Only children report an id; others give 0.
    return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}

// ---------------------------------------------------------------------------------------------
// Showing, placing and z order

BOOL ShowWindow(HWND hwnd, int command)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    // Returns whether WS_VISIBLE was set before. SW_HIDE on a hidden window returns FALSE at once;
    // hiding passes activation and focus on as DestroyWindow does.
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        Send(w, WM_SHOWWINDOW, FALSE, 0);
        if (!W(hwnd))
            return TRUE;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = W(hwnd)))
            return TRUE;
        State& s = S();
        if (s.active == hwnd) {
            Window* next = NextActive(w);
            if (next)
                ActivateWindow(next, WA_ACTIVE);
            else
                s.active = nullptr;
        }
        if ((w = W(hwnd)) && s.focus && InSubtree(s.focus, w))
            SetFocus(IsTopLevel(w) ? nullptr : H(w->parent));
        return TRUE;
    }
    // Only top-level windows without WS_EX_NOACTIVATE are activated, and only by activating
    // commands; the others keep the z order as well.
    bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
                    command != SW_MINIMIZE && IsTopLevel(w) && !(w->exStyle & WS_EX_NOACTIVATE);
    bool wantMax = command == SW_SHOWMAXIMIZED;
    bool wantMin = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    bool wantRestore = command == SW_RESTORE || command == SW_SHOWNORMAL;

    if (!wasVisible) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = W(hwnd)))
            return FALSE;
    }
    UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER);
    RECT target = w->rect;
    if (wantMax && !w->maximized && IsTopLevel(w)) {
        w->restore = w->rect;
        w->maximized = true;
        w->style |= WS_MAXIMIZE;
        // Maximizing fills the whole screen, 1024 by 768 without a backend, after saving the rect
        // in restore.
        SIZE sz = S().backend ? S().backend->ScreenSize() : SIZE{1024, 768};
        target = {0, 0, sz.cx, sz.cy};
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    } else if ((wantRestore || wantMin) && w->maximized && !wantMin) {
        w->maximized = false;
        w->style &= ~WS_MAXIMIZE;
        target = w->restore;
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    }
    if (wantMin != w->minimized) {
        w->minimized = wantMin;
        if (wantMin)
            w->style |= WS_MINIMIZE;
        else
            w->style &= ~WS_MINIMIZE;
        NotifyChanged(w);
    }
    // Every show goes through SetWindowPos with HWND_TOP, which applies the changes and sends the
    // position messages.
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 flags);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    // Ignores the minimized state, unlike IsVisibleChain.
    for (; w && w != &S().desktop; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsZoomed(HWND hwnd)
{
    Window* w = W(hwnd);
    return w && w->maximized;
}

BOOL IsIconic(HWND hwnd)
{
    Window* w = W(hwnd);
    return w && w->minimized;
}

// Fills in unchanged values, lets WM_WINDOWPOSCHANGING edit them, then applies the rect,
// visibility, z order, client area, backing bitmap, repaint, backend notice and activation, and
// reports the result with WM_WINDOWPOSCHANGED.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = W(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = W(hwnd)))
            return FALSE;
    }
    // Clamped after WM_WINDOWPOSCHANGING, so even a handler's edit cannot make the size negative.
    wp.cx = std::max(0, wp.cx);
    wp.cy = std::max(0, wp.cy);
    RECT old = w->rect;
    bool wasVisible = IsVisibleChain(w);
    RECT now{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    // Unchanged position or size adds SWP_NOMOVE or SWP_NOSIZE, so WM_WINDOWPOSCHANGED tells
    // handlers what really changed.
    if (!moved)
        wp.flags |= SWP_NOMOVE;
    if (!sized)
        wp.flags |= SWP_NOSIZE;
    w->rect = now;
    if (wp.flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    bool zChanged = false;
    if (!(wp.flags & SWP_NOZORDER)) {
        // A copy to compare after Reorder, so zChanged is true only when the order moved.
        auto before = w->parent->children;
        Reorder(w, wp.hwndInsertAfter);
        zChanged = before != w->parent->children;
    }
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        RecalcClient(w, &wp);
        if (!(w = W(hwnd)))
            return FALSE;
    }
    bool top = IsTopLevel(w);
    // The backing bitmap follows the new size only after WM_NCCALCSIZE has run.
    if (top && sized)
        EnsureBacking(w);
    bool nowVisible = IsVisibleChain(w);
    if (!(wp.flags & SWP_NOREDRAW)) {
        bool changed = moved || sized || zChanged || wasVisible != nowVisible || (wp.flags & SWP_FRAMECHANGED);
        // A child leaves a hole in its parent that is exposed. The window is repainted whole when
        // it became visible, was resized or had its frame changed, or, for a child, moved or
        // restacked.
        if (changed && !top && wasVisible)
            ExposeParent(w, old);
        if (nowVisible && (sized || (wp.flags & SWP_FRAMECHANGED) || (!top && changed) || (!wasVisible)))
            InvalidateWhole(w);
    }
    NotifyChanged(w);
    // A plain move never activates; a show or a z-order request does, unless SWP_NOACTIVATE or
    // WS_EX_NOACTIVATE holds.
    if (top && nowVisible && !(wp.flags & SWP_NOACTIVATE) &&
        (wp.flags & SWP_SHOWWINDOW || !(wp.flags & SWP_NOZORDER)) && !(w->exStyle & WS_EX_NOACTIVATE)) {
        ActivateWindow(w, WA_ACTIVE);
        if (!(w = W(hwnd)))
            return TRUE;
    }
    // Reports the rect actually applied, with the adjusted flags.
    WINDOWPOS done = wp;
    done.x = w->rect.left;
    done.y = w->rect.top;
    done.cx = w->rect.right - w->rect.left;
    done.cy = w->rect.bottom - w->rect.top;
    Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // Never touches z order or activation; a repaint of FALSE skips exposure and invalidation.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Also activates a top-level window, as SWP_NOACTIVATE is not given.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---------------------------------------------------------------------------------------------
// Rectangles and coordinates

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    Window* w = hwnd == S().desktop.handle ? &S().desktop : W(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = w == &S().desktop ? ScreenClientRect(w) : ScreenWindowRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Window* w = hwnd == S().desktop.handle ? &S().desktop : W(hwnd);
    if (!w || !rect)
        return FALSE;
    RECT c = w == &S().desktop ? ScreenClientRect(w) : w->client;
    *rect = {0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    Window* w = W(hwnd);
    if (!w || !point)
        return FALSE;
    // Adds the client's screen origin; a window whose client is at (103,72) maps (5,5) to
    // (108,77).
    RECT c = ScreenClientRect(w);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    Window* w = W(hwnd);
    if (!w || !point)
        return FALSE;
    RECT c = ScreenClientRect(w);
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    // Null or the desktop means the screen, whose origin is (0,0). The offset is from's client
    // origin minus to's: (113,82) and (103,72) give dx = dy = 10.
    if (from && from != S().desktop.handle && !ClientToScreen(from, &a))
        return 0;
    if (to && to != S().desktop.handle && !ClientToScreen(to, &b))
        return 0;
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Clears the last error, so a zero result from a zero offset can be told apart from a failure.
    // The return packs dx and dy as 16-bit words.
    SetLastError(0);
    return int(MAKELONG(WORD(dx), WORD(dy)));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // The frame the default non-client code draws around a client rectangle at the origin.
    RECT probe{0, 0, 1000, 1000};
    ScrollBar none;
    RECT c = DefaultClientRect(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, probe, none, none, (style & WS_CHILD) != 0);
    rect->left -= c.left;
    rect->top -= c.top;
    rect->right += probe.right - c.right;
    rect->bottom += probe.bottom - c.bottom;
    // A menu bar adds SM_CYMENU above the client area.
    if (menu)
        rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// ---------------------------------------------------------------------------------------------
// Enabling, window data and text

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    // Returns the previous disabled state, nonzero when the window was disabled.
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Already in the wanted state: nothing changes and no WM_ENABLE is sent.
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (!enable) {
        w->style |= WS_DISABLED;
        State& s = S();
        // A disabled window can hold neither focus nor capture inside its subtree, so both are
        // dropped before WM_ENABLE.
        if (s.focus && InSubtree(s.focus, w))
            SetFocus(nullptr);
        if (s.capture && InSubtree(s.capture, w))
            ReleaseCapture();
    } else {
        w->style &= ~WS_DISABLED;
    }
    if ((w = W(hwnd)))
        Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = W(hwnd);
    return w && !(w->style & WS_DISABLED);
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    Window* w = W(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Negative indices name window fields; other indices are byte offsets into the extra bytes,
    // read as a LONG_PTR.
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE:
        return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default: {
        LONG_PTR v = 0;
        if (ExtraBytes(w, index, sizeof(LONG_PTR), &v, nullptr))
            return v;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = W(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The old value is read first and returned; an invalid index makes both the read and the write
    // fail with ERROR_INVALID_PARAMETER.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        // Only top-level windows change owner; the owner becomes the top-level ancestor of the
        // given window, or null for an unknown handle.
        if (IsTopLevel(w))
            w->owner = TopLevelOf(W(reinterpret_cast<HWND>(value)));
        break;
    case GWLP_ID:
        w->id = value;
        break;
    case GWL_STYLE: {
        DWORD keep = WS_VISIBLE | WS_CHILD; // changed only through ShowWindow and SetParent
        w->style = (w->style & keep) | (DWORD(value) & ~keep);
        // The scroll bars' shown flags follow WS_HSCROLL and WS_VSCROLL.
        w->hbar.shown = (w->style & WS_HSCROLL) != 0;
        w->vbar.shown = (w->style & WS_VSCROLL) != 0;
        NotifyChanged(w);
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = DWORD(value);
        NotifyChanged(w);
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        if (ExtraBytes(w, index, sizeof(LONG_PTR), nullptr, &value))
            break;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    Window* w = W(hwnd);
    // With 8 extra bytes, index 4 can be read as a LONG but not as a LONG_PTR.
    if (w && index >= 0) { // a 32-bit slot of the extra bytes
        LONG v = 0;
        if (ExtraBytes(w, index, sizeof(LONG), &v, nullptr))
            return v;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return LONG(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    Window* w = W(hwnd);
    if (w && index >= 0) {
        LONG old = 0;
        // One ExtraBytes call reads the old value and writes the new one.
        if (ExtraBytes(w, index, sizeof(LONG), &old, &value))
            return old;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return LONG(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    // Text goes through WM_SETTEXT, and null becomes an empty string; the handler's result decides
    // the return.
    return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = W(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // The buffer is emptied first, so a handler that writes nothing leaves an empty string. The
    // handler's count is returned.
    buffer[0] = 0;
    return int(Send(w, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    Window* w = W(hwnd);
    return w ? int(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// ---------------------------------------------------------------------------------------------
// Regions

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    // The window takes over region and deletes its previous shape. Repainting happens only when
    // redraw is set and the window is visible; the result is 1 for any live window.
    Window* w = W(hwnd);
    if (!w)
        return 0;
    RECT oldRect = w->rect;
    if (w->region)
        DeleteObject(w->region);
    w->region = region;
    NotifyChanged(w);
    if (redraw && IsVisibleChain(w)) {
        if (!IsTopLevel(w))
            ExposeParent(w, oldRect);
        InvalidateWhole(w);
    }
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
    Window* w = W(hwnd);
    if (!w || !w->region || !region)
        return ERROR;
    // Copies the shape into the caller's region; ERROR when there is no window, no shape or no
    // target.
    return CombineRgn(region, w->region, nullptr, RGN_COPY);
}

namespace user {
HRGN WindowRegion(HWND hwnd)
{
    Window* w = W(hwnd);
    return w ? w->region : nullptr;
}

std::string WindowTextNow(HWND hwnd)
{
    Window* w = W(hwnd);
    // Reads the stored text directly, without sending WM_GETTEXT.
    return w ? w->text : std::string();
}

HBITMAP BackingBitmap(HWND topLevel)
{
    Window* w = W(topLevel);
    // Only top-level windows have a backing bitmap; any other window gives null.
    return w && IsTopLevel(w) ? w->backing : nullptr;
}

std::vector<HWND> TopLevelsBottomToTop()
{
    std::vector<HWND> out;
    auto& list = S().desktop.children;
    // The front of the list is the top, so walking it backwards gives the bottom-most window
    // first.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        out.push_back((*it)->handle);
    return out;
}
} // namespace user
