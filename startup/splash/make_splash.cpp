// Build tool: draws the start-up program's 928 x 614 splash picture (a lit globe over a night-blue
// sky with a band of light along the bottom) and writes it as a JPEG file.
//
// usage: make-splash OUTPUT.jpg
#include "cli/cli.h"
#include "platform/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kWidth = 928;
constexpr int kHeight = 614;

BYTE Channel(double v) { return BYTE(std::clamp(v, 0.0, 255.0)); }

// Land or sea at a point of the sphere, from a few waves of latitude and longitude: enough to read
// as a planet without any map data.
bool IsLand(double lat, double lon)
{
    double v = std::sin(3.0 * lon + 1.3) * std::cos(2.0 * lat) + 0.6 * std::sin(5.0 * lat - 2.0 * lon) +
               0.35 * std::cos(7.0 * lon + 4.0 * lat);
    return v > 0.45;
}
} // namespace

const cli::Tool kTool{"make-splash", "make-splash OUTPUT.jpg\n"
                                     "  draws the start-up program's splash picture and writes it as JPEG"};

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kTool, argc, argv))
        return 0;
    if (argc != 2)
        cli::BadUsage(kTool, argc < 2 ? "" : "one file expected");
    // An option is never taken for the picture's name.
    if (cli::IsOption(argv[1]))
        cli::BadUsage(kTool, std::string("unknown option ") + argv[1]);
    auto dib = pictures::Dib::Create(kWidth, kHeight, 24);
    if (!dib)
        return 1;
    const double cx = kWidth * 0.5, cy = kHeight * 0.46, radius = kHeight * 0.36;
    const double light[3] = {-0.5, -0.45, 0.74};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double t = double(y) / kHeight;
            double r = 8 + 20 * t, g = 12 + 30 * t, b = 40 + 70 * t;
            // A few fixed stars.
            if (((unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u)) % 1543u == 0)
                r = g = b = 200;
            const double dx = (x - cx) / radius, dy = (y - cy) / radius, d2 = dx * dx + dy * dy;
            if (d2 <= 1.0) {
                const double dz = std::sqrt(1.0 - d2);
                const double shade = std::max(0.08, dx * light[0] + dy * light[1] + dz * light[2]);
                const double lat = std::asin(-dy), lon = std::atan2(dx, dz) + 0.8;
                const bool land = IsLand(lat, lon);
                const bool ice = std::fabs(lat) > 1.2;
                r = (ice ? 235 : land ? 70 : 20) * shade;
                g = (ice ? 240 : land ? 140 : 70) * shade;
                b = (ice ? 250 : land ? 60 : 170) * shade;
            } else if (d2 < 1.08) {
                // The atmosphere's rim.
                const double glow = (1.08 - d2) / 0.08;
                r += 40 * glow;
                g += 90 * glow;
                b += 160 * glow;
            }
            if (y > kHeight - 60) {
                const double band = double(y - (kHeight - 60)) / 60.0;
                r += 90 * band;
                g += 70 * band;
                b += 20 * band;
            }
            dib->SetPixel(x, y, RGB(Channel(r), Channel(g), Channel(b)));
        }
    }
    std::vector<uint8_t> jpeg = pictures::EncodeJpeg(*dib);
    if (jpeg.empty())
        return 1;
    return cli::WriteFile(kTool, argv[1], jpeg) ? 0 : 1;
}
