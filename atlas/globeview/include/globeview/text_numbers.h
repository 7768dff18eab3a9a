// Number conversions of the globe view's outside texts, with the C library's leading-number rules
// but without its undefined results for values out of range.
#pragma once

#include <string>
#include <string_view>

namespace globeview {

// Leading blanks, an optional sign, then decimal digits; 0 when none. Values beyond the int range
// stop at its ends, as the C library's conversion does on this platform.
int Atoi(std::string_view text);
// The leading decimal number (strtod rules, "C" locale); 0 when none.
double Atof(std::string_view text);
// The whole text as one number: false when anything but trailing nothing follows it. An empty
// text gives 0 and true.
bool StrtodWhole(std::string_view text, double& value);

} // namespace globeview
