// The globe view layer's process-wide state: the program's installed host and the plain host that
// answers without one, the preferences record and the print progress dialog. The atlas
// application object is one (through the program's AtlasContext) and owns it for the run; without
// an atlas application (tools, this layer's tests, the fuzz harnesses and benchmarks) the layer
// keeps a standalone one.
#pragma once

#include "globeview/globe_preferences.h"
#include "globeview/globe_view_host.h"
#include "globeview/print_cancel_dlg.h"

class GlobeViewContext {
public:
    GlobeViewContext() = default;
    virtual ~GlobeViewContext() = default;
    GlobeViewContext(const GlobeViewContext&) = delete;
    GlobeViewContext& operator=(const GlobeViewContext&) = delete;

    GlobeViewHost* installedHost = nullptr; // SetGlobeViewHost; null: plainHost answers
    GlobeViewHost plainHost;
    // Where the plain host puts the user's files (tools and tests that run the globe view without
    // the program); the program's host answers from its own data paths instead.
    std::string plainHostSaveFolder;
    GlobePreferences preferences; // `GlobePreferences::Instance()`
    PrintCancelDlg printCancelDlg; // `PrintCancelDlgInstance()`; its window exists only while a page prints

    // Puts everything back as a new context has it (tests, between cases): the progress dialog's
    // window, if one is left, is destroyed.
    void Reset();
};

// The running atlas application's context when the application object is one, else the layer's
// standalone context.
GlobeViewContext& TheGlobeViewContext();
