#pragma once

// Standard MIDI Files written byte by byte, so that tests control what a
// file holds (running status, tempo maps, damaged lengths) rather than what
// a writer chooses to produce.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tonra
{
namespace midifile
{
using Bytes = std::vector<uint8_t>;

inline void putVariableLength(Bytes& out, uint32_t value)
{
    uint8_t groups[5];
    int n = 0;
    do
    {
        groups[n++] = uint8_t(value & 0x7f);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0)
        out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0x00)));
}

inline void put32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

inline void put16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// A track's events: each after a delta in ticks, the bytes as they stand
// in the file (leave out a status byte for running status).
struct Track
{
    Bytes events;

    Track& event(uint32_t delta, std::initializer_list<uint8_t> bytes)
    {
        putVariableLength(events, delta);
        events.insert(events.end(), bytes);
        return *this;
    }
    // Microseconds per quarter note.
    Track& tempo(uint32_t delta, uint32_t microseconds)
    {
        return event(delta, { 0xff, 0x51, 0x03, uint8_t(microseconds >> 16), uint8_t(microseconds >> 8),
                              uint8_t(microseconds) });
    }
    Bytes chunk() const
    {
        Bytes out { 'M', 'T', 'r', 'k' };
        Bytes body = events;
        body.insert(body.end(), { 0x00, 0xff, 0x2f, 0x00 }); // end of track
        put32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

inline Bytes file(uint16_t format, int16_t division, const std::vector<Track>& tracks)
{
    Bytes out { 'M', 'T', 'h', 'd' };
    put32(out, 6);
    put16(out, format);
    put16(out, uint16_t(tracks.size()));
    put16(out, uint16_t(division));
    for (const auto& t : tracks)
    {
        const auto c = t.chunk();
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}
} // namespace midifile
} // namespace tonra
