// Raster operations computed from their codes. A ternary code's bits 16..23 are its truth table:
// bit (P * 4 + S * 2 + D) of it is the result for pattern bit P, source bit S and destination bit
// D. A binary mix mode m (R2_BLACK = 1 .. R2_WHITE = 16) has the truth table m - 1 over (P * 2 + D).
// Both apply bit by bit to pixel values of the destination's layout.
#pragma once

#include "platform/wingdi.h"

#include <cstdint>

namespace gdi {

inline uint32_t Rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case 0x00:
        return 0;
    case 0xFF:
        return ~0u;
    case 0xCC:
        return s;
    case 0xF0:
        return p;
    case 0xAA:
        return d;
    case 0x33:
        return ~s;
    case 0x55:
        return ~d;
    case 0x66:
        return s ^ d;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x5A:
        return p ^ d;
    case 0xE2:
        return (s & p) | (~s & d);
    default:
        break;
    }
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1)
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return result;
}

inline uint32_t Rop2(int mode, uint32_t p, uint32_t d)
{
    int table = (mode - 1) & 15;
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
        if ((table >> i) & 1)
            result |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    return result;
}

inline BYTE RopCode(DWORD rop) { return BYTE(rop >> 16); }
// Whether the result depends on the source (on the pattern).
inline bool RopUsesSource(DWORD rop)
{
    BYTE c = RopCode(rop);
    return ((c >> 2) ^ c) & 0x33;
}
inline bool RopUsesPattern(DWORD rop)
{
    BYTE c = RopCode(rop);
    return ((c >> 4) ^ c) & 0x0F;
}

} // namespace gdi
