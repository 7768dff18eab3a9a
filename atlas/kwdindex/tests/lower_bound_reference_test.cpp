// LowerBound and FindNth against the record-by-record scan kept here as the reference: the same
// answer for every probe and ordinal, on sound indexes and on damaged ones, however often a page has
// been looked at.
#include "kwd_fixture.h"

#include <functional>
#include <random>

namespace {

using kwdwriter::Entry;

// Reads two bytes at `at` in the machine's byte order with no bounds check, as Get32 and Put16
// also do, so callers must pass offsets inside the bytes.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at)
{
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
int32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// The reference: every node scanned from its first record, each key compared with the folded text.
class ScanQuery {
public:
    // Ten page slots over the index bytes. size_ keeps the byte count so the header's keyword
    // count can be held to what the whole 4096-byte pages can hold.
    explicit ScanQuery(const std::vector<uint8_t>& bytes) : file_(10), size_(bytes.size())
    {
        file_.OpenSource(std::make_unique<MemoryPageSource>(bytes.data(), bytes.size()), 0);
    }

    // Counts the keys that fold below `probe` by descending the tree. In a branch it adds the
    // counts of records whose key folds below the text, then descends into the first child whose
    // key is at or after it. In the leaf it adds one for each value-bearing record below the text.
    // For example, with branch counts 30, 40, 30 and a text after only the first key, the sum is
    // 30; five smaller leaf keys then give 35.
    int LowerBound(const std::string& probe)
    {
        const uint8_t* page = file_.GetPage(0);
        if (!page)
            return 0;
        // The header's count, held to what the file's whole pages can hold.
        int64_t most = static_cast<int64_t>(size_ / 4096) * KWDIndexQuery::kMostKeywordsPerPage;
        // Clamping keeps a damaged header from claiming more keys than the pages allow, or a
        // negative number. For example, a three-page file allows at most 3 × kMostKeywordsPerPage.
        int32_t count = static_cast<int32_t>(std::clamp<int64_t>(I32(page + 12), 0, most));
        int32_t root = I32(page + 16);
        // The root record lies in page 0 after the header fields that end at byte 20, and its
        // two-byte size field must fit in the page.
        if (root < 20 || root > 4094)
            return 0;
        size_t offset = static_cast<size_t>(root);
        // Only the first kFoldLimit bytes take part, and the text ends at its first NUL byte, as
        // it would for a caller passing a C string.
        std::string text = probe.substr(0, std::min<size_t>(probe.size(), kFoldLimit));
        text = text.substr(0, std::strlen(text.c_str()));
        // Pages already walked, starting with page 0, so a child that leads back to any of them
        // ends the walk instead of looping.
        std::vector<int> path{0};
        int64_t sum = 0;
        // Any early stop returns the sum so far, held to [0, count] because damaged branch counts
        // can make it negative or too large.
        auto clamp = [&] { return static_cast<int>(std::clamp<int64_t>(sum, 0, count)); };
        for (;;) {
            size_t size = 0, values = 0;
            // The first record decides the node's kind: a record with values makes the node a
            // leaf.
            if (!Read(page, offset, size, values))
                return clamp();
            if (values != 0)
                break;
            for (;;) {
                // Running off the last branch record means the text follows every key here, so the
                // counts added so far are the answer. A leaf record inside a branch also ends the
                // walk.
                if (!Read(page, offset, size, values) || values != 0)
                    return clamp();
                int order = 0;
                if (!Compare(text, page + offset, size, 12, order))
                    return clamp();
                // The first key at or after the text names the subtree that holds the lower bound.
                if (order <= 0)
                    break;
                sum += I32(page + offset + 4);
                offset += size;
            }
            // A branch record holds its size, a value count of 0, the keys below it at byte 4, the
            // child page at byte 8 and the key from byte 12.
            int32_t child = I32(page + offset + 8);
            // Depth and repeated pages are checked before the page is fetched, so a cycle or an
            // over-deep chain never reads another page.
            if (path.size() >= static_cast<size_t>(KWDIndexQuery::kMaxDepth) ||
                std::find(path.begin(), path.end(), child) != path.end())
                return clamp();
            path.push_back(child);
            page = file_.GetPage(child);
            if (!page)
                return clamp();
            // Nodes below the root start at the beginning of their page.
            offset = 0;
        }
        for (;;) {
            size_t size = 0, values = 0;
            if (!Read(page, offset, size, values))
                break;
            // Leaf records without values are stepped over, neither counted nor compared.
            if (values > 0) {
                int order = 0;
                // The walk stops at the first key at or after the text, or at a key that does not
                // end inside its record.
                if (!Compare(text, page + offset, size, 4 + 4 * values, order) || order <= 0)
                    break;
                ++sum;
            }
            offset += size;
        }
        return clamp();
    }

    // The bytes of keyword i's leaf record, empty when not found.
    std::vector<uint8_t> Nth(int i)
    {
        const uint8_t* page = file_.GetPage(0);
        // The ordinal must lie below both the header's count and what the whole pages can hold. A
        // negative header count admits no ordinal at all.
        if (!page || i < 0 || i >= std::max(0, I32(page + 12)) ||
            i >= static_cast<int64_t>(size_ / 4096) * KWDIndexQuery::kMostKeywordsPerPage)
            return {};
        int32_t root = I32(page + 16);
        if (root < 20 || root > 4094)
            return {};
        size_t offset = static_cast<size_t>(root);
        std::vector<int> path{0};
        int64_t rest = i;
        size_t size = 0, values = 0;
        for (;;) {
            if (!Read(page, offset, size, values))
                return {};
            if (values != 0)
                break;
            for (;;) {
                // Each branch record here must also carry a key that ends inside the record, even
                // though the key is never compared.
                if (!Read(page, offset, size, values) || values != 0 ||
                    !std::memchr(page + offset + 12, 0, size > 12 ? size - 12 : 0) || size <= 12)
                    return {};
                int32_t below = I32(page + offset + 4);
                // Whole subtrees before the target are subtracted. For example, i = 35 over counts
                // 30, 40 leaves rest 5 in the second child.
                if (rest < below)
                    break;
                rest -= below;
                offset += size;
            }
            int32_t child = I32(page + offset + 8);
            if (path.size() >= static_cast<size_t>(KWDIndexQuery::kMaxDepth) ||
                std::find(path.begin(), path.end(), child) != path.end())
                return {};
            path.push_back(child);
            page = file_.GetPage(child);
            if (!page)
                return {};
            offset = 0;
        }
        bool record = Read(page, offset, size, values);
        // Steps over `rest` value-bearing records. Records without values are passed without using
        // up the ordinal.
        for (; rest != 0 && record; record = Read(page, offset, size, values)) {
            rest -= values != 0;
            offset += size;
        }
        // Then skips records without values, so the answer is the next value-bearing record, and
        // only if its key ends inside it.
        for (; record && values == 0; record = Read(page, offset, size, values))
            offset += size;
        size_t key = 4 + 4 * values;
        if (!record || key >= size || !std::memchr(page + offset + key, 0, size - key))
            return {};
        return std::vector<uint8_t>(page + offset, page + offset + size);
    }

private:
    static int32_t I32(const uint8_t* p)
    {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    // A record needs its size field inside the page, a size of at least 4 and an end within the
    // page. Size 0, which ends a node, fails in the same way.
    static bool Read(const uint8_t* page, size_t offset, size_t& size, size_t& values)
    {
        if (offset + 2 > 4096)
            return false;
        uint16_t s, v;
        std::memcpy(&s, page + offset, 2);
        if (s < 4 || offset + s > 4096)
            return false;
        std::memcpy(&v, page + offset + 2, 2);
        size = s;
        values = v;
        return true;
    }

    // False when the key at `from` does not end inside the record.
    static bool Compare(const std::string& text, const uint8_t* record, size_t size, size_t from, int& order)
    {
        if (from >= size || !std::memchr(record + from, 0, size - from))
            return false;
        // Positive when the text folds after the key, zero when equal.
        order = FoldCompare(text.c_str(), reinterpret_cast<const char*>(record + from));
        return true;
    }

    PagedFile file_;
    size_t size_;
};

// Keys over a small alphabet with accents and case, many sharing their first eight folded bytes,
// and some repeated, so equal folded keys meet at page and prefix boundaries.
std::vector<Entry> GeneratedEntries(size_t count, unsigned seed)
{
    // Deterministic for a seed. After the first entry, about one in ten repeats an earlier
    // keyword, and the rest are 1 to 24 alphabet bytes. Each entry's single value is its position,
    // so values stay distinct even for repeated keys.
    std::mt19937 rng(seed);
    static const std::string alphabet = "abAB\xE0\xC1\xE9 e-";
    std::vector<Entry> entries;
    for (size_t k = 0; k < count; ++k) {
        Entry e;
        if (k > 0 && rng() % 10 == 0) {
            e.keyword = entries[rng() % entries.size()].keyword;
        } else {
            size_t length = 1 + rng() % 24;
            for (size_t n = 0; n < length; ++n)
                e.keyword += alphabet[rng() % alphabet.size()];
        }
        e.values.push_back(static_cast<int32_t>(k));
        entries.push_back(std::move(e));
    }
    return entries;
}

// Keys in the index, their neighbours one byte shorter and longer, the eight-byte prefix boundary,
// and texts between and outside them.
std::vector<std::string> Probes(const std::vector<Entry>& entries, size_t count, unsigned seed)
{
    // `entries` and each chosen keyword must be non-empty, since their sizes are used as divisors.
    // The six fixed probes always come first, even when count is below six.
    std::mt19937 rng(seed);
    std::vector<std::string> probes = {"", "\x01", "\xFF\xFF", std::string(5000, 'z'), "AAAAAAAA", "aaaaaaaa\xE0"};
    while (probes.size() < count) {
        std::string key = entries[rng() % entries.size()].keyword;
        switch (rng() % 6) {
        case 0:
            probes.push_back(key);
            break;
        case 1:
            // For a one-byte key this gives the empty probe.
            probes.push_back(key.substr(0, key.size() - 1));
            break;
        case 2:
            probes.push_back(key + static_cast<char>("a\xE9 B"[rng() % 4]));
            break;
        case 3:
            probes.push_back(key.substr(0, std::min<size_t>(key.size(), 8)));
            break;
        case 4:
            // The replacement byte is never 0, so the probe is not cut short when passed as a C
            // string.
            key[rng() % key.size()] = static_cast<char>(1 + rng() % 255);
            probes.push_back(key);
            break;
        default:
            for (char& c : key)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            probes.push_back(key);
        }
    }
    return probes;
}

// Copies a record by its own size field, and turns null into an empty vector so it compares with
// the reference's empty answer.
std::vector<uint8_t> RecordBytes(const uint8_t* record)
{
    if (!record)
        return {};
    uint16_t size;
    std::memcpy(&size, record, 2);
    return std::vector<uint8_t>(record, record + size);
}

// Ordinals at both ends and outside, scattered ones, and a run of neighbours (a list scrolling), each
// looked up twice in a row.
void ExpectSameRecordsAsScan(const std::vector<uint8_t>& bytes, const char* what)
{
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size())) << what;
    ScanQuery reference(bytes);
    int count = q.Count();
    // Seeded by the byte count, so each index gets its own fixed set of ordinals.
    std::mt19937 rng(static_cast<unsigned>(bytes.size()));
    // -1, count and count + 1 lie outside the index and must give nothing on both sides.
    std::vector<int> ordinals = {-1, 0, 1, count - 1, count, count + 1};
    // The count > 0 guard keeps the modulus away from zero.
    for (int k = 0; k < 400 && count > 0; ++k)
        ordinals.push_back(static_cast<int>(rng() % static_cast<unsigned>(count)));
    for (int k = count / 3; k < count / 3 + 400 && k < count; ++k)
        ordinals.push_back(k);
    int mismatches = 0;
    for (int i : ordinals) {
        std::vector<uint8_t> expected = reference.Nth(i);
        // After five mismatches the remaining lookups are skipped, which keeps failure output
        // short.
        for (int round = 0; round < 2 && mismatches < 5; ++round)
            if (RecordBytes(q.FindNth(i)) != expected) {
                ADD_FAILURE() << what << ": ordinal " << i << " round " << round;
                ++mismatches;
            }
    }
}

// Each probe several times in a row (its pages then searched by halving) and the whole list again
// in another order (pages met in every state of the cache).
void ExpectSameAsScan(const std::vector<uint8_t>& bytes, const std::vector<std::string>& probes, const char* what)
{
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(bytes.data(), bytes.size())) << what;
    ScanQuery reference(bytes);
    std::vector<int> expected;
    for (const std::string& probe : probes)
        expected.push_back(reference.LowerBound(probe));
    int mismatches = 0;
    for (size_t k = 0; k < probes.size() && mismatches < 5; ++k)
        for (int round = 0; round < 3; ++round)
            if (q.LowerBound(probes[k].c_str()) != expected[k]) {
                ADD_FAILURE() << what << ": probe \"" << probes[k] << "\" round " << round << " expected "
                              << expected[k];
                ++mismatches;
            }
    // Reverse order reaches each probe's pages after many others have been searched, unlike the
    // repeated runs above.
    for (size_t k = probes.size(); k-- > 0 && mismatches < 5;)
        if (q.LowerBound(probes[k].c_str()) != expected[k]) {
            ADD_FAILURE() << what << ": probe \"" << probes[k] << "\" again, expected " << expected[k];
            ++mismatches;
        }
}

