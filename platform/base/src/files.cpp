/*
 * Implements Windows-style file calls on POSIX. Each path is first mapped to a native path by
 * paths::ToNative through Map, which sets the last error on failure; then the matching system call
 * runs, and errno is turned into a Windows error code. An HFILE is the file descriptor itself. A
 * find handle is a heap FindState that holds a sorted, wildcard-filtered listing and a cursor, and
 * only FindClose releases it. The files namespace adds whole-file reads that refuse non-regular
 * files, writes that replace a file through a synced temporary and a rename, setting damaged files
 * aside, advisory lock files, listings and stdio opening.
 */
#include "platform/files.h"
#include "platform/ansi.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/path_mapper.h"
#include "platform/winerror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

// Maps a Windows-form path, setting the last error when it cannot be mapped.
bool Map(LPCSTR path, std::string& native)
{
    // An absent or empty path is reported as a missing path, not as a bad drive.
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    auto mapped = paths::ToNative(path);
    if (!mapped) {
        // ToNative gives no result when the path cannot be mapped, and that is reported as a bad
        // drive.
        SetLastError(ERROR_INVALID_DRIVE);
        return false;
    }
    native = std::move(*mapped);
    return true;
}

// Copies the view into a string so that a terminated C string reaches the other overload.
bool Map(std::string_view path, std::string& native) { return Map(std::string(path).c_str(), native); }

// Case-insensitive match of a name against a pattern with '*' and '?'.
bool WildMatch(const std::string& pattern, const std::string& name)
{
    // Both sides are upper-cased through ansi::ToUpper, so the match ignores case as that function
    // defines it.
    std::string p = ansi::ToUpper(pattern), n = ansi::ToUpper(name);
    // star remembers the last '*' seen, and mark the name position it was tried from. A failed
    // match backtracks by letting that star take one more character. Example: pattern A*C against
    // abxc; the star takes nothing, then B, then BX, after which C matches and the pattern ends.
    size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string::npos) {
            // Backtrack: the last '*' absorbs one more name character, and the pattern resumes
            // just after it.
            pi = star + 1;
            ni = ++mark;
        } else {
            // A mismatch with no '*' seen yet cannot be recovered.
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest of the name. Example for *.*
    // against README: the star absorbs the whole name and leaves .* unmatched, which the final
    // test accepts.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    // "*.*" matches names without a dot too, as the system's does.
    return pi == p.size() || p.substr(pi) == ".*";
}

// State behind a find handle: the mapped native folder, the matching names in listing order, and
// the index of the next name to return.
struct FindState {
    std::string folder;
    std::vector<std::string> names; // Windows-1252
    size_t next = 0;
};

// Returns the next name that can still be stat'ed; others, such as one removed since the listing,
// are skipped. Only the directory flag and the size are set, other fields stay zeroed, and a
// directory reports size 0. At the end it sets ERROR_NO_MORE_FILES.
bool FillFind(FindState& s, WIN32_FIND_DATAA* data)
{
    while (s.next < s.names.size()) {
        const std::string& name = s.names[s.next++];
        struct stat st;
        // The stored name is Windows-1252 and is turned to UTF-8 for the native call.
        if (::stat((s.folder + "/" + ansi::ToUtf8(name)).c_str(), &st) != 0)
            continue;
        *data = WIN32_FIND_DATAA{};
        data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
        // The 64-bit size is split into halves: a 5 GiB file (0x140000000) gives high 1 and low
        // 0x40000000.
        data->nFileSizeLow = DWORD(size);
        data->nFileSizeHigh = DWORD(size >> 32);
        // snprintf cuts a name longer than cFileName and always terminates it.
        std::snprintf(data->cFileName, sizeof data->cFileName, "%s", name.c_str());
        return true;
    }
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
}

} // namespace

