// Sprites: the elements of a sprite view's scene. A sprite is a rectangle inside its parent (the
// view or another sprite) that shows one frame of its image strip, cropped or scaled, scrolled
// inside the rectangle, opaque, through a black-and-white mask or with a key colour; its children
// are drawn inside it in z order. The strip also holds hot-spot images whose colours classify the
// sprite's points for the mouse.
#pragma once

#include "launcher/animation.h"
#include "launcher/bitmap32.h"

#include "platform/vcl/classes.h"
#include "platform/vcl/sysutils.h"
#include "platform/windef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace launcher {

class ESpriteIndexOutOfBounds : public Exception {
public:
    ESpriteIndexOutOfBounds() : Exception("Sprite index out of bounds") {}
};
class EMaskIndexOutOfBounds : public Exception {
public:
    EMaskIndexOutOfBounds() : Exception("Mask index out of bounds") {}
};
// A hot-spot slot below 0 asked for by a load.
class EHotSpotIndexOutOfBounds : public Exception {
public:
    EHotSpotIndexOutOfBounds() : Exception("Hot spot index out of bounds") {}
};
// A stream or file that holds no picture of the kind asked for.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TSprite;
class TSpriteView;
using SpriteList = std::vector<std::unique_ptr<TSprite>>;

// Calls fn for the sprites of one container in drawing order: for z = 0 to count - 1, every
// sprite with that z order in list order.
void ForEachInZOrder(const SpriteList& sprites, const std::function<void(TSprite&)>& fn);

class TSprite : public TObject {
public:
    // Kinds of strip slot, in their order in the strip.
    enum class Slot { frame, mask, hotSpot };

    // parent is null for a top-level sprite (the view is its container). The caller appends the new
    // sprite to the container's list.
    TSprite(TSpriteView& view, TSprite* parent);
    ~TSprite() override;
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    TSpriteView& View() const { return view_; }
    TSprite* ParentSprite() const { return parent_; }

    // Tree.
    int AddChild();
    TSprite* NewChild();
    int ChildCount() const { return int(children_.size()); }
    TSprite* Children(int i) const; // ESpriteIndexOutOfBounds outside 0 .. count - 1
    void DeleteChild(int i);        // depth first; renumbers the remaining children
    const SpriteList& ChildList() const { return children_; }

    // Plain fields, written directly.
    std::string Name;
    bool SingleMask = false;
    bool SingleHotSpot = false;
    int32_t ClickRepeatTime = 0;

