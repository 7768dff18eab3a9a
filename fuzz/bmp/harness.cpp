// Feeds any bytes to the BMP reader. Whatever it accepts must be a sound bitmap: the writer stores
// it and the reader reads the same pixels back.
#include "platform/pictures.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pictures;
    // The programs' own limits, smallest first: a user-label icon, a legend on the run modes'
    // default screen, a launcher sprite. A picture one of them accepts is read once.
    constexpr size_t kLimits[] = {kIconPixelBytes, PixelBytesFor(1024, 768), kSpritePixelBytes};
    std::optional<Dib> dib;
    size_t limit = 0;
    for (size_t each : kLimits) {
        PictureError error = PictureError::none;
        dib = ReadBmp(std::span<const uint8_t>(data, size), &error, each);
        limit = each;
        if (dib || error != PictureError::tooLarge)
            break;
    }
    if (!dib)
        return 0;
    if (dib->bits.size() != dib->Stride() * size_t(dib->height))
        std::abort();
    if (dib->bitCount <= 8 && dib->colors.size() != (size_t(1) << dib->bitCount))
        std::abort();
    std::vector<uint8_t> again = WriteBmp(*dib);
    if (again.empty())
        std::abort();
    std::optional<Dib> back = ReadBmp(again, nullptr, limit);
    if (!back || back->bits != dib->bits || back->bitCount != dib->bitCount || back->topDown != dib->topDown)
        std::abort();
    return 0;
}
