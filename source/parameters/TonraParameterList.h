#pragma once

#include "parameters/ParameterList.h"

#include <string>

namespace tonra
{
// Indices of the plug-in's parameters. The kernel and the design name
// parameters by these; the host tree, presets and controls use the ids that
// TonraParameterList gives them.
namespace TonraParam
{
enum Index : int
{
    DryWet = 0,
    OutputGain = 1,
    RealTime = 2,
    PitchShiftingMode = 3,
    Pitch = 4,
    Fine = 5,
    FlattenNote = 6,
    Formant = 7,
    Link = 8,
    Stereo = 9,
    VibratoAttack = 10,
    VibratoSpeed = 11,
    VibratoAmount = 12,
    UnisonVoiceCount = 13,
    UnisonDetune = 14,
    UnisonStereo = 15,
    TuneState = 16,
    TuneCorrection = 17,
    Scale = 18,
    Key = 19,
    CorrectionSpeed = 20,
    // Added after the first 21, which keep their indices, ids and order.
    Reference = 21,
    NoteC = 22, // the twelve pitch classes the correction may use, C to B
    NoteCSharp = 23,
    NoteD = 24,
    NoteDSharp = 25,
    NoteE = 26,
    NoteF = 27,
    NoteFSharp = 28,
    NoteG = 29,
    NoteGSharp = 30,
    NoteA = 31,
    NoteASharp = 32,
    NoteB = 33,
    // Added after the note switches: how the correction treats sustained
    // notes and the singer's own vibrato.
    Humanize = 34,
    NaturalVibrato = 35,
    // Then where the notes come from: MIDI.
    MidiNotes = 36,
    MidiChannel = 37,
    MidiBendRange = 38,
    Count = 39
};

// The switch of pitch class pc (0 = C ... 11 = B).
constexpr int noteSwitch(int pitchClass)
{
    return NoteC + pitchClass;
}
} // namespace TonraParam

std::string shiftingModeIndexToString(int index);
std::string scaleIndexToString(int index);
std::string keyIndexToString(int index);
std::string midiNotesIndexToString(int index);
std::string midiChannelToString(int channel);

// The reference pitch's text: A4 in hertz with one decimal, "440.0Hz".
class ReferenceParameter : public Parameter
{
public:
    ReferenceParameter(int index, std::string id, const ParameterTemplate& t, float defaultValue);
    std::string stringFromValue(float v) const override;
};

// The plug-in's parameters: the single description that the host layout,
// presets, the editor and the renderer's parameter listing are built from.
class TonraParameterList : public ParameterList
{
public:
    TonraParameterList();

    std::vector<uint64_t> getFavourites() override;
    std::vector<uint64_t> getUnrandomizable() override;

    PitchParameter* pitchParameter = nullptr;
};
} // namespace tonra
