/*
 * Sprites form a tree under a sprite view. Each holds its children, a z order among its siblings,
 * its geometry, and one strip bitmap that keeps frame, mask and hot-spot images side by side as
 * fixed-width slots: frames first, then masks, then hot spots. Property setters ask the view to
 * render only when a value changes. Pictures come from BMP or JPEG streams, are size-checked and
 * copied into a slot, and the first picture fixes the frame size. Motion, scroll and animation
 * start with end times on the view's master clock and move on when UpdateMotion and StepAnimation
 * are called with the current time.
 */
#include "launcher/sprite.h"

#include "launcher/sprite_view.h"
#include "launcher/text_utils.h"

#include "platform/pictures.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace launcher {

namespace {
// Every RECT edge is clamped to this, so a 64-bit sum of position and size always fits a LONG.
constexpr int64_t kCoordinateLimit = int64_t(1) << 30;
// Sprite pictures are screen-sized: larger ones are refused before they are decoded.
constexpr int64_t kMaxPictureSide = 4096;
constexpr size_t kMaxPictureBytes = pictures::kSpritePixelBytes;
// The byte budget passed to the decoders is exactly that of a 4096x4096 picture.
static_assert(kMaxPictureBytes == pictures::PixelBytesFor(kMaxPictureSide, kMaxPictureSide));

int64_t ClampCoordinate(int64_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }
} // namespace

RECT SpriteRect(int64_t left, int64_t top, int64_t width, int64_t height)
{
    return RECT{LONG(ClampCoordinate(left)), LONG(ClampCoordinate(top)), LONG(ClampCoordinate(left + width)),
                LONG(ClampCoordinate(top + height))};
}

void ForEachInZOrder(const SpriteList& sprites, const std::function<void(TSprite&)>& fn)
{
    // For z = 0 to count - 1, every sprite with that z order in list order: a stable sort of the
    // sprites whose order lies in that range.
    const int32_t count = int32_t(sprites.size());
    std::vector<TSprite*> ordered;
    ordered.reserve(sprites.size());
    // Sprites whose z order lies outside 0..count-1 are left out and never visited.
    for (const auto& s : sprites)
        if (s->ZOrder() >= 0 && s->ZOrder() < count)
            ordered.push_back(s.get());
    std::stable_sort(ordered.begin(), ordered.end(), [](TSprite* a, TSprite* b) { return a->ZOrder() < b->ZOrder(); });
    for (TSprite* s : ordered)
        fn(*s);
}

// ---- tree ---------------------------------------------------------------------------------------

TSprite::TSprite(TSpriteView& view, TSprite* parent) : view_(view), parent_(parent)
{
    // A new sprite goes on top: one above the highest sibling z order, e.g. 3 when the siblings
    // hold 0, 1 and 2, or 0 with no siblings.
    int32_t greatest = -1;
    for (const auto& s : Siblings())
        greatest = std::max(greatest, s->ZOrder());
    zOrder_ = greatest + 1;
    strip_.SetSize(0, 0);
    SetWidth(32);
    SetHeight(32);
    SetFrameWidth(32);
    SetFrameHeight(32);
    visible_ = true;
    view_.SetNeedsRender();
}

TSprite::~TSprite()
{
    // Children are removed from index 0 onward, and each one removes its own children first.
    while (!children_.empty())
        DeleteChild(0);
}

SpriteList& TSprite::Siblings() const { return view_.SpriteListOf(parent_); }

int TSprite::AddChild()
{
    children_.push_back(std::make_unique<TSprite>(view_, this));
    return int(children_.size()) - 1;
}

TSprite* TSprite::NewChild() { return Children(AddChild()); }

TSprite* TSprite::Children(int i) const
{
    // An out-of-range index throws instead of returning null.
    if (i < 0 || i >= int(children_.size()))
        throw ESpriteIndexOutOfBounds();
    return children_[size_t(i)].get();
}

