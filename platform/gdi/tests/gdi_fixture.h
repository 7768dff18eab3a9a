// Small fixtures for the graphics tests: DIB sections in a memory DC, and pictures of their pixels
// as text so that expected results read as pixel tables.
#pragma once

#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace gdi_test {

// A DIB section of the given depth selected into its own memory DC, released at the end.
class DibDC {
public:
    DibDC(int width, int height, int bpp, bool topDown = false, std::vector<RGBQUAD> palette = {},
          std::vector<DWORD> masks = {})
    {
        std::vector<BYTE> storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
        info->bmiHeader = BITMAPINFOHEADER{};
        info->bmiHeader.biWidth = width;
        info->bmiHeader.biHeight = topDown ? -height : height;
        info->bmiHeader.biBitCount = WORD(bpp);
        info->bmiHeader.biCompression = masks.empty() ? BI_RGB : BI_BITFIELDS;
        if (!masks.empty())
            std::memcpy(storage.data() + sizeof(BITMAPINFOHEADER), masks.data(), masks.size() * sizeof(DWORD));
        if (bpp <= 8) {
            if (palette.empty()) {
                for (int i = 0; i < (1 << bpp); ++i) {
                    BYTE v = BYTE(i * 255 / ((1 << bpp) - 1));
                    palette.push_back(RGBQUAD{v, v, v, 0});
                }
            }
            info->bmiHeader.biClrUsed = DWORD(palette.size());
            std::memcpy(storage.data() + sizeof(BITMAPINFOHEADER), palette.data(), palette.size() * sizeof(RGBQUAD));
        }
        bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
        stride = DibRowBytes(width, bpp);
        this->height = height;
        this->width = width;
    }
    ~DibDC()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    DibDC(const DibDC&) = delete;
    DibDC& operator=(const DibDC&) = delete;

    COLORREF At(int x, int y) const { return gdi::BitmapPixel(bitmap, x, y); }
    void Fill(COLORREF c)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixel(dc, x, y, c);
    }
    std::vector<BYTE> Bytes() const
    {
        const BYTE* p = static_cast<const BYTE*>(bits);
        return std::vector<BYTE>(p, p + size_t(stride) * size_t(height));
    }
    // One character a pixel, rows separated by '\n': the colour's letter from `legend`, '?' otherwise.
    std::string Picture(const std::map<COLORREF, char>& legend) const
    {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto it = legend.find(At(x, y));
                out += it == legend.end() ? '?' : it->second;
            }
            out += '\n';
        }
        return out;
    }
    // Black '.', white '#', red 'r', green 'g', blue 'b'.
    std::string Picture() const
    {
        return Picture({{RGB(0, 0, 0), '.'},
                        {RGB(255, 255, 255), '#'},
                        {RGB(255, 0, 0), 'r'},
                        {RGB(0, 255, 0), 'g'},
                        {RGB(0, 0, 255), 'b'}});
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;
    LONG stride = 0;
    int width = 0;
    int height = 0;
};

// A window as the window manager describes it to its DCs: a bitmap, an origin in it, a visible area,
// and the changed rectangles its DCs reported, in order.
class FakeWindow : public gdi::WindowTarget {
public:
    explicit FakeWindow(HBITMAP bitmap) : bitmap(bitmap) {}
    HBITMAP TargetBitmap() override { return bitmap; }
    POINT TargetOrigin() override { return origin; }
    std::vector<RECT> TargetVisibleRects() override { return visible; }
    void TargetChanged(const RECT& r) override { changed.push_back(r); }

    HBITMAP bitmap;
    POINT origin{2, 1};
    std::vector<RECT> visible{{2, 1, 6, 4}};
    std::vector<RECT> changed;
};

// Joins rows into the text Picture() gives.
inline std::string Rows(std::initializer_list<const char*> rows)
{
    std::string out;
    for (const char* r : rows) {
        out += r;
        out += '\n';
    }
    return out;
}

// Whether GDI_TEST_SHARE_EVERY_ROW=1 asks for every transfer to share its rows out a row a piece,
// whatever its size, so that the whole suite runs over the shared path (a run of its own in ctest).
inline bool ShareEveryRow()
{
    const char* v = std::getenv("GDI_TEST_SHARE_EVERY_ROW");
    return v && std::strcmp(v, "1") == 0;
}

// Disarms every fault and checks that a test left no object behind.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        faults::DisarmAll();
        live_ = gdi::LiveObjectCount();
        if (ShareEveryRow())
            gdi::SetTransferSharing(1, 1);
    }
    void TearDown() override
    {
        gdi::SetTransferSharing(0, 0);
        faults::DisarmAll();
        EXPECT_EQ(gdi::LiveObjectCount(), live_) << "graphics objects leaked";
    }

private:
    int live_ = 0;
};

// The colour masks of a 5-6-5 bitmap (the globe surfaces' layout).
inline const std::vector<DWORD> kMasks565{0xF800, 0x07E0, 0x001F};

// A source and destination layout of the transfer tests.
struct FormatPair {
    const char* what;
    int srcBpp;
    std::vector<DWORD> srcMasks; // empty: the depth's default layout (5-5-5 at 16 bits)
    int dstBpp;
    std::vector<DWORD> dstMasks;
};

// Clips the transfer tests select into a destination: none; bands of rows narrow at the top and
// bottom and wide in the middle (as a globe's rows), one band left out; two rectangles side by side
// in the same rows with a gap between them.
enum class Clip { None, Bands, Gap };

// Where a transfer test copies: destination and source origins, and the clip.
struct Placement {
    const char* what;
    int dstX, dstY, srcX, srcY;
    Clip clip;
};

// Selects `clip` (DC coordinates) into `dc`, whose drawable area is width x height; bands are
// `bandRows` tall and band number `leftOutBand` is left out.
inline void SelectClip(HDC dc, Clip clip, int width, int height, int bandRows, int leftOutBand)
{
    if (clip == Clip::None)
        return;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (clip == Clip::Bands) {
        for (int top = 0, band = 0; top < height; top += bandRows, ++band) {
            if (band == leftOutBand)
                continue;
            const int inset = std::abs(height / 2 - top) * width / (2 * height + 1);
            HRGN r = CreateRectRgn(inset, top, width - inset, std::min(top + bandRows, height));
            CombineRgn(region, region, r, RGN_OR);
            DeleteObject(r);
        }
    } else {
        HRGN left = CreateRectRgn(0, 0, width / 3 + 1, height);
        HRGN right = CreateRectRgn(width / 3 + 3, 0, width, height);
        CombineRgn(region, left, right, RGN_OR);
        DeleteObject(left);
        DeleteObject(right);
    }
    SelectClipRgn(dc, region);
    DeleteObject(region);
}

// Fills every byte of `d`'s bitmap from `random`.
inline void FillRandom(DibDC& d, std::mt19937& random)
{
    auto* bytes = static_cast<BYTE*>(d.bits);
    for (size_t i = 0; i < size_t(d.stride) * size_t(d.height); ++i)
        bytes[i] = BYTE(random());
}

} // namespace gdi_test
