/*
 * Measures elapsed milliseconds from the 32-bit tick count, extended to 64 bits by counting
 * wraparounds. Every Now64 reading samples the tick. While the stopwatch runs, an optional
 * interval timer from the factory samples it periodically too, so a wrap is noticed between
 * readings. Start, Stop and Reset accumulate running time across pauses.
 */
#include "launcher/stopwatch.h"

#include "platform/clock.h"

namespace launcher {

namespace {
IntervalTimerFactory& Factory()
{
    static IntervalTimerFactory factory;
    return factory;
}
} // namespace

void SetIntervalTimerFactory(IntervalTimerFactory factory) { Factory() = std::move(factory); }

// Without a factory this returns null, and the stopwatch samples only on readings.
std::unique_ptr<IIntervalTimer> CreateIntervalTimer() { return Factory() ? Factory()() : nullptr; }

TStopwatch::TStopwatch(std::unique_ptr<IIntervalTimer> sampler) : sampler_(std::move(sampler))
{
    if (sampler_) {
        sampler_->SetEnabled(false);
        sampler_->SetInterval(kSampleInterval);
        sampler_->SetOnTimer([this] { OnTimerTick(); });
    }
}

int64_t TStopwatch::Now64()
{
    uint32_t tick = GetTickCount();
    Sample(tick);
    // One wrap and tick 5 give 2^32 + 5.
    return int64_t((uint64_t(wrapCount_) << 32) + tick);
}

void TStopwatch::Sample(uint32_t tick)
{
    // A tick lower than the last one means the counter wrapped.
    if (tick < lastTick_)
        ++wrapCount_;
    lastTick_ = tick;
}

void TStopwatch::OnTimerTick() { Sample(GetTickCount()); }

void TStopwatch::Start()
{
    if (running_)
        return;
    // Restarting clears wrap state, so only the current run's span is added at Stop.
    wrapCount_ = 0;
    lastTick_ = 0;
    start_ = Now64();
    if (sampler_)
        sampler_->SetEnabled(true);
    running_ = true;
}

void TStopwatch::Stop()
{
    if (!running_)
        return;
    accumulated_ += Now64() - start_;
    running_ = false;
    if (sampler_)
        sampler_->SetEnabled(false);
}

void TStopwatch::Reset()
{
    Stop();
    accumulated_ = 0;
}

int64_t TStopwatch::Elapsed() { return running_ ? accumulated_ + (Now64() - start_) : accumulated_; }

} // namespace launcher
