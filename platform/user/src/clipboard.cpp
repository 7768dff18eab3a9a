// The clipboard: one owner at a time; the data is ours once set.
#include "core.h"

#include "platform/memory.h"

#include <cstring>

using namespace user;

// Fails while the clipboard is already open, or when a non-null owner is not a live window; a null
// owner is allowed. The backend is asked to refresh before the caller reads.
BOOL OpenClipboard(HWND owner)
{
    State& s = S();
    if (s.clipboardOpen || (owner && !W(owner)))
        return FALSE;
    s.clipboardOpen = true;
    s.clipboardOwner = owner;
    if (s.backend)
        s.backend->ClipboardRefresh();
    return TRUE;
}

BOOL CloseClipboard()
{
    State& s = S();
    if (!s.clipboardOpen)
        return FALSE;
    // Closing keeps the data and drops only the open flag.
    s.clipboardOpen = false;
    return TRUE;
}

namespace user {
// Frees both stored items and leaves both formats empty; EmptyClipboard and
// TakeSystemClipboardText rely on it.
void ClearClipboardData()
{
    State& s = S();
    if (s.clipText)
        GlobalFree(s.clipText);
    if (s.clipBitmap)
        DeleteObject(s.clipBitmap);
    s.clipText = nullptr;
    s.clipBitmap = nullptr;
}
std::string ClipboardTextNow()
{
    State& s = S();
    // The text is kept null-terminated, so it is read up to its first NUL.
    return s.clipText ? std::string(static_cast<const char*>(s.clipText)) : std::string();
}

HBITMAP ClipboardBitmapNow() { return S().clipBitmap; }

// Replaces all stored data, including a bitmap, with a copy of the text. Empty or unchanged text
// is ignored, so text equal to what is already stored keeps the bitmap. If allocation fails, the
// old data stays.
void TakeSystemClipboardText(const std::string& text)
{
    State& s = S();
    if (text.empty() || text == ClipboardTextNow())
        return;
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, text.size() + 1);
    if (!copy)
        return;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    ClearClipboardData();
    s.clipText = copy;
}
} // namespace user

BOOL EmptyClipboard()
{
    State& s = S();
    if (!s.clipboardOpen)
        return FALSE;
    ClearClipboardData();
    if (s.backend)
        s.backend->ClipboardChanged();
    return TRUE;
}

// Only CF_TEXT and CF_BITMAP are taken, and the clipboard then owns the handle. The previous item
// of that format is freed unless it is the same handle, so setting one handle twice does not free
// it.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
    State& s = S();
    if (!s.clipboardOpen || !data || (format != CF_TEXT && format != CF_BITMAP))
        return nullptr;
    if (format == CF_TEXT) {
        if (s.clipText && s.clipText != data)
            GlobalFree(s.clipText);
        s.clipText = data;
    } else {
        HBITMAP b = static_cast<HBITMAP>(data);
        if (s.clipBitmap && s.clipBitmap != b)
            DeleteObject(s.clipBitmap);
        s.clipBitmap = b;
    }
    if (s.backend)
        s.backend->ClipboardChanged();
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    State& s = S();
    if (!s.clipboardOpen)
        return nullptr;
    if (format == CF_TEXT)
        return s.clipText;
    if (format == CF_BITMAP)
        return s.clipBitmap;
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    State& s = S();
    // The refresh happens only while the clipboard is closed, so an open clipboard keeps the same
    // contents for its user.
    if (s.backend && !s.clipboardOpen)
        s.backend->ClipboardRefresh();
    return (format == CF_TEXT && s.clipText) || (format == CF_BITMAP && s.clipBitmap);
}
