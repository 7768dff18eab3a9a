// Fonts and text output. Text is Windows-1252; glyphs are drawn in the text colour straight into
// the pixels (the mix mode does not apply to text), the background as the DC's modes say.
#include "device_context.h"
#include "font.h"

#include "platform/ansi.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {
Font* SystemFont()
{
    // Built on first call and reused. The stock flag marks it as a stock object.
    static Font* font = [] {
        LOGFONTA lf;
        lf.lfHeight = BuiltinFace()->Metrics().tmHeight;
        lf.lfWeight = FW_NORMAL;
        std::strncpy(lf.lfFaceName, kBuiltinFontFace, LF_FACESIZE - 1);
        Font* f = MakeObject<Font>(lf, BuiltinFace());
        f->stock = true;
        return f;
    }();
    return font;
}

// Made on first request only, so that DCs never wait for the machine's font list.
Font* GuiFont()
{
    static Font* font = [] {
        LOGFONTA lf;
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
        // If FreeType cannot open the face, the built-in face is used instead.
        std::shared_ptr<FontFace> face = OpenFreeTypeFace(lf);
        Font* f = MakeObject<Font>(lf, face ? face : BuiltinFace());
        f->stock = true;
        return f;
    }();
    return font;
}
} // namespace

// Every index other than DEFAULT_GUI_FONT gets the system font.
Font* StockFont(int index) { return index == DEFAULT_GUI_FONT ? GuiFont() : SystemFont(); }

std::string FontFileFor(HFONT font)
{
    Font* f = Lookup<Font>(font);
    // An unknown handle gives an empty string.
    return f ? f->face->File() : std::string();
}

