// The launcher's invisible main form: it owns the interpreter, finds the script, runs its start
// procedures and closes the program when the script asks.
#pragma once

#include "launcher/interpreter.h"
#include "launcher/message_dialogs.h"

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <memory>
#include <string>

namespace launcher {

// The interpreter's dialogs as the form layer's message dialogs.
class FormDialogs : public IMessageDialogs {
public:
    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    void ShowMessage(const std::string& text) override;
};

// Makes the stopwatches' samplers timers of the message loop.
void InstallFormTimerFactory();

// The Windows form of a native program path: through the drive map, and when no drive holds the
// program's folder, that folder becomes the first free drive from D: for this process.
std::string WindowsProgramPath(const std::string& nativePath);

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner);
    ~TMainForm() override;

    TTimer* StartTimer = nullptr;
    TInterpreter* Interpreter() const { return interpreter_.get(); }

    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void FormDestroy();
    void StartTimerTimer();
    void InterpreterClose(TInterpreter& sender);

    // The script the start sequence takes: the first argument (relative ones in the program's
    // folder), else "launcher.qpl", else the first ".qpl" file of the folder in byte order of the
    // names; empty when there is none.
    static std::string FindScript(const std::string& folder, const std::string& argument, bool hasArgument);

private:
    FormDialogs dialogs_;
    std::unique_ptr<TInterpreter> interpreter_;
};

} // namespace launcher
