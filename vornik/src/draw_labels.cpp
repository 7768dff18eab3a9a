// Label drawing: icons straight into the locked pixels, text through the device context.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_set>

#include "canvas.h"
#include "drawing.h"
#include "label_volume.h"
#include "projection.h"
#include "styles.h"
#include "zeq/surface_access.h"

namespace vornik {

namespace {

constexpr int kTextGap = 2; // pixels between the icon (or the point) and the text

// Edges are half-open, so two boxes that only touch share no pixel and do not overlap.
bool Overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A label without an icon gets the zero-size box {px,py,px,py}, which counts as empty here.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Creates each style code's GDI font at most once per drawing call. The destructor first puts the
// DC's original font back, so no cached font is still selected when it is deleted.
class FontCache {
public:
    explicit FontCache(HDC dc) : dc_(dc) {}
    ~FontCache()
    {
        if (previous_)
            SelectObject(dc_, previous_);
        for (auto& [code, font] : fonts_)
            if (font)
                DeleteObject(font);
    }
    // The cache is keyed by code, not by the style's contents. A failed CreateFontIndirectA stores
    // null, and that null is returned for the rest of the call without a retry. A negative
    // lfHeight asks for the character height, and sizes below 1 become 1.
    HFONT Get(int32_t code, const FontStyle& style)
    {
        auto it = fonts_.find(code);
        if (it != fonts_.end())
            return it->second;
        LOGFONTA lf{};
        lf.lfHeight = -std::clamp(style.size, 1, 512);
        lf.lfWeight = (style.flags & VORNIK_FONT_BOLD) ? 700 : 400;
        lf.lfItalic = (style.flags & VORNIK_FONT_ITALIC) ? 1 : 0;
        lf.lfUnderline = (style.flags & VORNIK_FONT_UNDERLINE) ? 1 : 0;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", style.face.c_str());
        HFONT font = CreateFontIndirectA(&lf);
        fonts_[code] = font;
        return font;
    }
    // previous_ keeps only the first object replaced, which is the font the DC had before drawing
    // began.
    void Select(HFONT font)
    {
        // Labels of one style follow each other: the font in the DC is usually the one wanted.
        if (font == selected_)
            return;
        HGDIOBJ old = SelectObject(dc_, font);
        if (!previous_)
            previous_ = old;
        selected_ = font;
    }

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
    HFONT selected_ = nullptr;
    std::map<int32_t, HFONT> fonts_;
};

// One frame's pixels, `bytes` bytes a pixel on the canvas: the part of the frame on the canvas,
// row by row, each colour packed once for a run of it.
template <int bytes> void WriteIconFrame(const LabelCanvas& c, const Icon& icon, int frame, int left, int top)
{
    // x0..x1 and y0..y1 are the frame's columns and rows that land on the canvas. Example: a
    // 16-wide frame at left -5 gives x0 = 5 and x1 = 16; at left 90 on a 100-wide canvas it gives
    // x0 = 0 and x1 = 10.
    const int x0 = std::max(0, -left);
    const int x1 = std::min(icon.frameWidth, c.width - left);
    const int y0 = std::max(0, -top);
    const int y1 = std::min(icon.height, c.height - top);
    if (x0 >= x1)
        return;
    // All frames sit side by side in each source row, so one row spans frameWidth*frames entries
    // and frame n starts at column n*frameWidth.
    const size_t stride = size_t(icon.frameWidth) * size_t(icon.frames);
    const COLORREF* framePixels = icon.pixels->data() + size_t(frame) * size_t(icon.frameWidth);
    // The cache starts at the transparent colour, which is never packed because transparent pixels
    // are skipped, so the first opaque pixel always gets packed.
    COLORREF packedColour = icon.transparent;
    uint32_t packed = 0;
    for (int y = y0; y < y1; ++y) {
        const COLORREF* source = framePixels + size_t(y) * stride;
        // target points at the canvas column `left`; the clipped x is added per pixel, so x never
        // leaves the canvas.
        uint8_t* target = PixelAddress(c, left, top + y);
        for (int x = x0; x < x1; ++x) {
            const COLORREF colour = source[x];
            if (colour == icon.transparent)
                continue;
            if (colour != packedColour) {
                packedColour = colour;
                packed = Pack(c.bitsPerPixel, colour);
            }
            std::memcpy(target + ptrdiff_t(x) * bytes, &packed, bytes);
        }
    }
}

// Depths that BytesPerPixel does not know draw nothing.
void DrawIconFrame(const LabelCanvas& c, const Icon& icon, int frame, int left, int top)
{
    switch (BytesPerPixel(c.bitsPerPixel)) {
    case 2:
        WriteIconFrame<2>(c, icon, frame, left, top);
        break;
    case 3:
        WriteIconFrame<3>(c, icon, frame, left, top);
        break;
    case 4:
        WriteIconFrame<4>(c, icon, frame, left, top);
        break;
    default:
        break;
    }
}

// The boxes of the labels drawn so far, filed by the cells of a coarse grid over the canvas that
// they cover, so that a new box is checked against the boxes near it rather than all of them. A box
// reaching past the canvas is filed in the edge cells, where every box it can overlap is too.
class TakenBoxes {
public:
    TakenBoxes(int width, int height)
        : columns_(std::max(1, (width + kCell - 1) / kCell)), rows_(std::max(1, (height + kCell - 1) / kCell)),
          cells_(size_t(columns_) * size_t(rows_))
    {
    }
    // Every cell the box spans is searched. A stored box filed in several cells may be tested more
    // than once, which costs time but does not change the answer.
    bool Overlaps(const RECT& box) const
    {
        const Span s = SpanOf(box);
        for (int row = s.top; row <= s.bottom; ++row)
            for (int column = s.left; column <= s.right; ++column)
                for (uint32_t index : cells_[size_t(row) * size_t(columns_) + size_t(column)])
                    if (vornik::Overlaps(boxes_[index], box))
                        return true;
        return false;
    }
    void Add(const RECT& box)
    {
        // Cells hold indices into boxes_, so each box is stored once however many cells it spans.
        const uint32_t index = uint32_t(boxes_.size());
        boxes_.push_back(box);
        const Span s = SpanOf(box);
        for (int row = s.top; row <= s.bottom; ++row)
            for (int column = s.left; column <= s.right; ++column)
                cells_[size_t(row) * size_t(columns_) + size_t(column)].push_back(index);
    }

private:
    static constexpr int kCell = 64;
    struct Span {
        int left, top, right, bottom; // cells, inclusive
    };
    // Cells of the points of a box that is not empty (right and bottom exclusive).
    Span SpanOf(const RECT& box) const
    {
        // Clamping to [0, count*kCell-1] files positions past the canvas into the edge cells.
        // Example: a 200-wide canvas has 4 columns; a box from -30 to 300 spans cells cell(-30)=0
        // through cell(299→255)=3.
        auto cell = [](LONG v, int count) { return int(std::clamp<LONG>(v, 0, LONG(count) * kCell - 1) / kCell); };
        return Span{cell(box.left, columns_), cell(box.top, rows_), cell(box.right - 1, columns_),
                    cell(box.bottom - 1, rows_)};
    }
    int columns_, rows_;
    std::vector<RECT> boxes_;
    std::vector<std::vector<uint32_t>> cells_;
};

// Pixels off the canvas stay 0 and RestoreBackground skips the same positions. The vector always
// holds width*height entries in row order, matching AnimatedIcon::background.
std::vector<uint32_t> SaveBackground(const LabelCanvas& c, int left, int top, int width, int height)
{
    std::vector<uint32_t> saved(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = left + x, sy = top + y;
            if (sx >= 0 && sx < c.width && sy >= 0 && sy < c.height)
                saved[size_t(y) * size_t(width) + size_t(x)] = ReadRaw(c, sx, sy);
        }
    return saved;
}

void RestoreBackground(const LabelCanvas& c, const AnimatedIcon& a)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int sx = a.x + x, sy = a.y + y;
            if (sx >= 0 && sx < c.width && sy >= 0 && sy < c.height)
                WriteRaw(c, sx, sy, a.background[size_t(y) * size_t(a.width) + size_t(x)]);
        }
}

