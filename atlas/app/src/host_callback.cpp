// The depth of running HTML host callbacks.
#include "atlas/host_callback.h"

namespace {
int gDepth = 0;
}

HostCallbackScope::HostCallbackScope() { ++gDepth; }

HostCallbackScope::~HostCallbackScope() { --gDepth; }

int HostCallbackDepth() { return gDepth; }
