// The composed screen handed out (a bitmap, a pixel, a PNG file), from the screen the window
// manager keeps composed. Works under any backend, since the pixels are the window manager's own.
#include "core.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace user {

namespace {
SIZE CurrentScreenSize()
{
    // With a backend the screen size is the backend's; without one it is the GDI screen's.
    return S().backend ? S().backend->ScreenSize() : SIZE{gdi::Screen().width, gdi::Screen().height};
}
} // namespace

HBITMAP ComposeScreen()
{
    // Painting first brings every window's backing bitmap up to date before the composer copies
    // from them.
    PaintAll();
    SIZE screen = CurrentScreenSize();
    const std::vector<uint32_t>& pixels = S().composer.Update(screen);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = screen.cx;
    // A negative height makes the DIB top-down, matching the composer's top-row-first pixels so
    // rows copy in order.
    bmi.bmiHeader.biHeight = -screen.cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP out = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    gdi::BitmapInfo dst;
    // If the bitmap cannot be made or described, whatever CreateDIBSection returned goes back
    // unfilled.
    if (!out || !gdi::DescribeBitmap(out, &dst))
        return out;
    // Copies row by row because the DIB's stride may differ from width * 4; the bound stops at the
    // last whole row the pixel vector holds.
    for (int y = 0; y < dst.height && size_t(y + 1) * size_t(dst.width) <= pixels.size(); ++y)
        std::memcpy(dst.bits + size_t(y) * size_t(dst.stride), pixels.data() + size_t(y) * size_t(dst.width),
                    size_t(dst.width) * 4);
    return out;
}

COLORREF ComposedScreenPixel(int x, int y)
{
    PaintAll();
    S().composer.Update(CurrentScreenSize());
    // Outside the screen this returns CLR_INVALID.
    return S().composer.PixelAt(x, y);
}

namespace {
// libpng's write callback: appends each chunk of encoded bytes to the vector passed to
// png_set_write_fn.
void WriteRows(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    auto* bytes = data;
    out->insert(out->end(), bytes, bytes + length);
}
// Output goes to memory, so flushing has nothing to do.
void FlushNothing(png_structp) {}

bool EncodePng(const gdi::BitmapInfo& info, std::vector<unsigned char>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pinfo = png ? png_create_info_struct(png) : nullptr;
    if (!png || !pinfo) {
        png_destroy_write_struct(&png, &pinfo);
        return false;
    }
    std::vector<png_byte> row(size_t(info.width) * 3);
    // Any libpng error jumps back here, and the encoder is freed before reporting failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &pinfo);
        return false;
    }
    png_set_write_fn(png, out, WriteRows, FlushNothing);
    png_set_IHDR(png, pinfo, png_uint_32(info.width), png_uint_32(info.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, pinfo);
    for (int y = 0; y < info.height; ++y) {
        const BYTE* src = info.bits + size_t(y) * size_t(info.stride);
        for (int x = 0; x < info.width; ++x) {
            // Each 32-bit source pixel is stored blue, green, red, unused; PNG wants red, green,
            // blue, so bytes 2, 1, 0 are taken.
            row[size_t(x) * 3] = src[x * 4 + 2];
            row[size_t(x) * 3 + 1] = src[x * 4 + 1];
            row[size_t(x) * 3 + 2] = src[x * 4];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &pinfo);
    return true;
}
} // namespace

// Composes, encodes the whole PNG in memory, then writes it; the bitmap is freed before the file
// is opened, and a short write or failed close also returns false.
bool SaveScreenPng(const std::string& path)
{
    HBITMAP screen = ComposeScreen();
    gdi::BitmapInfo info;
    std::vector<unsigned char> bytes;
    bool ok = screen && gdi::DescribeBitmap(screen, &info) && EncodePng(info, &bytes);
    if (screen)
        DeleteObject(screen);
    if (!ok)
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace user
