/*
 * Declares the shared count of heap allocations that the replaced operator new increments.
 */
#pragma once

#include <atomic>

extern std::atomic<long long> g_allocations;
