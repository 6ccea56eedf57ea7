#pragma once

#include "dsp/Buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace tonra
{
// A ring of R samples. Each time a write completes a turn, onWrap runs while
// the ring holds the latest R samples in time order (oldest at index 0).
template <typename T>
class RingBuffer
{
public:
    RingBuffer() : buffer(std::make_unique<Buffer<T>>(0)) {}

    // Not for the audio thread: reallocates when the size changes.
    void resize(uint64_t size)
    {
        if (buffer->size != size)
            buffer = std::make_unique<Buffer<T>>(size);
    }

    void write(const T* source, uint64_t n)
    {
        const uint64_t R = buffer->size;
        if (R == 0)
            return;
        T* ring = buffer->data;
        const uint64_t chunk = std::min(R, n);
        uint64_t done = 0;
        while (done < n)
        {
            const uint64_t len = std::min(chunk, n - done);
            if (writePosition + len < R)
            {
                std::memcpy(ring + writePosition, source + done, len * sizeof(T));
            }
            else
            {
                const uint64_t first = std::min(R - writePosition, len);
                std::memcpy(ring + writePosition, source + done, first * sizeof(T));
                if (onWrap)
                    onWrap();
                std::memcpy(ring, source + done + first, (len - first) * sizeof(T));
            }
            writePosition = (writePosition + len) % R;
            done += len;
        }
    }

    T* data() { return buffer->data; }
    uint64_t size() const { return buffer->size; }

    std::function<void()> onWrap;
    uint64_t writePosition = 0;
    double readPosition = 0.0;
    std::unique_ptr<Buffer<T>> buffer;
};
} // namespace tonra
