/*
 * Answers keyword lookups on an INKW index read page by page through PagedFile. Page 0 holds the
 * keyword count at byte 12 and the root node's offset at byte 16, and every other node starts at
 * byte 0 of its page. Branch records carry no values, a subtree keyword count at byte 4 and a
 * child page at byte 8; leaf records carry values and a keyword. FindNth descends by ordinal and
 * LowerBound by folded text. Each uses a NodeCache index when the node has one and scans records
 * otherwise, and each stops on damage, cycles or excess depth instead of looping.
 */
#include "kwdindex/keyword_index.h"

#include "node_index.h"
#include "node_records.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace kwdnode;

namespace {

// Starts from identity, so unmapped bytes compare as themselves. It then folds ASCII lower case to
// upper, and the accented Latin-1 letters of both cases to their base capital.
void FillFoldTable(unsigned char* table)
{
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = static_cast<unsigned char>(c - 'a' + 'A');
    auto map = [&](int from, int to, unsigned char folded) {
        for (int c = from; c <= to; ++c)
            table[c] = folded;
    };
    map(0xE0, 0xE6, 'A');
    map(0xC0, 0xC6, 'A');
    map(0xE7, 0xE7, 'C');
    map(0xC7, 0xC7, 'C');
    map(0xE8, 0xEB, 'E');
    map(0xC8, 0xCB, 'E');
    map(0xEC, 0xEF, 'I');
    map(0xCC, 0xCF, 'I');
    map(0xF1, 0xF1, 'N');
    map(0xD1, 0xD1, 'N');
    map(0xF2, 0xF6, 'O');
    map(0xF8, 0xF8, 'O');
    map(0xD2, 0xD6, 'O');
    map(0xD8, 0xD8, 'O');
    map(0xF9, 0xFC, 'U');
    map(0xD9, 0xDC, 'U');
    map(0xFD, 0xFD, 'Y');
    map(0xFF, 0xFF, 'Y');
    map(0xDD, 0xDD, 'Y');
    map(0xF0, 0xF0, 'D');
    map(0xD0, 0xD0, 'D');
}

// Fills the table during static initialization, so FoldCompare works without a call to
// InitAccentFoldTable.
struct FoldTableInit {
    FoldTableInit() { FillFoldTable(AccentFoldTable); }
} foldTableInit;

// The pages on the way down from the root; a child already on it is a cycle.
class Path {
public:
    // Refuses a page already on the path, which would loop forever, and a descent beyond
    // kMaxDepth. The root page 0 is entered first, so a child pointing back to page 0 is refused
    // too.
    bool Enter(int page)
    {
        if (depth_ >= KWDIndexQuery::kMaxDepth)
            return false;
        for (int k = 0; k < depth_; ++k)
            if (pages_[k] == page)
                return false;
        pages_[depth_++] = page;
        return true;
    }

private:
    int pages_[KWDIndexQuery::kMaxDepth];
    int depth_ = 0;
};

bool RootOffset(const uint8_t* page0, size_t& offset)
{
    // The root offset must be at least 20, past the header fields, and leave 2 bytes before the
    // page end for the node's end marker; otherwise there is no tree to search.
    int32_t root = I32(page0 + 16);
    if (root < 20 || root > kPage - 2)
        return false;
    offset = static_cast<size_t>(root);
    return true;
}

// A branch node scanned record by record from `offset`: false when the lookup ends with `sum`, true
// with the child to go down into.
bool ScanBranch(const uint8_t* page, size_t offset, const FoldedText& folded, int64_t& sum, int32_t& child)
{
    // Example: branch records "B" (5 keywords below) and "F" (3) with the text "D". "B" is less,
    // so sum becomes 5; "F" is not, so the lookup goes into F's child and counts on from 5. A leaf
    // record, an unreadable record or an unterminated key ends the lookup with the sum reached.
    for (;;) {
        Record record;
        Step step = ReadRecord(page, offset, record);
        if (step != Step::Record || record.valueCount != 0)
            return false;
        int order = CompareRecordKey(folded, record, kBranchKeyOffset);
        if (order == kUnterminated)
            return false;
        if (order <= 0) {
            child = I32(record.data + 8);
            return true;
        }
        sum += I32(record.data + 4);
        offset += record.size;
    }
}

// A leaf node scanned record by record from `offset`: the keywords before the text.
int64_t ScanLeaf(const uint8_t* page, size_t offset, const FoldedText& folded)
{
    // Only records with values are keywords. Each keyword whose key is less than the text adds 1,
    // and the first one not less ends the count.
    int64_t count = 0;
    for (;;) {
        Record record;
        if (ReadRecord(page, offset, record) != Step::Record)
            return count;
        if (record.valueCount > 0) {
            int order = CompareRecordKey(folded, record, LeafKeyOffset(record));
            if (order == kUnterminated || order <= 0)
                return count;
            ++count;
        }
        offset += record.size;
    }
}

// A branch node scanned record by record from `offset` for the subtree that holds ordinal `rest`:
// false when the node is damaged before it; else the child, and `rest` within it.
bool BranchChild(const uint8_t* page, size_t offset, int64_t& rest, int32_t& child)
{
    // Example: subtree counts 5 and 3 with rest 6. 6 is not below 5, so rest becomes 1; 1 is below
    // 3, so the second child is taken with rest 1.
    for (;;) {
        Record record;
        Step step = ReadRecord(page, offset, record);
        if (step != Step::Record || !ValidBranch(record))
            return false;
        int32_t below = I32(record.data + 4);
        if (rest < below) {
            child = I32(record.data + 8);
            return true;
        }
        rest -= below;
        offset += record.size;
    }
}

// A leaf node scanned record by record from `offset`: the record of keyword `rest` counted from
// there (records without values are no keyword), or null.
const uint8_t* NthInLeaf(const uint8_t* page, size_t offset, int64_t rest)
{
    // Example with rest 2 over keyword A, a valueless record, keyword B and keyword C: the first
    // loop passes A, the valueless record and B, and C is returned. The second loop keeps a
    // valueless record from being returned as a keyword.
    Record record;
    Step step = ReadRecord(page, offset, record);
    while (rest != 0 && step == Step::Record) {
        if (record.valueCount != 0)
            --rest;
        offset += record.size;
        step = ReadRecord(page, offset, record);
    }
    while (step == Step::Record && record.valueCount == 0) {
        offset += record.size;
        step = ReadRecord(page, offset, record);
    }
    if (step != Step::Record || !ValidLeaf(record))
        return nullptr;
    return record.data;
}

// Damaged subtree counts cannot push an ordinal outside 0..count.
int Clamp(int64_t v, int count) { return static_cast<int>(std::clamp<int64_t>(v, 0, count)); }

} // namespace

