// Data path resolution: prefixes, the hard disk before the CD, HTML addresses, the save folder.
#include "atlas/data_paths.h"

#include "atlas_fixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture pairing a scratch machine, whose C and D drives receive the test files, with a DataPaths
// whose hard-disk and URL prefixes are the same, so both prefix forms strip to one folder unless a
// test changes them.
class DataPathsTest : public ::testing::Test {
protected:
    DataPathsTest()
    {
        // Backslash-terminated prefixes; the resolved names in the tables below are these prefixes
        // joined to the upper-cased rest of the name.
        paths_.HdPath = "C:\\ATLAS\\";
        paths_.UrlPath = "C:\\ATLAS\\";
        paths_.CdPath = "D:\\";
    }
    AtlasMachine machine_;
    DataPaths paths_;
};

TEST_F(DataPathsTest, NamesResolveUnderTheHardDiskThenTheCdElseStayRelative)
{
    // Files on disk in mixed case: the mapper matches them without regard to case.
    AtlasMachine::Write(machine_.cDrive(), "Atlas/Maps/Earth.mod", "hd");
    // The same map also sits on the CD in another case, so the "on both" row shows the hard disk
    // taking precedence.
    AtlasMachine::Write(machine_.dDrive(), "maps/EARTH.MOD", "cd");
    AtlasMachine::Write(machine_.dDrive(), "Labels/user.TXT", "cd");
    AtlasMachine::Write(machine_.cDrive(), "Atlas/html/title.HTM", "hd");
    AtlasMachine::Write(machine_.dDrive(), "HTML/Start.htm", "cd");

    struct Case {
        const char* what;
        const char* in;
        const char* out;
    } cases[] = {
        {"only on the CD", "labels\\user.txt", "D:\\LABELS\\USER.TXT"},
        {"on both: the hard disk wins", "maps\\earth.mod", "C:\\ATLAS\\MAPS\\EARTH.MOD"},
        {"carrying the CD path, tried on the hard disk first", "D:\\MAPS\\EARTH.MOD", "C:\\ATLAS\\MAPS\\EARTH.MOD"},
        {"carrying the hard-disk path", "c:\\atlas\\labels\\user.txt", "D:\\LABELS\\USER.TXT"},
        {"text before the prefix goes with it", "FILE:///C:\\ATLAS\\HTML\\TITLE.HTM", "C:\\ATLAS\\HTML\\TITLE.HTM"},
        {"nowhere: the rest as it stands", "labels\\none.txt", "LABELS\\NONE.TXT"},
        {"two backslashes keep one", "\\\\labels\\user.txt", "D:\\\\LABELS\\USER.TXT"},
        {"two backslashes keep one, found nowhere", "\\\\labels\\none.txt", "\\LABELS\\NONE.TXT"},
        {"a leading backslash is dropped", "\\labels\\user.txt", "D:\\LABELS\\USER.TXT"},
        {"a folder is not a file", "maps", "MAPS"},
        {"empty", "", ""},
    };
    // The label is streamed on failure so a broken row can be told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(paths_.ResolvePath(c.in), c.out) << c.what;
}

// UrlPath spells the space as %20. Both the URL spelling and the plain one are expected to strip
// in any case, and the result carries HdPath's spelling, upper-cased.
TEST_F(DataPathsTest, AUrlFormHardDiskPathIsStrippedInAnyCase)
{
    paths_.HdPath = "C:\\MY ATLAS\\";
    paths_.UrlPath = "C:\\MY%20ATLAS\\";
    AtlasMachine::Write(machine_.cDrive(), "My Atlas/Html/A.htm", "x");
    EXPECT_EQ(paths_.ResolvePath("file:///c:\\my%20atlas\\html\\a.htm"), "C:\\MY ATLAS\\HTML\\A.HTM");
    EXPECT_EQ(paths_.ResolvePath("C:\\My Atlas\\html\\a.htm"), "C:\\MY ATLAS\\HTML\\A.HTM");
}

