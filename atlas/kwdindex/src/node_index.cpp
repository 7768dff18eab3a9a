/*
 * Builds and queries NodeIndex, which records the leading run of a node's records that a lookup
 * would compare. Also implements NodeCache, which keeps one NodeIndex per PagedFile buffer and
 * detects a stale one by the buffer's fill and the node's start offset.
 */
#include "node_index.h"

namespace kwdnode {

void NodeIndex::Build(const uint8_t* page, size_t start)
{
    page_ = page;
    entries_.clear();
    total_ = 0;
    ordinalRun_ = 0;
    size_t offset = start;
    Record record;
    // A node whose first record cannot be read is Empty, and the scan resumes where it began.
    if (ReadRecord(page, offset, record) != Step::Record) {
        kind_ = NodeKind::Empty;
        resume_ = offset;
        return;
    }
    kind_ = record.valueCount == 0 ? NodeKind::Branch : NodeKind::Leaf;
    const char* previous = nullptr;
    uint64_t previousPrefix = 0;
    // The run ends at a branch's first leaf record, at an unterminated key, or at a key below its
    // predecessor. Prefixes are compared first, and full folded keys only when the prefixes tie;
    // resume_ then points at that record.
    while (ReadRecord(page, offset, record) == Step::Record) {
        size_t from = kBranchKeyOffset;
        if (kind_ == NodeKind::Branch) {
            if (record.valueCount != 0)
                break;
        } else {
            // Valueless records in a leaf are not keywords: they are stepped over and add nothing.
            if (record.valueCount == 0) {
                offset += record.size;
                continue;
            }
            from = LeafKeyOffset(record);
        }
        if (!Terminated(record, from))
            break;
        const char* key = reinterpret_cast<const char*>(record.data + from);
        uint64_t prefix = KeyPrefix(record.data + from);
        if (previous && (prefix < previousPrefix || (prefix == previousPrefix && FoldCompare(previous, key) > 0)))
            break;
        int64_t count = kind_ == NodeKind::Branch ? I32(record.data + 4) : 1;
        // The ordinal run grows only until the first negative count; with counts 5, -2 and 4 it
        // stops at 1.
        if (ordinalRun_ == entries_.size() && count >= 0)
            ++ordinalRun_;
        // Offsets fit in 16 bits because records lie inside one 4096-byte page.
        entries_.push_back({prefix, total_, static_cast<uint16_t>(offset), static_cast<uint16_t>(from)});
        total_ += count;
        previous = key;
        previousPrefix = prefix;
        offset += record.size;
    }
    resume_ = offset;
}

int NodeIndex::Compare(const FoldedText& text, size_t i) const
{
    const Entry& entry = entries_[i];
    // Different prefixes settle the order without reading the record.
    if (text.prefix != entry.prefix)
        return text.prefix < entry.prefix ? -1 : 1;
    Record record;
    ReadRecord(page_, entry.offset, record);
    return CompareRecordKey(text, record, entry.keyOffset);
}

size_t NodeIndex::Search(const FoldedText& text) const
{
    size_t low = 0;
    size_t high = entries_.size();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        // This is a lower bound: over the keys B, D and F, the text D gives 1 and the text G gives
        // 3.
        if (Compare(text, middle) <= 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

size_t NodeIndex::SearchOrdinal(int64_t rest) const
{
    size_t low = 0;
    size_t high = ordinalRun_;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        // Before(middle + 1) is the count through record middle. With counts 5, 3 and 4 and rest
        // 6, Before(1) = 5 and Before(2) = 8, so record 1 is found.
        if (rest < Before(middle + 1))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

const NodeIndex* NodeCache::Find(const PagedFile::PageRef& page, size_t start)
{
    // Grows for a buffer number past the slots given at construction.
    if (static_cast<size_t>(page.buffer) >= slots_.size())
        slots_.resize(static_cast<size_t>(page.buffer) + 1);
    Slot& slot = slots_[static_cast<size_t>(page.buffer)];
    // A refilled buffer or a different node start makes the old index stale, so the slot starts
    // over.
    if (slot.fill != page.fill || slot.start != start) {
        slot.fill = page.fill;
        slot.start = start;
        slot.uses = 0;
        slot.built = false;
    }
    if (!slot.built) {
        // The first lookup returns null and the caller scans; the second builds the index.
        if (++slot.uses < kUsesBeforeIndexing)
            return nullptr;
        slot.index.Build(page.data, start);
        slot.built = true;
    }
    return &slot.index;
}

} // namespace kwdnode
