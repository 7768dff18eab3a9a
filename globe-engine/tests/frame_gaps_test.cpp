// The plan for the helpers between two frames, from the gaps between the frames before: looking
// through short gaps, sleeping through most of a longer one, nothing for an uneven or broken pace,
// and never more than the longest look in one gap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_gaps.h"

namespace {

using std::chrono::microseconds;
using zeq::FrameGaps;

// Frames of 500 us each, apart by the given gaps, on a clock of its own.
zeq::IdlePlan PlanAfter(const std::vector<microseconds>& gaps)
{
    FrameGaps frames;
    FrameGaps::Clock::time_point now{};
    auto frame = [&] {
        frames.FrameBegan(now);
        now += microseconds(500);
        frames.FrameEnded(now);
    };
    frame();
    for (microseconds gap : gaps) {
        now += gap;
        frame();
    }
    return frames.Plan();
}

std::vector<microseconds> Gaps(std::initializer_list<int> us)
{
    std::vector<microseconds> gaps;
    for (int g : us)
        gaps.push_back(microseconds(g));
    return gaps;
}

TEST(FrameGaps, PlansFollowThePaceOfTheRecentFrames)
{
    struct Case {
        const char* what;
        std::vector<microseconds> gaps;
        int dozeFor, lookUntil; // microseconds after the frame's end
    } cases[] = {
        {"a single frame", Gaps({}), 0, 0},
        {"two frames: one gap is no pace", Gaps({200}), 0, 0},
        {"short gaps: looked through with the least margin", Gaps({200, 200, 200}), 0, 300},
        {"gaps of a millisecond: a quarter's margin", Gaps({1000, 1000}), 0, 1250},
        {"just too long to look through: up a lead before the gap ends", Gaps({1300, 1300}), 1050, 1625},
        {"steady 5 ms", Gaps({5000, 5000, 5000}), 4750, 6250},
        {"the shortest gap wakes, the longest ends the look", Gaps({1800, 2000, 1900}), 1550, 2500},
        {"uneven: the look is cut at its longest", Gaps({500, 8000}), 250, 1750},
        {"only the last four gaps count", Gaps({9000, 200, 200, 200, 200}), 0, 300},
        {"a gap over 20 ms forgets the run before it", Gaps({200, 200, 25000, 200}), 0, 0},
        {"and the new run plans again", Gaps({200, 200, 25000, 200, 400}), 0, 500},
        {"gaps up to 20 ms are a pace", Gaps({20000, 20000}), 19750, 21250},
    };
    for (const Case& c : cases) {
        const zeq::IdlePlan plan = PlanAfter(c.gaps);
        EXPECT_EQ(plan.dozeFor, microseconds(c.dozeFor)) << c.what;
        EXPECT_EQ(plan.lookUntil, microseconds(c.lookUntil)) << c.what;
        EXPECT_LE(plan.lookUntil - plan.dozeFor, FrameGaps::kLongestLook) << c.what;
    }
}

// A frame that begins without one having ended (the first, or a second begin) records no gap, and
// an end without a begin only moves the end.
TEST(FrameGaps, OnlyAnEndFollowedByABeginIsAGap)
{
    FrameGaps frames;
    FrameGaps::Clock::time_point now{};
    frames.FrameBegan(now);
    frames.FrameBegan(now + microseconds(50));
    frames.FrameEnded(now + microseconds(100));
    frames.FrameEnded(now + microseconds(5000)); // the gap counts from here
    frames.FrameBegan(now + microseconds(5200));
    frames.FrameBegan(now + microseconds(9000)); // no end since: no gap
    frames.FrameEnded(now + microseconds(9100));
    frames.FrameBegan(now + microseconds(9300));
    frames.FrameEnded(now + microseconds(9400));
    const zeq::IdlePlan plan = frames.Plan();
    EXPECT_EQ(plan.dozeFor, microseconds(0));
    EXPECT_EQ(plan.lookUntil, microseconds(300));
}

} // namespace
