/*
 * Checks the launcher's text helpers and script path resolution against tables of inputs and
 * expected results. The search helpers answer 1-based positions, with 0 for no match.
 * ResolveScriptPath depends on the global launcher path from SetLauncherExePath, which the last
 * test sets and then clears.
 */
#include "launcher/text_utils.h"
#include "launcher/script_paths.h"

#include <gtest/gtest.h>

#include <vector>

using namespace launcher;

TEST(XorChecksum, CombinesExactlyTheCountTruncatedTo16Bits)
{
    // The buffer holds 65546 bytes. Cast to uint16_t, the length wraps to 10, so only the first
    // ten bytes enter the checksum.
    std::vector<uint8_t> data(65536 + 10);
    for (size_t k = 0; k < data.size(); ++k)
        data[k] = uint8_t(k * 7 + 3);
    uint8_t first10 = 0;
    for (int k = 0; k < 10; ++k)
        first10 ^= data[size_t(k)];
    uint32_t length = uint32_t(data.size());
    EXPECT_EQ(XorChecksum(data.data(), uint16_t(length)), first10);
    EXPECT_EQ(XorChecksum(data.data(), 0), 0);
    const uint8_t bytes[] = {0x0F, 0xF0, 0xAA};
    // 0x0F ^ 0xF0 = 0xFF, and adding the third byte gives 0xFF ^ 0xAA = 0x55.
    EXPECT_EQ(XorChecksum(bytes, 2), 0xFF);
    EXPECT_EQ(XorChecksum(bytes, 3), 0x55);
}

struct SearchCase {
    const char* sub;
    const char* text;
    int expected;
};

TEST(LastPos, Table)
{
    // LastPos finds the last match, so "ab" in "abab" starts at 3. An empty search text matches
    // just past the end, at length + 1, so "" in "" gives 1.
    const SearchCase cases[] = {
        {"\\", "C:\\apps\\tool\\run.exe", 13},
        {"\\", "run.exe", 0},
        {"ab", "abab", 3},
        {"abc", "ab", 0},
        {"", "abc", 4},
        {"", "", 1},
        {"a", "A", 0}, // exact comparison
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastPos(c.sub, c.text), c.expected) << c.sub << " in " << c.text;
}

TEST(PosOutsideQuotes, Table)
{
    const SearchCase cases[] = {
        {"//", "A=\"http://x\" // comment", 14},
        {"//", "MESSAGE \"a//b\"", 0},
        {"//", "// all comment", 1},
        {"//", "X //", 3},
        {"/", "X /", 0},            // the last character is never visited
        {"//", "\"open // \"x", 0}, // quoted stretch ends without an unquoted match
        {"\"", "a\"b", 0},          // the quote character itself never matches
        {"//", "\"a\"//", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosOutsideQuotes(c.sub, c.text, '"'), c.expected) << c.text;
    // The quote character is a parameter: with apostrophes, the // between them is skipped and the
    // match is at 6.
    EXPECT_EQ(PosOutsideQuotes("//", "'//' //", '\''), 6);
}

TEST(PosCharOutsideQuotes, Table)
{
    struct Case {
        char c;
        const char* text;
        int expected;
    };
    // An = inside quotes is passed over, so in "x=y"=1 the match is the one at 6, after the
    // closing quote.
    const Case cases[] = {
        {'.', "MESSAGE \"a.b\"", 0},
        {'.', "W.SHOW", 2},
        {'=', "A=\"x=y\"", 2},
        {'=', "\"x=y\"=1", 6},
        {'.', "X.", 2}, // the last character counts here
        {'.', "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosCharOutsideQuotes(c.c, c.text), c.expected) << c.text;
}

TEST(PosText, Table)
{
    // PosText finds the first match and ignores case: "b" in "abcb" is 2. Unlike LastPos, an empty
    // search text gives 0, as does one longer than the text.
    const SearchCase cases[] = {
        {"!!launcher drive!!", "/x !!LAUNCHER DRIVE!!\\a", 4},
        {"!!launcher drive!!", "!!Launcher Drive!!", 1},
        {"abc", "xxABC", 3},
        {"", "abc", 0},
        {"abcd", "abc", 0},
        {"\xE9", "\xC9", 0}, // only a to z fold
        {"b", "abcb", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosText(c.sub, c.text), c.expected) << c.sub << " in " << c.text;
}

TEST(CombinePath, Table)
{
    struct Case {
        const char* folder;
        const char* relative;
        const char* expected;
    };
    const Case cases[] = {
        {"D:\\apps\\tool", "..\\bin\\run.exe", "D:\\apps\\bin\\run.exe"},
        {"D:\\apps\\tool\\", "..\\bin\\run.exe", "D:\\apps\\bin\\run.exe"},
        {"D:\\apps\\tool", ".\\run.exe", "D:\\apps\\tool\\run.exe"},
        {"D:\\apps\\tool", "run.exe", "D:\\apps\\tool\\run.exe"},
        {"D:\\apps\\tool", "\\run.exe", "D:\\apps\\tool\\\\run.exe"},
        {"D:\\apps\\tool", "..", "D:\\apps\\tool\\.."}, // the last segment is appended unchanged
        {"D:\\apps\\tool", "a\\.", "D:\\apps\\tool\\a\\."},
        {"D:", "..\\..\\x", "D:\\x"}, // no backslash left: nothing to remove
        {"tool", "..\\x", "tool\\x"},
        {"", "a\\b", "\\a\\b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CombinePath(c.folder, c.relative), c.expected) << c.folder << " + " << c.relative;
}

TEST(TextHelpers, UpperAZAndTrimSpaces)
{
    // Only a to z change, so 0xE9 and { pass through unchanged. TrimSpaces removes spaces only, so
    // a leading tab stays.
    EXPECT_EQ(UpperAZ("abz\xE9{"), "ABZ\xE9{");
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("\ta "), "\ta");
    EXPECT_EQ(TrimSpaces("    "), "");
}

TEST(ResolveScriptPath, Table)
{
    SetLauncherExePath("E:\\CD\\launcher.exe");
    struct Case {
        const char* reference;
        bool plain;
        const char* path;
        const char* archive;
    };
    // A reference splits into archive and member at the first colon, so "ab:c:d" gives archive ab
    // and member c:d. A drive-letter path, a relative path and an empty one stay plain.
    const Case cases[] = {
        {"pics.dat:frame1.bmp", false, "frame1.bmp", "pics.dat"},
        {"C:\\pics\\a.bmp", true, "C:\\pics\\a.bmp", ""},
        {":\\pics\\a.bmp", true, "E:\\pics\\a.bmp", ""},
        {"pics\\a.bmp", true, "pics\\a.bmp", ""},
        {"ab:c:d", false, "c:d", "ab"},
        {"", true, "", ""},
    };
    for (const auto& c : cases) {
        ScriptPath r = ResolveScriptPath(c.reference);
        EXPECT_EQ(r.plain, c.plain) << c.reference;
        EXPECT_EQ(r.path, c.path) << c.reference;
        EXPECT_EQ(r.archive, c.archive) << c.reference;
    }
    SetLauncherExePath("/opt/launcher");
    EXPECT_EQ(ResolveScriptPath(":\\a.bmp").path, "\\a.bmp"); // no drive to put it on
    // Cleared so that later tests do not see this launcher path.
    SetLauncherExePath("");
}
