// The launcher's millisecond clock: the platform's 32-bit tick count extended to 64 bits by
// counting its wraps, so that elapsed time never jumps backwards.
#pragma once

#include "launcher/interval_timer.h"

#include <cstdint>
#include <memory>

namespace launcher {

class TStopwatch {
public:
    static constexpr uint32_t kSampleInterval = 3600000; // one sample an hour sees every wrap

    // The sampler timer runs exactly while the stopwatch runs.
    explicit TStopwatch(std::unique_ptr<IIntervalTimer> sampler = CreateIntervalTimer());
    TStopwatch(const TStopwatch&) = delete;
    TStopwatch& operator=(const TStopwatch&) = delete;

    // Samples the tick count and returns it extended by the wraps seen.
    int64_t Now64();
    // A tick below the previous one (unsigned) counts one wrap.
    void Sample(uint32_t tick);
    void OnTimerTick();
    // Nothing while running; else clears the wrap count, takes the start and runs. After a Stop
    // the new span adds to the accumulated time.
    void Start();
    void Stop();
    // Stop, and the accumulated time back to 0.
    void Reset();
    int64_t Elapsed();
    bool Running() const { return running_; }

private:
    bool running_ = false;
    std::unique_ptr<IIntervalTimer> sampler_;
    int64_t start_ = 0;
    int64_t accumulated_ = 0;
    uint32_t wrapCount_ = 0;
    uint32_t lastTick_ = 0;
};

} // namespace launcher