// The pages of each level below the root, from a sound index.
std::vector<std::vector<int32_t>> Levels(const std::vector<uint8_t>& bytes)
{
    // Walks the tree level by level: while the first node of a level starts with a branch record,
    // it collects the child of every record in every node of that level. It has no checks, so it
    // only suits sound indexes.
    std::vector<std::vector<int32_t>> levels;
    std::vector<size_t> nodes{static_cast<size_t>(Get32(bytes, 16))};
    while (Get16(bytes, nodes[0] + 2) == 0) {
        std::vector<int32_t> children;
        for (size_t node : nodes)
            for (size_t at = node; Get16(bytes, at) != 0; at += Get16(bytes, at))
                children.push_back(Get32(bytes, at + 8));
        levels.push_back(children);
        nodes.clear();
        for (int32_t child : children)
            nodes.push_back(static_cast<size_t>(child) * 4096);
    }
    return levels;
}

// Offset of the n-th record of the node at `node`.
size_t NthRecord(const std::vector<uint8_t>& b, size_t node, int n)
{
    // No bounds checks, so n must not pass the node's terminating zero size.
    size_t at = node;
    for (; n > 0; --n)
        at += Get16(b, at);
    return at;
}

int RecordCount(const std::vector<uint8_t>& b, size_t node)
{
    int n = 0;
    // Counts records up to the zero size that ends a node.
    for (size_t at = node; Get16(b, at) != 0; at += Get16(b, at))
        ++n;
    return n;
}

