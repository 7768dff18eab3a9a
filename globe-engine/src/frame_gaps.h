// The gaps between a caller's recent frames, and what the engine's helper threads do in the gap
// after a frame: look for the next frame's work all through a short gap, sleep through most of a
// longer one and be up again shortly before it is expected to end, or sleep at once when the
// caller does not draw steadily.
#pragma once

#include <chrono>
#include <cstddef>

namespace zeq {

// Times counted from the end of a frame. Without anticipation both are zero: the helpers look for
// work only as briefly as they do after any run.
struct IdlePlan {
    std::chrono::nanoseconds dozeFor{0};   // sleep this long first (a run or a frame still wakes them)
    std::chrono::nanoseconds lookUntil{0}; // then look for work until this long after the frame's end
};

class FrameGaps {
public:
    using Clock = std::chrono::steady_clock;

    // The gaps remembered: the plan follows a change of pace within a few frames.
    static constexpr size_t kRecent = 4;
    // A gap longer than this ends a run of frames: it and the gaps before it are forgotten, and
    // nothing is anticipated until two gaps of a new run are known.
    static constexpr std::chrono::milliseconds kLongestGap{20};
    // The longest a helper looks for work in one gap, so that the cores are handed back soon
    // whatever the gaps were.
    static constexpr std::chrono::microseconds kLongestLook{1500};
    // Looking beyond the longest recent gap: its quarter, at least this, for a gap a little longer.
    static constexpr std::chrono::microseconds kLookMargin{100};
    // A helper that sleeps through a gap gets up this long before the shortest recent gap would
    // have ended: a wake-up from sleep takes tens of microseconds, more on a busy machine.
    static constexpr std::chrono::microseconds kWakeLead{250};

    void FrameBegan(Clock::time_point now);
    void FrameEnded(Clock::time_point now);
    // For the gap after the last frame that ended.
    IdlePlan Plan() const;

private:
    Clock::duration gaps_[kRecent] = {};
    size_t count_ = 0; // gaps recorded in this run of frames, oldest overwritten past kRecent
    Clock::time_point lastEnd_{};
    bool ended_ = false; // a frame ended and the next has not begun
};

} // namespace zeq
