/*
 * Tests bytes::Reader, a cursor over a byte buffer. Read decodes a little-endian value of the
 * target's size and moves the position past it. ReadAt reads at an absolute offset and leaves the
 * position alone. A read, Bytes, Skip, Seek or Sub that would pass the end fails without moving
 * the position or changing the output. Sub gives a reader whose own end stops reads within its
 * part.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(ByteReader, ReadsLittleEndianValuesOfEverySize)
{
    // The sizes add to 8 + 2 + 4 + 8 + 1 = 23 bytes, the whole buffer, so the last read must leave
    // Left() at zero.
    const std::vector<uint8_t> data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // u64
                                       0xFE, 0xFF,                                     // i16 -2
                                       0x00, 0x00, 0xC0, 0x3F,                         // float 1.5
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0, // double -2.5
                                       0x80};
    bytes::Reader r(data);
    uint64_t u64 = 0;
    int16_t i16 = 0;
    float f = 0;
    double d = 0;
    int8_t i8 = 0;
    ASSERT_TRUE(r.Read(u64));
    // Little-endian order puts the first byte, 0x01, lowest.
    EXPECT_EQ(u64, 0x0807060504030201u);
    ASSERT_TRUE(r.Read(i16));
    // The bytes FE FF, low byte first, form 0xFFFE, which is -2 as a signed 16-bit value.
    EXPECT_EQ(i16, -2);
    ASSERT_TRUE(r.Read(f));
    EXPECT_EQ(f, 1.5f);
    ASSERT_TRUE(r.Read(d));
    EXPECT_EQ(d, -2.5);
    ASSERT_TRUE(r.Read(i8));
    // 0x80 read into a signed byte is -128, so the sign survives at one byte too.
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(r.Left(), 0u);
    uint32_t u32 = 0;
    // Bytes 1 to 4 are 02 03 04 05, giving 0x05040302 even though the cursor already sits at the
    // end.
    EXPECT_TRUE(r.ReadAt(1, u32));
    EXPECT_EQ(u32, 0x05040302u);
    EXPECT_EQ(r.Position(), data.size()) << "reads at an offset do not move";
}

TEST(ByteReader, AReadThatDoesNotFitFailsAndLeavesThePosition)
{
    const uint8_t data[] = {1, 2, 3, 4, 5};
    bytes::Reader r(data, sizeof data);
    ASSERT_TRUE(r.Skip(2));
    uint32_t u32 = 0xAAAAAAAA;
    // From position 2 only 3 of the 5 bytes are left, one short of a uint32.
    EXPECT_FALSE(r.Read(u32));
    EXPECT_EQ(u32, 0xAAAAAAAAu) << "untouched on failure";
    EXPECT_EQ(r.Position(), 2u);
    std::span<const uint8_t> view;
    EXPECT_FALSE(r.Bytes(4, view));
    // This call takes the last three bytes {3, 4, 5} and moves the position to 5, which is why the
    // Skip(1) after it fails.
    EXPECT_TRUE(r.Bytes(3, view));
    EXPECT_EQ(view[2], 5);
    EXPECT_FALSE(r.Skip(1));
    EXPECT_TRUE(r.Seek(5)) << "the end is a position";
    EXPECT_FALSE(r.Seek(6));

    // Offsets and counts near the top of size_t do not wrap around into the data.
    const size_t huge = std::numeric_limits<size_t>::max();
    // Has(offset, count) holds only when the range ends at or before byte 5. {5, 0} is an empty
    // range at the end and fits, while {6, 0} starts past it. {huge - 1, 4} would wrap to 2 if
    // simply added, yet must still fail.
    struct Case {
        size_t offset, count;
        bool fits;
    } cases[] = {{0, 5, true},     {5, 0, true},     {4, 2, false},       {6, 0, false},
                 {huge, 2, false}, {2, huge, false}, {huge - 1, 4, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.Has(c.offset, c.count), c.fits) << c.offset << "+" << c.count;
    EXPECT_FALSE(r.ReadAt(huge - 1, u32));
    bytes::Reader sub;
    EXPECT_FALSE(r.Sub(3, huge, sub));
    // The part covers bytes {2, 3, 4}, so ReadAt(1) reads 03 04 as 0x0403. ReadAt(2) needs bytes 2
    // and 3 of a 3-byte part and fails.
    ASSERT_TRUE(r.Sub(1, 3, sub));
    uint16_t u16 = 0;
    EXPECT_TRUE(sub.ReadAt(1, u16));
    EXPECT_EQ(u16, 0x0403);
    EXPECT_FALSE(sub.ReadAt(2, u16)) << "a part has its own end";
}

} // namespace
