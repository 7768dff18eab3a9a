// Everything one frame of a model needs besides the model and the surface: the frame's buffers
// (vertices, polygons, draw order, bands, decode jobs) and each worker thread's own decoder and
// texel row table. One per model, made when it is loaded and kept until zeqlibDestroy, so that
// two models never share it and a frame can be split among threads.
#pragma once

#include <cstdint>

#include "raster.h"
#include "scratch.h"
#include "tile_decoder.h"
#include "worker_pool.h"

struct GlobeModel;

namespace zeq {

// Depth ordering: a descent of kDepthLevels levels of thresholds into 2^levels buckets.
constexpr int kDepthLevels = 5;
constexpr int kDepthBuckets = 1 << kDepthLevels;
constexpr int kDepthThresholds = kDepthBuckets - 1;

// A model vertex seen through the frame's view block: clip coordinates, the shade, the outcode
// against the view volume and, for vertices inside it, what every face sharing it projects to.
struct FrameVertex {
    double x, y, z;
    double shade;
    double sx, sy;   // screen position (outcode 0 only)
    double w;        // 1 / z in perspective (outcode 0 only)
    int32_t rounded; // the shade rounded as the polygons keep it (outcode 0 only)
    int32_t outcode;
};

struct FaceCorners {
    int32_t corner[3];
};

// What setting up a face that shows needs of the rest of its record, in half a cache line: the
// tile, the texel coordinates and whether it can be drawn at all.
struct FaceTexture {
    int32_t tile;
    int32_t u[3], v[3];
    int32_t drawable;
};
static_assert(sizeof(FaceTexture) == 32, "two faces' textures to a cache line");

struct ScreenPolygon {
    int32_t vertexCount;
    int32_t firstVertex;          // index into the vertex pool of the chunk that made it
    const ScreenVertex* vertices; // set once every chunk is done (when copied into draw order)
    bool outOfRange;
    int32_t negativeCount;
    int32_t overCount;
    TextureBlock texture;  // the face's, completed by the tile cache before drawing; texels null: not drawn
    int32_t yTop, yBottom; // rows its rasteriser walks
    int32_t topVertex;     // where its rasteriser's edges start
};

// A polygon as one thread draws it, straight from set-up (DrawInOrder): what its rasteriser needs
// besides the vertices, with the texture block made from the tile only when it is drawn. A third
// of a ScreenPolygon, so that set-up writes and the draw loop reads far fewer lines.
struct DrawRecord {
    int32_t vertexCount;
    int32_t firstVertex; // index into the chunk's vertex pool
    int32_t tile;
    int32_t yTop, yBottom;
    int32_t topVertex;
    int16_t negativeCount, overCount; // never more than the vertices
    bool outOfRange;
};
static_assert(sizeof(DrawRecord) == 32, "two records to a cache line");

// A tile made resident for this frame: where its JPEG bytes are in the model's file (none when
// they are not all there: the tile stays black) and the texels they decode into, which hold
// nothing yet: ClearTexels comes first.
struct DecodeJob {
    uint64_t position;
    uint32_t size;
    bool readable;
    uint16_t* texels;
    int32_t pitchTexels;
    int32_t width, height;
    uint16_t flags;
};

// The polygons set up from one contiguous range of faces, in face order, and the range
// of their depth keys: the first key, and the smallest and largest of the others that are numbers.
struct FaceChunk {
    GrowBuffer<ScreenPolygon> polygons;
    // One thread with one chunk keeps these instead of the polygons: a frame fills one or the
    // other, so they share room.
    GrowBuffer<DrawRecord> records;
    GrowBuffer<ScreenVertex> vertices;
    // Each polygon's depth key and then its depth bucket (0 the farthest), apart from the records:
    // ordering reads only these, one after another.
    GrowBuffer<double> depthKeys;
    GrowBuffer<uint8_t> buckets;
    static_assert(kDepthBuckets <= 256, "a bucket is held in a byte");
    double firstKey;
    double smallest, largest;
    bool ok;
    void Release()
    {
        polygons.Release();
        records.Release();
        vertices.Release();
        depthKeys.Release();
        buckets.Release();
    }
    // While ordering by depth: the chunk's polygons in each bucket, then where the next of them goes.
    int32_t bucketPlace[kDepthBuckets];
    // Each worker writes its own chunk's counts for every face: padding keeps neighbouring
    // chunks off each other's cache lines (the context is allocated with plain new, so without
    // over-alignment).
    char padding[64];
};

// The last draw position at which a range of draw positions uses a tile.
struct TileUse {
    int32_t tile;
    int32_t last;
};

// The tiles a range of draw positions uses: tileUses[first .. first + count - 1], and whether every
// one of them was resident when the range was filed.
struct RangeTiles {
    int32_t first;
    int32_t count;
    bool resident;
};

struct WorkerState {
    TileDecoder decoder;
    RowTableCache rowTables;
    GrowBuffer<uint8_t> bytes; // the JPEG bytes of the tile being decoded
    // Per tile of the model, its entry among the uses of the range being filed; -1 (as every
    // entry is between ranges) when the range has not used it yet.
    GrowBuffer<int32_t> tileSlots;
};

// Faces are set up in up to this many contiguous chunks, more than there are threads, so that
// the workers take them as they come free and an idle or late one holds nobody up.
constexpr int kMaxFaceChunks = 8 * kMaxRenderThreads;

struct RenderContext {
    RenderContext() = default;
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;
    ~RenderContext();

