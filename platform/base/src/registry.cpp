/*
 * Implements the ANSI registry calls over one text file: an in-memory tree of keys, with the hives
 * at the top, is loaded from the file, changed by the Reg* calls and written back whole after each
 * change. Every public call first takes the store's mutex, then Refresh re-reads the file when its
 * inode, size or modification time differ from what was last seen, so changes written by other
 * processes show up. Writers also hold a lock file from before that refresh until after their
 * save, so no other process writes in between. A handle other than the four predefined hives holds
 * a path rather than a key, so every call walks the path again and finds a deleted key missing.
 */
#include "platform/registry.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/handle_table.h"
#include "platform/machine.h"
#include "platform/winerror.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// One named value. For strings, data includes the terminating zero, and ParseValue appends it
// again when reading the text form.
struct Value {
    std::string name; // "" for the default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A node of the tree. Children are looked up by upper-cased name, so lookups ignore case and
// RegEnumKeyExA lists them in upper-cased order, while name keeps the spelling of whoever created
// the key. SortValues runs after every set and after parsing, so RegEnumValueA indexes follow name
// order.
struct Key {
    std::string name;                                     // as first created
    std::map<std::string, std::unique_ptr<Key>> children; // by upper-cased name: enumeration order
    std::vector<Value> values;                            // kept sorted by upper-cased name

