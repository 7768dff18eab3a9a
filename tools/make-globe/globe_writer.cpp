/*
 * Decodes PPM, PNG and JPEG files into 8-bit RGB pictures, encodes pictures as PNG or JPEG, turns
 * a Model into the globe file's bytes, and builds models: a tiled sphere, two small fixtures and
 * damaged variants. For a globe, BuildGlobe checks the options, lays vertices out as pole, rings,
 * pole, then for each tile samples the colour function into an (S+1)-square picture, encodes it
 * with EncodeJpeg and emits faces naming that tile's id; Serialize lays the result out and
 * WriteFile stores it. The override fields on Model and Tile let MakeBroken write counts, offsets
 * and sizes that disagree with the data. Functions taking an error string accept null.
 */
#include "globe_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <jpeglib.h>
#include <png.h>

#include "platform/files.h"
#include <setjmp.h>

namespace globe_writer {

namespace {

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) { return files::ReadAll(path); }

// ---- PPM --------------------------------------------------------------------------------------

std::optional<Picture> ParsePpm(const std::vector<uint8_t>& b, std::string* error)
{
    // Parsing starts after the two magic bytes that DecodePicture checked. The lambda skips white
    // space and '#' comments up to the newline, then reads decimal digits, returning -1 when there
    // are none so that a missing field fails the header check. Digit reading stops once the value
    // reaches 1000000, and any value that large fails that check.
    size_t pos = 2;
    auto number = [&]() -> long {
        for (;;) {
            while (pos < b.size() && std::isspace(b[pos]))
                ++pos;
            if (pos < b.size() && b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n')
                    ++pos;
                continue;
            }
            break;
        }
        long v = 0;
        bool any = false;
        while (pos < b.size() && std::isdigit(b[pos]) && v < 1000000) {
            v = v * 10 + (b[pos++] - '0');
            any = true;
        }
        return any ? v : -1;
    };
    const long w = number(), h = number(), maxval = number();
    // Only maxval 255 is accepted, so every sample is one byte and the data can be copied straight
    // into the picture.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || maxval != 255) {
        *error = "unsupported PPM header (need P6, 8-bit)";
        return std::nullopt;
    }
    // For "P6 2 1 255\n" followed by 6 sample bytes, pos sits on the '\n' after 255, this step
    // moves it to the first sample, and need is 2 * 1 * 3 = 6. The check below also covers pos
    // having stepped past the end.
    ++pos; // the single white-space byte before the samples
    const size_t need = size_t(w) * size_t(h) * 3;
    if (pos > b.size() || b.size() - pos < need) {
        *error = "PPM file is cut short";
        return std::nullopt;
    }
    Picture p{int(w), int(h)};
    std::memcpy(p.rgb.data(), b.data() + pos, need);
    return p;
}

// ---- PNG --------------------------------------------------------------------------------------

std::optional<Picture> ParsePng(const std::vector<uint8_t>& bytes, std::string* error)
{
    // Uses libpng's simplified API: begin_read parses only the header, which gives the size used
    // to allocate the picture before the pixels are decoded.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *error = image.message;
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    Picture p(int(image.width), int(image.height));
    // Setting the format to RGB makes libpng deliver 8-bit RGB; a row stride of 0 means packed
    // rows of width * 3 bytes, which is Picture's layout.
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return p;
}

// ---- JPEG -------------------------------------------------------------------------------------

struct JpegError {
    // pub must be the first member: libjpeg holds a pointer to it, and JpegErrorExit casts that
    // pointer back to the whole struct to reach the jump buffer and the message.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error_exit, which ends the process. The message is formatted into the
// struct, and longjmp returns to the setjmp in ParseJpeg, so this function never returns to
// libjpeg.
void JpegErrorExit(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    longjmp(e->jump, 1);
}

std::optional<Picture> ParseJpeg(const std::vector<uint8_t>& bytes, std::string* error)
{
    // Every libjpeg call after setjmp can land in the setjmp branch through JpegErrorExit. The
    // picture lives behind a pointer that is set before setjmp and never reassigned, so the
    // pointer is still valid after the jump, and both paths delete it.
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    Picture* out = new Picture();
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *error = err.message;
        delete out;
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Requests 3 samples per pixel whatever colour space the stream declares; the buffer is sized
    // from output_width and output_height, which jpeg_start_decompress sets.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->rgb.resize(size_t(out->width) * size_t(out->height) * 3);
    // Each scanline is decoded straight into its row of the picture; output_scanline advances by
    // the number of rows read.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->At(0, int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    Picture result = std::move(*out);
    delete out;
    return result;
}

} // namespace

