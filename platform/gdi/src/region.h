// A region: an area of the plane kept as rectangles in bands (rows of equal top and bottom, sorted
// by top, then by left; no two overlap, and touching neighbours in a band are merged).
#pragma once

#include "objects.h"

#include <optional>
#include <vector>

namespace gdi {

// Bounds that keep a small region description from costing time and memory out of proportion to
// its size: rectangles taken in, rectangles in a result, rectangles visited while building one.
constexpr size_t kMaxRegionInput = size_t{1} << 16;
constexpr size_t kMaxRegionRects = size_t{1} << 20;
constexpr size_t kMaxRegionWork = size_t{1} << 24;

class RectSet {
public:
    RectSet() = default;
    // Any rectangles, overlapping or empty ones included; nothing past the bounds above.
    static std::optional<RectSet> FromRects(const std::vector<RECT>& rects);
    static RectSet FromRect(const RECT& rect);

    const std::vector<RECT>& Rects() const { return rects_; }
    bool Empty() const { return rects_.empty(); }
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    void Offset(int dx, int dy);

    enum class Op { And, Or, Xor, Diff };
    // Nothing when the result would pass the bounds above.
    static std::optional<RectSet> Combine(const RectSet& a, const RectSet& b, Op op);

    friend bool operator==(const RectSet&, const RectSet&) = default;

private:
    std::vector<RECT> rects_;
};

class Region : public Object {
public:
    static constexpr Kind kKind = Kind::Region;
    explicit Region(RectSet set) : Object(Kind::Region), set(std::move(set)) {}
    RectSet set;
};

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionComplexity(const RectSet& set);

} // namespace gdi
