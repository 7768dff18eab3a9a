// The one place where a C export turns an exception into its failure result.
#pragma once

namespace platform {

// Runs `body` and returns what it returns; `failed` when it throws (an allocation that failed,
// a container that could not grow). Exported C functions call this once around what can throw,
// so that no exception crosses into a caller that cannot catch it.
template <class R, class F> R Guarded(R failed, F&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failed;
    }
}

} // namespace platform
