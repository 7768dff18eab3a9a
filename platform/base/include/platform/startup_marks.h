// Start-up marks for measuring where a program's start-up goes: with ATLAS_STARTUP_MARKS naming a
// file, the first time each named stage is reached is appended to it as "STAGE MS", MS the
// monotonic clock in milliseconds (the clock a launcher reads before exec). Without the variable
// nothing is written.
#pragma once

namespace platform {

void MarkStartupStage(const char* stage);

} // namespace platform
