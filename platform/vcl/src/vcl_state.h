// The form classes' one owner of process-wide state besides the Parts' own `Application` and
// `Screen`: how modal dialogs are answered, the repeat count of the message last shown, and the
// timers running. `ResetApplication` is the layer's reset between tests and puts it back as new.
#pragma once

#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"

#include <map>
#include <string>

struct VclState {
    TModalAnswerer answerer; // set by SetModalAnswerer; empty: the run mode, else the user

    // The message dialog shown last and how many times in a row (a repeat is logged once).
    struct RepeatedDialog {
        TDialogKind kind = TDialogKind::Dialog;
        std::string caption, text;
        int count = 0;
    } repeats;

    std::map<UINT_PTR, TTimer*> timers; // by their window-manager timer id
};

VclState& TheVclState();
