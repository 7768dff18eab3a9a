// The worker threads behind RunOnWorkers: started on first use, sleeping on a futex between runs
// (after a short look for the next one, a longer one inside a WorkerBurst, and between frames as
// the recent gaps between frames say), joined when the library is unloaded. A run is published
// through one atomic word, so that helpers already looking for it join without a lock, and the
// caller wakes at most one sleeper: each helper woken passes the wake-up on, which spreads the
// cost of waking over the helpers instead of the caller.
#include "worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "frame_gaps.h"
#include "platform/memory.h"
#include "platform/thread_wait.h"

namespace zeq {

namespace {

std::atomic<int> g_threadOverride{0};

// A thread's first allocations set up the allocator's memory for that thread: fresh pages, which
// on a busy machine take a millisecond or more to fault in. A helper does it as it starts, so that
// the first frame decoding tiles on it (the decompressor allocates per image) finds them ready.
// Less than the allocator keeps after a free is touched, so the pages stay with the thread.
void WarmAllocator()
{
    constexpr size_t kBytes = 120 << 10;
    if (void* block = std::malloc(kBytes)) {
        // Written through a volatile pointer: a plain memset of memory freed next is a dead store
        // that the compiler drops.
        auto* bytes = static_cast<volatile unsigned char*>(block);
        for (size_t at = 0; at < kBytes; at += 4096)
            bytes[at] = 0;
        std::free(block);
    }
}

using platform::FutexWait;
using platform::FutexWaitFor;
using platform::FutexWake;

using Clock = std::chrono::steady_clock;

// How long a helper looks for the next run before it sleeps: briefly between frames, since on a
// busy machine it takes the core from someone else, and for longer within a frame, whose stages
// are apart by the caller's serial work only. Not much longer: a frame that reads tiles keeps the
// caller away for longer stretches, and on a busy machine helpers looking all through them were
// measured to slow such frames down by half.
constexpr auto kIdleLook = std::chrono::microseconds(30);
constexpr auto kBurstLook = std::chrono::microseconds(300);
// How long the caller looks for the helpers still in a run before it sleeps: the work is shared
// out in small pieces, so they are normally out within a piece's time.
constexpr auto kCallerLook = std::chrono::microseconds(200);
// A sleep shorter than this is not worth its wake-up: the helper looks on instead.
constexpr auto kShortestDoze = std::chrono::microseconds(100);
// Between frames a helper looks for up to a millisecond and a half and hands its core over every
// so often (about every ten microseconds): the caller's own work in the gap may be spread over
// threads of its own, which must not wait for a core behind the engine's helpers.
constexpr int kPausesBetweenYields = 512;

int64_t Nanoseconds(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

Clock::time_point TimePoint(int64_t nanoseconds)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds)));
}

class WorkerPool {
public:
    ~WorkerPool()
    {
        stopping_.store(true, std::memory_order_seq_cst);
        wake_.fetch_add(1, std::memory_order_seq_cst);
        FutexWake(&wake_, INT_MAX);
        for (std::thread& t : threads_)
            t.join();
    }

    void Run(int participants, const std::function<void(int)>& body)
    {
        // One run at a time: the engine's calls come from one thread, but nothing stops two.
        std::lock_guard runLock(runMutex_);
        StartThreads(participants - 1);
        body_ = &body;
        helpers_ = participants - 1;
        const uint64_t generation = (state_.load(std::memory_order_relaxed) >> 1) + 1;
        state_.store(generation << 1 | 1, std::memory_order_seq_cst);
        WakeSleepers();
        body(0);
        // The work is shared out as it is taken, so once the caller's share is done only the
        // helpers already inside the body are waited for; one still asleep (a busy machine can
        // take a long time to schedule it) stays out of this run.
        state_.store(generation << 1, std::memory_order_seq_cst);
        platform::AwaitHelpersDone(active_, callerWaiting_, kCallerLook);
        body_ = nullptr;
    }

    // A burst is a frame: the gaps between the outermost bursts give the plan for the next gap.
    void BeginBurst(int participants)
    {
        std::lock_guard runLock(runMutex_);
        StartThreads(participants - 1);
        if (bursts_.fetch_add(1, std::memory_order_seq_cst) == 0)
            gaps_.FrameBegan(Clock::now());
        burstSerial_.fetch_add(1, std::memory_order_seq_cst);
        WakeSleepers();
    }

    void EndBurst()
    {
        std::lock_guard runLock(runMutex_);
        if (bursts_.load(std::memory_order_relaxed) == 1) {
            // Published before the burst closes, so that a helper that sees it closed finds the plan.
            const Clock::time_point now = Clock::now();
            gaps_.FrameEnded(now);
            PublishPlan(now, gaps_.Plan());
        }
        bursts_.fetch_sub(1, std::memory_order_seq_cst);
    }

