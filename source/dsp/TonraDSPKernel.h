#pragma once

#include "dsp/Buffer.h"
#include "dsp/DryWet.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Gain.h"
#include "dsp/Oscillator.h"
#include "dsp/PanStage.h"
#include "dsp/PitchFeed.h"
#include "dsp/PitchShifterPSOLA.h"
#include "dsp/ScaleQuantiser.h"
#include "kernel/FilterDSPKernel.h"
#include "parameters/TonraParameterList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tonra
{
// The plug-in's real-time kernel: vibrato from an LFO scaled by the voice's
// own envelope, a latency-matched dry path, the PSOLA shifter with its ten
// voices, the dry/wet crossfade and the output gain.
//
// Threads:
// - Constructed and destroyed on the message thread while no audio runs.
// - init()/setup() run in the processor's prepareToPlay, on whatever thread
//   the host prepares on, never while process() runs (DSPKernel.h); they
//   allocate.
// - process(), clear(), the MIDI handling and getLatency() run on the audio
//   thread. clear()
//   brings the DSP back to a fresh instance's state (histories, marks,
//   grains, the vibrato's phase and envelope, the dry path), so the same
//   settings and input give the same samples after it.
// - updateParameter() may run on any thread (host automation, the message
//   thread, the audio thread itself) while process() runs. It only stores the
//   new setting into an atomic of this kernel. process() reads them at the
//   start of every block and applies them to the shifter and its voices on the
//   audio thread, so the DSP blocks are never written from two threads and a
//   scale's degree list is swapped between blocks, never half-written.
// - Smoothed parameters hand over through their rampers (ParameterRamper.h).
// - pitchFeed carries the lead voice's pitch, once per output mark (the rate
//   at which the correction reads the pitch), to one reader (the editor's
//   timer); see PitchFeed.h. pitchFeedRate is the sample rate its times
//   count in, published by setup().
// - MIDI: handleMIDIEvent() queues each event for the input sample the next
//   sub-block starts at (MidiTargets.h); requestMidiPanic() may run on any
//   thread (an atomic flag, applied at the start of the next block); the
//   editor reads the MIDI counters (atomics) of midiTargets().
class TonraDSPKernel : public FilterDSPKernel
{
public:
    static constexpr size_t voiceCount = 10;
    static constexpr unsigned long maxBlockFrames = tonra::maxBlockFrames;
    // Inputs beyond this are held at it: no audio is this loud, and it keeps
    // every sum of grains, voices and gain finite.
    static constexpr float inputLimit = 1.0e9f;

    // One channel's dry delay line: the delayed samples sit in a window that
    // slides forward through data and is moved back only when it reaches the
    // end.
    struct ChannelData
    {
        explicit ChannelData(uint64_t length) : data(length), capacity(length) {}
        int count = 0; // frames written by the last block
        Buffer<float> data;
        uint64_t capacity;
        uint64_t start = 0;
    };

    TonraDSPKernel();
    ~TonraDSPKernel() override = default;

    void clear() override;
    float getFineTunedRandomize(std::map<int, float> chosen, int index, float value) override;
    void setup() override;
    // Any frameCount; longer runs are processed in sub-blocks of at most
    // maxBlockFrames.
    void process(unsigned long frameCount, unsigned long startSample, long bus) override;
    void updateParameter(unsigned long index, float value) override;
    // MIDI notes and pitch bend as the correction's targets (MidiTargets.h);
    // on the audio thread, before the sub-block the event belongs to.
    bool acceptsMidi() override { return true; }
    void handleMIDIEvent(unsigned char* data, long long timeStamp, long long sampleOffset) override;
    void midiPanic() override;
    // Any thread: every MIDI note is released at the start of the next block.
    void requestMidiPanic() { panicRequested.store(true, std::memory_order_release); }
    // The notes a MIDI part holds, for the editor (its atomics only).
    MidiTargets& midiTargets() { return shifter.midi(); }
    int getLatency() override;

    ParameterBufferList parameterBuffers { TonraParam::Count };
    std::atomic<uint64_t> unisonVoiceCount { 1 };
    PitchShifterPSOLA shifter { voiceCount, false };
    std::atomic<bool> tuneOn { false };
    std::atomic<float> tuneCorrection { 0.0f };
    EnvelopeFollower follower;
    QuarvoDSP::Oscillator vibratoOscillator { QuarvoDSP::Oscillator::Cosine, QuarvoDSP::Oscillator::NoTimeShape, false };
    PanStage unisonPan;
    Gain outputGain;
    QuarvoDSP::DryWet dryWet;
    std::vector<ChannelData> dryDelay;
    Buffer<float> vibratoBuffer;
    std::atomic<bool> link { false };
    PitchFeed pitchFeed;
    std::atomic<double> pitchFeedRate { 44100.0 };

    // The vibrato follows the voice's level: the input times this gain
    // (a voice peaking at -15.6 dBFS or louder drives it fully), with this
    // release (milliseconds).
    static constexpr float vibratoEnvelopeGain = 6.0f;
    static constexpr float vibratoRelease = 50.0f;

private:
    struct VibratoChunk
    {
        static constexpr size_t length = 32;
        std::array<float, length> envelope {};
        std::array<float, length> speed {};
        std::array<float, length> amount {};
        std::array<float, length> previous {}; // the last whole chunk's vibrato, heard during this one
        float attack = 0.0f;
        size_t filled = 0;
    };

    void vibrato(const float* input, unsigned long frames);
    void clearVibrato();
    void processSubBlock(unsigned long frames, unsigned long startSample, long bus);
    void applySettings();
    void pushPitch();
    void mix(const float* dry, float* wet, unsigned long frames);
    float unisonSpread(uint64_t voiceIndex) const;

    // Settings published by updateParameter(), applied by applySettings().
    std::atomic<bool> realTimeRequested { false };
    std::atomic<int> shiftingMode { 0 };
    std::atomic<int> scaleIndex { 1 };
    std::atomic<int> keyIndex { 0 };
    std::atomic<float> referenceHz { ScaleQuantiser::defaultReference };
    std::atomic<uint32_t> enabledNotes { ScaleQuantiser::allPitchClasses };
    std::atomic<int> midiMode { 0 };
    std::atomic<int> midiChannel { 0 };
    std::atomic<int> midiBendRange { 2 };
    std::atomic<bool> panicRequested { false };

    // Audio-thread copies of what is in force for the current block.
    uint64_t appliedUnisonCount = 1;
    int appliedScale = -1;
    // What the voices correct to; rebuilt only when a setting changes.
    ScaleQuantiser quantiser;
    ParameterInput unisonDetuneInput;
    ParameterInput unisonStereoInput;

    VibratoChunk vibratoChunk;
    std::array<std::vector<float>, 7> scaleTable;
    std::vector<Buffer<float>> inputCopies;
};
} // namespace tonra
