// A repeating timer as the launcher's clocks need one. The program installs a factory that makes
// timers of its message loop; without one, CreateIntervalTimer gives null and the owner runs
// without a timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace launcher {

class IIntervalTimer {
public:
    virtual ~IIntervalTimer() = default;
    virtual void SetInterval(uint32_t milliseconds) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetOnTimer(std::function<void()> handler) = 0;
};

using IntervalTimerFactory = std::function<std::unique_ptr<IIntervalTimer>()>;
void SetIntervalTimerFactory(IntervalTimerFactory factory);
std::unique_ptr<IIntervalTimer> CreateIntervalTimer();

} // namespace launcher
