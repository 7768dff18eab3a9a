// The autorun program's main form: starts the installed product, else the setup program of the CD.
#pragma once

#include "platform/vcl/forms.h"
#include "platform/vcl/inifiles.h"

#include <memory>
#include <string>

namespace autorun {

class TStartUpForm : public TForm {
public:
    // programPath: native path of the running program.
    TStartUpForm(TComponent* owner, std::string programPath);
    ~TStartUpForm() override;

    std::string ProgramDir;
    std::string SetupRun;
    std::string InstalledProgram;
    std::string InstalledDir;
    bool HasIniFile() const { return iniFile_ != nullptr; }

    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction& action);

private:
    std::string programPath_;
    std::unique_ptr<TIniFile> iniFile_;
    bool closed_ = false;
};

} // namespace autorun
