// The depth of running HTML host callbacks.
#include "atlas/host_callback.h"

namespace {
int gDepth = 0;
}

HostCallbackScope::HostCallbackScope() : depth_(gDepth) {}

HostCallbackScope::~HostCallbackScope() = default;

int HostCallbackDepth() { return gDepth; }
