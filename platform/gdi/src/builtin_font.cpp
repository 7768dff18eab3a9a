// The built-in fixed-metric bitmap font: 8 x 13 cells, ascent 10, the same pixels on every machine.
#include "font.h"

#include "platform/gdi.h"

namespace gdi {
namespace {

// Row n holds the glyph for code n + 0x20, so the 224 rows cover codes 0x20 to 0xFF; each of a
// row's 13 bytes is one pixel line, top first.
const BYTE kGlyphRows[224][13] = {
#include "builtin_font_glyphs.inc"
};

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 13;
constexpr int kAscent = 10;

class BuiltinFontFace : public FontFace {
public:
    BuiltinFontFace()
    {
        metrics_.tmHeight = kCellHeight;
        metrics_.tmAscent = kAscent;
        // With the cell at 13 and the ascent at 10, the descent comes out as 3, so ascent plus
        // descent fills the cell exactly.
        metrics_.tmDescent = kCellHeight - kAscent;
        metrics_.tmAveCharWidth = kCellWidth;
        metrics_.tmMaxCharWidth = kCellWidth;
        metrics_.tmWeight = FW_NORMAL;
        metrics_.tmDigitizedAspectX = 96;
        metrics_.tmDigitizedAspectY = 96;
        metrics_.tmFirstChar = 0x20;
        metrics_.tmLastChar = 0xFF;
        metrics_.tmDefaultChar = 0x7F;
        metrics_.tmBreakChar = 0x20;
        metrics_.tmPitchAndFamily = FF_MODERN; // fixed pitch: the pitch bit stays clear
        metrics_.tmCharSet = ANSI_CHARSET;
        // Every one of the 256 codes gets a glyph, so GetGlyph can index glyphs_ with any BYTE
        // without a range check.
        for (int code = 0; code < 256; ++code) {
            Glyph& g = glyphs_[code];
            g.width = kCellWidth;
            g.height = kCellHeight;
            g.left = 0;
            g.top = kAscent;
            g.advance = kCellWidth;
            g.coverage.assign(size_t(kCellWidth * kCellHeight), 0);
            // Control characters show as the missing-character box.
            int row = code < 0x20 ? 0x7F - 0x20 : code - 0x20;
            // The leftmost pixel is the byte's top bit: x = 0 shifts by 7, x = 7 by 0. Code 'A'
            // (0x41) reads row 0x21; code 0x05 reads row 0x5F, the same row as 0x7F.
            for (int y = 0; y < kCellHeight; ++y)
                for (int x = 0; x < kCellWidth; ++x)
                    g.coverage[size_t(y * kCellWidth + x)] = (kGlyphRows[row][y] >> (7 - x)) & 1;
        }
    }
    const TEXTMETRICA& Metrics() const override { return metrics_; }
    const Glyph& GetGlyph(BYTE code) override { return glyphs_[code]; }
    std::string Family() const override { return kBuiltinFontFace; }
    std::string File() const override { return ""; }

private:
    TEXTMETRICA metrics_;
    Glyph glyphs_[256];
};

} // namespace

std::shared_ptr<FontFace> BuiltinFace()
{
    // The face is built once, on the first call, and every caller then shares that one instance,
    // so references from GetGlyph stay valid.
    static std::shared_ptr<FontFace> face = std::make_shared<BuiltinFontFace>();
    return face;
}

} // namespace gdi
