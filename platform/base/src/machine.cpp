#include "platform/machine.h"
#include "platform/path_mapper.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace machine {
namespace {
std::mutex mutex;
std::string cached;
} // namespace

std::string Folder()
{
    std::lock_guard lock(mutex);
    if (cached.empty()) {
        std::string dir;
        if (const char* env = std::getenv(kEnvVar); env && *env) {
            dir = env;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            dir = std::string(xdg) + "/atlas-machine";
        } else {
            const char* home = std::getenv("HOME");
            dir = std::string(home && *home ? home : "/tmp") + "/.local/share/atlas-machine";
        }
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        cached = dir;
    }
    return cached;
}

bool CreateFolders()
{
    std::error_code ec;
    std::filesystem::create_directories(WindowsFolder(), ec);
    return !ec;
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
