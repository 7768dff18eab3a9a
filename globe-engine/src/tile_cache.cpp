// The tile cache: decodes a tile the first time a polygon needs it, stamps every use with the
// model's use clock and evicts the least recently used tiles above the memory limit.
#include <climits>
#include <cstring>

#include "model.h"
#include "platform/memory.h"
#include "render_context.h"
#include "tile_decoder.h"
#include "zeq/zeqlib.h"

namespace zeq {

uint64_t EvictOneTile(GlobeModel* model)
{
    int32_t victim = -1;
    for (int32_t i = 0; i < model->tileCount; ++i) {
        const ModelTile& t = model->tiles[i];
        if (t.texels && (victim < 0 || t.stamp < model->tiles[victim].stamp))
            victim = i;
    }
    if (victim >= 0) {
        ModelTile& t = model->tiles[victim];
        HeapFree(GetProcessHeap(), 0, t.texels);
        t.texels = nullptr;
        t.stamp = 0;
        model->heldBytes -= uint64_t(TilePitch(t.width)) * uint64_t(t.height);
    }
    return model->heldBytes;
}

bool CompleteBlock(const GlobeModel* model, TextureBlock* block)
{
    const ModelTile& tile = model->tiles[block->tile];
    block->width = tile.width;
    block->height = tile.height;
    block->pitch = TilePitch(tile.width);
    block->bitsPerPixel = 16;
    block->texels = tile.texels;
    return tile.texels != nullptr;
}

namespace {

// Fills the block from its tile and stamps the use; true when the tile is resident already.
bool StampTile(GlobeModel* model, TextureBlock* block)
{
    model->tiles[block->tile].stamp = model->useClock++;
    return CompleteBlock(model, block);
}

// Evicts down to the limit, allocates the tile's texels and reads its JPEG bytes. The tile is then
// resident; `job` clears its texels and decodes the bytes into them (no bytes when they could not
// be read: the tile stays black). The clearing is left to the job, so that a frame's new tiles
// are cleared on the threads that decode them. False, with nothing held, when the memory cannot
// be had.
bool ReadTileBytes(GlobeModel* model, ModelTile& tile, DecodeJob* job)
{
    const int32_t pitch = TilePitch(tile.width);
    const uint64_t size = uint64_t(pitch) * uint64_t(tile.height);
    while (model->heldBytes > model->memoryLimit) {
        const uint64_t before = model->heldBytes;
        if (EvictOneTile(model) == before)
            break; // nothing resident is left
    }
    // A tile whose bytes are not all in the file is never read: its size may be anything.
    const bool inFile = tile.filePosition <= uint64_t(INT32_MAX) && tile.filePosition <= model->fileSize &&
                        tile.jpegSize <= model->fileSize - tile.filePosition;
    // Allocation failures leave the tile out of this frame; it is tried again when next used.
    auto* texels = static_cast<uint16_t*>(HeapAlloc(GetProcessHeap(), 0, size_t(size)));
    auto* jpeg =
        texels ? static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, inFile && tile.jpegSize ? tile.jpegSize : 1))
               : nullptr;
    if (!texels || !jpeg) {
        if (texels)
            HeapFree(GetProcessHeap(), 0, texels);
        return false;
    }
    // A failed read leaves the tile resident and black, so it is not read again until it has
    // been evicted.
    const bool read = inFile && _llseek(model->file, LONG(tile.filePosition), FILE_BEGIN) == LONG(tile.filePosition) &&
                      _lread(model->file, jpeg, tile.jpegSize) == tile.jpegSize;
    if (!read) {
        HeapFree(GetProcessHeap(), 0, jpeg);
        jpeg = nullptr;
    }
    *job = DecodeJob{jpeg, tile.jpegSize, texels, pitch / 2, tile.width, tile.height, model->decodeFlags};
    tile.texels = texels;
    model->heldBytes += size;
    return true;
}

} // namespace

bool LoadTile(GlobeModel* model, TextureBlock* block)
{
    if (StampTile(model, block))
        return true;
    ModelTile& tile = model->tiles[block->tile];
    const bool haveDecoder = AcquireTileDecoder() == 0;
    DecodeJob job{};
    if (!ReadTileBytes(model, tile, &job)) {
        if (haveDecoder)
            ReleaseTileDecoder();
        return false;
    }
    ClearTexels(job);
    // A failed decode leaves the tile resident with what was decoded (the rest black).
    if (haveDecoder && job.jpeg)
        DecodeTile(job.jpeg, job.size, job.texels, job.pitchTexels, job.flags, job.width, job.height);
    HeapFree(GetProcessHeap(), 0, job.jpeg);
    if (haveDecoder)
        ReleaseTileDecoder();
    block->texels = tile.texels;
    return true;
}

void ClearTexels(const DecodeJob& job) { std::memset(job.texels, 0, size_t(job.pitchTexels) * 2 * size_t(job.height)); }

bool TileLoadWouldEvict(const GlobeModel* model, const TextureBlock& block)
{
    return !model->tiles[block.tile].texels && model->heldBytes > model->memoryLimit;
}

bool PlanTile(GlobeModel* model, TextureBlock* block, GrowBuffer<DecodeJob>* jobs)
{
    if (StampTile(model, block))
        return true;
    ModelTile& tile = model->tiles[block->tile];
    DecodeJob job{};
    if (!ReadTileBytes(model, tile, &job))
        return false;
    jobs->Push(job);
    block->texels = tile.texels;
    return true;
}

} // namespace zeq

ZEQ_API int zeqlibGetMem(GlobeModel* model)
{
    if (!model)
        return -1;
    return model->heldBytes > uint64_t(INT_MAX) ? INT_MAX : int(model->heldBytes);
}

ZEQ_API void zeqlibSetMemoryUsage(GlobeModel* model, int percent) { zeq::ApplyMemoryPercent(model, percent); }

ZEQ_API void zeqlibSetComprParams(GlobeModel* model, int flags) { model->decodeFlags = uint16_t(flags & 0xFFFF); }
