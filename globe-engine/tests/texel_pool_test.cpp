// Tiles' texels come from the model's large-page block while it has room, and from the heap
// after it; an evicted tile's slot goes to the next tile of the same size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "model.h"
#include "platform/memory.h"
#include "texel_pool.h"

namespace {

// A tile table of `count` tiles of edge x edge texels, and the cache's memory limit.
struct Tiles {
    std::vector<ModelTile> tiles;
    GlobeModel model;
    Tiles(int count, int edge, uint64_t limit = uint64_t(1) << 32) : tiles(size_t(count))
    {
        model.memoryLimit = limit;
        for (ModelTile& t : tiles) {
            t.width = int16_t(edge);
            t.height = int16_t(edge);
        }
        model.tiles = tiles.data();
        model.tileCount = count;
    }
    static size_t Bytes(int edge) { return size_t(zeq::TilePitch(edge)) * size_t(edge); }
};

struct PoolOwner {
    zeq::TexelPool* pool;
    explicit PoolOwner(const GlobeModel& m) : pool(zeq::MakeTexelPool(&m)) {}
    ~PoolOwner() { zeq::FreeTexelPool(pool); }
};

TEST(TexelPool, OnlyModelsWithALargePageOfTexelsHaveOne)
{
    struct Case {
        int count, edge;
        uint64_t limit;
        bool pooled;
    } cases[] = {
        {8, 9, 1 << 30, false},     // a few hundred bytes
        {15, 257, 1 << 30, false},  // just under 2 MB
        {16, 257, 1 << 30, true},   // just over
        {512, 128, 1 << 30, true},  // the benchmark's rotation globe: 16 MB
        {4096, 257, 1 << 30, true}, // beyond the most a pool holds: pooled up to it
        {512, 128, 1 << 20, false}, // a memory limit below a large page
    };
    for (const Case& c : cases) {
        Tiles t(c.count, c.edge, c.limit);
        PoolOwner p(t.model);
        EXPECT_EQ(p.pool != nullptr, c.pooled) << c.count << " x " << c.edge << ", limit " << c.limit;
    }
    Tiles big(16, 257);
    faults::Arm("PageAlloc", 0, true);
    PoolOwner none(big.model);
    faults::DisarmAll();
    EXPECT_EQ(none.pool, nullptr);
    // Without a pool texels come from the heap and go back to it (a wrong free shows under ASan).
    void* texels = zeq::TakeTexels(none.pool, 100);
    ASSERT_NE(texels, nullptr);
    std::memset(texels, 0xAB, 100);
    zeq::GiveBackTexels(none.pool, texels, 100);
}

TEST(TexelPool, SlotsAreDistinctAlignedAndGivenBackSlotsAreReusedBySize)
{
    Tiles t(16, 257); // 16 slots of 132,612 bytes rounded up to 132,672: 2,122,752 bytes
    PoolOwner p(t.model);
    ASSERT_NE(p.pool, nullptr);
    const size_t bytes = Tiles::Bytes(257);
    std::vector<uint8_t*> slots;
    for (int i = 0; i < 16; ++i) {
        auto* s = static_cast<uint8_t*>(zeq::TakeTexels(p.pool, bytes));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 64, 0u);
        std::memset(s, i, bytes); // every byte writable; overlaps would show below
        slots.push_back(s);
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(slots[size_t(i)][0], uint8_t(i));
        EXPECT_EQ(slots[size_t(i)][bytes - 1], uint8_t(i));
    }
    // The block is full: the next tile is on the heap, and giving it back frees it.
    void* heap = zeq::TakeTexels(p.pool, bytes);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).count(heap), 0u);
    // Two slots given back: the same size takes them again (last given, first taken); another size
    // does not, and with the block full goes to the heap.
    zeq::GiveBackTexels(p.pool, slots[3], bytes);
    zeq::GiveBackTexels(p.pool, slots[9], bytes);
    void* other = zeq::TakeTexels(p.pool, 64);
    EXPECT_NE(other, slots[3]);
    EXPECT_NE(other, slots[9]);
    EXPECT_EQ(zeq::TakeTexels(p.pool, bytes), slots[9]);
    EXPECT_EQ(zeq::TakeTexels(p.pool, bytes), slots[3]);
    zeq::GiveBackTexels(p.pool, other, 64);
    zeq::GiveBackTexels(p.pool, heap, bytes);
}

TEST(TexelPool, SizesRoundedToTheSameSlotShareIt)
{
    Tiles t(16, 257);
    PoolOwner p(t.model);
    ASSERT_NE(p.pool, nullptr);
    void* a = zeq::TakeTexels(p.pool, 100); // a 128-byte slot
    zeq::GiveBackTexels(p.pool, a, 100);
    EXPECT_EQ(zeq::TakeTexels(p.pool, 120), a);
    void* b = zeq::TakeTexels(p.pool, 129); // 192 bytes: a new slot after the first
    EXPECT_EQ(static_cast<uint8_t*>(b), static_cast<uint8_t*>(a) + 128);
}

TEST(TexelPool, SlotsOfTooManySizesAreNotKept)
{
    Tiles t(16, 257);
    PoolOwner p(t.model);
    ASSERT_NE(p.pool, nullptr);
    // Nine sizes given back: the first eight are kept for their sizes, the ninth is not.
    std::vector<void*> slots;
    for (size_t k = 1; k <= 9; ++k)
        slots.push_back(zeq::TakeTexels(p.pool, 64 * k));
    for (size_t k = 1; k <= 9; ++k)
        zeq::GiveBackTexels(p.pool, slots[k - 1], 64 * k);
    for (size_t k = 1; k <= 8; ++k)
        EXPECT_EQ(zeq::TakeTexels(p.pool, 64 * k), slots[k - 1]) << k;
    EXPECT_NE(zeq::TakeTexels(p.pool, 64 * 9), slots[8]);
}

} // namespace