namespace {

struct Layout {
    int x = 0;   // left of the first character cell
    int top = 0; // top of the cells
    int width = 0;
    // One advance per character, from dx or the glyph, in pixels.
    std::vector<int> advances;
};

Layout Measure(DeviceContext& dc, int x, int y, const BYTE* text, int length, const INT* dx)
{
    FontFace& face = *dc.font->face;
    const TEXTMETRICA& m = face.Metrics();
    Layout layout;
    for (int i = 0; i < length; ++i) {
        int advance = dx ? dx[i] : face.GetGlyph(text[i]).advance;
        layout.advances.push_back(advance);
        layout.width += advance;
    }
    UINT align = dc.textAlign;
    // With TA_UPDATECP the DC's current position replaces x and y.
    if (align & TA_UPDATECP) {
        x = dc.position.x;
        y = dc.position.y;
    }
    // TA_CENTER's bits include TA_RIGHT's, so the full value is tested first. Width 40 at x=100
    // centred gives layout.x 80.
    if ((align & TA_CENTER) == TA_CENTER)
        x -= layout.width / 2;
    else if (align & TA_RIGHT)
        x -= layout.width;
    // TA_BASELINE likewise contains TA_BOTTOM's bit. Baseline moves up by the ascent, bottom by
    // the full height.
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= m.tmAscent;
    else if (align & TA_BOTTOM)
        y -= m.tmHeight;
    layout.x = x;
    layout.top = y;
    return layout;
}

// Fills a DC rectangle with one colour inside the canvas clip and, when given, inside `limit`.
void FillSolid(const Canvas& canvas, RECT r, uint32_t value, const RECT* limit)
{
    // r is in DC coordinates. It is cut to limit first, then shifted by the canvas origin into
    // bitmap coordinates before each clip rectangle is applied.
    if (limit && !IntersectRect(&r, &r, limit))
        return;
    OffsetRect(&r, canvas.origin.x, canvas.origin.y);
    for (const RECT& clip : canvas.clip) {
        RECT area;
        if (!IntersectRect(&area, &clip, &r))
            continue;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                canvas.bitmap->Put(x, y, value);
    }
}

// True when one of `rects` holds all of `r`.
bool InsideOneRect(const std::vector<RECT>& rects, const RECT& r)
{
    // Used to tell whether a glyph can be drawn without per-pixel clip tests.
    for (const RECT& c : rects)
        if (r.left >= c.left && r.right <= c.right && r.top >= c.top && r.bottom <= c.bottom)
            return true;
    return false;
}

// Sets the pixels a glyph covers to `ink`, the glyph wholly inside the bitmap. A row's address is
// worked out once and 16- and 32-bit pixels are stored directly: through the bitmap's own writer
// each pixel would read the bitmap's layout again (a store of bytes may change anything).
template <typename Pixel> void InkRows(const Bitmap& bitmap, const Glyph& g, int left, int top, uint32_t ink)
{
    // Narrowed to the pixel width. memcpy stores it whatever the row's alignment.
    const auto value = Pixel(ink);
    for (int gy = 0; gy < g.height; ++gy) {
        const BYTE* coverage = g.coverage.data() + size_t(gy) * size_t(g.width);
        BYTE* row = bitmap.Row(top + gy) + ptrdiff_t(left) * ptrdiff_t(sizeof(Pixel));
        for (int gx = 0; gx < g.width; ++gx)
            if (coverage[gx])
                std::memcpy(row + size_t(gx) * sizeof(Pixel), &value, sizeof value);
    }
}

void InkWholeGlyph(const Bitmap& bitmap, const Glyph& g, int left, int top, uint32_t ink)
{
    switch (bitmap.Bpp()) {
    case 16:
        InkRows<uint16_t>(bitmap, g, left, top, ink);
        return;
    case 32:
        InkRows<uint32_t>(bitmap, g, left, top, ink);
        return;
    // Other depths go through Put, one pixel at a time.
    default:
        for (int gy = 0; gy < g.height; ++gy) {
            const BYTE* coverage = g.coverage.data() + size_t(gy) * size_t(g.width);
            for (int gx = 0; gx < g.width; ++gx)
                if (coverage[gx])
                    bitmap.Put(left + gx, top + gy, ink);
        }
    }
}

constexpr int kLimit = 1 << 27;
bool Sane(int v) { return v > -kLimit && v < kLimit; }

BOOL Output(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, int length, const INT* dx)
{
    DeviceContext* dc = Lookup<DeviceContext>(handle);
    // Coordinates are bounded like region coordinates so that adding the origin and the glyph
    // offsets stays within int.
    if (!dc || length < 0 || (length > 0 && !text) || !Sane(x) || !Sane(y))
        return FALSE;
    if (rect && (!Sane(rect->left) || !Sane(rect->top) || !Sane(rect->right) || !Sane(rect->bottom)))
        return FALSE;
    const auto* bytes = reinterpret_cast<const BYTE*>(text);
    Layout layout = Measure(*dc, x, y, bytes, length, dx);
    // The pen advances before the canvas check, so the current position moves even when nothing
    // can be drawn. Only x changes.
    if (dc->textAlign & TA_UPDATECP)
        dc->position.x += layout.width;
    Canvas canvas;
    // A DC without a canvas still reports success.
    if (!dc->GetCanvas(&canvas))
        return TRUE;
    const PixelFormat& format = canvas.bitmap->Format();
    // ETO_CLIPPED clips only when a rectangle is given.
    const RECT* clipTo = (options & ETO_CLIPPED) && rect ? rect : nullptr;
    FontFace& face = *dc->font->face;
    const TEXTMETRICA& m = face.Metrics();
    RECT cells{layout.x, layout.top, layout.x + layout.width, layout.top + m.tmHeight};
    RECT changed = cells;

    if ((options & ETO_OPAQUE) && rect) {
        // The ETO_OPAQUE fill covers all of rect and is not limited by clipTo.
        FillSolid(canvas, *rect, format.FromColour(dc->bkColour), nullptr);
        UnionRect(&changed, &changed, rect);
    }
    if (dc->bkMode == OPAQUE && length > 0)
        FillSolid(canvas, cells, format.FromColour(dc->bkColour), clipTo);

    const uint32_t ink = format.FromColour(dc->textColour);
    int pen = layout.x;
    const int baseline = layout.top + m.tmAscent;
    for (int i = 0; i < length; ++i) {
        const Glyph& g = face.GetGlyph(bytes[i]);
        const int left = pen + g.left + canvas.origin.x;
        const int top = baseline - g.top + canvas.origin.y;
        // The fast path needs no clip rectangle and the whole glyph box inside a single canvas
        // clip rectangle. Otherwise every covered pixel is tested against clipTo and the canvas.
        if (!clipTo && InsideOneRect(canvas.clip, RECT{left, top, left + g.width, top + g.height})) {
            // The whole glyph shows: no pixel needs its own clip test.
            InkWholeGlyph(*canvas.bitmap, g, left, top, ink);
            pen += layout.advances[size_t(i)];
            continue;
        }
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                if (!g.coverage[size_t(gy * g.width + gx)])
                    continue;
                int px = pen + g.left + gx, py = baseline - g.top + gy;
                if (clipTo && (px < clipTo->left || px >= clipTo->right || py < clipTo->top || py >= clipTo->bottom))
                    continue;
                int bx = px + canvas.origin.x, by = py + canvas.origin.y;
                if (canvas.Visible(bx, by))
                    canvas.bitmap->Put(bx, by, ink);
            }
        pen += layout.advances[size_t(i)];
    }
    const LOGFONTA& lf = dc->font->logfont;
    if (length > 0 && (lf.lfUnderline || lf.lfStrikeOut)) {
        // A twentieth of the height, at least 1: 16 pixels gives 1, 40 gives 2.
        int thickness = std::max<LONG>(1, m.tmHeight / 20);
        if (lf.lfUnderline) {
            // Half the descent below the baseline, centred on the line's thickness. A descent of 4
            // with thickness 1 puts it at baseline + 2.
            int top = baseline + std::max<LONG>(1, m.tmDescent / 2) - thickness / 2;
            FillSolid(canvas, RECT{layout.x, top, layout.x + layout.width, top + thickness}, ink, clipTo);
        }
        if (lf.lfStrikeOut) {
            // A third of the ascent above the baseline.
            int top = baseline - m.tmAscent / 3;
            FillSolid(canvas, RECT{layout.x, top, layout.x + layout.width, top + thickness}, ink, clipTo);
        }
    }
    // The reported area shrinks to the clip rectangle, including any opaque fill.
    if (clipTo)
        IntersectRect(&changed, &changed, clipTo);
    canvas.Changed(changed);
    return TRUE;
}

} // namespace
} // namespace gdi

