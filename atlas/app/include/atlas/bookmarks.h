// Bookmarks: what pane 0 showed (a globe request or a page address) under a title, the two parallel
// lists the main frame keeps, and the bookmark file "BM.BIN" in the save folder.
//
// File: N (32-bit little-endian), N title fields of 128 bytes (text, NUL, anything), then N records:
// pane id (low byte), is-globe (0 or 1), length L (16-bit signed), L bytes of text without a NUL.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BookmarkRecord {
    int paneId = -1; // -1: no bookmark
    bool isGlobe = false;
    std::string data; // globe-request text or page address
};

constexpr int kMaxBookmarks = 50;        // the Add command is disabled at this many
constexpr int kBookmarkTitleField = 128; // bytes per stored title, NUL included
constexpr int kMaxBookmarkTitle = 127;
constexpr int kMaxBookmarkData = 1023; // what the reader's 1024-byte area holds
constexpr int kFirstBookmarkId = 3584; // ID_BOOKMARK_FIRST
constexpr int kLastBookmarkId = 4095;
constexpr int kFixedBookmarkItems = 3; // Add, Delete, separator
// What the command range can list after the fixed items: a file claiming more is damaged.
constexpr int kMaxStoredBookmarks = kLastBookmarkId - kFirstBookmarkId + 1 - kFixedBookmarkItems;

// The two lists, always of the same length.
struct BookmarkLists {
    std::vector<std::string> titles;
    std::vector<BookmarkRecord> records;

    void Add(const std::string& title, const BookmarkRecord& record);
    // Nothing for an index outside 0..count-1.
    void Delete(int index);
    int Count() const { return int(titles.size()); }
};

// The file's bytes for the lists: titles cut to 127 characters, data to 1023.
std::vector<uint8_t> EncodeBookmarks(const BookmarkLists& lists);
// Appends the complete bookmarks of `bytes` to the lists. True when the whole file was sound; false
// for a count beyond what the command range holds or the bytes present, a length outside 0..1023
// or a short file: the bookmarks before the damage are kept (a count below 1 is no bookmark and sound).
bool DecodeBookmarks(std::string_view bytes, BookmarkLists& lists);

// Whole-file save and load on a Windows-form path. Saving writes a temporary file and renames it,
// so a failed write keeps the old file; loading a missing file is false and changes nothing.
BOOL SaveBookmarkFile(const std::string& path, const BookmarkLists& lists);
BOOL LoadBookmarkFile(const std::string& path, BookmarkLists& lists);

// A globe bookmark's request text: GLOBE=%d, the eye (RPX..RPZ, "%5.f"), the view direction
// (PNX..PNZ), the up vector (UPX..UPZ) and ROT ("%5.4f"), with a decimal point in any locale.
std::string FormatGlobeRequest(int globe, const double eye[3], const double viewDir[3], const double up[3],
                               double rotation);
