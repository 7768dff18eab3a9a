// The machine folder: one per-user folder that stands for the parts of a Windows machine the
// programs rely on (the registry store, the Windows folder and the drive map).
#pragma once

#include <string>

namespace machine {

// The environment variable that moves the machine folder (tests and demos point it at a scratch folder).
inline constexpr const char* kEnvVar = "ATLAS_MACHINE_DIR";

// Native path of the user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share (home as HomeFolder gives it). Naming it creates nothing.
std::string DataHome();
// Creates the user's data folder when it is missing, every missing level with mode 0700; 0 when it
// exists afterwards, else the errno of the level that could not be made (ENOTDIR for a file in the way).
int CreateDataHome();

// Native path of the machine folder: $ATLAS_MACHINE_DIR, else DataHome()/atlas-machine (home from $HOME, else the password database). Naming it creates
// nothing: reading from a machine that was never written finds nothing, and leaves nothing behind.
std::string Folder();
// Creates the machine folder and its Windows folder, readable and writable by its user only, for a
// caller about to write there; false when they cannot be made.
bool CreateFolders();
// Makes an existing machine folder the program's own, once per process (programs call it at start;
// CreateFolders calls it too): when the folder belongs to this user, it and its Windows folder become
// 0700 and the files in them lose every permission of group and others (a folder made by hand, or
// by an older version, may be open to them), and temporary files of writes whose process was
// killed are removed. A folder of another user that group or others may write is refused: false,
// with one line on standard error, and CreateFolders fails too. A missing folder is left missing.
bool Claim();
// The user's home folder: $HOME, else the password database's entry for the user; never a shared
// folder (without either, a private folder made for this process).
std::string HomeFolder();
// Native paths of its parts.
std::string RegistryFile();  // registry.txt
std::string WindowsFolder(); // windows/  (INI files named without a folder live here)
std::string DriveMapFile();  // drives.ini, section [Drives], one letter=native folder a line

// Forget cached locations and drive maps, so a changed environment variable takes effect (tests).
void Reset();

} // namespace machine
