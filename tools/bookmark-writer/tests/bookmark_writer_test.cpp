// Bookmark files: the byte layout the atlas reads, the limits of its reader, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "bookmarkwriter/bookmark_writer.h"

namespace {

// The checks below show the layout: a count in the first four bytes, one 128-byte title field a
// bookmark, then for each bookmark four header bytes (pane id's low byte, globe flag, data length
// as 7 then 0) and its data.
TEST(BookmarkWriter, LaysOutCountTitleFieldsThenRecords)
{
    const auto bytes = bookmarks::Build({{"Paris", 0, true, "GLOBE=1"}, {"Page", 300, false, "HTML\\A.HTM"}});
    ASSERT_TRUE(bytes);
    // Count plus two title fields: 4 + 256 = 260 bytes before the first record header; the tail
    // adds 4 + 7 for "GLOBE=1" and 4 + 10 for "HTML\A.HTM".
    const size_t records = 4 + 2 * 128;
    ASSERT_EQ(bytes->size(), records + 4 + 7 + 4 + 10);
    EXPECT_EQ((*bytes)[0], 2);
    EXPECT_EQ(std::memcmp(bytes->data() + 4, "Paris\0\0\0", 8), 0);
    EXPECT_EQ((*bytes)[4 + 127], 0) << "title fields are zero after the text";
    EXPECT_EQ(std::memcmp(bytes->data() + 4 + 128, "Page", 4), 0);
    EXPECT_EQ((*bytes)[records], 0);
    EXPECT_EQ((*bytes)[records + 1], 1);
    EXPECT_EQ((*bytes)[records + 2], 7);
    EXPECT_EQ((*bytes)[records + 3], 0);
    EXPECT_EQ(std::memcmp(bytes->data() + records + 4, "GLOBE=1", 7), 0);
    // 300 & 0xFF is 44, which is why the second bookmark reads back with paneId 44 below.
    EXPECT_EQ((*bytes)[records + 11], 300 & 0xFF) << "the pane id keeps its low byte";
    EXPECT_EQ((*bytes)[records + 12], 0);

    bool complete = false;
    const auto back = bookmarks::Parse(*bytes, &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].title, "Page");
    EXPECT_EQ(back[1].paneId, 44);
    EXPECT_FALSE(back[1].isGlobe);
    EXPECT_EQ(back[1].data, "HTML\\A.HTM");
}

TEST(BookmarkWriter, RefusesWhatTheAtlasWouldReadBackCut)
{
    // A title field is 128 bytes with a zero after the text, so 127 characters is the longest; a
    // NUL inside a title would be read back cut there.
    struct Case {
        const char* what;
        bookmarks::Bookmark bookmark;
        bool ok;
    } cases[] = {
        {"longest title", {std::string(127, 't'), 0, true, "GLOBE=1"}, true},
        {"title of 128", {std::string(128, 't'), 0, true, "GLOBE=1"}, false},
        {"longest data", {"t", 0, false, std::string(1023, 'u')}, true},
        {"data of 1024", {"t", 0, false, std::string(1024, 'u')}, false},
        {"NUL in a title", {std::string("a\0b", 3), 0, true, "GLOBE=1"}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refusal gives no bytes and a non-empty error; an accepted list leaves the error empty.
        EXPECT_EQ(bookmarks::Build({c.bookmark}, &error).has_value(), c.ok) << c.what;
        EXPECT_EQ(error.empty(), c.ok) << c.what;
    }
}

TEST(BookmarkReader, KeepsWhatWasReadBeforeTheBytesRunOut)
{
    const auto whole = *bookmarks::Build({{"a", 0, true, "GLOBE=1"}, {"b", 0, true, "GLOBE=2"}});
    bool complete = true;
    auto cut = whole;
    // Dropping the last byte cuts the second record's data, so Parse keeps only the first record
    // and reports the list incomplete.
    cut.resize(cut.size() - 1);
    const auto list = bookmarks::Parse(cut, &complete);
    EXPECT_FALSE(complete);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].data, "GLOBE=1");

    // 132 zero bytes: a count of 0 followed by one empty title field.
    EXPECT_TRUE(bookmarks::Parse(std::vector<uint8_t>(4 + 128, 0), &complete).empty());
    EXPECT_TRUE(complete) << "a count of 0 means none";
}

TEST(BookmarkWriter, GlobeRequestUsesTheAtlasNumberFormats)
{
    // The expected text shows positions rounded to whole numbers (12262000.4 gives 12262000) and
    // directions and ROT with four decimals (0.85294 gives 0.8529).
    const double eye[3] = {12262000.4, -2162000, 7189000}, dir[3] = {0.85294, 0.15, -0.5}, up[3] = {0, 0, 1};
    EXPECT_EQ(bookmarks::GlobeRequest(3, eye, dir, up, 1.5),
              "GLOBE=3,RPX=12262000,RPY=-2162000,RPZ=7189000,PNX=0.8529,PNY=0.1500,PNZ=-0.5000,UPX=0.0000,"
              "UPY=0.0000,UPZ=1.0000,ROT=1.5000");
}

TEST(BookmarkSeeds, ValidSeedsReadWholeAndDamagedOnesDoNotCrashTheReader)
{
    const auto seeds = bookmarks::Seeds();
    ASSERT_GE(seeds.size(), 5u);
    for (const auto& [name, bytes] : seeds) {
        bool complete = false;
        const auto list = bookmarks::Parse(bytes, &complete);
        // Seeds whose names contain "cut" or "huge" must read as incomplete; every other seed must
        // read whole.
        const bool damaged = name.find("cut") != std::string::npos || name.find("huge") != std::string::npos;
        EXPECT_EQ(complete, !damaged) << name;
        // Even from damaged bytes, no bookmark's data may exceed kMaxData.
        for (const auto& b : list)
            EXPECT_LE(b.data.size(), bookmarks::kMaxData) << name;
    }
}

} // namespace
