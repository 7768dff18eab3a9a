// A grow-only buffer kept from frame to frame: from the process heap, or in room lent to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/memory.h"

namespace zeq {

template <typename T> class GrowBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowBuffer() = default;
    GrowBuffer(const GrowBuffer&) = delete;
    GrowBuffer& operator=(const GrowBuffer&) = delete;
    ~GrowBuffer() { Release(); }

    // Makes room for at least `count` elements, keeping the first size() ones. False when the
    // memory cannot be had (the buffer is then unchanged).
    bool Reserve(size_t count)
    {
        if (count <= capacity_)
            return true;
        size_t want = capacity_ ? capacity_ : 64;
        while (want < count)
            want *= 2;
        if (want > SIZE_MAX / sizeof(T))
            return false;
        void* block = data_ && owned_ ? HeapReAlloc(GetProcessHeap(), 0, data_, want * sizeof(T))
                                      : HeapAlloc(GetProcessHeap(), 0, want * sizeof(T));
        if (!block)
            return false;
        if (data_ && !owned_)
            std::memcpy(block, data_, size_ * sizeof(T));
        data_ = static_cast<T*>(block);
        capacity_ = want;
        owned_ = true;
        return true;
    }
    // Room for `capacity` elements that someone else owns and keeps until this buffer is released
    // or adopts other room; growing past it moves the elements to the heap. Empties the buffer.
    void Adopt(T* room, size_t capacity)
    {
        Release();
        data_ = room;
        capacity_ = capacity;
        owned_ = false;
    }
    bool Push(const T& value)
    {
        if (size_ == capacity_ && !Reserve(size_ + 1))
            return false;
        data_[size_++] = value;
        return true;
    }
    void Clear() { size_ = 0; }
    void Resize(size_t n) { size_ = n; } // only within the reserved room
    size_t Size() const { return size_; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    void Release()
    {
        if (data_ && owned_)
            HeapFree(GetProcessHeap(), 0, data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
        owned_ = true;
    }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool owned_ = true;
};

} // namespace zeq
