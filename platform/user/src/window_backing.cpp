// The backing bitmap of each top-level window, and telling the display backend a top-level window
// changed.
#include "core.h"

#include "platform/winerror.h"

#include <algorithm>
#include <cstring>

namespace user {

// Keeps a top-down 32-bit bitmap the size of the window rectangle, at least 1x1. The same size
// keeps the bitmap. A new size copies the overlapping top-left area row by row, so content
// survives a resize, then frees the old bitmap. If the new bitmap cannot be made, it returns false
// with ERROR_NOT_ENOUGH_MEMORY and keeps the old one.
bool EnsureBacking(Window* top)
{
    int width = std::max<LONG>(1, top->rect.right - top->rect.left);
    int height = std::max<LONG>(1, top->rect.bottom - top->rect.top);
    gdi::BitmapInfo old;
    if (top->backing && gdi::DescribeBitmap(top->backing, &old) && old.width == width && old.height == height)
        return true;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        // Above the bitmap limit, or no memory: the caller refuses the size.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    gdi::BitmapInfo now;
    gdi::DescribeBitmap(bitmap, &now);
    if (top->backing) {
        int rows = std::min(old.height, height);
        // Four bytes per pixel at 32 bits per pixel. Rows are copied using each bitmap's own
        // stride.
        int bytes = std::min(old.width, width) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(now.bits + size_t(y) * now.stride, old.bits + size_t(y) * old.stride, size_t(bytes));
        DeleteObject(top->backing);
    }
    top->backing = bitmap;
    return true;
}

// A window that is not top-level is ignored.
void NotifyChanged(Window* w)
{
    if (IsTopLevel(w))
        S().composer.LayoutChanged();
    if (IsTopLevel(w) && S().backend)
        S().backend->TopLevelChanged(w->handle);
}

HBITMAP BackingBitmap(HWND topLevel)
{
    Window* w = W(topLevel);
    return w && IsTopLevel(w) ? w->backing : nullptr;
}

} // namespace user
