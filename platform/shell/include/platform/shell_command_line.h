// Splitting a parameter string into an argument vector by the C-runtime rules of the system the
// programs were written for, so that parameters written for it reach our programs as intended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Blanks (space, tab) separate arguments outside double quotes; a double quote toggles quoting; two
// double quotes inside quoted text give one; 2n backslashes before a double quote give n backslashes
// and the quote acts, 2n+1 give n backslashes and a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(std::string_view parameters);

} // namespace shell

namespace shell {

// The inverse: a parameter string that SplitCommandLine splits back into exactly `arguments`.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

} // namespace shell
