// The print layer's one state object: the printer DCs alive, the band hook, the dialog's script and
// the requests it was asked, and the job counter. One place to read, and one Reset for tests.
#pragma once

#include "print_device.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace print {

struct PrintState {
    std::map<HDC, std::unique_ptr<Device>> devices;

    BandHook bandHook = nullptr;
    void* bandHookContext = nullptr;

    // While `scriptSet` the dialog is never shown: each request takes the next answer.
    bool scriptSet = false;
    std::deque<ScriptedAnswer> scriptedAnswers;
    std::vector<DialogRequest> requests;

    int nextJob = 1;
};

PrintState& State();

} // namespace print
