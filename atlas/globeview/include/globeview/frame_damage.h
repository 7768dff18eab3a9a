// What the globe view's frames drew on its window surface, so that a frame clears only what the
// one before it drew and the window receives only what changed, while a turning globe needs no more.
//
// Two areas per surface row (columns [left, right) in surface coordinates, the surface being the
// client area with a one-pixel border):
// - drawn: what the frames drew since the surface was last cleared whole; everything else is the
//   clear colour. It is unknown ("whole") once anything drew that is not tracked (grid, labels,
//   the measuring overlay, animated icons), for a new surface and for a changed clear colour.
// - pending: where the surface may differ from the window's bitmap; whole after a full clear or
//   when the window's bitmap may have been drawn over (a paint).
// Each row keeps one span, the union of what was added to it, so it may cover a little more than
// was drawn; never less.
//
// A third area says what of the pending area reached the window already while the frame was drawn
// (the rows the engine handed over during its render, copied on the threads that drew them, each
// with what the clear emptied in it), so that the copy after the frame takes only the remainder:
// what was drawn after the render and the rows no band held. A rectangle drawn over a copied row
// after the render takes that row's copy back.
//
// The engine's label animations key on the surface's clear generation, which only a full clear
// moves. A partial clear leaves it where it is, which is safe: it runs only while nothing untracked
// was drawn since the last full clear, so no animated icon belongs to the current generation.
#pragma once

#include "vornik/vornik.h"

#include <cstdint>
#include <vector>

namespace globeview {

class FrameDamage {
public:
    struct Span {
        int32_t left;
        int32_t right; // empty when right <= left
    };

    // Forgets everything: the next frame clears and copies the whole surface.
    void Reset();

    // ---- the frame's clear ----
    // Whether the next frame may clear only what was drawn: the drawn area is known, for the same
    // surface, of `width` x `height` pixels, cleared last to `clearColour`.
    bool CanClearDrawn(const Surface* surface, int width, int height, COLORREF clearColour) const;
    // Fills the drawn spans of the locked surface `info` with the clear value read after the last
    // full clear; they join the pending area and the drawn area becomes empty.
    void ClearDrawn(const SurfaceLockInfo& info);
    // The same for rows [top, bottom) alone, right before the render draws them: called on the
    // engine's threads, several at once for disjoint rows (it writes only those rows' entries),
    // after ForgetCopiedWhileDrawn on the frame's thread.
    void ClearDrawnRows(const SurfaceLockInfo& info, int top, int bottom);
    // The surface was just cleared whole to `clearColour`: its top-left pixel is the clear value.
    // Nothing is drawn, everything is pending.
    void ClearedWhole(const Surface* surface, const SurfaceLockInfo& info, COLORREF clearColour);

    // ---- what the frame drew ----
    // The engine's row extents of a render (one per surface row, top first).
    void AddRows(const RowExtents* rows, size_t count);
    // A rectangle in surface coordinates.
    void AddRect(int left, int top, int right, int bottom);
    // Something drew where nothing tracks it: the next frame clears the whole surface, and the
    // next copy copies it all.
    void DrewUntracked();

    // ---- copies made while the frame is drawn ----
    // On the frame's thread, before a render whose rows are copied to the window as they are
    // drawn: the copy after the frame takes only the remainder.
    void BeginCopiesWhileDrawn() { anyCopiedWhileDrawn_ = true; }
    // Surface row `row`, drawn by the render in `drawn` (its extents), goes to the window while
    // the render runs: returns what of it to copy, what is pending there (all of it after a full
    // clear, the spans the clear emptied) joined with what the render drew, and records that as
    // reached. Called on the engine's threads, several at once for different rows: it writes only
    // that row's entry.
    Span CopyWhileDrawn(int row, const RowExtents& drawn);
    // Forgets the copies made while drawn (the surface changed under them, or the render failed
    // part way): the next copy takes all that is pending.
    void ForgetCopiedWhileDrawn();

    // ---- the copy to the window ----
    // The window's bitmap may no longer show the surface anywhere: the next copy copies it all.
    void WindowInvalid()
    {
        pendingWhole_ = true;
        wholeByClear_ = false;
    }
    bool CopyWhole() const { return pendingWhole_; }
    // Whether RemainderOf tells what to copy: nothing but tracked drawing and full clears (every
    // row pending from edge to edge) since the last copy, and the window not spoilt.
    bool RemainderKnown() const { return !pendingWhole_ || wholeByClear_; }
    // The pending rows in surface coordinates; empty spans for rows without change.
    const std::vector<Span>& Pending() const { return pending_; }
    // Whether rows were copied while drawn since the last copy, so the remainder is what to copy.
    bool AnyCopiedWhileDrawn() const { return anyCopiedWhileDrawn_; }
    // What of pending row `row` has not reached the window: the pending span (the whole row after a
    // full clear) less what was copied while drawn, as up to two spans (empty ones for nothing).
    struct Remainder {
        Span first;
        Span second;
    };
    Remainder RemainderOf(size_t row) const;
    // The copy was made: nothing is pending.
    void Copied();

private:
    static void Widen(Span& span, int32_t left, int32_t right);
    void Add(int32_t row, int32_t left, int32_t right);

    const Surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    COLORREF clearColour_ = 0;
    uint32_t clearValue_ = 0;
    int clearBytes_ = 0; // bytes of a pixel; 0 where spans cannot be cleared
    bool drawnKnown_ = false;
    bool pendingWhole_ = true;
    bool wholeByClear_ = false; // pendingWhole_ from a full clear alone
    bool anyCopiedWhileDrawn_ = false;
    std::vector<Span> drawn_;
    std::vector<Span> pending_;
    std::vector<Span> copiedWhileDrawn_;
};

} // namespace globeview
