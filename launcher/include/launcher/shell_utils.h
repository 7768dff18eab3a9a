// The launcher's small shell helpers: what a shortcut file points at, and the user's Start-menu
// folder. None of them reports or raises: every failure is an empty text.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// Appends ".lnk" unless the name already ends in ".LNK" (any case).
std::string AddLnkExtension(std::string_view name);
// Appends a backslash unless the text already ends in one (an empty text gives a lone backslash).
std::string AddTrailingBackslash(std::string_view path);

// Each reads the shortcut named by `file` (with ".lnk" added when missing); false when it cannot be
// read. Texts are cut to 259 characters, as the fixed buffers they came through held.
bool TryGetShortcutTarget(std::string_view file, std::string& target);
bool TryGetShortcutArguments(std::string_view file, std::string& arguments);
bool TryGetShortcutWorkingDirectory(std::string_view file, std::string& folder);

std::string ShortcutTarget(std::string_view file);
std::string ShortcutArguments(std::string_view file);
std::string ShortcutWorkingDirectory(std::string_view file);

enum class TSpecialFolder { StartMenu };
// The folder with a trailing backslash, or empty.
std::string SpecialFolder(TSpecialFolder folder);

} // namespace launcher
