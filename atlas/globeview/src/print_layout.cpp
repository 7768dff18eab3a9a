/*
 * Lays out a printed page: side margins of 0.75 inch and end margins of 0.5 inch from the
 * printer's dots per inch, a caption band of one end margin above the bottom margin, and the
 * picture area above it. The picture is then centred in that area and narrowed in one direction so
 * that its physical shape matches the on-screen surface. MulDiv64 gives the rounded integer
 * scaling used for the margins.
 */
#include "globeview/print_layout.h"

// Rounds to the nearest value, halves away from zero, e.g. 750 * 96 / 1000 = 72; a zero
// denominator yields 0.
int32_t MulDiv64(int64_t value, int64_t numerator, int64_t denominator)
{
    if (denominator == 0) {
        return 0;
    }
    int64_t product = value * numerator;
    bool negative = (product < 0) != (denominator < 0);
    int64_t a = product < 0 ? -product : product;
    int64_t b = denominator < 0 ? -denominator : denominator;
    int64_t q = (a + b / 2) / b;
    return int32_t(negative ? -q : q);
}

bool ComputePrintLayout(int horzRes, int vertRes, int dpiX, int dpiY, int surfaceWidth, int surfaceHeight,
                        PrintLayout* layout)
{
    if (!layout || horzRes <= 0 || vertRes <= 0 || dpiX <= 0 || dpiY <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) {
        return false;
    }
    const int sideMargin = MulDiv64(750, dpiX, 1000);
    const int endMargin = MulDiv64(500, dpiY, 1000);
    PrintLayout l;
    l.printable = {sideMargin, endMargin, horzRes - sideMargin, vertRes - endMargin};
    l.captionBand = {l.printable.left, l.printable.bottom - endMargin, l.printable.right, l.printable.bottom};
    l.pictureArea = {l.printable.left, l.printable.top, l.printable.right, l.captionBand.top};
    const int64_t w = l.pictureArea.right - l.pictureArea.left;
    const int64_t h = l.pictureArea.bottom - l.pictureArea.top;
    if (w <= 0 || h <= 0) {
        return false;
    }
    const int64_t px = dpiX, py = dpiY, W = surfaceWidth, H = surfaceHeight;
    // g is the width that keeps the surface's shape at the full height h, corrected for unequal
    // dpi; if it does not fit, the full width is kept and the height f is computed instead, e.g. a
    // 2:1 surface in a 1000 by 1000 area at equal dpi gives g = 2000 > 1000, so f = 500, centred
    // at 250 to 750.
    const int64_t g = px * W * h / (py * H);
    l.picture = l.pictureArea;
    if (g > w) {
        const int64_t f = py * H * w / (px * W);
        l.picture.top = LONG(l.pictureArea.top + (h - f) / 2);
        l.picture.bottom = LONG(l.pictureArea.top + (h + f) / 2);
    } else {
        l.picture.left = LONG(l.pictureArea.left + (w - g) / 2);
        l.picture.right = LONG(l.pictureArea.left + (w + g) / 2);
    }
    *layout = l;
    return true;
}
