/*
 * Runs the argv echo helper at ARGV_ECHO_PATH through ShellExecuteA and shell::Spawn, then checks
 * what reached it. SpawnTest points ARGV_ECHO_OUT at a file in a scratch folder; the output read
 * back from there is NUL-separated records, which ParseEcho sorts into working folder, session,
 * open descriptors and arguments. The tests cover exact argument splitting without a shell,
 * descriptor inheritance, reaping of the child and the failures Spawn reports.
 */
#include "platform/shell.h"
#include "platform/shell_spawn.h"
#include "shell_fixture.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using shelltest::ScopedEnv;
using shelltest::ScratchDir;

struct Echo {
    std::string cwd;
    std::string session;
    std::string fds;
    std::vector<std::string> args;
};

Echo ParseEcho(const std::string& data)
{
    Echo e;
    // r.rfind(prefix, 0) == 0 tests for a prefix; records with none of the four prefixes are
    // ignored, and a repeated one overwrites, except arg, which appends in order.
    for (const std::string& r : shelltest::SplitNul(data)) {
        if (r.rfind("cwd=", 0) == 0)
            e.cwd = r.substr(4);
        else if (r.rfind("session=", 0) == 0)
            e.session = r.substr(8);
        else if (r.rfind("fds=", 0) == 0)
            e.fds = r.substr(4);
        else if (r.rfind("arg=", 0) == 0)
            e.args.push_back(r.substr(4));
    }
    return e;
}

bool ProcessGone(pid_t pid)
{
    // Polls /proc every 10 ms for at most 500 rounds, about 5 s; an unreaped child keeps its /proc
    // entry, so this fails for one left as a zombie.
    for (int i = 0; i < 500; ++i) {
        if (!std::filesystem::exists("/proc/" + std::to_string(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class SpawnTest : public ::testing::Test {
protected:
    // Declaration order matters: out is built from scratch and echoOut from out, and members
    // initialize in that order.
    ScratchDir scratch;
    std::string out = scratch / "echo.out";
    ScopedEnv echoOut{"ARGV_ECHO_OUT", out};
};

TEST_F(SpawnTest, HostileParametersArriveAsExactArgumentsWithoutAShell)
{
    // The folder name holds a separator and a command substitution that a shell would act on.
    const std::string work = scratch / "work folder; $(x)";
    std::filesystem::create_directory(work);
    const std::string before = std::filesystem::current_path();

    // Each of these would do something else if a shell saw it.
    const std::string parameters =
        R"x("two words" semi;colon "$(touch pwned)" `touch pwned2` 'single' C:\dir\file )x"
        R"x("C:\Program Files\\" \"quoted\" "a ""b"" c" > redirect | pipe && and * ~ %PATH% "")x";
    // Only double quotes group; single quotes and backquotes stay as text; a doubled quote inside
    // quotes gives one quote; backslashes stay literal except before a quote, where two give one
    // backslash and one escapes the quote; and "" yields an empty argument.
    const std::vector<std::string> expected = {"two words",
                                               "semi;colon",
                                               "$(touch pwned)",
                                               "`touch",
                                               "pwned2`",
                                               "'single'",
                                               R"(C:\dir\file)",
                                               R"(C:\Program Files\)",
                                               R"("quoted")",
                                               R"(a "b" c)",
                                               ">",
                                               "redirect",
                                               "|",
                                               "pipe",
                                               "&&",
                                               "and",
                                               "*",
                                               "~",
                                               "%PATH%",
                                               ""};

    intptr_t r = ShellExecuteA(nullptr, "open", ARGV_ECHO_PATH, parameters.c_str(), work.c_str(), SW_SHOWNORMAL);
    // ShellExecuteA reports success with a value above 32.
    ASSERT_GT(r, 32);
    std::optional<std::string> data = shelltest::WaitForFile(out);
    ASSERT_TRUE(data);
    Echo e = ParseEcho(*data);
    EXPECT_EQ(e.args, expected);
    EXPECT_EQ(e.cwd, work);
    EXPECT_EQ(e.session, "1");
    // Our own current folder stays where it was.
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    // None of the substitutions or the redirection ran in the work folder.
    EXPECT_FALSE(std::filesystem::exists(work + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(work + "/pwned2"));
    EXPECT_FALSE(std::filesystem::exists(work + "/redirect"));
}

TEST_F(SpawnTest, ChildIsReapedAndInheritsNoDescriptors)
{
    // A descriptor opened without close-on-exec, as other code in the process might leave one.
    int leaky = open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are taken, so a fresh one is 3 or above.
    ASSERT_GE(leaky, 3);
    shell::SpawnResult r = shell::Spawn({ARGV_ECHO_PATH, {"x"}, scratch.path()});
    // Closed only after Spawn, so it was open while the child started.
    close(leaky);
    ASSERT_TRUE(r) << r.error;
    std::optional<std::string> data = shelltest::WaitForFile(out);
    ASSERT_TRUE(data);
    Echo e = ParseEcho(*data);
    // The child sees only standard input, output and error.
    EXPECT_EQ(e.fds, "0,1,2");
    EXPECT_EQ(e.args, std::vector<std::string>{"x"});
    EXPECT_EQ(e.cwd, scratch.path());
    // The pid's /proc entry must vanish, which shows Spawn's child was reaped.
    EXPECT_TRUE(ProcessGone(r.pid)) << "child " << r.pid << " left behind";
}

TEST_F(SpawnTest, FailuresAreReportedNotStarted)
{
    // A missing program, a missing working folder and an empty path each make Spawn return a false
    // result.
    EXPECT_FALSE(shell::Spawn({scratch / "missing", {}, {}}));
    EXPECT_FALSE(shell::Spawn({ARGV_ECHO_PATH, {}, scratch / "no such folder"}));
    EXPECT_FALSE(shell::Spawn({"", {}, {}}));
    // A file without the execute permission is not a program.
    shelltest::WriteFile(scratch / "plain", "data");
    shell::SpawnResult r = shell::Spawn({scratch / "plain", {}, {}});
    EXPECT_FALSE(r);
    // The error field carries the errno value, here EACCES.
    EXPECT_EQ(r.error, EACCES);
}

} // namespace
