// Face index of a model: its faces filed under the cells of a latitude/longitude grid, so that the
// distance from the centre to the surface in a direction tests only a few faces.
#pragma once

#include <cstdint>

struct GlobeModel;

namespace zeq {

struct FaceNode {
    int32_t face;
    FaceNode* next;
};

constexpr int kMaxAddedNodeBlocks = 16;

struct FaceBucketTable {
    FaceNode** heads = nullptr; // one list per cell, most recently filed face first
    FaceNode* blocks[1 + kMaxAddedNodeBlocks] = {};
    int64_t usedInBlock = 0;   // nodes taken from the current block
    int64_t blockCapacity = 0; // nodes in the current block
    int64_t totalNodes = 0;
    int blocksAdded = 0;
    int columns = 0; // c
    int rows = 0;    // d + 2: the south cap, d bands, the north cap
};

struct FaceIndex {
    FaceBucketTable table;
    int columns() const { return table.columns; }
    int rows() const { return table.rows; }
    int cellCount() const { return table.columns * (table.rows - 2) + 2; }
};

// Grid size for a face count: c columns and d + 2 rows.
void FaceIndexGrid(int32_t faceCount, int* columns, int* rows);

// Null when a vertex lies at the centre or memory runs out.
FaceIndex* BuildFaceIndex(const GlobeModel* model);
void FreeFaceIndex(FaceIndex* index);

// The model's index, built on first use and kept with the model (it depends only on the
// geometry, which never changes after loading). Null when it cannot be built; a later call tries
// again.
FaceIndex* ModelFaceIndex(GlobeModel* model);

// Cell of a latitude and longitude (radians): 0 the south cap, cellCount() - 1 the north cap.
int FaceIndexCell(const FaceIndex* index, double latitude, double longitude);

// Distance from the centre to the first face of the direction's cell that the ray passes
// through. False when no face of the cell contains the ray.
bool TerrainRadiusAt(const FaceIndex* index, const GlobeModel* model, double latitude, double longitude,
                     double* radius);

// Exposed for tests.
bool CreateFaceBucketTable(FaceBucketTable* table, int32_t faceCount, int columns, int rows);
void FreeFaceBucketTable(FaceBucketTable* table);
bool AddFaceToBucket(FaceBucketTable* table, int cell, int32_t face);
bool CellHoldsFace(const FaceIndex* index, int cell, int32_t face);

} // namespace zeq
