/*
 * Maps TColor values to GDI colours, wraps a device context in a canvas that shifts every drawing
 * call by its origin, and keeps an offscreen 32-bit top-down DIB section. TBitmap creates its
 * memory DC only when DC() is first called and selects the bitmap into it. Free puts the old
 * bitmap back before deleting the DC, then deletes the bitmap. Canvas() returns a canvas over that
 * same DC with origin zero, so what is drawn into a bitmap is what TCanvas::Draw later blits.
 */
#include "platform/vcl/graphics.h"

#include "platform/winuser.h"

#include <algorithm>

COLORREF ColorToRGB(TColor colour)
{
    // clNone yields 0, the same value as black.
    if (colour == clNone)
        return 0;
    // The high bit marks a system colour whose low byte is the GetSysColor index; for example
    // 0x8000000F asks for index 15.
    if (colour & 0x80000000u)
        return GetSysColor(int(colour & 0xFF));
    // Otherwise the low 24 bits are the RGB value, and any other bits in the top byte are dropped.
    return colour & 0xFFFFFF;
}

TCanvas::TCanvas(HDC dc, POINT origin, const RECT* clip) : dc_(dc), origin_(origin)
{
    // A null DC or a null clip leaves the DC's clip region unchanged.
    if (dc_ && clip) {
        HRGN region = CreateRectRgn(clip->left, clip->top, clip->right, clip->bottom);
        SelectClipRgn(dc_, region); // the DC keeps its own copy
        DeleteObject(region);
    }
}

void TCanvas::FillRect(const RECT& rect)
{
    if (!dc_)
        return;
    // The rectangle is shifted by the canvas origin; with origin (10,5), {0,0,4,4} becomes
    // {10,5,14,9}.
    RECT r{rect.left + origin_.x, rect.top + origin_.y, rect.right + origin_.x, rect.bottom + origin_.y};
    // A new brush is made for each call and deleted after filling, so no GDI object outlives the
    // call.
    HBRUSH brush = CreateSolidBrush(ColorToRGB(BrushColor));
    ::FillRect(dc_, &r, brush);
    DeleteObject(brush);
}

void TCanvas::Draw(int x, int y, TBitmap& bitmap)
{
    if (!dc_ || !bitmap.DC())
        return;
    // The whole bitmap is copied from its (0,0) at its own size, with no scaling.
    BitBlt(dc_, x + origin_.x, y + origin_.y, bitmap.Width(), bitmap.Height(), bitmap.DC(), 0, 0, SRCCOPY);
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (!dc_)
        return;
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, ColorToRGB(FontColor));
    // Font, or the stock GUI font, is selected only for this call; the previous font is restored
    // after drawing.
    HGDIOBJ old = SelectObject(dc_, Font ? static_cast<HGDIOBJ>(Font) : GetStockObject(DEFAULT_GUI_FONT));
    TextOutA(dc_, x + origin_.x, y + origin_.y, text.c_str(), int(text.size()));
    SelectObject(dc_, old);
}

TBitmap::~TBitmap() { Free(); }

void TBitmap::Free()
{
    if (dc_) {
        // The original bitmap goes back into the DC before DeleteDC, so the DIB section is no
        // longer selected when it is deleted below.
        SelectObject(dc_, oldBitmap_);
        DeleteDC(dc_);
    }
    if (bitmap_)
        DeleteObject(bitmap_);
    // Clearing every handle lets Free run again, for example from the destructor after SetSize,
    // without deleting anything twice.
    dc_ = nullptr;
    oldBitmap_ = nullptr;
    bitmap_ = nullptr;
    bits_ = nullptr;
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The same size returns early and keeps the existing pixels.
    if (width == width_ && height == height_)
        return;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    // A zero width or height creates no bitmap: the old one is freed and both sizes become 0.
    if (width > 0 && height > 0) {
        // 2^28 pixels is 1 GiB; larger asks are refused rather than tried.
        if (int64_t(width) * height > (int64_t(1) << 28))
            throw EOutOfResources();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Each 32-bit pixel is one uint32_t, so a row is width*4 bytes and has no padding.
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits)
            throw EOutOfResources();
    }
    // The new bitmap is built before Free, so a throw above leaves the old bitmap intact.
    Free();
    bitmap_ = bitmap;
    bits_ = static_cast<uint32_t*>(bits);
    width_ = bitmap ? width : 0;
    height_ = bitmap ? height : 0;
}

uint32_t* TBitmap::ScanLine(int y)
{
    if (!bits_ || y < 0 || y >= height_)
        return nullptr;
    // Row y starts y*width pixels into the buffer; with width 640, row 2 starts at pixel 1280.
    return bits_ + size_t(y) * size_t(width_);
}

HDC TBitmap::DC()
{
    if (!bitmap_)
        return nullptr;
    if (!dc_) {
        // The DC is created on the first request and kept until Free.
        dc_ = CreateCompatibleDC(nullptr);
        oldBitmap_ = SelectObject(dc_, bitmap_);
    }
    return dc_;
}

TCanvas TBitmap::Canvas() { return TCanvas(DC(), POINT{0, 0}, nullptr); }
