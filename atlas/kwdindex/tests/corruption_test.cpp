// Damaged index files: every lookup must end as "not found" (or the sum reached so far) without
// reading outside a page, looping or recursing without bound.
#include "kwd_fixture.h"

#include <climits>
#include <cstring>
#include <functional>
#include <random>

namespace {

using kwdwriter::Entry;

// These write or read raw fields of an index image in place, so files can be built and damaged by
// hand.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
int32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Three levels: root in page 0, branch pages, leaf pages.
std::vector<uint8_t> ThreeLevels()
{
    // Keys of 505 bytes fit only a few records to a 4096-byte page, so 400 entries need a root,
    // branch pages and leaf pages. The four-digit prefix makes sorted order equal to the order of
    // k, and each entry's single value is k.
    std::vector<Entry> entries;
    for (int k = 0; k < 400; ++k) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "K%04d", k);
        entries.push_back({prefix + std::string(500, 'x'), {k}});
    }
    return BuildIndexBytes(entries);
}

// The 32-bit header field at byte 16 holds the root record's offset within page 0.
size_t Root(const std::vector<uint8_t>& b) { return static_cast<size_t>(Get32(b, 16)); }

// Runs every lookup; returns how many ordinals were still found.
int Exercise(const std::vector<uint8_t>& bytes)
{
    KWDIndexQuery q;
    if (!q.OpenMemory(bytes.data(), bytes.size()))
        return 0;
    int found = 0;
    // The count is capped at 2000 so that a header claiming a huge count cannot make this loop
    // long.
    int count = std::min(q.Count(), 2000);
    char text[4200];
    int32_t values[300];
    for (int i = 0; i < count; ++i) {
        found += q.GetText(text, sizeof text, i) > 0;
        q.GetData(values, 300, i);
    }
    // The probes fall before all keys, on a key, past the last key, after everything, and on a
    // bare prefix. A damaged file only has to give a non-negative bound.
    for (const char* probe : {"", "K0100", "K0399y", "zzzz", "K"}) {
        int lb = q.LowerBound(probe);
        EXPECT_GE(lb, 0);
    }
    return found;
}

} // namespace

// Each case damages one field of a good three-level file. Offsets follow the record layout the
// lookups read: size at 0, value count at 2, a 32-bit subtree count at 4, and in a branch record
// the child page at 8.
TEST(KeywordIndexCorruption, Table)
{
    InitAccentFoldTable();
    const std::vector<uint8_t> good = ThreeLevels();
    ASSERT_EQ(Exercise(good), 400);
    const size_t root = Root(good);
    // This takes the root's first child, then that branch's first child. A page number times 4096
    // gives a byte offset.
    const int32_t firstBranchPage = Get32(good, root + 8);
    const size_t branch = static_cast<size_t>(firstBranchPage) * 4096;
    const int32_t firstLeafPage = Get32(good, branch + 8);
    const size_t leaf = static_cast<size_t>(firstLeafPage) * 4096;

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        int firstFound;       // whether ordinal 0 is still found
        int lowerBoundOfLast; // LowerBound("K0399") afterwards: damage off its path does not matter
    };
    // Damage to the header or the root record stops every lookup, so both answers are 0. Damage
    // below the root's first child leaves K0399 at its true bound of 399, because its walk never
    // enters the first subtree.
    const Case cases[] = {
        {"root offset beyond the page", [](auto& b) { Put32(b, 16, 5000); }, 0, 0},
        {"root offset at the page end", [](auto& b) { Put32(b, 16, 4095); }, 0, 0},
        {"root offset inside the header", [](auto& b) { Put32(b, 16, 3); }, 0, 0},
        {"negative root offset", [](auto& b) { Put32(b, 16, -8); }, 0, 0},
        {"root record larger than the page", [&](auto& b) { Put16(b, root, 0xFFFF); }, 0, 0},
        {"root record smaller than its header", [&](auto& b) { Put16(b, root, 3); }, 0, 0},
        {"child back to page 0", [&](auto& b) { Put32(b, root + 8, 0); }, 0, 399},
        {"child into its own path", [&](auto& b) { Put32(b, branch + 8, firstBranchPage); }, 0, 399},
        {"negative child", [&](auto& b) { Put32(b, root + 8, -5); }, 0, 399},
        {"child far past the end", [&](auto& b) { Put32(b, root + 8, 0x7FFFFFFF); }, 0, 399},
        {"branch key without terminator",
         [&](auto& b) {
             // The writer ends each record with its key's NUL, so overwriting the last byte leaves
             // the key unterminated.
             uint16_t size;
             std::memcpy(&size, b.data() + branch, 2);
             b[branch + size - 1] = 'x';
         },
         0, 399},
        {"leaf keyword without terminator",
         [&](auto& b) {
             uint16_t size;
             std::memcpy(&size, b.data() + leaf, 2);
             b[leaf + size - 1] = 'x';
         },
         0, 399},
        {"leaf record past the page", [&](auto& b) { Put16(b, leaf, 0x2000); }, 0, 399},
        {"huge subtree counts",
         [&](auto& b) {
             // This walks the root's records up to the zero size that ends the node and sets each
             // subtree count to INT_MAX. Ordinal 0 is still found, and the bound for K0399 comes
             // out as the whole count of 400 rather than an overflowing sum.
             for (size_t at = root; Get32(b, at) != 0 && (Get32(b, at) & 0xFFFF) != 0;) {
                 uint16_t size;
                 std::memcpy(&size, b.data() + at, 2);
                 Put32(b, at + 4, INT_MAX);
                 at += size;
             }
         },
         1, 400},
        {"negative keyword count", [](auto& b) { Put32(b, 12, -1); }, 0, 0},
    };
    // Page 0's magic survives every case, so each image must still open, and Exercise must then
    // finish.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        KWDIndexQuery q;
        ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(q.FindNth(0) != nullptr, c.firstFound != 0) << c.what;
        EXPECT_EQ(q.LowerBound("K0399"), c.lowerBoundOfLast) << c.what;
        Exercise(bytes);
    }
    // An unterminated keyword on the search path ends the count there: nothing before it in the
    // first leaf is counted, whatever the probe.
    std::vector<uint8_t> bytes = good;
    // This descends by first children until it reaches a record with values, which is a leaf
    // record. Here the first leaf page already is one, so the loop ends at once.
    size_t first = leaf;
    uint16_t size, valueCount;
    for (;;) {
        std::memcpy(&size, bytes.data() + first, 2);
        std::memcpy(&valueCount, bytes.data() + first + 2, 2);
        if (valueCount != 0)
            break;
        first = static_cast<size_t>(Get32(bytes, first + 8)) * 4096; // down the first child
    }
    // This overwrites the whole key of the first leaf record, K0000, NUL included. In a good file
    // the two probes would give 1 and 2. Here the walk meets the damaged record first and answers
    // 0.
    for (size_t at = first + 4 + 4 * size_t(valueCount); at < first + size; ++at)
        bytes[at] = 'x';
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(q.LowerBound("K0001"), 0);
    EXPECT_EQ(q.LowerBound("K0002"), 0);
}

