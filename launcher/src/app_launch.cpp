#include "launcher/app_launch.h"

#include "launcher/commands.h"
#include "launcher/interpreter.h"
#include "launcher/script_application.h"
#include "launcher/script_paths.h"
#include "launcher/shell_utils.h"
#include "launcher/text_utils.h"

#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/shell_command_line.h"

#include <array>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launcher {
namespace {

constexpr const char* kMissingApplication =
    "The application you have selected could not be found.  If you have removed the disc from the drive please "
    "insert it again and click Retry.";
constexpr const char* kApplicationError = "There was an unexpected error accessing the application you have selected.";
constexpr const char* kNoCDNumber =
    "No appropriate value has been assigned to the \"CDNumber\" variable, application could not be launched";
constexpr const char* kMissingInstaller =
    "The installer for the application you have selected could not be found.  If you have removed the disc from the "
    "drive please insert it again and click Retry.";
constexpr const char* kInstallerError =
    "There was an unexpected error launching the installer for the application you have selected.";

// Deepest folder nesting the search descends into.
constexpr int kMaxSearchDepth = 64;

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The folder part of a path with its trailing separator, and the name after it. Both separators
// count, since an installation found on the disk is remembered as a native path.
std::string ExtractFilePath(std::string_view path)
{
    size_t i = path.size();
    while (i > 0 && !IsSeparator(path[i - 1]))
        --i;
    return std::string(path.substr(0, i));
}

std::string ExtractFileName(std::string_view path)
{
    size_t i = path.size();
    while (i > 0 && !IsSeparator(path[i - 1]))
        --i;
    return std::string(path.substr(i));
}

bool FileExists(const std::string& path) { return !path.empty() && files::Exists(path) && !files::IsDirectory(path); }

std::string LauncherDrive() { return ExtractFileDrive(LauncherExePath()); }

void ShowError(TScriptApplication& application, const char* text)
{
    if (application.Interpreter)
        application.Interpreter->Dialogs().MessageDlg(text, mtError, Buttons({mbOK}));
}

// Asks whether to try again; false for Cancel (and when nobody can be asked).
bool AskRetry(TScriptApplication& application, const char* text)
{
    if (!application.Interpreter)
        return false;
    return application.Interpreter->Dialogs().MessageDlg(text, mtError, Buttons({mbRetry, mbCancel})) == mrRetry;
}

std::string ReadApps(const std::string& key)
{
    char buffer[2048] = {};
    GetPrivateProfileStringA(kAppsSection, key.c_str(), "", buffer, sizeof buffer, kAppsFile);
    return buffer;
}

TStringVariable* CDNumber(TScriptApplication& application)
{
    if (!application.Interpreter)
        return nullptr;
    return dynamic_cast<TStringVariable*>(application.Interpreter->Find("CDNumber"));
}

class CursorScope {
public:
    CursorScope() { Set(LaunchCursor::HourGlass); }
    // Also when an error raised below ends the event: the windows must not keep the hourglass.
    ~CursorScope() { Set(LaunchCursor::Arrow); }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;

private:
    static void Set(LaunchCursor cursor)
    {
        if (Launching().setWindowsCursor)
            Launching().setWindowsCursor(cursor);
    }
};

// A name we never accept on the way to an installation: one that cannot be written back as a path
// of the programs (a backslash inside a name) or would break the INI line that remembers it.
bool UnusableName(std::string_view name) { return name.find_first_of("\\:\r\n") != std::string_view::npos; }

// Nobody but us or root may change what a folder holds: it belongs to one of us, and whoever else
// may write into it cannot replace our entries (the sticky bit; their own entries fail the same
// test one level down).
bool TrustedFolder(const struct stat& st, uid_t self)
{
    if (st.st_uid != self && st.st_uid != 0)
        return false;
    return !(st.st_mode & (S_IWGRP | S_IWOTH)) || (st.st_mode & S_ISVTX);
}

// A file nobody but us or root may change.
bool TrustedFile(const struct stat& st, uid_t self)
{
    return S_ISREG(st.st_mode) && (st.st_uid == self || st.st_uid == 0) && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// Every folder from the root of the file system down to `native` (resolved) passes TrustedFolder,
// and `native` itself passes TrustedFolder or, for a file, TrustedFile.
bool TrustedPath(const std::string& native, bool isFile)
{
    char* resolved = realpath(native.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string path = resolved;
    free(resolved);
    const uid_t self = geteuid();
    struct stat st {};
    for (size_t at = 0; at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string folder = at == 0 ? "/" : path.substr(0, at);
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !TrustedFolder(st, self))
            return false;
    }
    if (stat(path.c_str(), &st) != 0)
        return false;
    return isFile ? TrustedFile(st, self) : S_ISDIR(st.st_mode) && TrustedFolder(st, self);
}

// The search below one folder. Symbolic links are never followed, folders that others may change
// are passed over (also above the root), and a file counts only when only we or root may change
// it, so that nobody else can plant a program for us to start.
class UniqueFileSearch {
public:
    explicit UniqueFileSearch(std::string wantedUpper) : wanted_(std::move(wantedUpper)), self_(geteuid()) {}

    std::optional<std::string> Run(const std::string& nativeRoot)
    {
        // The root comes from our own configuration and may itself be a link (a moved home).
        if (!TrustedPath(nativeRoot, false))
            return std::nullopt;
        int fd = open(nativeRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !TrustedFolder(st, self_)) {
            close(fd);
            return std::nullopt;
        }
        std::string base = nativeRoot;
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        return Walk(fd, base == "/" ? std::string() : base, 0);
    }

private:
    // Takes ownership of `fd`.
    std::optional<std::string> Walk(int fd, const std::string& folder, int depth)
    {
        DIR* dir = fdopendir(fd);
        if (!dir) {
            close(fd);
            return std::nullopt;
        }
        std::optional<std::string> found;
        while (!found) {
            dirent* entry = readdir(dir);
            if (!entry)
                break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string text = paths::FromNative(name);
            if (UnusableName(text))
                continue;
            struct stat st {};
            if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                if (!TrustedFolder(st, self_) || depth >= kMaxSearchDepth)
                    continue;
                int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0)
                    continue;
                struct stat opened {};
                if (fstat(sub, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
                    close(sub); // swapped between the look and the open
                    continue;
                }
                found = Walk(sub, folder + "/" + name, depth + 1);
            } else if (ansi::ToUpper(text) == wanted_ && TrustedFile(st, self_)) {
                found = paths::FromNative(folder + "/" + name);
            }
        }
        closedir(dir);
        return found;
    }

    std::string wanted_;
    uid_t self_;
};

void LaunchFromCD(TScriptApplication& application)
{
    std::string p = application.DirectFromCDFileName;
    size_t colon = p.find(':');
    if (colon != std::string::npos)
        p.erase(0, colon + 1);
    if (!p.empty() && p[0] == '\\')
        p.erase(0, 1);
    p = LauncherDrive() + "\\" + p;

    int r;
    do {
        r = ShellOpen(application, p, application.DirectFromCDParameters);
    } while (r == soMissing && AskRetry(application, kMissingApplication));
    if (r == soRefused)
        ShowError(application, kApplicationError);
    if (r == soStarted && application.CloseLauncherAfterRunning)
        CloseLauncher(application);
}

void OpenFile(CommandCall& call, INT show)
{
    // Every failure here is silent, also a wrong count or a value that is not a string.
    if (call.Count() < 1 || call.Count() > 3)
        return;
    std::array<std::string, 3> texts;
    for (int i = 0; i < call.Count(); ++i) {
        TScriptValue value = call.Arg(size_t(i));
        if (!value.IsString())
            return;
        texts[size_t(i)] = value.text;
    }
    std::string file = texts[0];
    std::string folder = texts[2].empty() ? ExtractFilePath(LauncherExePath()) : texts[2];
    // An address is handed on whole, whatever its scheme; the shell decides what it opens.
    if (!shell::HasAddressScheme(file))
        file = ResolveScriptPath(file).path;
    folder = ResolveScriptPath(folder).path;
    ShellExecuteA(nullptr, "Open", file.c_str(), texts[1].c_str(), folder.c_str(), show);
}

} // namespace

