// Bookmark lists, their file and the globe request text of a globe bookmark.
#include "atlas/bookmarks.h"

#include "platform/byte_reader.h"
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// printf's "%<width>.<precision>f" in the C locale's format whatever the process locale is.
std::string FormatFixed(double value, int width, int precision)
{
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    std::string text(buffer, result.ptr);
    // Shorter text is padded on the left with spaces up to width, as printf does; longer text is
    // kept whole. Example: 1234.6 with width 5 and precision 0 gives " 1235".
    if (int(text.size()) < width)
        text.insert(0, size_t(width) - text.size(), ' ');
    return text;
}

} // namespace

void BookmarkLists::Add(const std::string& title, const BookmarkRecord& record)
{
    titles.push_back(title);
    records.push_back(record);
}

void BookmarkLists::Delete(int index)
{
    // Negative or out-of-range indices are ignored. Both vectors lose the same entry, so titles
    // and records stay paired.
    if (index < 0 || records.empty() || index >= int(records.size()) || index >= int(titles.size()))
        return;
    records.erase(records.begin() + index);
    titles.erase(titles.begin() + index);
}

std::vector<uint8_t> EncodeBookmarks(const BookmarkLists& lists)
{
    // Only complete title-record pairs are written. The file holds a 32-bit count, low byte first,
    // then every title in a fixed zero-filled field, then every record.
    size_t count = std::min(lists.titles.size(), lists.records.size());
    std::vector<uint8_t> out;
    uint32_t n = uint32_t(count);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(n >> shift));
    for (size_t i = 0; i < count; ++i) {
        uint8_t field[kBookmarkTitleField] = {};
        // A title is cut to kMaxBookmarkTitle bytes, and the rest of its field stays zero.
        size_t length = std::min(lists.titles[i].size(), size_t(kMaxBookmarkTitle));
        std::memcpy(field, lists.titles[i].data(), length);
        out.insert(out.end(), field, field + kBookmarkTitleField);
    }
    for (size_t i = 0; i < count; ++i) {
        const BookmarkRecord& record = lists.records[i];
        size_t length = std::min(record.data.size(), size_t(kMaxBookmarkData));
        // Each record is the pane id's low byte, a globe flag byte, a 16-bit data length low byte
        // first, then that many data bytes. Data longer than kMaxBookmarkData is cut to that
        // length.
        out.push_back(uint8_t(record.paneId & 0xFF));
        out.push_back(record.isGlobe ? 1 : 0);
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        out.insert(out.end(), record.data.begin(), record.data.begin() + std::ptrdiff_t(length));
    }
    return out;
}

bool DecodeBookmarks(std::string_view bytes, BookmarkLists& lists)
{
    bytes::Reader r(bytes.data(), bytes.size());
    int32_t n = 0;
    if (!r.Read(n))
        return false;
    // A count below one is an empty file: the decode succeeds and lists is unchanged.
    if (n < 1)
        return true;
    // Checking up front that every title field fits lets the title loop read without further
    // checks.
    if (n > kMaxStoredBookmarks || size_t(n) * kBookmarkTitleField > r.Left())
        return false;

    std::vector<std::string> titles;
    for (int i = 0; i < n; ++i) {
        std::string field;
        r.Text(kBookmarkTitleField, field); // all there: checked above
        // A title ends at its first zero byte. It is at most kMaxBookmarkTitle long even when the
        // field holds no zero.
        titles.push_back(field.substr(0, std::min(field.find('\0'), size_t(kMaxBookmarkTitle))));
    }

    for (int i = 0; i < n; ++i) {
        BookmarkRecord record;
        uint8_t pane = 0, globe = 0;
        int16_t length = 0;
        if (!r.Read(pane) || !r.Read(globe) || !r.Read(length))
            return false;
        record.paneId = pane;
        record.isGlobe = globe != 0;
        std::string data;
        // A negative or oversized length, or too little data, fails the decode. Data likewise ends
        // at its first zero byte.
        if (length < 0 || length > kMaxBookmarkData || !r.Text(size_t(length), data))
            return false;
        record.data.assign(data.substr(0, data.find('\0')));
        // Decoded bookmarks are appended after any that lists already holds.
        lists.Add(titles[size_t(i)], record);
    }
    return true;
}

BOOL SaveBookmarkFile(const std::string& path, const BookmarkLists& lists)
{
    std::vector<uint8_t> bytes = EncodeBookmarks(lists);
    return files::WriteAll(path, bytes.data(), bytes.size()) ? TRUE : FALSE;
}

BOOL LoadBookmarkFile(const std::string& path, BookmarkLists& lists)
{
    // The largest sound file: the count, every title field and every record at full length.
    constexpr size_t kLargest = 4 + size_t(kMaxStoredBookmarks) * (kBookmarkTitleField + 4 + kMaxBookmarkData);
    std::optional<std::vector<uint8_t>> bytes = files::ReadAll(path, kLargest);
    if (!bytes)
        return FALSE;
    std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return DecodeBookmarks(view, lists) ? TRUE : FALSE;
}

std::string FormatGlobeRequest(int globe, const double eye[3], const double viewDir[3], const double up[3],
                               double rotation)
{
    // Example: globe 2, eye (1234.6, 0, 0) and view direction x 0.5 give "GLOBE=2,RPX= 1235,RPY=
    // 0,RPZ=    0,PNX=0.5000,...". Eye values are rounded to whole numbers; the others keep four
    // decimals.
    std::string text = "GLOBE=" + std::to_string(globe);
    const char* eyeKeys[3] = {"RPX", "RPY", "RPZ"};
    const char* dirKeys[3] = {"PNX", "PNY", "PNZ"};
    const char* upKeys[3] = {"UPX", "UPY", "UPZ"};
    for (int i = 0; i < 3; ++i)
        text += std::string(",") + eyeKeys[i] + "=" + FormatFixed(eye[i], 5, 0);
    for (int i = 0; i < 3; ++i)
        text += std::string(",") + dirKeys[i] + "=" + FormatFixed(viewDir[i], 5, 4);
    for (int i = 0; i < 3; ++i)
        text += std::string(",") + upKeys[i] + "=" + FormatFixed(up[i], 5, 4);
    text += ",ROT=" + FormatFixed(rotation, 5, 4);
    return text;
}
