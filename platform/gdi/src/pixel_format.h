// How colours become pixel values of one bitmap layout and back. Every depth conversion in the
// layer goes through here, so RGB565 truncation and expansion are defined once.
#pragma once

#include "platform/wingdi.h"

#include <cstdint>
#include <vector>

namespace gdi {

class PixelFormat {
public:
    PixelFormat() = default;
    // 1, 4, 8: palette indices; 16: masks (0 = 5-5-5); 24, 32: 8-8-8 (masks ignored for 24).
    PixelFormat(int bitsPerPixel, DWORD redMask, DWORD greenMask, DWORD blueMask, std::vector<RGBQUAD> palette);

    int BitsPerPixel() const { return bpp_; }
    bool Indexed() const { return bpp_ <= 8; }
    const std::vector<RGBQUAD>& Palette() const { return palette_; }
    DWORD RedMask() const { return masks_[0]; }
    DWORD GreenMask() const { return masks_[1]; }
    DWORD BlueMask() const { return masks_[2]; }
    // The bits a pixel value may use; raster operations are masked with it.
    uint32_t ValueMask() const { return valueMask_; }

    // Colour to pixel: each channel truncated to its bit count; indexed formats take the exact
    // palette entry, else the nearest one (squared distance, first of equals).
    uint32_t FromColour(COLORREF colour) const;
    // Pixel to colour: each channel widened by repeating its bits (5 bits abcde -> abcdeabc).
    COLORREF ToColour(uint32_t pixel) const;

private:
    struct Channel {
        int shift = 0;
        int bits = 0;
    };
    int bpp_ = 0;
    DWORD masks_[3] = {0, 0, 0};
    Channel channels_[3];
    std::vector<RGBQUAD> palette_;
    uint32_t valueMask_ = 0;
};

// One channel value (8 bits) narrowed to `bits` by truncation, and widened back by repetition.
uint32_t NarrowChannel(uint32_t value8, int bits);
uint32_t WidenChannel(uint32_t value, int bits);

// Raw pixel access within one row of memory; x is not checked.
inline uint32_t ReadRaw(const BYTE* row, int x, int bpp)
{
    switch (bpp) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8:
        return row[x];
    case 16:
        return uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
    case 24:
        return uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16);
    default: {
        const BYTE* p = row + 4 * x;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    }
}

inline void WriteRaw(BYTE* row, int x, int bpp, uint32_t v)
{
    switch (bpp) {
    case 1: {
        BYTE bit = BYTE(0x80 >> (x & 7));
        row[x >> 3] = BYTE((v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = BYTE((row[x >> 1] & 0xF0) | (v & 0x0F));
        else
            row[x >> 1] = BYTE((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
        break;
    case 8:
        row[x] = BYTE(v);
        break;
    case 16:
        row[2 * x] = BYTE(v);
        row[2 * x + 1] = BYTE(v >> 8);
        break;
    case 24:
        row[3 * x] = BYTE(v);
        row[3 * x + 1] = BYTE(v >> 8);
        row[3 * x + 2] = BYTE(v >> 16);
        break;
    default: {
        BYTE* p = row + 4 * x;
        p[0] = BYTE(v);
        p[1] = BYTE(v >> 8);
        p[2] = BYTE(v >> 16);
        p[3] = BYTE(v >> 24);
        break;
    }
    }
}

} // namespace gdi
