#include "platform/profile.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/path_mapper.h"
#include "platform/trim.h"
#include "platform/winerror.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct Line {
    std::string text; // without its line ending
    bool isSection = false;
    std::string name;  // section name or key, trimmed
    std::string value; // trimmed value of a key line
};

struct IniFile {
    std::vector<Line> lines;
    std::string eol = "\n";
};

IniFile Parse(const std::vector<uint8_t>& bytes)
{
    IniFile ini;
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (all.find("\r\n") != std::string_view::npos)
        ini.eol = "\r\n";
    ini.lines.reserve(size_t(std::count(all.begin(), all.end(), '\n')) + 1);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        std::string_view raw = all.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? all.size() : end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.text = std::string(raw);
        // A name or value ends at a NUL byte, as a C string read from the file would: what is
        // returned is what the count says, and a rewrite keeps the line as it was.
        std::string t(text::Trim(raw.substr(0, raw.find('\0')), text::kSpaceTab));
        if (!t.empty() && t.front() == '[') {
            line.isSection = true;
            size_t close = t.find(']');
            line.name =
                text::Trim(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1),
                           text::kSpaceTab);
        } else if (!t.empty() && t.front() != ';') {
            size_t eq = t.find('=');
            line.name = text::Trim(std::string_view(t).substr(0, eq), text::kSpaceTab);
            if (eq != std::string::npos)
                line.value = text::Trim(std::string_view(t).substr(eq + 1), text::kSpaceTab);
        }
        ini.lines.push_back(std::move(line));
    }
    return ini;
}

constexpr size_t kMaxIniBytes = size_t(64) << 20;

// For a rewrite: a file that is there but does not read is kept aside, never overwritten.
// False when it is neither readable nor could be moved (the write is then refused).
bool LoadForUpdate(const std::string& native, IniFile& ini)
{
    auto bytes = files::ReadAllNative(native, kMaxIniBytes);
    if (bytes) {
        ini = Parse(*bytes);
        return true;
    }
    ini = IniFile{};
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && !files::MoveAside(native).empty();
}

// Names that would not read back as the same key or section: a line break starts a new line, a
// key starting with '[' is a section, one starting with ';' a comment, and one holding '=' ends
// at it; a section name ends at ']'.
bool WritableSection(std::string_view name) { return name.find_first_of("\r\n]") == std::string_view::npos; }

bool WritableKey(std::string_view name)
{
    std::string trimmed(text::Trim(name, text::kSpaceTab));
    return name.find_first_of("\r\n=") == std::string_view::npos &&
           (trimmed.empty() || (trimmed.front() != '[' && trimmed.front() != ';'));
}

// Serialises the read-modify-write of INI files between processes and threads.
// Taken by writers only, so it may create the machine folder the lock lives in.
std::string LockPath()
{
    machine::CreateFolders();
    return machine::Folder() + "/profiles.lock";
}

// [begin, end) of the lines of the first section with this name; begin is the header line.
bool FindSection(const IniFile& ini, std::string_view section, size_t& begin, size_t& end)
{
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        if (ini.lines[i].isSection && ansi::EqualNoCase(ini.lines[i].name, section)) {
            begin = i;
            end = i + 1;
            while (end < ini.lines.size() && !ini.lines[end].isSection)
                ++end;
            return true;
        }
    }
    return false;
}

size_t FindKey(const IniFile& ini, size_t begin, size_t end, std::string_view key)
{
    for (size_t i = begin + 1; i < end; ++i)
        if (!ini.lines[i].name.empty() && ansi::EqualNoCase(ini.lines[i].name, key))
            return i;
    return std::string::npos;
}

