// The window side of the sprite view: the frame cycle, painting, and the mouse events with clicks
// and click repeat.
#include "launcher/sprite_view.h"

#include "platform/vcl/forms.h"

#include <algorithm>

namespace launcher {

namespace {
uint32_t IntervalFor(int framesPerSecond) { return uint32_t(std::max(1000 / framesPerSecond, 1)); }
} // namespace

void TSpriteView::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    frameTimer_->SetEnabled(active_ && framesPerSecond_ > 0);
}

void TSpriteView::SetFramesPerSecond(int value)
{
    if (value == framesPerSecond_)
        return;
    framesPerSecond_ = value;
    if (value <= 0) {
        frameTimer_->SetEnabled(false);
        return;
    }
    // A shorter interval applies at once; a longer one at the next frame cycle.
    uint32_t interval = IntervalFor(value);
    if (interval < frameTimer_->Interval())
        frameTimer_->SetInterval(interval);
    frameTimer_->SetEnabled(active_);
}

void TSpriteView::FrameTimerTick()
{
    frameTimer_->SetEnabled(false);
    if (NeedsRender()) {
        ClearNeedsRender();
        // An error here leaves the timer off: the view stops until it is activated again.
        Render();
        Repaint();
    }
    if (framesPerSecond_ >= 1)
        frameTimer_->SetInterval(IntervalFor(framesPerSecond_));
    if (AnyPlaying())
        SetNeedsRender();
    if (active_)
        frameTimer_->SetEnabled(true);
}

void TSpriteView::Paint(TCanvas& canvas)
{
    TGraphicControl::Paint(canvas);
    const int w = back_.Width(), h = back_.Height();
    if (w <= 0 || h <= 0)
        return;
    display_.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* from = back_.Row(y);
        uint32_t* to = display_.ScanLine(y);
        // Windows RGB values (0x00BBGGRR) to display pixels (0x00RRGGBB).
        for (int x = 0; x < w; ++x) {
            uint32_t c = from[x];
            to[x] = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        }
    }
    canvas.Draw(0, 0, display_);
}

void TSpriteView::FreeClickRepeatTimer()
{
    delete clickRepeatTimer_;
    clickRepeatTimer_ = nullptr;
}

void TSpriteView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (!OnMouseDown && !OnClick && !OnMouseUp)
        return;
    const SpriteHit hit = SpriteAt(x, y);
    const uint64_t releasesBefore = releases_;
    if (OnMouseDown)
        OnMouseDown(*this, button, shift, x, y, hit.sprite, hit.hotSpot, hit.hotSpotColor);
    // The event may have handled messages in which the press already ended (its release, or a
    // dialog that took the mouse): then there is no press left to record.
    if (releases_ != releasesBefore)
        return;
    if (button == mbLeft) {
        pressed_ = true;
        press_ = hit;
        pressX_ = x;
        pressY_ = y;
    }
    if (hit.sprite && hit.sprite->ClickRepeatTime != 0) {
        repeatSprite_ = hit.sprite;
        if (!clickRepeatTimer_)
            clickRepeatTimer_ = new TTimer(this);
        clickRepeatTimer_->SetInterval(uint32_t(hit.sprite->ClickRepeatTime));
        clickRepeatTimer_->SetOnTimer([this] { ClickRepeatTick(); });
    }
}

void TSpriteView::ClickRepeatTick()
{
    if (!OnClick || !clickRepeatTimer_)
        return;
    clickRepeatTimer_->SetEnabled(false);
    OnClick(*this, 0, repeatSprite_, false, 0);
    // The click's script may have ended the press (a release, a dialog) and freed the timer.
    if (clickRepeatTimer_)
        clickRepeatTimer_->SetEnabled(true);
}

void TSpriteView::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!OnMouseMove)
        return;
    const SpriteHit hit = SpriteAt(x, y);
    OnMouseMove(*this, shift, x, y, hit.sprite, hit.hotSpot, hit.hotSpotColor);
}

void TSpriteView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    ++releases_;
    FreeClickRepeatTimer();
    // The press as it was when the release came; the events below may start a new one.
    const bool pressed = pressed_;
    const SpriteHit press = press_;
    pressed_ = false;
    if (OnMouseUp || OnClick) {
        const SpriteHit hit = SpriteAt(x, y);
        if (OnMouseUp) {
            const SpriteHit& reported = pressed ? press : hit;
            OnMouseUp(*this, button, shift, x, y, reported.sprite, reported.hotSpot, reported.hotSpotColor);
        }
        if (OnClick && pressed && button == mbLeft) {
            if (hit.sprite == press.sprite) {
                if (hit.hotSpot && press.hotSpot && hit.hotSpotColor == press.hotSpotColor)
                    OnClick(*this, shift, hit.sprite, true, hit.hotSpotColor);
                else
                    OnClick(*this, shift, hit.sprite, false, 0);
            } else {
                OnClick(*this, shift, nullptr, false, 0);
            }
        }
    }
    ::SetCursor(CursorHandle(Cursor));
}

void TSpriteView::MouseCaptureLost()
{
    // The press ends without a release: no MouseUp, no click, no more repeats.
    ++releases_;
    pressed_ = false;
    FreeClickRepeatTimer();
}

} // namespace launcher
