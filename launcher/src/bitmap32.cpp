/*
 * Keeps a width-by-height grid of 32-bit colours in one row-major vector, where pixel (x, y) sits
 * at index y * width + x. SetPixel, Fill and Invert keep only the low 24 bits of a colour and
 * ignore anything outside the grid. Transfer and TransferKeyed scale a source rectangle onto a
 * destination rectangle through ForEachMapped, which picks source pixels by the nearest lower
 * index. InsertColumns and RemoveColumns rebuild the grid with a changed width.
 */
#include "launcher/bitmap32.h"

#include <algorithm>

namespace launcher {

namespace {
constexpr uint32_t kRgbBits = 0xFFFFFF;
}

void Bitmap32::SetSize(int width, int height)
{
    // Negative sizes count as zero. The new all-zero grid is built before the swap, so a throw
    // leaves the old pixels and size in place.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (int64_t(width) * height > kMaxPixels)
        throw EOutOfResources();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
}

COLORREF Bitmap32::Pixel(int x, int y) const
{
    // Reads outside the grid return black rather than failing, and SetPixel below ignores such
    // writes.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return kBlack;
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void Bitmap32::SetPixel(int x, int y, COLORREF colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = colour & kRgbBits;
}

void Bitmap32::Fill(const RECT& rect, COLORREF colour)
{
    // The rectangle is clipped to the grid, and an empty or inverted one leaves the loops with
    // nothing to do.
    const int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, width_);
    const int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, height_);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels_[size_t(y) * size_t(width_) + size_t(x)] = colour & kRgbBits;
}

void Bitmap32::Invert()
{
    // Complements the colour bits and clears the top byte, so 0x000000FF becomes 0x00FFFF00.
    for (auto& p : pixels_)
        p = ~p & kRgbBits;
}

template <class Op>
void Bitmap32::ForEachMapped(const RECT& dest, const Bitmap32& source, const RECT& sourceRect, Op op)
{
    // Sizes are taken in 64 bits, so extreme coordinates do not overflow the subtraction.
    const int64_t dw = int64_t(dest.right) - dest.left, dh = int64_t(dest.bottom) - dest.top;
    const int64_t sw = int64_t(sourceRect.right) - sourceRect.left, sh = int64_t(sourceRect.bottom) - sourceRect.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Only the destination pixels inside this bitmap are visited.
    const int64_t i0 = std::max<int64_t>(0, -int64_t(dest.left)),
                  i1 = std::min<int64_t>(dw, int64_t(width_) - dest.left);
    const int64_t j0 = std::max<int64_t>(0, -int64_t(dest.top)),
                  j1 = std::min<int64_t>(dh, int64_t(height_) - dest.top);
    for (int64_t j = j0; j < j1; ++j) {
        // Destination row j maps to source row top + j * sh / dh. A destination 4 high over a
        // source 2 high reads source rows 0, 0, 1 and 1. Source rows outside the source grid are
        // skipped, and those destination pixels keep their old values.
        const int64_t sy = sourceRect.top + j * sh / dh;
        if (sy < 0 || sy >= source.height_)
            continue;
        uint32_t* row = pixels_.data() + size_t(dest.top + j) * size_t(width_);
        const uint32_t* sourceRow = source.pixels_.data() + size_t(sy) * size_t(source.width_);
        for (int64_t i = i0; i < i1; ++i) {
            // Columns scale the same way with no averaging: a source 4 wide drawn onto a
            // destination 2 wide reads columns 0 and 2.
            const int64_t sx = sourceRect.left + i * sw / dw;
            if (sx < 0 || sx >= source.width_)
                continue;
            op(row[dest.left + i], sourceRow[sx]);
        }
    }
}

void Bitmap32::Transfer(const RECT& dest, const Bitmap32& source, const RECT& sourceRect, RasterOp op)
{
    // Copying a bitmap onto itself reads a snapshot, so overlapping rectangles behave.
    if (&source == this) {
        const Bitmap32 snapshot = source;
        Transfer(dest, snapshot, sourceRect, op);
        return;
    }
    switch (op) {
    case RasterOp::copy:
        ForEachMapped(dest, source, sourceRect, [](uint32_t& d, uint32_t s) { d = s; });
        break;
    case RasterOp::andSrc:
        ForEachMapped(dest, source, sourceRect, [](uint32_t& d, uint32_t s) { d &= s; });
        break;
    case RasterOp::orSrc:
        ForEachMapped(dest, source, sourceRect, [](uint32_t& d, uint32_t s) { d |= s; });
        break;
    }
}

void Bitmap32::TransferKeyed(const RECT& dest, const Bitmap32& source, const RECT& sourceRect, COLORREF key)
{
    if (&source == this) {
        const Bitmap32 snapshot = source;
        TransferKeyed(dest, snapshot, sourceRect, key);
        return;
    }
    // The key is masked like the stored pixels, so a key with high bits set still matches.
    key &= kRgbBits;
    ForEachMapped(dest, source, sourceRect, [key](uint32_t& d, uint32_t s) {
        if (s != key)
            d = s;
    });
}

void Bitmap32::InsertColumns(int x, int count)
{
    // x is clamped to 0..width before the count is checked. With width 3, x 1 and count 2, a row a
    // b c becomes a 0 0 b c, so new columns are black.
    x = std::clamp(x, 0, width_);
    if (count <= 0)
        return;
    // This is checked before anything is allocated, so a throw leaves the bitmap unchanged.
    if (int64_t(width_) + count > INT32_MAX || (int64_t(width_) + count) * height_ > kMaxPixels)
        throw EOutOfResources();
    const int newWidth = width_ + count;
    std::vector<uint32_t> pixels(size_t(newWidth) * size_t(height_), 0);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* from = pixels_.data() + size_t(y) * size_t(width_);
        uint32_t* to = pixels.data() + size_t(y) * size_t(newWidth);
        std::copy(from, from + x, to);
        std::copy(from + x, from + width_, to + x + count);
    }
    pixels_.swap(pixels);
    width_ = newWidth;
}

void Bitmap32::RemoveColumns(int x, int count)
{
    x = std::clamp(x, 0, width_);
    // The count is clamped to the columns right of x, so width 5, x 3 and count 10 removes 2
    // columns and leaves width 3.
    count = std::clamp(count, 0, width_ - x);
    if (count == 0)
        return;
    const int newWidth = width_ - count;
    std::vector<uint32_t> pixels(size_t(newWidth) * size_t(height_), 0);
    for (int y = 0; y < height_; ++y) {
        const uint32_t* from = pixels_.data() + size_t(y) * size_t(width_);
        uint32_t* to = pixels.data() + size_t(y) * size_t(newWidth);
        std::copy(from, from + x, to);
        std::copy(from + x + count, from + width_, to + x);
    }
    pixels_.swap(pixels);
    width_ = newWidth;
}

} // namespace launcher
