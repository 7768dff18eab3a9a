// What the engine benchmark and its peer share, so that both draw and decode the same things:
// the generated globes, the view blocks, the frame sizes and the tile streams.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "globe_writer.h"
#include "zeq/camera.h"
#include "zeq/zeqlib.h"

namespace bench_scene {

struct FrameSize {
    int width, height;
};
inline const std::vector<FrameSize>& FrameSizes()
{
    static const std::vector<FrameSize> sizes = {{640, 480}, {1024, 768}, {1920, 1080}};
    return sizes;
}

// A frame case: size, mesh density, projection, shading, view.
enum class View { Default, CloseUp };
struct FrameCase {
    FrameSize size;
    int density;
    bool perspective, shaded;
    View view;
};

// Every size, density, projection, shading and view up to 1920x1080, and at 3840x2160 the 65k-face
// globe in perspective, plain and shaded, in the default view and close up.
inline std::vector<FrameCase> FrameCases();

// Quads along each tile side for about 4k, 16k, 65k and 262k faces (8 x 4 tiles of 64 texels).
inline const std::vector<int>& MeshDensities()
{
    static const std::vector<int> densities = {8, 16, 32, 64};
    return densities;
}
inline int FacesFor(int density) { return 2 * 8 * 4 * density * density; }

inline globe_writer::Model MakeGlobe(int density, int tileColumns = 8, int tileRows = 4, int tileStep = 64)
{
    globe_writer::GlobeOptions options;
    options.tileColumns = tileColumns;
    options.tileRows = tileRows;
    options.tileStep = tileStep;
    options.meshDensity = density;
    std::string error;
    auto model = globe_writer::BuildGlobe(globe_writer::NoisePlanet(7), options, &error);
    if (!model) {
        std::fprintf(stderr, "bench: cannot build a globe: %s\n", error.c_str());
        std::exit(1);
    }
    return *model;
}

// Folder for the generated model files (BENCH_DIR, else the temporary folder).
inline std::string ScratchFile(const std::string& name)
{
    const char* dir = std::getenv("BENCH_DIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

inline std::vector<FrameCase> FrameCases()
{
    std::vector<FrameCase> cases;
    for (const auto& size : FrameSizes())
        for (int density : MeshDensities())
            for (bool perspective : {true, false})
                for (bool shaded : {false, true})
                    for (View v : {View::Default, View::CloseUp})
                        cases.push_back({size, density, perspective, shaded, v});
    for (bool shaded : {false, true})
        for (View v : {View::Default, View::CloseUp})
            cases.push_back({{3840, 2160}, 32, true, shaded, v});
    return cases;
}

// The globe of the cold rotation: 32 x 16 tiles of 129 texels, 65k faces.
inline globe_writer::Model MakeRotationGlobe();

inline const char* ViewName(View v) { return v == View::Default ? "default" : "closeup"; }

// The globe seen from 20N 10E: 4.5 radii away with a 40-degree field (the default view) or
// 1.25 radii away (a close-up that fills the frame). Orthographic views frame the same area.
// `turn` rotates the globe about its polar axis (radians). Returns the near clip value.
inline double MakeView(ViewTransform* view, int width, int height, bool perspective, View kind, double turn = 0)
{
    const double la = 20 * M_PI / 180, lo = 10 * M_PI / 180;
    const Vec3 dir{std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
    const double distance = kind == View::Default ? 4.5 : 1.25;
    const Vec3 eye{dir.x * distance, dir.y * distance, dir.z * distance};
    const Vec3 up{0, 0, 1};
    const double aspect = double(height) / width;
    double camera[24];
    double nearClip = 0;
    if (perspective) {
        const double d = 0.05, farDepth = -1000, nearDepth = -0.01;
        const double w = 2 * d * std::tan(40 * M_PI / 360);
        BuildViewTransformCentered(camera, camera + 12, &eye, &dir, &up, w, w * aspect, d, nearDepth, farDepth, 1);
        nearClip = (nearDepth - d) / (d - farDepth);
    } else {
        const double w = (kind == View::Default ? 2.2 : 0.6) / std::min(1.0, aspect);
        BuildViewTransformCentered(camera, camera + 12, &eye, &dir, &up, w, w * aspect, 1, -0.01, -1000, 0);
    }
    double turnMatrix[12];
    Mat34RotateZ(Mat34Identity(turnMatrix), turn);
    Mat34Multiply(view->m, camera, turnMatrix);
    for (int i = 0; i < 12; ++i)
        view->inverse[i] = camera[12 + i];
    return nearClip;
}

// Sun for the shaded cases, in the model frame.
inline ShadeParams Sun()
{
    const double la = 10 * M_PI / 180, lo = 60 * M_PI / 180;
    return ShadeParams{-std::cos(la) * std::cos(lo), -std::cos(la) * std::sin(lo), -std::sin(la), 0.85, 1.3};
}

// ---- tile streams -----------------------------------------------------------------------------

inline const std::vector<int>& TileSizes()
{
    static const std::vector<int> sizes = {33, 65, 129, 257};
    return sizes;
}

// A square tile of noise-planet texels encoded at quality 90, with 4:4:4 or 4:2:0 sampling.
inline std::vector<uint8_t> EncodeTile(int size, bool subsampled)
{
    auto colour = globe_writer::NoisePlanet(11);
    std::vector<uint8_t> rgb(size_t(size) * size_t(size) * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const auto c = colour(60.0 - 40.0 * y / size, -20.0 + 40.0 * x / size, 0, 0);
            uint8_t* p = &rgb[(size_t(y) * size_t(size) + size_t(x)) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(size);
    cinfo.image_height = JDIMENSION(size);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    const int h = subsampled ? 2 : 1;
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = h;
    cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * size_t(size) * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

inline globe_writer::Model MakeRotationGlobe() { return MakeGlobe(8, 32, 16, 128); }

inline std::string FrameName(const FrameSize& s, int density, bool perspective, bool shaded, View view)
{
    return "frame/" + std::to_string(s.width) + "x" + std::to_string(s.height) + "/" +
           std::to_string(FacesFor(density)) + "/" + (perspective ? "persp" : "ortho") + "/" +
           (shaded ? "shaded" : "plain") + "/" + ViewName(view);
}

inline std::string DecodeName(int size, bool subsampled, unsigned flags)
{
    return "decode/" + std::to_string(size) + "/" + (subsampled ? "420" : "444") + "/flags" + std::to_string(flags);
}

} // namespace bench_scene
