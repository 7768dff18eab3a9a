#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include "platform/memory.h"
#include "render.h"
#include "test_support.h"

namespace {

using globe_writer::Broken;
using zeq_test::TempDir;

int OpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class Models : public ::testing::Test {
protected:
    void TearDown() override
    {
        faults::DisarmAll();
        memory_status::OverrideTotalPhysical(0);
    }
    TempDir dir_;
};

TEST_F(Models, GeneratedGlobeLoadsWithItsDefaults)
{
    memory_status::OverrideTotalPhysical(SIZE_T(8) << 30);
    globe_writer::GlobeOptions o;
    o.tileColumns = 6;
    o.tileRows = 3;
    o.tileStep = 16;
    o.meshDensity = 4;
    auto model = globe_writer::BuildGlobe(globe_writer::Checker(), o, nullptr);
    ASSERT_TRUE(model);
    GlobeModel* m = zeq_test::LoadBytes(dir_, globe_writer::Serialize(*model));
    ASSERT_NE(m, nullptr);
    const int ring = 6 * 4, parallels = 3 * 4;
    EXPECT_EQ(m->vertexCount, 2 + (parallels - 1) * ring);
    EXPECT_EQ(m->faceCount, 2 * ring * parallels - 2 * ring);
    EXPECT_EQ(m->tileCount, 18);
    EXPECT_EQ(m->memoryPercent, 75);
    EXPECT_EQ(m->decodeFlags, 5);
    EXPECT_EQ(m->useClock, 1u);
    EXPECT_EQ(m->memoryLimit, uint64_t(512) << 20) << "three quarters of 8 GiB, held to 512 MB";
    EXPECT_EQ(zeqlibGetMem(m), 0);
    for (int i = 0; i < m->vertexCount; ++i) {
        const ModelVertex& v = m->vertices[i];
        ASSERT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-12);
        ASSERT_EQ(v.shade, 0);
    }
    for (int i = 0; i < m->faceCount; ++i) {
        ASSERT_TRUE(m->faces[i].drawable);
        ASSERT_EQ(m->faces[i].texture.linked, 1);
        ASSERT_EQ(m->tiles[m->faces[i].texture.tile].id, 1000 + m->faces[i].texture.tile);
    }
    for (int i = 0; i < m->tileCount; ++i) {
        EXPECT_EQ(m->tiles[i].width, 17);
        EXPECT_EQ(m->tiles[i].texels, nullptr);
    }
    // The first tile's offset 0 points at the first byte after the tile table.
    EXPECT_EQ(m->tiles[0].filePosition, uint64_t(16 + 24 * m->vertexCount + 28 * m->faceCount + 4 + 18 * 18));
    EXPECT_NE(zeqlibDestroy(m), 0);
}

TEST_F(Models, SettingsClampAndKeepTheirLowBits)
{
    memory_status::OverrideTotalPhysical(SIZE_T(10000) << 30); // 10000 GiB: far beyond 32 bits
    GlobeModel* m = zeq_test::LoadBytes(dir_, globe_writer::Serialize(globe_writer::Octahedron()));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->memoryLimit, uint64_t(512) << 20);
    const struct {
        int in, out;
    } cases[] = {{0, 5}, {1, 5}, {5, 5}, {50, 50}, {95, 95}, {200, 95}, {-3, 5}};
    memory_status::OverrideTotalPhysical(1000000);
    for (const auto& c : cases) {
        zeqlibSetMemoryUsage(m, c.in);
        EXPECT_EQ(m->memoryPercent, c.out) << c.in;
        EXPECT_EQ(m->memoryLimit, uint64_t(1000000.0 * c.out * 0.01)) << c.in;
    }
    zeqlibSetComprParams(m, 0x30004);
    EXPECT_EQ(m->decodeFlags, 4);
    zeqlibSetComprParams(m, -1);
    EXPECT_EQ(m->decodeFlags, 0xFFFF);
    m->heldBytes = uint64_t(5) << 32;
    EXPECT_EQ(zeqlibGetMem(m), INT_MAX);
    m->heldBytes = 0;
    zeqlibDestroy(m);
    EXPECT_EQ(zeqlibGetMem(nullptr), -1);
    EXPECT_EQ(zeqlibDestroy(nullptr), 0);
}

