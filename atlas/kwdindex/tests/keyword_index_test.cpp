/*
 * Round-trip tests of the index writer and KWDIndexQuery. Indexes built from entries are opened
 * from memory or from a catalog file. Each ordinal's text and values and each lower bound are
 * checked against a reference order. The reference stable-sorts entries with FoldCompare and
 * counts the keys a probe sorts after. Other tests fix buffer capacities, refusals of bad files
 * and input, and position packing.
 */
#include "kwd_fixture.h"

#include "platform/test_machine.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <random>

namespace {

using kwdwriter::Entry;

std::vector<Entry> SmallEntries()
{
    return {{"ABCDEFG", {1, 2, 3}},
            {"\xE9"
             "cole",
             {4}},
            {"zebra", {5, 6}},
            {"apple", {7}},
            {"Mango", {8}}};
}

// Random keywords over a small alphabet with accents, so equal folded keys occur.
std::vector<Entry> RandomEntries(std::mt19937& rng, size_t count, size_t minLength, size_t maxLength)
{
    // The alphabet has both cases, accented bytes, a space, a dash and an apostrophe, so different
    // keywords often fold to the same key.
    static const std::string alphabet = "abcABC\xE9\xC9\xE8 -'xyZ";
    std::vector<Entry> entries;
    for (size_t k = 0; k < count; ++k) {
        Entry e;
        size_t length = std::uniform_int_distribution<size_t>(minLength, maxLength)(rng);
        for (size_t n = 0; n < length; ++n)
            e.keyword += alphabet[rng() % alphabet.size()];
        // Each entry gets one to three values, as the writer refuses an entry with none.
        for (size_t n = 1 + rng() % 3; n > 0; --n)
            e.values.push_back(static_cast<int32_t>(rng()));
        entries.push_back(e);
    }
    return entries;
}

std::vector<Entry> Sorted(std::vector<Entry> entries)
{
    // The sort is stable, so keys that fold equal keep their input order; RandomRoundTrips expects
    // the index to keep exactly that order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return FoldCompare(a.keyword, b.keyword) < 0; });
    return entries;
}

int ExpectedLowerBound(const std::vector<Entry>& sorted, const std::string& text)
{
    int n = 0;
    // This counts the keys that fold strictly below the text, which is what LowerBound must
    // return.
    for (const Entry& e : sorted)
        n += FoldCompare(text, e.keyword) > 0;
    return n;
}

int Depth(const std::vector<uint8_t>& bytes)
{
    // Follows the first child down from the root.
    int32_t root;
    // The root offset is at byte 16 of page 0. A record with values is a leaf; otherwise its child
    // page is at byte 8.
    std::memcpy(&root, bytes.data() + 16, 4);
    const uint8_t* node = bytes.data() + root;
    int depth = 1;
    for (;;) {
        uint16_t values;
        std::memcpy(&values, node + 2, 2);
        if (values != 0)
            return depth;
        int32_t child;
        std::memcpy(&child, node + 8, 4);
        node = bytes.data() + static_cast<size_t>(child) * 4096;
        ++depth;
    }
}

} // namespace

class KeywordIndexTest : public ::testing::Test {
protected:
    void SetUp() override { InitAccentFoldTable(); }
};