std::optional<Picture> ReadPicture(const std::string& path, std::string* error)
{
    // A null error pointer is pointed at a local, so the code below can always write *error.
    std::string dummy;
    if (!error)
        error = &dummy;
    auto bytes = ReadBytes(path);
    if (!bytes) {
        *error = "cannot read " + path;
        return std::nullopt;
    }
    return DecodePicture(*bytes, error);
}

std::optional<Picture> DecodePicture(const std::vector<uint8_t>& b, std::string* error)
{
    std::string dummy;
    if (!error)
        error = &dummy;
    // The format is chosen by the leading bytes: "P6", the PNG signature (the length check asks
    // for all 8 bytes but only 4 are compared), or the JPEG start-of-image marker 0xFF 0xD8. Any
    // other data, text PPM included, is rejected.
    if (b.size() >= 2 && b[0] == 'P' && b[1] == '6')
        return ParsePpm(b, error);
    if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return ParsePng(b, error);
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8)
        return ParseJpeg(b, error);
    *error = "not a PPM, PNG or JPEG picture";
    return std::nullopt;
}

bool WritePng(const std::string& path, const Picture& picture)
{
    // Encodes in two passes: the first only computes the buffer size, the second fills the buffer
    // and stores the actual length in size, which the resize trims to. If either pass fails,
    // nothing is written.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.rgb.data(), 0, nullptr))
        return false;
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgb.data(), 0, nullptr))
        return false;
    out.resize(size);
    return WriteFile(path, out);
}

