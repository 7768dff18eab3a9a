// The globe engine's exported function set and the records that cross its boundary.
//
// Handles are opaque and checked on every call: a call given a destroyed, foreign or made-up model
// or surface handle does nothing and returns its failure value (0, -1 for zeqlibGetMem, -3 for a
// model passed to zeqlibDrawGrid). All calls come from one thread.
//
// The header stands alone and compiles as C99 and as C++11. Inside this project, where the
// platform layer's headers are at hand, colours and device contexts are the platform's own types;
// elsewhere they are a 32-bit 0x00BBGGRR value and an opaque handle of the same size.
#ifndef ZEQ_ZEQLIB_H
#define ZEQ_ZEQLIB_H

#include <stdint.h>

#if defined(__has_include)
#if __has_include("platform/wingdi.h") && defined(__cplusplus) && __cplusplus >= 202002L
#define ZEQ_HAVE_PLATFORM_TYPES 1
#endif
#endif

#if defined(ZEQ_HAVE_PLATFORM_TYPES)
#include "platform/windef.h"
#include "platform/wingdi.h"
typedef COLORREF ZeqColour;
typedef HDC ZeqDC;
#else
typedef uint32_t ZeqColour;
typedef struct ZeqDeviceContext* ZeqDC;
#endif

#if defined(__cplusplus)
#define ZEQ_EXTERN_C extern "C"
#else
#define ZEQ_EXTERN_C
#endif
#if defined(ZEQ_BUILDING_LIBRARY)
#define ZEQ_API ZEQ_EXTERN_C __attribute__((visibility("default")))
#else
#define ZEQ_API ZEQ_EXTERN_C
#endif

typedef struct GlobeModel GlobeModel;
typedef struct Surface Surface;

// Filled by zeqlibLockSurface. Rows are stored bottom-up: adding `pitch` (negative) to a row
// address gives the row below it on screen.
typedef struct SurfaceLockInfo {
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t bitsPerPixel; // 8, 15 (16-bit 5-5-5), 16 (RGB565), 24 or 32
    int32_t reserved0;
    int32_t reserved1;
    uint8_t* topRow;
} SurfaceLockInfo;

// Light direction in the model's frame (not normalised), blend strength toward black at the top
// shade level, and the gain applied to the cosine between normal and light.
typedef struct ShadeParams {
    double lightX;
    double lightY;
    double lightZ;
    double blend;
    double gain;
} ShadeParams;

// Two 3x4 row-major matrices: `m` takes model coordinates to clip coordinates; `inverse` takes
// clip coordinates back to world coordinates (the overlays read it; the renderer does not).
typedef struct ViewTransform {
    double m[12];
    double inverse[12];
} ViewTransform;

// One pair per surface row (0 = top); the rasterisers only widen them.
typedef struct RowExtents {
    int32_t left;
    int32_t right;
} RowExtents;

// Surface types of zeqlibCreateSurface.
enum {
    ZEQ_SURFACE_8 = 0,
    ZEQ_SURFACE_555 = 1,
    ZEQ_SURFACE_565 = 2,
    ZEQ_SURFACE_24 = 3,
    ZEQ_SURFACE_32 = 4,
    ZEQ_SURFACE_SCREEN = -1,
};

ZEQ_API int zeqlibCalcShadows(GlobeModel* model, const ShadeParams* shade);
ZEQ_API int zeqlibClearSurface(Surface* surface);
ZEQ_API GlobeModel* zeqlibCreate(const char* path);
ZEQ_API Surface* zeqlibCreateSurface(int width, int height, int type, const ZeqColour* palette);
ZEQ_API int zeqlibDestroy(GlobeModel* model);
ZEQ_API int zeqlibDestroySurface(Surface* surface);
// Overlays: 0, or a negative code (-1 surface not lockable, -2 no device context, -3 face index
// not built, -4 out of memory, -5 pens not created). A library that offers overlays of the same
// names with other arguments defines ZEQLIB_WITHOUT_OVERLAYS before including this header.
#ifndef ZEQLIB_WITHOUT_OVERLAYS
ZEQ_API int zeqlibDrawArc(Surface* surface, int penWidth, double longitude1, double latitude1, double longitude2,
                          double latitude2, const ViewTransform* view, int perspective, double nearValue);
ZEQ_API int zeqlibDrawGrid(Surface* surface, GlobeModel* model, int parallels, int meridiansPerQuadrant,
                           ZeqColour colour, ZeqColour accentColour, const ViewTransform* view, int perspective,
                           double nearValue);
#endif
ZEQ_API ZeqDC zeqlibGetDC(Surface* surface);
ZEQ_API int zeqlibGetMem(GlobeModel* model);
ZEQ_API void zeqlibInitShade(const ShadeParams* shade);
ZEQ_API int zeqlibLockSurface(Surface* surface, SurfaceLockInfo* info);
ZEQ_API void zeqlibReleaseDC(Surface* surface);
ZEQ_API int zeqlibRenderModel(GlobeModel* model, Surface* surface, const ShadeParams* shade, const ViewTransform* view,
                              int perspective, double nearValue);
ZEQ_API int zeqlibRenderModel2(GlobeModel* model, Surface* surface, const ShadeParams* shade, const ViewTransform* view,
                               int perspective, double nearValue, RowExtents* rowExtents);
ZEQ_API void zeqlibSetComprParams(GlobeModel* model, int flags);
ZEQ_API void zeqlibSetMemoryUsage(GlobeModel* model, int percent);
/* Called during zeqlibRenderModel2 on `surface` for the surface rows [top, bottom) once that call
   will write nothing more to them (pixels and their row extents), possibly on one of the engine's
   helper threads and for several disjoint ranges at once. rowExtents is the array the render was
   given (null if none). When the render returns nonzero, every row of the surface has been passed
   exactly once, before it returned; when it returns 0, any number of rows may have been passed. */
typedef void (*ZeqRowsDrawn)(void* context, int top, int bottom, const RowExtents* rowExtents);
/* Sets (or, with a null callback, clears) the surface's callback; returns 0 for a bad handle. */
ZEQ_API int zeqlibSetRowsDrawnCallback(Surface* surface, ZeqRowsDrawn callback, void* context);
/* Called during zeqlibRenderModel2 on `surface` for the surface rows [top, bottom) before that call
   writes anything to them (pixels and their row extents), possibly on one of the engine's helper
   threads and for several disjoint ranges at once; for each row before the rows-drawn callback
   gets it. Every row of the surface is passed exactly once, before the render returns, whether it
   draws or fails (once the surface could be locked), so that a caller can prepare the rows there
   (clear them) right before they are drawn. */
typedef void (*ZeqRowsToDraw)(void* context, int top, int bottom);
/* Sets (or, with a null callback, clears) the surface's callback; returns 0 for a bad handle. */
ZEQ_API int zeqlibSetRowsToDrawCallback(Surface* surface, ZeqRowsToDraw callback, void* context);
ZEQ_API int zeqlibUnlockSurface(Surface* surface);

#endif
