// Making and freeing a model's render context, and the room its buffers are lent.
#include "render_context.h"

#include <new>

#include "model.h"
#include "platform/memory.h"

namespace zeq {

namespace {

size_t Aligned(size_t bytes) { return (bytes + 63) & ~size_t(63); }

// Every buffer lent room here grows to these sizes only on a model's largest views. The whole
// room is faulted in at load, so that a first frame finds its buffers ready; it is held from then
// on, about twice what a typical view touches.
void LendRoom(RenderContext& ctx, const GlobeModel& model)
{
    const size_t vertices = size_t(model.vertexCount), faces = size_t(model.faceCount);
    const size_t vertexBytes = Aligned(vertices * sizeof(FrameVertex));
    const size_t polygonBytes = Aligned(faces * sizeof(ScreenPolygon));
    const size_t chunkVertexBytes = Aligned(3 * faces * sizeof(ScreenVertex));
    const size_t total = vertexBytes + 2 * polygonBytes + chunkVertexBytes + Aligned(faces * sizeof(int32_t));
    if (vertices == 0 || faces == 0)
        return;
    auto* room = static_cast<uint8_t*>(pages::Allocate(total));
    if (!room)
        return;
    PrefaultOnWorkers(room, total);
    ctx.room = room;
    ctx.roomBytes = total;
    ctx.frameVertices.Adopt(reinterpret_cast<FrameVertex*>(room), vertices);
    ctx.polygons.Adopt(reinterpret_cast<ScreenPolygon*>(room + vertexBytes), faces);
    ctx.chunkPolygonRoom = reinterpret_cast<ScreenPolygon*>(room + vertexBytes + polygonBytes);
    ctx.chunkVertexRoom = reinterpret_cast<ScreenVertex*>(room + vertexBytes + 2 * polygonBytes);
    ctx.drawOrder.Adopt(reinterpret_cast<int32_t*>(room + vertexBytes + 2 * polygonBytes + chunkVertexBytes), faces);
}

} // namespace

RenderContext::~RenderContext()
{
    // The buffers never free lent room; they are emptied first all the same.
    frameVertices.Release();
    polygons.Release();
    drawOrder.Release();
    for (FaceChunk& chunk : chunks) {
        chunk.polygons.Release();
        chunk.vertices.Release();
    }
    pages::Free(room, roomBytes);
}

RenderContext* ContextOf(GlobeModel* model)
{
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
    if (!ctx.room || ctx.lentChunks == chunks)
        return;
    for (int c = 0; c < kMaxFaceChunks; ++c) {
        FaceChunk& chunk = ctx.chunks[c];
        if (c >= chunks) {
            chunk.polygons.Release();
            chunk.vertices.Release();
            continue;
        }
        const int32_t begin = ChunkStart(model->faceCount, c, chunks);
        const int32_t end = ChunkStart(model->faceCount, c + 1, chunks);
        chunk.polygons.Adopt(ctx.chunkPolygonRoom + begin, size_t(end - begin));
        chunk.vertices.Adopt(ctx.chunkVertexRoom + 3 * size_t(begin), 3 * size_t(end - begin));
    }
    ctx.lentChunks = chunks;
}

void FreeRenderContext(GlobeModel* model)
{
    delete model->renderContext;
    model->renderContext = nullptr;
}

} // namespace zeq
