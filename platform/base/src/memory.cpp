#include "platform/memory.h"
#include "platform/winerror.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {
std::atomic<SIZE_T> physOverride{0};

struct Fault {
    int skip = 0;
    bool sticky = false;
};
std::mutex faultMutex;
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
    if (faults::Fail("HeapAlloc") || bytes > (size_t(1) << 46))
        return nullptr;
    auto* h = static_cast<BlockHeader*>(zero ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                             : std::malloc(sizeof(BlockHeader) + bytes));
    if (!h)
        return nullptr;
    h->size = bytes;
    return h + 1;
}

void Release(void* block)
{
    if (block)
        std::free(static_cast<BlockHeader*>(block) - 1);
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
    status->dwMemoryLoad = total ? DWORD(100 - (avail * 100) / total) : 0;
    status->dwTotalPageFile = total;
    status->dwAvailPageFile = avail;
    status->dwTotalVirtual = SIZE_T(1) << 47;
    status->dwAvailVirtual = SIZE_T(1) << 47;
}

namespace memory_status {
void OverrideTotalPhysical(SIZE_T bytes) { physOverride = bytes; }
}

HANDLE GetProcessHeap()
{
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

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return HeapAlloc(nullptr, (flags & GMEM_ZEROINIT) ? HEAP_ZERO_MEMORY : 0, bytes); }
HGLOBAL GlobalFree(HGLOBAL block)
{
    Release(block);
    return nullptr;
}
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalFree(HLOCAL block) { return GlobalFree(block); }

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
    if (!anyFaults)
        return false;
    std::lock_guard lock(faultMutex);
    auto& table = faultTable();
    auto it = table.find(site);
    if (it == table.end())
        return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    if (!it->second.sticky)
        table.erase(it);
    anyFaults = !table.empty();
    return true;
}
} // namespace faults