TEST_F(KeywordIndexTest, LeafRootLookups)
{
    std::vector<uint8_t> bytes = BuildIndexBytes(SmallEntries());
    // Five short keys fit in one page, so the root is a leaf in page 0.
    ASSERT_EQ(bytes.size(), 4096u); // everything in page 0
    KWDIndexQuery q;
    ASSERT_EQ(q.OpenMemory(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(q.Count(), 5);
    std::vector<std::string> texts;
    for (int i = 0; i < q.Count(); ++i)
        texts.push_back(TextAt(q, i));
    // In folded order "ABCDEFG" comes before "apple" since B < P, then the accented key, which
    // sorts as E, then "Mango" and "zebra".
    EXPECT_EQ(texts, (std::vector<std::string>{"ABCDEFG", "apple",
                                               "\xE9"
                                               "cole",
                                               "Mango", "zebra"}));
    int32_t root;
    std::memcpy(&root, bytes.data() + 16, 4);
    // FindNth returns a pointer to the record itself, and ordinal 0 is the root's first record.
    EXPECT_EQ(q.FindNth(0), q.File().GetPage(0) + root);
    EXPECT_EQ(q.FindNth(5), nullptr);
    EXPECT_EQ(q.FindNth(-1), nullptr);
    EXPECT_EQ(q.FindNth(INT_MIN), nullptr);
}

TEST_F(KeywordIndexTest, GetTextAndGetDataCapacities)
{
    std::vector<uint8_t> bytes = BuildIndexBytes(SmallEntries());
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
    char text[8];
    std::memset(text, '#', sizeof text);
    // A null buffer returns the full length, 7. A capacity of 5 holds 4 bytes and the NUL, a
    // capacity of 1 holds only the NUL, and 0 writes nothing.
    EXPECT_EQ(q.GetText(nullptr, 0, 0), 7);
    EXPECT_EQ(q.GetText(text, 5, 0), 4);
    EXPECT_STREQ(text, "ABCD");
    EXPECT_EQ(q.GetText(text, 1, 0), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(q.GetText(text, 0, 0), 0);
    EXPECT_EQ(q.GetText(text, sizeof text, 5), 0);

    int32_t values[4] = {-1, -1, -1, -1};
    // Values follow the same rule: capacity 2 takes one value and a closing 0, and values[2] is
    // left untouched.
    EXPECT_EQ(q.GetData(nullptr, 0, 0), 3);
    EXPECT_EQ(q.GetData(values, 2, 0), 1);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], -1);
    EXPECT_EQ(q.GetData(values, 4, 0), 3);
    EXPECT_EQ(values[2], 3);
    EXPECT_EQ(values[3], 0);
    EXPECT_EQ(q.GetData(values, 4, -1), 0);
}

TEST_F(KeywordIndexTest, LowerBound)
{
    std::vector<uint8_t> bytes = BuildIndexBytes(SmallEntries());
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
    // "mango" folds equal to "Mango", so only three keys precede it; "MANGOES" sorts after it and
    // gives 4.
    EXPECT_EQ(q.LowerBound(""), 0);
    EXPECT_EQ(q.LowerBound("AAA"), 0);
    EXPECT_EQ(q.LowerBound("zzz"), 5);
    EXPECT_EQ(q.LowerBound("mango"), 3);
    EXPECT_EQ(q.LowerBound("MANGOES"), 4);
    for (const char* ecole : {"\xE9"
                              "cole",
                              "ECOLE",
                              "\xC9"
                              "cole",
                              "ecole"})
        EXPECT_EQ(q.LowerBound(ecole), 2) << ecole;
    // A null text counts as empty. A 10000-byte text is compared only up to the fold limit and
    // still sorts after all five keys.
    EXPECT_EQ(q.LowerBound(nullptr), 0);
    std::string longText(10000, 'z');
    EXPECT_EQ(q.LowerBound(longText.c_str()), 5);
}

TEST_F(KeywordIndexTest, ClosedQueryAnswersNothing)
{
    // A query that was never opened answers every call with 0 or null.
    KWDIndexQuery q;
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.LowerBound("a"), 0);
    EXPECT_EQ(q.GetText(nullptr, 0, 0), 0);
    EXPECT_EQ(q.GetData(nullptr, 0, 0), 0);
    EXPECT_EQ(q.FindNth(0), nullptr);
}

TEST_F(KeywordIndexTest, OpenRefusesShortFilesAndWrongMagic)
{
    std::vector<uint8_t> bytes = BuildIndexBytes(SmallEntries());
    KWDIndexQuery q;
    // 4095 bytes is less than page 0. A changed magic byte and a negative base page are refused
    // too, and a failed open leaves the query closed.
    EXPECT_EQ(q.OpenMemory(bytes.data(), 4095), 0);
    EXPECT_EQ(q.Count(), 0);
    bytes[3] = 'X';
    EXPECT_EQ(q.OpenMemory(bytes.data(), bytes.size()), 0);
    EXPECT_FALSE(q.IsOpen());
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.OpenMemory(bytes.data(), bytes.size(), -1), 0);
}

