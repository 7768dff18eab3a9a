/*
 * Tests the shims behind Win32 clock, memory and error calls. The fake clock replaces real time:
 * Sleep advances it, and the 32-bit tick count wraps while the 64-bit count keeps going. Memory
 * tests cover an override of the reported physical total, zeroing heap and global blocks that can
 * check their own handles, and page-aligned blocks. faults::Arm makes calls of a given name fail
 * so callers' error paths can run. Each test sets clock, override and faults back before it ends,
 * because this state is shared by the whole process.
 */
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Clock, FakeClockAdvancesAndTickCountWraps)
{
    platform_clock::UseFake(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    Sleep(250); // a fake sleep moves time instead of waiting
    EXPECT_EQ(GetTickCount(), 1250u);
    // The clock starts 5 ms below 2^32. After 10 ms the 64-bit count is 2^32 + 5, and the DWORD
    // tick count wraps to 5.
    platform_clock::Set((uint64_t(1) << 32) - 5);
    DWORD before = GetTickCount();
    platform_clock::Advance(10);
    EXPECT_EQ(GetTickCount(), 5u);
    // 5 - (2^32 - 5) taken modulo 2^32 is 10, so an elapsed time measured across the wrap stays
    // right.
    EXPECT_EQ(DWORD(GetTickCount() - before), 10u); // unsigned differences survive the wrap
    EXPECT_EQ(GetTickCount64(), (uint64_t(1) << 32) + 5);
    platform_clock::UseReal();
    EXPECT_FALSE(platform_clock::IsFake());
    uint64_t a = platform_clock::NowMs();
    Sleep(2);
    // Once the clock is real again, a real Sleep(2) must move NowMs by at least 2.
    EXPECT_GE(platform_clock::NowMs(), a + 2);
}

TEST(Memory, StatusOverrideAndHeap)
{
    MEMORYSTATUS real;
    GlobalMemoryStatus(&real);
    EXPECT_GT(real.dwTotalPhys, SIZE_T(0));
    // 6 << 32 is 24 GiB, which a 32-bit field could not hold. The status must report it whole.
    memory_status::OverrideTotalPhysical(SIZE_T(6) << 32); // more than 32 bits hold
    MEMORYSTATUS s;
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwTotalPhys, SIZE_T(6) << 32);
    memory_status::OverrideTotalPhysical(0);

    auto* p = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0);
    std::memcpy(p, "0123456789abcdef", 16);
    // HeapReAlloc keeps the first 16 bytes and, with HEAP_ZERO_MEMORY, zeroes the 16 it adds;
    // p[31] checks the last of them.
    p = static_cast<char*>(HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, p, 32));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
    EXPECT_EQ(p[31], 0);
    HeapFree(GetProcessHeap(), 0, p);
}

TEST(Memory, GlobalBlocksKnowTheirSizeAndOnlyLiveOnesAreFreed)
{
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, 37);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), SIZE_T(37));
    EXPECT_EQ(static_cast<char*>(block)[36], 0);
    // A zero-byte global block still gets a handle. GlobalSize returns 0 for it without setting an
    // error, which tells it apart from an unknown handle.
    HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(empty, nullptr);
    SetLastError(0);
    EXPECT_EQ(GlobalSize(empty), SIZE_T(0));
    EXPECT_EQ(GetLastError(), 0u);

    // Memory that is no live global block: a heap block, a stack variable, a freed block.
    void* heap = HeapAlloc(GetProcessHeap(), 0, 37);
    int local = 0;
    EXPECT_EQ(GlobalFree(block), nullptr);
    // Each of the three is refused in the same way: size 0 with ERROR_INVALID_HANDLE, and
    // GlobalFree hands the pointer back. The third, block, was freed just above, so a second free
    // is refused as well.
    for (HGLOBAL other : {heap, static_cast<void*>(&local), block}) {
        SetLastError(0);
        EXPECT_EQ(GlobalSize(other), SIZE_T(0));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GlobalFree(other), other) << "refused, not freed";
    }
    HeapFree(GetProcessHeap(), 0, heap);
    EXPECT_EQ(GlobalFree(empty), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(Memory, FaultInjectionCountsAndDisarms)
{
    // With a count of 1, the first HeapAlloc succeeds, the second fails with
    // ERROR_NOT_ENOUGH_MEMORY, and the third succeeds again.
    faults::Arm("HeapAlloc", 1);
    void* first = HeapAlloc(GetProcessHeap(), 0, 8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 8), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    void* third = HeapAlloc(GetProcessHeap(), 0, 8); // one-shot fault is spent
    EXPECT_NE(third, nullptr);
    HeapFree(GetProcessHeap(), 0, first);
    HeapFree(GetProcessHeap(), 0, third);

    // Armed with a count of 0 and true, CreatePen fails on every check until DisarmAll. Other
    // names stay unaffected.
    faults::Arm("CreatePen", 0, true);
    EXPECT_TRUE(faults::Fail("CreatePen"));
    EXPECT_TRUE(faults::Fail("CreatePen"));
    EXPECT_FALSE(faults::Fail("Other"));
    faults::DisarmAll();
    EXPECT_FALSE(faults::Fail("CreatePen"));
}

TEST(Memory, PageBlocksAreZeroedAlignedAndKeepTheirBytesWhenPrefaulted)
{
    // An odd size: the block is rounded up inside, and its last byte is usable.
    const SIZE_T bytes = 3 * pages::kLargePage + 12345;
    auto* block = static_cast<unsigned char*>(pages::Allocate(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % pages::kLargePage, 0u);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[bytes - 1], 0);
    block[5] = 0x5A;
    block[pages::kLargePage + 77] = 0xA5;
    // Prefaulting a part that starts inside a page, and what was written stays.
    pages::Prefault(block + 3, pages::kLargePage + 100);
    // This range runs to the block's odd end, so prefaulting must stop at the last usable byte.
    pages::Prefault(block + 2 * pages::kLargePage, bytes - 2 * pages::kLargePage);
    EXPECT_EQ(block[5], 0x5A);
    EXPECT_EQ(block[pages::kLargePage + 77], 0xA5);
    EXPECT_EQ(block[pages::kLargePage + 78], 0);
    EXPECT_EQ(block[bytes - 1], 0);
    block[bytes - 1] = 7;
    EXPECT_EQ(block[bytes - 1], 7);
    pages::Free(block, bytes);

    faults::Arm("PageAlloc");
    EXPECT_EQ(pages::Allocate(4096), nullptr);
    faults::DisarmAll();
    // A zero-byte page request gives nullptr, unlike GlobalAlloc(0).
    EXPECT_EQ(pages::Allocate(0), nullptr);
}

TEST(Errors, SystemTextsAsTheFormatterGivesThem)
{
    char* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the formatter allocates the text and stores its address
    // in text. It is released with LocalFree.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_PATH_NOT_FOUND,
                             0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_GT(n, 0u);
    EXPECT_STREQ(text, "The system cannot find the path specified.\r\n");
    LocalFree(text);
    char small[8];
    // An 8-byte buffer is too small for the access-denied text, and 999999 has no text; both
    // return 0.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, sizeof small, nullptr),
              0u);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 999999, 0, small, sizeof small, nullptr), 0u);
    EXPECT_EQ(ErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ErrorFromErrno(EEXIST), ERROR_ALREADY_EXISTS);
}
