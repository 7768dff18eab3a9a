// UTF-8 to Windows-1252 with base letters for the Latin letters the code page lacks.
#include "sample/text1252.h"

#include <cstdint>

namespace sample {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Base letters of U+0100 to U+017F; '?' where there is none (ligatures, and the letters the
// code page holds itself, which are found before this table is asked).
constexpr char kLatinExtendedA[] = "AaAaAaCcCcCcCcDd"
                                   "DdEeEeEeEeEeGgGg"
                                   "GgGgHhHhIiIiIiIi"
                                   "Ii??JjKkkLlLlLlL"
                                   "lLlNnNnNnnNnOoOo"
                                   "Oo??RrRrRrSsSsSs"
                                   "??TtTtTtUuUuUuUu"
                                   "UuUuWwYy?ZzZz??s";

std::optional<char> CodePageByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(uint8_t(c));
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return char(uint8_t(0x80 + i));
    }
    return std::nullopt;
}

std::optional<char> BaseLetter(char32_t c)
{
    if (c >= 0x100 && c <= 0x17F && kLatinExtendedA[c - 0x100] != '?')
        return kLatinExtendedA[c - 0x100];
    switch (c) {
    case 0x0218: // S and T with comma below (Romanian)
        return 'S';
    case 0x0219:
        return 's';
    case 0x021A:
        return 'T';
    case 0x021B:
        return 't';
    default:
        return std::nullopt;
    }
}

// One code point from the front of the text; nothing for a malformed or overlong sequence.
std::optional<char32_t> Next(std::string_view text, size_t& i)
{
    const uint8_t b = uint8_t(text[i]);
    int length = 0;
    char32_t c = 0;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        length = 2, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, c = b & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + size_t(length) > text.size())
        return std::nullopt;
    for (int k = 1; k < length; ++k) {
        const uint8_t t = uint8_t(text[i + size_t(k)]);
        if ((t & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (t & 0x3F);
    }
    constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    i += size_t(length);
    return c;
}

} // namespace

std::optional<std::string> ToWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = Next(utf8, i);
        if (!c)
            return std::nullopt;
        if (*c == 0)
            return std::nullopt;
        if (*c >= 0x300 && *c <= 0x36F)
            continue; // a combining accent: its base letter is already there
        if (auto b = CodePageByte(*c)) {
            out += *b;
        } else if (auto base = BaseLetter(*c)) {
            out += *base;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool LooksLikeUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (uint8_t(bytes[i]) < 0xC2 || uint8_t(bytes[i]) > 0xF4)
            continue;
        size_t j = i;
        if (auto c = Next(bytes, j); c && *c >= 0x80)
            return true;
    }
    return false;
}

} // namespace sample