std::string Unquote(const std::string& v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    DWORD n = DWORD(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// A list of NUL-terminated names with a final NUL; cut lists end in two NULs and give size - 2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::string all;
    for (const auto& n : names) {
        all += n;
        all += '\0';
    }
    if (all.size() + 1 <= size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = '\0';
        return DWORD(all.size() == 0 ? 0 : all.size());
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

bool Save(const std::string& native, const IniFile& ini)
{
    // The Windows folder is made when the first INI file is written into it.
    std::string windows = machine::WindowsFolder() + "/";
    if (native.compare(0, windows.size(), windows) == 0)
        machine::CreateFolders();
    std::string out;
    for (const auto& l : ini.lines) {
        out += l.text;
        out += ini.eol;
    }
    return files::WriteAllNative(native, out.data(), out.size());
}

} // namespace

namespace profile {
std::string ResolveFile(std::string_view fileName)
{
    if (fileName.find_first_of("\\/:") == std::string_view::npos) {
        std::string path = paths::FromNative(machine::WindowsFolder());
        path += '\\';
        path += fileName;
        return paths::MapPath(path);
    }
    return paths::MapPath(fileName);
}
} // namespace profile

namespace profile {
namespace {

// A snapshot reads its file once and never writes it: the file is opened as spelled first, so a
// file that is there costs no look-up of its path before the open (see files::ReadAll).
IniFile LoadNamed(std::string_view fileName)
{
    std::string path(fileName);
    if (fileName.find_first_of("\\/:") == std::string_view::npos)
        path = paths::FromNative(machine::WindowsFolder()) + '\\' + path;
    auto bytes = files::ReadAll(path, kMaxIniBytes);
    return bytes ? Parse(*bytes) : IniFile{};
}

} // namespace

struct Snapshot::File {
    IniFile ini;
};

Snapshot::Snapshot(std::string_view fileName) : file_(std::make_unique<const File>(File{LoadNamed(fileName)})) {}

Snapshot::~Snapshot() = default;

DWORD Snapshot::GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) const
{
    const IniFile& ini = file_->ini;
    if (!section) {
        std::vector<std::string> names;
        for (const auto& l : ini.lines)
            if (l.isSection)
                names.push_back(l.name);
        return CopyList(names, buffer, size);
    }
    size_t begin = 0, end = 0;
    bool found = FindSection(ini, section, begin, end);
    if (!key) {
        std::vector<std::string> names;
        for (size_t i = begin + 1; found && i < end; ++i)
            if (!ini.lines[i].name.empty())
                names.push_back(ini.lines[i].name);
        return CopyList(names, buffer, size);
    }
    size_t at = found ? FindKey(ini, begin, end, key) : std::string::npos;
    if (at == std::string::npos) {
        std::string def = defaultValue ? defaultValue : "";
        while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
            def.pop_back();
        return CopyOut(def, buffer, size);
    }
    return CopyOut(Unquote(ini.lines[at].value), buffer, size);
}

UINT Snapshot::GetInt(LPCSTR section, LPCSTR key, INT defaultValue) const
{
    if (!section || !key)
        return UINT(defaultValue);
    const IniFile& ini = file_->ini;
    size_t begin = 0, end = 0;
    if (!FindSection(ini, section, begin, end))
        return UINT(defaultValue);
    size_t at = FindKey(ini, begin, end, key);
    if (at == std::string::npos)
        return UINT(defaultValue);
    const std::string v = Unquote(ini.lines[at].value);
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    uint32_t n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9')
        n = n * 10 + uint32_t(v[i++] - '0'); // wraps like the 32-bit original
    return negative ? UINT(0u - n) : UINT(n);
}
} // namespace profile

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    return profile::Snapshot(fileName ? fileName : "win.ini").GetString(section, key, defaultValue, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    return profile::Snapshot(fileName ? fileName : "win.ini").GetInt(section, key, defaultValue);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!section)
        return FALSE;
    if (!WritableSection(section) || (key && !WritableKey(key))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native = profile::ResolveFile(fileName ? fileName : "win.ini");
    if (native.empty())
        return FALSE;
    files::LockFile lock(LockPath());
    IniFile ini;
    if (!LoadForUpdate(native, ini)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    size_t begin = 0, end = 0;
    bool found = FindSection(ini, section, begin, end);
    if (!key) {
        if (found)
            ini.lines.erase(ini.lines.begin() + long(begin), ini.lines.begin() + long(end));
        return found ? (Save(native, ini) ? TRUE : FALSE) : TRUE;
    }
    size_t at = found ? FindKey(ini, begin, end, key) : std::string::npos;
    if (!value) {
        if (at != std::string::npos) {
            ini.lines.erase(ini.lines.begin() + long(at));
            return Save(native, ini) ? TRUE : FALSE;
        }
        return TRUE;
    }
    // A line break in a value would start a new line of the file: it becomes a blank.
    std::string v = value;
    std::replace(v.begin(), v.end(), '\r', ' ');
    std::replace(v.begin(), v.end(), '\n', ' ');
    Line line;
    line.name = key;
    line.value = text::Trim(v, text::kSpaceTab);
    line.text = key;
    line.text += '=';
    line.text += v;
    if (at != std::string::npos) {
        ini.lines[at] = line;
    } else if (found) {
        size_t insert = end;
        while (insert > begin + 1 && text::Trim(ini.lines[insert - 1].text, text::kSpaceTab).empty())
            --insert;
        ini.lines.insert(ini.lines.begin() + long(insert), line);
    } else {
        if (!ini.lines.empty() && !text::Trim(ini.lines.back().text, text::kSpaceTab).empty())
            ini.lines.push_back(Line{});
        Line header;
        header.isSection = true;
        header.name = section;
        header.text = '[';
        header.text += section;
        header.text += ']';
        ini.lines.push_back(header);
        ini.lines.push_back(line);
    }
    return Save(native, ini) ? TRUE : FALSE;
}
