// Each band of the window surface cleared as the engine is about to draw it and copied into the
// window as the engine hands it over.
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
    // Surface row y is client row y - 1; rows of equal spans go in one piece.
    top = std::max(top, 1);
    bottom = std::min(bottom, self->height_ + 1);
    const auto copyRun = [self](int from, int to, FrameDamage::Span span) {
        if (span.left < span.right)
            self->copy_.CopyRows(from - 1, to - 1, span.left - 1, span.right - 1);
    };
    int runTop = top;
    FrameDamage::Span run{0, 0};
    for (int y = top; y < bottom; ++y) {
        const FrameDamage::Span span = self->damage_->CopyWhileDrawn(y, rows[y]);
        if (y > runTop && (span.left != run.left || span.right != run.right)) {
            copyRun(runTop, y, run);
            runTop = y;
        }
        run = span;
    }
    if (runTop < bottom)
        copyRun(runTop, bottom, run);
}

BandClear::BandClear(Surface* surface, FrameDamage& damage) : damage_(damage)
{
    if (!zeqlibLockSurface(surface, &info_))
        return;
    zeqlibUnlockSurface(surface);
    if (!zeqlibSetRowsToDrawCallback(surface, RowsToDraw, this)) {
        damage.ClearDrawn(info_);
        return;
    }
    // The rows are drawn anew, as ClearDrawn says for a clear at once.
    damage.ForgetCopiedWhileDrawn();
    surface_ = surface;
}

BandClear::~BandClear()
{
    if (surface_)
        zeqlibSetRowsToDrawCallback(surface_, nullptr, nullptr);
}

void BandClear::RowsToDraw(void* context, int top, int bottom)
{
    auto* self = static_cast<BandClear*>(context);
    self->damage_.ClearDrawnRows(self->info_, top, bottom);
}

} // namespace globeview
