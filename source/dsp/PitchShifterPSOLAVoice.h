#pragma once

#include "dsp/Buffer.h"
#include "dsp/CycleTracker.h"
#include "dsp/InputHistory.h"
#include "dsp/NoteChooser.h"
#include "dsp/PSOLAGrainData.h"
#include "dsp/PitchCorrection.h"
#include "dsp/PitchShifterPSOLAParameters.h"
#include "dsp/ProcessBlock.h"
#include "dsp/ScaleQuantiser.h"
#include "parameters/Units.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tonra
{
// One output voice of the PSOLA shifter.
//
// At every decision point of the shifter (every few milliseconds) the voice
// lays its next output marks: the distance from one output mark to the next
// is the output period, chosen from the pitch heard at the mark (the input
// period the cycle tracker measured there) and the voice's settings: key and
// scale correction with its glide, transposition or a fixed note, vibrato and
// unison detune. Each output mark gets a grain cut from the input around the
// input mark nearest to it (looking ahead by the shifter's latency), read at
// the formant ratio, with the stereo offset between the channels. In
// real-time mode, without look-ahead, the grain starts at the newest input
// mark the tracker has confirmed. Where the voice is unvoiced, or its
// settings change nothing, its grains are direct: the input itself, on time.
//
// Rendering is sample-exact: every output sample depends only on its own
// absolute position and on decisions made at the grid, never on where the
// host's blocks begin or end.
//
// Threads: audio thread only. The kernel applies parameter changes that
// arrive on other threads at the start of a block through these setters.
// init() allocates the grain pool, off the audio thread; schedule() and
// render() never allocate.
class PitchShifterPSOLAVoice : public MultiChannelProcessBlock<PitchShifterPSOLAVoiceParameters<ProcessBlockParameters>>
{
public:
    using Parameters = PitchShifterPSOLAVoiceParameters<ProcessBlockParameters>;
    using DetuneFunction = std::function<float(uint64_t voiceIndex, int position)>;
    using PostProcessFunction = std::function<void(float* buffer, unsigned long frames, unsigned long channel, uint64_t voiceIndex)>;

    enum Mode : int
    {
        Transpose = 0,
        Flatten = 1
    };

    // What the shifter tells its voices at a decision point.
    struct Context
    {
        const CycleTracker* tracker = nullptr;
        const NoteChooser* notes = nullptr; // the note held, shared by the voices
        int64_t now = 0;          // the decision time (output samples)
        int64_t horizon = 0;      // lay marks until one is at or after this time
        long delay = 0;           // output time minus input time of what is heard: the latency
        bool realTime = false;
        size_t at = 0;            // index of `now` in the parameter buffers
        int64_t step = 128;       // samples to the next decision point
        double unvoicedPeriod = 256.0; // spacing of direct grains: a grid shared by every voice
        double rateLimit = 2.0;   // the largest formant ratio the look-ahead allows
    };

    static constexpr double minimumOutputPeriod = 6.0;
    // Real-time mode replays the input this many periods late: at least the
    // headroom (the cycle replayed must be whole), easing towards the goal
    // over the settling time (seconds), slower than any vibrato.
    static constexpr double replayHeadroom = 1.02;
    static constexpr double replayGoal = 1.08;
    static constexpr double replaySettling = 0.15;
    // How far the voice's cycles stray from what the cycles before them
    // foretell (CycleTracker::surprise): below the first, the guess of the
    // coming cycles is trusted; beyond the first plus the second, only the
    // cycles heard are.
    static constexpr double predictableCents = 14.0;
    static constexpr double unpredictableCents = 4.0;
    // Such a voice is replayed this many periods later still, so that the
    // cycles replayed are mostly confirmed ones.
    static constexpr double doubtfulLag = 0.7;
    static constexpr size_t maxScaleDegrees = ScaleQuantiser::maxDegrees;
    static constexpr unsigned long maxRenderChannels = 8;

    explicit PitchShifterPSOLAVoice(uint64_t index);

    void init(int channels, double rate) override;
    void clear() override;
    void process(float*, unsigned long, unsigned long, Parameters) override {}

    // Channel 0, at each decision point: lays the output marks up to the
    // horizon and their grains.
    void schedule(const Context& context, const Parameters& set);

    // Renders output samples [from, from + frames) of the grains for
    // `count` channels from `firstChannel` on, each from its own history,
    // added into `outputs`. `delay` is where direct grains read.
    void render(const InputHistory* inputs, float* const* outputs, unsigned long firstChannel, unsigned long count,
                int64_t from, unsigned long frames, long delay, bool realTime);

    // Drops grains that have ended before `time`.
    void retire(int64_t time);

    // Flatten mode's note correction: semitones at output time `time` for
    // note x (a MIDI note with fraction), towards the nearest note of the key
    // and scale that is switched on, on the reference's grid, gliding there
    // over `speedSeconds` from where it stands whenever that note changes,
    // scaled by the amount.
    float processPitchCorrection(float x, double time, float speedSeconds);
    // The scale note the correction heads for from note x (x itself when
    // no note of the scale is left to go to).
    float nearestScaleNote(float x) const { return quantiser.nearest(x).value_or(x); }

    // Copies the degrees (ascending semitones above the key) into the voice's
    // quantiser; at most maxScaleDegrees are kept.
    void setScaleDegrees(const float* degrees, size_t count) { quantiser.setDegrees(degrees, count); }
    // A voice switched off drops its grains at its next render; one switched
    // on starts without grains.
    void setActive(bool on)
    {
        if (on && needsClear)
            clear();
        active = on;
        if (!on)
            needsClear = true;
    }

    size_t grainCapacity() const { return grains.capacity(); }
    const std::vector<PSOLA::OutputGrainData>& getGrains() const { return grains; }
    // The output mark laid last, and the note of the period after it
    // (noPitch while unvoiced).
    double lastMark() const { return grains.empty() ? 0.0 : grains.back().peak; }

    // What one output mark was made of, kept for the pitch display while
    // recordsPitch is set: the input note the correction read there, the
    // note the mark is laid at and the note the correction aims at (all
    // noPitch while unvoiced), at the mark's output time.
    struct PitchRecord
    {
        double time = 0.0;
        float inputNote = Units::noPitch;
        float outputNote = Units::noPitch;
        float targetNote = Units::noPitch;
    };
    // The records since the last clearPitchRecords(), in time order.
    const std::vector<PitchRecord>& getPitchRecords() const { return pitchRecords; }
    void clearPitchRecords() { pitchRecords.clear(); }

    uint64_t index;
    bool enabled = true;
    bool active = true;
    int mode = Transpose;
    // Key, scale, the notes switched on and the reference pitch.
    ScaleQuantiser quantiser;
    float correctionAmount = 0.0f;
    bool recordsPitch = false;
    bool needsClear = false;
    DetuneFunction detuneSource;
    PostProcessFunction postProcess;
    float outputPeriod = 200.0f; // the last output period laid
    // The shifter's scratch arrays, shared by its voices (one renders at a
    // time): the window, and the read offsets and interpolation weights
    // that the channels share.
    struct Scratch
    {
        float* window = nullptr;
        int32_t* offsets = nullptr;
        float* weights[4] = {};
    } scratch;
    std::vector<Buffer<float>>* outputBuffers = nullptr;
    bool ownsOutputBuffers = false;

private:
    // Transpose mode's correction towards the note held (PitchCorrection.h).
    PitchCorrection tuning;

    // Flatten mode's correction glide: where it stands, where it heads, how fast.
    struct Glide
    {
        float value = 0.0f;
        float goal = 0.0f;
        float slope = 0.0f;     // semitones per sample
        double remaining = 0.0; // samples until the goal
        double time = 0.0;      // output time it was last brought up to
    } correction;

    // The period from the output mark at `peak` to the next one, and
    // whether the settings there change the voice at all.
    static double lookAhead(const Context& context);
    // 0 for a voice whose coming cycles the tracker foretells well, rising
    // to 1 for one whose cycles jitter.
    static double unpredictable(const CycleTracker& tracker);
    double nextInterval(const Context& context, const Parameters& set, double peak, bool& unshifted);
    void addGrain(const Context& context, const Parameters& set, double previousPeak, double peak, bool unshifted);
    void renderGrain(const PSOLA::OutputGrainData& g, const InputHistory* inputs, float* const* targets,
                     unsigned long firstChannel, unsigned long count, int64_t from, int64_t to, long delay,
                     bool realTime);

    // The note the correction aims at from x: the quantiser's while
    // correcting, otherwise the nearest note of the reference's grid.
    float targetNoteFor(float x) const;
    void record(double time, float input, float output, float target);

    std::vector<PSOLA::OutputGrainData> grains;
    std::vector<PitchRecord> pitchRecords;
    std::vector<Buffer<float>> ownBuffers;
    double replayLag = 0.0; // real-time mode: how far behind the grains read
    float outputNote = Units::noPitch;
    float inputNote = Units::noPitch;
};
} // namespace tonra
