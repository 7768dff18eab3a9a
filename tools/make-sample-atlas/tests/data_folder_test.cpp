// Lookups in a data folder: Windows-form names without regard to case, and INI values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "atlas_check.h"
#include "sample/data_folder.h"

namespace {

namespace fs = std::filesystem;

// The scratch tree mixes an upper-case EARTH folder with a lower-case html one, so a lookup must
// match each path element without regard to case, whichever side is the upper-case one.
TEST(DataFolder, FindsWindowsNamesWithoutRegardToCase)
{
    const std::string root = sample_test::ScratchDir("lookup");
    fs::create_directories(root + "/EARTH");
    fs::create_directories(root + "/html/moreinfo");
    std::ofstream(root + "/EARTH/E_LO.ZEQ") << "x";
    std::ofstream(root + "/html/moreinfo/earth.htm") << "x";
    // The cases cover backslash and slash separators, doubled separators, "." elements, an absent
    // file, a name that ends at a folder, and ".." elements that climb above the root; the last
    // three must give no path at all.
    struct Case {
        const char* name;
        const char* found; // relative to the root, or nullptr
    } cases[] = {
        {"EARTH\\E_LO.ZEQ", "/EARTH/E_LO.ZEQ"},
        {"earth/e_lo.zeq", "/EARTH/E_LO.ZEQ"},
        {"HTML\\MOREINFO\\EARTH.HTM", "/html/moreinfo/earth.htm"},
        {"HTML\\\\moreinfo\\.\\earth.htm", "/html/moreinfo/earth.htm"},
        {"EARTH\\E_MID.ZEQ", nullptr},
        {"EARTH", nullptr}, // a folder is no data file
        {"EARTH\\..\\..\\etc\\passwd", nullptr},
    };
    for (const Case& c : cases) {
        const auto path = sample::FindDataFile(root, c.name);
        if (c.found) {
            // The path found keeps the case on disk, not the case asked for: "earth/e_lo.zeq"
            // gives root + "/EARTH/E_LO.ZEQ".
            EXPECT_EQ(path, root + c.found) << c.name;
        } else {
            EXPECT_FALSE(path) << c.name;
        }
    }
    fs::remove_all(root);
}

// Section and key match without regard to case, and the first matching key wins, so RADIUS gives
// "6378" and not the later "1". The value is trimmed of blanks and CR. A key from another section,
// or a section that is absent, gives no value.
TEST(DataFolder, IniValuesComeFromTheirSectionFirstMatchTrimmed)
{
    const std::string ini =
        "; comment\r\n[Globe]\r\nRADIUS = 6378 \r\nradius=1\r\n[FILES]\r\nSCALES=EARTH\\SCALES.TXT\r\n";
    EXPECT_EQ(sample::IniValue(ini, "GLOBE", "radius"), "6378");
    EXPECT_EQ(sample::IniValue(ini, "files", "SCALES"), "EARTH\\SCALES.TXT");
    EXPECT_FALSE(sample::IniValue(ini, "GLOBE", "SCALES"));
    EXPECT_FALSE(sample::IniValue(ini, "GRID", "RADIUS"));
}

} // namespace