using gdi::DeviceContext;
using gdi::Lookup;

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font || faults::Fail("CreateFontIndirect"))
        return nullptr;
    LOGFONTA lf = *font;
    // The face name is forced to end within its array, whatever the caller passed.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    // Heights come from files and properties; a bounded range keeps every later negation and
    // scaling of them defined (glyphs are capped far below this anyway).
    lf.lfHeight = std::clamp<LONG>(lf.lfHeight, -gdi::kMaxFontHeight, gdi::kMaxFontHeight);
    lf.lfWidth = std::clamp<LONG>(lf.lfWidth, -gdi::kMaxFontHeight, gdi::kMaxFontHeight);
    std::shared_ptr<gdi::FontFace> face;
    // The built-in face is matched by name without regard to case. Any other name goes to
    // FreeType, and failure falls back to the built-in face.
    if (ansi::EqualNoCase(lf.lfFaceName, gdi::kBuiltinFontFace))
        face = gdi::BuiltinFace();
    else
        face = gdi::OpenFreeTypeFace(lf);
    // Without any usable installed face text still draws, in the built-in font.
    if (!face)
        face = gdi::BuiltinFace();
    return gdi::HandleOf(gdi::MakeObject<gdi::Font>(lf, std::move(face)));
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length)
{
    return gdi::Output(dc, x, y, 0, nullptr, text, length, nullptr);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    // The cap keeps the conversion to int positive.
    if (length > 0x7FFFFFF)
        return FALSE;
    return gdi::Output(dc, x, y, options, rect, text, int(length), dx);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d || !size || length < 0 || (length > 0 && !text))
        return FALSE;
    gdi::FontFace& face = *d->font->face;
    LONG width = 0;
    // Sums the glyph advances only, ignoring alignment.
    for (int i = 0; i < length; ++i)
        width += face.GetGlyph(BYTE(text[i])).advance;
    size->cx = width;
    size->cy = face.Metrics().tmHeight;
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d || !metrics)
        return FALSE;
    *metrics = d->font->face->Metrics();
    const LOGFONTA& lf = d->font->logfont;
    // Underline and strikeout come from the logical font, overwriting the face's values.
    metrics->tmUnderlined = lf.lfUnderline ? 1 : 0;
    metrics->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    return TRUE;
}

int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA callback, LPARAM data)
{
    if (!Lookup<DeviceContext>(dc) || !callback)
        return 0;
    // If no family is reported the result is 1. Otherwise it is the callback's last return.
    int result = 1;
    for (const std::string& name : gdi::AvailableFamilies()) {
        if (family && !ansi::EqualNoCase(name, family))
            continue;
        LOGFONTA lf;
        std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        bool builtin = ansi::EqualNoCase(name, gdi::kBuiltinFontFace);
        std::shared_ptr<gdi::FontFace> face = builtin ? gdi::BuiltinFace() : gdi::OpenFreeTypeFace(lf);
        // Families whose face cannot be opened are skipped without a call.
        if (!face)
            continue;
        TEXTMETRICA tm = face->Metrics();
        lf.lfHeight = tm.tmHeight;
        lf.lfPitchAndFamily = BYTE(builtin ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS));
        result = callback(&lf, &tm, builtin ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE, data);
        // A named family reports only its first match. A zero from the callback stops the
        // enumeration.
        if (result == 0 || family)
            break;
    }
    return result;
}

int GetTextFaceA(HDC dc, int size, LPSTR face)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return 0;
    std::string name = d->font->logfont.lfFaceName;
    // With no buffer, the length including the terminator is returned.
    if (!face)
        return int(name.size()) + 1;
    if (size <= 0)
        return 0;
    // Truncates to size−1 characters and returns the count without the terminator. "Arial" with
    // size 4 gives "Ari" and 3.
    size_t n = std::min(name.size(), size_t(size - 1));
    std::memcpy(face, name.data(), n);
    face[n] = 0;
    return int(n);
}
