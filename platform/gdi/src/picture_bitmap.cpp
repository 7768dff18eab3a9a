// Pictures meet the layer's bitmaps: DIB sections made from decoded pictures, copies of bitmaps
// for dumps, and LoadImage of BMP files.
#include "platform/gdi.h"
#include "platform/pictures.h"
#include "platform/winerror.h"

#include <cstring>

namespace pictures {

namespace {

// The header and colour table (or masks) a DIB section is made from.
struct InfoWithColours {
    BITMAPINFOHEADER header;
    // Room for a full 8-bit palette; for 16 and 32 bits the first three entries instead carry the
    // red, green and blue masks, copied in as DWORDs.
    RGBQUAD colours[256];
};

// The same bitmap at another size, each target pixel taking the source pixel it falls on.
Dib Stretch(const Dib& src, int32_t width, int32_t height, bool& ok)
{
    // The copy keeps the source's bit depth, row order, masks and palette, so raw pixel values
    // carry over unchanged.
    std::optional<Dib> out = Dib::Create(width, height, src.bitCount, src.topDown);
    ok = out.has_value();
    if (!ok)
        return {};
    out->compression = src.compression;
    out->redMask = src.redMask, out->greenMask = src.greenMask, out->blueMask = src.blueMask;
    out->colors = src.colors;
    for (int32_t y = 0; y < height; ++y) {
        // Nearest pixel by integer scaling, done in 64 bits so the product cannot overflow:
        // shrinking 10 rows to 4, target row 3 takes source row 3 * 10 / 4 = 7.
        int32_t sy = int32_t(int64_t(y) * src.height / height);
        for (int32_t x = 0; x < width; ++x)
            out->SetRawPixel(x, y, src.RawPixel(int32_t(int64_t(x) * src.width / width), sy));
    }
    return std::move(*out);
}

} // namespace

HBITMAP CreateDibSection(const Dib& dib)
{
    // The copy into the section takes exactly the Dib's byte count, so bits of any length other
    // than stride times height are refused.
    if (dib.width <= 0 || dib.height <= 0 || dib.bits.size() != dib.Stride() * size_t(dib.height))
        return nullptr;
    InfoWithColours info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = dib.width;
    // A negative height asks for top-down rows.
    info.header.biHeight = dib.topDown ? -dib.height : dib.height;
    info.header.biPlanes = 1;
    info.header.biBitCount = dib.bitCount;
    info.header.biCompression = BI_RGB;
    if (dib.bitCount <= 8) {
        // At most 256 entries fit in the table; biClrUsed tells how many are valid.
        size_t n = std::min(dib.colors.size(), size_t(256));
        info.header.biClrUsed = DWORD(n);
        std::memcpy(info.colours, dib.colors.data(), n * sizeof(RGBQUAD));
    } else if (dib.bitCount == 16 || dib.bitCount == 32) {
        info.header.biCompression = BI_BITFIELDS;
        DWORD masks[3] = {dib.redMask, dib.greenMask, dib.blueMask};
        std::memcpy(info.colours, masks, sizeof masks);
    }
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    // A section made without bits is deleted so it does not outlive the failure.
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    std::memcpy(bits, dib.bits.data(), dib.bits.size());
    return bitmap;
}

std::optional<Dib> CopyBitmap(HBITMAP bitmap)
{
    gdi::BitmapInfo info;
    if (!bitmap || !gdi::DescribeBitmap(bitmap, &info) || !info.bits)
        return std::nullopt;
    std::optional<Dib> dib = Dib::Create(info.width, info.height, info.bitsPerPixel, info.topDown);
    // The bits are taken in one copy below, so the row layouts must match exactly.
    if (!dib || size_t(info.stride) != dib->Stride())
        return std::nullopt;
    if (info.bitsPerPixel <= 8) {
        // Indices without an entry show black, as they do on the layer's bitmaps.
        std::fill(dib->colors.begin(), dib->colors.end(), RGBQUAD{});
        // A 1-bit bitmap without a palette reads as black for index 0 and white for index 1.
        if (info.bitsPerPixel == 1 && info.palette.empty())
            dib->colors[1] = RGBQUAD{255, 255, 255, 0};
        for (size_t i = 0; i < info.palette.size() && i < dib->colors.size(); ++i)
            dib->colors[i] = info.palette[i];
    } else if (info.bitsPerPixel == 16 || info.bitsPerPixel == 32) {
        // Masks are copied only when the bitmap reports them; 5-6-5 16-bit ones are also marked as
        // bit fields.
        if (info.redMask) {
            dib->redMask = info.redMask, dib->greenMask = info.greenMask, dib->blueMask = info.blueMask;
            if (info.bitsPerPixel == 16 && info.greenMask == 0x07E0)
                dib->compression = BI_BITFIELDS;
        }
    }
    std::memcpy(dib->bits.data(), info.bits, dib->bits.size());
    return dib;
}

std::optional<Dib> CopyBitmap(HDC dc)
{
    // A null context, or one with no bitmap, gives nothing.
    HBITMAP bitmap = dc ? gdi::DCBitmap(dc) : nullptr;
    if (!bitmap)
        return std::nullopt;
    return CopyBitmap(bitmap);
}

namespace {

HBITMAP LoadBitmapSized(std::string_view path, int cx, int cy, size_t maxPixelBytes)
{
    PictureError error = PictureError::none;
    std::optional<Dib> dib = LoadBmpFile(path, &error, maxPixelBytes);
    if (!dib) {
        // A file that cannot be read keeps the error the file functions set.
        if (error == PictureError::badFormat)
            SetLastError(ERROR_INVALID_PARAMETER);
        if (error == PictureError::tooLarge)
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A zero side keeps the file's own, and stretching happens only when a given side differs: cx
    // 0 and cy 32 on a 64 by 64 file give 64 by 32.
    if ((cx && cx != dib->width) || (cy && cy != dib->height)) {
        bool ok = false;
        Dib stretched = Stretch(*dib, cx ? cx : dib->width, cy ? cy : dib->height, ok);
        if (!ok) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        *dib = std::move(stretched);
    }
    HBITMAP bitmap = CreateDibSection(*dib);
    if (!bitmap)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return bitmap;
}

} // namespace

// Zero sides load the bitmap at its own size.
HBITMAP LoadBitmapFile(std::string_view path, size_t maxPixelBytes) { return LoadBitmapSized(path, 0, 0, maxPixelBytes); }

} // namespace pictures

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    // Only bitmaps read from a file path are supported; the instance is ignored and negative sizes
    // are refused.
    if (!name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pictures::LoadBitmapSized(name, cx, cy, pictures::kDefaultMaxPixelBytes);
}
