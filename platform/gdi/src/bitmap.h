// A bitmap: pixel memory in one of the device-independent layouts, rows padded to 4 bytes.
#pragma once

#include "objects.h"
#include "pixel_format.h"

#include <cstdint>
#include <memory>

namespace gdi {

class Bitmap : public Object {
public:
    static constexpr Kind kKind = Kind::Bitmap;

    // Null when the size is not positive, too large, or the memory cannot be had.
    static Bitmap* Create(int width, int height, PixelFormat format, bool topDown, bool dibSection, DWORD compression);
    ~Bitmap() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    LONG Stride() const { return stride_; }
    bool TopDown() const { return topDown_; }
    bool IsDibSection() const { return dibSection_; }
    DWORD Compression() const { return compression_; }
    const PixelFormat& Format() const { return format_; }
    int Bpp() const { return format_.BitsPerPixel(); }
    // A monochrome device-dependent bitmap: blits to and from it go through the DC colours.
    bool IsMonochrome() const { return !dibSection_ && format_.BitsPerPixel() == 1; }
    BYTE* Bits() const { return bits_; }
    // Row y counted from the top.
    BYTE* Row(int y) const { return bits_ + (topDown_ ? y : height_ - 1 - y) * ptrdiff_t(stride_); }

    uint32_t Get(int x, int y) const { return ReadRaw(Row(y), x, Bpp()); }
    void Put(int x, int y, uint32_t v) const { WriteRaw(Row(y), x, Bpp(), v); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Bitmap() : Object(Kind::Bitmap) {}

private:
    int width_ = 0;
    int height_ = 0;
    LONG stride_ = 0;
    bool topDown_ = false;
    bool dibSection_ = false;
    DWORD compression_ = BI_RGB;
    PixelFormat format_;
    BYTE* bits_ = nullptr;
    bool largePages_ = false; // bits_ from pages::Allocate, else from calloc
};

// The format of a BITMAPINFO (1..32 bits, BI_RGB or BI_BITFIELDS); false when it is not one.
bool FormatFromInfo(const BITMAPINFO* info, PixelFormat* format, DWORD* compression);

} // namespace gdi
