/*
 * Tests TCompoundReaderStream, which opens one named member of an archive file and reads it as a
 * stream bounded to that member. The archives are built with the compound_archive helpers as
 * entries of a name length, the name, a data size and the data; AppendRawEntry lets those lengths
 * disagree with the bytes that follow. The tests cover name matching, reads and seeks that never
 * leave the member, refused writes, the error types and messages, and broken archives, which must
 * all end in the not-found error.
 */
#include "launcher/compound_file.h"

#include "compound_archive_writer.h"
#include "platform/test_machine.h"

#include <gtest/gtest.h>

#include <string>

using namespace launcher;

namespace {

class CompoundFile : public ::testing::Test {
protected:
    // Writes the bytes as a file through TestMachine and returns its path for the stream to open.
    std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "pics.dat")
    {
        return machine_.write(name, std::string(bytes.begin(), bytes.end()));
    }
    // Reads until Read returns zero or less; piece must not exceed the 1000-byte buffer.
    static std::string ReadAll(TStream& stream, int piece = 1000)
    {
        std::string out;
        char buffer[1000];
        for (;;) {
            int64_t n = stream.Read(buffer, piece);
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
        }
        return out;
    }
    TestMachine machine_;
};

} // namespace

TEST_F(CompoundFile, FindsMembersWithoutRegardToCaseAndTheFirstMatchWins)
{
    std::vector<uint8_t> a;
    compound_archive::AppendEntry(a, "frame1.bmp", "FIRST");
    compound_archive::AppendEntry(a, "FRAME1.BMP", "SECOND");
    compound_archive::AppendEntry(a, "mask.bmp", "MASK-DATA");
    std::string path = Write(a);

    // The lookup ignores case. Of the two matching entries the earlier one is opened: 5 bytes,
    // FIRST.
    TCompoundReaderStream first(path, "Frame1.Bmp");
    EXPECT_EQ(first.Size(), 5);
    EXPECT_EQ(ReadAll(first), "FIRST");

    TCompoundReaderStream mask(path, "MASK.BMP");
    // Position counts from the member's start, not from the start of the archive.
    EXPECT_EQ(mask.Position(), 0);
    EXPECT_EQ(ReadAll(mask), "MASK-DATA");
}

TEST_F(CompoundFile, MemberNamesFoldOnlyAToZ)
{
    std::vector<uint8_t> a;
    compound_archive::AppendEntry(a, "\xC9lan.wav", "ACCENTED"); // Élan.wav
    compound_archive::AppendEntry(a, "elan.wav", "PLAIN");
    std::string path = Write(a);

    TCompoundReaderStream plain(path, "ELAN.WAV");
    EXPECT_EQ(ReadAll(plain), "PLAIN");
    TCompoundReaderStream exact(path, "\xC9lan.wav");
    EXPECT_EQ(ReadAll(exact), "ACCENTED");
    // Only A to Z are folded. \xC9LAN.WAV finds \xC9lan.wav because only the ASCII letters differ,
    // but \xE9 and \xC9 are not taken as the same letter.
    TCompoundReaderStream accentedAz(path, "\xC9LAN.WAV");
    EXPECT_EQ(ReadAll(accentedAz), "ACCENTED");
    EXPECT_THROW(TCompoundReaderStream(path, "\xE9lan.wav"), EFileInCompoundFileNotFound); // élan.wav
}

TEST_F(CompoundFile, ReadsInPiecesNeverPastTheMember)
{
    std::vector<uint8_t> a;
    compound_archive::AppendEntry(a, "a", "0123456789");
    compound_archive::AppendEntry(a, "b", "NEXT-ENTRY");
    std::string path = Write(a);
    TCompoundReaderStream s(path, "a");
    // Reading 3 bytes at a time stops at the member's end, even though NEXT-ENTRY follows in the
    // file.
    EXPECT_EQ(ReadAll(s, 3), "0123456789");
    char buffer[16];
    EXPECT_EQ(s.Read(buffer, 16), 0);
    // Seek returns the new position.
    EXPECT_EQ(s.Seek(7, soFromBeginning), 7);
    EXPECT_EQ(s.Read(buffer, 16), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
}

TEST_F(CompoundFile, SeeksStayInsideTheMember)
{
    std::vector<uint8_t> a;
    compound_archive::AppendEntry(a, "lead", "xx");
    compound_archive::AppendEntry(a, "m", "ABCDEFGH");
    compound_archive::AppendEntry(a, "tail", "yy");
    std::string path = Write(a);
    TCompoundReaderStream s(path, "m");
    const int64_t S = 8;
    // Seeks are relative to the member, whose end is 8. Seek answers -1 for any position outside 0
    // to 8, and moves nothing when it does.
    EXPECT_EQ(s.Seek(0, soFromEnd), S);
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0);
    EXPECT_EQ(s.Seek(S + 1, soFromBeginning), -1);
    EXPECT_EQ(s.Position(), S); // a refused seek moves nothing
    EXPECT_EQ(s.Seek(-1, soFromBeginning), -1);
    // -3 from the end is 5, and -2 from there is 3, where D is.
    EXPECT_EQ(s.Seek(-3, soFromEnd), 5);
    EXPECT_EQ(s.Seek(-2, soFromCurrent), 3);
    EXPECT_EQ(s.Read(&c, 1), 1);
    EXPECT_EQ(c, 'D');
    // Offsets whose sum would overflow are refused too. The position is still 4, one past the byte
    // read at 3.
    EXPECT_EQ(s.Seek(INT64_MAX, soFromCurrent), -1);
    EXPECT_EQ(s.Seek(INT64_MIN, soFromEnd), -1);
    EXPECT_EQ(s.Position(), 4);
}