std::vector<std::string> DefaultSearchRoots()
{
    std::vector<std::string> roots;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        roots.push_back(home);
    roots.push_back("/opt");
    roots.push_back("/usr/local");
    return roots;
}

LaunchEnvironment& Launching()
{
    static LaunchEnvironment environment{nullptr, DefaultSearchRoots()};
    return environment;
}

namespace {

struct Macro {
    const char* name;
    std::string value;
};

std::vector<Macro> MacroTable(std::string_view programPath)
{
    const std::string exe = LauncherExePath();
    const std::string program(programPath);
    return {
        {"!!launcher drive!!", ExtractFileDrive(exe)},
        {"!!file to run drive!!", ExtractFileDrive(program)},
        {"!!launcher path!!", ExtractFilePath(exe)},
        {"!!file to run path!!", ExtractFilePath(program)},
        {"!!launcher exe!!", exe},
        {"!!file to run exe!!", program},
    };
}

// Walks the text once from the left; at each position the first macro of the table that starts
// there is replaced by `replace(index)`.
template <class Replace>
std::string ReplaceMacros(const std::vector<Macro>& macros, std::string_view text, Replace replace)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (size_t k = 0; k < macros.size(); ++k) {
            const size_t n = std::char_traits<char>::length(macros[k].name);
            if (text.size() - i >= n && PosText(macros[k].name, text.substr(i, n)) == 1) {
                out += replace(k);
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// The parameters split into arguments, then the macros replaced inside each argument. Macro names
// hold spaces, so they are first swapped for markers that the split leaves alone; a value is put
// in only after the split, so its spaces, quotes and backslashes stay what they are.
std::vector<std::string> ExpandedArguments(std::string_view programPath, std::string_view parameters)
{
    const std::vector<Macro> macros = MacroTable(programPath);
    char mark = 0;
    for (char c = 1; c < 32 && !mark; ++c)
        if (c != '\t' && parameters.find(c) == std::string_view::npos)
            mark = c; // a tab separates
    if (!mark) {      // every control character is in use: expand per argument of the plain split
        std::vector<std::string> args = shell::SplitCommandLine(parameters);
        for (std::string& a : args)
            a = ExpandMacros(programPath, a);
        return args;
    }
    const std::string marked = ReplaceMacros(macros, parameters, [&](size_t k) {
        return std::string{mark, char('A' + k), mark};
    });
    std::vector<std::string> args = shell::SplitCommandLine(marked);
    for (std::string& a : args) {
        std::string out;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == mark && i + 2 < a.size() && a[i + 2] == mark) {
                out += macros[size_t(a[i + 1] - 'A')].value;
                i += 2;
            } else {
                out += a[i];
            }
        }
        a = std::move(out);
    }
    return args;
}

} // namespace

