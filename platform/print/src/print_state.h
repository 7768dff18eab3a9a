// The print layer's one state object: the printer DCs alive, the band hook, the printer the dialog
// offers and the requests it was asked, and the job counter. One place to read, and one Reset for tests.
#pragma once

#include "print_device.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace print {

struct PrintState {
    std::map<HDC, std::unique_ptr<Device>> devices;

    BandHook bandHook = nullptr;
    void* bandHookContext = nullptr;

    // What an answered dialog offers in place of the system's printers (tests).
    std::optional<OfferedPrinter> offered;
    std::vector<DialogRequest> requests;

    int nextJob = 1;
};

PrintState& State();

} // namespace print
