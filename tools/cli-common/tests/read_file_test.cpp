// cli::ReadFile: whole files, /proc files that report no size, the standard input, and the
// failures every tool reports the same way.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The tool name opens each failure message checked in the last test.
const cli::Tool kTool{"readtest", "readtest FILE"};

class ReadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        // A fresh directory under TMPDIR, or /tmp when it is unset or empty; mkdtemp fills the Xs
        // in place.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cli-read-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code form keeps a failed cleanup from throwing.
        fs::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = dir_ + "/" + name;
        // The temporary stream is closed at the end of the statement, so the file is whole before
        // it is read.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Pattern(size_t size)
    {
        std::string s(size, '\0');
        for (size_t i = 0; i < size; ++i)
            s[i] = char((i * 7 + i / 251) & 0xFF);
        return s;
    }

    std::string dir_;
};

TEST_F(ReadFileTest, ARegularFileIsReadWholeIntoOneBufferOfItsSize)
{
    // Empty, one byte, exactly the first piece's size, and several megabytes of an odd size.
    for (size_t size : {size_t(0), size_t(1), size_t(65536), size_t(3 * 1024 * 1024 + 17)}) {
        SCOPED_TRACE(size);
        const std::string content = Pattern(size);
        auto bytes = cli::ReadFile(kTool, Write("file.bin", content));
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
        // Read where it was first put: no buffer grown and copied on the way.
        if (size > 0) {
            // ReadAllFrom sizes the buffer to size + 1, so a larger capacity would mean it grew.
            EXPECT_LE(bytes->capacity(), size + 1);
        }
    }
}

TEST_F(ReadFileTest, FilesThatReportNoSizeAreReadToTheirEnd)
{
    // /proc files report a size of 0 but have text.
    std::ifstream in("/proc/self/status", std::ios::binary);
    ASSERT_TRUE(in);
    auto bytes = cli::ReadFile(kTool, "/proc/self/status");
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    // rfind from position 0 tests that the text starts with "Name:".
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text.substr(0, 40);
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(ReadFileTest, TheStandardInputIsReadWhateverItsLength)
{
    const std::string content = Pattern(1024 * 1024 + 3); // beyond the pipe's buffer and the first piece
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    int savedInput = ::dup(0);
    ASSERT_GE(savedInput, 0);
    // The pipe's read end becomes descriptor 0; the original is kept to be put back after the
    // read.
    ASSERT_EQ(::dup2(pipeEnds[0], 0), 0);
    ::close(pipeEnds[0]);
    // The content exceeds what the pipe holds, so writes block until ReadFile drains it; hence
    // another thread.
    std::thread writer([&] {
        size_t done = 0;
        while (done < content.size()) {
            ssize_t n = ::write(pipeEnds[1], content.data() + done, content.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(pipeEnds[1]);
    });
    auto bytes = cli::ReadFile(kTool, "-");
    writer.join();
    ::dup2(savedInput, 0);
    ::close(savedInput);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == content) << bytes->size();
}

TEST_F(ReadFileTest, FailuresNameTheToolTheFileAndTheReason)
{
    const std::string folder = dir_ + "/a folder";
    fs::create_directories(folder);
    const std::string fifo = dir_ + "/fifo";
    // A FIFO with no writer: a blocking open of it would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir_ + "/missing", "No such file or directory"},
        {folder, "Is a directory"},
        {fifo, "not a regular file"}, // refused without waiting for a writer
    };
    for (const Case& c : cases) {
        // The exact standard error text is captured to compare the whole message.
        testing::internal::CaptureStderr();
        auto bytes = cli::ReadFile(kTool, c.path);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(bytes) << c.path;
        EXPECT_EQ(said, "readtest: " + c.path + ": " + c.reason + "\n");
    }
}

} // namespace
