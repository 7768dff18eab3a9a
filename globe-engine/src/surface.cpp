// Drawing surfaces: bottom-up DIB sections with a memory device context handed out on demand.
#include <algorithm>
#include <cstring>

#include "model.h"
#include "platform/fill.h"
#include "platform/guarded.h"
#include "platform/handle_table.h"
#include "platform/memory.h"
#include "render.h"
#include "row_handover.h"
#include "zeq/surface_access.h"
#include "zeq/zeqlib.h"

// Callers hold a handle from platform/base's handle table, never this record's address.
struct Surface {
    const void* library; // the copy of this code that made it (see Library())
    HBITMAP bitmap;
    uint8_t* pixels; // the bottom screen row
    HDC dc;          // while handed out
    HGDIOBJ previousBitmap;
    bool hasClearColour; // set by a client that clears to a colour of its own
    COLORREF clearColour;
    uint64_t generation;    // see zeq::SurfaceContentGeneration
    ZeqRowsDrawn rowsDrawn; // null: none
    void* rowsDrawnContext;
    ZeqRowsToDraw rowsToDraw; // null: none
    void* rowsToDrawContext;
};

namespace {

// This code is linked into more than one shared library, and all of them share the handle table:
// a surface belongs to the copy that made it, and is foreign to the others.
const void* Library()
{
    static const char marker = 0;
    return &marker;
}

// The surface a handle names, or null for a stale, foreign or never-valid handle (not read).
Surface* Object(const Surface* handle)
{
    Surface* s = handles::FindAs<Surface>(handle, handles::Kind::Surface);
    return s && s->library == Library() ? s : nullptr;
}

uint64_t NextGeneration()
{
    static uint64_t counter = 0;
    return ++counter;
}

// Packs a colour the way the surface's depth stores it; false for the palette depth.
bool PackColour(int bitsPerPixel, COLORREF c, uint32_t* packed)
{
    const uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    switch (bitsPerPixel) {
    case 15:
        *packed = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        return true;
    case 16:
        *packed = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        return true;
    case 24:
    case 32:
        *packed = (r << 16) | (g << 8) | b;
        return true;
    default:
        return false;
    }
}

// `count` pixels of `bytes` bytes each from `row` set to `packed`.
void FillRow(uint8_t* row, size_t count, int bytes, uint32_t packed)
{
    switch (bytes) {
    case 2:
        platform::Fill16(row, count, uint16_t(packed));
        break;
    case 4:
        platform::Fill32(row, count, packed);
        break;
    default:
        // One pixel, then the filled part copied onto what follows it, doubling each time.
        std::memcpy(row, &packed, size_t(bytes));
        for (size_t done = size_t(bytes), total = count * size_t(bytes); done < total;) {
            size_t n = std::min(done, total - done);
            std::memcpy(row + done, row, n);
            done += n;
        }
        break;
    }
}

void FillRows(const SurfaceLockInfo& info, uint32_t packed)
{
    if (info.width <= 0)
        return;
    const int bytes = info.bitsPerPixel == 15 ? 2 : info.bitsPerPixel / 8;
    // Rows without padding between them are one run, filled at once.
    const int64_t rowBytes = int64_t(info.width) * bytes;
    if (info.height > 0 && -int64_t(info.pitch) == rowBytes) {
        FillRow(info.topRow + ptrdiff_t(info.height - 1) * info.pitch, size_t(info.width) * size_t(info.height), bytes,
                packed);
        return;
    }
    for (int32_t y = 0; y < info.height; ++y)
        FillRow(info.topRow + ptrdiff_t(y) * info.pitch, size_t(info.width), bytes, packed);
}

bool FillLockInfo(const Surface* s, SurfaceLockInfo* info)
{
    DIBSECTION ds{};
    if (GetObject(s->bitmap, sizeof ds, &ds) != int(sizeof ds))
        return false;
    const int32_t width = ds.dsBmih.biWidth, height = ds.dsBmih.biHeight;
    const int32_t stride = ((int32_t(ds.dsBmih.biBitCount) * width + 31) & ~31) / 8;
    info->width = width;
    info->height = height;
    info->pitch = -stride;
    info->bitsPerPixel = ds.dsBmih.biBitCount == 16 && ds.dsBmih.biCompression == BI_RGB ? 15 : ds.dsBmih.biBitCount;
    info->reserved0 = 0;
    info->reserved1 = 0;
    info->topRow = s->pixels + size_t(height - 1) * size_t(stride);
    return true;
}

} // namespace

