#include "platform/path_mapper.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

class PathMapperTest : public ::testing::Test {
protected:
    TestMachine m;
    std::string data = m.dataDir();
    void SetUp() override
    {
        m.write("html/info.html", "page");
        m.write("Html2/Sub Dir/File.TXT", "x");
        m.write("globes/Earth/EARTH.dat", "e");
        paths::SetDrive('D', data);
    }
};

TEST_F(PathMapperTest, MapsDrivesSeparatorsAndCase)
{
    m.write("twin/Same.txt", "1");
    m.write("twin/SAME.TXT", "2");
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"D:\\HTML\\INFO.HTML", data + "/html/info.html"},
        {"d:/html/info.html", data + "/html/info.html"},
        {"D:\\\\html//\\info.html", data + "/html/info.html"},
        {"D:\\html2\\sub dir\\file.txt", data + "/Html2/Sub Dir/File.TXT"},
        {"D:\\GLOBES\\earth\\earth.DAT", data + "/globes/Earth/EARTH.dat"},
        {"D:\\html\\.\\..\\HTML\\info.html", data + "/html/info.html"},
        {"D:\\..\\..\\html\\info.html", data + "/html/info.html"}, // never above the drive's root
        {"D:\\html\\new.txt", data + "/html/new.txt"},             // missing names kept as written
        {"D:\\NoSuch\\Deeper\\x.txt", data + "/NoSuch/Deeper/x.txt"},
        {"D:\\twin\\Same.txt", data + "/twin/Same.txt"}, // the spelling given wins where it exists
        {"D:\\TWIN\\Same.txt", data + "/twin/Same.txt"},
        {"D:\\twin\\same.txt", data + "/twin/SAME.TXT"},        // else the first match in byte order
        {"D:\\html\\info.html\\x", data + "/html/info.html/x"}, // a file is no folder
        {"D:", data},
        {"D:\\", data},
    };
    for (auto& c : cases)
        EXPECT_EQ(paths::MapPath(c.in), c.out) << c.in;
}

TEST_F(PathMapperTest, ReadingAPathReadsTheFileItMapsTo)
{
    // Reading opens the path as spelled before mapping it: whatever the spelling, the bytes are
    // those of the file the mapper names, and a path the mapper cannot use reads nothing.
    m.write("twin/Same.txt", "1");
    m.write("twin/SAME.TXT", "2");
    std::filesystem::create_symlink(data + "/nowhere.txt", data + "/dangling.txt");
    std::filesystem::create_symlink(data + "/twin/Same.txt", data + "/link.txt");
    struct Case {
        const char* path;
        const char* holds; // nullptr: nothing is read
    } cases[] = {
        {"D:\\html\\info.html", "page"},
        {"D:\\HTML\\INFO.HTML", "page"},
        {"D:\\twin\\Same.txt", "1"},
        {"D:\\twin\\same.txt", "2"},
        {"D:\\twin\\SAME.TXT", "2"},
        {"D:\\..\\html\\.\\info.html", "page"},
        {"D:\\link.txt", "1"},
        {"D:\\dangling.txt", nullptr},
        {"D:\\html", nullptr},
        {"D:\\html\\missing.txt", nullptr},
        {"Q:\\html\\info.html", nullptr},
        {"D:", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        auto bytes = files::ReadAll(c.path);
        ASSERT_EQ(bytes.has_value(), c.holds != nullptr) << c.path;
        if (c.holds) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.holds) << c.path;
        }
        // The spelled path, where it names a file, is the one the mapper gives.
        std::optional<std::string> spelled = paths::AsSpelled(c.path);
        if (spelled && std::filesystem::exists(*spelled)) {
            EXPECT_EQ(*spelled, paths::MapPath(c.path)) << c.path;
        }
    }
    EXPECT_FALSE(paths::AsSpelled("D:").has_value()) << "a drive's root is no file";
    EXPECT_FALSE(paths::AsSpelled("Q:\\x").has_value()) << "an unmapped drive";
}

// The look-ups a call makes on the file system, counted by the mapper.
template <class Call> uint64_t LookupsOf(Call call)
{
    const uint64_t before = paths::LookupCount();
    call();
    return paths::LookupCount() - before;
}

