// Label pictures drawn from simple shapes, and the legend drawn through the graphics layer.
#include "icons.h"

#include <cmath>
#include <functional>
#include <map>

#include "platform/wingdi.h"

namespace sample {
namespace {

using Painter = std::function<COLORREF(int x, int y, int frame)>;

// Draws the frames side by side, then stores the picture at the given depth with a colour table
// of exactly the colours used.
pictures::Dib Paint(int frames, int bitCount, const Painter& paint)
{
    // The frames sit side by side in one strip kIconSide pixels high, so frame f covers columns
    // f*15 to f*15+14, and the painter is given x within its frame together with f.
    auto dib = pictures::Dib::Create(kIconSide * frames, kIconSide, bitCount);
    // Colours are gathered row by row, so pixel (x, y) sits at index y * strip width + x, which
    // both writing loops below read back.
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide * frames; ++x)
            pixels.push_back(paint(x % kIconSide, y, x / kIconSide));
    // At 8 bits or fewer the file stores palette indices. The map orders the distinct colours by
    // COLORREF value and numbers them 0, 1, 2 and so on. COUNTRY.BMP at 4 bits, for example, gets
    // four entries: black, blue, white and the transparent magenta. The count must stay within
    // 2^bitCount.
    if (bitCount <= 8) {
        std::map<COLORREF, uint32_t> table;
        for (COLORREF c : pixels)
            table.emplace(c, 0);
        uint32_t index = 0;
        for (auto& [colour, i] : table) {
            i = index;
            // RGBQUAD stores blue, green, red, while a COLORREF has red in its lowest byte, so
            // each component is taken apart separately.
            dib->colors[index++] = RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
        }
        for (int y = 0; y < kIconSide; ++y)
            for (int x = 0; x < kIconSide * frames; ++x)
                dib->SetRawPixel(x, y, table[pixels[size_t(y) * size_t(kIconSide * frames) + size_t(x)]]);
    } else {
        // At 24 bits each pixel keeps its colour directly, with no table.
        for (int y = 0; y < kIconSide; ++y)
            for (int x = 0; x < kIconSide * frames; ++x)
                dib->SetPixel(x, y, pixels[size_t(y) * size_t(kIconSide * frames) + size_t(x)]);
    }
    return std::move(*dib);
}

// Measures from the centre pixel, which is (7,7) for a side of 15, so (10,11) lies exactly 5 away.
double Distance(int x, int y)
{
    const double c = (kIconSide - 1) / 2.0;
    return std::hypot(x - c, y - c);
}

// With radius 5, a pixel at distance 4.2 gets the fill, one at 4.5 falls in the one-pixel edge
// band, and one at 5.6 lies past 5.5 and stays transparent.
COLORREF Disk(int x, int y, double radius, COLORREF fill, COLORREF edge)
{
    const double d = Distance(x, y);
    if (d > radius + 0.5)
        return kIconTransparent;
    return d > radius - 1 ? edge : fill;
}

COLORREF Triangle(int x, int y, COLORREF fill, COLORREF top)
{
    // Point up, base on row 12, apex on row 2.
    const int half = (y - 2) / 2 + 1;
    // The half width grows by one every two rows: row 2 gives half 1, which is column 7 only, and
    // row 12 gives half 6, which is columns 2 to 12. Rows 2 to 5 take the top colour.
    if (y < 2 || y > 12 || std::abs(x - 7) >= half)
        return kIconTransparent;
    return y < 6 ? top : fill;
}

// Uses the city-block distance from the centre, so the outline (distances 5 and 6) is two pixels
// thick.
COLORREF Diamond(int x, int y, COLORREF fill)
{
    const int d = std::abs(x - 7) + std::abs(y - 7);
    return d <= 6 ? (d >= 5 ? RGB(0, 0, 0) : fill) : kIconTransparent;
}

// Draws a square of side 2*half+1 around (7,7), for example 7 by 7 when half is 3, with a
// one-pixel black border.
COLORREF Square(int x, int y, int half, COLORREF fill)
{
    if (std::abs(x - 7) > half || std::abs(y - 7) > half)
        return kIconTransparent;
    return std::abs(x - 7) == half || std::abs(y - 7) == half ? RGB(0, 0, 0) : fill;
}

// number is the icon number that IconFor returns, and bitCount is the depth the picture is stored
// at.
struct IconSpec {
    int32_t number;
    const char* file;
    int frames;
    int bitCount;
    Painter paint;
};

std::vector<IconSpec> Specs()
{
    std::vector<IconSpec> specs = {
        // The principal city pulses: a ring grows around a red dot.
        {1, "CAPITAL.BMP", 4, 24,
         [](int x, int y, int f) {
             const double d = Distance(x, y);
             if (d <= 2.5)
                 return RGB(220, 0, 0);
             // Frame f draws the ring at radius 3.5+f, so over the four frames it grows from 3.5
             // to 6.5 and stays inside the 7-pixel half side.
             if (std::fabs(d - (3.5 + f)) < 0.6)
                 return RGB(255, 200, 0);
             return kIconTransparent;
         }},
        {2, "CITY.BMP", 1, 8, [](int x, int y, int) { return Square(x, y, 3, RGB(255, 255, 255)); }},
        {3, "COUNTRY.BMP", 1, 4,
         [](int x, int y, int) {
             // A pole in column 3 and, to its right, a cloth in rows 2 to 7, blue in rows 2 to 4
             // and white below.
             if (x == 3 && y >= 2 && y <= 13)
                 return RGB(0, 0, 0);
             if (x > 3 && x <= 11 && y >= 2 && y <= 7)
                 return y < 5 ? RGB(0, 0, 255) : RGB(255, 255, 255);
             return kIconTransparent;
         }},
        {4, "CONTIN.BMP", 1, 24, [](int x, int y, int) { return Triangle(x, y, RGB(40, 160, 40), RGB(40, 160, 40)); }},
        {5, "SEA.BMP", 1, 8,
         [](int x, int y, int) {
             // Two lines centred on rows 4 and 9, each shifted up or down by as much as two pixels
             // along a sine.
             const double wave = 2 * std::sin(x * 0.9);
             for (int row : {4, 9})
                 if (std::fabs(y - row - wave) < 0.8)
                     return RGB(0, 128, 255);
             return kIconTransparent;
         }},
        {6, "REGION.BMP", 1, 4, [](int x, int y, int) { return Diamond(x, y, RGB(255, 128, 0)); }},
        {7, "LANDER.BMP", 1, 24,
         [](int x, int y, int) {
             if (y >= 3 && y <= 7 && std::abs(x - 7) <= 3)
                 return RGB(200, 200, 210);
             // The legs are the diagonals x = y and x = 14 - y below the body, reaching (12,12)
             // and (2,12).
             if (y > 7 && y <= 12 && (std::abs(x - 7 - (y - 7)) == 0 || std::abs(x - 7 + (y - 7)) == 0))
                 return RGB(90, 90, 90);
             return kIconTransparent;
         }},
        {8, "CRATER.BMP", 1, 8,
         [](int x, int y, int) {
             const double d = Distance(x, y);
             return std::fabs(d - 5) < 1 ? RGB(120, 60, 20) : kIconTransparent;
         }},
        {9, "MOUNT.BMP", 1, 4, [](int x, int y, int) { return Triangle(x, y, RGB(128, 64, 0), RGB(255, 255, 255)); }},
    };
    // User icons: four shapes in five colours, stored at each of the three depths in turn.
    constexpr COLORREF kColours[5] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                                      RGB(0, 255, 255)};
    static const char* const kNames[20] = {"U20.BMP", "U21.BMP", "U22.BMP", "U23.BMP", "U24.BMP", "U25.BMP", "U26.BMP",
                                           "U27.BMP", "U28.BMP", "U29.BMP", "U30.BMP", "U31.BMP", "U32.BMP", "U33.BMP",
                                           "U34.BMP", "U35.BMP", "U36.BMP", "U37.BMP", "U38.BMP", "U39.BMP"};
    // Colour follows i % 5, shape follows i / 5 and depth follows i % 3. For example, i = 7 gives
    // U27.BMP: blue, a square, 8 bits. Because the depth cycle has length 3, each shape appears at
    // all three depths.
    for (int i = 0; i < 20; ++i) {
        const COLORREF colour = kColours[i % 5];
        const int shape = i / 5;
        constexpr int kDepths[3] = {24, 8, 4};
        // colour and shape are captured by value because painting happens later in MakeIcons,
        // after Specs has returned.
        specs.push_back({20 + i, kNames[i], 1, kDepths[i % 3], [colour, shape](int x, int y, int) {
                             switch (shape) {
                             case 0:
                                 return Disk(x, y, 5, colour, RGB(0, 0, 0));
                             case 1:
                                 return Square(x, y, 5, colour);
                             case 2:
                                 return Diamond(x, y, colour);
                             default:
                                 return Triangle(x, y, colour, colour);
                             }
                         }});
    }
    return specs;
}

