// Globe model files are outside input: load whatever comes, draw it from a few sides into plain
// memory (shaded and plain, both projections), so that tiles get decoded too, and release it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "model.h"
#include "render.h"
#include "zeq/zeqlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("zeq-fuzz-" + std::to_string(::getpid()) + ".zeq")).string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    GlobeModel* model = zeqlibCreate(path.c_str());
    std::remove(path.c_str());
    if (!model)
        return 0;
    const int width = 64, height = 48, stride = width * 2;
    std::vector<uint8_t> pixels(size_t(stride) * height);
    SurfaceLockInfo lock{width, height, -stride, 16, 0, 0, pixels.data() + size_t(height - 1) * stride};
    const ShadeParams shade{0.2, -0.4, 0.9, 0.8, 1.4};
    zeqlibInitShade(&shade);
    zeqlibCalcShadows(model, &shade);
    const double views[3][12] = {
        {0.8, 0, 0, 0, 0, 0, 0.8, 0, 0, -0.4, 0, -0.5},
        {0, 0.8, 0, 0, 0, 0, 0.8, 0, 0.4, 0, 0, -0.5},
        {0.5, 0.2, 0, 0, -0.1, 0.4, 0.3, 0, 0.1, 0.1, 0.3, -2.0},
    };
    for (int v = 0; v < 3; ++v) {
        ViewTransform view{};
        for (int i = 0; i < 12; ++i)
            view.m[i] = views[v][i];
        zeq::RenderModelLocked(zeq::ModelOf(model), lock, v == 1 ? nullptr : &shade, &view, v == 2, -0.01, nullptr);
    }
    zeqlibSetComprParams(model, 0);
    zeqlibDestroy(model);
    return 0;
}
