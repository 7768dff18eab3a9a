// The run mode's state, shared by its source files: one owner, reset by End.
#pragma once

#include "platform/run_mode.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace user::runmode {

struct RunState {
    bool active = false;
    Settings settings;
    size_t nextAnswer = 0;
    std::vector<ScriptEvent> events;
    size_t nextEvent = 0;
    uint64_t startMs = 0;
    std::function<void()> closeAction;
    bool idleSeen = false;
    std::set<const void*> pendingDocuments;
    bool screenshotDone = false;
    bool inTick = false;
    int modalLoops = 0;        // ModalLoop guards alive
    bool closePending = false; // a close request waits for the modal loops to end
};

RunState& R();

// Set from the signal handler; Tick takes it.
extern std::atomic<int> g_closeSignals;

} // namespace user::runmode
