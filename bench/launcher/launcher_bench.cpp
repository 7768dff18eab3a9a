// Frame composition of the launcher's sprite view: 50 masked, animated sprites at 25 frames a
// second. The figure that matters is the render time as a share of the 40 ms frame interval.
#include "scene.h"

#include "launcher/sprite_view.h"

#include <benchmark/benchmark.h>

using namespace launcher;
using namespace bench_scene;

static void BM_Render50MaskedSprites(benchmark::State& state)
{
    TSpriteView view;
    view.SetBounds(kViewW, kViewH);
    Bitmap32 mask(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            mask.SetPixel(x, y, InDisc(x, y) ? kWhite : kBlack);
    std::vector<TSprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        TSprite* s = view.NewSprite();
        for (int f = 0; f < kFrames; ++f) {
            Bitmap32 frame(kSide, kSide);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const uint32_t p = FramePixel(f, x, y); // 0x00RRGGBB to a Windows RGB value
                    frame.SetPixel(x, y, (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16);
                }
            s->LoadPicture(TSprite::Slot::frame, f, frame);
        }
        s->LoadPicture(TSprite::Slot::mask, 0, mask);
        s->SingleMask = true;
        s->SetLeft(SpriteX(i));
        s->SetTop(SpriteY(i));
        sprites.push_back(s);
    }
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (int i = 0; i < kSprites; ++i)
            sprites[size_t(i)]->SetCurrentFrame((tick + i) % kFrames);
        view.Render();
        benchmark::DoNotOptimize(view.BackBuffer().Pixel(1, 1));
    }
}
BENCHMARK(BM_Render50MaskedSprites)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
