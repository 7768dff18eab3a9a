// Counts heap allocations made through operator new, so benchmarks can report them per operation.
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

// Relaxed increments are enough here: readers take totals and differences, and no other memory is
// ordered by this counter.
std::atomic<long long> g_allocations{0};

// Each call counts one allocation. A size of 0 is raised to 1 byte so that a unique non-null
// pointer still comes back.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// All these overloads release memory with free, matching the malloc calls in both operator new
// replacements.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
