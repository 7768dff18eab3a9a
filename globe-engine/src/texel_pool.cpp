#include "texel_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "model.h"
#include "platform/memory.h"
#include "worker_pool.h"

namespace zeq {

namespace {

// Slots start on cache lines.
constexpr size_t kSlotAlign = 64;
// Beyond this the texels of a model's tiles come from the heap: the block is held for as long as
// the model lives.
constexpr size_t kMostPoolBytes = size_t(64) << 20;
// Tile sizes whose given-back slots are kept; a slot of another size is not reused.
constexpr int kSizeClasses = 8;

size_t SlotBytes(size_t bytes) { return (bytes + kSlotAlign - 1) & ~(kSlotAlign - 1); }

} // namespace

struct TexelPool {
    uint8_t* base = nullptr;
    size_t capacity = 0; // bytes reserved
    size_t used = 0;     // bytes handed out from the start, given back or not
    struct FreeSlots {
        size_t bytes = 0;
        void* head = nullptr; // each free slot's first bytes hold the next one's address
    };
    FreeSlots free[kSizeClasses];
    int classes = 0;

    bool Holds(const void* p) const
    {
        const auto* b = static_cast<const uint8_t*>(p);
        return b >= base && b < base + capacity;
    }
};

TexelPool* MakeTexelPool(const GlobeModel* model)
{
    // The loader keeps every tile's edges between 1 and kMaxTileEdge.
    size_t total = 0;
    for (int32_t i = 0; i < model->tileCount && total < kMostPoolBytes; ++i) {
        const ModelTile& t = model->tiles[i];
        total += SlotBytes(size_t(TileTexelBytes(t)));
    }
    total = std::min<uint64_t>({total, kMostPoolBytes, model->memoryLimit});
    if (total < pages::kLargePage)
        return nullptr;
    auto* pool = static_cast<TexelPool*>(HeapAlloc(GetProcessHeap(), 0, sizeof(TexelPool)));
    if (!pool)
        return nullptr;
    new (pool) TexelPool();
    pool->base = static_cast<uint8_t*>(pages::Allocate(total));
    if (!pool->base) {
        FreeTexelPool(pool);
        return nullptr;
    }
    pool->capacity = total;
    // A first frame may place a hundred tiles or more: their texels are faulted in now.
    PrefaultOnWorkers(pool->base, total);
    return pool;
}

void FreeTexelPool(TexelPool* pool)
{
    if (!pool)
        return;
    if (pool->base)
        pages::Free(pool->base, pool->capacity);
    pool->~TexelPool();
    HeapFree(GetProcessHeap(), 0, pool);
}

void* TakeTexels(TexelPool* pool, size_t bytes)
{
    if (pool && bytes > 0) {
        const size_t slot = SlotBytes(bytes);
        for (int c = 0; c < pool->classes; ++c) {
            TexelPool::FreeSlots& f = pool->free[c];
            if (f.bytes == slot && f.head) {
                void* p = f.head;
                std::memcpy(&f.head, p, sizeof f.head);
                return p;
            }
        }
        if (slot <= pool->capacity - pool->used) {
            void* p = pool->base + pool->used;
            pool->used += slot;
            return p;
        }
    }
    return HeapAlloc(GetProcessHeap(), 0, bytes);
}

void GiveBackTexels(TexelPool* pool, void* texels, size_t bytes)
{
    if (!texels)
        return;
    if (!pool || !pool->Holds(texels)) {
        HeapFree(GetProcessHeap(), 0, texels);
        return;
    }
    const size_t slot = SlotBytes(bytes);
    int c = 0;
    while (c < pool->classes && pool->free[c].bytes != slot)
        ++c;
    if (c == pool->classes) {
        if (c == kSizeClasses)
            return; // too many sizes: the slot stays unused until the model goes
        pool->free[c].bytes = slot;
        ++pool->classes;
    }
    std::memcpy(texels, &pool->free[c].head, sizeof(void*));
    pool->free[c].head = texels;
}

} // namespace zeq
