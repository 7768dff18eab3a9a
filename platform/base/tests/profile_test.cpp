/*
 * Exercises the INI profile layer through its Windows-style calls: GetPrivateProfileStringA and
 * GetPrivateProfileIntA for reads, WritePrivateProfileStringA for writes, and profile::Snapshot
 * for a copy of a file taken at one moment. The fixture writes a fresh CRLF file for every test.
 * That file holds duplicate keys differing in case, a section header repeated with inner blanks, a
 * quoted value, a numeric prefix, an empty value and a second section. Each test compares results
 * with literal expected text, covering truncation, name lists, missing files, refused names, NUL
 * bytes, oversized files, FIFOs and concurrent writers.
 */
#include "platform/profile.h"
#include "platform/files.h"
#include "platform/test_machine.h"
#include "platform/winerror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Returns the file's raw bytes with no newline translation, so tests can compare exact CRLF or LF
// content; a file that cannot be opened gives an empty string.
std::string ReadText(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

class ProfileTest : public ::testing::Test {
protected:
    TestMachine m;
    // Path of the fixture file as returned by the write in SetUp; every read and write in these
    // tests passes it as the file name.
    std::string ini;
    void SetUp() override
    {
        // The cases below rely on this text: a second "cdpath" line, a value in quotes ending in a
        // backslash, "42abc", an empty Blank value, and "[ path ]" repeating the first section's
        // name.
        ini = m.write("plnx.ini", "; a comment\r\n"
                                  "[Path]\r\n"
                                  "CDPATH = D:\\ \r\n"
                                  "HdPath=\"C:\\Program Files\\X\\\"\r\n"
                                  "cdpath=second\r\n"
                                  "Count=42abc\r\n"
                                  "Neg=-7\r\n"
                                  "Word=abc\r\n"
                                  "Blank=\r\n"
                                  "[ path ]\r\n"
                                  "Other=1\r\n"
                                  "[Second]\r\n"
                                  "k=v\r\n");
    }
    // Allocates at least one byte so a size of 0 still has storage, but passes size through
    // unchanged. The '#' fill marks bytes the call did not write, and only the first n returned
    // bytes are kept, so a cut value is compared as cut.
    std::string get(const char* section, const char* key, const char* def = "dflt", DWORD size = 256)
    {
        std::string buf(size ? size : 1, '#');
        DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, ini.c_str());
        return buf.substr(0, n);
    }
};

TEST_F(ProfileTest, ReadSemantics)
{
    // Each row gives the read arguments and the exact text expected back; a null default acts like
    // an empty one, as the "zz" row shows.
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        DWORD size;
        std::string expected;
    } cases[] = {
        {"PATH", "cdpath", "x", 256, "D:\\"},                   // case-insensitive, trimmed, first wins
        {"path", "HDPATH", "x", 256, "C:\\Program Files\\X\\"}, // one pair of quotes stripped
        {"Path", "missing", "def  ", 256, "def"},               // default without trailing blanks
        {"Nowhere", "k", "d", 256, "d"},
        {"Path", "Blank", "d", 256, ""},        // present but empty is not missing
        {"Path", "HdPath", "x", 8, "C:\\Prog"}, // cut to the buffer, NUL inside it
        {"Path", "CDPATH", "x", 1, ""},
        {"Path", "Other", "none", 256, "none"}, // a later section of the same name is not read
        {"second", "K", "", 256, "v"},
        {"Path", "Count", nullptr, 256, "42abc"},
        {"Path", "zz", nullptr, 256, ""},
    };
    // For the size-8 row, "C:\Program Files\X\" is cut to its first 7 characters so the
    // terminating NUL fits in the 8th byte; with size 1 only the NUL fits and the count is 0.
    for (auto& c : cases)
        EXPECT_EQ(get(c.section, c.key, c.def, c.size), c.expected) << c.section << "/" << c.key << " size " << c.size;
}

