// Bookmark files: any bytes give two lists of equal length whose menu ids stay in the command range,
// and what is read writes back to bytes that read to the same lists.
#include "atlas/bookmarks.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckLists(const BookmarkLists& lists)
{
    Check(lists.titles.size() == lists.records.size());
    Check(lists.Count() <= kMaxStoredBookmarks);
    Check(kFirstBookmarkId + kFixedBookmarkItems + lists.Count() - 1 <= kLastBookmarkId);
    for (int i = 0; i < lists.Count(); ++i) {
        Check(lists.titles[i].size() <= size_t(kMaxBookmarkTitle));
        Check(lists.records[i].data.size() <= size_t(kMaxBookmarkData));
        Check(lists.records[i].paneId >= 0 && lists.records[i].paneId <= 255);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BookmarkLists lists;
    DecodeBookmarks(std::string_view(reinterpret_cast<const char*>(data), size), lists);
    CheckLists(lists);

    std::vector<uint8_t> bytes = EncodeBookmarks(lists);
    BookmarkLists again;
    bool sound = DecodeBookmarks(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), again);
    Check(sound);
    Check(again.titles == lists.titles);
    for (int i = 0; i < lists.Count(); ++i) {
        Check(again.records[i].paneId == lists.records[i].paneId);
        Check(again.records[i].isGlobe == lists.records[i].isGlobe);
        Check(again.records[i].data == lists.records[i].data);
    }
    return 0;
}
