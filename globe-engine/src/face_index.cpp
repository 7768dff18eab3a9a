/*
 * Files a globe model's triangular faces under the cells of a latitude/longitude grid, and finds
 * how far out the surface lies in a direction from the centre. BuildFaceIndex turns each vertex
 * into radius, latitude and longitude. FillFaceIndex widens each face's bounds for the date line,
 * the poles and bulging edges, then files the face in every cell those bounds touch.
 * TerrainRadiusAt then tests the ray against one cell's faces only. Each cell's list draws its
 * nodes from a few growing blocks, which are freed together with the table.
 */
#include "face_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model.h"
#include "platform/memory.h"

namespace zeq {

namespace {

constexpr double kPi = 3.14159265358979323846;

void* Allocate(size_t bytes, bool zero)
{
    // A zero-byte request asks for one byte, so an empty model still gets a real block and a null
    // return means only that memory ran out.
    if (bytes == 0)
        bytes = 1;
    return HeapAlloc(GetProcessHeap(), zero ? HEAP_ZERO_MEMORY : 0, bytes);
}

void Release(void* block)
{
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}

struct PolarVertex {
    double r;
    double longitude; // -pi..pi
    double latitude;  // -pi/2..pi/2
};

// Rounding can put a cosine or sine a hair outside [-1, 1].
double Clamp1(double v) { return v < -1.0 ? -1.0 : v > 1.0 ? 1.0 : v; }

} // namespace

void FreeFaceBucketTable(FaceBucketTable* table)
{
    Release(table->heads);
    for (FaceNode*& block : table->blocks) {
        Release(block);
        block = nullptr;
    }
    table->heads = nullptr;
}

bool CreateFaceBucketTable(FaceBucketTable* table, int32_t faceCount, int columns, int rows)
{
    table->columns = columns;
    table->rows = rows;
    // The cells are the c columns of each of the rows - 2 bands, plus one cell for each polar cap.
    const size_t cells = size_t(columns) * size_t(rows - 2) + 2;
    table->heads = static_cast<FaceNode**>(Allocate(cells * sizeof(FaceNode*), true));
    // The first block holds four nodes per face; AddFaceToBucket adds larger blocks when faces
    // span more cells than that.
    const int64_t capacity = int64_t(faceCount) * 4;
    table->blocks[0] = static_cast<FaceNode*>(Allocate(size_t(capacity) * sizeof(FaceNode), true));
    if (!table->heads || !table->blocks[0]) {
        FreeFaceBucketTable(table);
        return false;
    }
    table->blockCapacity = capacity;
    table->totalNodes = capacity;
    table->usedInBlock = 0;
    table->blocksAdded = 0;
    return true;
}

namespace {

bool FillFaceIndex(FaceIndex* index, const GlobeModel* model, const PolarVertex* polar)
{
    FaceBucketTable* table = &index->table;
    const int c = table->columns;
    const int rows = table->rows;
    // Each row, caps included, is dLat tall: row 0 is the south cap, row rows - 1 is the north
    // cap, and band row r starts at cell c * (r - 1) + 1.
    const double dLon = 2 * kPi / c;
    const double dLat = kPi / rows;
    const int northCap = c * (rows - 2) + 1;

    for (int32_t f = 0; f < model->faceCount; ++f) {
        const int32_t* corner = model->faces[f].corner;
        const PolarVertex* p[3] = {&polar[corner[0]], &polar[corner[1]], &polar[corner[2]]};
        const ModelVertex* v[3] = {&model->vertices[corner[0]], &model->vertices[corner[1]],
                                   &model->vertices[corner[2]]};

        double lonMin = p[0]->longitude, lonMax = p[0]->longitude;
        double latMin = p[0]->latitude, latMax = p[0]->latitude;
        for (int i = 1; i < 3; ++i) {
            lonMin = std::min(lonMin, p[i]->longitude);
            lonMax = std::max(lonMax, p[i]->longitude);
            latMin = std::min(latMin, p[i]->latitude);
            latMax = std::max(latMax, p[i]->latitude);
        }
        // Example: corners at 170, -170 and 175 degrees span 340 degrees, so the range becomes 170
        // to 190 degrees. Column numbers past c - 1 then wrap at the j % c below.
        if (lonMax - lonMin >= kPi) {
            // The face straddles the date line: run its range eastward from the positive side.
            double east = kPi, west = -kPi;
            bool haveEast = false, haveWest = false;
            for (int i = 0; i < 3; ++i) {
                const double lon = p[i]->longitude;
                if (lon >= 0 && (!haveEast || lon < east)) {
                    east = lon;
                    haveEast = true;
                }
                if (lon < 0 && (!haveWest || lon > west)) {
                    west = lon;
                    haveWest = true;
                }
            }
            lonMin = east;
            lonMax = west + 2 * kPi;
        }

        // Does the face's x-y outline enclose the polar axis, and which way does it wind?
        bool ccw = true, cw = true, north = false, south = false;
        for (int i = 0; i < 3; ++i) {
            const ModelVertex* prev = v[(i + 2) % 3];
            const ModelVertex* next = v[i];
            // k is the cross product of consecutive corners' x-y projections. If none is negative,
            // the projected outline winds counterclockwise round the polar axis; if none is
            // positive, it winds clockwise. Both hold only when every k is zero.
            const double k = prev->x * next->y - prev->y * next->x;
            if (k < 0)
                ccw = false;
            if (k > 0)
                cw = false;
            if (v[i]->z > 0)
                north = true;
            if (v[i]->z < 0)
                south = true;
        }

        if (ccw) {
            if (cw) {
                const double area =
                    std::fabs((v[2]->y - v[0]->y) * (v[1]->x - v[0]->x) - (v[1]->y - v[0]->y) * (v[2]->x - v[0]->x));
                if (area < 1e-14)
                    continue; // edge-on to the axis: no ray from the centre meets it
            }
            // A counterclockwise outline with a corner above the equator plane reaches the north
            // cap and takes all columns; lonMax stops half a column short of pi so that j1 comes
            // out as c - 1.
            if (north) {
                latMax = kPi / 2;
                lonMin = -kPi;
                lonMax = kPi - dLon / 2;
            }
            // Likewise, a clockwise outline with a corner below the plane reaches the south cap.
            if (cw && south) {
                lonMin = -kPi;
                lonMax = kPi - dLon / 2;
                latMin = -kPi / 2;
            }
        } else if (cw && south) {
            lonMin = -kPi;
            lonMax = kPi - dLon / 2;
            latMin = -kPi / 2;
        } else {
            // Great-circle edges bulge poleward of their corners.
            const double h = std::sin((kPi - (lonMax - lonMin)) * 0.5);
            if (latMax > 0) {
                const double t = std::cos(latMax) * h;
                latMax = t == 0 ? kPi / 2 : std::atan(std::sin(latMax) / t);
            }
            if (latMin < 0) {
                const double t = std::cos(latMin) * h;
                latMin = t == 0 ? -kPi / 2 : std::atan(std::sin(latMin) / t);
            }
        }

        const int j0 = int((lonMin + kPi) / dLon);
        int j1 = int((lonMax + kPi) / dLon);
        // A face never needs a column twice.
        j1 = std::min(j1, j0 + c - 1);
        int rb = int((latMin + kPi / 2) / dLat);
        int rt = int((latMax + kPi / 2) / dLat);
        // A face whose bounds lie wholly in the south cap is filed only there: rb becomes 1 while
        // rt stays 0, so the band loop runs no rows.
        if (rb < 1) {
            if (!AddFaceToBucket(table, 0, f))
                return false;
            rb = 1;
        }
        if (rt >= rows - 1) {
            if (!AddFaceToBucket(table, northCap, f))
                return false;
            rt = rows - 2;
        }
        for (int r = rb; r <= rt; ++r)
            for (int j = j0; j <= j1; ++j)
                if (!AddFaceToBucket(table, (j % c) + c * (r - 1) + 1, f))
                    return false;
    }
    return true;
}

} // namespace

void FaceIndexGrid(int32_t faceCount, int* columns, int* rows)
{
    // The grid holds about one cell per face: 5000 faces give c = int(sqrt(10005)) = 100 and 52
    // rows, so 100 * 50 + 2 = 5002 cells.
    const int c = int(std::sqrt((double(faceCount) + 2.5) * 2));
    *columns = c;
    *rows = c / 2 + 2;
}

bool AddFaceToBucket(FaceBucketTable* table, int cell, int32_t face)
{
    if (table->usedInBlock >= table->blockCapacity) {
        if (table->blocksAdded >= kMaxAddedNodeBlocks)
            return false;
        // Each added block is the current one times 2 to the number already added; past what
        // memory could hold the growth is refused instead of overflowing.
        const int64_t limit = int64_t(1) << 40;
        // With a first block of 400 nodes, the added blocks hold 400, 800, 3200 and 25600 nodes.
        int64_t capacity = table->blockCapacity;
        for (int i = 0; i < table->blocksAdded && capacity <= limit; ++i)
            capacity *= 2;
        if (capacity <= 0 || capacity > limit)
            return false;
        auto* block = static_cast<FaceNode*>(Allocate(size_t(capacity) * sizeof(FaceNode), true));
        if (!block)
            return false;
        table->blocksAdded++;
        table->blocks[table->blocksAdded] = block;
        table->blockCapacity = capacity;
        table->usedInBlock = 0;
        table->totalNodes += capacity;
    }
    // Nodes are taken in order from the newest block and are never freed one by one;
    // FreeFaceBucketTable returns them block by block.
    FaceNode* node = &table->blocks[table->blocksAdded][table->usedInBlock++];
    node->face = face;
    node->next = table->heads[cell];
    table->heads[cell] = node;
    return true;
}

FaceIndex* BuildFaceIndex(const GlobeModel* model)
{
    int c = 0, rows = 0;
    FaceIndexGrid(model->faceCount, &c, &rows);

    auto* polar = static_cast<PolarVertex*>(Allocate(size_t(model->vertexCount) * sizeof(PolarVertex), false));
    auto* index = static_cast<FaceIndex*>(Allocate(sizeof(FaceIndex), true));
    if (!polar || !index) {
        Release(polar);
        Release(index);
        return nullptr;
    }
    new (index) FaceIndex();
    if (!CreateFaceBucketTable(&index->table, model->faceCount, c, rows)) {
        Release(polar);
        Release(index);
        return nullptr;
    }

    bool ok = true;
    for (int32_t i = 0; i < model->vertexCount && ok; ++i) {
        const ModelVertex& v = model->vertices[i];
        const double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A vertex at the centre has no direction, so the whole build fails rather than file faces
        // with undefined angles.
        if (r == 0) {
            ok = false;
            break;
        }
        polar[i].r = r;
        polar[i].latitude = std::asin(Clamp1(v.z / r));
        const double rho = std::sqrt(v.x * v.x + v.y * v.y);
        // Longitude is acos of x over the x-y radius, negated when y < 0: (0, -1, 0) gives -pi/2.
        // A vertex on the axis gets longitude 0.
        double lon = rho == 0 ? 0.0 : std::acos(Clamp1(v.x / rho));
        if (v.y < 0)
            lon = -lon;
        polar[i].longitude = lon;
    }
    if (ok)
        ok = FillFaceIndex(index, model, polar);
    Release(polar);
    if (!ok) {
        FreeFaceIndex(index);
        return nullptr;
    }
    return index;
}

void FreeFaceIndex(FaceIndex* index)
{
    if (!index)
        return;
    FreeFaceBucketTable(&index->table);
    index->~FaceIndex();
    Release(index);
}

FaceIndex* ModelFaceIndex(GlobeModel* model)
{
    if (!model->faceIndex)
        model->faceIndex = BuildFaceIndex(model);
    return model->faceIndex;
}

int FaceIndexCell(const FaceIndex* index, double latitude, double longitude)
{
    const int c = index->columns();
    const int rows = index->rows();
    const double dLat = kPi / rows;
    const double dLon = 2 * kPi / c;
    const double rowValue = (latitude + kPi / 2) / dLat;
    // Row values below 1, which include the south cap and latitudes below -pi/2, go to cell 0.
    if (!(rowValue >= 1)) // also a latitude that is not a number
        return 0;
    if (rowValue >= rows - 1)
        return c * (rows - 2) + 1;
    const int row = int(rowValue);
    // fmod and the added c wrap any finite longitude: with c = 100, 3pi/2 gives 125, which wraps
    // to column 25.
    double colValue = (longitude + kPi) / dLon;
    if (!std::isfinite(colValue))
        colValue = 0;
    colValue = std::fmod(colValue, double(c));
    if (colValue < 0)
        colValue += c;
    // The % c catches a tiny negative value that rounds up to exactly c once c is added.
    const int column = int(colValue) % c;
    return column + c * (row - 1) + 1;
}

bool TerrainRadiusAt(const FaceIndex* index, const GlobeModel* model, double latitude, double longitude, double* radius)
{
    const double d[3] = {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                         std::sin(latitude)};
    const int cell = FaceIndexCell(index, latitude, longitude);
    for (const FaceNode* node = index->table.heads[cell]; node; node = node->next) {
        const int32_t* corner = model->faces[node->face].corner;
        const ModelVertex* p[3] = {&model->vertices[corner[0]], &model->vertices[corner[1]],
                                   &model->vertices[corner[2]]};
        bool inside = true;
        for (int e = 0; e < 3 && inside; ++e) {
            const ModelVertex* a = p[(e + 2) % 3];
            const ModelVertex* b = p[e];
            // (a x b) . d gives the side of the plane through the centre and edge a-b on which the
            // ray lies. A ray within 1e-14 of an edge still counts as inside.
            const double cx = a->y * b->z - a->z * b->y;
            const double cy = a->z * b->x - a->x * b->z;
            const double cz = a->x * b->y - a->y * b->x;
            inside = d[0] * cx + d[1] * cy + d[2] * cz >= -1e-14;
        }
        if (!inside)
            continue;
        const double e1[3] = {p[1]->x - p[0]->x, p[1]->y - p[0]->y, p[1]->z - p[0]->z};
        const double e2[3] = {p[2]->x - p[0]->x, p[2]->y - p[0]->y, p[2]->z - p[0]->z};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // The ray meets the face's plane at n . p0 / n . d along the unit direction. A denominator
        // near zero means the ray runs along the plane, so the next face is tried.
        const double den = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
        if (std::fabs(den) <= 1e-14)
            continue;
        *radius = (n[0] * p[0]->x + n[1] * p[0]->y + n[2] * p[0]->z) / den;
        return true;
    }
    return false;
}

bool CellHoldsFace(const FaceIndex* index, int cell, int32_t face)
{
    for (const FaceNode* node = index->table.heads[cell]; node; node = node->next)
        if (node->face == face)
            return true;
    return false;
}

} // namespace zeq
