// A picture shown on its form at its top-left corner.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/jpeg.h"

#include <functional>
#include <string>

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);

    // With AutoSize the control takes each new picture's size, keeping its top-left corner.
    bool AutoSize = false;
    std::function<void(TImage&, TShiftState, int x, int y)> OnMouseMove;

    // Shows the picture (copied); an empty picture clears the image.
    void Assign(const TJPEGImage& picture);
    // Loads a JPEG file of at most maxPixelBytes; on failure it raises as TJPEGImage does and the
    // old picture stays.
    void LoadFromFile(const std::string& fileName, size_t maxPixelBytes = pictures::kDefaultMaxPixelBytes);
    const TBitmap& Bitmap() const { return bitmap_; }

    void Paint(TCanvas& canvas) override;
    void MouseMove(TShiftState shift, int x, int y) override;

private:
    TBitmap bitmap_;
};
