/*
 * Checks PagedFile's page cache through CountingSource, which counts reads per file page and can
 * fail chosen seeks or cut chosen reads short. Pages are numbered from a base page. Page 0 is read
 * once at open into buffer 0, and other pages share ten slots linked in a ring, with the least
 * recently used slot reused first. A failed seek or short read returns null and does not make that
 * slot most recent. Each PageRef carries a fill number that changes only when its buffer is read
 * again or the file is reopened.
 */
#include "kwd_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

// A file of n pages, each page filled with its own number.
std::vector<uint8_t> NumberedPages(int n)
{
    // Every byte of page p holds p, so any byte of a returned page shows which file page it came
    // from.
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 4096);
    for (int p = 0; p < n; ++p)
        std::memset(bytes.data() + static_cast<size_t>(p) * 4096, p, 4096);
    return bytes;
}

struct Opened {
    PagedFile file{10};
    // The file owns the source, and this pointer lets a test arm failures and read the counts
    // after handing the source over.
    CountingSource* source = nullptr;
};

// basePage shifts page numbers, so page p comes from file page p + basePage.
void Open(Opened& o, const std::vector<uint8_t>& bytes, int basePage = 0)
{
    auto source = std::make_unique<CountingSource>(bytes);
    o.source = source.get();
    ASSERT_EQ(o.file.OpenSource(std::move(source), basePage), 1);
}

} // namespace

TEST(PagedFile, SlotRingStartsInOrder)
{
    Opened o;
    Open(o, NumberedPages(2));
    const auto& slots = o.file.Slots();
    ASSERT_EQ(slots.size(), 10u);
    EXPECT_EQ(o.file.MostRecentSlot(), 0);
    for (int k = 0; k < 10; ++k) {
        // Buffers 1 to 10 go to the slots while buffer 0 stays with page 0, and next and prev link
        // the slots in a circle in slot order.
        EXPECT_EQ(slots[k].buffer, k + 1);
        EXPECT_EQ(slots[k].page, 0);
        EXPECT_EQ(slots[k].next, (k + 1) % 10);
        EXPECT_EQ(slots[k].prev, (k + 9) % 10);
    }
}

TEST(PagedFile, PagesComeFromTheirOffsets)
{
    Opened o;
    Open(o, NumberedPages(20), 3);
    EXPECT_EQ(o.file.GetPage(0)[0], 3);
    EXPECT_EQ(o.file.GetPage(5)[100], 8);
    EXPECT_EQ(o.file.GetPage(16)[4095], 19);
    EXPECT_EQ(o.file.GetPage(17), nullptr); // past the end
    EXPECT_EQ(o.file.GetPage(-1), nullptr);
    EXPECT_EQ(o.file.GetPage(0x7FFFFFFF), nullptr);
    o.file.Close();
    EXPECT_EQ(o.file.GetPage(0), nullptr);
    EXPECT_FALSE(o.file.IsOpen());
}

TEST(PagedFile, TenSlotsMostRecentlyUsed)
{
    Opened o;
    Open(o, NumberedPages(30));
    // Pages 1 to 10 fill the ten slots, and page 11 takes the slot of page 1.
    for (int p = 1; p <= 11; ++p)
        ASSERT_EQ(o.file.GetPage(p)[0], p);
    EXPECT_EQ(o.source->reads[1], 1);
    EXPECT_EQ(o.file.GetPage(1)[0], 1); // evicted by the eleventh page
    EXPECT_EQ(o.source->reads[1], 2);
    EXPECT_EQ(o.file.GetPage(10)[0], 10); // still cached
    EXPECT_EQ(o.source->reads[10], 1);

    // Touching a page keeps it: pages 2..11 minus the touched ones are evicted first.
    Opened t;
    Open(t, NumberedPages(30));
    for (int p = 1; p <= 10; ++p)
        t.file.GetPage(p);
    t.file.GetPage(1);
    t.file.GetPage(11); // evicts page 2, the least recent
    t.file.GetPage(1);
    EXPECT_EQ(t.source->reads[1], 1);
    t.file.GetPage(2);
    EXPECT_EQ(t.source->reads[2], 2);
    EXPECT_EQ(t.source->reads[0], 1); // page 0 is read once at open
}

