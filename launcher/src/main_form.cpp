/*
 * Hosts the script interpreter in a borderless, zero-sized main form and drives its start
 * sequence. FormCreate makes the executable's folder current, builds the interpreter with the
 * form-layer dialogs and the launcher language, and connects the interpreter's close, termination
 * and title hooks. FormShow enables a 100 ms timer. The first tick that finds the form visible
 * picks a script, loads it and runs the First, AutoCreate and Start procedures in that order.
 * FormCloseQuery clears the interpreter and FormDestroy releases it, while WindowsProgramPath
 * turns a native path into a drive-letter path, mapping a free letter when no mapped drive covers
 * it.
 */
#include "launcher/main_form.h"

#include "launcher/app_launch.h"
#include "launcher/interval_timer.h"
#include "launcher/launcher_language.h"
#include "launcher/script_paths.h"
#include "launcher/script_window.h"

#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/path_mapper.h"
#include "platform/vcl/dialogs.h"

namespace launcher {

int FormDialogs::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // The interpreter's types and button sets are the form layer's, in the same order.
    return ::MessageDlg(text, ::TMsgDlgType(type), buttons);
}

void FormDialogs::ShowMessage(const std::string& text) { ::ShowMessage(text); }

namespace {

// Adapts a form-layer TTimer to the interval-timer interface, forwarding each call unchanged. The
// timer is a member built with a null owner, so it lives exactly as long as this adapter.
class FormTimer : public IIntervalTimer {
public:
    FormTimer() : timer_(nullptr) {}
    void SetInterval(uint32_t ms) override { timer_.SetInterval(ms); }
    void SetEnabled(bool enabled) override { timer_.SetEnabled(enabled); }
    void SetOnTimer(std::function<void()> handler) override { timer_.SetOnTimer(std::move(handler)); }

private:
    TTimer timer_;
};

// True only for an existing path that is not a directory, so a folder whose name ends in .qpl is
// never picked as a script.
bool IsFile(const std::string& path) { return files::Exists(path) && !files::IsDirectory(path); }

} // namespace

// After this call, each timer requested through the factory is a new FormTimer, owned by the
// unique_ptr the caller receives.
void InstallFormTimerFactory()
{
    SetIntervalTimerFactory([] { return std::unique_ptr<IIntervalTimer>(new FormTimer); });
}

// Splits the path at its last '/'. A bare name gets folder "." and keeps the whole string as its
// name, since npos + 1 wraps to 0.
std::string WindowsProgramPath(const std::string& nativePath)
{
    const size_t slash = nativePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : nativePath.substr(0, slash);
    const std::string name = nativePath.substr(slash + 1);
    // True when path is root itself or lies below it. A trailing slash on root is dropped and the
    // next character of path must be '/', so "/data" is not under "/dat". An empty root matches
    // nothing.
    auto under = [](const std::string& path, const std::string& root) {
        if (root.empty())
            return false;
        std::string r = root.back() == '/' ? root.substr(0, root.size() - 1) : root;
        return path == r || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/');
    };
    char drive = 0;
    std::string root;
    // Takes the first letter from C to Z whose mapped folder contains the program's folder,
    // storing that root without its trailing slash.
    for (char letter = 'C'; letter <= 'Z' && !drive; ++letter)
        if (auto f = paths::DriveFolder(letter); f && under(folder, *f)) {
            drive = letter;
            root = f->back() == '/' ? f->substr(0, f->size() - 1) : *f;
        }
    // No mapped drive covers the folder. The first unmapped letter from D on is mapped to the
    // folder itself, which makes the remainder empty. When every letter is taken, the native path
    // goes to FromNative unconverted.
    if (!drive) {
        for (char letter = 'D'; letter <= 'Z' && !drive; ++letter)
            if (!paths::DriveFolder(letter))
                drive = letter;
        if (!drive)
            return paths::FromNative(nativePath);
        paths::SetDrive(drive, folder);
        root = folder;
    }
    // Example: folder "/srv/apps/tools" under root "/srv/apps" on drive E gives rest "/tools".
    // That becomes "\tools", and the result is "E:\tools\" followed by the name.
    std::string rest = folder.substr(root.size());
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    return paths::FromNative(std::string(1, drive) + ":" + rest + "\\" + name);
}

