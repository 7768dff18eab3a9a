// The composed screen: what the user sees, built from the top-level windows' backing bitmaps, and
// its PNG file. Works under any backend, since the pixels are the window manager's own.
#include "core.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace user {

HBITMAP ComposeScreen()
{
    SIZE screen = S().backend ? S().backend->ScreenSize() : SIZE{gdi::Screen().width, gdi::Screen().height};
    PaintAll();
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = screen.cx;
    bmi.bmiHeader.biHeight = -screen.cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP out = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    gdi::BitmapInfo dst;
    if (!out || !gdi::DescribeBitmap(out, &dst))
        return out;
    COLORREF desk = GetSysColor(COLOR_BACKGROUND);
    uint32_t deskPixel = (uint32_t(GetRValue(desk)) << 16) | (uint32_t(GetGValue(desk)) << 8) | GetBValue(desk);
    for (int y = 0; y < dst.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(dst.bits + size_t(y) * size_t(dst.stride));
        std::fill_n(row, dst.width, deskPixel);
    }
    for (HWND h : TopLevelsBottomToTop()) {
        Window* w = W(h);
        if (!w || !(w->style & WS_VISIBLE) || w->minimized || !w->backing)
            continue;
        gdi::BitmapInfo src;
        if (!gdi::DescribeBitmap(w->backing, &src) || src.bitsPerPixel != 32)
            continue;
        RectSet shape(RECT{0, 0, src.width, src.height});
        if (w->region) {
            RectSet r;
            DWORD size = GetRegionData(w->region, 0, nullptr);
            std::vector<char> buffer(size >= sizeof(RGNDATAHEADER) ? size : sizeof(RGNDATAHEADER));
            auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
            if (size >= sizeof(RGNDATAHEADER) && GetRegionData(w->region, size, data)) {
                size_t n = std::min<size_t>(data->rdh.nCount, (size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
                for (size_t i = 0; i < n; ++i) {
                    RECT rc;
                    std::memcpy(&rc, buffer.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof rc);
                    r.Add(rc);
                }
            }
            shape.Intersect(r);
        }
        for (const RECT& part : shape.Rects()) {
            // The part's columns that land on the screen, copied a row at a time.
            int x0 = std::max<int>(part.left, -w->rect.left);
            int x1 = std::min<int>(part.right, dst.width - w->rect.left);
            if (x1 <= x0)
                continue;
            for (int y = part.top; y < part.bottom; ++y) {
                int sy = y + w->rect.top;
                if (sy < 0 || sy >= dst.height)
                    continue;
                auto* srow = reinterpret_cast<const uint32_t*>(src.bits + size_t(y) * size_t(src.stride));
                auto* drow = reinterpret_cast<uint32_t*>(dst.bits + size_t(sy) * size_t(dst.stride));
                std::memcpy(drow + x0 + w->rect.left, srow + x0, size_t(x1 - x0) * 4);
            }
        }
    }
    return out;
}

namespace {
void WriteRows(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    auto* bytes = data;
    out->insert(out->end(), bytes, bytes + length);
}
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
