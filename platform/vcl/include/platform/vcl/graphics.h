// Colours, the canvas controls paint on, and bitmaps over a DIB section.
#pragma once

#include "platform/vcl/sysutils.h"
#include "platform/wingdi.h"

#include <cstdint>
#include <string>

// A colour: a Windows RGB value, a system colour (0x80000000 | index) or clNone.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clWindowText = 0x80000008;

// The Windows RGB value of a colour; system colours are looked up, clNone gives black.
COLORREF ColorToRGB(TColor colour);

// Pixel formats are kept as an attribute only: every bitmap holds 32-bit pixels.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TBitmap;

// Drawing on a device context, in the coordinates of the control that paints: the origin is added
// to every point, and drawing is clipped to the clip rectangle (in device coordinates) when one is set.
class TCanvas {
public:
    TCanvas() = default;
    TCanvas(HDC dc, POINT origin, const RECT* clip);

    HDC Handle() const { return dc_; }
    POINT Origin() const { return origin_; }

    TColor BrushColor = clWhite;
    TColor FontColor = clWindowText;
    // The font of TextOut; null: the system's dialog font.
    HFONT Font = nullptr;

    void FillRect(const RECT& rect);
    void Draw(int x, int y, TBitmap& bitmap);
    void TextOut(int x, int y, const std::string& text);

private:
    HDC dc_ = nullptr;
    POINT origin_{0, 0};
};

// A bitmap of 32-bit pixels (0x00RRGGBB, rows from the top) over a DIB section, with a memory DC
// for drawing on it and copying from it.
class TBitmap : public TObject {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    // New size, every pixel black. Negative sides count as 0; a bitmap that cannot be made raises
    // EOutOfResources and keeps its old pixels.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat = pfDevice;

    // Row y (0 at the top); null outside the bitmap.
    uint32_t* ScanLine(int y);
    HBITMAP Handle() const { return bitmap_; }
    // A memory DC with the bitmap selected (null for an empty bitmap).
    HDC DC();
    TCanvas Canvas();

private:
    void Free();

    int width_ = 0;
    int height_ = 0;
    HBITMAP bitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

// No memory for a bitmap (or a size too large to ask for).
class EOutOfResources : public Exception {
public:
    EOutOfResources() : Exception("Not enough storage is available to process this command.") {}
};
