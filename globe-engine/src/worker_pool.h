// The engine's internal worker threads: a small pool that runs one piece of a frame's work on
// several threads at once and is idle between frames. Callers of the engine never see it.
#pragma once

#include <functional>

namespace zeq {

constexpr int kMaxRenderThreads = 8;

// Threads a frame may use: ZEQ_THREADS (1 to 8) when set, else the machine's cores, at most 8.
int RenderThreadCount();
// Tests: use this many threads (1 to 8) from now on; 0 goes back to the setting above.
void SetRenderThreadCount(int threads);

// Runs body(worker) for worker = 0 .. participants - 1 at once, worker 0 on the calling thread,
// and returns when every one has returned. The body must not throw.
void RunOnWorkers(int participants, const std::function<void(int worker)>& body);

} // namespace zeq
