#pragma once

#include "dsp/Buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tonra
{
// The recent input of one channel, addressed by absolute sample index (the
// count of samples since the last clear). The ring is stored twice in a row,
// so that any span of up to `capacity` samples is one contiguous array: the
// correlation and grain loops read plain pointers.
//
// Reading a sample that was never written, or one older than the capacity,
// is the caller's error; the shifter bounds its reads so that it never does.
//
// Threads: resize() allocates, off the audio thread; write() and the reads
// run on the audio thread.
class InputHistory
{
public:
    // capacity is rounded up to a power of two.
    void resize(uint64_t capacity)
    {
        uint64_t size = 1;
        while (size < capacity)
            size <<= 1;
        if (size != length)
        {
            length = size;
            mask = size - 1;
            data.resize(2 * size);
        }
        clear();
    }

    void clear() { data.zero(); }

    // Appends count samples whose first has absolute index `at`.
    void write(int64_t at, const float* samples, uint64_t count)
    {
        while (count > 0)
        {
            const uint64_t slot = uint64_t(at) & mask;
            const uint64_t run = std::min<uint64_t>(count, length - slot);
            std::memcpy(data.data + slot, samples, run * sizeof(float));
            std::memcpy(data.data + slot + length, samples, run * sizeof(float));
            at += int64_t(run);
            samples += run;
            count -= run;
        }
    }

    // Samples [at, at + count) as one array; count must not exceed capacity().
    const float* span(int64_t at) const { return data.data + (uint64_t(at) & mask); }
    float at(int64_t t) const { return data.data[uint64_t(t) & mask]; }

    uint64_t capacity() const { return length; }

private:
    Buffer<float> data { 0 };
    uint64_t length = 0;
    uint64_t mask = 0;
};
} // namespace tonra