size_t KeyOffset(const std::vector<uint8_t>& b, size_t record)
{
    uint16_t values = Get16(b, record + 2);
    // Branch keys start after the 12-byte head; leaf keys start after the size, the count and four
    // bytes per value.
    return record + (values == 0 ? 12 : 4 + 4 * size_t(values));
}

} // namespace

class LowerBoundReferenceTest : public ::testing::Test {
protected:
    // Runs before each test, ahead of any folded comparison.
    void SetUp() override { InitAccentFoldTable(); }
};

TEST_F(LowerBoundReferenceTest, SoundIndexesOfEveryDepth)
{
    // Each size is seeded with itself, so the 40000-key index is the same one whose depth is
    // checked after the loop.
    for (size_t count : {size_t(60), size_t(3000), size_t(40000)}) {
        std::vector<Entry> entries = GeneratedEntries(count, static_cast<unsigned>(count));
        std::vector<uint8_t> bytes = BuildIndexBytes(entries);
        std::string what = std::to_string(count) + " keys";
        ExpectSameAsScan(bytes, Probes(entries, 3000, 5), what.c_str());
        ExpectSameRecordsAsScan(bytes, what.c_str());
    }
    EXPECT_EQ(Levels(BuildIndexBytes(GeneratedEntries(40000, 40000))).size(), 2u); // three levels
}

