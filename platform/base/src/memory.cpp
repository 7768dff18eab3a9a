/*
 * Emulates Win32 memory calls on POSIX: a memory status read from sysconf or from an override,
 * heap blocks from malloc with a size header, global and local blocks kept in a live set,
 * large-page-aligned mmap regions, and named fault sites that make allocations fail on demand.
 * Allocate and pages::Allocate ask faults::Fail before allocating, so an armed site makes such a
 * call return null. HeapReAlloc and GlobalSize read the header that Allocate writes, and
 * GlobalFree releases only pointers that GlobalAlloc recorded.
 */
#include "platform/memory.h"
#include "platform/winerror.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

namespace {
// Zero means the real sysconf figures are used; a nonzero value becomes both the total and the
// available size, so the memory load reads 0.
std::atomic<SIZE_T> physOverride{0};

struct Fault {
    // Number of matching calls let through before one fails.
    int skip = 0;
    // When set, the site keeps failing after its first failure instead of being removed.
    bool sticky = false;
};
std::mutex faultMutex;
// std::less<> lets Fail look up a string_view without building a std::string.
std::map<std::string, Fault, std::less<>>& faultTable()
{
    static std::map<std::string, Fault, std::less<>> table;
    return table;
}
std::atomic<bool> anyFaults{false};

// Heap blocks carry their size in front, so HeapReAlloc can grow them with a zeroed tail.
struct BlockHeader {
    size_t size;
    size_t pad; // keeps the payload 16-byte aligned
};

void* Allocate(size_t bytes, bool zero)
{
    // Sizes above 2^46 are refused up front, so adding the header size cannot wrap.
    if (faults::Fail("HeapAlloc") || bytes > (size_t(1) << 46))
        return nullptr;
    auto* h = static_cast<BlockHeader*>(zero ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                             : std::malloc(sizeof(BlockHeader) + bytes));
    if (!h)
        return nullptr;
    h->size = bytes;
    // Callers get the byte just past the header; Release and HeapReAlloc step back one header to
    // reach it.
    return h + 1;
}

void Release(void* block)
{
    if (block)
        std::free(static_cast<BlockHeader*>(block) - 1);
}

// The global (and local) blocks that are live: GlobalSize reads the size of those only, and
// GlobalFree refuses anything else instead of freeing memory it does not own.
struct GlobalBlocks {
    std::mutex mutex;
    std::unordered_set<const void*> live;
};
// Never destroyed, and built in place: blocks freed while static objects are torn down, or made
// while allocations are failing, still find it.
GlobalBlocks& Globals()
{
    alignas(GlobalBlocks) static unsigned char storage[sizeof(GlobalBlocks)];
    static GlobalBlocks* blocks = new (storage) GlobalBlocks;
    return *blocks;
}
} // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (!status)
        return;
    *status = MEMORYSTATUS{};
    status->dwLength = sizeof(MEMORYSTATUS);
    SIZE_T total = physOverride.load(), avail = total;
    if (!total) {
        long pages = ::sysconf(_SC_PHYS_PAGES), avpages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
        total = SIZE_T(pages > 0 ? pages : 0) * SIZE_T(size > 0 ? size : 4096);
        avail = SIZE_T(avpages > 0 ? avpages : 0) * SIZE_T(size > 0 ? size : 4096);
    }
    status->dwTotalPhys = total;
    status->dwAvailPhys = avail;
    // With a total of 8 GiB and 2 GiB available, the load is 100 - 25 = 75.
    status->dwMemoryLoad = total ? DWORD(100 - (avail * 100) / total) : 0;
    status->dwTotalPageFile = total;
    status->dwAvailPageFile = avail;
    status->dwTotalVirtual = SIZE_T(1) << 47;
    status->dwAvailVirtual = SIZE_T(1) << 47;
}

namespace memory_status {
void OverrideTotalPhysical(SIZE_T bytes) { physOverride = bytes; }
} // namespace memory_status

HANDLE GetProcessHeap()
{
    // The address of a function-local static is a fixed non-null handle; HeapAlloc ignores the
    // handle it is given.
    static int heap;
    return &heap;
}

