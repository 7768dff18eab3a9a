// Files through the path mapper: text lines of any length and line end, short reads at the end,
// errors as CFileException, refused folders.
#include "platform/mfc/file.h"

#include "platform/files.h"
#include "platform/path_mapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class FileTest : public ::testing::Test {
protected:
    // Maps drive Q to a folder named after the process id, with a data subfolder that the tests'
    // paths use.
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        dir_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("mfc_file_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "data");
        paths::SetDrive('Q', dir_.string());
    }
    void TearDown() override
    {
        // Unmaps the drive before deleting the folder it pointed to.
        paths::SetDrive('Q', "");
        std::filesystem::remove_all(dir_);
    }
    // Writes through files::WriteAll so the Q: name goes through the mapper; the ASSERT only
    // leaves this helper, not the test.
    void Write(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(files::WriteAll(name, bytes.data(), bytes.size()));
    }
    std::filesystem::path dir_;
};

// Reads whole lines until ReadString reports the end; each line arrives without its line end.
std::vector<std::string> ReadLines(LPCSTR name)
{
    CStdioFile f;
    EXPECT_TRUE(f.Open(name, CFile::modeRead));
    std::vector<std::string> lines;
    CString line;
    while (f.ReadString(line))
        lines.push_back(line.str());
    return lines;
}

TEST_F(FileTest, ReadStringReturnsWholeLinesWithAnyLineEnd)
{
    const std::string longLine(100000, 'x');
    // 4095 b's plus the CR fill exactly 4096 bytes.
    const std::string atBoundary(4095, 'b'); // its CR ends one read chunk, its LF starts the next
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Only LF ends a line; a CR is dropped only right before an LF, so "c\r" keeps its CR. An
    // empty file gives no lines, and a final line end adds no empty line.
    const Case cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"no last line end", "a\r\nlast", {"a", "last"}},
        {"empty file", "", {}},
        {"one empty line", "\n", {""}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"lone CR stays text", "a\rb\nc\r", {"a\rb", "c\r"}},
        {"a line longer than any buffer", longLine + "\r\nz", {longLine, "z"}},
        {"CR LF across a chunk boundary", atBoundary + "\r\nz\n", {atBoundary, "z"}},
        {"NUL bytes inside a line", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        Write("Q:\\data\\lines.txt", c.bytes);
        // Written in one case and read in another: the mapper matches names without regard to
        // case.
        EXPECT_EQ(ReadLines("q:\\DATA\\LINES.TXT"), c.lines) << c.what;
    }
}

// A 6-byte buffer takes at most 5 characters plus the NUL, giving "12345"; the next call gets
// "678", the CR LF as "\n", and stops at the line end.
TEST_F(FileTest, TheBufferFormOfReadStringKeepsTheLineEndAndCutsAtTheSize)
{
    Write("Q:\\data\\b.txt", "12345678\r\nab\n");
    CStdioFile f;
    ASSERT_TRUE(f.Open("Q:\\data\\b.txt", CFile::modeRead));
    char buffer[6];
    ASSERT_NE(f.ReadString(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "12345");
    ASSERT_NE(f.ReadString(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "678\n");
    // Mixed use: the whole-line form continues where the other stopped.
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(f.ReadString(buffer, sizeof buffer), nullptr);
    EXPECT_FALSE(f.ReadString(line));
}

// Six bytes are written; reading 4 leaves 2, so a 16-byte request returns 2 starting with 'T'
// (byte 4), then 0 at the end. Seeking to 1 reads the zero byte that follows the 1.
TEST_F(FileTest, ReadGivesAShortCountAtTheEndAndWritesGoThroughTheMapper)
{
    {
        CFile out;
        ASSERT_TRUE(out.Open("Q:\\data\\BM.BIN", CFile::modeCreate | CFile::modeWrite));
        const char bytes[] = {1, 0, 0, 0, 'T', 0};
        out.Write(bytes, sizeof bytes);
        out.Close();
    }
    CFile in("q:\\data\\bm.bin", CFile::modeRead);
    EXPECT_EQ(in.GetLength(), 6u);
    char got[16] = {};
    EXPECT_EQ(in.Read(got, 4), 4u);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(in.Read(got, 16), 2u);
    EXPECT_EQ(got[0], 'T');
    EXPECT_EQ(in.Read(got, 16), 0u);
    EXPECT_EQ(in.Seek(1, CFile::begin), 1u);
    EXPECT_EQ(in.Read(got, 1), 1u);
    EXPECT_EQ(got[0], 0);
}

// The exception keeps the name as given, not the mapped path. A folder fails as accessDenied, not
// fileNotFound.
TEST_F(FileTest, FailuresReportTheirCause)
{
    CFileException error;
    CFile f;
    EXPECT_FALSE(f.Open("Q:\\data\\missing.bin", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_STREQ(error.m_strFileName, "Q:\\data\\missing.bin");
    EXPECT_FALSE(f.Open("Q:\\data", CFile::modeRead, &error)) << "a folder is no file";
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_FALSE(f.Open("", CFile::modeRead, &error));
    EXPECT_FALSE(f.Open("/dev/null", CFile::modeRead, &error)) << "devices are refused";

    // The constructor throws; a read on a file opened for writing is a read error.
    try {
        CFile missing("Q:\\nothing\\here.txt", CFile::modeRead);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
    CFile out("Q:\\data\\w.bin", CFile::modeCreate | CFile::modeWrite);
    char byte;
    try {
        out.Read(&byte, 1);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::invalidFile);
        char text[128];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        e->Delete();
    }
}

// The inner block closes the file before it is read back; text mode turns each "\n" into "\r\n",
// and ReadString strips them again.
TEST_F(FileTest, TextModeWritesLineEndsAsCrLf)
{
    {
        CStdioFile out("Q:\\data\\t.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        out.WriteString("one\ntwo\n");
    }
    auto bytes = files::ReadAll("Q:\\data\\t.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadLines("Q:\\data\\t.txt"), (std::vector<std::string>{"one", "two"}));
}

} // namespace