TEST(KeywordIndexCorruption, TruncatedLastPage)
{
    InitAccentFoldTable();
    std::vector<uint8_t> bytes = ThreeLevels();
    // The page count is taken before the cut, so pages - 1 is the half page that the short read
    // refuses. Most keys are still found, but not all.
    size_t pages = bytes.size() / 4096;
    bytes.resize(bytes.size() - 2048);
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
    int found = Exercise(bytes);
    EXPECT_LT(found, 400);
    EXPECT_GT(found, 300);
    EXPECT_EQ(q.File().GetPage(static_cast<int>(pages) - 1), nullptr);
    EXPECT_NE(q.FindNth(0), nullptr);
}

TEST(KeywordIndexCorruption, ChainDeeperThanTheBound)
{
    InitAccentFoldTable();
    // Each page a branch node with one record leading to the next page: longer than any real tree.
    const int pages = KWDIndexQuery::kMaxDepth + 10;
    std::vector<uint8_t> bytes(static_cast<size_t>(pages) * 4096, 0);
    std::memcpy(bytes.data(), "INKW", 4);
    Put32(bytes, 12, 1);
    Put32(bytes, 16, 20);
    // Each record is 14 bytes: a header with no values, a count of 1, the next page as child, and
    // the key "z" with its NUL. The last page points back to page 1, so the chain is also a cycle.
    for (int p = 0; p < pages; ++p) {
        size_t at = p == 0 ? 20 : static_cast<size_t>(p) * 4096;
        Put16(bytes, at, 14);
        Put16(bytes, at + 2, 0);
        Put32(bytes, at + 4, 1);
        Put32(bytes, at + 8, p + 1 < pages ? p + 1 : 1);
        bytes[at + 12] = 'z';
    }
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
    // No leaf is ever reached, so ordinal 0 is not found. Even so, the bounds before and after the
    // key "z" come out as 0 and 1.
    EXPECT_EQ(q.FindNth(0), nullptr);
    EXPECT_EQ(q.LowerBound("a"), 0);
    EXPECT_EQ(q.LowerBound("zz"), 1);
}

TEST(KeywordIndexCorruption, SkippedRecordsInLeaves)
{
    InitAccentFoldTable();
    // A leaf root with a record without values between two keywords: it counts as no keyword.
    std::vector<uint8_t> bytes(4096, 0);
    std::memcpy(bytes.data(), "INKW", 4);
    // The count of 2 matches the two records with values. The valueless "ghost" record is neither
    // an ordinal nor counted in bounds, so "ghost" has only "alpha" before it.
    Put32(bytes, 12, 2);
    Put32(bytes, 16, 20);
    size_t at = 20;
    auto leafRecord = [&](uint16_t values, const char* key) {
        // A record is 4 header bytes, 4 per value, then the key and its NUL: "alpha" with one
        // value takes 14 bytes.
        uint16_t size = static_cast<uint16_t>(4 + 4 * values + std::strlen(key) + 1);
        Put16(bytes, at, size);
        Put16(bytes, at + 2, values);
        for (uint16_t v = 0; v < values; ++v)
            Put32(bytes, at + 4 + 4 * v, 100 + v);
        std::memcpy(bytes.data() + at + 4 + 4 * values, key, std::strlen(key) + 1);
        at += size;
    };
    leafRecord(1, "alpha");
    leafRecord(0, "ghost");
    leafRecord(2, "omega");
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(TextAt(q, 0), "alpha");
    EXPECT_EQ(TextAt(q, 1), "omega");
    EXPECT_EQ(q.GetData(nullptr, 0, 1), 2);
    EXPECT_EQ(q.LowerBound("ghost"), 1);
    EXPECT_EQ(q.LowerBound("zulu"), 2);
}

