// Scenes for the sprite tests: a view on the fake clock, pictures made from pixel functions, and the
// pixel functions themselves, so that expected pixels never come from the strip under test.
#pragma once

#include "launcher/bitmap32.h"
#include "launcher/sprite.h"
#include "launcher/sprite_view.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace scenetest {

using launcher::Bitmap32;

inline Bitmap32 Picture(int w, int h, const std::function<COLORREF(int, int)>& pixel)
{
    Bitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, pixel(x, y));
    return b;
}

// Frame k: mostly distinct colours, with a repeated one that is the bottom-left (key) colour for
// some slot sizes.
inline COLORREF FramePixel(int k, int x, int y)
{
    if ((x * 3 + y * 5 + k) % 4 == 0)
        return RGB(1, 2, 3);
    return RGB(BYTE(40 + x * 9), BYTE(60 + y * 13), BYTE(100 + k * 40));
}
// Mask k: black on a diagonal pattern, white elsewhere.
inline COLORREF MaskPixel(int k, int x, int y) { return (x + y + k) % 3 == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255); }
// Hot-spot image k: one colour per quadrant.
inline COLORREF HotSpotPixel(int k, int x, int y, int w, int h)
{
    return RGB(BYTE(x < w / 2 ? 200 : 100), BYTE(k), BYTE(y < h / 2 ? 50 : 150));
}
// What lies below the sprites under test: a pattern unlike any frame.
inline COLORREF BackgroundPixel(int x, int y) { return RGB(BYTE(7 * x), BYTE(250 - 3 * y), 33); }

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform_clock::UseFake(5000);
        view = std::make_unique<launcher::TSpriteView>();
    }
    void TearDown() override
    {
        view.reset();
        platform_clock::UseReal();
    }

    // A sprite holding `frames` frames, `masks` masks and `hotSpots` hot-spot images of w x h
    // made from the pixel functions above.
    static void Fill(launcher::TSprite& s, int w, int h, int frames, int masks, int hotSpots)
    {
        s.SetFrameWidth(w);
        s.SetFrameHeight(h);
        for (int k = 0; k < frames; ++k)
            s.LoadPicture(launcher::TSprite::Slot::frame, k,
                          Picture(w, h, [k](int x, int y) { return FramePixel(k, x, y); }));
        for (int k = 0; k < masks; ++k)
            s.LoadPicture(launcher::TSprite::Slot::mask, k,
                          Picture(w, h, [k](int x, int y) { return MaskPixel(k, x, y); }));
        for (int k = 0; k < hotSpots; ++k)
            s.LoadPicture(launcher::TSprite::Slot::hotSpot, k,
                          Picture(w, h, [k, w, h](int x, int y) { return HotSpotPixel(k, x, y, w, h); }));
    }

    // A full-view sprite at z order 0 showing the background pattern.
    launcher::TSprite& AddBackground()
    {
        launcher::TSprite& bg = *view->NewSprite();
        bg.Name = "background";
        bg.LoadPicture(launcher::TSprite::Slot::frame, 0, Picture(view->Width(), view->Height(), BackgroundPixel));
        return bg;
    }

    std::unique_ptr<launcher::TSpriteView> view;
};

} // namespace scenetest
