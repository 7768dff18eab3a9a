// The clipboard, message boxes, the caption text and resetting the window manager for tests.
#include "core.h"

#include "platform/run_mode.h"

#include "platform/memory.h"

#include <cstring>

namespace user {

// Draws the window's text vertically centred in the caption, using the stock GUI font and the
// active or inactive caption color, and does nothing for an empty title. For example, a caption
// from top 0 to bottom 20 with a font height of 14 puts the text at y = 3.
void DrawCaptionText(HDC dc, const Window* w, const RECT& caption, bool active)
{
    if (w->text.empty())
        return;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    int y = caption.top + ((caption.bottom - caption.top) - tm.tmHeight) / 2;
    RECT clip = caption;
    // The clip loses a square the height of the caption at its right end, so a 20-pixel caption
    // stops the text 20 pixels before the right edge.
    clip.right -= (caption.bottom - caption.top); // leave the close box alone
    ExtTextOut(dc, caption.left + 4, y, ETO_CLIPPED, &clip, w->text.c_str(), UINT(w->text.size()), nullptr);
    // The previous font goes back into the device context so the caller gets it back as it handed
    // it over.
    SelectObject(dc, oldFont);
}

// Returns the window manager to its starting state between tests. It destroys the top-level
// windows, then clears the shared tables, queued input, timers, focus, capture and key state, and
// empties the clipboard.
void Reset()
{
    State& s = S();
    // Handles are copied first because DestroyWindow changes desktop.children during the loop, and
    // W(h) skips any window that an earlier destruction already removed.
    std::vector<HWND> tops;
    for (Window* w : s.desktop.children)
        tops.push_back(w->handle);
    for (HWND h : tops)
        if (W(h))
            DestroyWindow(h);
    // The tables are cleared after destruction, so nothing that window procedures left behind
    // while being destroyed survives the reset.
    s.windows.clear();
    s.desktop.children.clear();
    s.classes.clear();
    s.posted.clear();
    s.input.clear();
    s.quit = false;
    s.quitCode = 0;
    s.timers.clear();
    s.capture = s.focus = s.active = nullptr;
    std::memset(s.keys, 0, sizeof s.keys);
    std::memset(s.asyncKeys, 0, sizeof s.asyncKeys);
    s.cursor = {};
    s.currentCursor = nullptr;
    s.cursorCount = 0;
    // 500 ms is the same value SetDoubleClickTime falls back to when given zero.
    s.doubleClickTime = 500;
    s.lastClick = {};
    s.lastKeyText.clear();
    s.lastMsg = {};
    s.idleHook = nullptr;
    s.idleContext = nullptr;
    // The clipboard is closed first so the following open cannot fail. The open, empty and close
    // sequence then frees any held text and bitmap and tells the backend.
    if (s.clipboardOpen)
        CloseClipboard();
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    UpdateScreenMetrics();
}

} // namespace user

using namespace user;

// ---------------------------------------------------------------------------------------------
// Clipboard: one owner at a time; the data is ours once set.

BOOL OpenClipboard(HWND owner)
{
    // Fails while the clipboard is already open or when the owner is a handle with no window
    // behind it. A null owner is accepted.
    State& s = S();
    if (s.clipboardOpen || (owner && !W(owner)))
        return FALSE;
    // The backend refresh runs only after the open succeeded, so a failed open leaves the stored
    // data untouched.
    s.clipboardOpen = true;
    s.clipboardOwner = owner;
    if (s.backend)
        s.backend->ClipboardRefresh();
    return TRUE;
}

// Only the open flag changes. The owner and the stored data stay as they were.
BOOL CloseClipboard()
{
    State& s = S();
    if (!s.clipboardOpen)
        return FALSE;
    s.clipboardOpen = false;
    return TRUE;
}

