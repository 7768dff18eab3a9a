/*
 * Holds the view's top-level sprites, renders them into a back bitmap and finds the sprite under a
 * point. Sprites live in owning lists: the top level in sprites_, nested ones in each sprite's
 * children_. Z-order values are kept dense from 0 by renumbering after each deletion. Render
 * stamps the frame time, advances motion over the whole tree, fills the background and draws
 * top-level sprites by ascending z-order. SpriteAt collects every visible sprite whose clipped
 * rectangle contains the point, parents before children, then walks that list backward so the
 * topmost sprite that passes its own pixel test and its ancestors' masks wins.
 */
#include "launcher/sprite_view.h"

#include "launcher/sprite_rect_list.h"

#include <algorithm>

namespace launcher {

TSpriteView::TSpriteView(TComponent* owner) : TGraphicControl(owner)
{
    // Bounds are set first so the initial Render sizes back_ to 256 by 256.
    TControl::SetBounds(0, 0, 256, 256);
    clock_.Start();
    Render();
    frameTimer_ = new TTimer(this);
    // The timer starts disabled; SetActive or SetFramesPerSecond turn it on.
    frameTimer_->SetEnabled(false);
    // The interval is 1000 ms divided by frames per second, at least 1: 30 fps gives 33 ms, and
    // 2000 fps gives 1.
    frameTimer_->SetInterval(uint32_t(std::max(1000 / framesPerSecond_, 1)));
    frameTimer_->SetOnTimer([this] { FrameTimerTick(); });
}

TSpriteView::~TSpriteView()
{
    FreeClickRepeatTimer();
    delete frameTimer_;
    frameTimer_ = nullptr;
    // Deleting index 0 until the list is empty drains it, and each deletion renumbers the
    // remaining z-orders.
    while (!sprites_.empty())
        DeleteSprite(0);
}

int TSpriteView::AddSprite()
{
    sprites_.push_back(std::make_unique<TSprite>(*this, nullptr));
    return int(sprites_.size()) - 1;
}

TSprite* TSpriteView::NewSprite() { return Sprites(AddSprite()); }

TSprite* TSpriteView::Sprites(int i) const
{
    // Negative or past-end indexes throw ESpriteIndexOutOfBounds; the returned pointer stays owned
    // by sprites_.
    if (i < 0 || i >= int(sprites_.size()))
        throw ESpriteIndexOutOfBounds();
    return sprites_[size_t(i)].get();
}

void TSpriteView::DeleteSprite(int i)
{
    TSprite* sprite = Sprites(i);
    // Children go first, front to back, and then erasing the unique_ptr destroys the sprite
    // itself.
    while (sprite->ChildCount() > 0)
        sprite->DeleteChild(0);
    sprites_.erase(sprites_.begin() + i);
    RenumberZOrder(sprites_);
}

const SpriteList& TSpriteView::SpriteListOf(const TSprite* container) const
{
    // A null container stands for the top level.
    return container ? container->children_ : sprites_;
}

SpriteList& TSpriteView::SpriteListOf(const TSprite* container)
{
    return container ? const_cast<TSprite*>(container)->children_ : sprites_;
}

void TSpriteView::RenumberZOrder(SpriteList& sprites)
{
    // This is a stable insertion by current z-order: each sprite goes before the first placed
    // sprite with a higher value, so equal values keep list order. Values are then rewritten as
    // 0..n-1. For example, z-orders 3, 0, 3 become 1, 0, 2.
    std::vector<TSprite*> ordered;
    for (const auto& s : sprites) {
        auto at = std::find_if(ordered.begin(), ordered.end(), [&](TSprite* o) { return o->ZOrder() > s->ZOrder(); });
        ordered.insert(at, s.get());
    }
    for (size_t k = 0; k < ordered.size(); ++k)
        ordered[k]->zOrder_ = int32_t(k);
}

void TSpriteView::SetColor(COLORREF colour)
{
    if (colour == color_)
        return;
    color_ = colour;
    // Only an actual change requests a render.
    needsRender_ = true;
}

namespace {
// Pre-order depth-first walk: each sprite is visited before its children, in list order rather
// than z-order.
void Walk(const SpriteList& sprites, const std::function<void(TSprite&)>& fn)
{
    for (const auto& s : sprites) {
        fn(*s);
        Walk(s->ChildList(), fn);
    }
}
} // namespace

bool TSpriteView::AnyPlaying() const
{
    bool playing = false;
    Walk(sprites_, [&playing](TSprite& s) { playing = playing || s.Playing(); });
    return playing;
}

void TSpriteView::Render()
{
    frameTime_ = MasterTime();
    // back_ is resized only when the control's size differs from it.
    if (back_.Width() != Width() || back_.Height() != Height())
        back_.SetSize(Width(), Height());

    bool moving = false;
    Walk(sprites_, [this, &moving](TSprite& s) {
        // Every sprite's motion is updated with the same frame time before anything is drawn.
        s.UpdateMotion(frameTime_);
        moving = moving || s.MotionRunning() || s.ScrollRunning();
    });

    // With clNone, back_ is not filled here.
    if (color_ != clNone)
        back_.Fill(Bounds(0, 0, Width(), Height()), color_);

    // Drawing goes through z = 0, 1, 2, … and stops at the first value no sprite has, so top-level
    // z-orders must be dense from 0.
    for (int z = 0;; ++z) {
        auto it = std::find_if(sprites_.begin(), sprites_.end(), [z](const auto& s) { return s->ZOrder() == z; });
        if (it == sprites_.end())
            break;
        (*it)->Draw(back_);
    }
    // Another render is requested only while some motion or scroll is running.
    needsRender_ = moving;
}

// ---- hit test -----------------------------------------------------------------------------------

namespace {

struct Point64 {
    int64_t x, y;
};

// A position inside a frame area scaled to the slot when the sprite stretches. Negative positions
// lie outside the frame area and stay negative, so they can never be taken for column or row 0.
Point64 ToSlot(const TSprite& s, int64_t dx, int64_t dy)
{
    if (s.Stretch()) {
        // For a stretched sprite, a frame width of 32 and a sprite width of 64 turn dx 10 into
        // slot column 5.
        if (dx >= 0 && s.Width() != 0)
            dx = int64_t(s.FrameWidth()) * dx / s.Width();
        if (dy >= 0 && s.Height() != 0)
            dy = int64_t(s.FrameHeight()) * dy / s.Height();
    }
    return {dx, dy};
}

bool InSlot(const TSprite& s, Point64 d)
{
    return d.x >= 0 && d.y >= 0 && d.x < s.FrameWidth() && d.y < s.FrameHeight();
}

COLORREF SlotPixel(const TSprite& s, int64_t slotX, Point64 d)
{
    // The column is clamped to the range -1 to INT32_MAX before the int conversion, so a huge
    // offset cannot wrap to a valid column.
    return s.Strip().Pixel(int(std::clamp<int64_t>(slotX + d.x, -1, INT32_MAX)), int(d.y));
}

// The test is half-open: the right and bottom edges lie outside.
bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void Collect(TSpriteRectList& list, TSprite& s, int64_t ox, int64_t oy, const RECT& clip, int x, int y)
{
    // An invisible sprite skips its whole subtree.
    if (!s.Visible())
        return;
    const RECT r = SpriteRect(ox + s.Left(), oy + s.Top(), s.Width(), s.Height());
    RECT inner;
    if (!IntersectRect(&inner, &r, &clip) || !Contains(inner, x, y))
        return;
    // The point lies in the rectangle cut by the parent's clip. Children recurse with that cut as
    // their clip and this sprite's absolute origin, so a child can only be collected inside every
    // ancestor.
    list.Add(&s, r, inner);
    ForEachInZOrder(s.ChildList(), [&](TSprite& child) { Collect(list, child, r.left, r.top, inner, x, y); });
}

// The sprite's own pixel test at (x, y): inside its rectangle, its frame area and its clip, and
// not on a black mask pixel or a key-coloured frame pixel.
bool PixelHit(const TSprite& s, const RECT& r, const RECT& clip, int x, int y)
{
    // The frame area starts at the scroll offset. When stretched it spans the sprite's size;
    // otherwise it spans one frame slot.
    const RECT f =
        s.Stretch()
            ? SpriteRect(int64_t(r.left) + s.ScrollX(), int64_t(r.top) + s.ScrollY(), s.Width(), s.Height())
            : SpriteRect(int64_t(r.left) + s.ScrollX(), int64_t(r.top) + s.ScrollY(), s.FrameWidth(), s.FrameHeight());
    if (!Contains(r, x, y) || !Contains(f, x, y) || !Contains(clip, x, y))
        return false;
    const Point64 d = ToSlot(s, int64_t(x) - f.left, int64_t(y) - f.top);
    // With a mask, only white mask pixels inside the slot count as a hit.
    if (s.MaskValid())
        return InSlot(s, d) && SlotPixel(s, s.MaskX(s.MaskIndex()), d) == kWhite;
    // A transparent sprite without a valid frame has no key colour; it is tested like any other.
    if (s.Transparent() && s.FrameValid()) {
        const COLORREF key = s.Strip().Pixel(int(s.FrameX(s.CurrentFrame())), s.FrameHeight() - 1);
        return InSlot(s, d) && SlotPixel(s, s.FrameX(s.CurrentFrame()), d) != key;
    }
    // With neither a mask nor a key colour, every point in the frame area hits.
    return true;
}

// Whether a mask of one of the sprite's ancestors hides the point.
bool AncestorMaskClips(const TSprite& s, int x, int y)
{
    std::vector<const TSprite*> ancestors;
    for (const TSprite* a = s.ParentSprite(); a; a = a->ParentSprite())
        ancestors.push_back(a);
    int64_t sx = 0, sy = 0;
    // Ancestors were gathered child to root and are walked root first, so sx and sy become each
    // ancestor's absolute position.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const TSprite& a = **it;
        sx += a.Left();
        sy += a.Top();
        if (!a.MaskValid())
            continue;
        const Point64 d = ToSlot(a, x - sx - a.ScrollX(), y - sy - a.ScrollY());
        // A point outside an ancestor's mask slot, or on a non-white mask pixel, is hidden.
        if (!InSlot(a, d) || SlotPixel(a, a.MaskX(a.MaskIndex()), d) != kWhite)
            return true;
    }
    return false;
}

} // namespace

