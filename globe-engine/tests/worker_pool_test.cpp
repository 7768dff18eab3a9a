// The pool shares work out as it is taken: every piece is done exactly once, by numbered workers
// that never run twice in one run, whether the helpers join or stay asleep. Between frames the
// helpers follow the caller's pace and go to sleep once it stops drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "worker_pool.h"

namespace {

TEST(WorkerPool, EveryPieceIsDoneOnceAndNoWorkerNumberRunsTwice)
{
    for (bool inBurst : {false, true}) {
        for (int participants : {1, 2, 3, 8}) {
            std::optional<zeq::WorkerBurst> burst;
            if (inBurst)
                burst.emplace(participants);
            for (int pieces : {0, 1, 7, 500}) {
                // Several runs in a row: helpers that finished the last run or missed it join later ones.
                for (int run = 0; run < 20; ++run) {
                    std::vector<std::atomic<int>> done(size_t(pieces) + 1);
                    std::atomic<int> entered[zeq::kMaxRenderThreads] = {};
                    std::atomic<int> next{0};
                    zeq::RunOnWorkers(participants, [&](int worker) {
                        ASSERT_GE(worker, 0);
                        ASSERT_LT(worker, participants);
                        ++entered[worker];
                        for (int p = next++; p < pieces; p = next++)
                            ++done[size_t(p)];
                    });
                    for (int p = 0; p < pieces; ++p)
                        EXPECT_EQ(done[size_t(p)].load(), 1)
                            << participants << " workers" << (inBurst ? " in a burst" : "") << ", piece " << p;
                    EXPECT_EQ(entered[0].load(), 1);
                    for (int w = 1; w < zeq::kMaxRenderThreads; ++w)
                        EXPECT_LE(entered[w].load(), 1) << "worker " << w;
                }
            }
        }
    }
}

// Helpers that went to sleep (a pause longer than they look for work, inside a burst or not) are
// all woken by the next run: the caller wakes one and each passes the wake-up on. The caller's
// share waits (bounded) until every helper is in.
TEST(WorkerPool, EverySleepingHelperIsWokenByTheNextRun)
{
    for (bool inBurst : {false, true}) {
        std::optional<zeq::WorkerBurst> burst;
        if (inBurst)
            burst.emplace(zeq::kMaxRenderThreads);
        for (int run = 0; run < 4; ++run) {
            std::this_thread::sleep_for(std::chrono::milliseconds(run == 0 ? 0 : 5));
            std::atomic<int> helpers{0};
            zeq::RunOnWorkers(zeq::kMaxRenderThreads, [&](int worker) {
                if (worker != 0) {
                    ++helpers;
                    return;
                }
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (helpers.load() < zeq::kMaxRenderThreads - 1 && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
            });
            EXPECT_EQ(helpers.load(), zeq::kMaxRenderThreads - 1) << (inBurst ? "in a burst, " : "") << "run " << run;
        }
    }
}

// Work taken by a helper is finished before the run returns, even when the caller's own share is
// over first: the caller returns as soon as a helper has started, and the helper is still busy.
TEST(WorkerPool, RunWaitsForTheHelpersThatJoined)
{
    std::atomic<int> started{0}, finished{0};
    int joined = 0;
    for (int run = 0; run < 20; ++run) {
        started = 0;
        finished = 0;
        zeq::RunOnWorkers(4, [&](int worker) {
            if (worker == 0) {
                // Keeps the run open until a helper is in (bounded, should the machine not start one).
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (started.load() == 0 && std::chrono::steady_clock::now() < until) {}
                return;
            }
            ++started;
            std::atomic<int> spin{0};
            while (spin.fetch_add(1, std::memory_order_relaxed) < 200000) {}
            ++finished;
        });
        EXPECT_EQ(started.load(), finished.load()) << "run " << run;
        joined += started.load() > 0;
    }
    EXPECT_GT(joined, 0);
}

// Frames as the engine runs them (a burst around a few runs), apart by `gap` of the caller's own
// work (it keeps its core, as a program copying its frame does).
void DrawFrames(int participants, int frames, std::chrono::microseconds gap)
{
    for (int f = 0; f < frames; ++f) {
        {
            const zeq::WorkerBurst frame(participants);
            for (int stage = 0; stage < 3; ++stage) {
                std::atomic<int> next{0};
                zeq::RunOnWorkers(participants, [&](int) {
                    for (int p = next++; p < 64; p = next++) {
                        std::atomic<int> spin{0};
                        while (spin.fetch_add(1, std::memory_order_relaxed) < 200) {}
                    }
                });
            }
        }
        const auto until = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < until) {}
    }
}

// Waits (bounded, for a machine too busy to run the helpers) until every helper sleeps until woken.
bool AllAsleep()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const zeq::PoolCounters c = zeq::WorkerPoolCounters();
        if (c.asleep == c.helpers)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// All asleep at `asleep` and still at `later`, with nothing but the one go round that a helper
// may make when a busy machine had not run it since it counted itself asleep: it finds the run it
// missed and sleeps again. Helpers woken by anything else (a timed wait that keeps coming back)
// would sleep again and again.
void ExpectStillAsleep(const zeq::PoolCounters& asleep, const zeq::PoolCounters& later)
{
    EXPECT_EQ(later.asleep, later.helpers);
    EXPECT_LE(later.sleeps - asleep.sleeps, uint64_t(later.helpers));
    EXPECT_EQ(later.dozes, asleep.dozes);
}

// Four, whatever the cores: the counts below do not need the helpers to run at once (one that a
// busy machine holds off is not asleep either), only the caller to come back within its gaps.
constexpr int kParticipants = 4;

// Frames at a steady short pace: the helpers look for the next frame's work through the gaps
// instead of sleeping after every frame. Once the frames stop they all sleep, and stay asleep.
TEST(WorkerPool, HelpersLookThroughShortGapsAndSleepOnceFramesStop)
{
    const int participants = kParticipants;
    DrawFrames(participants, 4, std::chrono::microseconds(100)); // the pace is known
    const zeq::PoolCounters before = zeq::WorkerPoolCounters();
    constexpr int kFrames = 40;
    DrawFrames(participants, kFrames, std::chrono::microseconds(100));
    const zeq::PoolCounters during = zeq::WorkerPoolCounters();
    ASSERT_GE(during.helpers, participants - 1);
    // Sleeping after each frame makes about a sleep per helper per gap (a third to a whole one was
    // seen, helpers woken late sleep through some frames); a busy machine that holds the caller up
    // past a gap's look makes a few. (Within a frame a helper sleeps as before when the
    // caller's stretch between two runs outlasts its look, which a slow build makes common.)
    EXPECT_LT(during.sleepsBetweenFrames - before.sleepsBetweenFrames, uint64_t(kFrames * during.helpers / 8));
    ASSERT_TRUE(AllAsleep());
    const zeq::PoolCounters asleep = zeq::WorkerPoolCounters();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const zeq::PoolCounters later = zeq::WorkerPoolCounters();
    ExpectStillAsleep(asleep, later);
}

// Frames a few milliseconds apart: the helpers sleep through most of each gap and get up (a timed
// sleep) before the next frame is due; when the frames stop, at most the one planned wake-up per
// helper follows before they sleep until woken.
TEST(WorkerPool, HelpersSleepThroughLongerGapsAndGetUpBeforeTheNextFrame)
{
    const int participants = kParticipants;
    DrawFrames(participants, 4, std::chrono::microseconds(3000));
    const zeq::PoolCounters before = zeq::WorkerPoolCounters();
    DrawFrames(participants, 12, std::chrono::microseconds(3000));
    const zeq::PoolCounters during = zeq::WorkerPoolCounters();
    EXPECT_GT(during.dozes, before.dozes);
    ASSERT_TRUE(AllAsleep());
    const zeq::PoolCounters asleep = zeq::WorkerPoolCounters();
    EXPECT_LE(asleep.dozes - during.dozes, uint64_t(asleep.helpers));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const zeq::PoolCounters later = zeq::WorkerPoolCounters();
    ExpectStillAsleep(asleep, later);
}

// A caller that draws at an uneven, slow pace (gaps beyond what is anticipated) gets no planned
// wake-ups: the helpers sleep after each frame as after any run.
TEST(WorkerPool, ASlowPaceIsNotAnticipated)
{
    const int participants = kParticipants;
    DrawFrames(participants, 2, std::chrono::microseconds(0));
    const zeq::PoolCounters before = zeq::WorkerPoolCounters();
    for (int f = 0; f < 4; ++f) {
        DrawFrames(participants, 1, std::chrono::microseconds(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(AllAsleep());
    EXPECT_EQ(zeq::WorkerPoolCounters().dozes, before.dozes);
}

} // namespace
