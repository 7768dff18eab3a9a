#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_fixture.h"
#include "face_index.h"
#include "model.h"
#include "overlay_fixture.h"
#include "platform/memory.h"

namespace {

using zeq_test::kPi;

// A model in memory with only geometry: what the face index reads.
struct GeometryModel {
    std::vector<ModelVertex> vertices;
    std::vector<ModelFace> faces;
    GlobeModel model;

    int Vertex(double lat, double lon, double r = 1.0)
    {
        vertices.push_back(
            {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat), 0, 0, 0, 0});
        return int(vertices.size()) - 1;
    }
    void Face(int a, int b, int c)
    {
        ModelFace f{};
        f.corner[0] = a;
        f.corner[1] = b;
        f.corner[2] = c;
        faces.push_back(f);
    }
    GlobeModel* Get()
    {
        model.vertexCount = int32_t(vertices.size());
        model.faceCount = int32_t(faces.size());
        model.vertices = vertices.data();
        model.faces = faces.data();
        return &model;
    }
};

double Deg(double d) { return d * kPi / 180; }

TEST(FaceIndexGrid, SizeFollowsTheFaceCount)
{
    struct Case {
        int faces, columns, rows, cells;
    };
    for (const Case& c : {Case{8, 4, 4, 10}, Case{0, 2, 3, 4}, Case{50, 10, 7, 52}, Case{32768, 256, 130, 32770}}) {
        int columns = 0, rows = 0;
        zeq::FaceIndexGrid(c.faces, &columns, &rows);
        EXPECT_EQ(columns, c.columns) << c.faces;
        EXPECT_EQ(rows, c.rows) << c.faces;
        EXPECT_EQ(columns * (rows - 2) + 2, c.cells) << c.faces;
    }
}

// 50 faces: 10 columns of 36 degrees, 7 rows of 180/7 degrees. Face 0 is the one under test;
// the rest are small fillers near 45S 90E.
GeometryModel FiftyFaces()
{
    GeometryModel g;
    g.Face(0, 0, 0); // replaced by the test
    for (int i = 1; i < 50; ++i) {
        const int a = g.Vertex(Deg(-45), Deg(90)), b = g.Vertex(Deg(-45), Deg(91)), c = g.Vertex(Deg(-44), Deg(90));
        g.Face(a, b, c);
    }
    return g;
}

TEST(FaceIndexFiling, SeamFaceIsFiledOnBothSidesOfTheDateLine)
{
    GeometryModel g = FiftyFaces();
    const int a = g.Vertex(0, 3.1), b = g.Vertex(0.1, -3.1), c = g.Vertex(-0.1, 3.0);
    g.faces[0].corner[0] = a;
    g.faces[0].corner[1] = b;
    g.faces[0].corner[2] = c;
    zeq::FaceIndex* index = zeq::BuildFaceIndex(g.Get());
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->columns(), 10);
    ASSERT_EQ(index->rows(), 7);
    // Columns truncate((3.0 + pi) / dLon) = 9 to truncate((-3.1 + 3 pi) / dLon) = 10 -> 0, row 3.
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(zeq::CellHoldsFace(index, column + 10 * 2 + 1, 0), column == 9 || column == 0) << column;
    EXPECT_FALSE(zeq::CellHoldsFace(index, 0, 0));
    EXPECT_FALSE(zeq::CellHoldsFace(index, 51, 0));
    zeq::FreeFaceIndex(index);
}

