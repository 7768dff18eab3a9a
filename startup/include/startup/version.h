// Version numbers of installed components, as the start-up program reads them from the registry.
#pragma once

#include <string>

namespace startup {

// The number text of a version text: "a,bc" for a.b.c.d and longer (c glued to b, later parts
// dropped), "a,b" for a.b.c, "a" for a.b, the text itself without a point, and "1,0" for an empty
// text. Each part after a point is at most the 30 characters that follow it, up to the next point.
std::string VersionNumberText(const std::string& version);
// The number the version text stands for, converted with the given decimal separator: -1.0 when
// the number text is no number there (a point separator turns every "a,b" into -1.0).
double VersionNumber(const std::string& version, char decimalSeparator);
// The "Version" value under HKEY_LOCAL_MACHINE\key as a number; -1.0 when the key is missing or
// the value is not a string. An absent value counts as empty ("1,0").
double ReadRegistryVersion(const std::string& key, char decimalSeparator);

} // namespace startup
