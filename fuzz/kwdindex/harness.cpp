// Keyword index reader: any bytes, read as an index and as a catalog file, give answers or
// "not found" without reading outside the buffer.
#include "kwdindex/keyword_index.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The bytes of a leaf record (at least 4), or nothing.
std::string RecordOf(const uint8_t* record)
{
    if (!record)
        return {};
    size_t size = record[0] | static_cast<size_t>(record[1]) << 8;
    return std::string(reinterpret_cast<const char*>(record), size);
}

void Exercise(KWDIndexQuery& q, const uint8_t* data, size_t size)
{
    int count = std::min(q.Count(), 3000);
    std::string probe(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
    for (const std::string& p : {std::string(), probe, std::string(5000, 'z'), std::string("M")}) {
        int lb = q.LowerBound(p.c_str());
        if (lb < 0 || lb > q.Count())
            __builtin_trap();
        // A node is scanned on its first lookup and searched through its index on later ones: both
        // must give the same answer.
        if (q.LowerBound(p.c_str()) != lb || q.LowerBound(p.c_str()) != lb)
            __builtin_trap();
    }
    for (int i = 0; i < count; ++i) {
        std::string once = RecordOf(q.FindNth(i));
        if (RecordOf(q.FindNth(i)) != once || RecordOf(q.FindNth(i)) != once)
            __builtin_trap();
    }
    char text[256];
    int32_t values[8];
    for (int i = 0; i < count; ++i) {
        int length = q.GetText(nullptr, 0, i);
        int copied = q.GetText(text, sizeof text, i);
        if (copied > length || copied >= static_cast<int>(sizeof text))
            __builtin_trap();
        if (q.GetData(values, 8, i) > 7)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitAccentFoldTable();
    KWDIndexQuery catalog;
    if (!catalog.OpenMemory(data, size))
        return 0;
    Exercise(catalog, data, size);
    int catalogs = std::min(catalog.Count(), 8);
    for (int c = 0; c < catalogs; ++c) {
        int32_t base[2] = {0, 0};
        if (catalog.GetData(base, 2, c) < 1)
            continue;
        KWDIndexQuery items;
        if (items.OpenMemory(data, size, base[0]))
            Exercise(items, data, size);
    }
    return 0;
}
