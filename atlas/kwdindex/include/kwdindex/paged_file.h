// Page reading with a small most-recently-used cache, over a file handle or a memory buffer.
#pragma once

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Where pages come from. Seek fails when the offset cannot be reached; Read returns the bytes read.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual bool Seek(uint64_t offset) = 0;
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    // The file handle behind the source, or HFILE_ERROR when there is none.
    virtual HFILE Handle() const { return HFILE_ERROR; }
    // The bytes the source holds, or kUnknownSize when it cannot tell.
    static constexpr uint64_t kUnknownSize = UINT64_MAX;
    virtual uint64_t Size() { return kUnknownSize; }
};

// A source over the 16-bit-compatible file functions; closes the handle on destruction when it owns it.
class HandlePageSource final : public PageSource {
public:
    HandlePageSource(HFILE handle, bool owns) : handle_(handle), owns_(owns) {}
    ~HandlePageSource() override;
    bool Seek(uint64_t offset) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    HFILE Handle() const override { return handle_; }
    uint64_t Size() override;

private:
    HFILE handle_;
    bool owns_;
};

// A source over bytes the caller keeps alive while the source is used.
class MemoryPageSource final : public PageSource {
public:
    MemoryPageSource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    bool Seek(uint64_t offset) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    uint64_t Size() override { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

struct PageSlot {
    int buffer = 0; // 1..N
    int page = 0;   // 0 = empty
    int next = 0;
    int prev = 0;
};

class PagedFile {
public:
    static constexpr int kPageSize = 4096;

    explicit PagedFile(int slots);
    virtual ~PagedFile();
    PagedFile(const PagedFile&) = delete;
    PagedFile& operator=(const PagedFile&) = delete;

    // Opens a file read-only through the path mapper; this object owns and closes the handle.
    int Open(const char* path);
    // Reads pages relative to `basePage` of a handle that stays the caller's.
    int OpenAt(HFILE handle, int basePage);
    // Reads pages relative to `basePage` from any source (buffers, tests); the source is owned here.
    int OpenSource(std::unique_ptr<PageSource> source, int basePage);
    void Close();
    bool IsOpen() const { return source_ != nullptr; }
    // The handle pages are read from (HFILE_ERROR when closed or not a file).
    HFILE Handle() const { return source_ ? source_->Handle() : HFILE_ERROR; }
    int BasePage() const { return basePage_; }
    // Whole pages from the base page to the end of the source, counted at open; INT64_MAX when the
    // source cannot tell its size.
    int64_t PageCount() const { return pageCount_; }

    // The 4096 bytes of page n, or null. Page 0 stays valid until Close; any other page until the
    // next GetPage.
    const uint8_t* GetPage(int n) { return GetPageRef(n).data; }

    // A page with the buffer that holds it and that buffer's fill: the fill differs each time a
    // buffer is read into (across opens too), so a caller can keep what it derives from a page beside
    // the cache and tell when it has gone stale. Buffer 0 holds page 0.
    struct PageRef {
        const uint8_t* data = nullptr;
        int buffer = 0;
        uint64_t fill = 0;
    };
    PageRef GetPageRef(int n);
    int BufferCount() const { return slotCount_ + 1; }

    // Cache internals, visible to tests.
    int MostRecentSlot() const { return mostRecent_; }
    const std::vector<PageSlot>& Slots() const { return slots_; }

private:
    bool AllocSlots();
    int FindSlot(int page) const;
    void MoveSlotToFront(int slot);
    void MoveSlotToBack(int slot);
    void Unlink(int slot);
    void LinkBetween(int slot, int prev, int next);

    int slotCount_;
    int basePage_ = 0;
    int64_t pageCount_ = 0;
    std::unique_ptr<PageSource> source_;
    std::vector<uint8_t> buffers_;
    std::vector<PageSlot> slots_;
    std::vector<uint64_t> fills_; // per buffer
    uint64_t lastFill_ = 0;       // never reset, so fills stay distinct across opens
    int mostRecent_ = 0;
};
