// The window tree: looking windows up by handle, parents, owners, children and siblings, and
// which window becomes active when another goes.
#include "core.h"

#include "platform/winerror.h"

#include <algorithm>

namespace user {

// Looks the handle up in the shared handle table. FreeWindow removes it there, so callers use this
// after every message to tell whether the window still lives.
Window* W(HWND hwnd) { return handles::FindAs<Window>(hwnd, handles::Kind::Window); }

// Top-level means a direct child of the desktop, whether overlapped or popup; null is never
// top-level.
bool IsTopLevel(const Window* w) { return w && w->parent == &S().desktop; }

// Climbs parents until it reaches a top-level window; null input gives null.
Window* TopLevelOf(Window* w)
{
    while (w && !IsTopLevel(w))
        w = w->parent;
    return w;
}

// True only when the window and every ancestor below the desktop have WS_VISIBLE and are not
// minimized. A chain that ends in null before the desktop gives false.
bool IsVisibleChain(const Window* w)
{
    for (; w && w != &S().desktop; w = w->parent)
        if (!(w->style & WS_VISIBLE) || w->minimized)
            return false;
    return w != nullptr;
}

// True when root is the candidate itself or one of its ancestors; an unknown candidate gives
// false. SetParent uses this to refuse moving a window under its own descendant.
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
    // The owner comes first if it is visible and enabled. Otherwise the desktop list is scanned
    // from the top for the first visible, enabled window without WS_EX_NOACTIVATE or
    // WS_EX_TOOLWINDOW that lies outside the leaving window's subtree.
    if (leaving->owner && IsVisibleChain(leaving->owner) && !(leaving->owner->style & WS_DISABLED))
        return leaving->owner;
    for (Window* c : S().desktop.children)
        if (c != leaving && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) &&
            !(c->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && !InSubtree(c->handle, leaving))
            return c;
    return nullptr;
}

std::vector<HWND> TopLevelsBottomToTop()
{
    std::vector<HWND> out;
    auto& list = S().desktop.children;
    // desktop.children has the top at the front, so walking it backwards gives the bottom-most
    // window first.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        out.push_back((*it)->handle);
    return out;
}

} // namespace user

using namespace user;

BOOL IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd)
{
    Window* p = W(parent);
    Window* w = W(hwnd);
    if (!p || !w)
        return FALSE;
    // Follows parents only while they have WS_CHILD, so an owned or top-level window is never a
    // child; nesting of any depth counts.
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
    // A child reports its parent; any other window reports its owner, so an unowned top-level
    // window gives null.
    if (w->style & WS_CHILD)
        return H(w->parent);
    return H(w->owner);
}

// A null newParent means the desktop. The call is refused when newParent is w or lies inside w's
// subtree. It returns the previous parent, or null when that was the desktop.
HWND SetParent(HWND hwnd, HWND newParent)
{
    Window* w = W(hwnd);
    Window* p = newParent ? W(newParent) : &S().desktop;
    if (!w || !p || InSubtree(newParent, w)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A window that becomes top-level needs pixels of its own: refused, as a window too large for
    // them is, before anything changes.
    if (p == &S().desktop && !IsTopLevel(w) && !EnsureBacking(w))
        return nullptr;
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
    // The compositor's layout changes whenever a window joins or leaves the top level.
    if (p == &S().desktop || wasTop)
        S().composer.LayoutChanged();
    if (p == &S().desktop) {
        LinkTopLevelAtTop(w);
        if (!wasTop && S().backend)
            S().backend->TopLevelCreated(hwnd);
    } else {
        // A new child goes to the front of its parent's list, the top of its siblings.
        p->children.insert(p->children.begin(), w);
        if (wasTop) {
            // Only top-level windows keep a backing bitmap, so leaving the top level frees it.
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
    // The desktop handle is matched directly rather than looked up through W.
    Window* w = hwnd == S().desktop.handle ? &S().desktop : W(hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_OWNER)
        return H(w->owner);
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : H(w->children.front());
    // A window without a parent has no siblings to report.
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
        // GW_HWNDNEXT goes down the z order, toward the end of the list, and GW_HWNDPREV goes up;
        // the last window has no next and the first has no previous.
        return (it != list.end() && it + 1 != list.end()) ? H(*(it + 1)) : nullptr;
    case GW_HWNDPREV:
        return (it != list.begin() && it != list.end()) ? H(*(it - 1)) : nullptr;
    default:
        return nullptr;
    }
}

// Null stands for the desktop, so GetTopWindow(nullptr) gives the topmost top-level window.
HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : S().desktop.handle, GW_CHILD); }

HWND GetDlgItem(HWND parent, int id)
{
    Window* p = W(parent);
    if (!p)
        return nullptr;
    // Only direct children are searched, from the top; with duplicate ids the first match wins.
    for (Window* c : p->children)
        if (c->id == id)
            return c->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = W(hwnd);
    // Only children report an id; any other window gives 0, even after GWLP_ID was set.
    return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}
