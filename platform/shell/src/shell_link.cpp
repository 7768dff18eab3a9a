/*
 * Reads a shortcut in one of three forms. ReadShortcut maps the path and uses lstat to see the
 * file itself. A symbolic link gives its stored target. A regular file is read up to 1 MiB and
 * passed to ParseShellLink when its first four bytes hold the link header size, otherwise to
 * ParseDesktopEntry. ParseShellLink walks the binary link through the bounds-checked Reader in the
 * format's fixed order: header, target item list, link info, counted strings. ParseDesktopEntry
 * takes Exec and Path from the [Desktop Entry] group and finds a bare program on the path list. It
 * then rejoins the other words of Exec into a parameter string.
 */
#include "platform/shell_link.h"

#include "platform/ansi.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/shell_command_line.h"

#include <cstring>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace shell {
namespace {

// Bounds-checked little-endian reads over the file's bytes.
// Fields at offsets over platform/base's bounds-checked reader, and the link's own 8-bit texts.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : bytes_(data) {}
    size_t size() const { return bytes_.Size(); }
    bool Has(size_t offset, size_t count) const { return bytes_.Has(offset, count); }
    bool U16(size_t offset, uint16_t& v) const { return bytes_.ReadAt(offset, v); }
    bool U32(size_t offset, uint32_t& v) const { return bytes_.ReadAt(offset, v); }
    // A NUL-terminated 8-bit text starting at `offset` and ending before `limit`.
    bool Ansi(size_t offset, size_t limit, std::string& out) const
    {
        // The limit is clamped to the data, so memchr never reads past it. An empty range, or one
        // with no NUL inside, fails instead of taking text up to the end.
        limit = std::min(limit, bytes_.Size());
        if (offset >= limit)
            return false;
        const uint8_t* begin = bytes_.Data().data() + offset;
        const void* nul = std::memchr(begin, 0, limit - offset);
        if (!nul)
            return false;
        out.assign(reinterpret_cast<const char*>(begin), static_cast<const uint8_t*>(nul) - begin);
        return true;
    }
    // Both callers pass only ranges already confirmed by Has or by the item bounds checked against
    // the list.
    std::span<const uint8_t> Bytes(size_t offset, size_t count) const { return bytes_.Data().subspan(offset, count); }

private:
    bytes::Reader bytes_;
};

// The link's header size, which is also its first field. ReadShortcut compares the first four
// bytes against it to tell a link from a desktop entry.
constexpr uint32_t kHeaderSize = 0x4C;
// The class identifier that must follow the header size, at offset 4.
constexpr uint8_t kLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Bits of the link-flags field at offset 20. Each of the first six marks an optional section.
// IsUnicode makes the counted strings two bytes per character.
enum LinkFlags : uint32_t {
    HasLinkTargetIDList = 0x01,
    HasLinkInfo = 0x02,
    HasName = 0x04,
    HasRelativePath = 0x08,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
};

// The file-system path of a target item list: a volume item ("C:\") followed by folder and file
// items, whose first name is the short form of the entry's name.
std::string PathFromItemList(const Reader& r, size_t begin, size_t end)
{
    std::string path;
    size_t at = begin;
    // Each item begins with a 16-bit size that includes itself. A zero size ends the list. A size
    // under 3, or an item running past `end`, rejects the whole path.
    while (at + 2 <= end) {
        uint16_t size = 0;
        if (!r.U16(at, size) || size == 0)
            break;
        if (size < 3 || at + size > end)
            return {};
        // Bits 0x70 of the type byte choose the kind of item; items of any other kind are skipped
        // whole.
        const uint8_t type = r.Bytes(at + 2, 1)[0];
        const size_t itemEnd = at + size;
        if ((type & 0x70) == 0x20) { // volume
            std::string volume;
            if (!r.Ansi(at + 3, itemEnd, volume))
                return {};
            // A volume item replaces whatever path was gathered before it.
            path = volume;
        } else if ((type & 0x70) == 0x30) { // folder or file entry
            // type, unused byte, size (4), modified (4), attributes (2), then the name
            const size_t nameAt = at + 2 + 1 + 1 + 4 + 4 + 2;
            std::string name;
            // Bit 0x04 marks a name stored as 16-bit characters, which must end with a NUL inside
            // the item.
            if (type & 0x04) {
                std::u16string wide;
                size_t p = nameAt;
                uint16_t ch = 0;
                while (p + 2 <= itemEnd && r.U16(p, ch) && ch != 0) {
                    wide += char16_t(ch);
                    p += 2;
                }
                if (p + 2 > itemEnd)
                    return {}; // no terminator inside the item
                name = ansi::FromUtf16(wide);
            } else if (!r.Ansi(nameAt, itemEnd, name)) {
                return {};
            }
            if (path.empty())
                return {}; // an entry without a volume is not a file-system path
            // Example: volume "C:\" followed by entries "DIR" and "FILE.TXT" gives
            // C:\DIR\FILE.TXT; a separator is added only when the path does not already end in
            // one.
            if (path.back() != '\\')
                path += '\\';
            path += name;
        }
        at = itemEnd;
    }
    // A list holding only a volume gives that volume; an empty list gives an empty path.
    return path;
}

