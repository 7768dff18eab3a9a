// Writes keyword index files ("INKW"): one index, or a catalog index followed by one index per catalog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kwdwriter {

struct Entry {
    std::string keyword;         // 8-bit text without NUL bytes, at most kMaxKeyword bytes
    std::vector<int32_t> values; // 1 to kMaxValues values
};

struct Catalog {
    std::string name;
    std::vector<Entry> entries;
};

// Limits that keep at least two records in every page, so trees stay shallow.
constexpr size_t kMaxKeyword = 1000;
constexpr size_t kMaxValues = 250;

// Builds an index whose page 0 is the first page of the result (the result is whole pages).
// Entries are sorted by the reader's folding comparison (stable, so equal keys keep their order).
bool BuildIndex(std::vector<Entry> entries, std::vector<uint8_t>& out, std::string* error = nullptr);

// Builds a catalog file: page 0 holds an index of the catalog names (sorted like any index) whose
// first value is the base page of that catalog's own index, which follows in the same file; the
// catalogs' indexes follow in the catalog index's (sorted) order, whatever the order given.
bool BuildCatalogFile(const std::vector<Catalog>& catalogs, std::vector<uint8_t>& out, std::string* error = nullptr);

// The packed position value of a label: low 16 bits the latitude code (10 seconds of arc a step,
// 0 for -90 degrees), high 16 bits the longitude code (20 seconds a step, 0 for -180 degrees).
int32_t PackPosition(double latitudeDegrees, double longitudeDegrees);
void UnpackPosition(int32_t value, double& latitudeDegrees, double& longitudeDegrees);

} // namespace kwdwriter
