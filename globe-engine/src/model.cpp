// Loading and releasing globe model files, and the model-level settings of the tile cache.
#include "model.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "face_index.h"
#include "platform/byte_reader.h"
#include "platform/guarded.h"
#include "platform/handle_table.h"
#include "platform/memory.h"
#include "render_context.h"
#include "texel_pool.h"
#include "zeq/zeqlib.h"

namespace {

constexpr uint32_t kModelMagic = 0x5A657146; // "FqeZ"
constexpr size_t kHeaderSize = 16;
constexpr size_t kVertexRecord = 24;
constexpr size_t kFaceRecord = 28;
constexpr size_t kTileRecord = 18;

// Fields of a record read whole into memory, at fixed offsets inside it.
template <typename T> T ReadLE(const uint8_t* p) { return bytes::DecodeLe<T>(p); }

void* ZeroAlloc(uint64_t bytes)
{
    if (bytes > SIZE_MAX)
        return nullptr;
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes == 0 ? 1 : size_t(bytes));
}

void FreeBlock(void* p)
{
    if (p)
        HeapFree(GetProcessHeap(), 0, p);
}

bool ReadExact(HFILE file, void* buffer, uint64_t bytes)
{
    auto* out = static_cast<uint8_t*>(buffer);
    while (bytes > 0) {
        const UINT chunk = UINT(bytes > (1u << 30) ? (1u << 30) : bytes);
        const UINT got = _lread(file, out, chunk);
        if (got != chunk)
            return false;
        out += chunk;
        bytes -= chunk;
    }
    return true;
}

void FreeModel(GlobeModel* model)
{
    if (model->file != HFILE_ERROR)
        _lclose(model->file);
    zeq::FreeFaceIndex(model->faceIndex);
    zeq::FreeRenderContext(model);
    FreeBlock(model->vertices);
    FreeBlock(model->faces);
    if (model->tiles) {
        for (int32_t i = 0; i < model->tileCount; ++i) {
            const ModelTile& t = model->tiles[i];
            zeq::GiveBackTexels(model->texelPool, t.texels, size_t(zeq::TileTexelBytes(t)));
        }
        FreeBlock(model->tiles);
    }
    zeq::FreeTexelPool(model->texelPool);
    model->~GlobeModel();
    FreeBlock(model);
}

// Reads everything after the header. The counts are checked against the file's size before any
// allocation, so a forged count cannot ask for more memory than the file could describe.
bool LoadBody(GlobeModel* m, const uint8_t* header)
{
    m->vertexCount = ReadLE<int32_t>(header + 8);
    m->faceCount = ReadLE<int32_t>(header + 12);
    if (m->vertexCount < 0 || m->faceCount < 0)
        return false;
    const uint64_t geometryEnd =
        kHeaderSize + uint64_t(m->vertexCount) * kVertexRecord + uint64_t(m->faceCount) * kFaceRecord;
    if (geometryEnd + 4 > m->fileSize)
        return false;

    // Vertices.
    m->vertices = static_cast<ModelVertex*>(ZeroAlloc(uint64_t(m->vertexCount) * sizeof(ModelVertex)));
    uint8_t* raw = static_cast<uint8_t*>(ZeroAlloc(uint64_t(m->vertexCount) * kVertexRecord));
    if (!m->vertices || !raw || !ReadExact(m->file, raw, uint64_t(m->vertexCount) * kVertexRecord)) {
        FreeBlock(raw);
        return false;
    }
    for (int32_t i = 0; i < m->vertexCount; ++i) {
        const uint8_t* r = raw + size_t(i) * kVertexRecord;
        ModelVertex& v = m->vertices[i];
        v.x = ReadLE<double>(r);
        v.y = ReadLE<double>(r + 8);
        v.z = ReadLE<double>(r + 16);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            FreeBlock(raw);
            return false;
        }
        const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const double inv = len > 0 ? 1.0 / len : 0.0; // a vertex at the origin has no normal
        v.nx = v.x * inv;
        v.ny = v.y * inv;
        v.nz = v.z * inv;
        v.shade = 0;
    }
    FreeBlock(raw);

    // Faces.
    m->faces = static_cast<ModelFace*>(ZeroAlloc(uint64_t(m->faceCount) * sizeof(ModelFace)));
    raw = static_cast<uint8_t*>(ZeroAlloc(uint64_t(m->faceCount) * kFaceRecord));
    if (!m->faces || !raw || !ReadExact(m->file, raw, uint64_t(m->faceCount) * kFaceRecord)) {
        FreeBlock(raw);
        return false;
    }
    for (int32_t i = 0; i < m->faceCount; ++i) {
        const uint8_t* r = raw + size_t(i) * kFaceRecord;
        ModelFace& f = m->faces[i];
        for (int c = 0; c < 3; ++c) {
            f.corner[c] = ReadLE<int32_t>(r + 4 * c);
            if (f.corner[c] < 0 || f.corner[c] >= m->vertexCount) {
                FreeBlock(raw);
                return false;
            }
        }
        TextureBlock& t = f.texture;
        t.u0 = ReadLE<int16_t>(r + 12);
        t.v0 = ReadLE<int16_t>(r + 14);
        t.u1 = ReadLE<int16_t>(r + 16);
        t.v1 = ReadLE<int16_t>(r + 18);
        t.u2 = ReadLE<int16_t>(r + 20);
        t.v2 = ReadLE<int16_t>(r + 22);
        t.tile = ReadLE<int32_t>(r + 24);
        t.linked = 0;
    }
    FreeBlock(raw);

    // Tile table.
    uint8_t countBytes[4];
    if (!ReadExact(m->file, countBytes, 4))
        return false;
    m->tileCount = ReadLE<int32_t>(countBytes);
    if (m->tileCount < 0)
        return false;
    const uint64_t tableEnd = geometryEnd + 4 + uint64_t(m->tileCount) * kTileRecord;
    if (tableEnd > m->fileSize)
        return false;
    m->tiles = static_cast<ModelTile*>(ZeroAlloc(uint64_t(m->tileCount) * sizeof(ModelTile)));
    raw = static_cast<uint8_t*>(ZeroAlloc(uint64_t(m->tileCount) * kTileRecord));
    if (!m->tiles || !raw || !ReadExact(m->file, raw, uint64_t(m->tileCount) * kTileRecord)) {
        FreeBlock(raw);
        return false;
    }
    for (int32_t i = 0; i < m->tileCount; ++i) {
        const uint8_t* r = raw + size_t(i) * kTileRecord;
        ModelTile& t = m->tiles[i];
        t.reserved0 = r[0];
        t.width = ReadLE<int16_t>(r + 1);
        t.height = ReadLE<int16_t>(r + 3);
        t.reserved1 = r[5];
        t.filePosition = tableEnd + ReadLE<uint32_t>(r + 6);
        t.id = ReadLE<int32_t>(r + 10);
        t.jpegSize = ReadLE<uint32_t>(r + 14);
        // Tiles are read only when drawn: a tile whose bytes are not all in the file is black then,
        // and does not fail the model. Its edges bound the texels it can ask for.
        if (t.width <= 0 || t.height <= 0 || t.width > zeq::kMaxTileEdge || t.height > zeq::kMaxTileEdge) {
            FreeBlock(raw);
            return false;
        }
    }
    FreeBlock(raw);

    // Link faces to tiles; the first tile record with a face's id wins.
    std::unordered_map<int32_t, int32_t> firstTile;
    firstTile.reserve(size_t(m->tileCount));
    for (int32_t i = 0; i < m->tileCount; ++i)
        firstTile.emplace(m->tiles[i].id, i);
    for (int32_t i = 0; i < m->faceCount; ++i) {
        ModelFace& f = m->faces[i];
        TextureBlock& t = f.texture;
        auto it = firstTile.find(t.tile);
        if (it == firstTile.end()) {
            f.drawable = false; // its tile field keeps the raw id and is never used as an index
            continue;
        }
        t.tile = it->second;
        t.linked = 1;
        const int32_t w = m->tiles[it->second].width, h = m->tiles[it->second].height;
        // Rows h and h + 1 read the guard rows that repeat a tile's last row.
        auto inside = [&](int32_t u, int32_t v) { return u >= 0 && u < w && v >= 0 && v <= h + 1; };
        f.drawable = inside(t.u0, t.v0) && inside(t.u1, t.v1) && inside(t.u2, t.v2);
    }
    zeq::NoteLargestRead(m);
    return true;
}

} // namespace

