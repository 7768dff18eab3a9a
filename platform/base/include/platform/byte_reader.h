// The one reader of binary files: little-endian numbers out of a byte span, every read checked
// against what is left. A read that does not fit returns false and leaves the position where it
// was, so a format's reader turns "false" into its own error result and never reads past the end.
// Values are built byte by byte, whatever the host's byte order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace bytes {

// A little-endian value of type T (an integer, an enumeration, float or double) from the first
// sizeof(T) bytes at `p`; the caller has checked that they are there.
template <class T> T DecodeLe(const uint8_t* p) noexcept
{
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "numbers only");
    using Bits = std::conditional_t<
        sizeof(T) == 1, uint8_t,
        std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    static_assert(sizeof(Bits) == sizeof(T), "1, 2, 4 or 8 bytes");
    Bits bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= Bits(Bits(p[i]) << (8 * i));
    if constexpr (std::is_enum_v<T>)
        return static_cast<T>(bits);
    else
        return std::bit_cast<T>(bits);
}

class Reader {
public:
    Reader() = default;
    explicit Reader(std::span<const uint8_t> data) noexcept : data_(data) {}
    Reader(const void* data, size_t size) noexcept : data_(static_cast<const uint8_t*>(data), size) {}

    std::span<const uint8_t> Data() const noexcept { return data_; }
    size_t Size() const noexcept { return data_.size(); }
    size_t Position() const noexcept { return pos_; }
    size_t Left() const noexcept { return data_.size() - pos_; }
    // Whether `count` bytes start at `offset` inside the data (no overflow for any values).
    bool Has(size_t offset, size_t count) const noexcept
    {
        return offset <= data_.size() && count <= data_.size() - offset;
    }

    // Moves to `position` (the end included); false past the end.
    bool Seek(size_t position) noexcept
    {
        if (position > data_.size())
            return false;
        pos_ = position;
        return true;
    }
    bool Skip(size_t count) noexcept { return count <= Left() && Seek(pos_ + count); }

    // The next little-endian value; false when fewer than sizeof(T) bytes are left.
    template <class T> bool Read(T& value) noexcept
    {
        if (!ReadAt(pos_, value))
            return false;
        pos_ += sizeof(T);
        return true;
    }
    // The value at `offset`, without moving.
    template <class T> bool ReadAt(size_t offset, T& value) const noexcept
    {
        if (!Has(offset, sizeof(T)))
            return false;
        value = DecodeLe<T>(data_.data() + offset);
        return true;
    }

    // The next `count` bytes as a view into the data, or a copy of them.
    bool Bytes(size_t count, std::span<const uint8_t>& out) noexcept
    {
        if (count > Left())
            return false;
        out = data_.subspan(pos_, count);
        pos_ += count;
        return true;
    }
    bool Copy(void* out, size_t count) noexcept
    {
        std::span<const uint8_t> view;
        if (!Bytes(count, view))
            return false;
        if (count)
            std::memcpy(out, view.data(), count);
        return true;
    }
    // The next `count` bytes as text.
    bool Text(size_t count, std::string& out)
    {
        std::span<const uint8_t> view;
        if (!Bytes(count, view))
            return false;
        out.assign(reinterpret_cast<const char*>(view.data()), view.size());
        return true;
    }

    // A reader over `count` bytes at `offset`, for a part of a file with its own bounds; an empty
    // reader (and false) when they are not all there.
    bool Sub(size_t offset, size_t count, Reader& out) const noexcept
    {
        if (!Has(offset, count))
            return false;
        out = Reader(data_.subspan(offset, count));
        return true;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

} // namespace bytes
