// Time per stage of a frame, for the benchmarks' breakdowns: Start begins a frame, Lap adds the
// time since the previous lap (or the start) to a stage, and Report sets one counter per stage in
// milliseconds per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

template <size_t Count>
class StageLaps {
public:
    explicit StageLaps(const char* const (&names)[Count]) : names_(names) {}

    void Start() { from_ = Clock::now(); }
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
    }

private:
    using Clock = std::chrono::steady_clock;
    const char* const (&names_)[Count];
    double spent_[Count] = {};
    Clock::time_point from_ = Clock::now();
};
