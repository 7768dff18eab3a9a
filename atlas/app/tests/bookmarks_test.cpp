// Bookmark lists and the bookmark file: exact bytes, damaged files, limits, the globe text.
#include "atlas/bookmarks.h"

#include "atlas_fixture.h"
#include "pgformat/pg_format.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

namespace {

// The file as its format describes it, built byte by byte.
class FileBuilder {
public:
    // Four bytes, low first. A negative count keeps its two's-complement bits, so -1 is written as
    // FF FF FF FF.
    FileBuilder& Count(int32_t n)
    {
        Le(uint32_t(n), 4);
        return *this;
    }
    // The text, its NUL, then bytes without meaning.
    FileBuilder& Title(const std::string& text, char filler = '\0')
    {
        // A fixed field of kBookmarkTitleField bytes. The text must be shorter than the field,
        // because its NUL goes at index text.size(). The filler shows that bytes after the NUL are
        // ignored.
        std::string field(kBookmarkTitleField, filler);
        field.replace(0, text.size(), text);
        field[text.size()] = 0;
        bytes_ += field;
        return *this;
    }
    // A header of pane byte, globe flag and 16-bit length, then the data as given. The length need
    // not match the data, so damaged records can be forged.
    FileBuilder& Record(int pane, int isGlobe, int16_t length, const std::string& data)
    {
        bytes_ += char(pane);
        bytes_ += char(isGlobe);
        // A negative length keeps its low 16 bits, so -1 is written as FF FF.
        Le(uint16_t(length), 2);
        bytes_ += data;
        return *this;
    }
    FileBuilder& Raw(const std::string& raw)
    {
        bytes_ += raw;
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    // Little-endian: 0x0302 with size 2 appends 02 then 03.
    void Le(uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes_ += char(value >> (8 * i));
    }
    std::string bytes_;
};

// The data lengths, 17 and 19, are the L values the expected bytes spell out.
BookmarkLists TwoBookmarks()
{
    BookmarkLists lists;
    lists.Add("Mars", {0, true, "GLOBE=3,RPX=  100"});
    lists.Add("Page", {1, false, "C:\\ATLAS\\HTML\\A.HTM"});
    return lists;
}

TEST(BookmarkFile, EncodesToTheDocumentedBytesAndDecodesBack)
{
    // The count comes first, then every title, then every record; titles and records are not
    // interleaved.
    std::string expected = FileBuilder()
                               .Count(2)
                               .Title("Mars")
                               .Title("Page")
                               .Record(0, 1, 17, "GLOBE=3,RPX=  100")
                               .Record(1, 0, 19, "C:\\ATLAS\\HTML\\A.HTM")
                               .Bytes();
    std::vector<uint8_t> bytes = EncodeBookmarks(TwoBookmarks());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    BookmarkLists read;
    ASSERT_TRUE(DecodeBookmarks(expected, read));
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.titles, TwoBookmarks().titles);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.records[i].paneId, TwoBookmarks().records[i].paneId);
        EXPECT_EQ(read.records[i].isGlobe, TwoBookmarks().records[i].isGlobe);
        EXPECT_EQ(read.records[i].data, TwoBookmarks().records[i].data);
    }
}

// The pane id is stored in one byte, so 300 reads back as 300 - 256 = 44. The 200-character title
// and the 1500-byte data come back cut to their limits.
TEST(BookmarkFile, PaneIdsKeepTheirLowByteAndLongTextsAreCut)
{
    BookmarkLists lists;
    lists.Add(std::string(200, 't'), {300, true, std::string(1500, 'd')});
    std::vector<uint8_t> bytes = EncodeBookmarks(lists);
    BookmarkLists read;
    ASSERT_TRUE(DecodeBookmarks(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), read));
    EXPECT_EQ(read.records[0].paneId, 44);
    EXPECT_EQ(read.titles[0], std::string(kMaxBookmarkTitle, 't'));
    EXPECT_EQ(read.records[0].data, std::string(kMaxBookmarkData, 'd'));
}