TEST_F(CompoundFile, EmptyMember)
{
    std::vector<uint8_t> a;
    compound_archive::AppendEntry(a, "empty", "");
    compound_archive::AppendEntry(a, "next", "zz");
    TCompoundReaderStream s(Write(a), "empty");
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0);
    EXPECT_EQ(s.Seek(0, soFromEnd), 0);
    EXPECT_EQ(s.Size(), 0);
}

TEST_F(CompoundFile, WritingIsRefused)
{
    std::vector<uint8_t> a;
    compound_archive::AppendEntry(a, "m", "data");
    TCompoundReaderStream s(Write(a), "m");
    try {
        s.Write("x", 1);
        FAIL() << "write accepted";
    } catch (const ECompoundFileWriteNotSupported& e) {
        // The message text is checked exactly as the stream raises it.
        EXPECT_STREQ(e.what(), "TCompoundReaderStream does not supporting writing");
    }
}

TEST_F(CompoundFile, MissingArchiveRaisesTheOpenError)
{
    // A missing archive raises the file open error, not the not-found error.
    EXPECT_THROW(TCompoundReaderStream(machine_.dataDir() + "/nothing.dat", "m"), EFOpenError);
}

TEST_F(CompoundFile, NotFoundMessageNamesMemberAndArchive)
{
    std::vector<uint8_t> a;
    compound_archive::AppendEntry(a, "m", "data");
    std::string path = Write(a);
    try {
        TCompoundReaderStream s(path, "other.bmp");
        FAIL() << "found";
    } catch (const EFileInCompoundFileNotFound& e) {
        // The message quotes the member name and the archive path as given.
        EXPECT_EQ(e.Message, "File \"other.bmp\" could not be found in \"" + path + "\"");
    }
}

// Broken archives: every one ends in the not-found error, never a hang or a read out of bounds.
TEST_F(CompoundFile, BrokenArchives)
{
    using compound_archive::AppendEntry;
    using compound_archive::AppendInt32;
    using compound_archive::AppendRawEntry;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"zero bytes", {}});
    {
        // Two bytes are fewer than a name length needs.
        std::vector<uint8_t> b = {1, 0};
        cases.push_back({"cut inside the name length", b});
    }
    {
        std::vector<uint8_t> b;
        AppendInt32(b, 10);
        b.insert(b.end(), {'w', 'a', 'n'});
        cases.push_back({"cut inside the name", b});
    }
    {
        std::vector<uint8_t> b;
        AppendInt32(b, 6);
        b.insert(b.end(), {'w', 'a', 'n', 't', 'e', 'd', 3, 0});
        cases.push_back({"cut inside the size", b});
    }
    {
        std::vector<uint8_t> b;
        AppendRawEntry(b, 6, "wanted", 100, "short");
        cases.push_back({"member runs past the end", b});
    }
    {
        std::vector<uint8_t> b;
        AppendRawEntry(b, 0x7FFFFFFF, "x", 0, "");
        cases.push_back({"oversized name length", b});
    }
    {
        std::vector<uint8_t> b;
        // The huge size moves past the end of the file, so the wanted entry after it is never
        // reached.
        AppendRawEntry(b, 5, "other", 0x7FFFFFFF, "");
        AppendEntry(b, "wanted", "data");
        cases.push_back({"oversized data size skips past the end", b});
    }
    {
        std::vector<uint8_t> b;
        // The header before the data is 4 + 5 + 4 = 13 bytes, so a size of -13 leads back to the
        // entry's start, and the reader must not loop there.
        AppendRawEntry(b, 5, "other", -13, ""); // would step back onto its own start
        AppendEntry(b, "wanted", "data");
        cases.push_back({"negative size makes a cycle", b});
    }
    {
        std::vector<uint8_t> b;
        // A matching name with a negative size is still not found.
        AppendRawEntry(b, 6, "wanted", -1, "");
        cases.push_back({"negative size on the wanted member", b});
    }
    {
        std::vector<uint8_t> b;
        // Negative name lengths read as empty names, and empty names do not match wanted.
        AppendRawEntry(b, -5, "", 2, "zz");
        AppendRawEntry(b, -1, "", 0, "");
        cases.push_back({"negative name lengths, no match", b});
    }
    for (const Case& c : cases) {
        std::string path = Write(c.bytes, "broken.dat");
        EXPECT_THROW(TCompoundReaderStream(path, "wanted"), EFileInCompoundFileNotFound) << c.what;
    }
}

TEST_F(CompoundFile, NegativeNameLengthReadsAsEmptyName)
{
    std::vector<uint8_t> a;
    // A name length of -4 reads as an empty name, so the empty name finds the member and its 3
    // bytes read normally.
    compound_archive::AppendRawEntry(a, -4, "", 3, "abc");
    TCompoundReaderStream s(Write(a), "");
    EXPECT_EQ(ReadAll(s), "abc");
}
