// The pool shares work out as it is taken: every piece is done exactly once, by numbered workers
// that never run twice in one run, whether the helpers join or stay asleep.
#include <gtest/gtest.h>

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

} // namespace
