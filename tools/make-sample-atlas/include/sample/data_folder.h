// Looking things up in an atlas data folder the way the atlas does: Windows-form relative names
// matched without regard to letter case, and INI values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample {

// The Linux path of a Windows-form name relative to the data folder ("EARTH\E_LO.ZEQ",
// "html/Title.htm"), each component matched without regard to case; nothing when it is missing.
std::optional<std::string> FindDataFile(const std::string& root, std::string_view windowsName);

// The value of KEY in [SECTION] of an INI text (names without regard to case, the first match,
// blanks trimmed); nothing when absent.
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key);

} // namespace sample
