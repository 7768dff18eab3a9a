// A one-to-one copy resolved once and run a piece of rows at a time, from several threads at once.
#include "platform/prepared_copy.h"

#include "device_context.h"
#include "row_copy.h"

#include <algorithm>
#include <climits>

namespace gdi {
namespace {

// Moves the bound down to value only when value is smaller; when another thread changed it first,
// compare_exchange_weak reloads seen and the test is repeated.
void Lower(std::atomic<int>& bound, int value)
{
    int seen = bound.load(std::memory_order_relaxed);
    while (value < seen && !bound.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {}
}

void Raise(std::atomic<int>& bound, int value)
{
    int seen = bound.load(std::memory_order_relaxed);
    while (value > seen && !bound.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {}
}

} // namespace

// Everything is reset first, so a failed Prepare leaves CopyRows and Finish doing nothing. The
// bounds start at INT_MAX and INT_MIN so the first written area replaces them.
bool PreparedCopy::Prepare(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc)
{
    prepared_ = false;
    areas_.clear();
    writtenLeft_.store(INT_MAX, std::memory_order_relaxed);
    writtenTop_.store(INT_MAX, std::memory_order_relaxed);
    writtenRight_.store(INT_MIN, std::memory_order_relaxed);
    writtenBottom_.store(INT_MIN, std::memory_order_relaxed);
    for (int v : {x, y, width, height, xSrc, ySrc})
        if (!SaneCoordinate(v))
            return false;
    if (width <= 0 || height <= 0)
        return false;
    DeviceContext* d = Lookup<DeviceContext>(dest);
    DeviceContext* s = Lookup<DeviceContext>(src);
    if (!d || !s)
        return false;
    Canvas destination, source;
    if (!d->GetCanvas(&destination) || !s->GetCanvas(&source))
        return false;
    // BitBlt reads a source that is its destination from a copy; that is no piecewise copy.
    if (source.bitmap == destination.bitmap)
        return false;
    // No row loop for the pair of formats means no prepared copy.
    const std::optional<RowCopy> loop = FindRowCopy(source.bitmap->Format(), destination.bitmap->Format());
    if (!loop)
        return false;

    dst_ = destination.bitmap;
    src_ = source.bitmap;
    target_ = destination.target;
    origin_ = destination.origin;
    // rect_ is in bitmap coordinates: x 10, origin.x 5 and width 20 give left 15, right 35.
    rect_ = RECT{x + origin_.x, y + origin_.y, x + width + origin_.x, y + height + origin_.y};
    // Only the clip rectangles that meet the copy are kept, each cut to it.
    for (const RECT& clip : destination.clip) {
        RECT area;
        if (IntersectRect(&area, &clip, &rect_))
            areas_.push_back(area);
    }
    // A bitmap column plus srcDx_ is its source column: xSrc 0, source origin 0 and left 15 give
    // -15, so column 15 reads source column 0.
    srcDx_ = xSrc + source.origin.x - rect_.left;
    srcDy_ = ySrc + source.origin.y - rect_.top;
    convert_ = loop->convert;
    srcBytes_ = loop->srcBytes;
    dstBytes_ = loop->dstBytes;
    prepared_ = true;
    return true;
}

// Takes logical coordinates like Prepare and writes only the part of the copy inside them; it
// changes nothing but the atomic written bounds, so calls for different row ranges may run at
// once.
void PreparedCopy::CopyRows(int top, int bottom, int left, int right) const
{
    if (!prepared_)
        return;
    for (int v : {top, bottom, left, right})
        if (!SaneCoordinate(v))
            return;
    const RECT asked{left + origin_.x, top + origin_.y, right + origin_.x, bottom + origin_.y};
    const RowCopy loop{convert_, srcBytes_, dstBytes_};
    for (const RECT& area : areas_) {
        RECT piece;
        if (!IntersectRect(&piece, &area, &asked))
            continue;
        // Recorded before the source limits below, so the reported area covers the whole clipped
        // piece.
        Written(piece);
        // Columns whose source lies inside the source bitmap, and rows likewise: BitBlt draws no
        // others.
        int x0 = piece.left, x1 = piece.right;
        int s0 = x0 + srcDx_;
        // Columns left of the source are skipped: s0 of -3 moves x0 right by 3 and s0 to 0.
        if (s0 < 0) {
            x0 -= s0;
            s0 = 0;
        }
        // Caps the run at the source columns left from s0.
        if (x1 - x0 > src_->Width() - s0)
            x1 = x0 + (src_->Width() - s0);
        if (x1 <= x0)
            continue;
        for (int by = piece.top; by < piece.bottom; ++by) {
            const int sy = by + srcDy_;
            if (sy < 0 || sy >= src_->Height())
                continue;
            loop.Run(src_->Row(sy), s0, dst_->Row(by), x0, x1 - x0);
        }
    }
}

// Widens the written bounds to include area.
void PreparedCopy::Written(const RECT& area) const
{
    Lower(writtenLeft_, area.left);
    Lower(writtenTop_, area.top);
    Raise(writtenRight_, area.right);
    Raise(writtenBottom_, area.bottom);
}

// Runs once per Prepare, as it clears prepared_, after which CopyRows does nothing. The union of
// written pieces goes back to logical coordinates and is reported through Changed; when nothing
// was written, nothing is reported.
void PreparedCopy::Finish()
{
    if (!prepared_)
        return;
    prepared_ = false;
    const RECT written{writtenLeft_.load(std::memory_order_relaxed), writtenTop_.load(std::memory_order_relaxed),
                       writtenRight_.load(std::memory_order_relaxed), writtenBottom_.load(std::memory_order_relaxed)};
    if (written.left >= written.right || written.top >= written.bottom)
        return;
    Canvas canvas;
    canvas.bitmap = dst_;
    canvas.origin = origin_;
    canvas.target = target_;
    canvas.Changed(
        RECT{written.left - origin_.x, written.top - origin_.y, written.right - origin_.x, written.bottom - origin_.y});
}

} // namespace gdi
