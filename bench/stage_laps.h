// Time per stage of a frame, for the benchmarks' breakdowns: Start begins a frame, Lap adds the
// time since the previous lap (or the start) to a stage, and Report sets one counter per stage in
// milliseconds per iteration, and from one frame's start to the next: "busy", the processor time
// of all the process's threads (the engine's helper threads looking for work included), and
// "sleeps", the times its threads went to sleep (voluntary context switches).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <ctime>

#include <sys/resource.h>

template <size_t Count>
class StageLaps {
public:
    explicit StageLaps(const char* const (&names)[Count]) : names_(names) {}

    void Start()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        if (frames_++ > 0) {
            busy_ += cpu - cpuFrom_;
            sleeps_ += double(usage.ru_nvcsw - sleepsFrom_);
        }
        cpuFrom_ = cpu;
        sleepsFrom_ = usage.ru_nvcsw;
        from_ = Clock::now();
    }
    void Lap(size_t stage)
    {
        const Clock::time_point now = Clock::now();
        spent_[stage] += std::chrono::duration<double, std::milli>(now - from_).count();
        from_ = now;
    }
    void Report(benchmark::State& state) const
    {
        for (size_t i = 0; i < Count; ++i)
            state.counters[names_[i]] = benchmark::Counter(spent_[i], benchmark::Counter::kAvgIterations);
        if (frames_ > 1) {
            state.counters["busy"] = busy_ / double(frames_ - 1);
            state.counters["sleeps"] = sleeps_ / double(frames_ - 1);
        }
    }
    static double ProcessMilliseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

private:
    using Clock = std::chrono::steady_clock;
    const char* const (&names_)[Count];
    double spent_[Count] = {};
    Clock::time_point from_ = Clock::now();
    double cpuFrom_ = 0, busy_ = 0, sleeps_ = 0;
    long sleepsFrom_ = 0, frames_ = 0;
};