// Reads a 16-bit character count followed by that many characters. On success `at` ends just past
// the string.
bool ReadCountedString(const Reader& r, size_t& at, bool unicode, std::string& out)
{
    uint16_t count = 0;
    if (!r.U16(at, count))
        return false;
    at += 2;
    // Example: a count of 5 in a Unicode link takes 10 bytes.
    const size_t bytes = unicode ? size_t(count) * 2 : size_t(count);
    if (!r.Has(at, bytes))
        return false;
    std::span<const uint8_t> raw = r.Bytes(at, bytes);
    if (unicode) {
        std::u16string wide(count, u'\0');
        for (size_t i = 0; i < count; ++i)
            wide[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
        out = ansi::FromUtf16(wide);
    } else {
        out.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
    }
    at += bytes;
    return true;
}

// The folder part of a native path: "." for a bare name and "/" for an entry directly under the
// root. It anchors relative symbolic-link targets.
std::string ParentFolder(const std::string& native)
{
    size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return native.substr(0, slash);
}

// Desktop-entry string escapes of a value.
std::string UnescapeValue(std::string_view v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A lone backslash at the very end is kept as it is.
        if (v[i] == '\\' && i + 1 < v.size()) {
            char c = v[++i];
            switch (c) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += c;
                break; // "\\" and "\;" stand for the character
            }
        } else {
            out += v[i];
        }
    }
    return out;
}

// Splits an Exec value into words (double quotes group, and inside them a backslash escapes the
// next character) and drops the field codes, which stand for files we never pass.
std::optional<std::vector<std::string>> SplitExec(std::string_view exec)
{
    std::vector<std::string> words;
    size_t i = 0;
    // Only spaces separate words; a tab stays inside a word.
    while (i < exec.size()) {
        while (i < exec.size() && exec[i] == ' ')
            ++i;
        if (i == exec.size())
            break;
        std::string word;
        bool any = false;
        while (i < exec.size() && exec[i] != ' ') {
            char c = exec[i];
            if (c == '"') {
                ++i;
                while (i < exec.size() && exec[i] != '"') {
                    if (exec[i] == '\\' && i + 1 < exec.size())
                        ++i;
                    word += exec[i++];
                }
                // A quote left open rejects the whole Exec value.
                if (i == exec.size())
                    return std::nullopt; // unbalanced quote
                ++i;
                any = true;
            } else if (c == '%' && i + 1 < exec.size()) {
                if (exec[i + 1] == '%') {
                    word += '%';
                    any = true;
                }
                i += 2;
            } else {
                word += c;
                any = true;
                ++i;
            }
        }
        // `any` lets a quoted "" form an empty word, while a word made only of field codes is
        // dropped.
        if (any)
            words.push_back(std::move(word));
    }
    return words;
}