TEST_F(ProfileTest, IntegersAndLists)
{
    // Integers come from the leading digits, so "42abc" gives 42 and "abc" gives 0 rather than the
    // default; only a missing key yields 5. The result is unsigned, so -7 is checked through an
    // int cast.
    EXPECT_EQ(GetPrivateProfileIntA("path", "count", 5, ini.c_str()), 42u);
    EXPECT_EQ(int(GetPrivateProfileIntA("path", "neg", 5, ini.c_str())), -7);
    EXPECT_EQ(GetPrivateProfileIntA("path", "word", 5, ini.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("path", "nokey", 5, ini.c_str()), 5u);

    char buf[64];
    // With both section and key null, the buffer receives every section name in file order, each
    // followed by a NUL. "[ path ]" is listed again as "path" even though string reads never reach
    // it, giving 5 + 5 + 7 = 17 counted bytes.
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, ini.c_str());
    EXPECT_EQ(std::string(buf, n), std::string("Path\0path\0Second\0", 17));
    // A null key lists the section's key names. The buffer holds "k", its NUL, then the list's
    // closing NUL; the count of 2 excludes that last NUL, hence n + 1 bytes are compared.
    n = GetPrivateProfileStringA("Second", nullptr, "", buf, sizeof buf, ini.c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("k\0\0", 3));
    // Seven bytes cannot hold the full list, so it is cut to size - 2 = 5 bytes ("Path" plus its
    // NUL), and bytes 5 and 6 are both set to NUL.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 7, ini.c_str());
    EXPECT_EQ(n, 5u); // cut list: size - 2, ending in two NULs
    EXPECT_EQ(buf[5], '\0');
    EXPECT_EQ(buf[6], '\0');
}

TEST_F(ProfileTest, MissingFileReadsAsEmpty)
{
    char buf[16];
    // A missing file reads like an empty one: the default "dd" is copied and its length 2
    // returned.
    EXPECT_EQ(GetPrivateProfileStringA("a", "b", "dd", buf, sizeof buf, (m.dataDir() + "/none.ini").c_str()), 2u);
    EXPECT_STREQ(buf, "dd");
}