std::string ExpandMacros(std::string_view x, std::string_view text)
{
    const std::vector<Macro> macros = MacroTable(x);
    return ReplaceMacros(macros, text, [&](size_t k) { return macros[k].value; });
}

int ShellOpen(TScriptApplication&, const std::string& file, const std::string& parameters, bool expand)
{
    if (!FileExists(file))
        return soMissing;
    // The program starts in its own folder; the launcher's own current folder stays as it is.
    shell::ExecuteRequest request;
    request.verb = "Open";
    request.file = file;
    request.arguments = expand ? ExpandedArguments(file, parameters) : shell::SplitCommandLine(parameters);
    request.directory = ExtractFilePath(file);
    request.show = SW_SHOWNORMAL;
    request.as = shell::ExecuteAs::Program;
    return shell::Execute(request) > 32 ? soStarted : soRefused;
}

bool RunShortcut(TScriptApplication&, const std::string& shortcutFile)
{
    const std::string target = ShortcutTarget(shortcutFile);
    if (!FileExists(target))
        return false;
    shell::ExecuteRequest request;
    request.verb = "Open";
    request.file = target;
    request.arguments = shell::SplitCommandLine(ShortcutArguments(shortcutFile));
    request.directory = ShortcutWorkingDirectory(shortcutFile);
    request.show = SW_SHOWNORMAL;
    request.as = shell::ExecuteAs::Program;
    return shell::Execute(request) > 32;
}

namespace {

// `searched`: q comes from a search that just matched the name, so a mismatch cannot be mended by
// searching again.
void RunInstalledPath(TScriptApplication& application, const std::string& q, bool searched)
{
    if (ansi::ToUpper(ExtractFileName(q)) != ansi::ToUpper(application.UniqueFileName)) {
        if (searched)
            RunInstaller(application);
        else
            SearchInstalled(application);
        return;
    }
    // The folder with a trailing backslash, also when it is a native one ending in "/".
    std::string folder = ExtractFilePath(q);
    if (!folder.empty() && folder.back() == '/')
        folder.back() = '\\';
    std::string f = application.FileToRun;
    bool shortcut = false;
    if (UpperAZ(f.substr(0, 9)) == "SHORTCUT:") {
        f.erase(0, 9);
        shortcut = true;
    }
    const std::string x = CombinePath(folder, f);
    // A remembered folder that no longer holds the program leads to the installer, not a new search.
    if (!FileExists(x)) {
        RunInstaller(application);
        return;
    }
    // The program found through the search is held to the search's own rules, and so is the
    // target of a shortcut: nobody else may have put it there.
    std::optional<std::string> nativeProgram = paths::ToNative(shortcut ? ShortcutTarget(x) : x);
    if (!nativeProgram || !TrustedPath(*nativeProgram, true) ||
        (shortcut && !TrustedPath(paths::ToNative(x).value_or(std::string()), true))) {
        ShowError(application, kApplicationError);
        return;
    }
    const bool started = shortcut ? RunShortcut(application, x)
                                  : ShellOpen(application, x, application.FileToRunParameters, true) == soStarted;
    if (!started)
        ShowError(application, kApplicationError);
    else if (application.CloseLauncherAfterRunning)
        CloseLauncher(application);
}

} // namespace

