// BSTR: a UTF-16 text with its byte length stored in the four bytes before the first character and a
// NUL after the last. A null BSTR is a legal empty text everywhere.
#pragma once

#include "platform/com/types.h"

#include <string>
#include <string_view>
#include <utility>

BSTR SysAllocString(LPCOLESTR text);                   // null for a null text
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);   // text may be null: zero-filled
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length); // raw bytes, length in bytes
INT SysReAllocString(BSTR* target, LPCOLESTR text);    // TRUE on success
INT SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);     // characters, 0 for null
UINT SysStringByteLen(BSTR text); // bytes, 0 for null

namespace com {

// The characters of a BSTR (empty for null).
inline std::u16string_view BstrView(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// Conversions with the ANSI code page (Windows-1252); characters it lacks become '?'.
BSTR BstrFromAnsi(std::string_view ansi);
std::string AnsiFromBstr(BSTR text);
BSTR BstrFromUtf16(std::u16string_view text);
// The low byte of each UTF-16 unit, at most `maxChars` of them: the narrowing one member uses on paths.
std::string LowBytesFromBstr(BSTR text, size_t maxChars);

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : s_(BstrFromUtf16(text)) {}
    static Bstr FromAnsi(std::string_view ansi) { return Attach(BstrFromAnsi(ansi)); }
    static Bstr Attach(BSTR s)
    {
        Bstr b;
        b.s_ = s;
        return b;
    }
    static Bstr Copy(BSTR s) { return Attach(s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr); }
    Bstr(const Bstr& o) : s_(o.s_ ? SysAllocStringLen(o.s_, SysStringLen(o.s_)) : nullptr) {}
    Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Bstr& operator=(Bstr o) noexcept
    {
        std::swap(s_, o.s_);
        return *this;
    }
    ~Bstr() { SysFreeString(s_); }

    BSTR Get() const { return s_; }
    BSTR Detach() { return std::exchange(s_, nullptr); }
    BSTR* Receive()
    {
        SysFreeString(std::exchange(s_, nullptr));
        return &s_;
    }
    // A new copy for an out parameter.
    BSTR CopyOut() const { return s_ ? SysAllocStringLen(s_, SysStringLen(s_)) : nullptr; }
    UINT Length() const { return SysStringLen(s_); }
    std::u16string_view View() const { return BstrView(s_); }
    std::string ToAnsi() const { return AnsiFromBstr(s_); }
    bool operator==(const Bstr& o) const { return View() == o.View(); }

private:
    BSTR s_ = nullptr;
};

} // namespace com
