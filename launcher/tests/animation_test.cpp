/*
 * Checks which step a TAnimationPlayback shows when StepAnimation is called with a time in
 * milliseconds. The tests cover how the modes and the loop start shape the order of steps, and how
 * zero-length, negative and out-of-range settings end. Each animation is built with frame 10 plus
 * the step index, so a returned frame reveals its step. Later tests compare the real stepping,
 * which skips whole cycles at once, against many small draws and against NaiveWalk, a walk that
 * moves one step at a time, using fixed pseudo-random inputs. TAnimation's step-list editing and
 * TSpriteRectList are checked alongside.
 */
#include "launcher/animation.h"
#include "launcher/sprite_rect_list.h"

#include "platform/vcl/classes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace launcher;

namespace {

// Mode and loop start are set first. SetStepCount must come before SetFrame and SetDuration, since
// those throw for indices not below the step count.
void Build(TAnimation& a, uint8_t mode, int loopStart, const std::vector<int32_t>& durations)
{
    a.Mode = mode;
    a.LoopStart = loopStart;
    a.SetStepCount(int(durations.size()));
    for (size_t k = 0; k < durations.size(); ++k) {
        a.SetFrame(int(k), int32_t(10 + k)); // frames differ from step indices
        a.SetDuration(int(k), durations[k]);
    }
}

// The step shown in the middle of each 100 ms slot, drawing once per slot.
std::vector<int> Sequence(uint8_t mode, int loopStart, int slots)
{
    TAnimation a;
    Build(a, mode, loopStart, {100, 100, 100, 100});
    TAnimationPlayback p;
    p.Animation = &a;
    p.SetPlaying(true, 0);
    std::vector<int> steps;
    for (int k = 0; k < slots; ++k) {
        // Draws at 50, 150, 250 ms and so on land in the middle of a step, away from the
        // boundaries, where a step is still shown at exactly its end.
        auto frame = p.StepAnimation(50 + 100 * k);
        if (!frame)
            break;
        EXPECT_EQ(*frame, 10 + p.Step);
        steps.push_back(p.Step);
    }
    return steps;
}

} // namespace