TEST(FaceIndexFiling, PolarCapsAndEdgeOnFaces)
{
    GeometryModel g = FiftyFaces();
    // Around the north pole, counter-clockwise seen from above, corners at 50N.
    const int n0 = g.Vertex(Deg(50), 0), n1 = g.Vertex(Deg(50), Deg(120)), n2 = g.Vertex(Deg(50), Deg(-120));
    g.faces[0].corner[0] = n0;
    g.faces[0].corner[1] = n1;
    g.faces[0].corner[2] = n2;
    // Around the south pole, clockwise seen from above (outward seen from below).
    const int s0 = g.Vertex(Deg(-50), 0), s1 = g.Vertex(Deg(-50), Deg(-120)), s2 = g.Vertex(Deg(-50), Deg(120));
    g.Face(s0, s1, s2);
    // In the plane y = 0, edge-on to the polar axis.
    const int e0 = g.Vertex(0, 0), e1 = g.Vertex(Deg(30), 0), e2 = g.Vertex(Deg(-30), 0);
    g.Face(e0, e1, e2);
    zeq::FaceIndex* index = zeq::BuildFaceIndex(g.Get());
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->columns(), 10); // 52 faces
    const int northCap = index->cellCount() - 1;
    const int southFace = 50, edgeOn = 51;
    EXPECT_TRUE(zeq::CellHoldsFace(index, northCap, 0));
    EXPECT_TRUE(zeq::CellHoldsFace(index, 0, southFace));
    // 50 degrees is row truncate(140 / (180 / 7)) = 5: the north face fills rows 5 (and the cap).
    for (int row = 1; row <= 5; ++row)
        for (int column = 0; column < 10; ++column) {
            const int cell = column + 10 * (row - 1) + 1;
            EXPECT_EQ(zeq::CellHoldsFace(index, cell, 0), row == 5) << row << "," << column;
            EXPECT_EQ(zeq::CellHoldsFace(index, cell, southFace), row == 1) << row << "," << column;
        }
    for (int cell = 0; cell < index->cellCount(); ++cell)
        EXPECT_FALSE(zeq::CellHoldsFace(index, cell, edgeOn)) << cell;

    // Lookups through the caps.
    double r = 0;
    ASSERT_TRUE(zeq::TerrainRadiusAt(index, &g.model, kPi / 2, 0, &r));
    EXPECT_NEAR(r, std::sin(Deg(50)), 1e-12);
    ASSERT_TRUE(zeq::TerrainRadiusAt(index, &g.model, -kPi / 2, 1.0, &r));
    EXPECT_NEAR(r, std::sin(Deg(50)), 1e-12);
    zeq::FreeFaceIndex(index);
}

TEST(FaceIndexLookup, CellsOfTheCapsAndTheSeam)
{
    GeometryModel g = FiftyFaces();
    const int a = g.Vertex(0, 0), b = g.Vertex(0, 0.1), c = g.Vertex(0.1, 0);
    g.faces[0].corner[0] = a;
    g.faces[0].corner[1] = b;
    g.faces[0].corner[2] = c;
    zeq::FaceIndex* index = zeq::BuildFaceIndex(g.Get());
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(zeq::FaceIndexCell(index, -kPi / 2, 0.3), 0);
    EXPECT_EQ(zeq::FaceIndexCell(index, kPi / 2, 0.3), index->cellCount() - 1);
    // Longitude pi is column 10 mod 10 = 0; -pi is column 0 as well; 2 pi wraps to column 5.
    EXPECT_EQ(zeq::FaceIndexCell(index, 0, kPi), 0 + 10 * 2 + 1);
    EXPECT_EQ(zeq::FaceIndexCell(index, 0, -kPi), 0 + 10 * 2 + 1);
    EXPECT_EQ(zeq::FaceIndexCell(index, 0, 2 * kPi - 1e-9), 4 + 10 * 2 + 1);
    // The small face is found inside, not outside.
    double r = 0;
    EXPECT_TRUE(zeq::TerrainRadiusAt(index, &g.model, 0.02, 0.02, &r));
    EXPECT_FALSE(zeq::TerrainRadiusAt(index, &g.model, 0.2, 0.2, &r));
    zeq::FreeFaceIndex(index);
}

TEST(FaceIndexLookup, OctahedronRadiusEverywhere)
{
    zeq_test::TempDir dir;
    GlobeModel* handle = zeq_test::LoadBytes(dir, globe_writer::Serialize(globe_writer::Octahedron(2.0)));
    GlobeModel* model = zeq::ModelOf(handle);
    ASSERT_NE(model, nullptr);
    zeq::FaceIndex* index = zeq::BuildFaceIndex(model);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->cellCount(), 10);
    // The surface is |x| + |y| + |z| = 2.
    for (int latStep = -18; latStep <= 18; ++latStep) {
        for (int lonStep = -36; lonStep <= 36; ++lonStep) {
            const double lat = latStep * kPi / 36, lon = lonStep * kPi / 36;
            const double d[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
            double r = 0;
            ASSERT_TRUE(zeq::TerrainRadiusAt(index, model, lat, lon, &r)) << latStep << "," << lonStep;
            EXPECT_NEAR(r, 2 / (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2])), 1e-9);
        }
    }
    zeq::FreeFaceIndex(index);
    zeqlibDestroy(handle);
}

