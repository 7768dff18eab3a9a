// UTF-8 input text to the atlas's Windows-1252 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample {

// The Windows-1252 form of a UTF-8 text. A letter the code page lacks becomes its base letter
// (ū gives u); combining accents are dropped. Nothing when a character has no such form (or the
// input is not UTF-8), so the caller can leave the text out and say so.
std::optional<std::string> ToWindows1252(std::string_view utf8);

// True when the bytes hold a multi-byte UTF-8 sequence: a sign that a text was not converted.
bool LooksLikeUtf8(std::string_view bytes);

} // namespace sample
