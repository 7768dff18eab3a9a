// The drawn and pending areas of the globe view's window surface.
#include "globeview/frame_damage.h"

#include "platform/fill.h"

#include <algorithm>
#include <cstring>

namespace globeview {

namespace {

constexpr FrameDamage::Span kEmpty{0, 0};

} // namespace

// Back to the unknown state: no surface is recorded and the whole surface is pending, so the next
// copy covers everything.
void FrameDamage::Reset()
{
    surface_ = nullptr;
    width_ = 0;
    height_ = 0;
    clearBytes_ = 0;
    drawnKnown_ = false;
    pendingWhole_ = true;
    wholeByClear_ = false;
    drawn_.clear();
    pending_.clear();
    copiedWhileDrawn_.clear();
    anyCopiedWhileDrawn_ = false;
}

// In-place clearing needs a clear pixel recorded by ClearedWhole for this same surface, size and
// colour. clearBytes_ stays 0 for depths other than 15, 16 or 32 bits.
bool FrameDamage::CanClearDrawn(const Surface* surface, int width, int height, COLORREF clearColour) const
{
    return drawnKnown_ && clearBytes_ != 0 && surface == surface_ && width == width_ && height == height_ &&
           (clearColour & 0xFFFFFF) == clearColour_;
}

void FrameDamage::ClearDrawn(const SurfaceLockInfo& info)
{
    // The rows are drawn anew: what reached the window of an earlier frame says nothing now.
    ForgetCopiedWhileDrawn();
    ClearDrawnRows(info, 0, info.height);
}

void FrameDamage::ClearDrawnRows(const SurfaceLockInfo& info, int top, int bottom)
{
    // Rows are limited to both the recorded and the locked height, and columns to both widths, so
    // a resized surface is not written past its edge.
    top = std::max(top, 0);
    bottom = std::min({bottom, height_, info.height});
    for (int y = top; y < bottom; ++y) {
        Span& s = drawn_[size_t(y)];
        const int32_t left = std::max<int32_t>(s.left, 0);
        const int32_t right = std::min<int32_t>(s.right, std::min(width_, info.width));
        if (left < right) {
            uint8_t* row = info.topRow + ptrdiff_t(y) * info.pitch;
            // Each drawn span is filled with the recorded clear value and joins the pending span,
            // so the erased pixels still reach the window. The drawn span then becomes empty.
            if (clearBytes_ == 2)
                platform::Fill16(row + ptrdiff_t(left) * 2, size_t(right - left), uint16_t(clearValue_));
            else
                platform::Fill32(row + ptrdiff_t(left) * 4, size_t(right - left), clearValue_);
            Widen(pending_[size_t(y)], left, right);
        }
        s = kEmpty;
    }
}

void FrameDamage::ClearedWhole(const Surface* surface, const SurfaceLockInfo& info, COLORREF clearColour)
{
    surface_ = surface;
    width_ = info.width;
    height_ = info.height;
    clearColour_ = clearColour & 0xFFFFFF;
    clearBytes_ = 0;
    // The clear value is read back from the top-left pixel, so it is already in the surface's own
    // pixel format.
    if (info.width > 0 && info.height > 0 && info.topRow) {
        if (info.bitsPerPixel == 15 || info.bitsPerPixel == 16) {
            uint16_t v;
            std::memcpy(&v, info.topRow, sizeof v);
            clearValue_ = v;
            clearBytes_ = 2;
        } else if (info.bitsPerPixel == 32) {
            std::memcpy(&clearValue_, info.topRow, sizeof clearValue_);
            clearBytes_ = 4;
        }
    }
    drawnKnown_ = true;
    pendingWhole_ = true;
    // Every row is pending from edge to edge, whatever the window showed before.
    wholeByClear_ = true;
    drawn_.assign(size_t(std::max(height_, 0)), kEmpty);
    pending_.assign(size_t(std::max(height_, 0)), kEmpty);
    copiedWhileDrawn_.assign(size_t(std::max(height_, 0)), kEmpty);
    anyCopiedWhileDrawn_ = false;
}

// An empty span is replaced; otherwise the result covers both spans and any gap between them.
// [10,20) widened by [30,40) gives [10,40).
void FrameDamage::Widen(Span& span, int32_t left, int32_t right)
{
    if (span.right <= span.left) {
        span = Span{left, right};
        return;
    }
    span.left = std::min(span.left, left);
    span.right = std::max(span.right, right);
}

void FrameDamage::Add(int32_t row, int32_t left, int32_t right)
{
    if (row < 0 || row >= int32_t(drawn_.size()))
        return;
    left = std::max<int32_t>(left, 0);
    right = std::min<int32_t>(right, width_);
    if (left >= right)
        return;
    Widen(drawn_[size_t(row)], left, right);
    Widen(pending_[size_t(row)], left, right);
}

void FrameDamage::AddRows(const RowExtents* rows, size_t count)
{
    if (!rows)
        return;
    for (size_t y = 0; y < count && y < drawn_.size(); ++y)
        Add(int32_t(y), rows[y].left, rows[y].right);
}

void FrameDamage::AddRect(int left, int top, int right, int bottom)
{
    for (int y = std::max(top, 0); y < bottom && y < int(drawn_.size()); ++y) {
        Add(y, left, right);
        // Drawn over what reached the window while drawn: the row goes again, all of it pending.
        Span& copied = copiedWhileDrawn_[size_t(y)];
        // Spans overlap when the larger left is below the smaller right; copied [10,40) and a rect
        // from 30 to 80 overlap.
        if (std::max(copied.left, left) < std::min(copied.right, right))
            copied = kEmpty;
    }
}

FrameDamage::Span FrameDamage::CopyWhileDrawn(int row, const RowExtents& drawn)
{
    if (row < 0 || row >= int(copiedWhileDrawn_.size()))
        return kEmpty;
    // What goes to the window for this row now: the pending span (or the whole row while
    // pendingWhole_ is set), widened by the part just drawn. It is remembered so RemainderOf can
    // leave it out later.
    Span span = pendingWhole_ ? Span{0, width_} : pending_[size_t(row)];
    const int32_t left = std::max<int32_t>(drawn.left, 0);
    const int32_t right = std::min<int32_t>(drawn.right, width_);
    if (left < right)
        Widen(span, left, right);
    if (span.right <= span.left)
        span = kEmpty;
    copiedWhileDrawn_[size_t(row)] = span;
    return span;
}

void FrameDamage::ForgetCopiedWhileDrawn()
{
    std::fill(copiedWhileDrawn_.begin(), copiedWhileDrawn_.end(), kEmpty);
    anyCopiedWhileDrawn_ = false;
}

FrameDamage::Remainder FrameDamage::RemainderOf(size_t row) const
{
    if (row >= pending_.size())
        return Remainder{kEmpty, kEmpty};
    const Span p = pendingWhole_ ? Span{0, width_} : pending_[row];
    const Span& c = row < copiedWhileDrawn_.size() ? copiedWhileDrawn_[row] : kEmpty;
    // The pending span minus the part already copied, in up to two pieces. Pending [0,100) with
    // [20,60) copied leaves [0,20) and [60,100).
    if (p.right <= p.left || c.right <= c.left || c.right <= p.left || p.right <= c.left)
        return Remainder{p, kEmpty};
    Remainder r{kEmpty, kEmpty};
    if (p.left < c.left)
        r.first = Span{p.left, c.left};
    if (c.right < p.right)
        r.second = Span{c.right, p.right};
    return r;
}

void FrameDamage::DrewUntracked()
{
    // Untracked drawing leaves the drawn spans unknown, which blocks in-place clearing, and puts
    // the whole surface back to pending.
    drawnKnown_ = false;
    pendingWhole_ = true;
    wholeByClear_ = false;
}

void FrameDamage::Copied()
{
    // After a copy to the window nothing is pending, and the record of rows copied while drawn is
    // dropped.
    pendingWhole_ = false;
    wholeByClear_ = false;
    std::fill(pending_.begin(), pending_.end(), kEmpty);
    ForgetCopiedWhileDrawn();
}

} // namespace globeview
