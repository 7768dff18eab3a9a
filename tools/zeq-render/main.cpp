// zeq-render: draws a globe model file through the engine's exported functions into a PNG.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include <png.h>

#include "cli/cli.h"
#include "zeq/camera.h"
#include "zeq/zeqlib.h"

namespace {

// Usage and name for every cli helper; the option defaults in main match this text.
const cli::Tool kTool{"zeq-render",
                      "zeq-render [options] MODEL.zeq OUTPUT.png   (OUTPUT may be - for standard output)\n"
                      "  --size WxH          picture size (default 640x480)\n"
                      "  --lat DEG --lon DEG point under the eye (default 20, 10)\n"
                      "  --distance R        eye distance from the centre, in globe radii, above 1 (default 4.5)\n"
                      "  --fov DEG           horizontal field of view in perspective, 1 to 170 (default 40)\n"
                      "  --ortho             orthographic projection (default perspective)\n"
                      "  --shade             shade with the sun at --sun-lat/--sun-lon (default 10, 60)\n"
                      "  --flags N           decode flags (default 5: dither, fast transform)"};

// Parses a value for `option`, limited to [min, max], reporting errors under this tool's name.
double Number(const char* text, const std::string& option, double min, double max)
{
    return cli::Number(kTool, option, text, min, max);
}

// Unit vector with z toward north latitude: (0, 0) gives (1, 0, 0), latitude 90 gives (0, 0, 1).
Vec3 Direction(double latDeg, double lonDeg)
{
    const double la = latDeg * M_PI / 180, lo = lonDeg * M_PI / 180;
    return {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
}

// Encodes into memory first, sized by a first pass, then writes the bytes; rows are packed at 3
// bytes per pixel.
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
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        cli::Fail(kTool, path, "cannot encode the picture");
        return false;
    }
    return cli::WriteFile(kTool, path, out.data(), size);
}

} // namespace

