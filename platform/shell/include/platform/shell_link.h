// Shortcut files: what they point at, with which arguments and in which folder.
//
// A shortcut is read as a shell link file of the system the programs were written for (its public
// binary format), or, as Linux keeps them, as a symbolic link or a desktop entry stored under the
// shortcut's name. Nothing is resolved or searched: a moved target stays as stored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct Shortcut {
    std::string target;           // Windows-1252 text: a Windows-form path or a native path
    std::string arguments;        // one parameter string
    std::string workingDirectory; // empty when none is stored
    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The shortcut file at `path` (a Windows-form path through the path mapper); nullopt when it cannot
// be read or is none of the three forms.
std::optional<Shortcut> ReadShortcut(std::string_view path);

// The readers of the two file forms, bounds-checked against the data given.
std::optional<Shortcut> ParseShellLink(std::span<const uint8_t> data);
// `pathList` is the search path for a bare program name in the Exec key (PATH's form).
std::optional<Shortcut> ParseDesktopEntry(std::string_view text, std::string_view pathList);

} // namespace shell
