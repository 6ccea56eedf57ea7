#pragma once

#include "parameters/BlockLength.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tonra
{
// An owned, zero-filled array of samples. Blocks allocate these in their
// constructors or in init(); process() only reads and writes them.
template <typename T>
class Buffer
{
public:
    // Sized for the longest block the core processes.
    static constexpr uint64_t defaultSize = maxBlockFrames;

    explicit Buffer(uint64_t size_ = defaultSize) : data(size_ > 0 ? new T[size_]() : nullptr), size(size_) {}
    ~Buffer() { delete[] data; }

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    Buffer(Buffer&& other) noexcept : data(other.data), size(other.size)
    {
        other.data = nullptr;
        other.size = 0;
    }
    Buffer& operator=(Buffer&& other) noexcept
    {
        if (this != &other)
        {
            delete[] data;
            data = other.data;
            size = other.size;
            other.data = nullptr;
            other.size = 0;
        }
        return *this;
    }

    // Reallocates (zero-filled) only when the size changes; otherwise zeroes.
    // Not for the audio thread.
    void resize(uint64_t newSize)
    {
        if (newSize != size)
        {
            delete[] data;
            data = newSize > 0 ? new T[newSize]() : nullptr;
            size = newSize;
        }
        else
        {
            zero();
        }
    }

    void zero() { std::fill(data, data + size, T()); }

    T& operator[](size_t i) { return data[i]; }
    const T& operator[](size_t i) const { return data[i]; }

    T* data;
    uint64_t size;
};
} // namespace tonra
