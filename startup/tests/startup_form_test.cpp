// The start-up program's form on the headless screen: flags, dialog, display warning, CD prompt,
// and the close that shows the splash, starts the atlas once and keeps the windows alive 3000 ms.
#include "startup/startup_form.h"

#include "startup_fixture.h"

#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/pictures.h"
#include "platform/registry.h"
#include "platform/vcl/checkbox.h"
#include "platform/vcl/stdctrls.h"
#include "platform/winerror.h"

#include <cstring>

namespace {

// Builds start-up forms on the shared fixture and adds registry and dialog helpers; each form is
// owned by `Application` and is freed by `NextRun` or at tear-down.
class StartUpForm : public StartupFixture {
protected:
    // Points the form at an "introreel" program inside the program folder and passes the decimal
    // separator that version texts are read with. `DoCreate` runs the form's creation step, so the
    // flags, paths and the TORMEL status in PLNX.INI can be checked straight after this returns
    // and before `Show`.
    startup::TStartUpForm* Create(char separator = ',')
    {
        startup::StartUpSettings settings;
        settings.programPath = programDir() + "/introreel";
        settings.decimalSeparator = separator;
        form = new startup::TStartUpForm(Application, settings);
        Application->SetMainForm(form);
        form->DoCreate();
        return form;
    }
    // Stores `version` as the REG_SZ value "Version" under `key`. The size counts the terminating
    // NUL, so "1.0" is stored as 4 bytes.
    void SetVersion(const char* key, const char* version)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &k), ERROR_SUCCESS);
        RegSetValueExA(k, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       DWORD(std::strlen(version) + 1));
        RegCloseKey(k);
    }
    // The caption of each recorded dialog, in the order the dialogs were shown.
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const auto& d : dialogs)
            kinds.push_back(d.caption);
        return kinds;
    }

    // The form made by the last `Create`; it is not deleted here because `Application` owns it.
    startup::TStartUpForm* form = nullptr;
};

// Both components are marked installed and the type is FULL, so neither the component dialog nor
// the CD prompt appears; only the display warning still can.
constexpr const char* kQuiet = "[INSTALLED]\nIE5=1\nDIRECTX6=1\n[OPTIONS]\nTYPE=FULL\n";

} // namespace

