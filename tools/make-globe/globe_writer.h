// Writer of globe model files: pictures in, "FqeZ" files with JPEG tiles out.
//
// Used by the make-globe command, by the sample-atlas builder and by tests, which make their
// fixtures with it at run time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace globe_writer {

// 8-bit RGB picture, rows top-down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 0) {}
    uint8_t* At(int x, int y) { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
    const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        uint8_t* p = At(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

struct Rgb {
    uint8_t r, g, b;
};

// Reads a PPM (P6), PNG or JPEG file, chosen by its first bytes.
std::optional<Picture> ReadPicture(const std::string& path, std::string* error);
// The same on the bytes of a picture file already read.
std::optional<Picture> DecodePicture(const std::vector<uint8_t>& bytes, std::string* error);
bool WritePng(const std::string& path, const Picture& picture);

enum class JpegColour { YCbCr, Grayscale, Cmyk };
struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    JpegColour colour = JpegColour::YCbCr;
};
std::vector<uint8_t> EncodeJpeg(const Picture& picture, const JpegOptions& options = {});

// ---- the file's records -----------------------------------------------------------------------

struct Vertex {
    double x, y, z;
};

struct Face {
    int32_t corner[3];
    int16_t u[3]; // texel column of each corner in its tile
    int16_t v[3]; // texel row (0 = top row of the tile image)
    int32_t tileId;
};

struct Tile {
    int16_t width = 0;
    int16_t height = 0;
    int32_t id = 0;
    std::vector<uint8_t> jpeg;
    uint8_t reserved0 = 0;
    uint8_t reserved1 = 0;
    // Written as given instead of the computed values (for broken files).
    std::optional<uint32_t> offsetOverride;
    std::optional<uint32_t> sizeOverride;
};

struct Model {
    uint32_t headerReserved = 0; // bytes 4-7 of the header
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    std::vector<Tile> tiles;
    // Counts written in place of the real ones (for broken files).
    std::optional<int32_t> vertexCountOverride;
    std::optional<int32_t> faceCountOverride;
    std::optional<int32_t> tileCountOverride;
};

// File bytes: header, vertices, faces, tile table, then the JPEG streams in table order.
std::vector<uint8_t> Serialize(const Model& model);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// ---- globes -----------------------------------------------------------------------------------

struct GlobeOptions {
    int tileColumns = 8; // tiles around the equator
    int tileRows = 4;    // tiles from pole to pole
    int tileStep = 64;   // texels a tile advances; tiles are one texel wider and taller
    int meshDensity = 8; // quads along each tile side; must divide tileStep
    double radius = 1.0;
    JpegOptions jpeg;
};

// Colour at a latitude and longitude in degrees (north and east positive), for the tile at
// (column, row) counted from longitude -180 and from the north pole.
using ColourFunction = std::function<Rgb(double latitude, double longitude, int tileColumn, int tileRow)>;

// A sphere of the given radius around the origin, z toward the north pole, x toward 0/0 and y
// toward 90E/0; faces wound counter-clockwise seen from outside; tile ids 1000 + row x columns + column.
std::optional<Model> BuildGlobe(const ColourFunction& colour, const GlobeOptions& options, std::string* error);

// Colour functions.
ColourFunction FromEquirectangular(const Picture& picture); // bilinear, wrapping in longitude
ColourFunction Checker();                                   // 10-degree checker, markers at 0/0 (red) and 90E/0 (green)
ColourFunction FlatPerTile();                               // one flat colour per tile
ColourFunction NoisePlanet(uint32_t seed);

// ---- fixtures ---------------------------------------------------------------------------------

// Two faces covering the square [-half, half]^2 in the plane z = depth, facing +z, textured with
// the whole tile: corner texels (0, 0) top-left to (w - 1, h - 1) bottom-right. Tile id 7.
Model FlatQuad(const Picture& tile, double half = 1.0, double depth = 0.0);
// The octahedron with corners on the axes at the given radius, one flat-coloured 9x9 tile per face.
Model Octahedron(double radius = 1.0);

// Damaged files. The first group must fail to load; the second loads and must draw safely.
enum class Broken {
    BadMagic,
    TruncatedHeader,
    NegativeVertexCount,
    NegativeFaceCount,
    NegativeTileCount,
    HugeVertexCount,
    HugeFaceCount,
    HugeTileCount,
    CornerOutOfRange,
    CornerNegative,
    ZeroTileWidth,
    NegativeTileHeight,
    TileEdgeTooLarge,
    NonFiniteVertex,
    // -- loadable
    FirstLoadable,
    TileDataPastEnd = FirstLoadable,
    TileOffsetPastEnd,
    HugeTileSize,
    UnknownTileId,
    TexelOutsideTile,
    NegativeTexel,
    JpegLargerThanRecord,
    JpegSmallerThanRecord,
    CmykJpeg,
    GrayscaleJpeg,
    CorruptJpeg,
    EmptyJpeg,
    JpegWithoutEnd,
    Count,
};
const char* BrokenName(Broken kind);
std::vector<uint8_t> MakeBroken(Broken kind);

} // namespace globe_writer
