// Text: the built-in font's exact pixels and extents, FreeType faces, the face mapping, and text
// drawn into a monochrome bitmap and stamped onto a colour picture.
#include "gdi_fixture.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace gdi_test;

namespace {

// Fixture with no members of its own.
class Text : public GdiTest {};

// Sets only height, weight, italic, underline and face; a negative height asks for a character
// height and a positive one for a cell height, as HeightsInPixelsAndCells checks.
HFONT MakeFont(const char* face, LONG height, LONG weight = FW_NORMAL, bool italic = false, bool underline = false)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Selects a font into a DC for the length of a scope and deletes it afterwards.
class FontIn {
public:
    // old_ is declared after dc_ and font_, so it is initialised last, when the DC and font are
    // already stored.
    FontIn(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
    // Puts the previous object back first, so the font is no longer selected in the DC when it is
    // deleted.
    ~FontIn()
    {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

// Each case inks one character white on a black bitmap that is exactly one built-in cell, 8 wide
// and 13 tall as the metrics test measures, and compares every pixel row by row.
TEST_F(Text, BuiltinFontPixels)
{
    struct Case {
        const char* text;
        std::vector<const char*> rows;
    } cases[] = {
        {"A",
         {"........", "....#...", "...#.#..", "...#.#..", "...#.#..", "..#...#.", "..#...#.", "..#####.", ".##...##",
          ".#.....#", "........", "........", "........"}},
        // The dots of "i" and "j" sit on the top row, a blank row or two above the stems.
        {"i",
         {"...#....", "........", "........", ".###....", "...#....", "...#....", "...#....", "...#....", "...#....",
          ".#####..", "........", "........", "........"}},
        {"j",
         {"....#...", "........", "........", "..###...", "....#...", "....#...", "....#...", "....#...", "....#...",
          "....#...", "....#...", "....#...", ".###...."}},
    };
    for (const Case& c : cases) {
        DibDC d(8, 13, 32);
        FontIn font(d.dc, MakeFont(gdi::kBuiltinFontFace, 40));
        SetTextColor(d.dc, RGB(255, 255, 255));
        // TRANSPARENT leaves the background alone, so only ink differs from black.
        SetBkMode(d.dc, TRANSPARENT);
        EXPECT_TRUE(TextOut(d.dc, 0, 0, c.text, 1));
        std::string expected;
        for (const char* row : c.rows)
            expected += std::string(row) + "\n";
        EXPECT_EQ(d.Picture(), expected) << c.text;
    }
}

TEST_F(Text, BuiltinFontMetricsAndExtents)
{
    DibDC d(1, 1, 32);
    // Asked for -9, the built-in font still reports its 13-row cell, 10 rows of ascent plus 3 of
    // descent.
    FontIn font(d.dc, MakeFont(gdi::kBuiltinFontFace, -9));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(d.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent, 10);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    SIZE s;
    // Twelve bytes at 8 pixels each give 96; the byte above 0x7F counts as one cell like the
    // others.
    ASSERT_TRUE(GetTextExtentPoint32(d.dc, "Hello, w\xF6rld", 12, &s));
    EXPECT_EQ(s, (SIZE{96, 13}));
    ASSERT_TRUE(GetTextExtentPoint32(d.dc, "", 0, &s));
    // Empty text has no width but keeps the full cell height.
    EXPECT_EQ(s, (SIZE{0, 13}));
    // Null text with a nonzero count fails instead of being read.
    EXPECT_FALSE(GetTextExtentPoint32(d.dc, nullptr, 3, &s));
    char face[LF_FACESIZE];
    GetTextFaceA(d.dc, sizeof face, face);
    EXPECT_STREQ(face, gdi::kBuiltinFontFace);
}

// A fresh DC already answers with the 8-by-13 metrics without any font being selected.
TEST_F(Text, NewDCsStartWithTheBuiltinFont)
{
    DibDC d(1, 1, 32);
    TEXTMETRIC tm;
    GetTextMetrics(d.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
}

TEST_F(Text, StockGuiFontIsAnElevenPixelSansFace)
{
    DibDC d(1, 1, 32);
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_EQ(GetObjectType(gui), OBJ_FONT);
    HGDIOBJ old = SelectObject(d.dc, gui);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(d.dc, &tm));
    // The test asks only for at least 11 rows of height.
    EXPECT_GE(tm.tmHeight, 11);
    SelectObject(d.dc, old);
    // Deleting a stock object reports success but leaves it a valid font, as GetObjectType
    // confirms afterwards.
    EXPECT_TRUE(DeleteObject(gui));
    EXPECT_EQ(GetObjectType(gui), OBJ_FONT); // a stock object survives
}

TEST_F(Text, BackgroundModesAlignmentAndClipping)
{
    DibDC d(20, 15, 32);
    FontIn font(d.dc, MakeFont(gdi::kBuiltinFontFace, 13));
    SetTextColor(d.dc, RGB(255, 255, 255));
    SetBkColor(d.dc, RGB(0, 0, 255));
    // Opaque: the character cells take the background colour; nothing outside them.
    TextOut(d.dc, 1, 1, "II", 2);
    RECT cells{1, 1, 17, 14};
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            POINT p{x, y};
            COLORREF c = d.At(x, y);
            if (PtInRect(&cells, p))
                EXPECT_TRUE(c == RGB(0, 0, 255) || c == RGB(255, 255, 255)) << x << "," << y;
            else
                EXPECT_EQ(c, RGB(0, 0, 0)) << x << "," << y;
        }
    // Baseline and right alignment put the same pixels at the same place.
    std::vector<BYTE> topLeft = d.Bytes();
    d.Fill(RGB(0, 0, 0));
    SetTextAlign(d.dc, TA_BASELINE | TA_RIGHT);
    // TA_RIGHT at x 17 puts the right edge at 1 + 16, and TA_BASELINE at y 11 puts the baseline at
    // 1 + ascent 10: the same pixels as top-left text at (1,1).
    TextOut(d.dc, 17, 11, "II", 2);
    EXPECT_EQ(d.Bytes(), topLeft);
    // Restores the default alignment so later calls place text from the top-left again.
    SetTextAlign(d.dc, TA_TOP | TA_LEFT);
    // ETO_CLIPPED keeps everything inside the rectangle; ETO_OPAQUE fills it, text or not.
    d.Fill(RGB(0, 0, 0));
    RECT r{2, 2, 5, 6};
    SetBkMode(d.dc, TRANSPARENT);
    // Transparent mode does not stop ETO_OPAQUE filling r with the blue background, so every pixel
    // of r is non-black, and ETO_CLIPPED keeps "WW" from inking outside it.
    ExtTextOut(d.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WW", 2, nullptr);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            POINT p{x, y};
            if (!PtInRect(&r, p))
                EXPECT_EQ(d.At(x, y), RGB(0, 0, 0)) << x << "," << y;
            else
                EXPECT_NE(d.At(x, y), RGB(0, 0, 0)) << x << "," << y;
        }
    d.Fill(RGB(0, 0, 0));
    // With no text the call only fills: (4,5) is r's last pixel and (5,5) lies just past its
    // exclusive right edge.
    ExtTextOut(d.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    EXPECT_EQ(d.At(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(d.At(4, 5), RGB(0, 0, 255));
    EXPECT_EQ(d.At(5, 5), RGB(0, 0, 0));
}

TEST_F(Text, GlyphsCoverTheSamePixelsAtEveryDepth)
{
    // Whole glyphs are inked a row at a time by pixel size, cut ones a pixel at a time: every depth
    // must ink exactly the pixels the 32-bit bitmap does, wherever the text stands.
    constexpr int kWidth = 45, kHeight = 20;
    struct Depth {
        int bpp;
        std::vector<DWORD> masks;
    };
    // Depths cover 5-6-5 masks, 16-bit without masks, 24-bit, and palette depths 8 and 4; each is
    // compared by colour with the 32-bit reference.
    const Depth depths[] = {{24, {}}, {16, {0xF800, 0x07E0, 0x001F}}, {16, {}}, {8, {}}, {4, {}}};
    // Origins give whole glyphs, text cut on the left and top by negative coordinates, and text
    // running past the right and bottom at (30,9).
    for (POINT at : {POINT{3, 2}, POINT{0, 0}, POINT{-4, -3}, POINT{30, 9}}) {
        DibDC reference(kWidth, kHeight, 32, true);
        SelectObject(reference.dc, GetStockObject(SYSTEM_FONT));
        SetTextColor(reference.dc, RGB(255, 255, 255));
        SetBkMode(reference.dc, TRANSPARENT);
        ASSERT_TRUE(TextOut(reference.dc, at.x, at.y, "WiMW", 4));
        for (const Depth& depth : depths) {
            DibDC d(kWidth, kHeight, depth.bpp, true, {}, depth.masks);
            SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
            SetTextColor(d.dc, RGB(255, 255, 255));
            SetBkMode(d.dc, TRANSPARENT);
            ASSERT_TRUE(TextOut(d.dc, at.x, at.y, "WiMW", 4));
            int inked = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    ASSERT_EQ(d.At(x, y), reference.At(x, y))
                        << depth.bpp << "-bit at " << x << "," << y << ", text at " << at.x << "," << at.y;
                    inked += d.At(x, y) != RGB(0, 0, 0);
                }
            // More than 20 inked pixels guards against both bitmaps being blank and agreeing
            // trivially.
            EXPECT_GT(inked, 20) << depth.bpp << "-bit, text at " << at.x << "," << at.y;
        }
    }
}

TEST_F(Text, GlyphsCutByTheClipOrTheBitmapEdgeKeepExactlyTheirVisiblePixels)
{
    // A clip of two rectangles with a gap: glyphs wholly inside one, straddling an edge, in the
    // gap, and hanging over the bitmap's sides. Every pixel must be the unclipped text's pixel
    // inside the clip and the background outside it.
    constexpr int kWidth = 60, kHeight = 30;
    // The gap is columns 27 to 30, and the two rectangles also differ in top and bottom.
    const RECT clipRects[] = {{0, 4, 27, 24}, {31, 0, 60, 27}};
    struct Case {
        int x, y;
    } cases[] = {{6, 5}, {0, 0}, {-5, -4}, {20, 8}, {26, 12}, {44, 20}, {52, 22}, {-3, 22}, {40, -6}};
    for (const Case& c : cases) {
        DibDC plain(kWidth, kHeight, 32);
        DibDC clipped(kWidth, kHeight, 32);
        for (DibDC* d : {&plain, &clipped}) {
            SelectObject(d->dc, GetStockObject(SYSTEM_FONT));
            SetTextColor(d->dc, RGB(255, 255, 255));
            SetBkMode(d->dc, TRANSPARENT);
        }
        HRGN clip = CreateRectRgnIndirect(&clipRects[0]);
        HRGN second = CreateRectRgnIndirect(&clipRects[1]);
        // Combines in place: clip is both the destination and the first source.
        CombineRgn(clip, clip, second, RGN_OR);
        // SelectClipRgn takes its own copy, so both handles can be deleted before drawing.
        SelectClipRgn(clipped.dc, clip);
        DeleteObject(second);
        DeleteObject(clip);
        ASSERT_TRUE(TextOut(plain.dc, c.x, c.y, "WiMW", 4));
        ASSERT_TRUE(TextOut(clipped.dc, c.x, c.y, "WiMW", 4));
        int shown = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                POINT p{x, y};
                const bool inside = PtInRect(&clipRects[0], p) || PtInRect(&clipRects[1], p);
                const COLORREF want = inside ? plain.At(x, y) : RGB(0, 0, 0);
                ASSERT_EQ(clipped.At(x, y), want) << c.x << "," << c.y << " at " << x << "," << y;
                shown += inside && want != RGB(0, 0, 0);
            }
        // Each position must put some ink inside the clip, so no case passes with nothing drawn.
        EXPECT_GT(shown, 0) << c.x << "," << c.y << ": the case shows some text";
    }
}

TEST_F(Text, UpdateCurrentPositionAdvancesThePen)
{
    DibDC d(1, 1, 32);
    // With TA_UPDATECP, text starts at the current position instead of the given (0,0) and moves
    // it on: from 5, three 8-pixel cells bring it to 29.
    SetTextAlign(d.dc, TA_UPDATECP);
    MoveToEx(d.dc, 5, 0, nullptr);
    TextOut(d.dc, 0, 0, "abc", 3);
    POINT p;
    // MoveToEx hands back the previous position in p.
    MoveToEx(d.dc, 0, 0, &p);
    EXPECT_EQ(p.x, 5 + 24);
}

// ---------------------------------------------------------------------------------------------
// FreeType faces.

bool Installed(const char* file) { return std::filesystem::exists(std::string("/usr/share/fonts/truetype/") + file); }

TEST_F(Text, FaceMapping)
{
    struct Case {
        const char* face;
        LONG weight;
        const char* file;
    };
    // Names must map to files ending in the listed path: Liberation files for Arial and Times New
    // Roman regardless of case, with bold choosing the bold file, and DejaVu Sans for the other
    // names, an unknown name and the empty name.
    const Case cases[] = {
        {"Arial", FW_NORMAL, "liberation2/LiberationSans-Regular.ttf"},
        {"arial", FW_BOLD, "liberation2/LiberationSans-Bold.ttf"},
        {"Times New Roman", FW_NORMAL, "liberation2/LiberationSerif-Regular.ttf"},
        {"MS Sans Serif", FW_NORMAL, "dejavu/DejaVuSans.ttf"},
        {"Tahoma", FW_NORMAL, "dejavu/DejaVuSans.ttf"},
        {"No Such Face At All", FW_NORMAL, "dejavu/DejaVuSans.ttf"},
        {"", FW_NORMAL, "dejavu/DejaVuSans.ttf"},
    };
    int checked = 0;
    for (const Case& c : cases) {
        // A case whose font file is absent is skipped; if every one is, the whole test is skipped.
        if (!Installed(c.file))
            continue;
        HFONT f = MakeFont(c.face, -12, c.weight);
        std::string file = gdi::FontFileFor(f);
        EXPECT_TRUE(file.size() >= std::strlen(c.file) && file.ends_with(c.file)) << c.face << " -> " << file;
        DeleteObject(f);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "none of the stand-in fonts is installed";
}

TEST_F(Text, ExtentMatchesWhatIsDrawn)
{
    if (!Installed("liberation2/LiberationSans-Regular.ttf"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    DibDC d(200, 40, 32);
    // The background mode is left as the new DC has it, so the blue fill and white ink both count
    // as painted, and their box must equal the cell at (10,5) with the measured extent.
    FontIn font(d.dc, MakeFont("Arial", -16));
    const char* text = "Scale 150 km";
    SIZE s;
    ASSERT_TRUE(GetTextExtentPoint32(d.dc, text, int(std::strlen(text)), &s));
    EXPECT_GT(s.cx, 60);
    SetTextColor(d.dc, RGB(255, 255, 255));
    SetBkColor(d.dc, RGB(0, 0, 255));
    TextOut(d.dc, 10, 5, text, int(std::strlen(text)));
    // Starts inverted so that the first non-black pixel sets all four edges.
    RECT painted{1000, 1000, -1, -1};
    int ink = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            COLORREF c = d.At(x, y);
            if (c == RGB(0, 0, 0))
                continue;
            ink += c == RGB(255, 255, 255);
            painted.left = std::min<LONG>(painted.left, x);
            painted.top = std::min<LONG>(painted.top, y);
            painted.right = std::max<LONG>(painted.right, x + 1);
            painted.bottom = std::max<LONG>(painted.bottom, y + 1);
        }
    EXPECT_EQ(painted, (RECT{10, 5, 10 + s.cx, 5 + s.cy}));
    EXPECT_GT(ink, 50);
}

TEST_F(Text, HeightsInPixelsAndCells)
{
    if (!Installed("liberation2/LiberationSans-Regular.ttf"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    DibDC d(1, 1, 32);
    TEXTMETRIC tm;
    {
        FontIn font(d.dc, MakeFont("Arial", -20));
        GetTextMetrics(d.dc, &tm);
        // A height of -20 is a character height: cell height minus internal leading is 20, while
        // +20 below asks for the cell itself, to within a pixel.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmAveCharWidth, 5);
        EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0); // variable pitch
    }
    {
        FontIn font(d.dc, MakeFont("Arial", 20));
        GetTextMetrics(d.dc, &tm);
        EXPECT_NEAR(tm.tmHeight, 20, 1);
    }
    SIZE regular, bold;
    {
        FontIn font(d.dc, MakeFont("Arial", -20));
        GetTextExtentPoint32(d.dc, "Wide words", 10, &regular);
    }
    {
        FontIn font(d.dc, MakeFont("Arial", -20, FW_BOLD));
        GetTextExtentPoint32(d.dc, "Wide words", 10, &bold);
        GetTextMetrics(d.dc, &tm);
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
    }
    // Bold glyphs advance further, making the same words wider.
    EXPECT_GT(bold.cx, regular.cx);
}

TEST_F(Text, FontsOfOneFamilyKeepTheirOwnSizeAndStyle)
{
    if (!Installed("liberation2/LiberationSans-Regular.ttf"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    DibDC d(1, 1, 32);
    // Each call makes, selects and deletes its own font; the metrics are copied out before
    // FontIn's destructor runs.
    auto metrics = [&](LONG height, LONG weight, bool italic) {
        FontIn font(d.dc, MakeFont("Arial", height, weight, italic));
        TEXTMETRIC tm;
        GetTextMetrics(d.dc, &tm);
        return tm;
    };
    TEXTMETRIC small = metrics(-12, FW_NORMAL, false);
    TEXTMETRIC large = metrics(-30, FW_NORMAL, false);
    TEXTMETRIC italic = metrics(-12, FW_NORMAL, true);
    TEXTMETRIC again = metrics(-12, FW_NORMAL, false);
    EXPECT_LT(small.tmHeight, large.tmHeight);
    EXPECT_EQ(italic.tmItalic, 1);
    EXPECT_EQ(small.tmItalic, 0);
    // Asking for -12 regular after a -30 and an italic font must give the first metrics again, so
    // no size or style carries over between fonts of one family.
    EXPECT_EQ(again.tmHeight, small.tmHeight);
    EXPECT_EQ(again.tmAveCharWidth, small.tmAveCharWidth);
    HFONT a = MakeFont("Arial", -12, FW_NORMAL, true), b = MakeFont("Arial", -12, FW_BOLD);
    // Italic and bold resolve to different files of the family.
    EXPECT_NE(gdi::FontFileFor(a), gdi::FontFileFor(b));
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(Text, UnderlineDrawsBelowTheBaseline)
{
    DibDC plain(40, 20, 32), underlined(40, 20, 32);
    for (DibDC* d : {&plain, &underlined}) {
        // Same built-in face at height 13 in both bitmaps; only the underline flag differs.
        FontIn font(d->dc, MakeFont(gdi::kBuiltinFontFace, 13, FW_NORMAL, false, d == &underlined));
        SetTextColor(d->dc, RGB(255, 255, 255));
        SetBkMode(d->dc, TRANSPARENT);
        TextOut(d->dc, 0, 0, "ab", 2);
    }
    int extra = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (underlined.At(x, y) != plain.At(x, y)) {
                // Every differing pixel lies below row 10, the built-in ascent, so under the
                // baseline; at least 16 of them spans both 8-wide cells of "ab".
                EXPECT_GT(y, 10);
                ++extra;
            }
    EXPECT_GE(extra, 16);
}

// Appends each reported face name to the vector passed through LPARAM; returning 0 ends the
// enumeration after the first family.
int Count(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data)
{
    auto* names = reinterpret_cast<std::vector<std::string>*>(data);
    names->push_back(lf->lfFaceName);
    return 0; // stop at the first
}

TEST_F(Text, EnumFontFamiliesFindsFamiliesByName)
{
    DibDC d(1, 1, 32);
    std::vector<std::string> found;
    EnumFontFamilies(d.dc, gdi::kBuiltinFontFace, Count, reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found, std::vector<std::string>{gdi::kBuiltinFontFace});
    found.clear();
    EnumFontFamilies(d.dc, "No Such Face At All", Count, reinterpret_cast<LPARAM>(&found));
    EXPECT_TRUE(found.empty());
    if (Installed("dejavu/DejaVuSans.ttf")) {
        // found is still empty here because the unknown face added nothing; the mapped name is
        // reported as asked for.
        EnumFontFamilies(d.dc, "Tahoma", Count, reinterpret_cast<LPARAM>(&found));
        EXPECT_EQ(found, std::vector<std::string>{"Tahoma"});
    }
    found.clear();
    // A null name enumerates every family, but the callback's stop leaves exactly one.
    EnumFontFamilies(d.dc, nullptr, Count, reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found.size(), 1u); // the callback stopped the enumeration
}

TEST_F(Text, TextInAMonochromeBitmapStampsTheBrushColour)
{
    // Draw white text on a black monochrome bitmap, then paint the brush colour where it is white.
    HDC mem = CreateCompatibleDC(nullptr);
    // One plane at one bit per pixel, 40 by 13; BLACKNESS clears it before the text is drawn.
    HBITMAP mono = CreateBitmap(40, 13, 1, 1, nullptr);
    HGDIOBJ oldBitmap = SelectObject(mem, mono);
    PatBlt(mem, 0, 0, 40, 13, BLACKNESS);
    SetTextColor(mem, RGB(255, 255, 255));
    SetBkMode(mem, TRANSPARENT);
    TextOut(mem, 0, 0, "150km", 5);
    int white = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 40; ++x)
            white += gdi::BitmapPixel(mono, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 30);

    DibDC frame(40, 13, 16, false, {}, {0xF800, 0x07E0, 0x001F});
    frame.Fill(RGB(0, 0, 255));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(frame.dc, red);
    // The loop below gives what this raster operation must produce: the red brush where the mono
    // pixel is white and the blue fill left where it is black.
    BitBlt(frame.dc, 0, 0, 40, 13, mem, 0, 0, 0xE20746);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(frame.At(x, y),
                      gdi::BitmapPixel(mono, x, y) == RGB(255, 255, 255) ? RGB(255, 0, 0) : RGB(0, 0, 255));
    // Brush and bitmap are deselected before being deleted, and the memory DC goes last.
    SelectObject(frame.dc, oldBrush);
    DeleteObject(red);
    SelectObject(mem, oldBitmap);
    DeleteObject(mono);
    DeleteDC(mem);
}

TEST_F(Text, ExtremeHeightsAreClampedBeforeUse)
{
    DibDC d(8, 8, 32);
    for (const char* face : {"Arial", gdi::kBuiltinFontFace}) {
        // INT_MIN has no positive counterpart in an int; each height must be stored clamped to at
        // most 16384 in magnitude, and metrics and drawing must still succeed with it.
        for (LONG height : {LONG(INT_MIN), LONG(INT_MAX), LONG(INT_MIN + 1)}) {
            HFONT font = MakeFont(face, height);
            ASSERT_NE(font, nullptr);
            LOGFONT lf;
            ASSERT_EQ(GetObject(font, sizeof lf, &lf), int(sizeof lf));
            EXPECT_LE(std::abs(lf.lfHeight), 16384) << face << " " << height;
            // FontIn deletes each font at the end of its iteration.
            FontIn selected(d.dc, font);
            TEXTMETRIC tm;
            EXPECT_TRUE(GetTextMetrics(d.dc, &tm));
            EXPECT_TRUE(TextOut(d.dc, 0, 0, "Ab", 2));
        }
    }
}

TEST_F(Text, FontCreationFaultAndBadArguments)
{
    // With a fault armed for CreateFontIndirect, the next creation is expected to return null.
    faults::Arm("CreateFontIndirect");
    LOGFONT lf;
    EXPECT_EQ(CreateFontIndirect(&lf), nullptr);
    // A null LOGFONT, null text with a nonzero count and a null DC all fail rather than being
    // used.
    EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
    DibDC d(4, 4, 32);
    EXPECT_FALSE(TextOut(d.dc, 0, 0, nullptr, 2));
    EXPECT_FALSE(TextOut(nullptr, 0, 0, "a", 1));
}

} // namespace
