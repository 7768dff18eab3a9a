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

namespace {

constexpr uint64_t kSmallPage = 4096;

uint64_t TileBytes(const ModelTile& t) { return uint64_t(TilePitch(t.width)) * uint64_t(t.height); }

// Gives the tile's pages in the room back to the system: those wholly inside its texels, and
// those it shares with neighbours in the room that are not resident either.
void DiscardTileRoom(GlobeModel* model, int32_t index)
{
    const ModelTile* tiles = model->tiles;
    const uint64_t start = tiles[index].roomOffset, end = start + TileBytes(tiles[index]);
    uint64_t first = start & ~(kSmallPage - 1), last = (end + kSmallPage - 1) & ~(kSmallPage - 1);
    for (int32_t j = index - 1; j >= 0 && tiles[j].roomOffset + TileBytes(tiles[j]) > first; --j)
        if (tiles[j].texels) {
            first += kSmallPage;
            break;
        }
    for (int32_t j = index + 1; j < model->tileCount && tiles[j].roomOffset < last; ++j)
        if (tiles[j].texels) {
            last -= kSmallPage;
            break;
        }
    if (last > first)
        pages::Discard(model->tileRoom + first, size_t(last - first));
}

uint64_t Lines(uint64_t bytes) { return (bytes + 63) & ~uint64_t(63); }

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

// Room for the tile's JPEG bytes: from the byte room while it has space, else the heap.
uint8_t* TakeTileBytes(GlobeModel* model, uint32_t bytes)
{
    if (model->tileRoom && Lines(bytes) <= model->tileRoomBytes - model->byteRoomNext) {
        uint8_t* jpeg = model->tileRoom + model->byteRoomNext;
        model->byteRoomNext += Lines(bytes);
        ++model->byteRoomHolders;
        return jpeg;
    }
    return static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, bytes));
}

} // namespace

// Every tile's texels have a place of their own, so that no tile ever waits for another's
// memory; the byte room holds every tile's bytes once, so that a batch, which reads each tile
// at most once, always finds room.
void MakeTileRoom(GlobeModel* model)
{
    uint64_t offset = 0, bytes = 0;
    for (int32_t i = 0; i < model->tileCount; ++i) {
        ModelTile& t = model->tiles[i];
        t.roomOffset = offset;
        offset += Lines(TileBytes(t)); // cache lines of their own
        bytes += Lines(ReadBytes(model, t));
    }
    if (offset == 0 || offset + bytes > SIZE_MAX / 2)
        return;
    model->tileRoom = static_cast<uint8_t*>(pages::Allocate(size_t(offset + bytes)));
    model->tileRoomBytes = model->tileRoom ? offset + bytes : 0;
    model->byteRoomStart = model->byteRoomNext = offset;
    model->byteRoomHolders = 0;
}

void ReleaseTileBytes(GlobeModel* model, uint8_t* jpeg)
{
    if (!jpeg)
        return;
    if (!model->tileRoom || jpeg < model->tileRoom || jpeg >= model->tileRoom + model->tileRoomBytes) {
        HeapFree(GetProcessHeap(), 0, jpeg);
        return;
    }
    if (--model->byteRoomHolders == 0)
        model->byteRoomNext = model->byteRoomStart;
}

void FreeTileTexels(GlobeModel* model)
{
    if (model->tileRoom) {
        pages::Free(model->tileRoom, size_t(model->tileRoomBytes));
        model->tileRoom = nullptr;
        model->tileRoomBytes = 0;
    } else {
        for (int32_t i = 0; i < model->tileCount; ++i)
            if (model->tiles[i].texels)
                HeapFree(GetProcessHeap(), 0, model->tiles[i].texels);
    }
    for (int32_t i = 0; i < model->tileCount; ++i)
        model->tiles[i].texels = nullptr;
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
        if (model->tileRoom)
            DiscardTileRoom(model, victim);
        else
            HeapFree(GetProcessHeap(), 0, t.texels);
        t.texels = nullptr;
        t.stamp = 0;
        model->heldBytes -= uint64_t(TilePitch(t.width)) * uint64_t(t.height);
    }
    return model->heldBytes;
}

namespace {

// Fills the block from its tile and stamps the use; true when the tile is resident already.
bool StampTile(GlobeModel* model, TextureBlock* block)
{
    ModelTile& tile = model->tiles[block->tile];
    block->width = tile.width;
    block->height = tile.height;
    block->pitch = TilePitch(tile.width);
    block->bitsPerPixel = 16;
    block->texels = tile.texels;
    tile.stamp = model->useClock++;
    return tile.texels != nullptr;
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
    const bool inFile = InFile(model, tile);
    // Allocation failures leave the tile out of this frame; it is tried again when next used.
    const bool inRoom = model->tileRoom != nullptr;
    auto* texels = inRoom ? reinterpret_cast<uint16_t*>(model->tileRoom + tile.roomOffset)
                          : static_cast<uint16_t*>(HeapAlloc(GetProcessHeap(), 0, size_t(size)));
    uint8_t* jpeg = texels ? TakeTileBytes(model, ReadBytes(model, tile)) : nullptr;
    if (!texels || !jpeg) {
        if (texels && !inRoom)
            HeapFree(GetProcessHeap(), 0, texels);
        return false;
    }
    // A failed read leaves the tile resident and black, so it is not read again until it has
    // been evicted.
    const bool read = inFile && _llseek(model->file, LONG(tile.filePosition), FILE_BEGIN) == LONG(tile.filePosition) &&
                      _lread(model->file, jpeg, tile.jpegSize) == tile.jpegSize;
    if (!read) {
        ReleaseTileBytes(model, jpeg);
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
    ReleaseTileBytes(model, job.jpeg);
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
