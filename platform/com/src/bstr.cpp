/*
 * Allocates, resizes and frees BSTRs on the C heap. Each block holds a 32-bit byte count, then the
 * characters, then a terminating NUL, and the BSTR points just past the count so it reads as an
 * ordinary UTF-16 string. Length queries read the stored count rather than scanning for a NUL, so
 * embedded NULs are kept. The com helpers build BSTRs from UTF-16 or 8-bit text and turn them back
 * into 8-bit strings.
 */
#include "platform/com/bstr.h"

#include "platform/ansi.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Layout: [uint32 byte length][characters][NUL (2 bytes)], the BSTR pointing at the characters.
constexpr size_t kPrefix = sizeof(uint32_t);
// The 16-byte margin keeps kPrefix + bytes + 3 from wrapping when size_t is 32 bits.
constexpr UINT kMaxBytes = std::numeric_limits<uint32_t>::max() - 16;

BSTR AllocBytes(const void* data, UINT bytes)
{
    if (bytes > kMaxBytes)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(kPrefix + size_t(bytes) + sizeof(OLECHAR) + 1));
    if (!block)
        return nullptr;
    uint32_t len = bytes;
    std::memcpy(block, &len, kPrefix);
    if (data)
        std::memcpy(block + kPrefix, data, bytes);
    else
        std::memset(block + kPrefix, 0, bytes);
    // NUL after the data (three bytes, so an odd byte length still ends in a whole NUL unit).
    std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

char* BlockOf(BSTR s) { return reinterpret_cast<char*>(s) - kPrefix; }

} // namespace

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    size_t n = std::char_traits<OLECHAR>::length(text);
    if (n > kMaxBytes / 2)
        return nullptr;
    // n is at most kMaxBytes / 2, so n * 2 cannot overflow UINT.
    return AllocBytes(text, UINT(n * 2));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    if (length > kMaxBytes / 2)
        return nullptr;
    // A null text gives a zero-filled string of length characters.
    return AllocBytes(text, length * 2);
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) { return AllocBytes(bytes, length); }

INT SysReAllocStringLen(BSTR* target, LPCOLESTR text, UINT length)
{
    if (!target)
        return FALSE;
    // The new string is built before the old one is freed, so text may point into *target; on
    // failure *target is left untouched and FALSE is returned.
    BSTR fresh = SysAllocStringLen(text, length);
    if (!fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* target, LPCOLESTR text)
{
    if (!target)
        return FALSE;
    if (!text) {
        SysFreeString(*target);
        *target = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(target, text, UINT(std::char_traits<OLECHAR>::length(text)));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(BlockOf(text));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t len;
    std::memcpy(&len, BlockOf(text), kPrefix);
    return len;
}

// An odd byte length from SysAllocStringByteLen rounds down, so 5 bytes report 2 characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / 2; }

namespace com {

BSTR BstrFromUtf16(std::u16string_view text)
{
    if (text.size() > kMaxBytes / 2)
        return nullptr;
    return SysAllocStringLen(text.data(), UINT(text.size()));
}

BSTR BstrFromAnsi(std::string_view ansi) { return BstrFromUtf16(ansi::ToUtf16(ansi)); }

std::string AnsiFromBstr(BSTR text) { return ansi::FromUtf16(BstrView(text)); }

std::string LowBytesFromBstr(BSTR text, size_t maxChars)
{
    std::u16string_view v = BstrView(text);
    // The text ends at its first NUL, as the 8-bit copy would.
    size_t nul = v.find(u'\0');
    if (nul != std::u16string_view::npos)
        v = v.substr(0, nul);
    if (v.size() > maxChars)
        v = v.substr(0, maxChars);
    std::string out;
    out.reserve(v.size());
    for (char16_t c : v) {
        // Keeps only the low byte, so U+0141 becomes 0x41, and U+0100, whose low byte is 0, ends
        // the result there.
        char b = char(c & 0xFF);
        if (b == '\0')
            break; // a unit whose low byte is 0 ends the 8-bit text
        out.push_back(b);
    }
    return out;
}

} // namespace com
