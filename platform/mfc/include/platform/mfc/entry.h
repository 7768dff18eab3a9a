// The program entry of framework programs. A program defines its one CWinApp object and links
// platform_mfc_main, whose main() starts the run mode (display backend, dialog log and answers,
// input script, screenshot, SIGTERM) and calls AfxWinMain.
#pragma once

// Runs the application object on the display that is already started: InitApplication and
// InitInstance, then the message loop (Run) and its ExitInstance. The run mode's close action
// closes the main window as ID_APP_EXIT does, and the run mode hears of the end of the first idle
// pass. Returns the program's exit status: Run's result, or ExitInstance's when InitInstance
// refuses; 1 without an application object.
int AfxWinMain(int argc, char** argv);
