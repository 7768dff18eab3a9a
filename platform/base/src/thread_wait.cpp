// Futex calls, the end of a run shared with helpers, and the pool size setting.
#include "platform/thread_wait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace platform {

// Returns at once if the word no longer equals expected, and may also return early, so callers
// check again in a loop.
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWaitFor(std::atomic<uint32_t>* word, uint32_t expected, std::chrono::nanoseconds limit)
{
    // The limit is split into the relative timespec: 1.5 s gives tv_sec 1 and tv_nsec 500000000.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
    timespec relative{};
    relative.tv_sec = time_t(seconds.count());
    relative.tv_nsec = long((limit - seconds).count());
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, &relative, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>* word, int count)
{
    // count caps how many waiters are woken.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// Spins first, reading the clock only every 64 rounds, until active reaches zero or look runs out.
// It then publishes callerWaiting before sleeping on active's current value, and loads and waits
// again until active reads zero.
void AwaitHelpersDone(std::atomic<uint32_t>& active, std::atomic<bool>& callerWaiting, std::chrono::nanoseconds look)
{
    const auto until = std::chrono::steady_clock::now() + look;
    for (int i = 0;; ++i) {
        if (active.load(std::memory_order_seq_cst) == 0)
            return;
        SpinPause();
        if (i % 64 == 63 && std::chrono::steady_clock::now() >= until)
            break;
    }
    callerWaiting.store(true, std::memory_order_seq_cst);
    for (uint32_t a; (a = active.load(std::memory_order_seq_cst)) != 0;)
        FutexWait(&active, a);
    callerWaiting.store(false, std::memory_order_relaxed);
}

// The variable must be a whole integer of at least 1, and larger values are cut to most. Otherwise
// the core count is used with the same cap, or 1 when it is unknown; with most = 8, "12" gives 8
// and "4x" falls back to the cores.
int PoolThreads(const char* variable, int most)
{
    if (const char* text = std::getenv(variable)) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1)
            return n > most ? most : int(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores == 0)
        return 1;
    return cores > unsigned(most) ? most : int(cores);
}

} // namespace platform
