// The pool size setting and a futex round trip between two threads.
#include "platform/thread_wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr const char* kVariable = "PLATFORM_TEST_POOL_THREADS";

int Cores(int most)
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : (cores > unsigned(most) ? most : int(cores));
}

TEST(PoolThreads, TheSettingWinsWhenItIsAWholeNumberFromOneElseTheCores)
{
    struct Case {
        const char* value; // null: unset
        int want;          // 0: the machine's cores, at most 8
    };
    const Case cases[] = {{nullptr, 0}, {"3", 3}, {"1", 1}, {"8", 8}, {"99", 8}, {"0", 0},
                          {"-2", 0},    {"", 0},  {"2x", 0}, {"x", 0}, {" 4", 4}};
    for (const Case& c : cases) {
        if (c.value)
            setenv(kVariable, c.value, 1);
        else
            unsetenv(kVariable);
        EXPECT_EQ(platform::PoolThreads(kVariable, 8), c.want ? c.want : Cores(8)) << (c.value ? c.value : "unset");
    }
    unsetenv(kVariable);
}

TEST(Futex, AWakeReachesTheSleeperAndAWordThatMovedIsNotSleptOn)
{
    std::atomic<uint32_t> word{0};
    // The word no longer holds the expected value: no sleep at all.
    platform::FutexWait(&word, 1);
    platform::FutexWaitFor(&word, 1, std::chrono::seconds(5));
    std::thread sleeper([&] {
        while (word.load() == 0)
            platform::FutexWait(&word, 0);
    });
    word.store(1);
    platform::FutexWake(&word, 1);
    sleeper.join();
    EXPECT_EQ(word.load(), 1u);
    // A timed wait on an unchanged word returns once its time is up.
    const auto start = std::chrono::steady_clock::now();
    platform::FutexWaitFor(&word, 1, std::chrono::milliseconds(5));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4));
}

} // namespace
