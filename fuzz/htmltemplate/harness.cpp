// Template filler. Input: name NUL value NUL template. Every text fills without touching memory
// outside its blocks; the result length is what the occurrences predict.
#include "infopages/html_template.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Keeps the output (occurrences times value length) within a few tens of megabytes.
    if (size > 16384)
        return 0;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t a = in.find('\0');
    size_t b = a == std::string_view::npos ? a : in.find('\0', a + 1);
    if (b == std::string_view::npos)
        return 0;
    std::string name(in.substr(0, a));
    std::string value(in.substr(a + 1, b - a - 1));
    std::string_view text = in.substr(b + 1);
    text = text.substr(0, text.find('\0'));

    std::vector<size_t> offsets;
    size_t n = CHtmlTemplate::FindAll(text, name, offsets);
    HtmlTemplatePair pairs[2] = {{name, value}, {value, name}};
    size_t expected = text.size() - n * name.size() + n * value.size();
    HtmlBlock one = CHtmlTemplate::FillText(text, pairs, 1);
    if (expected > CHtmlTemplate::kMaxPageSize ? bool(one) : !one || std::strlen(one.get()) != expected)
        __builtin_trap();
    // The second pair may grow the page again; it is bounded by the same limit.
    HtmlBlock two = CHtmlTemplate::FillText(text, pairs, 2);
    if (two && std::strlen(two.get()) > CHtmlTemplate::kMaxPageSize)
        __builtin_trap();
    // Escaped for their places, values grow (each character into at most six) within the same limit.
    HtmlBlock escaped = CHtmlTemplate::FillText(text, pairs, 2, CHtmlTemplate::Values::EscapedForPlace);
    if (escaped && std::strlen(escaped.get()) > CHtmlTemplate::kMaxPageSize)
        __builtin_trap();
    return 0;
}
