// Frames drawn back to back: a worker burst that lasts from the first frame to the last.
#include "zeq/frame_sequence.h"

#include "worker_pool.h"

namespace zeq {

FrameSequence::FrameSequence() : burst_(std::make_unique<WorkerBurst>(RenderThreadCount())) {}

FrameSequence::~FrameSequence() = default;

} // namespace zeq
