// Making and freeing a model's render context, and the room its buffers are lent.
#include "render_context.h"

#include <cstring>
#include <new>

#include "model.h"
#include "platform/memory.h"

namespace zeq {

namespace {

// Rounds up to the next multiple of 64, so each buffer starts on its own cache line: 100 becomes
// 128, 64 stays 64 and 0 stays 0.
size_t Aligned(size_t bytes) { return (bytes + 63) & ~size_t(63); }

// Every buffer lent room here grows to these sizes only on a model's largest views. The whole
// room is faulted in at load, so that a first frame finds its buffers ready; it is held from then
// on, about twice what a typical view touches.
void LendRoom(RenderContext& ctx, const GlobeModel& model)
{
    const size_t vertices = size_t(model.vertexCount), faces = size_t(model.faceCount);
    // A model with no vertices or no faces gets no room: ctx.room stays null, and the buffers take
    // heap memory as they grow.
    if (vertices == 0 || faces == 0)
        return;
    // Each buffer's place in the room, one after another on cache lines.
    size_t total = 0;
    // Returns the offset where the buffer starts, then moves past its rounded size. With 10
    // vertices of 64 bytes each, the frame vertices sit at 0 and the face corners at 640.
    auto place = [&total](size_t bytes) {
        const size_t at = total;
        total += Aligned(bytes);
        return at;
    };
    const size_t frameVertices = place(vertices * sizeof(FrameVertex));
    const size_t faceCorners = place(faces * sizeof(FaceCorners));
    const size_t faceTextures = place(faces * sizeof(FaceTexture));
    const size_t polygons = place(faces * sizeof(ScreenPolygon));
    // One slice for every face, shared out among the chunks later by LendChunkRoom.
    const size_t chunkPolygons = place(faces * sizeof(ScreenPolygon));
    // Three screen vertices per face, matching the three vertices each chunk is lent per face.
    const size_t chunkVertices = place(3 * faces * sizeof(ScreenVertex));
    const size_t chunkKeys = place(faces * sizeof(double));
    const size_t chunkBuckets = place(faces * sizeof(uint8_t));
    const size_t drawOrder = place(faces * sizeof(int32_t));
    auto* room = static_cast<uint8_t*>(pages::Allocate(total));
    // When the pages cannot be had, nothing is adopted and the context still works on heap
    // buffers.
    if (!room)
        return;
    // Faulted in before any buffer adopts it, so a first frame does not touch fresh pages.
    PrefaultOnWorkers(room, total);
    ctx.room = room;
    ctx.roomBytes = total;
    ctx.frameVertices.Adopt(reinterpret_cast<FrameVertex*>(room + frameVertices), vertices);
    ctx.faceCorners.Adopt(reinterpret_cast<FaceCorners*>(room + faceCorners), faces);
    ctx.faceTextures.Adopt(reinterpret_cast<FaceTexture*>(room + faceTextures), faces);
    ctx.polygons.Adopt(reinterpret_cast<ScreenPolygon*>(room + polygons), faces);
    ctx.chunkPolygonRoom = reinterpret_cast<ScreenPolygon*>(room + chunkPolygons);
    ctx.chunkVertexRoom = reinterpret_cast<ScreenVertex*>(room + chunkVertices);
    ctx.chunkKeyRoom = reinterpret_cast<double*>(room + chunkKeys);
    ctx.chunkBucketRoom = room + chunkBuckets;
    ctx.drawOrder.Adopt(reinterpret_cast<int32_t*>(room + drawOrder), faces);
    FillFaceCorners(ctx, model);
}

} // namespace

RenderContext::~RenderContext()
{
    // The buffers never free lent room; they are emptied first all the same.
    frameVertices.Release();
    faceCorners.Release();
    faceTextures.Release();
    polygons.Release();
    drawOrder.Release();
    for (FaceChunk& chunk : chunks)
        chunk.Release();
    pages::Free(room, roomBytes);
}

RenderContext* ContextOf(GlobeModel* model)
{
    // The context is made once and then reused. When `new` fails, the pointer stays null, so a
    // later call tries again.
    if (!model->renderContext) {
        model->renderContext = new (std::nothrow) RenderContext();
        if (model->renderContext)
            LendRoom(*model->renderContext, *model);
    }
    return model->renderContext;
}

void HoldDecoders(RenderContext& ctx)
{
    for (int w = 0; w < RenderThreadCount(); ++w)
        AcquireTileDecoder(ctx.workers[w].decoder);
}

void LendChunkRoom(RenderContext& ctx, const GlobeModel* model, int chunks)
{
    // Without room, the chunks keep their own buffers. With the same chunk count as last time, the
    // slices are already right.
    if (!ctx.room || ctx.lentChunks == chunks)
        return;
    for (int c = 0; c < kMaxFaceChunks; ++c) {
        FaceChunk& chunk = ctx.chunks[c];
        if (c >= chunks) {
            // Chunks past the count are emptied, so none keeps a slice from an earlier split.
            chunk.Release();
            continue;
        }
        // With 10 faces and 3 chunks, the starts are 0, 3, 6 and 10, so the chunks hold 3, 3 and 4
        // faces.
        const int32_t begin = ChunkStart(model->faceCount, c, chunks);
        const size_t faces = size_t(ChunkStart(model->faceCount, c + 1, chunks) - begin);
        chunk.polygons.Adopt(ctx.chunkPolygonRoom + begin, faces);
        static_assert(sizeof(DrawRecord) <= sizeof(ScreenPolygon), "records fit the polygons' room");
        // The records alias the polygons' slice, since a frame fills only one of the two.
        chunk.records.Adopt(reinterpret_cast<DrawRecord*>(ctx.chunkPolygonRoom + begin), faces);
        chunk.vertices.Adopt(ctx.chunkVertexRoom + 3 * size_t(begin), 3 * faces);
        chunk.depthKeys.Adopt(ctx.chunkKeyRoom + begin, faces);
        chunk.buckets.Adopt(ctx.chunkBucketRoom + begin, faces);
    }
    ctx.lentChunks = chunks;
}

bool FillFaceCorners(RenderContext& ctx, const GlobeModel& model)
{
    const size_t faces = size_t(model.faceCount);
    // Already filled at the model's face count, so a second call copies nothing.
    if (ctx.faceCorners.Size() == faces && ctx.faceTextures.Size() == faces)
        return true;
    if (!ctx.faceCorners.Reserve(faces) || !ctx.faceTextures.Reserve(faces))
        return false;
    for (size_t i = 0; i < faces; ++i) {
        const ModelFace& face = model.faces[i];
        std::memcpy(ctx.faceCorners[i].corner, face.corner, sizeof(FaceCorners));
        const TextureBlock& t = face.texture;
        // Keeps only the tile, the texel coordinates and a 1 or 0 for drawable, which is all that
        // set-up reads.
        ctx.faceTextures[i] = FaceTexture{t.tile, {t.u0, t.u1, t.u2}, {t.v0, t.v1, t.v2}, face.drawable ? 1 : 0};
    }
    ctx.faceCorners.Resize(faces);
    ctx.faceTextures.Resize(faces);
    return true;
}

void FreeRenderContext(GlobeModel* model)
{
    delete model->renderContext;
    // Cleared, so that a later ContextOf makes a fresh context instead of using the deleted one.
    model->renderContext = nullptr;
}

} // namespace zeq
