// The library's exported functions: handle checks and argument rules around the pieces.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "drawing.h"
#include "label_volume.h"
#include "platform/files.h"
#include "platform/guarded.h"
#include "styles.h"
#include "volume_handles.h"
#include "vornik/vornik.h"
#include "zeq/surface_access.h"

namespace vornik {
int DrawLabels(const LabelCanvas* canvas, const double* modelView, const double* projection, LabelVolume* gazetteer,
               LabelVolume* const* userVolumes, int userVolumeCount, FontStyleVolume* fonts, IconVolume* icons,
               const int* highlightIds, int highlightCount, int layerCount, const RowExtents* rowExtents,
               AnimationList* animations);
int RedrawAnimations(AnimationList* list, HDC dc, IconVolume* icons);
int DrawGrid(HDC dc, const double* modelView, const double* projection, const double* viewport, int parallels,
             int meridiansPerQuadrant, int tropics, COLORREF base, COLORREF special, COLORREF special2, double radius);
int DrawArc(const LabelCanvas* canvas, int penWidth, double lon1, double lat1, double lon2, double lat2,
            const ViewTransform* view, int perspective, double nearValue);
} // namespace vornik

using namespace vornik;
using platform::Guarded;

namespace {

// Label volume files are read up to 1 << 30 bytes; the text style files in ReadText get a 4 << 20
// byte cap.
constexpr size_t kMaxVolumeFile = size_t(1) << 30;

// Callers hold handles, never the objects' addresses.
template <typename T> constexpr handles::Kind kKindOf = KindOf(static_cast<const T*>(nullptr));

// Every export passes caller handles through Checked and treats a null result as no object,
// returning its failure value.
template <typename T> T* Checked(T* handle) { return ObjectOf(handle); }

// The object is handed over only once the table holds it: when that fails, it is freed.
template <typename T> T* Register(std::unique_ptr<T> object)
{
    // The caller receives the handle, not object.get(). If the table refuses the object, the throw
    // lets the unique_ptr free it as the stack unwinds.
    T* handle = handles::AddAs<T*>(kKindOf<T>, object.get());
    if (!handle)
        throw std::bad_alloc();
    object.release();
    return handle;
}

// The table gives back the object it held for the handle; when it gives back null, delete does
// nothing.
template <typename T> void Free(T* handle) { delete handles::RemoveAs<T>(handle, kKindOf<T>); }

// The range of number is left to LabelVolumeData::At; a null result covers both a bad handle and a
// bad number.
const Label* LabelOf(LabelVolume* volume, int number)
{
    LabelVolume* v = Checked(volume);
    return v ? v->data.At(number) : nullptr;
}

// Copies text cut to the buffer, always NUL-terminated; 1 + the characters copied.
int CopyOut(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const size_t n = std::min(text.size(), size_t(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n) + 1;
}

// A null path or a failed read gives nullopt, and each parser then sees no text and yields
// nothing.
std::optional<std::string> ReadText(const char* path)
{
    if (!path)
        return std::nullopt;
    auto bytes = files::ReadAll(path, size_t(4) << 20);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace

VORNIK_API int zeqlibSetClearColor(Surface* surface, COLORREF colour)
{
    return Guarded(0, [&]() -> int { return zeq::SetSurfaceClearColor(surface, colour) ? 1 : 0; });
}

VORNIK_API int zeqlibDrawGrid(HDC dc, const double* modelView, const double* projection, const double* viewport,
                              int parallels, int meridiansPerQuadrant, int tropics, COLORREF base, COLORREF special,
                              COLORREF special2, double radius)
{
    return Guarded(0, [&]() -> int {
        return DrawGrid(dc, modelView, projection, viewport, parallels, meridiansPerQuadrant, tropics, base, special,
                        special2, radius);
    });
}

VORNIK_API int zeqlibDrawArc(const LabelCanvas* canvas, int penWidth, double lon1, double lat1, double lon2,
                             double lat2, const ViewTransform* view, int perspective, double nearValue)
{
    return Guarded(
        0, [&]() -> int { return DrawArc(canvas, penWidth, lon1, lat1, lon2, lat2, view, perspective, nearValue); });
}

// The viewport, fillings and line styles are accepted but not used for drawing labels.
VORNIK_API int zeqlibDrawLabels(const LabelCanvas* canvas, const double* modelView, const double* projection,
                                const double* /*viewport: the canvas gives the pixel grid*/, LabelVolume* gazetteer,
                                LabelVolume* const* userVolumes, int userVolumeCount, FontStyleVolume* fonts,
                                IconVolume* icons, FillingVolume*, LineStyleVolume*, const int* highlightIds,
                                int highlightCount, int layerCount, const RowExtents* rowExtents, double radius,
                                AnimationList* animations)
{
    return Guarded(0, [&]() -> int {
        // radius is only checked to be finite, as the comment below explains.
        if (!modelView || !std::isfinite(radius))
            return 0;
        // The model-view already holds the radius (the caller scales it); radius is kept for callers
        // that hand an unscaled one, which we do not need to tell apart.
        LabelVolume* users[2] = {nullptr, nullptr};
        // At most two user volumes are drawn and any further ones are ignored. Each handle is
        // checked, so a dead one becomes null and DrawLabels skips it.
        const int userCount = std::clamp(userVolumeCount, 0, 2);
        for (int i = 0; userVolumes && i < userCount; ++i)
            users[i] = Checked(userVolumes[i]);
        // A negative highlightCount is treated as 0.
        return DrawLabels(canvas, modelView, projection, Checked(gazetteer), users, userCount, Checked(fonts),
                          Checked(icons), highlightIds, std::max(highlightCount, 0), layerCount, rowExtents,
                          Checked(animations));
    });
}

VORNIK_API AnimationList* zeqlibAnimationListCreate()
{
    return Guarded(static_cast<AnimationList*>(nullptr),
                   [&]() -> AnimationList* { return Register(std::make_unique<AnimationList>()); });
}

VORNIK_API void zeqlibAnimationListDestroy(AnimationList* list) { Free(list); }

VORNIK_API int zeqlibAnimationListRedraw(AnimationList* list, HDC dc, IconVolume* icons)
{
    return Guarded(0, [&]() -> int {
        AnimationList* l = Checked(list);
        return l ? RedrawAnimations(l, dc, Checked(icons)) : 0;
    });
}

VORNIK_API int zeqlibAnimationListUpdatePointerPosition(AnimationList* list, const POINT* point)
{
    return Guarded(0, [&]() -> int {
        AnimationList* l = Checked(list);
        if (!l || !point)
            return 0;
        // The pointer position is only stored; RedrawAnimations does not read it.
        l->pointer = *point;
        return 1;
    });
}

// ---- style volumes ----

VORNIK_API FontStyleVolume* zeqlibFontStyleVolumeCreateFromTextFile(const char* path)
{
    return Guarded(static_cast<FontStyleVolume*>(nullptr), [&]() -> FontStyleVolume* {
        auto text = ReadText(path);
        auto styles = text ? ParseFontStyles(*text) : std::nullopt;
        if (!styles)
            return nullptr;
        auto v = std::make_unique<FontStyleVolume>();
        v->styles = std::move(*styles);
        return Register(std::move(v));
    });
}

VORNIK_API int zeqlibFontStyleVolumeAddFontStyle(FontStyleVolume* volume, const char* face, int size, int styleFlags,
                                                 COLORREF colour, int extra, int code)
{
    return Guarded(0, [&]() -> int {
        // Adding under an existing code replaces that style.
        FontStyleVolume* v = Checked(volume);
        if (!v || !face)
            return 0;
        FontStyle style;
        // The face is cut to 31 characters so it fits FontStyleParams::face with its terminator.
        // The colour keeps only its red, green and blue bytes.
        style.face = std::string(face, strnlen(face, 31));
        style.size = size;
        style.flags = styleFlags;
        style.colour = colour & 0xFFFFFF;
        style.extra = extra;
        v->styles[code] = std::move(style);
        return 1;
    });
}

VORNIK_API int zeqlibFontStyleVolumeGetFontStyleParameters(FontStyleVolume* volume, int code, FontStyleParams* params)
{
    return Guarded(0, [&]() -> int {
        FontStyleVolume* v = Checked(volume);
        if (!v || !params)
            return 0;
        auto it = v->styles.find(code);
        if (it == v->styles.end())
            return 0;
        // out starts zeroed, so face ends in NUL whatever length is copied into it.
        FontStyleParams out{};
        std::memcpy(out.face, it->second.face.data(), std::min<size_t>(it->second.face.size(), 31));
        out.size = it->second.size;
        out.styleFlags = it->second.flags;
        out.colour = it->second.colour;
        out.extra = it->second.extra;
        *params = out;
        return 1;
    });
}

VORNIK_API int zeqlibFontStyleVolumeRemoveFontStyle(FontStyleVolume* volume, int code)
{
    return Guarded(0, [&]() -> int {
        FontStyleVolume* v = Checked(volume);
        // erase returns the number of styles removed, so an unknown code gives 0.
        return v && v->styles.erase(code) ? 1 : 0;
    });
}

VORNIK_API void zeqlibFontStyleVolumeDestroy(FontStyleVolume* volume) { Free(volume); }

VORNIK_API IconVolume* zeqlibIconVolumeCreateFromTextFile(const char* path)
{
    return Guarded(static_cast<IconVolume*>(nullptr), [&]() -> IconVolume* {
        // IconList::Open reads from the path itself, without the ReadText size cap.
        if (!path)
            return nullptr;
        auto list = IconList::Open(path);
        if (!list)
            return nullptr;
        auto v = std::make_unique<IconVolume>();
        v->list = std::move(list);
        return Register(std::move(v));
    });
}

VORNIK_API void zeqlibIconVolumeDestroy(IconVolume* volume) { Free(volume); }

VORNIK_API LineStyleVolume* zeqlibLineStyleVolumeCreateFromTextFile(const char* path)
{
    return Guarded(static_cast<LineStyleVolume*>(nullptr), [&]() -> LineStyleVolume* {
        auto text = ReadText(path);
        auto styles = text ? ParseLineStyles(*text) : std::nullopt;
        if (!styles)
            return nullptr;
        auto v = std::make_unique<LineStyleVolume>();
        v->styles = std::move(*styles);
        return Register(std::move(v));
    });
}

VORNIK_API void zeqlibLineStyleVolumeDestroy(LineStyleVolume* volume) { Free(volume); }

VORNIK_API FillingVolume* zeqlibFillingVolumeCreateFromTextFile(const char* path)
{
    return Guarded(static_cast<FillingVolume*>(nullptr), [&]() -> FillingVolume* {
        auto text = ReadText(path);
        auto styles = text ? ParseFillingStyles(*text) : std::nullopt;
        if (!styles)
            return nullptr;
        auto v = std::make_unique<FillingVolume>();
        v->styles = std::move(*styles);
        return Register(std::move(v));
    });
}

VORNIK_API void zeqlibFillingVolumeDestroy(FillingVolume* volume) { Free(volume); }

// ---- label volumes ----

VORNIK_API LabelVolume* zeqlibLabelVolumeCreate(const char* path)
{
    return Guarded(static_cast<LabelVolume*>(nullptr), [&]() -> LabelVolume* {
        // A null path yields an empty volume. A read or parse failure frees the new object through
        // the unique_ptr and returns null.
        auto v = std::make_unique<LabelVolume>();
        if (path) {
            auto bytes = files::ReadAll(path, kMaxVolumeFile);
            if (!bytes)
                return nullptr;
            auto data = ReadLabelVolume(*bytes);
            if (!data)
                return nullptr;
            v->data = std::move(*data);
        }
        return Register(std::move(v));
    });
}

VORNIK_API void zeqlibLabelVolumeDestroy(LabelVolume* volume) { Free(volume); }

VORNIK_API int zeqlibLabelVolumeSetLogicalLayerVisible(LabelVolume* volume, int layer, BOOL visible)
{
    return Guarded(0, [&]() -> int {
        LabelVolume* v = Checked(volume);
        if (!v || layer < 0 || layer >= kLogicalLayers)
            return 0;
        // visibleLayers holds one bit per logical layer; the check above keeps the shift inside
        // [0, kLogicalLayers).
        if (visible)
            v->data.visibleLayers |= 1u << layer;
        else
            v->data.visibleLayers &= ~(1u << layer);
        return 1;
    });
}

VORNIK_API int zeqlibLabelVolumeFindNumberOfLabel(LabelVolume* volume, int id)
{
    return Guarded(0, [&]() -> int {
        LabelVolume* v = Checked(volume);
        return v ? v->data.FindById(id) : 0;
    });
}

VORNIK_API int zeqlibLabelVolumeLocateLabel(LabelVolume* volume, double lat, double lon)
{
    return Guarded(0, [&]() -> int {
        LabelVolume* v = Checked(volume);
        if (!v || !std::isfinite(lat) || !std::isfinite(lon))
            return 0;
        return v->data.Locate(lat, lon);
    });
}

VORNIK_API int zeqlibLabelVolumeAddLabel(LabelVolume* volume, double lat, double lon, double size, int layer, int icon,
                                         int placement, int fontStyleCode, const char* name, int stringCount,
                                         const char* const* strings, int longCount, const long* longs, int floatCount,
                                         const double* floats)
{
    // 3 is the fallback handed to Guarded, the same code the declaration gives for memory running
    // out.
    return Guarded(3, [&]() -> int {
        LabelVolume* v = Checked(volume);
        if (!v)
            return 1;
        // What the volume file cannot hold is refused here, so that every added label saves.
        if (!std::isfinite(lat) || !std::isfinite(lon) || layer < 0 || layer >= kLogicalLayers || placement < 0 ||
            placement > 255 || stringCount < 0 || stringCount > 255 || longCount < 0 || longCount > 255 ||
            floatCount < 0 || floatCount > 255 || (stringCount && !strings) || (longCount && !longs) ||
            (floatCount && !floats))
            return 2;
        Label l;
        l.lat = lat;
        l.lon = lon;
        l.size = size;
        l.layer = uint8_t(layer);
        l.placement = uint8_t(placement);
        l.icon = icon;
        l.fontStyleCode = fontStyleCode;
        l.name = name ? name : "";
        // Names and user strings longer than 0xFFFF bytes are refused with 2, the same code as the
        // other values the file cannot hold.
        if (l.name.size() > 0xFFFF)
            return 2;
        for (int i = 0; i < stringCount; ++i) {
            l.strings.emplace_back(strings[i] ? strings[i] : "");
            if (l.strings.back().size() > 0xFFFF)
                return 2;
        }
        // With a count of 0, the null arrays allowed by the check above give empty ranges.
        l.longs.assign(longs, longs + longCount);
        l.floats.assign(floats, floats + floatCount);
        // An id counter already at INT32_MAX leaves no id for a new label, so the volume is left
        // unchanged.
        if (v->data.nextId == INT32_MAX)
            return 3;
        v->data.Add(std::move(l));
        return 0;
    });
}

VORNIK_API int zeqlibLabelVolumeRemoveLabel(LabelVolume* volume, int number)
{
    return Guarded(0, [&]() -> int {
        LabelVolume* v = Checked(volume);
        return v && v->data.Remove(number) ? 1 : 0;
    });
}

VORNIK_API int zeqlibLabelVolumeSave(LabelVolume* volume, const char* path)
{
    return Guarded(0, [&]() -> int {
        LabelVolume* v = Checked(volume);
        if (!v || !path)
            return 0;
        // The whole volume is serialised in memory before anything is written to the path.
        const std::vector<uint8_t> bytes = WriteLabelVolume(v->data);
        return files::WriteAll(path, bytes.data(), bytes.size()) ? 1 : 0;
    });
}

VORNIK_API int zeqlibLabelVolumeGetLabelsNumber(LabelVolume* volume)
{
    return Guarded(0, [&]() -> int {
        LabelVolume* v = Checked(volume);
        return v ? v->data.Count() : 0;
    });
}

VORNIK_API int zeqlibLabelGetObjectName(LabelVolume* volume, int number, char* buffer, int size)
{
    return Guarded(0, [&]() -> int {
        const Label* l = LabelOf(volume, number);
        if (!l) {
            // On a miss the buffer, when usable, is set to an empty string so callers never read
            // stale text.
            if (buffer && size > 0)
                buffer[0] = '\0';
            return 0;
        }
        return CopyOut(l->name, buffer, size);
    });
}

VORNIK_API double zeqlibLabelGetObjectLat(LabelVolume* volume, int number)
{
    return Guarded(0.0, [&]() -> double {
        const Label* l = LabelOf(volume, number);
        return l ? l->lat : 0.0;
    });
}

VORNIK_API double zeqlibLabelGetObjectLon(LabelVolume* volume, int number)
{
    return Guarded(0.0, [&]() -> double {
        const Label* l = LabelOf(volume, number);
        return l ? l->lon : 0.0;
    });
}

VORNIK_API int zeqlibLabelGetObjectFontStyleCode(LabelVolume* volume, int number)
{
    return Guarded(0, [&]() -> int {
        const Label* l = LabelOf(volume, number);
        return l ? l->fontStyleCode : 0;
    });
}

VORNIK_API int zeqlibLabelGetUserStringValue(LabelVolume* volume, int number, int index, char* buffer, int size)
{
    return Guarded(0, [&]() -> int {
        const Label* l = LabelOf(volume, number);
        // An index outside the label's strings is handled like a missing label: an empty buffer
        // and 0.
        if (!l || index < 0 || size_t(index) >= l->strings.size()) {
            if (buffer && size > 0)
                buffer[0] = '\0';
            return 0;
        }
        return CopyOut(l->strings[size_t(index)], buffer, size);
    });
}

VORNIK_API double zeqlibLabelGetUserFloatValue(LabelVolume* volume, int number, int index)
{
    return Guarded(0.0, [&]() -> double {
        const Label* l = LabelOf(volume, number);
        // Out-of-range indices and missing labels both give 0.0, which the caller cannot tell
        // apart from a stored zero.
        return l && index >= 0 && size_t(index) < l->floats.size() ? l->floats[size_t(index)] : 0.0;
    });
}

VORNIK_API long zeqlibLabelGetUserLongValue(LabelVolume* volume, int number, int index)
{
    return Guarded(0L, [&]() -> long {
        const Label* l = LabelOf(volume, number);
        return l && index >= 0 && size_t(index) < l->longs.size() ? long(l->longs[size_t(index)]) : 0;
    });
}

VORNIK_API int zeqlibLabelGetNumberOfUserStringValues(LabelVolume* volume, int number)
{
    return Guarded(0, [&]() -> int {
        const Label* l = LabelOf(volume, number);
        return l ? int(l->strings.size()) : 0;
    });
}

VORNIK_API int zeqlibLabelGetNumberOfUserFloatValues(LabelVolume* volume, int number)
{
    return Guarded(0, [&]() -> int {
        const Label* l = LabelOf(volume, number);
        return l ? int(l->floats.size()) : 0;
    });
}
