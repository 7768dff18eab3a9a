/*
 * Records each dialog request instead of showing it, then calls the optional whileOpen hook.
 * Message boxes take their answer from the front of a queue; with the queue empty they answer OK,
 * Retry or Yes, the first of these the buttons offer, or Cancel otherwise.
 */
#include "launcher/message_dialogs.h"

namespace launcher {

int RecordingDialogs::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    entries.push_back({false, type, buttons, text});
    if (whileOpen)
        whileOpen();
    if (!answers.empty()) {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Example: Yes and No buttons with no queued answer return mrYes.
    if (buttons & (1u << mbOK))
        return mrOk;
    if (buttons & (1u << mbRetry))
        return mrRetry;
    if (buttons & (1u << mbYes))
        return mrYes;
    return mrCancel;
}

void RecordingDialogs::ShowMessage(const std::string& text)
{
    entries.push_back({true, mtCustom, Buttons({mbOK}), text});
    if (whileOpen)
        whileOpen();
}

std::vector<std::string> RecordingDialogs::Texts() const
{
    std::vector<std::string> texts;
    for (const Entry& e : entries)
        texts.push_back(e.text);
    return texts;
}

} // namespace launcher
