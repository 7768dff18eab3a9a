// The sprite view: a graphic control holding a scene of sprites, the master clock that timed moves,
// scrolls and animations run on, the back buffer a render composes, the frame cycle that renders
// and paints it, and the mouse handling that names the sprite under the mouse.
#pragma once

#include "launcher/bitmap32.h"
#include "launcher/sprite.h"
#include "launcher/stopwatch.h"

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/graphics.h"

#include <cstdint>
#include <functional>

namespace launcher {

class TSpriteView;
using TSpriteViewMouseEvent = std::function<void(TSpriteView& sender, TMouseButton button, TShiftState shift, int x,
                                                 int y, TSprite* sprite, bool hotSpot, COLORREF hotSpotColor)>;
using TSpriteViewMouseMoveEvent = std::function<void(TSpriteView& sender, TShiftState shift, int x, int y,
                                                     TSprite* sprite, bool hotSpot, COLORREF hotSpotColor)>;
using TSpriteViewMouseClickEvent =
    std::function<void(TSpriteView& sender, TShiftState shift, TSprite* sprite, bool hotSpot, COLORREF hotSpotColor)>;

// What lies under a point of the view.
struct SpriteHit {
    TSprite* sprite = nullptr; // none when no sprite is hit
    bool hotSpot = false;
    COLORREF hotSpotColor = 0; // 0 when hotSpot is false
};

class TSpriteView : public TGraphicControl {
public:
    // 256 x 256, black background, inactive at 25 frames a second; the master clock starts at once
    // and one frame is rendered.
    explicit TSpriteView(TComponent* owner = nullptr);
    ~TSpriteView() override;

    using TControl::SetBounds;
    // The back buffer takes the new size at the next render.
    void SetBounds(int width, int height) { TControl::SetBounds(Left(), Top(), width, height); }

    // The frame timer runs while active.
    bool Active() const { return active_; }
    void SetActive(bool value);
    int FramesPerSecond() const { return framesPerSecond_; }
    void SetFramesPerSecond(int value);
    // Kept as an attribute: every bitmap holds 32-bit pixels.
    TPixelFormat PixelFormat = pf24bit;

    TSpriteViewMouseEvent OnMouseDown;
    TSpriteViewMouseEvent OnMouseUp;
    TSpriteViewMouseMoveEvent OnMouseMove;
    TSpriteViewMouseClickEvent OnClick;

    // One frame cycle: render and paint when needed, then rearm the timer.
    void FrameTimerTick();
    TTimer& FrameTimer() { return *frameTimer_; }
    // The click-repeat timer while a press repeats clicks, else null.
    TTimer* ClickRepeatTimer() const { return clickRepeatTimer_; }
    void ClickRepeatTick();
    bool Pressed() const { return pressed_; }

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseCaptureLost() override;

    int AddSprite();
    TSprite* NewSprite();
    int SpriteCount() const { return int(sprites_.size()); }
    TSprite* Sprites(int i) const; // ESpriteIndexOutOfBounds outside 0 .. count - 1
    void DeleteSprite(int i);
    const SpriteList& SpriteListOf(const TSprite* container) const;
    SpriteList& SpriteListOf(const TSprite* container);

    // Orders the container's sprites by z order (equal values keep list order) and numbers them
    // 0, 1, 2, ... in that order; the list order itself stays.
    static void RenumberZOrder(SpriteList& sprites);

    // Milliseconds since the view was created.
    int64_t MasterTime() { return clock_.Elapsed(); }
    // The master time taken at the start of the latest render.
    int64_t FrameTime() const { return frameTime_; }

    COLORREF Color() const { return color_; }
    void SetColor(COLORREF colour);

    bool NeedsRender() const { return needsRender_; }
    void SetNeedsRender() { needsRender_ = true; }
    void ClearNeedsRender() { needsRender_ = false; }
    // Whether any sprite of the scene has an animation playing (the frame cycle keeps rendering).
    bool AnyPlaying() const;

    // Composes one frame into the back buffer: motions, background, top-level sprites in z order
    // (stopping at the first z order no sprite has).
    void Render();
    const Bitmap32& BackBuffer() const { return back_; }

    // The topmost sprite drawn at (x, y) in view pixels, through masks, key colours and the masks
    // of its ancestors, and the colour of its hot-spot image there.
    SpriteHit SpriteAt(int x, int y) const;

private:
    void FreeClickRepeatTimer();

    TStopwatch clock_;
    SpriteList sprites_;
    Bitmap32 back_;
    TBitmap display_; // the back buffer in the display's pixel layout, for painting
    COLORREF color_ = 0;
    bool active_ = false;
    int framesPerSecond_ = 25;
    TTimer* frameTimer_ = nullptr;
    TTimer* clickRepeatTimer_ = nullptr;
    TSprite* repeatSprite_ = nullptr;
    // The left press a release may complete into a click.
    bool pressed_ = false;
    SpriteHit press_;
    int pressX_ = 0, pressY_ = 0;
    // Counts releases and lost presses, so that a press whose release came during its own event
    // is not recorded afterwards.
    uint64_t releases_ = 0;
    int64_t frameTime_ = 0;
    bool needsRender_ = false;
};

} // namespace launcher