// Only sets up handlers and a disabled start timer. FormShow enables the timer, so the start
// sequence begins only once the form is shown.
TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    SetBorderStyle(bsNone);
    TitleFromApplication = true;
    StartTimer = new TTimer(this);
    StartTimer->SetEnabled(false);
    StartTimer->SetInterval(100);
    StartTimer->SetOnTimer([this] { StartTimerTimer(); });
    OnCreate = [this](TForm&) { FormCreate(); };
    OnShow = [this](TForm&) { FormShow(); };
    OnCloseQuery = [this](TForm&, bool& canClose) { FormCloseQuery(canClose); };
    OnDestroy = [this](TForm&) { FormDestroy(); };
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    const std::string& exe = LauncherExePath();
    // Cuts after the last backslash or colon. "C:\app\l.exe" gives "C:\app\", and "C:l.exe" gives
    // "C:".
    const size_t cut = exe.find_last_of("\\:");
    std::string folder = cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
    // Without its trailing backslash, except for a drive root.
    if (folder.size() > 1 && folder.back() == '\\' && !(folder.size() == 3 && folder[1] == ':'))
        folder.pop_back();
    // A bare executable name leaves the current directory unchanged.
    if (!folder.empty())
        SetCurrentDirectoryA(folder.c_str());
    // The interpreter reports through this form's dialogs_ member, and AddLauncherLanguage then
    // fills its command and property tables.
    interpreter_ = std::make_unique<TInterpreter>(dialogs_);
    AddLauncherLanguage(*interpreter_);
    interpreter_->OnClose = [this](TInterpreter& sender) { InterpreterClose(sender); };
    // Lets running scripts ask whether the application is ending.
    interpreter_->OnQueryTerminated = [] { return Application->Terminated(); };
    interpreter_->OnSetTitle = [](const std::string& title) { Application->SetTitle(title); };
    // Cursor requests from the launch code switch the hourglass on or off in the script windows.
    Launching().setWindowsCursor = [](LaunchCursor cursor) {
        SetScriptWindowsCursor(cursor == LaunchCursor::HourGlass);
    };
}

void TMainForm::FormShow()
{
    // Shrinks the form to zero size at the origin. It stays Visible, which StartTimerTimer waits
    // for, yet shows nothing.
    SetBounds(0, 0, 0, 0);
    StartTimer->SetEnabled(true);
}

void TMainForm::FormCloseQuery(bool& canClose)
{
    // Clears the interpreter before closing. Closing itself is never refused.
    if (interpreter_)
        interpreter_->Clear();
    canClose = true;
}

void TMainForm::FormDestroy()
{
    // Only after the message loop has returned: no procedure runs any more.
    interpreter_.reset();
}

// A script's close request closes this form, which passes through FormCloseQuery and so clears the
// interpreter.
void TMainForm::InterpreterClose(TInterpreter&) { Close(); }

// With an argument, only that file is tried. Without one, the search tries launcher.qpl in the
// folder, then the first listed entry with a .QPL extension in any case that is a file. An empty
// result means nothing was found. Example: argument "menu.qpl" with folder "C:\app\" tries
// "C:\app\menu.qpl", while "D:\x.qpl" is used as given.
std::string TMainForm::FindScript(const std::string& folder, const std::string& argument, bool hasArgument)
{
    std::string script;
    if (hasArgument) {
        // A path with a drive or a native absolute path is taken as it is.
        script = argument.find(':') != std::string::npos || (!argument.empty() && argument[0] == '/')
                     ? argument
                     : folder + argument;
    } else {
        script = folder + "launcher.qpl";
    }
    if (IsFile(script))
        return script;
    if (hasArgument)
        return {};
    // The extension is compared upper-cased, so "a.Qpl" matches, but a name without a dot never
    // does.
    for (const std::string& name : files::List(folder)) {
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || ansi::ToUpper(name.substr(dot)) != ".QPL")
            continue;
        if (IsFile(folder + name))
            return folder + name;
    }
    return {};
}

void TMainForm::StartTimerTimer()
{
    // Ticks that come before the form is visible are ignored, and the timer stays enabled.
    if (!Visible())
        return;
    // The timer is disabled before anything else so that the start sequence runs only once.
    StartTimer->SetEnabled(false);
    const std::string& exe = LauncherExePath();
    const size_t cut = exe.find_last_of("\\:");
    std::string folder = cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
    // Unlike in FormCreate, this folder keeps its trailing backslash, because FindScript appends
    // names to it directly. An empty folder becomes "\".
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    // Only the first command-line parameter is considered.
    const bool hasArgument = Application->ParamCount() >= 1;
    const std::string script = FindScript(folder, hasArgument ? Application->ParamStr(1) : std::string(), hasArgument);
    if (script.empty()) {
        // Without a script, the application ends and shows no message.
        Application->Terminate();
        return;
    }
    // Whatever way the sequence ends, a launcher left without a visible window stays alive as a
    // minimised task-bar entry titled with the application title.
    struct KeepEntry {
        HWND window;
        // Runs on every way out, including an exception from LoadFromFile or Run. It does nothing
        // if the application is terminating, if the handle no longer maps to a form, or if any
        // other form is visible. Otherwise it minimises this window.
        ~KeepEntry()
        {
            TForm* form = TForm::FromHandle(window);
            if (Application->Terminated() || !form)
                return;
            for (TForm* f : Application->Forms())
                if (f != form && f->Visible())
                    return;
            ShowWindow(window, SW_MINIMIZE);
        }
    } keepEntry{Handle()};
    // An error raised here ends the start sequence; the default exception box shows it.
    interpreter_->LoadFromFile(script);
    // The three procedures run in this fixed order. Whatever FindProcedure returns is passed to
    // Run as it is.
    for (const char* name : {"First", "AutoCreate", "Start"}) {
        // Once FormDestroy has released interpreter_, the remaining procedures are skipped.
        if (!interpreter_)
            return;
        interpreter_->Run(interpreter_->FindProcedure(name), true);
    }
}

} // namespace launcher
