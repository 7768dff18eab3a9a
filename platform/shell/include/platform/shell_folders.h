// Special folders of the user, in the desktop's XDG layout.
#pragma once

#include "platform/windef.h"

#include <string>

constexpr int CSIDL_STARTMENU = 11; // the user's applications folder

// Writes the folder (Windows-1252 text of the native path, no trailing separator) into `path`, which
// holds MAX_PATH characters. FALSE for any other folder, when there is no home, or when the path does
// not fit. With `create`, a missing folder is made.
BOOL SHGetSpecialFolderPathA(void* parentWindow, LPSTR path, int csidl, BOOL create);

namespace shell {

// Native path of the user's applications folder: $XDG_DATA_HOME/applications when that variable
// holds an absolute path, else $HOME/.local/share/applications; empty without either.
std::string ApplicationsFolder();

} // namespace shell
