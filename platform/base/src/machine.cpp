#include "platform/machine.h"
#include "platform/path_mapper.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace machine {
namespace {
std::mutex mutex;
std::string cached;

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

bool CreateFolders()
{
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
    }
    paths::ResetDrives();
}

} // namespace machine
