// What the two backends share inside the layer: the print-dialog hook, the recording factory and
// the window.external bridge.
#pragma once

#include "platform/html_host.h"

#include <string>
#include <vector>

namespace html {

// Asks the print-dialog hook; *hooked says whether one is installed. True when printing goes on.
bool RunPrintDialogHook(HWND owner, PrintTarget* target, bool* hooked);

HtmlHostPtr MakeRecordingHost(HWND parent, const RECT& rect, int id, HtmlHostEvents* events);

// The members the external object lists (empty when it lists none).
std::vector<std::string> ExternalMemberNames(IDispatch* external);
// Calls a listed member as a script does (a method call, arguments in natural order). On failure
// *error says why in words a script's exception can carry.
HRESULT CallExternalMember(IDispatch* external, const std::string& name, std::vector<com::Variant> args,
                           com::Variant* result, std::string* error);

} // namespace html