void TSprite::DeleteChild(int i)
{
    TSprite* child = Children(i);
    while (child->ChildCount() > 0)
        child->DeleteChild(0);
    children_.erase(children_.begin() + i);
    TSpriteView::RenumberZOrder(children_);
}

// ---- properties ---------------------------------------------------------------------------------

void TSprite::Changed() { view_.SetNeedsRender(); }

// Each generated setter does nothing when the value is unchanged, so repeated sets never trigger a
// render.
#define LAUNCHER_SPRITE_SETTER(Setter, Type, field)                                                                    \
    void TSprite::Setter(Type v)                                                                                       \
    {                                                                                                                  \
        if (field == v)                                                                                                \
            return;                                                                                                    \
        field = v;                                                                                                     \
        Changed();                                                                                                     \
    }
LAUNCHER_SPRITE_SETTER(SetLeft, int32_t, left_)
LAUNCHER_SPRITE_SETTER(SetTop, int32_t, top_)
LAUNCHER_SPRITE_SETTER(SetWidth, int32_t, width_)
LAUNCHER_SPRITE_SETTER(SetHeight, int32_t, height_)
LAUNCHER_SPRITE_SETTER(SetVisible, bool, visible_)
LAUNCHER_SPRITE_SETTER(SetTransparent, bool, transparent_)
LAUNCHER_SPRITE_SETTER(SetStretch, bool, stretch_)
LAUNCHER_SPRITE_SETTER(SetColor, COLORREF, color_)
LAUNCHER_SPRITE_SETTER(SetCurrentFrame, int32_t, currentFrame_)
LAUNCHER_SPRITE_SETTER(SetScrollX, int32_t, scrollX_)
LAUNCHER_SPRITE_SETTER(SetScrollY, int32_t, scrollY_)
#undef LAUNCHER_SPRITE_SETTER

void TSprite::SetZOrder(int32_t z)
{
    if (z == zOrder_)
        return;
    SpriteList& siblings = Siblings();
    int32_t greatest = zOrder_;
    for (const auto& s : siblings)
        greatest = std::max(greatest, s->ZOrder());
    // The target is clamped to 0..greatest, where greatest is the highest z order among the
    // siblings and this sprite.
    z = std::max(std::min(z, greatest), 0);

    // The other sprites in z order.
    std::vector<TSprite*> ordered;
    for (int32_t k = 0; k <= greatest; ++k)
        for (const auto& s : siblings)
            if (s.get() != this && s->ZOrder() == k)
                ordered.push_back(s.get());

    // Moving up goes right after the sprite that holds z now, moving down right before it; both
    // put this sprite at position z of the new order. When z is clamped back to the current value
    // the sprite keeps its place, so that the orders stay distinct.
    const size_t at = std::min(size_t(z), ordered.size());
    ordered.insert(ordered.begin() + ptrdiff_t(at), this);
    // E.g. with siblings A, B and C at 0, 1 and 2, this sprite at 3 and SetZOrder(1): ordered is A
    // B C, this sprite goes in at 1, and the result is A 0, this 1, B 2, C 3.
    for (size_t k = 0; k < ordered.size(); ++k)
        ordered[k]->zOrder_ = int32_t(k);
    Changed();
}

void TSprite::DiscardSlots()
{
    SetHotSpotCount(0);
    SetMaskCount(0);
    SetFrameCount(0);
}

void TSprite::SetFrameWidth(int32_t v)
{
    if (v == frameWidth_)
        return;
    // Any change of frame size first drops all hot spots, then masks, then frames, so the strip
    // keeps no images of the old size.
    DiscardSlots();
    frameWidth_ = v;
}

void TSprite::SetFrameHeight(int32_t v)
{
    if (v == frameHeight_)
        return;
    DiscardSlots();
    frameHeight_ = v;
    // Only the strip's height follows the frame height; its width changes only through slot
    // inserts and removals.
    strip_.SetSize(strip_.Width(), std::max(v, 0));
}

