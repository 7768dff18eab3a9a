// The worker threads behind RunOnWorkers: started on first use, sleeping on a futex between runs
// (after a short look for the next one, a longer one inside a WorkerBurst), joined when the library
// is unloaded. A run is published through one atomic word, so that helpers already looking for it
// join without a lock, and the caller wakes at most one sleeper: each helper woken passes the
// wake-up on, which spreads the cost of waking over the helpers instead of the caller.
#include "worker_pool.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/memory.h"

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

int ThreadsFromEnvironment()
{
    if (const char* text = std::getenv("ZEQ_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1)
            return n > kMaxRenderThreads ? kMaxRenderThreads : int(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores == 0)
        return 1;
    return cores > unsigned(kMaxRenderThreads) ? kMaxRenderThreads : int(cores);
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "futex words are 32-bit atomics");

// Sleeps while the word holds `expected` (returns at once when it does not; may return early).
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>* word, int count)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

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
        AwaitHelpers();
        body_ = nullptr;
    }

    void BeginBurst(int participants)
    {
        std::lock_guard runLock(runMutex_);
        StartThreads(participants - 1);
        bursts_.fetch_add(1, std::memory_order_seq_cst);
        burstSerial_.fetch_add(1, std::memory_order_seq_cst);
        WakeSleepers();
    }

    void EndBurst() { bursts_.fetch_sub(1, std::memory_order_seq_cst); }

private:
    void StartThreads(int wanted)
    {
        while (int(threads_.size()) < wanted) {
            const int id = int(threads_.size()) + 1;
            try {
                threads_.emplace_back([this, id] { Loop(id); });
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

    void AwaitHelpers()
    {
        const auto until = Clock::now() + kCallerLook;
        for (int i = 0;; ++i) {
            if (active_.load(std::memory_order_acquire) == 0)
                return;
            Pause();
            if (i % 64 == 63 && Clock::now() >= until)
                break;
        }
        callerWaiting_.store(true, std::memory_order_seq_cst);
        for (uint32_t a; (a = active_.load(std::memory_order_seq_cst)) != 0;)
            FutexWait(&active_, a);
        callerWaiting_.store(false, std::memory_order_relaxed);
    }

    bool RunPublished(uint64_t seen) const
    {
        return (state_.load(std::memory_order_seq_cst) >> 1) != seen || stopping_.load(std::memory_order_seq_cst);
    }

    // Looks for a run newer than `seen`, then sleeps; true once there is one (or the pool stops).
    // False when a burst began while asleep: the caller looks again, for the burst's longer time.
    bool LookThenSleep(uint64_t seen)
    {
        const auto look = bursts_.load(std::memory_order_relaxed) > 0 ? kBurstLook : kIdleLook;
        const auto until = Clock::now() + look;
        for (int i = 0;; ++i) {
            if (RunPublished(seen))
                return true;
            Pause();
            if (i % 64 == 63) {
                // A burst that ends cuts the look short.
                const auto limit = bursts_.load(std::memory_order_relaxed) > 0 ? until : until - look + kIdleLook;
                if (Clock::now() >= limit)
                    break;
            }
        }
        const uint32_t serial = burstSerial_.load(std::memory_order_seq_cst);
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        bool published = false;
        for (;;) {
            const uint32_t w = wake_.load(std::memory_order_seq_cst);
            published = RunPublished(seen);
            if (published || burstSerial_.load(std::memory_order_seq_cst) != serial)
                break;
            FutexWait(&wake_, w);
        }
        // Passes the wake-up on to the next sleeper, if any is left.
        if (sleepers_.fetch_sub(1, std::memory_order_seq_cst) > 1)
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
            if (active_.fetch_sub(1, std::memory_order_seq_cst) == 1 && callerWaiting_.load(std::memory_order_seq_cst))
                FutexWake(&active_, 1);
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
    static const int fromEnvironment = ThreadsFromEnvironment();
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
