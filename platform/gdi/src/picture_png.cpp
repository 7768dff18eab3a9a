// PNG dumps of bitmaps, for tests and for looking at results, through libpng's memory writer.
#include "platform/pictures.h"

#include "platform/files.h"

#include <png.h>

namespace pictures {

// Each pixel goes through Pixel into tightly packed RGB rows, three bytes per pixel with no
// padding, which libpng's simplified writer then encodes. An empty result means bad geometry or a
// failed write.
std::vector<uint8_t> EncodePng(const Dib& dib)
{
    if (dib.width <= 0 || dib.height <= 0 || dib.bits.size() != dib.Stride() * size_t(dib.height))
        return {};
    const size_t rowBytes = size_t(dib.width) * 3;
    // The row stride is passed as png_int_32, so it must fit in one.
    if (rowBytes > size_t(INT32_MAX))
        return {};
    std::vector<uint8_t> rgb(rowBytes * size_t(dib.height));
    for (int32_t y = 0; y < dib.height; ++y) {
        uint8_t* out = rgb.data() + size_t(y) * rowBytes;
        for (int32_t x = 0; x < dib.width; ++x) {
            COLORREF c = dib.Pixel(x, y);
            out[3 * x] = GetRValue(c);
            out[3 * x + 1] = GetGValue(c);
            out[3 * x + 2] = GetBValue(c);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(dib.width);
    image.height = png_uint_32(dib.height);
    image.format = PNG_FORMAT_RGB;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    // With a null buffer, libpng only stores the size it needs in size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), png_int_32(rowBytes), nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), png_int_32(rowBytes), nullptr)) {
        png_image_free(&image);
        return {};
    }
    // Trimmed to the size the second call reports having written.
    png.resize(size);
    return png;
}

bool SavePngFile(std::string_view path, const Dib& dib)
{
    std::vector<uint8_t> png = EncodePng(dib);
    // An empty encoding means failure, so no file is written.
    if (png.empty())
        return false;
    return files::WriteAll(path, png.data(), png.size());
}

bool SavePngFile(std::string_view path, HBITMAP bitmap)
{
    std::optional<Dib> dib = CopyBitmap(bitmap);
    // A bitmap that cannot be copied gives false.
    return dib && SavePngFile(path, *dib);
}

bool SavePngFile(std::string_view path, HDC dc)
{
    std::optional<Dib> dib = CopyBitmap(dc);
    return dib && SavePngFile(path, *dib);
}

} // namespace pictures
