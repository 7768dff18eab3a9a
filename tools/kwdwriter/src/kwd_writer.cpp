/*
 * Turns keyword entries into the bytes of an "INKW" index file made of 4096-byte pages. BuildIndex
 * sorts the entries with the fold comparison and makes a leaf record of each. While the records do
 * not fit behind the 20-byte header of page 0, it packs them into pages 1 onward and replaces them
 * with one branch record per page, one level up; the first level that fits becomes the root in
 * page 0. BuildCatalogFile builds each catalog's index and an index of the catalog names, then
 * joins them, using the size of the names index to find each catalog's base page.
 */
#include "kwdwriter/kwd_writer.h"

#include "kwdindex/keyword_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kwdwriter {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHeader = 20;
constexpr size_t kEndMarker = 2;

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Values go out in the host's byte order, since the bytes are copied straight from memory.
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    uint8_t b[2];
    std::memcpy(b, &v, 2);
    out.insert(out.end(), b, b + 2);
}

void Put32(std::vector<uint8_t>& out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> LeafRecord(const Entry& e)
{
    std::vector<uint8_t> r;
    // A leaf record holds its byte length, its value count, the values and the NUL-terminated
    // keyword. The keyword "ab" with one value takes 4 + 4 + 3 = 11 bytes, and the largest allowed
    // (1000 bytes with 250 values) takes 2005, well within 16 bits.
    Put16(r, static_cast<uint16_t>(4 + 4 * e.values.size() + e.keyword.size() + 1));
    Put16(r, static_cast<uint16_t>(e.values.size()));
    for (int32_t v : e.values)
        Put32(r, v);
    PutText(r, e.keyword);
    return r;
}

std::vector<uint8_t> BranchRecord(int32_t count, int32_t child, const std::string& key)
{
    std::vector<uint8_t> r;
    Put16(r, static_cast<uint16_t>(12 + key.size() + 1));
    // The zero stands where a leaf record holds its value count; the key "ab" gives a 15-byte
    // record.
    Put16(r, 0);
    Put32(r, count);
    Put32(r, child);
    PutText(r, key);
    return r;
}

// A node under construction: its records and what a parent needs to know of it.
struct Node {
    std::vector<std::vector<uint8_t>> records;
    size_t bytes = 0;
    int32_t keywords = 0;
    std::string greatest;
};

// Packs records into nodes that each fit a page (with the end marker).
std::vector<Node> Pack(const std::vector<std::vector<uint8_t>>& records, const std::vector<int32_t>& counts,
                       const std::vector<std::string>& keys)
{
    std::vector<Node> nodes;
    for (size_t k = 0; k < records.size(); ++k) {
        // A new node starts when this record plus the end marker would pass the page size, which
        // the headerless pages 1 onward have in full. Because records arrive sorted, the last key
        // added is the node's greatest.
        if (nodes.empty() || nodes.back().bytes + records[k].size() + kEndMarker > kPage)
            nodes.emplace_back();
        Node& n = nodes.back();
        n.records.push_back(records[k]);
        n.bytes += records[k].size();
        n.keywords += counts[k];
        n.greatest = keys[k];
    }
    return nodes;
}

void WriteNode(std::vector<uint8_t>& file, size_t offset, const std::vector<std::vector<uint8_t>>& records)
{
    for (const auto& r : records) {
        std::memcpy(file.data() + offset, r.data(), r.size());
        offset += r.size();
    }
    // The page is zero-filled, so the end marker is already there.
}

} // namespace

