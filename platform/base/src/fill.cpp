// Pixel-value fills: memset where every byte is the same, a string store of 64-bit words for a
// large fill on x86-64, a plain loop otherwise.
#include "platform/fill.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// From this many bytes the string store's start-up cost is paid back.
constexpr size_t kStringStoreBytes = 256;

// The thread checker does not see stores made in assembly, and the fills of a frame's bands run
// on several threads at once: its builds take the loop, whose stores it checks. (The address
// checker's builds keep the string store, so that the tests run it; they check its bounds.)
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SANITIZE_THREAD__)
#define PLATFORM_FILL_STRING_STORE 1
#endif

// Fills `bytes` bytes from `first` with the 8-byte `pattern` repeated from its first byte.
void FillPattern(uint8_t* first, size_t bytes, uint64_t pattern)
{
    size_t words = bytes / 8;
#ifdef PLATFORM_FILL_STRING_STORE
    uint8_t* at = first;
    asm volatile("rep stosq" : "+D"(at), "+c"(words) : "a"(pattern) : "memory");
#else
    for (size_t i = 0; i < words; ++i)
        std::memcpy(first + i * 8, &pattern, 8);
#endif
    const size_t done = bytes / 8 * 8;
    std::memcpy(first + done, &pattern, bytes - done);
}

} // namespace

void Fill16(void* first, size_t count, uint16_t value)
{
    auto* bytes = static_cast<uint8_t*>(first);
    if ((value & 0xFF) == (value >> 8)) {
        std::memset(bytes, value & 0xFF, count * 2);
        return;
    }
    if (count * 2 < kStringStoreBytes) {
        for (size_t i = 0; i < count; ++i)
            std::memcpy(bytes + i * 2, &value, 2);
        return;
    }
    uint64_t pattern;
    const uint16_t four[4] = {value, value, value, value};
    std::memcpy(&pattern, four, 8);
    FillPattern(bytes, count * 2, pattern);
}

void Fill32(void* first, size_t count, uint32_t value)
{
    auto* bytes = static_cast<uint8_t*>(first);
    if ((value & 0xFF) * 0x01010101u == value) {
        std::memset(bytes, int(value & 0xFF), count * 4);
        return;
    }
    if (count * 4 < kStringStoreBytes) {
        for (size_t i = 0; i < count; ++i)
            std::memcpy(bytes + i * 4, &value, 4);
        return;
    }
    uint64_t pattern;
    const uint32_t two[2] = {value, value};
    std::memcpy(&pattern, two, 8);
    FillPattern(bytes, count * 4, pattern);
}

} // namespace platform
