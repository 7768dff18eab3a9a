/*
 * Tests LabelRecordFile against images produced by labelrecwriter::Build. ReadBuffer or Read loads
 * an image, and rows are numbered from 1 in ascending unsigned id order. Find returns the first
 * row of an id or 0, and GetMembers and GetMemberCount expose a row's list of 32-bit member ids.
 * The byte offsets poked here follow the layout the cases rely on: total size at 0, record count
 * at 4, and the first record from 8, starting with its size and with its flags at record byte 29.
 * Damaged headers must reject the whole image, while damaged member lists only lose the list.
 */
#include "infopages/label_record_file.h"
#include "labelrecwriter/label_record_writer.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

using labelrecwriter::Record;

// Builds a record that has a member list, possibly an empty one; each given optional entry becomes
// one optional 16-bit field for the writer, and nullopt leaves that field absent.
Record WithMembers(uint32_t id, std::vector<uint32_t> members, std::vector<std::optional<uint16_t>> optional = {})
{
    Record r;
    r.id = id;
    r.hasMembers = true;
    r.members = std::move(members);
    r.optionalFields = std::move(optional);
    return r;
}

// Collects the member ids of a 1-based row. A row without a list (null from GetMembers) gives an
// empty vector, the same as an empty list, so tests that must tell these apart check GetMembers
// directly.
std::vector<uint32_t> Members(const LabelRecordFile& f, int row)
{
    std::vector<uint32_t> ids;
    const BYTE* members = f.GetMembers(row);
    for (DWORD k = 0; members && k < f.GetMemberCount(row); ++k)
        ids.push_back(LabelRecordFile::MemberAt(members, k));
    return ids;
}

// Overwrites four bytes at `at` with v in the machine's byte order, to damage a built image in
// place.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

} // namespace

