// Where a printed globe picture goes on the page: margins of 0.75 inch left and right and 0.5 inch
// top and bottom, a caption band of half an inch at the bottom of that area, and the picture fitted
// above it with its shape kept on the printer's pixels (which need not be square).
#pragma once

#include "platform/windef.h"

#include <cstdint>

struct PrintLayout {
    RECT printable{};
    RECT captionBand{};
    RECT pictureArea{};
    RECT picture{}; // the fitted picture, centred in pictureArea
};

// `MulDiv` with a 64-bit product, rounded half away from zero; 0 for a zero divisor.
int32_t MulDiv64(int64_t value, int64_t numerator, int64_t denominator);

// The page layout for a surface of surfaceWidth x surfaceHeight on a page of horzRes x vertRes
// device pixels at dpiX x dpiY. Every product is computed in 64 bits: a 600-dpi page times a
// full-screen surface does not fit in 32. Returns false when a size or resolution is not positive
// or the margins leave no picture area.
bool ComputePrintLayout(int horzRes, int vertRes, int dpiX, int dpiY, int surfaceWidth, int surfaceHeight,
                        PrintLayout* layout);