TEST_F(Models, VertexShadesFollowNormalLightAndGain)
{
    globe_writer::Model model = globe_writer::Octahedron(2.0); // normals are unit whatever the radius
    GlobeModel* m = zeq_test::LoadBytes(dir_, globe_writer::Serialize(model));
    ASSERT_NE(m, nullptr);
    ShadeParams p{1, 0, 0, 0.5, 1};
    EXPECT_EQ(zeqlibCalcShadows(m, &p), 1);
    EXPECT_EQ(m->vertices[0].shade, 16711680.0);  // n = d: the top level
    EXPECT_EQ(m->vertices[2].shade, -16711680.0); // facing away: drawn plain
    EXPECT_EQ(m->vertices[1].shade, 0.0);
    p = ShadeParams{0, 0.6, 0.8, 0.5, 2.5};
    zeqlibCalcShadows(m, &p);
    EXPECT_DOUBLE_EQ(m->vertices[1].shade, 0.6 * 2.5 * 16711680.0);
    EXPECT_DOUBLE_EQ(m->vertices[4].shade, 0.8 * 2.5 * 16711680.0);
    EXPECT_DOUBLE_EQ(m->vertices[5].shade, -0.8 * 2.5 * 16711680.0);
    zeqlibDestroy(m);
}

TEST_F(Models, RecordsAsWritten)
{
    globe_writer::Model model = globe_writer::Octahedron();
    model.headerReserved = 0xDEADBEEF;
    model.faces[0].tileId = model.tiles[5].id; // two faces share tile 5 ...
    model.tiles[6].id = model.tiles[5].id;     // ... and tiles 5 and 6 share an id: the first wins
    model.faces[2].u[1] = -1;
    GlobeModel* m = zeq_test::LoadBytes(dir_, globe_writer::Serialize(model));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->faces[0].texture.tile, 5);
    EXPECT_EQ(m->faces[5].texture.tile, 5);
    EXPECT_EQ(m->faces[6].texture.tile, 106); // its tile's id was taken away: unlinked, raw id kept
    EXPECT_EQ(m->faces[6].texture.linked, 0);
    EXPECT_FALSE(m->faces[6].drawable);
    EXPECT_EQ(m->faces[2].texture.u1, -1); // sign kept ...
    EXPECT_FALSE(m->faces[2].drawable);    // ... and never drawn
    EXPECT_EQ(m->faces[3].corner[2], 4);
    EXPECT_EQ(m->vertices[1].y, 1.0);
    zeqlibDestroy(m);
}

// A tile's texel rows are followed by two guard rows repeating its last row, so a face may name
// rows up to the height plus one and still reads inside the tile; it is drawn like any other.
// Rows past that, like columns past the last one, make the face undrawable.
TEST_F(Models, TexelRowsUpToTheGuardRowsAreDrawn)
{
    const int W = 12, H = 10;
    globe_writer::Picture picture(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            picture.Set(x, y, uint8_t(40 + 15 * x), uint8_t(30 + 20 * y), 200);
    const struct {
        int16_t bottomRow;
        bool drawable;
    } cases[] = {{H - 1, true}, {H, true}, {H + 1, true}, {H + 2, false}};
    for (const auto& c : cases) {
        globe_writer::Model model = globe_writer::FlatQuad(picture);
        // The bottom corners: 0 and 1 of the first face, 0 of the second.
        model.faces[0].v[0] = model.faces[0].v[1] = model.faces[1].v[0] = c.bottomRow;
        GlobeModel* m = zeq_test::LoadBytes(dir_, globe_writer::Serialize(model));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->faces[0].drawable, c.drawable) << c.bottomRow;
        EXPECT_EQ(m->faces[1].drawable, c.drawable) << c.bottomRow;
        zeq_test::RawSurface surface(W, H, 16);
        surface.Fill(0xA5);
        SurfaceLockInfo lock = surface.Lock();
        const double ortho[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5};
        const ViewTransform view = zeq_test::MatrixView(ortho);
        ASSERT_EQ(zeq::RenderModelLocked(m, lock, nullptr, &view, 0, -0.01, nullptr), 1);
        int drawn = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                drawn += surface.Pixel(x, y) != 0xA5A5;
        EXPECT_EQ(drawn, c.drawable ? (W - 1) * (H - 1) : 0) << c.bottomRow;
        EXPECT_TRUE(surface.GuardsIntact());
        zeqlibDestroy(m);
    }
}

