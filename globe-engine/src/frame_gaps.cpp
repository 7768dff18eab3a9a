// The recent gaps between frames and the plan for the helpers' next idle stretch.
#include "frame_gaps.h"

#include <algorithm>

namespace zeq {

void FrameGaps::FrameBegan(Clock::time_point now)
{
    if (!ended_)
        return;
    ended_ = false;
    const Clock::duration gap = now - lastEnd_;
    if (gap > kLongestGap) {
        count_ = 0;
        return;
    }
    gaps_[count_ % kRecent] = gap;
    ++count_;
}

void FrameGaps::FrameEnded(Clock::time_point now)
{
    lastEnd_ = now;
    ended_ = true;
}

IdlePlan FrameGaps::Plan() const
{
    // One gap is no pace: a view that draws twice for one change must not keep the cores up.
    if (count_ < 2)
        return {};
    const size_t known = std::min(count_, kRecent);
    const auto [shortest, longest] = std::minmax_element(gaps_, gaps_ + known);
    const Clock::duration margin = std::max<Clock::duration>(kLookMargin, *longest / 4);
    const Clock::duration lookEnd = *longest + margin;
    IdlePlan plan;
    if (lookEnd <= kLongestLook) {
        plan.lookUntil = lookEnd;
        return plan;
    }
    plan.dozeFor = std::max<Clock::duration>(Clock::duration::zero(), *shortest - kWakeLead);
    plan.lookUntil = std::min<Clock::duration>(lookEnd, plan.dozeFor + kLongestLook);
    return plan;
}

} // namespace zeq
