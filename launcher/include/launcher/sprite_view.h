// The scene of a sprite view: the top-level sprites, the master clock that timed moves, scrolls
// and animations run on, the back buffer a render composes, and the hit test that finds the sprite
// under a point. The window side (frame timer, painting, mouse events) sits on top of this.
#pragma once

#include "launcher/bitmap32.h"
#include "launcher/sprite.h"
#include "launcher/stopwatch.h"

#include <cstdint>

namespace launcher {

// What lies under a point of the view.
struct SpriteHit {
    TSprite* sprite = nullptr; // none when no sprite is hit
    bool hotSpot = false;
    COLORREF hotSpotColor = 0; // 0 when hotSpot is false
};

class TSpriteView {
public:
    // 256 x 256, black background; the master clock starts at once and one frame is rendered.
    TSpriteView();
    ~TSpriteView();
    TSpriteView(const TSpriteView&) = delete;
    TSpriteView& operator=(const TSpriteView&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The back buffer takes the new size at the next render.
    void SetBounds(int width, int height);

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
    TStopwatch clock_;
    SpriteList sprites_;
    Bitmap32 back_;
    int width_ = 256;
    int height_ = 256;
    COLORREF color_ = 0;
    int64_t frameTime_ = 0;
    bool needsRender_ = false;
};

} // namespace launcher