    PoolCounters Counters() const
    {
        PoolCounters c;
        c.helpers = started_.load(std::memory_order_seq_cst);
        c.asleep = asleep_.load(std::memory_order_seq_cst);
        c.sleeps = sleeps_.load(std::memory_order_seq_cst);
        c.sleepsBetweenFrames = sleepsBetweenFrames_.load(std::memory_order_seq_cst);
        c.dozes = dozes_.load(std::memory_order_seq_cst);
        return c;
    }

private:
    void StartThreads(int wanted)
    {
        while (int(threads_.size()) < wanted) {
            const int id = int(threads_.size()) + 1;
            try {
                threads_.emplace_back([this, id] { Loop(id); });
                started_.fetch_add(1, std::memory_order_seq_cst);
            } catch (...) {
                return; // fewer helpers: the work is shared among those there are
            }
        }
    }

    // The caller wakes one sleeper; AwaitRun passes the wake-up on.
    void WakeSleepers()
    {
        wake_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0)
            FutexWake(&wake_, 1);
    }

    bool RunPublished(uint64_t seen) const
    {
        return (state_.load(std::memory_order_seq_cst) >> 1) != seen || stopping_.load(std::memory_order_seq_cst);
    }

    // The gap after a frame, as absolute times (nanoseconds of the steady clock); a seqlock, since
    // only the caller writes it (under the run lock) and helpers read it as they look.
    void PublishPlan(Clock::time_point frameEnd, const IdlePlan& plan)
    {
        const uint32_t serial = planSerial_.load(std::memory_order_relaxed);
        planSerial_.store(serial + 1, std::memory_order_seq_cst);
        const int64_t end = Nanoseconds(frameEnd);
        const bool anticipates = plan.lookUntil.count() > 0;
        dozeUntil_.store(anticipates ? end + plan.dozeFor.count() : 0, std::memory_order_seq_cst);
        lookUntil_.store(anticipates ? end + plan.lookUntil.count() : 0, std::memory_order_seq_cst);
        planSerial_.store(serial + 2, std::memory_order_seq_cst);
    }

    struct PlannedGap {
        Clock::time_point dozeUntil, lookUntil;
    };

    PlannedGap ReadPlan() const
    {
        for (;;) {
            const uint32_t serial = planSerial_.load(std::memory_order_seq_cst);
            if (serial & 1) {
                platform::SpinPause();
                continue;
            }
            const int64_t doze = dozeUntil_.load(std::memory_order_seq_cst);
            const int64_t look = lookUntil_.load(std::memory_order_seq_cst);
            if (planSerial_.load(std::memory_order_seq_cst) == serial)
                return PlannedGap{TimePoint(doze), TimePoint(look)};
        }
    }

    // How a helper that began looking at `start` goes on at `now`: inside a frame it looks for a
    // while after its last run; between frames for as long as the plan of the last gap says (a
    // plan whose times are past gives the short look after any run). A frame that ends while a
    // helper looks switches it to the plan.
    struct Look {
        Clock::time_point until;
        Clock::time_point dozeUntil; // sleep first while this is ahead
        bool planned = false;        // between frames, within a plan
    };

    Look LookFrom(Clock::time_point start, Clock::time_point now) const
    {
        if (bursts_.load(std::memory_order_seq_cst) > 0)
            return Look{start + kBurstLook, Clock::time_point{}, false};
        const PlannedGap plan = ReadPlan();
        if (plan.lookUntil <= now)
            return Look{start + kIdleLook, Clock::time_point{}, false};
        return Look{std::max(start + kIdleLook, plan.lookUntil), plan.dozeUntil, true};
    }

    // Looks for a run newer than `seen`, then sleeps; true once there is one (or the pool stops).
    // False when a burst began while asleep: the caller looks again, for the burst's longer time.
    bool LookThenSleep(uint64_t seen)
    {
        Clock::time_point start = Clock::now();
        for (;;) {
            bool doze = false;
            Clock::time_point dozeUntil;
            for (int i = 1;; ++i) {
                if (RunPublished(seen))
                    return true;
                platform::SpinPause();
                if (i % 64 != 0)
                    continue;
                const Clock::time_point now = Clock::now();
                const Look look = LookFrom(start, now);
                if (look.dozeUntil > now + kShortestDoze) {
                    doze = true;
                    dozeUntil = look.dozeUntil;
                    break;
                }
                if (now >= look.until)
                    break;
                if (look.planned && i % kPausesBetweenYields == 0)
                    sched_yield();
            }
            if (!doze)
                return Sleep(seen, nullptr);
            if (Sleep(seen, &dozeUntil))
                return true;
            // Up again at the planned time, or a frame began: look for its work.
            start = Clock::now();
        }
    }

    // Sleeps until a run newer than `seen` is published (true), a burst begins or, with `until`,
    // that time comes (false).
    bool Sleep(uint64_t seen, const Clock::time_point* until)
    {
        const uint32_t serial = burstSerial_.load(std::memory_order_seq_cst);
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        bool published = false, woken = false, counted = false;
        for (;;) {
            const uint32_t w = wake_.load(std::memory_order_seq_cst);
            published = RunPublished(seen);
            if (published || burstSerial_.load(std::memory_order_seq_cst) != serial) {
                woken = true;
                break;
            }
            // Counted once nothing is found to do (a run this helper missed is found first), and
            // looked at once more before the wait.
            if (!counted) {
                counted = true;
                (until ? dozes_ : sleeps_).fetch_add(1, std::memory_order_seq_cst);
                if (!until) {
                    asleep_.fetch_add(1, std::memory_order_seq_cst);
                    if (bursts_.load(std::memory_order_seq_cst) == 0)
                        sleepsBetweenFrames_.fetch_add(1, std::memory_order_seq_cst);
                }
                continue;
            }
            if (!until) {
                FutexWait(&wake_, w);
                continue;
            }
            const Clock::duration left = *until - Clock::now();
            if (left <= Clock::duration::zero())
                break;
            FutexWaitFor(&wake_, w, left);
        }
        if (counted && !until)
            asleep_.fetch_sub(1, std::memory_order_seq_cst);
        // Passes the wake-up on to the next sleeper, if any is left; a doze that ran out was not
        // woken and has nothing to pass on.
        if (sleepers_.fetch_sub(1, std::memory_order_seq_cst) > 1 && woken)
            FutexWake(&wake_, 1);
        return published;
    }

    void Loop(int id)
    {
        WarmAllocator();
        uint64_t seen = 0; // the generation of the last run joined or passed over
        for (;;) {
            while (!LookThenSleep(seen)) {}
            if (stopping_.load(std::memory_order_seq_cst))
                return;
            // Counted in before looking at the run: the caller, having closed it, waits for every
            // helper counted, and one counted after that sees it closed.
            active_.fetch_add(1, std::memory_order_seq_cst);
            const uint64_t state = state_.load(std::memory_order_seq_cst);
            const std::function<void(int)>* body = nullptr;
            if ((state & 1) && (state >> 1) != seen && id <= helpers_)
                body = body_;
            seen = state >> 1;
            if (body)
                (*body)(id);
            platform::LeaveRun(active_, callerWaiting_);
        }
    }

    std::mutex runMutex_;
    std::vector<std::thread> threads_;
    // Written by the caller before it publishes a run; read by the helpers counted in to it.
    const std::function<void(int)>* body_ = nullptr;
    int helpers_ = 0;
    // The present run: its generation times two, plus one while helpers may still join it.
    alignas(64) std::atomic<uint64_t> state_{0};
    std::atomic<uint32_t> active_{0}; // helpers counted in to a run (futex word for the caller)
    std::atomic<bool> callerWaiting_{false};
    alignas(64) std::atomic<uint32_t> wake_{0}; // futex word of the sleeping helpers
    std::atomic<int> sleepers_{0};
    std::atomic<int> bursts_{0};
    std::atomic<uint32_t> burstSerial_{0};
    std::atomic<bool> stopping_{false};
    // The gaps between frames (caller's, under the run lock) and the plan for the present one.
    FrameGaps gaps_;
    alignas(64) std::atomic<uint32_t> planSerial_{0};
    std::atomic<int64_t> dozeUntil_{0}, lookUntil_{0};
    // What PoolCounters reports.
    std::atomic<int> started_{0}, asleep_{0};
    std::atomic<uint64_t> sleeps_{0}, sleepsBetweenFrames_{0}, dozes_{0};
};

