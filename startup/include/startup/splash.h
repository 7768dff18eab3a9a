// The splash picture built into the start-up program.
#pragma once

#include <cstdint>
#include <span>

namespace startup {

// The 928 x 614 JPEG drawn at build time.
std::span<const uint8_t> EmbeddedSplashJpeg();

} // namespace startup
