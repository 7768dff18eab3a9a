// Where the atlas's data lives (hard disk, CD, the hard-disk path in URL form) and where the user's
// files go, and the one resolution every data file name goes through.
#pragma once

#include "platform/windef.h"

#include <string>
#include <string_view>

class DataPaths {
public:
    // Defaults until start-up reads "plnx.ini"; start-up upper-cases all three.
    std::string UrlPath = "C:\\Program%20Files\\Oklamo%20Software\\";
    std::string CdPath = "D:\\";
    std::string HdPath = "C:\\Program Files\\Oklamo Software\\";
    // Folder of the user's files; ends with a backslash once start-up has set it.
    std::string SaveFolder;

    // Strips a hard-disk, URL-form or CD prefix (and whatever stands before it) from the upper-cased
    // name, then answers the hard-disk path + rest when that file exists, else the CD path + rest
    // when that exists, else the rest. An empty name gives an empty name.
    std::string ResolvePath(std::string_view path) const;
    // Replaces everything up to the last "\", "/" or ":" of `path` by SaveFolder; a name that
    // leaves no file name (empty, ".", "..", a trailing separator) becomes empty.
    void MakeSavePath(std::string& path) const;
};

// The paths of the running atlas (the application object's), or built-in defaults when no atlas
// application exists (tools, tests). Kept in the atlas context.
const DataPaths& CurrentDataPaths();
// Paths that stand for the current ones (tests); null gives the built-in defaults.
void SetCurrentDataPaths(const DataPaths* paths);

// TRUE when the name can be opened for reading as a file (a folder gives FALSE).
BOOL FileExists(std::string_view path);
// Whether ResolveHtmlPath leaves the text as it is: a "file://", "http://" or "https://" address,
// or a path with both a drive and a folder.
bool IsAbsoluteOrUrl(std::string_view text);
// The address an HTML pane navigates to for a link text: unchanged when IsAbsoluteOrUrl, else
// "HTML\" + text resolved through the data paths.
std::string ResolveHtmlPath(const DataPaths& paths, std::string_view text);
std::string ResolveHtmlPath(std::string_view text);
