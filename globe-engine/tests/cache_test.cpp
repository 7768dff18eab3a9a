#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"
#include "platform/memory.h"
#include "render.h"
#include "render_context.h"
#include "tile_decoder.h"
#include "worker_pool.h"

namespace {

using zeq_test::TempDir;

class TileCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle_ = zeq_test::LoadBytes(dir_, globe_writer::Serialize(globe_writer::Octahedron()));
        m_ = zeq::ModelOf(handle_);
        ASSERT_NE(m_, nullptr);
    }
    void TearDown() override
    {
        zeqlibDestroy(handle_);
        faults::DisarmAll();
        memory_status::OverrideTotalPhysical(0);
    }
    bool Use(int tile)
    {
        TextureBlock b{};
        b.tile = tile;
        return zeq::LoadTile(m_, &b) && b.texels == m_->tiles[tile].texels && b.width == 9 && b.pitch == 20 &&
               b.bitsPerPixel == 16;
    }
    std::vector<int> Resident() const
    {
        std::vector<int> r;
        for (int i = 0; i < m_->tileCount; ++i)
            if (m_->tiles[i].texels)
                r.push_back(i);
        return r;
    }
    // Sets the limit to `bytes` through the reported physical memory and 5 percent.
    void Limit(uint64_t bytes)
    {
        memory_status::OverrideTotalPhysical(SIZE_T(bytes * 20));
        zeqlibSetMemoryUsage(handle_, 5);
        ASSERT_EQ(m_->memoryLimit, bytes);
    }

    TempDir dir_;
    GlobeModel* handle_ = nullptr; // what the exports take
    GlobeModel* m_ = nullptr;      // the model it names
};

constexpr int kTileBytes = 20 * 9; // 9 texels of 2 bytes, rows padded to 20 bytes

TEST_F(TileCache, SecondUseStampsWithoutDecodingAgain)
{
    ASSERT_TRUE(Use(3));
    uint16_t* texels = m_->tiles[3].texels;
    EXPECT_EQ(m_->tiles[3].stamp, 1u);
    EXPECT_EQ(zeqlibGetMem(handle_), kTileBytes);
    ASSERT_TRUE(Use(3));
    EXPECT_EQ(m_->tiles[3].texels, texels);
    EXPECT_EQ(m_->tiles[3].stamp, 2u);
    EXPECT_EQ(m_->useClock, 3u);
    EXPECT_EQ(zeqlibGetMem(handle_), kTileBytes);
}

TEST_F(TileCache, LeastRecentlyUsedGoesFirst)
{
    Limit(kTileBytes + kTileBytes / 2); // between one and two tiles
    ASSERT_TRUE(Use(0));
    ASSERT_TRUE(Use(1)); // 1 tile held, under the limit: nothing evicted
    EXPECT_EQ(Resident(), (std::vector<int>{0, 1}));
    ASSERT_TRUE(Use(2)); // 2 tiles held, over: the older (0) goes
    EXPECT_EQ(Resident(), (std::vector<int>{1, 2}));
    ASSERT_TRUE(Use(1)); // 1 is now the most recent
    ASSERT_TRUE(Use(5)); // 2 goes
    EXPECT_EQ(Resident(), (std::vector<int>{1, 5}));
    EXPECT_EQ(m_->tiles[2].stamp, 0u);
    EXPECT_EQ(zeqlibGetMem(handle_), 2 * kTileBytes);
}

TEST_F(TileCache, LimitBelowOneTileKeepsOnlyTheNewest)
{
    Limit(10);
    for (int t : {0, 4, 7, 2}) {
        ASSERT_TRUE(Use(t));
        EXPECT_EQ(Resident(), std::vector<int>{t});
    }
    // A larger limit takes effect at the next load, evicting nothing at once.
    Limit(100 * kTileBytes);
    EXPECT_EQ(Resident(), std::vector<int>{2});
    ASSERT_TRUE(Use(3));
    EXPECT_EQ(Resident(), (std::vector<int>{2, 3}));
}

// The decoder's object, the texel buffer and the JPEG buffer are allocated in that order.
TEST_F(TileCache, AllocationFailures)
{
    // No decoder: the tile is resident and black.
    faults::Arm("HeapAlloc", 0);
    EXPECT_TRUE(Use(6));
    faults::DisarmAll();
    ASSERT_NE(m_->tiles[6].texels, nullptr);
    EXPECT_EQ(m_->tiles[6].texels[0], 0);
    EXPECT_EQ(zeq::TileDecoderRefCount(), 0);
    // No texels or no room for the JPEG bytes: not drawn this time, nothing held.
    for (int skip : {1, 2}) {
        faults::Arm("HeapAlloc", skip);
        TextureBlock b{};
        b.tile = 3;
        EXPECT_FALSE(zeq::LoadTile(m_, &b)) << skip;
        faults::DisarmAll();
        EXPECT_EQ(m_->tiles[3].texels, nullptr);
        EXPECT_EQ(zeqlibGetMem(handle_), kTileBytes);
        EXPECT_EQ(zeq::TileDecoderRefCount(), 0);
    }
    EXPECT_TRUE(Use(3));
    EXPECT_NE(m_->tiles[3].texels[0], 0);
}

