// Composing a sprite and its subtree into a target bitmap. Every rule works through a work bitmap of
// the sprite's size that starts as a copy of what lies below, so children are clipped to their
// parent and every pixel of the sprite's rectangle is written from something defined.
#include "launcher/sprite.h"
#include "launcher/sprite_view.h"

#include <algorithm>

namespace launcher {

void TSprite::Draw(Bitmap32& target)
{
    StepAnimation(view_.FrameTime());
    if (!visible_) return;
    if (!FrameValid() && children_.empty() && color_ == clNone) return;
    const RECT self = SpriteRect(left_, top_, width_, height_);
    if (transparent_)
        DrawKeyed(target, self);
    else if (MaskValid() && FrameValid())
        DrawMasked(target, self);
    else if (MaskValid())
        DrawChildrenMasked(target, self);
    else
        DrawOpaque(target, self);
}

void TSprite::DrawChildren(Bitmap32& work)
{
    ForEachInZOrder(children_, [&work](TSprite& child) { child.Draw(work); });
}

namespace {
// A work bitmap of the sprite's size holding what lies below it in the target.
Bitmap32 Below(const Bitmap32& target, const RECT& self)
{
    Bitmap32 work(self.right - self.left, self.bottom - self.top);
    work.Transfer(Bounds(0, 0, work.Width(), work.Height()), target, self);
    return work;
}

void PutBack(Bitmap32& target, const RECT& self, const Bitmap32& work)
{
    target.Transfer(self, work, Bounds(0, 0, work.Width(), work.Height()));
}
} // namespace

// Opaque: the frame (or the colour) in the frame area over what lies below, the children on top.
// What lies below is always copied in first, also where the frame appears to cover the rectangle:
// a stretched frame scrolled left or up leaves a strip uncovered whatever its slot size, and an
// uncopied work bitmap would put undefined pixels there.
void TSprite::DrawOpaque(Bitmap32& target, const RECT& self)
{
    Bitmap32 b = Below(target, self);
    if (FrameValid())
        b.Transfer(FrameArea(), strip_, FrameSource());
    else if (color_ != clNone)
        b.Fill(FrameArea(), color_);
    DrawChildren(b);
    PutBack(target, self, b);
}

// Clears the parts of g outside the frame area (the mask only covers the frame area).
void TSprite::BlackenOutsideFrameArea(Bitmap32& g) const
{
    const int64_t w = g.Width(), h = g.Height();
    int64_t top = std::max<int64_t>(scrollY_, 0), left = std::max<int64_t>(scrollX_, 0), right = 0, bottom = 0;
    if (stretch_) {
        if (scrollX_ < 0) right = -int64_t(scrollX_);
        if (scrollY_ < 0) bottom = -int64_t(scrollY_);
    } else {
        right = std::max<int64_t>(w - (int64_t(scrollX_) + frameWidth_), 0);
        bottom = std::max<int64_t>(h - (int64_t(scrollY_) + frameHeight_), 0);
    }
    top = std::min(top, h);
    bottom = std::min(bottom, h);
    left = std::min(left, w);
    right = std::min(right, w);
    if (top > 0) g.Fill(SpriteRect(0, 0, w, top), kBlack);
    if (left > 0) g.Fill(SpriteRect(0, top, left, h - bottom - top), kBlack);
    if (right > 0) g.Fill(SpriteRect(w - right, top, right, h - bottom - top), kBlack);
    if (bottom > 0) g.Fill(SpriteRect(0, h - bottom, w, bottom), kBlack);
}

// Frame through mask: background AND inverted mask, OR foreground AND mask.
void TSprite::DrawMasked(Bitmap32& target, const RECT& self)
{
    const int m = MaskIndex();
    const RECT fa = FrameArea();
    Bitmap32 b = Below(target, self);
    Bitmap32 inverted = MaskBitmap(m);
    inverted.Invert();
    b.Transfer(fa, inverted, Bounds(0, 0, inverted.Width(), inverted.Height()), RasterOp::andSrc);

    Bitmap32 g(b.Width(), b.Height());
    g.Transfer(fa, strip_, FrameSource());
    DrawChildren(g);
    g.Transfer(fa, strip_, MaskSource(m), RasterOp::andSrc);
    BlackenOutsideFrameArea(g);

    b.Transfer(Bounds(0, 0, b.Width(), b.Height()), g, Bounds(0, 0, g.Width(), g.Height()), RasterOp::orSrc);
    PutBack(target, self, b);
}

// Children through mask, without a frame.
void TSprite::DrawChildrenMasked(Bitmap32& target, const RECT& self)
{
    if (children_.empty()) return;
    const int m = MaskIndex();
    const RECT fa = FrameArea();
    Bitmap32 b = Below(target, self);
    Bitmap32 g = b;
    DrawChildren(g);
    g.Transfer(fa, strip_, MaskSource(m), RasterOp::andSrc);
    Bitmap32 inverted = MaskBitmap(m);
    inverted.Invert();
    b.Transfer(fa, inverted, Bounds(0, 0, inverted.Width(), inverted.Height()), RasterOp::andSrc);
    BlackenOutsideFrameArea(g);
    b.Transfer(Bounds(0, 0, b.Width(), b.Height()), g, Bounds(0, 0, g.Width(), g.Height()), RasterOp::orSrc);
    PutBack(target, self, b);
}

// Key colour: the frame's pixels other than its bottom-left colour. Without a valid frame there is
// no key colour and nothing of the strip is shown.
void TSprite::DrawKeyed(Bitmap32& target, const RECT& self)
{
    Bitmap32 b = Below(target, self);
    if (FrameValid()) {
        const COLORREF key = strip_.Pixel(int(FrameX(currentFrame_)), frameHeight_ - 1);
        b.TransferKeyed(FrameArea(), strip_, FrameSource(), key);
    }
    DrawChildren(b);
    PutBack(target, self, b);
}

} // namespace launcher
