// Window classes: registering, finding by name or atom, and what a class tells about itself.
#include "core.h"

#include "platform/ansi.h"
#include "platform/winerror.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Class names compare without regard to case, by the code page's rules (accented letters too).
std::string Upper(const char* s) { return ansi::ToUpper(s ? s : ""); }

bool IsAtom(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Class atoms lie in 0xC000..0xFFFF. The counter moves on through the range and wraps, skipping
// atoms that registered classes hold, so an unregistered class's atom comes back only after every
// other one was given out, and registering and unregistering classes never exhausts the range.
// 0 when all of them are held.
ATOM NewClassAtom()
{
    constexpr int kFirst = 0xC000, kCount = 0x4000;
    for (int tries = 0; tries < kCount; ++tries) {
        ATOM atom = S().nextAtom;
        S().nextAtom = ATOM(kFirst + (atom - kFirst + 1) % kCount);
        if (std::none_of(S().classes.begin(), S().classes.end(),
                         [atom](const auto& entry) { return entry.second->atom == atom; }))
            return atom;
    }
    return 0;
}

} // namespace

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

WindowClass* FindWindowClass(LPCSTR name) { return FindClass(name).get(); }

} // namespace user

using namespace user;

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 ||
        (!IsAtom(wc->lpszClassName) && !*wc->lpszClassName) || IsAtom(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = Upper(wc->lpszClassName);
    if (S().classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ATOM atom = NewClassAtom();
    if (!atom) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->key = key;
    cls->wc = *wc;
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
    out->lpszClassName = IsAtom(className) ? className : cls->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = W(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    int n = std::min<int>(size - 1, int(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), size_t(n));
    buffer[n] = 0;
    return n;
}