LPVOID HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes)
{
    void* p = Allocate(bytes, flags & HEAP_ZERO_MEMORY);
    if (!p)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes)
{
    if (!block)
        return nullptr;
    void* fresh = HeapAlloc(heap, flags, bytes);
    if (!fresh)
        return nullptr;
    // The header holds the size requested for the old block. For example, growing from 10 to 24
    // bytes copies 10 bytes, and with HEAP_ZERO_MEMORY bytes 10 to 23 stay zero from calloc.
    size_t old = (static_cast<BlockHeader*>(block) - 1)->size;
    std::memcpy(fresh, block, old < bytes ? old : bytes);
    Release(block);
    return fresh;
}

BOOL HeapFree(HANDLE, DWORD, LPVOID block)
{
    Release(block);
    return TRUE;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    HGLOBAL block = HeapAlloc(nullptr, (flags & GMEM_ZEROINIT) ? HEAP_ZERO_MEMORY : 0, bytes);
    if (!block)
        return nullptr;
    GlobalBlocks& g = Globals();
    std::lock_guard lock(g.mutex);
    // If insert throws, the block is released so it does not leak, and the call fails like an
    // allocation would.
    try {
        g.live.insert(block);
    } catch (const std::bad_alloc&) {
        Release(block);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return block;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (!block)
        return nullptr;
    GlobalBlocks& g = Globals();
    {
        std::lock_guard lock(g.mutex);
        // A pointer not in the set, such as one already freed, is not released; it is returned
        // unchanged to signal failure.
        if (!g.live.erase(block)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
    }
    Release(block);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL block)
{
    GlobalBlocks& g = Globals();
    std::lock_guard lock(g.mutex);
    if (!block || !g.live.count(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return (static_cast<const BlockHeader*>(block) - 1)->size;
}
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalFree(HLOCAL block) { return GlobalFree(block); }

namespace pages {
namespace {
// Rounds up to a multiple of kLargePage, which must be a power of two; with 2 MB pages, 3 MB
// becomes 4 MB.
SIZE_T Rounded(SIZE_T bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }
} // namespace

void* Allocate(SIZE_T bytes)
{
    if (faults::Fail("PageAlloc") || bytes == 0 || bytes > (SIZE_T(1) << 46))
        return nullptr;
    const SIZE_T size = Rounded(bytes);
    // Large pages need 2 MB alignment: map one large page more and trim both ends.
    void* raw =
        ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    // If raw lies 1 MB past a 2 MB boundary, 1 MB is cut from the front here and 2 - 1 = 1 MB from
    // the end below; an aligned raw loses only one whole large page at the tail.
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const SIZE_T tail = kLargePage - (aligned - start))
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    // Without large pages (a kernel without them, or switched off) the block still works.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void Prefault(void* block, SIZE_T bytes)
{
    if (!block || bytes == 0)
        return;
#ifdef MADV_POPULATE_WRITE
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    // madvise needs a page-aligned start, so the range begins at the page holding block.
    const uintptr_t first = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(block) + bytes;
    if (::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // An older kernel: each page is written instead, with the byte it holds.
    auto* p = static_cast<volatile unsigned char*>(block);
    for (SIZE_T at = 0; at < bytes; at += 4096)
        p[at] = p[at];
    // The loop steps 4096 bytes, so the last byte is touched separately to reach a final partial
    // page.
    p[bytes - 1] = p[bytes - 1];
}

void Free(void* block, SIZE_T bytes)
{
    // The size is rounded as in Allocate, so the caller must pass the size it allocated for the
    // whole mapping to go.
    if (block)
        ::munmap(block, Rounded(bytes));
}
} // namespace pages

namespace faults {
void Arm(std::string_view site, int skip, bool sticky)
{
    std::lock_guard lock(faultMutex);
    faultTable()[std::string(site)] = Fault{skip, sticky};
    anyFaults = true;
}

void DisarmAll()
{
    std::lock_guard lock(faultMutex);
    faultTable().clear();
    anyFaults = false;
}

bool Fail(std::string_view site)
{
    // This flag lets Fail skip the mutex entirely while no site is armed.
    if (!anyFaults)
        return false;
    std::lock_guard lock(faultMutex);
    auto& table = faultTable();
    auto it = table.find(site);
    if (it == table.end())
        return false;
    // With skip 2, the first two calls pass and the third fails.
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    if (!it->second.sticky)
        table.erase(it);
    // The flag drops once the last entry that is not sticky has fired.
    anyFaults = !table.empty();
    return true;
}
} // namespace faults