// IconFor also checks this, so a type whose icon the tiny variant drops gets 0 rather than a
// number with no picture.
bool InTiny(int32_t number) { return number == 1 || number == 2 || number == 3 || number == 20; }

} // namespace

std::vector<IconPicture> MakeIcons(bool tiny)
{
    std::vector<IconPicture> icons;
    for (const IconSpec& s : Specs()) {
        if (tiny && !InTiny(s.number))
            continue;
        icons.push_back({s.number, s.file, s.frames, Paint(s.frames, s.bitCount, s.paint)});
    }
    return icons;
}

// Region and Plain share the diamond icon 6. The tiny variant keeps only Capital, City and
// Country, and no type maps to icon 20.
int32_t IconFor(PlaceType type, bool tiny)
{
    int32_t icon = 0;
    switch (type) {
    case PlaceType::Capital:
        icon = 1;
        break;
    case PlaceType::City:
        icon = 2;
        break;
    case PlaceType::Country:
        icon = 3;
        break;
    case PlaceType::Continent:
        icon = 4;
        break;
    case PlaceType::Sea:
        icon = 5;
        break;
    case PlaceType::Region:
    case PlaceType::Plain:
        icon = 6;
        break;
    case PlaceType::Lander:
        icon = 7;
        break;
    case PlaceType::Crater:
        icon = 8;
        break;
    case PlaceType::Mountain:
        icon = 9;
        break;
    }
    return tiny && !InTiny(icon) ? 0 : icon;
}

