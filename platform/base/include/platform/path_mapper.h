// Maps the programs' Windows-form paths onto the Linux file system.
//
// Rules: "X:" drive letters map to configured folders (the drive map of the machine folder, or
// SetDrive); a path starting with '/' is already native; '\' and '/' both separate and repeated
// separators collapse; "." is dropped and ".." climbs but never above the drive's root; each
// component that does not exist under its exact name is matched without regard to case (Windows-1252
// case rules), so "HTML\INFO.HTML" finds html/info.html and a file written as "BM.BIN" and read as
// "bm.bin" is one file. Components that match nothing are kept as written (so new files can be
// created). Paths come in as Windows-1252 text and leave as UTF-8 native paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace paths {

// Native path for a Windows-form path; nullopt for an unmapped drive letter or an empty path.
// A relative path is taken relative to the process's current folder.
std::optional<std::string> ToNative(std::string_view windowsPath);
// The native path ToNative gives when that path exists: the path as spelled, looked up nowhere.
// nullopt where ToNative gives nullopt and for a path of no components (a root). A caller that is
// about to open the file can try this first and map only when it is missing.
std::optional<std::string> AsSpelled(std::string_view windowsPath);
// ToNative for a path that was just found missing as spelled (an open of AsSpelled's path failed):
// goes straight to the search without regard to case, sparing a second look-up of that path.
std::optional<std::string> ToNativeNotAsSpelled(std::string_view windowsPath);
// As ToNative, or "" when the path cannot be mapped: convenient for callers that fail on "".
std::string MapPath(std::string_view windowsPath);
// How many times the mapper has asked the file system about a name (a status query of a path, or
// of a folder before searching it), in this process: lets tests show what a piece of work looks up.
uint64_t LookupCount();
// Windows-1252 text of a native path (for showing or for building further Windows-form paths).
std::string FromNative(std::string_view nativePath);

// Drive map: letter (either case) to native folder. An empty folder removes the letter.
void SetDrive(char letter, std::string_view nativeFolder);
std::optional<std::string> DriveFolder(char letter);
// Drops every SetDrive entry and re-reads the machine folder's drive map on next use.
void ResetDrives();

} // namespace paths
