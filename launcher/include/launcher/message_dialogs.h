// The message-dialog service through which the interpreter and the statements talk to the user.
// The program's form classes implement it with real dialogs; tests and fuzzers use RecordingDialogs.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace launcher {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };
using TMsgDlgButtons = unsigned; // a set of TMsgDlgBtn bits
constexpr TMsgDlgButtons Buttons(std::initializer_list<TMsgDlgBtn> list)
{
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : list)
        set |= 1u << b;
    return set;
}

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

class IMessageDialogs {
public:
    virtual ~IMessageDialogs() = default;
    // A message dialog with an icon of the given type and the given buttons; returns the modal
    // result of the button chosen. Real implementations pump messages while the dialog is open.
    virtual int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // The plain message box: OK button, the application title as caption.
    virtual void ShowMessage(const std::string& text) = 0;
};

// Records every dialog and answers from a queue (or with the dialog's first usual answer).
class RecordingDialogs : public IMessageDialogs {
public:
    struct Entry {
        bool plain = false; // ShowMessage rather than MessageDlg
        TMsgDlgType type = mtCustom;
        TMsgDlgButtons buttons = 0;
        std::string text;
    };

    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    void ShowMessage(const std::string& text) override;

    std::vector<std::string> Texts() const;

    std::vector<Entry> entries;
    std::deque<int> answers;
    // Runs while a dialog is "open", standing for the events a real dialog's message loop delivers.
    std::function<void()> whileOpen;
};

} // namespace launcher
