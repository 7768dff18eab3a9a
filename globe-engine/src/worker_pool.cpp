// The worker threads behind RunOnWorkers: started on first use, waiting on a condition between
// runs, joined when the library is unloaded.
#include "worker_pool.h"

#include <atomic>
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
            pending_ = helpers;
            ++generation_;
        }
        if (helpers > 0)
            wake_.notify_all();
        body(0);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return pending_ == 0; });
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

    void Loop(int id)
    {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* body = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && id <= helpers_); });
                if (stopping_)
                    return;
                seen = generation_;
                body = body_;
            }
            (*body)(id);
            {
                std::lock_guard lock(mutex_);
                if (--pending_ == 0)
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
    uint64_t generation_ = 0;
    int helpers_ = 0;
    int pending_ = 0;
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
