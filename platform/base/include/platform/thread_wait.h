// Waiting between threads without a lock, for the worker pools of the engine and the graphics
// layer: futex words, the processor's pause hint for spin loops, and how many threads a pool takes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "futex words are 32-bit atomics");

// Sleeps while the word holds `expected` (returns at once when it does not; may return early).
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected);
// The same for at most `limit` (a positive time).
void FutexWaitFor(std::atomic<uint32_t>* word, uint32_t expected, std::chrono::nanoseconds limit);
// Wakes up to `count` threads sleeping on the word.
void FutexWake(std::atomic<uint32_t>* word, int count);

// One step of a spin loop: tells the processor the thread is waiting.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The end of a run shared with helper threads, which count themselves in `active`. The caller looks
// for the count to reach zero for `look`, then sleeps on it with `callerWaiting` set; the helper
// that leaves last (LeaveRun) wakes it.
void AwaitHelpersDone(std::atomic<uint32_t>& active, std::atomic<bool>& callerWaiting, std::chrono::nanoseconds look);
inline void LeaveRun(std::atomic<uint32_t>& active, const std::atomic<bool>& callerWaiting)
{
    if (active.fetch_sub(1, std::memory_order_seq_cst) == 1 && callerWaiting.load(std::memory_order_seq_cst))
        FutexWake(&active, 1);
}

// Threads a pool takes: the environment variable `variable` when it holds a whole number from 1
// (at most `most`), else the machine's cores, at most `most`; 1 when neither is known.
int PoolThreads(const char* variable, int most);

} // namespace platform
