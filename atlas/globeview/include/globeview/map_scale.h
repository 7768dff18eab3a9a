// The globe's scale bar: drawn white on black into a monochrome bitmap of a fixed physical size and
// copied onto the frame so that its white parts take the layout's scale colour.
#pragma once

#include "platform/wingdi.h"

#include <optional>
#include <string>

class CMapScale {
public:
    CMapScale() = default;
    virtual ~CMapScale();
    CMapScale(const CMapScale&) = delete;
    CMapScale& operator=(const CMapScale&) = delete;

    // A bitmap of widthMm x heightMm at the DC's dots per inch (302 x 38 pixels for 80 x 10 mm at
    // 96). FALSE when it cannot be made.
    BOOL CreateBitmap(HDC dc, int widthMm, int heightMm);
    // Clears the bitmap and draws the bar for that scale; nothing without a bitmap. The bitmap of
    // the last scale drawn is kept: drawing the same scale again (every frame while the globe turns
    // at one distance) does nothing.
    void Render(HDC dc, double kmPerPixel, BOOL miles, BOOL rightAligned);
    // Paints `colour` onto dc at (x, y) where the bitmap is white; black leaves dc as it was.
    void Blit(HDC dc, int x, int y, COLORREF colour) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Draws the bar white on the (black) bitmap selected into dc. A scale that is not a finite
    // number above 0 draws nothing.
    void DrawScaleBar(HDC dc, double kmPerPixel, int width, int height, BOOL miles, BOOL rightAligned) const;

    const std::string& FontFace() const { return fontFace_; }

    static constexpr double kMilesPerKilometre = 0.6215040397762586;
    // The raster operation that paints the brush where the source is white and keeps the
    // destination where it is black.
    static constexpr DWORD kPaintWhiteRop = 0xE20746;

private:
    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::string fontFace_;
    // What the bitmap shows now; empty until a bar is drawn into a new bitmap.
    struct Drawn {
        double kmPerPixel = 0;
        BOOL miles = FALSE;
        BOOL rightAligned = FALSE;
    };
    std::optional<Drawn> shown_;
};
