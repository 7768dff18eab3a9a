// Feeds arbitrary bytes to ExtCreateRegion; a region that is made is combined, read back and used
// as the clip of a small drawing, so every path that touches its rectangles runs.
#include "platform/gdi.h"
#include "platform/wingdi.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The record is copied so that it is aligned and exactly as long as `size` says.
    std::vector<uint8_t> copy(data, data + size);
    HRGN region = ExtCreateRegion(nullptr, DWORD(size), size ? reinterpret_cast<const RGNDATA*>(copy.data()) : nullptr);
    if (!region)
        return 0;
    RECT box;
    GetRgnBox(region, &box);
    PtInRegion(region, box.left, box.top);
    HRGN other = CreateRectRgn(box.left, box.top, box.left + (box.right - box.left) / 2, box.bottom);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF})
        CombineRgn(out, region, other, mode);
    DWORD needed = GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> back(needed);
    if (GetRegionData(region, needed, reinterpret_cast<RGNDATA*>(back.data())) == needed) {
        HRGN again = ExtCreateRegion(nullptr, needed, reinterpret_cast<const RGNDATA*>(back.data()));
        if (again && !EqualRgn(again, region))
            __builtin_trap();
        DeleteObject(again);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SelectClipRgn(dc, region);
    PatBlt(dc, 0, 0, 16, 16, WHITENESS);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(out);
    DeleteObject(other);
    DeleteObject(region);
    return 0;
}
