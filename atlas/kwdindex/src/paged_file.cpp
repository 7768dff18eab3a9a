/*
 * Reads a file or a memory block as fixed-size pages through a small cache. PageSource hides where
 * the bytes come from: an owned or borrowed Windows file handle, or memory. PagedFile opens a
 * source at a base page and keeps page 0 in a buffer of its own. Other pages go in slots linked in
 * a circular most-recently-used ring. GetPageRef finds or fills a slot, moves it to the front, and
 * returns its buffer with a fill number that changes whenever that buffer is refilled.
 */
#include "kwdindex/paged_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

HandlePageSource::~HandlePageSource()
{
    // A borrowed handle from OpenAt stays open, so the query that lent it can go on using it.
    if (owns_ && handle_ != HFILE_ERROR)
        _lclose(handle_);
}

bool HandlePageSource::Seek(uint64_t offset)
{
    // The file functions take a signed 32-bit offset.
    if (offset > static_cast<uint64_t>(std::numeric_limits<LONG>::max()))
        return false;
    // _llseek returns the new position, so any other result, HFILE_ERROR included, is a failure.
    return _llseek(handle_, static_cast<LONG>(offset), FILE_BEGIN) == static_cast<LONG>(offset);
}

uint64_t HandlePageSource::Size()
{
    // This leaves the file position at the end, which is harmless because OpenSource seeks before
    // its first read.
    LONG end = _llseek(handle_, 0, FILE_END);
    return end < 0 ? kUnknownSize : static_cast<uint64_t>(end);
}

uint32_t HandlePageSource::Read(void* buffer, uint32_t count)
{
    UINT got = _lread(handle_, buffer, count);
    if (got == static_cast<UINT>(HFILE_ERROR))
        return 0;
    return got;
}

bool MemoryPageSource::Seek(uint64_t offset)
{
    // Seeking exactly to the end is allowed, and a Read there returns 0.
    if (offset > size_)
        return false;
    position_ = static_cast<size_t>(offset);
    return true;
}

uint32_t MemoryPageSource::Read(void* buffer, uint32_t count)
{
    size_t n = std::min<size_t>(count, size_ - position_);
    if (n > 0)
        std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return static_cast<uint32_t>(n);
}

PagedFile::PagedFile(int slots) : slotCount_(std::max(1, slots)) {}

PagedFile::~PagedFile() { Close(); }

int PagedFile::Open(const char* path)
{
    Close();
    if (!path)
        return 0;
    HFILE handle = _lopen(path, OF_READ);
    if (handle == HFILE_ERROR)
        return 0;
    return OpenSource(std::make_unique<HandlePageSource>(handle, true), 0);
}

int PagedFile::OpenAt(HFILE handle, int basePage)
{
    Close();
    if (handle == HFILE_ERROR)
        return 0;
    return OpenSource(std::make_unique<HandlePageSource>(handle, false), basePage);
}

int PagedFile::OpenSource(std::unique_ptr<PageSource> source, int basePage)
{
    Close();
    if (!source || basePage < 0)
        return 0;
    source_ = std::move(source);
    basePage_ = basePage;
    const uint64_t size = source_->Size();
    // Only whole pages from the base on are counted: a 14336-byte source opened at base page 1 has
    // 3 whole pages, so pageCount_ is 2. An unknown size leaves the count unbounded.
    const uint64_t pages = size / kPageSize;
    pageCount_ = size == PageSource::kUnknownSize ? INT64_MAX
                                                  : static_cast<int64_t>(pages > uint64_t(basePage) ? pages - basePage : 0);
    if (!AllocSlots()) {
        Close();
        return 0;
    }
    // Page 0 is read into buffer 0 at once and never evicted, so a source shorter than one page
    // from its base is refused here.
    uint64_t offset = static_cast<uint64_t>(basePage) * kPageSize;
    fills_[0] = ++lastFill_;
    if (!source_->Seek(offset) || source_->Read(buffers_.data(), kPageSize) != kPageSize) {
        Close();
        return 0;
    }
    return 1;
}