TEST_F(LowerBoundReferenceTest, DamagedNodes)
{
    // Three levels give root, branch and leaf on separate pages. The middle page of each level
    // below the root is the one damaged.
    const std::vector<Entry> entries = GeneratedEntries(40000, 11);
    const std::vector<uint8_t> good = BuildIndexBytes(entries);
    const std::vector<std::vector<int32_t>> levels = Levels(good);
    ASSERT_EQ(levels.size(), 2u);
    const size_t root = static_cast<size_t>(Get32(good, 16));
    const size_t branch = static_cast<size_t>(levels[0][levels[0].size() / 2]) * 4096;
    const size_t leaf = static_cast<size_t>(levels[1][levels[1].size() / 2]) * 4096;

    // Damage at the start, in the middle and at the end of a node's records.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    auto lowKey = [](size_t node, int n) {
        // Setting the key's first byte to 0x01 puts the key out of order with its neighbours.
        return [node, n](std::vector<uint8_t>& b) { b[KeyOffset(b, NthRecord(b, node, n))] = 0x01; };
    };
    auto unterminated = [](size_t node, int n) {
        return [node, n](std::vector<uint8_t>& b) {
            size_t at = NthRecord(b, node, n);
            // Overwrites the record's last byte with 'x'.
            b[at + Get16(b, at) - 1] = 'x';
        };
    };
    auto emptyKey = [](size_t node, int n) {
        // A NUL as the first key byte leaves an empty key.
        return [node, n](std::vector<uint8_t>& b) { b[KeyOffset(b, NthRecord(b, node, n))] = 0; };
    };
    // Size 3 is below Read's minimum of 4, 0x2000 runs past the page, and 0 ends the leaf early.
    // Child 0 repeats page 0, which is already on the path. The two cuts leave a partial last
    // page.
    const Case cases[] = {
        {"leaf key out of order in the middle", lowKey(leaf, 40)},
        {"leaf key out of order second", lowKey(leaf, 1)},
        {"leaf key out of order last", lowKey(leaf, RecordCount(good, leaf) - 1)},
        {"leaf key emptied (out of order)", emptyKey(leaf, 60)},
        {"branch key out of order", lowKey(branch, 30)},
        {"root key out of order", lowKey(root, 5)},
        {"leaf key unterminated", unterminated(leaf, 50)},
        {"leaf key unterminated first", unterminated(leaf, 0)},
        {"branch key unterminated", unterminated(branch, 20)},
        {"root key unterminated", unterminated(root, 3)},
        {"leaf record without values in the middle", [&](auto& b) { Put16(b, NthRecord(b, leaf, 70) + 2, 0); }},
        {"leaf whose first record has no values", [&](auto& b) { Put16(b, leaf + 2, 0); }},
        {"branch record with values", [&](auto& b) { Put16(b, NthRecord(b, branch, 25) + 2, 1); }},
        {"leaf record past the page", [&](auto& b) { Put16(b, NthRecord(b, leaf, 45), 0x2000); }},
        {"leaf record too small", [&](auto& b) { Put16(b, NthRecord(b, leaf, 45), 3); }},
        {"leaf ends early", [&](auto& b) { Put16(b, NthRecord(b, leaf, 45), 0); }},
        {"branch child leads back up",
         [&](auto& b) { std::memcpy(b.data() + NthRecord(b, branch, 10) + 8, "\0\0\0\0", 4); }},
        {"branch count negative",
         [&](auto& b) {
             int32_t v = -1000;
             std::memcpy(b.data() + NthRecord(b, branch, 10) + 4, &v, 4);
         }},
        {"index cut inside a leaf page", [&](auto& b) { b.resize(leaf + 2048); }},
        {"index cut inside a branch page", [&](auto& b) { b.resize(branch + 100); }},
    };
    // Probes that lead through the damaged nodes, and others.
    std::vector<Entry> near;
    // Keys of every record in the leaf and branch, read from the sound copy, so the probes lead
    // through the nodes that get damaged.
    for (size_t node : {leaf, branch}) {
        for (size_t at = node; Get16(good, at) != 0 && at < node + 4096; at += Get16(good, at))
            near.push_back({reinterpret_cast<const char*>(good.data() + KeyOffset(good, at)), {0}});
    }
    std::vector<std::string> probes = Probes(near, 1500, 3);
    std::vector<std::string> others = Probes(entries, 500, 4);
    probes.insert(probes.end(), others.begin(), others.end());
    for (const Case& c : cases) {
        // Each case damages a fresh copy of the sound bytes.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        ExpectSameAsScan(bytes, probes, c.what);
        ExpectSameRecordsAsScan(bytes, c.what);
    }
}