TEST_F(ProfileTest, ASnapshotAnswersForTheFileAsItWasRead)
{
    // The snapshot is taken before the two writes, so its answers must still reflect the old file,
    // including no key "n". A snapshot taken after the writes sees both changes.
    profile::Snapshot before(ini);
    ASSERT_TRUE(WritePrivateProfileStringA("Second", "k", "changed", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Second", "n", "5", ini.c_str()));
    char buf[32];
    DWORD n = before.GetString("Second", "k", "d", buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "v");
    EXPECT_EQ(before.GetInt("Second", "n", 9), 9u);
    EXPECT_EQ(int(before.GetInt("path", "neg", 5)), -7);

    profile::Snapshot after(ini);
    n = after.GetString("Second", "k", "d", buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "changed");
    EXPECT_EQ(after.GetInt("Second", "n", 9), 5u);

    // A snapshot of a missing file answers with defaults, trailing blanks removed as in direct
    // reads.
    profile::Snapshot missing(m.dataDir() + "/none.ini");
    n = missing.GetString("a", "b", "dd ", buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "dd");
}

TEST_F(ProfileTest, WritesKeepOtherLines)
{
    // Replacing "cdpath" rewrites only its first matching line, in the caller's spelling and
    // without the old blanks, and leaves "cdpath=second" alone. A new key goes after the last line
    // of its section and a new section goes at the end. A null value removes the key's line.
    ASSERT_TRUE(WritePrivateProfileStringA("PATH", "cdpath", "E:\\", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Path", "NewKey", "new", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Third", "a", "1", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Second", "k", nullptr, ini.c_str()));
    // Each CR and each LF in a value becomes a blank, so the value stays on one line and
    // "[Injected]" never becomes a section header, as the read at the end confirms.
    ASSERT_TRUE(WritePrivateProfileStringA("Path", "Evil", "x\r\n[Injected]\nk=v", ini.c_str()));
    EXPECT_EQ(ReadText(ini), "; a comment\r\n"
                             "[Path]\r\n"
                             "cdpath=E:\\\r\n"
                             "HdPath=\"C:\\Program Files\\X\\\"\r\n"
                             "cdpath=second\r\n"
                             "Count=42abc\r\n"
                             "Neg=-7\r\n"
                             "Word=abc\r\n"
                             "Blank=\r\n"
                             "NewKey=new\r\n"
                             "Evil=x  [Injected] k=v\r\n"
                             "[ path ]\r\n"
                             "Other=1\r\n"
                             "[Second]\r\n"
                             "\r\n"
                             "[Third]\r\n"
                             "a=1\r\n");
    // A null key and value removes the whole section, matched without regard to case, so listing
    // its keys afterwards returns nothing.
    ASSERT_TRUE(WritePrivateProfileStringA("second", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(get("Second", nullptr, ""), "");
    EXPECT_EQ(get("Injected", "k", "none"), "none");
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsFolder)
{
    // A bare file name is placed in the machine's windows folder. Section, key and file name
    // lookups all ignore case. A file created by a write uses LF line ends, unlike the CRLF
    // fixture.
    ASSERT_TRUE(WritePrivateProfileStringA("Storage", "Key", "Value", "Vask_Olm.ini"));
    EXPECT_TRUE(files::Exists(m.machineDir() + "/windows/Vask_Olm.ini"));
    char buf[16];
    GetPrivateProfileStringA("STORAGE", "key", "", buf, sizeof buf, "VASK_OLM.INI");
    EXPECT_STREQ(buf, "Value");
    EXPECT_EQ(ReadText(m.machineDir() + "/windows/Vask_Olm.ini"), "[Storage]\nKey=Value\n");
}

TEST_F(ProfileTest, NamesThatWouldNotReadBackAreRefused)
{
    // Each name below holds a line break, begins like a section header or comment after optional
    // blanks, puts '=' in a key or ']' in a section, or would delete a section with such a name.
    // None could be read back as written, so every call must fail and leave the file byte for byte
    // unchanged.
    const std::string before = ReadText(ini);
    struct Case {
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {"Path", "a\nb"}, {"Path", "a\rb"}, {"Path", "[Section]"}, {"Path", " [x"},      {"Path", ";note"},
        {"Path", "k=v"},  {"Pa\nth", "k"},  {"Path]", "k"},        {"A\r\n[B", nullptr},
    };
    for (const Case& c : cases) {
        // Clearing the error first shows that the failing call itself set ERROR_INVALID_PARAMETER.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, "v", ini.c_str())) << c.section << "/" << c.key;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.section << "/" << c.key;
    }
    EXPECT_EQ(ReadText(ini), before);
    // Inner brackets and semicolons are ordinary characters of a key.
    ASSERT_TRUE(WritePrivateProfileStringA("Path", "a[1];b", "v", ini.c_str()));
    EXPECT_EQ(get("Path", "a[1];b"), "v");
}

// A NUL byte inside a line (the fuzzer's project file held one in a value): the name or value ends
// there, the count is what was copied, and a rewrite keeps the line whole.
TEST_F(ProfileTest, ANulByteEndsANameOrValue)
{
    // The GAZETTER line holds a lone CR and then NUL bytes before its CRLF, and one key and one
    // section header each hold a NUL.
    static const char kText[] = "[FILES]\r\n"
                                "GAZETTER=EARTH\\PLACES.KWD\r\x81\0\0\0\xdc\xdc\xdc\r\n"
                                "PREFERENCES=EARTH.PRF\r\n"
                                "KE\0Y=hidden\r\n"
                                "[SEC\0TION]\r\n"
                                "k=v\r\n";
    // Subtracting one drops only the literal's own terminating NUL, so every embedded NUL reaches
    // the file.
    const std::string file = m.write("nul.ini", std::string(kText, sizeof kText - 1));
    struct Case {
        const char* section;
        const char* key;
        std::string expected;
    } cases[] = {
        {"FILES", "GAZETTER", "EARTH\\PLACES.KWD\r\x81"},
        {"FILES", "PREFERENCES", "EARTH.PRF"},
        {"FILES", "KE", ""},
        {"SEC", "k", "v"},
    };
    char value[64];
    for (const Case& c : cases) {
        // Refilling with '#' before each read lets the strlen check prove that a NUL was written
        // exactly at the returned count.
        std::memset(value, '#', sizeof value);
        const DWORD n = GetPrivateProfileStringA(c.section, c.key, "none", value, sizeof value, file.c_str());
        EXPECT_EQ(std::string(value, n), c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(std::strlen(value), size_t(n)) << c.section << "/" << c.key;
    }
    char list[64];
    // Names end at their NUL too: the section is listed as "SEC" and the key as "KE".
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string(list, n), std::string("FILES\0SEC\0", 10));
    n = GetPrivateProfileStringA("FILES", nullptr, "", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string(list, n), std::string("GAZETTER\0PREFERENCES\0KE\0", 24));
    // The GAZETTER value does not start with a digit, so it parses as 0, not the default 7.
    EXPECT_EQ(GetPrivateProfileIntA("FILES", "GAZETTER", 7, file.c_str()), 0u);

    // Rewriting an unrelated key must keep the lines that hold NUL bytes intact; only the 9
    // characters of the replaced value differ.
    const std::string before = ReadText(file);
    ASSERT_TRUE(WritePrivateProfileStringA("FILES", "PREFERENCES", "OTHER.PRF", file.c_str()));
    std::string expected = before;
    expected.replace(expected.find("EARTH.PRF"), 9, "OTHER.PRF");
    EXPECT_EQ(ReadText(file), expected);
}

TEST_F(ProfileTest, AFileThatDoesNotReadIsKeptAside)
{
    // Larger than an INI file may be: it does not read, and a write must not replace it.
    const std::string big = m.dataDir() + "/big.ini";
    {
        std::ofstream out(big, std::ios::binary);
        out << "[Keep]\nk=v\n";
    }
    // Extending the file to 65 << 20 bytes makes it too large to read. The write then starts a new
    // file holding only the new section, and the old file is kept under a ".damaged" suffix at its
    // full size.
    ASSERT_EQ(::truncate(big.c_str(), off_t(65) << 20), 0); // sparse: costs no disk
    ASSERT_TRUE(WritePrivateProfileStringA("New", "k", "1", big.c_str()));
    EXPECT_EQ(ReadText(big), "[New]\nk=1\n");
    struct stat st;
    ASSERT_EQ(::stat((big + ".damaged").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, off_t(65) << 20);
}

TEST_F(ProfileTest, AFifoNeverBlocksAReader)
{
    // Opening a FIFO for reading waits for a writer, and none exists here. Every entry point must
    // refuse it at once: the read returns the default "d" with count 1, the file helpers and
    // _lopen fail, and the write returns false.
    const std::string fifo = m.dataDir() + "/fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    char buf[8];
    EXPECT_EQ(GetPrivateProfileStringA("a", "b", "d", buf, sizeof buf, fifo.c_str()), 1u);
    EXPECT_FALSE(files::ReadAllNative(fifo));
    EXPECT_EQ(_lopen(fifo.c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(files::Open(fifo, "rb"), nullptr);
    EXPECT_FALSE(WritePrivateProfileStringA("a", "b", "c", fifo.c_str()));
}

// Writers in two processes, and in two threads, each add their own keys: none is lost.
TEST_F(ProfileTest, ConcurrentWritersLoseNoKey)
{
    // Each of the 120 writes per writer adds a distinct key to one section. A write that rewrote
    // the file from a stale copy would drop another writer's keys and lower the final count.
    constexpr int kKeys = 120;
    auto writeKeys = [&](const char* prefix) {
        int failed = 0;
        for (int k = 0; k < kKeys; ++k) {
            std::string key = prefix + std::to_string(k);
            failed += !WritePrivateProfileStringA("Shared", key.c_str(), "1", ini.c_str());
        }
        return failed;
    };
    auto countKeys = [&](const char* prefix) {
        int found = 0;
        for (int k = 0; k < kKeys; ++k)
            found += get("Shared", (prefix + std::to_string(k)).c_str(), "0") == "1";
        return found;
    };

    // The child writes its keys and reports only through its exit status; _exit skips exit
    // handlers, so the child never runs the test framework's teardown.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(writeKeys("child") == 0 ? 0 : 1);
    EXPECT_EQ(writeKeys("parent"), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(countKeys("parent"), kKeys);
    EXPECT_EQ(countKeys("child"), kKeys);

    // The same check repeats with two threads in one process, so no key may be lost whether
    // writers share a process or not.
    int failedA = 0, failedB = 0;
    std::thread a([&] { failedA = writeKeys("threadA"); });
    std::thread b([&] { failedB = writeKeys("threadB"); });
    a.join();
    b.join();
    EXPECT_EQ(failedA + failedB, 0);
    EXPECT_EQ(countKeys("threadA"), kKeys);
    EXPECT_EQ(countKeys("threadB"), kKeys);
    EXPECT_EQ(get("Second", "k"), "v"); // the rest of the file is untouched
}
