// Running the deferred command of the idle pass.
#include "atlas/pending_command.h"

#include "platform/startup_marks.h"

// Consumes the slot's command and runs it at most once. It returns false only when the slot held
// nothing. A command that is dropped because the target is null or the globe text does not read
// still counts as run.
bool RunPendingCommand(PendingCommand& slot, PendingCommandTarget* target)
{
    if (slot.kind == PendingNone)
        return false;
    // The slot is copied and cleared before dispatch, so a target call that stores a new command
    // in the same slot keeps it instead of having it wiped afterwards.
    PendingCommand request = slot;
    slot.kind = PendingNone;
    slot.text.clear();
    if (request.kind == PendingNavigateWindow)
        slot.windowName.clear();

    switch (request.kind) {
    case PendingLoadGlobe: {
        platform::MarkStartupStage("globe-request");
        std::vector<PGParam> params;
        // The globe loads only when the text reads with status 0.
        if (ReadPGParamText(params, request.text) == 0 && target)
            target->LoadGlobeInPane(request.pane, params);
        break;
    }
    case PendingPaneNavigate:
        if (target)
            target->NavigatePane(short(request.pane), request.text);
        break;
    case PendingNavigateWindow:
        if (target)
            target->NavigateNamedWindow(request.windowName, request.text);
        break;
    default:
        break;
    }
    return true;
}
