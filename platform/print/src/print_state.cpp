// The print layer's state object, and putting the layer back as new between tests.
#include "print_state.h"

#include "platform/gdi.h"

namespace print {

PrintState& State()
{
    // Never destroyed: a printer DC may be deleted while the process exits.
    static PrintState* state = new PrintState;
    return *state;
}

void Reset()
{
    // Deleting a printer DC abandons a job still open on it and takes it out of the map.
    std::vector<HDC> alive;
    for (const auto& [dc, device] : State().devices)
        alive.push_back(dc);
    for (HDC dc : alive)
        DeleteDC(dc);
    State() = PrintState{};
}

} // namespace print
