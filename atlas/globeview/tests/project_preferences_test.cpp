// Globe project files and the preferences record.
#include "globeview/globe_preferences.h"
#include "globeview/globe_project.h"
#include "globeview/globe_view_context.h"

#include "platform/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Both an empty path and the path of a file that does not exist must give the same defaults, so
// the reader treats a failed open like an empty project.
TEST(GlobeProject, AMissingOrUnnamedFileGivesEveryDefault)
{
    TestMachine machine;
    for (const std::string& path : {std::string(), machine.dataDir() + "/missing.ini"}) {
        GlobeProject p = ReadGlobeProjectFile(path);
        EXPECT_EQ(p.maxSlowdown, 3000);
        EXPECT_EQ(p.minSlowdown, 10);
        EXPECT_EQ(p.nonlinear, 5);
        EXPECT_FALSE(p.fragmentOn);
        EXPECT_EQ(p.clearColor, 0u);
        // Distances are held scaled up by 1000 from the file's numbers, as RADIUS=3000 in the next
        // test reads as 3000000; this default is already in the held unit.
        EXPECT_EQ(p.radius, 6000000);
        EXPECT_EQ(p.lat, 1);
        EXPECT_EQ(p.lon, 1);
        EXPECT_EQ(p.dist, 15000000);
        EXPECT_EQ(p.distMin, 1000000);
        EXPECT_EQ(p.distMax, 40000000);
        EXPECT_EQ(p.labelVanishDist, 999999000);
        EXPECT_FALSE(p.grid);
        EXPECT_FALSE(p.labels);
        EXPECT_FALSE(p.shadow);
        EXPECT_TRUE(p.shadowRelativeScreen);
        EXPECT_FALSE(p.freeMotion);
        EXPECT_EQ(p.status, "Planet status string");
        EXPECT_EQ(p.scales, "");
        EXPECT_EQ(p.userIconStyle, "Labels\\user.txt");
        EXPECT_EQ(p.preferences, "");
        EXPECT_EQ(p.gridColor, 0xE7E7E7u);
        EXPECT_EQ(p.gridSpecColor, 0xE7FFE7u);
        EXPECT_EQ(p.gridSpecColor1, 0xE7FFE7u);
        EXPECT_EQ(p.latBelts, 5);
        EXPECT_EQ(p.lonQuadBelts, 5);
        EXPECT_FALSE(p.isTropic);
        // Only the first of the 32 layer sets is on by default; the loop checks that each of the
        // other 31 is off.
        EXPECT_TRUE(p.layerSetOn[0]);
        for (int i = 1; i < 32; ++i)
            EXPECT_FALSE(p.layerSetOn[i]) << i;
    }
}

TEST(GlobeProject, ReadsItsKeysWithTheirConversions)
{
    TestMachine machine;
    std::string path = machine.write("p.ini", "[SPEED]\nMAX_SLOWDOWN=200\nNONLINEAR=9\n"
                                              "[FRAGMENT]\nCENTER_LAT=10\nCENTER_LON=20.5\nARC_WIDTH=30\n"
                                              "ARC_HEIGHT=\nCLEAR_COLOR=1,2,3\n"
                                              "[GLOBE]\nRADIUS=3000\nDIST=500\nGRID=01\nLABELS=2\n"
                                              "SHADOW=1\nFREE_MOTION=1\nSTATUS=Mars\n"
                                              "[FILES]\nSCALES=scales.txt\nUSER1=c:\\x\\u.vol\n"
                                              "[GRID]\nLAT_BELTS=3\nIS_TROPIC=1\n"
                                              "[LAYERSET]\nON=0101" +
                                                  std::string(40, '1') + "\n");
    GlobeProject p = ReadGlobeProjectFile(path);
    EXPECT_EQ(p.maxSlowdown, 200);
    EXPECT_EQ(p.nonlinear, 5) << "only the key with its trailing blank is read";
    EXPECT_TRUE(p.fragmentOn) << "an empty value converts to 0";
    EXPECT_EQ(p.centerLon, 20.5);
    EXPECT_EQ(p.arcHeight, 0);
    // CLEAR_COLOR=1,2,3 packs as 0x030201: the first number is the low byte and the third the high
    // byte.
    EXPECT_EQ(p.clearColor, 0x030201u);
    // The file's distances are multiplied by 1000: RADIUS=3000 gives 3000000 and DIST=500 gives
    // 500000.
    EXPECT_EQ(p.radius, 3000000);
    EXPECT_EQ(p.dist, 500000);
    // GRID=01 reads as the number 1 and turns the flag on, while LABELS=2 leaves its flag off, so
    // the number must be 1, not just non-zero.
    EXPECT_TRUE(p.grid);
    EXPECT_FALSE(p.labels);
    EXPECT_TRUE(p.shadow);
    EXPECT_TRUE(p.freeMotion);
    EXPECT_EQ(p.status, "Mars");
    EXPECT_EQ(p.scales, "scales.txt");
    EXPECT_EQ(p.user1, "c:\\x\\u.vol");
    EXPECT_EQ(p.latBelts, 3);
    EXPECT_TRUE(p.isTropic);
    // The ON string is 44 characters, 0101 then forty 1s; character i sets layer set i, so set 31
    // takes a '1' from the run.
    EXPECT_FALSE(p.layerSetOn[0]);
    EXPECT_TRUE(p.layerSetOn[1]);
    EXPECT_FALSE(p.layerSetOn[2]);
    EXPECT_TRUE(p.layerSetOn[31]);
}

