#pragma once

#include "dsp/ProcessBlock.h"

#include <array>
#include <cstddef>

namespace tonra
{
// The inputs of one voice. The base bundle's input is the voice's pitch:
// semitones of transposition, or the note to flatten to.
template <typename P>
struct PitchShifterPSOLAVoiceParameters : P
{
    ParameterInput formant;         // semitones
    ParameterInput stereo;          // fraction of a period
    ParameterInput correctionSpeed; // seconds
    ParameterInput vibrato;         // semitones
    ParameterInput humanize;        // 0 to 1
    ParameterInput naturalVibrato;  // -1 to 1

    ParameterInput& pitch() { return this->input; }
    const ParameterInput& pitch() const { return this->input; }
};

// One parameter set per voice, in a fixed structure so that building it on
// the audio thread allocates nothing. A voice whose index is not below count
// uses set 0.
template <typename P>
struct PitchShifterPSOLAParameters
{
    static constexpr size_t capacity = 10;

    std::array<PitchShifterPSOLAVoiceParameters<P>, capacity> sets {};
    size_t count = 1;

    const PitchShifterPSOLAVoiceParameters<P>& forVoice(size_t index) const
    {
        return index < count ? sets[index] : sets[0];
    }
};
} // namespace tonra
