// Starting a program by its path, the old way: no arguments, the caller's working folder.
#pragma once

#include "platform/winuser.h"

// Starts the program the Windows-form path names, with the path as its only argument (argv[0]),
// never through a shell: blanks and quotes are part of the name. The child works in our current
// folder; the show command is accepted for the callers' sake. Above 31 when it started; 2 when the
// file is missing or cannot be started.
UINT WinExec(LPCSTR path, UINT showCommand);
