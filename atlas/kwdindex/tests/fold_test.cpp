/*
 * Checks AccentFoldTable and FoldCompare. The table maps lowercase letters to uppercase and the
 * listed high bytes to plain capitals. FoldCompare orders texts by their folded bytes, looking at
 * no more than kFoldLimit bytes of each.
 */
#include "kwdindex/keyword_index.h"

#include <gtest/gtest.h>

#include <string>

TEST(AccentFold, TableMapsExactlyTheListedBytes)
{
    InitAccentFoldTable();
    InitAccentFoldTable(); // harmless twice
    int changed = 0;
    for (int c = 0; c < 256; ++c)
        changed += AccentFoldTable[c] != c;
    // Exactly 85 bytes fold to another byte. NUL must stay 0, because the prefix comparisons rely
    // on no other byte folding to zero.
    EXPECT_EQ(changed, 85);
    EXPECT_EQ(AccentFoldTable[0], 0);
    EXPECT_EQ(AccentFoldTable[uint8_t('q')], 'Q');
    EXPECT_EQ(AccentFoldTable[uint8_t('Q')], 'Q');
    const struct {
        unsigned char from;
        char to;
    } samples[] = {{0xE0, 'A'}, {0xC6, 'A'}, {0xE6, 'A'}, {0xE7, 'C'}, {0xCB, 'E'},
                   {0xEC, 'I'}, {0xD1, 'N'}, {0xF8, 'O'}, {0xD8, 'O'}, {0xDC, 'U'},
                   {0xFD, 'Y'}, {0xFF, 'Y'}, {0xDD, 'Y'}, {0xF0, 'D'}, {0xD0, 'D'}};
    for (auto s : samples)
        EXPECT_EQ(AccentFoldTable[s.from], static_cast<unsigned char>(s.to)) << int(s.from);
    for (unsigned char same : {0xDF, 0xFE, 0xDE, 0xD7, 0xF7, 0x8A, 0x9A, 0xB5})
        EXPECT_EQ(AccentFoldTable[same], same) << int(same);
}

TEST(AccentFold, Compare)
{
    InitAccentFoldTable();
    struct Case {
        const char* text;
        const char* key;
        int result;
    };
    const Case cases[] = {
        {"\xE9"
         "cole",
         "ECOLE", 0},
        {"\xC9"
         "cole",
         "\xE9"
         "COLE",
         0},
        {"ecole",
         "\xC9"
         "COLE",
         0},
        {"a", "B", -1},
        {"b", "A", 1},
        {"ab", "abc", -1},
        {"abc", "AB", 1},
        {"", "", 0},
        {"", "a", -1},
        {"Z", "\xE0", 1}, // \xE0 folds to A
        {"\xDF", "SS", 1},
        {"a b", "ab", -1},
        {"\xFF", "y", 0},
    };
    // Swapping the texts must flip the sign. "\xDF" against "SS" gives 1 because each byte folds
    // to one byte, never to two.
    for (const Case& c : cases) {
        EXPECT_EQ(FoldCompare(c.text, c.key), c.result) << c.text << " / " << c.key;
        EXPECT_EQ(FoldCompare(c.key, c.text), -c.result) << c.text << " / " << c.key;
    }
    // A null text compares as empty.
    EXPECT_EQ(FoldCompare(nullptr, ""), 0);
}

TEST(AccentFold, TextsAreCutAtTheLimit)
{
    std::string limit(kFoldLimit, 'A');
    // Bytes past kFoldLimit are ignored, while a text one byte short of the limit sorts before it.
    EXPECT_EQ(FoldCompare(limit + "B", limit), 0);
    EXPECT_EQ(FoldCompare(std::string(100000, 'a'), limit), 0);
    EXPECT_EQ(FoldCompare((limit + "Z").c_str(), limit.c_str()), 0);
    EXPECT_EQ(FoldCompare(std::string(kFoldLimit - 1, 'A'), limit), -1);
}
