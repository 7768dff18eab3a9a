#include "bitmap.h"

#include "platform/gdi.h"
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

namespace gdi {
namespace {
// Larger bitmaps are refused rather than attempted (256 MiB of pixels).
constexpr int64_t kMaxBitmapBytes = int64_t(256) << 20;
// From this size on (a window or a view of a few hundred pixels square at 32 bits) the pixels
// come from large pages: touching fresh memory costs one page fault per 4 KB otherwise, and a
// window-sized bitmap is first touched by the paint a user is waiting for. Smaller bitmaps stay on
// the heap, where a large page would mostly be wasted.
constexpr int64_t kLargePageBitmapBytes = int64_t(1) << 20;
} // namespace

Bitmap* Bitmap::Create(int width, int height, PixelFormat format, bool topDown, bool dibSection, DWORD compression)
{
    int bpp = format.BitsPerPixel();
    if (width <= 0 || height <= 0)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    int64_t stride = DibRowBytes(width, bpp);
    if (int64_t(width) > 0x7FFFFFF || stride * height > kMaxBitmapBytes)
        return nullptr;
    if (faults::Fail("HeapAlloc"))
        return nullptr;
    const size_t bytes = size_t(stride * height);
    const bool largePages = int64_t(bytes) >= kLargePageBitmapBytes;
    // Both are zeroed: fresh pages from the system, or calloc.
    auto* bits = static_cast<BYTE*>(largePages ? pages::Allocate(bytes) : std::calloc(bytes, 1));
    if (!bits)
        return nullptr;
    Bitmap* bitmap = MakeObject<Bitmap>();
    bitmap->width_ = width;
    bitmap->height_ = height;
    bitmap->stride_ = LONG(stride);
    bitmap->topDown_ = topDown;
    bitmap->dibSection_ = dibSection;
    bitmap->compression_ = compression;
    bitmap->format_ = std::move(format);
    bitmap->bits_ = bits;
    bitmap->largePages_ = largePages;
    return bitmap;
}

Bitmap::~Bitmap()
{
    if (largePages_)
        pages::Free(bits_, size_t(stride_) * size_t(height_));
    else
        std::free(bits_);
}

bool FormatFromInfo(const BITMAPINFO* info, PixelFormat* format, DWORD* compression)
{
    if (!info)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1)
        return false;
    int bpp = h.biBitCount;
    if (h.biCompression == BI_RGB) {
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            return false;
        std::vector<RGBQUAD> palette;
        if (bpp <= 8) {
            DWORD count = h.biClrUsed ? h.biClrUsed : (1u << bpp);
            if (count > (1u << bpp))
                count = 1u << bpp;
            // The colour table follows the header, whatever the header's size.
            const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
            palette.assign(table, table + count);
        }
        *format = PixelFormat(bpp, 0, 0, 0, std::move(palette));
        *compression = BI_RGB;
        return true;
    }
    if (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        DWORD masks[3];
        // The masks sit right after the 40-byte header, inside a longer header or after a short one.
        std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER), sizeof masks);
        // Each mask must be one run of bits, and the masks must not overlap.
        uint64_t limit = bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        DWORD seen = 0;
        for (DWORD m : masks) {
            if (m == 0 || m > limit || (m & seen))
                return false;
            DWORD low = m & (~m + 1);
            if (((m + low) & m) != 0)
                return false;
            seen |= m;
        }
        *format = PixelFormat(bpp, masks[0], masks[1], masks[2], {});
        *compression = BI_BITFIELDS;
        return true;
    }
    return false;
}

} // namespace gdi
