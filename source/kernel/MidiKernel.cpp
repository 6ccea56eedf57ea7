/*
 * Turns raw MIDI channel messages into note and controller state and reports each change to
 * subclasses through the update hooks. handleMIDIEvent writes the per-channel arrays and the note
 * list and marks notesChanged. process then zeroes the output and, on bus 0 only, runs the
 * note-related hooks once after a change. When acceptsMidi() returns false, MIDI is ignored and
 * only the output zeroing remains.
 */
#include "kernel/MidiKernel.h"

#include <algorithm>
#include <cstring>

namespace tonra
{
namespace
{
float bipolar(int v)
{
    // Centre 64 maps to 0. Values below it divide by 64 and values above by 63, so 0 gives exactly
    // -1 and 127 gives exactly +1.
    return v < 64 ? float(v - 64) / 64.0f : float(v - 64) / 63.0f;
}

float unipolar(int v)
{
    return float(v) / 127.0f;
}
} // namespace

// NotesState keeps the addresses of the two curve fields and reads them on every addNote. The
// reserve lets up to 256 outgoing events be pushed without allocating on the audio thread.
MidiKernel::MidiKernel() : notes(&pitchCurve, &allocationCurve)
{
    outgoingEvents.reserve(256);
}

void MidiKernel::setup()
{
    if (acceptsMidi())
        notes.removeAll();
}

// Drops every held note without sustain handling, then has the concrete kernel clear its own
// state.
void MidiKernel::midiPanic()
{
    if (!acceptsMidi())
        return;
    notes.removeAll();
    clear();
}

void MidiKernel::process(unsigned long frameCount, unsigned long startSample, long bus)
{
    DSPKernel::process(frameCount, startSample, bus);
    // Zeroes only the sub-block from startSample, only channels below both channelCount and
    // BufferList::maxChannels, and skips null channel pointers. Subclasses therefore start from
    // silence.
    if (outputBufferList != nullptr)
        for (int c = 0; c < std::min(channelCount, int32_t(BufferList::maxChannels)); ++c)
            if (float* ch = (*outputBufferList)[c])
                std::memset(ch + startSample, 0, frameCount * sizeof(float));

    // Restricting this to bus 0 stops extra buses from repeating the hooks. checkNotesStateUpdate
    // runs first, before the per-channel hooks react to the new note set.
    if (bus == 0 && acceptsMidi() && notesChanged)
    {
        checkNotesStateUpdate();
        updateChannelPitchBendState();
        updateChannelPressureState();
        updateMPETimbreState();
        notesChanged = false;
    }
}

void MidiKernel::handleMIDIEvent(unsigned char* data, long long timeStamp, long long)
{
    // Only channel voice statuses 0x80 to 0xEF pass; system messages and stray data bytes are
    // dropped.
    if (!acceptsMidi() || data == nullptr || data[0] < 0x80 || data[0] > 0xEF)
        return;
    const int type = data[0] & 0xF0;
    const int c = data[0] & 0x0F;
    const int d1 = data[1];
    const int d2 = data[2];
    // Both data bytes must be below 128. The low status nibble, 0..15, indexes the 16-entry
    // per-channel arrays.
    const bool valid = d1 < 128 && d2 < 128;

    switch (type)
    {
        case 0x80:
            if (!valid)
                return;
            notes.removeNote(uint32_t(d1), false);
            didRemoveNote(timeStamp);
            notesChanged = true;
            noteOffVelocity[c] = float(d2) / 127.0f;
            updateNoteOffVelocity();
            return;
        case 0x90:
            // A note-on resets the channel's extra modulation and release velocity and snapshots
            // the timbre input. It does so even when its data bytes are invalid or its velocity is
            // zero.
            extraModulation[c] = 0.0f;
            updateChannelExtraModulationState();
            noteOffVelocity[c] = 0.0f;
            updateNoteOffVelocity();
            timbreAtNoteOn[c] = lastTimbreInput[c];
            if (relativeTimbre)
                timbre[c] = 0.0f;
            updateMPETimbreState();
            if (valid)
            {
                // Velocity 0 is treated as a note-off.
                if (d2 == 0)
                {
                    notes.removeNote(uint32_t(d1), false);
                    didRemoveNote(timeStamp);
                }
                else
                {
                    float velocity = float(d2);
                    // Example with x=0.5 and k=0.5: 127*0.25/1.0 = 31.75, which is stored as 31.
                    // The max with 1 keeps a curved velocity from reaching 0, which would read as
                    // a note-off.
                    if (velocityCurve != 0.0f)
                    {
                        const float x = velocity / 127.0f;
                        const float k = velocityCurve;
                        velocity = std::max(127.0f * (x - x * k) / (1.0f + k - 2.0f * x * k), 1.0f);
                    }
                    notes.addNote(uint32_t(d1), uint32_t(velocity), uint32_t(c), 0);
                    didAddNote(timeStamp);
                }
            }
            notesChanged = true;
            return;
        case 0xB0:
        {
            if (!valid)
                return;
            switch (d1)
            {
                case 1:
                    modWheel = unipolar(d2);
                    updateModWheelState();
                    break;
                case 64:
                    // The pedal counts as down for values of 64 and up (64/127 ≈ 0.504).
                    notes.setSustainState(unipolar(d2) > 0.5f);
                    notesChanged = true;
                    break;
                case 74:
                {
                    const float u = unipolar(d2);
                    lastTimbreInput[c] = u;
                    // Relative timbre is the movement since the note-on snapshot, doubled. A
                    // snapshot of 0.5 followed by CC74=127 gives (1-0.5)*2 = 1.
                    timbre[c] = relativeTimbre ? std::clamp((u - timbreAtNoteOn[c]) * 2.0f, -1.0f, 1.0f)
                                               : std::clamp(u, 0.0f, 1.0f);
                    updateMPETimbreState();
                    break;
                }
                case 75:
                    // CC75 is taken only while the channel holds a note, and each note-on resets
                    // it to 0.
                    if (notes.countForChannel(uint32_t(c)) > 0)
                    {
                        extraModulation[c] = bipolar(d2);
                        updateChannelExtraModulationState();
                    }
                    break;
                case 113:
                    xAxis = bipolar(d2);
                    updateXAxisState();
                    break;
                case 114:
                    yAxis = bipolar(d2);
                    updateYAxisState();
                    break;
                default:
                    break;
            }
            return;
        }
        case 0xD0:
            if (d1 >= 128)
                return;
            // Squared for a gentler start: 64 gives about 0.254.
            channelPressure[c] = unipolar(d1) * unipolar(d1);
            updateChannelPressureState();
            return;
        case 0xE0:
            if (!valid)
                return;
            // Channel 0 reads only the MSB as -1..1. Other channels combine both bytes into 14
            // bits and scale to ±48 semitones. For example, MSB 64 with LSB 0 is 8192/16384-0.5 =
            // 0, and 127/127 gives about +47.99.
            if (c == 0)
            {
                pitchBend = bipolar(d2);
                updatePitchBendState();
            }
            else
            {
                channelPitchBend[c] = ((float(d2) * 128.0f + float(d1)) / 16384.0f - 0.5f) * 2.0f * 48.0f;
                updateChannelPitchBendState();
            }
            return;
        default:
            return;
    }
}
} // namespace tonra