TEST(Animation, StepSequencesPerModeAndLoopStart)
{
    using V = std::vector<int>;
    // Forward with loop start 1 returns to step 1 after step 3, so step 0 is shown only once.
    EXPECT_EQ(Sequence(amForward, 0, 10), (V{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(Sequence(amForward, 1, 10), (V{0, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    // Backward runs forward once, then down to the loop start, then jumps back to the last step.
    EXPECT_EQ(Sequence(amBackward, 0, 12), (V{0, 1, 2, 3, 2, 1, 0, 3, 2, 1, 0, 3}));
    EXPECT_EQ(Sequence(amBackward, 1, 10), (V{0, 1, 2, 3, 2, 1, 3, 2, 1, 3}));
    // Ping-pong turns at both ends without showing an end step twice.
    EXPECT_EQ(Sequence(amPingPong, 0, 13), (V{0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0}));
    EXPECT_EQ(Sequence(amPingPong, 1, 11), (V{0, 1, 2, 3, 2, 1, 2, 3, 2, 1, 2}));
}

TEST(Animation, NoneStopsOnTheLastStep)
{
    TAnimation a;
    Build(a, amNone, 0, {100, 100, 100, 100});
    TAnimationPlayback p;
    p.Animation = &a;
    p.SetPlaying(true, 0);
    // At 350 ms step 3 is still within its span of 300 to 400. At 450 ms, past the end of the last
    // step, the frame is returned once more with playing turned off, and later draws return
    // nothing.
    EXPECT_EQ(p.StepAnimation(350), 13);
    EXPECT_TRUE(p.Playing());
    EXPECT_EQ(p.StepAnimation(450), 13);
    EXPECT_FALSE(p.Playing());
    EXPECT_EQ(p.StepAnimation(5000), std::nullopt);

    TAnimation b; // a draw 1000 ms late
    Build(b, amNone, 0, {100, 100, 100});
    TAnimationPlayback q;
    q.Animation = &b;
    q.SetPlaying(true, 0);
    // A draw 1000 ms in, long past the 300 ms total, stops on the last step instead of wrapping.
    EXPECT_EQ(q.StepAnimation(1000), 12);
    EXPECT_FALSE(q.Playing());
}

TEST(Animation, CatchUpKeepsTheSchedule)
{
    TAnimation a;
    Build(a, amForward, 0, {100, 100, 100});
    TAnimationPlayback p;
    p.Animation = &a;
    p.SetPlaying(true, 0);
    // 250 ms falls inside step 2, which spans 200 to 300. StepStart is the scheduled 200, not the
    // draw time, so later steps keep their slots.
    EXPECT_EQ(p.StepAnimation(250), 12);
    EXPECT_EQ(p.Step, 2);
    EXPECT_EQ(p.StepStart, 200);
    EXPECT_EQ(p.StepAnimation(300), 12); // exactly at the end of its duration: still shown
    // One millisecond past the end, the forward loop wraps to step 0, which starts at 300.
    EXPECT_EQ(p.StepAnimation(301), 10);
    EXPECT_EQ(p.StepStart, 300);
}

// One late draw lands exactly where drawing at every few milliseconds would, in every mode,
// also with zero-length steps and when whole cycles are skipped at once.
TEST(Animation, OneLateDrawEqualsManySmallOnes)
{
    // The durations include a zero-length step and all differ, so a wrong skip would land on a
    // different step or start.
    const std::vector<int32_t> durations = {30, 0, 70, 10, 45};
    for (uint8_t mode : {amForward, amBackward, amPingPong}) {
        for (int loopStart : {0, 1, 2, 4}) {
            TAnimation a;
            Build(a, mode, loopStart, durations);
            TAnimationPlayback fine, late;
            fine.Animation = late.Animation = &a;
            fine.SetPlaying(true, 5);
            late.SetPlaying(true, 5);
            // The 13 ms draws stop at 999991, the last value not past end, so one more draw at end
            // lines both playbacks up.
            const int64_t end = 1000003;
            for (int64_t t = 5; t <= end; t += 13)
                fine.StepAnimation(t);
            fine.StepAnimation(end);
            late.StepAnimation(end);
            EXPECT_EQ(late.Step, fine.Step) << int(mode) << " " << loopStart;
            EXPECT_EQ(late.StepStart, fine.StepStart) << int(mode) << " " << loopStart;
            EXPECT_EQ(late.Direction, fine.Direction) << int(mode) << " " << loopStart;
            EXPECT_TRUE(late.Playing());
        }
    }
}

TEST(Animation, ZeroLengthStepsArePassedOver)
{
    TAnimation a;
    Build(a, amForward, 0, {100, 0, 100});
    TAnimationPlayback p;
    p.Animation = &a;
    p.SetPlaying(true, 0);
    // At 150 ms step 0 has ended at 100 and step 1 lasts 0 ms, so step 2 is shown.
    EXPECT_EQ(p.StepAnimation(150), 12);

    TAnimation b; // a draw right at the start shows the zero-length first step
    Build(b, amForward, 0, {0, 100});
    TAnimationPlayback q;
    q.Animation = &b;
    q.SetPlaying(true, 0);
    // At 0 ms the elapsed time does not exceed the zero duration, so step 0 is shown; one
    // millisecond later that step is passed over.
    EXPECT_EQ(q.StepAnimation(0), 10);
    EXPECT_EQ(q.StepAnimation(1), 11);
}

TEST(Animation, CyclesOfNoTimeEnd)
{
    struct Case {
        uint8_t mode;
        int loopStart;
        std::vector<int32_t> durations;
    };
    // Zero and negative durations make cycles that take no time or give time back. A far draw must
    // still return a frame and stop playback rather than loop.
    const Case cases[] = {
        {amForward, 0, {0, 0, 0}},     {amBackward, 0, {0, 0, 0}},
        {amPingPong, 0, {0, 0}},       {amPingPong, 1, {100, 0, 0}},
        {amForward, 1, {100, 0}},      {amForward, 0, {100, -200}}, // a cycle that gives time back
        {amPingPong, 0, {50, -50, 0}}, {amNone, 0, {10, -100}},
    };
    for (const Case& c : cases) {
        TAnimation a;
        Build(a, c.mode, c.loopStart, c.durations);
        TAnimationPlayback p;
        p.Animation = &a;
        p.SetPlaying(true, 0);
        auto frame = p.StepAnimation(1000000);
        ASSERT_TRUE(frame.has_value());
        EXPECT_FALSE(p.Playing()) << int(c.mode);
        EXPECT_EQ(p.StepAnimation(2000000), std::nullopt);
    }
}

TEST(Animation, StartStopAndRestart)
{
    // An animation without steps cannot start.
    TAnimation empty;
    TAnimationPlayback p;
    p.Animation = &empty;
    p.SetPlaying(true, 0);
    EXPECT_FALSE(p.Playing());
    EXPECT_EQ(p.StepAnimation(100), std::nullopt);

    TAnimation a;
    Build(a, amForward, 0, {100, 100, 100});
    p.Animation = &a;
    p.SetPlaying(true, 1000);
    EXPECT_EQ(p.StepAnimation(1250), 12);
    // Stopping keeps Step, so the last frame shown stays known; starting again resets to step 0 at
    // the given time.
    p.SetPlaying(false, 1300);
    EXPECT_EQ(p.StepAnimation(1400), std::nullopt);
    EXPECT_EQ(p.Step, 2); // keeps the frame it shows
    p.SetPlaying(true, 2000);
    EXPECT_EQ(p.Step, 0);
    EXPECT_EQ(p.StepAnimation(2050), 10);

    // Starting a playing sprite with another animation continues from the running step state.
    TAnimation b;
    Build(b, amForward, 0, {1000, 1000, 1000, 1000});
    b.SetFrame(1, 77);
    // p plays step 1, which started at 2100. Switching to b and starting again keeps Step and
    // StepStart, so at 2200 only 100 of b's 1000 ms have passed and b's step 1, frame 77, is
    // shown.
    EXPECT_EQ(p.StepAnimation(2150), 11);
    p.Animation = &b;
    p.SetPlaying(true, 2160);
    EXPECT_EQ(p.Step, 1);
    EXPECT_EQ(p.StepStart, 2100);
    EXPECT_EQ(p.StepAnimation(2200), 77);
}

TEST(Animation, OneStepAnimationsKeepPlaying)
{
    // A one-step animation in a looping mode repeats its only step: 12345 ms later it still shows
    // frame 10 and plays.
    for (uint8_t mode : {amForward, amPingPong, amBackward}) {
        TAnimation a;
        Build(a, mode, 0, {100});
        TAnimationPlayback p;
        p.Animation = &a;
        p.SetPlaying(true, 0);
        EXPECT_EQ(p.StepAnimation(12345), 10);
        EXPECT_TRUE(p.Playing());
    }
}

TEST(Animation, BadLoopStarts)
{
    TAnimation a;
    // Forward with loop start 4 on four steps wraps at 400 ms to a step that does not exist, and
    // the frame lookup throws.
    Build(a, amForward, 4, {100, 100, 100, 100});
    TAnimationPlayback p;
    p.Animation = &a;
    p.SetPlaying(true, 0);
    EXPECT_THROW(p.StepAnimation(450), EFrameIndexOutOfBounds);

    TAnimation b;
    // Backward with loop start -1 steps down past step 0 to index -1 and throws the same way.
    Build(b, amBackward, -1, {100, 100, 100});
    TAnimationPlayback q;
    q.Animation = &b;
    q.SetPlaying(true, 0);
    EXPECT_THROW(q.StepAnimation(10000), EFrameIndexOutOfBounds);

    for (uint8_t mode : {amBackward, amPingPong}) {
        TAnimation c; // loop start not below the count: stays on the last step
        Build(c, mode, 9, {100, 100, 100});
        TAnimationPlayback r;
        r.Animation = &c;
        r.SetPlaying(true, 0);
        EXPECT_EQ(r.StepAnimation(10000), 12);
        EXPECT_TRUE(r.Playing());
    }
}

TEST(Animation, StepListEditing)
{
    TAnimation a;
    a.SetStepCount(1);
    a.SetFrame(0, 5);
    // Growing the list repeats the last frame, 5, in the new steps, whereas a fresh step has frame
    // 0. A new step's duration reads 250.
    a.SetStepCount(3);
    EXPECT_EQ(a.Frames(1), 5);
    EXPECT_EQ(a.Frames(2), 5);
    EXPECT_EQ(a.Durations(2), 250);
    a.SetStepCount(2);
    EXPECT_EQ(a.StepCount(), 2);
    // Shrinking to 2 drops step 2, so reading it throws with this message.
    try {
        a.Frames(2);
        FAIL();
    } catch (const EFrameIndexOutOfBounds& e) {
        EXPECT_EQ(e.Message, "Animation frame index out of bounds");
    }
    // Negative indices and indices at the count fail for reads and writes alike.
    EXPECT_THROW(a.Durations(-1), EFrameIndexOutOfBounds);
    EXPECT_THROW(a.SetDuration(2, 1), EFrameIndexOutOfBounds);
    EXPECT_THROW(a.SetFrame(-1, 1), EFrameIndexOutOfBounds);
    TAnimation fresh;
    fresh.SetStepCount(1);
    EXPECT_EQ(fresh.Frames(0), 0);
    EXPECT_EQ(fresh.Mode, amNone);
}

TEST(SpriteRectList, KeepsCopiesAndChecksIndices)
{
    TSpriteRectList list;
    RECT r{1, 2, 3, 4}, c{1, 2, 2, 3};
    // Add returns the new index and stores copies, so changing r afterwards leaves the stored
    // rectangle as it was. Out-of-range indices throw EListError.
    EXPECT_EQ(list.Add(nullptr, r, c), 0);
    r.left = 99;
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Rect(0).left, 1);
    EXPECT_EQ(list.ClipRect(0), c);
    EXPECT_THROW(list.Sprite(1), EListError);
    EXPECT_THROW(list.Rect(-1), EListError);
}

namespace {

// The stepping walked one step at a time with nothing skipped: the oracle for the real one,
// which skips whole cycles. Only for cycles that take time.
struct NaiveWalk {
    // step and direction mirror Step and Direction. turned records that the end was reached once,
    // because before that the first upward run must not bounce at the loop start.
    int step = 0, direction = 1;
    bool turned = false, playing = true;
    // The scheduled start of the shown step; it moves only by whole durations.
    int64_t stepStart = 0;

    // Moves on while the current step's duration is less than the time since it started, so a draw
    // exactly at a step's end keeps that step.
    void Advance(const TAnimation& a, int64_t t)
    {
        if (!playing)
            return;
        int64_t remaining = t - stepStart;
        int i = step;
        const int n = a.StepCount();
        while (a.Durations(i) < remaining) {
            stepStart += a.Durations(i);
            remaining -= a.Durations(i);
            i += direction;
            // Past the last step, amNone stops on it and forward goes to the loop start. Backward
            // and ping-pong turn down, to the second-last step if that is not below the loop
            // start, and otherwise stay on the last.
            if (i >= n) {
                if (a.Mode == amNone) {
                    i = n - 1;
                    playing = false;
                    break;
                }
                turned = true;
                if (a.Mode == amForward) {
                    i = a.LoopStart;
                } else {
                    direction = -1;
                    i = n - 1;
                    if (n - 2 >= 0 && n - 2 >= a.LoopStart)
                        i = n - 2;
                }
            } else if (turned && a.Mode != amForward && i < a.LoopStart) {
                // Below the loop start after the first turn, backward jumps to the last step and
                // keeps going down. Ping-pong turns up to the loop start, then one step further
                // when there is a step above, so the turning step is not shown twice: 2, 1, 0 is
                // followed by 1.
                if (a.Mode == amBackward) {
                    i = n - 1;
                    direction = -1;
                } else {
                    direction = 1;
                    i = i + 1;
                    if (n > i + 1)
                        i = i + 1;
                }
            }
        }
        step = i;
    }
};

} // namespace

TEST(Animation, SkippingCyclesMatchesTheStepByStepWalk)
{
    // A fixed-seed linear congruential generator keeps the 300 rounds the same on every run;
    // next(range) gives 0 to range - 1.
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + next(6);
        std::vector<int32_t> durations;
        for (int k = 0; k < count; ++k)
            durations.push_back(next(4) == 0 ? 0 : 1 + next(60));
        // One random step gets a nonzero duration. It may lie before the loop start, which the
        // cycle check below covers.
        durations[size_t(next(count))] = 1 + next(60); // every cycle below takes time
        TAnimation a;
        // The mode is a random value below 4, and the loop start a random valid step.
        Build(a, uint8_t(next(4)), next(count), durations);
        // Cycles made only of zero steps are the other test's business.
        int64_t cycleSum = 0;
        for (int k = a.LoopStart; k < count; ++k)
            cycleSum += durations[size_t(k)];
        if (a.Mode != amNone && cycleSum == 0)
            continue;

        TAnimationPlayback real;
        real.Animation = &a;
        real.SetPlaying(true, 0);
        NaiveWalk naive;
        int64_t t = 0;
        for (int draw = 0; draw < 40; ++draw) {
            // One draw in three jumps up to 5000 ms, far enough to skip many cycles. The others
            // move 0 to 49 ms, so the same time can be drawn twice.
            t += next(3) == 0 ? 1 + next(5000) : next(50);
            real.StepAnimation(t);
            naive.Advance(a, t);
            ASSERT_EQ(real.Step, naive.step) << "round " << round << " draw " << draw;
            ASSERT_EQ(real.StepStart, naive.stepStart) << "round " << round << " draw " << draw;
            ASSERT_EQ(real.Playing(), naive.playing) << "round " << round;
        }
    }
}
