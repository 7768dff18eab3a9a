/*
 * Keeps regions as banded rectangle lists and implements the region API over them. Build sweeps
 * down the distinct tops and bottoms of both inputs. At each band it asks an ActiveRects per input
 * for the x-intervals covering that band, and CombineIntervals merges the two with the operation.
 * A band is folded into the band above when it has the same intervals and touches it. FromRects
 * and Combine both produce their lists through Build. The API functions look up Region handles,
 * refuse coordinates outside kCoordinateLimit, and report the shape through RegionComplexity.
 */
#include "region.h"

#include "platform/gdi.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace gdi {
namespace {

using Intervals = std::vector<std::pair<LONG, LONG>>; // [left, right), sorted, disjoint, not touching

// Decides whether a point belongs to the result from whether it lies in A and whether it lies in
// B.
bool Apply(RectSet::Op op, bool inA, bool inB)
{
    switch (op) {
    case RectSet::Op::And:
        return inA && inB;
    case RectSet::Op::Or:
        return inA || inB;
    case RectSet::Op::Xor:
        return inA != inB;
    case RectSet::Op::Diff:
        return inA && !inB;
    }
    return false;
}

// One sweep over the edges of both interval lists (each sorted and disjoint).
Intervals CombineIntervals(const Intervals& a, const Intervals& b, RectSet::Op op)
{
    // Each interval contributes its start and its end, tagged 1 for list a and 2 for list b. Every
    // edge toggles that list's bit in the running state.
    std::vector<std::pair<LONG, int>> edges; // x, bit of the list whose state flips there
    edges.reserve(2 * (a.size() + b.size()));
    for (auto& iv : a) {
        edges.emplace_back(iv.first, 1);
        edges.emplace_back(iv.second, 1);
    }
    for (auto& iv : b) {
        edges.emplace_back(iv.first, 2);
        edges.emplace_back(iv.second, 2);
    }
    std::sort(edges.begin(), edges.end());
    Intervals out;
    int state = 0;
    bool in = false;
    LONG start = 0;
    for (size_t i = 0; i < edges.size();) {
        LONG x = edges[i].first;
        // All edges at one x are applied before the result is tested, so touching pieces join. For
        // Or over a=[0,5) and b=[5,9): at 5 both bits flip, state goes 1→2, and the result stays
        // inside, giving one interval [0,9).
        for (; i < edges.size() && edges[i].first == x; ++i)
            state ^= edges[i].second;
        bool now = Apply(op, state & 1, state & 2);
        // x grows strictly between tests, so the emitted intervals are sorted, disjoint and never
        // touch.
        if (now && !in)
            start = x;
        else if (!now && in)
            out.emplace_back(start, x);
        in = now;
    }
    return out;
}

// The rectangles of one list that cover a band, kept as the sweep moves down.
class ActiveRects {
public:
    // Empty rectangles are dropped and the rest are ordered by top. Band must then be called with
    // tops that never decrease, since next_ only moves forward.
    explicit ActiveRects(const std::vector<RECT>& rects)
    {
        for (const RECT& r : rects)
            if (r.left < r.right && r.top < r.bottom)
                pending_.push_back(r);
        std::sort(pending_.begin(), pending_.end(), [](const RECT& x, const RECT& y) { return x.top < y.top; });
    }
    // The union of the x-ranges of the rectangles that cover the band [top, bottom).
    size_t ActiveCount() const { return active_.size(); }
    // Retires rectangles ending at or above top and admits those starting at or above it. Build
    // calls this at every distinct top and bottom, so within a band the active set is constant.
    Intervals Band(LONG top)
    {
        active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const RECT& r) { return r.bottom <= top; }),
                      active_.end());
        while (next_ < pending_.size() && pending_[next_].top <= top)
            active_.push_back(pending_[next_++]);
        Intervals raw;
        for (const RECT& r : active_)
            raw.emplace_back(r.left, r.right);
        std::sort(raw.begin(), raw.end());
        Intervals merged;
        for (auto& iv : raw) {
            // Overlapping or touching ranges merge: [0,4), [4,6), [5,9) become [0,9).
            if (!merged.empty() && iv.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, iv.second);
            else
                merged.push_back(iv);
        }
        return merged;
    }

private:
    // Sorted by top; next_ indexes the first one not yet admitted.
    std::vector<RECT> pending_;
    size_t next_ = 0;
    std::vector<RECT> active_;
};

