#pragma once

#include "dsp/PitchFeed.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tonra
{
// The last few seconds of the pitch feed, kept for the pitch view: a ring of
// points in time order, the oldest overwritten first.
//
// Threads: message thread only (the editor's tick fills it from the feed).
// The ring is allocated by the constructor.
class PitchHistory
{
public:
    // About 15 s of points at the highest rate the feed reaches (one per
    // period of a voice near 2 kHz).
    static constexpr size_t defaultCapacity = 32768;

    explicit PitchHistory(size_t capacity = defaultCapacity);

    // Appends points in time order. A point older than the newest kept means
    // the stream started again: what was kept is dropped first.
    void append(const PitchFeed::Point* points, size_t count);
    void clear();

    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    size_t capacity() const { return ring.size(); }
    // 0 is the oldest point kept.
    const PitchFeed::Point& operator[](size_t i) const { return ring[(first + i) % ring.size()]; }
    uint64_t latestTime() const { return empty() ? 0 : (*this)[count - 1].time; }
    // The index of the first point at or after `time` (size() when none is).
    size_t firstAtOrAfter(uint64_t time) const;

private:
    std::vector<PitchFeed::Point> ring;
    size_t first = 0;
    size_t count = 0;
};
} // namespace tonra
