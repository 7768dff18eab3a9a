// Clearing the window surface and copying it into the window while the engine draws it, on the
// engine's threads: each band of rows is cleared of what the frames before drew there just before
// the render draws it, and converted into the window's bitmap as soon as the render hands it over
// (what it drew and what the clear changed), so that after the render only a small remainder is
// left to copy (see FrameDamage).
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

// While it lives, a render of `surface` clears what the frames before drew (the partial clear of
// FrameDamage::ClearDrawn) band by band, on the engine thread about to draw each band. The engine
// passes every row once whether the render draws or fails; where the callback cannot be set, the
// rows are cleared at once.
class BandClear {
public:
    BandClear(Surface* surface, FrameDamage& damage);
    ~BandClear();
    BandClear(const BandClear&) = delete;
    BandClear& operator=(const BandClear&) = delete;

private:
    static void RowsToDraw(void* context, int top, int bottom);

    FrameDamage& damage_;
    SurfaceLockInfo info_{};
    Surface* surface_ = nullptr; // with the callback set
};

} // namespace globeview
