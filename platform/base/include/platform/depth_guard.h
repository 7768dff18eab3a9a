// One guard for work that must wait until the outermost of some nested calls has returned: a
// callback into a client that may destroy its caller, a form's event handler, a script's run.
#pragma once

#include <functional>
#include <utility>

namespace platform {

// Counts one nested call in `depth` for as long as the guard lives. When the outermost one ends
// (the count back at 0), also by an exception, `atOutermostReturn` runs: it does what was deferred
// while calls were on the stack, typically freeing an object destroyed under its own callback. The
// action may free the object that holds the count; the guard touches neither afterwards. Without
// an action the guard only keeps the count, for code that asks how deep it is.
class DepthGuard {
public:
    explicit DepthGuard(int& depth, std::function<void()> atOutermostReturn = {})
        : depth_(depth), atOutermostReturn_(std::move(atOutermostReturn))
    {
        ++depth_;
    }
    ~DepthGuard()
    {
        if (--depth_ == 0 && atOutermostReturn_)
            atOutermostReturn_();
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
    std::function<void()> atOutermostReturn_;
};

} // namespace platform
