// Feeds any bytes to the JPEG decoder: it returns a bitmap of the picture's size or nothing.
#include "platform/pictures.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pictures;
    // The programs' own limits, smallest first: a splash on the run modes' default screen, a
    // launcher sprite. A picture one of them accepts is decoded once.
    constexpr size_t kLimits[] = {PixelBytesFor(1024, 768), kSpritePixelBytes};
    std::optional<Dib> dib;
    for (size_t each : kLimits) {
        PictureError error = PictureError::none;
        dib = DecodeJpeg(std::span<const uint8_t>(data, size), &error, each);
        if (dib || error != PictureError::tooLarge)
            break;
    }
    if (!dib)
        return 0;
    if (dib->bitCount != 24 || dib->bits.size() != dib->Stride() * size_t(dib->height))
        std::abort();
    return 0;
}