// Tries each colon-separated folder in turn and returns the first regular, executable file named
// `name`. Empty and relative entries are skipped. The result is empty when nothing matches.
std::string FindOnPath(const std::string& name, std::string_view pathList)
{
    size_t start = 0;
    // The `<=` lets the entry after the last colon be tried as well; after it, `start` passes the
    // end.
    while (start <= pathList.size()) {
        size_t colon = pathList.find(':', start);
        if (colon == std::string_view::npos)
            colon = pathList.size();
        std::string folder(pathList.substr(start, colon - start));
        if (!folder.empty() && folder[0] == '/') {
            std::string candidate = folder + "/" + name;
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = colon + 1;
    }
    return {};
}

} // namespace

std::optional<Shortcut> ParseShellLink(std::span<const uint8_t> data)
{
    Reader r(data);
    uint32_t headerSize = 0;
    uint32_t flags = 0;
    // The first field must equal the header size, and the whole header must be present before
    // anything else is read.
    if (!r.U32(0, headerSize) || headerSize != kHeaderSize || !r.Has(0, kHeaderSize))
        return std::nullopt;
    if (std::memcmp(data.data() + 4, kLinkClassId, sizeof kLinkClassId) != 0)
        return std::nullopt;
    r.U32(20, flags);

    Shortcut link;
    std::string itemListPath;
    size_t at = kHeaderSize;
    if (flags & HasLinkTargetIDList) {
        uint16_t listSize = 0;
        // The list's 16-bit size does not count itself. A list running past the data rejects the
        // file, while a list that yields no path only leaves the fallback empty.
        if (!r.U16(at, listSize) || !r.Has(at + 2, listSize))
            return std::nullopt;
        itemListPath = PathFromItemList(r, at + 2, at + 2 + listSize);
        at += 2 + size_t(listSize);
    }
    if (flags & HasLinkInfo) {
        uint32_t infoSize = 0;
        uint32_t infoHeaderSize = 0;
        uint32_t infoFlags = 0;
        uint32_t localBase = 0;
        uint32_t network = 0;
        uint32_t suffixAt = 0;
        // The info size counts from the start of the info and must cover the fields read below.
        // Every offset inside the info is relative to `at`.
        if (!r.U32(at, infoSize) || infoSize < 0x1C || !r.Has(at, infoSize))
            return std::nullopt;
        r.U32(at + 4, infoHeaderSize);
        r.U32(at + 8, infoFlags);
        r.U32(at + 16, localBase);
        r.U32(at + 20, network);
        r.U32(at + 24, suffixAt);
        const size_t infoEnd = at + infoSize;
        std::string suffix;
        // The suffix, when its offset is non-zero, must end with a NUL inside the info.
        if (suffixAt != 0 && !r.Ansi(at + suffixAt, infoEnd, suffix))
            return std::nullopt;
        // Info flag 0x1 gives a local base path followed by the suffix; flag 0x2 gives a network
        // share. With neither, the target is left to the item list.
        if (infoFlags & 0x1) {
            std::string base;
            if (!r.Ansi(at + size_t(localBase), infoEnd, base))
                return std::nullopt;
            link.target = base + suffix;
        } else if (infoFlags & 0x2) {
            // network share: its name, a separator and the path below it
            const size_t shareAt = at + size_t(network);
            uint32_t shareSize = 0;
            uint32_t nameAt = 0;
            std::string share;
            if (!r.U32(shareAt, shareSize) || shareSize < 0x14 || !r.Has(shareAt, shareSize) ||
                shareAt + shareSize > infoEnd || !r.U32(shareAt + 8, nameAt) ||
                !r.Ansi(shareAt + size_t(nameAt), shareAt + shareSize, share))
                return std::nullopt;
            // Example: share \\srv\pub and suffix dir\a.exe give \\srv\pub\dir\a.exe.
            link.target = suffix.empty() ? share : share + "\\" + suffix;
        }
        (void)infoHeaderSize;
        // Reading continues at the end of the info, whatever was read inside it.
        at = infoEnd;
    }
    const bool unicode = flags & IsUnicode;
    std::string name;
    std::string relative;
    // The name and relative path are read only to step past them. The strings come in this fixed
    // order, so each must be read for the next to be found.
    if ((flags & HasName) && !ReadCountedString(r, at, unicode, name))
        return std::nullopt;
    if ((flags & HasRelativePath) && !ReadCountedString(r, at, unicode, relative))
        return std::nullopt;
    if ((flags & HasWorkingDir) && !ReadCountedString(r, at, unicode, link.workingDirectory))
        return std::nullopt;
    if ((flags & HasArguments) && !ReadCountedString(r, at, unicode, link.arguments))
        return std::nullopt;
    // A path from the link info is preferred; the item-list path serves as the fallback.
    if (link.target.empty())
        link.target = itemListPath;
    if (link.target.empty())
        return std::nullopt; // no file-system target
    return link;
}