    // Properties; each setter does nothing when the value is unchanged, and the ones that alter the
    // picture ask the view for a render.
    int32_t ZOrder() const { return zOrder_; }
    void SetZOrder(int32_t z);
    int32_t Left() const { return left_; }
    void SetLeft(int32_t v);
    int32_t Top() const { return top_; }
    void SetTop(int32_t v);
    int32_t Width() const { return width_; }
    void SetWidth(int32_t v);
    int32_t Height() const { return height_; }
    void SetHeight(int32_t v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    COLORREF Color() const { return color_; }
    void SetColor(COLORREF v);
    int32_t CurrentFrame() const { return currentFrame_; }
    void SetCurrentFrame(int32_t v);
    int32_t ScrollX() const { return scrollX_; }
    void SetScrollX(int32_t v);
    int32_t ScrollY() const { return scrollY_; }
    void SetScrollY(int32_t v);

    // Slot sizes: a change discards every frame, mask and hot-spot image.
    int32_t FrameWidth() const { return frameWidth_; }
    void SetFrameWidth(int32_t v);
    int32_t FrameHeight() const { return frameHeight_; }
    void SetFrameHeight(int32_t v);
    // Slot counts: growing inserts black slots at the end of the kind's range, shrinking removes
    // the last ones. A strip that would grow past the bitmap limit raises EOutOfResources.
    int32_t FrameCount() const { return frameCount_; }
    void SetFrameCount(int32_t n);
    int32_t MaskCount() const { return maskCount_; }
    void SetMaskCount(int32_t n);
    int32_t HotSpotCount() const { return hotSpotCount_; }
    void SetHotSpotCount(int32_t n);

    // Strip positions of the slots.
    int64_t FrameX(int64_t i) const { return i * SlotWidth(); }
    int64_t MaskX(int64_t i) const { return (frameCount_ + i) * SlotWidth(); }
    int64_t HotSpotX(int64_t i) const { return (int64_t(frameCount_) + maskCount_ + i) * SlotWidth(); }
    const Bitmap32& Strip() const { return strip_; }
    // A copy of mask i; EMaskIndexOutOfBounds outside 0 .. MaskCount - 1.
    Bitmap32 MaskBitmap(int i) const;

    // Derived values.
    bool FrameValid() const { return currentFrame_ >= 0 && currentFrame_ < frameCount_; }
    int32_t MaskIndex() const { return SingleMask ? 0 : currentFrame_; }
    bool MaskValid() const { return MaskIndex() >= 0 && MaskIndex() < maskCount_; }
    // The frame area inside the sprite: at the scroll offset, the sprite's size with Stretch, else
    // the slot size.
    RECT FrameArea() const;

    // Loading pictures into slot i of a kind (the script's number - 1). The picture is read first,
    // so a failure leaves the strip as it was. The first picture loaded into an empty strip gives
    // the slots and the sprite their size; later ones are scaled into their slot. An index below 0
    // raises the kind's index error and changes nothing.
    void LoadFromFile(Slot kind, int i, const std::string& path); // ".JPG" is JPEG, else BMP
    void LoadFromBMPStream(Slot kind, int i, TStream& stream);
    void LoadFromJPEGStream(Slot kind, int i, TStream& stream);
    void LoadFrameFromFile(int i, const std::string& path) { LoadFromFile(Slot::frame, i, path); }
    void LoadMaskFromFile(int i, const std::string& path) { LoadFromFile(Slot::mask, i, path); }
    void LoadHotSpotFromFile(int i, const std::string& path) { LoadFromFile(Slot::hotSpot, i, path); }
    void LoadFrameFromBMPStream(int i, TStream& s) { LoadFromBMPStream(Slot::frame, i, s); }
    void LoadFrameFromJPEGStream(int i, TStream& s) { LoadFromJPEGStream(Slot::frame, i, s); }
    void LoadMaskFromBMPStream(int i, TStream& s) { LoadFromBMPStream(Slot::mask, i, s); }
    void LoadMaskFromJPEGStream(int i, TStream& s) { LoadFromJPEGStream(Slot::mask, i, s); }
    void LoadHotSpotFromBMPStream(int i, TStream& s) { LoadFromBMPStream(Slot::hotSpot, i, s); }
    void LoadHotSpotFromJPEGStream(int i, TStream& s) { LoadFromJPEGStream(Slot::hotSpot, i, s); }
    // Puts a decoded picture into a slot (the common end of every load).
    void LoadPicture(Slot kind, int i, const Bitmap32& picture);

    // Timed move or resize and timed scroll, on the view's master time.
    void StartMotion(int32_t left, int32_t top, int32_t width, int32_t height, int64_t endTime, bool move, bool resize);
    void StartScroll(int32_t scrollX, int32_t scrollY, int64_t endTime);
    void UpdateMotion(int64_t t);
    bool MotionRunning() const { return motion_.running; }
    bool ScrollRunning() const { return scroll_.running; }

    // Animation.
    TAnimationPlayback& Playback() { return playback_; }
    bool Playing() const { return playback_.Playing(); }
    void SetPlaying(bool value);
    void PlayAnimation() { SetPlaying(true); }
    void StopAnimation() { SetPlaying(false); }
    void StepAnimation(int64_t t);

    // Draws the sprite and its subtree into the target (the back buffer, or the parent's work
    // bitmap), stepping its animation to the view's frame time first. The target's pixel (0, 0)
    // shows the point (originX, originY) of the sprite's container.
    void Draw(Bitmap32& target, int64_t originX = 0, int64_t originY = 0);

private:
    friend class TSpriteView;
    SpriteList& Siblings() const;
    int64_t SlotWidth() const { return frameWidth_ > 0 ? frameWidth_ : 0; }
    int SlotCount() const { return frameCount_ + maskCount_ + hotSpotCount_; }
    void Changed();
    // Widens the strip by `slots` slot widths at x, moving what lies right of x along and filling the
    // new slots with black; EOutOfResources when the strip would grow past what a bitmap may hold.
    void InsertSlot(int64_t x, int32_t slots = 1);
    // Takes `slots` slot widths out at x, moving what lies right of them to the left.
    void RemoveSlot(int64_t x, int32_t slots = 1);
    void SetSlotCount(int32_t& count, int64_t firstSlot, int32_t n);
    void DiscardSlots();
    RECT FrameSource() const;
    RECT MaskSource(int m) const;
    // The part of the sprite a draw works on: its place on the target, and where that part starts
    // inside the sprite.
    struct Part {
        RECT onTarget;
        int64_t x = 0, y = 0;
        // A rectangle in sprite coordinates moved into the work bitmap of this part.
        RECT Local(const RECT& r) const;
    };
    void DrawChildren(Bitmap32& work, const Part& part);
    void BlackenOutsideFrameArea(Bitmap32& g, const Part& part) const;
    void DrawOpaque(Bitmap32& target, const Part& part);
    void DrawMasked(Bitmap32& target, const Part& part);
    void DrawChildrenMasked(Bitmap32& target, const Part& part);
    void DrawKeyed(Bitmap32& target, const Part& part);

    TSpriteView& view_;
    TSprite* parent_;
    SpriteList children_;
    int32_t zOrder_ = 0;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int32_t frameWidth_ = 0, frameHeight_ = 0;
    int32_t frameCount_ = 0, maskCount_ = 0, hotSpotCount_ = 0;
    int32_t currentFrame_ = 0;
    int32_t scrollX_ = 0, scrollY_ = 0;
    bool visible_ = true;
    bool transparent_ = false;
    bool stretch_ = false;
    COLORREF color_ = 0;
    Bitmap32 strip_;

    struct Motion {
        int32_t startLeft = 0, startTop = 0, startWidth = 0, startHeight = 0;
        int32_t targetLeft = 0, targetTop = 0, targetWidth = 0, targetHeight = 0;
        bool move = false, resize = false;
        int64_t startTime = 0, endTime = 0;
        bool running = false;
    } motion_;
    struct Scroll {
        int32_t startX = 0, startY = 0, targetX = 0, targetY = 0;
        int64_t startTime = 0, endTime = 0;
        bool running = false;
    } scroll_;
    TAnimationPlayback playback_;
};

// The sprite's rectangle at (left, top) of the given size, with every coordinate kept inside
// ±2^30 so that sums of positions from scripts cannot overflow.
RECT SpriteRect(int64_t left, int64_t top, int64_t width, int64_t height);

} // namespace launcher
