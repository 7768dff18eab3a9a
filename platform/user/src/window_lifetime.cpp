// Creating and destroying windows: default placement, the creation messages, and the destruction of
// a window with its children and owned windows.
#include "core.h"

#include "platform/winerror.h"

#include <algorithm>

using namespace user;

// Builds the window and then sends the creation messages in order: WM_NCCREATE, WM_NCCALCSIZE
// through RecalcClient, WM_CREATE, WM_SIZE and WM_MOVE, with ShowWindow last when WS_VISIBLE was
// asked for. Any handler may destroy the window, so after each Send the handle is looked up again
// with W, and nullptr is returned once it has gone.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param)
{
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
    // A child needs a live parent window. A non-child given a parent handle is owned by that
    // handle's top-level ancestor instead. HWND_MESSAGE and null leave it unowned on the desktop.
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
    // For a child, the menu argument carries its control id, which GetDlgItem and GetDlgCtrlID
    // read back, so a child never keeps a menu.
    w->id = (style & WS_CHILD) ? LONG_PTR(reinterpret_cast<uintptr_t>(menu)) : 0;
    w->menu = (style & WS_CHILD) ? nullptr : menu;
    // Rounds cbWndExtra up to whole LONG_PTR slots and adds one more. For example, with 10 extra
    // bytes and 8-byte slots, (10 + 7) / 8 + 1 = 3 slots, which is 24 bytes.
    w->extra.assign((size_t(cls->wc.cbWndExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR) + 1, 0);

    // Default placement of top-level windows: cascaded, three quarters of the screen.
    SIZE screen = s.backend ? s.backend->ScreenSize() : SIZE{1024, 768};
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            // The cascade cycles through eight offsets: the first default window goes to (0, 0),
            // the second to (26, 26), the eighth to (182, 182) and the ninth back to (0, 0).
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
            // With no backend the screen counts as 1024 by 768, so an overlapped window gets 768
            // by 576; popups and children get 0 by 0.
            width = screen.cx * 3 / 4;
            height = screen.cy * 3 / 4;
        } else {
            width = 0;
            height = 0;
        }
    }
    // Negative sizes are clamped to zero so the rectangle never inverts. The client area starts as
    // the whole window until WM_NCCALCSIZE narrows it.
    width = std::max(0, width);
    height = std::max(0, height);
    w->rect = {x, y, x + width, y + height};
    w->client = {0, 0, width, height};
    // A top-level window that cannot have its pixels is not made (its handle goes unused).
    if (IsTopLevel(w) && !EnsureBacking(w)) { // EnsureBacking has set the last error
        // The window is not yet in s.windows or the tree, so removing the handle is all that is
        // needed; the unique_ptr frees the Window on return.
        handles::Remove(w->handle, handles::Kind::Window);
        return nullptr;
    }

    HWND h = w->handle;
    // From here on s.windows owns the window, and the class count keeps UnregisterClass from
    // removing the class while the window lives.
    s.windows[h] = std::move(window);
    cls->liveWindows++;
    if (style & WS_CHILD)
        parent->children.push_back(w); // children keep their creation order, first on top
    else
        LinkTopLevelAtTop(w);
    if (IsTopLevel(w)) {
        s.composer.LayoutChanged();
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
    // Handlers see the style without WS_VISIBLE and the window stays hidden during creation; the
    // caller's own style decides at the end whether ShowWindow runs.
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
    // A WM_CREATE result of -1 aborts creation: the half-made window is destroyed and the call
    // fails with ERROR_INVALID_PARAMETER.
    if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(w = W(h)))
        return nullptr;
    w->created = true;
    // Sizes and positions are packed as 16-bit words, so a coordinate of -5 arrives as 0xFFFB.
    // WM_MOVE reports the client origin, meaning the window's left and top plus the client offset.
    Send(w, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
    if (!(w = W(h)))
        return nullptr;
    Send(w, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.left + w->client.left), WORD(w->rect.top + w->client.top)));
    if (!(w = W(h)))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(h, (style & WS_MAXIMIZE) && !(style & WS_CHILD) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return W(h) ? h : nullptr;
}

namespace {

// First pass, parent before children. Each window is marked destroying before its WM_DESTROY, so
// DestroyWindow refuses it and the recursion skips it. Children are copied as handles first
// because a handler may change the child list.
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

// Drops every reference the state holds to the handle, unlinks the window and frees it. Windows it
// owns lose their owner rather than being destroyed. After s.windows.erase the Window object is
// gone, so only h and top are used afterwards.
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
    if (top)
        s.composer.LayoutChanged();
    if (top && s.backend)
        s.backend->TopLevelDestroyed(h);
}

// Second pass, children first: every descendant gets WM_NCDESTROY and is freed before the window
// itself.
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

} // namespace

// Windows owned by a top-level window go first. Then the window is hidden, capture released, and
// activation and focus moved away; only after that do the two destroy passes run. Fails with
// ERROR_INVALID_WINDOW_HANDLE for an unknown handle or one already being destroyed, which stops
// nested destruction. Returns TRUE even when a handler destroys the window partway.
BOOL DestroyWindow(HWND hwnd)
{
    Window* w = W(hwnd);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    State& s = S();
    if (IsTopLevel(w)) {
        // Owned windows are collected as handles first, because each DestroyWindow call changes
        // desktop.children.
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
    // Set before hiding, so the messages that follow already see the window as dying and a nested
    // DestroyWindow on it fails.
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
    // Activation passes to NextActive's choice. When there is none, nothing is active and any
    // focus inside the subtree is dropped.
    if (s.active == hwnd) {
        Window* next = NextActive(w);
        if (next)
            ActivateWindow(next, WA_ACTIVE);
        else {
            s.active = nullptr;
            if (s.focus && InSubtree(s.focus, w))
                SetFocus(nullptr);
        }
        if (!(w = W(hwnd)))
            return TRUE;
    }
    if (s.focus && InSubtree(s.focus, w)) {
        // Focus still inside the subtree moves to the parent for a child, or to no window for a
        // top-level one.
        Window* to = IsTopLevel(w) ? nullptr : w->parent;
        SetFocus(H(to));
        if (!(w = W(hwnd)))
            return TRUE;
    }
    SendDestroyTree(hwnd);
    FinalTree(hwnd);
    return TRUE;
}
