// Helpers shared by the picture tests: patterned bitmaps and exact-size buffers.
#pragma once

#include "platform/pictures.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace pictures::testing {

// Deterministic pseudo-random numbers, so every run sees the same pictures.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    uint32_t state_;
};

// A bitmap whose rows hold long runs, two-pixel alternations and noise, so that both kinds of
// run-length packets and every padding case appear; 16-bit bitmaps use the given green mask
// (0x03E0 for 5-5-5, 0x07E0 for 5-6-5).
inline Dib PatternDib(int32_t width, int32_t height, int bitCount, bool topDown, uint32_t seed = 1,
                      DWORD greenMask = 0x03E0)
{
    Dib dib = *Dib::Create(width, height, bitCount, topDown);
    Lcg rng(seed);
    if (bitCount <= 8)
        for (RGBQUAD& c : dib.colors)
            c = RGBQUAD{BYTE(rng.Next()), BYTE(rng.Next()), BYTE(rng.Next()), 0};
    if (bitCount == 16 && greenMask == 0x07E0) {
        dib.redMask = 0xF800;
        dib.greenMask = 0x07E0;
        dib.compression = BI_BITFIELDS;
    }
    const uint32_t valueMask = bitCount == 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t runValue = rng.Next() & valueMask;
        uint32_t a = rng.Next() & valueMask, b = rng.Next() & valueMask;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v;
            if (x < width / 3)
                v = runValue;
            else if (x < 2 * width / 3)
                v = (x & 1) ? a : b;
            else
                v = rng.Next() & valueMask;
            dib.SetRawPixel(x, y, v);
        }
    }
    return dib;
}

// A heap copy of exactly the file's size, so that the sanitizer sees any read past its end.
class ExactBuffer {
public:
    explicit ExactBuffer(std::span<const uint8_t> bytes) : size_(bytes.size()), data_(new uint8_t[bytes.size()])
    {
        if (size_)
            std::memcpy(data_.get(), bytes.data(), size_);
    }
    std::span<const uint8_t> Span() const { return {data_.get(), size_}; }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> data_;
};

inline void Put32At(std::vector<uint8_t>& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = uint8_t(value >> (8 * i));
}

inline void Put16At(std::vector<uint8_t>& file, size_t offset, uint32_t value)
{
    file[offset] = uint8_t(value);
    file[offset + 1] = uint8_t(value >> 8);
}

inline bool SamePalette(const std::vector<RGBQUAD>& a, const std::vector<RGBQUAD>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].rgbRed != b[i].rgbRed || a[i].rgbGreen != b[i].rgbGreen || a[i].rgbBlue != b[i].rgbBlue)
            return false;
    return true;
}

} // namespace pictures::testing
