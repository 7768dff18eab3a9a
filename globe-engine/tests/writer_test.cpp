/*
 * Tests the globe writer: pictures written as PNG, PPM and JPEG are read back and compared with a
 * generated pattern, a small generated globe is checked for outward winding, in-tile texels and
 * closed edges, and equirectangular sampling is checked across the date line. Each picture test
 * writes into its own temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine_fixture.h"
#include "globe_writer.h"
#include "platform/files.h"

namespace {

using globe_writer::Picture;

// Every channel is derived from the coordinates, so neighbouring pixels differ; pixel (2, 1), for
// example, is red 18, green 17, blue 3.
Picture Pattern(int w, int h)
{
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y, uint8_t(x * 9), uint8_t(y * 17), uint8_t(x ^ y));
    return p;
}

TEST(Writer, ReadsPpmPngAndJpeg)
{
    zeq_test::TempDir dir;
    const Picture p = Pattern(13, 7);
    ASSERT_TRUE(globe_writer::WritePng(dir.File("p.png"), p));
    auto png = globe_writer::ReadPicture(dir.File("p.png"), nullptr);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->rgb, p.rgb);

    // A binary P6 header with a comment line to skip, 13 by 7 pixels and a maximum of 255,
    // followed by the 273 raw RGB bytes.
    std::string ppm = "P6\n# comment\n13 7\n255\n";
    ppm.append(reinterpret_cast<const char*>(p.rgb.data()), p.rgb.size());
    ASSERT_TRUE(files::WriteAll(dir.File("p.ppm"), ppm.data(), ppm.size()));
    auto fromPpm = globe_writer::ReadPicture(dir.File("p.ppm"), nullptr);
    ASSERT_TRUE(fromPpm);
    EXPECT_EQ(fromPpm->rgb, p.rgb);
    // Cut short: refused with a reason.
    ASSERT_TRUE(files::WriteAll(dir.File("short.ppm"), ppm.data(), ppm.size() - 1));
    std::string error;
    EXPECT_FALSE(globe_writer::ReadPicture(dir.File("short.ppm"), &error));
    EXPECT_FALSE(error.empty());

    // JPEG is lossy, so the pixels are only expected to lie within a tolerance rather than match
    // exactly.
    ASSERT_TRUE(globe_writer::WriteFile(dir.File("p.jpg"), globe_writer::EncodeJpeg(p, {100, false, {}})));
    auto jpg = globe_writer::ReadPicture(dir.File("p.jpg"), nullptr);
    ASSERT_TRUE(jpg);
    ASSERT_EQ(jpg->width, 13);
    ASSERT_EQ(jpg->height, 7);
    // The largest absolute difference over all channels of all pixels.
    int worst = 0;
    for (size_t i = 0; i < p.rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(jpg->rgb[i]) - int(p.rgb[i])));
    EXPECT_LT(worst, 40);
    EXPECT_FALSE(globe_writer::ReadPicture(dir.File("missing.png"), nullptr));
}

// Every face of a generated globe is wound counter-clockwise seen from outside, uses texels inside
// its tile, and shares its edge vertices with its neighbours (a closed mesh: each edge twice,
// once in each direction).
TEST(Writer, GlobeIsClosedAndWoundOutward)
{
    globe_writer::GlobeOptions o;
    o.tileColumns = 5;
    o.tileRows = 3;
    o.tileStep = 12;
    o.meshDensity = 3;
    auto model = globe_writer::BuildGlobe(globe_writer::FlatPerTile(), o, nullptr);
    ASSERT_TRUE(model);
    std::map<std::pair<int, int>, int> edges;
    for (const auto& f : model->faces) {
        const auto& a = model->vertices[size_t(f.corner[0])];
        const auto& b = model->vertices[size_t(f.corner[1])];
        const auto& c = model->vertices[size_t(f.corner[2])];
        // The cross product of the edges (b - a) and (c - a) gives the face normal. A positive dot
        // product with a, a vertex position seen from the globe's centre, means the face turns
        // counter-clockwise when seen from outside.
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        ASSERT_GT(nx * a.x + ny * a.y + nz * a.z, 1e-9);
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(f.u[k], 0);
            ASSERT_LE(f.u[k], 12);
            ASSERT_GE(f.v[k], 0);
            ASSERT_LE(f.v[k], 12);
            // Each directed edge is counted. In a closed mesh each one appears exactly once, and
            // so does its reverse.
            ++edges[{f.corner[k], f.corner[(k + 1) % 3]}];
        }
    }
    for (const auto& [e, n] : edges) {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(edges.count({e.second, e.first}), 1u);
    }
    std::string error;
    o.meshDensity = 5;
    EXPECT_FALSE(globe_writer::BuildGlobe(globe_writer::Checker(), o, &error));
    EXPECT_FALSE(error.empty());
}

// The equirectangular sampler wraps in longitude: both sides of the 180th meridian read the
// picture's outer columns.
TEST(Writer, PictureSamplingWrapsAtTheDateLine)
{
    Picture p(8, 4);
    for (int y = 0; y < 4; ++y) {
        p.Set(0, y, 200, 0, 0);
        p.Set(7, y, 0, 0, 200);
    }
    auto colour = globe_writer::FromEquirectangular(p);
    // Each of the 8 columns spans 45 degrees, so the centres of columns 7 and 0 lie at 157.5 and
    // -157.5. The 180th meridian falls halfway between them, and the sample there blends red 200
    // and blue 200 equally into 100 each.
    const auto east = colour(10, 180 - 1e-9, 0, 0), west = colour(10, -180, 0, 0);
    EXPECT_EQ(east.r, west.r);
    EXPECT_EQ(east.b, west.b);
    EXPECT_EQ(east.r, 100);
    EXPECT_EQ(east.b, 100);
    EXPECT_EQ(colour(10, -180 + 22.5, 0, 0).r, 200); // the first column's centre
}

} // namespace
