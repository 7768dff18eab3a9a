/*
 * Converts between Windows-1252 bytes and Unicode (UTF-8 and UTF-16) and supplies the code page's
 * case mapping and case-blind comparisons. Only bytes 0x80..0x9F go through kHigh; every other
 * byte maps to the code point of the same value. FromUnicode inverts that mapping and refuses code
 * points that have no byte. The lossy conversions put one replacement byte per unmappable
 * character or malformed byte, while FromUtf8Exact stops at the first one. Upper and Lower drive
 * every case-blind helper, the Win32-named ones included.
 */
#include "platform/ansi.h"
#include "platform/ansi_exact.h"

#include <algorithm>
#include <cstring>

namespace {

// Unicode of the bytes 0x80..0x9F of Windows-1252; undefined bytes keep their C1 value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t ToUnicode(BYTE c) { return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : char16_t(c); }

// Returns -1 when the code point has no byte. A C1 value still held in kHigh, such as 0x81, comes
// back to its own byte; one the table replaced, such as 0x80, gives -1.
int FromUnicode(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return int(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

// The number of bytes, 1 to 4, depends on the code point's size. For example, 0xE9 is below 0x800,
// so it becomes 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// The character of well-formed UTF-8 at s[i]: its length in bytes with *u set, or 0 for a
// malformed sequence (a stray byte, a cut sequence, an overlong form or a surrogate).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t* u)
{
    BYTE b = BYTE(s[i]);
    size_t len = 0;
    if (b < 0x80) {
        *u = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        *u = b & 0x1F;
        len = 2;
    } else if ((b & 0xF0) == 0xE0) {
        *u = b & 0x0F;
        len = 3;
    } else if ((b & 0xF8) == 0xF0) {
        *u = b & 0x07;
        len = 4;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        BYTE cb = BYTE(s[i + k]);
        if ((cb & 0xC0) != 0x80)
            return 0;
        *u = (*u << 6) | (cb & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), code points past 0x10FFFF
    // and surrogate halves, so each code point has only one accepted spelling.
    char32_t v = *u;
    if ((len == 2 && v < 0x80) || (len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
        (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

namespace ansi {

std::string ToUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        AppendUtf8(out, ToUnicode(BYTE(c)));
    return out;
}

std::u16string ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (char c : s)
        out += ToUnicode(BYTE(c));
    return out;
}

std::string FromUtf8(std::string_view s, char replacement)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t u = 0;
        size_t len = DecodeUtf8(s, i, &u);
        if (len == 0) {
            // One malformed byte costs one replacement.
            out += replacement;
            // Going on at the very next byte resynchronises. E4 B8 41 is a cut sequence and then a
            // stray byte, so it gives two replacements followed by 'A'.
            ++i;
            continue;
        }
        int c = FromUnicode(u);
        out += c < 0 ? replacement : char(c);
        i += len;
    }
    return out;
}

ExactText FromUtf8Exact(std::string_view s)
{
    ExactText result;
    result.text.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t u = 0;
        size_t len = DecodeUtf8(s, i, &u);
        // A malformed sequence and an unmappable character both end the conversion. failed is 0
        // for a malformed sequence and the code point otherwise; it is never 0 in the second case,
        // because a decoded 0 always maps.
        int c = len ? FromUnicode(u) : -1;
        if (c < 0) {
            // No partial text is returned; failedAt is the byte offset of the sequence that
            // failed.
            result.ok = false;
            result.failedAt = i;
            result.failed = len ? u : 0;
            result.text.clear();
            return result;
        }
        result.text += char(c);
        i += len;
    }
    return result;
}

std::string FromUtf16(std::u16string_view s, char replacement)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        // A valid surrogate pair takes one replacement for both units. A lone surrogate falls
        // through to FromUnicode, which refuses it too.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i; // a character outside the basic plane: never in the code page
            out += replacement;
            continue;
        }
        int c = FromUnicode(u);
        out += c < 0 ? replacement : char(c);
    }
    return out;
}

// ASCII letters and 0xE0..0xFE except 0xF7 move down by 0x20, four letters with partners in
// 0x80..0x9F go through the switch, and every other byte is unchanged. Lower is the exact mirror,
// so Lower(Upper(c)) == c for each byte Upper changes.
BYTE Upper(BYTE c)
{
    if (c >= 'a' && c <= 'z')
        return BYTE(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return BYTE(c - 0x20);
    switch (c) {
    case 0x9A:
        return 0x8A; // š
    case 0x9C:
        return 0x8C; // œ
    case 0x9E:
        return 0x8E; // ž
    case 0xFF:
        return 0x9F; // ÿ
    default:
        return c;
    }
}

BYTE Lower(BYTE c)
{
    if (c >= 'A' && c <= 'Z')
        return BYTE(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return BYTE(c + 0x20);
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

std::string ToUpper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(Upper(BYTE(c)));
    return out;
}

std::string ToLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(Lower(BYTE(c)));
    return out;
}

// Compares upper-cased bytes as unsigned values, so bytes from 0x80 sort after ASCII. It returns
// the first difference itself ("abc" vs "ABD" gives 'C' - 'D' = -1), and a prefix sorts before the
// longer text.
int CompareNoCase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = int(Upper(BYTE(a[i]))) - int(Upper(BYTE(b[i])));
        if (d)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {
// The upper-case base letter of a Windows-1252 letter with a diacritic; other bytes upper-cased.
BYTE BaseLetter(BYTE c)
{
    c = Upper(c);
    switch (c) {
    case 0x8A:
        return 'S'; // Š
    case 0x8E:
        return 'Z'; // Ž
    case 0x9F:
        return 'Y'; // Ÿ
    case 0xC7:
        return 'C'; // Ç
    case 0xD0:
        return 'D'; // Ð
    case 0xD1:
        return 'N'; // Ñ
    case 0xDD:
        return 'Y'; // Ý
    default:
        break;
    }
    if (c >= 0xC0 && c <= 0xC5)
        return 'A';
    if (c >= 0xC8 && c <= 0xCB)
        return 'E';
    if (c >= 0xCC && c <= 0xCF)
        return 'I';
    if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8)
        return 'O';
    if (c >= 0xD9 && c <= 0xDC)
        return 'U';
    return c;
}
} // namespace

// Base letters decide first, so "Ñu" and "Nu" tie there and both sort before "Oa". Length decides
// next, which puts "Ñu" before "Nua". CompareNoCase breaks the last tie and places "Ñu" after
// "Nu", so only texts equal without regard to case give 0.
int CollateNoCase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = int(BaseLetter(BYTE(a[i]))) - int(BaseLetter(BYTE(b[i])));
        if (d)
            return d;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return CompareNoCase(a, b);
}

} // namespace ansi

LPSTR CharUpperA(LPSTR text)
{
    if (text)
        CharUpperBuffA(text, DWORD(std::strlen(text)));
    return text;
}

LPSTR CharLowerA(LPSTR text)
{
    if (text)
        CharLowerBuffA(text, DWORD(std::strlen(text)));
    return text;
}

// Changes exactly length bytes, NULs included; a null text gives 0.
DWORD CharUpperBuffA(LPSTR text, DWORD length)
{
    if (!text)
        return 0;
    for (DWORD i = 0; i < length; ++i)
        text[i] = char(ansi::Upper(BYTE(text[i])));
    return length;
}

DWORD CharLowerBuffA(LPSTR text, DWORD length)
{
    if (!text)
        return 0;
    for (DWORD i = 0; i < length; ++i)
        text[i] = char(ansi::Lower(BYTE(text[i])));
    return length;
}

// Null pointers compare as empty texts, and the difference is cut to -1, 0 or 1.
int lstrcmpiA(LPCSTR a, LPCSTR b)
{
    int d = ansi::CompareNoCase(a ? a : "", b ? b : "");
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}
