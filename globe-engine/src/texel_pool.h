// Where resident tiles keep their texels. A model with texels worth at least a large page takes
// them from one block of the system's pages, faulted in at load by the workers: a first frame
// that decodes a hundred tiles or more then writes them into memory that is ready, instead of
// faulting in eight fresh 4 KB pages a tile on its way. The block holds the texels of every tile,
// or as many as the memory limit allows, at most 64 MB; it is held from load. An evicted tile's
// slot goes to the next tile of the same size. Texels that do not fit the block, and every tile
// of a small model, come from the heap.
#pragma once

#include <cstddef>

struct GlobeModel;

namespace zeq {

struct TexelPool;

// The pool for the model's tile table; null when not worth it or the pages cannot be had.
TexelPool* MakeTexelPool(const GlobeModel* model);
void FreeTexelPool(TexelPool* pool);

// Room for `bytes` of texels (their contents undefined); null when it cannot be had. `bytes`
// must be given back with the texels. Called by one thread at a time, while no worker reads the
// texels given back.
void* TakeTexels(TexelPool* pool, size_t bytes);
void GiveBackTexels(TexelPool* pool, void* texels, size_t bytes);

} // namespace zeq
