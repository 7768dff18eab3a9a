// The launcher's in-memory pixel bitmap: the back buffer of a sprite view, a sprite's image strip
// and the work bitmaps of a draw. One 32-bit word a pixel holding a Windows RGB value (red in the
// low byte, the top byte always 0), rows from the top.
//
// Every transfer is a rectangle-to-rectangle copy that scales by picking the nearest source pixel
// below (destination column i of w takes source column i * sourceWidth / w), clipped to both
// bitmaps: a pixel whose source lies outside the source bitmap is left alone, so no operation ever
// reads or writes outside a bitmap.
#pragma once

#include "platform/vcl/graphics.h"
#include "platform/vcl/sysutils.h"
#include "platform/windef.h"

#include <cstdint>
#include <vector>

namespace launcher {

// A bitmap whose pixels would not fit the limit.
using ::EOutOfResources;

enum class RasterOp {
    copy,   // destination := source
    andSrc, // destination := destination AND source
    orSrc,  // destination := destination OR source
};

class Bitmap32 {
public:
    // The largest bitmap made, in pixels (1 GiB of pixel memory).
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    Bitmap32() = default;
    Bitmap32(int width, int height) { SetSize(width, height); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // New size, every pixel black. Negative sides count as 0; a size above the limit raises
    // EOutOfResources and leaves the bitmap as it was.
    void SetSize(int width, int height);

    // Row y (0 <= y < height), width pixels.
    const uint32_t* Row(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }
    // The pixel at (x, y); 0 (black) outside the bitmap.
    COLORREF Pixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF colour);

    // Fills the rectangle (clipped) with one colour.
    void Fill(const RECT& rect, COLORREF colour);
    // Inverts every bit of every pixel (black and white swap).
    void Invert();

    // Copies the source rectangle onto the destination rectangle with the raster operation, scaling
    // when the sizes differ. Rectangles with a side of 0 or less transfer nothing.
    void Transfer(const RECT& dest, const Bitmap32& source, const RECT& sourceRect, RasterOp op = RasterOp::copy);
    // As a plain copy, but source pixels equal to the key colour are left out.
    void TransferKeyed(const RECT& dest, const Bitmap32& source, const RECT& sourceRect, COLORREF key);

    // Inserts count black columns at x (0 <= x <= width), moving the columns from x on to the right.
    void InsertColumns(int x, int count);
    // Removes count columns from x on, moving the columns behind them to the left.
    void RemoveColumns(int x, int count);

    bool operator==(const Bitmap32& other) const = default;

private:
    template <class Op> void ForEachMapped(const RECT& dest, const Bitmap32& source, const RECT& sourceRect, Op op);

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;
// The colour that means "no fill" (the form layer's).
using ::clNone;

inline RECT Bounds(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

} // namespace launcher