TEST_F(PathMapperTest, ReadersOpenAFileThatIsThereWithoutLookingItUp)
{
    m.write("globes/Earth/earth.ini", "[GLOBE]\nRADIUS=6378\n");
    // The mapper itself looks a path up once before it would search; the readers open first.
    EXPECT_EQ(LookupsOf([] { (void)paths::ToNative("D:\\globes\\Earth\\EARTH.dat"); }), 1u);
    struct Case {
        const char* what;
        std::function<bool()> read;
    } cases[] = {
        {"ReadAll", [] { return files::ReadAll("D:\\globes\\Earth\\EARTH.dat").has_value(); }},
        {"Open for reading",
         [] {
             std::FILE* f = files::Open("D:\\globes\\Earth\\EARTH.dat", "rb");
             const bool opened = f != nullptr && std::fgetc(f) == 'e';
             if (f)
                 std::fclose(f);
             return opened;
         }},
        {"Exists", [] { return files::Exists("D:\\globes\\Earth\\EARTH.dat"); }},
        {"IsDirectory", [] { return files::IsDirectory("D:\\globes\\Earth"); }},
        {"a profile snapshot",
         [] {
             profile::Snapshot in("D:\\globes\\Earth\\earth.ini");
             return in.GetInt("GLOBE", "RADIUS", 0) == 6378;
         }},
    };
    for (const Case& c : cases) {
        bool read = false;
        EXPECT_EQ(LookupsOf([&] { read = c.read(); }), 0u) << c.what;
        EXPECT_TRUE(read) << c.what;
    }
    // Written in another case, the file is still found: by a search, as the mapper finds it.
    std::FILE* f = files::Open("D:\\GLOBES\\EARTH\\earth.DAT", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'e');
    std::fclose(f);
    profile::Snapshot upper("D:\\GLOBES\\EARTH\\EARTH.INI");
    EXPECT_EQ(upper.GetInt("GLOBE", "RADIUS", 0), 6378);
    EXPECT_TRUE(files::IsDirectory("D:\\GLOBES\\EARTH"));
    EXPECT_FALSE(files::IsDirectory("D:\\GLOBES\\EARTH\\EARTH.INI"));
    EXPECT_TRUE(files::Exists("D:\\GLOBES\\EARTH\\EARTH.INI"));
}

TEST_F(PathMapperTest, AReaderSearchesForAMissingFileOnce)
{
    // A file missing as spelled is searched for folder by folder; the reader's failed open has
    // shown that the spelled path is not there, so the search does not look it up again.
    for (const char* path :
         {"D:\\globes\\Earth\\missing.dat", "D:\\GLOBES\\earth\\Missing.dat", "D:\\nowhere\\deeper\\missing.dat"}) {
        const uint64_t mapping = LookupsOf([&] { (void)paths::ToNative(path); });
        EXPECT_EQ(LookupsOf([&] { EXPECT_FALSE(files::ReadAll(path)); }), mapping - 1) << path;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND)) << path;
        EXPECT_EQ(LookupsOf([&] { EXPECT_EQ(files::Open(path, "rb"), nullptr); }), mapping - 1) << path;
        EXPECT_EQ(LookupsOf([&] { EXPECT_FALSE(files::Exists(path)); }), mapping - 1) << path;
    }
    EXPECT_EQ(files::ReadAll("D:\\GLOBES\\earth\\earth.DAT").value_or(std::vector<uint8_t>{}).size(), 1u);

    // A missing file of a folder that is there as spelled: the path, the folder and a search of
    // the folder, however deep the folder lies; the path keeps the folder's own names.
    const std::string deep = "D:\\globes\\Earth\\a\\b\\c\\d";
    std::filesystem::create_directories(data + "/globes/Earth/a/b/c/d");
    EXPECT_EQ(LookupsOf([&] { (void)paths::ToNative(deep + "\\new.dat"); }), 3u);
    EXPECT_EQ(paths::MapPath(deep + "\\new.dat"), data + "/globes/Earth/a/b/c/d/new.dat");
    EXPECT_EQ(LookupsOf([&] { (void)paths::ToNative(deep + "\\New\\new.dat"); }), 4u) << "a missing folder";
    EXPECT_EQ(paths::MapPath("D:\\GLOBES\\earth\\A\\new.dat"), data + "/globes/Earth/a/new.dat");
    EXPECT_EQ(paths::MapPath("D:\\globes\\Earth\\A\\B\\C\\D\\new.dat"), data + "/globes/Earth/a/b/c/d/new.dat");
}

TEST_F(PathMapperTest, NativePathsUnmappedDrivesAndRelativePaths)
{
    EXPECT_EQ(paths::MapPath(data + "/HTML/Info.html"), data + "/html/info.html");
    EXPECT_FALSE(paths::ToNative("Q:\\x").has_value());
    EXPECT_FALSE(paths::ToNative("").has_value());
    char before[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(data.c_str()));
    EXPECT_EQ(paths::MapPath("HTML\\INFO.HTML"), data + "/html/info.html");
    EXPECT_EQ(paths::MapPath("..\\DATA\\html\\info.html"), data + "/html/info.html");
    EXPECT_EQ(paths::MapPath("."), data);
    SetCurrentDirectoryA(before);
}

