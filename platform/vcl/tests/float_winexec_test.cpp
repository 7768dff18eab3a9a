// StrToFloat with a given separator, and WinExec's one-argument start.
#include "platform/vcl/float_convert.h"
#include "platform/vcl/sysutils.h"
#include "platform/vcl/winexec.h"

#include "platform/test_machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

TEST(StrToFloat, TheSeparatorDecidesAndConversionRoundsCorrectly)
{
    struct Case {
        const char* text;
        char separator;
        bool ok;
        double value;
    };
    // The separator must match: "4.0700" with ',' fails. Surrounding blanks are accepted. inf,
    // nan, hex and the out-of-range "1e999" are all refused.
    const Case cases[] = {
        {"4,0700", ',', true, 4.07}, {"4.0700", '.', true, 4.07},      {"4.0700", ',', false, 0},
        {"4,07", '.', false, 0},     {" -1,5 ", ',', true, -1.5},      {"+2", ',', true, 2},
        {"1,5e2", ',', true, 150},   {"1,2,3", ',', false, 0},         {"", ',', false, 0},
        {"inf", '.', false, 0},      {"nan", '.', false, 0},           {"0x10", '.', false, 0},
        {"1e999", '.', false, 0},    {"4,723110", ',', true, 4.72311}, {"abc", ',', false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with '" + c.separator + "'");
        auto v = TryStrToFloat(c.text, c.separator);
        ASSERT_EQ(v.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*v, c.value); // exact: the conversion is correctly rounded
        } else {
            // Each text that TryStrToFloat rejects must also make StrToFloat throw.
            EXPECT_THROW(StrToFloat(c.text, c.separator), EConvertError);
        }
    }
}

TEST(StrToFloat, TheLocaleSeparatorComesFromTheEnvironment)
{
    // LC_ALL is saved here and restored below, so later tests see the environment unchanged.
    const char* saved = std::getenv("LC_ALL");
    std::string keep = saved ? saved : "";
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
    if (saved)
        ::setenv("LC_ALL", keep.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

namespace {
std::vector<std::string> EchoRecords(const std::string& file)
{
    // Waits up to 5 seconds (100 polls of 50 ms) for the file to appear, then reads whatever it
    // holds.
    for (int i = 0; i < 100 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::stringstream s;
    s << std::ifstream(file, std::ios::binary).rdbuf();
    std::vector<std::string> records;
    std::string all = s.str();
    // Records are separated by NUL bytes; "cwd=/x\0arg=y" gives two records, and a trailing NUL
    // adds no empty record.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        records.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return records;
}
} // namespace

TEST(WinExec, APathWithBlanksAndQuotesIsOneProgramStartedInOurFolder)
{
    TestMachine machine;
    // Blanks, quotes, & and ' in the folder and file names check that the path reaches the spawn
    // as one program and is not split.
    const std::string folder = machine.dataDir() + "/a folder \"quoted\"";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/run me \"now\" & 'then'";
    std::filesystem::copy_file(ARGV_ECHO_PATH, program);
    const std::string out = machine.root() + "/echo.bin";
    ::setenv("ARGV_ECHO_OUT", out.c_str(), 1);

    // Results above 31 mean success.
    EXPECT_GT(WinExec(program.c_str(), SW_SHOWNORMAL), 31u);
    const std::vector<std::string> records = EchoRecords(out);
    ASSERT_FALSE(records.empty());
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The first record must show that the child's working directory equals the test's own.
    EXPECT_EQ(records[0], std::string("cwd=") + cwd);
    // No record may start with "arg=", so the child received no arguments.
    for (const std::string& r : records)
        EXPECT_NE(r.rfind("arg=", 0), 0u) << "no argument expected: " << r;

    // A missing file, a directory and an empty path each return 2.
    EXPECT_EQ(WinExec((machine.dataDir() + "/missing").c_str(), SW_SHOWNORMAL), 2u);
    EXPECT_EQ(WinExec(machine.dataDir().c_str(), SW_SHOWNORMAL), 2u);
    EXPECT_EQ(WinExec("", SW_SHOWNORMAL), 2u);
    ::unsetenv("ARGV_ECHO_OUT");
}
