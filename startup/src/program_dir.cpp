// The program's own folder through the drive map, so that paths built on it stay in Windows form.
#include "startup/program_dir.h"

#include "platform/path_mapper.h"

namespace startup {

namespace {
// Drops one trailing '/', but keeps a lone "/" as it is.
std::string WithoutTrailingSlash(const std::string& path)
{
    return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

// Matches only whole path components: "/data/app" lies under "/data", but "/database" does not. An
// empty root never matches.
bool IsUnder(const std::string& path, const std::string& root)
{
    if (root.empty())
        return false;
    const std::string r = WithoutTrailingSlash(root);
    return path == r || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/');
}
} // namespace

std::string ProgramFolder(const std::string& nativeProgramPath)
{
    const size_t slash = nativeProgramPath.rfind('/');
    // A bare file name has no slash, so its folder is ".".
    const std::string folder = slash == std::string::npos ? "." : nativeProgramPath.substr(0, slash);
    char drive = 0;
    std::string root;
    // Existing drives are searched from C: to Z:, and the first mapped folder that holds the
    // program wins.
    for (char letter = 'C'; letter <= 'Z' && !drive; ++letter)
        if (auto mapped = paths::DriveFolder(letter); mapped && IsUnder(folder, *mapped)) {
            drive = letter;
            root = WithoutTrailingSlash(*mapped);
        }
    if (!drive) {
        // A new mapping never takes C:; it uses the first unmapped letter from D: on.
        for (char letter = 'D'; letter <= 'Z' && !drive; ++letter)
            if (!paths::DriveFolder(letter))
                drive = letter;
        if (!drive)
            return paths::FromNative(folder + "/");
        // The folder itself becomes the drive's root, so the rest below is empty and the result is
        // "D:\".
        paths::SetDrive(drive, folder);
        root = folder;
    }
    // Example: folder "/mnt/cd/app" under E: mapped to "/mnt/cd" leaves "/app", which becomes
    // "E:\app\".
    std::string rest = folder.substr(root.size());
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    return paths::FromNative(std::string(1, drive) + ":" + rest + "\\");
}

} // namespace startup
