// Keyword index files ("INKW"): sorted trees of texts with short lists of 32-bit values, and the
// accent- and case-folding comparison they are sorted by.
#pragma once

#include "kwdindex/paged_file.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kwdnode {
class NodeCache;
}

// Maps each byte to its folded form: letters to upper case, accented Latin letters to their base.
extern unsigned char AccentFoldTable[256];
void InitAccentFoldTable();

// Texts are compared up to this many bytes; longer ones are cut.
constexpr size_t kFoldLimit = 4095;

// Compares the folded texts byte by byte (unsigned), a prefix first: -1, 0 or 1. Locale-free, so
// files written here sort the way every reader searches them.
int FoldCompare(const char* text, const char* key);
int FoldCompare(std::string_view text, std::string_view key);

class IndexQuery {
public:
    virtual ~IndexQuery() = default;
    virtual int Count() = 0;
    virtual int GetText(char* buffer, int capacity, int i) = 0;
    virtual int GetData(int32_t* buffer, int capacity, int i) = 0;
    virtual int LowerBound(const char* text) = 0;
};

class KWDIndexQuery : public IndexQuery {
public:
    // A tree deeper than this, or a child that leads back into its own path, is corrupt.
    static constexpr int kMaxDepth = 64;
    // The smallest keyword record (size, count, one value, an empty keyword) takes 9 bytes, and
    // every node ends with a 2-byte marker: no page holds more keywords than this.
    static constexpr int kMostKeywordsPerPage = (PagedFile::kPageSize - 2) / 9;

    KWDIndexQuery();
    ~KWDIndexQuery() override;

    int Open(const char* path);
    int OpenAt(HFILE handle, int basePage);
    // In-memory index: the bytes stay the caller's and must outlive the query.
    int OpenMemory(const void* data, size_t size, int basePage = 0);
    int OpenSource(std::unique_ptr<PageSource> source, int basePage);
    void Close() { file_.Close(); }
    bool IsOpen() const { return file_.IsOpen(); }
    HFILE Handle() const { return file_.Handle(); }

    // The header's keyword count, at most what the index's pages can hold; 0 when not open.
    int Count() override;
    // The leaf record of keyword i (size, value count, values, keyword), or null. Valid until the
    // next lookup.
    const uint8_t* FindNth(int i);
    int GetText(char* buffer, int capacity, int i) override;
    int GetData(int32_t* buffer, int capacity, int i) override;
    int LowerBound(const char* text) override;

    PagedFile& File() { return file_; }

private:
    int CheckMagic();
    PagedFile file_;
    // Per cached page, what makes its records searchable by halving.
    std::unique_ptr<kwdnode::NodeCache> nodes_;
};