namespace user {
// Frees the held text block and bitmap and nulls both pointers, so a second call does nothing.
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
// Works whether or not the clipboard is open. It copies up to the first NUL and gives an empty
// string when no text is held.
std::string ClipboardTextNow()
{
    State& s = S();
    return s.clipText ? std::string(static_cast<const char*>(s.clipText)) : std::string();
}

HBITMAP ClipboardBitmapNow() { return S().clipBitmap; }

// Replaces the held text and drops any held bitmap, without needing the clipboard open and without
// notifying the backend. Empty text, text equal to what is already held, or a failed allocation
// leave everything as it was.
void TakeSystemClipboardText(const std::string& text)
{
    State& s = S();
    if (text.empty() || text == ClipboardTextNow())
        return;
    // One byte more than the length holds the terminator, so "abc" takes 4 bytes.
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, text.size() + 1);
    if (!copy)
        return;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    // The old data is freed only after the copy succeeded, so a failed allocation cannot leave the
    // clipboard empty.
    ClearClipboardData();
    s.clipText = copy;
}
} // namespace user

// Needs the clipboard open, and it frees both text and bitmap before telling the backend.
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

// Takes over the handle: the previous text or bitmap is freed unless it is the same handle. Text
// and bitmap are held apart, so setting one keeps the other. Formats other than CF_TEXT and
// CF_BITMAP, a null handle or a closed clipboard return null and change nothing.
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

// Returns the held handle itself, which stays owned by the clipboard. It returns null while the
// clipboard is closed.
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

// Unlike GetClipboardData, this works while the clipboard is closed. The backend is refreshed only
// then, because OpenClipboard already refreshes when it opens.
BOOL IsClipboardFormatAvailable(UINT format)
{
    State& s = S();
    if (s.backend && !s.clipboardOpen)
        s.backend->ClipboardRefresh();
    return (format == CF_TEXT && s.clipText) || (format == CF_BITMAP && s.clipBitmap);
}

// ---------------------------------------------------------------------------------------------
// Message boxes: the backend shows them; the owner is disabled while one is up.

namespace {

// The buttons of a message box type, in order, and the one that is the default.
std::vector<std::pair<int, const char*>> BoxButtons(UINT type)
{
    // Masking keeps the icon and default-button bits from affecting the choice. Any unlisted type
    // falls back to a single OK button.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// Under the run mode's dialog log or answers, a box is not shown: it is logged and answered by the
// next scripted name, or by its default button when the name is none of its buttons.
int ScriptedMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    auto buttons = BoxButtons(type);
    // DEFBUTTON3 is tested before DEFBUTTON2. The min keeps the index inside the button list:
    // MB_OK with MB_DEFBUTTON2 has one button, so it gets index 0, while MB_YESNOCANCEL with
    // MB_DEFBUTTON2 gets 1, the No button.
    size_t def = std::min<size_t>(buttons.size() - 1, (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0);
    std::vector<std::string> names;
    for (const auto& b : buttons)
        names.push_back(b.second);
    // The one chosen index picks both the name written to the log and the id returned to the
    // caller.
    size_t chosen = runmode::ChooseButton(names, def);
    runmode::LogDialog(runmode::MessageBoxKind(type), caption, text, buttons[chosen].second);
    return buttons[chosen].first;
}

} // namespace

// Returns 0 when there is no backend. Scripted answers skip the owner handling completely.
// Otherwise the owner's top-level window is disabled, capture is released, and the backend shows
// the box. Afterwards the owner is re-enabled and activation is put back.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    State& s = S();
    if (!s.backend)
        return 0;
    if (runmode::AnswersDialogs())
        return ScriptedMessageBox(text ? text : "", caption ? caption : "Error", type);
    // The owner may be a child window; disabling and activation work on its top-level window.
    HWND top = H(TopLevelOf(W(owner)));
    HWND wasActive = GetActiveWindow();
    // This records whether the window was disabled here, so an owner that was already disabled
    // stays disabled afterwards.
    bool disabled = top && IsWindowEnabled(top);
    if (disabled)
        EnableWindow(top, FALSE);
    // Capture is released so the box gets the mouse, and it is not restored afterwards.
    HWND capture = GetCapture();
    if (capture)
        ReleaseCapture();
    int answer = s.backend->MessageBox(top, text ? text : "", caption ? caption : "Error", type);
    // Re-enabling checks that the window still exists, because window procedures run while the box
    // is up.
    if (disabled && W(top))
        EnableWindow(top, TRUE);
    // The box went while its owner was still disabled: the owner's window becomes active again.
    if (W(wasActive) && GetActiveWindow() != wasActive)
        SetActiveWindow(wasActive);
    return answer;
}

// Plays no sound and always reports success.
BOOL MessageBeep(UINT) { return TRUE; }
