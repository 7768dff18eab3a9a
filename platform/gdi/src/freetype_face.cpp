// Faces from the machine's fonts: fontconfig finds the file for a family, FreeType draws it
// without anti-aliasing (text must also draw into monochrome bitmaps and through XOR).
#include "font.h"

#include "platform/ansi.h"
#include "platform/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace gdi {
namespace {

// The system's face names and the metric-compatible or look-alike families that stand in for them.
struct FaceMapping {
    const char* face;
    const char* family;
};
// Lookups here ignore case; the second name is the family searched for in place of the first.
constexpr FaceMapping kFaceMap[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
};
constexpr const char* kFallbackFamily = "DejaVu Sans";

FT_Library Library()
{
    // FreeType starts once, on the first call; a failed start leaves the library null, which
    // OpenFreeTypeFace checks.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return library;
}

// fontconfig's configuration, loaded once and given back when the process ends.
bool Fontconfig()
{
    static bool ready = [] {
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

// fontconfig returns its nearest scalable font even for another family, so the answer counts only
// when the matched family equals the one asked for, ignoring case; file and index are written only
// then. A weight of 0 or less is taken as normal.
bool InstalledFamily(const std::string& family, std::string* file = nullptr, int* index = nullptr,
                     int weight = FW_NORMAL, bool italic = false)
{
    if (!Fontconfig())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : FW_NORMAL));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    bool ok = false;
    if (match) {
        FcChar8* matchedFamily = nullptr;
        FcChar8* matchedFile = nullptr;
        int matchedIndex = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &matchedFile) == FcResultMatch &&
            ansi::EqualNoCase(reinterpret_cast<const char*>(matchedFamily), family)) {
            // The index picks the face inside a font collection file and stays 0 when the match
            // has none.
            FcPatternGetInteger(match, FC_INDEX, 0, &matchedIndex);
            ok = true;
            if (file)
                *file = reinterpret_cast<const char*>(matchedFile);
            if (index)
                *index = matchedIndex;
        }
        FcPatternDestroy(match);
    }
    return ok;
}

uint32_t UnicodeOf(BYTE code)
{
    std::u16string u = ansi::ToUtf16(std::string(1, char(code)));
    // When ansi::ToUtf16 yields nothing, the byte value itself is used as the code.
    return u.empty() ? code : uint32_t(u[0]);
}

class FreeTypeFace : public FontFace {
public:
    FreeTypeFace(FT_Face face, std::string family, std::string file, const LOGFONTA& lf)
        : face_(face), family_(std::move(family)), file_(std::move(file))
    {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        double upem = face_->units_per_EM > 0 ? face_->units_per_EM : 2048;
        // The Windows ascent and descent come from the OS/2 table, or from the face's ascender and
        // descender without it; 0 units per em is taken as 2048.
        double winAscent = os2 ? os2->usWinAscent : face_->ascender;
        double winDescent = os2 ? os2->usWinDescent : -face_->descender;
        // Negative heights give the character (em) height, positive ones the cell height.
        int height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
        // A positive height is the cell height, scaled by em over ascent plus descent: with 2048
        // units per em, ascent 1854 and descent 434, height 20 gives 20 * 2048 / 2288 = 17.9,
        // rounded to 18, then kept within 1..2048.
        int ppem = height < 0 ? -height : int(std::lround(height * upem / (winAscent + winDescent)));
        if (ppem < 1)
            ppem = 1;
        if (ppem > 2048)
            ppem = 2048;
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(ppem));
        // Bold and slant are synthesised only when asked for and the face does not already have
        // them.
        bold_ = lf.lfWeight >= FW_SEMIBOLD && !(face_->style_flags & FT_STYLE_FLAG_BOLD);
        italic_ = lf.lfItalic && !(face_->style_flags & FT_STYLE_FLAG_ITALIC);

