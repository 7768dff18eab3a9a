// Composing a sprite and its subtree into a target bitmap. Every rule works through a work bitmap of
// the sprite's rectangle (the part of it on the target) that starts as a copy of what lies below,
// so children are clipped to their parent and every pixel of the rectangle is written from
// something defined.
#include "launcher/sprite.h"
#include "launcher/sprite_view.h"

#include <algorithm>

namespace launcher {

void TSprite::Draw(Bitmap32& target, int64_t originX, int64_t originY)
{
    StepAnimation(view_.FrameTime());
    if (!visible_)
        return;
    if (!FrameValid() && children_.empty() && color_ == clNone)
        return;
    // Work bitmaps cover only the part of the sprite that lies on the target; everything else
    // would be cut away when the work bitmap goes back, so the pixels are the same.
    const RECT self = SpriteRect(left_ - originX, top_ - originY, width_, height_);
    const RECT onTarget = Bounds(0, 0, target.Width(), target.Height());
    Part part;
    if (!IntersectRect(&part.onTarget, &self, &onTarget))
        part.onTarget = RECT{self.left, self.top, self.left, self.top};
    part.x = part.onTarget.left - self.left;
    part.y = part.onTarget.top - self.top;
    if (transparent_)
        DrawKeyed(target, part);
    else if (MaskValid() && FrameValid())
        DrawMasked(target, part);
    else if (MaskValid())
        DrawChildrenMasked(target, part);
    else
        DrawOpaque(target, part);
}

RECT TSprite::Part::Local(const RECT& r) const
{
    return SpriteRect(int64_t(r.left) - x, int64_t(r.top) - y, int64_t(r.right) - r.left, int64_t(r.bottom) - r.top);
}

void TSprite::DrawChildren(Bitmap32& work, const Part& part)
{
    ForEachInZOrder(children_, [&](TSprite& child) { child.Draw(work, part.x, part.y); });
}

namespace {
// A work bitmap of the visible part holding what lies below it in the target.
Bitmap32 Below(const Bitmap32& target, const RECT& part)
{
    Bitmap32 work(part.right - part.left, part.bottom - part.top);
    work.Transfer(Bounds(0, 0, work.Width(), work.Height()), target, part);
    return work;
}

void PutBack(Bitmap32& target, const RECT& part, const Bitmap32& work)
{
    target.Transfer(part, work, Bounds(0, 0, work.Width(), work.Height()));
}

RECT All(const Bitmap32& b) { return Bounds(0, 0, b.Width(), b.Height()); }
} // namespace

// Opaque: the frame (or the colour) in the frame area over what lies below, the children on top.
// What lies below is always copied in first, also where the frame appears to cover the rectangle:
// a stretched frame scrolled left or up leaves a strip uncovered whatever its slot size, and an
// uncopied work bitmap would put undefined pixels there.
void TSprite::DrawOpaque(Bitmap32& target, const Part& part)
{
    Bitmap32 b = Below(target, part.onTarget);
    if (FrameValid())
        b.Transfer(part.Local(FrameArea()), strip_, FrameSource());
    else if (color_ != clNone)
        b.Fill(part.Local(FrameArea()), color_);
    DrawChildren(b, part);
    PutBack(target, part.onTarget, b);
}

// Clears the parts of g outside the frame area (the mask only covers the frame area).
void TSprite::BlackenOutsideFrameArea(Bitmap32& g, const Part& part) const
{
    const int64_t w = width_, h = height_;
    int64_t top = std::max<int64_t>(scrollY_, 0), left = std::max<int64_t>(scrollX_, 0), right = 0, bottom = 0;
    if (stretch_) {
        if (scrollX_ < 0)
            right = -int64_t(scrollX_);
        if (scrollY_ < 0)
            bottom = -int64_t(scrollY_);
    } else {
        right = std::max<int64_t>(w - (int64_t(scrollX_) + frameWidth_), 0);
        bottom = std::max<int64_t>(h - (int64_t(scrollY_) + frameHeight_), 0);
    }
    top = std::clamp<int64_t>(top, 0, std::max<int64_t>(h, 0));
    bottom = std::clamp<int64_t>(bottom, 0, std::max<int64_t>(h, 0));
    left = std::clamp<int64_t>(left, 0, std::max<int64_t>(w, 0));
    right = std::clamp<int64_t>(right, 0, std::max<int64_t>(w, 0));
    if (top > 0)
        g.Fill(part.Local(SpriteRect(0, 0, w, top)), kBlack);
    if (left > 0)
        g.Fill(part.Local(SpriteRect(0, top, left, h - bottom - top)), kBlack);
    if (right > 0)
        g.Fill(part.Local(SpriteRect(w - right, top, right, h - bottom - top)), kBlack);
    if (bottom > 0)
        g.Fill(part.Local(SpriteRect(0, h - bottom, w, bottom)), kBlack);
}

// Frame through mask: background AND inverted mask, OR foreground AND mask.
void TSprite::DrawMasked(Bitmap32& target, const Part& part)
{
    const int m = MaskIndex();
    const RECT fa = part.Local(FrameArea());
    Bitmap32 b = Below(target, part.onTarget);
    Bitmap32 inverted = MaskBitmap(m);
    inverted.Invert();
    b.Transfer(fa, inverted, All(inverted), RasterOp::andSrc);

    Bitmap32 g(b.Width(), b.Height());
    g.Transfer(fa, strip_, FrameSource());
    DrawChildren(g, part);
    g.Transfer(fa, strip_, MaskSource(m), RasterOp::andSrc);
    BlackenOutsideFrameArea(g, part);

    b.Transfer(All(b), g, All(g), RasterOp::orSrc);
    PutBack(target, part.onTarget, b);
}

// Children through mask, without a frame.
void TSprite::DrawChildrenMasked(Bitmap32& target, const Part& part)
{
    if (children_.empty())
        return;
    const int m = MaskIndex();
    const RECT fa = part.Local(FrameArea());
    Bitmap32 b = Below(target, part.onTarget);
    Bitmap32 g = b;
    DrawChildren(g, part);
    g.Transfer(fa, strip_, MaskSource(m), RasterOp::andSrc);
    Bitmap32 inverted = MaskBitmap(m);
    inverted.Invert();
    b.Transfer(fa, inverted, All(inverted), RasterOp::andSrc);
    BlackenOutsideFrameArea(g, part);
    b.Transfer(All(b), g, All(g), RasterOp::orSrc);
    PutBack(target, part.onTarget, b);
}

// Key colour: the frame's pixels other than its bottom-left colour. Without a valid frame there is
// no key colour and nothing of the strip is shown.
void TSprite::DrawKeyed(Bitmap32& target, const Part& part)
{
    Bitmap32 b = Below(target, part.onTarget);
    if (FrameValid()) {
        const COLORREF key = strip_.Pixel(int(FrameX(currentFrame_)), frameHeight_ - 1);
        b.TransferKeyed(part.Local(FrameArea()), strip_, FrameSource(), key);
    }
    DrawChildren(b, part);
    PutBack(target, part.onTarget, b);
}

} // namespace launcher
