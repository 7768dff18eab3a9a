// Records of a keyword index node, read and compared without trusting the page: shared by the lookups
// and by the per-page search index.
#pragma once

#include "kwdindex/keyword_index.h"

#include "platform/byte_reader.h"

#include <cstring>

namespace kwdnode {

constexpr int kPage = PagedFile::kPageSize;
constexpr size_t kBranchKeyOffset = 12;

// Fields inside a record already checked against its page.
inline uint16_t U16(const uint8_t* p) { return bytes::DecodeLe<uint16_t>(p); }
inline int32_t I32(const uint8_t* p) { return bytes::DecodeLe<int32_t>(p); }

// One record of a node, checked against its page.
struct Record {
    const uint8_t* data = nullptr;
    uint16_t size = 0;
    uint16_t valueCount = 0;
};

enum class Step { Record, End, Corrupt };

inline Step ReadRecord(const uint8_t* page, size_t offset, Record& record)
{
    const bytes::Reader r(page, size_t(kPage));
    uint16_t size = 0;
    if (!r.ReadAt(offset, size))
        return Step::Corrupt;
    if (size == 0)
        return Step::End;
    if (size < 4 || !r.Has(offset, size))
        return Step::Corrupt;
    record.data = page + offset;
    record.size = size;
    r.ReadAt(offset + 2, record.valueCount);
    return Step::Record;
}

inline bool Terminated(const Record& r, size_t from)
{
    return from < r.size && std::memchr(r.data + from, 0, r.size - from) != nullptr;
}

inline bool ValidBranch(const Record& r) { return r.valueCount == 0 && Terminated(r, kBranchKeyOffset); }

inline size_t LeafKeyOffset(const Record& r) { return 4 + 4 * static_cast<size_t>(r.valueCount); }

inline bool ValidLeaf(const Record& r) { return r.valueCount == 0 || Terminated(r, LeafKeyOffset(r)); }

inline const char* LeafKey(const Record& r) { return reinterpret_cast<const char*>(r.data + LeafKeyOffset(r)); }

// The first eight folded bytes of a text, big-endian and zero-padded. No byte but NUL folds to zero,
// so two prefixes that differ order their texts as the full comparison does; equal ones decide
// nothing.
inline uint64_t FoldedPrefix(const unsigned char* folded, size_t size)
{
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k)
        prefix = (prefix << 8) | (k < size ? folded[k] : 0u);
    return prefix;
}

// The prefix of a key known to be NUL-terminated.
inline uint64_t KeyPrefix(const uint8_t* key)
{
    uint64_t prefix = 0;
    size_t k = 0;
    for (; k < 8 && key[k] != 0; ++k)
        prefix = (prefix << 8) | AccentFoldTable[key[k]];
    return k == 0 ? 0 : prefix << (8 * (8 - k));
}

// The search text folded once per lookup, so each record costs one pass over its own key only.
struct FoldedText {
    unsigned char bytes[kFoldLimit];
    size_t size = 0;
    uint64_t prefix = 0;

    explicit FoldedText(const char* text) : size(strnlen(text, kFoldLimit))
    {
        for (size_t k = 0; k < size; ++k)
            bytes[k] = AccentFoldTable[static_cast<unsigned char>(text[k])];
        prefix = FoldedPrefix(bytes, size);
    }
};

constexpr int kUnterminated = 2;

// CompareFolded on the key at `from` in a record, and the check that the key ends inside the record,
// in one pass over its bytes: kUnterminated for a damaged record.
inline int CompareRecordKey(const FoldedText& text, const Record& r, size_t from)
{
    if (from >= r.size)
        return kUnterminated;
    const uint8_t* key = r.data + from;
    size_t n = r.size - from;
    size_t i = 0;
    int result = 0;
    if (key[n - 1] == 0) {
        // The writer ends each record with its key's NUL: then the key is terminated whatever comes
        // before it, and the NUL bounds the compare, so neither a length check nor a search for the
        // terminator is needed.
        for (;; ++i) {
            if (key[i] == 0)
                return i == text.size ? 0 : 1;
            if (i == text.size)
                return i == kFoldLimit ? 0 : -1;
            unsigned char y = AccentFoldTable[key[i]];
            if (text.bytes[i] != y)
                return text.bytes[i] < y ? -1 : 1;
        }
    }
    for (;; ++i) {
        if (i == n)
            return kUnterminated;
        if (key[i] == 0)
            return i == text.size ? 0 : 1;
        if (i == text.size) {
            result = i == kFoldLimit ? 0 : -1;
            break;
        }
        unsigned char y = AccentFoldTable[key[i]];
        if (text.bytes[i] != y) {
            result = text.bytes[i] < y ? -1 : 1;
            break;
        }
    }
    return std::memchr(key + i, 0, n - i) ? result : kUnterminated;
}

} // namespace kwdnode
