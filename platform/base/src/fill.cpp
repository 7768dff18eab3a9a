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

// `count` values from `first` set to `value`.
template <typename Value> void FillValues(void* first, size_t count, Value value)
{
    auto* bytes = static_cast<uint8_t*>(first);
    const auto low = uint8_t(value);
    Value bytesAlike;
    std::memset(&bytesAlike, low, sizeof bytesAlike);
    if (value == bytesAlike) {
        std::memset(bytes, low, count * sizeof(Value));
        return;
    }
    if (count * sizeof(Value) < kStringStoreBytes) {
        for (size_t i = 0; i < count; ++i)
            std::memcpy(bytes + i * sizeof(Value), &value, sizeof value);
        return;
    }
    Value copies[8 / sizeof(Value)];
    std::fill_n(copies, 8 / sizeof(Value), value);
    uint64_t pattern;
    std::memcpy(&pattern, copies, 8);
    FillPattern(bytes, count * sizeof(Value), pattern);
}

} // namespace

void Fill16(void* first, size_t count, uint16_t value) { FillValues(first, count, value); }

void Fill32(void* first, size_t count, uint32_t value) { FillValues(first, count, value); }

} // namespace platform