TEST(LabelRecordFile, FindsBySortedId)
{
    // The records are given out of order (7, 3, 9). After reading, row 1 holds id 3, row 2 id 7
    // and row 3 id 9, so Find answers by sorted position, and ids between (5), below (2) and above
    // (10) all give 0.
    std::vector<uint8_t> bytes =
        labelrecwriter::Build({WithMembers(7, {70}), WithMembers(3, {30, 31}), WithMembers(9, {})});
    LabelRecordFile f;
    ASSERT_EQ(f.ReadBuffer(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(f.Count(), 3);
    EXPECT_EQ(f.Find(3), 1);
    EXPECT_EQ(f.Find(7), 2);
    EXPECT_EQ(f.Find(9), 3);
    EXPECT_EQ(f.Find(5), 0);
    EXPECT_EQ(f.Find(2), 0);
    EXPECT_EQ(f.Find(10), 0);
    EXPECT_EQ(Members(f, 1), (std::vector<uint32_t>{30, 31}));
    EXPECT_EQ(Members(f, 2), (std::vector<uint32_t>{70}));
    EXPECT_EQ(f.GetMemberCount(3), 0u);
    EXPECT_NE(f.GetMembers(3), nullptr); // an empty list is still a list
    // Row 0, a row past Count and a negative row are all out of range and give no list.
    for (int row : {0, 4, -1}) {
        EXPECT_EQ(f.GetMemberCount(row), 0u) << row;
        EXPECT_EQ(f.GetMembers(row), nullptr) << row;
    }
}

TEST(LabelRecordFile, UnsignedOrderAndDuplicates)
{
    // Ids above 0x7FFFFFFF must sort after small ones, which a signed comparison would get wrong.
    // The two records with id 5 keep their file order.
    std::vector<uint8_t> bytes = labelrecwriter::Build(
        {WithMembers(0x80000001u, {1}), WithMembers(5, {2}), WithMembers(0xFFFFFFFFu, {3}), WithMembers(5, {4})});
    LabelRecordFile f;
    ASSERT_TRUE(f.ReadBuffer(bytes.data(), bytes.size()));
    // Sorted, the rows are 5 (members {2}), 5 (members {4}), 0x80000001 and 0xFFFFFFFF.
    EXPECT_EQ(f.IdAt(1), 5u);
    EXPECT_EQ(f.IdAt(3), 0x80000001u);
    EXPECT_EQ(f.IdAt(4), 0xFFFFFFFFu);
    EXPECT_EQ(f.Find(5), 1); // the first of equal ids, in file order
    EXPECT_EQ(Members(f, 1), (std::vector<uint32_t>{2}));
    EXPECT_EQ(f.Find(0xFFFFFFFFu), 4);
    EXPECT_EQ(f.Find(0x80000001u), 3);
}

TEST(LabelRecordFile, MemberListOffsetFollowsTheOptionalFields)
{
    struct Case {
        std::vector<std::optional<uint16_t>> optional;
        bool members;
        uint8_t flags;
        size_t offsetField;
    };
    // Each case gives the optional fields, whether a list exists, the flags byte expected at
    // record byte 29, and where the 16-bit list offset sits. Flag 0x10 marks a list, and there is
    // one low bit per present field. Each present field takes 2 bytes from byte 30, so {1,
    // nullopt, 3, 4} sets 0x01, 0x04, 0x08 and 0x10, giving 0x1D, and moves the offset field to 30
    // + 3 * 2 = 36.
    const Case cases[] = {
        {{1, 2}, true, 0x13, 34},       {{}, true, 0x10, 30},
        {{1, 2}, false, 0x03, 0},       {{1, std::nullopt, 3, 4}, true, 0x1D, 36},
        {{1, 2, 3, 4}, true, 0x1F, 38},
    };
    for (const Case& c : cases) {
        Record r;
        r.id = 1;
        r.optionalFields = c.optional;
        r.hasMembers = c.members;
        r.members = {11, 12, 13};
        std::vector<uint8_t> bytes = labelrecwriter::Build({r});
        ASSERT_EQ(bytes[8 + 29], c.flags);
        LabelRecordFile f;
        ASSERT_TRUE(f.ReadBuffer(bytes.data(), bytes.size()));
        // Without a list, the offset field is not checked, and its case gives 0.
        if (!c.members) {
            EXPECT_EQ(f.GetMemberCount(1), 0u);
            EXPECT_EQ(f.GetMembers(1), nullptr);
            continue;
        }
        uint16_t listOffset;
        std::memcpy(&listOffset, bytes.data() + 8 + c.offsetField, 2);
        // The list must start after the offset field itself, not overlap it.
        EXPECT_GE(listOffset, c.offsetField + 2);
        EXPECT_EQ(Members(f, 1), (std::vector<uint32_t>{11, 12, 13})) << int(c.flags);
    }
}

TEST(LabelRecordFile, EmptyFileFindsNothing)
{
    // An image with no records still reads successfully; Count is 0 and every lookup misses.
    std::vector<uint8_t> bytes = labelrecwriter::Build({});
    LabelRecordFile f;
    ASSERT_EQ(f.ReadBuffer(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(f.Count(), 0);
    EXPECT_EQ(f.Find(0), 0);
    EXPECT_EQ(f.Find(12), 0);
    EXPECT_EQ(f.GetMembers(1), nullptr);
}

TEST(LabelRecordFile, DamagedFilesFailToRead)
{
    const std::vector<uint8_t> good = labelrecwriter::Build({WithMembers(1, {2, 3}), WithMembers(4, {5})});
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case damages the length or one header field of a valid two-record image, and ReadBuffer
    // must then return 0 and leave the object empty. A count of 0x7FFFFFFF stays positive but
    // cannot fit in the bytes, and a count of 3 asks for one record past the two written.
    const Case cases[] = {
        {"cut inside the records", [](auto& b) { b.resize(b.size() - 3); }},
        {"cut inside the header", [](auto& b) { b.resize(6); }},
        {"total below the header", [](auto& b) { Put32(b, 0, 7); }},
        {"total beyond the file", [](auto& b) { Put32(b, 0, static_cast<uint32_t>(b.size() + 1)); }},
        {"negative count", [](auto& b) { Put32(b, 4, 0xFFFFFFFFu); }},
        {"count larger than the records can hold", [](auto& b) { Put32(b, 4, 0x7FFFFFFF); }},
        {"one record too many", [](auto& b) { Put32(b, 4, 3); }},
        {"record size zero", [](auto& b) { Put32(b, 8, 0); }},
        {"record size beyond the file", [](auto& b) { Put32(b, 8, 0xFFFFFFF0u); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        LabelRecordFile f;
        EXPECT_EQ(f.ReadBuffer(bytes.data(), bytes.size()), 0) << c.what;
        EXPECT_EQ(f.Count(), 0) << c.what;
        EXPECT_EQ(f.Find(1), 0) << c.what;
    }
}

TEST(LabelRecordFile, DamagedMemberListsAreNoLists)
{
    std::vector<uint8_t> good = labelrecwriter::Build({WithMembers(1, {2, 3})});
    uint16_t listOffset;
    std::memcpy(&listOffset, good.data() + 8 + 30, 2);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // These damages leave the header and record sizes sound, so the read succeeds and id 1 is
    // still found, but the member list must read as absent. With no optional fields, the list
    // offset is the word at record byte 30, and the member count starts the list. A count of
    // 0x40000000 times 4 bytes wraps to 0 in 32-bit arithmetic.
    const Case cases[] = {
        {"member count past the record", [&](auto& b) { Put32(b, 8 + listOffset, 3); }},
        {"huge member count", [&](auto& b) { Put32(b, 8 + listOffset, 0x40000000u); }},
        {"list offset past the record",
         [](auto& b) {
             // On a little-endian machine this gives offset 240, past the end of this record.
             b[8 + 30] = 0xF0;
             b[8 + 31] = 0x00;
         }},
        {"record too short for its flags", [](auto& b) { Put32(b, 8, 29); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        LabelRecordFile f;
        ASSERT_EQ(f.ReadBuffer(bytes.data(), bytes.size()), 1) << c.what;
        EXPECT_EQ(f.Find(1), 1) << c.what;
        EXPECT_EQ(f.GetMemberCount(1), 0u) << c.what;
        EXPECT_EQ(f.GetMembers(1), nullptr) << c.what;
    }
}

TEST(LabelRecordFile, ReadThroughThePathMapper)
{
    // The file is written under an upper-case name and read under a lower-case one on the mapped
    // drive, so Read must go through the path mapper. A missing file and a failed heap allocation
    // must each make Read return 0.
    TestMachine machine;
    paths::SetDrive('D', machine.dataDir());
    std::vector<uint8_t> bytes = labelrecwriter::Build({WithMembers(42, {1, 2})});
    ASSERT_TRUE(files::WriteAll("D:\\SETS.BIN", bytes.data(), bytes.size()));
    LabelRecordFile f;
    EXPECT_EQ(f.Read("D:\\sets.bin"), 1);
    EXPECT_EQ(f.Find(42), 1);
    EXPECT_EQ(f.Read("D:\\missing.bin"), 0);
    EXPECT_EQ(f.Count(), 0); // a failed read keeps nothing
    // With HeapAlloc faults armed, reading the same good file must fail; DisarmAll restores normal
    // allocation for later tests.
    faults::Arm("HeapAlloc");
    EXPECT_EQ(f.Read("D:\\sets.bin"), 0);
    faults::DisarmAll();
}

TEST(LabelRecordFile, RandomRoundTrips)
{
    // The fixed seed keeps the rounds reproducible. Each round builds up to 199 records. A quarter
    // of the ids span the full 32-bit range and the rest fall in 0..99, so duplicates are common,
    // and about a third of the records have no list.
    std::mt19937 rng(5);
    for (int round = 0; round < 50; ++round) {
        std::vector<Record> records;
        for (int k = static_cast<int>(rng() % 200); k > 0; --k) {
            Record r;
            r.id = rng() % 4 == 0 ? rng() : rng() % 100;
            for (int b = 0; b < 4; ++b)
                r.optionalFields.push_back(rng() % 2 ? std::optional<uint16_t>(static_cast<uint16_t>(rng()))
                                                     : std::nullopt);
            r.hasMembers = rng() % 3 != 0;
            for (int m = static_cast<int>(rng() % 6); r.hasMembers && m > 0; --m)
                r.members.push_back(rng());
            records.push_back(r);
        }
        std::vector<uint8_t> bytes = labelrecwriter::Build(records);
        LabelRecordFile f;
        ASSERT_TRUE(f.ReadBuffer(bytes.data(), bytes.size()));
        std::vector<Record> sorted = records;
        // std::stable_sort keeps equal ids in file order, matching the reader's rows. Find must
        // return the first sorted match, plus 1 for 1-based rows.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Record& a, const Record& b) { return a.id < b.id; });
        for (int row = 1; row <= f.Count(); ++row) {
            const Record& r = sorted[row - 1];
            ASSERT_EQ(f.IdAt(row), r.id);
            EXPECT_EQ(f.Find(r.id), static_cast<int>(std::find_if(sorted.begin(), sorted.end(),
                                                                  [&](const Record& s) { return s.id == r.id; }) -
                                                     sorted.begin()) +
                                        1);
            // A present but empty list must be non-null, while a record without a list gives null.
            EXPECT_EQ(f.GetMembers(row) != nullptr, r.hasMembers);
            EXPECT_EQ(Members(f, row), r.members);
        }
    }
}