TEST(FaceIndexLookup, GeneratedGlobeWithReliefIncludingPolesAndSeam)
{
    globe_writer::GlobeOptions options;
    options.tileColumns = 4;
    options.tileRows = 2;
    options.tileStep = 16;
    options.meshDensity = 8;
    std::string error;
    auto globe = globe_writer::BuildGlobe(globe_writer::FlatPerTile(), options, &error);
    ASSERT_TRUE(globe) << error;
    // Relief: each vertex moved along its direction.
    auto relief = [](double x, double y, double z) {
        return 1 + 0.05 * std::sin(3 * std::atan2(z, std::hypot(x, y))) * std::cos(2 * std::atan2(y, x));
    };
    for (auto& v : globe->vertices) {
        const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const double k = relief(v.x, v.y, v.z) / len;
        v.x *= k;
        v.y *= k;
        v.z *= k;
    }
    zeq_test::TempDir dir;
    GlobeModel* handle = zeq_test::LoadBytes(dir, globe_writer::Serialize(*globe));
    GlobeModel* model = zeq::ModelOf(handle);
    ASSERT_NE(model, nullptr);
    zeq::FaceIndex* index = zeq::BuildFaceIndex(model);
    ASSERT_NE(index, nullptr);

    // Through every vertex the ray meets the surface at that vertex.
    for (int32_t i = 0; i < model->vertexCount; ++i) {
        const ModelVertex& v = model->vertices[i];
        const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const double lat = std::asin(v.z / len), lon = std::atan2(v.y, v.x);
        double r = 0;
        ASSERT_TRUE(zeq::TerrainRadiusAt(index, model, lat, lon, &r)) << i;
        EXPECT_NEAR(r, len, 1e-9) << i;
    }
    // The poles, the seam from both sides, and a dense sweep: always found, within the relief.
    for (const double lat : {-kPi / 2, kPi / 2, -1.5, 1.5, 0.0, 0.7})
        for (const double lon : {-kPi, kPi, kPi - 1e-9, -kPi + 1e-9, 0.0, 2.0, 2 * kPi}) {
            double r = 0;
            ASSERT_TRUE(zeq::TerrainRadiusAt(index, model, lat, lon, &r)) << lat << "," << lon;
            EXPECT_GT(r, 0.9);
            EXPECT_LT(r, 1.06);
        }
    zeq::FreeFaceIndex(index);
    zeqlibDestroy(handle);
}

TEST(FaceIndexBuild, FailuresReturnNull)
{
    GeometryModel g = FiftyFaces();
    g.faces[0].corner[0] = 1;
    g.faces[0].corner[1] = 2;
    g.faces[0].corner[2] = 3;
    // Every allocation of the build, failing in turn.
    for (int skip = 0; skip < 3; ++skip) {
        faults::Arm("HeapAlloc", skip);
        EXPECT_EQ(zeq::BuildFaceIndex(g.Get()), nullptr) << skip;
        faults::DisarmAll();
    }
    zeq::FaceIndex* ok = zeq::BuildFaceIndex(g.Get());
    EXPECT_NE(ok, nullptr);
    zeq::FreeFaceIndex(ok);
    g.vertices[5] = ModelVertex{0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(zeq::BuildFaceIndex(g.Get()), nullptr);
}

TEST(FaceBuckets, NodeBlocksGrowAndStopAtTheLimit)
{
    zeq::FaceBucketTable table;
    ASSERT_TRUE(zeq::CreateFaceBucketTable(&table, 1, 2, 3)); // a first block of 4 nodes
    // Capacities: 4, then 4, 8, 32 (each the current one times 2 to the blocks already added).
    const int64_t expectedTotal[] = {4, 8, 16, 48};
    int filed = 0;
    for (int stage = 0; stage < 4; ++stage) {
        while (table.totalNodes == expectedTotal[stage] && table.usedInBlock < table.blockCapacity) {
            ASSERT_TRUE(zeq::AddFaceToBucket(&table, filed % 4, filed));
            ++filed;
        }
        if (stage < 3) {
            ASSERT_TRUE(zeq::AddFaceToBucket(&table, filed % 4, filed));
            ++filed;
            EXPECT_EQ(table.totalNodes, expectedTotal[stage + 1]);
            EXPECT_EQ(table.blocksAdded, stage + 1);
        }
    }
    EXPECT_EQ(filed, 48);
    // Lists hold every face, most recent first.
    int counted = 0;
    for (int cell = 0; cell < 4; ++cell)
        for (const zeq::FaceNode* n = table.heads[cell]; n; n = n->next, ++counted)
            EXPECT_EQ(n->face % 4, cell);
    EXPECT_EQ(counted, 48);
    ASSERT_EQ(table.usedInBlock, table.blockCapacity);
    // A block that cannot be allocated fails the filing.
    faults::Arm("HeapAlloc");
    EXPECT_FALSE(zeq::AddFaceToBucket(&table, 0, 999));
    faults::DisarmAll();
    // So does a seventeenth block.
    table.blocksAdded = zeq::kMaxAddedNodeBlocks;
    EXPECT_FALSE(zeq::AddFaceToBucket(&table, 0, 999));
    table.blocksAdded = 3;
    zeq::FreeFaceBucketTable(&table);
}

} // namespace
