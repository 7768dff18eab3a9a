// TStartUpForm of the start-up program: creation, the checks before showing, and the close that
// starts the atlas.
#include "startup/startup_form.h"

#include "startup/install_dlg.h"
#include "startup/launch_pump.h"
#include "startup/program_dir.h"
#include "startup/registration.h"
#include "startup/splash.h"
#include "startup/version.h"

#include "platform/vcl/dialogs.h"

namespace startup {

namespace {
// Compared with VersionNumber, e.g. "4.72.3110.0" gives "4,723110", which is 4.72311 under a comma
// separator, or -1.0 under a point separator, and so needs the browser.
constexpr double kBrowserVersionNeeded = 4.72;
constexpr double kDirectXVersionNeeded = 4.07;
} // namespace

// Moves over the picture reach the image, not the form, so the image gets its own move handler
// below.
TStartUpForm::TStartUpForm(TComponent* owner, StartUpSettings settings) : TForm(owner), settings_(std::move(settings))
{
    SetBorderStyle(bsNone);
    SplashImage = new TImage(this);
    SplashImage->AutoSize = true;
    SplashImage->SetVisible(false);
    SplashImage->SetParent(this);
    TJPEGImage embedded;
    try {
        embedded.LoadFromMemory(EmbeddedSplashJpeg());
        SplashImage->Assign(embedded);
    } catch (const Exception&) {
        // A build without the picture still starts the atlas; the splash is then black.
    }
    OnCreate = [this](TForm&) { FormCreate(); };
    OnShow = [this](TForm&) { FormShow(); };
    OnClose = [this](TForm&, TCloseAction& action) { FormClose(action); };
    OnClick = [this](TForm&) { MovieClick(); };
    OnKeyPress = [this](TForm&, char& key) { FormKeyPress(key); };
    OnMouseMove = [this](TForm&, TShiftState, int x, int y) { FormMouseMove(x, y); };
    SplashImage->OnMouseMove = [this](TImage&, TShiftState, int x, int y) { Imageclose(x, y); };
}

TStartUpForm::~TStartUpForm() = default;

void TStartUpForm::FormCreate()
{
    // StartOnClose stays false until FormShow has passed its checks, so an earlier close starts
    // nothing.
    StartOnClose = false;
    SetBounds(0, 0, Screen->Width(), Screen->Height());
    SetColor(clBlack);
    // Centred by its auto-sized size: 928 x 614 on a 1024 x 768 screen sits at (48, 77).
    SplashImage->SetBounds((Screen->Width() - SplashImage->Width()) / 2, (Screen->Height() - SplashImage->Height()) / 2,
                           SplashImage->Width(), SplashImage->Height());

    ProgramDir = ProgramFolder(settings_.programPath);
    iniFile_ = std::make_unique<TIniFile>(ProgramDir + "PLNX.INI");

    // The registration runs on every start, and its outcome text overwrites the last one.
    iniFile_->WriteString("TORMEL", "Status", RegisterControlFile(ProgramDir + "TORMEL.OCX"));

    MainProgramPath = ProgramDir + "Mappelon.exe";

    // A set INSTALLED flag skips the registry check. A missing key reads as -1.0, which is below
    // any threshold, so the component counts as needed.
    IENeeded = !iniFile_->ReadBool("INSTALLED", "IE5", false);
    if (IENeeded)
        IENeeded = ReadRegistryVersion("SOFTWARE\\Microsoft\\Internet Explorer", settings_.decimalSeparator) <
                   kBrowserVersionNeeded;
    DirectXNeeded = !iniFile_->ReadBool("INSTALLED", "DIRECTX6", false);
    if (DirectXNeeded)
        DirectXNeeded =
            ReadRegistryVersion("SOFTWARE\\Microsoft\\DirectX", settings_.decimalSeparator) < kDirectXVersionNeeded;
    // An OS entry beginning with "NT" clears only the DirectX need. Shorter or empty entries
    // simply don't match.
    if (iniFile_->ReadString("SYSTEM", "OS", "").substr(0, 2) == "NT")
        DirectXNeeded = false;
}

void TStartUpForm::FormShow()
{
    const std::string cdPath = iniFile_->ReadString("PATH", "CDPATH", "");
    if (DirectXNeeded || IENeeded) {
        auto dialog = std::make_unique<TInstallDirectX6Dlg>(this);
        const TModalResult answer = dialog->ShowModal();
        // Both flags are written from the same box, whichever button was pressed.
        iniFile_->WriteBool("INSTALLED", "IE5", dialog->InstalledBox->Checked);
        iniFile_->WriteBool("INSTALLED", "DIRECTX6", dialog->InstalledBox->Checked);
        if (answer == mrOk) {
            // Returns before StartOnClose is set, so the close that follows starts nothing.
            Application->Terminate();
            return;
        }
    }
    // The display check only warns; it never stops the start.
    if (Screen->BitsPerPixel() < 16 || Screen->Height() < 600 || Screen->Width() < 800)
        MessageDlg("Please ensure Display Properties are set to High Colour (16 bit) with a screen area of 800 by "
                   "600 or larger",
                   mtWarning, MsgDlgButtons({mbOK}));
    // Unless TYPE is FULL, the prompt repeats while CDPATH + "Mappelon.exe" is missing. Cancel or
    // Ignore leaves the loop and the start goes on.
    if (iniFile_->ReadString("OPTIONS", "TYPE", "") != "FULL") {
        while (!FileExists(cdPath + "Mappelon.exe")) {
            const TModalResult answer = MessageDlg("Please insert \"Mappelon\" CD ROM in the CD drive.", mtInformation,
                                                   MsgDlgButtons({mbOK, mbCancel, mbIgnore}));
            if (answer != mrOk)
                break;
        }
    }
    StartOnClose = true;
    // The pointer's place now is the reference, so the move reported when the form appears doesn't
    // close it.
    GetCursorPos(&lastPointer_);
}

void TStartUpForm::FormClose(TCloseAction&)
{
    // The pump below lets more input arrive; a close during it must neither start nor free again.
    if (closed_)
        return;
    closed_ = true;
    // The INI file is released at close; HasIniFile is false after this.
    iniFile_.reset();
    if (StartOnClose) {
        StartOnClose = false;
        // A SplashScreen.jpg beside the program replaces the built-in picture.
        const std::string splashPath = ProgramDir + "SplashScreen.jpg";
        if (FileExists(splashPath)) {
            try {
                // A splash picture is shown whole on the screen: nothing larger is worth decoding.
                SplashImage->LoadFromFile(splashPath, pictures::PixelBytesFor(Screen->Width(), Screen->Height()));
            } catch (const Exception&) {
                // A damaged picture keeps the built-in one; the atlas starts all the same.
            }
        }
        SplashImage->SetVisible(true);
        // Painted at once, because the pump after the start only processes messages for 3000 ms.
        InvalidateRect(Handle(), nullptr, FALSE);
        UpdateWindow(Handle());
        StartAndProcessMessages(MainProgramPath);
    }
    StartOnClose = false;
}

// Any click or key press closes the form, and the close starts the atlas.
void TStartUpForm::MovieClick() { Close(); }

void TStartUpForm::FormKeyPress(char&) { Close(); }

void TStartUpForm::FormMouseMove(int, int) { CloseOnMove(); }

void TStartUpForm::Imageclose(int, int) { CloseOnMove(); }

void TStartUpForm::CloseOnMove()
{
    // A window that appears or changes under a resting pointer reports a move to the same place.
    POINT now{};
    GetCursorPos(&now);
    // An unchanged position is no real move.
    if (now.x == lastPointer_.x && now.y == lastPointer_.y)
        return;
    lastPointer_ = now;
    Close();
}

} // namespace startup
