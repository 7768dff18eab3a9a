/*
 * Implements the shared command-line conventions on POSIX calls: reading and writing whole files
 * or the standard streams, printing failures as "TOOL: FILE: REASON", and checking option values.
 * ReadFile first asks ReadableReason for the path's type without blocking, then reads through
 * ReadAllFrom; WriteFile writes a temporary file beside the target and renames it over the target.
 * UserText and WindowsName pass user text and paths through the platform's Windows-1252 and path
 * mapping, and refuse any that would not convert exactly. BadUsage, and so Number and Integer on a
 * bad value, end the process with status 2; Fail only prints and returns 1.
 */
#include "cli/cli.h"

#include "platform/ansi_exact.h"
#include "platform/path_mapper.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

void PrintUsage(const Tool& tool, std::FILE* to) { std::fprintf(to, "usage: %s\n", tool.usage); }

// Reads everything from an open descriptor; false with errno set on a read error (ENOMEM when the
// bytes do not fit in memory). A regular file is read into one buffer of its size, with no copies;
// pipes, and files that report no size (those of /proc), grow the buffer as they are read.
bool ReadAllFrom(int fd, std::vector<uint8_t>& bytes)
{
    // Starting buffer size when the size is not known; it doubles each time it fills.
    constexpr size_t kFirstPiece = 65536;
    struct stat st {};
    size_t expected = 0;
    // The reported size is used only for a regular file with a positive size; a /proc file reports
    // 0 and takes the growing path.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        expected = size_t(st.st_size);
    size_t have = 0;
    try {
        // One byte beyond the size: a file that grew since is noticed, and read to its end.
        bytes.resize(expected > 0 ? expected + 1 : kFirstPiece);
        for (;;) {
            // Full buffer: the file grew past its reported size, or a pipe has more; 65536 becomes
            // 131072, and so on.
            if (have == bytes.size())
                bytes.resize(bytes.size() * 2);
            ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            have += size_t(n);
        }
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (const std::length_error&) {
        errno = ENOMEM;
        return false;
    }
    // Trims to the bytes read; for a 3145745-byte file the buffer was 3145746 and never grew.
    bytes.resize(have);
    return true;
}

bool WriteAllTo(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes also counts as a failure, so the loop cannot spin.
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

const char* Version() { return ATLAS_VERSION; }

bool HandleStandardOptions(const Tool& tool, int argc, char** argv)
{
    // Any argument before "--" is checked, not only the first; the first of --help, -h or
    // --version met decides.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--")
            return false;
        if (a == "--help" || a == "-h") {
            PrintUsage(tool, stdout);
            return true;
        }
        if (a == "--version") {
            std::printf("%s %s\n", tool.name, Version());
            return true;
        }
    }
    return false;
}

void BadUsage(const Tool& tool, const std::string& why)
{
    // An empty reason prints only the usage, as for a missing argument.
    if (!why.empty())
        std::fprintf(stderr, "%s: %s\n", tool.name, why.c_str());
    PrintUsage(tool, stderr);
    std::exit(2);
}

int Fail(const Tool& tool, const std::string& file, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", tool.name, file.c_str(), reason.c_str());
    return 1;
}

int Fail(const Tool& tool, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n", tool.name, reason.c_str());
    return 1;
}

std::optional<std::string> UserText(const Tool& tool, const std::string& file, std::string_view utf8, int firstLine)
{
    ansi::ExactText converted = ansi::FromUtf8Exact(utf8);
    if (converted.ok)
        return std::move(converted.text);
    std::string where = file;
    if (firstLine > 0) {
        size_t line = size_t(firstLine) + size_t(std::count(utf8.begin(), utf8.begin() + converted.failedAt, '\n'));
        where += ":" + std::to_string(line);
    }
    char what[64];
    // A nonzero failed holds the code point that has no Windows-1252 form; zero means the bytes
    // were not UTF-8.
    if (converted.failed)
        std::snprintf(what, sizeof what, "character U+%04X has no Windows-1252 form", unsigned(converted.failed));
    else
        std::snprintf(what, sizeof what, "bytes that are not UTF-8");
    Fail(tool, where, what);
    return std::nullopt;
}

// "-" has length 1 and is not an option; "--" is.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

std::string ReadableReason(const std::string& path)
{
    // Not blocking on a FIFO without a writer: the type is checked before anything is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st {};
    std::string reason;
    if (::fstat(fd, &st) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        reason = std::strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        reason = "not a regular file";
    ::close(fd);
    return reason;
}

std::optional<std::vector<uint8_t>> ReadFile(const Tool& tool, const std::string& path)
{
    std::vector<uint8_t> bytes;
    // Standard input is read without the type check, so pipes are accepted there.
    if (path == "-") {
        if (!ReadAllFrom(0, bytes)) {
            Fail(tool, "(standard input)", std::strerror(errno));
            return std::nullopt;
        }
        return bytes;
    }
    // The type is checked before the blocking open below, so a FIFO is refused rather than waited
    // on.
    std::string reason = ReadableReason(path);
    if (!reason.empty()) {
        Fail(tool, path, reason);
        return std::nullopt;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    // Fail reads errno from open or ReadAllFrom before close can change it.
    if (fd < 0 || !ReadAllFrom(fd, bytes)) {
        Fail(tool, path, std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    ::close(fd);
    return bytes;
}

bool WriteFile(const Tool& tool, const std::string& path, const void* data, size_t size)
{
    if (path == "-") {
        // Flushing first keeps text printed through stdio ahead of these bytes, which go straight
        // to descriptor 1.
        std::fflush(stdout);
        if (!WriteAllTo(1, data, size)) {
            Fail(tool, "(standard output)", std::strerror(errno));
            return false;
        }
        return true;
    }
    struct stat old {};
    bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        Fail(tool, path, std::strerror(EISDIR));
        return false;
    }
    // A reader of the old file sees it whole until the new one replaces it.
    std::string temp = path + ".tmp-" + std::to_string(::getpid());
    // The process id in the name keeps two processes writing the same path apart; O_TRUNC empties
    // any file left under that name.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(tool, path, std::strerror(errno));
        return false;
    }
    // The replaced file's permission bits carry over; a new file gets 0644 less the umask.
    if (exists && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAllTo(fd, data, size);
    // errno is saved before close can overwrite it.
    int error = errno;
    // A close failure is reported only when the write succeeded, so the first error is the one
    // printed.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    // On any failure the temporary file is removed and the old file, never renamed over, stays as
    // it was.
    if (!ok) {
        ::unlink(temp.c_str());
        Fail(tool, path, std::strerror(error));
    }
    return ok;
}

std::optional<std::string> WindowsName(const std::string& nativePath)
{
    std::error_code ec;
    // An absolute, lexically normalized path, so "a/../b" and "b" give the same name.
    std::string absolute = std::filesystem::absolute(nativePath, ec).lexically_normal().string();
    if (ec)
        return std::nullopt;
    std::string windows = paths::FromNative(absolute);
    auto back = paths::ToNative(windows);
    // The name is kept only when mapping it back yields the same native path; any loss in the
    // conversion gives nullopt.
    if (!back || *back != absolute)
        return std::nullopt;
    return windows;
}

double Number(const Tool& tool, const std::string& option, const char* text, double min, double max)
{
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    // The whole text must be a finite number in range: "1.5x", an overflow setting errno, "nan"
    // and "inf" all fail.
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v) || v < min || v > max) {
        char range[96];
        std::snprintf(range, sizeof range, "%.10g to %.10g", min, max);
        BadUsage(tool, "bad value for " + option + ": '" + text + "' (expected " + range + ")");
    }
    return v;
}

int Integer(const Tool& tool, const std::string& option, const char* text, int min, int max)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // The long is compared with the int bounds before narrowing, so int(v) below is always in
    // range.
    if (end == text || *end != '\0' || errno != 0 || v < min || v > max) {
        BadUsage(tool, "bad value for " + option + ": '" + text + "' (expected " + std::to_string(min) + " to " +
                           std::to_string(max) + ")");
    }
    return int(v);
}

} // namespace cli