// An empty value counts as 0 and keeps the fragment on, but a key left out, text after the number
// or a value that is not finite turns the fragment off.
TEST(GlobeProject, FragmentNeedsAllFourNumbersWhole)
{
    TestMachine machine;
    struct Case {
        const char* what;
        const char* body;
        bool on;
    };
    const Case cases[] = {
        {"all four", "CENTER_LAT=1\nCENTER_LON=2\nARC_WIDTH=3\nARC_HEIGHT=4\n", true},
        {"height left out", "CENTER_LAT=1\nCENTER_LON=2\nARC_WIDTH=3\n", false},
        {"trailing text", "CENTER_LAT=1x\nCENTER_LON=2\nARC_WIDTH=3\nARC_HEIGHT=4\n", false},
        {"not finite", "CENTER_LAT=inf\nCENTER_LON=2\nARC_WIDTH=3\nARC_HEIGHT=4\n", false},
    };
    for (const Case& c : cases) {
        std::string path = machine.write("f.ini", std::string("[FRAGMENT]\n") + c.body);
        EXPECT_EQ(ReadGlobeProjectFile(path).fragmentOn, c.on) << c.what;
    }
}

TEST(GlobeProject, DistancesThatMakeNoRangeTakeTheDefaults)
{
    TestMachine machine;
    struct Case {
        const char* body;
        double radius, distMin, distMax;
    };
    // A bad radius falls back to 6000000 alone: in the first case DIST_MIN=10 and DIST_MAX=20 are
    // still kept as 10000 and 20000. A zero minimum, a minimum not below the maximum, or an
    // infinite maximum resets both distances together.
    const Case cases[] = {
        {"RADIUS=0\nDIST_MIN=10\nDIST_MAX=20\n", 6000000, 10000, 20000},
        {"RADIUS=-5\n", 6000000, 1000000, 40000000},
        {"RADIUS=nan\n", 6000000, 1000000, 40000000},
        {"DIST_MIN=0\nDIST_MAX=20\n", 6000000, 1000000, 40000000},
        {"DIST_MIN=30\nDIST_MAX=20\n", 6000000, 1000000, 40000000},
        {"DIST_MIN=20\nDIST_MAX=20\n", 6000000, 1000000, 40000000},
        {"DIST_MIN=1\nDIST_MAX=inf\n", 6000000, 1000000, 40000000},
        {"RADIUS=1\nDIST_MIN=1\nDIST_MAX=2\n", 1000, 1000, 2000},
    };
    for (const Case& c : cases) {
        std::string path = machine.write("d.ini", std::string("[GLOBE]\n") + c.body);
        GlobeProject p = ReadGlobeProjectFile(path);
        EXPECT_EQ(p.radius, c.radius) << c.body;
        EXPECT_EQ(p.distMin, c.distMin) << c.body;
        EXPECT_EQ(p.distMax, c.distMax) << c.body;
    }
}

TEST(GlobeProject, LastPathElementKeepsNamesInTheirFolder)
{
    // Only the text after the last '\\', '/' or ':' is kept, so "c:prefs" gives "prefs"; a
    // trailing separator, ".." or "." gives an empty name.
    EXPECT_EQ(LastPathElement("prefs.bin"), "prefs.bin");
    EXPECT_EQ(LastPathElement("..\\..\\etc\\passwd"), "passwd");
    EXPECT_EQ(LastPathElement("c:prefs"), "prefs");
    EXPECT_EQ(LastPathElement("a/b/"), "");
    EXPECT_EQ(LastPathElement(".."), "");
    EXPECT_EQ(LastPathElement("x\\."), "");
}

