// Pixel-value fills: every value in place, nothing written around them, at every start offset and
// at counts on both sides of the string store's threshold.
#include "platform/fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kGuard = 0xA5;

template <typename Value> void CheckFills(void (*fill)(void*, size_t, Value), const std::vector<Value>& values)
{
    const size_t counts[] = {0, 1, 3, 7, 8, 9, 31, 63, 64, 65, 127, 128, 129, 1000, 1026, 4099};
    for (Value value : values)
        for (size_t offset = 0; offset < 8; ++offset)
            for (size_t count : counts) {
                std::vector<uint8_t> buffer(offset + count * sizeof(Value) + 16, kGuard);
                fill(buffer.data() + offset, count, value);
                for (size_t i = 0; i < offset; ++i)
                    ASSERT_EQ(buffer[i], kGuard) << "before the fill, offset " << offset << ", count " << count;
                for (size_t i = 0; i < count; ++i) {
                    Value got;
                    std::memcpy(&got, buffer.data() + offset + i * sizeof(Value), sizeof got);
                    ASSERT_EQ(got, value) << "value " << i << ", offset " << offset << ", count " << count;
                }
                for (size_t i = offset + count * sizeof(Value); i < buffer.size(); ++i)
                    ASSERT_EQ(buffer[i], kGuard) << "after the fill, offset " << offset << ", count " << count;
            }
}

TEST(Fill, SixteenBitValuesFillExactlyTheirPlace)
{
    // Bytes alike (memset), bytes unlike (the string store or the loop), the guard byte itself.
    CheckFills<uint16_t>(platform::Fill16, {0x0000, 0xFFFF, 0x0002, 0x1234, 0xA5A5, 0x00A5});
}

TEST(Fill, ThirtyTwoBitValuesFillExactlyTheirPlace)
{
    CheckFills<uint32_t>(platform::Fill32, {0x00000000, 0x7F7F7F7F, 0x00000010, 0x12345678, 0xFF102030});
}

} // namespace
