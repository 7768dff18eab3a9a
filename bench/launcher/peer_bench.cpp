// The peer: QPainter composing the same scene (background fill, 50 masked 64 x 64 frames) into a
// 640 x 480 image, the masks as alpha channels.
#include "scene.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

using namespace bench_scene;

// Pixels inside the disc are opaque (alpha 0xFF), and premultiplying leaves opaque pixels
// unchanged; pixels outside are 0, fully transparent, so alpha plays the part of the launcher's
// mask.
static void BM_QPainter50MaskedSprites(benchmark::State& state)
{
    std::vector<QImage> frames;
    for (int f = 0; f < kFrames; ++f) {
        QImage img(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                img.setPixel(x, y, InDisc(x, y) ? (0xFF000000u | FramePixel(f, x, y)) : 0u);
        frames.push_back(img);
    }
    QImage target(kViewW, kViewH, QImage::Format_RGB32);
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        QPainter p(&target);
        // The target is cleared on every frame, as the sprite view does with its background.
        p.fillRect(0, 0, kViewW, kViewH, Qt::black);
        for (int i = 0; i < kSprites; ++i)
            p.drawImage(SpriteX(i), SpriteY(i), frames[size_t((tick + i) % kFrames)]);
        p.end();
        benchmark::DoNotOptimize(target.pixel(1, 1));
    }
}
BENCHMARK(BM_QPainter50MaskedSprites)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