std::vector<uint8_t> EncodeJpeg(const Picture& picture, const JpegOptions& options)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err); // our own inputs: an encoder error is a programming error
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, jpeg_mem_dest makes libjpeg allocate its output with malloc and report
    // buffer and size when compression finishes; the bytes are copied out before std::free
    // releases them.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    const bool cmyk = options.colour == JpegColour::Cmyk;
    const bool gray = options.colour == JpegColour::Grayscale;
    cinfo.input_components = cmyk ? 4 : gray ? 1 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Sized for 4 bytes per pixel, the largest case; grayscale uses the first width bytes and RGB
    // the first 3 * width.
    std::vector<uint8_t> row(size_t(picture.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = picture.At(0, int(cinfo.next_scanline));
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = src + 3 * x;
            if (cmyk) {
                // CMYK is written as inverted RGB with K always 0: pure red (255, 0, 0) becomes
                // (0, 255, 255, 0).
                row[4 * x + 0] = uint8_t(255 - p[0]);
                row[4 * x + 1] = uint8_t(255 - p[1]);
                row[4 * x + 2] = uint8_t(255 - p[2]);
                row[4 * x + 3] = 0;
            } else if (gray) {
                // The weights 77 + 150 + 29 sum to 256, so the shift divides by 256 and white
                // stays white: 255 * 256 >> 8 = 255.
                row[x] = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
            } else {
                std::memcpy(&row[3 * x], p, 3);
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// ---- serialisation ----------------------------------------------------------------------------

namespace {

template <typename T> void Put(std::vector<uint8_t>& out, T value)
{
    // Appends the value's bytes in host byte order.
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

} // namespace

std::vector<uint8_t> Serialize(const Model& model)
{
    std::vector<uint8_t> out;
    Put<uint32_t>(out, 0x5A657146); // "FqeZ"
    Put<uint32_t>(out, model.headerReserved);
    // Each count is the override when set, otherwise the real size. Each vertex is three doubles
    // (24 bytes), each face 3 * 4 + 6 * 2 + 4 = 28 bytes.
    Put<int32_t>(out, model.vertexCountOverride.value_or(int32_t(model.vertices.size())));
    Put<int32_t>(out, model.faceCountOverride.value_or(int32_t(model.faces.size())));
    for (const Vertex& v : model.vertices) {
        Put(out, v.x);
        Put(out, v.y);
        Put(out, v.z);
    }
    for (const Face& f : model.faces) {
        for (int c = 0; c < 3; ++c)
            Put<int32_t>(out, f.corner[c]);
        for (int c = 0; c < 3; ++c) {
            Put<int16_t>(out, f.u[c]);
            Put<int16_t>(out, f.v[c]);
        }
        Put<int32_t>(out, f.tileId);
    }
    Put<int32_t>(out, model.tileCountOverride.value_or(int32_t(model.tiles.size())));
    uint32_t offset = 0;
    // Each table entry takes 1 + 2 + 2 + 1 + 4 + 4 + 4 = 18 bytes. Offsets are counted from the
    // first JPEG stream and advance by the real stream sizes, ignoring overrides, so an override
    // changes only its own entry: sizes 100 and 50 give offsets 0 and 100.
    for (const Tile& t : model.tiles) {
        out.push_back(t.reserved0);
        Put<int16_t>(out, t.width);
        Put<int16_t>(out, t.height);
        out.push_back(t.reserved1);
        Put<uint32_t>(out, t.offsetOverride.value_or(offset));
        Put<int32_t>(out, t.id);
        Put<uint32_t>(out, t.sizeOverride.value_or(uint32_t(t.jpeg.size())));
        offset += uint32_t(t.jpeg.size());
    }
    // The streams follow the table in the same order with no padding; an empty stream adds no
    // bytes, and the copy is skipped for it.
    for (const Tile& t : model.tiles) {
        const size_t at = out.size();
        out.resize(at + t.jpeg.size());
        if (!t.jpeg.empty())
            std::memcpy(out.data() + at, t.jpeg.data(), t.jpeg.size());
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return files::WriteAll(path, bytes.data(), bytes.size());
}

// ---- globes -----------------------------------------------------------------------------------

std::optional<Model> BuildGlobe(const ColourFunction& colour, const GlobeOptions& o, std::string* error)
{
    std::string dummy;
    if (!error)
        error = &dummy;
    if (o.tileColumns < 1 || o.tileRows < 1 || o.tileStep < 1 || o.meshDensity < 1) {
        *error = "tile grid, tile step and mesh density must be positive";
        return std::nullopt;
    }
    // The quads in a tile must cover whole texels: tileStep 64 with meshDensity 8 gives each quad
    // 8 texels.
    if (o.tileStep % o.meshDensity != 0) {
        *error = "the mesh density must divide the tile step";
        return std::nullopt;
    }
    // A tile is tileStep + 1 texels wide, and both that size and the texel coordinates are stored
    // as int16.
    if (o.tileStep + 1 > 32767 || int64_t(o.tileColumns) * o.meshDensity > 100000 ||
        int64_t(o.tileRows) * o.meshDensity > 100000) {
        *error = "tile step or mesh too large";
        return std::nullopt;
    }
    const int C = o.tileColumns, R = o.tileRows, S = o.tileStep, M = o.meshDensity;
    // Vertices total 2 + (parallels - 1) * ring; the defaults give ring 64, parallels 32 and 2 +
    // 31 * 64 = 1986 vertices.
    const int ring = C * M;      // vertices around a parallel
    const int parallels = R * M; // quads from pole to pole
    Model model;
    // Vertex 0: north pole; then rings j = 1 .. parallels-1 of `ring` vertices; then the south pole.
    auto lonOf = [&](int i) { return -180.0 + 360.0 * i / ring; };
    auto latOf = [&](int j) { return 90.0 - 180.0 * j / parallels; };
    auto position = [&](double lat, double lon) {
        const double la = lat * M_PI / 180, lo = lon * M_PI / 180;
        return Vertex{o.radius * std::cos(la) * std::cos(lo), o.radius * std::cos(la) * std::sin(lo),
                      o.radius * std::sin(la)};
    };
    model.vertices.push_back({0, 0, o.radius});
    for (int j = 1; j < parallels; ++j)
        for (int i = 0; i < ring; ++i)
            model.vertices.push_back(position(latOf(j), lonOf(i)));
    const int south = int(model.vertices.size());
    model.vertices.push_back({0, 0, -o.radius});
    // Rows 0 and parallels collapse onto the pole vertices, and i % ring maps i = ring (the east
    // edge of the last tile column) back onto column 0, closing the sphere at longitude 180.
    auto vertexIndex = [&](int i, int j) {
        if (j == 0)
            return 0;
        if (j == parallels)
            return south;
        return 1 + (j - 1) * ring + (i % ring);
    };

    for (int tr = 0; tr < R; ++tr) {
        for (int tc = 0; tc < C; ++tc) {
            const int id = 1000 + tr * C + tc;
            // The tile image: texel (px, py) samples the globe at column tc*S + px, row tr*S + py.
            Picture img(S + 1, S + 1);
            for (int py = 0; py <= S; ++py) {
                const double lat = 90.0 - 180.0 * (tr * S + py) / (R * S);
                for (int px = 0; px <= S; ++px) {
                    const double lon = -180.0 + 360.0 * (tc * S + px) / (C * S);
                    const Rgb c = colour(lat, lon, tc, tr);
                    img.Set(px, py, c.r, c.g, c.b);
                }
            }
            Tile tile;
            tile.width = int16_t(S + 1);
            tile.height = int16_t(S + 1);
            tile.id = id;
            tile.jpeg = EncodeJpeg(img, o.jpeg);
            model.tiles.push_back(std::move(tile));

            const int step = S / M;
            // Each tile gets 2 * M * M faces, less one per quad in a pole row; the defaults give 2
            // * 64 * 32 - 2 * 64 = 3968 faces. The last quad's texels reach S, the tile's last
            // column and row.
            for (int b = 0; b < M; ++b) {
                for (int a = 0; a < M; ++a) {
                    const int i = tc * M + a, j = tr * M + b;
                    const int nw = vertexIndex(i, j), ne = vertexIndex(i + 1, j);
                    const int sw = vertexIndex(i, j + 1), se = vertexIndex(i + 1, j + 1);
                    const int16_t ul = int16_t(a * step), ur = int16_t((a + 1) * step);
                    const int16_t vt = int16_t(b * step), vb = int16_t((b + 1) * step);
                    // Counter-clockwise seen from outside (east to the right, north up).
                    if (j + 1 != parallels) // south-east triangle; degenerate at the south pole
                        model.faces.push_back({{sw, se, ne}, {ul, ur, ur}, {vb, vb, vt}, id});
                    if (j != 0) // north-west triangle; degenerate at the north pole
                        model.faces.push_back({{sw, ne, nw}, {ul, ur, ul}, {vb, vt, vt}, id});
                }
            }
        }
    }
    return model;
}

ColourFunction FromEquirectangular(const Picture& picture)
{
    // The copy is held by a shared pointer, so the returned function owns its picture, and copying
    // the function does not copy the pixels.
    auto pic = std::make_shared<Picture>(picture);
    return [pic](double lat, double lon, int, int) {
        const Picture& p = *pic;
        // Pixel centres: column x covers longitudes -180 + 360 x / W .. +1 pixel.
        double fx = (lon + 180.0) / 360.0 * p.width - 0.5;
        double fy = (90.0 - lat) / 180.0 * p.height - 0.5;
        fy = std::clamp(fy, 0.0, double(p.height - 1));
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const double ax = fx - x0, ay = fy - y0;
        auto wrapX = [&](int x) { return ((x % p.width) + p.width) % p.width; };
        const int y1 = std::min(y0 + 1, p.height - 1);
        Rgb out{};
        uint8_t* o = &out.r;
        for (int k = 0; k < 3; ++k) {
            const double top = p.At(wrapX(x0), y0)[k] * (1 - ax) + p.At(wrapX(x0 + 1), y0)[k] * ax;
            const double bot = p.At(wrapX(x0), y1)[k] * (1 - ax) + p.At(wrapX(x0 + 1), y1)[k] * ax;
            // Adding 0.5 before the conversion rounds to the nearest value, and the clamp keeps it
            // in 0 to 255.
            const double v = top * (1 - ay) + bot * ay + 0.5;
            const uint8_t c = uint8_t(std::clamp(v, 0.0, 255.0));
            if (k == 0)
                out.r = c;
            else if (k == 1)
                out.g = c;
            else
                out.b = c;
        }
        (void)o;
        return out;
    };
}

ColourFunction Checker()
{
    return [](double lat, double lon, int, int) -> Rgb {
        // Distance is measured in degrees, with the longitude gap wrapped to at most 180, and the
        // 4-degree radius is tested before the checker cells.
        auto near = [&](double la, double lo) {
            double dlon = std::fabs(lon - lo);
            dlon = std::min(dlon, 360.0 - dlon);
            return std::hypot(lat - la, dlon) < 4.0;
        };
        if (near(0, 0))
            return {230, 20, 20};
        if (near(0, 90))
            return {20, 200, 40};
        // The sum of the two 10-degree cell indices flips parity at every cell edge in either
        // direction.
        const int cell = int(std::floor((lon + 180.0) / 10.0)) + int(std::floor((90.0 - lat) / 10.0));
        const bool dark = (cell & 1) != 0;
        if (lat >= 0) // warm north, cool south: the right way up is plain to see
            return dark ? Rgb{150, 110, 40} : Rgb{250, 235, 180};
        return dark ? Rgb{40, 70, 150} : Rgb{190, 215, 250};
    };
}

ColourFunction FlatPerTile()
{
    return [](double, double, int tc, int tr) -> Rgb {
        // Masking with 127 and adding 64 keeps every channel between 64 and 191.
        const uint32_t h = uint32_t(tc * 73856093u) ^ uint32_t(tr * 19349663u);
        return {uint8_t(64 + (h & 127)), uint8_t(64 + ((h >> 8) & 127)), uint8_t(64 + ((h >> 16) & 127))};
    };
}

namespace {

double Hash3(int x, int y, int z, uint32_t seed)
{
    // The low 24 bits are scaled to a value from 0 to 1.
    uint32_t h = seed ^ uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ uint32_t(z) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

// Hashes the 8 lattice corners around the point and blends them trilinearly with smoothstep
// weights t^2 (3 - 2t), which have zero slope at the corners; the result stays between 0 and 1.
double ValueNoise(double x, double y, double z, uint32_t seed)
{
    const int xi = int(std::floor(x)), yi = int(std::floor(y)), zi = int(std::floor(z));
    const double fx = x - xi, fy = y - yi, fz = z - zi;
    auto s = [](double t) { return t * t * (3 - 2 * t); };
    const double sx = s(fx), sy = s(fy), sz = s(fz);
    double c[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int d = 0; d < 2; ++d)
                c[a][b][d] = Hash3(xi + a, yi + b, zi + d, seed);
    auto lerp = [](double p, double q, double t) { return p + (q - p) * t; };
    const double x00 = lerp(c[0][0][0], c[1][0][0], sx), x10 = lerp(c[0][1][0], c[1][1][0], sx);
    const double x01 = lerp(c[0][0][1], c[1][0][1], sx), x11 = lerp(c[0][1][1], c[1][1][1], sx);
    return lerp(lerp(x00, x10, sy), lerp(x01, x11, sy), sz);
}

} // namespace

ColourFunction NoisePlanet(uint32_t seed)
{
    return [seed](double lat, double lon, int, int) -> Rgb {
        // Noise sampled on the sphere itself, so the planet has no seam and no pole pinch.
        const double la = lat * M_PI / 180, lo = lon * M_PI / 180;
        const double x = std::cos(la) * std::cos(lo), y = std::cos(la) * std::sin(lo), z = std::sin(la);
        // Five octaves with amplitudes from 0.5 down to 0.03125 add up to at most 0.96875, so h <
        // 0.5 is water, and the land colour stops changing from h = 0.85 (e = 1).
        double h = 0, amp = 0.5, freq = 2.0;
        for (int o = 0; o < 5; ++o) {
            h += amp * ValueNoise(x * freq + 11, y * freq + 23, z * freq + 37, seed + uint32_t(o));
            amp *= 0.5;
            freq *= 2;
        }
        const double ice = std::fabs(lat) > 72 ? 1.0 : 0.0;
        if (ice > 0)
            return {235, 240, 245};
        if (h < 0.5) {
            const double d = h / 0.5;
            // d runs from 0 to just under 1, taking the water colour from (10, 40, 110) toward
            // (40, 100, 200).
            return {uint8_t(10 + 30 * d), uint8_t(40 + 60 * d), uint8_t(110 + 90 * d)};
        }
        const double e = std::min(1.0, (h - 0.5) / 0.35);
        return {uint8_t(60 + 120 * e), uint8_t(130 - 30 * e), uint8_t(50 + 30 * e)};
    };
}

// ---- fixtures ---------------------------------------------------------------------------------

Model FlatQuad(const Picture& tile, double half, double depth)
{
    Model m;
    m.vertices = {{-half, half, depth}, {half, half, depth}, {half, -half, depth}, {-half, -half, depth}};
    // The last texel's column and row, so the two faces map the whole tile.
    const int16_t r = int16_t(tile.width - 1), b = int16_t(tile.height - 1);
    // Corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; counter-clockwise from +z.
    m.faces.push_back({{3, 2, 1}, {0, r, r}, {b, b, 0}, 7});
    m.faces.push_back({{3, 1, 0}, {0, r, 0}, {b, 0, 0}, 7});
    Tile t;
    t.width = int16_t(tile.width);
    t.height = int16_t(tile.height);
    t.id = 7;
    t.jpeg = EncodeJpeg(tile, {100, false, JpegColour::YCbCr});
    m.tiles.push_back(std::move(t));
    return m;
}

Model Octahedron(double radius)
{
    Model m;
    const double r = radius;
    // Vertices 0 to 3 go around the equator in the xy plane, 4 is the north pole (+z) and 5 the
    // south pole.
    m.vertices = {{r, 0, 0}, {0, r, 0}, {-r, 0, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
    int faceNo = 0;
    for (int q = 0; q < 4; ++q) {
        // Each quarter q gives a north face (a, b, 4) and a south face (b, a, 5); reversing the
        // equator pair keeps both counter-clockwise from outside. Faces and tiles both get ids 100
        // to 107, and the texels span 0 to 8 of a 9 x 9 tile.
        const int a = q, b = (q + 1) % 4;
        for (int top = 0; top < 2; ++top) {
            Face f{};
            if (top)
                f = {{a, b, 4}, {0, 8, 4}, {8, 8, 0}, 100 + faceNo};
            else
                f = {{b, a, 5}, {8, 0, 4}, {0, 0, 8}, 100 + faceNo};
            m.faces.push_back(f);
            Picture img(9, 9);
            const Rgb c = FlatPerTile()(0, 0, faceNo, 3);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x)
                    img.Set(x, y, c.r, c.g, c.b);
            Tile t;
            t.width = 9;
            t.height = 9;
            t.id = 100 + faceNo;
            t.jpeg = EncodeJpeg(img);
            m.tiles.push_back(std::move(t));
            ++faceNo;
        }
    }
    return m;
}

const char* BrokenName(Broken kind)
{
    static const char* const names[] = {
        "bad-magic",
        "truncated-header",
        "negative-vertex-count",
        "negative-face-count",
        "negative-tile-count",
        "huge-vertex-count",
        "huge-face-count",
        "huge-tile-count",
        "corner-out-of-range",
        "corner-negative",
        "zero-tile-width",
        "negative-tile-height",
        "tile-edge-too-large",
        "non-finite-vertex",
        "tile-data-past-end",
        "tile-offset-past-end",
        "huge-tile-size",
        "unknown-tile-id",
        "texel-outside-tile",
        "negative-texel",
        "jpeg-larger-than-record",
        "jpeg-smaller-than-record",
        "cmyk-jpeg",
        "grayscale-jpeg",
        "corrupt-jpeg",
        "empty-jpeg",
        "jpeg-without-end",
    };
    // The names must follow the enum order, since the enum value is the index; FirstLoadable
    // shares TileDataPastEnd's value and has no name of its own.
    static_assert(sizeof names / sizeof names[0] == size_t(Broken::Count));
    return names[int(kind)];
}

std::vector<uint8_t> MakeBroken(Broken kind)
{
    // Each damaged file starts from the default octahedron (6 vertices, 8 faces, 8 tiles of 9 x 9)
    // and changes one thing before serializing. BadMagic alters bytes after serializing, and
    // TruncatedHeader returns 10 bytes, fewer than the 16-byte header.
    Model m = Octahedron();
    auto colourTile = [](int w, int h) {
        Picture p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.Set(x, y, uint8_t(x * 20), uint8_t(y * 20), 128);
        return p;
    };
    switch (kind) {
    case Broken::BadMagic: {
        auto bytes = Serialize(m);
        bytes[3] = 'X';
        return bytes;
    }
    case Broken::TruncatedHeader:
        return {'F', 'q', 'e', 'Z', 0, 0, 0, 0, 6, 0};
    case Broken::NegativeVertexCount:
        m.vertexCountOverride = -1;
        break;
    case Broken::NegativeFaceCount:
        m.faceCountOverride = -8;
        break;
    case Broken::NegativeTileCount:
        m.tileCountOverride = -1;
        break;
    case Broken::HugeVertexCount:
        m.vertexCountOverride = std::numeric_limits<int32_t>::max();
        break;
    case Broken::HugeFaceCount:
        m.faceCountOverride = std::numeric_limits<int32_t>::max();
        break;
    case Broken::HugeTileCount:
        m.tileCountOverride = std::numeric_limits<int32_t>::max();
        break;
    case Broken::CornerOutOfRange:
        // Vertex indices run from 0 to 5, so 6 is one past the last.
        m.faces[3].corner[1] = 6;
        break;
    case Broken::CornerNegative:
        m.faces[0].corner[2] = -1;
        break;
    case Broken::ZeroTileWidth:
        m.tiles[2].width = 0;
        break;
    case Broken::NegativeTileHeight:
        m.tiles[5].height = -9;
        break;
    case Broken::TileDataPastEnd:
        // On the last tile, one byte more than its stream reaches past the end of the file.
        m.tiles.back().sizeOverride = uint32_t(m.tiles.back().jpeg.size() + 1);
        break;
    case Broken::TileOffsetPastEnd:
        m.tiles[0].offsetOverride = 0xFFFFFF00u;
        break;
    case Broken::HugeTileSize:
        m.tiles[0].sizeOverride = 0xFFFFFFF0u;
        break;
    case Broken::TileEdgeTooLarge:
        m.tiles[3].width = 4097;
        break;
    case Broken::NonFiniteVertex:
        m.vertices[2].y = std::numeric_limits<double>::quiet_NaN();
        break;
    case Broken::UnknownTileId:
        m.faces[1].tileId = 4242;
        break;
    case Broken::TexelOutsideTile:
        // Column 9 lies past the last column (8) of a 9-wide tile.
        m.faces[2].u[1] = 9;
        break;
    case Broken::NegativeTexel:
        m.faces[4].v[0] = -1;
        break;
    case Broken::JpegLargerThanRecord:
        // Picture size disagrees with the table entry's 9 x 9: 17 wide here, 5 high in the next
        // case.
        m.tiles[0].jpeg = EncodeJpeg(colourTile(17, 9));
        break;
    case Broken::JpegSmallerThanRecord:
        m.tiles[0].jpeg = EncodeJpeg(colourTile(9, 5));
        break;
    case Broken::CmykJpeg:
        m.tiles[0].jpeg = EncodeJpeg(colourTile(9, 9), {90, false, JpegColour::Cmyk});
        break;
    case Broken::GrayscaleJpeg:
        m.tiles[0].jpeg = EncodeJpeg(colourTile(9, 9), {90, false, JpegColour::Grayscale});
        break;
    case Broken::CorruptJpeg:
        // Every seventh byte from the first is flipped, which includes the stream's leading marker
        // byte.
        for (size_t i = 0; i < m.tiles[0].jpeg.size(); i += 7)
            m.tiles[0].jpeg[i] ^= 0x5A;
        break;
    case Broken::EmptyJpeg:
        m.tiles[0].jpeg.clear();
        break;
    case Broken::JpegWithoutEnd:
        // Drops the stream's last two bytes, the end-of-image marker that jpeg_finish_compress
        // writes.
        m.tiles[0].jpeg.resize(m.tiles[0].jpeg.size() - 2);
        break;
    case Broken::Count:
        break;
    }
    return Serialize(m);
}

} // namespace globe_writer
