// WinExec over the shell layer's spawn: one argument vector entry, the mapped path.
#include "platform/vcl/winexec.h"

#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/shell_spawn.h"

UINT WinExec(LPCSTR path, UINT)
{
    constexpr UINT kFileNotFound = 2;
    if (!path || !*path)
        return kFileNotFound;
    std::string native = paths::MapPath(path);
    if (native.empty() || native.find('/') == std::string::npos || !files::Exists(native) || files::IsDirectory(native))
        return kFileNotFound;
    shell::SpawnRequest request;
    request.program = native;
    return shell::Spawn(request) ? 33 : kFileNotFound;
}