// The record is shadow, grid and 32 layer sets, each four bytes: 4 + 4 + 32 × 4 = 136.
TEST(GlobePreferences, TheFileIs136LittleEndianBytes)
{
    GlobePreferences p;
    p.shadow = 1;
    p.grid = 0;
    p.layerSetOn[0] = 1;
    p.layerSetOn[31] = 0x01020304;
    auto bytes = p.ToBytes();
    ASSERT_EQ(bytes.size(), 136u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[8], 1);
    // Layer set 31 starts at byte 8 + 31 × 4 = 132; 0x01020304 stored little-endian puts 4 there
    // and 1 at byte 135.
    EXPECT_EQ(bytes[132], 4);
    EXPECT_EQ(bytes[135], 1);

    GlobePreferences back;
    back.FromBytes(bytes.data(), bytes.size());
    EXPECT_EQ(back.ToBytes(), bytes);
}

TEST(GlobePreferences, ReadsShortFilesWritesWholeAndStaysInTheSaveFolder)
{
    TestMachine machine;
    const std::string folder = machine.dataDir() + "/save/";
    // The save folder is set on the shared context, so the test resets it at its end to keep it
    // from the tests after it.
    TheGlobeViewContext().plainHostSaveFolder = folder;
    GlobeViewHost& host = GetGlobeViewHost();
    std::filesystem::create_directories(folder);
    GlobePreferences p;
    p.shadow = 5;
    p.layerSetOn[3] = 1;
    EXPECT_FALSE(p.Read(host.MakeSavePath("absent.bin")));
    EXPECT_EQ(p.shadow, 0) << "the numbers are zeroed before the open";
    EXPECT_EQ(p.layerSetOn[3], 0);

    // An 8-byte file gives shadow and grid and all layer sets off.
    {
        std::ofstream out(folder + "short.bin", std::ios::binary);
        // Two 32-bit little-endian ones: shadow and grid both become 1.
        const char eight[8] = {1, 0, 0, 0, 1, 0, 0, 0};
        out.write(eight, 8);
    }
    // Set before the read, this value shows that a file shorter than the record zeroes the layer
    // sets it does not hold.
    p.layerSetOn[2] = 1;
    ASSERT_TRUE(p.Read(host.MakeSavePath("short.bin")));
    EXPECT_EQ(p.shadow, 1);
    EXPECT_EQ(p.grid, 1);
    EXPECT_EQ(p.layerSetOn[2], 0);

    p.layerSetOn[5] = 1;
    // The "..\\elsewhere" part is dropped, so the file lands in the save folder as prefs.bin and
    // no folder outside it is made.
    ASSERT_TRUE(p.Write(host.MakeSavePath("..\\elsewhere\\prefs.bin")));
    EXPECT_EQ(std::filesystem::file_size(folder + "prefs.bin"), 136u);
    EXPECT_FALSE(std::filesystem::exists(machine.dataDir() + "/elsewhere"));
    GlobePreferences q;
    ASSERT_TRUE(q.Read(host.MakeSavePath("prefs.bin")));
    EXPECT_EQ(q.ToBytes(), p.ToBytes());

    // An empty name and ".." have no last element, so no save path is made and both calls fail.
    EXPECT_FALSE(p.Write(host.MakeSavePath("")));
    EXPECT_FALSE(p.Read(host.MakeSavePath("..")));
    TheGlobeViewContext().Reset();
}

TEST(GlobePreferences, WritingWhatTheFileHoldsLeavesTheFileAlone)
{
    TestMachine machine;
    const std::string path = machine.dataDir() + "/prefs.bin";
    // A failed stat returns inode 0, which the check after the first write rejects, so a missing
    // file cannot pass.
    auto inode = [&path] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    GlobePreferences p;
    p.grid = 1;
    p.layerSetOn[4] = 1;
    ASSERT_TRUE(p.Write(path));
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    // Writing the same record again keeps the inode, so the write compares the file with the
    // record first and leaves it alone when they match.
    ASSERT_TRUE(p.Write(path));
    EXPECT_EQ(inode(), first) << "the same record is not written again";

    // Anything else in the file, of the same size or longer, is replaced by the record.
    auto bytes = p.ToBytes();
    // One file is all zeros at the record's size; the other is the record plus one byte, so the
    // compare must cover the whole file and not just its first 136 bytes.
    const std::vector<std::string> others = {
        std::string(136, '\0'), std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) + "x"};
    for (const std::string& other : others) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << other;
        }
        ASSERT_TRUE(p.Write(path));
        GlobePreferences back;
        ASSERT_TRUE(back.Read(path));
        EXPECT_EQ(back.ToBytes(), bytes) << "file of " << other.size() << " bytes";
        EXPECT_EQ(std::filesystem::file_size(path), 136u);
    }
    p.grid = 0;
    const ino_t before = inode();
    ASSERT_TRUE(p.Write(path));
    // A new inode shows a changed record replaces the file with a new one rather than writing into
    // the old one.
    EXPECT_NE(inode(), before) << "a changed record is written";
}

} // namespace
