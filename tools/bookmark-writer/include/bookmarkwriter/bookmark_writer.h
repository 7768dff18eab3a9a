// Writes bookmark files ("BM.BIN"): a count, one 128-byte title field per bookmark, then one
// record per bookmark (pane id byte, globe flag byte, 16-bit length, data text).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace bookmarks {

struct Bookmark {
    std::string title; // Windows-1252, at most kMaxTitle characters
    int paneId = 0;    // stored as its low 8 bits
    bool isGlobe = true;
    std::string data; // globe-request text or URL, at most kMaxData characters
};

constexpr size_t kTitleField = 128;
constexpr size_t kMaxTitle = kTitleField - 1;
constexpr size_t kMaxData = 1023; // what the atlas reads back into its 1024-byte area

// The file bytes; nothing (with a reason) when a title or a data text is too long or holds a NUL,
// since the atlas would read such a bookmark back cut. Title fields are zero after the text.
std::optional<std::vector<uint8_t>> Build(const std::vector<Bookmark>& list, std::string* error = nullptr);

// Reads a file the way the atlas loads it: every bookmark read before the bytes run out is kept;
// `complete` tells whether the whole file was read. A count below 1 means none.
std::vector<Bookmark> Parse(std::span<const uint8_t> bytes, bool* complete = nullptr);

// The globe-request text of a globe bookmark: GLOBE, the eye (RPX..RPZ, metres), the view
// direction (PNX..PNZ), the up vector (UPX..UPZ) and ROT, in the atlas's number formats.
std::string GlobeRequest(int globe, const double eye[3], const double viewDir[3], const double up[3], double rotation);

// Seed files for the bookmark reader's fuzz harness: valid files of every kind and damaged ones.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds();

} // namespace bookmarks
