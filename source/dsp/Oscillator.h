#pragma once

#include "dsp/Buffer.h"
#include "dsp/Noise.h"
#include "dsp/Phasor.h"
#include "dsp/ProcessBlock.h"

#include <array>
#include <memory>

namespace tonra
{
namespace QuarvoDSP
{
struct OscillatorParameters
{
    ParameterInput frequency; // hertz
    ParameterInput shape;
    const float* phaseModulation = nullptr;
    bool hasPhaseModulation = false;
};

// Multi-waveform oscillator driven by a per-sample frequency.
//
// Threads: audio thread only; init() allocates the phasor's state.
class Oscillator : public MultiChannelProcessBlock<OscillatorParameters>
{
public:
    enum Type : int
    {
        Cosine = 0,
        Sine = 1,
        Triangle = 2,
        RisingSaw = 3,
        Square = 4,
        WhiteNoise = 5,
        FallingSaw = 6
    };
    enum TimeShapeMode : int
    {
        NoTimeShape = 0,
        PhaseCurve = 1,
        Waveshaper = 2
    };

    Oscillator(int type = Cosine, int timeShapeMode = NoTimeShape, bool bandLimited = false);

    void init(int channels, double rate) override;
    void clear() override;
    // With hasPhaseModulation set, phaseModulation is taken as the phase in
    // cycles instead of running the phasor.
    void process(float* out, unsigned long frames, unsigned long channel, OscillatorParameters p) override;

    int type;
    int timeShapeMode;
    std::array<float, 7> phaseOffsets { 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f };
    Phasor phasor;
    Noise noise;
    bool bandLimited;
};
} // namespace QuarvoDSP
} // namespace tonra
