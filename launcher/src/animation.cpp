#include "launcher/animation.h"

#include <algorithm>

namespace launcher {

void TAnimation::Check(int i) const
{
    if (i < 0 || i >= StepCount())
        throw EFrameIndexOutOfBounds();
}

int32_t TAnimation::Frames(int i) const
{
    Check(i);
    return frames_[size_t(i)];
}

int32_t TAnimation::Durations(int i) const
{
    Check(i);
    return durations_[size_t(i)];
}

void TAnimation::SetStepCount(int n)
{
    n = std::max(n, 0);
    if (n == StepCount())
        return;
    while (StepCount() < n) {
        frames_.push_back(frames_.empty() ? 0 : frames_.back());
        durations_.push_back(kDefaultDuration);
    }
    frames_.resize(size_t(n));
    durations_.resize(size_t(n));
}

void TAnimation::SetFrame(int i, int32_t frame)
{
    Check(i);
    frames_[size_t(i)] = frame;
}

void TAnimation::SetDuration(int i, int32_t milliseconds)
{
    Check(i);
    durations_[size_t(i)] = milliseconds;
}

void TAnimationPlayback::SetPlaying(bool value, int64_t masterTime)
{
    if (value == playing_)
        return;
    if (!value) {
        playing_ = false;
        return;
    }
    Turned = false;
    Direction = 1;
    if (!Animation || Animation->StepCount() == 0)
        return;
    Step = 0;
    StepStart = masterTime;
    playing_ = true;
}

std::optional<int32_t> TAnimationPlayback::StepAnimation(int64_t t)
{
    if (!playing_ || !Animation)
        return std::nullopt;
    const TAnimation& a = *Animation;
    const int count = a.StepCount();
    const int mode = a.Mode;
    int64_t remaining = t - StepStart;
    int i = Step;

    // Once the end was reached the walk repeats: from an anchor state (step, direction) it comes
    // back after one cycle. The time one cycle uses decides: none or less, and the loop below could
    // never end; more, and whole cycles are skipped at once instead of being walked.
    struct Anchor {
        bool set = false;
        int step = 0;
        int direction = 0;
        int64_t remaining = 0;
        int64_t reach = 0; // the largest duration + time used before it, over the cycle
        int walked = 0;
    } anchor;
    bool skipped = false;
    const int maxCycle = 2 * count + 2;

    for (;;) {
        const int64_t duration = a.Durations(i);
        if (!(duration < remaining))
            break;

        if (Turned && !skipped) {
            if (anchor.set && i == anchor.step && Direction == anchor.direction) {
                const int64_t cycle = anchor.remaining - remaining;
                if (cycle <= 0) {
                    playing_ = false;
                    break;
                }
                // Cycle m (from 0, the one just walked) passes whole while anchor.remaining - m * cycle
                // exceeds the reach; skip every further one that does.
                const int64_t cycles = (anchor.remaining - anchor.reach - 1) / cycle;
                if (cycles > 0) {
                    remaining -= cycles * cycle;
                    StepStart += cycles * cycle;
                }
                skipped = true;
                if (!(duration < remaining))
                    break;
            } else if (!anchor.set || anchor.walked > maxCycle) {
                // (Re)anchor; a state that is never visited again lay before the cycle.
                anchor = {true, i, Direction, remaining, duration, 0};
            } else {
                anchor.reach = std::max(anchor.reach, duration + (anchor.remaining - remaining));
                ++anchor.walked;
            }
        }

        StepStart += duration;
        remaining -= duration;
        i += Direction;
        if (i >= count) {
            if (mode == amNone) {
                i = count - 1;
                playing_ = false;
                break; // the animation has ended; no time is left to use
            }
            Turned = true;
            if (mode == amForward) {
                i = a.LoopStart;
            } else if (mode == amBackward || mode == amPingPong) {
                Direction = -1;
                i = count - 1;
                if (count - 2 >= 0 && count - 2 >= a.LoopStart)
                    i = count - 2;
            }
        } else if (Turned && (mode == amBackward || mode == amPingPong) && i < a.LoopStart) {
            if (mode == amBackward) {
                i = count - 1;
                Direction = -1;
            } else {
                Direction = 1;
                i = i + 1;
                if (count > i + 1)
                    i = i + 1;
            }
        }
    }
    Step = i;
    return a.Frames(i);
}

} // namespace launcher
