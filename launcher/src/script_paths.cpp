/*
 * Keeps the launcher's executable path in a function-local static and resolves script file
 * references. A reference with no colon, or with one at index 1 as after a drive letter, stays a
 * plain path. A leading colon is replaced by the launcher's drive. Any other colon splits the
 * reference into an archive name and a path inside it.
 */
#include "launcher/script_paths.h"

namespace launcher {

namespace {
std::string& ExePath()
{
    static std::string path;
    return path;
}
} // namespace

void SetLauncherExePath(std::string path) { ExePath() = std::move(path); }
const std::string& LauncherExePath() { return ExePath(); }

std::string ExtractFileDrive(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':')
        return std::string(path.substr(0, 2));
    return {};
}

ScriptPath ResolveScriptPath(std::string_view reference)
{
    ScriptPath result;
    result.path = std::string(reference);
    size_t colon = reference.find(':');
    if (colon == std::string_view::npos || colon == 1)
        return result;
    if (colon == 0) {
        result.path = ExtractFileDrive(LauncherExePath()) + std::string(reference.substr(1));
        return result;
    }
    result.plain = false;
    result.archive = std::string(reference.substr(0, colon));
    result.path = std::string(reference.substr(colon + 1));
    return result;
}

} // namespace launcher