// Builds the banded rectangle list of `op` over two arbitrary rectangle lists; nothing when the
// result would pass kMaxRegionRects or the sweep would visit more than kMaxRegionWork rectangles
// (thin staggered rectangles make a number of bands times a number of rectangles).
std::optional<std::vector<RECT>> Build(const std::vector<RECT>& a, const std::vector<RECT>& b, RectSet::Op op)
{
    // Only non-empty rectangles supply ys. After sorting and removing duplicates, each consecutive
    // pair bounds a band in which no rectangle starts or ends.
    std::vector<LONG> ys;
    for (const auto* list : {&a, &b})
        for (const RECT& r : *list)
            if (r.left < r.right && r.top < r.bottom) {
                ys.push_back(r.top);
                ys.push_back(r.bottom);
            }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    ActiveRects activeA(a), activeB(b);
    std::vector<RECT> out;
    Intervals previous;
    size_t previousStart = 0;
    // The smallest LONG can never equal a band top, so the first band is never stretched.
    LONG previousBottom = std::numeric_limits<LONG>::min();
    size_t work = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        LONG top = ys[i], bottom = ys[i + 1];
        // Charges the rectangles active in the band just left plus one per band. Staggered thin
        // rectangles make this grow as bands times rectangles, which kMaxRegionWork caps.
        work += activeA.ActiveCount() + activeB.ActiveCount() + 1;
        if (work > kMaxRegionWork)
            return std::nullopt;
        Intervals band = CombineIntervals(activeA.Band(top), activeB.Band(top), op);
        if (band.empty()) {
            // An empty band breaks the chain. previousBottom also stays behind, so nothing
            // stretches across a gap.
            previous.clear();
            continue;
        }
        // Rectangles previousStart..end are exactly the last emitted band. For [0,0,10,10] and
        // [0,10,10,20], the second band matches and touches the first, so the result is one
        // rectangle [0,0,10,20].
        if (band == previous && previousBottom == top) {
            // Same shape as the band above and touching it: stretch that band down.
            for (size_t k = previousStart; k < out.size(); ++k)
                out[k].bottom = bottom;
        } else {
            previousStart = out.size();
            // Written as a subtraction: out.size() never passes kMaxRegionRects, so this cannot
            // underflow, and the sum cannot overflow.
            if (band.size() > kMaxRegionRects - out.size())
                return std::nullopt;
            for (auto& iv : band)
                out.push_back(RECT{iv.first, top, iv.second, bottom});
            previous = band;
        }
        previousBottom = bottom;
    }
    return out;
}

} // namespace

// Combining with an empty list under Or puts any rectangles into banded form. Overlaps are unioned
// and empty rectangles vanish.
std::optional<RectSet> RectSet::FromRects(const std::vector<RECT>& rects)
{
    if (rects.size() > kMaxRegionInput)
        return std::nullopt;
    std::optional<std::vector<RECT>> built = Build(rects, {}, Op::Or);
    if (!built)
        return std::nullopt;
    RectSet set;
    set.rects_ = std::move(*built);
    return set;
}

// A single non-empty rectangle is already banded. An empty or inverted one gives an empty set.
RectSet RectSet::FromRect(const RECT& rect)
{
    RectSet set;
    if (rect.left < rect.right && rect.top < rect.bottom)
        set.rects_.push_back(rect);
    return set;
}

