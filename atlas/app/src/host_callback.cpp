// The depth of running HTML host callbacks, counted in the atlas context.
#include "atlas/host_callback.h"

#include "atlas/atlas_context.h"

HostCallbackScope::HostCallbackScope() : depth_(TheAtlasContext().hostCallbackDepth) {}

HostCallbackScope::~HostCallbackScope() = default;

int HostCallbackDepth() { return TheAtlasContext().hostCallbackDepth; }