TEST(BookmarkFile, DamagedFilesKeepOnlyCompleteBookmarks)
{
    const std::string good = FileBuilder().Record(0, 1, 3, "a=1").Bytes();
    // One damaged or edge file per row: its bytes, whether decoding reports the file sound, and
    // which titles survive.
    struct Case {
        const char* what;
        std::string bytes;
        // A file can be unsound yet still yield the bookmarks read before the damage, for example
        // "a" in the cut-second-record row.
        bool sound;
        std::vector<std::string> titles;
    } cases[] = {
        {"no bytes", "", false, {}},
        {"cut count", std::string("\x01\x00", 2), false, {}},
        {"N = 0", FileBuilder().Count(0).Title("x").Bytes() + good, true, {}},
        {"N = -1", FileBuilder().Count(-1).Bytes(), true, {}},
        {"N = 10^9", FileBuilder().Count(1000000000).Title("x").Bytes() + good, false, {}},
        {"N above what the command range holds",
         [] {
             // Every title and record is present, so only the count exceeding kMaxStoredBookmarks
             // can make this file unsound.
             FileBuilder b;
             b.Count(kMaxStoredBookmarks + 1);
             for (int i = 0; i <= kMaxStoredBookmarks; ++i)
                 b.Title("t");
             for (int i = 0; i <= kMaxStoredBookmarks; ++i)
                 b.Record(0, 0, 0, "");
             return b.Bytes();
         }(),
         false,
         {}},
        {"cut titles", FileBuilder().Count(2).Title("a").Raw("b").Bytes(), false, {}},
        {"cut second record",
         FileBuilder().Count(2).Title("a").Title("b").Bytes() + good + std::string("\x00\x01", 2),
         false,
         {"a"}},
        {"record data shorter than L", FileBuilder().Count(1).Title("a").Record(0, 1, 10, "abc").Bytes(), false, {}},
        {"L = 2000",
         FileBuilder().Count(2).Title("a").Title("b").Bytes() + good +
             FileBuilder().Record(0, 0, 2000, std::string(2000, 'u')).Bytes(),
         false,
         {"a"}},
        {"L = -1", FileBuilder().Count(1).Title("a").Record(0, 0, -1, "").Bytes(), false, {}},
        {"title without NUL is cut to 127",
         FileBuilder().Count(1).Raw(std::string(kBookmarkTitleField, 'x')).Bytes() + good,
         true,
         {std::string(kMaxBookmarkTitle, 'x')}},
        {"data with a NUL ends there",
         FileBuilder().Count(1).Title("a", '#').Record(0, 1, 3, std::string("a\0b", 3)).Bytes(),
         true,
         {"a"}},
    };
    for (const Case& c : cases) {
        BookmarkLists lists;
        EXPECT_EQ(DecodeBookmarks(c.bytes, lists), c.sound) << c.what;
        EXPECT_EQ(lists.titles, c.titles) << c.what;
        // Whatever fails, titles and records stay paired one to one.
        EXPECT_EQ(lists.records.size(), lists.titles.size()) << c.what;
    }
}

// Decoding appends rather than replaces: 2 held plus 2 read gives 4.
TEST(BookmarkFile, ReadingAppendsToWhatTheListsHold)
{
    BookmarkLists lists = TwoBookmarks();
    std::vector<uint8_t> bytes = EncodeBookmarks(TwoBookmarks());
    ASSERT_TRUE(DecodeBookmarks(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), lists));
    EXPECT_EQ(lists.Count(), 4);
}

// The first save fails because the scratch C: drive has no SAVE folder yet. The load uses lower
// case for the path that was saved in upper case, and a failed load leaves the lists as they were.
TEST(BookmarkFile, SaveAndLoadThroughTheSaveFolderInAnyCase)
{
    AtlasMachine machine;
    ASSERT_TRUE(SaveBookmarkFile("C:\\SAVE\\BM.BIN", TwoBookmarks()) == FALSE) << "the folder does not exist";
    std::filesystem::create_directories(machine.cDrive() + "/save");
    ASSERT_TRUE(SaveBookmarkFile("C:\\SAVE\\BM.BIN", TwoBookmarks()));
    BookmarkLists read;
    ASSERT_TRUE(LoadBookmarkFile("C:\\save\\bm.bin", read));
    EXPECT_EQ(read.titles, TwoBookmarks().titles);
    EXPECT_FALSE(LoadBookmarkFile("C:\\save\\none.bin", read));
    EXPECT_EQ(read.Count(), 2);
}

