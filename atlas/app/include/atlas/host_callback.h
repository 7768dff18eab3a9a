// Whether the program is inside a callback of an HTML host (a page's script call, a navigation
// hook). Closing the main frame waits until the outermost callback has returned, so no view is
// freed under its own callback.
#pragma once

#include "platform/depth_guard.h"

// Held by the HTML views for the duration of each host callback.
class HostCallbackScope {
public:
    HostCallbackScope();
    ~HostCallbackScope();
    HostCallbackScope(const HostCallbackScope&) = delete;
    HostCallbackScope& operator=(const HostCallbackScope&) = delete;

private:
    platform::DepthGuard depth_;
};

// The number of host callbacks running (nested ones counted).
int HostCallbackDepth();
