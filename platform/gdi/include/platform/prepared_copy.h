// A one-to-one copy from one device context to another, resolved once and then run a piece of
// rows at a time from several threads: how a view copies each band of a frame into its window as
// soon as the band is drawn, on the thread that drew it.
#pragma once

#include "platform/gdi.h"

#include <atomic>
#include <vector>

namespace gdi {

class Bitmap;

class PreparedCopy {
public:
    PreparedCopy() = default;
    PreparedCopy(const PreparedCopy&) = delete;
    PreparedCopy& operator=(const PreparedCopy&) = delete;

    // Resolves what BitBlt(dest, x, y, width, height, src, xSrc, ySrc, SRCCOPY) would copy: both
    // bitmaps, the destination's clip and visible area, the offsets and the run loop. False, with
    // nothing prepared, where BitBlt would not copy the pair in whole runs (a handle that is not a
    // DC, a DC without pixels, a source that is the destination's own bitmap, layouts converted a
    // pixel at a time, an empty or out-of-range rectangle): the caller then calls BitBlt. Until
    // Finish, both DCs, their bitmaps and the destination's clip and window must stay as they are.
    bool Prepare(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc);

    // Writes exactly the bytes BitBlt would write for the destination rectangle [left, right) x
    // [top, bottom) (destination DC coordinates), cut to the prepared rectangle and the clip.
    // Several threads may call it at once for disjoint rows; it touches no handle, no DC state
    // and no helper thread. Does nothing when nothing is prepared.
    void CopyRows(int top, int bottom, int left, int right) const;

    // On the preparing thread, once every CopyRows call has returned: reports the bounds of what
    // they wrote as changed to the destination's window, as BitBlt does (nothing when they wrote
    // nothing), and ends the preparation.
    void Finish();

    bool Prepared() const { return prepared_; }

private:
    // Widens the written bounds to `area` (bitmap coordinates); safe from several threads.
    void Written(const RECT& area) const;

    using RunLoop = void (*)(const BYTE* src, BYTE* dst, int count);

    bool prepared_ = false;
    Bitmap* dst_ = nullptr;
    const Bitmap* src_ = nullptr;
    WindowTarget* target_ = nullptr;
    POINT origin_{0, 0};        // destination DC (0, 0) in its bitmap
    RECT rect_{0, 0, 0, 0};     // the prepared rectangle in destination bitmap coordinates
    std::vector<RECT> areas_;   // the prepared rectangle cut to each visible clip rectangle
    int srcDx_ = 0, srcDy_ = 0; // destination bitmap coordinates to source bitmap coordinates
    RunLoop convert_ = nullptr; // null: bytes copied as they are
    int srcBytes_ = 0, dstBytes_ = 0;
    mutable std::atomic<int> writtenLeft_{0}, writtenTop_{0}, writtenRight_{0}, writtenBottom_{0};
};

} // namespace gdi