ZEQ_API Surface* zeqlibCreateSurface(int width, int height, int type, const COLORREF* palette)
{
    // The lock record describes bottom-up rows of a positive size; anything else would have the
    // renderer address memory the bitmap does not have.
    if (width <= 0 || height <= 0)
        return nullptr;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return nullptr;
    if (GetDeviceCaps(screen, PLANES) != 1 || GetDeviceCaps(screen, BITSPIXEL) < 8) {
        ReleaseDC(nullptr, screen);
        return nullptr;
    }
    int depth = 0;
    switch (type) {
    case ZEQ_SURFACE_8:
        depth = 8;
        break;
    case ZEQ_SURFACE_555:
        depth = 15;
        break;
    case ZEQ_SURFACE_565:
        depth = 16;
        break;
    case ZEQ_SURFACE_24:
        depth = 24;
        break;
    case ZEQ_SURFACE_32:
        depth = 32;
        break;
    case ZEQ_SURFACE_SCREEN: {
        const int bits = GetDeviceCaps(screen, BITSPIXEL);
        depth = bits >= 32 ? 32 : bits >= 24 ? 24 : bits >= 16 ? 16 : 8;
        break;
    }
    default:
        break;
    }
    if (depth == 0 || (depth == 8 && !palette)) {
        ReleaseDC(nullptr, screen);
        return nullptr;
    }

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = 40;
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(depth == 15 ? 16 : depth);
    info.header.biCompression = depth == 16 ? BI_BITFIELDS : BI_RGB;
    if (depth == 16) {
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(info.colours, masks, sizeof masks);
    }
    if (depth == 8) {
        for (int i = 0; i < 256; ++i)
            info.colours[i] = RGBQUAD{GetBValue(palette[i]), GetGValue(palette[i]), GetRValue(palette[i]), 0};
    }

    auto* s = static_cast<Surface*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Surface)));
    if (!s) {
        ReleaseDC(nullptr, screen);
        return nullptr;
    }
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        HeapFree(GetProcessHeap(), 0, s);
        return nullptr;
    }
    s->library = Library();
    s->bitmap = bitmap;
    s->pixels = static_cast<uint8_t*>(bits);
    s->dc = nullptr;
    s->previousBitmap = nullptr;
    s->hasClearColour = false;
    s->clearColour = 0;
    s->generation = NextGeneration();
    s->rowsDrawn = nullptr;
    s->rowsDrawnContext = nullptr;
    s->rowsToDraw = nullptr;
    s->rowsToDrawContext = nullptr;
    Surface* handle = handles::AddAs<Surface*>(handles::Kind::Surface, s);
    if (!handle) {
        DeleteObject(bitmap);
        HeapFree(GetProcessHeap(), 0, s);
        return nullptr;
    }
    return handle;
}

ZEQ_API int zeqlibDestroySurface(Surface* handle)
{
    Surface* s = Object(handle);
    if (!s)
        return 0;
    if (s->dc) {
        SelectObject(s->dc, s->previousBitmap);
        DeleteDC(s->dc);
    }
    DeleteObject(s->bitmap);
    handles::Remove(handle, handles::Kind::Surface);
    HeapFree(GetProcessHeap(), 0, s);
    return 1;
}

ZEQ_API int zeqlibClearSurface(Surface* handle)
{
    Surface* s = Object(handle);
    SurfaceLockInfo info;
    if (!s || !FillLockInfo(s, &info))
        return 0;
    s->generation = NextGeneration();
    uint32_t packed = 0;
    if (s->hasClearColour && PackColour(info.bitsPerPixel, s->clearColour, &packed)) {
        FillRows(info, packed);
        return 1;
    }
    std::memset(s->pixels, 0, size_t(info.height) * size_t(-info.pitch));
    return 1;
}

