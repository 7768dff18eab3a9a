// The exported calls under failing allocations: each returns its failure result, none lets an
// exception out, and nothing they made is left behind (the leak checker sees the rest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "vornik_fixture.h"

namespace {

// Allocations through operator new fail from the armed count on, in this thread only.
thread_local long g_allocationsLeft = -1;

// -1 means never fail. A positive count is used up one allocation at a time, and at 0 every
// allocation throws. Armed with 2, two allocations succeed and the third and later ones fail.
void* Allocate(std::size_t size)
{
    if (g_allocationsLeft == 0)
        throw std::bad_alloc();
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    // A zero-size request asks malloc for one byte, so operator new still returns a distinct
    // non-null pointer.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (g_allocationsLeft == 0)
        throw std::bad_alloc();
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
    void* p = nullptr;
    // posix_memalign needs an alignment of at least sizeof(void*), so smaller requested alignments
    // are raised to it.
    if (posix_memalign(&p, std::max(sizeof(void*), std::size_t(alignment)), size ? size : 1) != 0)
        throw std::bad_alloc();
    return p;
}

// Arms the counter for one scope and restores "never fail" on exit, so the test framework's own
// allocations after the call are unaffected. The counter is thread_local, so other threads never
// fail.
class FailingAllocations {
public:
    explicit FailingAllocations(long succeeding) { g_allocationsLeft = succeeding; }
    ~FailingAllocations() { g_allocationsLeft = -1; }
};

} // namespace

// Every global form of new goes through the counter. Every form of delete can use std::free
// because both allocators take memory from malloc or posix_memalign.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms turn the injected bad_alloc into a null return, as their contract requires.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace vornik_test {

std::string WriteText(const std::string& name, const std::string& text);

namespace {

// Runs `call` with the first, second, ... allocation failing until it succeeds; every failed run
// must give `failed`. Returns the successful result.
template <class R, class Call> R UnderFailingAllocations(R failed, Call call, int* failures)
{
    // Run 0 fails the very first allocation, run 1 the second, and so on, until a run allocates
    // fewer times than allowed and succeeds. The 10000 cap ends the loop if it never does.
    for (long succeeding = 0; succeeding < 10000; ++succeeding) {
        R result;
        {
            // The inner block disarms the counter before the result is compared, so the return
            // path allocates normally.
            FailingAllocations armed(succeeding);
            result = call();
        }
        if (result != failed)
            return result;
        ++*failures;
    }
    ADD_FAILURE() << "never succeeded";
    return failed;
}

TEST(ExportsUnderFailingAllocations, ReturnFailureAndLeaveNothing)
{
    int failures = 0;
    LabelVolume* volume = UnderFailingAllocations(
        static_cast<LabelVolume*>(nullptr), [] { return zeqlibLabelVolumeCreate(nullptr); }, &failures);
    ASSERT_NE(volume, nullptr);
    EXPECT_GT(failures, 0);

    const char* strings[2] = {"one", "two"};
    const long longs[1] = {7};
    const double floats[1] = {1.5};
    failures = 0;
    int added = -1;
    // Each failed add must report 3. The loop stops at the first add that returns 0, and the
    // volume must then hold exactly one label, so no failed attempt left a label behind.
    for (long succeeding = 0; succeeding < 10000 && added != 0; ++succeeding) {
        FailingAllocations armed(succeeding);
        added = zeqlibLabelVolumeAddLabel(volume, 1, 2, 0.1, 0, 1, 0, 5, "A name longer than any small buffer", 2,
                                          strings, 1, longs, 1, floats);
        if (added != 0) {
            EXPECT_EQ(added, 3);
            ++failures;
        }
    }
    EXPECT_EQ(added, 0);
    EXPECT_GT(failures, 0);
    EXPECT_EQ(zeqlibLabelVolumeGetLabelsNumber(volume), 1);

    const std::string styles =
        WriteText("alloc_fonts.txt", "12 14 1 #FF8000 3 DejaVu Sans\n13 10 0 #000000 0 A face with a long name\n");
    failures = 0;
    FontStyleVolume* fonts = UnderFailingAllocations(
        static_cast<FontStyleVolume*>(nullptr), [&] { return zeqlibFontStyleVolumeCreateFromTextFile(styles.c_str()); },
        &failures);
    ASSERT_NE(fonts, nullptr);
    EXPECT_GT(failures, 0);

    failures = 0;
    AnimationList* list = UnderFailingAllocations(
        static_cast<AnimationList*>(nullptr), [] { return zeqlibAnimationListCreate(); }, &failures);
    EXPECT_NE(list, nullptr);
    EXPECT_GT(failures, 0);

    // Destroying everything at the end lets the leak checker tell leftovers of failed runs from
    // objects still alive.
    zeqlibAnimationListDestroy(list);
    zeqlibFontStyleVolumeDestroy(fonts);
    zeqlibLabelVolumeDestroy(volume);
}

} // namespace
} // namespace vornik_test
