// UTF-8 to Windows-1252 with nothing replaced: for text a user wrote, which must arrive whole or
// be refused with the place of the first character the code page cannot hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ansi {

struct ExactText {
    bool ok = true;
    std::string text;    // the converted text; empty when not ok
    size_t failedAt = 0; // not ok: byte offset of the first character that could not be converted
    char32_t failed = 0; // ... that character, or 0 for bytes that are not UTF-8
};

ExactText FromUtf8Exact(std::string_view utf8);

} // namespace ansi
