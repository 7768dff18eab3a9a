// Text and path helpers of the launcher. Texts are 8-bit; positions are 1-based and 0 means no match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

// XOR of the first count bytes. The count is 16-bit: a 32-bit length is passed truncated, so
// exactly length mod 65536 bytes take part (the region data format relies on it).
uint8_t XorChecksum(const void* data, uint16_t count);

// Last position of sub in text, or 0; an empty sub gives length(text) + 1.
int LastPos(std::string_view sub, std::string_view text);

// First position of sub outside stretches quoted by q, or 0. The last character of the text is
// never visited, and the quote character itself never matches.
int PosOutsideQuotes(std::string_view sub, std::string_view text, char q);

// First position of c outside double-quoted stretches, or 0.
int PosCharOutsideQuotes(char c, std::string_view text);

// First position of sub in text, comparing a to z without regard to case (other bytes exactly);
// an empty sub gives 0.
int PosText(std::string_view sub, std::string_view text);

// Joins a folder and a relative path with backslashes, following "." and ".." segments of the
// relative path except its last one.
std::string CombinePath(std::string_view folder, std::string_view relativePath);

// Upper case of a to z only; every other byte stays.
std::string UpperAZ(std::string_view text);
// Removes leading and trailing spaces (code 32 only; tabs are ordinary characters).
std::string TrimSpaces(std::string_view text);

} // namespace launcher
