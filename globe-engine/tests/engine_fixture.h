// Shared helpers of the engine tests: temporary model files, raw-memory surfaces, and the plain
// reference implementations that the fast paths are checked against.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "globe_writer.h"
#include "model.h"
#include "span.h"
#include "zeq/zeqlib.h"

namespace zeq_test {

// A folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Writes the model into the folder and loads it; null when the engine refuses it.
GlobeModel* LoadBytes(const TempDir& dir, const std::vector<uint8_t>& bytes, const std::string& name = "m.zeq");

// Bottom-up pixel memory described by a lock record, with a border of guard bytes around it.
class RawSurface {
public:
    RawSurface(int width, int height, int bitsPerPixel);
    SurfaceLockInfo Lock();
    // Pixel (x, y), y = 0 the top row, as stored (16-bit value for 15/16 bits, 0x00RRGGBB otherwise).
    uint32_t Pixel(int x, int y) const;
    void Fill(uint8_t byte);
    bool GuardsIntact() const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_, bpp_, stride_;
    std::vector<uint8_t> memory_;
    static constexpr size_t kGuard = 256;
};

// A tile of RGB565 texels with its row table, for driving fillers and rasterisers directly.
struct TestTile {
    int width, height;
    std::vector<uint16_t> texels; // pitch rounded to 4 bytes
    std::vector<const uint8_t*> rows;
    TestTile(int w, int h, uint32_t seed);
    int PitchBytes() const { return ((16 * width + 31) & ~31) / 8; }
    TextureBlock Block();
};

// One pixel at a time, exactly as the rules read: the reference for every filler.
enum class RefMode { Plain, Full, Gouraud, Clamped };
void ReferenceSpan16(uint16_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se,
                     const uint8_t* const* rows, RefMode mode);
// The packing rules of the decoder, one pixel at a time.
uint16_t ReferencePack(unsigned r, unsigned g, unsigned b, int x, int y, unsigned packing);

// A view block with the given 3x4 matrix and an identity inverse.
ViewTransform MatrixView(const double (&m)[12]);

// A view of the unit globe from latitude/longitude (degrees) at a distance in radii.
struct GlobeView {
    double latitude, longitude, distance;
    bool perspective;
    bool shaded;
};
// Fills the view block for a width x height surface; returns the near value to render with.
double MakeView(ViewTransform* view, int width, int height, const GlobeView& g);

// Writes a noise planet of tileColumns x tileRows tiles into the folder; returns its path.
std::string WriteGlobe(const TempDir& dir, const std::string& name, int tileColumns, int tileRows, int step,
                       int density);

} // namespace zeq_test