    GrowBuffer<FrameVertex> frameVertices;
    // Every face's corners, as in the model's faces: the facing test reads only these, so a face
    // turned away never brings the rest of its record into cache. Filled when the context is made
    // (FillFaceCorners).
    GrowBuffer<FaceCorners> faceCorners;
    // Likewise every face's texture: one thread's set-up reads this for a face that shows, not its
    // record in the model.
    GrowBuffer<FaceTexture> faceTextures;
    GrowBuffer<ScreenPolygon> polygons; // every chunk's, in draw order (far to near); empty with one thread
    GrowBuffer<int32_t> drawOrder;      // with one thread instead: the one chunk's indices in draw order
    FaceChunk chunks[kMaxFaceChunks];
    GrowBuffer<int32_t> bandEntries;   // draw positions of the polygons touching each band, in order
    GrowBuffer<int32_t> bandFirst;     // band b's entries: bandFirst[b] .. bandFirst[b + 1] - 1
    GrowBuffer<int32_t> bandCursor;    // band b's next entry to draw
    GrowBuffer<int32_t> bandPlace;     // while filing: per range of draw positions, its entries per band
    GrowBuffer<RangeTiles> rangeTiles; // while filing: per range of draw positions, the tiles it uses
    GrowBuffer<TileUse> tileUses;
    GrowBuffer<DecodeJob> jobs;
    GrowBuffer<int32_t> missingTiles; // a frame's tiles to place, in order of first use
    WorkerState workers[kMaxRenderThreads];
    // One block sized from the model's counts and faulted in (in large pages) when the context
    // is made, lent to the buffers above that grow with the model: the vertices, the faces'
    // corners and textures, the polygons in draw order (and their indices, for one thread) and each chunk's
    // polygons, vertices, depth keys and buckets (its share of room for every face of its range).
    // A first frame then neither grows them nor touches fresh memory. Null when the pages could not
    // be had: the buffers then take heap memory as they grow.
    uint8_t* room = nullptr;
    size_t roomBytes = 0;
    ScreenPolygon* chunkPolygonRoom = nullptr;
    ScreenVertex* chunkVertexRoom = nullptr;
    double* chunkKeyRoom = nullptr;
    uint8_t* chunkBucketRoom = nullptr;
    int lentChunks = 0; // the chunk count the room was last shared out for
};

// Faces (or vertices) count * c / chunks .. count * (c + 1) / chunks - 1 make up chunk c.
inline int32_t ChunkStart(int32_t count, int c, int chunks) { return int32_t(int64_t(count) * c / chunks); }

// Shares the context's room out among `chunks` chunks of the model's faces, unless it already is.
void LendChunkRoom(RenderContext& ctx, const GlobeModel* model, int chunks);

// Copies every face's corners and texture into ctx.faceCorners and ctx.faceTextures unless they
// are there; false without memory.
bool FillFaceCorners(RenderContext& ctx, const GlobeModel& model);

// Fills the block's size, pitch, depth and texels from its tile, without stamping the use; true
// when the tile is resident.
bool CompleteBlock(const GlobeModel* model, TextureBlock* block);
// True when making the block's tile resident would first evict others (the tile is not resident
// and the held bytes are over the limit).
bool TileLoadWouldEvict(const GlobeModel* model, const TextureBlock& block);
// LoadTile without the decoding: the tile's JPEG bytes are read and its texels allocated, and the
// clearing and decoding are left in `jobs` (which has room for it). False when the tile cannot be
// drawn this time.
bool PlanTile(GlobeModel* model, TextureBlock* block, GrowBuffer<DecodeJob>* jobs);
// PlanTile's placing of a tile that is not resident, without stamping a use: the texels are
// allocated (evicting first when over the limit) and the job left in `jobs` (which has room for
// it). False, with nothing held, when the memory cannot be had.
bool PlaceMissingTile(GlobeModel* model, int32_t tile, GrowBuffer<DecodeJob>* jobs);
// Blackens the job's texels: the first step of carrying it out, before any decoding.
void ClearTexels(const DecodeJob& job);
// Reads the job's JPEG bytes into `buffer` (which has room for them: ReserveTileBytes); null when
// they cannot be read. Any thread may read, at the same time as others.
const uint8_t* ReadJobBytes(const DecodeJob& job, const GlobeModel* model, GrowBuffer<uint8_t>* buffer);
// Gives the byte buffers of the first `threads` workers room for the largest tile of the model,
// so that reading never allocates once tiles are resident. False when the memory cannot be had.
bool ReserveTileBytes(RenderContext& ctx, const GlobeModel* model, int threads);

// The model's context, made on first use; null when it cannot be had.
RenderContext* ContextOf(GlobeModel* model);
void FreeRenderContext(GlobeModel* model);
// Makes each worker's decompressor now and keeps it while the context lives (its destructor ends
// it; a frame's own references come and go): a first frame that decodes tiles then creates none,
// and a frame decoding a tile or two does not create and destroy one per worker. One that cannot
// be made now is made by the frame that needs it.
void HoldDecoders(RenderContext& ctx);

} // namespace zeq
