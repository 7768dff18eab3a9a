// A node's records made searchable by halving: built once per cached page, it gives a lookup the
// same answer the record-by-record scan gives, for damaged nodes too.
#pragma once

#include "node_records.h"

#include "kwdindex/paged_file.h"

#include <cstdint>
#include <vector>

namespace kwdnode {

enum class NodeKind : uint8_t { Empty, Branch, Leaf };

// The node's leading run of records the scan would compare (branch records, or leaf records with
// values; leaf records without values are passed over as the scan passes them), as long as each is
// sound (inside the page, key terminated) and the keys do not descend under the folding comparison.
// Over such a run "key >= text" turns true once and stays true, so halving finds the record the scan
// stops at. Where the run ends early (damage, keys out of order) and the text is greater than all of
// it, the scan resumes at ResumeOffset with Total added, and reaches the same answer as from the start.
// Lookups by ordinal use the same run, up to its first negative subtree count.
class NodeIndex {
public:
    void Build(const uint8_t* page, size_t start);

    NodeKind Kind() const { return kind_; }
    size_t Size() const { return entries_.size(); }
    // The first record of the run whose key is not less than the text, or Size() when none is.
    size_t Search(const FoldedText& text) const;
    // Byte offset of record i within the page.
    size_t Offset(size_t i) const { return entries_[i].offset; }
    // What the records before i add to the lookup's ordinal: branch counts summed, or leaf keywords
    // (i up to Size(), which gives Total()).
    int64_t Before(size_t i) const { return i < entries_.size() ? entries_[i].before : total_; }
    // The leading records of a branch run whose counts are not negative: over them the running
    // counts ascend, so the child holding an ordinal is found by halving too.
    size_t OrdinalRun() const { return ordinalRun_; }
    // The first record k < OrdinalRun() with rest < Before(k + 1), or OrdinalRun() when none is.
    size_t SearchOrdinal(int64_t rest) const;
    // Where the scan goes on after the first k records of the run.
    size_t OffsetAfter(size_t k) const { return k < entries_.size() ? entries_[k].offset : resume_; }
    int64_t Total() const { return total_; }
    size_t ResumeOffset() const { return resume_; }

private:
    int Compare(const FoldedText& text, size_t i) const;

    const uint8_t* page_ = nullptr;
    NodeKind kind_ = NodeKind::Empty;
    struct Entry {
        uint64_t prefix; // KeyPrefix of the record's key
        int64_t before;
        uint16_t offset;
        uint16_t keyOffset; // within the record
    };
    // Grows to the longest run met in this slot and keeps its capacity, so rebuilds stop allocating.
    std::vector<Entry> entries_;
    int64_t total_ = 0;
    size_t resume_ = 0;
    size_t ordinalRun_ = 0;
};

// One NodeIndex per page-cache buffer, rebuilt when the buffer is read again. A node is indexed on
// its second lookup while cached: a page read for one random lookup and then evicted would pay for
// the index and never use it.
class NodeCache {
public:
    static constexpr int kUsesBeforeIndexing = 2;

    explicit NodeCache(int buffers) : slots_(static_cast<size_t>(buffers)) {}

    // The index of the node at `start` in `page`, or null while the node is to be scanned.
    const NodeIndex* Find(const PagedFile::PageRef& page, size_t start);

private:
    struct Slot {
        uint64_t fill = 0;
        size_t start = 0;
        int uses = 0;
        bool built = false;
        NodeIndex index;
    };
    std::vector<Slot> slots_; // by buffer
};

} // namespace kwdnode
