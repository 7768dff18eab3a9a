// Where a script's file references point: a plain path, a path on the launcher's own drive, or a
// member of a compound archive.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// The launcher's executable path in Windows form (set once by the program at start).
void SetLauncherExePath(std::string path);
const std::string& LauncherExePath();
// The drive of a path: a letter and a colon, or empty when the path does not begin with one.
std::string ExtractFileDrive(std::string_view path);

struct ScriptPath {
    bool plain = true;
    std::string path;    // the file, or the member inside the archive
    std::string archive; // the archive's file name when not plain
};

// ":\x" is put on the launcher's drive; "X:\..." and relative paths stay; a first colon at the
// third character or later splits an archive name from a member name.
ScriptPath ResolveScriptPath(std::string_view reference);

} // namespace launcher
