#pragma once

#include "dsp/Buffer.h"
#include "dsp/CycleTracker.h"
#include "dsp/InputHistory.h"
#include "dsp/NoteChooser.h"
#include "dsp/PSOLAGrainData.h"
#include "dsp/PitchShifterPSOLAParameters.h"
#include "dsp/PitchShifterPSOLAVoice.h"
#include "dsp/PitchTracking.h"
#include "dsp/ProcessBlock.h"
#include "parameters/Units.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tonra
{
// Pitch-synchronous overlap-add engine.
//
// Every channel's input goes into a history addressed by absolute sample
// position. On a fixed grid of decision points (every N/16 samples, under
// 3 ms at every rate) the shifter, looking only at the input before the
// decision point:
//  - every fourth of them runs the frame detector (PitchTracking) over the
//    latest N samples, which starts the cycle tracker on a voice or corrects
//    it;
//  - lets the cycle tracker (CycleTracker) lay an input mark on every new
//    cycle of channel 0, synchronous with the waveform;
//  - lets each active voice lay its output marks and grains up to the next
//    decision point.
// Then the voices render the block's samples from their grains. Because
// decisions happen only on the grid and see only what came before it, the
// output is the same whatever block sizes the host sends.
//
// Normal mode listens N samples ahead: what is heard at output time t is the
// input at t - N, so the wet path is exactly the reported latency behind the
// input, like the dry path. Real-time mode has no latency: a shifted grain
// starts at the newest input mark the tracker has confirmed, so it sounds at
// most about one input period (plus a decision step) after it was sung, and
// an unshifted voice comes through with no delay at all.
//
// Threads: init() allocates (histories, tracker, grain pools) and runs while
// no audio is processed. process(), clear() and the setters run on the audio
// thread. The kernel applies parameter changes that arrive on other threads
// at the start of a block, so nothing here is shared between threads.
class PitchShifterPSOLA : public MultiChannelProcessBlock<PitchShifterPSOLAParameters<ProcessBlockParameters>>
{
public:
    using Parameters = PitchShifterPSOLAParameters<ProcessBlockParameters>;
    using VoiceParameters = PitchShifterPSOLAVoiceParameters<ProcessBlockParameters>;

    // Decision points per analysis length (four times as many in real-time
    // mode, where a decision step adds to what is heard late), and runs of
    // the frame detector per analysis length: once is enough with the
    // look-ahead, which lets the tracker trace a voice back to its onset;
    // twice in real-time mode, where the onset cannot be gone back to.
    static constexpr int64_t decisionsPerFrame = 16;
    static constexpr int64_t realTimeDecisionsPerFrame = 64;
    static constexpr int64_t detectionsPerFrame = 1;
    static constexpr int64_t realTimeDetectionsPerFrame = 2;

    explicit PitchShifterPSOLA(size_t voiceCount = 10, bool perVoiceBuffers = false);
    ~PitchShifterPSOLA() override;

    PitchShifterPSOLA(const PitchShifterPSOLA&) = delete;
    PitchShifterPSOLA& operator=(const PitchShifterPSOLA&) = delete;

    void init(int channels, double rate) override;
    // Back to the state of a fresh instance (after init): no history, no
    // marks, no grains, the clock at zero.
    void clear() override;
    // Channel 0 first, then the others, the same frames for every channel.
    void process(float* buffer, unsigned long frames, unsigned long channel, Parameters parameters) override;
    // All channels of a block at once (the same result, with the work the
    // channels share done once): buffers[c] holds channel c's input on
    // entry and its output on return.
    void processChannels(float* const* buffers, unsigned long channels, unsigned long frames,
                         const Parameters& parameters);

    // The mode change starts the next block from silence with the new latency.
    void setRealTime(bool on)
    {
        if (on != realTime)
        {
            realTime = on;
            needsClear = true;
        }
    }

    uint32_t getLatency() const { return realTime ? 0u : uint32_t(analysisLength); }
    const CycleTracker& cycles() const { return tracker; }
    const NoteChooser& noteChoice() const { return notes; }
    // The notes a MIDI part holds, on the input's time line, and how they
    // count (NoteChooser::MidiMode).
    MidiTargets& midi() { return midiTargets; }
    void setMidiMode(int mode) { midiMode = mode; }
    // The input sample the next block starts at (where a MIDI event that
    // comes before that block belongs).
    int64_t nextBlockStart() const { return needsClear ? 0 : clock + pendingFrames; }
    // The notes the voices may be corrected to (the voices keep copies of
    // their own).
    void setQuantiser(const ScaleQuantiser& q) { notes.setQuantiser(q); }

    std::vector<PitchShifterPSOLAVoice*> voices;
    bool realTime = false;
    uint64_t analysisLength = 4096;
    PitchTracking* detector;
    std::vector<InputHistory> histories;
    // The voices' scratch arrays (see PitchShifterPSOLAVoice::Scratch).
    Buffer<float> window;
    Buffer<int32_t> offsets;
    Buffer<float> weights[4];
    bool perVoiceBuffers;
    std::vector<Buffer<float>> outputBuffers;
    bool needsClear = false;

private:
    void decide(int64_t from, int64_t to, const Parameters& parameters);
    // Starts a block: the clock moves past the previous one and what has
    // played out goes.
    void begin(unsigned long frames);
    void render(float* const* buffers, unsigned long firstChannel, unsigned long count, unsigned long frames);

    CycleTracker tracker;
    NoteChooser notes;
    MidiTargets midiTargets;
    int midiMode = NoteChooser::MidiOff;
    int64_t clock = 0;         // absolute position of the current block's first sample
    int64_t pendingFrames = 0; // the current block's length: the clock moves on by it
    int64_t hop = 128;
    long latency() const { return realTime ? 0 : long(analysisLength); }
};
} // namespace tonra