namespace zeq {

GlobeModel* ModelOf(const GlobeModel* handle) { return handles::FindAs<GlobeModel>(handle, handles::Kind::GlobeModel); }

void ApplyMemoryPercent(GlobeModel* model, int percent)
{
    if (percent < 5)
        percent = 5;
    if (percent > 95)
        percent = 95;
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    model->memoryPercent = percent;
    model->memoryLimit = uint64_t(double(status.dwTotalPhys) * percent * 0.01);
}

void ApplyDefaultMemoryLimit(GlobeModel* model)
{
    ApplyMemoryPercent(model, 75);
    model->memoryLimit = std::min(model->memoryLimit, kDefaultMostTexelBytes);
}

} // namespace zeq

ZEQ_API GlobeModel* zeqlibCreate(const char* path)
{
    if (!path)
        return nullptr;
    void* block = ZeroAlloc(sizeof(GlobeModel));
    if (!block)
        return nullptr;
    auto* model = new (block) GlobeModel();
    model->file = _lopen(path, OF_READ);
    if (model->file == HFILE_ERROR) {
        FreeModel(model);
        return nullptr;
    }
    const LONG end = _llseek(model->file, 0, FILE_END);
    uint8_t header[kHeaderSize];
    if (end < 0 || _llseek(model->file, 0, FILE_BEGIN) != 0 || !ReadExact(model->file, header, kHeaderSize) ||
        ReadLE<uint32_t>(header) != kModelMagic) {
        FreeModel(model);
        return nullptr;
    }
    model->fileSize = uint64_t(end);
    zeq::ApplyDefaultMemoryLimit(model);
    model->decodeFlags = 5;
    model->useClock = 1;
    if (!platform::Guarded(false, [&] { return LoadBody(model, header); })) {
        FreeModel(model);
        return nullptr;
    }
    // Without the pool's pages the texels come from the heap.
    model->texelPool = zeq::MakeTexelPool(model);
    // The first frame then finds its buffers and decompressors ready; without memory for them now
    // it makes them itself.
    if (zeq::RenderContext* context = zeq::ContextOf(model))
        zeq::HoldDecoders(*context);
    // Callers hold a handle from the one handle table, never the model's address: a destroyed
    // model's handle then names nothing, even once the address is reused.
    GlobeModel* handle = handles::AddAs<GlobeModel*>(handles::Kind::GlobeModel, model);
    if (!handle)
        FreeModel(model);
    return handle;
}

ZEQ_API int zeqlibDestroy(GlobeModel* handle)
{
    GlobeModel* model = handles::RemoveAs<GlobeModel>(handle, handles::Kind::GlobeModel);
    if (!model)
        return 0;
    FreeModel(model);
    return 1;
}