ZEQ_API HDC zeqlibGetDC(Surface* handle)
{
    Surface* s = Object(handle);
    if (!s || s->dc)
        return nullptr;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return nullptr;
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!dc)
        return nullptr;
    s->previousBitmap = SelectObject(dc, s->bitmap);
    s->dc = dc;
    return dc;
}

ZEQ_API void zeqlibReleaseDC(Surface* handle)
{
    Surface* s = Object(handle);
    if (!s || !s->dc)
        return;
    SelectObject(s->dc, s->previousBitmap);
    DeleteDC(s->dc);
    s->dc = nullptr;
    s->previousBitmap = nullptr;
}

ZEQ_API int zeqlibLockSurface(Surface* handle, SurfaceLockInfo* info)
{
    Surface* s = Object(handle);
    if (!s || !info)
        return 0;
    return FillLockInfo(s, info) ? 1 : 0;
}

ZEQ_API int zeqlibUnlockSurface(Surface* handle) { return Object(handle) ? 1 : 0; }

ZEQ_API int zeqlibRenderModel2(GlobeModel* handle, Surface* surface, const ShadeParams* shade,
                               const ViewTransform* view, int perspective, double nearValue, RowExtents* rowExtents)
{
    GlobeModel* model = zeq::ModelOf(handle);
    if (!model)
        return 0;
    SurfaceLockInfo lock;
    if (zeqlibLockSurface(surface, &lock) != 1)
        return 0;
    const Surface* s = Object(surface);
    zeq::RowHandover handover(s->rowsDrawn, s->rowsDrawnContext, s->rowsToDraw, s->rowsToDrawContext, lock.height,
                              rowExtents);
    const int result = platform::Guarded(0, [&] {
        return zeq::RenderModelHandingOver(model, lock, shade, view, perspective, nearValue, rowExtents, handover);
    });
    // The rows no worker passed: once the helpers are done with the frame (to draw, for a render
    // that failed before drawing).
    handover.PrepareRest();
    if (result)
        handover.PassRest();
    zeqlibUnlockSurface(surface);
    return result;
}

ZEQ_API int zeqlibSetRowsDrawnCallback(Surface* handle, ZeqRowsDrawn callback, void* context)
{
    Surface* s = Object(handle);
    if (!s)
        return 0;
    s->rowsDrawn = callback;
    s->rowsDrawnContext = callback ? context : nullptr;
    return 1;
}

ZEQ_API int zeqlibSetRowsToDrawCallback(Surface* handle, ZeqRowsToDraw callback, void* context)
{
    Surface* s = Object(handle);
    if (!s)
        return 0;
    s->rowsToDraw = callback;
    s->rowsToDrawContext = callback ? context : nullptr;
    return 1;
}

ZEQ_API int zeqlibRenderModel(GlobeModel* model, Surface* surface, const ShadeParams* shade, const ViewTransform* view,
                              int perspective, double nearValue)
{
    return zeqlibRenderModel2(model, surface, shade, view, perspective, nearValue, nullptr);
}

namespace zeq {

bool SetSurfaceClearColor(Surface* handle, COLORREF colour)
{
    Surface* s = Object(handle);
    if (!s)
        return false;
    s->hasClearColour = true;
    s->clearColour = colour & 0xFFFFFF;
    return true;
}

Surface* SurfaceOfDC(HDC dc)
{
    if (!dc)
        return nullptr;
    for (void* handle : handles::Live(handles::Kind::Surface)) {
        const Surface* s = Object(static_cast<Surface*>(handle));
        if (s && s->dc == dc)
            return static_cast<Surface*>(handle);
    }
    return nullptr;
}

uint64_t SurfaceContentGeneration(const Surface* handle)
{
    const Surface* s = Object(handle);
    return s ? s->generation : 0;
}

} // namespace zeq
