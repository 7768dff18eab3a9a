/*
 * Keeps a pixel region as a list of rectangles that never overlap, with right and bottom edges
 * outside. Add appends only the parts of a new rectangle that no stored one covers, and Subtract
 * replaces each stored rectangle by its parts outside the removed one; both split rectangles with
 * Cut. Intersect clips each rectangle, and Offset moves them all, so neither can create overlap.
 */
#include "rect_set.h"

#include <algorithm>

namespace user {
namespace {

bool Valid(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

// Appends the parts of `a` outside `b`.
void Cut(const RECT& a, const RECT& b, std::vector<RECT>& out)
{
    // Edges that only touch count as apart, since the rectangles are half-open; in that case a is
    // kept whole.
    if (a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top) {
        out.push_back(a);
        return;
    }
    // Full-width strips above and below b come first, and the side strips span only the rows left
    // between them. For a={0,0,10,10} and b={5,5,20,20} this gives {0,0,10,5} and then {0,5,5,10}.
    LONG top = a.top, bottom = a.bottom;
    if (b.top > a.top) {
        out.push_back({a.left, a.top, a.right, b.top});
        top = b.top;
    }
    if (b.bottom < a.bottom) {
        out.push_back({a.left, b.bottom, a.right, a.bottom});
        bottom = b.bottom;
    }
    if (b.left > a.left)
        out.push_back({a.left, top, b.left, bottom});
    if (b.right < a.right)
        out.push_back({b.right, top, a.right, bottom});
}

} // namespace

RECT RectSet::Bounds() const
{
    if (rects_.empty())
        return {};
    RECT b = rects_[0];
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void RectSet::Add(const RECT& r)
{
    if (!Valid(r))
        return;
    // Keep only the parts of r that are new, so the rectangles never overlap.
    std::vector<RECT> pieces{r};
    for (const RECT& have : rects_) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            Cut(p, have, next);
        pieces.swap(next);
        // Once every piece is covered the rectangle adds nothing, so the rest of the loop is
        // skipped.
        if (pieces.empty())
            return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void RectSet::Subtract(const RECT& r)
{
    if (!Valid(r))
        return;
    std::vector<RECT> next;
    for (const RECT& have : rects_)
        Cut(have, r, next);
    rects_.swap(next);
}

void RectSet::Intersect(const RECT& r)
{
    std::vector<RECT> next;
    for (const RECT& have : rects_) {
        RECT i{std::max(have.left, r.left), std::max(have.top, r.top), std::min(have.right, r.right),
               std::min(have.bottom, r.bottom)};
        if (Valid(i))
            next.push_back(i);
    }
    rects_.swap(next);
}

void RectSet::Intersect(const RectSet& other)
{
    RectSet result;
    for (const RECT& o : other.rects_) {
        // Each rectangle of other clips its own copy of this set.
        RectSet part = *this;
        part.Intersect(o);
        for (const RECT& r : part.rects_)
            result.rects_.push_back(r); // parts of disjoint rectangles stay disjoint
    }
    rects_.swap(result.rects_);
}

void RectSet::Offset(int dx, int dy)
{
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool RectSet::Contains(POINT p) const
{
    for (const RECT& r : rects_)
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return true;
    return false;
}

} // namespace user
