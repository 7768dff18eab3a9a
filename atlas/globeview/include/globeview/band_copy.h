// Copying the window surface into the window while the engine draws it: each band of rows the
// render hands over is converted into the window's bitmap at once, on the thread that drew it,
// so that after the render only a small remainder is left to copy (see FrameDamage).
#pragma once

#include "globeview/frame_damage.h"
#include "platform/prepared_copy.h"
#include "vornik/vornik.h"

namespace globeview {

class BandCopy {
public:
    BandCopy() = default;
    ~BandCopy() { End(false); }
    BandCopy(const BandCopy&) = delete;
    BandCopy& operator=(const BandCopy&) = delete;

    // Before a render of `surface` (the client area, `width` x `height`, inside a one-pixel
    // border): copies each row the render hands over, in its drawn extents, into `windowDC` at the
    // client's origin, and records it in `damage`. False, with nothing started, when the copy
    // cannot be prepared (the caller copies after the render as before). `windowDC` and
    // `damage` stay valid until End.
    bool Begin(Surface* surface, HDC windowDC, int width, int height, FrameDamage& damage);
    // After the render: reports to the window what reached it; when the render failed (`drawn`
    // false) forgets the rows copied, so the copy after the frame takes all that is pending.
    void End(bool drawn);

private:
    static void RowsDrawn(void* context, int top, int bottom, const RowExtents* rows);

    gdi::PreparedCopy copy_;
    Surface* surface_ = nullptr; // non-null between Begin and End, with its DC out
    FrameDamage* damage_ = nullptr;
    int height_ = 0;
};

} // namespace globeview
