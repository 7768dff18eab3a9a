// The tile cache: decodes a tile the first time a polygon needs it, stamps every use with the
// model's use clock and evicts the least recently used tiles above the memory limit.
#include <algorithm>
#include <climits>
#include <cstring>

#include "model.h"
#include "platform/memory.h"
#include "render_context.h"
#include "texel_pool.h"
#include "tile_decoder.h"
#include "zeq/zeqlib.h"

namespace zeq {

namespace {

// A tile whose bytes are not all in the file is never read: its size may be anything.
bool InFile(const GlobeModel* model, const ModelTile& tile)
{
    return tile.filePosition <= uint64_t(INT32_MAX) && tile.filePosition <= model->fileSize &&
           tile.jpegSize <= model->fileSize - tile.filePosition;
}

// The bytes a read of the tile takes.
uint32_t ReadBytes(const GlobeModel* model, const ModelTile& tile)
{
    return InFile(model, tile) && tile.jpegSize ? tile.jpegSize : 1;
}

} // namespace

void NoteLargestRead(GlobeModel* model)
{
    model->largestRead = 1;
    for (int32_t i = 0; i < model->tileCount; ++i)
        model->largestRead = std::max(model->largestRead, ReadBytes(model, model->tiles[i]));
}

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
        const uint64_t size = TileTexelBytes(t);
        GiveBackTexels(model->texelPool, t.texels, size_t(size));
        t.texels = nullptr;
        t.stamp = 0;
        model->heldBytes -= size;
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

// Evicts down to the limit and places the tile's texels. The tile is then resident; `job`
// clears its texels and decodes its bytes into them (none when they are not all in the file: the
// tile stays black). The clearing and the reading are left to the job, so that a frame's new
// tiles are cleared and read on the threads that decode them. False, with nothing held, when the
// memory cannot be had.
bool PlaceTile(GlobeModel* model, ModelTile& tile, DecodeJob* job)
{
    const int32_t pitch = TilePitch(tile.width);
    const uint64_t size = TileTexelBytes(tile);
    while (model->heldBytes > model->memoryLimit) {
        const uint64_t before = model->heldBytes;
        if (EvictOneTile(model) == before)
            break; // nothing resident is left
    }
    // Allocation failures leave the tile out of this frame; it is tried again when next used.
    auto* texels = static_cast<uint16_t*>(TakeTexels(model->texelPool, size_t(size)));
    if (!texels)
        return false;
    *job = DecodeJob{tile.filePosition, tile.jpegSize, InFile(model, tile), texels,
                     pitch / 2,         tile.width,    tile.height,         model->decodeFlags};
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
    // Room for the bytes is part of what a tile needs: without it, nothing is held.
    DecodeJob job{};
    GrowBuffer<uint8_t> bytes;
    bool placed = PlaceTile(model, tile, &job);
    if (placed && !bytes.Reserve(ReadBytes(model, tile))) {
        const uint64_t size = TileTexelBytes(tile);
        GiveBackTexels(model->texelPool, tile.texels, size_t(size));
        tile.texels = nullptr;
        model->heldBytes -= size;
        placed = false;
    }
    if (!placed) {
        if (haveDecoder)
            ReleaseTileDecoder();
        return false;
    }
    ClearTexels(job);
    // A failed decode leaves the tile resident with what was decoded (the rest black).
    const uint8_t* jpeg = ReadJobBytes(job, model, &bytes);
    if (haveDecoder && jpeg)
        DecodeTile(jpeg, job.size, job.texels, job.pitchTexels, job.flags, job.width, job.height);
    if (haveDecoder)
        ReleaseTileDecoder();
    block->texels = tile.texels;
    return true;
}

const uint8_t* ReadJobBytes(const DecodeJob& job, const GlobeModel* model, GrowBuffer<uint8_t>* buffer)
{
    if (!job.readable || !buffer->Reserve(job.size ? job.size : 1))
        return nullptr;
    if (ReadFileAt(model->file, job.position, buffer->Data(), job.size) != job.size)
        return nullptr;
    return buffer->Data();
}

bool ReserveTileBytes(RenderContext& ctx, const GlobeModel* model, int threads)
{
    for (int w = 0; w < threads; ++w)
        if (!ctx.workers[w].bytes.Reserve(model->largestRead))
            return false;
    return true;
}

void ClearTexels(const DecodeJob& job) { std::memset(job.texels, 0, size_t(job.pitchTexels) * 2 * size_t(job.height)); }

bool TileLoadWouldEvict(const GlobeModel* model, const TextureBlock& block)
{
    return !model->tiles[block.tile].texels && model->heldBytes > model->memoryLimit;
}

bool PlaceMissingTile(GlobeModel* model, int32_t tile, GrowBuffer<DecodeJob>* jobs)
{
    DecodeJob job{};
    if (!PlaceTile(model, model->tiles[tile], &job))
        return false;
    jobs->Push(job);
    return true;
}

bool PlanTile(GlobeModel* model, TextureBlock* block, GrowBuffer<DecodeJob>* jobs)
{
    if (StampTile(model, block))
        return true;
    if (!PlaceMissingTile(model, block->tile, jobs))
        return false;
    block->texels = model->tiles[block->tile].texels;
    return true;
}

} // namespace zeq

ZEQ_API int zeqlibGetMem(GlobeModel* handle)
{
    const GlobeModel* model = zeq::ModelOf(handle);
    if (!model)
        return -1;
    return model->heldBytes > uint64_t(INT_MAX) ? INT_MAX : int(model->heldBytes);
}

ZEQ_API void zeqlibSetMemoryUsage(GlobeModel* handle, int percent)
{
    if (GlobeModel* model = zeq::ModelOf(handle))
        zeq::ApplyMemoryPercent(model, percent);
}

ZEQ_API void zeqlibSetComprParams(GlobeModel* handle, int flags)
{
    if (GlobeModel* model = zeq::ModelOf(handle))
        model->decodeFlags = uint16_t(flags & 0xFFFF);
}
