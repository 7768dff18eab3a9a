// INI files through every reader that takes one: the first byte picks the reader, the rest is the
// file.
//   0: the profile functions: section names, every section's keys and values, numbers, and a write
//      that the next read must see while every other section reads as before
//   1: "plnx.ini", read for the data paths
//   2: a globe project file
//   3: a user-label style file
//   4: "Autorun.INI", the launcher's INI file and the start-up program's through the form-class
//      INI object
//   5: the machine's drive map, "drives.ini"
#include "atlas/data_paths.h"
#include "atlas/start_up.h"
#include "globeview/globe_project.h"
#include "globeview/user_label_styles.h"
#include "platform/ansi.h"
#include "platform/machine.h"
#include "platform/path_mapper.h"
#include "platform/profile.h"
#include "platform/vcl/inifiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string folder;

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// The harness writes its input and the readers' own writes (each flushed to the disk with fsync)
// on every run: in memory, where a flush costs nothing, when the machine has such a folder.
std::filesystem::path ScratchRoot()
{
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, ec) && ::access(memory.c_str(), W_OK) == 0)
        return memory;
    return std::filesystem::temp_directory_path();
}

void Setup()
{
    std::string pattern = (ScratchRoot() / "ini-files-XXXXXX").string();
    folder = ::mkdtemp(pattern.data()) ? pattern : std::string("/nonexistent");
    std::atexit(RemoveFolder);
    ::setenv(machine::kEnvVar, (folder + "/machine").c_str(), 1);
    std::filesystem::create_directories(folder + "/machine");
    // "plnx.ini" is read from the current folder.
    std::filesystem::current_path(folder);
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                std::streamsize(size));
}

// The names of a NUL-separated list as the profile functions return it.
std::vector<std::string> List(const char* buffer, DWORD length)
{
    std::vector<std::string> names;
    for (DWORD at = 0; at < length && buffer[at];) {
        names.emplace_back(buffer + at);
        at += DWORD(names.back().size()) + 1;
    }
    return names;
}

void ProfileFunctions(const std::string& path)
{
    std::vector<char> buffer(8192);
    const DWORD length = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), DWORD(buffer.size()), path.c_str());
    Check(length < buffer.size());
    const std::vector<std::string> sections = List(buffer.data(), length);
    std::vector<std::string> before;
    char value[255];
    for (size_t s = 0; s < sections.size() && s < 16; ++s) {
        const DWORD keys =
            GetPrivateProfileStringA(sections[s].c_str(), nullptr, "", buffer.data(), DWORD(buffer.size()), path.c_str());
        Check(keys < buffer.size());
        std::string all;
        for (const std::string& key : List(buffer.data(), keys)) {
            const DWORD n = GetPrivateProfileStringA(sections[s].c_str(), key.c_str(), "", value, sizeof value, path.c_str());
            Check(n < sizeof value && std::strlen(value) == n);
            GetPrivateProfileIntA(sections[s].c_str(), key.c_str(), 7, path.c_str());
            all += key + "=" + value + "\n";
        }
        before.push_back(all);
    }
    // A write of a new key: the next read sees it, and the sections read before read the same.
    if (!WritePrivateProfileStringA("FuzzWritten", "FuzzKey", "written value", path.c_str()))
        return;
    const DWORD n = GetPrivateProfileStringA("FuzzWritten", "FuzzKey", "", value, sizeof value, path.c_str());
    Check(n == 13 && std::strcmp(value, "written value") == 0);
    for (size_t s = 0; s < before.size(); ++s) {
        if (ansi::EqualNoCase(sections[s], "FuzzWritten"))
            continue;
        const DWORD keys =
            GetPrivateProfileStringA(sections[s].c_str(), nullptr, "", buffer.data(), DWORD(buffer.size()), path.c_str());
        std::string all;
        for (const std::string& key : List(buffer.data(), keys)) {
            GetPrivateProfileStringA(sections[s].c_str(), key.c_str(), "", value, sizeof value, path.c_str());
            all += key + "=" + value + "\n";
        }
        Check(all == before[s]);
    }
}

void PathSettings(const std::string& name)
{
    DataPaths paths;
    ReadPathSettings(paths, name);
    // The paths are upper case, and the URL form is the hard-disk path with its blanks escaped.
    Check(paths.CdPath == ansi::ToUpper(paths.CdPath) && paths.HdPath == ansi::ToUpper(paths.HdPath));
    Check(paths.UrlPath.find(' ') == std::string::npos);
    Check(paths.CdPath.size() < 255 && paths.HdPath.size() < 255);
}

void ProjectFile(const std::string& path)
{
    GlobeProject p = ReadGlobeProjectFile(path);
    Check(std::isfinite(p.distMin) && std::isfinite(p.distMax) && p.distMin > 0 && p.distMax > p.distMin);
    for (const std::string* text : {&p.user1, &p.preferences, &p.scales, &p.status})
        Check(text->size() < 255);
    // A name joined to the save folder never leads out of it.
    for (const std::string* name : {&p.user1, &p.preferences}) {
        const std::string last = LastPathElement(*name);
        Check(last.find_first_of("\\/:") == std::string::npos && last != "." && last != "..");
    }
}

void UserLabelStyles(const std::string& path)
{
    UserLabelStyleFile file = ReadUserLabelStyleFile(path);
    Check(!file.styles.empty() && file.styles.size() <= 100);
    for (const UserLabelStyle& style : file.styles)
        Check(style.font.size() < 255 && style.name.size() < 255);
}

void FormIniFile(const std::string& path)
{
    TIniFile ini(path);
    // What the autorun, the start-up program and the launcher read.
    ini.ReadString("Application", "RegKey", "");
    ini.ReadString("Setup", "Run", "");
    ini.ReadString("INSTALLED", "IE5", "0");
    ini.ReadInteger("OPTIONS", "TYPE", 0);
    ini.ReadBool("OPTIONS", "SOUND", true);
    ini.ReadString("Storage", "Path", "");
    ini.ReadString("Apps", "Count", "");
    ini.WriteString("Storage", "Last", "fuzz");
    Check(ini.ReadString("Storage", "Last", "") == "fuzz");
}

void DriveMap(const uint8_t* data, size_t size)
{
    WriteFile(machine::DriveMapFile(), data, size);
    machine::Reset();
    for (const char* name : {"D:\\A\\B.TXT", "C:\\", "Z:x", "Q:\\..\\..\\etc"}) {
        std::string native = paths::MapPath(name);
        Check(native.find('\0') == std::string::npos);
    }
    std::filesystem::remove(machine::DriveMapFile());
    machine::Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Setup(), true);
    (void)ready;
    if (size < 1)
        return 0;
    const std::string path = folder + "/input.ini";
    WriteFile(path, data + 1, size - 1);
    switch (data[0] % 6) {
    case 0:
        ProfileFunctions(path);
        break;
    case 1:
        PathSettings("input.ini");
        break;
    case 2:
        ProjectFile(path);
        break;
    case 3:
        UserLabelStyles(path);
        break;
    case 4:
        FormIniFile(path);
        break;
    case 5:
        DriveMap(data + 1, size - 1);
        break;
    }
    return 0;
}