// State shared by every volume drawn in one call. Because `taken` spans all of them, labels placed
// earlier block later ones across volumes.
struct Frame {
    const LabelCanvas& canvas;
    const View& view;
    const RowExtents* rows;
    FontStyleVolume* fonts;
    IconVolume* icons;
    AnimationList* animations;
    Surface* surface;
    uint64_t generation;
    TakenBoxes taken;
    FontCache fontCache;
};

void DrawVolume(Frame& f, LabelVolume* volume, const std::unordered_set<int32_t>* highlight, int layerCount,
                const double* modelView, const double* projection)
{
    LabelVolumeData& v = volume->data;
    // lastDraw is replaced on every draw: the matrices, the canvas size and which labels made it
    // onto the canvas.
    DrawRecord& record = v.lastDraw;
    record.valid = true;
    std::copy(modelView, modelView + 16, record.modelView);
    std::copy(projection, projection + 16, record.projection);
    record.width = f.canvas.width;
    record.height = f.canvas.height;
    record.drawn.clear();
    // isDrawn is indexed by position in labels, while drawn holds 1-based label numbers (i + 1).
    record.isDrawn.assign(v.labels.size(), 0);

    for (size_t i = 0; i < v.labels.size(); ++i) {
        const Label& label = v.labels[i];
        // Layers at or above the clamped layerCount are skipped along with the hidden ones.
        if (label.layer >= layerCount || !v.LayerVisible(label.layer))
            continue;
        double p[3];
        LatLonToUnit(label.lat, label.lon, p);
        double fx = 0, fy = 0;
        if (!f.view.Facing(p) || !f.view.Project(p, &fx, &fy))
            continue;
        // floor rather than truncation, so that -0.5 becomes -1 and is rejected instead of landing
        // in column 0.
        const int px = int(std::floor(fx)), py = int(std::floor(fy));
        if (px < 0 || py < 0 || px >= f.canvas.width || py >= f.canvas.height)
            continue;
        // rowExtents, when given, has one span per canvas row and is indexed by the label's pixel
        // row.
        if (f.rows) {
            // The renderer's spans cover left up to, not including, right.
            const RowExtents& row = f.rows[py];
            if (px < row.left || px >= row.right)
                continue;
        }

        // Icon code 0 means no icon, as does an icon volume that lacks the code.
        const Icon* icon = f.icons && label.icon != 0 ? f.icons->list->Find(label.icon) : nullptr;
        RECT iconBox{px, py, px, py};
        if (icon) {
            // The icon is centred on the point. Example: a 16x16 icon at (100,50) gets the box
            // (92,42)-(108,58), and its text then starts at x = 108 + kTextGap = 110, vertically
            // centred on y = 50.
            iconBox.left = px - icon->frameWidth / 2;
            iconBox.top = py - icon->height / 2;
            iconBox.right = iconBox.left + icon->frameWidth;
            iconBox.bottom = iconBox.top + icon->height;
        }

        const FontStyle* style = nullptr;
        int32_t code = label.fontStyleCode;
        if (f.fonts && code != 0) {
            // Codes come from files and may lie near the top of the range: the twin wraps round.
            const int32_t twin = int32_t(uint32_t(code) + 0x10000u);
            // Only the gazetteer is given a highlight set. A highlighted label uses its twin style
            // code when the font volume has it and keeps its own code otherwise; example: code 5
            // has twin 65541.
            if (highlight && highlight->count(label.id) && f.fonts->styles.count(twin))
                code = twin;
            auto it = f.fonts->styles.find(code);
            if (it != f.fonts->styles.end())
                style = &it->second;
        }
        RECT textBox{0, 0, 0, 0};
        HFONT font = nullptr;
        // Text needs a style, a non-empty name and a DC. Without them the text box stays empty and
        // only the icon can be placed.
        if (style && !label.name.empty() && f.canvas.dc) {
            font = f.fontCache.Get(code, *style);
            if (font) {
                f.fontCache.Select(font);
                SIZE extent{};
                if (GetTextExtentPoint32A(f.canvas.dc, label.name.c_str(), int(label.name.size()), &extent)) {
                    textBox.left = (icon ? iconBox.right : px) + kTextGap;
                    textBox.top = py - extent.cy / 2;
                    textBox.right = textBox.left + extent.cx;
                    textBox.bottom = textBox.top + extent.cy;
                } else {
                    // When measuring fails, the font is dropped so no text is drawn, and the empty
                    // text box reserves no space.
                    font = nullptr;
                }
            }
        }
        // A label with neither an icon nor measurable text is skipped without being recorded.
        if (Empty(iconBox) && Empty(textBox))
            continue;
        // This is all or nothing: if either box hits an earlier label, neither is drawn nor
        // reserved. Placement is first come, so the gazetteer and lower label positions win.
        if ((!Empty(iconBox) && f.taken.Overlaps(iconBox)) || (!Empty(textBox) && f.taken.Overlaps(textBox)))
            continue;
        if (!Empty(iconBox))
            f.taken.Add(iconBox);
        if (!Empty(textBox))
            f.taken.Add(textBox);

        if (icon) {
            // Multi-frame icons go on the list with the pixels beneath them, saved before frame 0
            // covers them, so that RedrawAnimations can restore those pixels. This only happens
            // when the DC's surface is known.
            if (icon->frames > 1 && f.animations && f.surface) {
                AnimatedIcon a;
                a.surface = f.surface;
                a.generation = f.generation;
                a.icon = label.icon;
                a.x = iconBox.left;
                a.y = iconBox.top;
                a.width = icon->frameWidth;
                a.height = icon->height;
                a.background = SaveBackground(f.canvas, a.x, a.y, a.width, a.height);
                f.animations->icons.push_back(std::move(a));
            }
            DrawIconFrame(f.canvas, *icon, 0, iconBox.left, iconBox.top);
        }
        if (font) {
            f.fontCache.Select(font);
            SetTextColor(f.canvas.dc, style->colour);
            // TRANSPARENT leaves the pixels around the glyphs as they are, including any icon
            // drawn just before.
            SetBkMode(f.canvas.dc, TRANSPARENT);
            TextOutA(f.canvas.dc, textBox.left, textBox.top, label.name.c_str(), int(label.name.size()));
        }
        record.drawn.push_back(DrawnLabel{int(i + 1), iconBox, textBox});
        record.isDrawn[i] = 1;
    }
}

} // namespace

