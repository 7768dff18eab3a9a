// Starting the CD's products: "LAUNCH" on an application object (run from the CD, or find the
// installed program through its unique file, or fall back to the installer) and the statements
// "OPENFILE" and "OPENFILEMAXIMIZED", which hand a file, document or web address to the shell.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

class CommandTable;
class TScriptApplication;

enum class LaunchCursor { Arrow, HourGlass };

// What launching needs from the rest of the program, filled in at start.
struct LaunchEnvironment {
    // Gives every script window the cursor and handles the window messages that are waiting.
    std::function<void(LaunchCursor)> setWindowsCursor;
    // Folders (Windows-form or native) searched for an installed product's unique file after the
    // Start menu. Only these are searched, never whole disks.
    std::vector<std::string> searchRoots;
};
// The process's environment; its roots default to the user's home, /opt and /usr/local.
LaunchEnvironment& Launching();
std::vector<std::string> DefaultSearchRoots();

// The INI file and section that remember where installed products are.
inline constexpr const char* kAppsFile = "Vask_Olm.ini";
inline constexpr const char* kAppsSection = "Apps";

// Start results of ShellOpen.
enum ShellOpenResult { soStarted = 0, soMissing = 1, soRefused = 2 };

void Launch(TScriptApplication& application);
// Starts `file` in its own folder. `parameters` is split into arguments first; with `expand`, the
// parameter macros are then replaced inside each argument (a macro name is never split apart).
int ShellOpen(TScriptApplication& application, const std::string& file, const std::string& parameters,
              bool expand = false);
bool RunShortcut(TScriptApplication& application, const std::string& shortcutFile);
void RunInstalled(TScriptApplication& application, const std::string& uniqueFilePath);
void SearchInstalled(TScriptApplication& application);
// Depth first, first match; see the rules in app_launch.cpp.
std::optional<std::string> FindFileRecursive(TScriptApplication& application, const std::string& folder);
void StoreInstalledPath(TScriptApplication& application, const std::string& path);
void RunInstaller(TScriptApplication& application);
// Replaces every parameter macro of `text`, in one pass from left to right: a replacement is never
// searched again. X is the program's full path.
std::string ExpandMacros(std::string_view programPath, std::string_view text);
void CloseLauncher(TScriptApplication& application);

// The method "LAUNCH" of applications and the statements "OPENFILE" and "OPENFILEMAXIMIZED".
void RegisterApplicationLaunching(CommandTable& table);

} // namespace launcher
