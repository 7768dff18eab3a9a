// Enabling windows, window data (styles, ids, user data, the class's extra bytes) and window text.
#include "core.h"

#include "platform/winerror.h"

#include <cstring>

namespace user {
namespace {

// Reads (into `get`) and then writes (from `put`) `size` bytes of the class's extra window bytes at
// `index`; false when they do not lie inside them.
bool ExtraBytes(Window* w, int index, size_t size, void* get, const void* put)
{
    // Refuses a negative index and any span past cbWndExtra: with 8 extra bytes, index 4 with size
    // 8 fails. Passing both get and put returns the old value and stores the new one.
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

std::string WindowTextNow(HWND hwnd)
{
    Window* w = W(hwnd);
    return w ? w->text : std::string();
}

} // namespace user

using namespace user;

// Returns whether the window was disabled before the call. A call that changes nothing returns
// without sending WM_ENABLE. Disabling first drops focus and capture held anywhere in the window's
// subtree. WM_ENABLE is sent only if the window still exists after those calls.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (!enable) {
        w->style |= WS_DISABLED;
        State& s = S();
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
        // Styles pass through LONG, so a set high bit sign-extends into the LONG_PTR.
        return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE:
        return LONG_PTR(LONG(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default: {
        LONG_PTR v = 0;
        // Any other index reads a LONG_PTR from the class's extra bytes.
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
    // The old value is read through the getter first. For an extra-byte index out of range, that
    // read already sets ERROR_INVALID_PARAMETER.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        // On a top-level window this index sets the owner to the top-level window above the given
        // handle. On a child it changes nothing.
        if (IsTopLevel(w))
            w->owner = TopLevelOf(W(reinterpret_cast<HWND>(value)));
        break;
    case GWLP_ID:
        w->id = value;
        break;
    case GWL_STYLE: {
        DWORD keep = WS_VISIBLE | WS_CHILD; // changed only through ShowWindow and SetParent
        w->style = (w->style & keep) | (DWORD(value) & ~keep);
        // The scroll bars' shown flags follow the new style bits directly, without the frame
        // change that ShowScrollBar asks for.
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
    // A non-negative index reads only sizeof(LONG) bytes, which may fit where GetWindowLongPtr's
    // wider read would be refused.
    if (w && index >= 0) { // a 32-bit slot of the extra bytes
        LONG v = 0;
        if (ExtraBytes(w, index, sizeof(LONG), &v, nullptr))
            return v;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative index names a field, which is truncated to LONG.
    return LONG(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    Window* w = W(hwnd);
    if (w && index >= 0) {
        LONG old = 0;
        // Reads the old value and writes the new one in a single ExtraBytes call.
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
    // The text changes through WM_SETTEXT, so the window procedure decides what is stored. A null
    // text is sent as empty.
    return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = W(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // The buffer is emptied first, so it holds a terminated string even if the procedure copies
    // nothing. The result is whatever count the procedure returns.
    buffer[0] = 0;
    return int(Send(w, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    Window* w = W(hwnd);
    // The length is whatever the window procedure answers to WM_GETTEXTLENGTH.
    return w ? int(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}
