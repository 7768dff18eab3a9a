// The atlas's globe library: label volumes, style volumes, label drawing, the graticule and
// arcs, and the animation list; plus the engine's surface, model and rendering functions,
// built from the engine's own code (declared in zeq/zeqlib.h).
//
// Handles are opaque; 0 is none. All calls come from one thread.
#pragma once

#include <cstdint>

// The graticule and arc calls here take the atlas's arguments, not the engine's.
#define ZEQLIB_WITHOUT_OVERLAYS
#include "zeq/zeqlib.h"

#if defined(VORNIK_BUILDING_LIBRARY)
#define VORNIK_API extern "C" __attribute__((visibility("default")))
#else
#define VORNIK_API extern "C"
#endif

struct LabelVolume;
struct FontStyleVolume;
struct IconVolume;
struct LineStyleVolume;
struct FillingVolume;
struct AnimationList;

// A locked surface with its device context out: the target of label and arc drawing.
// Rows are `pitch` bytes apart, counted from `topRow` (negative for bottom-up bitmaps).
struct LabelCanvas {
    int32_t width;
    int32_t height;
    int32_t pitch;
    uint8_t* topRow;
    int32_t bitsPerPixel; // 15, 16, 24 or 32
    HDC dc;
};

struct FontStyleParams {
    char face[32];
    int32_t size;
    int32_t styleFlags;
    COLORREF colour;
    int32_t extra;
};
static_assert(sizeof(FontStyleParams) == 48);

// Font style flags.
enum : int {
    VORNIK_FONT_BOLD = 1,
    VORNIK_FONT_ITALIC = 2,
    VORNIK_FONT_UNDERLINE = 4,
};

// ---- drawing and style services ----
VORNIK_API int zeqlibSetClearColor(Surface* surface, COLORREF colour);
VORNIK_API int zeqlibDrawGrid(HDC dc, const double* modelView, const double* projection, const double* viewport,
                              int parallels, int meridiansPerQuadrant, int tropics, COLORREF base, COLORREF special,
                              COLORREF special2, double radius);
VORNIK_API int zeqlibDrawArc(const LabelCanvas* canvas, int penWidth, double lon1, double lat1, double lon2,
                             double lat2, const ViewTransform* view, int perspective, double nearValue);
VORNIK_API int zeqlibDrawLabels(const LabelCanvas* canvas, const double* modelView, const double* projection,
                                const double* viewport, LabelVolume* gazetteer, LabelVolume* const* userVolumes,
                                int userVolumeCount, FontStyleVolume* fonts, IconVolume* icons, FillingVolume* fillings,
                                LineStyleVolume* lines, const int* highlightIds, int highlightCount, int layerCount,
                                const RowExtents* rowExtents, double radius, AnimationList* animations);
VORNIK_API AnimationList* zeqlibAnimationListCreate();
VORNIK_API void zeqlibAnimationListDestroy(AnimationList* list);
VORNIK_API int zeqlibAnimationListRedraw(AnimationList* list, HDC dc, IconVolume* icons);
VORNIK_API int zeqlibAnimationListUpdatePointerPosition(AnimationList* list, const POINT* point);

VORNIK_API FontStyleVolume* zeqlibFontStyleVolumeCreateFromTextFile(const char* path);
VORNIK_API int zeqlibFontStyleVolumeAddFontStyle(FontStyleVolume* volume, const char* face, int size, int styleFlags,
                                                 COLORREF colour, int extra, int code);
VORNIK_API int zeqlibFontStyleVolumeGetFontStyleParameters(FontStyleVolume* volume, int code, FontStyleParams* params);
VORNIK_API int zeqlibFontStyleVolumeRemoveFontStyle(FontStyleVolume* volume, int code);
VORNIK_API void zeqlibFontStyleVolumeDestroy(FontStyleVolume* volume);
VORNIK_API IconVolume* zeqlibIconVolumeCreateFromTextFile(const char* path);
VORNIK_API void zeqlibIconVolumeDestroy(IconVolume* volume);
VORNIK_API LineStyleVolume* zeqlibLineStyleVolumeCreateFromTextFile(const char* path);
VORNIK_API void zeqlibLineStyleVolumeDestroy(LineStyleVolume* volume);
VORNIK_API FillingVolume* zeqlibFillingVolumeCreateFromTextFile(const char* path);
VORNIK_API void zeqlibFillingVolumeDestroy(FillingVolume* volume);

// ---- label volume services ----
// An empty volume for a null path, else the volume the file holds; null when the file cannot be
// read (the last error is then the read's: ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND for a file
// that is not there) or does not hold a volume (the last error is left alone).
VORNIK_API LabelVolume* zeqlibLabelVolumeCreate(const char* path);
VORNIK_API void zeqlibLabelVolumeDestroy(LabelVolume* volume);
VORNIK_API int zeqlibLabelVolumeSetLogicalLayerVisible(LabelVolume* volume, int layer, BOOL visible);
VORNIK_API int zeqlibLabelVolumeFindNumberOfLabel(LabelVolume* volume, int id);
VORNIK_API int zeqlibLabelVolumeLocateLabel(LabelVolume* volume, double lat, double lon);
// layer: logical layer 0 to 31; placement: kept with the label; strings, longs and floats: the
// user values with their counts (arrays may be null when the count is 0). 0 on success; 1 for a
// handle that is not a live volume, 2 for values the file cannot hold, 3 when no label can be added
// (the numbers or the memory ran out).
VORNIK_API int zeqlibLabelVolumeAddLabel(LabelVolume* volume, double lat, double lon, double size, int layer, int icon,
                                         int placement, int fontStyleCode, const char* name, int stringCount,
                                         const char* const* strings, int longCount, const long* longs, int floatCount,
                                         const double* floats);
VORNIK_API int zeqlibLabelVolumeRemoveLabel(LabelVolume* volume, int number);
VORNIK_API int zeqlibLabelVolumeSave(LabelVolume* volume, const char* path);
VORNIK_API int zeqlibLabelVolumeGetLabelsNumber(LabelVolume* volume);
VORNIK_API int zeqlibLabelGetObjectName(LabelVolume* volume, int number, char* buffer, int size);
VORNIK_API double zeqlibLabelGetObjectLat(LabelVolume* volume, int number);
VORNIK_API double zeqlibLabelGetObjectLon(LabelVolume* volume, int number);
VORNIK_API int zeqlibLabelGetObjectFontStyleCode(LabelVolume* volume, int number);
VORNIK_API int zeqlibLabelGetUserStringValue(LabelVolume* volume, int number, int index, char* buffer, int size);
VORNIK_API double zeqlibLabelGetUserFloatValue(LabelVolume* volume, int number, int index);
VORNIK_API long zeqlibLabelGetUserLongValue(LabelVolume* volume, int number, int index);
VORNIK_API int zeqlibLabelGetNumberOfUserStringValues(LabelVolume* volume, int number);
VORNIK_API int zeqlibLabelGetNumberOfUserFloatValues(LabelVolume* volume, int number);
