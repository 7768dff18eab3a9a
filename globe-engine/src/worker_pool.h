// The engine's internal worker threads: a small pool that runs one piece of a frame's work on
// several threads at once and is idle between frames. Callers of the engine never see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zeq {

constexpr int kMaxRenderThreads = 8;

// Threads a frame may use: ZEQ_THREADS (1 to 8) when set, else the machine's cores, at most 8.
int RenderThreadCount();
// Tests: use this many threads (1 to 8) from now on; 0 goes back to the setting above.
void SetRenderThreadCount(int threads);

// Runs body(0) on the calling thread and body(worker), worker = 1 .. participants - 1, on the
// helpers that join before body(0) returns, each number at most once; returns when every body
// started has returned. The work must therefore be shared out as it is taken (a counter), never
// by the worker's number: body(0) alone must be able to do all of it. The number only picks
// per-worker state. The body must not throw.
void RunOnWorkers(int participants, const std::function<void(int worker)>& body);

// What the helpers have done, for tests and benchmarks: `asleep` helpers sleep until the next run or
// burst wakes them (a doze between frames, timed, is not counted there); `sleeps` and `dozes` count
// every such sleep begun since the process started, `sleepsBetweenFrames` the sleeps begun while no
// burst was open.
struct PoolCounters {
    int helpers = 0;
    int asleep = 0;
    uint64_t sleeps = 0;
    uint64_t sleepsBetweenFrames = 0;
    uint64_t dozes = 0;
};
PoolCounters WorkerPoolCounters();

// Has the pages of [block, block + bytes), a block from pages::Allocate, taken now: fresh pages
// are slow to fault in, so the workers share the work out, a large page at a time.
void PrefaultOnWorkers(void* block, size_t bytes);

// A frame runs several pieces of work in a row with little in between. While a WorkerBurst is
// alive the helpers are woken at once (so that they are up when the first piece comes) and, having
// finished a piece, look for the next one instead of going to sleep; a helper that finds nothing
// for a while sleeps all the same, so a stalled caller does not keep the cores busy. With fewer
// than two participants it does nothing.
// Bursts that follow each other with a short stretch of the caller's own work between them (an
// application drawing frame after frame) find the helpers up: from the gaps between the last few
// bursts, the helpers look for the next one's work all through a gap of up to about a millisecond
// and a half, or sleep through a longer one (up to 20 ms) and get up shortly before it ends; in
// either case they look for at most a millisecond and a half per gap and then sleep until woken,
// and a caller that stops drawing or draws at an uneven pace gets the short look after any run.
class WorkerBurst {
public:
    explicit WorkerBurst(int participants);
    ~WorkerBurst();
    WorkerBurst(const WorkerBurst&) = delete;
    WorkerBurst& operator=(const WorkerBurst&) = delete;

private:
    bool open_;
};

} // namespace zeq
