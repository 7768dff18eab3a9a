// Image lists: equally sized pictures kept with a mask, drawn transparently where the mask says.
#include "controls_state.h"

#include <memory>
#include <unordered_map>

namespace user::ctl {
namespace {

// Keeps each image list as an ImageList object owned by the control state's imageLists map and
// reached through a handle in the shared handle table, which L resolves back to the object;
// callers treat a null result as an invalid handle. ImageList_Create records the picture size and
// whether masking is on, then registers the handle. ImageList_AddMasked cuts a bitmap into
// cx-by-cy tiles, read pixel by pixel into colour and transparency arrays. ImageList_Draw writes
// one stored image into a device context pixel by pixel, skipping transparent pixels.
// ImageList_Destroy unregisters the handle and then drops the owned object.
ImageList* L(HIMAGELIST h) { return handles::FindAs<ImageList>(h, handles::Kind::ImageList); }

} // namespace
} // namespace user::ctl

using namespace user::ctl;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int)
{
    // Both sides must be 1 to 4096; anything else returns null and registers nothing.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return nullptr;
    auto list = std::make_unique<ImageList>();
    list->cx = cx;
    list->cy = cy;
    list->masked = (flags & ILC_MASK) != 0;
    // The initial count is only a capacity hint, kept within 0..1024 so a negative or huge value
    // cannot force a large allocation.
    list->images.reserve(size_t(std::max(0, std::min(initial, 1024))));
    HIMAGELIST h = handles::AddAs<HIMAGELIST>(handles::Kind::ImageList, list.get());
    // The handle table holds only the raw pointer, so ownership moves into imageLists once a
    // handle exists; if no handle was issued, the list is freed as `list` leaves scope.
    if (h)
        CS().imageLists[h] = std::move(list);
    return h;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    // An unknown handle returns FALSE and leaves the map untouched.
    if (!handles::Remove(list, handles::Kind::ImageList))
        return FALSE;
    CS().imageLists.erase(list);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    ImageList* l = L(list);
    return l ? int(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    ImageList* l = L(list);
    if (!l || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask)
{
    ImageList* l = L(list);
    BITMAP bm{};
    // The bitmap must hold at least one full tile in each direction.
    if (!l || !bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth < l->cx || bm.bmHeight < l->cy)
        return -1;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!mem)
        return -1;
    HGDIOBJ old = SelectObject(mem, bitmap);
    int first = int(l->images.size());
    // The top byte is dropped from the key and from every sampled pixel, so the comparison uses
    // RGB only.
    mask &= 0xFFFFFF;
    // A wide bitmap holds several pictures side by side.
    for (int x0 = 0; x0 + l->cx <= bm.bmWidth; x0 += l->cx) {
        ImageList::Image img;
        // With cx 16 and a bitmap 50 wide, tiles start at x0 = 0, 16 and 32, and the last 2
        // columns are ignored; rows below cy are never read.
        img.pixels.resize(size_t(l->cx) * size_t(l->cy));
        img.transparent.resize(img.pixels.size());
        for (int y = 0; y < l->cy; ++y)
            for (int x = 0; x < l->cx; ++x) {
                COLORREF c = GetPixel(mem, x0 + x, y) & 0xFFFFFF;
                size_t i = size_t(y) * size_t(l->cx) + size_t(x);
                img.pixels[i] = c;
                // Transparency is recorded only for lists created with ILC_MASK, so an unmasked
                // list has no flagged pixels.
                img.transparent[i] = l->masked && c == mask;
            }
        l->images.push_back(std::move(img));
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    // Returns the index of the first new image: a list holding 3 images that gains 3 tiles returns
    // 3, and the new images are 3..5.
    return int(l->images.size()) > first ? first : -1;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    ImageList* l = L(list);
    if (!l || !dc || index < 0 || index >= int(l->images.size()))
        return FALSE;
    const ImageList::Image& img = l->images[size_t(index)];
    // Because an unmasked list has no flagged pixels, ILD_TRANSPARENT changes nothing for it.
    bool transparent = (style & ILD_TRANSPARENT) || l->masked;
    for (int py = 0; py < l->cy; ++py)
        for (int px = 0; px < l->cx; ++px) {
            size_t i = size_t(py) * size_t(l->cx) + size_t(px);
            if (transparent && img.transparent[i])
                continue;
            SetPixel(dc, x + px, y + py, img.pixels[i]);
        }
    return TRUE;
}
