// Composing the screen from the top-level windows' backing bitmaps, only where something changed.
#include "screen_composer.h"

#include "core.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// A window's shape in window coordinates: its whole bitmap, cut to its region when it has one.
RectSet WindowShape(const Window* w, int width, int height)
{
    // The region is in window coordinates, like the rectangle it cuts.
    RectSet shape(RECT{0, 0, width, height});
    if (w->region)
        shape.Intersect(RegionSet(w->region, 0, 0));
    return shape;
}

// Only visible, not minimized windows with a backing bitmap reach the screen.
bool Shown(const Window* w) { return w && (w->style & WS_VISIBLE) && !w->minimized && w->backing; }

} // namespace

void ScreenComposer::PixelsChanged(const Window* top, const RECT& rect)
{
    // Nothing to record while a full composition is due or when the window cannot be seen.
    if (all_ || !Shown(top))
        return;
    RECT r = rect;
    OffsetRect(&r, top->rect.left, top->rect.top);
    dirty_.Add(r);
    // Past 64 rectangles the set becomes its bounding box, composing extra pixels but keeping
    // later set operations short.
    if (dirty_.Rects().size() > kMaxDirtyRects)
        dirty_ = RectSet(dirty_.Bounds());
}

const std::vector<uint32_t>& ScreenComposer::Update(SIZE size)
{
    // Negative sizes count as zero, giving an empty screen.
    size.cx = std::max<LONG>(0, size.cx);
    size.cy = std::max<LONG>(0, size.cy);
    // A new size discards the kept pixels and forces everything to be composed.
    if (size.cx != size_.cx || size.cy != size_.cy) {
        pixels_.assign(size_t(size.cx) * size_t(size.cy), 0);
        size_ = size;
        all_ = true;
    }
    COLORREF desk = GetSysColor(COLOR_BACKGROUND);
    // A new desktop colour changes every uncovered pixel, so everything is composed.
    if (desk != desktop_) {
        desktop_ = desk;
        all_ = true;
    }
    const RECT screen{0, 0, size.cx, size.cy};
    RectSet todo = all_ ? RectSet(screen) : dirty_;
    // Dirty rectangles may lie partly off screen; clipping keeps the row writes inside pixels_.
    todo.Intersect(screen);
    all_ = false;
    dirty_.Clear();
    if (todo.Empty())
        return pixels_;

    // Each pixel is written once: from the top window down, a window takes what the windows above
    // left of the part to compose, and the desktop colour goes where no window lies.
    struct Part {
        const Window* window;
        gdi::BitmapInfo bits;
        RectSet shape; // screen coordinates
    };
    std::vector<Part> parts;
    RectSet desktopPart = todo;
    std::vector<HWND> tops = TopLevelsBottomToTop();
    // Walks from the top window down and stops once no uncomposed area is left; windows whose
    // bitmap is missing or not 32 bits per pixel are skipped.
    for (auto h = tops.rbegin(); h != tops.rend() && !desktopPart.Empty(); ++h) {
        Window* w = W(*h);
        gdi::BitmapInfo src;
        if (!Shown(w) || !gdi::DescribeBitmap(w->backing, &src) || src.bitsPerPixel != 32)
            continue;
        RectSet shape = WindowShape(w, src.width, src.height);
        shape.Offset(w->rect.left, w->rect.top);
        shape.Intersect(desktopPart);
        if (shape.Empty())
            continue;
        for (const RECT& r : shape.Rects())
            desktopPart.Subtract(r);
        parts.push_back(Part{w, src, std::move(shape)});
    }

    const size_t stride = size_t(size.cx);
    // The desktop COLORREF becomes the 0x00RRGGBB layout: RGB(0, 128, 128) gives 0x00008080.
    const uint32_t deskPixel = (uint32_t(GetRValue(desk)) << 16) | (uint32_t(GetGValue(desk)) << 8) | GetBValue(desk);
    for (const RECT& r : desktopPart.Rects())
        for (LONG y = r.top; y < r.bottom; ++y)
            std::fill_n(pixels_.data() + size_t(y) * stride + size_t(r.left), size_t(r.right - r.left), deskPixel);
    // The parts do not overlap, so the order they are copied in does not matter.
    for (const Part& part : parts) {
        const RECT& at = part.window->rect;
        for (const RECT& r : part.shape.Rects()) {
            const size_t bytes = size_t(r.right - r.left) * 4;
            for (LONG y = r.top; y < r.bottom; ++y) {
                auto* srow =
                    reinterpret_cast<const uint32_t*>(part.bits.bits + size_t(y - at.top) * size_t(part.bits.stride));
                std::memcpy(pixels_.data() + size_t(y) * stride + size_t(r.left), srow + (r.left - at.left), bytes);
            }
        }
    }
    return pixels_;
}

COLORREF ScreenComposer::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= size_.cx || y >= size_.cy)
        return CLR_INVALID;
    uint32_t p = pixels_[size_t(y) * size_t(size_.cx) + size_t(x)];
    // Turns the kept 0x00RRGGBB value back into a COLORREF.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

} // namespace user