TEST_F(PathMapperTest, FileWrittenUpperCaseIsReadLowerCase)
{
    HFILE f = _lcreat("D:\\save\\..\\BM.BIN", 0);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_EQ(_lwrite(f, "abc", 3), 3u);
    _lclose(f);
    auto bytes = files::ReadAll("D:\\bm.bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "abc");
    // Writing again under another case goes to the same file rather than a twin.
    ASSERT_TRUE(files::WriteAll("d:\\Bm.Bin", "xy", 2));
    EXPECT_EQ(files::List("D:\\").size(), 4u); // BM.BIN, Html2, globes, html
    EXPECT_EQ(files::ReadAll("D:\\BM.BIN")->size(), 2u);
}

TEST_F(PathMapperTest, DriveMapFileOfTheMachineFolder)
{
    std::ofstream(m.machineDir() + "/drives.ini") << "[Drives]\nE=" << data << "/html\nF:=" << data << "/globes\n";
    paths::ResetDrives();
    EXPECT_EQ(paths::MapPath("E:\\INFO.html"), data + "/html/info.html");
    EXPECT_EQ(paths::MapPath("f:\\earth"), data + "/globes/Earth");
    EXPECT_EQ(paths::MapPath("C:\\"), m.machineDir() + "/drive_c");
    EXPECT_FALSE(paths::ToNative("D:\\x")); // the SetDrive entry went with the reset
}

TEST_F(PathMapperTest, ADriveMapValueWithANulByteMapsNothing)
{
    std::ofstream(m.machineDir() + "/drives.ini", std::ios::binary)
        << "[Drives]\r\nE=" << data << "/html\r\nF=" << data << std::string("/x\r\x02\0\0", 6) << "\r\n";
    paths::ResetDrives();
    EXPECT_EQ(paths::MapPath("E:\\INFO.html"), data + "/html/info.html");
    EXPECT_FALSE(paths::ToNative("F:\\x"));
}

TEST_F(PathMapperTest, NonAsciiNamesConvertBetweenCodePageAndUtf8)
{
    m.write("caf\xC3\xA9/men\xC3\xBC.txt", "m"); // UTF-8 on disk
    EXPECT_EQ(paths::MapPath("D:\\CAF\xC9\\MEN\xDC.TXT"), data + "/caf\xC3\xA9/men\xC3\xBC.txt");
    EXPECT_EQ(paths::FromNative("caf\xC3\xA9"), "caf\xE9");
}

// Reading through the machine folder's drive (C:), its INI files and its registry leaves no folder
// behind on a machine never written to; the first write makes what it needs.
TEST(MachineFolder, ReadsCreateNothingAndTheFirstWriteCreatesTheFolder)
{
    TestMachine m;
    std::string fresh = m.root() + "/fresh/machine";
    ::setenv(machine::kEnvVar, fresh.c_str(), 1);
    machine::Reset();
    registry::Reload();

    EXPECT_FALSE(files::ReadAll("C:\\Program Files\\atlas.ini").has_value());
    EXPECT_EQ(GetFileAttributesA("c:\\windows\\win.ini"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(paths::ToNative("C:\\Data\\x.txt").has_value());
    char buffer[16] = "unchanged";
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "dflt", buffer, sizeof buffer, "plnx.ini"), 4u);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Atlas", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(m.root() + "/fresh"));

    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", "plnx.ini"));
    EXPECT_TRUE(std::filesystem::exists(fresh + "/windows/plnx.ini"));
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "dflt", buffer, sizeof buffer, "plnx.ini"), 1u);
    EXPECT_STREQ(buffer, "v");
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Atlas", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(machine::RegistryFile()));
}

// Folded names are kept per folder and read again when the folder changes: added, removed and
// renamed files are seen at the next lookup.
TEST_F(PathMapperTest, FolderIndexFollowsChangesToTheFolder)
{
    const std::string dir = m.dataDir() + "/many";
    std::filesystem::create_directories(dir);
    for (int k = 0; k < 50; ++k)
        m.write("many/file" + std::to_string(k) + ".dat", "x");
    // Time stamps in the past, as for a folder nobody touched for a while.
    auto age = [&](long secondsAgo) {
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= secondsAgo;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    };
    age(3600);
    paths::SetDrive('D', m.dataDir());
    EXPECT_EQ(paths::MapPath("D:\\MANY\\FILE7.DAT"), dir + "/file7.dat");
    EXPECT_EQ(paths::MapPath("D:\\MANY\\NEW.TXT"), dir + "/NEW.TXT"); // missing: kept as written

    m.write("many/new.txt", "n");
    age(3000);
    EXPECT_EQ(paths::MapPath("D:\\MANY\\NEW.TXT"), dir + "/new.txt");
    std::filesystem::rename(dir + "/file7.dat", dir + "/moved.dat");
    age(2000);
    EXPECT_EQ(paths::MapPath("D:\\MANY\\FILE7.DAT"), dir + "/FILE7.DAT");
    EXPECT_EQ(paths::MapPath("D:\\MANY\\MOVED.DAT"), dir + "/moved.dat");
    // Two names that fold alike: the first in byte order.
    m.write("many/Same.txt", "1");
    m.write("many/SAME.txt", "2");
    age(1000);
    EXPECT_EQ(paths::MapPath("D:\\many\\same.TXT"), dir + "/SAME.txt");
}
