// Solid pens (cosmetic when one pixel wide, else wide with round ends and joins) and solid brushes.
#pragma once

#include "objects.h"

namespace gdi {

class Pen : public Object {
public:
    static constexpr Kind kKind = Kind::Pen;
    Pen(int style, int width, COLORREF colour) : Object(Kind::Pen), style(style), width(width), colour(colour) {}
    int style;
    int width; // 0 and 1 draw one-pixel lines
    COLORREF colour;
    bool Null() const { return style == PS_NULL; }
};

class Brush : public Object {
public:
    static constexpr Kind kKind = Kind::Brush;
    Brush(UINT style, COLORREF colour) : Object(Kind::Brush), style(style), colour(colour) {}
    UINT style;
    COLORREF colour;
    bool Null() const { return style == BS_NULL; }
};

// Stock objects (created on first use, never freed).
Pen* StockPen(int index);
Brush* StockBrush(int index);

} // namespace gdi