void TSprite::InsertSlot(int64_t x, int32_t slots)
{
    const int64_t added = int64_t(slots) * SlotWidth();
    const int64_t width = int64_t(strip_.Width()) + added;
    // Growth is refused past INT32_MAX columns or Bitmap32::kMaxPixels pixels; the width is
    // checked first, so the 64-bit product cannot overflow.
    if (width > INT32_MAX || width * strip_.Height() > Bitmap32::kMaxPixels)
        throw EOutOfResources();
    strip_.InsertColumns(int(x), int(added));
}

void TSprite::RemoveSlot(int64_t x, int32_t slots) { strip_.RemoveColumns(int(x), int(int64_t(slots) * SlotWidth())); }

// New slots go in at the end of the kind's range, old ones leave from its end, last first: the runs
// of slots below are the same strip as inserting or removing them one at a time, in one move.
void TSprite::SetSlotCount(int32_t& count, int64_t firstSlot, int32_t n)
{
    n = std::max(n, 0);
    if (n == count)
        return;
    const int64_t slot = SlotWidth();
    // E.g. with 2 frames, 1 mask and 32-wide slots, SetMaskCount(3) inserts 2 slots at column (2 +
    // 1) * 32 = 96, the end of the mask range, which pushes the hot spots right.
    if (n > count)
        InsertSlot((firstSlot + count) * slot, n - count);
    else
        RemoveSlot((firstSlot + n) * slot, count - n);
    count = n;
}

void TSprite::SetFrameCount(int32_t n)
{
    // The clamped count is compared here, so an unchanged count skips the render.
    if (std::max(n, 0) == frameCount_)
        return;
    SetSlotCount(frameCount_, 0, n);
    Changed();
}

void TSprite::SetMaskCount(int32_t n)
{
    if (std::max(n, 0) == maskCount_)
        return;
    SetSlotCount(maskCount_, frameCount_, n);
    Changed();
}

void TSprite::SetHotSpotCount(int32_t n)
{
    // Hot-spot images are never drawn: no render.
    SetSlotCount(hotSpotCount_, int64_t(frameCount_) + maskCount_, n);
}

RECT TSprite::FrameArea() const
{
    // With stretch the area is the sprite's own size, otherwise one frame; both are offset by the
    // scroll position.
    return stretch_ ? SpriteRect(scrollX_, scrollY_, width_, height_)
                    : SpriteRect(scrollX_, scrollY_, frameWidth_, frameHeight_);
}

RECT TSprite::FrameSource() const { return SpriteRect(FrameX(currentFrame_), 0, frameWidth_, frameHeight_); }

RECT TSprite::MaskSource(int m) const { return SpriteRect(MaskX(m), 0, frameWidth_, frameHeight_); }

Bitmap32 TSprite::MaskBitmap(int i) const
{
    if (i < 0 || i >= maskCount_)
        throw EMaskIndexOutOfBounds();
    // The copy is one slot wide and one frame high; a negative frame height gives an empty bitmap.
    Bitmap32 mask(int(SlotWidth()), std::max(frameHeight_, 0));
    mask.Transfer(Bounds(0, 0, mask.Width(), mask.Height()), strip_, MaskSource(i));
    return mask;
}

// ---- pictures -----------------------------------------------------------------------------------

namespace {

Bitmap32 ToBitmap(const pictures::Dib& dib)
{
    Bitmap32 picture(dib.width, dib.height);
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x)
            picture.SetPixel(x, y, dib.Pixel(x, y));
    return picture;
}

std::vector<uint8_t> ReadRest(TStream& stream)
{
    const int64_t rest = stream.Size() - stream.Position();
    // Reads from the current position; a short read shrinks the buffer to the bytes received.
    std::vector<uint8_t> bytes(size_t(std::max<int64_t>(rest, 0)));
    if (!bytes.empty())
        bytes.resize(size_t(stream.Read(bytes.data(), int64_t(bytes.size()))));
    return bytes;
}