TEST(BookmarkFile, AFailedWriteKeepsTheOldFile)
{
    AtlasMachine machine;
    std::filesystem::create_directories(machine.cDrive() + "/save");
    ASSERT_TRUE(SaveBookmarkFile("C:\\SAVE\\BM.BIN", TwoBookmarks()));
    std::string before = AtlasMachine::Read(machine.cDrive() + "/save/BM.BIN");

    // The file system takes only a few bytes: the write fails part way.
    struct rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    // 100 bytes is below the size of the new file, which needs at least three title fields, so the
    // write fails part way.
    struct rlimit small = old;
    small.rlim_cur = 100;
    // Without ignoring SIGXFSZ the process would be killed at the limit instead of the write
    // returning an error.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    BookmarkLists more = TwoBookmarks();
    more.Add("Third", {0, false, "x.htm"});
    BOOL saved = SaveBookmarkFile("C:\\SAVE\\BM.BIN", more);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(AtlasMachine::Read(machine.cDrive() + "/save/BM.BIN"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.cDrive() + "/save"), {}), 1)
        << "no temporary file is left";
}

// With 2 bookmarks, -1, 2 and 100 are all out of range. A real delete removes the title and its
// record together, and deletes on an empty list do nothing.
TEST(BookmarkLists, DeleteIgnoresIndicesOutsideTheList)
{
    BookmarkLists lists = TwoBookmarks();
    for (int index : {-1, 2, 100})
        lists.Delete(index);
    EXPECT_EQ(lists.Count(), 2);
    lists.Delete(0);
    EXPECT_EQ(lists.titles, std::vector<std::string>{"Page"});
    EXPECT_EQ(lists.records.size(), 1u);
    EXPECT_EQ(lists.records[0].paneId, 1);
    lists.Delete(0);
    lists.Delete(0);
    EXPECT_EQ(lists.Count(), 0);
}

// A locale whose decimal separator is a comma, built once into the test's scratch folder.
bool UseDecimalCommaLocale(const std::string& folder)
{
    // The locale is compiled into the scratch folder. If localedef fails but the compiled locale
    // is already there, it is still used.
    std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(folder + "/de_DE.UTF-8"))
        return false;
    ::setenv("LOCPATH", folder.c_str(), 1);
    // Only LC_NUMERIC changes, the category that sets the decimal separator.
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(GlobeRequest, FormatsWithPointsAndBlanksInADecimalCommaLocale)
{
    // The expected text shows the rules: eye values are rounded to whole numbers in five-wide
    // fields (-12.5 gives "  -12", 7.0 gives "    7"), and directions and ROT get four decimals
    // (0.00004 gives 0.0000).
    const double eye[3] = {3396190.4, -12.5, 7.0};
    const double dir[3] = {-1.0, 0.00004, 0.5};
    const double up[3] = {0.0, 0.0, 1.0};
    const std::string expected = "GLOBE=3,RPX=3396190,RPY=  -12,RPZ=    7,PNX=-1.0000,PNY=0.0000,PNZ=0.5000,"
                                 "UPX=0.0000,UPY=0.0000,UPZ=1.0000,ROT=-0.2500";
    EXPECT_EQ(FormatGlobeRequest(3, eye, dir, up, -0.25), expected);

    TestMachine scratch;
    if (!UseDecimalCommaLocale(scratch.root()))
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    char probe[16];
    // Proves the comma locale really formats numbers, so the match below shows the request text
    // does not depend on the locale.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale is in force";
    std::string text = FormatGlobeRequest(3, eye, dir, up, -0.25);
    // Reset before the comparison, so a failure does not leave the locale on for later tests.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    EXPECT_EQ(text, expected);

    // And it reads back as the numbers it holds.
    std::vector<PGParam> params;
    ASSERT_EQ(ReadPGParamText(params, text), 0);
    // The 11 fields are GLOBE, RPX to RPZ, PNX to PNZ, UPX to UPZ and ROT. Index 2 is RPY and
    // index 10 is ROT.
    ASSERT_EQ(params.size(), 11u);
    EXPECT_EQ(params[2].intValue, -12);
    EXPECT_FLOAT_EQ(params[10].floatValue, -0.25f);
}

} // namespace