bool BuildIndex(std::vector<Entry> entries, std::vector<uint8_t>& out, std::string* error)
{
    for (const Entry& e : entries) {
        if (e.keyword.size() > kMaxKeyword)
            return Fail(error, "keyword longer than " + std::to_string(kMaxKeyword) + " bytes");
        if (e.keyword.find('\0') != std::string::npos)
            return Fail(error, "keyword holds a NUL byte");
        if (e.values.empty() || e.values.size() > kMaxValues)
            return Fail(error, "keyword '" + e.keyword + "' needs 1 to " + std::to_string(kMaxValues) + " values");
    }
    if (entries.size() > 0x7FFFFFFF)
        return Fail(error, "too many keywords");
    InitAccentFoldTable();
    // The fold table is set up before FoldCompare is used. The stable sort keeps entries whose
    // keys compare equal in their given order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return FoldCompare(a.keyword, b.keyword) < 0; });

    std::vector<std::vector<uint8_t>> records;
    std::vector<int32_t> counts;
    std::vector<std::string> keys;
    size_t total = 0;
    for (const Entry& e : entries) {
        records.push_back(LeafRecord(e));
        counts.push_back(1);
        keys.push_back(e.keyword);
        total += records.back().size();
    }

    // Pages 1.. hold the nodes below the root, level by level from the leaves up; the root goes
    // into page 0 behind the header as soon as one level fits there.
    std::vector<std::vector<std::vector<uint8_t>>> pages; // page k+1's records
    // Each pass adds one level. For example, 3000 ten-byte keywords with one value each make
    // 19-byte leaf records, 215 to a page, so 14 leaf pages; their 23-byte branch records then fit
    // in page 0, and the file is 15 pages. An empty list never enters the loop and gives one page.
    while (kHeader + total + kEndMarker > kPage) {
        std::vector<Node> nodes = Pack(records, counts, keys);
        std::vector<std::vector<uint8_t>> upper;
        std::vector<int32_t> upperCounts;
        std::vector<std::string> upperKeys;
        total = 0;
        for (Node& n : nodes) {
            pages.push_back(n.records);
            // After the push, pages.size() is this node's page number, because page 0 is kept for
            // the root.
            int32_t page = static_cast<int32_t>(pages.size());
            upper.push_back(BranchRecord(n.keywords, page, n.greatest));
            upperCounts.push_back(n.keywords);
            upperKeys.push_back(n.greatest);
            total += upper.back().size();
        }
        records = std::move(upper);
        counts = std::move(upperCounts);
        keys = std::move(upperKeys);
    }

    // The buffer starts zero-filled, which provides every end marker and the header bytes not set
    // here; the root starts at offset 20, right behind the header.
    out.assign((pages.size() + 1) * kPage, 0);
    std::memcpy(out.data(), "INKW", 4);
    int32_t count = static_cast<int32_t>(entries.size());
    std::memcpy(out.data() + 12, &count, 4);
    int32_t root = static_cast<int32_t>(kHeader);
    std::memcpy(out.data() + 16, &root, 4);
    WriteNode(out, kHeader, records);
    for (size_t p = 0; p < pages.size(); ++p)
        WriteNode(out, (p + 1) * kPage, pages[p]);
    return true;
}

bool BuildCatalogFile(const std::vector<Catalog>& given, std::vector<uint8_t>& out, std::string* error)
{
    // The catalogs' own indexes follow in the order of the catalog index itself.
    std::vector<Catalog> catalogs = given;
    std::stable_sort(catalogs.begin(), catalogs.end(),
                     [](const Catalog& a, const Catalog& b) { return FoldCompare(a.name, b.name) < 0; });
    std::vector<std::vector<uint8_t>> indexes;
    for (const Catalog& c : catalogs) {
        for (const Catalog& other : catalogs)
            if (&other != &c && other.name == c.name)
                return Fail(error, "catalog named twice: " + c.name);
        std::vector<uint8_t> bytes;
        // Each catalog's index is built on its own, so its child page numbers count from its own
        // first page.
        if (!BuildIndex(c.entries, bytes, error))
            return false;
        indexes.push_back(std::move(bytes));
    }
    // The catalog index has the same size whatever its values, so its size gives the first base.
    std::vector<Entry> names;
    for (const Catalog& c : catalogs)
        names.push_back({c.name, {0}});
    std::vector<uint8_t> head;
    if (!BuildIndex(names, head, error))
        return false;
    // Base pages add up: with a one-page names index and catalogs of 3 and 1 pages, the bases are
    // 1 and 4.
    size_t base = head.size() / kPage;
    for (size_t k = 0; k < catalogs.size(); ++k) {
        if (base > 0x7FFFFFFF)
            return Fail(error, "file too large");
        // The names are already in the sorted catalogs' order, and the stable re-sort inside
        // BuildIndex keeps them so, so base k belongs to catalog k.
        names[k].values[0] = static_cast<int32_t>(base);
        base += indexes[k].size() / kPage;
    }
    if (!BuildIndex(names, head, error))
        return false;
    out = std::move(head);
    for (const auto& bytes : indexes)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

int32_t PackPosition(double latitudeDegrees, double longitudeDegrees)
{
    double lat = std::clamp(latitudeDegrees, -90.0, 90.0);
    double lon = std::clamp(longitudeDegrees, -180.0, 180.0);
    // Each code runs from 0 to 64800 and so fits 16 bits. For example, 51.5 north and 0.1 west
    // give latitude code 50940 and longitude code 32382, which unpack back to 51.5 and -0.1.
    auto latCode = static_cast<uint32_t>(std::lround(lat * 360.0 + 32400.0));
    auto lonCode = static_cast<uint32_t>(std::lround(lon * 180.0 + 32400.0));
    return static_cast<int32_t>(latCode | (lonCode << 16));
}

void UnpackPosition(int32_t value, double& latitudeDegrees, double& longitudeDegrees)
{
    auto bits = static_cast<uint32_t>(value);
    // Any 32-bit value decodes, including codes above 64800, which give latitudes past 90 or
    // longitudes past 180.
    latitudeDegrees = (static_cast<double>(bits & 0xFFFF) - 32400.0) / 360.0;
    longitudeDegrees = (static_cast<double>(bits >> 16) - 32400.0) / 180.0;
}

} // namespace kwdwriter
