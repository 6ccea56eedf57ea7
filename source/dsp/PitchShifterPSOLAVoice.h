#pragma once

#include "dsp/Buffer.h"
#include "dsp/PSOLAGrainData.h"
#include "dsp/PitchShifterPSOLAParameters.h"
#include "dsp/ProcessBlock.h"
#include "parameters/ParameterRamper.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// One output voice of the PSOLA shifter: chooses its output pitch marks (key
// and scale correction, transposition or a fixed note, vibrato, unison
// detune), the formant ratio and stereo offset of each grain, and renders its
// grains with a sine-squared window into the shifter's output.
//
// Threads: audio thread only. The kernel's parameter updates, which may arrive
// on any thread, are published through the kernel's own atomics and applied
// to voices with these setters at the start of a block on the audio thread,
// so no field here is ever written concurrently. init() allocates the grain
// pool, off the audio thread; schedule() and render() never allocate.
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

    static constexpr int minimumOutputPeriod = 6;
    static constexpr size_t maxScaleDegrees = 24;

    explicit PitchShifterPSOLAVoice(uint64_t index);

    void init(int channels, double rate) override;
    void clear() override;
    void process(float*, unsigned long, unsigned long, Parameters) override {}

    // Channel 0, once per block: lays this block's output marks and grains.
    void schedule(unsigned long frames, const std::vector<PSOLA::InputGrainData>& marks, bool realTime,
                  uint64_t analysisLength, const Parameters& set);

    // Every channel: renders the grains from the channel's input history.
    // inputBase is the history at the input base; reads are kept within
    // [inputBase - historyBefore, inputBase + historyAfter).
    void render(const float* inputBase, float* output, unsigned long frames, unsigned long channel, const Parameters& set,
                bool realTime, long readLimit, long historyBefore, long historyAfter);

    // Semitones of correction at position, given the note x being corrected.
    float processPitchCorrection(float x, const Parameters& set, int position);

    // Copies the degrees (ascending semitones above the key) into the voice's
    // fixed list; at most maxScaleDegrees are kept.
    void setScaleDegrees(const float* degrees, size_t count);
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

    uint64_t index;
    bool enabled = true;
    bool active = true;
    int nextMark = 0;
    int* leaderNextMark = nullptr;
    int mode = Transpose;
    std::array<float, maxScaleDegrees> scaleDegrees {};
    size_t scaleDegreeCount = 0;
    int key = 0;
    float correctionAmount = 0.0f;
    bool needsClear = false;
    DetuneFunction detuneSource;
    PostProcessFunction postProcess;
    int outputPeriod = 200;
    // Rounding remainder carried from one output mark to the next so that
    // the mean output period equals the exact target period.
    float outputPeriodFraction = 0.0f;
    ParameterRamper correction { 0.0f };
    const float* correctionCurve = nullptr;
    unsigned long correctionCurveLength = 0;
    float* readPositions = nullptr;
    float* window = nullptr;
    std::vector<Buffer<float>>* outputBuffers = nullptr;
    bool ownsOutputBuffers = false;

private:
    void retireFinishedGrains();

    std::vector<PSOLA::OutputGrainData> grains;
    PSOLA::OutputGrainData* lastGrain = nullptr;
    std::vector<Buffer<float>> ownBuffers;
    uint64_t analysisLengthAtInit = 2048;
};
