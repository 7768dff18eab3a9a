// Message dialogs and the way modal dialogs are answered when no user is there.
#pragma once

#include "platform/vcl/forms.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll };
using TMsgDlgButtons = unsigned; // a set of TMsgDlgBtn bits
constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> list)
{
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : list)
        set |= 1u << b;
    return set;
}

// A message dialog: caption "Warning", "Error", "Information" or "Confirm" (the application title
// for mtCustom), the type's icon, the buttons in their usual order. The default button is OK, else
// Yes, else Retry, else the first; Escape and the close box answer Cancel, else No, else OK.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
// The plain message box: OK button, the application title as caption.
void ShowMessage(const std::string& text);
// The dialog MessageDlg shows, not yet shown (the caller frees it).
TForm* CreateMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);

// What a modal dialog offers, for answering it without showing it.
struct TModalDialogInfo {
    TDialogKind kind = TDialogKind::Dialog;
    std::string caption;
    std::string text;                 // the label texts joined by "\n"
    std::vector<std::string> buttons; // button captions in creation order
    int defaultButton = -1;           // the default button, else the focused one; -1: none
    int cancelButton = -1;            // what Escape and the close box press; -1: none
    int repeatCount = 1;              // how many identical dialogs came in a row, this one included
};

// Answers a modal dialog without showing it: the index of the button pressed, or -1 for the close
// box. Runs with the other forms already disabled, so it may handle messages to stand for the time
// the dialog is open.
using TModalAnswerer = std::function<int(const TModalDialogInfo&)>;
// Null shows dialogs to the user again.
void SetModalAnswerer(TModalAnswerer answerer);
bool AnswersModalDialogs();
// Counts the dialog among the identical ones in a row and asks the answerer.
int AnswerModalDialog(TModalDialogInfo info);

// From this many identical dialogs in a row on, an unattended answer is the cancel button, so that
// a script that asks again whenever it gets the default answer cannot ask for ever.
constexpr int kRepeatedDialogLimit = 20;
// The unattended choice: the cancel button from the limit on, else the scripted answer when it
// names a button (case-insensitive, '&' ignored), else the default button, else the cancel button,
// else the first.
int ChooseAnswer(const TModalDialogInfo& info, const std::optional<std::string>& scripted);
// A button caption as answers name it: without '&' ("&&" is one '&'), trimmed.
std::string ButtonName(const std::string& caption);
