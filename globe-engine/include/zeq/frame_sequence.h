// Frames drawn back to back, for libraries built from the engine's own sources (not exported:
// this class stays inside whichever shared library links the engine's code).
#pragma once

#include <memory>

namespace zeq {

class WorkerBurst;

// While a FrameSequence is alive, the caller draws frame after frame with only a short stretch of
// its own work between them (a drag loop: the copy to the window and the messages that came in).
// The engine's helper threads then look for the next frame's work through that stretch instead of
// going to sleep after each frame and being woken one after another at the start of the next; a
// helper that finds nothing for a while sleeps all the same, so a caller that stops drawing does
// not keep the cores busy. With one render thread it does nothing.
class FrameSequence {
public:
    FrameSequence();
    ~FrameSequence();
    FrameSequence(const FrameSequence&) = delete;
    FrameSequence& operator=(const FrameSequence&) = delete;

private:
    std::unique_ptr<WorkerBurst> burst_;
};

} // namespace zeq