// Scheme prefixes in any case and a drive letter followed by a backslash count as absolute and
// come back unchanged. "C:A.HTM" has no backslash after the colon, so it is expected to be treated
// as relative. Relative names get "HTML\" prepended, and a name found on a drive resolves there,
// as Title.htm does on D.
TEST_F(DataPathsTest, HtmlAddressesAreLeftAloneOrResolvedUnderHtml)
{
    AtlasMachine::Write(machine_.dDrive(), "html/Title.htm", "cd");
    struct Case {
        const char* in;
        bool absolute;
        const char* out;
    } cases[] = {
        {"Title.htm", false, "D:\\HTML\\TITLE.HTM"},
        {"HTTP://example.org/a.htm", true, "HTTP://example.org/a.htm"},
        {"https://example.org/a.htm", true, "https://example.org/a.htm"},
        {"File://c:/x.htm", true, "File://c:/x.htm"},
        {"C:\\PAGES\\A.HTM", true, "C:\\PAGES\\A.HTM"},
        {"PAGES\\A.HTM", false, "HTML\\PAGES\\A.HTM"},
        {"\\PAGES\\A.HTM", false, "HTML\\\\PAGES\\A.HTM"},
        {"C:A.HTM", false, "HTML\\C:A.HTM"},
        {"", false, "HTML\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAbsoluteOrUrl(c.in), c.absolute) << c.in;
        EXPECT_EQ(ResolveHtmlPath(paths_, c.in), c.out) << c.in;
    }
}

// The first loop expects only the text after the last '/', '\' or drive colon to survive, joined
// to SaveFolder, so ".." components cannot climb out of the folder.
TEST_F(DataPathsTest, MakeSavePathKeepsOnlyTheFileName)
{
    paths_.SaveFolder = "C:\\SAVE\\";
    for (const char* in : {"LABELS\\USER.TXT", "LABELS/USER.TXT", "USER.TXT", "A/B\\USER.TXT", "C:USER.TXT",
                           "EARTH\\../../../victim/USER.TXT", "..\\..\\USER.TXT", "x:/../USER.TXT"}) {
        std::string path = in;
        paths_.MakeSavePath(path);
        EXPECT_EQ(path, "C:\\SAVE\\USER.TXT") << in;
    }
    // Nothing left that names a file of the folder: no path at all, never the folder itself or its parent.
    for (const char* in : {"", "..", ".", "EARTH\\..", "a/b/", "x\\.", "C:"}) {
        // Input such as "a/b/" or "C:" leaves an empty last component, and the path is expected to
        // be cleared rather than to name the folder.
        std::string path = in;
        paths_.MakeSavePath(path);
        EXPECT_EQ(path, "") << in;
    }
}

// Only an existing file counts: a drive root, a missing name and an empty name all give false.
TEST_F(DataPathsTest, FileExistsOnlyForReadableFiles)
{
    AtlasMachine::Write(machine_.cDrive(), "f.txt", "x");
    EXPECT_TRUE(FileExists("C:\\F.TXT"));
    EXPECT_FALSE(FileExists("C:\\"));
    EXPECT_FALSE(FileExists("C:\\missing.txt"));
    EXPECT_FALSE(FileExists(""));
}

} // namespace

#include "atlas/cd_file.h"

namespace {

TEST_F(DataPathsTest, DataFilesOpenTheResolvedName)
{
    AtlasMachine::Write(machine_.dDrive(), "Labels/user.TXT", "first line\r\nsecond");
    AtlasMachine::Write(machine_.cDrive(), "atlas/maps/Earth.mod", "hd");
    // The file classes resolve names through the current DataPaths; the pointer is reset at the
    // end because paths_ dies with the fixture.
    SetCurrentDataPaths(&paths_);

    CDFile binary;
    ASSERT_TRUE(binary.Open("maps\\earth.mod", CFile::modeRead));
    // Zero-filled and larger than the two bytes read, so the buffer stays a terminated string for
    // EXPECT_STREQ.
    char bytes[8] = {};
    EXPECT_EQ(binary.Read(bytes, sizeof bytes), 2u);
    EXPECT_STREQ(bytes, "hd");
    binary.Close();

    CTextFile text;
    // A forward slash and mixed case are expected to resolve to the file on the CD.
    ASSERT_TRUE(text.Open("LABELS/user.txt", CFile::modeRead));
    CString line;
    ASSERT_TRUE(text.ReadString(line));
    EXPECT_EQ(line.str(), "first line");
    text.Close();

    CFileException error;
    CDFile missing;
    EXPECT_FALSE(missing.Open("labels\\none.txt", CFile::modeRead, &error));
    // A failed open stores the resolved name, not the name given, in the exception.
    EXPECT_EQ(error.m_strFileName.str(), "LABELS\\NONE.TXT");
    EXPECT_FALSE(missing.Open("", CFile::modeRead));

    SetCurrentDataPaths(nullptr);
}

} // namespace
