// The start-up steps that need no window: the path settings of "plnx.ini", the layout file, the
// company and application names, and the save folder.
#pragma once

#include "atlas/data_paths.h"
#include "pgformat/pg_format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_COMMON_APPDATA = 35;
// The shell's failure result (E_FAIL) for a folder it cannot name.
constexpr int32_t kShellFolderFailed = int32_t(0x80004005u);

// Reads section PATH of the INI file in the current folder: CDPATH and HDPATH over their defaults,
// builds UrlPath from HDPATH (blanks as %20) and upper-cases the three.
void ReadPathSettings(DataPaths& paths, const std::string& iniName);

// Reads and parses the layout file, found through the data paths. False with the message to show:
// "Layout file \"<name>\" not found" for a missing or empty file, "<message> at row <row>\n" for a
// parse error. The tree is filled with the file's top-level blocks on success.
bool LoadLayoutFile(const DataPaths& paths, const std::string& name, std::vector<PGObject>& tree, std::string& message);

// Company ("oklamo"), application ("orvisto") and the common flag from the COMPANY and APPLICATION
// blocks; later blocks override earlier ones, and a missing or non-string value changes nothing.
void ReadAppSettings(const std::vector<PGObject>& tree, std::string& company, std::string& application, BOOL& common);

// The registry value HKLM "SOFTWARE\Marlowby Software\Farwander" "savepath" with a backslash
// appended unless it ends with one (or "/"); empty when missing, empty or not a text value.
std::string ReadSavePathFromRegistry();
// Writes the folder (CSIDL_APPDATA: the XDG data home, made with mode 0700 when missing; CSIDL_COMMON_APPDATA: "common" in the machine
// folder) into `buffer`; 0, or kShellFolderFailed for another folder or one that does not fit.
int32_t GetShellFolderPath(char* buffer, int size, int folderId);
// Creates one folder: 0, or the Win32 error (an existing folder is 0).
DWORD CreateFolder(const std::string& path);
// The system's text for an error code, cut at its first carriage return; "Unknown error 0x%08x (%d)"
// (the code and its low 16 bits) for a code the system has no text for.
std::string GetSystemErrorText(DWORD code);

// What SetupSaveFolder asks of the system, replaceable so that tests can make each step fail.
struct SaveFolderServices {
    std::function<std::string()> readSavePath = ReadSavePathFromRegistry;
    std::function<int32_t(char*, int, int)> shellFolder = GetShellFolderPath;
    std::function<DWORD(const std::string&)> createFolder = CreateFolder;
};

// Settles paths.SaveFolder: the registry's savepath (only that folder is created), else the shell
// folder + company + application, each level created. 0, or the error of the step that failed
// (a failed shell-folder result as it is).
DWORD SetupSaveFolder(DataPaths& paths, const std::string& company, const std::string& application, BOOL common,
                      const SaveFolderServices& services = {});

// The start-up step: SetupSaveFolder, tried again for the user alone when the common folder fails.
// False with the text to show when neither works: GetSystemErrorText of the last error, then a blank
// line and "Save folder: " with the native path of the folder that could not be made (when one was).
bool SettleSaveFolder(DataPaths& paths, const std::string& company, const std::string& application, BOOL common,
                      std::string& errorText, const SaveFolderServices& services = {});
