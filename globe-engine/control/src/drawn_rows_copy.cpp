// The control's copy of drawn rows into its window, run from the engine's rows-drawn callback.
#include "drawn_rows_copy.h"

#include <algorithm>

namespace zeqcontrol {

bool DrawnRowsCopy::Begin(HWND hwnd, Surface* surface, SIZE client, const RowExtents* shown, int width, int height)
{
    End();
    Forget();
    if (!hwnd || !surface || !shown || width <= 0 || height <= 0)
        return false;
    HDC windowDC = GetDC(hwnd);
    if (!windowDC)
        return false;
    HDC surfaceDC = zeqlibGetDC(surface);
    if (!surfaceDC) {
        ReleaseDC(hwnd, windowDC);
        return false;
    }
    window_ = hwnd;
    windowDC_ = windowDC;
    surface_ = surface;
    surfaceDC_ = surfaceDC;
    // The window shows the surface one pixel up and left: what a full copy of the frame copies.
    if (!copy_.Prepare(windowDC, 0, 0, client.cx, client.cy, surfaceDC, 1, 1) ||
        !zeqlibSetRowsDrawnCallback(surface, &DrawnRowsCopy::RowsDrawn, this)) {
        End();
        return false;
    }
    shown_ = shown;
    width_ = width;
    height_ = height;
    copied_.assign(size_t(height), 0);
    caller_ = std::this_thread::get_id();
    return true;
}

void DrawnRowsCopy::End()
{
    if (surface_)
        zeqlibSetRowsDrawnCallback(surface_, nullptr, nullptr);
    if (copy_.Prepared())
        copy_.Finish();
    if (surfaceDC_)
        zeqlibReleaseDC(surface_);
    if (windowDC_)
        ReleaseDC(window_, windowDC_);
    window_ = nullptr;
    windowDC_ = nullptr;
    surface_ = nullptr;
    surfaceDC_ = nullptr;
    shown_ = nullptr;
    anyCopied_ = std::find(copied_.begin(), copied_.end(), uint8_t(1)) != copied_.end();
}

void DrawnRowsCopy::Forget()
{
    std::fill(copied_.begin(), copied_.end(), uint8_t(0));
    anyCopied_ = false;
}

void DrawnRowsCopy::RowsDrawn(void* context, int top, int bottom, const RowExtents* extents)
{
    static_cast<DrawnRowsCopy*>(context)->CopyRange(top, bottom, extents);
}

void DrawnRowsCopy::CopyRange(int top, int bottom, const RowExtents* extents)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    // More than half the surface at once on the thread that called Begin is the rows the engine
    // passes once the frame is drawn (one thread, a frame drawn in batches), not a band: left to
    // the copy after the render, which shares a large copy out over the graphics layer's threads.
    if (2 * (bottom - top) > height_ && std::this_thread::get_id() == caller_)
        return;
    for (int from = std::max(top, 1); from < bottom; from += kCopyBlockRows) {
        const int to = std::min(bottom, from + kCopyBlockRows);
        const RECT r = ChangedRect(extents, shown_, from, to, width_, [](int) { return false; });
        if (r.left < r.right)
            copy_.CopyRows(r.top, r.bottom, r.left, r.right);
    }
    std::fill(copied_.begin() + top, copied_.begin() + std::max(top, bottom), uint8_t(1));
}

} // namespace zeqcontrol