int main(int argc, char** argv)
{
    int width = 640, height = 480, flags = 5;
    double lat = 20, lon = 10, distance = 4.5, fov = 40, sunLat = 10, sunLon = 60;
    bool perspective = true, shade = false;
    std::vector<std::string> files;
    if (cli::HandleStandardOptions(kTool, argc, argv))
        return 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as this option's value, reporting a missing one through
        // BadUsage.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                cli::BadUsage(kTool, a + " needs a value");
            return argv[++i];
        };
        if (a == "--size") {
            const std::string s = value();
            // Accepts forms like 640x480; each side must lie in 2 to 16384.
            if (std::sscanf(s.c_str(), "%dx%d", &width, &height) != 2 || width < 2 || height < 2 || width > 16384 ||
                height > 16384)
                cli::BadUsage(kTool, "bad value for --size: '" + s + "' (expected WxH, 2 to 16384 each)");
        } else if (a == "--lat")
            lat = Number(value(), a, -90, 90);
        else if (a == "--lon")
            lon = Number(value(), a, -360, 360);
        else if (a == "--distance")
            distance = Number(value(), a, 1.000001, 1e6);
        else if (a == "--fov")
            fov = Number(value(), a, 1, 170);
        else if (a == "--sun-lat")
            sunLat = Number(value(), a, -90, 90);
        else if (a == "--sun-lon")
            sunLon = Number(value(), a, -360, 360);
        else if (a == "--flags")
            flags = int(Number(value(), a, 0, 255));
        else if (a == "--ortho")
            perspective = false;
        else if (a == "--shade")
            shade = true;
        else if (cli::IsOption(a))
            cli::BadUsage(kTool, "unknown option " + a);
        else
            files.push_back(a);
    }
    if (files.size() != 2)
        cli::BadUsage(kTool, files.empty() ? "" : "expected a model and an output picture");
    // Only PNG is written: a name promising another format is refused rather than filled with PNG.
    const std::string& output = files[1];
    // Compares the last four characters ignoring case, so out.PNG passes; "-" is exempt.
    if (output != "-" && (output.size() < 4 || strcasecmp(output.c_str() + output.size() - 4, ".png") != 0))
        cli::BadUsage(kTool, "the output is a PNG picture: its name must end in .png (or be -)");

    // The file's readability is checked before the engine is involved.
    const std::string reason = cli::ReadableReason(files[0]);
    if (!reason.empty())
        return cli::Fail(kTool, files[0], reason);
    // The engine opens Windows-form names only.
    const auto windowsName = cli::WindowsName(files[0]);
    if (!windowsName)
        return cli::Fail(kTool, files[0], "the name has characters the engine cannot open");
    GlobeModel* model = zeqlibCreate(windowsName->c_str());
    if (!model)
        return cli::Fail(kTool, files[0], "not a globe model");
    zeqlibSetComprParams(model, flags);
    // A 16-bit 5-6-5 surface, which the loop below widens to 8-bit RGB.
    Surface* surface = zeqlibCreateSurface(width, height, ZEQ_SURFACE_565, nullptr);
    if (!surface) {
        zeqlibDestroy(model);
        return cli::Fail(kTool, "cannot create a surface");
    }

    // Camera above (lat, lon), north up.
    const Vec3 dir = Direction(lat, lon);
    // The eye sits on the ray through (lat, lon) at `distance` radii from the centre.
    const Vec3 eye{dir.x * distance, dir.y * distance, dir.z * distance};
    Vec3 up{0, 0, 1};
    // Near a pole, dir is almost parallel to (0, 0, 1), so the up vector becomes the horizontal
    // direction at lon + 180.
    if (std::fabs(lat) > 89.9)
        up = Direction(0, lon + 180);
    // Height over width, e.g. 480 / 640 = 0.75.
    const double aspect = double(height) / width;
    ViewTransform view{};
    double nearClip = 0;
    if (perspective) {
        const double d = 0.05, farDepth = -1000, nearDepth = -0.01;
        // Image-plane width at distance d: a field of view of 40 gives 2 × 0.05 × tan 20° ≈
        // 0.0364.
        const double w = 2 * d * std::tan(fov * M_PI / 360);
        BuildViewTransformCentered(view.m, view.inverse, &eye, &dir, &up, w, w * aspect, d, nearDepth, farDepth, 1);
        // With these constants, (-0.01 - 0.05) / (0.05 + 1000) ≈ -0.00006.
        nearClip = (nearDepth - d) / (d - farDepth);
    } else {
        // The shorter side spans 2.2 radii: at 640x480, w = 2.2 / 0.75 ≈ 2.93 and the height 2.2.
        const double w = 2.2 / std::min(1.0, aspect);
        BuildViewTransformCentered(view.m, view.inverse, &eye, &dir, &up, w, w * aspect, 1, -0.01, -1000, 0);
    }

    // The light vector is the sun direction negated.
    const ShadeParams params{-Direction(sunLat, sunLon).x, -Direction(sunLat, sunLon).y, -Direction(sunLat, sunLon).z,
                             0.85, 1.3};
    zeqlibInitShade(&params);
    // Shading is set up on every run; shadows are computed only with --shade.
    if (shade)
        zeqlibCalcShadows(model, &params);
    zeqlibClearSurface(surface);
    // Unshaded runs pass no shade parameters; the projection flag is 1 for perspective and 0 for
    // orthographic.
    const int drawn =
        zeqlibRenderModel2(model, surface, shade ? &params : nullptr, &view, perspective ? 1 : 0, nearClip, nullptr);

    SurfaceLockInfo info{};
    zeqlibLockSurface(surface, &info);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the locked pitch, which need not equal width × 2.
        const uint8_t* row = info.topRow + ptrdiff_t(y) * info.pitch;
        for (int x = 0; x < width; ++x) {
            uint16_t p;
            // Copied byte-wise, so a pixel at an odd address is read without an aligned 16-bit
            // load.
            std::memcpy(&p, row + 2 * x, 2);
            // 5 bits red, 6 green and 5 blue, from the high bits down.
            const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            uint8_t* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // Repeating the top bits fills the low ones: 31 gives 248 | 7 = 255, and 16 gives 128
            // | 4 = 132.
            out[0] = uint8_t((r << 3) | (r >> 2));
            out[1] = uint8_t((g << 2) | (g >> 4));
            out[2] = uint8_t((b << 3) | (b >> 2));
        }
    }
    // Surface and model are released before the drawn check, so the failure path holds nothing.
    zeqlibUnlockSurface(surface);
    zeqlibDestroySurface(surface);
    zeqlibDestroy(model);
    // A render that reports zero drawn is an error, and no picture is written.
    if (!drawn)
        return cli::Fail(kTool, files[0], "nothing drawn");
    return WritePng(output, width, height, rgb) ? 0 : 1;
}