void PagedFile::Close()
{
    source_.reset();
    std::vector<uint8_t>().swap(buffers_);
    std::vector<PageSlot>().swap(slots_);
    std::vector<uint64_t>().swap(fills_);
    // lastFill_ is not reset, so fill numbers keep rising across reopenings.
    mostRecent_ = 0;
    basePage_ = 0;
    pageCount_ = 0;
}

bool PagedFile::AllocSlots()
{
    try {
        // There is one buffer more than there are slots, because buffer 0 is kept for page 0 and
        // slot k owns buffer k+1. Page 0 in a slot marks it empty; that page is never cached in a
        // slot.
        buffers_.assign(static_cast<size_t>(slotCount_ + 1) * kPageSize, 0);
        slots_.assign(static_cast<size_t>(slotCount_), PageSlot{});
        fills_.assign(static_cast<size_t>(slotCount_ + 1), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int k = 0; k < slotCount_; ++k) {
        slots_[k].buffer = k + 1;
        slots_[k].page = 0;
        // The ring starts in index order, with slot 0 at the head and the last slot least recent;
        // a single slot links to itself.
        slots_[k].next = (k + 1) % slotCount_;
        slots_[k].prev = (k + slotCount_ - 1) % slotCount_;
    }
    mostRecent_ = 0;
    return true;
}

// Empty slots always sit behind the filled ones, since they start that way and a failed read sends
// its slot to the back. So the walk meets a cached page before any empty slot. If neither is
// found, it returns the least recent slot for reuse.
int PagedFile::FindSlot(int page) const
{
    int slot = mostRecent_;
    int last = slot;
    do {
        if (slots_[slot].page == page || slots_[slot].page == 0)
            return slot;
        last = slot;
        slot = slots_[slot].next;
    } while (slot != mostRecent_);
    return last;
}

void PagedFile::Unlink(int slot)
{
    slots_[slots_[slot].prev].next = slots_[slot].next;
    slots_[slots_[slot].next].prev = slots_[slot].prev;
}

void PagedFile::LinkBetween(int slot, int prev, int next)
{
    slots_[slot].prev = prev;
    slots_[slot].next = next;
    slots_[prev].next = slot;
    slots_[next].prev = slot;
}

// The least recent slot is the one just before the head, so making it most recent only moves the
// head. Any other slot is relinked just before the head, and the head then moves to it.
void PagedFile::MoveSlotToFront(int slot)
{
    int leastRecent = slots_[mostRecent_].prev;
    if (slot == mostRecent_)
        return;
    if (slot == leastRecent) {
        mostRecent_ = slot;
        return;
    }
    Unlink(slot);
    LinkBetween(slot, leastRecent, mostRecent_);
    mostRecent_ = slot;
}

// Stepping the head forward turns the old head into the tail.
void PagedFile::MoveSlotToBack(int slot)
{
    int leastRecent = slots_[mostRecent_].prev;
    if (slot == leastRecent)
        return;
    if (slot == mostRecent_) {
        mostRecent_ = slots_[mostRecent_].next;
        return;
    }
    Unlink(slot);
    LinkBetween(slot, leastRecent, mostRecent_);
}

PagedFile::PageRef PagedFile::GetPageRef(int n)
{
    if (!source_)
        return {};
    if (n == 0)
        return {buffers_.data(), 0, fills_[0]};
    if (n < 0)
        return {};
    int slot = FindSlot(n);
    PageSlot& s = slots_[slot];
    uint8_t* buffer = buffers_.data() + static_cast<size_t>(s.buffer) * kPageSize;
    if (s.page != n) {
        // Pages are counted from the base page, in 64 bits.
        uint64_t offset = (static_cast<uint64_t>(basePage_) + static_cast<uint64_t>(n)) * kPageSize;
        if (!source_->Seek(offset))
            return {};
        // A short read may have changed the buffer's bytes as well.
        fills_[static_cast<size_t>(s.buffer)] = ++lastFill_;
        // A failed read marks the slot empty and puts it last, so it is reused first.
        if (source_->Read(buffer, kPageSize) != kPageSize) {
            s.page = 0;
            MoveSlotToBack(slot);
            return {};
        }
        s.page = n;
    }
    MoveSlotToFront(slot);
    return {buffer, s.buffer, fills_[static_cast<size_t>(s.buffer)]};
}