unsigned char AccentFoldTable[256];

// Refills the table with the same values as at start-up, so repeated calls change nothing.
void InitAccentFoldTable() { FillFoldTable(AccentFoldTable); }

int FoldCompare(std::string_view text, std::string_view key)
{
    // Both texts are cut to kFoldLimit bytes, so texts that agree through 4095 bytes compare
    // equal. Example: "abc" against "ABD" folds to C against D and gives -1. "ab" against "ABC"
    // matches for two bytes, and the shorter text gives -1.
    size_t a = std::min(text.size(), kFoldLimit);
    size_t b = std::min(key.size(), kFoldLimit);
    size_t n = std::min(a, b);
    for (size_t k = 0; k < n; ++k) {
        unsigned char x = AccentFoldTable[static_cast<unsigned char>(text[k])];
        unsigned char y = AccentFoldTable[static_cast<unsigned char>(key[k])];
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

int FoldCompare(const char* text, const char* key)
{
    // A null text counts as empty. strnlen stops at kFoldLimit, so a text is never read past 4095
    // bytes, even without a terminator there.
    std::string_view t(text ? text : "", text ? strnlen(text, kFoldLimit) : 0);
    std::string_view k(key ? key : "", key ? strnlen(key, kFoldLimit) : 0);
    return FoldCompare(t, k);
}

// file_ is declared before nodes_, so it is built first and BufferCount() is ready. 10 cached
// slots plus buffer 0 for page 0 give 11 node slots, one per buffer.
KWDIndexQuery::KWDIndexQuery() : file_(10), nodes_(std::make_unique<NodeCache>(file_.BufferCount())) {}

KWDIndexQuery::~KWDIndexQuery() = default;

int KWDIndexQuery::CheckMagic()
{
    // On a missing page 0 or a wrong magic, the file is closed, so IsOpen reports false and
    // lookups find nothing.
    const uint8_t* page0 = file_.GetPage(0);
    if (!page0 || std::memcmp(page0, "INKW", 4) != 0) {
        file_.Close();
        return 0;
    }
    return 1;
}

int KWDIndexQuery::Open(const char* path) { return file_.Open(path) ? CheckMagic() : 0; }

int KWDIndexQuery::OpenAt(HFILE handle, int basePage) { return file_.OpenAt(handle, basePage) ? CheckMagic() : 0; }

int KWDIndexQuery::OpenSource(std::unique_ptr<PageSource> source, int basePage)
{
    return file_.OpenSource(std::move(source), basePage) ? CheckMagic() : 0;
}

int KWDIndexQuery::OpenMemory(const void* data, size_t size, int basePage)
{
    return OpenSource(std::make_unique<MemoryPageSource>(data, size), basePage);
}

int KWDIndexQuery::Count()
{
    const uint8_t* page0 = file_.GetPage(0);
    if (!page0)
        return 0;
    // The header's word, held to what the index's pages can hold: a damaged header may claim
    // billions of keywords over a page or two, and callers size lists by the count.
    const int64_t most = file_.PageCount() > INT_MAX / kMostKeywordsPerPage
                             ? INT_MAX
                             : file_.PageCount() * kMostKeywordsPerPage;
    // Example: two pages allow 2 * 454 = 908 keywords, so a header claiming a billion gives 908,
    // and a negative one gives 0. A source of unknown size reports INT64_MAX pages and allows
    // INT_MAX.
    return static_cast<int>(std::clamp<int64_t>(I32(page0 + 12), 0, most));
}

const uint8_t* KWDIndexQuery::FindNth(int i)
{
    PagedFile::PageRef page = file_.GetPageRef(0);
    if (!page.data || i < 0 || i >= Count())
        return nullptr;
    size_t offset = 0;
    if (!RootOffset(page.data, offset))
        return nullptr;
    Path path;
    path.Enter(0);
    // rest is the ordinal still to find inside the current subtree; each branch step subtracts the
    // counts of the subtrees passed over.
    int64_t rest = i;
    for (;;) {
        int32_t child = 0;
        // At an indexed leaf, rest within the run is answered from the entry; otherwise the scan
        // resumes after the run with the run's keywords subtracted. At an indexed branch, the
        // search halves over the non-negative counts. When rest lies past them, BranchChild scans
        // on from record k with Before(k) already subtracted.
        if (const NodeIndex* node = nodes_->Find(page, offset)) {
            if (node->Kind() == NodeKind::Empty)
                return nullptr;
            if (node->Kind() == NodeKind::Leaf) {
                if (rest < static_cast<int64_t>(node->Size()))
                    return page.data + node->Offset(static_cast<size_t>(rest));
                return NthInLeaf(page.data, node->ResumeOffset(), rest - static_cast<int64_t>(node->Size()));
            }
            size_t k = node->SearchOrdinal(rest);
            rest -= node->Before(k);
            if (k < node->OrdinalRun())
                child = I32(page.data + node->Offset(k) + 8);
            else if (!BranchChild(page.data, node->OffsetAfter(k), rest, child))
                return nullptr;
        } else {
            Record record;
            // Without an index, the node's first record decides its kind: values make it a leaf.
            if (ReadRecord(page.data, offset, record) != Step::Record)
                return nullptr;
            if (record.valueCount != 0)
                return NthInLeaf(page.data, offset, rest);
            if (!BranchChild(page.data, offset, rest, child))
                return nullptr;
        }
        if (!path.Enter(child))
            return nullptr;
        page = file_.GetPageRef(child);
        if (!page.data)
            return nullptr;
        // Child nodes start at byte 0 of their page; only the root sits at the header's offset.
        offset = 0;
    }
}

int KWDIndexQuery::GetText(char* buffer, int capacity, int i)
{
    const uint8_t* data = FindNth(i);
    if (!data)
        return 0;
    Record record;
    ReadRecord(data, 0, record);
    const char* key = LeafKey(record);
    size_t length = std::strlen(key);
    // A null buffer asks for the key length without the terminator. Otherwise the key is cut to
    // capacity - 1 bytes and terminated, so capacity 4 with the key "HELLO" writes "HEL" and
    // returns 3.
    if (!buffer)
        return static_cast<int>(length);
    if (capacity < 1)
        return 0;
    size_t copied = std::min(length, static_cast<size_t>(capacity) - 1);
    std::memcpy(buffer, key, copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

int KWDIndexQuery::GetData(int32_t* buffer, int capacity, int i)
{
    const uint8_t* data = FindNth(i);
    if (!data)
        return 0;
    Record record;
    ReadRecord(data, 0, record);
    int count = record.valueCount;
    // Values are copied the same way as 32-bit words from byte 4. Capacity 3 with 5 values copies
    // 2, writes 0 after them and returns 2; a null buffer returns the value count.
    if (!buffer)
        return count;
    if (capacity < 1)
        return 0;
    int copied = std::min(count, capacity - 1);
    std::memcpy(buffer, record.data + 4, static_cast<size_t>(copied) * 4);
    buffer[copied] = 0;
    return copied;
}

int KWDIndexQuery::LowerBound(const char* text)
{
    if (!text)
        text = "";
    PagedFile::PageRef page = file_.GetPageRef(0);
    if (!page.data)
        return 0;
    size_t offset = 0;
    if (!RootOffset(page.data, offset))
        return 0;
    const FoldedText folded(text);
    Path path;
    path.Enter(0);
    // sum counts the keywords known to sort before the text. Each unreadable or damaged step
    // returns the sum reached so far, clamped to 0..Count(), instead of failing.
    int64_t sum = 0;
    for (;;) {
        int32_t child = 0;
        if (const NodeIndex* node = nodes_->Find(page, offset)) {
            if (node->Kind() == NodeKind::Empty)
                return Clamp(sum, Count());
            // Example at a leaf with keys B, D and F: the text D gives i = 1 and the answer sum +
            // 1. The text G gives i = 3 = Size, so the records after the run are scanned with the
            // run's total added.
            size_t i = node->Search(folded);
            if (node->Kind() == NodeKind::Leaf) {
                if (i < node->Size())
                    return Clamp(sum + node->Before(i), Count());
                return Clamp(sum + node->Total() + ScanLeaf(page.data, node->ResumeOffset(), folded), Count());
            }
            if (i < node->Size()) {
                sum += node->Before(i);
                child = I32(page.data + node->Offset(i) + 8);
            } else {
                // Every subtree of the run sorts before the text, so their total is added and the
                // scan goes on from where the run ended.
                sum += node->Total();
                if (!ScanBranch(page.data, node->ResumeOffset(), folded, sum, child))
                    return Clamp(sum, Count());
            }
        } else {
            Record record;
            if (ReadRecord(page.data, offset, record) != Step::Record)
                return Clamp(sum, Count());
            if (record.valueCount != 0)
                return Clamp(sum + ScanLeaf(page.data, offset, folded), Count());
            if (!ScanBranch(page.data, offset, folded, sum, child))
                return Clamp(sum, Count());
        }
        if (!path.Enter(child))
            return Clamp(sum, Count());
        page = file_.GetPageRef(child);
        if (!page.data)
            return Clamp(sum, Count());
        offset = 0;
    }
}