// Opens an existing regular file and returns its descriptor as the HFILE. The low two bits of mode
// choose write-only, read-write or otherwise read-only access; other bits are not looked at here.
HFILE _lopen(LPCSTR path, int mode)
{
    std::string native;
    if (!Map(path, native))
        return HFILE_ERROR;
    int flags = (mode & 3) == OF_WRITE ? O_WRONLY : (mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
    // Only regular files are opened, and without waiting: a FIFO or a device named by a data
    // path must not hold the program.
    int fd = ::open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    struct stat st;
    // A FIFO, directory or device is refused with ERROR_ACCESS_DENIED after the open, and its
    // descriptor is closed.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Non-blocking mode was cleared on the line above, so later reads on this descriptor wait as
    // usual.
    return fd;
}

// Creates the file or truncates an existing one, opened read-write with mode 0644 before the
// umask. The attribute argument is not used.
HFILE _lcreat(LPCSTR path, int)
{
    std::string native;
    if (!Map(path, native))
        return HFILE_ERROR;
    int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    return fd;
}

LONG _llseek(HFILE file, LONG offset, int origin)
{
    // Any origin other than FILE_CURRENT or FILE_END seeks from the start.
    int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
    off_t pos = file < 0 ? -1 : ::lseek(file, offset, whence);
    // A position the LONG return cannot hold is refused with ERROR_INVALID_PARAMETER instead of
    // being cut.
    if (pos < 0 || pos > std::numeric_limits<LONG>::max()) {
        SetLastError(pos < 0 ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return -1;
    }
    return LONG(pos);
}

// Reads until count bytes are in or end of file is reached, retrying on EINTR, so a short count
// means end of file. A null buffer is allowed only with count 0.
UINT _lread(HFILE file, LPVOID buffer, UINT count)
{
    if (file < 0 || (!buffer && count)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return UINT(HFILE_ERROR);
    }
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(file, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(ErrorFromErrno(errno));
            return UINT(HFILE_ERROR);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

// Works like _lread but at an absolute position through pread, which leaves the descriptor's file
// position unchanged.
UINT ReadFileAt(HFILE file, uint64_t position, LPVOID buffer, UINT count)
{
    if (file < 0 || (!buffer && count)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return UINT(HFILE_ERROR);
    }
    // Refuses a range whose end would pass the largest off_t, so that position + done below cannot
    // overflow the offset type.
    if (position > uint64_t(std::numeric_limits<off_t>::max()) - count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return UINT(HFILE_ERROR);
    }
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::pread(file, static_cast<char*>(buffer) + done, count - done, off_t(position + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(ErrorFromErrno(errno));
            return UINT(HFILE_ERROR);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

// Writes until all count bytes are out, continuing after partial writes and retrying on EINTR.
UINT _lwrite(HFILE file, LPCSTR buffer, UINT count)
{
    if (file < 0 || (!buffer && count)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return UINT(HFILE_ERROR);
    }
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(file, buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(ErrorFromErrno(errno));
            return UINT(HFILE_ERROR);
        }
        done += UINT(n);
    }
    return done;
}

// Returns 0 on success; any close failure is reported as an invalid handle, whatever errno says.
HFILE _lclose(HFILE file)
{
    if (file < 0 || ::close(file) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    return 0;
}

// Reports only the directory and read-only flags. Read-only means access() says this process
// cannot write the path; access() checks with the real user and group IDs, not the file's mode
// alone. With neither flag set, FILE_ATTRIBUTE_NORMAL is returned.
DWORD GetFileAttributesA(LPCSTR path)
{
    std::string native;
    if (!Map(path, native))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (::access(native.c_str(), W_OK) != 0)
        attrs |= FILE_ATTRIBUTE_READONLY;
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

// Creates one level with mode 0755 before the umask; a missing parent gives ERROR_PATH_NOT_FOUND.
// The security argument is ignored.
BOOL CreateDirectoryA(LPCSTR path, void*)
{
    std::string native;
    if (!Map(path, native))
        return FALSE;
    if (::mkdir(native.c_str(), 0755) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    std::string native;
    if (!Map(path, native))
        return FALSE;
    if (::unlink(native.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path)
{
    std::string native;
    if (!Map(path, native))
        return FALSE;
    if (::rmdir(native.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Follows the Windows size convention. When the buffer is missing or too small, it copies nothing
// and returns the size needed including the terminator; otherwise it returns the length without
// it. Example: for a 7-character path, size 7 returns 8, and size 8 copies 8 bytes and returns 7.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) {
        SetLastError(ErrorFromErrno(ec.value()));
        return 0;
    }
    std::string text = paths::FromNative(cwd.string());
    if (!buffer || size < text.size() + 1)
        return DWORD(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    std::string native;
    if (!Map(path, native))
        return FALSE;
    if (::chdir(native.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Uses the same size convention as GetCurrentDirectoryA. The result of CreateFolders is not
// checked, so the name is returned even when the folder could not be made.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    // A program may build paths from the answer and write there: the folder exists once asked for.
    machine::CreateFolders();
    std::string text = paths::FromNative(machine::WindowsFolder());
    if (!buffer || size < text.size() + 1)
        return UINT(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return UINT(text.size());
}

HFIND FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string text = pattern;
    size_t cut = text.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? "." : text.substr(0, cut + 1);
    std::string wild = cut == std::string::npos ? text : text.substr(cut + 1);
    std::string native;
    // Mapped here only to learn the native folder that FillFind stats names in; files::List maps
    // the same folder again on its own.
    if (!Map(folder, native))
        return INVALID_HANDLE_VALUE;
    auto state = std::make_unique<FindState>();
    state->folder = native;
    for (const auto& name : files::List(folder))
        if (WildMatch(wild, name))
            state->names.push_back(name);
    if (!FillFind(*state, data)) {
        // No matching entry is reported as ERROR_FILE_NOT_FOUND, replacing the ERROR_NO_MORE_FILES
        // that FillFind set; unique_ptr frees the state.
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The handle is the FindState pointer itself, owned by the caller until FindClose deletes it.
    return state.release();
}

BOOL FindNextFileA(HFIND find, WIN32_FIND_DATAA* data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Advances the state's cursor; after the last name it returns FALSE with ERROR_NO_MORE_FILES.
    return FillFind(*static_cast<FindState*>(find), data) ? TRUE : FALSE;
}

BOOL FindClose(HFIND find)
{
    if (!find || find == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The handle must come from FindFirstFileA and must not have been closed already, since it is
    // deleted as a FindState.
    delete static_cast<FindState*>(find);
    return TRUE;
}

namespace files {

namespace {

// The status of the file a path names: asked of the path as spelled first, so that a path that is
// there costs one query, and searched for without regard to case only when it is not.
bool StatusOf(std::string_view path, struct stat& st)
{
    std::optional<std::string> spelled = paths::AsSpelled(path);
    if (spelled) {
        if (::stat(spelled->c_str(), &st) == 0)
            return true;
        if (errno == ENOENT || errno == ENOTDIR) {
            std::optional<std::string> found = paths::ToNativeNotAsSpelled(path);
            // When the case-insensitive search finds nothing, the function ends here without
            // falling back to Map.
            return found && ::stat(found->c_str(), &st) == 0;
        }
    }
    // Reached when no as-spelled native form exists or stat failed for another reason; Map then
    // decides, and sets the last error on failure.
    std::string native;
    return Map(path, native) && ::stat(native.c_str(), &st) == 0;
}

} // namespace

bool Exists(std::string_view path)
{
    struct stat st;
    // stat follows symbolic links, so a link whose target is missing counts as absent.
    return StatusOf(path, st);
}

bool IsDirectory(std::string_view path)
{
    struct stat st;
    return StatusOf(path, st) && S_ISDIR(st.st_mode);
}

namespace {

// Opened without waiting, so that a FIFO with no writer or a device cannot hold the caller.
int OpenForReading(const std::string& native)
{
    return ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// The native path of a file about to be read, opened already in `fd` where it is there as spelled.
// Most paths name their file as spelled: opening that first spares the mapper's own look-up, and
// only a path that is not there as spelled is searched for without regard to case, without looking
// the spelled path up again. False (last error set) when the path cannot be mapped.
bool MapForReading(std::string_view path, std::string& native, int& fd)
{
    // fd stays -1 unless the as-spelled open worked; a caller that gets true with fd -1 must open
    // native itself.
    fd = -1;
    std::optional<std::string> spelled = paths::AsSpelled(path);
    if (spelled) {
        fd = OpenForReading(*spelled);
        if (fd >= 0) {
            native = std::move(*spelled);
            return true;
        }
        // Only a missing file or a non-directory in the path triggers the case-insensitive search;
        // other open errors, such as EACCES, fall through to Map.
        if (errno == ENOENT || errno == ENOTDIR) {
            std::optional<std::string> found = paths::ToNativeNotAsSpelled(path);
            if (found) {
                native = std::move(*found);
                return true;
            }
        }
    }
    return Map(path, native);
}

// The whole of the regular file open on `fd` (closed here), at most maxBytes.
std::optional<std::vector<uint8_t>> ReadOpenFile(int fd, size_t maxBytes)
{
    struct stat st {};
    // When fstat fails, st stays zeroed, which is not a regular file, so that case also reports
    // ERROR_ACCESS_DENIED. A regular file above maxBytes reports ERROR_NOT_ENOUGH_MEMORY. The
    // descriptor is closed on every way out.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxBytes) {
        SetLastError(!S_ISREG(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_NOT_ENOUGH_MEMORY);
        ::close(fd);
        return std::nullopt;
    }
    // The buffer is sized from fstat up front, so a file that grows while being read is cut at
    // that size.
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t done = 0;
    bool blocking = false;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Reads of a regular file do not heed O_NONBLOCK on the file systems we know; one that
        // does gets a blocking read instead of a file cut short.
        if (n < 0 && errno == EAGAIN && !blocking) {
            blocking = true;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            continue;
        }
        // End of file, or any error other than EINTR and the first EAGAIN, stops the loop; the
        // result keeps what was read.
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    bytes.resize(done); // a file that shrank while read gives what was there
    return bytes;
}

} // namespace

std::optional<std::vector<uint8_t>> ReadAll(std::string_view path, size_t maxBytes)
{
    std::string native;
    int fd = -1;
    if (!MapForReading(path, native, fd))
        return std::nullopt;
    // The as-spelled open already succeeded. Otherwise native is the path found case-insensitively
    // or by Map, and ReadAllNative opens it fresh.
    if (fd >= 0)
        return ReadOpenFile(fd, maxBytes);
    return ReadAllNative(native, maxBytes);
}

std::optional<std::vector<uint8_t>> ReadAllNative(const std::string& native, size_t maxBytes)
{
    int fd = OpenForReading(native);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return std::nullopt;
    }
    return ReadOpenFile(fd, maxBytes);
}

bool WriteAll(std::string_view path, const void* data, size_t size)
{
    std::string native;
    return Map(path, native) && WriteAllNative(native, data, size);
}

bool WriteAllNative(const std::string& native, const void* data, size_t size)
{
    // Tests stand a full disk in here: the previous file must stay whole.
    if (faults::Fail("WriteAll")) {
        SetLastError(ErrorFromErrno(ENOSPC));
        return false;
    }
    // One temporary file per writer: threads of one process must not share it.
    static std::atomic<unsigned long> serial{0};
    // Example: the third write in process 4200 to /d/reg.txt uses /d/reg.txt.tmp-4200-3. O_EXCL
    // makes the open fail rather than reuse a file already there.
    std::string temp = native + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    struct stat old {};
    // A replaced regular file passes its permission bits to the new file; a new file gets 0644
    // before the umask.
    if (::stat(native.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    // errno is saved before fsync and close can change it, so a failed write reports its own
    // cause.
    int err = errno;
    // Flushes the data so that the new contents reach the disk before the rename puts the file in
    // place of the old one.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    // rename replaces native in one step, so readers see either the old file or the whole new one.
    // On any failure the temporary is removed and the old file is left as it was.
    if (!ok || ::rename(temp.c_str(), native.c_str()) != 0) {
        SetLastError(ErrorFromErrno(ok ? errno : err));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string MoveAside(const std::string& native)
{
    // Tries name.damaged, then name.damaged-2 up to name.damaged-999, taking the first free one.
    // Returns the name used, or an empty string when none worked or an error other than an
    // existing target occurred.
    std::string base = native + ".damaged";
    for (int k = 1; k < 1000; ++k) {
        std::string target = k == 1 ? base : base + "-" + std::to_string(k);
        // link() never replaces an existing file, so an earlier copy kept aside stays.
        if (::link(native.c_str(), target.c_str()) == 0) {
            ::unlink(native.c_str());
            std::fprintf(stderr, "%s does not read; kept as %s, going on without it\n", native.c_str(), target.c_str());
            return target;
        }
        if (errno == EEXIST)
            continue;
        // A file system without hard links: a rename onto a name that is free.
        struct stat st;
        // The rename is tried only when the target is missing, since rename would otherwise
        // replace it.
        if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT && ::rename(native.c_str(), target.c_str()) == 0) {
            std::fprintf(stderr, "%s does not read; kept as %s, going on without it\n", native.c_str(), target.c_str());
            return target;
        }
        break;
    }
    return {};
}

// Holds an exclusive flock on the file for the object's lifetime, creating the file with mode
// 0600; the constructor blocks until the lock is granted. If the file cannot be opened, fd_ stays
// negative, no lock is held, and nothing is reported.
LockFile::LockFile(const std::string& nativeLockPath)
{
    fd_ = ::open(nativeLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        // A flock interrupted by a signal is retried; any other failure leaves the descriptor open
        // but unlocked.
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
}

LockFile::~LockFile()
{
    // Unlocks and closes only when the constructor opened the file.
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

bool CreateDirectories(std::string_view path)
{
    std::string native;
    if (!Map(path, native))
        return false;
    std::error_code ec;
    // Makes every missing level; a folder that already exists is not an error.
    std::filesystem::create_directories(native, ec);
    if (ec) {
        SetLastError(ErrorFromErrno(ec.value()));
        return false;
    }
    return true;
}

// Returns the folder's entries except . and .., converted by paths::FromNative and sorted by byte
// value. On failure the list is empty and the last error is set.
std::vector<std::string> List(std::string_view folder)
{
    std::vector<std::string> names;
    std::string native;
    if (!Map(folder, native))
        return names;
    DIR* d = ::opendir(native.c_str());
    if (!d) {
        SetLastError(ErrorFromErrno(errno));
        return names;
    }
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(paths::FromNative(name));
    }
    ::closedir(d);
    // Sorting makes find results come in a fixed order, whatever order readdir gives.
    std::sort(names.begin(), names.end());
    return names;
}

std::FILE* Open(std::string_view path, const char* mode)
{
    // 'e': descriptors never leak into programs we start.
    std::string m = std::string(mode ? mode : "r") + "e";
    // A null mode opens for reading, as "r".
    std::string native;
    // Modes that start with r and have no '+', such as r or rb, are read-only and go through the
    // regular-file checks; all others go to fopen on the mapped path.
    if (m[0] == 'r' && m.find('+') == std::string::npos) {
        // Read-only: only a regular file, opened without waiting on a FIFO or a device.
        int fd = -1;
        if (!MapForReading(path, native, fd))
            return nullptr;
        // The file was found only by case-insensitive search or by Map, so it is opened here by
        // its native name.
        if (fd < 0)
            fd = OpenForReading(native);
        struct stat st;
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
            // A non-regular file is reported as access denied, set through errno so the shared
            // error path below handles it.
            errno = EACCES;
        }
        if (fd < 0) {
            SetLastError(ErrorFromErrno(errno));
            return nullptr;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // fdopen takes over the descriptor on success; if it fails, the descriptor is closed here.
        std::FILE* f = ::fdopen(fd, m.c_str());
        if (!f) {
            SetLastError(ErrorFromErrno(errno));
            ::close(fd);
        }
        return f;
    }
    if (!Map(path, native))
        return nullptr;
    // Writing modes reach fopen without the regular-file check, so they may create the file.
    std::FILE* f = std::fopen(native.c_str(), m.c_str());
    if (!f)
        SetLastError(ErrorFromErrno(errno));
    return f;
}

} // namespace files