TEST_F(TileCache, RenderDecodesOnlyWhatIsDrawn)
{
    // Looking down the +z axis: only the four upper faces face the viewer.
    const double top[12] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.4, -0.5};
    zeq_test::RawSurface s(32, 32, 16);
    SurfaceLockInfo lock = s.Lock();
    const ViewTransform v = zeq_test::MatrixView(top);
    ASSERT_EQ(zeq::RenderModelLocked(m_, lock, nullptr, &v, 0, -0.01, nullptr), 1);
    std::vector<int> upper;
    for (int i = 0; i < 8; ++i)
        if (m_->vertices[m_->faces[i].corner[2]].z > 0)
            upper.push_back(i);
    EXPECT_EQ(Resident(), upper);
    EXPECT_EQ(zeqlibGetMem(handle_), 4 * kTileBytes);
}

// Each worker's decompressor is made at load and kept across frames; the frames' own references
// come and go, and the process's default decompressor is not held.
TEST(Decompressors, WorkersKeepTheirsFromLoadAcrossFrames)
{
    TempDir dir;
    zeq::SetRenderThreadCount(3);
    GlobeModel* m = zeq_test::LoadBytes(dir, globe_writer::Serialize(globe_writer::Octahedron()));
    ASSERT_NE(m, nullptr);
    auto refs = [m] {
        std::vector<int> r;
        for (const zeq::WorkerState& w : zeq::ContextOf(zeq::ModelOf(m))->workers)
            r.push_back(zeq::TileDecoderRefCount(w.decoder));
        return r;
    };
    const std::vector<int> held{1, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(refs(), held);
    const double top[12] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.4, -0.5};
    zeq_test::RawSurface s(32, 32, 16);
    const ViewTransform v = zeq_test::MatrixView(top);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(zeq::RenderModelLocked(zeq::ModelOf(m), s.Lock(), nullptr, &v, 0, -0.01, nullptr), 1);
        EXPECT_EQ(refs(), held) << frame;
    }
    EXPECT_GT(zeqlibGetMem(m), 0);
    EXPECT_EQ(zeq::TileDecoderRefCount(), 0);
    zeqlibDestroy(m);
    zeq::SetRenderThreadCount(0);
}

} // namespace

namespace {

// A flat grid of cells x cells quads, each on its own 4096 x 4096 tile, every tile record pointing
// at the one small JPEG of the first: a file of a few kilobytes whose tiles decode to 32 MB each.
globe_writer::Model SharedTileGrid(int cells)
{
    globe_writer::Model m;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            m.vertices.push_back({-0.9 + 1.8 * x / cells, -0.9 + 1.8 * y / cells, 0});
    globe_writer::Picture picture(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.Set(x, y, uint8_t(x * 30), uint8_t(y * 30), 90);
    const std::vector<uint8_t> jpeg = globe_writer::EncodeJpeg(picture);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int32_t a = y * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            const int32_t id = 1000 + y * cells + x;
            m.faces.push_back({{a, b, d}, {0, 7, 7}, {7, 7, 0}, id});
            m.faces.push_back({{a, d, c}, {0, 7, 0}, {7, 0, 0}, id});
            globe_writer::Tile tile;
            tile.width = tile.height = 4096;
            tile.id = id;
            if (m.tiles.empty())
                tile.jpeg = jpeg;
            tile.offsetOverride = 0;
            tile.sizeOverride = uint32_t(jpeg.size());
            m.tiles.push_back(std::move(tile));
        }
    return m;
}

} // namespace

TEST(TileCacheLimit, TilesSharingOneJpegStayWithinTheDefaultLimit)
{
    // On a machine of 64 GiB, three quarters would let this model hold 1.1 GB of texels.
    memory_status::OverrideTotalPhysical(SIZE_T(64) << 30);
    TempDir dir;
    const std::vector<uint8_t> bytes = globe_writer::Serialize(SharedTileGrid(6));
    ASSERT_LT(bytes.size(), 16384u);
    GlobeModel* handle = zeq_test::LoadBytes(dir, bytes);
    memory_status::OverrideTotalPhysical(0);
    GlobeModel* m = zeq::ModelOf(handle);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->memoryLimit, zeq::kDefaultMostTexelBytes);
    ASSERT_EQ(m->tileCount, 36);
    const uint64_t tileBytes = zeq::TileTexelBytes(m->tiles[0]);
    ASSERT_EQ(tileBytes, uint64_t(32) << 20);

    zeq_test::RawSurface surface(96, 96, 16);
    SurfaceLockInfo lock = surface.Lock();
    const double orthographic[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5};
    const ViewTransform view = zeq_test::MatrixView(orthographic);
    uint64_t most = 0;
    for (int frame = 0; frame < 2; ++frame) {
        surface.Fill(0xAA);
        ASSERT_EQ(zeq::RenderModelLocked(m, lock, nullptr, &view, false, -0.01, nullptr), 1);
        most = std::max(most, m->heldBytes);
        // The grid covers the middle nine tenths of the surface: every cell was drawn.
        int drawn = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                drawn += surface.Pixel(x, y) != 0xAAAA;
        EXPECT_GT(drawn, 96 * 96 * 3 / 4) << frame;
    }
    int resident = 0;
    for (int i = 0; i < m->tileCount; ++i)
        resident += m->tiles[i].texels != nullptr;
    // A load may pass the limit by the tile it places, no more.
    EXPECT_LE(most, m->memoryLimit + tileBytes);
    EXPECT_LE(uint64_t(resident) * tileBytes, m->memoryLimit + tileBytes);
    EXPECT_GT(resident, 0);
    zeqlibDestroy(handle);
}
