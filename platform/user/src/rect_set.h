// A set of pixels as rectangles that do not overlap: update regions and visible areas.
#pragma once

#include "platform/windef.h"

#include <vector>

namespace user {

class RectSet {
public:
    RectSet() = default;
    explicit RectSet(const RECT& r) { Add(r); }

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    RECT Bounds() const;
    void Clear() { rects_.clear(); }

    void Add(const RECT& r); // union
    void Subtract(const RECT& r);
    void Intersect(const RECT& r);
    void Intersect(const RectSet& other);
    void Offset(int dx, int dy);
    bool Contains(POINT p) const;

private:
    std::vector<RECT> rects_;
};

} // namespace user
