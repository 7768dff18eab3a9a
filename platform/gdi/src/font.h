// Fonts: a LOGFONT and the face that draws it (the built-in bitmap font or a FreeType face).
#pragma once

#include "objects.h"

#include <memory>
#include <string>
#include <vector>

namespace gdi {

// Font heights (and widths) are kept within this many pixels either way.
constexpr LONG kMaxFontHeight = 16384;

// One character's picture: `height` rows of `width` coverage bytes (0 or 1), placed with its
// top-left corner at (pen x + left, baseline - top).
struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<BYTE> coverage;
};

class FontFace {
public:
    virtual ~FontFace() = default;
    virtual const TEXTMETRICA& Metrics() const = 0;
    // Character codes are Windows-1252 bytes.
    virtual const Glyph& GetGlyph(BYTE code) = 0;
    // The family name as fonts are enumerated, and the file it came from ("" for the built-in font).
    virtual std::string Family() const = 0;
    virtual std::string File() const = 0;
};

class Font : public Object {
public:
    static constexpr Kind kKind = Kind::Font;
    Font(const LOGFONTA& logfont, std::shared_ptr<FontFace> face)
        : Object(Kind::Font), logfont(logfont), face(std::move(face))
    {}
    LOGFONTA logfont;
    std::shared_ptr<FontFace> face;
};

// The built-in fixed-metric font at its only size.
std::shared_ptr<FontFace> BuiltinFace();
// A FreeType face for a LOGFONT, or null when fontconfig finds nothing usable.
std::shared_ptr<FontFace> OpenFreeTypeFace(const LOGFONTA& logfont);
// Families EnumFontFamilies reports.
std::vector<std::string> AvailableFamilies();
// The stock font every DC starts with (the built-in font).
Font* StockFont(int index);

} // namespace gdi