TEST_F(Models, EveryCutBeforeTheEndOfTheTileTableFails)
{
    const auto bytes = globe_writer::Serialize(globe_writer::Octahedron());
    const size_t tableEnd = 16 + 24 * 6 + 28 * 8 + 4 + 18 * 8;
    const int fds = OpenDescriptors();
    for (size_t cut = 0; cut < tableEnd; ++cut) {
        GlobeModel* m = zeq_test::LoadBytes(dir_, std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(cut)));
        ASSERT_EQ(m, nullptr) << cut;
    }
    EXPECT_EQ(OpenDescriptors(), fds); // every failed load closed its file
    EXPECT_EQ(zeqlibCreate(nullptr), nullptr);
    EXPECT_EQ(zeqlibCreate(dir_.File("missing.zeq").c_str()), nullptr);
}

TEST_F(Models, AllocationFailuresFailTheLoadCleanly)
{
    const auto bytes = globe_writer::Serialize(globe_writer::Octahedron());
    const int fds = OpenDescriptors();
    int failed = 0;
    for (int skip = 0; skip < 12; ++skip) {
        faults::Arm("HeapAlloc", skip);
        GlobeModel* m = zeq_test::LoadBytes(dir_, bytes);
        faults::DisarmAll();
        if (m)
            zeqlibDestroy(m);
        else
            ++failed;
    }
    EXPECT_GE(failed, 6);
    EXPECT_EQ(OpenDescriptors(), fds);
}

// Every tile's texels after making it resident, tile by tile.
std::vector<std::vector<uint16_t>> AllTexels(GlobeModel* m)
{
    std::vector<std::vector<uint16_t>> all;
    for (int32_t i = 0; i < m->tileCount; ++i) {
        TextureBlock block{};
        block.tile = i;
        EXPECT_TRUE(zeq::LoadTile(m, &block));
        const ModelTile& t = m->tiles[i];
        all.emplace_back(t.texels, t.texels + zeq::TilePitch(t.width) / 2 * t.height);
    }
    return all;
}

TEST_F(Models, TilesCutShortLoadBlackAndLeaveTheOthersAlone)
{
    const globe_writer::Model octahedron = globe_writer::Octahedron();
    const auto intactBytes = globe_writer::Serialize(octahedron);
    GlobeModel* intact = zeq_test::LoadBytes(dir_, intactBytes, "intact.zeq");
    ASSERT_NE(intact, nullptr);
    const auto expected = AllTexels(intact);
    zeqlibDestroy(intact);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int cutTile;
    };
    globe_writer::Model huge = octahedron;
    huge.tiles[2].sizeOverride = 0xFFFFFFFFu;
    const std::vector<Case> cases = {
        {"file cut inside the last tile", std::vector<uint8_t>(intactBytes.begin(), intactBytes.end() - 5), 7},
        {"tile size past the end", globe_writer::MakeBroken(Broken::TileDataPastEnd), 7},
        {"huge tile size", globe_writer::Serialize(huge), 2},
        {"tile offset past the end", globe_writer::MakeBroken(Broken::TileOffsetPastEnd), 0},
    };
    for (const Case& c : cases) {
        GlobeModel* m = zeq_test::LoadBytes(dir_, c.bytes);
        ASSERT_NE(m, nullptr) << c.what;
        const auto texels = AllTexels(m);
        for (int32_t i = 0; i < m->tileCount; ++i) {
            if (i == c.cutTile) {
                EXPECT_EQ(std::count(texels[i].begin(), texels[i].end(), 0), ptrdiff_t(texels[i].size())) << c.what;
            } else {
                EXPECT_EQ(texels[i], expected[i]) << c.what << ", tile " << i;
            }
        }
        zeqlibDestroy(m);
    }
}

