/*
 * Maps the Windows Start Menu folder to the per-user applications folder, creating it on request,
 * and hands it back converted by paths::FromNative.
 */
#include "platform/shell_folders.h"

#include "platform/files.h"
#include "platform/path_mapper.h"

#include <cstdlib>
#include <cstring>

namespace shell {

std::string ApplicationsFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only absolute values count; a relative XDG_DATA_HOME falls through to HOME.
    if (data && data[0] == '/')
        return std::string(data) + "/applications";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/applications";
    return {};
}

} // namespace shell

BOOL SHGetSpecialFolderPathA(void* /*parentWindow*/, LPSTR path, int csidl, BOOL create)
{
    if (!path)
        return FALSE;
    // Cleared first so every failure below leaves an empty string.
    path[0] = '\0';
    if (csidl != CSIDL_STARTMENU)
        return FALSE;
    std::string native = shell::ApplicationsFolder();
    if (native.empty())
        return FALSE;
    if (create && !files::IsDirectory(native) && !files::CreateDirectories(native))
        return FALSE;
    std::string text = paths::FromNative(native);
    // The text plus its terminator must fit in MAX_PATH bytes, so MAX_PATH - 1 characters is the
    // longest accepted.
    if (text.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return TRUE;
}
