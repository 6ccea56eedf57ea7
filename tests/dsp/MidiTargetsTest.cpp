/*
 * Tests MidiTargets by feeding raw three-byte MIDI messages through event(sample, status, data1,
 * data2) and reading back, with at(sample), the state in force at that sample: the held pitch
 * classes as a 12-bit mask and the pitch bend in semitones. setChannel picks the channel listened
 * to (0 hears every channel), and setBendRange scales the bend. panic, flush and clear change the
 * held notes and the queued events outside the message stream.
 */
#include "dsp/MidiTargets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tonra;

namespace
{
struct Message
{
    uint8_t status, data1, data2;
};

// Sets bit pc for each pitch class given, so { 0, 7 } gives 1 | 128 = 0x81.
uint16_t classes(std::initializer_list<int> pcs)
{
    uint16_t mask = 0;
    for (int pc : pcs)
        mask = uint16_t(mask | (1u << pc));
    return mask;
}

TEST(MidiTargets, HeldNotesByPitchClass)
{
    struct Case
    {
        std::string name;
        std::vector<Message> messages;
        int channel; // 0: omni
        uint16_t held;
    } cases[] = {
        { "a note", { { 0x90, 62, 100 } }, 0, classes({ 2 }) },
        { "octaves count once", { { 0x90, 50, 100 }, { 0x90, 74, 90 } }, 0, classes({ 2 }) },
        { "note-off", { { 0x90, 62, 100 }, { 0x80, 62, 64 } }, 0, 0 },
        { "note-on at velocity 0 is a note-off", { { 0x90, 62, 100 }, { 0x90, 62, 0 } }, 0, 0 },
        { "a chord, one released", { { 0x90, 60, 90 }, { 0x90, 64, 90 }, { 0x90, 67, 90 }, { 0x80, 64, 0 } }, 0,
          classes({ 0, 7 }) },
        { "the pedal keeps a released note", { { 0xB0, 64, 127 }, { 0x90, 62, 100 }, { 0x80, 62, 0 } }, 0, classes({ 2 }) },
        { "and lets it go when up", { { 0xB0, 64, 127 }, { 0x90, 62, 100 }, { 0x80, 62, 0 }, { 0xB0, 64, 0 } }, 0, 0 },
        { "all notes off", { { 0x90, 60, 90 }, { 0x90, 65, 90 }, { 0xB0, 123, 0 } }, 0, 0 },
        { "all sound off, pedal down too",
          { { 0xB0, 64, 127 }, { 0x90, 60, 90 }, { 0x80, 60, 0 }, { 0xB0, 120, 0 } }, 0, 0 },
        { "reset all controllers lets the pedal up",
          { { 0xB0, 64, 127 }, { 0x90, 60, 90 }, { 0x80, 60, 0 }, { 0xB0, 121, 0 } }, 0, 0 },
        { "the channel chosen", { { 0x92, 60, 90 }, { 0x93, 64, 90 } }, 3, classes({ 0 }) },
        { "another channel is not heard", { { 0x91, 60, 90 } }, 3, 0 },
        { "omni hears every channel", { { 0x91, 60, 90 }, { 0x9F, 71, 90 } }, 0, classes({ 0, 11 }) },
        { "all notes off on one channel only", { { 0x90, 60, 90 }, { 0x91, 62, 90 }, { 0xB1, 123, 0 } }, 0, classes({ 0 }) },
        { "data bytes out of range are dropped", { { 0x90, 200, 100 }, { 0x90, 60, 128 } }, 0, 0 },
        { "system and other channel messages say nothing",
          { { 0xF0, 60, 90 }, { 0xC0, 5, 0 }, { 0xD0, 60, 0 }, { 0xA0, 60, 90 }, { 0xF8, 0, 0 } }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // A fresh object per case, so no held note or pedal carries over from the case before.
        MidiTargets m;
        m.setChannel(c.channel);
        for (const auto& msg : c.messages)
            m.event(0, msg.status, msg.data1, msg.data2);
        // Every message is stamped at sample 0, so reading at(0) must already see all of them.
        EXPECT_EQ(m.at(0).heldClasses, c.held) << c.name;
    }
}

TEST(MidiTargets, PitchBendOnTheChannelByTheRange)
{
    MidiTargets m;
    m.setBendRange(2.0f);
    // Both data bytes at 0x7F give a 14-bit value of 16383; less the centre 8192 that is 8191,
    // over 8192, times the range of 2.
    m.event(0, 0xE0, 0x7F, 0x7F); // full up
    EXPECT_NEAR(m.at(0).bend, 2.0f * 8191.0f / 8192.0f, 1e-6f);
    // Value 0 is 8192 below centre, which is -1 times the range.
    m.event(1, 0xE0, 0x00, 0x00); // full down
    EXPECT_NEAR(m.at(1).bend, -2.0f, 1e-6f);
    m.event(2, 0xE0, 0x00, 0x40); // centre
    EXPECT_EQ(m.at(2).bend, 0.0f);

    m.setBendRange(12.0f);
    // data2 0x60 = 96 gives 96 * 128 = 12288, which is 4096 above centre: half of the range of 12
    // is 6.
    m.event(3, 0xE1, 0x00, 0x60); // channel 2, half up
    EXPECT_NEAR(m.at(3).bend, 6.0f, 1e-6f);
    // The bend is kept for each channel, and the channel setting picks which one at() reports.
    m.setChannel(1); // channel 1 is centred
    EXPECT_EQ(m.at(3).bend, 0.0f);
    m.setChannel(2);
    EXPECT_NEAR(m.at(3).bend, 6.0f, 1e-6f);
    m.setBendRange(0.0f); // ignored
    EXPECT_EQ(m.at(3).bend, 0.0f);
    m.setBendRange(12.0f);
    m.event(4, 0xB1, 121, 0); // reset all controllers centres it
    EXPECT_EQ(m.at(4).bend, 0.0f);
}

TEST(MidiTargets, EventsApplyAtTheirSample)
{
    MidiTargets m;
    m.event(1000, 0x90, 60, 100);
    m.event(2000, 0x80, 60, 0);
    m.event(2000, 0x90, 64, 100);
    EXPECT_EQ(m.at(999).heldClasses, 0);
    EXPECT_EQ(m.at(1000).heldClasses, classes({ 0 }));
    EXPECT_EQ(m.at(1999).heldClasses, classes({ 0 }));
    EXPECT_EQ(m.at(2000).heldClasses, classes({ 4 }));
    m.panic(2500);
    EXPECT_EQ(m.at(2499).heldClasses, classes({ 4 }));
    EXPECT_EQ(m.at(2500).heldClasses, 0);

    // A new time line: what was queued lands at once, the notes held stay.
    m.event(9000, 0x90, 67, 100);
    m.flush();
    EXPECT_EQ(m.at(0).heldClasses, classes({ 7 }));
    m.clear();
    EXPECT_EQ(m.at(0).heldClasses, 0);
}

TEST(MidiTargets, ABurstLargerThanTheQueueKeepsTheState)
{
    // 10,000 events in one block: the oldest land early, the last state is
    // the one the events leave.
    MidiTargets m;
    for (int i = 0; i < 10000; ++i)
    {
        const uint8_t note = uint8_t(i % 128);
        // Even rounds of 128 events switch every note on, and odd rounds switch them off.
        m.event(i, (i / 128) % 2 == 0 ? 0x90 : 0x80, note, 100);
    }
    // 10000 = 78 * 128 + 16: notes 0-15 are on (the 79th round), the rest off.
    uint16_t expected = 0;
    for (int n = 0; n < 16; ++n)
        expected = uint16_t(expected | (1u << (n % 12)));
    // Sample 20000 is past every queued event, so all 10,000 events have landed by then.
    EXPECT_EQ(m.at(20000).heldClasses, expected);
    // The even rounds 0 to 76 give 39 * 128 = 4992 note-ons, and the partial round 78 adds 16, for
    // 5008.
    EXPECT_EQ(m.noteOns.load(), 5008u);
    // Every pitch class is played along the way, so all 12 bits are set; exchange also resets the
    // mask to 0.
    EXPECT_EQ(m.playedClasses.exchange(0), 0xFFFu);
}
} // namespace
