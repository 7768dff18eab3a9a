/*
 * Shared helpers for the engine tests: scratch directories and files for models, a bottom-up pixel
 * buffer with guard bytes on both sides to catch stray writes, random 16-bit tiles with a table of
 * row pointers, and camera setup from a latitude, longitude and distance. Two plain scalar
 * references, one for a textured and shaded span and one for packing RGB into 5-6-5 texels with or
 * without a 4x4 ordered dither, give the values the engine's faster paths are compared with.
 */
#include "engine_fixture.h"

#include <cmath>
#include <cstring>
#include <random>

#include <unistd.h>

#include "shade.h"
#include "zeq/camera.h"
#include "tile_decoder.h"

namespace zeq_test {

TempDir::TempDir()
{
    // The process id and a per-process counter keep names apart between test processes running at
    // once and between directories in one process.
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("zeq-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

GlobeModel* LoadBytes(const TempDir& dir, const std::vector<uint8_t>& bytes, const std::string& name)
{
    const std::string path = dir.File(name);
    globe_writer::WriteFile(path, bytes);
    // Returns whatever zeqlibCreate returns for the written file.
    return zeqlibCreate(path.c_str());
}

RawSurface::RawSurface(int width, int height, int bitsPerPixel)
    : width_(width),
      height_(height),
      bpp_(bitsPerPixel),
      stride_((((bitsPerPixel == 15 ? 16 : bitsPerPixel) * width + 31) & ~31) / 8),
      memory_(size_t(stride_) * size_t(height) + 2 * kGuard, 0xA5)
{
    // Only the pixel area is cleared; the guards keep 0xA5.
    Fill(0);
}

SurfaceLockInfo RawSurface::Lock()
{
    SurfaceLockInfo info{};
    info.width = width_;
    info.height = height_;
    // A negative pitch with topRow at the last stored row gives a bottom-up layout: row y lies at
    // topRow + y * pitch.
    info.pitch = -stride_;
    info.bitsPerPixel = bpp_;
    info.topRow = memory_.data() + kGuard + size_t(height_ - 1) * size_t(stride_);
    return info;
}

uint32_t RawSurface::Pixel(int x, int y) const
{
    // Mirrors Lock: screen row y is stored as row height - 1 - y.
    const uint8_t* row = memory_.data() + kGuard + size_t(height_ - 1 - y) * size_t(stride_);
    switch (bpp_) {
    case 15:
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        return v;
    }
    case 24:
        // The three bytes are read in memory order, lowest byte first.
        return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    default:
        // Any other depth is read as one byte a pixel.
        return row[x];
    }
}

void RawSurface::Fill(uint8_t byte) { std::memset(memory_.data() + kGuard, byte, size_t(stride_) * size_t(height_)); }

bool RawSurface::GuardsIntact() const
{
    for (size_t i = 0; i < kGuard; ++i)
        if (memory_[i] != 0xA5 || memory_[memory_.size() - 1 - i] != 0xA5)
            return false;
    return true;
}

TestTile::TestTile(int w, int h, uint32_t seed) : width(w), height(h)
{
    // Only the first w texels of each row get random values; the padding up to the pitch stays
    // zero.
    const int pitchTexels = PitchBytes() / 2;
    texels.assign(size_t(pitchTexels) * size_t(h), 0);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texels[size_t(y) * size_t(pitchTexels) + size_t(x)] = uint16_t(rng());
    const auto* base = reinterpret_cast<const uint8_t*>(texels.data());
    for (int y = 0; y < h; ++y)
        rows.push_back(base + size_t(y) * size_t(PitchBytes()));
    // Two extra pointers repeat the last row, so row indices h and h + 1 read the last row.
    rows.push_back(rows.back());
    rows.push_back(rows.back());
}

TextureBlock TestTile::Block()
{
    TextureBlock b{};
    b.width = width;
    b.height = height;
    b.pitch = PitchBytes();
    b.bitsPerPixel = 16;
    b.linked = 1;
    // The block points into this tile's vector and stays valid only while the tile lives and
    // texels is not reassigned.
    b.texels = texels.data();
    return b;
}

static uint16_t RefShade(uint16_t t, int level)
{
    // Looks up each 5-6-5 field in the shade table for that level and adds the three results.
    return uint16_t(zeq::g_shade.r[level][t >> 11] + zeq::g_shade.g[level][(t >> 5) & 63] +
                    zeq::g_shade.b[level][t & 31]);
}

// u, v and s are 16.16 fixed point; each step is the total change divided by the pixel count with
// truncation, so us = 0, ue = 0x100000 over 8 pixels gives 0x20000, two texels a pixel.
void ReferenceSpan16(uint16_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se,
                     const uint8_t* const* rows, RefMode mode)
{
    const int n = x1 - x0;
    // An empty or reversed span writes nothing.
    if (n <= 0)
        return;
    const int du = (ue - us) / n, dv = (ve - vs) / n, ds = (se - ss) / n;
    int u = us, v = vs, s = ss;
    int phase = 0; // clamped: leading outside run, inside run, trailing outside run
    const bool startedNegative = ss < 0;
    for (int x = x0; x < x1; ++x) {
        const uint16_t t = reinterpret_cast<const uint16_t*>(rows[v >> 16])[u >> 16];
        uint16_t p = t;
        // Inside means s >> 16 falls between 0 and 255, a valid shade level.
        const bool inside = s >= 0 && s <= 0xFFFFFF;
        switch (mode) {
        case RefMode::Plain:
            p = t;
            break;
        case RefMode::Full:
            p = RefShade(t, 255);
            break;
        case RefMode::Gouraud:
            p = RefShade(t, s >> 16);
            break;
        case RefMode::Clamped:
            // The phase moves only forward: leading pixels before the first inside one, the inside
            // run, then everything after it, even if s comes back inside.
            if (phase == 0 && inside)
                phase = 1;
            else if (phase == 1 && !inside)
                phase = 2;
            if (phase == 0)
                p = startedNegative ? t : RefShade(t, 255);
            else if (phase == 1)
                p = RefShade(t, s >> 16);
            else
                p = s < 0 ? t : RefShade(t, 255);
            break;
        }
        row[x] = p;
        u += du;
        v += dv;
        s += ds;
    }
}

uint16_t ReferencePack(unsigned r, unsigned g, unsigned b, int x, int y, unsigned packing)
{
    if (packing == 0)
        return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    static const int matrix[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};
    // Thresholds 0 to 7, indexed by column and then row, each taken mod 4.
    const unsigned t = unsigned(matrix[x % 4][y % 4]);
    auto up = [](unsigned c, unsigned mask, unsigned stepUp, bool raise) {
        if (!raise)
            return c & mask;
        // A raise adds one step of the kept field unless the field is already full, so the value
        // never wraps to dark.
        return (c & mask) == mask ? mask : (c & mask) + stepUp;
    };
    const unsigned R = up(r, 0xF8, 8, (r & 7) > t);
    // Green keeps two low bits instead of three, so they are doubled to 0, 2, 4 or 6 to compare
    // with the same 0 to 7 thresholds.
    const unsigned G = up(g, 0xFC, 4, 2 * (g & 3) > t);
    const unsigned B = up(b, 0xF8, 8, (b & 7) > t);
    // R's bits 3 to 7 shift to 11 to 15, G's bits 2 to 7 to 5 to 10, and B's bits 3 to 7 to 0 to
    // 4; R = 0xF8 alone gives 0xF800.
    return uint16_t((R << 8) | (G << 3) | (B >> 3));
}

ViewTransform MatrixView(const double (&m)[12])
{
    ViewTransform v{};
    std::memcpy(v.m, m, sizeof m);
    // On the zeroed struct this makes the inverse an identity rotation with zero translation.
    v.inverse[0] = v.inverse[5] = v.inverse[10] = 1;
    return v;
}

double MakeView(ViewTransform* view, int width, int height, const GlobeView& g)
{
    const double la = g.latitude * M_PI / 180, lo = g.longitude * M_PI / 180;
    // A unit vector from latitude and longitude in degrees; the eye sits at distance along it, and
    // the same vector is passed as the look direction.
    const Vec3 dir{std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
    const Vec3 eye{dir.x * g.distance, dir.y * g.distance, dir.z * g.distance};
    const Vec3 up{0, 0, 1};
    const double aspect = double(height) / width;
    double camera[24];
    double nearClip = -0.01;
    if (g.perspective) {
        const double d = 0.05, farDepth = -1000, nearDepth = -0.01;
        // The window width for a 40-degree field at projection distance d is 2 d tan 20 degrees.
        const double w = 2 * d * std::tan(40 * M_PI / 360);
        BuildViewTransformCentered(camera, camera + 12, &eye, &dir, &up, w, w * aspect, d, nearDepth, farDepth, 1);
        // The near depth mapped to clip depth: (-0.01 - 0.05) / (0.05 + 1000) is about -0.00006.
        nearClip = (nearDepth - d) / (d - farDepth);
    } else {
        // Orthographic views use a 2.2-wide window past distance 2 and 0.6 nearer, and return the
        // fixed -0.01 as the near clip.
        const double w = g.distance > 2 ? 2.2 : 0.6;
        BuildViewTransformCentered(camera, camera + 12, &eye, &dir, &up, w, w * aspect, 1, -0.01, -1000, 0);
    }
    std::memcpy(view->m, camera, sizeof view->m);
    std::memcpy(view->inverse, camera + 12, sizeof view->inverse);
    return nearClip;
}

std::string WriteGlobe(const TempDir& dir, const std::string& name, int tileColumns, int tileRows, int step,
                       int density)
{
    globe_writer::GlobeOptions options;
    options.tileColumns = tileColumns;
    options.tileRows = tileRows;
    options.tileStep = step;
    options.meshDensity = density;
    std::string error;
    auto model = globe_writer::BuildGlobe(globe_writer::NoisePlanet(5), options, &error);
    // A globe that cannot be built gives an empty path, and the error text is dropped.
    if (!model)
        return std::string();
    const std::string path = dir.File(name);
    globe_writer::WriteFile(path, globe_writer::Serialize(*model));
    return path;
}

} // namespace zeq_test
