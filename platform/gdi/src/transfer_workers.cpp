// The helper threads of shared transfers. A transfer is published through one atomic word, so that
// helpers still looking for work join it without a lock. The caller wakes at most one sleeper and
// each helper woken passes the wake-up on: waking all of them at once kept the caller in the
// kernel for tens of microseconds, a good part of a window-sized copy, before it could start on
// its own share. Once the caller finds no piece left it waits only for the helpers already inside
// the work: a helper still on its way (a busy machine can take long to schedule it) stays out of
// that transfer.
#include "transfer_workers.h"

#include "platform/thread_wait.h"


#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace gdi {
namespace {

using platform::FutexWait;
using platform::FutexWake;

using Clock = std::chrono::steady_clock;

// How long a helper looks for the next transfer before it sleeps: long enough to catch transfers
// that follow each other closely, short enough not to hold a core through the rest of a frame.
constexpr auto kHelperLook = std::chrono::microseconds(30);
// How long the caller spins for the helpers still in a transfer before it sleeps: they take the
// work in small pieces, so they are normally out within a piece's time.
constexpr auto kCallerLook = std::chrono::microseconds(200);

// Set once the pool is gone (the library's exit): transfers after it run on the calling thread.
// An atomic flag outside the pool, so that it can still be read then.
std::atomic<bool> g_poolGone{false};
std::atomic<long long> g_helperPieces{0};

class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool()
    {
        g_poolGone.store(true, std::memory_order_seq_cst);
        stopping_.store(true, std::memory_order_seq_cst);
        wake_.fetch_add(1, std::memory_order_seq_cst);
        FutexWake(&wake_, INT_MAX);
        for (std::thread& t : threads_)
            t.join();
    }

    // False, having run nothing, when another thread's transfer holds the pool.
    bool Run(int threads, SharedWork& work)
    {
        std::unique_lock runLock(runMutex_, std::try_to_lock);
        if (!runLock.owns_lock())
            return false;
        StartThreads(threads - 1);
        work_ = &work;
        helpers_ = threads - 1;
        const uint64_t generation = (state_.load(std::memory_order_relaxed) >> 1) + 1;
        state_.store(generation << 1 | 1, std::memory_order_seq_cst);
        wake_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0)
            FutexWake(&wake_, 1);
        work.Work();
        // Closed: a helper counted in from now on sees it closed and leaves the work alone.
        state_.store(generation << 1, std::memory_order_seq_cst);
        platform::AwaitHelpersDone(active_, callerWaiting_, kCallerLook);
        work_ = nullptr;
        return true;
    }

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

    bool Published(uint64_t seen) const
    {
        return (state_.load(std::memory_order_seq_cst) >> 1) != seen || stopping_.load(std::memory_order_seq_cst);
    }

    // Returns once a transfer newer than `seen` was published (or the pool stops): looks for a
    // while, then sleeps.
    void AwaitTransfer(uint64_t seen)
    {
        const auto until = Clock::now() + kHelperLook;
        for (int i = 0;; ++i) {
            if (Published(seen))
                return;
            platform::SpinPause();
            if (i % 64 == 63 && Clock::now() >= until)
                break;
        }
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        for (;;) {
            const uint32_t w = wake_.load(std::memory_order_seq_cst);
            if (Published(seen))
                break;
            FutexWait(&wake_, w);
        }
        // Passes the wake-up on to the next sleeper, if any is left.
        if (sleepers_.fetch_sub(1, std::memory_order_seq_cst) > 1)
            FutexWake(&wake_, 1);
    }

    void Loop(int id)
    {
        uint64_t seen = 0; // the generation of the last transfer joined or passed over
        for (;;) {
            AwaitTransfer(seen);
            if (stopping_.load(std::memory_order_seq_cst))
                return;
            // Counted in before looking at the transfer: the caller, having closed it, waits for
            // every helper counted, and one counted after that sees it closed.
            active_.fetch_add(1, std::memory_order_seq_cst);
            const uint64_t state = state_.load(std::memory_order_seq_cst);
            SharedWork* work = nullptr;
            if ((state & 1) && (state >> 1) != seen && id <= helpers_)
                work = work_;
            seen = state >> 1;
            if (work) {
                const int pieces = work->Work();
                if (pieces > 0)
                    g_helperPieces.fetch_add(pieces, std::memory_order_relaxed);
            }
            platform::LeaveRun(active_, callerWaiting_);
        }
    }

    std::mutex runMutex_;
    std::vector<std::thread> threads_;
    // Written by the caller before it publishes a transfer; read by the helpers counted in to it.
    SharedWork* work_ = nullptr;
    int helpers_ = 0;
    // The present transfer: its generation times two, plus one while helpers may still join it.
    alignas(64) std::atomic<uint64_t> state_{0};
    std::atomic<uint32_t> active_{0}; // helpers counted in to a transfer (futex word of the caller)
    std::atomic<bool> callerWaiting_{false};
    alignas(64) std::atomic<uint32_t> wake_{0}; // futex word of the sleeping helpers
    std::atomic<int> sleepers_{0};
    std::atomic<bool> stopping_{false};
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

} // namespace

int TransferThreads()
{
    static const int threads = platform::PoolThreads("ATLAS_GDI_THREADS", kMaxTransferThreads);
    return threads;
}

void RunOnTransferThreads(int threads, SharedWork& work)
{
    if (threads <= 1 || g_poolGone.load(std::memory_order_seq_cst) || !ThePool().Run(threads, work))
        work.Work();
}

long long PiecesDoneByHelpers() { return g_helperPieces.load(std::memory_order_relaxed); }

} // namespace gdi
