// Message boxes: the display backend shows them, or the run mode's script answers them; the owner
// is disabled while one is up.
#include "core.h"

#include "platform/run_mode.h"

#include <algorithm>

using namespace user;

namespace {

// The buttons of a message box type, in order, and the one that is the default.
std::vector<std::pair<int, const char*>> BoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// Under the run mode's dialog log or answers, a box is not shown: it is logged and answered by the
// next scripted name, or by its default button when the name is none of its buttons.
int ScriptedMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    auto buttons = BoxButtons(type);
    size_t def = std::min<size_t>(buttons.size() - 1, (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0);
    std::vector<std::string> names;
    for (const auto& b : buttons)
        names.push_back(b.second);
    size_t chosen = runmode::ChooseButton(names, def);
    runmode::LogDialog(runmode::MessageBoxKind(type), caption, text, buttons[chosen].second);
    return buttons[chosen].first;
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    State& s = S();
    if (!s.backend)
        return 0;
    if (runmode::AnswersDialogs())
        return ScriptedMessageBox(text ? text : "", caption ? caption : "Error", type);
    HWND top = H(TopLevelOf(W(owner)));
    HWND wasActive = GetActiveWindow();
    bool disabled = top && IsWindowEnabled(top);
    if (disabled)
        EnableWindow(top, FALSE);
    HWND capture = GetCapture();
    if (capture)
        ReleaseCapture();
    int answer = s.backend->MessageBox(top, text ? text : "", caption ? caption : "Error", type);
    if (disabled && W(top))
        EnableWindow(top, TRUE);
    // The box went while its owner was still disabled: the owner's window becomes active again.
    if (W(wasActive) && GetActiveWindow() != wasActive)
        SetActiveWindow(wasActive);
    return answer;
}

BOOL MessageBeep(UINT) { return TRUE; }
