// zeq-render: draws a globe model file through the engine's exported functions into a PNG.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <png.h>

#include "platform/files.h"
#include "zeq/camera.h"
#include "zeq/zeqlib.h"

namespace {

void Usage()
{
    std::cerr << "usage: zeq-render [options] MODEL OUTPUT.png\n"
                 "  --size WxH          picture size (default 640x480)\n"
                 "  --lat DEG --lon DEG point under the eye (default 20, 10)\n"
                 "  --distance R        eye distance from the centre, in globe radii (default 4.5)\n"
                 "  --fov DEG           horizontal field of view in perspective (default 40)\n"
                 "  --ortho             orthographic projection (default perspective)\n"
                 "  --shade             shade with the sun at --sun-lat/--sun-lon (default 10, 60)\n"
                 "  --flags N           decode flags (default 5: dither, fast transform)\n";
}

double Number(const char* text, const char* what)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!end || *end || !std::isfinite(v)) {
        std::cerr << "zeq-render: bad " << what << ": " << text << "\n";
        std::exit(2);
    }
    return v;
}

Vec3 Direction(double latDeg, double lonDeg)
{
    const double la = latDeg * M_PI / 180, lo = lonDeg * M_PI / 180;
    return {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
}

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr))
        return false;
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
        return false;
    return files::WriteAll(path, out.data(), size);
}

} // namespace

int main(int argc, char** argv)
{
    int width = 640, height = 480, flags = 5;
    double lat = 20, lon = 10, distance = 4.5, fov = 40, sunLat = 10, sunLon = 60;
    bool perspective = true, shade = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "zeq-render: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--size") {
            const std::string s = value();
            if (std::sscanf(s.c_str(), "%dx%d", &width, &height) != 2 || width < 2 || height < 2 || width > 16384 ||
                height > 16384) {
                std::cerr << "zeq-render: bad size " << s << "\n";
                return 2;
            }
        } else if (a == "--lat")
            lat = Number(value(), "latitude");
        else if (a == "--lon")
            lon = Number(value(), "longitude");
        else if (a == "--distance")
            distance = Number(value(), "distance");
        else if (a == "--fov")
            fov = Number(value(), "field of view");
        else if (a == "--sun-lat")
            sunLat = Number(value(), "sun latitude");
        else if (a == "--sun-lon")
            sunLon = Number(value(), "sun longitude");
        else if (a == "--flags")
            flags = int(Number(value(), "flags"));
        else if (a == "--ortho")
            perspective = false;
        else if (a == "--shade")
            shade = true;
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "zeq-render: unknown option " << a << "\n";
            return 2;
        } else
            files.push_back(a);
    }
    if (files.size() != 2 || distance <= 1.0 || fov <= 0 || fov >= 170) {
        Usage();
        return 2;
    }

    GlobeModel* model = zeqlibCreate(files[0].c_str());
    if (!model) {
        std::cerr << "zeq-render: cannot load " << files[0] << "\n";
        return 1;
    }
    zeqlibSetComprParams(model, flags);
    Surface* surface = zeqlibCreateSurface(width, height, ZEQ_SURFACE_565, nullptr);
    if (!surface) {
        std::cerr << "zeq-render: cannot create a surface\n";
        zeqlibDestroy(model);
        return 1;
    }

    // Camera above (lat, lon), north up.
    const Vec3 dir = Direction(lat, lon);
    const Vec3 eye{dir.x * distance, dir.y * distance, dir.z * distance};
    Vec3 up{0, 0, 1};
    if (std::fabs(lat) > 89.9)
        up = Direction(0, lon + 180);
    const double aspect = double(height) / width;
    ViewTransform view{};
    double nearClip = 0;
    if (perspective) {
        const double d = 0.05, farDepth = -1000, nearDepth = -0.01;
        const double w = 2 * d * std::tan(fov * M_PI / 360);
        BuildViewTransformCentered(view.m, view.inverse, &eye, &dir, &up, w, w * aspect, d, nearDepth, farDepth, 1);
        nearClip = (nearDepth - d) / (d - farDepth);
    } else {
        const double w = 2.2 / std::min(1.0, aspect);
        BuildViewTransformCentered(view.m, view.inverse, &eye, &dir, &up, w, w * aspect, 1, -0.01, -1000, 0);
    }

    const ShadeParams params{-Direction(sunLat, sunLon).x, -Direction(sunLat, sunLon).y, -Direction(sunLat, sunLon).z,
                             0.85, 1.3};
    zeqlibInitShade(&params);
    if (shade)
        zeqlibCalcShadows(model, &params);
    zeqlibClearSurface(surface);
    const int drawn = zeqlibRenderModel2(model, surface, shade ? &params : nullptr, &view, perspective ? 1 : 0,
                                         nearClip, nullptr);

    SurfaceLockInfo info{};
    zeqlibLockSurface(surface, &info);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = info.topRow + ptrdiff_t(y) * info.pitch;
        for (int x = 0; x < width; ++x) {
            uint16_t p;
            std::memcpy(&p, row + 2 * x, 2);
            const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            uint8_t* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            out[0] = uint8_t((r << 3) | (r >> 2));
            out[1] = uint8_t((g << 2) | (g >> 4));
            out[2] = uint8_t((b << 3) | (b >> 2));
        }
    }
    zeqlibUnlockSurface(surface);
    zeqlibDestroySurface(surface);
    zeqlibDestroy(model);
    if (!drawn) {
        std::cerr << "zeq-render: nothing drawn\n";
        return 1;
    }
    if (!WritePng(files[1], width, height, rgb)) {
        std::cerr << "zeq-render: cannot write " << files[1] << "\n";
        return 1;
    }
    return 0;
}
