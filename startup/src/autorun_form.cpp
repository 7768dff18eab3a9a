// autorun's TStartUpForm: reads "Autorun.INI" and the product's registry key when shown, then closes
// itself; the close starts the program.
#include "startup/autorun_form.h"

#include "startup/launch_pump.h"
#include "startup/program_dir.h"

#include "platform/files.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/registry.h"

namespace autorun {

// A borderless 320 x 240 box centred on the screen, e.g. at x = (1024 - 320) / 2 = 352 on a
// 1024-wide screen.
TStartUpForm::TStartUpForm(TComponent* owner, std::string programPath)
    : TForm(owner), programPath_(std::move(programPath))
{
    SetBorderStyle(bsNone);
    SetClientSize(320, 240);
    SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
    OnCreate = [this](TForm&) { FormCreate(); };
    OnShow = [this](TForm&) { FormShow(); };
    OnClose = [this](TForm&, TCloseAction& action) { FormClose(action); };
}

TStartUpForm::~TStartUpForm() = default;

void TStartUpForm::FormCreate()
{
    // ProgramDir ends in a backslash, so file names are appended to it directly.
    ProgramDir = startup::ProgramFolder(programPath_);
    iniFile_ = std::make_unique<TIniFile>(ProgramDir + "Autorun.INI");
}

void TStartUpForm::FormShow()
{
    // An empty RegKey leaves the registry unopened, so InstalledProgram stays empty and the setup
    // program is chosen.
    const std::string regKey = iniFile_->ReadString("Application", "RegKey", "");
    SetupRun = iniFile_->ReadString("Setup", "Run", "");
    {
        TRegistry registry;
        registry.RootKey = HKEY_LOCAL_MACHINE;
        if (!regKey.empty() && registry.OpenKey(regKey, false)) {
            // A value of another type names nothing, as a missing one does.
            try {
                InstalledProgram = registry.ReadString("");
            } catch (const ERegistryException&) {
                InstalledProgram.clear();
            }
            try {
                InstalledDir = registry.ReadString("path");
            } catch (const ERegistryException&) {
                InstalledDir.clear();
            }
        }
    }
    // Closing from FormShow runs FormClose at once, so the form never waits for input.
    Close();
}

void TStartUpForm::FormClose(TCloseAction&)
{
    // The message pump in StartAndProcessMessages can deliver another close; only the first one
    // starts anything.
    if (closed_)
        return;
    closed_ = true;
    iniFile_.reset();
    if (Handle()) {
        InvalidateRect(Handle(), nullptr, FALSE);
        UpdateWindow(Handle());
    }
    std::string command;
    if (startup::FileExists(InstalledProgram)) {
        command = InstalledProgram;
        // Only the installed program gets its own working folder; the setup starts in the current
        // one.
        SetCurrentDirectoryA(InstalledDir.c_str());
    } else {
        // An empty Run entry leaves just the folder, e.g. "D:\", which is no file, so the warning
        // below names it.
        command = ProgramDir + SetupRun;
    }
    // The warning does not stop the start; the command is still passed to WinExec.
    if (!startup::FileExists(command))
        MessageDlg("Cannot find file " + command, mtWarning, MsgDlgButtons({mbOK}));
    startup::StartAndProcessMessages(command);
}

} // namespace autorun