void RunInstalled(TScriptApplication& application, const std::string& q) { RunInstalledPath(application, q, false); }

void SearchInstalled(TScriptApplication& application)
{
    std::optional<std::string> found;
    // Without a Start menu there is nothing to search there: never fall back to a drive's root.
    const std::string startMenu = SpecialFolder(TSpecialFolder::StartMenu);
    if (!startMenu.empty())
        found = FindFileRecursive(application, AddTrailingBackslash(startMenu));
    for (const std::string& root : Launching().searchRoots) {
        if (found)
            break;
        try {
            found = FindFileRecursive(application, root);
        } catch (...) {
            // a failure below one root only ends the search there
        }
    }
    if (found) {
        StoreInstalledPath(application, *found);
        RunInstalledPath(application, *found, true);
    } else {
        RunInstaller(application);
    }
}

std::optional<std::string> FindFileRecursive(TScriptApplication& application, const std::string& folder)
{
    if (application.UniqueFileName.empty())
        return std::nullopt;
    std::optional<std::string> native = paths::ToNative(folder);
    if (!native || native->empty())
        return std::nullopt;
    return UniqueFileSearch(ansi::ToUpper(application.UniqueFileName)).Run(*native);
}

void StoreInstalledPath(TScriptApplication& application, const std::string& path)
{
    TStringVariable* cd = CDNumber(application);
    if (!cd)
        return;
    // A path with a line break would not survive the INI line; the search never yields one.
    if (path.find_first_of("\r\n") != std::string::npos)
        return;
    const std::string key = cd->Value + "-" + application.UniqueNumber;
    WritePrivateProfileStringA(kAppsSection, key.c_str(), path.c_str(), kAppsFile);
}

void RunInstaller(TScriptApplication& application)
{
    std::string p = application.InstallerFileName;
    size_t colon = p.find(':');
    if (colon != std::string::npos)
        p.erase(0, colon + 1);
    if (p.empty() || p[0] != '\\')
        p.insert(0, "\\");
    p = LauncherDrive() + p;

    int r;
    do {
        r = ShellOpen(application, p, std::string());
    } while (r == soMissing && AskRetry(application, kMissingInstaller));
    if (r == soRefused)
        ShowError(application, kInstallerError);
}

void CloseLauncher(TScriptApplication& application)
{
    TInterpreter* interpreter = application.Interpreter;
    if (!interpreter)
        return;
    if (TScriptProcedure* onClose = interpreter->FindProcedure("Launcher_Close"))
        if (interpreter->RunDepth() < TInterpreter::kMaxRunDepth)
            interpreter->Run(onClose, false);
    interpreter->CloseRequested = true;
}

void Launch(TScriptApplication& application)
{
    CursorScope hourglass;
    // The hourglass pump may have let a close in: a launcher on its way out starts nothing more.
    if (application.Interpreter && application.Interpreter->Closing())
        return;
    if (application.DirectFromCD) {
        LaunchFromCD(application);
        return;
    }
    TStringVariable* cd = CDNumber(application);
    if (!cd) {
        ShowError(application, kNoCDNumber);
        return;
    }
    std::string q = ReadApps(cd->Value + "-" + application.UniqueNumber);
    if (q.empty())
        q = ReadApps(cd->Value + application.UniqueNumber); // written by older versions
    if (q.empty())
        SearchInstalled(application);
    else
        RunInstalled(application, q);
}

void RegisterApplicationLaunching(CommandTable& table)
{
    table.AddMethod<TScriptApplication>("LAUNCH",
                                        [](TScriptApplication& application, CommandCall&) { Launch(application); });
    table.AddStatement("OPENFILE", [](CommandCall& call) { OpenFile(call, SW_SHOWNORMAL); });
    table.AddStatement("OPENFILEMAXIMIZED", [](CommandCall& call) { OpenFile(call, SW_SHOWMAXIMIZED); });
}

} // namespace launcher
