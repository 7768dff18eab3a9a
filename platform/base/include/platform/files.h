// File functions over the path mapper: every file access of the project goes through these.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The 16-bit-compatible file functions.
using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;
constexpr int OF_READ = 0x0000;
constexpr int OF_WRITE = 0x0001;
constexpr int OF_READWRITE = 0x0002;
constexpr int OF_SHARE_COMPAT = 0x0000;
constexpr int OF_SHARE_DENY_NONE = 0x0040;
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

HFILE _lopen(LPCSTR path, int mode);                 // HFILE_ERROR on failure, last error set
HFILE _lcreat(LPCSTR path, int attributes);          // creates or truncates
LONG _llseek(HFILE file, LONG offset, int origin);   // new position or -1
UINT _lread(HFILE file, LPVOID buffer, UINT count);  // bytes read, or UINT(HFILE_ERROR)
UINT _lwrite(HFILE file, LPCSTR buffer, UINT count); // bytes written, or UINT(HFILE_ERROR)
HFILE _lclose(HFILE file);                           // 0, or HFILE_ERROR for a bad handle
// Reads at an absolute position without moving the file's position, so that several threads may
// read one open file at once. Bytes read (fewer at the end of the file), or UINT(HFILE_ERROR).
UINT ReadFileAt(HFILE file, uint64_t position, LPVOID buffer, UINT count);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

DWORD GetFileAttributesA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, void* securityAttributes);
BOOL DeleteFileA(LPCSTR path);
BOOL RemoveDirectoryA(LPCSTR path);
// Current folder as a Windows-1252 text of the native path; the length, or the size needed
// (counting the NUL) when the buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
// The folder of INI files given without a folder (the machine folder's Windows folder).
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

// Directory listing with the system's wild cards ('*' and '?', without regard to case).
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    char cFileName[MAX_PATH] = {};
};
using HFIND = void*;
inline HFIND const INVALID_HANDLE_VALUE = reinterpret_cast<HFIND>(~uintptr_t(0));
HFIND FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HFIND find, WIN32_FIND_DATAA* data);
BOOL FindClose(HFIND find);

namespace files {

bool Exists(std::string_view path);
bool IsDirectory(std::string_view path);
// Whole-file read and write. ReadAll refuses files above maxBytes and anything but a regular file
// (a FIFO or a device never blocks it): nullopt, last error set.
std::optional<std::vector<uint8_t>> ReadAll(std::string_view path, size_t maxBytes = size_t(1) << 31);
// Writes through a temporary file of its own and a rename, so a reader sees the old or the new
// content whole; the file keeps its permission bits. The fault site "WriteAll" fails it as a full
// disk would, before anything is written.
bool WriteAll(std::string_view path, const void* data, size_t size);
// Removes the temporary files WriteAll left in a native folder when its process was killed during a
// write ("<name>.tmp-<process id>-<n>", regular files of this user whose process is gone). Programs
// that save into a folder call it at start; returns how many went.
int RemoveStaleTemporaries(const std::string& nativeFolder);
// The same on a native path that has been mapped already.
std::optional<std::vector<uint8_t>> ReadAllNative(const std::string& nativePath, size_t maxBytes = size_t(1) << 31);
bool WriteAllNative(const std::string& nativePath, const void* data, size_t size);
// Moves a file that does not read aside, keeping it for the user: "<file>.damaged", or
// "<file>.damaged-2", -3... when those exist. Says so in one line on standard error. The new native
// path, or "" when it could not be moved.
std::string MoveAside(const std::string& nativePath);
// An exclusive lock between processes (and threads) over a read-modify-write of a file, held
// through a lock file of the given native path for the life of the object.
class LockFile {
public:
    explicit LockFile(const std::string& nativeLockPath);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

private:
    int fd_ = -1;
};
// Creates the folder and every missing parent.
bool CreateDirectories(std::string_view path);
// Names (Windows-1252) of the entries of a folder, sorted; empty when it cannot be read.
std::vector<std::string> List(std::string_view folder);
// fopen through the path mapper (mode as for fopen); null with the last error set on failure.
std::FILE* Open(std::string_view path, const char* mode);

} // namespace files
