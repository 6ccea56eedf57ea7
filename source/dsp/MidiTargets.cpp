/*
 * Tracks MIDI notes, sustain and bend per channel, replaying queued events in input-time order.
 * event() filters channel messages, updates the editor counters and appends to a fixed ring. at()
 * applies each queued event up to the asked time, then rebuilds the cached State only if something
 * changed. flush() and a full ring apply events early. state() folds key-held and pedal-held notes
 * into pitch-class bits and scales the raw bend.
 */
#include "dsp/MidiTargets.h"

#include <algorithm>

namespace tonra
{
MidiTargets::MidiTargets()
{
    clear();
}

void MidiTargets::setChannel(int c)
{
    // Values above 16 clamp to 16 and negatives to 0 (every channel). A change marks the cached
    // state stale.
    c = std::clamp(c, 0, 16);
    stale = stale || c != channel;
    channel = c;
}

void MidiTargets::setBendRange(float semitones)
{
    // Out-of-range or NaN ranges become 0, which makes every bend read as 0 semitones.
    semitones = semitones >= 0.0f && semitones <= 48.0f ? semitones : 0.0f;
    stale = stale || semitones != bendRange;
    bendRange = semitones;
}

void MidiTargets::clear()
{
    releaseAll();
    bendRaw.fill(0);
    lastBendChannel = 0;
    head = 0;
    count = 0;
    stale = true;
    heldNow.store(0, std::memory_order_relaxed);
}

void MidiTargets::flush()
{
    while (count > 0)
    {
        apply(queue[head]);
        head = (head + 1) % queue.size();
        --count;
    }
}

void MidiTargets::releaseChannel(int c)
{
    keys[size_t(c)].fill(0);
    pedalled[size_t(c)].fill(0);
}

void MidiTargets::releaseAll()
{
    for (int c = 0; c < 16; ++c)
        releaseChannel(c);
    pedal.fill(false);
}

void MidiTargets::event(int64_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    if (status < 0x80 || status >= 0xF0)
        return; // running status is resolved before this; system messages say nothing here
    received.fetch_add(1, std::memory_order_relaxed);
    const uint8_t kind = status & 0xF0;
    if (kind != 0x80 && kind != 0x90 && kind != 0xB0 && kind != 0xE0)
        return;
    if (data1 > 127 || data2 > 127)
        return;
    // Note-ons are counted on arrival, before they are applied, and only on the listened channel.
    // The setting is 1-based while the status's low nibble is 0-based.
    if (kind == 0x90 && data2 > 0 && (channel == 0 || (status & 0x0F) + 1 == channel))
    {
        noteOns.fetch_add(1, std::memory_order_relaxed);
        playedClasses.fetch_or(1u << (data1 % 12), std::memory_order_relaxed);
    }
    if (count == queue.size())
    {
        // A burst larger than the queue: the oldest event lands early.
        apply(queue[head]);
        head = (head + 1) % queue.size();
        --count;
    }
    // The tail slot wraps: with head 510 and count 5, the event goes to slot 515 % 512 = 3.
    queue[(head + count) % queue.size()] = Event { time, status, data1, data2 };
    ++count;
}

void MidiTargets::panic(int64_t time)
{
    // Reset all controllers and all notes off, on every channel.
    for (uint8_t c = 0; c < 16; ++c)
    {
        event(time, uint8_t(0xB0 | c), 121, 0);
        event(time, uint8_t(0xB0 | c), 123, 0);
    }
}

void MidiTargets::apply(const Event& e)
{
    stale = true;
    const int c = e.status & 0x0F;
    switch (e.status & 0xF0)
    {
        case 0x90:
            if (e.data2 > 0)
            {
                keys[size_t(c)][e.data1] = 1;
                pedalled[size_t(c)][e.data1] = 0;
                break;
            }
            [[fallthrough]]; // velocity 0 is a note-off
        case 0x80:
            // A key released while the pedal is down stays held by the pedal until CC 64 drops
            // below 64.
            if (keys[size_t(c)][e.data1] != 0 && pedal[size_t(c)])
                pedalled[size_t(c)][e.data1] = 1;
            keys[size_t(c)][e.data1] = 0;
            break;
        case 0xB0:
            switch (e.data1)
            {
                case 64:
                    pedal[size_t(c)] = e.data2 >= 64;
                    if (!pedal[size_t(c)])
                        pedalled[size_t(c)].fill(0);
                    break;
                case 120: // all sound off
                case 123: // all notes off
                    releaseChannel(c);
                    break;
                case 121: // reset all controllers
                    pedal[size_t(c)] = false;
                    pedalled[size_t(c)].fill(0);
                    bendRaw[size_t(c)] = 0;
                    break;
                default:
                    break;
            }
            break;
        case 0xE0:
            // This is a 14-bit value, low byte first. Bytes 0x00 and 0x40 give 8192 − 8192 = 0,
            // the centre; 0x7F and 0x7F give 8191.
            bendRaw[size_t(c)] = (int(e.data2) << 7 | int(e.data1)) - 8192;
            lastBendChannel = c;
            break;
        default:
            break;
    }
}

MidiTargets::State MidiTargets::state() const
{
    State s;
    for (int c = 0; c < 16; ++c)
    {
        if (channel != 0 && c != channel - 1)
            continue;
        for (int n = 0; n < 128; ++n)
            if (keys[size_t(c)][size_t(n)] != 0 || pedalled[size_t(c)][size_t(n)] != 0)
                s.heldClasses = uint16_t(s.heldClasses | (1u << (n % 12)));
    }
    // When every channel is listened to, the bend comes from the channel that last sent one.
    const int bendChannel = channel == 0 ? lastBendChannel : channel - 1;
    // A raw −8192 with a 2-semitone range gives −2 semitones, while +8191 stays just under +2.
    s.bend = float(bendRaw[size_t(bendChannel)]) / 8192.0f * bendRange;
    return s;
}

MidiTargets::State MidiTargets::at(int64_t time)
{
    while (count > 0 && queue[head].time <= time)
    {
        apply(queue[head]);
        head = (head + 1) % queue.size();
        --count;
    }
    if (stale)
    {
        current = state();
        stale = false;
        heldNow.store(current.heldClasses, std::memory_order_relaxed);
    }
    return current;
}
} // namespace tonra
