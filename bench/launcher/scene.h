// The benchmark scene, shared by ours and the peer: a 640 x 480 view, 50 sprites of 64 x 64 with a
// disc mask, 8 frames each, spread over the view, every sprite on a different frame each render.
#pragma once

#include <cstdint>

namespace bench_scene {
constexpr int kViewW = 640, kViewH = 480, kSprites = 50, kSide = 64, kFrames = 8;
inline int SpriteX(int i) { return (i * 97) % (kViewW - kSide); }
inline int SpriteY(int i) { return (i * 53) % (kViewH - kSide); }
// Pixel (x, y) of frame f as 0x00RRGGBB.
inline uint32_t FramePixel(int f, int x, int y)
{
    return uint32_t((x * 4 + f * 30) & 255) << 16 | uint32_t((y * 4) & 255) << 8 | 0x40;
}
inline bool InDisc(int x, int y)
{
    const int dx = 2 * x + 1 - kSide, dy = 2 * y + 1 - kSide;
    return dx * dx + dy * dy <= kSide * kSide;
}
} // namespace bench_scene