RECT RectSet::Bounds() const
{
    // An empty set reports the all-zero rectangle.
    if (rects_.empty())
        return RECT{};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool RectSet::Contains(int x, int y) const
{
    for (const RECT& r : rects_) {
        // Rectangles are sorted by top, so none after one starting below y can hold the point.
        // Right and bottom edges are excluded.
        if (r.top > y)
            break;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    }
    return false;
}

void RectSet::Offset(int dx, int dy)
{
    // A uniform shift keeps the band order. This does no range check; OffsetRgn checks before
    // calling it.
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

std::optional<RectSet> RectSet::Combine(const RectSet& a, const RectSet& b, Op op)
{
    std::optional<std::vector<RECT>> built = Build(a.rects_, b.rects_, op);
    if (!built)
        return std::nullopt;
    RectSet out;
    out.rects_ = std::move(*built);
    return out;
}

int RegionComplexity(const RectSet& set)
{
    if (set.Empty())
        return NULLREGION;
    return set.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace gdi

using gdi::Lookup;
using gdi::RectSet;
using gdi::Region;

namespace {
// Coordinates beyond this are refused so that offsets and sizes cannot overflow.
constexpr LONG kCoordinateLimit = 1 << 27;
bool SaneRect(const RECT& r)
{
    for (LONG v : {r.left, r.top, r.right, r.bottom})
        if (v <= -kCoordinateLimit || v >= kCoordinateLimit)
            return false;
    return true;
}
// Swaps reversed corners, so (10,10,0,0) gives the same rectangle as (0,0,10,10).
RECT Ordered(int left, int top, int right, int bottom)
{
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}
} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // Ordering comes before the range check. A zero-width rectangle yields an empty region, not a
    // null handle.
    RECT r = Ordered(left, top, right, bottom);
    if (!SaneRect(r) || faults::Fail("CreateRectRgn"))
        return nullptr;
    return gdi::HandleOf(gdi::MakeObject<Region>(RectSet::FromRect(r)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data)
{
    if (!data || size < sizeof(RGNDATAHEADER))
        return nullptr;
    RGNDATAHEADER header;
    // Copied out rather than read in place, so the bytes are read whatever their alignment.
    std::memcpy(static_cast<void*>(&header), data, sizeof header);
    // The rectangles start at dwSize, which may be larger than the header structure but must lie
    // within size.
    if (header.dwSize < sizeof(RGNDATAHEADER) || header.dwSize > size || header.iType != RDH_RECTANGLES)
        return nullptr;
    // Computed in 64 bits so a huge nCount cannot wrap past the size check.
    uint64_t needed = uint64_t(header.dwSize) + uint64_t(header.nCount) * sizeof(RECT);
    if (needed > size || header.nCount > gdi::kMaxRegionInput)
        return nullptr;
    if (transform) {
        const XFORM& x = *transform;
        // Only the identity is taken; a region is never transformed otherwise.
        if (x.eM11 != 1 || x.eM12 != 0 || x.eM21 != 0 || x.eM22 != 1 || x.eDx != 0 || x.eDy != 0)
            return nullptr;
    }
    std::vector<RECT> rects(header.nCount);
    const auto* bytes = reinterpret_cast<const BYTE*>(data) + header.dwSize;
    for (DWORD i = 0; i < header.nCount; ++i) {
        std::memcpy(&rects[i], bytes + i * sizeof(RECT), sizeof(RECT));
        // One rectangle outside the coordinate limit refuses the whole region.
        if (!SaneRect(rects[i]))
            return nullptr;
    }
    if (faults::Fail("ExtCreateRegion"))
        return nullptr;
    std::optional<RectSet> set = RectSet::FromRects(rects);
    if (!set)
        return nullptr;
    return gdi::HandleOf(gdi::MakeObject<Region>(std::move(*set)));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    Region* d = Lookup<Region>(dest);
    Region* ra = Lookup<Region>(a);
    if (!d || !ra)
        return ERROR;
    // A copy needs no second region, so b is looked up only afterwards.
    if (mode == RGN_COPY) {
        d->set = ra->set;
        return gdi::RegionComplexity(d->set);
    }
    Region* rb = Lookup<Region>(b);
    if (!rb)
        return ERROR;
    RectSet::Op op;
    switch (mode) {
    case RGN_AND:
        op = RectSet::Op::And;
        break;
    case RGN_OR:
        op = RectSet::Op::Or;
        break;
    case RGN_XOR:
        op = RectSet::Op::Xor;
        break;
    case RGN_DIFF:
        op = RectSet::Op::Diff;
        break;
    default:
        return ERROR;
    }
    // The result is built apart before it replaces d->set, so dest may be the same handle as a or
    // b.
    std::optional<RectSet> combined = RectSet::Combine(ra->set, rb->set, op);
    if (!combined)
        return ERROR; // the destination keeps its shape
    d->set = std::move(*combined);
    return gdi::RegionComplexity(d->set);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    Region* r = Lookup<Region>(region);
    return r && r->set.Contains(x, y);
}

int GetRgnBox(HRGN region, RECT* box)
{
    Region* r = Lookup<Region>(region);
    if (!r || !box)
        return ERROR;
    *box = r->set.Bounds();
    return gdi::RegionComplexity(r->set);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    Region* r = Lookup<Region>(region);
    if (!r)
        return ERROR;
    // An empty region's bounds are all zero and the check below is skipped, so any offset of it
    // succeeds. For a region whose right edge is 2^27−10, dx=10 moves it to 2^27 and is refused.
    RECT b = r->set.Bounds();
    RECT moved{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    if (!r->set.Empty() && (std::abs(dx) >= kCoordinateLimit || std::abs(dy) >= kCoordinateLimit || !SaneRect(moved)))
        return ERROR;
    r->set.Offset(dx, dy);
    return gdi::RegionComplexity(r->set);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    Region* ra = Lookup<Region>(a);
    Region* rb = Lookup<Region>(b);
    return ra && rb && ra->set == rb->set;
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data)
{
    Region* r = Lookup<Region>(region);
    if (!r)
        return 0;
    const auto& rects = r->set.Rects();
    // Header plus 16 bytes per rectangle. With a null buffer only this size is returned. A buffer
    // too small gets 0 and nothing is written.
    DWORD needed = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    if (!data)
        return needed;
    if (size < needed)
        return 0;
    RGNDATAHEADER header;
    header.dwSize = sizeof(RGNDATAHEADER);
    header.iType = RDH_RECTANGLES;
    header.nCount = DWORD(rects.size());
    // Bytes of rectangle data only, without the header.
    header.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    header.rcBound = r->set.Bounds();
    std::memcpy(static_cast<void*>(data), &header, sizeof header);
    if (!rects.empty())
        std::memcpy(reinterpret_cast<BYTE*>(data) + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    return needed;
}
