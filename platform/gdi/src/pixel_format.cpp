/*
 * Converts between COLORREF colours and the pixel values of one bitmap layout. The constructor
 * settles the masks (defaults for 16-bit and 32-bit layouts without masks, fixed 8-8-8 for 24-bit)
 * and works out each channel's shift and width once, so FromColour and ToColour only shift and
 * mask. Colour to pixel narrows each 8-bit channel by truncation, and pixel to colour widens it
 * back by repeating its bits, through NarrowChannel and WidenChannel. Indexed layouts, 8 bits or
 * fewer, go through the palette instead, taking the nearest entry.
 */
#include "pixel_format.h"

#include <bit>
#include <climits>

namespace gdi {

// Keeps the top bits of the 8-bit value: 0xFF in 5 bits is 0x1F; widths above 8 shift the value
// left instead.
uint32_t NarrowChannel(uint32_t value8, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return value8 << (bits - 8);
    return value8 >> (8 - bits);
}

// Repeats the bits from the top down until 8 are filled. Example, 5 bits 11011: pos 3 gives
// 11011000, pos -2 adds 110, so 11011110 (0xDE). Widths of 8 or more keep their top 8 bits.
uint32_t WidenChannel(uint32_t value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return (value >> (bits - 8)) & 0xFF;
    uint32_t out = 0;
    int pos = 8;
    while (pos > 0) {
        pos -= bits;
        out |= pos >= 0 ? (value << pos) : (value >> -pos);
    }
    return out & 0xFF;
}

PixelFormat::PixelFormat(int bitsPerPixel, DWORD redMask, DWORD greenMask, DWORD blueMask, std::vector<RGBQUAD> palette)
    : bpp_(bitsPerPixel), palette_(std::move(palette))
{
    // Indexed: the masks stay zero, the value mask covers the low bpp bits (0x0F for 4), and extra
    // palette entries are dropped.
    if (bpp_ <= 8) {
        valueMask_ = (1u << bpp_) - 1;
        if (palette_.size() > (size_t(1) << bpp_))
            palette_.resize(size_t(1) << bpp_);
        return;
    }
    if (bpp_ == 16 && (redMask | greenMask | blueMask) == 0) {
        redMask = 0x7C00;
        greenMask = 0x03E0;
        blueMask = 0x001F;
    }
    // 24-bit ignores the masks given; 32-bit takes 8-8-8 only when none were given.
    if (bpp_ == 24 || (bpp_ == 32 && (redMask | greenMask | blueMask) == 0)) {
        redMask = 0xFF0000;
        greenMask = 0x00FF00;
        blueMask = 0x0000FF;
    }
    masks_[0] = redMask;
    masks_[1] = greenMask;
    masks_[2] = blueMask;
    for (int i = 0; i < 3; ++i) {
        DWORD m = masks_[i];
        channels_[i].shift = m ? std::countr_zero(m) : 0;
        // Counts only the run of ones starting at the shift, so mask 0x0F0F gives 4 bits.
        channels_[i].bits = m ? std::countr_one(m >> channels_[i].shift) : 0;
    }
    valueMask_ = redMask | greenMask | blueMask;
}

uint32_t PixelFormat::FromColour(COLORREF colour) const
{
    uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    if (bpp_ <= 8) {
        // No palette means every colour maps to index 0.
        if (palette_.empty())
            return 0;
        int best = 0;
        long bestDistance = LONG_MAX;
        // Stops at the first exact match; otherwise the strict comparison keeps the first of equal
        // distances.
        for (size_t i = 0; i < palette_.size(); ++i) {
            const RGBQUAD& q = palette_[i];
            long dr = long(q.rgbRed) - long(r), dg = long(q.rgbGreen) - long(g), db = long(q.rgbBlue) - long(b);
            long d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = int(i);
                if (d == 0)
                    break;
            }
        }
        return uint32_t(best);
    }
    uint32_t v8[3] = {r, g, b};
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out |= (NarrowChannel(v8[i], channels_[i].bits) << channels_[i].shift) & masks_[i];
    return out;
}

COLORREF PixelFormat::ToColour(uint32_t pixel) const
{
    if (bpp_ <= 8) {
        // An index past the palette reads as black.
        if (pixel >= palette_.size())
            return 0;
        const RGBQUAD& q = palette_[pixel];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    uint32_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = WidenChannel((pixel & masks_[i]) >> channels_[i].shift, channels_[i].bits);
    return RGB(BYTE(c[0]), BYTE(c[1]), BYTE(c[2]));
}

} // namespace gdi