// Each case rewrites PLNX.INI and the two version keys, then checks the two "needed" flags that
// creation derives from them.
TEST_F(StartUpForm, FlagsComeFromTheIniFileTheRegistryVersionsAndTheSystemTag)
{
    struct Case {
        const char* what;
        const char* ini;
        // The browser and graphics versions go under the two keys deleted at the start of each
        // case; null leaves that key absent, which counts as needed.
        const char* browser; // registry versions, null for none
        const char* directX;
        char separator;
        bool ieNeeded, directXNeeded;
    };
    // "point locale": the version text is built with a comma ("4,723110"), so it is no number when
    // the separator is '.', and both components count as needed. IE5=2 counts as installed but
    // "yes" does not. Only the upper-case "NT4" and "NTW" tags clear the DirectX flag.
    const Case cases[] = {
        {"both installed keys set", "[INSTALLED]\nIE5=1\nDIRECTX6=1\n", "1.0", "1.0", ',', false, false},
        {"recent versions, comma locale", "", "4.72.3110.8", "4.07.00.0700", ',', false, false},
        {"recent versions, point locale", "", "4.72.3110.8", "4.07.00.0700", '.', true, true},
        {"an older browser", "", "4.71.1712.6", "6.1.2", ',', true, false},
        {"no registry keys", "", nullptr, nullptr, ',', true, true},
        {"installed is a number other than 0", "[INSTALLED]\nIE5=2\nDIRECTX6=yes\n", nullptr, nullptr, ',', false,
         true},
        {"NT4 skips DirectX", "[SYSTEM]\nOS=NT4\n", nullptr, nullptr, ',', true, false},
        {"NTW skips DirectX", "[SYSTEM]\nOS=NTW\n", nullptr, nullptr, ',', true, false},
        {"lower-case nt does not", "[SYSTEM]\nOS=nt\n", nullptr, nullptr, ',', true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting the keys first stops one case's versions from leaking into the next.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX");
        WriteProgramFile("PLNX.INI", c.ini);
        if (c.browser)
            SetVersion("SOFTWARE\\Microsoft\\Internet Explorer", c.browser);
        if (c.directX)
            SetVersion("SOFTWARE\\Microsoft\\DirectX", c.directX);
        Create(c.separator);
        EXPECT_EQ(form->IENeeded, c.ieNeeded);
        EXPECT_EQ(form->DirectXNeeded, c.directXNeeded);
        EXPECT_FALSE(form->StartOnClose);
        // `ProgramDir` always ends in a backslash, so the atlas path is that folder plus the file
        // name.
        EXPECT_EQ(form->ProgramDir.back(), '\\');
        EXPECT_EQ(form->MainProgramPath, form->ProgramDir + "Mappelon.exe");
        // No TORMEL.OCX lies in the program folder, so creation records the "no handle" status
        // under [TORMEL] Status.
        EXPECT_EQ(ReadIni("PLNX.INI", "TORMEL", "Status"), "No handle for OCX");
        // Frees this form before the next case builds another one.
        NextRun();
    }
}

// With no [INSTALLED] section and no version keys, the component dialog appears. While it is open,
// `onDialog` ticks every check box and notes the font file used by the buttons. "Quit" ends the
// application, and the ticked box marks both components installed.
TEST_F(StartUpForm, QuitWritesBothKeysFromTheCheckBoxAndStartsNothing)
{
    WriteProgramFile("PLNX.INI", "[OPTIONS]\nTYPE=FULL\n");
    PlaceRecorder(programDir() + "/Mappelon.exe");
    Create();
    ASSERT_TRUE(form->IENeeded);
    answers = {"Quit"};
    std::string buttonFontFile;
    onDialog = [&buttonFontFile](const TModalDialogInfo&) {
        for (TForm* f : Application->Forms())
            for (TComponent* c : f->Components()) {
                if (auto* box = dynamic_cast<TCheckBox*>(c))
                    box->Click();
                if (auto* button = dynamic_cast<TButton*>(c))
                    buttonFontFile =
                        gdi::FontFileFor(reinterpret_cast<HFONT>(SendMessage(button->Handle(), WM_GETFONT, 0, 0)));
            }
    };
    // `Show` runs the modal dialog synchronously, so `dialogs` and `buttonFontFile` are filled
    // when it returns.
    form->Show();
    // The dialog's own font (Arial, or the face that stands in for it), not the system's.
    EXPECT_NE(buttonFontFile.find("Liberation"), std::string::npos) << buttonFontFile;
    // A single dialog covers both components; its caption names them both.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "Installation DirectX, IE5?");
    EXPECT_EQ(dialogs[0].text, "Mappelon requires Internet Explorer 4 or above.\n"
                               "If this component is not present on your PC (very unlikely), please visit "
                               "https://www.example.com/browser/, where you may download this product. \n"
                               "Please see 'readme' file on the CD for more details.");
    ASSERT_GE(dialogs[0].defaultButton, 0);
    EXPECT_EQ(dialogs[0].buttons[size_t(dialogs[0].defaultButton)], "Continue");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(form->StartOnClose);
    EXPECT_EQ(ReadIni("PLNX.INI", "INSTALLED", "IE5"), "1");
    EXPECT_EQ(ReadIni("PLNX.INI", "INSTALLED", "DIRECTX6"), "1");
    // `Starts(0)` only waits until no child process runs, so an empty list means closing after
    // Quit started nothing.
    form->Close();
    EXPECT_TRUE(Starts(0).empty());
}

// DirectX is needed here, so the dialog appears. The close box returns -1, which the form treats
// like Continue. The box was never ticked, so both keys are written as "0"; IE5 was "1" before and
// is overwritten too.
TEST_F(StartUpForm, TheCloseBoxIsContinueAndWritesTheUncheckedBox)
{
    WriteProgramFile("PLNX.INI", "[OPTIONS]\nTYPE=FULL\n[INSTALLED]\nIE5=1\n");
    Create();
    ASSERT_TRUE(form->DirectXNeeded);
    answers = {"close box"};
    form->Show();
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(form->StartOnClose);
    EXPECT_EQ(ReadIni("PLNX.INI", "INSTALLED", "IE5"), "0");
    EXPECT_EQ(ReadIni("PLNX.INI", "INSTALLED", "DIRECTX6"), "0");
}

// kQuiet leaves the display warning as the only possible dialog. The warning appears when the
// screen has fewer than 16 bits per pixel, or is narrower than 800 or shorter than 600. For
// example, 15 bits or 799x600 warn, while 16 bits at 800x600 does not.
TEST_F(StartUpForm, TheDisplayWarningComesOnceForFewColoursOrASmallScreen)
{
    struct Case {
        int bits, width, height;
        bool warned;
    };
    const Case cases[] = {{32, 1024, 768, false}, {16, 800, 600, false}, {8, 1024, 768, true},
                          {15, 1024, 768, true},  {32, 799, 600, true},  {32, 800, 599, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // Restarting the headless screen applies this case's size; the colour depth is set on top
        // of it. After the case the depth goes back to 32 bits, so the next case starts from the
        // same screen.
        user::headless::Stop();
        user::headless::Start(c.width, c.height);
        gdi::ScreenSettings screen = gdi::Screen();
        screen.bitsPerPixel = c.bits;
        gdi::SetScreen(screen);
        dialogs.clear();
        WriteProgramFile("PLNX.INI", kQuiet);
        Create();
        form->Show();
        ASSERT_EQ(dialogs.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(dialogs[0].kind, TDialogKind::Warning);
            EXPECT_EQ(dialogs[0].text, "Please ensure Display Properties are set to High Colour (16 bit) with a screen "
                                       "area of 800 by 600 or larger");
        }
        EXPECT_TRUE(form->StartOnClose);
        NextRun();
        screen.bitsPerPixel = 32;
        gdi::SetScreen(screen);
    }
}

// Any TYPE other than exactly "FULL" asks for the CD, which is found by the atlas file under
// CDPATH. OK asks again while that file is missing, and Ignore or Cancel stops asking. In every
// case the atlas is still started on close.
TEST_F(StartUpForm, TheCdPromptRepeatsOnOkAndStopsOnIgnoreCancelOrTheCd)
{
    const std::string cd = machine.dataDir() + "/cd/";
    std::filesystem::create_directories(cd);
    struct Case {
        const char* what;
        const char* type;
        std::deque<std::string> answers;
        // `dialogs` gets each prompt before `onDialog` runs, so a value of 2 writes the file while
        // the second prompt is open. The check after that OK then finds the CD, and no third
        // prompt appears.
        int cdAtPrompt; // the CD arrives while this prompt is open (0: never)
        size_t prompts;
    };
    const Case cases[] = {
        {"FULL needs no CD", "FULL", {}, 0, 0},
        {"full in lower case asks", "full", {"Cancel"}, 0, 1},
        {"OK, OK, Ignore", "", {"OK", "OK", "Ignore"}, 0, 3},
        {"the CD found at the second OK", "", {"OK", "OK", "OK"}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the CD file from the last case, so each case starts without the CD.
        std::filesystem::remove(cd + "Mappelon.exe");
        WriteProgramFile("PLNX.INI", "[INSTALLED]\nIE5=1\nDIRECTX6=1\n[PATH]\nCDPATH=" + cd +
                                         "\n[OPTIONS]\nTYPE=" + std::string(c.type) + "\n");
        dialogs.clear();
        answers = c.answers;
        onDialog = [&](const TModalDialogInfo&) {
            if (int(dialogs.size()) == c.cdAtPrompt)
                std::ofstream(cd + "Mappelon.exe") << "cd";
        };
        Create();
        form->Show();
        EXPECT_EQ(dialogs.size(), c.prompts);
        for (const auto& d : dialogs) {
            EXPECT_EQ(d.kind, TDialogKind::Information);
            EXPECT_EQ(d.text, "Please insert \"Mappelon\" CD ROM in the CD drive.");
        }
        EXPECT_TRUE(form->StartOnClose);
        NextRun();
    }
}

// The headless clock starts 4096 ms before the 32-bit tick count wraps. The unsigned difference
// below must still give the elapsed time when the 3000 ms wait crosses the wrap.
TEST_F(StartUpForm, CloseStartsTheAtlasOnceAndPumpsFor3000MsAcrossTheTickWrap)
{
    user::headless::Stop();
    user::headless::Start(1024, 768, 0xFFFFF000ull);
    WriteProgramFile("PLNX.INI", kQuiet);
    PlaceRecorder(programDir() + "/Mappelon.exe");
    Create();
    form->Show();
    // Until the form closes, the splash image stays hidden.
    user::headless::Pump();
    EXPECT_FALSE(form->SplashImage->Visible());
    const DWORD before = GetTickCount();
    // A first move closes; a second one arrives during the wait and must start nothing more.
    user::headless::MouseMove(300, 300);
    // The second move comes 400 ms later, inside the wait. The single recorded start shows that it
    // did not start the atlas again.
    user::headless::MouseMoveAfter(500, 500, 400);
    user::headless::Pump();
    // Cast to 32 bits so a tick count that wrapped still gives a small positive difference.
    const uint32_t waited = uint32_t(GetTickCount() - before);
    EXPECT_GE(waited, 3000u);
    EXPECT_LE(waited, 3010u);
    EXPECT_TRUE(form->SplashImage->Visible());
    EXPECT_FALSE(form->HasIniFile());
    EXPECT_FALSE(form->StartOnClose);
    EXPECT_TRUE(Application->Terminated());
    // The atlas was started with no arguments: argc is 1 and argv[0] is its path.
    const std::vector<std::string> starts = Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find("argc=1|argv0="), std::string::npos) << starts[0];
    EXPECT_NE(starts[0].find("Mappelon.exe|cwd="), std::string::npos) << starts[0];
}

// The form centres a 928x614 splash on the 1024x768 screen, at (48, 77). On close, a readable
// SplashScreen.jpg takes the image's place and size, keeping that top-left corner. A picture
// larger than the screen, or one that cannot be decoded, leaves the size at 928x614.
TEST_F(StartUpForm, ASplashFileReplacesThePictureAtTheSameTopLeftAndABrokenOneIsIgnored)
{
    auto small = pictures::Dib::Create(100, 50, 24);
    ASSERT_TRUE(small);
    const std::vector<uint8_t> jpeg = pictures::EncodeJpeg(*small);
    // Twice the screen each way: a few kilobytes of grey that are not worth decoding for a splash.
    auto large = pictures::Dib::Create(2048, 1536, 8);
    ASSERT_TRUE(large);
    pictures::JpegWriteOptions grey;
    grey.grey = true;
    const std::vector<uint8_t> huge = pictures::EncodeJpeg(*large, grey);
    ASSERT_FALSE(huge.empty());
    struct Case {
        const char* what;
        std::string content;
        int width, height;
    };
    const Case cases[] = {
        {"a good picture", std::string(jpeg.begin(), jpeg.end()), 100, 50},
        {"a picture larger than the screen", std::string(huge.begin(), huge.end()), 928, 614},
        {"a truncated picture", std::string(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 3)), 928, 614},
        {"text", "not a picture", 928, 614},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the record file lets `Starts(1)` count only this case's start of the atlas.
        std::filesystem::remove(recordFile());
        WriteProgramFile("PLNX.INI", kQuiet);
        WriteProgramFile("SplashScreen.jpg", c.content);
        PlaceRecorder(programDir() + "/Mappelon.exe");
        Create();
        EXPECT_EQ(form->SplashImage->Width(), 928);
        EXPECT_EQ(form->SplashImage->Height(), 614);
        EXPECT_EQ(form->SplashImage->Left(), (1024 - 928) / 2);
        EXPECT_EQ(form->SplashImage->Top(), (768 - 614) / 2);
        form->Show();
        form->Close();
        EXPECT_EQ(form->SplashImage->Left(), (1024 - 928) / 2);
        EXPECT_EQ(form->SplashImage->Top(), (768 - 614) / 2);
        EXPECT_EQ(form->SplashImage->Width(), c.width);
        EXPECT_EQ(form->SplashImage->Height(), c.height);
        EXPECT_EQ(Starts(1).size(), 1u);
        NextRun();
    }
}

// A damaged INI file or registry store gives the defaults: both components needed and no FULL
// type. The answers "Continue" and "Ignore" pass the component dialog and the CD prompt, and the
// atlas is still started on close.
TEST_F(StartUpForm, DamagedIniFilesAndRegistryFallBackToTheDefaults)
{
    struct Case {
        const char* what;
        std::string ini;
    };
    const Case cases[] = {
        {"empty", ""},
        {"binary", std::string("\0\xff\x01[\x80]\n\0=\0", 11)},
        {"a huge line", "[INSTALLED]\nIE5=" + std::string(200000, '1') + "\n"},
        {"lines ended by CR only", "[INSTALLED]\rIE5=1\rDIRECTX6=1\r[OPTIONS]\rTYPE=FULL\r"},
    };
    // A registry store that is no store at all.
    std::filesystem::create_directories(machine.machineDir());
    // A registry file holding no valid store; `Reload` makes the registry read it before any case
    // runs.
    std::ofstream(machine.machineDir() + "/registry.txt", std::ios::binary) << std::string("\x01\x02garbage\n[[[", 13);
    registry::Reload();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProgramFile("PLNX.INI", c.ini);
        dialogs.clear();
        answers = {"Continue", "Ignore"};
        Create();
        form->Show();
        EXPECT_TRUE(form->StartOnClose);
        EXPECT_FALSE(Application->Terminated());
        EXPECT_EQ(ReadIni("PLNX.INI", "TORMEL", "Status"), "No handle for OCX");
        NextRun();
    }
}
