/*
 * Reads the target, arguments and working directory of shell shortcut files, and finds the Start
 * Menu folder. Each reader adds a .lnk extension when the name lacks one, reads the shortcut
 * through the shell wrapper and cuts the text to 259 characters. The Try forms report failure with
 * false and an emptied output; the plain forms return an empty string instead.
 */
#include "launcher/shell_utils.h"

#include "platform/ansi.h"
#include "platform/shell_folders.h"
#include "platform/shell_link.h"

#include <optional>

namespace launcher {
namespace {

constexpr size_t kTextBuffer = 260; // the shell's fixed path buffers, terminator included

std::string Cut(std::string text)
{
    // At most 259 characters are kept, so the text and its terminator fit the buffer.
    if (text.size() > kTextBuffer - 1)
        text.resize(kTextBuffer - 1);
    return text;
}

template <class Field> bool TryRead(std::string_view file, Field field, std::string& out)
{
    out.clear();
    std::optional<shell::Shortcut> link = shell::ReadShortcut(AddLnkExtension(file));
    if (!link)
        return false;
    out = Cut(link.value().*field);
    return true;
}

} // namespace

std::string AddLnkExtension(std::string_view name)
{
    // Compares the last four characters case-insensitively, so "Game.LNK" stays as it is and
    // "Game" becomes "Game.lnk".
    if (name.size() >= 4 && ansi::ToUpper(name.substr(name.size() - 4)) == ".LNK")
        return std::string(name);
    return std::string(name) + ".lnk";
}

std::string AddTrailingBackslash(std::string_view path)
{
    std::string out(path);
    if (out.empty() || out.back() != '\\')
        out += '\\';
    return out;
}

bool TryGetShortcutTarget(std::string_view file, std::string& target)
{
    return TryRead(file, &shell::Shortcut::target, target);
}

bool TryGetShortcutArguments(std::string_view file, std::string& arguments)
{
    return TryRead(file, &shell::Shortcut::arguments, arguments);
}

bool TryGetShortcutWorkingDirectory(std::string_view file, std::string& folder)
{
    return TryRead(file, &shell::Shortcut::workingDirectory, folder);
}

std::string ShortcutTarget(std::string_view file)
{
    std::string text;
    return TryGetShortcutTarget(file, text) ? text : std::string();
}

std::string ShortcutArguments(std::string_view file)
{
    std::string text;
    return TryGetShortcutArguments(file, text) ? text : std::string();
}

std::string ShortcutWorkingDirectory(std::string_view file)
{
    std::string text;
    return TryGetShortcutWorkingDirectory(file, text) ? text : std::string();
}

std::string SpecialFolder(TSpecialFolder folder)
{
    // Only the Start Menu is supported; any other folder gives an empty string.
    if (folder != TSpecialFolder::StartMenu)
        return {};
    char path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_STARTMENU, FALSE))
        return {};
    return AddTrailingBackslash(path);
}

} // namespace launcher