TEST_F(KeywordIndexTest, RandomRoundTrips)
{
    std::mt19937 rng(42);
    struct Shape {
        size_t count, minLength, maxLength;
        int depth;
    };
    // A leaf root, two levels, and three levels (long keys keep few records a page).
    for (Shape shape : {Shape{40, 0, 12, 1}, Shape{3000, 1, 30, 2}, Shape{300, 400, 600, 3}, Shape{600, 400, 600, 4}}) {
        std::vector<Entry> entries = RandomEntries(rng, shape.count, shape.minLength, shape.maxLength);
        std::vector<uint8_t> bytes = BuildIndexBytes(entries);
        EXPECT_EQ(Depth(bytes), shape.depth);
        std::vector<Entry> sorted = Sorted(entries);
        KWDIndexQuery q;
        ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
        ASSERT_EQ(q.Count(), static_cast<int>(sorted.size()));
        for (int i = 0; i < q.Count(); ++i) {
            ASSERT_EQ(TextAt(q, i), sorted[i].keyword) << i;
            int32_t values[8];
            int n = q.GetData(values, 8, i);
            ASSERT_EQ(std::vector<int32_t>(values, values + n), sorted[i].values) << i;
        }
        // Half the probes are existing keys; the other half are random texts that may fold equal
        // to a key or fall between keys.
        for (int probe = 0; probe < 300; ++probe) {
            std::string text = probe % 2 ? sorted[rng() % sorted.size()].keyword
                                         : RandomEntries(rng, 1, 0, shape.maxLength)[0].keyword;
            ASSERT_EQ(q.LowerBound(text.c_str()), ExpectedLowerBound(sorted, text)) << text;
        }
    }
}

TEST_F(KeywordIndexTest, CatalogFileThroughThePathMapper)
{
    TestMachine machine;
    paths::SetDrive('D', machine.dataDir());
    std::mt19937 rng(7);
    std::vector<kwdwriter::Catalog> catalogs = {
        {"CITY",
         {{"Paris", {kwdwriter::PackPosition(48.85, 2.35), 3, 17}}, {"Oslo", {kwdwriter::PackPosition(59.9, 10.75)}}}},
        {"BAY", {}},
        {"RIVER", RandomEntries(rng, 2000, 3, 20)},
    };
    std::vector<uint8_t> bytes;
    // Each catalog name is a key with one value: the base page of its own index within the same
    // file.
    ASSERT_TRUE(kwdwriter::BuildCatalogFile(catalogs, bytes));
    ASSERT_TRUE(files::CreateDirectories("D:\\index"));
    ASSERT_TRUE(files::WriteAll("D:\\index\\labels.kwd", bytes.data(), bytes.size()));

    KWDIndexQuery catalog;
    // The path is given in capitals yet still opens the file written under a lowercase name
    // through drive D:.
    ASSERT_EQ(catalog.Open("D:\\INDEX\\LABELS.KWD"), 1);
    ASSERT_EQ(catalog.Count(), 3);
    EXPECT_EQ(TextAt(catalog, 0), "BAY");
    EXPECT_EQ(TextAt(catalog, 1), "CITY");
    EXPECT_EQ(TextAt(catalog, 2), "RIVER");
    // The catalogs' indexes follow in the order of the catalog index, not in the order given.
    int32_t bases[3][2];
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(catalog.GetData(bases[k], 2, k), 1);
    EXPECT_LT(bases[0][0], bases[1][0]);
    EXPECT_LT(bases[1][0], bases[2][0]);
    int32_t base[2];
    ASSERT_EQ(catalog.GetData(base, 2, 1), 1);
    {
        KWDIndexQuery city;
        // OpenAt borrows the catalog's handle and reads pages from the given base page on.
        ASSERT_EQ(city.OpenAt(catalog.Handle(), base[0]), 1);
        ASSERT_EQ(city.Count(), 2);
        EXPECT_EQ(TextAt(city, 0), "Oslo");
        int32_t values[4];
        // Paris is ordinal 1, after "Oslo", and carries its packed position and the values 3 and
        // 17.
        ASSERT_EQ(city.GetData(values, 4, 1), 3);
        double lat = 0, lon = 0;
        kwdwriter::UnpackPosition(values[0], lat, lon);
        // The tolerances are one packing step: 10 seconds of latitude is 1/360 degree, and 20
        // seconds of longitude is 1/180 degree.
        EXPECT_NEAR(lat, 48.85, 1.0 / 360);
        EXPECT_NEAR(lon, 2.35, 1.0 / 180);
        EXPECT_EQ(values[2], 17);
    } // closing the second query leaves the shared handle open
    catalog.GetData(base, 2, 2);
    KWDIndexQuery river;
    ASSERT_EQ(river.OpenAt(catalog.Handle(), base[0]), 1);
    EXPECT_EQ(river.Count(), 2000);
    EXPECT_FALSE(TextAt(river, 1999).empty());
    catalog.GetData(base, 2, 0);
    KWDIndexQuery bay;
    ASSERT_EQ(bay.OpenAt(catalog.Handle(), base[0]), 1);
    // An empty catalog still has an index that opens, holding no keywords.
    EXPECT_EQ(bay.Count(), 0);
    EXPECT_EQ(bay.LowerBound("x"), 0);

    // A missing file and an invalid handle both fail to open.
    EXPECT_EQ(catalog.Open("D:\\index\\missing.kwd"), 0);
    EXPECT_EQ(river.OpenAt(HFILE_ERROR, 1), 0);
}

