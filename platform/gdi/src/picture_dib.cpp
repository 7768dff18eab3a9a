// The in-memory bitmap shared by the picture readers and writers.
#include "platform/pictures.h"

#include "pixel_format.h"

#include <bit>
#include <climits>

namespace pictures {

namespace {

// shift is the position of the mask's lowest set bit and bits the number of set bits; for mask
// 0x03E0 that is shift 5, bits 5.
struct Channel {
    int shift = 0;
    int bits = 0;
};

// A zero mask gives {0, 0}, which the narrowing and widening calls turn into 0; without the early
// return countr_zero would give 32.
Channel ChannelOf(DWORD mask)
{
    if (mask == 0)
        return {};
    return {std::countr_zero(mask), std::popcount(mask)};
}

// The 8-bit value is narrowed to the channel width and moved into place, and the final mask drops
// any bit outside the channel. Example: 0xFF with mask 0x7C00 narrows to 0x1F and shifts by 10 to
// 0x7C00.
uint32_t PackChannel(BYTE value, DWORD mask)
{
    Channel c = ChannelOf(mask);
    return (gdi::NarrowChannel(value, c.bits) << c.shift) & mask;
}

// Example: raw 0x7C00 with mask 0x7C00 gives 0x1F in 5 bits, widened by bit repetition to 0xFF.
BYTE Widen(uint32_t value, DWORD mask)
{
    Channel c = ChannelOf(mask);
    return BYTE(gdi::WidenChannel((value & mask) >> c.shift, c.bits));
}

// A depth the pixel calls know and enough bits for the geometry.
bool Sound(const Dib& dib)
{
    // Checked before every raw read or write, so a bitmap whose fields were changed by hand cannot
    // reach past its bits.
    const int b = dib.bitCount;
    return (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32) &&
           dib.bits.size() >= dib.Stride() * size_t(dib.height);
}

} // namespace

// Returns nullopt for a non-positive size, an unknown depth, or pixel bytes beyond maxPixelBytes.
std::optional<Dib> Dib::Create(int32_t width, int32_t height, int bitCount, bool topDown, size_t maxPixelBytes)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return std::nullopt;
    size_t stride = StrideFor(width, bitCount);
    // Dividing instead of multiplying stride by height keeps the check from overflowing; with
    // maxPixelBytes 1000 and height 10, the stride may be at most 100.
    if (stride > maxPixelBytes / size_t(height))
        return std::nullopt;
    Dib dib;
    dib.width = width;
    dib.height = height;
    dib.topDown = topDown;
    dib.bitCount = uint16_t(bitCount);
    // Indexed depths get a grey ramp of 2^bitCount entries: for 4 bits entry i is i*255/15, so 0,
    // 17, 34 up to 255; for 1 bit, black and white.
    if (bitCount <= 8) {
        int n = 1 << bitCount;
        dib.colors.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            BYTE v = BYTE(i * 255 / (n - 1));
            dib.colors[size_t(i)] = RGBQUAD{v, v, v, 0};
        }
    } else if (bitCount == 16) {
        // 16-bit gets 5-5-5 and 32-bit 8-8-8 masks; 24-bit has none, since Pixel and SetPixel
        // handle it by fixed byte order.
        dib.redMask = 0x7C00;
        dib.greenMask = 0x03E0;
        dib.blueMask = 0x001F;
    } else if (bitCount == 32) {
        dib.redMask = 0xFF0000;
        dib.greenMask = 0x00FF00;
        dib.blueMask = 0x0000FF;
    }
    // Zero-filled, so every pixel starts as palette index 0 or as all channels zero.
    dib.bits.assign(stride * size_t(height), 0);
    return dib;
}

// Out of range or unsound gives 0, which a caller cannot tell from a real pixel value of 0.
uint32_t Dib::RawPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height || !Sound(*this))
        return 0;
    return gdi::ReadRaw(Row(y), x, bitCount);
}

void Dib::SetRawPixel(int32_t x, int32_t y, uint32_t value)
{
    if (x < 0 || y < 0 || x >= width || y >= height || !Sound(*this))
        return;
    gdi::WriteRaw(Row(y), x, bitCount, value);
}

COLORREF Dib::Pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    uint32_t v = RawPixel(x, y);
    switch (bitCount) {
    case 1:
    case 4:
    case 8: {
        // The palette may be shorter than the depth allows; an index past its end reads as black.
        if (v >= colors.size())
            return 0;
        const RGBQUAD& e = colors[v];
        return RGB(e.rgbRed, e.rgbGreen, e.rgbBlue);
    }
    case 24:
        // 24-bit values hold blue in the low byte and red in the high one, as ReadRaw assembles
        // them.
        return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    default: {
        // 16-bit and 32-bit pixels go through the masks.
        return RGB(Widen(v, redMask), Widen(v, greenMask), Widen(v, blueMask));
    }
    }
}

// Out-of-range coordinates are dropped by SetRawPixel. Indexed depths take the palette entry at
// the least squared RGB distance; the strict comparison keeps the first of equals, and an empty
// palette writes index 0.
void Dib::SetPixel(int32_t x, int32_t y, COLORREF color)
{
    BYTE r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    switch (bitCount) {
    case 1:
    case 4:
    case 8: {
        uint32_t best = 0;
        long bestDistance = LONG_MAX;
        for (size_t i = 0; i < colors.size(); ++i) {
            long dr = long(colors[i].rgbRed) - r, dg = long(colors[i].rgbGreen) - g, db = long(colors[i].rgbBlue) - b;
            long d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = uint32_t(i);
            }
        }
        SetRawPixel(x, y, best);
        break;
    }
    case 24:
        SetRawPixel(x, y, uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16);
        break;
    default:
        // With the default 32-bit masks the top byte stays 0.
        SetRawPixel(x, y, PackChannel(r, redMask) | PackChannel(g, greenMask) | PackChannel(b, blueMask));
        break;
    }
}

} // namespace pictures