SpriteHit TSpriteView::SpriteAt(int x, int y) const
{
    TSpriteRectList list;
    const RECT view = Bounds(0, 0, Width(), Height());
    ForEachInZOrder(sprites_, [&](TSprite& s) { Collect(list, s, 0, 0, view, x, y); });

    // The walk runs backward because later entries were drawn later and so lie on top.
    for (int i = list.Count() - 1; i >= 0; --i) {
        TSprite& s = *list.Sprite(i);
        const RECT r = list.Rect(i);
        if (!PixelHit(s, r, list.ClipRect(i), x, y) || AncestorMaskClips(s, x, y))
            continue;
        SpriteHit hit;
        hit.sprite = &s;
        // SingleHotSpot uses hot-spot slot 0 for every frame. An index outside the hot spots still
        // gives a sprite hit, just without a hot spot.
        const int h = s.SingleHotSpot ? 0 : s.CurrentFrame();
        if (h >= 0 && h < s.HotSpotCount()) {
            const Point64 d = ToSlot(s, int64_t(x) - r.left - s.ScrollX(), int64_t(y) - r.top - s.ScrollY());
            if (InSlot(s, d)) {
                hit.hotSpot = true;
                hit.hotSpotColor = SlotPixel(s, s.HotSpotX(h), d);
            }
        }
        return hit;
    }
    // When no sprite is hit, the result is an empty SpriteHit.
    return {};
}

} // namespace launcher
