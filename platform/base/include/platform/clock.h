// The platform clock: a monotonic millisecond clock, or a fake one that tests set and advance.
#pragma once

#include "platform/windef.h"

#include <cstdint>

// Milliseconds since the clock started, 32-bit: wraps to 0 about every 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Waits; on the fake clock it advances the clock instead.
void Sleep(DWORD milliseconds);

namespace platform_clock {
// Switch to a fake clock that stands still at `startMs` until advanced (or back to the real one).
void UseFake(uint64_t startMs = 0);
void UseReal();
bool IsFake();
void Advance(uint64_t milliseconds);
void Set(uint64_t milliseconds);
uint64_t NowMs();
} // namespace platform_clock
