/*
 * Supplies millisecond time for the tick-count calls, either from the steady clock or from a fake
 * clock that tests set and advance by hand. While the fake clock is on, Sleep advances it instead
 * of blocking.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<bool> fake{false};
std::atomic<uint64_t> fakeNow{0};

uint64_t RealMs()
{
    using namespace std::chrono;
    // Counting starts at the first real reading, so real times begin near 0.
    static const auto start = steady_clock::now();
    return uint64_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
} // namespace

namespace platform_clock {
void UseFake(uint64_t startMs)
{
    fakeNow = startMs;
    fake = true;
}
void UseReal() { fake = false; }
bool IsFake() { return fake; }
void Advance(uint64_t milliseconds) { fakeNow += milliseconds; }
void Set(uint64_t milliseconds) { fakeNow = milliseconds; }
uint64_t NowMs() { return fake ? fakeNow.load() : RealMs(); }
} // namespace platform_clock

DWORD GetTickCount() { return DWORD(platform_clock::NowMs()); }
ULONGLONG GetTickCount64() { return platform_clock::NowMs(); }

void Sleep(DWORD milliseconds)
{
    if (fake)
        fakeNow += milliseconds;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
