// The cross drawn at the centre of the globe view on request.
#pragma once

#include "platform/wingdi.h"

class CMapCross {
public:
    virtual ~CMapCross() = default;

    int32_t armWidth = 50;
    int32_t armHeight = 50;
    int32_t penWidth = 1;
    COLORREF colour = 0x0000FF;

    // Two lines crossing at (x, y); nothing for a null dc.
    void Draw(HDC dc, int x, int y) const;
};
