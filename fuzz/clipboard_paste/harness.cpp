// Clipboard text pasted into edit controls: the input is the clipboard's text (any bytes, NULs cut
// it as the clipboard's text ends at its first), pasted into a single-line, a multi-line, a number
// and a read-only edit, each with a text limit and some text already there. The edit's text stays
// within its limit and is what the control reports, lines and all, and select-all, clear and cut
// keep it consistent.
#include "platform/memory.h"
#include "platform/user_headless.h"
#include "platform/winctl.h"
#include "platform/winuser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

HWND gParent = nullptr;

void Setup()
{
    user::headless::Start(320, 240);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ClipboardFuzzParent";
    ::RegisterClass(&wc);
    gParent = ::CreateWindowEx(0, "ClipboardFuzzParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
}

bool PutOnClipboard(const uint8_t* data, size_t size)
{
    if (!::OpenClipboard(gParent))
        return false;
    ::EmptyClipboard();
    HGLOBAL block = ::GlobalAlloc(GMEM_FIXED, size + 1);
    if (block) {
        if (size)
            std::memcpy(block, data, size);
        static_cast<char*>(block)[size] = '\0';
        if (!::SetClipboardData(CF_TEXT, block))
            ::GlobalFree(block);
    }
    ::CloseClipboard();
    return block != nullptr;
}

std::string Text(HWND edit)
{
    const int length = ::GetWindowTextLength(edit);
    std::vector<char> text(size_t(length) + 1);
    const int got = ::GetWindowText(edit, text.data(), length + 1);
    Check(got == length);
    return std::string(text.data(), size_t(got));
}

void PasteInto(DWORD style, int limit)
{
    HWND edit = ::CreateWindowEx(0, "EDIT", "before", WS_CHILD | WS_VISIBLE | style, 4, 4, 200, 80, gParent,
                                 HMENU(intptr_t(100)), nullptr, nullptr);
    if (!edit)
        return;
    ::SendMessage(edit, EM_LIMITTEXT, WPARAM(limit), 0);
    ::SendMessage(edit, EM_SETSEL, 2, 4);
    ::SendMessage(edit, WM_PASTE, 0, 0);
    std::string text = Text(edit);
    Check(text.size() <= size_t(limit) || text == "before");
    Check(text.find('\0') == std::string::npos);
    const LRESULT lines = ::SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    Check(lines >= 1);
    for (LRESULT line = 0; line < lines && line < 64; ++line) {
        const LRESULT start = ::SendMessage(edit, EM_LINEINDEX, WPARAM(line), 0);
        const LRESULT length = ::SendMessage(edit, EM_LINELENGTH, WPARAM(start), 0);
        Check(start >= 0 && size_t(start) <= text.size() && size_t(start + length) <= text.size());
    }
    // Paste again over everything, clear a part, cut it all: the text stays within the limit.
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, WM_PASTE, 0, 0);
    Check(Text(edit).size() <= size_t(limit) || (style & ES_READONLY));
    ::SendMessage(edit, EM_SETSEL, 1, 3);
    ::SendMessage(edit, WM_CLEAR, 0, 0);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, WM_CUT, 0, 0);
    ::UpdateWindow(edit);
    ::DestroyWindow(edit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Setup(), true);
    (void)ready;
    if (!gParent || !PutOnClipboard(data, size))
        return 0;
    PasteInto(ES_AUTOHSCROLL, 30);
    PasteInto(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, 300);
    PasteInto(ES_NUMBER, 10);
    PasteInto(ES_READONLY | ES_MULTILINE, 64);
    PasteInto(ES_PASSWORD | ES_UPPERCASE, 1023);
    return 0;
}