std::optional<pictures::Dib> DrawLegend(const std::vector<std::pair<std::string, std::string>>& types,
                                        const std::vector<IconPicture>& icons, bool tiny)
{
    // The code of each type as the gazetteer writes it, to find its icon.
    const std::map<std::string, PlaceType> byCode = {
        {"CONT", PlaceType::Continent}, {"SEA", PlaceType::Sea},       {"CNTR", PlaceType::Country},
        {"CAPT", PlaceType::Capital},   {"CITY", PlaceType::City},     {"REGN", PlaceType::Region},
        {"PLNA", PlaceType::Plain},     {"MONS", PlaceType::Mountain}, {"CRTR", PlaceType::Crater},
        {"LAND", PlaceType::Lander},
    };
    struct Row {
        const IconPicture* icon;
        std::string name;
    };
    std::vector<Row> rows;
    // Rows follow the order of `types`. A code the map lacks, or one whose icon is 0 or missing
    // from `icons`, gives no row.
    for (const auto& [code, name] : types) {
        auto type = byCode.find(code);
        if (type == byCode.end())
            continue;
        const int32_t number = IconFor(type->second, tiny);
        for (const IconPicture& icon : icons) {
            if (icon.number == number)
                rows.push_back({&icon, name});
        }
    }
    constexpr int kRowHeight = 20, kWidth = 180;
    // Each row takes 20 pixels, with 4 pixels of margin above and below, so three rows need 68.
    // The max keeps a one-pixel canvas when there are no rows.
    const int height = std::max(1, int(rows.size()) * kRowHeight + 8);
    auto canvas = pictures::Dib::Create(kWidth, height, 24);
    if (!canvas)
        return std::nullopt;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kWidth; ++x)
            canvas->SetPixel(x, y, RGB(255, 255, 240));
    for (size_t r = 0; r < rows.size(); ++r) {
        const pictures::Dib& icon = rows[r].icon->dib;
        // (20 - 15) / 2 = 2 centres the icon in its row, so row r's icon starts at y = 6 + 20r.
        const int top = 4 + int(r) * kRowHeight + (kRowHeight - kIconSide) / 2;
        for (int y = 0; y < kIconSide; ++y)
            for (int x = 0; x < kIconSide; ++x) {
                // Only the first kIconSide columns are read, so an animated icon shows its first
                // frame; magenta pixels are skipped so the canvas colour shows through.
                const COLORREF c = icon.Pixel(x, y);
                if (c != kIconTransparent)
                    canvas->SetPixel(6 + x, top + y, c);
            }
    }

    // Names through the graphics layer, in the built-in font every device context starts with,
    // so the picture is the same on every machine.
    HBITMAP bitmap = pictures::CreateDibSection(*canvas);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!bitmap || !dc) {
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return std::nullopt;
    }
    // The bitmap is selected into the device context so that TextOutA draws into it, and the old
    // object is put back before DeleteDC because GDI does not delete a bitmap still selected in a
    // context.
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Transparent mode stops each text run from painting a background box over the canvas.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    for (size_t r = 0; r < rows.size(); ++r)
        TextOutA(dc, 28, 4 + int(r) * kRowHeight + 3, rows[r].name.c_str(), int(rows[r].name.size()));
    SelectObject(dc, old);
    // The drawn bits are copied out before the section is deleted.
    auto result = pictures::CopyBitmap(bitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return result;
}

} // namespace sample
