#include "platform/path_mapper.h"
#include "platform/ansi.h"
#include "platform/machine.h"
#include "platform/trim.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace paths {
namespace {

// Blanks around the drive map's lines, names and values.
constexpr std::string_view kLineBlanks = " \t\r\n";

struct DriveMap {
    std::mutex mutex;
    bool loaded = false;
    std::array<std::string, 26> folders; // native folders, "" when unmapped
    std::array<bool, 26> overridden{};
};

DriveMap& drives()
{
    static DriveMap map;
    return map;
}

int DriveIndex(char letter)
{
    char up = char(ansi::Upper(BYTE(letter)));
    return (up >= 'A' && up <= 'Z') ? up - 'A' : -1;
}

// Reads [Drives] letter=folder lines of the machine folder's drive map. C: defaults to a folder of
// the machine folder so programs that insist on a system drive have one.
void LoadLocked(DriveMap& map)
{
    if (map.loaded)
        return;
    map.loaded = true;
    std::string machineDir = machine::Folder();
    for (int i = 0; i < 26; ++i)
        if (!map.overridden[i])
            map.folders[i].clear();
    if (!map.overridden[2])
        map.folders[2] = machineDir + "/drive_c";
    std::ifstream in(machine::DriveMapFile());
    std::string line;
    bool inDrives = false;
    while (std::getline(in, line)) {
        line = text::Trim(line, kLineBlanks);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            inDrives = ansi::EqualNoCase(text::Trim(line.substr(1, line.find(']') - 1), kLineBlanks), "Drives");
            continue;
        }
        size_t eq = line.find('=');
        if (!inDrives || eq == std::string::npos)
            continue;
        std::string key(text::Trim(line.substr(0, eq), kLineBlanks));
        std::string value(text::Trim(line.substr(eq + 1), kLineBlanks));
        if (key.size() == 2 && key[1] == ':')
            key.pop_back();
        int idx = key.size() == 1 ? DriveIndex(key[0]) : -1;
        // A native path cannot hold a NUL byte: such a line names no folder.
        if (idx >= 0 && !map.overridden[idx] && value.find('\0') == std::string::npos)
            map.folders[idx] = value;
    }
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

std::atomic<uint64_t> lookups{0};

bool Exists(const std::string& native)
{
    lookups.fetch_add(1, std::memory_order_relaxed);
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

// Folded names of one folder: upper-cased Windows-1252 name -> the first native name in byte order.
struct FolderIndex {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool trusted = false; // the folder had not changed for a while when it was read
    std::unordered_map<std::string, std::string> names;
};

struct FolderIndexes {
    std::mutex mutex;
    std::unordered_map<std::string, FolderIndex> folders;
};

FolderIndexes& indexes()
{
    static FolderIndexes cache;
    return cache;
}

constexpr size_t kMaxIndexedFolders = 256;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool ReadFolder(const std::string& dir, FolderIndex& index)
{
    DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
    if (!d)
        return false;
    index.names.clear();
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        auto [it, added] = index.names.emplace(ansi::ToUpper(ansi::FromUtf8(name)), name);
        if (!added && name < it->second)
            it->second = name;
    }
    ::closedir(d);
    return true;
}

// The entry of `dir` whose name equals `component` without regard to case (Windows-1252 rules);
// the first in byte order when several do. Empty when none. A folder's names are folded once and
// kept until the folder changes, so that looking up a missing name in a big folder does not read
// and convert the whole folder every time. A folder changed within the last two seconds is read
// again at every lookup: its time stamp may not yet show a change made in the same tick.
std::string FindNoCase(const std::string& dir, const std::string& componentUtf8)
{
    const std::string wanted = ansi::ToUpper(ansi::FromUtf8(componentUtf8));
    lookups.fetch_add(1, std::memory_order_relaxed);
    struct stat st;
    if (::stat(dir.empty() ? "/" : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    FolderIndexes& cache = indexes();
    std::lock_guard lock(cache.mutex);
    auto found = cache.folders.find(dir);
    if (found == cache.folders.end() || !found->second.trusted || found->second.device != st.st_dev ||
        found->second.inode != st.st_ino || !SameTime(found->second.modified, st.st_mtim)) {
        if (found == cache.folders.end() && cache.folders.size() >= kMaxIndexedFolders)
            cache.folders.clear();
        FolderIndex& index = cache.folders[dir];
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        index.device = st.st_dev;
        index.inode = st.st_ino;
        index.modified = st.st_mtim;
        index.trusted = now.tv_sec - st.st_mtim.tv_sec >= 2;
        if (!ReadFolder(dir, index)) {
            cache.folders.erase(dir);
            return {};
        }
        found = cache.folders.find(dir);
    }
    auto hit = found->second.names.find(wanted);
    return hit == found->second.names.end() ? std::string() : hit->second;
}

// a + sep + b, built by appending (GCC 12 warns falsely about chained operator+ at -O3).
std::string Join(std::string_view a, char sep, std::string_view b)
{
    std::string out;
    out.reserve(a.size() + 1 + b.size());
    out.append(a);
    out.push_back(sep);
    out.append(b);
    return out;
}

std::string CurrentFolder()
{
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        if (buf.size() > (1u << 20))
            return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// A Windows-form path taken apart: the native folder it hangs from and its components (UTF-8),
// with "." dropped and ".." climbed, never above the root.
struct SplitPath {
    std::string root;
    std::vector<std::string> parts;
    // The native path as spelled: the root and the components joined as they are.
    std::string Spelled() const
    {
        std::string path = root == "/" ? "" : root;
        for (const auto& part : parts) {
            path += '/';
            path += part;
        }
        return path;
    }
};

std::optional<SplitPath> Split(std::string_view windowsPath)
{
    if (windowsPath.empty())
        return std::nullopt;
    std::string root; // native folder the components hang from
    std::string_view rest = windowsPath;
    if (windowsPath.size() >= 2 && windowsPath[1] == ':' && DriveIndex(windowsPath[0]) >= 0) {
        auto folder = DriveFolder(windowsPath[0]);
        if (!folder || folder->empty())
            return std::nullopt;
        root = *folder;
        rest = windowsPath.substr(2);
    } else if (IsSep(windowsPath[0])) {
        root = "/";
    } else {
        // Relative: below the current folder, and ".." may climb out of it up to "/".
        return Split(Join(FromNative(CurrentFolder()), '/', windowsPath));
    }
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();

    // Split into components, dropping empties and "." and climbing for "..", never above the root.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSep(rest[i]))
            ++i;
        size_t j = i;
        while (j < rest.size() && !IsSep(rest[j]))
            ++j;
        if (j > i) {
            std::string part(rest.substr(i, j - i));
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (part != ".") {
                parts.push_back(ansi::ToUtf8(part));
            }
        }
        i = j;
    }

    return SplitPath{std::move(root), std::move(parts)};
}

} // namespace

namespace {

// How many folders above a path missing as spelled are looked up as spelled before searching.
constexpr size_t kFoldersAbove = 2;

// The folder-by-folder search of ToNative for a path that is not there as spelled. A path whose
// folder is there as spelled (a new file, a folder a program looks for) needs no search above that
// folder, whose components a search would take as spelled anyway: the parent and grandparent are
// tried first, and only a path missing higher up is searched from the root down.
std::string Search(const SplitPath& split)
{
    const std::string root = split.root == "/" ? "" : split.root;
    auto prefix = [&](size_t count) {
        std::string path = root;
        for (size_t i = 0; i < count; ++i)
            path = Join(path, '/', split.parts[i]);
        return path;
    };
    const size_t count = split.parts.size();
    size_t known = 0;           // leading components that are there as spelled
    size_t missingFrom = count; // leading components that, as spelled, are not there
    for (size_t up = 1; up <= kFoldersAbove && up < count; ++up) {
        if (Exists(prefix(count - up))) {
            known = count - up;
            break;
        }
        missingFrom = count - up;
    }
    std::string path = prefix(known);
    bool matching = true; // once a component is missing, the rest cannot exist either
    bool spelled = true;  // `path` is the path as spelled so far
    for (size_t i = known; i < count; ++i) {
        const std::string& part = split.parts[i];
        std::string candidate = Join(path, '/', part);
        // A path as spelled that was found missing already is not asked about again.
        const bool missing = spelled && i + 1 >= missingFrom;
        if (matching && (missing || !Exists(candidate))) {
            std::string found = FindNoCase(path, part);
            if (!found.empty()) {
                candidate = Join(path, '/', found);
                spelled = spelled && found == part;
            } else {
                matching = false;
            }
        }
        path = candidate;
    }
    if (path.empty())
        path = "/";
    return path;
}

} // namespace

std::optional<std::string> ToNative(std::string_view windowsPath)
{
    std::optional<SplitPath> split = Split(windowsPath);
    if (!split)
        return std::nullopt;
    // A path that exists as spelled needs no folder-by-folder search: every folder on the way
    // exists too. One look-up instead of one per component, for the common case.
    std::string direct = split->Spelled();
    if (!split->parts.empty() && Exists(direct))
        return direct;
    return Search(*split);
}

std::optional<std::string> ToNativeNotAsSpelled(std::string_view windowsPath)
{
    std::optional<SplitPath> split = Split(windowsPath);
    if (!split)
        return std::nullopt;
    return Search(*split);
}

std::optional<std::string> AsSpelled(std::string_view windowsPath)
{
    std::optional<SplitPath> split = Split(windowsPath);
    if (!split || split->parts.empty())
        return std::nullopt;
    return split->Spelled();
}

std::string MapPath(std::string_view windowsPath) { return ToNative(windowsPath).value_or(std::string()); }

uint64_t LookupCount() { return lookups.load(std::memory_order_relaxed); }

std::string FromNative(std::string_view nativePath) { return ansi::FromUtf8(nativePath); }

void SetDrive(char letter, std::string_view nativeFolder)
{
    int idx = DriveIndex(letter);
    if (idx < 0)
        return;
    auto& map = drives();
    std::lock_guard lock(map.mutex);
    LoadLocked(map);
    map.folders[idx] = std::string(nativeFolder);
    map.overridden[idx] = true;
}

std::optional<std::string> DriveFolder(char letter)
{
    int idx = DriveIndex(letter);
    if (idx < 0)
        return std::nullopt;
    auto& map = drives();
    std::lock_guard lock(map.mutex);
    LoadLocked(map);
    if (map.folders[idx].empty())
        return std::nullopt;
    return map.folders[idx];
}

void ResetDrives()
{
    auto& map = drives();
    std::lock_guard lock(map.mutex);
    map.loaded = false;
    map.overridden.fill(false);
    for (auto& f : map.folders)
        f.clear();
}

} // namespace paths
