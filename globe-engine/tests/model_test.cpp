/*
 * Tests for loading generated globe files through the zeqlib exports. Each test builds a model
 * with globe_writer, serializes it, writes it into a per-test temporary directory and loads it
 * with zeq_test::LoadBytes, then reads the loaded GlobeModel through zeq::ModelOf. The tests cover
 * defaults and setting clamps, vertex shading, refusal of handles that are not live models, record
 * parsing, texel bounds, truncated files, allocation failures, damaged tiles and a parameterized
 * sweep of broken files. Descriptor counts taken before and after a run show that failed loads
 * close their files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "engine_fixture.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "render.h"

namespace {

using globe_writer::Broken;
using zeq_test::TempDir;

// Counts the entries of /proc/self/fd, so it needs procfs. The iterator's own descriptor is
// counted by every call alike, so only the difference between two calls means anything.
int OpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class Models : public ::testing::Test {
protected:
    // TearDown runs even after a failed ASSERT, so faults armed and the memory total set by one
    // test are always reset before the next test.
    void TearDown() override
    {
        faults::DisarmAll();
        memory_status::OverrideTotalPhysical(0);
    }
    // Each test gets its own directory, so files named alike in different tests never meet.
    TempDir dir_;
};

TEST_F(Models, GeneratedGlobeLoadsWithItsDefaults)
{
    // At 8 GiB, three quarters would be 6 GiB, so this checks that the 512 MB ceiling applies
    // rather than the percentage.
    memory_status::OverrideTotalPhysical(SIZE_T(8) << 30);
    globe_writer::GlobeOptions o;
    o.tileColumns = 6;
    o.tileRows = 3;
    o.tileStep = 16;
    o.meshDensity = 4;
    auto model = globe_writer::BuildGlobe(globe_writer::Checker(), o, nullptr);
    ASSERT_TRUE(model);
    GlobeModel* handle = zeq_test::LoadBytes(dir_, globe_writer::Serialize(*model));
    GlobeModel* m = zeq::ModelOf(handle);
    ASSERT_NE(m, nullptr);
    // The ring has tileColumns × meshDensity = 24 vertices and there are tileRows × meshDensity =
    // 12 bands. That gives 2 poles + 11 × 24 = 266 vertices and 2 × 24 × 12 − 48 = 528 faces,
    // because each polar band has single triangles instead of pairs.
    const int ring = 6 * 4, parallels = 3 * 4;
    EXPECT_EQ(m->vertexCount, 2 + (parallels - 1) * ring);
    EXPECT_EQ(m->faceCount, 2 * ring * parallels - 2 * ring);
    // One tile per column and row: 6 × 3 = 18.
    EXPECT_EQ(m->tileCount, 18);
    EXPECT_EQ(m->memoryPercent, 75);
    EXPECT_EQ(m->decodeFlags, 5);
    EXPECT_EQ(m->useClock, 1u);
    EXPECT_EQ(m->memoryLimit, uint64_t(512) << 20) << "three quarters of 8 GiB, held to 512 MB";
    // Nothing is resident yet, which matches the null texels checked below.
    EXPECT_EQ(zeqlibGetMem(handle), 0);
    for (int i = 0; i < m->vertexCount; ++i) {
        const ModelVertex& v = m->vertices[i];
        ASSERT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-12);
        ASSERT_EQ(v.shade, 0);
    }
    for (int i = 0; i < m->faceCount; ++i) {
        ASSERT_TRUE(m->faces[i].drawable);
        ASSERT_EQ(m->faces[i].texture.linked, 1);
        // The generator gives tile i the id 1000 + i, so each face's linked index must land on the
        // tile carrying that id.
        ASSERT_EQ(m->tiles[m->faces[i].texture.tile].id, 1000 + m->faces[i].texture.tile);
    }
    for (int i = 0; i < m->tileCount; ++i) {
        // A tileStep of 16 gives records 17 texels wide.
        EXPECT_EQ(m->tiles[i].width, 17);
        EXPECT_EQ(m->tiles[i].texels, nullptr);
    }
    // The first tile's offset 0 points at the first byte after the tile table.
    EXPECT_EQ(m->tiles[0].filePosition, uint64_t(16 + 24 * m->vertexCount + 28 * m->faceCount + 4 + 18 * 18));
    EXPECT_NE(zeqlibDestroy(handle), 0);
}

TEST_F(Models, SettingsClampAndKeepTheirLowBits)
{
    // A total this large must not wrap through a 32-bit value. The limit still lands on the 512 MB
    // ceiling.
    memory_status::OverrideTotalPhysical(SIZE_T(10000) << 30); // 10000 GiB: far beyond 32 bits
    GlobeModel* handle = zeq_test::LoadBytes(dir_, globe_writer::Serialize(globe_writer::Octahedron()));
    GlobeModel* m = zeq::ModelOf(handle);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->memoryLimit, uint64_t(512) << 20);
    const struct {
        int in, out;
    } cases[] = {{0, 5}, {1, 5}, {5, 5}, {50, 50}, {95, 95}, {200, 95}, {-3, 5}};
    // A total of 1,000,000 bytes keeps every limit far under the ceiling, so the percentage alone
    // decides it: 50 gives 500000.
    memory_status::OverrideTotalPhysical(1000000);
    for (const auto& c : cases) {
        zeqlibSetMemoryUsage(handle, c.in);
        EXPECT_EQ(m->memoryPercent, c.out) << c.in;
        EXPECT_EQ(m->memoryLimit, uint64_t(1000000.0 * c.out * 0.01)) << c.in;
    }
    // Only the low 16 bits are kept: 0x30004 gives 4, and −1 gives 0xFFFF.
    zeqlibSetComprParams(handle, 0x30004);
    EXPECT_EQ(m->decodeFlags, 4);
    zeqlibSetComprParams(handle, -1);
    EXPECT_EQ(m->decodeFlags, 0xFFFF);
    // 5 × 2^32 bytes does not fit an int. The result saturates at INT_MAX instead of wrapping, and
    // the count is put back to 0 before destroy.
    m->heldBytes = uint64_t(5) << 32;
    EXPECT_EQ(zeqlibGetMem(handle), INT_MAX);
    m->heldBytes = 0;
    zeqlibDestroy(handle);
    // With no handle at all, GetMem reports −1 and Destroy reports 0.
    EXPECT_EQ(zeqlibGetMem(nullptr), -1);
    EXPECT_EQ(zeqlibDestroy(nullptr), 0);
}

TEST_F(Models, VertexShadesFollowNormalLightAndGain)
{
    globe_writer::Model model = globe_writer::Octahedron(2.0); // normals are unit whatever the radius
    GlobeModel* handle = zeq_test::LoadBytes(dir_, globe_writer::Serialize(model));
    GlobeModel* m = zeq::ModelOf(handle);
    ASSERT_NE(m, nullptr);
    // A light straight along x with gain 1. The vertex whose normal equals the light gets the top
    // level, the opposite one gets its negative, and the perpendicular one gets 0.
    ShadeParams p{1, 0, 0, 0.5, 1};
    EXPECT_EQ(zeqlibCalcShadows(handle, &p), 1);
    EXPECT_EQ(m->vertices[0].shade, 16711680.0);  // n = d: the top level
    EXPECT_EQ(m->vertices[2].shade, -16711680.0); // facing away: drawn plain
    EXPECT_EQ(m->vertices[1].shade, 0.0);
    // Shade is dot(normal, light) × gain × the top level and is not capped. Vertex 4 gets 0.8 ×
    // 2.5, which is twice the top level.
    p = ShadeParams{0, 0.6, 0.8, 0.5, 2.5};
    zeqlibCalcShadows(handle, &p);
    EXPECT_DOUBLE_EQ(m->vertices[1].shade, 0.6 * 2.5 * 16711680.0);
    EXPECT_DOUBLE_EQ(m->vertices[4].shade, 0.8 * 2.5 * 16711680.0);
    EXPECT_DOUBLE_EQ(m->vertices[5].shade, -0.8 * 2.5 * 16711680.0);
    zeqlibDestroy(handle);
}

// Every export that takes a model looks it up in the handle table: a destroyed model (destroying
// it twice included), a live handle of another kind and a plain address are refused with the
// export's failure value, are never read or written, and never reach a model loaded later.
TEST_F(Models, EveryExportRefusesAModelThatIsNotLive)
{
    const auto bytes = globe_writer::Serialize(globe_writer::Octahedron());
    GlobeModel* stale = zeq_test::LoadBytes(dir_, bytes, "stale.zeq");
    ASSERT_NE(stale, nullptr);
    // The first handle is destroyed before the second load, so a stale handle exists while a live
    // model is present.
    ASSERT_EQ(zeqlibDestroy(stale), 1);
    GlobeModel* liveHandle = zeq_test::LoadBytes(dir_, bytes, "live.zeq");
    GlobeModel* live = zeq::ModelOf(liveHandle);
    ASSERT_NE(live, nullptr);
    // If the new model reused the stale address, the stale cases below could not be told apart
    // from the live one.
    EXPECT_NE(liveHandle, stale);
    // Snapshots of fields that a stray write through any bad handle would change.
    const uint16_t liveFlags = live->decodeFlags;
    const int32_t livePercent = live->memoryPercent;
    const double liveShade = live->vertices[0].shade;

    Surface* surface = zeqlibCreateSurface(16, 16, ZEQ_SURFACE_565, nullptr);
    ASSERT_NE(surface, nullptr);
    // A real GDI object gives a live handle of a kind that is not a model.
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    GlobeModel madeUp{}; // an address that was never a handle
    const struct {
        const char* what;
        GlobeModel* model;
    } bad[] = {
        {"destroyed", stale},
        {"a surface's handle", reinterpret_cast<GlobeModel*>(surface)},
        {"a bitmap's handle", reinterpret_cast<GlobeModel*>(bitmap)},
        {"an address", &madeUp},
    };

    const double top[12] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.4, -0.5};
    const ViewTransform view = zeq_test::MatrixView(top);
    const ShadeParams shade{0.3, 0.2, 0.9, 0.7, 1.5};
    // The void exports return this from their lambdas, so their expectation always passes. They
    // are tested by not crashing and by the checks on the live model and the surface that follow.
    constexpr int kNoResult = INT_MIN; // what the table records for an export without a result
    const struct {
        const char* name;
        std::function<int(GlobeModel*)> call;
        int failed;
    } exports[] = {
        {"zeqlibCalcShadows", [&](GlobeModel* m) { return zeqlibCalcShadows(m, &shade); }, 0},
        {"zeqlibDrawGrid",
         [&](GlobeModel* m) { return zeqlibDrawGrid(surface, m, 3, 2, RGB(0, 255, 0), RGB(255, 0, 0), &view, 0, 0); },
         -3},
        {"zeqlibGetMem", [](GlobeModel* m) { return zeqlibGetMem(m); }, -1},
        {"zeqlibRenderModel", [&](GlobeModel* m) { return zeqlibRenderModel(m, surface, &shade, &view, 0, -0.01); }, 0},
        {"zeqlibRenderModel2",
         [&](GlobeModel* m) { return zeqlibRenderModel2(m, surface, &shade, &view, 0, -0.01, nullptr); }, 0},
        {"zeqlibSetComprParams",
         [](GlobeModel* m) {
             zeqlibSetComprParams(m, 0);
             return kNoResult;
         },
         kNoResult},
        {"zeqlibSetMemoryUsage",
         [](GlobeModel* m) {
             zeqlibSetMemoryUsage(m, 20);
             return kNoResult;
         },
         kNoResult},
        {"zeqlibDestroy", [](GlobeModel* m) { return zeqlibDestroy(m); }, 0},
    };
    // Every bad handle meets every export, the destroy calls included.
    for (const auto& b : bad)
        for (const auto& e : exports)
            EXPECT_EQ(e.call(b.model), e.failed) << e.name << " with " << b.what;

    // Nothing reached the live model, nor the made-up one, nor the surface (still blank).
    EXPECT_EQ(live->decodeFlags, liveFlags);
    EXPECT_EQ(live->memoryPercent, livePercent);
    EXPECT_EQ(live->vertices[0].shade, liveShade);
    EXPECT_EQ(madeUp.decodeFlags, GlobeModel{}.decodeFlags);
    EXPECT_EQ(madeUp.memoryPercent, GlobeModel{}.memoryPercent);
    // The surface is 16-bit, so each row holds width × 2 bytes at pitch intervals. Any nonzero
    // byte means a refused draw wrote pixels.
    SurfaceLockInfo lock{};
    ASSERT_EQ(zeqlibLockSurface(surface, &lock), 1);
    for (int y = 0; y < lock.height; ++y)
        for (int x = 0; x < lock.width * 2; ++x)
            ASSERT_EQ(lock.topRow[ptrdiff_t(y) * lock.pitch + x], 0) << x << "," << y;
    zeqlibUnlockSurface(surface);

    // The live model still works through every export, and goes once.
    for (const auto& e : exports) {
        // Void exports have no failure value to differ from, and destroy must come last, so both
        // are skipped here.
        if (e.failed != kNoResult && std::string(e.name) != "zeqlibDestroy") {
            EXPECT_NE(e.call(liveHandle), e.failed) << e.name;
        }
    }
    // Destroy succeeds once and refuses the second call: the handle leaves the table on the first.
    EXPECT_EQ(zeqlibDestroy(liveHandle), 1);
    EXPECT_EQ(zeqlibDestroy(liveHandle), 0);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_NE(zeqlibDestroySurface(surface), 0);
}

TEST_F(Models, RecordsAsWritten)
{
    globe_writer::Model model = globe_writer::Octahedron();
    // The reserved header field is not checked on load, so any value loads.
    model.headerReserved = 0xDEADBEEF;
    model.faces[0].tileId = model.tiles[5].id; // two faces share tile 5 ...
    model.tiles[6].id = model.tiles[5].id;     // ... and tiles 5 and 6 share an id: the first wins
    // A negative texel coordinate loads as written but makes its face undrawable.
    model.faces[2].u[1] = -1;
    GlobeModel* handle = zeq_test::LoadBytes(dir_, globe_writer::Serialize(model));
    GlobeModel* m = zeq::ModelOf(handle);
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
    zeqlibDestroy(handle);
}

// A tile's texel rows are followed by two guard rows repeating its last row, so a face may name
// rows up to the height plus one and still reads inside the tile; it is drawn like any other.
// Rows past that, like columns past the last one, make the face undrawable.
TEST_F(Models, TexelRowsUpToTheGuardRowsAreDrawn)
{
    const int W = 12, H = 10;
    // Colours rise with x and y, so the quad's texels vary across the picture.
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
        GlobeModel* handle = zeq_test::LoadBytes(dir_, globe_writer::Serialize(model));
        GlobeModel* m = zeq::ModelOf(handle);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->faces[0].drawable, c.drawable) << c.bottomRow;
        EXPECT_EQ(m->faces[1].drawable, c.drawable) << c.bottomRow;
        zeq_test::RawSurface surface(W, H, 16);
        // Each byte is 0xA5, so an untouched pixel reads 0xA5A5. Any other value counts as drawn.
        surface.Fill(0xA5);
        SurfaceLockInfo lock = surface.Lock();
        const double ortho[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5};
        const ViewTransform view = zeq_test::MatrixView(ortho);
        // A null shade draws the quad plain.
        ASSERT_EQ(zeq::RenderModelLocked(m, lock, nullptr, &view, 0, -0.01, nullptr), 1);
        int drawn = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                drawn += surface.Pixel(x, y) != 0xA5A5;
        // A drawable quad covers (W − 1) × (H − 1) = 11 × 9 = 99 pixels.
        EXPECT_EQ(drawn, c.drawable ? (W - 1) * (H - 1) : 0) << c.bottomRow;
        // The guards around the raw buffer catch any write outside the 12 × 10 pixels.
        EXPECT_TRUE(surface.GuardsIntact());
        zeqlibDestroy(handle);
    }
}

TEST_F(Models, EveryCutBeforeTheEndOfTheTileTableFails)
{
    const auto bytes = globe_writer::Serialize(globe_writer::Octahedron());
    // For the octahedron: 16 + 24 × 6 vertices + 28 × 8 faces + 4 + 18 × 8 tiles = 532. Every
    // prefix from 0 to 531 bytes must fail to load.
    const size_t tableEnd = 16 + 24 * 6 + 28 * 8 + 4 + 18 * 8;
    const int fds = OpenDescriptors();
    for (size_t cut = 0; cut < tableEnd; ++cut) {
        GlobeModel* handle =
            zeq_test::LoadBytes(dir_, std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(cut)));
        GlobeModel* m = zeq::ModelOf(handle);
        ASSERT_EQ(m, nullptr) << cut;
    }
    EXPECT_EQ(OpenDescriptors(), fds); // every failed load closed its file
    // A null path and a missing file both fail without a model.
    EXPECT_EQ(zeqlibCreate(nullptr), nullptr);
    EXPECT_EQ(zeqlibCreate(dir_.File("missing.zeq").c_str()), nullptr);
}

TEST_F(Models, AllocationFailuresFailTheLoadCleanly)
{
    const auto bytes = globe_writer::Serialize(globe_writer::Octahedron());
    const int fds = OpenDescriptors();
    int failed = 0;
    for (int skip = 0; skip < 12; ++skip) {
        // Each round passes a larger skip count to the HeapAlloc fault. Loads that still succeed
        // are destroyed, and the rest are counted.
        faults::Arm("HeapAlloc", skip);
        GlobeModel* handle = zeq_test::LoadBytes(dir_, bytes);
        GlobeModel* m = zeq::ModelOf(handle);
        // Faults are disarmed before destroy runs, so the cleanup's own allocations are not
        // failed.
        faults::DisarmAll();
        if (m)
            zeqlibDestroy(handle);
        else
            ++failed;
    }
    // At least 6 of the 12 rounds must fail, and none may leave a file open.
    EXPECT_GE(failed, 6);
    EXPECT_EQ(OpenDescriptors(), fds);
}

// Every tile's texels after making it resident, tile by tile.
std::vector<std::vector<uint16_t>> AllTexels(GlobeModel* m)
{
    std::vector<std::vector<uint16_t>> all;
    for (int32_t i = 0; i < m->tileCount; ++i) {
        // A block naming the tile is all LoadTile needs to make it resident.
        TextureBlock block{};
        block.tile = i;
        EXPECT_TRUE(zeq::LoadTile(m, &block));
        const ModelTile& t = m->tiles[i];
        // TilePitch is in bytes, so halving it gives 16-bit texels per row, times the record's
        // height.
        all.emplace_back(t.texels, t.texels + zeq::TilePitch(t.width) / 2 * t.height);
    }
    return all;
}

TEST_F(Models, TilesCutShortLoadBlackAndLeaveTheOthersAlone)
{
    const globe_writer::Model octahedron = globe_writer::Octahedron();
    const auto intactBytes = globe_writer::Serialize(octahedron);
    GlobeModel* intactHandle = zeq_test::LoadBytes(dir_, intactBytes, "intact.zeq");
    GlobeModel* intact = zeq::ModelOf(intactHandle);
    ASSERT_NE(intact, nullptr);
    // The intact load gives the texels that every undamaged tile must match exactly.
    const auto expected = AllTexels(intact);
    zeqlibDestroy(intactHandle);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int cutTile;
    };
    globe_writer::Model huge = octahedron;
    // An all-ones size on tile 2 must not be allocated or read. Only that tile should come out
    // black.
    huge.tiles[2].sizeOverride = 0xFFFFFFFFu;
    const std::vector<Case> cases = {
        {"file cut inside the last tile", std::vector<uint8_t>(intactBytes.begin(), intactBytes.end() - 5), 7},
        {"tile size past the end", globe_writer::MakeBroken(Broken::TileDataPastEnd), 7},
        {"huge tile size", globe_writer::Serialize(huge), 2},
        {"tile offset past the end", globe_writer::MakeBroken(Broken::TileOffsetPastEnd), 0},
    };
    for (const Case& c : cases) {
        GlobeModel* handle = zeq_test::LoadBytes(dir_, c.bytes);
        GlobeModel* m = zeq::ModelOf(handle);
        ASSERT_NE(m, nullptr) << c.what;
        const auto texels = AllTexels(m);
        for (int32_t i = 0; i < m->tileCount; ++i) {
            if (i == c.cutTile) {
                // The damaged tile is resident but all zero. Its neighbours match the intact file
                // byte for byte, so the damage does not spill.
                EXPECT_EQ(std::count(texels[i].begin(), texels[i].end(), 0), ptrdiff_t(texels[i].size())) << c.what;
            } else {
                EXPECT_EQ(texels[i], expected[i]) << c.what << ", tile " << i;
            }
        }
        zeqlibDestroy(handle);
    }
}

TEST_F(Models, TileEdgesAboveTheLimitAreRefused)
{
    // kMaxTileEdge itself loads, while one more and INT16_MAX are refused, on either edge of tile
    // 3.
    for (int16_t edge : {int16_t(zeq::kMaxTileEdge), int16_t(zeq::kMaxTileEdge + 1), int16_t(INT16_MAX)}) {
        for (bool alongWidth : {true, false}) {
            globe_writer::Model m = globe_writer::Octahedron();
            (alongWidth ? m.tiles[3].width : m.tiles[3].height) = edge;
            GlobeModel* loadedHandle = zeq_test::LoadBytes(dir_, globe_writer::Serialize(m));
            GlobeModel* loaded = zeq::ModelOf(loadedHandle);
            EXPECT_EQ(loaded != nullptr, edge <= zeq::kMaxTileEdge) << edge;
            if (loaded) {
                // The stream is 9x9, not the record's size: refused after its header, the tile black.
                TextureBlock block{};
                block.tile = 3;
                ASSERT_TRUE(zeq::LoadTile(loaded, &block));
                const ModelTile& t = loaded->tiles[3];
                // The texels counted here follow the record's width and height, even though the
                // stream's own size differs.
                const size_t count = size_t(zeq::TilePitch(t.width) / 2) * size_t(t.height);
                EXPECT_EQ(std::count(t.texels, t.texels + count, 0), ptrdiff_t(count));
                zeqlibDestroy(loadedHandle);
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
    // The parameter runs over every Broken kind from 0 to Count − 1.
    const auto kind = Broken(GetParam());
    GlobeModel* handle = zeq_test::LoadBytes(dir_, globe_writer::MakeBroken(kind));
    GlobeModel* m = zeq::ModelOf(handle);
    // Kinds numbered below FirstLoadable must fail to load. All the others must load.
    if (GetParam() < int(Broken::FirstLoadable)) {
        EXPECT_EQ(m, nullptr) << globe_writer::BrokenName(kind);
        return;
    }
    ASSERT_NE(m, nullptr) << globe_writer::BrokenName(kind);
    const ShadeParams shade{0.3, 0.2, 0.9, 0.7, 1.5};
    zeqlibInitShade(&shade);
    zeqlibCalcShadows(handle, &shade);
    for (int view = 0; view < 6; ++view) {
        // Six views step 1.1 radians around the model, so it is drawn from differing sides.
        const double a = view * 1.1;
        const double c = std::cos(a), s = std::sin(a);
        const double ortho[12] = {0.8 * c, 0.8 * s, 0, 0, -0.5 * s, 0.5 * c, 0.6, 0, 0.3 * s, -0.3 * c, 0.4, -0.5};
        // The perspective matrix differs from the orthographic one only in its last entry, −2.5
        // instead of −0.5.
        const double persp[12] = {0.8 * c, 0.8 * s, 0, 0, -0.5 * s, 0.5 * c, 0.6, 0, 0.3 * s, -0.3 * c, 0.4, -2.5};
        for (int perspective = 0; perspective < 2; ++perspective) {
            zeq_test::RawSurface surface(48, 40, 16);
            SurfaceLockInfo lock = surface.Lock();
            const ViewTransform v = zeq_test::MatrixView(perspective ? persp : ortho);
            // Odd views are shaded and even views are plain, so both paths run in each projection.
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
        // The tile may still be absent. When it is resident, its first 90 texels must be black.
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
            // A grayscale stream is decoded rather than refused, so at least one of texels 0 and
            // 80 is nonzero.
            EXPECT_NE(m->tiles[0].texels[0] | m->tiles[0].texels[80], 0);
        }
        break;
    default:
        break;
    }
    zeqlibDestroy(handle);
}

INSTANTIATE_TEST_SUITE_P(All, BrokenFiles, ::testing::Range(0, int(Broken::Count)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so hyphens become underscores.
                             std::string name = globe_writer::BrokenName(Broken(info.param));
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

} // namespace
