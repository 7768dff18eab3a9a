// The application's one-slot deferred command: work that pages, links and bookmarks ask for and that
// must not run inside the browser's own callbacks, run at the next idle pass.
#pragma once

#include "pgformat/pg_format.h"

#include <string>
#include <vector>

enum PendingKind : int {
    PendingNone = 0,
    PendingLoadGlobe = 1,
    PendingPaneNavigate = 2,
    PendingNavigateWindow = 4,
};

struct PendingCommand {
    int kind = PendingNone;
    std::string windowName;
    int pane = 0;
    std::string text;
};

// What the idle pass runs a request on (the main frame).
class PendingCommandTarget {
public:
    virtual ~PendingCommandTarget() = default;
    virtual void LoadGlobeInPane(int pane, const std::vector<PGParam>& params) = 0;
    virtual void NavigatePane(short pane, const std::string& url) = 0;
    virtual void NavigateNamedWindow(const std::string& name, const std::string& url) = 0;
};

// Takes the request out of the slot (kind back to PendingNone, its text and window name emptied)
// and then runs it on the target (null when there is no main window), so a request written while it
// runs waits in the slot for the next pass. A globe request whose text does not parse is dropped.
// True when a request was taken.
bool RunPendingCommand(PendingCommand& slot, PendingCommandTarget* target);
