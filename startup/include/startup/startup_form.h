// The start-up program's main form: a black screen that registers the control file, checks the
// prerequisites, display and CD, and on any input shows the splash and starts the atlas.
#pragma once

#include "platform/vcl/forms.h"
#include "platform/vcl/image.h"
#include "platform/vcl/inifiles.h"

#include <memory>
#include <string>

namespace startup {

// What the form takes from its surroundings.
struct StartUpSettings {
    std::string programPath;     // native path of the running program
    char decimalSeparator = '.'; // the user's, for the version numbers
};

class TStartUpForm : public TForm {
public:
    TStartUpForm(TComponent* owner, StartUpSettings settings);
    ~TStartUpForm() override;

    TImage* SplashImage;
    std::string ProgramDir;
    std::string MainProgramPath;
    bool IENeeded = false;
    bool DirectXNeeded = false;
    bool StartOnClose = false;
    // Whether the INI file object still exists (it goes when the form closes).
    bool HasIniFile() const { return iniFile_ != nullptr; }

    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction& action);
    void MovieClick();
    void FormKeyPress(char& key);
    void FormMouseMove(int x, int y);
    void Imageclose(int x, int y);

private:
    // Closes for a move only when the pointer really went somewhere since the last one seen.
    void CloseOnMove();

    StartUpSettings settings_;
    std::unique_ptr<TIniFile> iniFile_;
    bool closed_ = false;
    POINT lastPointer_{-1, -1};
};

} // namespace startup
