// Memory: the process heap, global and local blocks, the memory status, and fault injection.
#pragma once

#include "platform/windef.h"

#include <string_view>

struct MEMORYSTATUS {
    DWORD dwLength = 0;
    DWORD dwMemoryLoad = 0;
    SIZE_T dwTotalPhys = 0; // 64-bit here: this machine's memory does not fit 32 bits
    SIZE_T dwAvailPhys = 0;
    SIZE_T dwTotalPageFile = 0;
    SIZE_T dwAvailPageFile = 0;
    SIZE_T dwTotalVirtual = 0;
    SIZE_T dwAvailVirtual = 0;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

namespace memory_status {
// Tests: report this total (and available) physical memory instead of the machine's; 0 restores.
void OverrideTotalPhysical(SIZE_T bytes);
} // namespace memory_status

using HGLOBAL = void*;
using HLOCAL = void*;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GPTR = 0x0040;
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

HANDLE GetProcessHeap();
// Null when the allocation fails (or a "HeapAlloc" fault is armed).
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// Global blocks are fixed: the handle is the block's address. Null when the allocation fails.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Null on success; the block itself (last error 6) when it is not a live global block.
HGLOBAL GlobalFree(HGLOBAL block);
// The size asked for when the block was made; 0 with last error 6 when it is not a live global
// block (a live block of 0 bytes gives 0 and leaves the last error alone).
SIZE_T GlobalSize(HGLOBAL block);
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalFree(HLOCAL block); // null on success

// Large blocks straight from the system's pages, for buffers that are big and long-lived: zeroed,
// 2 MB aligned and backed by large pages where the system offers them, so that touching one costs
// a fault per large page instead of one per 4 KB page. Only the pages touched (or prefaulted)
// take memory. Null on failure (or when a "PageAlloc" fault is armed).
namespace pages {
constexpr SIZE_T kLargePage = SIZE_T(2) << 20;
void* Allocate(SIZE_T bytes);
// Has the pages of [block, block + bytes) taken now, so that writing them later does not fault;
// their bytes are kept. Several threads may each prefault a part of one block at once.
void Prefault(void* block, SIZE_T bytes);
// `bytes` as given to Allocate.
void Free(void* block, SIZE_T bytes);
} // namespace pages

// Fault injection: platform calls that can fail ask `faults::Fail(site)`; tests arm a site so that
// it fails once after `skip` successful calls (or every time from then on when `sticky`).
namespace faults {
void Arm(std::string_view site, int skip = 0, bool sticky = false);
void DisarmAll();
bool Fail(std::string_view site);
} // namespace faults
