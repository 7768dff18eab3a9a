// Feeds any bytes to the JPEG decoder: it returns a bitmap of the picture's size or nothing.
#include "platform/pictures.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pictures;
    constexpr size_t kLimit = size_t(1) << 24; // keeps each input quick
    std::optional<Dib> dib = DecodeJpeg(std::span<const uint8_t>(data, size), nullptr, kLimit);
    if (!dib)
        return 0;
    if (dib->bitCount != 24 || dib->bits.size() != dib->Stride() * size_t(dib->height))
        std::abort();
    return 0;
}