TEST(KeywordIndexCorruption, BytesAfterTheKeysTerminator)
{
    // A key ends at its first NUL whatever follows it inside the record: zeros, other bytes, or a
    // record that does not end in a NUL at all. Lookups see the keys "beta", "delta", "kappa".
    InitAccentFoldTable();
    std::vector<uint8_t> bytes(4096, 0);
    std::memcpy(bytes.data(), "INKW", 4);
    Put32(bytes, 12, 3);
    Put32(bytes, 16, 20);
    size_t at = 20;
    auto leafRecord = [&](const std::string& key) {
        // A record is 4 header bytes, one value, and the key bytes as given. "delta\0zz" does not
        // end in a NUL, so its terminator must be found inside the record; the other two records
        // end in one.
        uint16_t size = static_cast<uint16_t>(8 + key.size());
        Put16(bytes, at, size);
        Put16(bytes, at + 2, 1);
        Put32(bytes, at + 4, 7);
        std::memcpy(bytes.data() + at + 8, key.data(), key.size());
        at += size;
    };
    leafRecord(std::string("beta\0\0\0", 7));
    leafRecord(std::string("delta\0zz", 8));
    leafRecord(std::string("kappa\0q\0", 8));
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
    // A probe that runs past the first NUL, such as "deltazz" or "kappaq", sorts after the shorter
    // key, and "DELTA" folds equal to "delta".
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"beta", 0}, {"betb", 1}, {"DELTA", 1}, {"deltazz", 2}, {"kappa", 2}, {"kappaq", 3}, {"z", 3},
    };
    for (const auto& [probe, expected] : cases)
        EXPECT_EQ(q.LowerBound(probe), expected) << probe;
    EXPECT_EQ(TextAt(q, 1), "delta");
}

TEST(KeywordIndexCorruption, RandomDamage)
{
    InitAccentFoldTable();
    const std::vector<uint8_t> good = ThreeLevels();
    // A fixed seed makes failures repeat. Each round changes 1 to 8 bytes, three times in four
    // within the first 40 bytes of a page. One round in five also truncates the file to a random
    // length, possibly under a page, so the open fails. The only check is that Exercise finishes.
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int n = 1 + static_cast<int>(rng() % 8); n > 0; --n) {
            // Bias the damage to the places that steer the walk: headers and record starts.
            size_t page = rng() % (bytes.size() / 4096);
            size_t at = page * 4096 + (rng() % 4 == 0 ? rng() % 4096 : rng() % 40);
            bytes[at] = static_cast<uint8_t>(rng());
        }
        if (rng() % 5 == 0)
            bytes.resize(rng() % bytes.size());
        Exercise(bytes);
    }
}

// The reported count is the header's count held to kMostKeywordsPerPage for each whole page, and
// never below zero.
TEST(KeywordIndexCorruption, AClaimedCountIsHeldToWhatThePagesCanHold)
{
    InitAccentFoldTable();
    const std::vector<uint8_t> real = ThreeLevels();
    const int64_t pages = int64_t(real.size() / 4096);
    struct Case {
        const char* what;
        int32_t claimed;
        size_t size;
        int64_t most;
    };
    const Case cases[] = {
        {"a true count stays", 400, real.size(), 400},
        {"a header claiming 2^31-1 over all pages", INT_MAX, real.size(), pages * KWDIndexQuery::kMostKeywordsPerPage},
        {"a header claiming 2^31-1 on a single page", INT_MAX, 4096, KWDIndexQuery::kMostKeywordsPerPage},
        {"a negative count", -5, real.size(), 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(real.begin(), real.begin() + std::ptrdiff_t(c.size));
        Put32(bytes, 12, c.claimed);
        KWDIndexQuery q;
        ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(q.Count(), c.most) << c.what;
        // An index opened at a base page counts the pages from there on.
        std::vector<uint8_t> shifted(4096 * 3, 0);
        // Three zero pages go in front and the query opens at base page 3, so the same limit must
        // come out.
        shifted.insert(shifted.end(), bytes.begin(), bytes.end());
        KWDIndexQuery at;
        ASSERT_TRUE(at.OpenMemory(shifted.data(), shifted.size(), 3)) << c.what;
        EXPECT_EQ(at.Count(), c.most) << c.what;
    }
}
