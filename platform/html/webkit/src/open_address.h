// Opening web addresses in the desktop browser (kept apart: the shell's header and the window
// manager's both name the show commands).
#pragma once

#include <string>

namespace html::webkit {

// Hands an http or https address to the desktop; anything else is dropped. Returns whether it went.
bool OpenWebAddress(const std::string& address);

} // namespace html::webkit
