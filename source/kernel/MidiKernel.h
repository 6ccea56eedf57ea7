/*
 * Declares the MIDI layer between DSPKernel and concrete kernels. It pairs a MidiEvent record for
 * outgoing messages with MidiKernel, which holds the note list, global controllers and 16-entry
 * per-channel arrays. Its no-op virtual hooks are what a concrete kernel overrides to react. The
 * hooks are called on the audio thread from handleMIDIEvent or process.
 */
#pragma once

#include "kernel/DSPKernel.h"
#include "kernel/NotesState.h"

#include <array>

namespace tonra
{
struct MidiEvent
{
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint32_t sampleOffset = 0;
};

// MIDI note and controller state for kernels that play notes. Audio thread
// only, like process(); the processor takes outgoingEvents after each block.
class MidiKernel : public DSPKernel
{
public:
    MidiKernel();

    void setup() override;
    void midiPanic() override;
    void process(unsigned long frameCount, unsigned long startSample, long bus) override;
    void handleMIDIEvent(unsigned char* data, long long timeStamp, long long sampleOffset) override;

    // Called right after a note enters or leaves the note list, with the event's timestamp.
    virtual void didAddNote(long long) {}
    virtual void didRemoveNote(long long) {}
    virtual void updateNoteOffVelocity() {}
    virtual void updatePitchBendState() {}
    virtual void updateChannelPitchBendState() {}
    virtual void updateMPETimbreState() {}
    virtual void updateChannelPressureState() {}
    virtual void updateChannelExtraModulationState() {}
    virtual void updateModWheelState() {}
    virtual void updateXAxisState() {}
    virtual void updateYAxisState() {}
    virtual void checkNotesStateUpdate() {}
    // Returning false turns setup, midiPanic, handleMIDIEvent and the note hooks in process into
    // no-ops.
    virtual bool acceptsMidi() { return true; }

    void setBuffers(BufferList* list) { outputBufferList = list; }
    void updateNotesState() { notesChanged = true; }

    // notes reads pitchCurve and allocationCurve through pointers, so a new value shapes every
    // note added afterwards.
    float pitchCurve = 0.0f;
    float velocityCurve = 0.0f;
    float allocationCurve = 0.0f;
    bool relativeTimbre = false;

    NotesState notes;
    float pitchBend = 0.0f;
    float modWheel = 0.0f;
    float xAxis = 0.0f;
    float yAxis = 0.0f;
    // Set by MIDI handling or updateNotesState(); process clears it on bus 0 after the hooks run.
    bool notesChanged = false;

    // Indexed by MIDI channel 0..15. channelPitchBend is in semitones; the other arrays are scaled
    // controller values.
    std::array<float, 16> noteOffVelocity {};
    std::array<float, 16> channelPitchBend {};
    std::array<float, 16> channelPressure {};
    std::array<float, 16> timbre {};
    std::array<float, 16> extraModulation {};
    std::array<float, 16> timbreAtNoteOn {};
    std::array<float, 16> lastTimbreInput {};

    std::vector<MidiEvent> outgoingEvents;
};
} // namespace tonra