void CheckSlotIndex(TSprite::Slot kind, int i)
{
    // Only negative indexes are rejected here; a higher index grows the slot count when the
    // picture is loaded.
    if (i >= 0)
        return;
    switch (kind) {
    case TSprite::Slot::frame:
        throw EFrameIndexOutOfBounds();
    case TSprite::Slot::mask:
        throw EMaskIndexOutOfBounds();
    case TSprite::Slot::hotSpot:
        throw EHotSpotIndexOutOfBounds();
    }
}

} // namespace

void TSprite::LoadFromFile(Slot kind, int i, const std::string& path)
{
    CheckSlotIndex(kind, i);
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    const auto dot = path.rfind('.');
    // Only a .jpg extension, in any letter case, picks the JPEG decoder; everything else, .jpeg
    // included, is read as BMP.
    const bool jpeg = dot != std::string::npos && UpperAZ(path.substr(dot)) == ".JPG";
    if (jpeg)
        LoadFromJPEGStream(kind, i, file);
    else
        LoadFromBMPStream(kind, i, file);
}

void TSprite::LoadFromBMPStream(Slot kind, int i, TStream& stream)
{
    CheckSlotIndex(kind, i);
    const std::vector<uint8_t> bytes = ReadRest(stream);
    pictures::PictureError error = pictures::PictureError::none;
    // A few bytes of run-length data can declare a huge picture: its sides are checked first.
    const auto size = pictures::ReadBmpSize(bytes);
    if (size && (size->width > kMaxPictureSide || size->height > kMaxPictureSide))
        throw EInvalidGraphic("Bitmap image is too large");
    // The decoder also gets the byte budget, which covers pictures whose size could not be read in
    // advance.
    auto dib = pictures::ReadBmp(bytes, &error, kMaxPictureBytes);
    if (!dib)
        throw EInvalidGraphic(error == pictures::PictureError::tooLarge ? "Bitmap image is too large"
                                                                        : "Bitmap image is not valid");
    LoadPicture(kind, i, ToBitmap(*dib));
}

void TSprite::LoadFromJPEGStream(Slot kind, int i, TStream& stream)
{
    CheckSlotIndex(kind, i);
    const std::vector<uint8_t> bytes = ReadRest(stream);
    pictures::PictureError error = pictures::PictureError::none;
    auto dib = pictures::DecodeJpeg(bytes, &error, kMaxPictureBytes);
    if (!dib)
        throw EInvalidGraphic(error == pictures::PictureError::tooLarge ? "JPEG image is too large"
                                                                        : "JPEG image is not valid");
    LoadPicture(kind, i, ToBitmap(*dib));
}

void TSprite::LoadPicture(Slot kind, int i, const Bitmap32& picture)
{
    CheckSlotIndex(kind, i);
    if (picture.Width() <= 0 || picture.Height() <= 0)
        throw EInvalidGraphic("Bitmap image is not valid");
    if (i == INT32_MAX)
        throw EOutOfResources(); // a count of i + 1 slots could never be held
    // The first picture into a sprite with no slots sets the frame size and the sprite size to its
    // own; later pictures are copied into slots of that size.
    if (SlotCount() == 0) {
        SetFrameWidth(picture.Width());
        SetFrameHeight(picture.Height());
        SetWidth(frameWidth_);
        SetHeight(frameHeight_);
    }
    int64_t x = 0;
    switch (kind) {
    case Slot::frame:
        // Loading past the end grows the count so that slot i exists: e.g. loading frame 5 into a
        // sprite with 2 frames adds slots 2 to 5 and shifts masks and hot spots right.
        if (i >= frameCount_)
            SetFrameCount(i + 1);
        x = FrameX(i);
        break;
    case Slot::mask:
        if (i >= maskCount_)
            SetMaskCount(i + 1);
        x = MaskX(i);
        break;
    case Slot::hotSpot:
        if (i >= hotSpotCount_)
            SetHotSpotCount(i + 1);
        x = HotSpotX(i);
        break;
    }
    strip_.Transfer(SpriteRect(x, 0, SlotWidth(), std::max(frameHeight_, 0)), picture,
                    Bounds(0, 0, picture.Width(), picture.Height()));
}