TEST_F(KeywordIndexTest, PackedPositions)
{
    // Each half counts steps up from -90 or -180 degrees. 90 degrees of latitude in 10-second
    // steps is 32400, so 0 gives 32400 and 90 gives 64800. Longitude uses 20-second steps, so 180
    // degrees is also 32400.
    EXPECT_EQ(kwdwriter::PackPosition(0, 0), static_cast<int32_t>(32400u | (32400u << 16)));
    EXPECT_EQ(kwdwriter::PackPosition(90, 180), static_cast<int32_t>(64800u | (64800u << 16)));
    EXPECT_EQ(kwdwriter::PackPosition(-90, -180), 0);
    EXPECT_EQ(kwdwriter::PackPosition(10.0 / 3600, 20.0 / 3600), static_cast<int32_t>(32401u | (32401u << 16)));
}

TEST_F(KeywordIndexTest, WriterRefusesKeysTheTreeCannotHold)
{
    std::vector<uint8_t> bytes;
    // The writer refuses a key longer than kMaxKeyword, an entry with no values, a key with a NUL
    // inside, and two catalogs with the same name.
    EXPECT_FALSE(kwdwriter::BuildIndex({{std::string(kwdwriter::kMaxKeyword + 1, 'a'), {1}}}, bytes));
    EXPECT_FALSE(kwdwriter::BuildIndex({{"a", {}}}, bytes));
    EXPECT_FALSE(kwdwriter::BuildIndex({{std::string("a\0b", 3), {1}}}, bytes));
    EXPECT_FALSE(kwdwriter::BuildCatalogFile({{"A", {}}, {"A", {}}}, bytes));
}

TEST_F(KeywordIndexTest, LowerBoundAtKeyEndsCaseAndAccents)
{
    // Probes one byte short of, equal to and one byte past each key, in other case and with
    // accents, where a folded comparison most easily goes wrong at the end of either text.
    std::vector<Entry> entries;
    const char* keys[] = {"a",
                          "ab",
                          "abc",
                          "ABD",
                          "b",
                          ("\xE9"
                           "cole"),
                          "ecolf",
                          "zz",
                          "Zz\xFF"};
    // Each key's value is its position in the list.
    for (const char* key : keys)
        entries.push_back(Entry{key, {static_cast<int32_t>(entries.size())}});
    std::vector<uint8_t> bytes = BuildIndexBytes(entries);
    std::vector<Entry> sorted = Sorted(entries);
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size()));
    for (const Entry& e : sorted) {
        const std::string& key = e.keyword;
        std::string lower = key, upper = key;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The probes are the key itself, the key minus its last byte, and the key plus "a" or plus
        // \xE0, which folds to A. Then come the key in lower case and in upper case, and the key
        // with its first byte replaced by \xC9.
        for (const std::string& probe : {key, key.substr(0, key.size() - 1), key + "a", key + "\xE0", lower, upper,
                                         std::string("\xC9") + key.substr(1)})
            EXPECT_EQ(q.LowerBound(probe.c_str()), ExpectedLowerBound(sorted, probe)) << probe;
    }
}
