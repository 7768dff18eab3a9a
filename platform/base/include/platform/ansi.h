// 8-bit ANSI text: the system's code page is Windows-1252.
#pragma once

#include "platform/windef.h"

#include <string>
#include <string_view>

namespace ansi {

// Windows-1252 to UTF-8 and UTF-16. The five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the C1 control characters of the same value, as the system's conversion does.
std::string ToUtf8(std::string_view cp1252);
std::u16string ToUtf16(std::string_view cp1252);
// UTF-8 or UTF-16 to Windows-1252; characters the code page lacks become `replacement`.
// Malformed UTF-8 bytes are replaced one by one.
std::string FromUtf8(std::string_view utf8, char replacement = '?');
std::string FromUtf16(std::u16string_view utf16, char replacement = '?');

// Upper and lower case of one Windows-1252 byte (letters with accents included, ß and µ unchanged).
BYTE Upper(BYTE c);
BYTE Lower(BYTE c);
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
// Case-insensitive comparison of Windows-1252 text by upper-cased bytes: <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }
// The order of sorted lists: letters compare by their base letter first (accents and case
// ignored), so "Évora" sorts beside "evora"; texts equal so far are ordered by CompareNoCase.
// 0 only when CompareNoCase gives 0.
int CollateNoCase(std::string_view a, std::string_view b);

} // namespace ansi

// In-place upper and lower casing of a NUL-terminated text; returns the text.
LPSTR CharUpperA(LPSTR text);
LPSTR CharLowerA(LPSTR text);
DWORD CharUpperBuffA(LPSTR text, DWORD length);
DWORD CharLowerBuffA(LPSTR text, DWORD length);
int lstrcmpiA(LPCSTR a, LPCSTR b);