    // Linear scan that ignores case. The pointer it returns stays valid only until values next
    // grows or is sorted.
    Value* FindValue(std::string_view n)
    {
        for (auto& v : values)
            if (ansi::EqualNoCase(v.name, n))
                return &v;
        return nullptr;
    }
};

// Resolve indexes this array with the predefined handle value minus 0x80000000, so the order here
// must match those handles.
constexpr const char* kHives[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
// Version 1 wrote key names raw; version 2 escapes them (see EscapeKeyName). Both are read.
constexpr const char* kMagicRaw = "ATLAS-REGISTRY 1";
// Text always writes this line, so a file in the raw form is rewritten in escaped form at its next
// save.
constexpr const char* kMagic = "ATLAS-REGISTRY 2";
// Keys nest at most this deep below a hive, and one name holds at most this many characters.
constexpr size_t kMaxKeyDepth = 512;
// CheckNewPath and Parse enforce the name length. Walk enforces only the depth, comparing against
// kMaxKeyDepth + 1 because the hive is the first element of every path.
constexpr size_t kMaxKeyNameLength = 255;

// A path rather than a Key pointer, so a handle never points into a freed key, and a key deleted
// and created again under the same name is found again.
struct OpenKey {
    std::vector<std::string> path; // hive name first
};

// Leading, trailing and doubled backslashes yield no empty parts, so "Software\Vendor" and
// "\Software\\Vendor\" both give two parts, and an empty string gives none.
std::vector<std::string> SplitPath(std::string_view p)
{
    std::vector<std::string> parts;
    size_t i = 0;
    // The loop runs while i equals the size so the part after the last backslash is taken; i = j +
    // 1 then moves past the end and stops it.
    while (i <= p.size()) {
        size_t j = p.find('\\', i);
        if (j == std::string_view::npos)
            j = p.size();
        if (j > i)
            parts.emplace_back(p.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// --- text form of the store -------------------------------------------------------------------

std::string EscapeString(std::string_view cp1252)
{
    // Converts the code-page text to UTF-8 first, so the file holds UTF-8. Backslash and quote get
    // a backslash in front, and control bytes become \xHH; for example a tab becomes \x09.
    std::string out = "\"";
    for (char c : ansi::ToUtf8(cp1252)) {
        unsigned char u = (unsigned char)c;
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Returns -1 for anything that is not a hex digit, and every caller checks for that before using
// the value.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses a quoted string at s[pos]; pos ends after the closing quote.
bool UnescapeString(std::string_view s, size_t& pos, std::string& out)
{
    // The caller must point pos at the opening quote.
    if (pos >= s.size() || s[pos] != '"')
        return false;
    // Escaped bytes go into the UTF-8 buffer, and the whole buffer goes back to the code page only
    // at the closing quote.
    std::string utf8;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            out = ansi::FromUtf8(utf8);
            return true;
        }
        if (c == '\\') {
            if (++pos >= s.size())
                return false;
            if (s[pos] == 'x') {
                if (pos + 2 >= s.size() || HexDigit(s[pos + 1]) < 0 || HexDigit(s[pos + 2]) < 0)
                    return false;
                utf8 += char(HexDigit(s[pos + 1]) * 16 + HexDigit(s[pos + 2]));
                pos += 2;
            } else {
                utf8 += s[pos];
            }
        } else {
            utf8 += c;
        }
    }
    // Reaching the end without a closing quote fails and leaves out unchanged.
    return false;
}

// A key name on a "[path]" line: bytes that would end the line or the path, and '%', as %XX.
std::string EscapeKeyName(std::string_view name)
{
    // '%' is escaped so that UnescapeKeyName can tell a literal percent sign from an escape, and
    // brackets are escaped so that Parse finds the real end of the header. For example "50%"
    // becomes "50%25". Backslash needs no escape, because names reach the tree only through
    // SplitPath.
    std::string out;
    for (char c : name) {
        unsigned char u = (unsigned char)c;
        if (u < 0x20 || u == 0x7F || c == '%' || c == ']' || c == '[') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// Inverse of EscapeKeyName. A '%' that is not followed by two hex digits fails the whole header.
bool UnescapeKeyName(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0)
            return false;
        out += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
        i += 2;
    }
    return true;
}

// True only for REG_SZ or REG_EXPAND_SZ data that ends in one zero and holds no other zero. Only
// such data can go through the sz: form, because ParseValue rebuilds it as the text plus a single
// zero; anything else, such as "ab" with no terminator, is written as hex so its bytes come back
// exactly.
bool IsPlainString(const Value& v)
{
    if ((v.type != REG_SZ && v.type != REG_EXPAND_SZ) || v.data.empty() || v.data.back() != 0)
        return false;
    return std::find(v.data.begin(), v.data.end() - 1, BYTE(0)) == v.data.end() - 1;
}

std::string FormatValue(const Value& v)
{
    // The default value, whose name is empty, is written as @. Every other name is quoted, so a
    // value literally named "@" cannot be confused with it.
    std::string line = v.name.empty() ? "@" : EscapeString(v.name);
    line += '=';
    char buf[32];
    if (IsPlainString(v)) {
        line += v.type == REG_SZ ? "sz:" : "expand_sz:";
        line += EscapeString(std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        std::memcpy(&d, v.data.data(), 4);
        std::snprintf(buf, sizeof buf, "dword:%08X", d);
        line += buf;
    } else {
        // Any other type or size is written as hex(type): followed by comma-separated byte pairs.
        // Empty data leaves nothing after the colon.
        std::snprintf(buf, sizeof buf, "hex(%u):", v.type);
        line += buf;
        for (size_t i = 0; i < v.data.size(); ++i) {
            std::snprintf(buf, sizeof buf, i ? ",%02X" : "%02X", v.data[i]);
            line += buf;
        }
    }
    return line;
}

// Inverse of FormatValue. Anything it does not recognise makes it return false, and Parse then
// rejects the whole file.
bool ParseValue(std::string_view line, Value& v)
{
    size_t pos = 0;
    if (line.substr(0, 2) == "@=") {
        // Leaves pos on the '=' that the next check expects.
        pos = 1;
    } else if (!UnescapeString(line, pos, v.name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    std::string_view rest = line.substr(pos + 1);
    if (rest.substr(0, 3) == "sz:" || rest.substr(0, 10) == "expand_sz:") {
        // The first letter is enough to tell "sz:" from "expand_sz:".
        v.type = rest[0] == 's' ? REG_SZ : REG_EXPAND_SZ;
        size_t p = v.type == REG_SZ ? 3 : 10;
        std::string text;
        if (!UnescapeString(rest, p, text))
            return false;
        v.data.assign(text.begin(), text.end());
        v.data.push_back(0);
        return true;
    }
    if (rest.substr(0, 6) == "dword:") {
        DWORD d = 0;
        std::string_view hex = rest.substr(6);
        // Exactly eight hex digits are required, so the value always fits a DWORD; "0000002A"
        // gives 42.
        if (hex.size() != 8)
            return false;
        for (char c : hex) {
            if (HexDigit(c) < 0)
                return false;
            d = d * 16 + DWORD(HexDigit(c));
        }
        v.type = REG_DWORD;
        v.data.resize(4);
        std::memcpy(v.data.data(), &d, 4);
        return true;
    }
    if (rest.substr(0, 4) == "hex(") {
        size_t close = rest.find("):");
        if (close == std::string_view::npos)
            return false;
        v.type = DWORD(std::strtoul(std::string(rest.substr(4, close - 4)).c_str(), nullptr, 10));
        std::string_view bytes = rest.substr(close + 2);
        // Each element must be two hex digits, with one comma between elements; "61,62" gives the
        // bytes 0x61 and 0x62.
        for (size_t i = 0; i < bytes.size();) {
            if (i + 1 >= bytes.size() || HexDigit(bytes[i]) < 0 || HexDigit(bytes[i + 1]) < 0)
                return false;
            v.data.push_back(BYTE(HexDigit(bytes[i]) * 16 + HexDigit(bytes[i + 1])));
            i += 2;
            if (i < bytes.size() && bytes[i++] != ',')
                return false;
        }
        return true;
    }
    return false;
}

void SortValues(Key& k)
{
    // The sort is stable, so names that differ only in case keep their relative order.
    std::stable_sort(k.values.begin(), k.values.end(),
                     [](const Value& a, const Value& b) { return ansi::CompareNoCase(a.name, b.name) < 0; });
}

// Keys nest at most kMaxKeyDepth deep, so the recursion is bounded.
void WriteKey(const Key& k, const std::string& path, std::string& out)
{
    // Every key gets its own header line, even one with no values, so empty keys survive a save
    // and reload. Children follow their parent depth-first, in map order.
    out += "[" + path + "]\n";
    for (const auto& v : k.values)
        out += FormatValue(v) + "\n";
    for (const auto& [upper, child] : k.children)
        WriteKey(*child, path + "\\" + EscapeKeyName(child->name), out);
}

// --- the store --------------------------------------------------------------------------------

struct Store {
    // Guards every field below. Each public entry point takes it before doing anything else.
    std::recursive_mutex mutex;
    // The path that was last loaded. Refresh compares it with machine::RegistryFile(), so a change
    // of location forces a reload.
    std::string file;
    // The file's stat when it was last read or saved. An all-zero stat stands for no file at the
    // path.
    struct stat seen {};
    // False forces the next Refresh to read the file again. Reload and a failed Save set it.
    bool loaded = false;
    Key root; // children are the hives
    // -1 means off. Any other value makes the next Save write only that many bytes to a side file
    // and then fail.
    long failAfter = -1;

    Key* Hive(std::string_view name)
    {
        // All four hives are recreated by every Clear and can never be deleted, so Text never gets
        // null here.
        auto it = root.children.find(ansi::ToUpper(name));
        return it == root.children.end() ? nullptr : it->second.get();
    }

    void Clear()
    {
        // The map keys are the hive names as spelled in kHives, which are already upper case,
        // matching what Walk and Hive look up.
        root.children.clear();
        for (const char* h : kHives) {
            auto k = std::make_unique<Key>();
            k->name = h;
            root.children[h] = std::move(k);
        }
    }

    // With create set, a missing key below a hive is made with the caller's spelling, but a
    // missing hive (i == 0) is never made, so an unknown hive name fails. created is only ever set
    // to true, so callers start it at false.
    Key* Walk(const std::vector<std::string>& path, bool create, bool* created = nullptr)
    {
        if (path.size() > kMaxKeyDepth + 1)
            return nullptr;
        Key* k = &root;
        for (size_t i = 0; i < path.size(); ++i) {
            std::string up = ansi::ToUpper(path[i]);
            auto it = k->children.find(up);
            if (it == k->children.end()) {
                if (!create || i == 0)
                    return nullptr;
                auto child = std::make_unique<Key>();
                child->name = path[i];
                it = k->children.emplace(up, std::move(child)).first;
                if (created)
                    *created = true;
            }
            k = it->second.get();
        }
        return k;
    }

    bool Parse(const std::vector<uint8_t>& bytes)
    {
        // A failed parse leaves a partial tree, which Refresh replaces by calling Clear again.
        Clear();
        std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        Key* current = nullptr;
        size_t pos = 0;
        bool first = true;
        // Version 1 files take key names literally.
        bool escaped = true;
        while (pos < all.size()) {
            size_t end = all.find('\n', pos);
            if (end == std::string_view::npos)
                end = all.size();
            std::string_view line = all.substr(pos, end - pos);
            // Steps past the newline. On a last line with no newline, pos goes past the end and
            // the loop stops. An empty file has no first line to check and loads as an empty
            // store.
            pos = end + 1;
            if (first) {
                first = false;
                if (line != kMagic && line != kMagicRaw)
                    return false;
                escaped = line == kMagic;
                continue;
            }
            if (line.empty())
                continue;
            if (line.front() == '[') {
                // Takes the last ']', so in a raw file a bracket inside a name stays part of the
                // name.
                size_t close = line.rfind(']');
                if (close == std::string_view::npos || close == 0)
                    return false;
                std::vector<std::string> path = SplitPath(line.substr(1, close - 1));
                // Deeper nesting or longer names than a registry holds are damage.
                if (path.size() > kMaxKeyDepth + 1)
                    return false;
                for (std::string& part : path) {
                    // The copy is needed because UnescapeKeyName clears its output before reading
                    // its input, and here both name the same string.
                    if (escaped && !UnescapeKeyName(std::string(part), part))
                        return false;
                    if (part.size() > kMaxKeyNameLength)
                        return false;
                }
                // Opens or creates the key, so repeated headers for one key merge into a single
                // key. A value line attaches to the most recent header, and one before any header
                // fails.
                current = Walk(path, true);
                if (!current)
                    return false;
            } else {
                Value v;
                if (!current || !ParseValue(line, v))
                    return false;
                current->values.push_back(std::move(v));
            }
        }
        // Values arrive in file order and are sorted once at the end.
        for (auto& [n, hive] : root.children)
            SortAll(*hive);
        return true;
    }

    // The depth checks in Parse and Walk bound this recursion.
    static void SortAll(Key& k)
    {
        SortValues(k);
        for (auto& [n, c] : k.children)
            SortAll(*c);
    }

    // Reads the file again when it changed since we last looked (another process wrote it).
    void Refresh()
    {
        // The path is asked for on each call, so a changed location is noticed.
        std::string path = machine::RegistryFile();
        struct stat st {};
        bool exists = ::stat(path.c_str(), &st) == 0;
        // Same path, inode, size and nanosecond modification time: the copy in memory already
        // matches. That includes this process's own saves, because Save stats the file after
        // writing it.
        if (loaded && path == file && exists && st.st_ino == seen.st_ino && st.st_size == seen.st_size &&
            st.st_mtim.tv_sec == seen.st_mtim.tv_sec && st.st_mtim.tv_nsec == seen.st_mtim.tv_nsec)
            return;
        // No file now, and none last time either, so there is nothing new to read.
        if (loaded && path == file && !exists && seen.st_ino == 0)
            return;
        file = path;
        loaded = true;
        // The stat is taken before the read, so a write that lands between the two shows up as a
        // change next time and is read then.
        seen = exists ? st : (struct stat){};
        // A failed read is handled like content that does not parse.
        auto bytes = exists ? files::ReadAllNative(path) : std::nullopt;
        if (bytes && Parse(*bytes))
            return;
        // A store that does not read is kept aside for the user and never overwritten; the
        // program goes on with an empty one.
        Clear();
        // Only a regular file is moved aside. When the move succeeds, seen is zeroed, so the
        // missing file then matches the early return above.
        if (exists && S_ISREG(st.st_mode) && !files::MoveAside(path).empty())
            seen = (struct stat){};
    }

    std::string Text()
    {
        // Only keys below the hives get header lines; parsing the text brings the hives back
        // through Clear.
        std::string out = std::string(kMagic) + "\n";
        for (const char* h : kHives)
            for (auto& [upper, child] : Hive(h)->children)
                WriteKey(*child, std::string(h) + "\\" + EscapeKeyName(child->name), out);
        return out;
    }

    LONG Save()
    {
        std::string text = Text();
        // Hook armed by registry::FailNextWriteAfter.
        if (failAfter >= 0) {
            // Stand-in for a crash midway: part of the new store reaches the temporary file, the
            // rename never happens.
            long n = std::min<long>(failAfter, long(text.size()));
            // Only one write is failed; the hook disarms at once.
            failAfter = -1;
            // The part after ".tmp-" is not digits, so RemoveStaleTemporaries never removes this
            // file.
            std::string temp = file + ".tmp-crashed";
            int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                [[maybe_unused]] auto w = ::write(fd, text.data(), size_t(n));
                ::close(fd);
            }
            // The next Refresh then reads the file again and drops the unsaved change made in
            // memory.
            loaded = false; // memory no longer matches the file
            return LONG(ERROR_CANTWRITE);
        }
        // On success the file is statted into seen, so the next Refresh treats this process's own
        // write as already loaded.
        if (!files::WriteAllNative(file, text.data(), text.size())) {
            loaded = false;
            return LONG(ERROR_CANTWRITE);
        }
        ::stat(file.c_str(), &seen);
        return ERROR_SUCCESS;
    }
};

Store& store()
{
    // Made on first use and shared by every call in the process.
    static Store s;
    return s;
}

// Serialises writers of several processes around their read-modify-write of the store file.
class FileLock : public files::LockFile {
public:
    // Taken by writers only, so it may create the machine folder the store lives in.
    explicit FileLock(const std::string& file) : files::LockFile((machine::CreateFolders(), file + ".lock")) {}
};

bool IsPredefined(HKEY k)
{
    auto v = reinterpret_cast<uintptr_t>(k);
    // The four predefined hive handles are these pointer values. RegCloseKey treats them as always
    // open.
    return v >= 0x80000000u && v <= 0x80000003u;
}

// Full path of a handle plus a subkey; false for an invalid handle.
bool Resolve(HKEY key, LPCSTR subKey, std::vector<std::string>& path)
{
    if (IsPredefined(key)) {
        // The handle value minus 0x80000000 gives the index into kHives.
        path = {kHives[reinterpret_cast<uintptr_t>(key) - 0x80000000u]};
    } else {
        // Open keys live in the handle table, so a closed handle fails instead of naming a key
        // opened later.
        const OpenKey* open = handles::FindAs<OpenKey>(key, handles::Kind::RegistryKey);
        if (!open)
            return false;
        path = open->path;
    }
    // A null or empty subKey adds nothing, so the path names the handle's own key. Whether that
    // key exists is not checked here.
    if (subKey)
        for (auto& part : SplitPath(subKey))
            path.push_back(std::move(part));
    return true;
}

// A new handle naming `path`, or null when none can be made.
HKEY NewHandle(std::vector<std::string> path)
{
    // The table receives a raw pointer, and ownership is released to it only when the add
    // succeeds; otherwise open frees the OpenKey. RegCloseKey takes ownership back.
    auto open = std::make_unique<OpenKey>(OpenKey{std::move(path)});
    HKEY handle = handles::AddAs<HKEY>(handles::Kind::RegistryKey, open.get());
    if (handle)
        open.release();
    return handle;
}

// What the system refuses in a subkey to create: a name longer than 255 characters, or nesting
// deeper than 512 keys below the hive.
LONG CheckNewPath(const std::vector<std::string>& path)
{
    for (const std::string& part : path)
        if (part.size() > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
    // The path includes the hive, so a hive plus 512 keys passes and one key more fails.
    return path.size() > kMaxKeyDepth + 1 ? LONG(ERROR_INVALID_PARAMETER) : LONG(ERROR_SUCCESS);
}

// The key a handle names: ERROR_SUCCESS with the key (and its path when asked), or the error a
// call on that handle gives.
LONG KeyOf(Store& s, HKEY key, Key*& out, std::vector<std::string>* pathOut = nullptr)
{
    std::vector<std::string> path;
    if (!Resolve(key, nullptr, path))
        return ERROR_INVALID_HANDLE;
    // A valid handle whose key is gone, deleted by this process or another since it was opened,
    // gives ERROR_KEY_DELETED instead of ERROR_INVALID_HANDLE.
    out = s.Walk(path, false);
    if (!out)
        return ERROR_KEY_DELETED;
    if (pathOut)
        *pathOut = std::move(path);
    return ERROR_SUCCESS;
}

} // namespace

// The options and access mask are ignored. Reading takes no file lock.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // *result is cleared before any other check, so every later failure leaves it null.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    s.Refresh();
    std::vector<std::string> path;
    if (!Resolve(key, subKey, path))
        return ERROR_INVALID_HANDLE;
    // A missing key gives ERROR_FILE_NOT_FOUND, and no handle is made.
    if (!s.Walk(path, false))
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(std::move(path));
    return *result ? LONG(ERROR_SUCCESS) : LONG(ERROR_NOT_ENOUGH_MEMORY);
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, result);
}

// The class, options, access mask and security attributes are ignored.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result, DWORD* disposition)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // The lock is taken before Refresh, so the state read here and the Save below see no other
    // writer in between.
    FileLock fileLock(machine::RegistryFile());
    s.Refresh();
    Key* base = nullptr;
    std::vector<std::string> path;
    // The base key must still exist. A handle whose key was deleted fails rather than bringing the
    // key back.
    if (LONG rc = KeyOf(s, key, base, &path); rc != ERROR_SUCCESS)
        return rc;
    for (auto& part : SplitPath(subKey ? subKey : ""))
        path.push_back(std::move(part));
    // Checked before Walk, so nothing is created when the path is too long or too deep.
    if (LONG rc = CheckNewPath(path); rc != ERROR_SUCCESS)
        return rc;
    bool created = false;
    if (!s.Walk(path, true, &created))
        return ERROR_BADKEY;
    // Opening a key that already exists writes nothing. When the save fails, the new keys stay in
    // memory only until the next Refresh reloads the file.
    if (created) {
        LONG rc = s.Save();
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(std::move(path));
    return *result ? LONG(ERROR_SUCCESS) : LONG(ERROR_NOT_ENOUGH_MEMORY);
}

LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegCreateKeyExA(key, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegCloseKey(HKEY key)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    // RemoveAs hands back ownership, and the unique_ptr frees it. An unknown or already closed
    // handle gives ERROR_INVALID_HANDLE.
    std::unique_ptr<OpenKey> open(handles::RemoveAs<OpenKey>(key, handles::Kind::RegistryKey));
    return open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // With data null, size only receives the byte count, which lets a caller ask how big a buffer
    // to allocate.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    s.Refresh();
    Key* k = nullptr;
    if (LONG rc = KeyOf(s, key, k); rc != ERROR_SUCCESS)
        return rc;
    // A null name means the default value, whose name is empty.
    Value* v = k->FindValue(valueName ? valueName : "");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->type;
    DWORD needed = DWORD(v->data.size());
    if (data) {
        // For a 6-byte value and *size = 4, nothing is copied and *size becomes 6; *type has
        // already been set.
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v->data.data(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // Null data is allowed only with a size of zero, which stores an empty value.
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    FileLock fileLock(machine::RegistryFile());
    s.Refresh();
    Key* k = nullptr;
    std::vector<std::string> path;
    if (LONG rc = KeyOf(s, key, k, &path); rc != ERROR_SUCCESS)
        return rc;
    // A path of length one means the handle names a hive itself.
    if (path.size() < 2)
        return ERROR_ACCESS_DENIED; // values live in keys, not in the hives themselves
    std::string name = valueName ? valueName : "";
    Value* v = k->FindValue(name);
    // A new value is appended and filled in here; the sort below moves it to its place. v is not
    // used after the sort, which may move it.
    if (!v) {
        k->values.push_back(Value{name, REG_NONE, {}});
        v = &k->values.back();
    }
    v->type = type;
    v->data.assign(data, data + size);
    SortValues(*k);
    // The call returns the save's result. After a failed save, the next Refresh discards the
    // change.
    return s.Save();
}

// Only REG_SZ is accepted, and the length argument is ignored in favour of strlen plus the
// terminating zero. The subkey is created if missing and its default value set. The two steps are
// separate calls, each with its own locks, and the handle is closed whatever the set returns.
LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD)
{
    if (type != REG_SZ || !data)
        return ERROR_INVALID_PARAMETER;
    HKEY sub = nullptr;
    LONG rc = RegCreateKeyA(key, subKey, &sub);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExA(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), DWORD(std::strlen(data) + 1));
    RegCloseKey(sub);
    return rc;
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    FileLock fileLock(machine::RegistryFile());
    s.Refresh();
    Key* k = nullptr;
    if (LONG rc = KeyOf(s, key, k); rc != ERROR_SUCCESS)
        return rc;
    std::string name = valueName ? valueName : "";
    // Names match ignoring case, as in FindValue. Erasing keeps the remaining values in sorted
    // order.
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const Value& v) { return ansi::EqualNoCase(v.name, name); });
    if (it == k->values.end())
        return ERROR_FILE_NOT_FOUND;
    k->values.erase(it);
    return s.Save();
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    FileLock fileLock(machine::RegistryFile());
    s.Refresh();
    std::vector<std::string> path;
    if (!Resolve(key, subKey, path))
        return ERROR_INVALID_HANDLE;
    // A hive itself cannot be deleted.
    if (path.size() < 2)
        return ERROR_ACCESS_DENIED;
    Key* k = s.Walk(path, false);
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    // Only a key without subkeys can be deleted.
    if (!k->children.empty())
        return ERROR_ACCESS_DENIED;
    // The parent exists, because the child was just reached through it.
    Key* parent = s.Walk(std::vector<std::string>(path.begin(), path.end() - 1), false);
    // Erasing the map entry frees the key with all its values. Handles still open on it then get
    // ERROR_KEY_DELETED.
    parent->children.erase(ansi::ToUpper(path.back()));
    return s.Save();
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD*, LPSTR, DWORD*, void*)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    s.Refresh();
    Key* k = nullptr;
    if (LONG rc = KeyOf(s, key, k); rc != ERROR_SUCCESS)
        return rc;
    if (index >= k->children.size())
        return ERROR_NO_MORE_ITEMS;
    // The index counts through the upper-cased map order, and std::next steps one entry at a time.
    // Each call refreshes first, so changes made between calls shift the indexes.
    auto it = std::next(k->children.begin(), long(index));
    const std::string& n = it->second->name;
    // The size is given in characters including the terminator and comes back without it: "Run"
    // needs at least 4 and returns 3. When the buffer is too small, *nameSize is left unchanged.
    if (*nameSize < n.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(name, n.c_str(), n.size() + 1);
    *nameSize = DWORD(n.size());
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!name || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    s.Refresh();
    Key* k = nullptr;
    if (LONG rc = KeyOf(s, key, k); rc != ERROR_SUCCESS)
        return rc;
    if (index >= k->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values[index];
    // Both buffer sizes are checked before anything is copied, so on ERROR_MORE_DATA neither name
    // nor data has been written. Only the data size reports what is needed.
    if (*nameSize < v.name.size() + 1)
        return ERROR_MORE_DATA;
    if (data && *dataSize < v.data.size()) {
        *dataSize = DWORD(v.data.size());
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, v.name.c_str(), v.name.size() + 1);
    *nameSize = DWORD(v.name.size());
    if (type)
        *type = v.type;
    if (data)
        std::memcpy(data, v.data.data(), v.data.size());
    if (dataSize)
        *dataSize = DWORD(v.data.size());
    return ERROR_SUCCESS;
}

namespace registry {

// The store as this process sees it after a refresh, always in the version 2 form.
std::string Dump()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.Refresh();
    return s.Text();
}

// The next call reads the file again and drops whatever is held only in memory.
void Reload()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
}

// A count larger than the text writes the whole text but still fails, and a negative count turns
// the hook off.
void FailNextWriteAfter(long bytes)
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.failAfter = bytes;
}

} // namespace registry
