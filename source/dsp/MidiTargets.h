#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tonra
{
// The notes a MIDI part holds, as the correction's targets, and its pitch
// bend, on the input's time line.
//
// Events are queued with the input sample they belong to and applied when
// the note choice reaches that sample: in normal mode that is the latency
// later, so a note drawn under a word in the DAW corrects that word; in
// real-time mode at once.
//
// Held notes count by pitch class. A note is held from its note-on to its
// note-off (or a note-on with velocity 0), or, while the sustain pedal
// (CC 64) is down, until the pedal is released. All notes off (CC 123), all
// sound off (CC 120) and a panic release every note; reset all controllers
// (CC 121) lets the pedal up and centres the bend. The channel setting picks
// the channel listened to (0: every channel).
//
// Threads: event(), panic(), at() and clear() on the audio thread, in input
// time order; nothing allocates, locks or waits: the queue is a fixed ring,
// and when a burst fills it the oldest event is applied early. The counters
// at the end are read by the editor (atomics, one writer).
class MidiTargets
{
public:
    static constexpr size_t queueCapacity = 512;

    struct State
    {
        uint16_t heldClasses = 0; // bit 0 is C, bit 11 is B
        float bend = 0.0f;        // semitones
    };

    MidiTargets();

    // 0 for every channel, else 1 to 16.
    void setChannel(int channel);
    // Semitones of a full pitch-bend swing (0 ignores the bend).
    void setBendRange(float semitones);

    void clear();
    // Applies every event queued at once, whatever its time: the time line
    // starts again (the shifter was cleared), the notes held stay held.
    void flush();
    // A channel message (status, data bytes; data bytes past the message's
    // own length are ignored) at input sample `time`.
    void event(int64_t time, uint8_t status, uint8_t data1, uint8_t data2);
    // Every note released, the pedal up and the bend centred at `time`.
    void panic(int64_t time);

    // The notes held and the bend at input sample `time`; times asked for
    // never go back.
    State at(int64_t time);

    // For the editor: messages and note-ons so far, the pitch classes
    // played since the last take (exchange), and the classes held at the
    // last at().
    std::atomic<uint32_t> received { 0 };
    std::atomic<uint32_t> noteOns { 0 };
    std::atomic<uint32_t> playedClasses { 0 };
    std::atomic<uint32_t> heldNow { 0 };

private:
    struct Event
    {
        int64_t time = 0;
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
    };

    void apply(const Event& e);
    void releaseChannel(int channel);
    void releaseAll();
    State state() const;

    // Per channel and note: held by its key, held by the pedal.
    std::array<std::array<uint8_t, 128>, 16> keys {};
    std::array<std::array<uint8_t, 128>, 16> pedalled {};
    std::array<bool, 16> pedal {};
    std::array<int, 16> bendRaw {}; // -8192 to 8191
    int lastBendChannel = 0;
    int channel = 0;
    float bendRange = 2.0f;

    State current;      // the state as of the events applied
    bool stale = true;  // an event or a setting changed it since
    std::array<Event, queueCapacity> queue {};
    size_t head = 0;
    size_t count = 0;
};
} // namespace tonra