        TEXTMETRICA& m = metrics_;
        // Rounding up can make the cell taller than asked: in the example, 1854 * 18 / 2048 = 16.3
        // gives 17 and 434 * 18 / 2048 = 3.8 gives 4, a height of 21 with internal leading 3.
        m.tmAscent = LONG(std::ceil(winAscent * ppem / upem));
        m.tmDescent = LONG(std::ceil(winDescent * ppem / upem));
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmInternalLeading = std::max<LONG>(0, m.tmHeight - ppem);
        double lineGap = face_->height - (face_->ascender - face_->descender);
        m.tmExternalLeading = std::max<LONG>(0, LONG(std::lround(lineGap * ppem / upem)));
        // The glyph fallback needs the pixel size and the bold and slant flags, which are already
        // set above.
        m.tmAveCharWidth = os2 && os2->xAvgCharWidth > 0 ? LONG(std::lround(os2->xAvgCharWidth * ppem / upem))
                                                         : LONG(GetGlyph('x').advance);
        m.tmMaxCharWidth = LONG(std::lround(face_->max_advance_width * double(ppem) / upem));
        m.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
        m.tmItalic = lf.lfItalic ? 1 : 0;
        m.tmUnderlined = lf.lfUnderline ? 1 : 0;
        m.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
        m.tmDigitizedAspectX = 96;
        m.tmDigitizedAspectY = 96;
        m.tmFirstChar = 0x20;
        m.tmLastChar = 0xFF;
        m.tmDefaultChar = 0x1F;
        m.tmBreakChar = 0x20;
        bool fixed = FT_IS_FIXED_WIDTH(face_);
        // TMPF_FIXED_PITCH is set for faces that are not fixed width; the flag means the reverse
        // of its name.
        m.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
        m.tmCharSet = ANSI_CHARSET;
    }
    ~FreeTypeFace() override { FT_Done_Face(face_); }

    const TEXTMETRICA& Metrics() const override { return metrics_; }
    std::string Family() const override { return family_; }
    std::string File() const override { return file_; }

    const Glyph& GetGlyph(BYTE code) override
    {
        // Each glyph is rendered once; one that fails to load or render is cached empty, with zero
        // size and advance, and is not tried again.
        if (glyphs_[code])
            return *glyphs_[code];
        glyphs_[code] = std::make_unique<Glyph>();
        Glyph& g = *glyphs_[code];
        FT_UInt index = FT_Get_Char_Index(face_, UnicodeOf(code));
        // Mono load and render give a one-bit bitmap, eight pixels to a byte.
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
            return g;
        if (bold_)
            FT_GlyphSlot_Embolden(face_->glyph);
        if (italic_)
            FT_GlyphSlot_Oblique(face_->glyph);
        if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0)
            return g;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& b = slot->bitmap;
        g.width = int(b.width);
        g.height = int(b.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // The advance is in 26.6 fixed point; adding 32 before the shift rounds to nearest, so 600
        // (9.375 pixels) gives 9.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
        for (int y = 0; y < g.height; ++y) {
            // Rows are found by pitch, which can differ from the width in bytes; within a byte the
            // high bit is the leftmost pixel.
            const BYTE* row = b.buffer + ptrdiff_t(y) * b.pitch;
            for (int x = 0; x < g.width; ++x)
                g.coverage[size_t(y * g.width + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return g;
    }

private:
    FT_Face face_;
    std::string family_;
    std::string file_;
    bool bold_ = false;
    bool italic_ = false;
    TEXTMETRICA metrics_;
    // Rendered on first use; text is laid out and drawn a character at a time, so the look-up is
    // an index.
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

} // namespace

std::string MappedFamily(const char* face)
{
    std::string name = face ? face : "";
    if (name.empty())
        return kFallbackFamily;
    if (ansi::EqualNoCase(name, kBuiltinFontFace))
        return kBuiltinFontFace;
    for (const FaceMapping& m : kFaceMap)
        if (ansi::EqualNoCase(name, m.face))
            return m.family;
    // An installed family is taken as it is; any other name gets the fallback family.
    static std::map<std::string, bool> installed;
    std::string key = ansi::ToLower(name);
    auto it = installed.find(key);
    if (it == installed.end())
        it = installed.emplace(key, InstalledFamily(name)).first;
    return it->second ? name : kFallbackFamily;
}

std::shared_ptr<FontFace> OpenFreeTypeFace(const LOGFONTA& lf)
{
    char face[LF_FACESIZE + 1] = {};
    // The buffer is one byte longer than the field, so a name filling all LF_FACESIZE bytes is
    // still terminated.
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    std::string family = MappedFamily(face);
    // Programs make the same fonts again and again (the scale bar makes one every frame), so
    // faces are kept by what sets them apart: the family, the height, boldness and slant.
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    // Height -12, regular and upright in DejaVu Sans gives "dejavu sans|-12|ru"; every weight from
    // FW_SEMIBOLD up shares the bold key.
    std::string key = ansi::ToLower(family) + '|' + std::to_string(lf.lfHeight) + '|' + (bold ? 'b' : 'r') +
                      (lf.lfItalic ? 'i' : 'u');
    static std::map<std::string, std::shared_ptr<FontFace>> cache;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    std::string file;
    int index = 0;
    // Failures are not cached, so a later call with the same key tries again.
    if (!Library() || !InstalledFamily(family, &file, &index, bold ? FW_BOLD : FW_NORMAL, lf.lfItalic != 0))
        return nullptr;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(Library(), file.c_str(), index, &ftFace) != 0)
        return nullptr;
    LOGFONTA normalised = lf;
    // The weight is set to the one value the key stands for, so every LOGFONT sharing the key gets
    // the same face and metrics.
    normalised.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    auto made = std::make_shared<FreeTypeFace>(ftFace, family, file, normalised);
    // At 64 entries the whole cache is emptied; faces still held elsewhere stay alive through
    // their shared pointers.
    if (cache.size() >= 64)
        cache.clear();
    cache.emplace(key, made);
    return made;
}

// Families EnumFontFamilies reports: the built-in font, the system's face names whose stand-in is
// installed, and the installed families.
std::vector<std::string> AvailableFamilies()
{
    std::vector<std::string> names{kBuiltinFontFace};
    for (const FaceMapping& m : kFaceMap)
        if (InstalledFamily(m.family))
            names.push_back(m.face);
    if (Fontconfig()) {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        // An empty pattern lists every font, each carrying only its family name.
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        if (set) {
            std::vector<std::string> installed;
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* family = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                    installed.emplace_back(reinterpret_cast<const char*>(family));
            }
            std::sort(installed.begin(), installed.end());
            installed.erase(std::unique(installed.begin(), installed.end()), installed.end());
            names.insert(names.end(), installed.begin(), installed.end());
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    return names;
}

} // namespace gdi