std::optional<Shortcut> ParseDesktopEntry(std::string_view text, std::string_view pathList)
{
    bool inEntry = false;
    bool seenEntry = false;
    std::optional<std::string> exec;
    std::string folder;
    size_t start = 0;
    // Lines end at \n, and a trailing \r is dropped, so CRLF files read the same.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Only the exact header [Desktop Entry] opens the group. Any other header closes it,
            // and keys outside it are ignored.
            inEntry = line == "[Desktop Entry]";
            seenEntry = seenEntry || inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, eq);
        // Spaces are trimmed before the '=' and after it, so "Exec = x" is read as Exec with the
        // value x.
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        // The first Exec wins. For Path, the first non-empty value wins, since an empty one does
        // not block a later one.
        if (key == "Exec" && !exec)
            exec = UnescapeValue(value);
        else if (key == "Path" && folder.empty())
            folder = UnescapeValue(value);
    }
    if (!seenEntry || !exec)
        return std::nullopt;
    std::optional<std::vector<std::string>> words = SplitExec(*exec);
    if (!words || words->empty())
        return std::nullopt;
    std::string program = words->front();
    // A program containing a '/' is used as written; a bare name must be found on the path list,
    // or the entry is rejected.
    if (program.find('/') == std::string::npos)
        program = FindOnPath(program, pathList);
    if (program.empty())
        return std::nullopt;
    std::vector<std::string> rest;
    // The remaining words are converted with ansi::FromUtf8 and then joined, so SplitCommandLine
    // gives the same words back.
    for (size_t i = 1; i < words->size(); ++i)
        rest.push_back(ansi::FromUtf8((*words)[i]));
    Shortcut link;
    link.target = paths::FromNative(program);
    link.arguments = JoinCommandLine(rest);
    link.workingDirectory = folder.empty() ? std::string() : paths::FromNative(folder);
    return link;
}

std::optional<Shortcut> ReadShortcut(std::string_view path)
{
    std::optional<std::string> native = paths::ToNative(path);
    if (!native)
        return std::nullopt;
    struct stat st {};
    // lstat sees the link itself rather than what it points at.
    if (lstat(native->c_str(), &st) != 0)
        return std::nullopt;
    if (S_ISLNK(st.st_mode)) {
        char buffer[PATH_MAX];
        ssize_t n = readlink(native->c_str(), buffer, sizeof buffer);
        // readlink does not add a NUL and fills the whole buffer when the target is too long. For
        // this reason, a result that fills the buffer, like an empty one, is rejected.
        if (n <= 0 || size_t(n) >= sizeof buffer)
            return std::nullopt;
        std::string target(buffer, size_t(n));
        // A relative target is anchored at the link's folder. Example: /a/b/x pointing at ../y
        // gives /a/b/../y, which is kept unresolved.
        if (target[0] != '/')
            target = ParentFolder(*native) + "/" + target;
        return Shortcut{paths::FromNative(target), {}, {}};
    }
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    // Shortcuts are small; anything larger is not one.
    std::optional<std::vector<uint8_t>> bytes = files::ReadAll(path, 1 << 20);
    if (!bytes)
        return std::nullopt;
    // The bytes 0x4C 0 0 0 are the header size read as a little-endian value.
    if (bytes->size() >= 4 && (*bytes)[0] == kHeaderSize && (*bytes)[1] == 0 && (*bytes)[2] == 0 && (*bytes)[3] == 0)
        return ParseShellLink(*bytes);
    // With PATH unset the list is empty, so a bare program name is never found.
    const char* env = getenv("PATH");
    return ParseDesktopEntry(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                             env ? env : "");
}

} // namespace shell