// ---- motion -------------------------------------------------------------------------------------

void TSprite::StartMotion(int32_t left, int32_t top, int32_t width, int32_t height, int64_t endTime, bool move,
                          bool resize)
{
    motion_.running = false;
    if (move || resize) {
        motion_.startLeft = left_;
        motion_.startTop = top_;
        motion_.startWidth = width_;
        motion_.startHeight = height_;
        motion_.targetLeft = left;
        motion_.targetTop = top;
        motion_.targetWidth = width;
        motion_.targetHeight = height;
        motion_.move = move;
        motion_.resize = resize;
        motion_.startTime = view_.MasterTime();
        // An end time in the past becomes the start time, so the next update goes straight to the
        // target.
        motion_.endTime = std::max(endTime, motion_.startTime);
        Changed();
    }
    motion_.running = true;
}

void TSprite::StartScroll(int32_t scrollX, int32_t scrollY, int64_t endTime)
{
    scroll_.startX = scrollX_;
    scroll_.startY = scrollY_;
    scroll_.targetX = scrollX;
    scroll_.targetY = scrollY;
    scroll_.startTime = view_.MasterTime();
    scroll_.endTime = std::max(endTime, scroll_.startTime);
    Changed();
    scroll_.running = true;
}

namespace {
// The value a fraction f of the way from a to b, cut toward zero.
int32_t Between(int32_t a, int32_t b, double f)
{
    // E.g. a = 10, b = 20 and f = 0.35 give trunc(13.5) = 13; when a > b the value is also cut
    // toward zero.
    const double v = std::trunc((double(b) - double(a)) * f + double(a));
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}
} // namespace

void TSprite::UpdateMotion(int64_t t)
{
    if (motion_.running) {
        const int64_t now = std::min(t, motion_.endTime);
        // A zero-length motion takes f = 1. The final step sets the targets exactly, not through
        // Between's rounding.
        const double f = motion_.endTime == motion_.startTime
                             ? 1.0
                             : double(now - motion_.startTime) / double(motion_.endTime - motion_.startTime);
        const bool done = now == motion_.endTime;
        if (motion_.move) {
            SetLeft(done ? motion_.targetLeft : Between(motion_.startLeft, motion_.targetLeft, f));
            SetTop(done ? motion_.targetTop : Between(motion_.startTop, motion_.targetTop, f));
        }
        if (motion_.resize) {
            SetWidth(done ? motion_.targetWidth : Between(motion_.startWidth, motion_.targetWidth, f));
            SetHeight(done ? motion_.targetHeight : Between(motion_.startHeight, motion_.targetHeight, f));
        }
        motion_.running = !done;
    }
    if (scroll_.running) {
        const int64_t now = std::min(t, scroll_.endTime);
        const double f = scroll_.endTime == scroll_.startTime
                             ? 1.0
                             : double(now - scroll_.startTime) / double(scroll_.endTime - scroll_.startTime);
        const bool done = now == scroll_.endTime;
        SetScrollX(done ? scroll_.targetX : Between(scroll_.startX, scroll_.targetX, f));
        SetScrollY(done ? scroll_.targetY : Between(scroll_.startY, scroll_.targetY, f));
        scroll_.running = !done;
    }
}

// ---- animation ----------------------------------------------------------------------------------

void TSprite::SetPlaying(bool value)
{
    if (value == playback_.Playing())
        return;
    // Starting takes its start time from the view's clock; stopping passes 0.
    playback_.SetPlaying(value, value ? view_.MasterTime() : 0);
}

void TSprite::StepAnimation(int64_t t)
{
    // The current frame changes only when the playback returns a frame.
    if (auto frame = playback_.StepAnimation(t))
        SetCurrentFrame(*frame);
}

} // namespace launcher
