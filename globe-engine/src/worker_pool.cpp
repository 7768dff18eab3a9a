// The worker threads behind RunOnWorkers: started on first use, waiting on a condition between
// runs (after a short look for the next one), joined when the library is unloaded.
#include "worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace zeq {

namespace {

std::atomic<int> g_threadOverride{0};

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

class WorkerPool {
public:
    ~WorkerPool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void Run(int participants, const std::function<void(int)>& body)
    {
        // One run at a time: the engine's calls come from one thread, but nothing stops two.
        std::lock_guard runLock(runMutex_);
        StartThreads(participants - 1);
        const int helpers = participants - 1 < int(threads_.size()) ? participants - 1 : int(threads_.size());
        {
            std::lock_guard lock(mutex_);
            body_ = &body;
            helpers_ = helpers;
            active_ = 0;
            open_ = true;
            generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
        if (helpers > 0)
            wake_.notify_all();
        body(0);
        // The work is shared out as it is taken, so once the caller's share is done only the
        // helpers already inside the body are waited for; one still asleep (a busy machine can
        // take a long time to schedule it) stays out of this run.
        std::unique_lock lock(mutex_);
        open_ = false;
        done_.wait(lock, [&] { return active_ == 0; });
        body_ = nullptr;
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

    // A frame's stages follow each other within microseconds: a helper that has just finished one
    // looks for the next for a short while before it sleeps, sparing both sides a wake-up. The
    // look is short, since on a busy machine it takes the core from someone else.
    bool AwaitNextBriefly(uint64_t seen) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(30);
        for (;;) {
            for (int i = 0; i < 32; ++i) {
                if (generation_.load(std::memory_order_acquire) != seen)
                    return true;
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
            if (std::chrono::steady_clock::now() >= until)
                return false;
        }
    }

    void Loop(int id)
    {
        uint64_t seen = 0;
        for (;;) {
            AwaitNextBriefly(seen);
            const std::function<void(int)>* body = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_.load(std::memory_order_relaxed) != seen; });
                if (stopping_)
                    return;
                seen = generation_.load(std::memory_order_relaxed);
                if (!open_ || id > helpers_)
                    continue;
                ++active_;
                body = body_;
            }
            (*body)(id);
            {
                std::lock_guard lock(mutex_);
                if (--active_ == 0 && !open_)
                    done_.notify_one();
            }
        }
    }

    std::mutex runMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* body_ = nullptr;
    // Written under mutex_; also read without it by helpers looking for the next run.
    std::atomic<uint64_t> generation_{0};
    int helpers_ = 0;
    int active_ = 0;    // helpers inside the body of the present run
    bool open_ = false; // helpers may still join the present run
    bool stopping_ = false;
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

} // namespace zeq