int DrawLabels(const LabelCanvas* canvas, const double* modelView, const double* projection, LabelVolume* gazetteer,
               LabelVolume* const* userVolumes, int userVolumeCount, FontStyleVolume* fonts, IconVolume* icons,
               const int* highlightIds, int highlightCount, int layerCount, const RowExtents* rowExtents,
               AnimationList* animations)
{
    // Returns 0 without drawing anything for missing matrices, an unusable canvas or a view that
    // cannot project.
    if (!canvas || !modelView || !projection || !UsableCanvas(*canvas))
        return 0;
    const View view(modelView, projection, canvas->width, canvas->height);
    if (!view.Valid())
        return 0;
    // Pending GDI work on the DC is flushed before the icons are written straight into memory. The
    // flush at the end pushes the text out before the caller uses the pixels.
    if (canvas->dc)
        GdiFlush();
    Surface* surface = zeq::SurfaceOfDC(canvas->dc);
    // The content generation is stamped on each animated icon, so that later redraws can tell the
    // surface was cleared in between.
    const uint64_t generation = zeq::SurfaceContentGeneration(surface);
    if (animations && surface) {
        // This drawing replaces whatever the list held for the surface.
        auto& list = animations->icons;
        list.erase(
            std::remove_if(list.begin(), list.end(), [&](const AnimatedIcon& a) { return a.surface == surface; }),
            list.end());
    }
    // A duplicate id in highlightIds collapses into one entry of the set.
    std::unordered_set<int32_t> highlight;
    for (int i = 0; highlightIds && i < highlightCount; ++i)
        highlight.insert(highlightIds[i]);

    Frame f{*canvas, view,       rowExtents, fonts, icons, animations, surface, generation, TakenBoxes(canvas->width, canvas->height),
            FontCache(canvas->dc)};
    // The layer count is clamped to [0, kLogicalLayers], so a negative count draws no labels at
    // all.
    const int layers = std::clamp(layerCount, 0, kLogicalLayers);
    if (gazetteer)
        DrawVolume(f, gazetteer, &highlight, layers, modelView, projection);
    for (int i = 0; userVolumes && i < userVolumeCount; ++i)
        if (userVolumes[i])
            DrawVolume(f, userVolumes[i], nullptr, layers, modelView, projection);
    if (canvas->dc)
        GdiFlush();
    return 1;
}

