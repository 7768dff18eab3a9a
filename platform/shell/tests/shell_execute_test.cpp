/*
 * Tests ShellExecuteA and shell::Execute against a fake xdg-open placed first on PATH, which
 * records its working folder and operands. The FakeOpener fixture writes that script into a
 * scratch folder and reads back what it wrote. The tests check several things: documents and
 * folders reach the opener as absolute paths, and only real programs run. Web addresses pass
 * whole, while other schemes, verbs and missing files are refused with Windows error codes. An
 * installed Executor receives the split request.
 */
#include "platform/shell.h"
#include "platform/testing/wait.h"
#include "shell_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using shelltest::ScopedEnv;
using shelltest::ScratchDir;

// A stand-in for the desktop's opener: records its operands and folder and does nothing else.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(bin);
        const std::string script = bin + "/xdg-open";
        // The script writes to a .tmp name and moves it into place, so WaitForFile never sees a
        // half-written record. Each printf ends its record with a NUL for SplitNul.
        shelltest::WriteFile(
            script, "#!/bin/sh\n"
                    "{ printf 'cwd=%s\\0' \"$(pwd -P)\"; for a in \"$@\"; do printf 'arg=%s\\0' \"$a\"; done; } "
                    "> \"$FAKE_OPEN_OUT.tmp\" && mv \"$FAKE_OPEN_OUT.tmp\" \"$FAKE_OPEN_OUT\"\n");
        // Without the execute bit, PATH lookup would pass the script over.
        chmod(script.c_str(), 0755);
    }

    // The operands the opener received, or nullopt when it did not run.
    std::optional<std::vector<std::string>> Received()
    {
        std::optional<std::string> data = shelltest::WaitForFile(out);
        if (!data)
            return std::nullopt;
        // Removing the file makes the next Received wait for a fresh run rather than reread this
        // one.
        std::filesystem::remove(out);
        std::vector<std::string> args;
        for (const std::string& r : shelltest::SplitNul(*data)) {
            if (r.rfind("arg=", 0) == 0)
                args.push_back(r.substr(4));
            // Set as a side effect; it keeps its old value if no cwd record came.
            if (r.rfind("cwd=", 0) == 0)
                lastCwd = r.substr(4);
        }
        return args;
    }

    // Checks at once, without waiting as Received does.
    bool OpenerRan() { return std::filesystem::exists(out); }

    // Declaration order matters: bin and out are built from scratch, and the two ScopedEnv members
    // use them. The environment is restored before scratch is removed.
    ScratchDir scratch;
    std::string bin = scratch / "bin";
    std::string out = scratch / "open.out";
    std::string lastCwd;
    ScopedEnv outEnv{"FAKE_OPEN_OUT", out};
    // Putting bin first makes the fake opener win over any xdg-open in /usr/bin or /bin.
    ScopedEnv pathEnv{"PATH", bin + ":/usr/bin:/bin"};
};

using Operands = std::vector<std::string>;

TEST_F(FakeOpener, DocumentsGoToTheOpenerAsAbsolutePaths)
{
    const std::string doc = scratch / "report.txt";
    shelltest::WriteFile(doc, "text");
    // Success is any value above 32. The operands show that the parameters are not passed on for a
    // document.
    ASSERT_GT(ShellExecuteA(nullptr, "Open", doc.c_str(), "ignored params", scratch.path().c_str(), SW_SHOWNORMAL), 32);
    EXPECT_EQ(Received(), Operands{doc});
    EXPECT_EQ(lastCwd, scratch.path());

    // A relative name that starts with "-" must not read as an option of the opener.
    shelltest::WriteFile(scratch / "-rf.txt", "text");
    {
        // The relative name must come out absolute, resolved against this folder.
        shelltest::ScopedCwd cwd(scratch.path());
        ASSERT_GT(ShellExecuteA(nullptr, "open", "-rf.txt", nullptr, nullptr, SW_SHOWNORMAL), 32);
    }
    EXPECT_EQ(Received(), Operands{scratch / "-rf.txt"});

    // A folder opens too.
    ASSERT_GT(ShellExecuteA(nullptr, nullptr, bin.c_str(), nullptr, nullptr, SW_SHOWNORMAL), 32);
    EXPECT_EQ(Received(), Operands{bin});
}

// A read-only disc shows every file with the execute bit, and a text file may begin with "#!":
// opening them as documents hands them to the opener. Only an ELF program, or a file started as a
// named program, runs.
TEST_F(FakeOpener, OnlyProgramsRunWhenOpened)
{
    const std::string readme = scratch / "readme.txt";
    const std::string notes = scratch / "notes.txt";
    const std::string marker = scratch / "ran";
    shelltest::WriteFile(readme, "plain text");
    shelltest::WriteFile(notes, "#!/bin/sh\ntouch '" + marker + "'\n");
    chmod(readme.c_str(), 0555);
    chmod(notes.c_str(), 0755);
    for (const std::string& doc : {readme, notes}) {
        ASSERT_GT(ShellExecuteA(nullptr, "open", doc.c_str(), nullptr, nullptr, SW_SHOWNORMAL), 32) << doc;
        EXPECT_EQ(Received(), Operands{doc});
    }
    // The marker's absence shows the "#!" script went to the opener and was not run.
    EXPECT_FALSE(std::filesystem::exists(marker));

    shell::ExecuteRequest program;
    program.verb = "open";
    program.file = notes;
    // Asking for a program runs the same script directly, and its marker appears.
    program.as = shell::ExecuteAs::Program;
    ASSERT_GT(shell::Execute(program), 32);
    EXPECT_TRUE(shelltest::WaitForFile(marker).has_value());
    EXPECT_FALSE(OpenerRan());

    // An ELF program with the execute bit runs when opened as a document too.
    const std::string elf = scratch / "tool";
    std::filesystem::copy_file("/bin/true", elf);
    chmod(elf.c_str(), 0755);
    ASSERT_GT(ShellExecuteA(nullptr, "open", elf.c_str(), nullptr, nullptr, SW_SHOWNORMAL), 32);
    EXPECT_FALSE(OpenerRan());
}

