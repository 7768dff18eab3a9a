// Each band of the window surface copied into the window as the engine hands it over.
#include "globeview/band_copy.h"

#include <algorithm>

namespace globeview {

bool BandCopy::Begin(Surface* surface, HDC windowDC, int width, int height, FrameDamage& damage)
{
    End(false);
    if (!surface || !windowDC || width <= 0 || height <= 0)
        return false;
    HDC surfaceDC = zeqlibGetDC(surface);
    if (!surfaceDC)
        return false;
    if (!copy_.Prepare(windowDC, 0, 0, width, height, surfaceDC, 1, 1) ||
        !zeqlibSetRowsDrawnCallback(surface, RowsDrawn, this)) {
        copy_.Finish();
        zeqlibReleaseDC(surface);
        return false;
    }
    surface_ = surface;
    damage_ = &damage;
    height_ = height;
    damage.BeginCopiesWhileDrawn();
    return true;
}

void BandCopy::End(bool drawn)
{
    if (!surface_)
        return;
    zeqlibSetRowsDrawnCallback(surface_, nullptr, nullptr);
    copy_.Finish();
    zeqlibReleaseDC(surface_);
    if (!drawn)
        damage_->ForgetCopiedWhileDrawn();
    surface_ = nullptr;
    damage_ = nullptr;
}

void BandCopy::RowsDrawn(void* context, int top, int bottom, const RowExtents* rows)
{
    auto* self = static_cast<BandCopy*>(context);
    if (!rows)
        return;
    // Surface row y is client row y - 1; rows of equal extents go in one piece.
    top = std::max(top, 1);
    bottom = std::min(bottom, self->height_ + 1);
    for (int y = top; y < bottom;) {
        const RowExtents span = rows[y];
        int next = y + 1;
        while (next < bottom && rows[next].left == span.left && rows[next].right == span.right)
            ++next;
        if (span.left < span.right)
            self->copy_.CopyRows(y - 1, next - 1, span.left - 1, span.right - 1);
        y = next;
    }
    self->damage_->CopiedWhileDrawn(top, bottom, rows);
}

} // namespace globeview