WorkerPool& Pool()
{
    static WorkerPool pool;
    return pool;
}

} // namespace

int RenderThreadCount()
{
    const int forced = g_threadOverride.load();
    if (forced > 0)
        return forced;
    static const int fromEnvironment = platform::PoolThreads("ZEQ_THREADS", kMaxRenderThreads);
    return fromEnvironment;
}

void SetRenderThreadCount(int threads)
{
    g_threadOverride = threads < 0 ? 0 : threads > kMaxRenderThreads ? kMaxRenderThreads : threads;
}

void RunOnWorkers(int participants, const std::function<void(int)>& body)
{
    if (participants <= 1) {
        body(0);
        return;
    }
    Pool().Run(participants, body);
}

PoolCounters WorkerPoolCounters() { return Pool().Counters(); }

WorkerBurst::WorkerBurst(int participants) : open_(participants > 1)
{
    if (open_)
        Pool().BeginBurst(participants);
}

WorkerBurst::~WorkerBurst()
{
    if (open_)
        Pool().EndBurst();
}

void PrefaultOnWorkers(void* block, size_t bytes)
{
    auto* start = static_cast<uint8_t*>(block);
    const size_t pieces = (bytes + pages::kLargePage - 1) / pages::kLargePage;
    std::atomic<size_t> next{0};
    RunOnWorkers(RenderThreadCount(), [&](int) {
        for (size_t piece = next++; piece < pieces; piece = next++) {
            const size_t at = piece * pages::kLargePage;
            pages::Prefault(start + at, std::min(pages::kLargePage, bytes - at));
        }
    });
}

} // namespace zeq
