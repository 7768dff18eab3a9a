// Pixel access to a locked surface of 15, 16, 24 or 32 bits per pixel.
#pragma once

#include <cstring>

#include "vornik/vornik.h"

namespace vornik {

// Gives 0 for any depth other than 15, 16, 24 or 32, and UsableCanvas turns such canvases away;
// 15-bit pixels take two bytes, the same as 16-bit ones.
inline int BytesPerPixel(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

inline bool UsableCanvas(const LabelCanvas& c)
{
    return c.topRow && c.width > 0 && c.height > 0 && BytesPerPixel(c.bitsPerPixel) != 0;
}

// Nothing here checks bounds, so callers clip x and y to the canvas first. With a negative pitch
// the rows run upward in memory from topRow.
inline uint8_t* PixelAddress(const LabelCanvas& c, int x, int y)
{
    return c.topRow + ptrdiff_t(y) * c.pitch + ptrdiff_t(x) * BytesPerPixel(c.bitsPerPixel);
}

inline uint32_t ReadRaw(const LabelCanvas& c, int x, int y)
{
    uint32_t v = 0;
    // Only BytesPerPixel bytes are copied into v, and the bytes not copied stay zero.
    std::memcpy(&v, PixelAddress(c, x, y), size_t(BytesPerPixel(c.bitsPerPixel)));
    return v;
}

inline void WriteRaw(const LabelCanvas& c, int x, int y, uint32_t v)
{
    std::memcpy(PixelAddress(c, x, y), &v, size_t(BytesPerPixel(c.bitsPerPixel)));
}

// Example: RGB(255,128,0) at 16 bits packs to (31<<11)|(32<<5)|0 = 0xFC00. At 24 and 32 bits the
// result is 0x00RRGGBB, which is the reverse of COLORREF's byte order.
inline uint32_t Pack(int bitsPerPixel, COLORREF colour)
{
    const uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    if (bitsPerPixel == 15)
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    if (bitsPerPixel == 16)
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return (r << 16) | (g << 8) | b;
}

// Every colour bit of a pixel: XOR with it inverts the pixel.
inline uint32_t ColourBits(int bitsPerPixel)
{
    return bitsPerPixel == 15 ? 0x7FFFu : bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFu;
}

} // namespace vornik
