/*
 * Holds a fixed ring of pitch points in time order: append writes after the newest, and once the
 * ring is full it overwrites the oldest by moving first forward.
 */
#include "editor/pitch/PitchHistory.h"

#include <algorithm>

namespace tonra
{
PitchHistory::PitchHistory(size_t capacity) : ring(std::max<size_t>(capacity, 1)) {}

void PitchHistory::clear()
{
    first = 0;
    count = 0;
}

void PitchHistory::append(const PitchFeed::Point* points, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        // A time going backwards empties the ring, which keeps the times sorted for the binary
        // search below.
        if (count > 0 && points[i].time < latestTime())
            clear();
        if (count == ring.size())
        {
            ring[first] = points[i];
            first = (first + 1) % ring.size();
        }
        else
        {
            ring[(first + count) % ring.size()] = points[i];
            ++count;
        }
    }
}

size_t PitchHistory::firstAtOrAfter(uint64_t time) const
{
    size_t lo = 0, hi = count;
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if ((*this)[mid].time < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
} // namespace tonra
