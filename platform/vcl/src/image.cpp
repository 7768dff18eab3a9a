// TImage: the picture is kept as a 32-bit bitmap and copied onto the form when painted.
#include "platform/vcl/image.h"

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {}

void TImage::Assign(const TJPEGImage& picture)
{
    const pictures::Dib& dib = picture.Pixels();
    bitmap_.SetSize(dib.width, dib.height);
    for (int y = 0; y < dib.height; ++y) {
        uint32_t* row = bitmap_.ScanLine(y);
        // The inner loop does nothing when ScanLine returns null.
        for (int x = 0; x < dib.width && row; ++x) {
            COLORREF c = dib.Pixel(x, y);
            // COLORREF channels are packed as 0x00RRGGBB, the layout of a 32-bit BI_RGB DIB with
            // blue in the low byte; red 0x12, green 0x34, blue 0x56 give 0x00123456.
            row[x] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    }
    // With AutoSize set, the control takes the picture's size at its current position.
    if (AutoSize)
        SetBounds(Left(), Top(), dib.width, dib.height);
    Invalidate();
}

void TImage::LoadFromFile(const std::string& fileName, size_t maxPixelBytes)
{
    TJPEGImage picture;
    picture.LoadFromFile(fileName, maxPixelBytes);
    Assign(picture);
}

void TImage::Paint(TCanvas& canvas)
{
    // Nothing is drawn until a picture with a nonzero width has been assigned.
    if (bitmap_.Width() > 0)
        canvas.Draw(0, 0, bitmap_);
}

void TImage::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(*this, shift, x, y);
}
