// Bookmark files: writer, a reader with the atlas's semantics, and fuzz seeds.
#include "bookmarkwriter/bookmark_writer.h"

#include <cstdio>
#include <cstring>

namespace bookmarks {
namespace {

// Writes `v` least significant byte first; for example, 300 becomes 2C 01 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Stores the reason when the caller asked for one and returns false, so a check can `return
// Fail(...)` directly.
bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// The error message shows at most 40 characters of an over-long title.
bool Check(const Bookmark& b, std::string* error)
{
    if (b.title.size() > kMaxTitle || b.title.find('\0') != std::string::npos)
        return Fail(error, "bookmark title \"" + b.title.substr(0, 40) + "\" is longer than 127 bytes or holds a NUL");
    if (b.data.size() > kMaxData || b.data.find('\0') != std::string::npos)
        return Fail(error, "data of bookmark \"" + b.title + "\" is longer than 1023 bytes or holds a NUL");
    return true;
}

} // namespace

// Every bookmark is checked before any byte is written, so a bad bookmark gives no partial file.
// For two bookmarks, the titles start at offsets 4 and 132 and the records start at 260.
std::optional<std::vector<uint8_t>> Build(const std::vector<Bookmark>& list, std::string* error)
{
    for (const Bookmark& b : list) {
        if (!Check(b, error))
            return std::nullopt;
    }
    std::vector<uint8_t> out;
    Put32(out, uint32_t(list.size()));
    for (const Bookmark& b : list) {
        const size_t at = out.size();
        // The field is zero-filled first. A title holds at most 127 bytes, so at least one zero
        // byte ends each field.
        out.resize(at + kTitleField, 0);
        std::memcpy(out.data() + at, b.title.data(), b.title.size());
    }
    for (const Bookmark& b : list) {
        out.push_back(uint8_t(b.paneId & 0xFF));
        out.push_back(b.isGlobe ? 1 : 0);
        // Data is at most 1023 bytes after `Check`, so its length always fits in 16 bits.
        Put16(out, uint16_t(b.data.size()));
        out.insert(out.end(), b.data.begin(), b.data.end());
    }
    return out;
}

// `at` never passes the end, so the subtraction in `take` cannot wrap. When bytes run out, `take`
// returns null and the bookmarks whose records were fully read are returned.
std::vector<Bookmark> Parse(std::span<const uint8_t> bytes, bool* complete)
{
    std::vector<Bookmark> list;
    size_t at = 0;
    auto take = [&](size_t n) -> const uint8_t* {
        if (bytes.size() - at < n)
            return nullptr;
        const uint8_t* p = bytes.data() + at;
        at += n;
        return p;
    };
    auto finish = [&](bool whole) {
        if (complete)
            *complete = whole;
        return list;
    };
    const uint8_t* countBytes = take(4);
    if (!countBytes)
        return finish(false);
    int32_t count = 0;
    std::memcpy(&count, countBytes, 4); // little-endian host, as every target of the project
    // A count of zero or a negative count is a complete file holding no bookmarks.
    if (count < 1)
        return finish(true);
    // Titles first; a bookmark exists once its record has been read too.
    std::vector<std::string> titles;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* field = take(kTitleField);
        if (!field)
            return finish(false);
        titles.emplace_back(reinterpret_cast<const char*>(field),
                            strnlen(reinterpret_cast<const char*>(field), kTitleField));
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* head = take(4);
        if (!head)
            return finish(false);
        // The length is read as a signed 16-bit number; FF FF is -1 and is read as 0 bytes of
        // text.
        const int16_t length = int16_t(uint16_t(head[2] | (head[3] << 8)));
        // The atlas reads the text into a cleared 1024-byte area; the text ends at its first NUL.
        const size_t n = length < 0 ? 0 : size_t(length);
        const uint8_t* text = take(n);
        if (!text)
            return finish(false);
        Bookmark b;
        b.title = titles[size_t(i)];
        // The pane id comes back as a single byte, 0 to 255.
        b.paneId = head[0];
        b.isGlobe = head[1] != 0;
        // The kept text stops at 1023 bytes and at its first NUL, even though the whole record was
        // consumed.
        const size_t kept = std::min<size_t>(n, kMaxData);
        b.data.assign(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), kept));
        list.push_back(std::move(b));
    }
    return finish(true);
}

// "%5.f" prints the eye position with no decimals, so 12262000 metres becomes "12262000". The
// direction and up values and ROT get four decimals, so 0.8529 stays "0.8529".
std::string GlobeRequest(int globe, const double eye[3], const double viewDir[3], const double up[3], double rotation)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "GLOBE=%d,RPX=%5.f,RPY=%5.f,RPZ=%5.f,PNX=%5.4f,PNY=%5.4f,PNZ=%5.4f,UPX=%5.4f,UPY=%5.4f,UPZ=%5.4f,"
                  "ROT=%5.4f",
                  globe, eye[0], eye[1], eye[2], viewDir[0], viewDir[1], viewDir[2], up[0], up[1], up[2], rotation);
    return text;
}

// `Build` cannot fail on these lists, since every title and data text is within the limits, so
// dereferencing its result is sound here.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds()
{
    const double eye[3] = {12262000, 2162000, 7189000};
    const double dir[3] = {0.8529, 0.1504, 0.5};
    const double up[3] = {-0.4924, -0.0868, 0.8660};
    const std::vector<Bookmark> sample = {
        {"Europe from above", 0, true, GlobeRequest(1, eye, dir, up, 0)},
        {"About the atlas", 0, false, "HTML\\about.htm"},
        {"Pane 300 keeps its low byte", 300, true, "GLOBE=3"},
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    seeds.emplace_back("empty.bin", *Build({}));
    seeds.emplace_back("sample.bin", *Build(sample));
    seeds.emplace_back("longest.bin", *Build({{std::string(kMaxTitle, 'T'), 0, false, std::string(kMaxData, 'u')}}));
    const auto whole = *Build(sample);
    // Removes 5 of the 7 bytes of "GLOBE=3", the last record's text. Parse then keeps the first
    // two bookmarks and reports the file as incomplete.
    seeds.emplace_back("cut-record.bin", std::vector<uint8_t>(whole.begin(), whole.end() - 5));
    auto negative = *Build({{"x", 0, true, "GLOBE=1"}});
    // The record head starts at 4 + 128; its bytes 2 and 3 hold the length, set here to -1. Parse
    // reads empty data and stops after the one record, leaving the 7 text bytes unread.
    negative[4 + kTitleField + 2] = 0xFF; // length -1
    negative[4 + kTitleField + 3] = 0xFF;
    seeds.emplace_back("negative-length.bin", negative);
    auto huge = *Build({{"x", 0, true, "GLOBE=1"}});
    // Stores the count 0x7FFFFFFF, least significant byte first. Only one title field follows, so
    // Parse runs out at the second title and returns no bookmarks.
    huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;
    seeds.emplace_back("huge-count.bin", huge);
    return seeds;
}

} // namespace bookmarks
