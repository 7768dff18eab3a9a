/*
 * Tests the Win32-style file layer against a fresh test machine folder. The fixture writes a small
 * tree and maps drive D: onto the data folder. DOS paths in any case, with backslashes, then reach
 * those files through _l* handles, attribute and directory calls, wildcard search and whole-file
 * reads and writes. The tests also check that whole-file writes stay atomic under concurrency. The
 * last test checks where the machine folder is placed, that it is private, and where the home
 * folder comes from when HOME is unset.
 */
#include "platform/files.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class FilesTest : public ::testing::Test {
protected:
    TestMachine m;
    void SetUp() override
    {
        m.write("dir/a.txt", "0123456789");
        m.write("dir/B.TXT", "b");
        m.write("dir/c.dat", "c");
        m.write("dir/sub/d.txt", "d");
        paths::SetDrive('D', m.dataDir());
    }
};

TEST_F(FilesTest, LowLevelFileFunctions)
{
    // The upper-case path still finds dir/a.txt, which holds the 10 bytes "0123456789".
    HFILE f = _lopen("D:\\DIR\\A.TXT", OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buf[16] = {};
    EXPECT_EQ(_lread(f, buf, 4), 4u);
    EXPECT_STREQ(buf, "0123");
    // Seeking -2 from the end of 10 bytes lands at 8, so a 16-byte read returns only the last 2
    // bytes and leaves the position at 10.
    EXPECT_EQ(_llseek(f, -2, FILE_END), 8);
    EXPECT_EQ(_lread(f, buf, 16), 2u);
    EXPECT_EQ(_llseek(f, 0, FILE_CURRENT), 10);
    // 10 - 20 would fall before the start, so the seek fails with -1.
    EXPECT_EQ(_llseek(f, -20, FILE_CURRENT), -1);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(_lread(-1, buf, 1), UINT(HFILE_ERROR));

    // Positional reads leave the file's position alone; past the end they read nothing.
    f = _lopen("D:\\DIR\\A.TXT", OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char at[16] = {};
    EXPECT_EQ(_lread(f, buf, 1), 1u);
    // The earlier _lread left the position at 1. ReadFileAt(6, 3) returns "678", and a read from 8
    // is cut to 2 bytes. Offset 50 reads nothing, and an offset near 2^64 fails instead of
    // wrapping. The position check after them must still give 1.
    EXPECT_EQ(ReadFileAt(f, 6, at, 3), 3u);
    EXPECT_STREQ(at, "678");
    EXPECT_EQ(ReadFileAt(f, 8, at, 16), 2u);
    EXPECT_EQ(ReadFileAt(f, 50, at, 4), 0u);
    EXPECT_EQ(ReadFileAt(f, ~uint64_t(0) - 1, at, 4), UINT(HFILE_ERROR));
    EXPECT_EQ(_llseek(f, 0, FILE_CURRENT), 1);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(ReadFileAt(f, 0, at, 1), UINT(HFILE_ERROR));

    // A position past what the 32-bit result can hold is a failure, not a wrapped number.
    std::string big = m.dataDir() + "/big.bin";
    std::FILE* sparse = std::fopen(big.c_str(), "wb");
    ASSERT_NE(sparse, nullptr);
    // 3 << 30 is a 3 GiB sparse file, past 0x7FFFFFFF, the largest value _llseek's result can
    // hold. Seeking to its end fails, while 0x7FFFFFFF itself works.
    ASSERT_EQ(::ftruncate(::fileno(sparse), (off_t(3) << 30)), 0);
    std::fclose(sparse);
    f = _lopen("D:\\big.bin", OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_llseek(f, 0, FILE_END), -1);
    EXPECT_EQ(_llseek(f, 0x7FFFFFFF, FILE_BEGIN), 0x7FFFFFFF);
    _lclose(f);

    EXPECT_EQ(_lopen("D:\\dir\\missing.txt", OF_READ), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_lopen("D:\\dir", OF_READ), HFILE_ERROR); // a folder is not a file
    EXPECT_EQ(_lopen("Z:\\x", OF_READ), HFILE_ERROR);
}

TEST_F(FilesTest, AttributesDirectoriesAndErrors)
{
    EXPECT_EQ(GetFileAttributesA("D:\\DIR") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("D:\\dir\\a.txt") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA("D:\\nothing"), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(CreateDirectoryA("D:\\newdir", nullptr));
    // Folder names compare without case, so NEWDIR is the folder just made.
    EXPECT_FALSE(CreateDirectoryA("D:\\NEWDIR", nullptr)); // same folder, other case
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA("D:\\no\\such\\parent", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // CreateDirectories makes the missing parents that CreateDirectoryA refused.
    EXPECT_TRUE(files::CreateDirectories("D:\\no\\such\\parent"));
    EXPECT_TRUE(files::IsDirectory("D:\\NO\\SUCH\\PARENT"));

    char small[2];
    // A 2-byte buffer is too small, so the call returns the size needed with the terminator. Given
    // that size, it returns the length without it: need - 1.
    DWORD need = GetCurrentDirectoryA(sizeof small, small);
    std::string cwd(need, '\0');
    EXPECT_EQ(GetCurrentDirectoryA(need, cwd.data()), need - 1);

    char win[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(win, sizeof win), 0u);
    EXPECT_EQ(std::string(win), m.machineDir() + "/windows");
}

TEST_F(FilesTest, FindFilesWithWildCards)
{
    auto find = [](const char* pattern) {
        std::set<std::string> names;
        WIN32_FIND_DATAA fd;
        HFIND h = FindFirstFileA(pattern, &fd);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.insert(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
        return names;
    };
    // *.txt matches a.txt and B.TXT regardless of case, but not sub/d.txt, so the search stays
    // within one folder. *.* also lists the folder sub.
    EXPECT_EQ(find("D:\\dir\\*.txt"), (std::set<std::string>{"B.TXT", "a.txt"}));
    EXPECT_EQ(find("D:\\DIR\\?.dat"), (std::set<std::string>{"c.dat"}));
    EXPECT_EQ(find("D:\\dir\\*.*"), (std::set<std::string>{"B.TXT", "a.txt", "c.dat", "sub"}));
    // A pattern with no match gives INVALID_HANDLE_VALUE, an empty set, and ERROR_FILE_NOT_FOUND.
    EXPECT_TRUE(find("D:\\dir\\*.zip").empty());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, WholeFileReadAndAtomicWrite)
{
    EXPECT_EQ(files::ReadAll("D:\\dir\\a.txt")->size(), 10u);
    // The file holds 10 bytes, above the limit of 5, so ReadAll gives nothing.
    EXPECT_FALSE(files::ReadAll("D:\\dir\\a.txt", 5)); // above the caller's limit
    EXPECT_FALSE(files::ReadAll("D:\\dir"));
    ASSERT_TRUE(files::WriteAll("D:\\dir\\a.txt", "new", 3));
    EXPECT_EQ(files::ReadAll("D:\\dir\\a.txt")->size(), 3u);
    // The four entries are a.txt, B.TXT, c.dat and sub.
    EXPECT_EQ(files::List("D:\\dir").size(), 4u); // no temporary file left behind
    // WriteAll creates no missing parent folders.
    EXPECT_FALSE(files::WriteAll("D:\\missing\\x", "a", 1));
    std::FILE* f = files::Open("D:\\DIR\\SUB\\D.TXT", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'd');
    std::fclose(f);
}

// Two threads rewrite one file while a third reads it: every read sees one writer's whole content,
// and no temporary file is left.
TEST_F(FilesTest, ConcurrentWholeFileWritesNeverTear)
{
    const std::string path = m.dataDir() + "/shared.bin";
    const std::string contents[2] = {std::string(8192, 'a'), std::string(8192, 'b')};
    ASSERT_TRUE(files::WriteAllNative(path, contents[0].data(), contents[0].size()));
    std::atomic<int> failed{0};
    std::atomic<bool> done{false};
    auto writer = [&](int which) {
        for (int k = 0; k < 80; ++k)
            failed += !files::WriteAllNative(path, contents[which].data(), contents[which].size());
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1);
    std::thread watcher([&] {
        while (!done) {
            auto bytes = files::ReadAllNative(path);
            std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
            if (text != contents[0] && text != contents[1])
                ++failed;
        }
    });
    a.join();
    b.join();
    done = true;
    watcher.join();
    EXPECT_EQ(failed, 0);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m.dataDir()))
        ++entries;
    // Only dir and shared.bin remain, so no write left its temporary file behind.
    EXPECT_EQ(entries, 2); // dir/ and shared.bin
}

TEST(MachineFolder, IsPrivateAndNeverInASharedFolder)
{
    // A private folder stands in for XDG_DATA_HOME. HOME and XDG_DATA_HOME are saved so the end of
    // the test can put them back. kEnvVar is unset, so the folder comes from XDG_DATA_HOME, and
    // Reset drops the folder already worked out.
    std::string pattern = (std::filesystem::temp_directory_path() / "atlas-xdg-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    ::unsetenv(machine::kEnvVar);
    ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    machine::Reset();
    EXPECT_EQ(machine::Folder(), pattern + "/atlas-machine");
    ASSERT_TRUE(machine::CreateFolders());
    struct stat st;
    ASSERT_EQ(::stat(machine::Folder().c_str(), &st), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Without HOME the home folder is the user's own, from the password database.
    ::unsetenv("HOME");
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(machine::HomeFolder(), entry->pw_dir);
    // The environment is put back and the folder reset, so later tests work out the folder again
    // from the real settings.
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    machine::Reset();
    std::filesystem::remove_all(pattern);
}
