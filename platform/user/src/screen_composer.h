// The screen as the user sees it, kept between compositions: the parts where windows drew since the
// last one are composed again, the rest is kept.
#pragma once

#include "platform/wingdi.h"
#include "rect_set.h"

#include <cstdint>
#include <vector>

namespace user {

struct Window;

class ScreenComposer {
public:
    // Pixels of a visible top-level window changed (`rect` in window coordinates).
    void PixelsChanged(const Window* top, const RECT& rect);
    // Windows appeared, went, moved, changed size, z order, region or visibility: everything is
    // composed again next time.
    void LayoutChanged() { all_ = true; }

    // Brings the kept screen up to date for a screen of `size` (the desktop colour, then every
    // visible top-level backing bitmap bottom to top, shaped by its region), composing only what
    // changed since the last call. The pixels are 0x00RRGGBB, `size.cx` a row, top row first.
    const std::vector<uint32_t>& Update(SIZE size);
    // A pixel of the screen as of the last Update; CLR_INVALID outside it.
    COLORREF PixelAt(int x, int y) const;

private:
    // Beyond this many separate rectangles their bounds are composed instead.
    static constexpr size_t kMaxDirtyRects = 64;

    std::vector<uint32_t> pixels_;
    SIZE size_{0, 0};
    COLORREF desktop_ = CLR_INVALID;
    RectSet dirty_; // screen coordinates
    bool all_ = true;
};

} // namespace user
