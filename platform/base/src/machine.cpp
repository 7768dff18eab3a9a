#include "platform/machine.h"
#include "platform/files.h"
#include "platform/path_mapper.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace machine {
namespace {
std::mutex mutex;
std::string cached;
int claimed = -1; // -1: not yet; else the result of the first Claim

// Only this user may reach a folder of theirs and the files in it.
void Tighten(const std::string& dir)
{
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    if ((st.st_mode & 07777) != 0700)
        ::chmod(dir.c_str(), 0700);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        struct stat f {};
        std::string path = entry.path().string();
        if (::lstat(path.c_str(), &f) == 0 && S_ISREG(f.st_mode) && f.st_uid == ::getuid() && (f.st_mode & 077))
            ::chmod(path.c_str(), f.st_mode & 0700);
    }
    files::RemoveStaleTemporaries(dir);
}

} // namespace

// $HOME, else the user's entry in the password database. Never a shared folder that another user
// could create first; without any home, a private folder made for this process alone.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    std::string temp = std::filesystem::temp_directory_path().string() + "/atlas-home-XXXXXX";
    if (::mkdtemp(temp.data()))
        return temp;
    return "/nonexistent";
}

std::string DataHome()
{
    // A relative value is not to be used: the home's default stands in.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return xdg;
    return HomeFolder() + "/.local/share";
}

int CreateDataHome()
{
    std::string home = DataHome();
    struct stat st;
    if (::stat(home.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // Every level from the first missing one down, each for its user alone.
    std::vector<std::string> missing;
    std::filesystem::path level(home);
    while (!level.empty() && level != level.root_path() && ::stat(level.c_str(), &st) != 0) {
        missing.push_back(level.string());
        level = level.parent_path();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return ::stat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::string Folder()
{
    std::lock_guard lock(mutex);
    if (cached.empty()) {
        std::string dir;
        if (const char* env = std::getenv(kEnvVar); env && *env)
            dir = env;
        else
            dir = DataHome() + "/atlas-machine";
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        cached = dir;
    }
    return cached;
}

bool Claim()
{
    std::string dir = Folder();
    std::string windows = WindowsFolder();
    std::lock_guard lock(mutex);
    if (claimed >= 0)
        return claimed != 0;
    claimed = 1;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return true; // made 0700 when first written
    if (st.st_uid != ::getuid()) {
        if (st.st_mode & 022) {
            std::fprintf(stderr,
                         "The machine folder %s belongs to another user and others may write in it; "
                         "not using it (set %s to a folder of your own)\n",
                         dir.c_str(), kEnvVar);
            claimed = 0;
        }
        return claimed != 0;
    }
    Tighten(dir);
    Tighten(windows);
    return true;
}

bool CreateFolders()
{
    if (!Claim())
        return false;
    // The folder holds the registry, which decides which libraries are loaded: only its user may
    // write there.
    std::string dir = Folder();
    std::error_code ec;
    if (std::filesystem::path(dir).parent_path() == std::filesystem::path(DataHome()))
        CreateDataHome();
    else
        std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
    ::mkdir(dir.c_str(), 0700);
    ::mkdir(WindowsFolder().c_str(), 0700);
    return std::filesystem::is_directory(WindowsFolder(), ec);
}

std::string RegistryFile() { return Folder() + "/registry.txt"; }
std::string WindowsFolder() { return Folder() + "/windows"; }
std::string DriveMapFile() { return Folder() + "/drives.ini"; }

void Reset()
{
    {
        std::lock_guard lock(mutex);
        cached.clear();
        claimed = -1;
    }
    paths::ResetDrives();
}

} // namespace machine