TEST_F(Models, TileEdgesAboveTheLimitAreRefused)
{
    for (int16_t edge : {int16_t(zeq::kMaxTileEdge), int16_t(zeq::kMaxTileEdge + 1), int16_t(INT16_MAX)}) {
        for (bool alongWidth : {true, false}) {
            globe_writer::Model m = globe_writer::Octahedron();
            (alongWidth ? m.tiles[3].width : m.tiles[3].height) = edge;
            GlobeModel* loaded = zeq_test::LoadBytes(dir_, globe_writer::Serialize(m));
            EXPECT_EQ(loaded != nullptr, edge <= zeq::kMaxTileEdge) << edge;
            if (loaded) {
                // The stream is 9x9, not the record's size: refused after its header, the tile black.
                TextureBlock block{};
                block.tile = 3;
                ASSERT_TRUE(zeq::LoadTile(loaded, &block));
                const ModelTile& t = loaded->tiles[3];
                const size_t count = size_t(zeq::TilePitch(t.width) / 2) * size_t(t.height);
                EXPECT_EQ(std::count(t.texels, t.texels + count, 0), ptrdiff_t(count));
                zeqlibDestroy(loaded);
            }
        }
    }
}

class BrokenFiles : public ::testing::TestWithParam<int> {
protected:
    TempDir dir_;
};

// Damaged files either fail to load, or load and draw without touching memory they do not own,
// from every side of the octahedron, shaded and plain, in both projections.
TEST_P(BrokenFiles, FailOrDrawSafely)
{
    const auto kind = Broken(GetParam());
    GlobeModel* m = zeq_test::LoadBytes(dir_, globe_writer::MakeBroken(kind));
    if (GetParam() < int(Broken::FirstLoadable)) {
        EXPECT_EQ(m, nullptr) << globe_writer::BrokenName(kind);
        return;
    }
    ASSERT_NE(m, nullptr) << globe_writer::BrokenName(kind);
    const ShadeParams shade{0.3, 0.2, 0.9, 0.7, 1.5};
    zeqlibInitShade(&shade);
    zeqlibCalcShadows(m, &shade);
    for (int view = 0; view < 6; ++view) {
        const double a = view * 1.1;
        const double c = std::cos(a), s = std::sin(a);
        const double ortho[12] = {0.8 * c, 0.8 * s, 0, 0, -0.5 * s, 0.5 * c, 0.6, 0, 0.3 * s, -0.3 * c, 0.4, -0.5};
        const double persp[12] = {0.8 * c, 0.8 * s, 0, 0, -0.5 * s, 0.5 * c, 0.6, 0, 0.3 * s, -0.3 * c, 0.4, -2.5};
        for (int perspective = 0; perspective < 2; ++perspective) {
            zeq_test::RawSurface surface(48, 40, 16);
            SurfaceLockInfo lock = surface.Lock();
            const ViewTransform v = zeq_test::MatrixView(perspective ? persp : ortho);
            EXPECT_EQ(zeq::RenderModelLocked(m, lock, view % 2 ? &shade : nullptr, &v, perspective, -0.01, nullptr), 1);
            EXPECT_TRUE(surface.GuardsIntact());
        }
    }
    switch (kind) {
    case Broken::UnknownTileId:
        EXPECT_FALSE(m->faces[1].drawable);
        break;
    case Broken::TexelOutsideTile:
        EXPECT_FALSE(m->faces[2].drawable);
        break;
    case Broken::NegativeTexel:
        EXPECT_FALSE(m->faces[4].drawable);
        break;
    case Broken::TileDataPastEnd:
        if (m->tiles[7].texels) {
            for (int i = 0; i < 10 * 9; ++i)
                EXPECT_EQ(m->tiles[7].texels[i], 0);
        }
        break;
    case Broken::TileOffsetPastEnd:
    case Broken::HugeTileSize:
    case Broken::JpegLargerThanRecord:
    case Broken::JpegSmallerThanRecord:
    case Broken::CmykJpeg:
    case Broken::EmptyJpeg:
        // Refused by the decoder: resident and black.
        if (m->tiles[0].texels) {
            for (int i = 0; i < 10 * 9; ++i)
                EXPECT_EQ(m->tiles[0].texels[i], 0);
        }
        break;
    case Broken::GrayscaleJpeg:
        if (m->tiles[0].texels) {
            EXPECT_NE(m->tiles[0].texels[0] | m->tiles[0].texels[80], 0);
        }
        break;
    default:
        break;
    }
    zeqlibDestroy(m);
}

INSTANTIATE_TEST_SUITE_P(All, BrokenFiles, ::testing::Range(0, int(Broken::Count)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = globe_writer::BrokenName(Broken(info.param));
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

} // namespace
