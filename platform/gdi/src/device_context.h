// A device context: the drawing state (selected objects, colours, modes, clip, current position)
// and the pixels it draws into, reached through a Canvas for the length of one call.
#pragma once

#include "bitmap.h"
#include "objects.h"
#include "pen_brush.h"
#include "region.h"

#include "platform/gdi.h"

#include <optional>
#include <vector>

namespace gdi {

class Font;

// What one drawing call may touch: a bitmap, where the DC's (0, 0) lies in it, and the visible
// rectangles in bitmap coordinates (inside the bitmap, not overlapping).
struct Canvas {
    Bitmap* bitmap = nullptr;
    POINT origin;
    std::vector<RECT> clip;
    WindowTarget* target = nullptr;

    bool Visible(int bx, int by) const
    {
        for (const RECT& r : clip)
            if (bx >= r.left && bx < r.right && by >= r.top && by < r.bottom)
                return true;
        return false;
    }
    // Tells a window's display that pixels in this DC rectangle changed.
    void Changed(RECT dcRect) const;
};

class DeviceContext : public Object {
public:
    static constexpr Kind kKind = Kind::DeviceContext;
    enum class Type { Screen, Memory, Window };

    explicit DeviceContext(Type type);
    ~DeviceContext() override;

    Type type;
    Bitmap* bitmap = nullptr; // memory DC only
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    std::optional<RectSet> clipRegion; // DC coordinates
    WindowTarget* target = nullptr;    // window DC only
    std::optional<DeviceCaps> caps;    // a device DC's own capabilities (else the screen's)

    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position;

    // False when the DC has no pixels (the screen DC, a window without a bitmap); drawing then does nothing.
    bool GetCanvas(Canvas* canvas) const;
    // The format pixels of this DC have (the screen's for a DC without a bitmap).
    PixelFormat Format() const;
    int BitsPerPixel() const;
    // Replaces the selected object of its kind; returns the previous one.
    Object* Select(Object* object);
};

// The screen's pixel format.
PixelFormat ScreenFormat();

// Transfer coordinates beyond +-2^27 are refused so that sums of them cannot overflow.
inline bool SaneCoordinate(int v)
{
    constexpr int kLimit = 1 << 27;
    return v > -kLimit && v < kLimit;
}

// The one block transfer behind PatBlt, BitBlt, StretchBlt and the DIB calls; `stretch` applies the
// DC's stretch mode when the source is shrunk.
BOOL StretchTransfer(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop, bool stretch);

} // namespace gdi
