// Filling memory with a repeated 16- or 32-bit pixel value at the speed memset fills it with a
// byte: the clears of frame surfaces and the fills of bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Sets `count` 16-bit values from `first` (2-byte aligned or not) to `value`, in the machine's
// byte order. A plain loop of stores fetches each cache line before writing it, which costs most
// where another core wrote the line last (a surface the engine's threads drew); a large fill is
// made with the processor's string store instead, which writes whole lines without fetching them,
// as memset does.
void Fill16(void* first, size_t count, uint16_t value);
// The same for 32-bit values.
void Fill32(void* first, size_t count, uint32_t value);

} // namespace platform