TEST_F(LowerBoundReferenceTest, RandomDamage)
{
    const std::vector<Entry> entries = GeneratedEntries(12000, 21);
    const std::vector<uint8_t> good = BuildIndexBytes(entries);
    const std::vector<std::string> probes = Probes(entries, 150, 8);
    std::mt19937 rng(77);
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> bytes = good;
        // Each round sets one to six random bytes, a third of them to 0.
        for (int n = 1 + static_cast<int>(rng() % 6); n > 0; --n)
            bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
        if (rng() % 8 == 0)
            bytes.resize(4096 + rng() % (bytes.size() - 4096));
        std::string what = "round " + std::to_string(round);
        ExpectSameAsScan(bytes, probes, what.c_str());
        ExpectSameRecordsAsScan(bytes, what.c_str());
    }
}

TEST_F(LowerBoundReferenceTest, ReopenedOverOtherBytes)
{
    // The same query over a second index of the same shape: what it learnt of the first one's pages
    // must not answer for the second.
    std::vector<Entry> first = GeneratedEntries(20000, 31);
    // Replacing only the first byte keeps every key's length, so both indexes have records of the
    // same sizes.
    std::vector<Entry> second = first;
    for (Entry& e : second)
        e.keyword = "b" + e.keyword.substr(1);
    std::vector<uint8_t> a = BuildIndexBytes(first);
    std::vector<uint8_t> b = BuildIndexBytes(second);
    std::vector<std::string> probes = Probes(second, 200, 9);
    // The reference reads only `b`, so its answers cannot depend on what the query saw of `a`.
    ScanQuery reference(b);
    KWDIndexQuery q;
    ASSERT_TRUE(q.OpenMemory(a.data(), a.size()));
    for (const std::string& probe : probes)
        for (int round = 0; round < 3; ++round)
            q.LowerBound(probe.c_str());
    // The same query object is reopened on `b` after its pages of `a` were searched three times
    // each.
    ASSERT_TRUE(q.OpenMemory(b.data(), b.size()));
    for (const std::string& probe : probes)
        for (int round = 0; round < 3; ++round)
            ASSERT_EQ(q.LowerBound(probe.c_str()), reference.LowerBound(probe)) << probe;
}
