/*
 * Tests handles::, a process-wide table mapping opaque handles to object pointers under a Kind. A
 * handle is built from a 32-bit serial; Serial and FromSerial convert between the two. Find and
 * Remove answer only for a live handle of the right kind. Serials come from a counter that wraps
 * past UINT32_MAX, never gives 0 and skips live serials. Tests that move the counter use
 * CounterRestore. Every test removes what it added, because the table outlives each test.
 */
#include "platform/handle_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <thread>

namespace {

using handles::Kind;

// Objects stand for whatever a layer enters; only their addresses matter here.
int objectA, objectB, objectC;

bool Contains(const std::vector<void*>& list, void* h) { return std::find(list.begin(), list.end(), h) != list.end(); }

// Moves the counter past everything given out before, so a test that rewinds it leaves later tests
// a counter that has not issued their handles already.
class CounterRestore {
public:
    // The serial of a throwaway module handle shows where the counter stands. The handle is
    // removed at once so it takes no table entry.
    CounterRestore() : start_(handles::Serial(handles::Add(Kind::Module, &objectC)))
    {
        handles::Remove(handles::FromSerial(start_), Kind::Module);
    }
    ~CounterRestore() { handles::SetNextSerialForTesting(start_ + 1000000); }
    uint32_t start() const { return start_; }

private:
    uint32_t start_;
};

TEST(HandleTable, HandlesNameTheirObjectUntilRemovedAndAreNeverGivenOutAgain)
{
    void* a = handles::Add(Kind::Menu, &objectA);
    void* b = handles::Add(Kind::Menu, &objectB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Handles are multiples of 16, so an address 8 bytes inside one is never a handle.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(handles::Find(a, Kind::Menu), &objectA);
    EXPECT_EQ(handles::FindAs<int>(b, Kind::Menu), &objectB);

    EXPECT_EQ(handles::Remove(a, Kind::Menu), &objectA);
    EXPECT_EQ(handles::Find(a, Kind::Menu), nullptr);
    EXPECT_EQ(handles::Remove(a, Kind::Menu), nullptr) << "a second removal finds nothing";

    // A new object, even at the old address, gets a new handle; the stale one still names nothing.
    std::set<void*> made;
    // 100 handles for the same address all differ from a and from each other, so an address is
    // never looked up to reuse a handle.
    for (int i = 0; i < 100; ++i) {
        void* h = handles::Add(Kind::Menu, &objectA);
        EXPECT_NE(h, a);
        made.insert(h);
    }
    EXPECT_EQ(made.size(), 100u);
    EXPECT_EQ(handles::Find(a, Kind::Menu), nullptr);
    for (void* h : made)
        EXPECT_EQ(handles::Remove(h, Kind::Menu), &objectA);
    EXPECT_EQ(handles::Remove(b, Kind::Menu), &objectB);
}

TEST(HandleTable, ForeignAndNeverValidHandlesFailLikeStaleOnes)
{
    void* pen = handles::Add(Kind::GdiObject, &objectA);
    ASSERT_NE(pen, nullptr);
    const uintptr_t v = reinterpret_cast<uintptr_t>(pen);
    struct Case {
        const char* what;
        const void* handle;
    } cases[] = {
        {"null", nullptr},
        {"the object's address", &objectA},
        {"a small integer", reinterpret_cast<void*>(uintptr_t(0x10010))},
        {"a predefined registry key", reinterpret_cast<void*>(uintptr_t(0x80000001u))},
        {"all bits set", reinterpret_cast<void*>(~uintptr_t(0))},
        {"inside a handle", reinterpret_cast<void*>(v + 8)},
        {"a serial never given out", handles::FromSerial(UINT32_MAX)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handles::Find(c.handle, Kind::GdiObject), nullptr) << c.what;
        EXPECT_EQ(handles::Remove(c.handle, Kind::GdiObject), nullptr) << c.what;
    }
    // Another kind's handle finds nothing, and removing it under the wrong kind leaves it live.
    EXPECT_EQ(handles::Find(pen, Kind::RegistryKey), nullptr);
    EXPECT_EQ(handles::Remove(pen, Kind::Window), nullptr);
    EXPECT_EQ(handles::Find(pen, Kind::GdiObject), &objectA);
    EXPECT_EQ(handles::Remove(pen, Kind::GdiObject), &objectA);
    // Add refuses a null object, so a null result from Find always means no live entry.
    EXPECT_EQ(handles::Add(Kind::GdiObject, nullptr), nullptr) << "no handle for no object";
}

TEST(HandleTable, TheWrappingCounterSkipsLiveHandles)
{
    CounterRestore restore;
    void* first = handles::Add(Kind::Surface, &objectA);
    void* second = handles::Add(Kind::Surface, &objectB);
    // Adds that follow each other get consecutive serials.
    ASSERT_EQ(handles::Serial(second), handles::Serial(first) + 1);

    // Rewound onto two live serials, the counter gives the next free one.
    handles::SetNextSerialForTesting(handles::Serial(first));
    void* third = handles::Add(Kind::Surface, &objectC);
    EXPECT_EQ(handles::Serial(third), handles::Serial(second) + 1);
    EXPECT_EQ(handles::Find(first, Kind::Surface), &objectA);
    EXPECT_EQ(handles::Find(second, Kind::Surface), &objectB);

    // Past the top it wraps to 1 (0 is no handle), and skips what is live there.
    handles::SetNextSerialForTesting(UINT32_MAX);
    void* top = handles::Add(Kind::Surface, &objectA);
    EXPECT_EQ(handles::Serial(top), UINT32_MAX);
    handles::SetNextSerialForTesting(handles::Serial(first));
    void* wrapped = handles::Add(Kind::Surface, &objectB);
    EXPECT_EQ(handles::Serial(wrapped), handles::Serial(third) + 1);
    // With the counter at 0, the next handle still has a serial other than 0, since 0 means no
    // handle.
    handles::SetNextSerialForTesting(0);
    void* afterWrap = handles::Add(Kind::Surface, &objectC);
    EXPECT_NE(afterWrap, nullptr);
    EXPECT_NE(handles::Serial(afterWrap), 0u);

    // All six Surface handles are removed, so no entry stays behind for later tests.
    for (void* h : {first, second, third, top, wrapped, afterWrap})
        EXPECT_NE(handles::Remove(h, Kind::Surface), nullptr);
}

TEST(HandleTable, LiveListsTheHandlesOfOneKind)
{
    // Live lists only the handles of the kind asked for, and a removed handle leaves the list.
    // FromSerial(Serial(h)) gives h back.
    void* key = handles::Add(Kind::RegistryKey, &objectA);
    void* cookie = handles::Add(Kind::ClassObjectCookie, &objectB);
    EXPECT_TRUE(Contains(handles::Live(Kind::RegistryKey), key));
    EXPECT_FALSE(Contains(handles::Live(Kind::RegistryKey), cookie));
    handles::Remove(key, Kind::RegistryKey);
    EXPECT_FALSE(Contains(handles::Live(Kind::RegistryKey), key));
    EXPECT_EQ(handles::FromSerial(handles::Serial(cookie)), cookie);
    handles::Remove(cookie, Kind::ClassObjectCookie);
}

TEST(HandleTable, ThreadsGetDistinctHandles)
{
    // 4 threads each add 500 Window handles for one object. A set of 2000 proves that no handle
    // was given out twice.
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<void*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(handles::Add(Kind::Window, &objectA));
        });
    for (auto& thread : threads)
        thread.join();
    std::set<void*> all;
    for (auto& list : made)
        for (void* h : list) {
            all.insert(h);
            EXPECT_EQ(handles::Remove(h, Kind::Window), &objectA);
        }
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}

} // namespace
