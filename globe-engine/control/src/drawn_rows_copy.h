// Copies a drag frame into the control's window range of rows by range of rows as the engine
// hands them over, on the thread that drew them, while the rest of the frame is still being drawn.
#pragma once

#include "zeq/zeqlib.h"

#include "platform/prepared_copy.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace zeqcontrol {

// Rows copied to the window as one rectangle: the bounds of their extents. Bands the engine hands
// over are about this tall, so a band is one or two copies.
constexpr int kCopyBlockRows = 32;

// The window rectangle of surface rows [top, bottom) where a pixel may differ from the frame the
// window shows: the bounds of this frame's extents `drawn` (null: every row from edge to edge)
// and the shown frame's `shown`, without the rows `skip(row)` is true for. The window shows the
// surface one pixel up and left (its row and column 0 are not shown). Empty when nothing differs.
template <class Skip>
RECT ChangedRect(const RowExtents* drawn, const RowExtents* shown, int top, int bottom, int width, Skip skip)
{
    top = std::max(top, 1);
    int left = width;
    int right = 0;
    for (int row = top; row < bottom; ++row) {
        if (skip(row))
            continue;
        for (const RowExtents& e : {drawn ? drawn[row] : RowExtents{0, width}, shown[row]}) {
            if (e.left < e.right) {
                left = std::min(left, e.left);
                right = std::max(right, e.right);
            }
        }
    }
    left = std::max(left, 1);
    right = std::min(right, width);
    if (left >= right)
        return RECT{0, 0, 0, 0};
    return RECT{left - 1, top - 1, right - 1, bottom - 1};
}

class DrawnRowsCopy {
public:
    DrawnRowsCopy() = default;
    ~DrawnRowsCopy() { End(); }
    DrawnRowsCopy(const DrawnRowsCopy&) = delete;
    DrawnRowsCopy& operator=(const DrawnRowsCopy&) = delete;

    // Prepares the copy of `surface` (width x height) one pixel up and left into window `hwnd`,
    // whose client is `client`, and sets itself as the surface's rows-drawn callback. A range of
    // rows handed over is copied where its rows' extents or `shown` (the extents of the frame the
    // window shows, one per surface row, unchanged until End) say anything may differ. False, with
    // no callback set and nothing copied, when the window or the surface gives no device context or
    // the copy cannot be prepared: the caller then copies the frame as it always does.
    bool Begin(HWND hwnd, Surface* surface, SIZE client, const RowExtents* shown, int width, int height);

    // After the render, on the thread that called Begin: clears the callback, reports what was
    // copied to the window and gives the device contexts back. Does nothing when nothing is begun.
    void End();

    // Whether surface row `row` was copied since the last Begin; Forget makes every row uncopied.
    // Rows handed over but left to the copy after the render are not copied.
    bool Copied(int row) const { return row >= 0 && size_t(row) < copied_.size() && copied_[size_t(row)]; }
    bool AnyCopied() const { return anyCopied_; }
    void Forget();

private:
    static void RowsDrawn(void* context, int top, int bottom, const RowExtents* extents);
    void CopyRange(int top, int bottom, const RowExtents* extents);

    gdi::PreparedCopy copy_;
    HWND window_ = nullptr;
    HDC windowDC_ = nullptr;
    Surface* surface_ = nullptr;
    HDC surfaceDC_ = nullptr;
    const RowExtents* shown_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::thread::id caller_;
    // Per surface row, set by whichever thread copied it (each row by one thread).
    std::vector<uint8_t> copied_;
    bool anyCopied_ = false; // worked out in End, on the calling thread
};

} // namespace zeqcontrol
