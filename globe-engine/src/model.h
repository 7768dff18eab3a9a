// In-memory globe model: vertices, faces, the tile table and the tile cache's state.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace zeq {
struct FaceIndex;
struct RenderContext;
struct TexelPool;
} // namespace zeq

// Texture part of a face; the renderer copies it per polygon and the tile cache completes it.
struct TextureBlock {
    int32_t tile; // index into the tile table once linked (the file's tile id before)
    int32_t u0, v0, u1, v1, u2, v2;
    int32_t width; // filled in the renderer's copy
    int32_t height;
    int32_t pitch; // bytes per texel row
    int32_t bitsPerPixel;
    int32_t linked;   // 1 once the tile id matched a tile record
    uint16_t* texels; // null in the model; the resident tile's texels in the renderer's copy
};

struct ModelVertex {
    double x, y, z;
    double nx, ny, nz;
    double shade; // 1/65536 of a shade level; written by zeqlibCalcShadows
};

struct ModelFace {
    int32_t corner[3];
    TextureBlock texture;
    // False when the face can never be drawn: its tile id matched no tile, or a texel coordinate
    // lies outside its tile. Such faces are kept (the face index counts them) but skipped.
    bool drawable;
};

struct ModelTile {
    uint8_t reserved0;
    int16_t width;
    int16_t height;
    uint8_t reserved1;
    uint64_t filePosition; // absolute position of the JPEG stream
    int32_t id;
    uint32_t jpegSize;
    uint16_t* texels; // null while not resident
    uint64_t stamp;   // use clock value of the last use; 0 when evicted
};

struct GlobeModel {
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    int32_t tileCount = 0;
    HFILE file = HFILE_ERROR;
    uint64_t fileSize = 0;
    ModelVertex* vertices = nullptr;
    ModelFace* faces = nullptr;
    ModelTile* tiles = nullptr;
    uint64_t memoryLimit = 0; // bytes of decoded texels held before eviction starts
    uint64_t useClock = 1;
    int32_t memoryPercent = 75;
    uint16_t decodeFlags = 5;
    uint64_t heldBytes = 0;                      // sum of pitch x height over resident tiles
    zeq::FaceIndex* faceIndex = nullptr;         // built on the first terrain-following overlay, kept
    zeq::RenderContext* renderContext = nullptr; // made at load (else on the first frame), kept
    uint32_t largestRead = 0;                    // the most JPEG bytes that reading one tile takes
    zeq::TexelPool* texelPool = nullptr;         // where resident tiles' texels live; null: the heap
};

namespace zeq {

// The model a handle from zeqlibCreate names; null for a null, destroyed, foreign (another kind of
// handle, an address) or never-valid handle, which is not read. Every export that takes a model
// looks it up here and fails with its own failure value on null.
GlobeModel* ModelOf(const GlobeModel* handle);

// Longest tile side in texels; a model whose tile table names a longer one is refused.
constexpr int32_t kMaxTileEdge = 4096;

// Row pitch in bytes of a tile's RGB565 texels: 2 x width rounded up to a multiple of 4.
inline int32_t TilePitch(int32_t width) { return ((16 * width + 31) & ~31) / 8; }

// Bytes of a tile's texels when resident: what it adds to the held bytes.
inline uint64_t TileTexelBytes(const ModelTile& tile) { return uint64_t(TilePitch(tile.width)) * uint64_t(tile.height); }

// truncate(total physical memory x percent x 0.01), with the percent clamped to 5..95.
void ApplyMemoryPercent(GlobeModel* model, int percent);

// The most decoded texels a new model holds before it evicts: a model file of a few hundred
// kilobytes may name thousands of tiles, and three quarters of a large machine's memory is more
// than any globe needs.
constexpr uint64_t kDefaultMostTexelBytes = uint64_t(512) << 20;
// The limit a model starts with: 75 percent of physical memory, at most kDefaultMostTexelBytes.
void ApplyDefaultMemoryLimit(GlobeModel* model);

// Notes the most JPEG bytes that reading one of the model's tiles takes.
void NoteLargestRead(GlobeModel* model);

// Makes the face's tile resident and completes the texture block. Returns false when the tile
// cannot be drawn this time (its texels could not be allocated or read).
bool LoadTile(GlobeModel* model, TextureBlock* block);
// Frees the least recently used resident tile; returns the held bytes afterwards.
uint64_t EvictOneTile(GlobeModel* model);

} // namespace zeq
