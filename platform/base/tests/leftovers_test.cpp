// What a killed program leaves behind and a folder opened to others: the next start puts it right.
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has ended: a child that exits at once, waited for.
pid_t GoneProcess()
{
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(Leftovers, TemporaryFilesOfKilledWritesAreRemovedOthersStay)
{
    TestMachine m;
    std::string dir = m.dataDir();
    std::string dead = std::to_string(GoneProcess());
    // A process killed during WriteAll leaves exactly such a file beside the one it wrote.
    pid_t killed = ::fork();
    if (killed == 0) {
        std::ofstream(dir + "/USER.LBV.tmp-" + std::to_string(::getpid()) + "-1") << "half";
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string killedFile = "USER.LBV.tmp-" + std::to_string(killed) + "-1";

    const char* kept[] = {"USER.LBV", "BM.BIN.tmp-x-1", "notes.tmp-12", "a.tmp--1", ".tmp-1-1"};
    for (const char* name : kept)
        Touch(dir + "/" + name);
    std::string ours = "BM.BIN.tmp-" + std::to_string(::getpid()) + "-7"; // a write of this process
    std::string parent = "BM.BIN.tmp-1-2";                                // a process that is alive
    std::string stale = "BM.BIN.tmp-" + dead + "-12";
    for (const std::string& name : {ours, parent, stale})
        Touch(dir + "/" + name);
    std::filesystem::create_directory(dir + "/folder.tmp-" + dead + "-1"); // not a file
    ASSERT_TRUE(std::filesystem::exists(dir + "/" + killedFile));

    EXPECT_EQ(files::RemoveStaleTemporaries(dir), 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + killedFile));
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + stale));
    for (const std::string& name : {std::string(kept[0]), std::string(kept[1]), std::string(kept[2]),
                                    std::string(kept[3]), std::string(kept[4]), ours, parent})
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder.tmp-" + dead + "-1"));
}

TEST(Leftovers, AMachineFolderOpenToOthersIsTightenedAtStart)
{
    TestMachine m;
    std::string dir = m.machineDir();
    std::filesystem::create_directories(dir + "/windows");
    Touch(dir + "/registry.txt");
    Touch(dir + "/drives.ini");
    Touch(dir + "/windows/plnx.ini");
    std::string stale = dir + "/registry.txt.tmp-" + std::to_string(GoneProcess()) + "-1";
    Touch(stale);
    for (const std::string& path : {dir, dir + "/windows"})
        ::chmod(path.c_str(), 0777);
    for (const std::string& path : {dir + "/registry.txt", dir + "/drives.ini", dir + "/windows/plnx.ini"})
        ::chmod(path.c_str(), 0666);

    EXPECT_TRUE(machine::Claim());
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(ModeOf(dir + "/windows"), 0700u);
    EXPECT_EQ(ModeOf(dir + "/registry.txt"), 0600u);
    EXPECT_EQ(ModeOf(dir + "/drives.ini"), 0600u);
    EXPECT_EQ(ModeOf(dir + "/windows/plnx.ini"), 0600u);
    EXPECT_FALSE(std::filesystem::exists(stale));

    // A write after start keeps the folder as it is now.
    ASSERT_TRUE(machine::CreateFolders());
    EXPECT_EQ(ModeOf(dir), 0700u);
}

TEST(Leftovers, AMissingMachineFolderIsNotMadeAtStart)
{
    TestMachine m;
    std::filesystem::remove_all(m.machineDir());
    EXPECT_TRUE(machine::Claim());
    EXPECT_FALSE(std::filesystem::exists(m.machineDir()));
}

} // namespace