// Advances the animated icons on the DC's surface by one frame each: the saved background is
// restored, the frame index moves on and the new frame is drawn. Returns how many icons were
// redrawn.
int RedrawAnimations(AnimationList* list, HDC dc, IconVolume* icons)
{
    Surface* surface = zeq::SurfaceOfDC(dc);
    // Icons whose surface was cleared or destroyed since they were drawn are gone from it.
    auto& all = list->icons;
    // Stale entries are pruned for every surface, even when the DC's own surface cannot be found.
    all.erase(
        std::remove_if(all.begin(), all.end(),
                       [](const AnimatedIcon& a) { return zeq::SurfaceContentGeneration(a.surface) != a.generation; }),
        all.end());
    if (!surface || !icons)
        return 0;
    SurfaceLockInfo info{};
    // The pixels are reachable only while the surface is locked; every path after a successful
    // lock unlocks it.
    if (zeqlibLockSurface(surface, &info) != 1)
        return 0;
    const LabelCanvas c{info.width, info.height, info.pitch, info.topRow, info.bitsPerPixel, dc};
    if (!UsableCanvas(c)) {
        zeqlibUnlockSurface(surface);
        return 0;
    }
    GdiFlush();
    int drawn = 0;
    for (AnimatedIcon& a : all) {
        if (a.surface != surface)
            continue;
        const Icon* icon = icons->list->Find(a.icon);
        // An entry whose icon is missing or has changed size is left alone, because its saved
        // background would no longer match the area it covers.
        if (!icon || icon->frameWidth != a.width || icon->height != a.height)
            continue;
        RestoreBackground(c, a);
        // Example: with 4 frames the index cycles 0, 1, 2, 3, 0.
        a.frame = (a.frame + 1) % icon->frames;
        DrawIconFrame(c, *icon, a.frame, a.x, a.y);
        ++drawn;
    }
    zeqlibUnlockSurface(surface);
    return drawn;
}

} // namespace vornik