TEST(PagedFile, ShortReadEmptiesTheSlotAndIsRetried)
{
    Opened o;
    Open(o, NumberedPages(12));
    o.file.GetPage(3);
    // One read of page 7 returns half the bytes asked for.
    o.source->shortReads[7] = 1;
    EXPECT_EQ(o.file.GetPage(7), nullptr);
    EXPECT_EQ(o.file.Slots()[o.file.MostRecentSlot()].page, 3);
    const uint8_t* page = o.file.GetPage(7);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page[0], 7);
    EXPECT_EQ(o.source->reads[7], 2);
    EXPECT_EQ(o.file.GetPage(3)[0], 3);
    EXPECT_EQ(o.source->reads[3], 1);
}

TEST(PagedFile, FailedSeekLeavesTheSlot)
{
    Opened o;
    Open(o, NumberedPages(12));
    o.file.GetPage(2);
    // Seeks to file page 5 fail, so no read reaches that page.
    o.source->failSeeks[5] = 1;
    EXPECT_EQ(o.file.GetPage(5), nullptr);
    EXPECT_EQ(o.file.Slots()[o.file.MostRecentSlot()].page, 2);
    EXPECT_EQ(o.source->reads[5], 0);
}

TEST(PagedFile, OpenFailures)
{
    PagedFile file(10);
    // Fewer than 4096 bytes, a base past the last page and null sources all fail. A base of 1 over
    // two pages leaves one page, numbered 0.
    EXPECT_EQ(file.OpenSource(std::make_unique<CountingSource>(std::vector<uint8_t>(4095)), 0), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.OpenSource(std::make_unique<CountingSource>(NumberedPages(2)), 2), 0);
    EXPECT_EQ(file.OpenSource(nullptr, 0), 0);
    EXPECT_EQ(file.Open(nullptr), 0);
    EXPECT_EQ(file.OpenSource(std::make_unique<CountingSource>(NumberedPages(2)), 1), 1);
    EXPECT_EQ(file.GetPage(0)[0], 1);
}

TEST(PagedFile, FillsChangeExactlyWhenABufferIsReadAgain)
{
    // Callers keep facts about a page beside the cache while its fill stays the same.
    Opened o;
    Open(o, NumberedPages(30));
    PagedFile::PageRef zero = o.file.GetPageRef(0);
    PagedFile::PageRef first = o.file.GetPageRef(1);
    ASSERT_NE(first.data, nullptr);
    EXPECT_EQ(zero.buffer, 0);
    EXPECT_NE(first.buffer, 0);
    EXPECT_NE(first.fill, zero.fill);
    PagedFile::PageRef again = o.file.GetPageRef(1);
    EXPECT_EQ(again.buffer, first.buffer);
    EXPECT_EQ(again.fill, first.fill); // still cached: not read again
    for (int p = 2; p <= 11; ++p)
        o.file.GetPageRef(p); // evicts page 1
    PagedFile::PageRef reread = o.file.GetPageRef(1);
    EXPECT_NE(reread.fill, first.fill);
    EXPECT_EQ(o.source->reads[1], 2);
    EXPECT_EQ(o.file.GetPageRef(0).fill, zero.fill);

    // A new open starts new fills, even for the same buffers.
    std::vector<uint64_t> seen;
    for (int p = 0; p <= 11; ++p)
        seen.push_back(o.file.GetPageRef(p).fill);
    // Reopening replaces the source, and none of the twelve new fills may equal any fill seen
    // before.
    Open(o, NumberedPages(30));
    for (int p = 0; p <= 11; ++p)
        EXPECT_EQ(std::count(seen.begin(), seen.end(), o.file.GetPageRef(p).fill), 0) << p;
}
