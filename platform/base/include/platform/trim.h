// Trimming blanks off both ends of a text. Readers differ in what counts as blank, so the caller
// names the characters; the trimmed text is a view into the argument.
#pragma once

#include <string_view>

namespace text {

// Blanks of a line of text: space and tab.
inline constexpr std::string_view kSpaceTab = " \t";
// Blanks of a line that may end in a carriage return: space, tab and CR.
inline constexpr std::string_view kSpaceTabReturn = " \t\r";
// Every character C's isspace takes for blank in the "C" locale.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";

// `s` without the characters of `leading` at its start and those of `trailing` at its end.
constexpr std::string_view Trim(std::string_view s, std::string_view leading, std::string_view trailing)
{
    size_t first = s.find_first_not_of(leading);
    if (first == std::string_view::npos)
        return {};
    s.remove_prefix(first);
    size_t last = s.find_last_not_of(trailing);
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// `s` without the characters of `blanks` at either end.
constexpr std::string_view Trim(std::string_view s, std::string_view blanks) { return Trim(s, blanks, blanks); }

} // namespace text