TEST_F(FakeOpener, WebAddressesArePassedWhole)
{
    const char* addresses[] = {
        "http://example.org/",
        "HTTP://EXAMPLE.ORG/Page.HTML",
        "https://example.org/a b?q=$(id)&r=`id`;x#frag",
        "HtTpS://example.org:8080/",
    };
    // Scheme case, spaces and shell characters must all survive as one operand.
    for (const char* address : addresses) {
        ASSERT_GT(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL), 32) << address;
        EXPECT_EQ(Received(), Operands{address});
    }
    // An address needs no working folder: a missing one is passed over.
    const std::string noFolder = scratch / "no folder";
    // For a document, a missing folder fails with SE_ERR_PNF instead.
    ASSERT_GT(ShellExecuteA(nullptr, "open", addresses[0], nullptr, noFolder.c_str(), SW_SHOWNORMAL), 32);
    EXPECT_EQ(Received(), Operands{addresses[0]});
}

TEST_F(FakeOpener, OtherSchemesAndVerbsAreRefused)
{
    struct Case {
        const char* verb;
        const char* file;
        intptr_t expected;
    } cases[] = {
        {"open", "file:///etc/passwd", SE_ERR_NOASSOC},   {"open", "javascript://alert(1)", SE_ERR_NOASSOC},
        {"open", "smb://server/share", SE_ERR_NOASSOC},   {"open", "ms-settings://x", SE_ERR_NOASSOC},
        {"print", "http://example.org/", SE_ERR_NOASSOC}, {"open", "", SE_ERR_FNF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellExecuteA(nullptr, c.verb, c.file, nullptr, nullptr, 1), c.expected) << c.file;
    const std::string missing = scratch / "missing.txt";
    EXPECT_EQ(ShellExecuteA(nullptr, "open", missing.c_str(), nullptr, nullptr, 1), SE_ERR_FNF);
    const std::string doc = scratch / "doc.txt";
    shelltest::WriteFile(doc, "x");
    const std::string noFolder = scratch / "no folder";
    EXPECT_EQ(ShellExecuteA(nullptr, "open", doc.c_str(), nullptr, noFolder.c_str(), 1), SE_ERR_PNF);
    // An opener started by any of these calls would be a child of ours until it had written.
    ASSERT_TRUE(testing_support::WaitForChildProcesses());
    EXPECT_FALSE(OpenerRan());
}

TEST_F(FakeOpener, NoOpenerMeansNoAssociation)
{
    // This nested override points PATH at a folder that is never created, and it is undone before
    // the fixture's own.
    ScopedEnv noOpener{"PATH", scratch / "empty"};
    const std::string doc = scratch / "doc.txt";
    shelltest::WriteFile(doc, "x");
    EXPECT_EQ(ShellExecuteA(nullptr, "open", doc.c_str(), nullptr, nullptr, 1), SE_ERR_NOASSOC);
    EXPECT_EQ(ShellExecuteA(nullptr, "open", "http://example.org/", nullptr, nullptr, 1), SE_ERR_NOASSOC);
}

TEST(AddressScheme, RecognisesSchemesButNotDrivesOrArchives)
{
    // A scheme may contain +. A single letter reads as a drive, a colon without // is not an
    // address, and a leading digit disqualifies.
    EXPECT_TRUE(shell::HasAddressScheme("http://x"));
    EXPECT_TRUE(shell::HasAddressScheme("svn+ssh://x"));
    EXPECT_FALSE(shell::HasAddressScheme("C://x"));          // a drive letter
    EXPECT_FALSE(shell::HasAddressScheme("pics.dat:a.bmp")); // an archive member
    EXPECT_FALSE(shell::HasAddressScheme("mailto:a@b"));
    EXPECT_FALSE(shell::HasAddressScheme("1http://x"));
    // Only http and https, in any case, count as web addresses.
    EXPECT_TRUE(shell::IsWebAddress("HTTPS://x"));
    EXPECT_FALSE(shell::IsWebAddress("httpx://x"));
    EXPECT_FALSE(shell::IsWebAddress("ftp://x"));
}

class RecordingExecutor final : public shell::Executor {
public:
    intptr_t Execute(const shell::ExecuteRequest& r) override
    {
        requests.push_back(r);
        // 33 is the smallest success value.
        return 33;
    }
    std::vector<shell::ExecuteRequest> requests;
};

TEST(Executor, ShellExecuteSplitsParametersAndRoutesToTheInstalledExecutor)
{
    RecordingExecutor recorder;
    // Uninstalled right after the one call, before any ASSERT can return early and leave a stack
    // object installed.
    shell::SetExecutor(&recorder);
    EXPECT_EQ(ShellExecuteA(nullptr, "Open", "D:\\SETUP.EXE", R"(/s "C:\My Folder\\")", "D:\\", SW_SHOWMAXIMIZED), 33);
    shell::SetExecutor(nullptr);
    ASSERT_EQ(recorder.requests.size(), 1u);
    shell::ExecuteRequest expected{"Open", "D:\\SETUP.EXE", {"/s", "C:\\My Folder\\"}, "D:\\", SW_SHOWMAXIMIZED};
    EXPECT_EQ(recorder.requests[0], expected);
    // With nullptr installed, the current executor falls back to the system one.
    EXPECT_EQ(&shell::CurrentExecutor(), &shell::SystemExecutor());
}

} // namespace
