// Module resources in code: lookups, version text and 4-bit pictures from hexadecimal rows.
#include "platform/com/module_resources.h"

namespace com {

// Linear search; with duplicate ids the first entry wins, and the pointer stays valid only while
// this object's strings are unchanged.
const std::string* ModuleResources::FindString(UINT id) const
{
    for (const auto& [key, text] : strings)
        if (key == id)
            return &text;
    return nullptr;
}

const BitmapResource* ModuleResources::FindBitmap(UINT id) const
{
    for (const BitmapResource& b : bitmaps)
        if (b.id == id)
            return &b;
    return nullptr;
}

std::string VersionText(const std::array<WORD, 4>& version)
{
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) + "." +
           std::to_string(version[3]);
}

// Each row is one line of pixels and each character one 4-bit palette index; e.g. rows "0F" and
// "A1" give a 2×2 bitmap with indices 0, 15, 10, 1. Rows of unequal length, or any character
// outside 0-9 and uppercase A-F, return a bitmap with only its id set.
BitmapResource BitmapFromRows(UINT id, const std::vector<std::string>& rows)
{
    BitmapResource b;
    b.id = id;
    if (rows.empty())
        return b;
    const size_t width = rows[0].size();
    std::vector<uint8_t> indices;
    for (const std::string& row : rows) {
        if (row.size() != width)
            return b;
        for (char c : row) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return b;
            indices.push_back(uint8_t(digit));
        }
    }
    b.width = int(width);
    b.height = int(rows.size());
    b.indices = std::move(indices);
    return b;
}

DWORD StandardPaletteColour(int index)
{
    static const DWORD kColours[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                       0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                       0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    // Indexes outside 0-15 give 0.
    return index >= 0 && index < 16 ? kColours[index] : 0;
}

} // namespace com
