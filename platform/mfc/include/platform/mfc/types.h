// Value types of the framework: points, sizes and rectangles with the helpers window code uses.
#pragma once

#include "platform/windef.h"

#include <algorithm>

// A SIZE with constructors and field-wise equality; it adds no arithmetic of its own.
class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int x, int y) { cx = x, cy = y; }
    CSize(const SIZE& s) { cx = s.cx, cy = s.cy; }
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int px, int py) { x = px, y = py; }
    CPoint(const POINT& p) { x = p.x, y = p.y; }
    // A point packed in a message parameter (signed 16-bit halves).
    explicit CPoint(LPARAM packed) { x = GET_X_LPARAM(packed), y = GET_Y_LPARAM(packed); }
    void Offset(int dx, int dy) { x += dx, y += dy; }
    // Adding or subtracting a size moves the point, while a point minus a point gives their
    // distance as a size: (10,5) - (3,2) is the size (7,3).
    CPoint operator+(const CSize& s) const { return {int(x + s.cx), int(y + s.cy)}; }
    CPoint operator-(const CSize& s) const { return {int(x - s.cx), int(y - s.cy)}; }
    CSize operator-(const POINT& p) const { return {int(x - p.x), int(y - p.y)}; }
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    CRect(const RECT& r) { left = r.left, top = r.top, right = r.right, bottom = r.bottom; }
    // Right and bottom are the top-left plus the size: (2,3) with size (10,4) gives right 12 and
    // bottom 7.
    CRect(const POINT& topLeft, const SIZE& size)
    {
        left = topLeft.x, top = topLeft.y, right = topLeft.x + size.cx, bottom = topLeft.y + size.cy;
    }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {int(left), int(top)}; }
    CPoint BottomRight() const { return {int(right), int(bottom)}; }
    // Integer division truncates toward zero, so left 0, right 5 gives x 2, and left -5, right 0
    // gives x -2.
    CPoint CenterPoint() const { return {int((left + right) / 2), int((top + bottom) / 2)}; }
    // A rectangle with zero or negative width or height counts as empty, while null means all four
    // edges are 0: CRect(5,5,5,5) is empty but not null.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top edges are inside, right and bottom outside: (0,0,10,10) holds (9,9) but not
    // (10,5).
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Each side moves by the amount, so the width changes by twice dx; DeflateRect is the same
    // with the signs flipped.
    void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
    friend bool operator==(const CRect& a, const CRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};
